/*
 * Fills StreamInfo for a WavPack stream from its block headers. A bounded search finds the first
 * block, whose flags give rate, channels and bit depth; without a usable rate index an embedded
 * RIFF header or fixed defaults supply them. The sample count comes from the same header or from a
 * walk over the blocks. The second container runs this path first and parses the stream as RIFF
 * WAVE when it fails.
 */
#include "version3/Services/Tags/QEM.FileFormats.WV.h"

#include "Common/Common.Bytes.h"
#include "Common/Common.WavPack.h"
#include "version3/Services/Tags/KUB.FileFormats.WAV.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerWavePack4)
IMPLEMENT_CLASS(TQEMTagsContainerWavePack)

namespace {

constexpr Integer BlockHeaderSize = 32;

// Moves to the "wvpk" within the next 4096 bytes.
bool FindBlock(TStream* AStream)
{
    const Int64 from = AStream->Position();
    // The three spare bytes let a mark that begins at offset 4095 be compared whole.
    char window[4096 + 3];
    const Int64 got = AStream->Read(window, sizeof window);
    for (Int64 i = 0; i + 4 <= got; ++i)
        if (std::memcmp(window + i, "wvpk", 4) == 0) {
            AStream->SetPosition(from + i);
            return true;
        }
    return false;
}

// The block-sample counts of the consecutive blocks from the position on.
Int64 CountBlockSamples(TStream* AStream)
{
    Int64 samples = 0;
    Byte h[BlockHeaderSize];
    for (;;) {
        const Int64 start = AStream->Position();
        if (AStream->Read(h, BlockHeaderSize) != BlockHeaderSize || std::memcmp(h, "wvpk", 4) != 0)
            return samples;
        samples += ReadLE32(h + 20);
        // The stored size leaves out the block's first eight bytes, so a block at 500 with size
        // 1000 is followed by one at 1508. Each step is at least eight bytes, so the walk moves on
        // until a short read or a different mark.
        AStream->SetPosition(start + 8 + Int64(ReadLE32(h + 4)));
    }
}

// Channels, sample rate and bit depth of a RIFF header within the next 32
// bytes; false when there is none.
bool ReadRiffFormat(TStream* AStream, TKUBStreamInfo& AInfo)
{
    const Int64 from = AStream->Position();
    char window[32 + 3];
    const Int64 got = AStream->Read(window, sizeof window);
    for (Int64 i = 0; i + 4 <= got; ++i)
        if (std::memcmp(window + i, "RIFF", 4) == 0) {
            // A local result keeps whatever else the parser fills in out of AInfo.
            TKUBStreamInfo riff;
            AStream->SetPosition(from + i);
            TKUBWaveParser::ParseFile(AStream, riff, nullptr);
            AInfo.Channels = riff.Channels;
            AInfo.SampleRate = riff.SampleRate;
            AInfo.BitDepth = riff.BitDepth;
            return true;
        }
    return false;
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerWavePack4::ContainerClass = {
    u"TQEMTagsContainerWavePack4", [] { return new TQEMTagsContainerWavePack4(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.wv;"};

const TQEMTagsContainerClass TQEMTagsContainerWavePack::ContainerClass = {
    u"TQEMTagsContainerWavePack", [] { return new TQEMTagsContainerWavePack(&ContainerClass); }, {}, u"*.wv;"};

bool TQEMTagsContainerWavePack4::ReadStreamInfo(TStream* AStream)
{
    if (!FindBlock(AStream))
        return false;
    const Int64 block = AStream->Position();
    Byte h[BlockHeaderSize];
    if (AStream->Read(h, BlockHeaderSize) != BlockHeaderSize)
        return false;
    // Bits 23 to 27 hold the rate index: flags of 0x04800000 give 9. Index 0 and those above 14
    // lead to the RIFF search, which starts right behind the 32 bytes just read.
    const Cardinal flags = ReadLE32(h + 24), rateIndex = (flags >> 23) & 0x1F;
    if (rateIndex >= 1 && rateIndex <= 14) {
        StreamInfo.SampleRate = WavPackSampleRate(rateIndex);
        StreamInfo.Channels = (flags & WavPackFlagMono) ? 1 : 2;
        StreamInfo.SetBitDepth(WavPackBitDepth(flags), false);
    } else if (!ReadRiffFormat(AStream, StreamInfo)) {
        StreamInfo.SampleRate = 44100;
        StreamInfo.Channels = 2;
        StreamInfo.SetBitDepth(16, false);
    }
    Int64 samples = ReadLE32(h + 12);
    // All bits set means the total is unknown. The count has to start at the first block again,
    // since the stream has moved past its header.
    if (ReadLE32(h + 12) == 0xFFFFFFFF) {
        AStream->SetPosition(block);
        samples = CountBlockSamples(AStream);
    }
    StreamInfo.Codec = WavPackCodecName(flags);
    StreamInfo.Size = AudioSize(AStream);
    TKUBStreamInfoUtils::CalcDuration(StreamInfo, samples);
    TKUBStreamInfoUtils::CalcBitrate(StreamInfo);
    return true;
}

bool TQEMTagsContainerWavePack::ReadStreamInfo(TStream* AStream)
{
    const Int64 start = AStream->Position();
    if (TQEMTagsContainerWavePack4::ReadStreamInfo(AStream))
        return true;
    // The failed attempt has moved the stream, and the parser has to begin where that attempt
    // began.
    AStream->SetPosition(start);
    return TKUBWaveParser::ParseFile(AStream, StreamInfo, nullptr);
}

const TUnit QEMFileFormatsWVUnit = {"v3.QEM.FileFormats.WV",
                                    [] {
                                        TagsManager()->RegisterContainer(&TQEMTagsContainerWavePack::ContainerClass);
                                        TagsManager()->RegisterContainer(&TQEMTagsContainerWavePack4::ContainerClass);
                                    },
                                    nullptr};

} // namespace v3
