#pragma once
// What the on-screen tests of the controls share: waiting for the display
// and the screen value of a colour.
#include <unistd.h>

#include <cstdint>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// Pumps until ADone answers true, for at most 3 s.
template <class F>
bool PumpUntil(F ADone)
{
    for (int i = 0; i < 300 && !ADone(); ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
    return ADone();
}

// As ScreenPixel answers it: 0xRRGGBB.
inline uint32_t ScreenRgb(TColor AColor)
{
    const COLORREF c = ColorToRGB(AColor);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

} // namespace v3
