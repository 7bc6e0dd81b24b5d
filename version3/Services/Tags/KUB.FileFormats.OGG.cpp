/*
 * Reads Ogg pages one after another, builds new ones, and works out the edits that replace a
 * header packet. The reader holds one current page in Page and Data, with FPosition at the page
 * after it; a successful read replaces all three, so code that still needs a page copies it first.
 * A track lets ReadHeaders take the first pages, hands the following ones to ProcessPage, and
 * takes size and duration from the last page. ReplaceData writes nothing itself: it adds to the
 * caller's list of edits.
 */
#include "version3/Services/Tags/KUB.FileFormats.OGG.h"

#include <algorithm>
#include <cstring>

#include "Common/Common.Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {

IMPLEMENT_CLASS(TKUBOggStream)
IMPLEMENT_CLASS(TKUBOggTrack)

namespace {

constexpr char CapturePattern[] = "OggS";
// The largest page has 27 + 255 + 255 * 255 = 65307 bytes, so in an undamaged stream this window
// reaches the next page from anywhere inside one.
constexpr Int64 ResyncWindow = 65535;
constexpr Int64 LastPageWindow = 131070;

void AppendLE64(std::string& S, UInt64 V)
{
    AppendLE32(S, Cardinal(V));
    AppendLE32(S, Cardinal(V >> 32));
}

} // namespace

void OggSyncError(const TObject* AObject, const char16_t* APlace)
{
    throw EInvalidOperation(Format(u"Synchronization Error at %s.%s", {AObject->ClassName(), UnicodeString(APlace)}));
}

// --- TKUBOggPage -------------------------------------------------------------

Cardinal TKUBOggPage::DataLength() const
{
    Cardinal length = 0;
    for (Integer i = 0; i < SegmentCount; ++i)
        length += Segments[i];
    return length;
}

std::string TKUBOggPage::Build(std::string_view AData, Cardinal ASequenceNumber, bool ARelace, Integer AFlags,
                               bool AEndsPacket) const
{
    std::string segments;
    if (ARelace) {
        // A segment below 255 ends a packet: 600 bytes give 255, 255, 90. A length of 510 gives
        // 255, 255 and needs a closing 0 if the packet ends here, or a reader would carry it on
        // into the next page.
        segments.assign(AData.size() / 255, char(255));
        if (AData.size() % 255 != 0 || AEndsPacket)
            segments += char(AData.size() % 255);
        if (segments.size() > 255)
            throw EInvalidOperation(u"Too much data for one Ogg page");
    } else {
        segments.assign(reinterpret_cast<const char*>(Segments), SegmentCount);
        if (DataLength() != AData.size())
            throw EInvalidOperation(u"The data does not fit the Ogg page's segments");
    }
    std::string page = CapturePattern;
    page += char(Version);
    page += char(AFlags < 0 ? Flags : Byte(AFlags));
    AppendLE64(page, UInt64(GranulePosition));
    AppendLE32(page, SerialNumber);
    AppendLE32(page, ASequenceNumber);
    AppendLE32(page, 0);
    page += char(segments.size());
    page += segments;
    page += AData;
    // The checksum covers the whole page with its own field, at offset 22, still zero; so it is
    // computed last and written over those zeros.
    WriteLE32(page.data() + 22, UpdateCrc32(page.data(), Integer(page.size()), 0));
    return page;
}

// --- TKUBOggStream -----------------------------------------------------------

TKUBOggStream::TKUBOggStream(TStream* AStream) : FStream(AStream), FSize(AStream->Size()) {}

// Takes a page over once its header, segment table and data are known to lie within the stream. On
// a false return Page, Data and FPosition are as before, which lets callers try one position after
// another.
bool TKUBOggStream::ReadPageAt(Int64 APosition, bool AReadData)
{
    Byte header[TKUBOggPage::HeaderSize];
    if (APosition < 0 || FSize - APosition < TKUBOggPage::HeaderSize)
        return false;
    FStream->SetPosition(APosition);
    FStream->ReadBuffer(header, TKUBOggPage::HeaderSize);
    if (std::memcmp(header, CapturePattern, 4) != 0)
        return false;
    TKUBOggPage page;
    page.Version = header[4];
    page.Flags = header[5];
    page.GranulePosition = Int64(ReadLE64(header + 6));
    page.SerialNumber = ReadLE32(header + 14);
    page.SequenceNumber = ReadLE32(header + 18);
    page.Checksum = ReadLE32(header + 22);
    page.SegmentCount = header[26];
    page.Position = APosition;
    // The page's end is the sum of its segments, so the table must be read before the end can be
    // checked.
    if (FSize - APosition - TKUBOggPage::HeaderSize < page.SegmentCount)
        return false;
    FStream->ReadBuffer(page.Segments, page.SegmentCount);
    if (page.End() > FSize)
        return false;
    if (AReadData) {
        Data.resize(page.DataLength());
        FStream->ReadBuffer(Data.data(), Int64(Data.size()));
    } else
        Data.clear();
    Page = page;
    if (page.Flags & oggBeginOfStream)
        FSerialNumber = page.SerialNumber;
    FPosition = page.End();
    return true;
}

bool TKUBOggStream::ReadNextPage(bool AResync, bool AReadData)
{
    if (ReadPageAt(FPosition, AReadData))
        return true;
    if (!AResync || FPosition >= FSize)
        return false;
    const Int64 from = std::max<Int64>(FPosition, 0);
    // The 4 extra bytes let a pattern starting at offset 65535 be found whole. The window is a
    // copy, so ReadPageAt may move the stream during the search.
    std::string window(size_t(std::min(ResyncWindow + 4, FSize - from)), '\0');
    FStream->SetPosition(from);
    FStream->ReadBuffer(window.data(), Int64(window.size()));
    for (size_t at = window.find(CapturePattern, 1); at != std::string::npos; at = window.find(CapturePattern, at + 1))
        if (ReadPageAt(from + Int64(at), AReadData))
            return true;
    return false;
}

// Jumps near the end instead of walking all pages: in 10000000 bytes the search begins at 9868930,
// or behind the current page if that is later. Needs a page read before, and the serial number of
// its beginning page.
void TKUBOggStream::SeekToLastPage()
{
    const TKUBOggPage walked = Page;
    const Cardinal serial = FSerialNumber;
    FPosition = std::max(walked.End(), FSize - LastPageWindow);
    // If the tail gives no page, or first one of another logical stream, the walk starts again
    // behind the page known before the jump.
    if (!ReadNextPage(true, false) || Page.SerialNumber != serial) {
        Page = walked;
        FPosition = walked.End();
    }
    // A beginning page of another logical stream met in the tail would have changed this number.
    FSerialNumber = serial;
    TKUBOggPage good = Page;
    while (!(good.Flags & oggEndOfStream) && ReadNextPage(true, false))
        if (Page.SerialNumber == serial)
            good = Page;
    Page = good;
    FPosition = good.End();
}

// A packet of 120000 bytes put at page number 1 becomes pages 1, 2 and 3 with 51000, 51000 and
// 18000 bytes; ALastPage gets 4, and later pages count on from 5. AEndPosition must be a page
// start, as the renumbering reads on from there.
void TKUBOggStream::ReplaceData(std::string_view ANewPacket, const TKUBOggPage* ALastPage,
                                std::string_view ALastPageData, Int64 AEndPosition, Int64 AStartPosition,
                                TQEMFileEdits& AEdits)
{
    if (!ReadPageAt(AStartPosition, false) || AEndPosition < AStartPosition)
        OggSyncError(this, u"ReplaceData");
    const TKUBOggPage first = Page;
    Cardinal sequence = first.SequenceNumber;
    std::string pages;
    size_t at = 0;
    // An empty packet still gives one page, with a single 0 segment.
    do {
        const size_t length = std::min<size_t>(ANewPacket.size() - at, TKUBOggPage::MaxBuiltData);
        const bool ends = at + length == ANewPacket.size();
        pages += first.Build(ANewPacket.substr(at, length), sequence++, true, at == 0 ? 0 : oggContinued, ends);
        at += length;
    } while (at < ANewPacket.size());
    if (ALastPage) {
        TKUBOggPage last = *ALastPage;
        last.SerialNumber = first.SerialNumber;
        pages += last.Build(ALastPageData, sequence++, false, 0);
    }
    AEdits.push_back({AStartPosition, AEndPosition - AStartPosition, std::move(pages)});
    // The stream's later pages follow the new numbers; only their number
    // and checksum change, in the new bytes.
    FPosition = AEndPosition;
    while (ReadNextPage(false, true)) {
        if (Page.SerialNumber != first.SerialNumber)
            continue;
        // The old numbers are right from here on, so no further page needs an edit.
        if (Page.SequenceNumber == sequence)
            break;
        // The checksum covers the number, so the page is rebuilt with its data; bytes 18 to 25,
        // number and checksum, are what the edit takes.
        const std::string page = Page.Build(Data, sequence++, false, -1);
        AEdits.push_back({Page.Position + 18, 8, page.substr(18, 8)});
        if (Page.Flags & oggEndOfStream)
            break;
    }
}

// --- TKUBOggTrack ------------------------------------------------------------

void TKUBOggTrack::Reset()
{
    Channels = SampleRate = 0;
    GranulePosition = EndPosition = StartPosition = 0;
    FFileInfo.reset(CreateFileInfo());
}

bool TKUBOggTrack::LoadFromStream(TStream* AStream, Int64 APosition)
{
    Reset();
    TKUBOggStream ogg(AStream);
    ogg.SeekTo(APosition);
    if (!ReadHeaders(ogg))
        return false;
    const Cardinal serial = ogg.SerialNumber();
    while (ogg.ReadNextPage(false, true)) {
        if (ogg.Page.SerialNumber != serial)
            continue;
        // Set before ProcessPage, so the codec can already use them for this page.
        GranulePosition = ogg.Page.GranulePosition;
        EndPosition = ogg.Page.End();
        if (!ProcessPage(ogg)) {
            ogg.SeekToLastPage();
            GranulePosition = ogg.Page.GranulePosition;
            EndPosition = ogg.Page.End();
            break;
        }
        if (ogg.Page.Flags & oggEndOfStream)
            break;
    }
    const Int64 position = AStream->Position();
    UpdateStreamInfo(AStream);
    AStream->SetPosition(position);
    return true;
}

void TKUBOggTrack::UpdateStreamInfo(TStream*)
{
    TKUBStreamInfo& info = FFileInfo->StreamInfo;
    info.Channels = Channels;
    info.SampleRate = SampleRate;
    info.Size = GetAudioSize();
    // Whole seconds and the rest are converted apart to keep the products small: position 100000
    // at rate 48000 gives 2 * 1000 + 4000 * 1000 / 48000 = 2083 ms. A zero or negative position
    // sets no duration.
    if (SampleRate > 0 && GranulePosition > 0)
        info.Duration = Cardinal(std::min<UInt64>(UInt64(GranulePosition) / SampleRate * 1000 +
                                                      UInt64(GranulePosition) % SampleRate * 1000 / SampleRate,
                                                  0xFFFFFFFF));
    TKUBStreamInfoUtils::CalcBitrate(info);
}

std::string TKUBOggTrack::ReadPackets(TStream* AStream, Int64 AEndPosition, Int64 AStartPosition)
{
    TKUBOggStream ogg(AStream);
    ogg.SeekTo(AStartPosition);
    std::string packets;
    bool first = true;
    Cardinal serial = 0;
    while (ogg.Position() < AEndPosition && ogg.ReadNextPage(false, true)) {
        if (first)
            serial = ogg.Page.SerialNumber;
        first = false;
        if (ogg.Page.SerialNumber != serial)
            continue;
        const Int64 dataEnd = ogg.Page.End();
        // Cuts the last page: data from 1000 to 1500 with an end of 1200 keeps 200 bytes. An end
        // before the data gives a negative length, taken as 0.
        packets += std::string_view(ogg.Data).substr(
            0, size_t(std::max<Int64>(0, std::min(dataEnd, AEndPosition) - ogg.Page.DataPosition())));
    }
    return packets;
}

} // namespace v3
