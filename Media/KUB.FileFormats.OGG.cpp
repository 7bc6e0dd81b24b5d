/*
 * Walks Ogg files page by page, finds where a logical stream ends and works out the edits that
 * replace its header pages. TKUBOggStream holds one current page, and its read and seek methods
 * hand on their results through that page and the position of the shared TStream. A track loads by
 * passing this walker to its codec overrides, first ReadHeaders and then HandlePage, and takes its
 * length and end from the last page reached. A container repeats this from the end of one track to
 * the next. Chapters are parsed from the tag's fields on first request, so they need a loaded
 * track.
 */
#include "Media/KUB.FileFormats.OGG.h"

#include <cstring>
#include <memory>

#include "Common/Common.Bytes.h"
#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Stream.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TKUBOggTrack)
IMPLEMENT_CLASS(TKUBOggContainer)

namespace {

constexpr Int64 OggSyncWindow = 65535;
// The largest page is 65,307 bytes, so a page that starts in the first half of this window also
// ends inside it.
constexpr Int64 OggLastPageWindow = 131070;
// 200 lacing values of 255. A part that does not end its packet must be a multiple of 255, or
// Build refuses it.
constexpr size_t OggMaxPartSize = 51000;
constexpr Int64 OggMaxPageSize = TOggPageHeader::Size + 255 + 255 * 255;
// Most last pages are a few KiB: the first probe finds them.
constexpr Int64 OggFinalPageProbe = 8 * 1024;

} // namespace

Exception OggSynchronizationError(const UnicodeString& AClassName, const UnicodeString& AMethod)
{
    return Exception(Format(u"Synchronization Error at %s.%s", {AClassName, AMethod}));
}

// --- Pages ----------------------------------------------------------------------

void TOggPageHeader::Decode(const Byte* P)
{
    std::memcpy(ID, P, 4);
    StreamVersion = P[4];
    TypeFlag = P[5];
    AbsolutePosition = static_cast<Int64>(ReadLE64(P + 6));
    Serial = ReadLE32(P + 14);
    Index = ReadLE32(P + 18);
    Checksum = ReadLE32(P + 22);
    Segments = P[26];
}

void TOggPageHeader::Encode(Byte* P) const
{
    std::memcpy(P, ID, 4);
    P[4] = StreamVersion;
    P[5] = TypeFlag;
    // The 64-bit position goes out low half first. -1, the mark for no granule position, becomes
    // eight FF bytes, and the cast in Decode turns them back into -1.
    WriteLE32(P + 6, static_cast<Cardinal>(AbsolutePosition));
    WriteLE32(P + 10, static_cast<Cardinal>(static_cast<UInt64>(AbsolutePosition) >> 32));
    WriteLE32(P + 14, Serial);
    WriteLE32(P + 18, Index);
    WriteLE32(P + 22, Checksum);
    P[26] = Segments;
}

Cardinal OggChecksum(std::string_view APage)
{
    Cardinal crc = 0;
    TNUXHashCRC32::UpdateCore(crc, APage.data(), TNUXHashCRC32::DefaultTable().data(),
                              static_cast<NativeInt>(APage.size()));
    return crc;
}

// A lacing value below 255 ends a packet, so the next byte starts another unless the payload ends
// there. Lacing 255, 10, 20 gives a size of 285 and the starts 0 and 265. On a continued page
// offset 0 is left out, because those bytes belong to a packet begun earlier.
std::vector<Cardinal> TKUBOggPage::PacketStarts() const
{
    std::vector<Cardinal> starts;
    if (!IsContinued())
        starts.push_back(0);
    Cardinal offset = 0;
    for (Integer i = 0; i < Header.Segments; ++i) {
        offset += LacingValues[i];
        if (LacingValues[i] < 255 && offset < Size)
            starts.push_back(offset);
    }
    return starts;
}

// The lacing values come from this page and are not checked against AData, so the caller passes a
// payload of exactly Size bytes.
std::string TKUBOggPage::Bytes(std::string_view AData) const
{
    std::string page(static_cast<size_t>(HeaderSize()), '\0');
    TOggPageHeader header = Header;
    std::memcpy(header.ID, "OggS", 4);
    // The checksum is defined over the page with its own field zero, so it is computed last and
    // then written over the zeros at offset 22.
    header.Checksum = 0;
    header.Encode(reinterpret_cast<Byte*>(page.data()));
    std::memcpy(page.data() + TOggPageHeader::Size, LacingValues, Header.Segments);
    page += AData;
    WriteLE32(page.data() + 22, OggChecksum(page));
    return page;
}

// Copies this page for its serial, version and granule position and makes the rest new. A closed
// packet needs a final value below 255 even when the size is a multiple of 255: 510 bytes give
// 255, 255, 0. A closing page therefore holds at most 65,024 bytes.
std::string TKUBOggPage::Build(std::string_view AData, Cardinal AIndex, Byte AFlags, bool AEndsPacket) const
{
    TKUBOggPage page = *this;
    const size_t full = AData.size() / 255;
    const size_t segments = full + (AEndsPacket ? 1 : 0);
    // Must come before the fill below, since LacingValues has room for 255 entries. An open packet
    // cannot have a remainder, because a value below 255 would end it.
    if (segments > 255 || (!AEndsPacket && AData.size() % 255 != 0))
        throw EInvalidOperation(u"Ogg page payload does not fit its lacing values");
    page.Header.Segments = static_cast<Byte>(segments);
    std::memset(page.LacingValues, 255, full);
    if (AEndsPacket)
        page.LacingValues[full] = static_cast<Byte>(AData.size() % 255);
    page.Header.Index = AIndex;
    page.Header.TypeFlag = AFlags;
    // No packet ends on the page: no granule position.
    if (!AEndsPacket)
        page.Header.AbsolutePosition = -1;
    page.Size = static_cast<Cardinal>(AData.size());
    return page.Bytes(AData);
}

// --- TKUBOggStream ----------------------------------------------------------------

TKUBOggStream::TKUBOggStream(TStream* AStream) : FStream(AStream), FStreamSize(AStream->Size()) {}

// FPage is overwritten from the first line on, so a failed read leaves it blank or half filled;
// callers that need the old page keep a copy. On success the stream stands at the end of the page,
// whether the payload was read or skipped.
bool TKUBOggStream::ReadPageAt(Int64 APosition, bool AReadData)
{
    FPage = TKUBOggPage();
    FPage.Position = APosition;
    FStream->SetPosition(APosition);
    Byte header[TOggPageHeader::Size];
    if (FStream->Read(header, TOggPageHeader::Size) != TOggPageHeader::Size)
        return false;
    FPage.Header.Decode(header);
    if (!FPage.Valid() || FStream->Read(FPage.LacingValues, FPage.Header.Segments) != FPage.Header.Segments)
        return false;
    for (Integer i = 0; i < FPage.Header.Segments; ++i)
        FPage.Size += FPage.LacingValues[i];
    if (AReadData) {
        FPageData.resize(FPage.Size);
        FStream->ReadBuffer(FPageData.data(), FPage.Size);
    } else {
        // FPageData is not touched on this path and still holds the payload of an earlier page.
        FStream->SetPosition(FPage.EndPosition());
    }
    return true;
}

bool TKUBOggStream::ReadNextPage(bool ACanSynchronize, bool AReadData)
{
    const Int64 start = FStream->Position();
    bool ok = ReadPageAt(start, AReadData);
    if (!ok && ACanSynchronize && start < FStreamSize) {
        // One byte further on, or the search would find the same failing "OggS" again. There is
        // one search per call: if the match is no valid page either, the call fails.
        FStream->SetPosition(start + 1);
        if (StreamSearch(FStream, "OggS", OggSyncWindow))
            ok = ReadPageAt(FStream->Position(), AReadData);
    }
    // The serial to follow is that of the latest first page read. The searches for the last page
    // compare against it, so the stream's first page has to be read before them.
    if (ok && FPage.IsFirst())
        FStreamSerial = FPage.Header.Serial;
    return ok;
}

namespace {

// Where the page that ends ATail starts, going by its lacing values; npos
// when no "OggS" there starts one.
size_t OggPageEnding(std::string_view ATail)
{
    constexpr size_t none = std::string_view::npos;
    // Searches backwards, since a payload may contain "OggS" by chance. A hit at 0 ends the loop,
    // as at - 1 would wrap round to the largest size_t.
    for (size_t at = ATail.rfind("OggS"); at != none; at = at ? ATail.rfind("OggS", at - 1) : none) {
        const std::string_view page = ATail.substr(at);
        if (page.size() < size_t(TOggPageHeader::Size))
            continue;
        const auto segments = static_cast<Byte>(page[26]);
        size_t size = TOggPageHeader::Size + segments;
        // The size already counts the whole lacing table, so testing it against the page before
        // each step also keeps the table reads inside ATail. With two lacing values, 255 and 43,
        // the sum is 27 + 2 + 255 + 43 = 327, and the page matches if exactly 327 bytes are left.
        for (size_t i = 0; i < segments && size <= page.size(); ++i)
            size += static_cast<Byte>(page[TOggPageHeader::Size + i]);
        if (size == page.size())
            return at;
    }
    return none;
}

} // namespace

bool TKUBOggStream::ReadFinalPage(Int64 AFrom)
{
    // Not cleared first: the read fills it or the search ends.
    std::unique_ptr<char[]> bytes;
    std::string_view tail;
    for (const Int64 probe : {OggFinalPageProbe, OggMaxPageSize}) {
        const Int64 start = std::max(AFrom, FStreamSize - probe);
        // Stops when a wider probe would read nothing new. In a 5,000-byte file searched from 0,
        // both probes start at 0, so the second is skipped. It also ends the search when AFrom is
        // at or past the end of the file.
        if (FStreamSize - start <= Int64(tail.size()))
            break;
        const size_t size = static_cast<size_t>(FStreamSize - start);
        bytes = std::make_unique_for_overwrite<char[]>(size);
        tail = std::string_view(bytes.get(), size);
        FStream->SetPosition(start);
        if (FStream->Read(bytes.get(), Int64(size)) != Int64(size))
            return false;
        const size_t at = OggPageEnding(tail);
        if (at == std::string::npos)
            continue;
        // That page decides: another stream's, or one whose bytes are
        // damaged, leaves the search to SeekToLastPage.
        TKUBOggPage page;
        page.Position = start + Int64(at);
        page.Header.Decode(reinterpret_cast<const Byte*>(tail.data() + at));
        std::memcpy(page.LacingValues, tail.data() + at + TOggPageHeader::Size, page.Header.Segments);
        // OggPageEnding has matched the lacing sum to the end of the tail, so what remains after
        // the header is the payload.
        page.Size = static_cast<Cardinal>(tail.size() - at - size_t(page.HeaderSize()));
        // tail views these same bytes, so zeroing them here prepares the checksum below. The
        // stored value was decoded before and stays in page.Header.
        std::memset(bytes.get() + at + 22, 0, 4);
        if (page.Header.Serial != FStreamSerial || OggChecksum(tail.substr(at)) != page.Header.Checksum)
            return false;
        // FPage changes only on success, so SeekToFinalPage can fall back with the old page still
        // current. The position then moves to the page's end, as after a normal read.
        FPage = page;
        FStream->SetPosition(FStreamSize);
        return true;
    }
    return false;
}

void TKUBOggStream::SeekToFinalPage()
{
    const Int64 held = FStream->Position();
    if (ReadFinalPage(held))
        return;
    // The probes moved the stream, and SeekToLastPage starts its walk from the current position.
    FStream->SetPosition(held);
    SeekToLastPage();
}

// Jumps close to the end of the file, but never back before the current position, then walks
// forward to a page flagged last. For a file of 1,000,000 bytes held at 4,000 the walk starts at
// 868,930.
void TKUBOggStream::SeekToLastPage()
{
    const Int64 held = FStream->Position();
    const TKUBOggPage current = FPage;
    FStream->SetPosition(std::max<Int64>(held, FStreamSize - OggLastPageWindow));
    if (!ReadNextPage(true, false) || FPage.Header.Serial != FStreamSerial) {
        // The jump found no page or one of another stream, so the walk starts again from where it
        // was, with the old page as the answer if no more pages follow.
        FPage = current;
        FStream->SetPosition(held);
    }
    TKUBOggPage last = FPage;
    while (!last.IsLast() && ReadNextPage(true, false)) {
        if (FPage.Header.Serial == FStreamSerial)
            last = FPage;
    }
    FPage = last;
    // The walk may have read past the last page into other pages, so the position is set back to
    // match FPage.
    FStream->SetPosition(last.EndPosition());
}

// Writes nothing itself: the changes go to AEdits, with positions counted in the file as it is
// now. The old page at APage1Position supplies the serial, the version and the first index.
void TKUBOggStream::ReplaceData(std::string_view AData, const std::string* AExtraData, bool AExtraEndsPacket,
                                Int64 APage2Position, Int64 APage1Position, TQEMFileEdits& AEdits)
{
    if (!ReadPageAt(APage1Position, false))
        throw OggSynchronizationError(u"TKUBOggStream", u"ReplaceData");
    const TKUBOggPage first = FPage;
    Cardinal index = first.Index();
    std::string pages;
    // The test for offset 0 lets empty data still produce one page, whose single lacing value is
    // 0. 120,000 bytes become parts of 51,000, 51,000 and 18,000: the second and third carry the
    // continued flag, and the last one ends the packet.
    for (size_t offset = 0; offset < AData.size() || offset == 0; offset += OggMaxPartSize) {
        const std::string_view part = AData.substr(offset, OggMaxPartSize);
        const bool ends = offset + OggMaxPartSize >= AData.size();
        pages += first.Build(part, index++, offset == 0 ? 0 : 1, ends);
    }
    if (AExtraData)
        pages += first.Build(*AExtraData, index++, 0, AExtraEndsPacket);
    AEdits.push_back({APage1Position, APage2Position - APage1Position, std::move(pages)});

    // The pages after the new ones take the following numbers.
    FStream->SetPosition(APage2Position);
    // Reads without resynchronising, so renumbering ends at the first gap or foreign page. The
    // payload is needed because the checksum covers it.
    while (ReadNextPage(false, true) && FPage.Header.Serial == first.Header.Serial) {
        // As many pages came in as went out, so the following numbers already fit and need no
        // edits.
        if (FPage.Index() == index)
            break;
        TKUBOggPage page = FPage;
        page.Header.Index = index++;
        const std::string bytes = page.Bytes(FPageData);
        // Index and checksum lie side by side at offsets 18 and 22, so one edit of 8 bytes
        // replaces both.
        AEdits.push_back({page.Position + 18, 8, bytes.substr(18, 8)});
        if (page.IsLast())
            break;
    }
}

// --- TKUBOggTrack ----------------------------------------------------------------

void TKUBOggTrack::AfterConstruction()
{
    inherited::AfterConstruction();
    // CreateTag is virtual, and a call from the constructor would not reach a derived class's
    // override.
    FTag.reset(CreateTag());
}

void TKUBOggTrack::Reset()
{
    FTag->Clear();
    // Chapters come from the tag that was just cleared, so they are dropped and parsed again on
    // the next request.
    FChapters.reset();
    FStartPosition = FEndPosition = FGranuleLength = 0;
    FChannels = 0;
    FSampleRate = 0;
}

bool TKUBOggTrack::LoadFromFile(const UnicodeString& AFileName, Int64 AOffset)
{
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(AFileName);
    return LoadFromStream(stream.get(), AOffset);
}

// False means that ReadHeaders refused the stream. FStartPosition gets nothing but the zero from
// Reset here, so the codec overrides set it when the audio starts elsewhere; AudioSize and Valid
// depend on it.
bool TKUBOggTrack::LoadFromStream(TStream* AStream, Int64 AOffset, bool AHeadersOnly)
{
    Reset();
    TKUBOggStream ogg(AStream);
    ogg.SeekTo(AOffset);
    if (!ReadHeaders(ogg))
        return false;
    // Taken from the last header page first, so a stream that ends right after its headers still
    // has an end position.
    FEndPosition = ogg.Page().EndPosition();
    FGranuleLength = ogg.Page().Header.AbsolutePosition;
    while (!ogg.Page().IsLast() && ogg.ReadNextPage(true, true)) {
        FGranuleLength = ogg.Page().Header.AbsolutePosition;
        FEndPosition = ogg.Page().EndPosition();
        // False is no error: the codec needs no more pages, and the jump to the last page saves
        // reading the rest.
        if (!HandlePage(ogg)) {
            if (AHeadersOnly)
                return true;
            // A container's track may be followed by one of the same serial
            // (the container splits them), so it searches forward.
            if (FOwner)
                ogg.SeekToLastPage();
            else
                ogg.SeekToFinalPage();
            FGranuleLength = ogg.Page().Header.AbsolutePosition;
            FEndPosition = ogg.Page().EndPosition();
            break;
        }
    }
    const Int64 position = AStream->Position();
    FillStreamInfo();
    AStream->SetPosition(position);
    return true;
}

void TKUBOggTrack::FillStreamInfo()
{
    TKUBStreamInfo& info = FTag->StreamInfo;
    info.Channels = FChannels;
    info.SampleRate = FSampleRate;
    info.Size = AudioSize();
    // No granule position (-1) or a hostile one gives no duration.
    if (FSampleRate > 0 && FGranuleLength > 0) {
        // Capped before the multiplication: a hostile length overflows it.
        const Int64 seconds = FGranuleLength / FSampleRate;
        info.Duration = seconds >= 0xFFFFFFFFll / 1000
                            ? 0xFFFFFFFFu
                            : static_cast<Cardinal>(std::min<Int64>(
                                  seconds * 1000 + FGranuleLength % FSampleRate * 1000 / FSampleRate, 0xFFFFFFFFll));
    }
    TKUBStreamInfoUtils::CalcBitrate(info);
}

// The track owns the list, and the next load frees it, so callers must not keep the pointer. The
// last chapter may end at the tag's duration, which needs a full load before the first call.
TKUBChapters* TKUBOggTrack::Chapters()
{
    if (!FChapters) {
        FChapters = std::make_unique<TKUBChapters>();
        TKUBOggTrackChapterParser(this).Parse(FChapters.get());
    }
    return FChapters.get();
}

Integer TKUBOggTrack::Index() const
{
    if (!FOwner)
        return -1;
    // A container adds a track to its list after loading it, so the index is -1 while the track
    // loads.
    for (Integer i = 0; i < FOwner->TrackCount(); ++i)
        if (FOwner->GetTrack(i) == this)
            return i;
    return -1;
}

// --- TKUBOggContainer --------------------------------------------------------------

void TKUBOggContainer::LoadFromFile(const UnicodeString& AFileName)
{
    std::unique_ptr<TNUXBufferedFileStream> stream = OpenBufferedFileForReading(AFileName);
    LoadFromStream(stream.get());
}

void TKUBOggContainer::LoadFromStream(TStream* AStream)
{
    Clear();
    for (;;) {
        std::unique_ptr<TKUBOggTrack, void (*)(TKUBOggTrack*)> track(CreateTrack(), [](TKUBOggTrack* t) { Free(t); });
        const Int64 start = AStream->Position();
        // A track that does not end beyond its start would be loaded again and again from the same
        // place, so it ends the list like a failed load.
        if (!track->LoadFromStream(AStream, start) || track->EndPosition() <= start)
            break;
        AStream->SetPosition(track->EndPosition());
        FTrackList.push_back(std::move(track));
    }
}

// --- Chapters ------------------------------------------------------------------------

namespace {

// Up to four numbers separated by ":" or ".": hours, minutes, seconds and
// milliseconds, the missing ones from the left; -1 when not a time.
double OggChapterTime(std::string_view S)
{
    // "01:30.500" gives 1, 30 and 500, is padded on the left to 0, 1, 30, 500 and results in 90.5
    // seconds. A fifth number or a foreign character makes the text no time, while blanks are
    // skipped.
    std::vector<Int64> parts{0};
    bool digits = false;
    for (char c : S) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing Int64.
            parts.back() = std::min<Int64>(parts.back() * 10 + (c - '0'), 1000000000);
            digits = true;
        } else if ((c == ':' || c == '.') && parts.size() < 4) {
            parts.push_back(0);
        } else if (c != ' ') {
            return -1;
        }
    }
    if (!digits)
        return -1;
    while (parts.size() < 4)
        parts.insert(parts.begin(), 0);
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] + parts[3] / 1000.0;
}

} // namespace

void TKUBOggTrackChapterParser::Parse(TKUBChapters* AChapters)
{
    const TKUBFileInfoCustomFields& fields = FTrack->Tag()->CustomFields();
    for (Integer i = 1; i <= 999; ++i) {
        // Three digits with leading zeros, so 42 gives CHAPTER042. The first missing number ends
        // the list, as does a start that is no time.
        const std::string key = "CHAPTER" + std::string(1, char('0' + i / 100)) + char('0' + i / 10 % 10) +
                                char('0' + i % 10);
        const TKUBFileInfoCustomField* time;
        if (!fields.Find(key, time))
            break;
        std::string_view text = time->Value;
        double finish = -1;
        // The end is read before the text is cut down to the start. Without an arrow, or with an
        // unreadable end, finish stays -1 for the pass below.
        if (const size_t arrow = text.find("-->"); arrow != std::string_view::npos) {
            finish = OggChapterTime(text.substr(arrow + 3));
            text = text.substr(0, arrow);
        }
        const double start = OggChapterTime(text);
        if (start < 0)
            break;
        AChapters->Add(std::string_view(fields.GetValue(std::string(key) + "NAME")), start, finish);
    }
    // A second pass, because an open end takes the start of the next chapter, which was not yet
    // known above. The last chapter takes the duration, converted from milliseconds to seconds.
    const double duration = FTrack->Tag()->StreamInfo.Duration / 1000.0;
    for (Integer i = 0; i < AChapters->Count(); ++i) {
        TKUBChapter* chapter = AChapters->Items(i);
        if (chapter->TimeFinish() < 0)
            chapter->SetTimeFinish(i + 1 < AChapters->Count() ? AChapters->Items(i + 1)->TimeStart() : duration);
    }
}
