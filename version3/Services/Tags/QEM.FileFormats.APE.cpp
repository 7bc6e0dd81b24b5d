/*
 * Checks for the "MAC " mark, picks one of two header layouts by the version behind it and fills
 * StreamInfo. The base container has already read the tags and placed the stream behind a leading
 * ID3v2 tag, and the reads here run on from that place. The size of the audio also rests on those
 * tags.
 */
#include "version3/Services/Tags/QEM.FileFormats.APE.h"

#include <algorithm>
#include <cstdio>

#include "Common/Common.Bytes.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerAPE)

namespace {

// Blocks per frame of the old header, by version and compression level.
Cardinal OldBlocksPerFrame(Cardinal AVersion, Cardinal ACompression)
{
    if (AVersion >= 3950)
        return 294912;
    // Compression matters only from 3800 to 3899: version 3850 at level 4000 has 73728 blocks, at
    // level 2000 it has 9216.
    if (AVersion >= 3900 || (AVersion >= 3800 && ACompression == 4000))
        return 73728;
    return 9216;
}

// Reads up to ASize bytes; what the stream does not hold stays zero.
void ReadUpTo(TStream* AStream, Byte* ABuffer, Integer ASize)
{
    std::fill(ABuffer, ABuffer + ASize, Byte(0));
    AStream->Read(ABuffer, ASize);
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerAPE::ContainerClass = {
    u"TQEMTagsContainerAPE", [] { return new TQEMTagsContainerAPE(&ContainerClass); }, {tcaCanCheckByContent},
    u"*.ape;*.mac;"};

bool TQEMTagsContainerAPE::ReadStreamInfo(TStream* AStream)
{
    Byte id[6];
    if (AStream->Read(id, 6) != 6 || std::memcmp(id, "MAC ", 4) != 0)
        return false;
    const Cardinal version = ReadLE16(id + 4);
    Cardinal bits, channels, sampleRate, blocksPerFrame, totalFrames, finalBlocks;
    if (version < 3980) {
        Byte h[30];
        ReadUpTo(AStream, h, 30);
        // The first 6 bytes are already consumed, so an index into h is the header offset less 6.
        const Cardinal flags = ReadLE16(h + 2);
        bits = (flags & 1) ? 8 : (flags & 8) ? 24 : 16;
        channels = ReadLE16(h + 4);
        sampleRate = ReadLE32(h + 6);
        totalFrames = ReadLE32(h + 18);
        finalBlocks = ReadLE32(h + 22);
        blocksPerFrame = OldBlocksPerFrame(version, ReadLE16(h));
    } else {
        Byte d[46];
        ReadUpTo(AStream, d, 46);
        const Cardinal descriptorBytes = ReadLE32(d + 2), headerBytes = ReadLE32(d + 6);
        // The 6 bytes of mark and version and the 46 of d make 52. A descriptor of 60 bytes needs
        // a skip of 8 more to reach the header.
        if (descriptorBytes > 52)
            AStream->Seek(Int64(descriptorBytes) - 52, soCurrent);
        Byte h[24];
        std::fill(h, h + 24, Byte(0));
        // A header shorter than 24 bytes leaves the later fields zero, and a zero sample rate is
        // then refused.
        AStream->Read(h, std::min<Cardinal>(headerBytes, 24));
        blocksPerFrame = ReadLE32(h + 4);
        finalBlocks = ReadLE32(h + 8);
        totalFrames = ReadLE32(h + 12);
        bits = ReadLE16(h + 16);
        channels = ReadLE16(h + 18);
        sampleRate = ReadLE32(h + 20);
    }
    // Long files pass 2^32 samples.
    const UInt64 samples = totalFrames == 0 ? 0 : UInt64(blocksPerFrame) * (totalFrames - 1) + finalBlocks;
    // Every frame but the last is full: 3 frames of 73728 blocks with 1000 in the last give 2 *
    // 73728 + 1000 = 148456 samples.
    if (bits < 1 || channels < 1 || sampleRate < 1 || samples < 1)
        return false;
    char codec[32];
    std::snprintf(codec, sizeof codec, "Monkey's Audio v%u.%03u", version / 1000, version % 1000);
    StreamInfo.Codec = Utf8ToString(codec);
    StreamInfo.Size = AudioSize(AStream);
    StreamInfo.SampleRate = sampleRate;
    StreamInfo.Channels = channels;
    StreamInfo.SetBitDepth(Word(std::min<Cardinal>(bits, 0xFFFF)), false);
    TKUBStreamInfoUtils::CalcDuration(StreamInfo, Int64(std::min<UInt64>(samples, UInt64(INT64_MAX))));
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

const TUnit QEMFileFormatsAPEUnit = {
    "v3.QEM.FileFormats.APE", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerAPE::ContainerClass); },
    nullptr};

} // namespace v3
