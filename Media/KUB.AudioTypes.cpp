/*
 * Holds the arithmetic and text forms for describing audio streams, and the allocator for sample
 * buffers. Readers fill a TKUBStreamInfo, Merge completes it from a second source, and the Calc
 * methods derive bitrate, duration or file size through ScaledRound. The buffer functions are
 * separate from this and share one atomic byte counter, which stays right only when a buffer is
 * freed with the size it was made with.
 */
#include "Media/KUB.AudioTypes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

void TKUBBitDepth::Put(Word Value, bool IsFloat)
{
    // The limit of 512 keeps the value within SmallInt when negated. 32-bit float is stored as
    // -32, and ToString gives "32 bit float".
    const SmallInt bits = static_cast<SmallInt>(Value > 512 ? 512 : Value);
    Raw = IsFloat ? static_cast<SmallInt>(-bits) : bits;
}

UnicodeString TKUBBitDepth::ToString() const
{
    if (IsEmpty())
        return {};
    UnicodeString s = IntToStr(ToInteger()) + u" bit";
    if (IsFloat())
        s += u" float";
    return s;
}

void TKUBStreamInfo::Merge(const TKUBStreamInfo& Source)
{
    if (Codec.empty())
        Codec = Source.Codec;
    if (BitRate == 0)
        BitRate = Source.BitRate;
    if (Channels == 0)
        Channels = Source.Channels;
    if (Duration == 0)
        Duration = Source.Duration;
    if (SampleRate == 0)
        SampleRate = Source.SampleRate;
    if (BitDepth.IsEmpty())
        BitDepth = Source.BitDepth;
    if (Size == 0)
        Size = Source.Size;
}

namespace {

// round(A * (B / C)), halves to even; 0 for a zero divisor.
Int64 ScaledRound(Int64 A, Int64 B, Int64 C)
{
    if (C == 0)
        return 0;
    // Working in double avoids an integer overflow of A * B for large sizes.
    return Round(static_cast<double>(A) * (static_cast<double>(B) / static_cast<double>(C)));
}

} // namespace

Cardinal TKUBStreamInfoUtils::CalcBitrate(Int64 StreamSize, Int64 Duration)
{
    // Bytes times 8 over milliseconds is kbit/s: 4,800,000 bytes in 240,000 ms give 160.
    return static_cast<Cardinal>(ScaledRound(StreamSize, 8, Duration));
}

void TKUBStreamInfoUtils::CalcBitrate(TKUBStreamInfo& Info)
{
    Info.BitRate = CalcBitrate(Info.Size, Info.Duration);
}

Cardinal TKUBStreamInfoUtils::CalcDuration(Int64 Samples, Cardinal SampleRate)
{
    return static_cast<Cardinal>(ScaledRound(Samples, 1000, SampleRate));
}

void TKUBStreamInfoUtils::CalcDuration(TKUBStreamInfo& Info, Int64 Samples)
{
    Info.Duration = CalcDuration(Samples, Info.SampleRate);
}

Cardinal TKUBStreamInfoUtils::CalcDuration(Int64 Size, Cardinal BitsPerSample, Cardinal Channels, Cardinal SampleRate)
{
    // 16 bits in 2 channels make blocks of 4 bytes, so 1,764,000 bytes are 441,000 samples, or
    // 10,000 ms at 44,100 Hz. An incomplete last block is not counted.
    const Cardinal blockSize = (BitsPerSample * Channels) >> 3;
    if (blockSize == 0)
        return 0;
    return CalcDuration(Size / blockSize, SampleRate);
}

Int64 TKUBStreamInfoUtils::CalcFileSize(Int64 OldFileSize, Int64 OldDuration, Int64 NewDuration)
{
    return ScaledRound(OldFileSize, NewDuration, OldDuration);
}

UnicodeString ChannelsToString(Integer AChannels)
{
    switch (AChannels) {
    case 1: return u"Mono";
    case 2: return u"Stereo";
    case 4: return u"Quad";
    case 5: return u"5.0 Surround";
    case 6: return u"5.1 Surround";
    case 8: return u"7.1 Surround";
    default: return IntToStr(AChannels);
    }
}

Single GainFromDecibels(Single ADecibels)
{
    // The amplitude scale: 20 dB is a factor of 10, and 0 dB is 1.
    return static_cast<Single>(std::pow(10.0, ADecibels / 20.0));
}

Single DecibelsFromGain(Single AGain)
{
    return static_cast<Single>(20.0 * std::log10(AGain));
}

Single ReplayGainFromString(std::u16string_view S)
{
    // Without a blank, find gives npos and substr takes the whole text. "-6.50 dB" is read as
    // -6.5.
    const size_t blank = S.find(u' ');
    Extended value = 0;
    if (!TryStrToFloat(UnicodeString(S.substr(0, blank)), value, InvariantFormatSettings()))
        return 0;
    return static_cast<Single>(value);
}

UnicodeString ReplayGainToString(Single AValue)
{
    return FormatFloat(u"0.00", AValue, InvariantFormatSettings()) + u" dB";
}

UnicodeString ReplayGainPeakToString(Single AValue)
{
    if (AValue <= 0)
        return {};
    return FormatFloat(u"0.000000", AValue, InvariantFormatSettings());
}

namespace {
std::atomic<Int64> GSampleBufferBytes{0};
constexpr size_t SampleBufferAlignment = 64;
} // namespace

void* AllocSampleBuffer(Integer ASize)
{
    // Cache-line aligned: two buffers a few bytes apart modulo a page make
    // the copies between them (the visualizer's window) many times slower.
    const size_t bytes = (size_t(std::max(ASize, 1)) + SampleBufferAlignment - 1) & ~(SampleBufferAlignment - 1);
    void* p = std::aligned_alloc(SampleBufferAlignment, bytes);
    if (!p)
        throw EAbort(u"Operation aborted");
    std::memset(p, 0, bytes);
    // Counts the requested size, not the rounded one, as FreeSampleBuffer does.
    GSampleBufferBytes += std::max(ASize, 0);
    return p;
}

void FreeSampleBuffer(Integer ASize, void*& P)
{
    if (P) {
        GSampleBufferBytes -= std::max(ASize, 0);
        std::free(P);
        P = nullptr;
    }
}

Int64 SampleBufferBytes() { return GSampleBufferBytes; }
