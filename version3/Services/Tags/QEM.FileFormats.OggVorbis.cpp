/*
 * Loads and rewrites the comment packet of an Ogg Vorbis stream. ReadHeaders takes the
 * identification page, and ProcessPage then searches page after page for the comment and setup
 * packets. UpdateStreamInfo and SaveTags work on the range between those two positions, so both
 * need a finished load. Unlike audio pages, the setup packet may begin in the middle of the page
 * that ends the comments, and much of the code deals with that case.
 */
#include "version3/Services/Tags/QEM.FileFormats.OggVorbis.h"

#include "Common/Common.Bytes.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMOggVorbisTrack)
IMPLEMENT_CLASS(TQEMTagsContainerOggVorbis)

namespace {

constexpr std::string_view Identification("\x01vorbis", 7), Comment("\x03vorbis", 7), Setup("\x05vorbis", 7);

// AOffset counts from the start of the page's data, so SectionOffset becomes the packet's position
// in the file.
TOggVorbisTrackSectionInfo Section(const TKUBOggPage& APage, size_t AOffset)
{
    return {APage.SequenceNumber, APage.Position, APage.DataPosition(), Cardinal(APage.Size()),
            APage.DataPosition() + Int64(AOffset)};
}

} // namespace

void TQEMOggVorbisTrack::Reset()
{
    inherited::Reset();
    FVorbis1 = FVorbis3 = FVorbis5 = {};
}

bool TQEMOggVorbisTrack::ReadHeaders(TKUBOggStream& AOggStream)
{
    if (!AOggStream.ReadNextPage(false, true) || !(AOggStream.Page.Flags & oggBeginOfStream) ||
        AOggStream.Data.size() < 16 || !AOggStream.Data.starts_with(Identification))
        return false;
    FVorbis1 = Section(AOggStream.Page, 0);
    StartPosition = AOggStream.Page.Position;
    Channels = Byte(AOggStream.Data[11]);
    SampleRate = ReadLE32(AOggStream.Data.data() + 12);
    return true;
}

bool TQEMOggVorbisTrack::ProcessPage(TKUBOggStream& AOggStream)
{
    size_t from = 0;
    if (!FVorbis3.Known()) {
        const size_t at = AOggStream.Data.find(Comment);
        if (at == std::string::npos)
            return true;
        FVorbis3 = Section(AOggStream.Page, at);
        // Both packets may start in one page. The search for the setup header then goes on behind
        // the comment signature; on later pages it starts at 0.
        from = at + Comment.size();
    }
    const size_t at = AOggStream.Data.find(Setup, from);
    if (at == std::string::npos)
        return true;
    FVorbis5 = Section(AOggStream.Page, at);
    return false;
}

Int64 TQEMOggVorbisTrack::GetAudioSize() const
{
    return FVorbis5.Known() ? EndPosition - FVorbis5.SectionOffset : 0;
}

void TQEMOggVorbisTrack::UpdateStreamInfo(TStream* AStream)
{
    if (FVorbis3.Known() && FVorbis5.Known()) {
        const std::string packet = ReadPackets(AStream, FVorbis5.SectionOffset, FVorbis3.PageOffset);
        // Reading starts at the page, not at the packet, so whatever stands before the comment
        // packet is skipped along with its 7 signature bytes.
        const size_t start = size_t(FVorbis3.SectionOffset - FVorbis3.PageContentOffset) + Comment.size();
        if (start <= packet.size())
            Tag()->Read(std::string_view(packet).substr(start));
    }
    inherited::UpdateStreamInfo(AStream);
}

void TQEMOggVorbisTrack::SaveTags(TStream* AStream, const TQEMTagVorbisComments* ATag, TQEMFileEdits& AEdits) const
{
    TKUBOggStream ogg(AStream);
    if (!FVorbis3.Known() || !FVorbis5.Known())
        OggSyncError(this, u"SaveTags");
    Int64 end = FVorbis5.PageOffset;
    TKUBOggPage setupPage;
    std::string setupData;
    const bool shared = FVorbis5.SectionOffset != FVorbis5.PageContentOffset;
    if (shared) {
        ogg.SeekTo(FVorbis5.PageOffset);
        if (!ogg.ReadNextPage(false, true))
            OggSyncError(this, u"SaveTags");
        // The setup header keeps its own segments, so a setup header that
        // goes on to the next page still does.
        const size_t drop = size_t(FVorbis5.SectionOffset - FVorbis5.PageContentOffset);
        size_t dropped = 0;
        Integer first = 0;
        // Drops the whole segments that belong to the comments. A tail of 300 bytes is the
        // segments 255 and 45, so first ends at 2. If the setup header does not start on a segment
        // boundary, the sum overshoots and the save stops.
        while (first < ogg.Page.SegmentCount && dropped < drop)
            dropped += ogg.Page.Segments[first++];
        if (dropped != drop)
            OggSyncError(this, u"SaveTags");
        setupPage = ogg.Page;
        setupPage.SegmentCount = Byte(ogg.Page.SegmentCount - first);
        std::copy(ogg.Page.Segments + first, ogg.Page.Segments + ogg.Page.SegmentCount, setupPage.Segments);
        setupData = ogg.Data.substr(drop);
        // The shared page is replaced as a whole, as its setup part is handed over in setupData.
        end = ogg.Page.End();
    }
    // A Vorbis comment header ends with a set framing bit, which the last byte supplies.
    const std::string packet = std::string(Comment) + ATag->Write() + '\1';
    ogg.ReplaceData(packet, shared ? &setupPage : nullptr, setupData, end, FVorbis3.PageOffset, AEdits);
}

// --- TQEMTagsContainerOggVorbis ----------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerOggVorbis::ContainerClass = {
    u"TQEMTagsContainerOggVorbis", [] { return new TQEMTagsContainerOggVorbis(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.ogg;*.oga;"};

const TUnit QEMFileFormatsOggVorbisUnit = {
    "v3.QEM.FileFormats.OggVorbis",
    [] { TagsManager()->RegisterContainer(&TQEMTagsContainerOggVorbis::ContainerClass); }, nullptr};

} // namespace v3
