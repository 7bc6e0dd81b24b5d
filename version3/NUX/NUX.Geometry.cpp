/*
 * Computes how rectangles move and divide, and hands sizing work to a shared routine. A framed
 * image is cut by one call on the source and one on the target, both with the same reference, so
 * that equal zone indices belong together; a second query says which zones keep their size. The
 * calculator is filled item by item, given its available length and then run.
 */
#include "version3/NUX/NUX.Geometry.h"

#include <vector>

#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Controls.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXAutoSizeItem)
IMPLEMENT_CLASS(TNUXAutoSizeCalculator)

void RectToMargins(const TRect& R, TMargins* AMargins)
{
    AMargins->SetLeft(R.Left);
    AMargins->SetBottom(R.Bottom);
    AMargins->SetRight(R.Right);
    AMargins->SetTop(R.Top);
}

TRect RectAdjustByBorders(const TRect& R, const TRect& AMargins, TNUXBorders ABorders, bool AInward)
{
    // Inward moves the named sides, outward the others.
    const Integer factor = AInward ? 1 : -1;
    // Inward picks the named sides, outward the unnamed ones. With R = {0, 0, 10, 10}, margins of
    // 1 and only mTop named, inward gives {0, 1, 10, 10} and outward {-1, 0, 11, 11}.
    auto moves = [&](TNUXBorder side) { return ABorders.Contains(side) == AInward; };
    TRect result = R;
    if (moves(mTop))
        result.Top += factor * AMargins.Top;
    if (moves(mLeft))
        result.Left += factor * AMargins.Left;
    if (moves(mRight))
        result.Right -= factor * AMargins.Right;
    if (moves(mBottom))
        result.Bottom -= factor * AMargins.Bottom;
    return result;
}

namespace {
// The part of `room` that a margin of a pair takes, rounded; nothing when the
// pair does not add up to a positive width.
Integer CentredMargin(Integer AMargin, Integer AOther, Integer ARoom)
{
    // The sum is taken in 64 bits so that two large margins cannot overflow. A room of 30 with
    // margins 1 and 2 gives 10 and 20.
    const Int64 sum = Int64(AMargin) + AOther;
    return sum > 0 ? Integer(Round(double(ARoom) * AMargin / double(sum))) : 0;
}
} // namespace

void SplitRectIntoMarginZones(const TRect& R, const TRect& AMargins, const TRect& AReference,
                              TNUXMarginZones& AZones, TNUXSkinImageStretch AStretchMode)
{
    TRect m = AMargins;
    if (AStretchMode == mbsCenter) {
        const TRect centre = RectShrinkByMargins(AReference, AMargins);
        const Integer roomX = RectWidth(R) - RectWidth(centre), roomY = RectHeight(R) - RectHeight(centre);
        m = {CentredMargin(AMargins.Left, AMargins.Right, roomX), CentredMargin(AMargins.Top, AMargins.Bottom, roomY),
             CentredMargin(AMargins.Right, AMargins.Left, roomX), CentredMargin(AMargins.Bottom, AMargins.Top, roomY)};
    }
    AZones = MarginZonesOf(R, m);
}

bool IsMarginZoneFixed(TNUXMarginZone AZone, TNUXSkinImageStretch AStretchMode)
{
    if (AStretchMode == mbsCenter)
        return AZone == mzClient;
    return AZone == mzLeftTop || AZone == mzLeftBottom || AZone == mzRightTop || AZone == mzRightBottom;
}

TNUXAutoSizeItem* TNUXAutoSizeCalculator::Add(Integer AMinSize, Integer AMaxSize, bool ACanResize)
{
    auto* item = New<TNUXAutoSizeItem>();
    static_cast<TNUXAutoSizeEntry&>(*item) = AutoSizeEntry(AMinSize, AMaxSize, ACanResize);
    TNUXObjectList::Add(item);
    return item;
}

void TNUXAutoSizeCalculator::Calculate()
{
    // Pointers are collected, not copies, so that the results land in the items themselves.
    std::vector<TNUXAutoSizeEntry*> entries;
    for (Integer i = 0; i < Count(); ++i)
        entries.push_back(Item(i));
    CalculateAutoSizes(entries, AvailableSize);
}

} // namespace v3
