/*
 * Reads stream details and replay gain from MusePack files of both stream versions, and lists the
 * edits that save them. Loading reads the APE tag first and then tells the version by its magic:
 * the packets of "MPCK" are walked into a TMusePackStream, while the fixed header of "MP+" is
 * decoded in place. Gains found in the packets are set on the APE tag afterwards, over what it
 * held. Saving walks the packets again to find the gain bytes, then adds edits that drop a leading
 * ID3v2 tag, patch the gains and rewrite the tail.
 */
#include "Media/QEM.FileFormats.MusePack.h"

#include <cmath>

#include "Common/Common.Bytes.h"
#include "Media/QEM.FileFormats.Common.h"
#include "Media/QEM.Tags.ID3v2.h"

IMPLEMENT_CLASS(TQEMTagsContainerMusePack)

namespace {

constexpr Cardinal MusePackRates[] = {44100, 48000, 37800, 32000};

// The "RG" packet of an SV8 file: where its four values stand, 0 without one.
struct TMusePackStream {
    Int64 Samples = 0;
    Cardinal SampleRate = 0;
    TChannels Channels = 0;
    // File offset of the first gain byte, just past the packet's version byte; DoSave patches the
    // gains when it is above 0.
    Int64 GainPosition = 0;
    SmallInt Gains[4] = {}; // title gain, title peak, album gain, album peak
};

// The packets up to the audio; a short read raises.
void ReadMusePackPackets(TStream* AStream, TMusePackStream& AInfo)
{
    for (;;) {
        const Int64 start = AStream->Position();
        char key[2];
        UInt64 size = 0;
        // The size counts the whole packet with its key and size field, so 3 is the least
        // possible. This also makes each round move forward, and a size past the end of the stream
        // ends the walk.
        if (AStream->Read(key, 2) != 2 || !MusePackReadNumber(AStream, size) || size < 3 ||
            size > UInt64(AStream->Size() - start))
            return;
        if (key[0] == 'A' && key[1] == 'P')
            return;
        if (key[0] == 'S' && key[1] == 'H') {
            Byte head[5];
            AStream->ReadBuffer(head, 5); // checksum, version
            if (head[4] == 8) {
                UInt64 samples = 0, silence = 0;
                Byte b[2];
                // The silence count is read just to reach the two bytes behind it.
                if (!MusePackReadNumber(AStream, samples) || !MusePackReadNumber(AStream, silence))
                    return;
                AStream->ReadBuffer(b, 2);
                // The cap at 2^62 keeps the cast to a signed value positive.
                AInfo.Samples = static_cast<Int64>(std::min<UInt64>(samples, 1ull << 62));
                // The top three bits give 0 to 7, but the table has four rates, so higher values
                // take the last one.
                AInfo.SampleRate = MusePackRates[std::min(b[0] >> 5, 3)];
                // The high four bits hold the channel count less one: 0x10 gives 2.
                AInfo.Channels = (b[1] >> 4) + 1;
            }
        } else if (key[0] == 'R' && key[1] == 'G') {
            Byte g[9];
            AStream->ReadBuffer(g, 9);
            if (g[0] == 1) {
                // Nine bytes were read, the version and four 16-bit values, so stepping back 8
                // lands on the title gain.
                AInfo.GainPosition = AStream->Position() - 8;
                for (int i = 0; i < 4; ++i)
                    AInfo.Gains[i] = static_cast<SmallInt>(ReadBE16(g + 1 + 2 * i));
            }
        }
        // Jumps from the packet's start, so bytes left unread in a known or unknown packet don't
        // matter.
        AStream->SetPosition(start + static_cast<Int64>(size));
    }
}

// Inverse of the gain formula in DoLoad, with 0 kept for "no gain". For -6.5 dB, 71.32 * 256 =
// 18257.92 is cut to 18257, which loads as about -6.496 dB.
SmallInt MusePackGainValue(Single AGain)
{
    if (std::fabs(AGain) < 0.0001)
        return 0;
    return static_cast<SmallInt>(std::clamp(std::trunc((64.82 - AGain) * 256), -32768.0, 32767.0));
}

SmallInt MusePackPeakValue(Single APeak)
{
    if (std::fabs(APeak) < 0.0001)
        return 0;
    const double v = std::trunc(20 * std::log10(32768 / APeak) * 256);
    // A negative peak makes log10 return NaN, which has no defined cast to an integer, so it is
    // stored as 0.
    return std::isfinite(v) ? static_cast<SmallInt>(std::clamp(v, -32768.0, 32767.0)) : 0;
}

} // namespace

bool MusePackReadNumber(TStream* AStream, UInt64& AValue)
{
    AValue = 0;
    for (int i = 0; i < 10; ++i) {
        Byte b;
        if (AStream->Read(&b, 1) != 1)
            return false;
        // The bytes 0x81 0x00 give 1, then 1 * 128 + 0 = 128.
        AValue = AValue << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

const TQEMTagsContainerClass TQEMTagsContainerMusePack::ContainerClass{
    u"TQEMTagsContainerMusePack", [] { return new TQEMTagsContainerMusePack(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.mpc;*.mp+;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

TQEMTagsContainerMusePack::TQEMTagsContainerMusePack(const TQEMTagsContainerClass* AClass)
    : TQEMTagsContainer(AClass)
{
    FAPE = AddTag<TQEMTagAPEv2>();
}

bool TQEMTagsContainerMusePack::DoLoad(TStream* AStream)
{
    // Comes before the header gains, so that those set below replace the ones read from the tag.
    FAPE->Read(AStream);
    TQEMTagID3v2::Skip(AStream, 0);
    Byte magic[4];
    if (AStream->Read(magic, 4) != 4)
        return false;
    TMusePackStream info;
    if (std::memcmp(magic, "MPCK", 4) == 0) {
        ReadMusePackPackets(AStream, info);
        const SmallInt* g = info.Gains;
        // A zero in the packet means no value, and the tag keeps its own.
        if (g[0] != 0)
            FAPE->SetTrackGainAsSingle(static_cast<Single>(64.82 - g[0] / 256.0));
        if (g[1] > 0)
            FAPE->SetTrackPeakAsSingle(static_cast<Single>(32768 / std::pow(10.0, g[1] / 256.0 / 20)));
        if (g[2] != 0)
            FAPE->SetAlbumGainAsSingle(static_cast<Single>(64.82 - g[2] / 256.0));
        if (g[3] > 0)
            FAPE->SetAlbumPeakAsSingle(static_cast<Single>(32768 / std::pow(10.0, g[3] / 256.0 / 20)));
    } else if (std::memcmp(magic, "MP+", 3) == 0) {
        // Frames of 1152 samples; the word after them holds the sample
        // rate in bits 16-17, and the last frame's length stands in bits
        // 20-30 of the word at byte 20 of the header.
        Byte h[20];
        AStream->ReadBuffer(h, 20);
        const Cardinal frames = ReadLE32(h);
        info.SampleRate = MusePackRates[(ReadLE32(h + 4) >> 16) & 3];
        const Cardinal lastFrame = (ReadLE32(h + 16) >> 20) & 0x7FF;
        // All frames but the last are full: 10 frames with a last length of 500 give 9 * 1152 +
        // 500 = 10868 samples. A last length of 0 counts as a full frame.
        info.Samples = frames > 0 ? Int64(frames - 1) * 1152 + (lastFrame ? lastFrame : 1152) : 0;
        info.Channels = 2;
    } else {
        return false;
    }
    FileInfo.Size = AStream->Size() - FAPE->TagSize();
    FileInfo.SampleRate = info.SampleRate;
    FileInfo.Channels = info.Channels;
    FileInfo.BitDepth.Put(16, false);
    TKUBStreamInfoUtils::CalcDuration(FileInfo, info.Samples);
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

bool TQEMTagsContainerMusePack::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    const Integer id3v2 = TQEMTagID3v2::GetTagSize(AStream, 0);
    if (id3v2 > 0 && id3v2 <= AStream->Size())
        AEdits.push_back({0, id3v2, {}});
    // A tag size beyond the end of the stream is treated as no tag, here and in the edit above.
    AStream->SetPosition(id3v2 <= AStream->Size() ? id3v2 : 0);
    Byte magic[4];
    TMusePackStream info;
    if (AStream->Read(magic, 4) == 4 && std::memcmp(magic, "MPCK", 4) == 0)
        ReadMusePackPackets(AStream, info);
    // Holds just for "MPCK" files with a version 1 "RG" packet; for the others the gains go into
    // the APE tag alone.
    if (info.GainPosition > 0) {
        std::unique_ptr<TKUBFileInfo> merged(GetMergedInfo());
        const SmallInt values[4] = {
            MusePackGainValue(merged->TrackGainAsSingle()), MusePackPeakValue(merged->TrackPeakAsSingle()),
            MusePackGainValue(merged->AlbumGainAsSingle()), MusePackPeakValue(merged->AlbumPeakAsSingle())};
        std::string gains;
        for (SmallInt v : values) {
            // High byte first, as ReadBE16 expects on loading: 18257 is 0x4751 and gives 0x47,
            // 0x51.
            gains += char(static_cast<Word>(v) >> 8);
            gains += char(v);
        }
        // Eight bytes replace eight, so the packets behind them keep their places.
        AEdits.push_back({info.GainPosition, 8, gains});
    }
    // An empty ID3v1 tag marked for deletion, passed on so that the tail edit drops such a tag
    // from the file.
    TQEMTagID3v1 removed;
    removed.SetDeleteTagOnSaving(true);
    AEdits.push_back(QEMTailEdit(AStream, FAPE, &removed));
    return true;
}

const TUnit QEMFileFormatsMusePackUnit = {
    "QEM.FileFormats.MusePack",
    [] { TagsManager()->RegisterContainer(&TQEMTagsContainerMusePack::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerMusePack::ContainerClass); }};
