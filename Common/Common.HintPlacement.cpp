/*
 * Computes a hint's position from its anchor and size, and separately shifts a finished rectangle
 * into given bounds; both are pure arithmetic on screen coordinates.
 */
#include "Common/Common.HintPlacement.h"

#include <algorithm>

namespace {
constexpr Integer HintIndentHorz = 8;
constexpr Integer HintIndentVert = 5;
} // namespace

TPoint FloatHintOrigin(const TRect& AAnchor, const TSize& ASize, Integer AHorzAlignment, Integer AVertAlignment)
{
    // Left alignment is the default, so values other than 1 and 2 also end here.
    Integer x = AAnchor.Left - HintIndentHorz;
    if (AHorzAlignment == 1)
        x = (AAnchor.Left + AAnchor.Right - ASize.cx) / 2;
    else if (AHorzAlignment == 2)
        x = AAnchor.Right - ASize.cx;
    Integer y = (AAnchor.Top + AAnchor.Bottom - ASize.cy) / 2;
    if (AVertAlignment == 0)
        y = AAnchor.Top - ASize.cy - HintIndentVert;
    else if (AVertAlignment == 2)
        y = AAnchor.Bottom + HintIndentVert;
    return {x, y};
}

TRect KeepHintInside(const TRect& R, const TRect& ABounds)
{
    const Integer width = R.Width(), height = R.Height();
    // The outer max wins when the hint is larger than the bounds: height 120 in 0..100 gives
    // min(10, -20) = -20, then 0, so the overflow is at the bottom.
    const Integer top = std::max(std::min(R.Top, ABounds.Bottom - height), ABounds.Top);
    const Integer left = std::max(std::min(R.Left, ABounds.Right - width), ABounds.Left);
    return {left, top, left + width, top + height};
}
