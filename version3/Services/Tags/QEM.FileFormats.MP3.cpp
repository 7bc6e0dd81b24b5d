/*
 * Finds MPEG audio frames in a stream and derives size, bitrate and duration from them, while the
 * two ID3 tag objects read and write the tags. Load reads the tags first, because the ID3v2 size
 * tells where the frame search starts. FindFirstFrame then walks the stream in overlapping blocks,
 * and FindFrame accepts a position only when a second header follows one frame length later. The
 * first header supplies the sample rate and channels; the duration comes from a VBR frame count
 * or, without one, from bitrates probed further on.
 */
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.Bytes.h"

namespace v3 {

IMPLEMENT_CLASS(TQEMTagsContainerMP3)

namespace {

// kbit/s by MPEG 1 / MPEG 2 and 2.5, layer (I, II, III) and index.
constexpr Word BitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr Cardinal MPEG1SampleRates[3] = {44100, 48000, 32000};

// An eighth of the samples in a frame: 48 for Layer I (384 samples), 144 for Layer II and for MPEG
// 1 Layer III (1152), 72 for Layer III of MPEG 2 and 2.5 (576). Both the frame length and the
// duration rest on it.
Integer Coefficient(const TMPEGFrameHeader& AHeader)
{
    if (AHeader.Layer == 3)
        return 48;
    if (AHeader.Layer == 2 || AHeader.Version == 3)
        return 144;
    return 72;
}

// Distance from the frame header to a Xing header: the 4 header bytes plus the side information,
// which is 32 bytes for MPEG 1 stereo, 17 for MPEG 1 mono and MPEG 2 stereo, and 9 for MPEG 2
// mono.
Integer XingOffset(const TMPEGFrameHeader& AHeader)
{
    const bool mono = AHeader.ChannelMode == 3;
    if (AHeader.Version == 3)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

// A Xing or VBRI header at AAt: its frame count.
bool ReadVBRHeader(std::string_view ABlock, size_t AAt, Cardinal& AFrames)
{
    if (AAt + 4 > ABlock.size())
        return false;
    const std::string_view id = ABlock.substr(AAt, 4);
    // The count lies 8 bytes behind the start of "Xing" but 14 behind that of "VBRI"; 0 stands for
    // neither. AFrames keeps its old value whenever the result is false.
    const size_t count = id == "Xing" ? 8 : id == "VBRI" ? 14 : 0;
    if (count == 0 || AAt + count + 4 > ABlock.size())
        return false;
    AFrames = ReadBE32(ABlock.data() + AAt + count);
    return true;
}

} // namespace

Cardinal TMPEGFrameHeader::BitRate() const
{
    // Layer is the raw header code, so 3 - Layer turns 3 (Layer I) into row 0. Code 0 would index
    // past the table: call this only on headers that passed IsFrameHeader.
    return BitRates[Version == 3 ? 0 : 1][3 - Layer][BitRateIndex];
}

Cardinal TMPEGFrameHeader::SampleRate() const
{
    const Cardinal rate = MPEG1SampleRates[SampleRateIndex % 3];
    return Version == 3 ? rate : Version == 2 ? rate / 2 : rate / 4;
}

Cardinal TMPEGFrameHeader::SamplesPerFrame() const
{
    return Cardinal(Coefficient(*this)) * 8;
}

bool TMPEGFrames::IsFrameHeader(const Byte* ABytes)
{
    // Refuses the reserved version, layer, sample rate and emphasis codes, and bitrate indexes 0
    // and 15. What passes therefore has a bitrate above 0 and a layer that BitRate can look up.
    // Four bytes must be readable.
    return ABytes[0] == 0xFF && ABytes[1] >= 0xE0 && (ABytes[1] >> 3 & 3) != 1 && (ABytes[1] >> 1 & 3) != 0 &&
           (ABytes[2] >> 4) != 0 && (ABytes[2] >> 4) != 15 && (ABytes[2] >> 2 & 3) != 3 && (ABytes[3] & 3) != 2;
}

TMPEGFrameHeader TMPEGFrames::DecodeHeader(const Byte* ABytes)
{
    TMPEGFrameHeader h;
    h.Version = ABytes[1] >> 3 & 3;
    h.Layer = ABytes[1] >> 1 & 3;
    h.Protection = ABytes[1] & 1;
    h.BitRateIndex = ABytes[2] >> 4;
    h.SampleRateIndex = ABytes[2] >> 2 & 3;
    h.Padding = ABytes[2] >> 1 & 1;
    h.Private = ABytes[2] & 1;
    h.ChannelMode = ABytes[3] >> 6;
    h.ModeExtension = ABytes[3] >> 4 & 3;
    h.Copyright = ABytes[3] >> 3 & 1;
    h.Original = ABytes[3] >> 2 & 1;
    h.Emphasis = ABytes[3] & 3;
    return h;
}

Integer TMPEGFrames::FrameLength(const TMPEGFrameHeader& AHeader)
{
    const Integer padding = AHeader.Padding ? (AHeader.Layer == 3 ? 4 : 1) : 0;
    // Cut to whole bytes: MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 =
    // 417, or 418 with padding. The Int64 keeps the product from overflowing.
    return Integer(Int64(Coefficient(AHeader)) * AHeader.BitRate() * 1000 / AHeader.SampleRate()) + padding;
}

TMPEGFrameHeader TMPEGFrames::FindFrame(std::string_view ABlock)
{
    TMPEGFrameHeader result;
    const auto* bytes = reinterpret_cast<const Byte*>(ABlock.data());
    for (size_t at = 0; at <= size_t(BlockSize / 2) && at + 4 <= ABlock.size(); ++at) {
        // Tried at each position before the frame test, so a VBR header ahead of the accepted
        // frame counts too. The first one found is kept.
        if (!result.VBRFound)
            result.VBRFound = ReadVBRHeader(ABlock, at, result.VBRFrames);
        if (!IsFrameHeader(bytes + at))
            continue;
        const size_t next = at + size_t(FrameLength(DecodeHeader(bytes + at)));
        if (next >= size_t(BlockSize - 4) || next + 4 > ABlock.size() || !IsFrameHeader(bytes + next))
            continue;
        // DecodeHeader returns a fresh header, so the VBR result gathered so far is saved across
        // the assignment.
        const bool vbrFound = result.VBRFound;
        const Cardinal vbrFrames = result.VBRFrames;
        result = DecodeHeader(bytes + at);
        result.Position = Int64(at);
        result.Found = true;
        result.VBRFound = vbrFound;
        result.VBRFrames = vbrFrames;
        if (!result.VBRFound)
            result.VBRFound = ReadVBRHeader(ABlock, at + size_t(XingOffset(result)), result.VBRFrames);
        return result;
    }
    return result;
}

TMPEGFrameHeader TMPEGFrames::FindFirstFrame(TStream* AStream)
{
    // A block tries the positions of its first half: the next block starts
    // behind them, so every position within the budget is tried.
    constexpr Integer Step = BlockSize / 2 + 1;
    Int64 at = AStream->Position();
    bool first = true;
    for (Integer budget = SearchBudget; budget > 0; budget -= Step) {
        const AnsiString block = ReadStreamBytes(AStream, at, BlockSize);
        // A tag moves the position by its whole size but costs the budget only one step, so a
        // large picture in a tag does not use up the search.
        if (const Integer tag = TQEMTagID3v2::GetTagSize(block)) {
            at += tag;
            continue;
        }
        // Checked only on the first block that is not a tag; later on, the same four letters may
        // occur by chance in the data.
        if (first && block.starts_with("OggS"))
            break;
        first = false;
        TMPEGFrameHeader header = FindFrame(block);
        if (header.Found) {
            header.Position += at;
            return header;
        }
        if (block.size() < size_t(Step + 4)) // no header starts behind this block's positions
            break;
        at += Step;
    }
    return {};
}

// --- TQEMTagsContainerMP3 ----------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerMP3::ClassInfo{
    u"TQEMTagsContainerMP3", [] { return new TQEMTagsContainerMP3(&ClassInfo); }, {}, u"*.mp3;"};

TQEMTagsContainerMP3::TQEMTagsContainerMP3(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v1 = AddTag<TQEMTagID3v1>();
    FID3v2 = AddTag<TQEMTagID3v2>();
}

bool TQEMTagsContainerMP3::Load(TStream* AStream)
{
    FID3v1->Read(AStream);
    FID3v2->Read(AStream, 0);
    AStream->SetPosition(FID3v2->TagSize);
    const TMPEGFrameHeader first = TMPEGFrames::FindFirstFrame(AStream);
    if (!first.Found)
        return false;
    // Clamped at 0, since the tag sizes may add up to more than the stream holds.
    const Int64 audio = std::max<Int64>(AStream->Size() - GetTagsSize(), 0);
    StreamInfo.Size = audio;
    StreamInfo.SampleRate = first.SampleRate();
    StreamInfo.Channels = first.ChannelMode == 3 ? 1 : 2;
    StreamInfo.BitDepth = 16;
    if (first.VBRFound) {
        // 1000 frames of 1152 samples at 44100 Hz last 26.122 seconds; with 417959 bytes of audio
        // that gives 128 kbit/s, as 125 bytes per second make one kbit/s. A count of 0 falls
        // through to the probes.
        const double seconds = double(first.VBRFrames) * first.SamplesPerFrame() / first.SampleRate();
        if (seconds > 0) {
            StreamInfo.BitRate = Cardinal(std::lround(double(audio) / seconds / 125));
            StreamInfo.Duration = Cardinal(std::llround(seconds * 1000));
            return true;
        }
    }
    // A few probes through the stream: one that meets the first frame's
    // bitrate makes the stream constant, else their average counts.
    const Int64 step = std::clamp<Int64>(audio / 10, 1, 1048576);
    Int64 sum = first.BitRate(), frames = 1;
    for (Int64 at = first.Position + step;; at += step) {
        const TMPEGFrameHeader probe = TMPEGFrames::FindFrame(ReadStreamBytes(AStream, at, TMPEGFrames::BlockSize));
        // Only the first probe can prove a constant bitrate, because frames is 1 only then. After
        // a differing one the loop runs until a probe finds no frame, at the latest behind the end
        // of the stream.
        if (!probe.Found || (frames == 1 && probe.BitRateIndex == first.BitRateIndex))
            break;
        sum += probe.BitRate();
        ++frames;
    }
    StreamInfo.BitRate = Cardinal(sum / frames);
    // Bits divided by kbit/s are milliseconds: 4000000 bytes at 128 kbit/s give 250000.
    StreamInfo.Duration = StreamInfo.BitRate == 0 ? 0 : Cardinal(std::llround(double(audio) * 8 / StreamInfo.BitRate));
    return true;
}

bool TQEMTagsContainerMP3::Save(TStream* AStream, TQEMFileEdits& AEdits)
{
    FID3v1->Write(AStream, AEdits);
    FID3v2->Write(AStream, AEdits);
    // The edits were gathered tag by tag, ID3v1 first, and are handed on in ascending file order.
    std::sort(AEdits.begin(), AEdits.end(), [](const TQEMFileEdit& a, const TQEMFileEdit& b) { return a.Offset < b.Offset; });
    return true;
}

const TUnit QEMFileFormatsMP3Unit = {
    "v3.QEM.FileFormats.MP3", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerMP3::ClassInfo); }, nullptr};

} // namespace v3
