/*
 * Loads and rewrites the gains and comments of an Ogg Opus stream, using three page positions
 * gathered while the pages go by. ReadHeaders records the head page, then ProcessPage records the
 * comment page and the first audio page. UpdateStreamInfo reads the comment packet lying between
 * those two and turns the stored gains into levels. SaveTags relies on the same positions, so the
 * track must have been loaded from the same unchanged stream before it can add its edits.
 */
#include "version3/Services/Tags/QEM.FileFormats.OPUS.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Common/Common.Bytes.h"
#include "platform/rtl/NumberText.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMOpusTrack)
IMPLEMENT_CLASS(TQEMTagsContainerOpus)

namespace {

constexpr char HeadSignature[] = "OpusHead";
constexpr char TagsSignature[] = "OpusTags";
constexpr size_t SignatureSize = 8;
constexpr Integer OutputGainOffset = 16;
constexpr char TrackGainName[] = "R128_TRACK_GAIN";

// The stored gain of a level: Q7.8 dB relative to the 5 dB that the
// reference level of these gains lies above.
SmallInt EncodeGain(Single ADecibels)
{
    // The clamp comes before the cast, so 200 dB, which gives 49920, is stored as 32767 instead of
    // wrapping. A level of 2 dB gives (2 - 5) * 256 = -768.
    return SmallInt(std::clamp(std::round((double(ADecibels) - 5) * 256), -32768.0, 32767.0));
}

// Takes 64 bits because the caller passes the sum of two stored gains, which need not fit in 16.
Single DecodeGain(Int64 AStored)
{
    return Single(AStored / 256.0 + 5);
}

} // namespace

void TOpusSectionInfo::Assign(const TKUBOggPage& APage)
{
    PageIndex = APage.SequenceNumber;
    PageOffset = APage.Position;
    PageContentOffset = APage.DataPosition();
    PageSize = Cardinal(APage.Size());
}

// --- TQEMOpusTrack -----------------------------------------------------------

void TQEMOpusTrack::Reset()
{
    inherited::Reset();
    FSectionHead = FSectionTags = FSectionData = {};
    OutputGain = 0;
}

bool TQEMOpusTrack::ReadHeaders(TKUBOggStream& AOggStream)
{
    // The 19 bytes cover every field read below, the last being the two gain bytes at 16 and 17.
    if (!AOggStream.ReadNextPage(true, true) || !(AOggStream.Page.Flags & oggBeginOfStream) ||
        AOggStream.Data.size() < 19 || AOggStream.Data.compare(0, SignatureSize, HeadSignature) != 0)
        return false;
    FSectionHead.Assign(AOggStream.Page);
    StartPosition = AOggStream.Page.Position;
    Channels = Byte(AOggStream.Data[9]);
    OutputGain = SmallInt(ReadLE16(AOggStream.Data.data() + OutputGainOffset));
    // Opus decodes on a 48 kHz clock whatever the input rate was, so the rate in the head is not
    // used.
    SampleRate = 48000;
    return true;
}

bool TQEMOpusTrack::ProcessPage(TKUBOggStream& AOggStream)
{
    // True asks for more pages. Nothing counts as audio until the comment page has been found.
    if (!FSectionTags.Known()) {
        if (AOggStream.Data.compare(0, SignatureSize, TagsSignature) == 0)
            FSectionTags.Assign(AOggStream.Page);
        return true;
    }
    // A continued page still carries the comment packet. Audio has to start on a fresh page, so
    // the first page without this flag is taken as the first audio page.
    if (AOggStream.Page.Flags & oggContinued)
        return true;
    FSectionData.Assign(AOggStream.Page);
    return false;
}

Int64 TQEMOpusTrack::GetAudioSize() const
{
    return FSectionData.Known() ? EndPosition - FSectionData.PageOffset : 0;
}

void TQEMOpusTrack::UpdateStreamInfo(TStream* AStream)
{
    if (FSectionTags.Known() && FSectionData.Known()) {
        const std::string packet = ReadPackets(AStream, FSectionData.PageOffset, FSectionTags.PageOffset);
        if (packet.size() >= SignatureSize)
            Tag()->Read(std::string_view(packet).substr(SignatureSize));
    }
    if (OutputGain != 0) {
        // The head's gain is the album's, and the track gain is stored relative to it. With -768
        // in the head and "256" in the field, the album is at 2 dB and the track at (-768 + 256) /
        // 256 + 5 = 3 dB. Without the field both are equal.
        Tag()->SetAlbumGain(DecodeGain(OutputGain));
        const Int64 trackGain = StrToIntDef(AnsiToWideString(Tag()->CustomFields().GetValue(TrackGainName)), 0);
        Tag()->SetTrackGain(DecodeGain(trackGain + OutputGain));
    }
    inherited::UpdateStreamInfo(AStream);
}

void TQEMOpusTrack::SaveTags(TStream* AStream, const TQEMTagOpus* ATag, TQEMFileEdits& AEdits) const
{
    if (!FSectionTags.Known() || !FSectionData.Known())
        OggSyncError(this, u"ReplaceData");
    // The gain fields are changed on a copy, so the caller's tag keeps its own.
    std::unique_ptr<TQEMTagOpus> tag(static_cast<TQEMTagOpus*>(ATag->Clone()));
    tag->Deleted = ATag->Deleted;
    SmallInt outputGain = 0;
    // Without an output gain the gains were not read from the file: its
    // R128_TRACK_GAIN stays as it was unless gains are set.
    if (OutputGain != 0)
        tag->CustomFields().Remove(TrackGainName);
    // With both gains zero, outputGain stays 0 and the head's old gain is cleared below.
    if (!IsZeroGain(tag->AlbumGain()) || !IsZeroGain(tag->TrackGain())) {
        tag->CustomFields().Remove(TrackGainName);
        outputGain = EncodeGain(tag->AlbumGain());
        tag->CustomFields().Add(TrackGainName,
                                StringToUtf8(IntToStr(Integer(EncodeGain(tag->TrackGain())) - outputGain)));
    }
    TKUBOggStream ogg(AStream);
    ogg.SeekTo(FSectionHead.PageOffset);
    if (!ogg.ReadNextPage(false, true) || ogg.Data.size() < 19)
        OggSyncError(this, u"SaveChangesAtHeader.1");
    if (SmallInt(ReadLE16(ogg.Data.data() + OutputGainOffset)) != outputGain) {
        ogg.Data[OutputGainOffset] = char(Word(outputGain));
        ogg.Data[OutputGainOffset + 1] = char(Word(outputGain) >> 8);
        // An Ogg page's checksum covers its data, so changing two bytes means building the page
        // again. Its size must not change, since the other edits use offsets of the old file.
        std::string page = ogg.Page.Build(ogg.Data, ogg.Page.SequenceNumber, false, -1);
        if (page.size() != FSectionHead.PageSize)
            OggSyncError(this, u"SaveChangesAtHeader.2");
        AEdits.push_back({FSectionHead.PageOffset, Int64(page.size()), std::move(page)});
    }
    const std::string packet = TagsSignature + tag->Write() + '\1';
    // No page is passed to be kept, because audio never shares the last comment page.
    ogg.ReplaceData(packet, nullptr, {}, FSectionData.PageOffset, FSectionTags.PageOffset, AEdits);
}

// --- TQEMTagsContainerOpus ---------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerOpus::ContainerClass = {
    u"TQEMTagsContainerOpus", [] { return new TQEMTagsContainerOpus(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.opus;"};

const TUnit QEMFileFormatsOPUSUnit = {
    "v3.QEM.FileFormats.OPUS", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerOpus::ContainerClass); },
    nullptr};

} // namespace v3
