#pragma once
// What a WavPack block header's flags say of the stream.
#include "platform/rtl/System.h"

inline constexpr Cardinal WavPackFlagMono = 4;
inline constexpr Cardinal WavPackFlagHybrid = 8;

// The rate of a header's rate index (the flags from bit 23 on): 8000 to
// 192000 for 1..14, 0 for any other.
Cardinal WavPackSampleRate(Cardinal ARateIndex);
// 8 to 32 bits by the low two flag bits.
Word WavPackBitDepth(Cardinal AFlags);
const char16_t* WavPackCodecName(Cardinal AFlags);
