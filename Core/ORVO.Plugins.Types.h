#pragma once
// Records of the plug-in interface that the player core hands to plug-ins
// and skin displays. Their byte layout is the contract with plug-ins.
#include <cstddef>

#include "platform/rtl/System.h"

// One analysed frame of the playing stream, handed out on every data tick.
#pragma pack(push, 1)
struct TORVOVisualData {
    // Largest absolute sample of the left and the right channel.
    Single Peaks[2];
    // Magnitudes of the left, the right and both channels mixed; band 0 is
    // the lowest frequency.
    Single Spectrum[3][256];
    // The last 512 samples of the left and the right channel.
    Single Waveform[2][512];
    // Non-zero while the frame carries a signal.
    Integer Reserved;
};
#pragma pack(pop)

static_assert(sizeof(TORVOVisualData) == 7180);
static_assert(offsetof(TORVOVisualData, Peaks) == 0);
static_assert(offsetof(TORVOVisualData, Spectrum) == 8);
static_assert(offsetof(TORVOVisualData, Waveform) == 3080);
static_assert(offsetof(TORVOVisualData, Reserved) == 7176);
