#pragma once
// The technical description of an audio stream that the container readers
// fill in, the arithmetic between size, bitrate and duration, and the text
// forms of channel counts and replay-gain values.
#include "platform/rtl/System.h"

namespace v3 {

// The fields in the order of the record; a zero or empty field is unknown.
struct TKUBStreamInfo {
    SmallInt BitDepth = 0; // negative for floating-point samples; magnitude at most 512
    Cardinal BitRate = 0;  // kbit/s
    Cardinal Channels = 0;
    UnicodeString Codec;
    Cardinal Duration = 0;   // ms
    Cardinal SampleRate = 0; // Hz
    Int64 Size = 0;          // bytes of audio data

    // Bits above 512 become 512.
    void SetBitDepth(Word ABits, bool AIsFloat);
    void Clear() { *this = TKUBStreamInfo(); }
    bool operator==(const TKUBStreamInfo&) const = default;
};

// In floating point, rounded half to even; a zero divisor gives 0.
class TKUBStreamInfoUtils {
public:
    TKUBStreamInfoUtils() = delete;
    static void CalcBitrate(TKUBStreamInfo& AInfo);
    static void CalcDuration(TKUBStreamInfo& AInfo, Int64 ASamples);
    static Cardinal CalcDuration(Cardinal ABitsPerSample, Cardinal AChannels, Cardinal ASampleRate, Int64 ASize);
    static Int64 CalcFileSize(Int64 ANewDuration, Int64 AOldDuration, Int64 AOldFileSize);
};

// A gain or peak within 0.0001 of zero counts as none.
bool IsZeroGain(Single AValue);
UnicodeString ChannelsToText(Integer AChannels);
// "" for zero (within 0.0001), else "-6.30 dB".
UnicodeString GainToText(Single AValue);
AnsiString GainToTextA(Single AValue);
// "" for zero or below, else "0.988553".
UnicodeString PeakToText(Single AValue);
AnsiString PeakToTextA(Single AValue);
// The text before the first blank, "." as separator; 0 when it is no number.
Single TextToFloat(const UnicodeString& AText);
Single TextToFloat(const AnsiString& AText);
Single GainToLinear(Single ADecibels);
Single LinearToGain(Single AValue);

} // namespace v3
