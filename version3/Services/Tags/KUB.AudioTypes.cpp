/*
 * Converts between the size, bitrate and duration of an audio stream and turns gains, peaks and
 * channel counts into text. The calculations share one rounding helper, MulDivRound, which also
 * settles a zero divisor, so they need no check of their own for a missing duration or sample
 * rate. Gains and peaks are written with invariant format settings and TextToFloat reads with the
 * same ones, so the user's decimal separator plays no part.
 */
#include "version3/Services/Tags/KUB.AudioTypes.h"

#include <cmath>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

namespace v3 {

void TKUBStreamInfo::SetBitDepth(Word ABits, bool AIsFloat)
{
    // Capped before the cast: 40000 would turn negative as a SmallInt and read as floating point.
    const SmallInt bits = static_cast<SmallInt>(ABits > 512 ? 512 : ABits);
    BitDepth = AIsFloat ? static_cast<SmallInt>(-bits) : bits;
}

namespace {

// round(A × B / C), halves to even; 0 for a zero divisor.
Int64 MulDivRound(Int64 A, Int64 B, Int64 C)
{
    if (C == 0)
        return 0;
    return Round(static_cast<double>(A) * static_cast<double>(B) / static_cast<double>(C));
}

} // namespace

bool IsZeroGain(Single AValue)
{
    return std::fabs(AValue) <= 0.0001f;
}

void TKUBStreamInfoUtils::CalcBitrate(TKUBStreamInfo& AInfo)
{
    // Bytes times 8 over milliseconds is kbit/s: 5760000 bytes in 180000 ms give 256.
    AInfo.BitRate = static_cast<Cardinal>(MulDivRound(AInfo.Size, 8, AInfo.Duration));
}

void TKUBStreamInfoUtils::CalcDuration(TKUBStreamInfo& AInfo, Int64 ASamples)
{
    AInfo.Duration = static_cast<Cardinal>(MulDivRound(ASamples, 1000, AInfo.SampleRate));
}

Cardinal TKUBStreamInfoUtils::CalcDuration(Cardinal ABitsPerSample, Cardinal AChannels, Cardinal ASampleRate,
                                           Int64 ASize)
{
    // Bytes for one sample of all channels: 16 bits in 2 channels make 4. Less than 8 bits in
    // total gives 0, which must not reach the division below.
    const Int64 blockSize = (Int64(ABitsPerSample) * AChannels) / 8;
    if (blockSize == 0)
        return 0;
    return static_cast<Cardinal>(MulDivRound(ASize / blockSize, 1000, ASampleRate));
}

Int64 TKUBStreamInfoUtils::CalcFileSize(Int64 ANewDuration, Int64 AOldDuration, Int64 AOldFileSize)
{
    return MulDivRound(AOldFileSize, ANewDuration, AOldDuration);
}

UnicodeString ChannelsToText(Integer AChannels)
{
    switch (AChannels) {
    case 1: return u"Mono";
    case 2: return u"Stereo";
    case 4: return u"Quadro";
    case 6: return u"5.1 Surround";
    case 8: return u"7.1 Surround";
    default: return IntToStr(AChannels);
    }
}

UnicodeString GainToText(Single AValue)
{
    if (IsZeroGain(AValue))
        return {};
    return FormatFloat(u"0.00", AValue, InvariantFormatSettings()) + u" dB";
}

AnsiString GainToTextA(Single AValue)
{
    return StringToUtf8(GainToText(AValue)); // digits, sign, "." and " dB": the same bytes in every page
}

UnicodeString PeakToText(Single AValue)
{
    if (AValue <= 0)
        return {};
    return FormatFloat(u"0.000000", AValue, InvariantFormatSettings());
}

AnsiString PeakToTextA(Single AValue)
{
    return StringToUtf8(PeakToText(AValue));
}

Single TextToFloat(const UnicodeString& AText)
{
    Extended value = 0;
    // Cuts the unit off: "-6.30 dB" is parsed as "-6.30". Without a blank, find gives npos and the
    // whole text is taken.
    if (!TryStrToFloat(AText.substr(0, AText.find(u' ')), value, InvariantFormatSettings()))
        return 0;
    return static_cast<Single>(value);
}

Single TextToFloat(const AnsiString& AText)
{
    // A number is ASCII; other bytes only have to stay non-numeric.
    return TextToFloat(UnicodeString(AText.begin(), AText.end()));
}

Single GainToLinear(Single ADecibels)
{
    return static_cast<Single>(std::pow(10.0, ADecibels / 20.0));
}

Single LinearToGain(Single AValue)
{
    // Needs a value above 0: log10 gives minus infinity for 0 and NaN below it.
    return static_cast<Single>(20.0 * std::log10(AValue));
}

} // namespace v3
