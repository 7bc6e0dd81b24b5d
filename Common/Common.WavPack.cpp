/*
 * Turns values from a WavPack header into a rate, a bit depth and a codec name.
 */
#include "Common/Common.WavPack.h"

#include <iterator>

Cardinal WavPackSampleRate(Cardinal ARateIndex)
{
    static constexpr Cardinal Rates[] = {8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                         32000, 44100, 48000, 64000, 88200, 96000, 192000};
    // Indexes count from 1, so 9 gives 44100 and 15 gives 0.
    return ARateIndex >= 1 && ARateIndex <= std::size(Rates) ? Rates[ARateIndex - 1] : 0;
}

Word WavPackBitDepth(Cardinal AFlags)
{
    return Word((AFlags & 3) * 8 + 8);
}

const char16_t* WavPackCodecName(Cardinal AFlags)
{
    return (AFlags & WavPackFlagHybrid) ? u"WavPack (Hybrid Lossy)" : u"WavPack (Lossless)";
}
