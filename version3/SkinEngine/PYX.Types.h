#pragma once
// Small shared pieces of the version 3 skin engine.
#include "platform/rtl/Types.h"

namespace v3 {

// A skin's coloration: Hue 0 means none; Saturation is a percentage (100
// keeps it).
struct TPYXColorationParams {
    Byte Hue = 0;
    Byte Saturation = 0;

    bool Active() const { return Hue != 0; }
};

} // namespace v3
