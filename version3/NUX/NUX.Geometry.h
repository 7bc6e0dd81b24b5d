#pragma once
// ORVO3SE's geometry: rectangle routines, fitting content into bounds, the
// nine margin zones through which framed images are drawn, and the auto-size
// calculator that spreads a length over resizable items.
//
// Rectangles are exclusive at the right and bottom; a rectangle used as
// margins holds the widths of the left, top, right and bottom borders.
#include "Common/Common.Geometry.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Types.h"
#include "platform/win/WindowQueries.h"
#include "version3/NUX/NUX.Classes.h"

class TMargins;

namespace v3 {

using ::DivCeil;
using ::FitContentRect;
using ::FitContentSize;
using ::IsEmptyRect;
using ::MapWindowPoint;
using ::MapWindowRect;
using ::RectCenter;
using ::RectCenterPoint;
using ::RectCenterSize;
using ::RectGrowByMargins;
using ::RectHeight;
using ::RectInflate;
using ::RectIsZero;
using ::RectOffset;
using ::RectResize;
using ::RectShrinkByMargins;
using ::RectWidth;
using ::TNUXBorder;
using ::TNUXBorders;
using ::TNUXFitMode;
using ::TNUXMarginZone;
using ::TNUXMarginZones;

// The stretch mode of skin images and bitmaps.
DECLARE_ENUM(TNUXSkinImageStretch, mbsStretch, mbsTile, mbsCenter)

// Top and bottom both 0; left and right do not count.
constexpr bool IsRectVerticalZero(const TRect& R) { return R.Top == 0 && R.Bottom == 0; }
// Inner lies wholly inside Outer; edges may touch.
constexpr bool RectContainsRect(const TRect& Outer, const TRect& Inner)
{
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}
void RectToMargins(const TRect& R, TMargins* AMargins);
// Inward: the named sides move in by their margins. Outward: the sides NOT
// named move out by theirs.
TRect RectAdjustByBorders(const TRect& R, const TRect& AMargins, TNUXBorders ABorders, bool AInward);

// The nine zones of R drawn from Reference with those margins. In centre
// mode the centre of Reference keeps its size and the margins share the
// rest, each rounded on its own; a pair whose sum is not positive (margins
// from files may be negative) gives that axis no margins.
void SplitRectIntoMarginZones(const TRect& R, const TRect& AMargins, const TRect& AReference,
                              TNUXMarginZones& AZones, TNUXSkinImageStretch AStretchMode);
// Zones copied at their natural size: the client in centre mode, else the
// corners.
bool IsMarginZoneFixed(TNUXMarginZone AZone, TNUXSkinImageStretch AStretchMode);

class TNUXAutoSizeItem : public TObject, public TNUXAutoSizeEntry {
    DECLARE_CLASS(TNUXAutoSizeItem, TObject)
};

// Owns its items.
class TNUXAutoSizeCalculator : public TNUXObjectList {
    DECLARE_CLASS(TNUXAutoSizeCalculator, TNUXObjectList)
public:
    // Size = MinSize = AMinSize; MaxSize = AMaxSize (no limit for 0) when the
    // item can resize, else AMinSize.
    TNUXAutoSizeItem* Add(Integer AMinSize, Integer AMaxSize, bool ACanResize);
    TNUXAutoSizeItem* Item(Integer AIndex) const { return static_cast<TNUXAutoSizeItem*>(GetItem(AIndex)); }
    // Sizes that add up to AvailableSize as far as the limits allow.
    void Calculate();

    Integer AvailableSize = 0;
};

} // namespace v3
