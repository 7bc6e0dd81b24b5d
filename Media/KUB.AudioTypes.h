#pragma once
// The technical description of an audio stream that the container readers
// fill in, the arithmetic between size, bitrate and duration, channel names,
// and the text forms of replay-gain values.
#include "platform/rtl/System.h"

using TChannels = Integer;

// 0 unknown; positive: bits of integer samples; negative: bits of float samples.
struct TKUBBitDepth {
    SmallInt Raw = 0;

    void Put(Word Value, bool IsFloat);
    bool IsEmpty() const { return Raw == 0; }
    bool IsFloat() const { return Raw < 0; }
    Integer ToInteger() const { return Raw < 0 ? -Raw : Raw; }
    void Reset() { Raw = 0; }
    UnicodeString ToString() const;
    bool operator==(const TKUBBitDepth&) const = default;
};

// A zero or empty field means unknown.
struct TKUBStreamInfo {
    TKUBBitDepth BitDepth;
    Cardinal BitRate = 0; // kbit/s
    TChannels Channels = 0;
    UnicodeString Codec;
    Cardinal Duration = 0; // ms
    Cardinal SampleRate = 0; // Hz
    Int64 Size = 0; // bytes

    bool operator==(const TKUBStreamInfo&) const = default;
    // Fills only the unknown fields.
    void Merge(const TKUBStreamInfo& Source);
    void Reset() { *this = TKUBStreamInfo(); }
};

// A zero divisor gives 0 throughout.
class TKUBStreamInfoUtils {
public:
    TKUBStreamInfoUtils() = delete;
    static Cardinal CalcBitrate(Int64 StreamSize, Int64 Duration);
    static void CalcBitrate(TKUBStreamInfo& Info);
    static Cardinal CalcDuration(Int64 Samples, Cardinal SampleRate);
    static void CalcDuration(TKUBStreamInfo& Info, Int64 Samples);
    // From a size of whole sample blocks; a block of less than one byte gives 0.
    static Cardinal CalcDuration(Int64 Size, Cardinal BitsPerSample, Cardinal Channels, Cardinal SampleRate);
    static Int64 CalcFileSize(Int64 OldFileSize, Int64 OldDuration, Int64 NewDuration);
};

UnicodeString ChannelsToString(Integer AChannels);
Single GainFromDecibels(Single ADecibels);
Single DecibelsFromGain(Single AGain);
// The text before the first blank, "." as separator; 0 when no number.
Single ReplayGainFromString(std::u16string_view S);
UnicodeString ReplayGainToString(Single AValue);      // "-6.50 dB"
UnicodeString ReplayGainPeakToString(Single AValue);  // "" for 0 or below

// Sample buffers of the audio output: zero-filled, aligned to 64 bytes and
// counted; EAbort when memory is out.
void* AllocSampleBuffer(Integer ASize);
// Subtracts ASize (the size it was made with) when P is set.
void FreeSampleBuffer(Integer ASize, void*& P);
// The bytes of the sample buffers made and not yet freed.
Int64 SampleBufferBytes();
