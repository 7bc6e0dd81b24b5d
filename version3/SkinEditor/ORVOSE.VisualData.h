#pragma once
// One frame of analysed audio as visual plug-ins and the visual provider pass
// it: 1794 single-precision values, stored back to back in the demo data.
#include "platform/rtl/System.h"

namespace v3 {

#pragma pack(push, 1)
struct TORVOVisualData {
    Single Peaks[2];          // left, right
    Single Spectrum[3][256];  // left, right, both
    Single Waveform[2][512];  // left, right
};
#pragma pack(pop)
static_assert(sizeof(TORVOVisualData) == 7176, "the frame plug-ins read and the demo data stores");

} // namespace v3
