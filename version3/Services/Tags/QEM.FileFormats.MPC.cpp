/*
 * Reads the stream parameters of Musepack files and, for version 8, the replay gain stored in the
 * stream itself. ReadStreamInfo picks the reader by the signature, and both readers continue right
 * behind those four bytes. FGainOffset links load and save: the version 8 reader sets it when it
 * meets a usable "RG" packet, and Save overwrites the eight bytes there with the gains and peaks
 * merged from the tags. Tags themselves are left to the base class.
 */
#include "version3/Services/Tags/QEM.FileFormats.MPC.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/Common.Bytes.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerMusePack)

namespace {

constexpr Cardinal MusepackSampleRates[] = {44100, 48000, 37800, 32000};
constexpr double ReferenceLevel = 64.82;

// Rounded, not cut: a value read and written again stays the same, where
// cutting would lower it by one step at every save.
SmallInt StoredValue(double AValue)
{
    // Clamped before the cast, because converting a double outside the 16-bit range to an integer
    // is undefined.
    return SmallInt(std::clamp(std::round(AValue), double(std::numeric_limits<SmallInt>::min()),
                               double(std::numeric_limits<SmallInt>::max())));
}

// A number of 7 bits a byte, the high bit telling that another follows.
bool ReadVarLen(std::string_view ABytes, size_t& AAt, UInt64& AValue)
{
    // Each byte shifts the value up by 7 bits, so 0x81 0x00 reads as 128. Running out of bytes, or
    // ten bytes that all announce another, gives false.
    AValue = 0;
    for (int i = 0; i < 10 && AAt < ABytes.size(); ++i) {
        const Byte b = Byte(ABytes[AAt++]);
        AValue = AValue << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

} // namespace

void TMusePackReplayGainHelper::LoadGain(TStream* AStream, Single& AGain, Single& APeak)
{
    Byte b[4];
    AStream->ReadBuffer(b, 4);
    const SmallInt gain = SmallInt(ReadBE16(b)), peak = SmallInt(ReadBE16(b + 2));
    // Stored in 1/256 dB below the reference level: 15000 is 58.59375, so the gain is 64.82 -
    // 58.59375 = 6.22625 dB.
    AGain = gain == 0 ? 0 : Single(ReferenceLevel - gain / 256.0);
    // The peak is in 1/256 dB below 32768: 5120 stands for 20 dB and gives 3276.8.
    APeak = peak == 0 ? 0 : Single(32768 / std::pow(10.0, peak / 256.0 / 20));
}

// The inverse of LoadGain, with the gain still first in the bytes although the peak comes first in
// the parameters. A zero gain, or a peak of 0 or less, is stored as 0, which LoadGain reads back
// as 0.
void TMusePackReplayGainHelper::SaveGain(TStream* AStream, Single APeak, Single AGain)
{
    const SmallInt gain = IsZeroGain(AGain) ? 0 : StoredValue((ReferenceLevel - AGain) * 256);
    const SmallInt peak = APeak <= 0 ? 0 : StoredValue(20 * std::log10(32768 / APeak) * 256);
    const Byte b[4] = {Byte(Word(gain) >> 8), Byte(gain), Byte(Word(peak) >> 8), Byte(peak)};
    AStream->WriteBuffer(b, 4);
}

const TQEMTagsContainerClass TQEMTagsContainerMusePack::ContainerClass = {
    u"TQEMTagsContainerMusePack", [] { return new TQEMTagsContainerMusePack(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.mpc;*.mp+;"};

bool TQEMTagsContainerMusePack::ReadStreamInfo(TStream* AStream)
{
    // Reset on every load, so that a save cannot write to the packet position of a stream read
    // earlier.
    FGainOffset = -1;
    char id[4] = {};
    AStream->Read(id, 4);
    if (std::memcmp(id, "MPCK", 4) == 0)
        return ReadVersion8(AStream);
    if (std::memcmp(id, "MP+", 3) == 0)
        return ReadVersion7(AStream);
    return false;
}

bool TQEMTagsContainerMusePack::ReadVersion7(TStream* AStream)
{
    Byte h[20];
    if (AStream->Read(h, 20) != 20)
        return false;
    const Cardinal frames = ReadLE32(h), lastFrameSamples = (ReadLE32(h + 16) >> 20) & 0x7FF;
    StreamInfo.SampleRate = MusepackSampleRates[(ReadLE32(h + 4) >> 16) & 3];
    StreamInfo.Channels = 2;
    StreamInfo.Size = AudioSize(AStream);
    TKUBStreamInfoUtils::CalcDuration(StreamInfo, Int64(frames) * 1152 + lastFrameSamples);
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMTagsContainerMusePack::ReadVersion8(TStream* AStream)
{
    UInt64 samples = 0;
    for (;;) {
        const Int64 start = AStream->Position();
        Byte head[3];
        // The third byte is the packet's size including these three bytes. A size under 3 must
        // stop the loop: 0 would return to the same packet forever. "AP" ends the walk, as nothing
        // behind it is needed.
        if (AStream->Read(head, 3) != 3 || head[2] < 3 || std::memcmp(head, "AP", 2) == 0)
            break;
        std::string body(head[2] - 3, '\0');
        body.resize(size_t(AStream->Read(body.data(), Int64(body.size()))));
        if (std::memcmp(head, "SH", 2) == 0) {
            size_t at = 4;
            UInt64 silence;
            // Four bytes are skipped, then come the version, the sample count and the silence,
            // which is read only to get past it. The two bytes left hold the sample rate in the
            // top three bits of the first and the channels less one in the upper half of the
            // second.
            if (body.size() < 5 || Byte(body[at++]) != 8 || !ReadVarLen(body, at, samples) ||
                !ReadVarLen(body, at, silence) || body.size() - at < 2)
                return false;
            const Cardinal rateIndex = Byte(body[at]) >> 5;
            StreamInfo.SampleRate = rateIndex > 3 ? 32000 : MusepackSampleRates[rateIndex];
            StreamInfo.Channels = (Byte(body[at + 1]) >> 4) + 1;
        } else if (std::memcmp(head, "RG", 2) == 0 && body.size() >= 9 && body[0] == 1) {
            // Behind the three head bytes and the version byte: the eight bytes of values that
            // Save replaces.
            FGainOffset = start + 4;
            TBytesStream values(TBytes(body.begin() + 1, body.begin() + 9));
            Single trackGain, trackPeak, albumGain, albumPeak;
            TMusePackReplayGainHelper::LoadGain(&values, trackGain, trackPeak);
            TMusePackReplayGainHelper::LoadGain(&values, albumGain, albumPeak);
            // Every tag gets the same values, whichever one is looked at later.
            for (Integer i = 0; i < GetTagCount(); ++i) {
                TQEMTag* tag = GetTagItem(i);
                tag->SetTrackGain(trackGain);
                tag->SetTrackPeak(trackPeak);
                tag->SetAlbumGain(albumGain);
                tag->SetAlbumPeak(albumPeak);
            }
        }
        // Set from the packet's start, so it does not matter how much of the body was read or
        // used.
        AStream->SetPosition(start + head[2]);
    }
    StreamInfo.Size = AudioSize(AStream);
    if (StreamInfo.SampleRate > 0)
        TKUBStreamInfoUtils::CalcDuration(StreamInfo, Int64(std::min<UInt64>(samples, UInt64(INT64_MAX))));
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMTagsContainerMusePack::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    if (!TQEMTagsContainerCommon::Save(AStream, AEdits))
        return false;
    // Version 7 streams and version 8 streams without the packet end here: no packet is added.
    if (FGainOffset < 0)
        return true;
    TQEMTag merged;
    GetMergedInfo(&merged);
    TBytesStream values;
    TMusePackReplayGainHelper::SaveGain(&values, merged.TrackPeak(), merged.TrackGain());
    TMusePackReplayGainHelper::SaveGain(&values, merged.AlbumPeak(), merged.AlbumGain());
    const TBytes bytes = values.Bytes();
    // Eight bytes for eight, so the packet keeps its size. The edit is appended last, hence the
    // sort by offset.
    AEdits.push_back({FGainOffset, 8, std::string(bytes.begin(), bytes.end())});
    std::sort(AEdits.begin(), AEdits.end(), [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
    return true;
}

const TUnit QEMFileFormatsMPCUnit = {
    "v3.QEM.FileFormats.MPC",
    [] { TagsManager()->RegisterContainer(&TQEMTagsContainerMusePack::ContainerClass); }, nullptr};

} // namespace v3
