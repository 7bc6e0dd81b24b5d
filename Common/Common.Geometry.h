#pragma once
// Placement arithmetic that both editor generations draw with: division
// rounded up, centring, fitting content into bounds, the nine zones of a
// rectangle cut by margins and spreading a length over resizable items.
//
// Margins are rectangles whose fields are the widths of the left, top, right
// and bottom borders.
#include <array>
#include <span>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

// Sides of a rectangle; as a set, bit 0 left, 1 top, 2 right, 3 bottom.
DECLARE_ENUM(TNUXBorder, mLeft, mTop, mRight, mBottom)
using TNUXBorders = TSet<TNUXBorder>;
DECLARE_ENUM(TNUXFitMode, afmNormal, afmStretch, afmProportionalStretch, afmFit, afmFill)
DECLARE_ENUM(TNUXMarginZone, mzLeftTop, mzLeft, mzLeftBottom, mzTop, mzBottom, mzRight, mzRightTop, mzRightBottom,
             mzClient)
using TNUXMarginZones = std::array<TRect, 9>; // indexed by TNUXMarginZone

constexpr Integer RectWidth(const TRect& r) { return r.Right - r.Left; }
constexpr Integer RectHeight(const TRect& r) { return r.Bottom - r.Top; }
constexpr bool RectIsZero(const TRect& r) { return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0; }
constexpr TRect RectResize(const TRect& r, Integer width, Integer height)
{
    return {r.Left, r.Top, r.Left + width, r.Top + height};
}

// a / b rounded up when a > 0 and b is not 0, else 0.
Integer DivCeil(Integer a, Integer b);
// Halved sums, odd ones rounded toward minus infinity.
TPoint RectCenterPoint(const TRect& r);
// A rectangle of the size centred in r, odd differences rounded down.
TRect RectCenter(const TRect& r, Integer width, Integer height);
inline TRect RectCenterSize(const TRect& r, const TSize& size) { return RectCenter(r, size.cx, size.cy); }

// The size of content fitted into the bounds by the mode, truncated; 0 x 0
// for empty content. afmFit only ever shrinks.
TSize FitContentSize(const TSize& bounds, Integer contentWidth, Integer contentHeight, TNUXFitMode mode);
// The fitted size centred in the bounds, or at their top-left corner.
TRect FitContentRect(const TRect& bounds, Integer contentWidth, Integer contentHeight, bool center,
                     TNUXFitMode mode);

// The nine zones of r cut by the margins as they are.
TNUXMarginZones MarginZonesOf(const TRect& r, const TRect& margins);

// One item of a length to spread: its size and the limits it may take.
struct TNUXAutoSizeEntry {
    Integer Size = 0;
    Integer MinSize = 0;
    Integer MaxSize = 0;
};
// Size = MinSize = minSize; MaxSize = maxSize (no limit for 0) when the item
// can resize, else minSize.
TNUXAutoSizeEntry AutoSizeEntry(Integer minSize, Integer maxSize, bool canResize);
// Spreads `available` over the items in proportion to their sizes, then by
// single units from the last item, within each item's limits.
void CalculateAutoSizes(std::span<TNUXAutoSizeEntry* const> items, Integer available);
