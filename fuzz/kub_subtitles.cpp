// Any bytes read as a lyrics file of one format (ORVO_FUZZ_FORMAT), then as
// plain text: reading never crashes, and once written and read again the
// format's text stays the same through every further round.
#include <cstdlib>

#include "Core/KUB.SubTitles.h"
#include "platform/classes/Stream.h"

namespace {
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TKUBSubTitlesFormat& format = ORVO_FUZZ_FORMAT();
    TBytesStream input(TBytes(data, size));
    TKUBSubTitles subtitles;
    try {
        subtitles.LoadFromStream(&input, format);
    } catch (const Exception&) {
        return 0;
    }
    subtitles.Find(0);
    subtitles.Find(subtitles.Count() > 0 ? subtitles.Part(subtitles.Count() - 1).TimeStart : 0);
    // One round settles the text (trimmed ends, split lines); then it stays.
    TKUBSubTitles once;
    once.LoadFromText(subtitles.SaveToText(format), format);
    const UnicodeString settled = once.SaveToText(format);
    TKUBSubTitles twice;
    twice.LoadFromText(settled, format);
    Check(twice.SaveToText(format) == settled);
    TKUBSubTitles plain;
    plain.LoadFromText(settled, KUBSubTitlesFormatTXT());
    Check(plain.Count() == 1 && plain.ToString() == settled + u"\r\n");
    return 0;
}
