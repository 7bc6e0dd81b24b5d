/*
 * Loads and saves the tags and gains of Ogg Opus files. A TQEMOpusTrack goes through the pages:
 * ReadHeaders takes the head page, HandlePage gathers the comment packet until the first data
 * page, and FillStreamInfo turns both into tag fields. The container takes these over on loading.
 * On saving it loads a fresh track to learn where the sections lie, then lists edits for the head
 * page and the comment pages. The album gain is kept in the header and the track gain as a comment
 * relative to it, so both directions must use the same 5 dB shift and 1/256 dB steps.
 */
#include "Media/QEM.FileFormats.OPUS.h"

#include <cmath>

#include "Common/Common.Bytes.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TQEMTagOpus)
IMPLEMENT_CLASS(TQEMOpusTrack)
IMPLEMENT_CLASS(TQEMTagsContainerOpus)

namespace {

constexpr const char* OpusTrackGainKey = "R128_TRACK_GAIN";
// Byte offset of the 16-bit little-endian output gain in the "OpusHead" packet.
constexpr size_t OpusGainOffset = 16;

bool StartsWithOpus(std::string_view APayload, const char* AMagic)
{
    // A payload shorter than 8 bytes gives a shorter piece and so compares unequal.
    return APayload.substr(0, 8) == AMagic;
}

// Converts a replay gain to the R128 scale, whose reference lies 5 dB lower, in steps of 1/256 dB:
// -3 dB gives -8 * 256 = -2048. Values out of range are clamped, and infinities or NaN give 0.
SmallInt OpusGainFromDecibels(Single ADecibels)
{
    const double gain = (ADecibels - 5.0) * 256.0;
    return std::isfinite(gain) ? static_cast<SmallInt>(Round(std::clamp(gain, -32768.0, 32767.0))) : 0;
}

} // namespace

void TOpusSectionInfo::Assign(const TKUBOggPage& APage)
{
    Found = true;
    PageIndex = APage.Index();
    PageOffset = APage.Position;
    PageContentOffset = APage.ContentPosition();
    PageSize = static_cast<Cardinal>(APage.EndPosition() - APage.Position);
}

void TQEMTagOpus::AdjustMap(TQEMTagMappedFiler* AFiler, bool AWriting)
{
    AFiler->Unmap("Album Artist");
    AFiler->Map("AlbumArtist", u"AlbumArtist", true);
    // The replay-gain keys are unmapped for writing alone, so when reading they stay as the filer
    // has them.
    if (AWriting)
        for (const char* key : {"replaygain_album_gain", "replaygain_album_peak", "replaygain_track_gain",
                                "replaygain_track_peak"})
            AFiler->Unmap(key);
}

// --- Track ----------------------------------------------------------------------

void TQEMOpusTrack::Reset()
{
    inherited::Reset();
    FSectionHead = FSectionTags = FSectionData = TOpusSectionInfo();
    FOutputGain = 0;
    FTagsPacket.clear();
}

bool TQEMOpusTrack::ReadHeaders(TKUBOggStream& AStream)
{
    if (!AStream.ReadNextPage(true, true) || !AStream.Page().IsFirst())
        return false;
    const std::string& payload = AStream.PageData();
    // 19 bytes are the fixed part of the head packet, which covers the reads at 9 and 16 here and
    // the gain patch in DoSave.
    if (payload.size() < 19 || !StartsWithOpus(payload, "OpusHead"))
        return false;
    FStartPosition = AStream.Page().Position;
    FSectionHead.Assign(AStream.Page());
    FOutputGain = static_cast<SmallInt>(ReadLE16(payload.data() + OpusGainOffset));
    FChannels = static_cast<Byte>(payload[9]);
    // Opus counts its positions at 48 kHz whatever the input rate noted in the header.
    FSampleRate = 48000;
    return true;
}

// Returns true while the comment packet may still go on. Whole pages are appended without a look
// at packet starts, because in Ogg Opus the comment packet begins and ends on pages of its own.
bool TQEMOpusTrack::HandlePage(TKUBOggStream& AStream)
{
    const TKUBOggPage& page = AStream.Page();
    if (!FSectionTags.Found) {
        if (!page.IsContinued() && StartsWithOpus(AStream.PageData(), "OpusTags")) {
            FSectionTags.Assign(page);
            FTagsPacket = AStream.PageData();
        }
        return true;
    }
    if (page.IsContinued()) {
        // Giving up here leaves FSectionData unset, so AudioSize gives 0 and DoSave refuses the
        // file.
        if (FTagsPacket.size() + AStream.PageData().size() > OggMaxHeaderPacket)
            return false;
        FTagsPacket += AStream.PageData();
        return true;
    }
    // The first page after the comments that does not continue a packet starts the audio. It also
    // marks the end of the range DoSave replaces.
    FSectionData.Assign(page);
    return false;
}

Int64 TQEMOpusTrack::AudioSize()
{
    return FSectionData.Found ? FEndPosition - FSectionData.PageOffset : 0;
}

void TQEMOpusTrack::FillStreamInfo()
{
    // Skips the 8 bytes of "OpusTags". The cast holds because CreateTag makes a TQEMTagOpus.
    if (FTagsPacket.size() > 8)
        static_cast<TQEMTagOpus*>(FTag.get())->ReadBlock(std::string_view(FTagsPacket).substr(8));
    FTagsPacket = std::string();
    if (FOutputGain != 0) {
        Integer trackGain = 0;
        TryStrToInt(Utf8ToString(FTag->CustomFields().GetValue(OpusTrackGainKey)), trackGain);
        FTag->SetAlbumGainAsSingle(static_cast<Single>(FOutputGain / 256.0 + 5));
        // The comment is relative to the header: 512 with an output gain of -2048 gives -1536 /
        // 256 + 5 = -1 dB.
        FTag->SetTrackGainAsSingle(static_cast<Single>((trackGain + FOutputGain) / 256.0 + 5));
    }
    inherited::FillStreamInfo();
}

// --- Container ----------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerOpus::ContainerClass{
    u"TQEMTagsContainerOpus", [] { return new TQEMTagsContainerOpus(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.opus;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

TQEMTagsContainerOpus::TQEMTagsContainerOpus(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FInfo = AddTag<TQEMTagOpus>();
}

bool TQEMTagsContainerOpus::DoLoad(TStream* AStream)
{
    auto track = NewOggTrack<TQEMOpusTrack>();
    if (!track->LoadFromStream(AStream, AStream->Position()))
        return false;
    // The track goes away on return, so the container takes over the tag and the stream info now.
    FInfo->Assign(track->Tag());
    FileInfo = track->Tag()->StreamInfo;
    return true;
}

bool TQEMTagsContainerOpus::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    auto track = NewOggTrack<TQEMOpusTrack>();
    if (!track->LoadFromStream(AStream, 0, true) || !track->SectionTags().Found || !track->SectionData().Found)
        return false;

    // The album gain goes to the header, the track gain relative to it.
    SmallInt outputGain = 0;
    // The old value is dropped and the new one added before BlockBytes builds the packet, as the
    // field is written with the other comments.
    FInfo->CustomFields().Remove(OpusTrackGainKey);
    if (!FInfo->AlbumGain().empty() || !FInfo->TrackGain().empty()) {
        outputGain = OpusGainFromDecibels(FInfo->AlbumGainAsSingle());
        const SmallInt trackGain = OpusGainFromDecibels(FInfo->TrackGainAsSingle());
        // An album gain of -3 dB and a track gain of -1 dB give -2048 and -1536, so 512 is stored.
        FInfo->CustomFields().Add(OpusTrackGainKey, std::to_string(trackGain - outputGain));
    }

    TKUBOggStream ogg(AStream);
    ogg.SeekTo(track->SectionHead().PageOffset);
    if (!ogg.ReadNextPage(false, true))
        throw OggSynchronizationError(ClassName(), u"SaveChangesAtHeader.1");
    // The head page is rewritten just when the gain differs; with no gains set, the header goes
    // back to 0.
    if (static_cast<SmallInt>(ReadLE16(ogg.PageData().data() + OpusGainOffset)) != outputGain) {
        std::string payload = ogg.PageData();
        payload[OpusGainOffset] = char(outputGain);
        payload[OpusGainOffset + 1] = char(static_cast<Word>(outputGain) >> 8);
        std::string page = ogg.Page().Bytes(payload);
        // Two bytes change and none are added, so a page of another length means the one read is
        // not the one the track recorded.
        if (page.size() != track->SectionHead().PageSize)
            throw OggSynchronizationError(ClassName(), u"SaveChangesAtHeader.2");
        AEdits.push_back({ogg.Page().Position, static_cast<Int64>(page.size()), std::move(page)});
    }
    const std::string packet = "OpusTags" + FInfo->BlockBytes() + '\x01';
    // The end of the replaced range is passed before its start. It runs from the comment page up
    // to the first data page, clear of the head page edited above.
    ogg.ReplaceData(packet, nullptr, false, track->SectionData().PageOffset, track->SectionTags().PageOffset, AEdits);
    return true;
}

const TUnit QEMFileFormatsOPUSUnit = {
    "QEM.FileFormats.OPUS", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerOpus::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerOpus::ContainerClass); }};
