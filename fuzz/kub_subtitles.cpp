// Any bytes read as a lyrics file of one format (ORVO_FUZZ_FORMAT): reading
// never crashes and gives ordered parts whose times never wrap, and so does
// reading what the format wrote. LRC is not lossless (a text part may hold
// what reads as a tag next time), so the texts themselves are not compared.
#include "Core/KUB.SubTitles.h"
#include "platform/classes/Stream.h"
#include "fuzz/fuzz_support.h"

namespace {
// Parts in order of their starts, no time below 0 (none wraps); in LRC
// each part ends where the next starts and the last stays open.
void CheckParts(TKUBSubTitles& ASubTitles, bool ALrc)
{
    for (Integer i = 0; i < ASubTitles.Count(); ++i) {
        const TKUBSubTitlesPart& part = ASubTitles.Part(i);
        Check(part.TimeStart >= 0);
        Check(i == 0 || ASubTitles.Part(i - 1).TimeStart <= part.TimeStart);
        if (!ALrc)
            Check(part.TimeFinish >= 0);
        else if (i + 1 < ASubTitles.Count())
            Check(part.TimeFinish == ASubTitles.Part(i + 1).TimeStart);
        else
            Check(part.TimeFinish < 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TKUBSubTitlesFormat& format = ORVO_FUZZ_FORMAT();
    const bool lrc = &format == &KUBSubTitlesFormatLRC();
    TBytesStream input(TBytes(data, size));
    TKUBSubTitles subtitles;
    try {
        subtitles.LoadFromStream(&input, format);
    } catch (const Exception&) {
        return 0;
    }
    CheckParts(subtitles, lrc);
    subtitles.Find(0);
    // What the format writes reads again with the same guarantees, and as
    // plain text it is one part.
    const UnicodeString written = subtitles.SaveToText(format);
    TKUBSubTitles again;
    again.LoadFromText(written, format);
    CheckParts(again, lrc);
    TKUBSubTitles plain;
    plain.LoadFromText(written, KUBSubTitlesFormatTXT());
    Check(plain.Count() == 1 && plain.ToString() == written + u"\r\n");
    return 0;
}
