/*
 * Fills in the stream values (rate, channels, bit depth, codec, duration) of WavPack files. The
 * first "wvpk" block header gives starting values from its flag bits, the sub-blocks in that
 * block's body may then overwrite them, and the duration comes last because it depends on the
 * final rate. Both containers share this path; the derived one turns to the RIFF WAVE parser when
 * the WavPack path fails.
 */
#include "Media/QEM.FileFormats.WavPack.h"

#include "Common/Common.Bytes.h"
#include "Common/Common.WavPack.h"
#include "Media/KUB.FileFormats.WAV.h"
#include "NUX/Base/NUX.Utils.Stream.h"

IMPLEMENT_CLASS(TQEMTagsContainerWavePack4)
IMPLEMENT_CLASS(TQEMTagsContainerWavePack)

namespace {

constexpr Integer WavPackHeaderSize = 32;

// The stream values of the RIFF header that a sub-block carries.
void ReadWavPackRiff(std::string_view AData, TKUBStreamInfo& AInfo)
{
    // The parser works on a stream, so the bytes are copied into one; offsets found in the copy
    // hold for AData as well.
    TBytesStream stream(TBytes(AData.begin(), AData.end()));
    TKUBWaveChunks chunks;
    TWaveChunkHeader fmt;
    // The 16 bytes read below must lie inside the data. Otherwise AInfo keeps what the block flags
    // gave it.
    if (!TKUBWaveParser::ParseFile(&stream, chunks) || !chunks.Find("fmt ", fmt) ||
        fmt.ContentOffset() + 16 > stream.Size())
        return;
    const auto* p = reinterpret_cast<const Byte*>(AData.data() + fmt.ContentOffset());
    AInfo.Channels = static_cast<TChannels>(ReadLE16(p + 2));
    AInfo.SampleRate = ReadLE32(p + 4);
    AInfo.BitDepth.Put(static_cast<Word>(ReadLE16(p + 14)), ReadLE16(p) == 3);
}

// The metadata sub-blocks of a block body, up to the audio data.
void ReadWavPackSubBlocks(std::string_view ABody, TKUBStreamInfo& AInfo)
{
    size_t pos = 0;
    // pos never passes the end of the body, so this unsigned difference cannot wrap. A single
    // leftover byte ends the walk.
    while (ABody.size() - pos >= 2) {
        const Byte id = static_cast<Byte>(ABody[pos]);
        const bool large = id & 0x80;
        if (large && ABody.size() - pos < 4)
            return;
        // Sizes count 16-bit words: a size byte of 22 means 44 bytes of data. Bit 0x80 of the id
        // widens the count to three bytes.
        const size_t words = large ? ReadLE24(ABody.data() + pos + 1) : Byte(ABody[pos + 1]);
        pos += large ? 4 : 2;
        const size_t size = words * 2;
        if (size > ABody.size() - pos)
            return;
        const std::string_view data = ABody.substr(pos, size);
        pos += size;
        switch (id & 0x3F) {
        case 0x0A:
        case 0x0C: return;
        case 0x21: ReadWavPackRiff(data, AInfo); break;
        case 0x27:
            if (data.size() >= 3) {
                // Three bytes, with a fourth when the size is even.
                const size_t n = (id & 0x40) ? data.size() - 1 : data.size();
                // With id 0x67 and a size of two words, n is 3 and the rate is read from 24 bits;
                // the fourth byte is padding.
                AInfo.SampleRate = n >= 4 ? ReadLE32(data.data()) : ReadLE24(data.data());
            }
            break;
        default: break;
        }
    }
}

} // namespace

const TQEMTagsContainerClass TQEMTagsContainerWavePack4::ContainerClass{
    u"TQEMTagsContainerWavePack4", [] { return new TQEMTagsContainerWavePack4(&ContainerClass); },
    {tcaCanCheckByContent}, u"*.wv;", {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

const TQEMTagsContainerClass TQEMTagsContainerWavePack::ContainerClass{
    u"TQEMTagsContainerWavePack", [] { return new TQEMTagsContainerWavePack(&ContainerClass); }, {}, u"*.wv;",
    {tcfAlbumArt, tcfCueSheet, tcfLyrics, tcfCustom}};

bool TQEMTagsContainerWavePack4::ReadStreamInfo(TStream* AStream)
{
    if (!StreamSearch(AStream, "wvpk", 4096))
        return false;
    Int64 start = AStream->Position();
    Byte h[WavPackHeaderSize];
    if (AStream->Read(h, WavPackHeaderSize) != WavPackHeaderSize)
        return false;
    Cardinal blockSize = ReadLE32(h + 4);
    Int64 samples = ReadLE32(h + 12);
    const Cardinal flags = ReadLE32(h + 24);
    // Index 15 names no table rate, so the rate is then left to the sub-blocks, which are read
    // afterwards.
    if (const Cardinal rateIndex = (flags >> 23) & 15; rateIndex != 0) {
        if (rateIndex < 15)
            FileInfo.SampleRate = WavPackSampleRate(rateIndex);
        FileInfo.Channels = (flags & WavPackFlagMono) ? 1 : 2;
        FileInfo.BitDepth.Put(WavPackBitDepth(flags), false);
    }
    // The block's body, as far as the file holds it.
    if (blockSize + 8 >= Cardinal(WavPackHeaderSize)) {
        // The size field leaves out the block's first 8 bytes: 1000 stands for 1008 bytes, of
        // which 976 follow the 32-byte header. In a file that is cut short the bytes left set the
        // limit, so ReadBuffer is not asked for more than there is.
        const Int64 bodySize =
            std::min<Int64>(Int64(blockSize) + 8 - WavPackHeaderSize, AStream->Size() - AStream->Position());
        std::string body(static_cast<size_t>(std::max<Int64>(bodySize, 0)), '\0');
        AStream->ReadBuffer(body.data(), static_cast<Int64>(body.size()));
        ReadWavPackSubBlocks(body, FileInfo);
    }
    if (samples == 0xFFFFFFFF) {
        // Not stated: the samples of the blocks that follow one another.
        samples = 0;
        for (;;) {
            // The first pass counts the block whose header is still in h. A block at 0 with size
            // field 1000 puts the next header at 1008. A size too small for a header, a short read
            // or a missing signature ends the sum.
            samples += ReadLE32(h + 20);
            start += Int64(blockSize) + 8;
            AStream->SetPosition(start);
            if (blockSize + 8 < Cardinal(WavPackHeaderSize) || AStream->Read(h, WavPackHeaderSize) != WavPackHeaderSize ||
                std::memcmp(h, "wvpk", 4) != 0)
                break;
            blockSize = ReadLE32(h + 4);
        }
    }
    // These are still the first block's flags, although h may have been overwritten by the loop.
    FileInfo.Codec = WavPackCodecName(flags);
    TKUBStreamInfoUtils::CalcDuration(FileInfo, samples);
    TKUBStreamInfoUtils::CalcBitrate(FileInfo);
    return true;
}

bool TQEMTagsContainerWavePack::ReadStreamInfo(TStream* AStream)
{
    if (inherited::ReadStreamInfo(AStream))
        return true;
    TKUBWaveChunks chunks;
    return TKUBWaveParser::ParseFile(AStream, chunks) && TKUBWaveParser::ReadStreamInfo(AStream, chunks, FileInfo);
}

const TUnit QEMFileFormatsWavPackUnit = {
    "QEM.FileFormats.WavPack",
    [] {
        TagsManager()->RegisterContainer(&TQEMTagsContainerWavePack::ContainerClass);
        TagsManager()->RegisterContainer(&TQEMTagsContainerWavePack4::ContainerClass);
    },
    [] {
        TagsManager()->UnregisterContainer(&TQEMTagsContainerWavePack::ContainerClass);
        TagsManager()->UnregisterContainer(&TQEMTagsContainerWavePack4::ContainerClass);
    }};
