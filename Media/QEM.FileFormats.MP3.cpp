/*
 * Finds MPEG audio frames, works out sample rate, channels, bitrate and duration from them, and
 * turns tag changes into edits of the file's two ends. Loading reads the ID3 tags first, because
 * their sizes fix where the frame search starts, then lets a bounded window feed the buffer
 * search. A Xing or VBRI header in the first frame gives the frame count directly; without one,
 * the bitrates of the following frames are averaged.
 */
#include "Media/QEM.FileFormats.MP3.h"

#include <cstring>

#include "Media/QEM.Tags.APEv2.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TQEMTagsContainerMP3)

namespace {

// Kilobits per second, indexed by LSF, layer and the header's four-bit index. Column 0 is the free
// format, which names no rate; index 15 has no column, so it must be ruled out before the lookup.
constexpr Cardinal Bitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

// Hertz, indexed by the raw version bits, so the rows run MPEG 2.5, reserved, MPEG 2, MPEG 1.
constexpr Cardinal SampleRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// The bytes the averaging scan examines at most behind the first frame.
constexpr Int64 MaxScanBytes = 4 << 20;
// So many frames of one bitrate settle a constant rate; once a different rate turns up, averaging
// runs on to the larger limit below.
constexpr Integer EqualFramesToStop = 128;
constexpr Integer FramesToStop = 4096;

// Tests the eleven sync bits and drops bitrate index 15 before any decoding; needs three readable
// bytes.
bool IsCandidate(const Byte* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && (p[2] >> 4) != 15;
}

Cardinal GetBE32(const Byte* p)
{
    return Cardinal(p[0]) << 24 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 8 | p[3];
}

// The bytes behind the tag, read from the stream as the search needs them,
// never more than a bounded window.
class TFrameWindow {
public:
    TFrameWindow(TStream* AStream, Int64 ABase, Int64 ALimit) : FStream(AStream), FBase(ABase), FLimit(ALimit) {}
    std::string_view Data() const { return FData; }
    Int64 Base() const { return FBase; }
    // Reads more (doubling); False at the window's end.
    bool Grow()
    {
        const Int64 have = static_cast<Int64>(FData.size());
        // The first call asks for 8 KB, later ones for 16, 32 and so on, capped by the limit.
        const Int64 want = std::min<Int64>(FLimit, std::max<Int64>(have * 2, 8 << 10));
        if (want <= have)
            return false;
        FData.resize(static_cast<size_t>(want));
        FStream->SetPosition(FBase + have);
        FData.resize(static_cast<size_t>(have + FStream->Read(FData.data() + have, want - have)));
        // A short read lowers the limit to what was received, so the next call returns False
        // without reading again.
        if (static_cast<Int64>(FData.size()) < want)
            FLimit = static_cast<Int64>(FData.size());
        return static_cast<Int64>(FData.size()) > have;
    }
    // FindFrame over as much of the window as the search needs.
    bool FindFrame(size_t& AOffset, TMP3FrameHeader& AHeader)
    {
        // One probe budget covers the whole search: after growing, the scan resumes at AOffset
        // with the probes left. An offset already behind the loaded data, as after skipping a
        // frame, makes the window grow until it is covered or the limit is reached.
        Integer probes = TMP3Parser::MaxProbes;
        while (true) {
            if (TMP3Parser::FindFrame(FData, AOffset, FBase, AHeader, probes))
                return true;
            if (probes <= 0 || !Grow())
                return false;
        }
    }

private:
    TStream* FStream;
    Int64 FBase;
    Int64 FLimit;
    std::string FData;
};

} // namespace

// Splits the bits without judging them, so reserved values can come out and IsValid must follow.
// FF FB 90 00 gives MPEG 1, Layer III, no CRC, bitrate index 9 (128) and sample rate index 0
// (44100).
TMP3FrameHeader TMP3FrameHeader::Decode(const Byte* AHeader, Int64 APosition)
{
    TMP3FrameHeader h;
    h.Version = static_cast<TMP3Version>((AHeader[1] >> 3) & 3);
    h.Layer = static_cast<TMP3Layer>(3 - ((AHeader[1] >> 1) & 3));
    h.CRC = (AHeader[1] & 1) == 0;
    h.LSF = h.Version != MPEG1;
    h.BitrateIndex = AHeader[2] >> 4;
    h.SampleRateIndex = (AHeader[2] >> 2) & 3;
    h.PaddingSize = (AHeader[2] >> 1) & 1;
    h.ChannelMode = static_cast<TMP3ChannelMode>(AHeader[3] >> 6);
    h.Position = APosition;
    return h;
}

Cardinal TMP3FrameHeader::Bitrate() const
{
    // Both values would index past the table.
    if (Layer == LayerReserved || BitrateIndex > 14)
        return 0;
    return Bitrates[LSF ? 1 : 0][Layer][BitrateIndex];
}

Cardinal TMP3FrameHeader::SampleRate() const
{
    return SampleRateIndex < 3 ? SampleRates[Version][SampleRateIndex] : 0;
}

Cardinal TMP3FrameHeader::Samples() const
{
    switch (Layer) {
    case Layer1: return 384;
    case Layer2: return 1152;
    case Layer3: return LSF ? 576 : 1152;
    default: return 0;
    }
}

Cardinal TMP3FrameHeader::ContentSize() const
{
    const Cardinal rate = SampleRate();
    if (rate == 0)
        return 0;
    const Cardinal coefficient = Layer == Layer1 ? 12 : (Layer == Layer3 && LSF ? 72 : 144);
    const Cardinal slot = Layer == Layer1 ? 4 : 1;
    return (coefficient * Bitrate() * 1000 / rate + PaddingSize) * slot;
}

bool TMP3FrameHeader::IsValid() const
{
    if (Version == MPEGReserved || Layer == LayerReserved || BitrateIndex == 15 || SampleRateIndex == 3 ||
        Bitrate() == 0 || SampleRate() == 0)
        return false;
    if (Version == MPEG1 && Layer == Layer2) {
        const Cardinal b = Bitrate();
        if ((b == 32 || b == 48 || b == 56 || b == 80) && ChannelMode != Mono)
            return false;
        if (b >= 192 && ChannelMode == Mono)
            return false;
    }
    return true;
}

// AOffset is left behind the found header, so a repeated call finds the next one, or where the
// search stopped. Each rejected offset costs one probe; False with probes left means that fewer
// than four bytes remain.
bool TMP3Parser::FindFrame(std::string_view ABuffer, size_t& AOffset, Int64 ABase, TMP3FrameHeader& AHeader,
                           Integer& AProbes)
{
    const auto* data = reinterpret_cast<const Byte*>(ABuffer.data());
    for (; AProbes > 0 && AOffset + 4 <= ABuffer.size(); --AProbes, ++AOffset)
        if (IsCandidate(data + AOffset)) {
            AHeader = TMP3FrameHeader::Decode(data + AOffset, ABase + static_cast<Int64>(AOffset));
            if (AHeader.IsValid()) {
                AOffset += 4;
                return true;
            }
        }
    return false;
}

bool TMP3Parser::FindFrame(TStream* AStream, TMP3FrameHeader& AHeader)
{
    const Int64 base = AStream->Position();
    // The three extra bytes let the last probe still see a whole header.
    std::string buffer(static_cast<size_t>(std::clamp<Int64>(AStream->Size() - base, 0, MaxProbes + 3)), '\0');
    buffer.resize(static_cast<size_t>(AStream->Read(buffer.data(), static_cast<Int64>(buffer.size()))));
    size_t offset = 0;
    Integer probes = MaxProbes;
    const bool found = FindFrame(buffer, offset, base, AHeader, probes);
    AStream->SetPosition(base + static_cast<Int64>(offset));
    return found;
}

bool TMP3Parser::FindVBR(TStream* AStream, const TMP3FrameHeader& AHeader, TMP3VBRInfo& AInfo)
{
    AInfo = TMP3VBRInfo();
    // Xing sits behind the side information, whose length depends on version and channels: 4 + 32
    // = 36 bytes into an MPEG 1 stereo frame, 21 into a mono one.
    const Int64 sideInfo = AHeader.LSF ? (AHeader.ChannelMode == Mono ? 9 : 17) : (AHeader.ChannelMode == Mono ? 17 : 32);
    Byte tag[4];
    AStream->SetPosition(AHeader.Position + 4 + sideInfo);
    AStream->ReadBuffer(tag, 4);
    if (std::memcmp(tag, "Xing", 4) == 0) {
        Byte v[4];
        AStream->ReadBuffer(v, 4);
        const Cardinal flags = GetBE32(v);
        // Each field is present only if its flag is set, so the reads must keep this order.
        if (flags & 1) {
            AStream->ReadBuffer(v, 4);
            AInfo.NumFrames = GetBE32(v);
        }
        if (flags & 2) {
            AStream->ReadBuffer(v, 4);
            AInfo.NumBytes = GetBE32(v);
        }
        return true;
    }
    // VBRI lies at a fixed 36 bytes, whatever the side information's length.
    AStream->SetPosition(AHeader.Position + 4 + 32);
    AStream->ReadBuffer(tag, 4);
    if (std::memcmp(tag, "VBRI", 4) != 0)
        return false;
    Byte v[10];
    // Skips version, delay and quality; the byte count then precedes the frame count, the reverse
    // of Xing.
    AStream->ReadBuffer(v, 6);
    AStream->ReadBuffer(v, 4);
    AInfo.NumBytes = GetBE32(v);
    AStream->ReadBuffer(v, 4);
    AInfo.NumFrames = GetBE32(v);
    return true;
}

// --- Container --------------------------------------------------------------------

const TQEMTagsContainerClass TQEMTagsContainerMP3::ContainerClass{
    u"TQEMTagsContainerMP3", [] { return new TQEMTagsContainerMP3(&ContainerClass); }, {}, u"*.mp3;"};

TQEMTagsContainerMP3::TQEMTagsContainerMP3(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
{
    FID3v1 = AddTag<TQEMTagID3v1>();
    FID3v2 = AddTag<TQEMTagID3v2>();
}

bool TQEMTagsContainerMP3::DoLoad(TStream* AStream)
{
    FID3v1->Read(AStream);
    FID3v2->Read(AStream, 0);
    const Int64 fileSize = AStream->Size();
    FileInfo.Size = fileSize - FID3v1->TagSize() - FID3v2->TagSize() - TQEMTagAPEv2::GetTagSize(AStream);
    Int64 position = FID3v2->TagSize();
    // Steps over a second ID3v2 tag directly behind the first, whose bytes could pass for a frame
    // header.
    position += TQEMTagID3v2::GetTagSize(AStream, position);

    // The frames are searched in a buffer of bounded size, read as needed.
    TFrameWindow window(AStream, position, TMP3Parser::MaxProbes + MaxScanBytes);
    size_t offset = 0;
    TMP3FrameHeader first;
    if (!window.FindFrame(offset, first))
        return false;

    // Layer III usually follows a few misread Layer I or II candidates.
    TMP3FrameHeader chosen = first, next = first;
    size_t scan = offset;
    // Takes up to ten further candidates and stops at the first of Layer III; if none comes, the
    // last one found is kept.
    for (int i = 0; i < 10 && (chosen.Layer == Layer1 || chosen.Layer == Layer2); ++i) {
        if (!window.FindFrame(scan, next))
            break;
        chosen = next;
    }
    if (!chosen.IsValid())
        chosen = first;
    FileInfo.SampleRate = chosen.SampleRate();
    FileInfo.Channels = chosen.Channels();
    FileInfo.BitDepth.Put(16, false);

    TMP3VBRInfo vbr;
    if (TMP3Parser::FindVBR(AStream, first, vbr) && vbr.NumFrames > 0) {
        if (vbr.NumBytes == 0)
            vbr.NumBytes = FileInfo.Size;
        // Milliseconds: 1000 frames of 1152 samples at 44100 Hz last 26122. Bits per millisecond
        // equal kbit/s, so 418000 bytes over that time give 128.
        FileInfo.Duration = static_cast<Cardinal>(
            Round(double(vbr.NumFrames) * (double(chosen.Samples()) / chosen.SampleRate()) * 1000.0));
        FileInfo.BitRate = FileInfo.Duration == 0
                               ? 0
                               : static_cast<Cardinal>(Round(double(vbr.NumBytes) / FileInfo.Duration * 8.0));
        FIsVBR = true;
        return true;
    }

    // The average bitrate of the frames that follow.
    UInt64 sum = chosen.Bitrate();
    Cardinal count = 1;
    // Header positions count from the stream's start, window offsets from the end of the tags.
    // Jumping a whole frame avoids false headers in its audio data, and the minimum of 4 keeps the
    // scan moving.
    size_t at = static_cast<size_t>(chosen.Position - position) + std::max<Cardinal>(chosen.ContentSize(), 4);
    TMP3FrameHeader frame;
    while (window.FindFrame(at, frame)) {
        at = static_cast<size_t>(frame.Position - position) + std::max<Cardinal>(frame.ContentSize(), 4);
        // Another layer suggests a misread header, so it stays out of the average.
        if (frame.Layer != chosen.Layer)
            continue;
        sum += frame.Bitrate();
        ++count;
        if (frame.Bitrate() != chosen.Bitrate())
            FIsVBR = true;
        if (count >= static_cast<Cardinal>(FIsVBR ? FramesToStop : EqualFramesToStop))
            break;
    }
    FileInfo.BitRate = static_cast<Cardinal>(sum / count);
    // 4,000,000 bytes at 128 kbit/s give 250,000 ms.
    FileInfo.Duration = FileInfo.BitRate == 0
                            ? 0
                            : static_cast<Cardinal>(Round(double(FileInfo.Size) * 8.0 / FileInfo.BitRate));
    return true;
}

bool TQEMTagsContainerMP3::DoSave(TStream* AStream, TQEMFileEdits& AEdits)
{
    TQEMFileEdit head;
    const bool headChanges = FID3v2->GetEdit(AStream, head);
    // The tail: an APEv2 tag (removed), then a Lyrics3 block and ID3v1
    // (rewritten).
    TQEMTagAPEv2Footer footer;
    const Int64 size = AStream->Size();
    const Int64 id3v1Start = size - TQEMTagID3v1::GetTagSize(AStream);
    // The replaced range starts at the APEv2 tag if there is one, so that its bytes go too.
    const Int64 tailStart = TQEMTagAPEv2::ReadFooter(AStream, footer) ? footer.TagStart() : id3v1Start;
    TMemoryStream tail;
    AStream->SetPosition(id3v1Start);
    if (size > id3v1Start) // a count of 0 would copy the whole stream
        tail.CopyFrom(AStream, size - id3v1Start);
    FID3v1->Write(&tail);
    if (headChanges)
        AEdits.push_back(std::move(head));
    // With 1,000,000 bytes, an APEv2 tag at 999,000 and ID3v1 at 999,872, the last 1,000 bytes
    // give way to the rewritten block alone. This edit is added even if the tail is unchanged, and
    // after the head's.
    AEdits.push_back({tailStart, size - tailStart,
                      std::string(static_cast<const char*>(tail.Memory()), static_cast<size_t>(tail.Size()))});
    return true;
}

const TUnit QEMFileFormatsMP3Unit = {
    "QEM.FileFormats.MP3", [] { TagsManager()->RegisterContainer(&TQEMTagsContainerMP3::ContainerClass); },
    [] { TagsManager()->UnregisterContainer(&TQEMTagsContainerMP3::ContainerClass); }};
