#pragma once
// What the pixel tests of 32-bit text ask of a transparent test surface.
#include <algorithm>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "tests/platform/gfx/GfxTestSupport.h"

inline std::vector<uint32_t> Pixels(const TTestSurface& ASurface)
{
    return {ASurface.Bits, ASurface.Bits + ASurface.Width * ASurface.Height};
}

// The bounds of the pixels that are not 0; empty for none.
inline TRect Covered(const TTestSurface& ASurface)
{
    TRect r{ASurface.Width, ASurface.Height, 0, 0};
    for (Integer y = 0; y < ASurface.Height; ++y)
        for (Integer x = 0; x < ASurface.Width; ++x)
            if (ASurface.Bits[y * ASurface.Width + x] != 0)
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
    return IsEmptyRect(r) ? TRect{} : r;
}

inline bool Blank(const TTestSurface& ASurface)
{
    return IsEmptyRect(Covered(ASurface));
}

inline bool BlankOutside(const TTestSurface& ASurface, const TRect& R)
{
    const TRect c = Covered(ASurface);
    return IsEmptyRect(c) || (c.Left >= R.Left && c.Top >= R.Top && c.Right <= R.Right && c.Bottom <= R.Bottom);
}

// Byte 0 blue, 1 green, 2 red, 3 alpha.
inline Byte Channel(uint32_t APixel, Integer AIndex)
{
    return Byte(APixel >> (8 * AIndex));
}
