/*
 * Loads and saves the comments of Ogg Vorbis files. A TQEMOggVorbisTrack checks the identification
 * header, then collects the comment packet across pages until the setup header begins, noting
 * where each of the three headers lies. Loading hands the parsed tag to the container. Saving runs
 * a new track over the stream for those positions and has the comment pages replaced, carrying the
 * setup header along when it shares a page with the comments.
 */
#include "Media/QEM.FileFormats.OggVorbis.h"

#include "Common/Common.Bytes.h"

IMPLEMENT_CLASS(TQEMOggVorbisTrack)
IMPLEMENT_CLASS(TQEMTagsContainerOggVorbis)

namespace {

// Checks the type byte and the "vorbis" behind it. AOffset must not lie beyond the payload, as the
// subtraction is unsigned and would wrap.
bool IsVorbisPacket(std::string_view APayload, size_t AOffset, char AType)
{
    return APayload.size() - AOffset >= 7 && APayload[AOffset] == AType &&
           APayload.compare(AOffset + 1, 6, "vorbis") == 0;
}

} // namespace

void TOggVorbisTrackSectionInfo::Assign(const TKUBOggPage& APage, Cardinal AOffsetInPage)
{
    Found = true;
    PageIndex = APage.Index();
    PageOffset = APage.Position;
    PageContentOffset = APage.ContentPosition();
    PageSize = static_cast<Cardinal>(APage.EndPosition() - APage.Position);
    // Equals PageContentOffset when the packet begins its page, which DoSave relies on to see
    // whether a page is shared.
    SectionOffset = PageContentOffset + AOffsetInPage;
}

// --- Track ----------------------------------------------------------------------

void TQEMOggVorbisTrack::Reset()
{
    inherited::Reset();
    FLocationInfo = TOggVorbisTrackLocationsInfo();
    FCommentPacket.clear();
}

bool TQEMOggVorbisTrack::ReadHeaders(TKUBOggStream& AStream)
{
    if (!AStream.ReadNextPage(false, true) || !AStream.Page().IsFirst())
        return false;
    const std::string& payload = AStream.PageData();
    // The 16 bytes reach to the end of the sample rate: 7 of type and name, 4 of version, 1 of
    // channels and 4 of rate.
    if (payload.size() < 16 || !IsVorbisPacket(payload, 0, 1))
        return false;
    FStartPosition = AStream.Page().Position;
    FChannels = static_cast<Byte>(payload[11]);
    FSampleRate = ReadLE32(payload.data() + 12);
    FLocationInfo.Vorbis1.Assign(AStream.Page(), 0);
    return true;
}

// Returns true until the setup header is found or the packet grows too large. The comment and
// setup headers may start on one page, so the packet starts are searched rather than whole pages
// taken.
bool TQEMOggVorbisTrack::HandlePage(TKUBOggStream& AStream)
{
    const std::string& payload = AStream.PageData();
    // Where this page's share of the comment packet begins: at 0 when the packet started earlier,
    // or at the end, meaning nothing, while it has not been found.
    size_t collectFrom = FLocationInfo.Vorbis3.Found ? 0 : payload.size();
    for (const Cardinal start : AStream.Page().PacketStarts()) {
        if (!FLocationInfo.Vorbis3.Found && IsVorbisPacket(payload, start, 3)) {
            FLocationInfo.Vorbis3.Assign(AStream.Page(), start);
            collectFrom = start;
        } else if (FLocationInfo.Vorbis3.Found && IsVorbisPacket(payload, start, 5)) {
            FLocationInfo.Vorbis5.Assign(AStream.Page(), start);
            // Takes the bytes up to the setup header. With the comments starting at 0 and the
            // setup at 3000 on one page, 3000 bytes are added.
            FCommentPacket.append(payload, collectFrom, start - std::min<size_t>(collectFrom, start));
            return false;
        }
    }
    if (collectFrom < payload.size()) {
        // Stopping here leaves Vorbis5 unset, so the partial packet is not parsed and DoSave
        // refuses the file.
        if (FCommentPacket.size() + payload.size() > OggMaxHeaderPacket)
            return false;
        FCommentPacket.append(payload, collectFrom);
    }
    return true;
}

Int64 TQEMOggVorbisTrack::AudioSize()
{
    // Counts from the setup header to the end of the stream, page headers included.
    return FLocationInfo.Vorbis5.Found ? FEndPosition - FLocationInfo.Vorbis5.SectionOffset : 0;
}

void TQEMOggVorbisTrack::FillStreamInfo()
{
    // A found setup header proves the comment packet complete; the 7 bytes skipped are its type
    // and "vorbis".
    if (FLocationInfo.Vorbis5.Found && FCommentPacket.size() > 7)
        static_cast<TQEMTagVorbisComments*>(FTag.get())->ReadBlock(std::string_view(FCommentPacket).substr(7));
    FCommentPacket = std::string();
    inherited::FillStreamInfo();
}

// --- Container ----------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerOggVorbis::ContainerClass{
    u"TQEMTagsContainerOggVorbis", [] { return new TQEMTagsContainerOggVorbis(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.ogg;*.oga;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

TQEMTagsContainerOggVorbis::TQEMTagsContainerOggVorbis(const TQEMTagsContainerClass* AClass)
    : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTagVorbisComments>();
}

bool TQEMTagsContainerOggVorbis::DoLoad(TStream* AStream)
{
    auto track = NewOggTrack<TQEMOggVorbisTrack>();
    if (!track->LoadFromStream(AStream, AStream->Position()))
        return false;
    FInfo->Assign(track->Tag());
    FileInfo = track->Tag()->StreamInfo;
    return true;
}

bool TQEMTagsContainerOggVorbis::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    auto track = NewOggTrack<TQEMOggVorbisTrack>();
    if (!track->LoadFromStream(AStream, 0, true))
        return false;
    const TOggVorbisTrackSectionInfo& comment = track->LocationInfo().Vorbis3;
    const TOggVorbisTrackSectionInfo& setup = track->LocationInfo().Vorbis5;
    // Replacement works from the start of a page, so a comment packet that begins further in would
    // lose what stands before it.
    if (!comment.Found || !setup.Found || comment.SectionOffset != comment.PageContentOffset)
        return false;
    TKUBOggStream ogg(AStream);
    std::string extra;
    bool extraEnds = false;
    // Enough when the setup header begins its page: that page and all after it stay out of the
    // range.
    Int64 rangeEnd = setup.PageOffset;
    // The setup header shares its page with the end of the comment packet:
    // it moves to a page of its own.
    if (setup.SectionOffset != setup.PageContentOffset) {
        ogg.SeekTo(setup.PageOffset);
        if (!ogg.ReadNextPage(false, true))
            throw OggSynchronizationError(ClassName(), u"SaveChanges");
        const TKUBOggPage& page = ogg.Page();
        // Takes everything from the setup header to the page's end: with the content at 100 and
        // the setup at 400, the payload from byte 300 on.
        extra = ogg.PageData().substr(static_cast<size_t>(setup.SectionOffset - setup.PageContentOffset));
        // In Ogg a last lacing value of 255 means the packet goes on in the next page, a smaller
        // one that it ends here.
        extraEnds = page.Header.Segments > 0 && page.LacingValues[page.Header.Segments - 1] < 255;
        // The shared page is now replaced as a whole, so the range must reach its end.
        rangeEnd = page.EndPosition();
    }
    // The last byte is the framing bit that Vorbis wants after the comments.
    const std::string packet = std::string("\x03vorbis") + FInfo->BlockBytes() + '\x01';
    // The end of the range goes before its start, and a null pointer says that no setup bytes need
    // to be carried along.
    ogg.ReplaceData(packet, extra.empty() ? nullptr : &extra, extraEnds, rangeEnd, comment.PageOffset, AEdits);
    return true;
}

const TUnit QEMFileFormatsOggVorbisUnit = {
    "QEM.FileFormats.OggVorbis",
    [] { TagsManager()->RegisterContainer(&TQEMTagsContainerOggVorbis::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerOggVorbis::ContainerClass); }};
