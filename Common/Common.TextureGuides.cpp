/*
 * Fits margins and tile sections into a given size. The order of the steps matters, because later
 * limits are computed from values already clamped.
 */
#include "Common/Common.TextureGuides.h"

#include <algorithm>

namespace {

// A lower bound above the upper one gives way to it.
Integer ClampDown(Integer AValue, Integer ALow, Integer AHigh)
{
    // std::clamp is undefined when its low bound exceeds the high one.
    return std::clamp(AValue, std::min(ALow, AHigh), AHigh);
}

} // namespace

TRect ClampTextureMargins(const TRect& AMargins, Integer AWidth, Integer AHeight)
{
    TRect m;
    m.Top = ClampDown(AMargins.Top, 0, AHeight);
    m.Left = ClampDown(AMargins.Left, 0, AWidth);
    // In a frame 100 wide, left 70 and right 50 become 70 and 30.
    m.Right = ClampDown(AMargins.Right, 0, AWidth - m.Left);
    m.Bottom = ClampDown(AMargins.Bottom, 0, AHeight - m.Top);
    return m;
}

TTextureTileSections ClampTextureTileSections(const TTextureTileSections& ASections, Integer ASide)
{
    const Integer side = std::max(ASide, 0);
    TTextureTileSections s;
    s.Start1 = std::clamp(ASections.Start1, 0, side);
    s.Length1 = std::clamp(ASections.Length1, 0, side - s.Start1);
    // Section 1 ends within the side, so these bounds cannot cross.
    s.Start2 = std::clamp(ASections.Start2, s.Start1 + s.Length1, side);
    s.Length2 = std::clamp(ASections.Length2, 0, side - s.Start2);
    return s;
}
