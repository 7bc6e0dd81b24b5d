#include "NUX/Base/NUX.Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform/rtl/NumberText.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TNUXScaleFactor)
IMPLEMENT_CLASS(TNUXAutoSizeItem)
IMPLEMENT_CLASS(TNUXAutoSizeCalculator)
IMPLEMENT_CLASS(TNUXSize, [](TClassBuilder<TNUXSize>& c) {
    c.Property(u"Width", &TNUXSize::Width, &TNUXSize::SetWidth).Stored(&TNUXSize::IsWidthStored);
    c.Property(u"Height", &TNUXSize::Height, &TNUXSize::SetHeight).Stored(&TNUXSize::IsHeightStored);
})
IMPLEMENT_CLASS(TNUXRect, [](TClassBuilder<TNUXRect>& c) {
    c.Property(u"All", &TNUXRect::All, &TNUXRect::SetAll).Stored(false);
    c.Property(u"Left", &TNUXRect::Side, &TNUXRect::SetSide).Index(mLeft).Stored(&TNUXRect::IsSideStored);
    c.Property(u"Top", &TNUXRect::Side, &TNUXRect::SetSide).Index(mTop).Stored(&TNUXRect::IsSideStored);
    c.Property(u"Right", &TNUXRect::Side, &TNUXRect::SetSide).Index(mRight).Stored(&TNUXRect::IsSideStored);
    c.Property(u"Bottom", &TNUXRect::Side, &TNUXRect::SetSide).Index(mBottom).Stored(&TNUXRect::IsSideStored);
})

// --- TNUXScaleFactor -----------------------------------------------------------

TNUXScaleFactor::TNUXScaleFactor(TPersistent* owner, const TNotifyEvent& changeEvent) : FOwner(owner)
{
    ListenerAdd(changeEvent);
}

TNUXScaleFactor::~TNUXScaleFactor()
{
    Free(FListeners);
}

void TNUXScaleFactor::Assign(Integer numerator, Integer denominator)
{
    ReduceFraction(numerator, denominator);
    if (numerator == FNumerator && denominator == FDenominator)
        return;
    FNumerator = numerator;
    FDenominator = denominator;
    // A listener may remove listeners, even the last one, which frees the list.
    for (Integer i = 0; FListeners && i < FListeners->Count(); ++i) {
        TNotifyEvent listener = (*FListeners)[i];
        listener(this);
    }
}

void TNUXScaleFactor::Change(Integer numerator, Integer denominator)
{
    // Products wrap on 32 bits, as the stored pair does.
    Assign(Integer(Int64(numerator) * FNumerator), Integer(Int64(denominator) * FDenominator));
}

TNUXScaleFactor* TNUXScaleFactor::Clone() const
{
    auto* clone = New<TNUXScaleFactor>();
    clone->FNumerator = FNumerator;
    clone->FDenominator = FDenominator;
    return clone;
}

void TNUXScaleFactor::ListenerAdd(const TNotifyEvent& event)
{
    if (!event)
        return;
    if (!FListeners)
        FListeners = New<TNUXList<TNotifyEvent>>();
    FListeners->Add(event);
}

void TNUXScaleFactor::ListenerRemove(const TNotifyEvent& event)
{
    if (!FListeners)
        return;
    FListeners->Remove(event);
    if (FListeners->Count() == 0)
        FreeAndNil(FListeners);
}

// --- TNUXAutoSizeCalculator ----------------------------------------------------

TNUXAutoSizeItem* TNUXAutoSizeCalculator::Add(Integer minSize, Integer maxSize, bool canResize)
{
    auto* item = New<TNUXAutoSizeItem>();
    item->Size = minSize;
    item->MinSize = minSize;
    item->MaxSize = !canResize ? minSize : maxSize == 0 ? INT32_MAX : maxSize;
    TNUXObjectList::Add(item);
    return item;
}

Int64 TNUXAutoSizeCalculator::FreeSpace() const
{
    Int64 free = FAvailableSize;
    for (const TNUXAutoSizeItem* item : *this)
        free -= item->Size;
    return free;
}

namespace {
// How many single units an item can still take in the direction of step:
// every size on the way must lie within its limits.
Int64 UnitRoom(const TNUXAutoSizeItem* item, Integer step)
{
    const Int64 size = item->Size;
    if (step > 0)
        return size + 1 >= item->MinSize ? std::max<Int64>(Int64(item->MaxSize) - size, 0) : 0;
    return size - 1 <= item->MaxSize ? std::max<Int64>(size - item->MinSize, 0) : 0;
}

// MulDiv's rounding in 64 bits, so that a share too large for 32 bits is not
// taken for a step of -1.
Int64 ProportionalShare(Int64 size, Int64 share, Int64 available)
{
    const Int64 product = size * share;
    const Int64 quotient = product / available, remainder = product % available;
    if (2 * std::abs(remainder) < std::abs(available))
        return quotient;
    return (product < 0) == (available < 0) ? quotient + 1 : quotient - 1;
}

// Walks from the last item to the first, one unit to each item that has room,
// again and again until the free space is gone or no item has room left. The
// walks are counted rather than made, so the work does not grow with the free
// space.
void HandOutSingleUnits(TNUXAutoSizeCalculator& items, Int64 free)
{
    const Integer step = Sign(free);
    if (step == 0)
        return;
    std::vector<Int64> room;
    for (const TNUXAutoSizeItem* item : items)
        room.push_back(UnitRoom(item, step));
    auto unitsOfWalks = [&](Int64 walks) {
        Int64 units = 0;
        for (Int64 r : room)
            units += std::min(r, walks);
        return units;
    };
    // The most whole walks whose units the free space covers.
    const Int64 units = std::abs(free);
    Int64 walks = 0;
    for (Int64 high = room.empty() ? 0 : *std::max_element(room.begin(), room.end()); walks < high;) {
        const Int64 middle = walks + (high - walks + 1) / 2;
        if (unitsOfWalks(middle) <= units)
            walks = middle;
        else
            high = middle - 1;
    }
    // The last, partial walk reaches the items from the end while units remain.
    Int64 left = units - unitsOfWalks(walks);
    for (Integer i = items.Count() - 1; i >= 0; --i) {
        Int64 taken = std::min(room[size_t(i)], walks);
        if (left > 0 && room[size_t(i)] > walks) {
            ++taken;
            --left;
        }
        items.Items(i)->Size = Integer(items.Items(i)->Size + step * taken);
    }
}
} // namespace

void TNUXAutoSizeCalculator::Calculate()
{
    // Proportional passes, while the free space is worth sharing and shrinks.
    // Shares are parts of a positive available size: with none, a negative
    // size would flip sign from pass to pass.
    for (Int64 previous = -1; FAvailableSize > 0;) {
        Int64 free = FreeSpace();
        if (free < Count())
            break;
        const Int64 share = std::min<Int64>(free, INT32_MAX);
        // A negative size would grow away from zero: it stops at its minimum.
        for (TNUXAutoSizeItem* item : *this) {
            const Int64 grown = item->Size + ProportionalShare(item->Size, share, FAvailableSize);
            const Int64 floor = std::min(item->Size, item->MinSize);
            item->Size = Integer(std::min<Int64>(std::max(grown, floor), item->MaxSize));
        }
        if (free == 0 || free == previous)
            break;
        previous = free;
    }
    HandOutSingleUnits(*this, FreeSpace());
}

// --- TNUXSize ------------------------------------------------------------------

void TNUXSize::Assign(TPersistent* source)
{
    if (auto* size = dynamic_cast<TNUXSize*>(source))
        SetValue(size->FValue);
}

UnicodeString TNUXSize::ToString() const { return IntToStr(FValue.cx) + u"," + IntToStr(FValue.cy); }

void TNUXSize::SetValue(const TSize& value)
{
    TSize validated = value;
    DoValidate(validated);
    if (validated == FValue)
        return;
    FValue = validated;
    DoChanged();
}

void TNUXSize::DoChanged() { OnChange(this); }

void TNUXSize::DoValidate(TSize& value)
{
    value.cx = std::max(value.cx, 0);
    value.cy = std::max(value.cy, 0);
    OnValidate(this, value);
}

// --- TNUXRect ------------------------------------------------------------------

namespace {
Integer& SideOf(TRect& r, Integer index)
{
    switch (index) {
    case mLeft: return r.Left;
    case mTop: return r.Top;
    case mRight: return r.Right;
    default: return r.Bottom;
    }
}
} // namespace

void TNUXRect::Assign(TPersistent* source)
{
    if (auto* rect = dynamic_cast<TNUXRect*>(source))
        SetValue(rect->FValue);
}

UnicodeString TNUXRect::ToString() const
{
    return IntToStr(FValue.Left) + u"," + IntToStr(FValue.Top) + u"," + IntToStr(FValue.Right) + u"," +
           IntToStr(FValue.Bottom);
}

void TNUXRect::SetValue(const TRect& value)
{
    TRect validated = value;
    DoValidate(validated);
    if (validated == FValue)
        return;
    FValue = validated;
    DoChanged();
}

Integer TNUXRect::All() const
{
    const TRect& v = FValue;
    return v.Left == v.Top && v.Left == v.Right && v.Left == v.Bottom ? v.Left : 0;
}

Integer TNUXRect::Side(Integer index) const
{
    TRect v = FValue;
    return SideOf(v, index);
}

void TNUXRect::SetSide(Integer index, Integer value)
{
    TRect v = FValue;
    SideOf(v, index) = value;
    SetValue(v);
}

bool TNUXRect::IsSideStored(Integer index) const
{
    TRect d = FDefaultValue;
    return Side(index) != SideOf(d, index);
}

void TNUXRect::DoChanged() { OnChange(this); }

void TNUXRect::DoValidate(TRect& value) { OnValidate(this, value); }

// --- Free routines -------------------------------------------------------------

void ReduceFraction(Integer& numerator, Integer& denominator)
{
    // Dividing out every common factor from 2 up is dividing by the greatest
    // common divisor; pairs with a side below 2 stay as they are.
    if (numerator < 2 || denominator < 2)
        return;
    Integer divisor = std::gcd(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
}

Integer DivCeil(Integer a, Integer b)
{
    if (a <= 0 || b == 0)
        return 0;
    Integer q = a / b;
    return b > 0 && a % b != 0 ? q + 1 : q;
}

Double PointDistance(const TPoint& a, const TPoint& b)
{
    Int64 dx = Int64(a.X) - b.X, dy = Int64(a.Y) - b.Y;
    return std::sqrt(double(dx * dx + dy * dy));
}

TPoint MapWindowPoint(HWND from, HWND to, const TPoint& point)
{
    POINT p = ToPOINT(point);
    MapWindowPoints(from, to, &p, 1);
    return ToPoint(p);
}

TRect MapWindowRect(HWND from, HWND to, const TRect& rect)
{
    POINT corners[2] = {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}};
    MapWindowPoints(from, to, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}


TRect RectShrinkByMarginsOn(const TRect& r, const TRect& m, TNUXBorders borders)
{
    return RectShrinkByMargins(r, RectSelectBorders(m, borders));
}

TRect RectGrowByMarginsOn(const TRect& r, const TRect& m, TNUXBorders borders)
{
    return RectGrowByMargins(r, RectSelectBorders(m, borders));
}

TRect RectSelectBorders(const TRect& r, TNUXBorders borders)
{
    return {borders.Contains(mLeft) ? r.Left : 0, borders.Contains(mTop) ? r.Top : 0,
            borders.Contains(mRight) ? r.Right : 0, borders.Contains(mBottom) ? r.Bottom : 0};
}

TRect RectResize(const TRect& r, Integer width, Integer height)
{
    return {r.Left, r.Top, r.Left + width, r.Top + height};
}

namespace {
// (a + b - c) halved toward minus infinity.
Integer FloorHalf(Int64 a, Int64 b, Int64 c = 0) { return Integer((a + b - c) >> 1); }
} // namespace

TPoint RectCenterPoint(const TRect& r) { return {FloorHalf(r.Left, r.Right), FloorHalf(r.Top, r.Bottom)}; }

TRect RectCenter(const TRect& r, Integer width, Integer height)
{
    Integer left = FloorHalf(r.Left, r.Right, width);
    Integer top = FloorHalf(r.Top, r.Bottom, height);
    return {left, top, left + width, top + height};
}

TRect RectCenterSize(const TRect& r, const TSize& size) { return RectCenter(r, size.cx, size.cy); }

TPoint ScalePoint(const TPoint& p, Integer numerator, Integer denominator)
{
    return {MulDiv(p.X, numerator, denominator), MulDiv(p.Y, numerator, denominator)};
}

TRect ScaleRect(const TRect& r, Integer numerator, Integer denominator)
{
    return ScaleRectXY(r, numerator, denominator, numerator, denominator);
}

TRect ScaleRectXY(const TRect& r, Integer xNumerator, Integer xDenominator, Integer yNumerator,
                  Integer yDenominator)
{
    return {MulDiv(r.Left, xNumerator, xDenominator), MulDiv(r.Top, yNumerator, yDenominator),
            MulDiv(r.Right, xNumerator, xDenominator), MulDiv(r.Bottom, yNumerator, yDenominator)};
}

TSize FitContentSize(const TSize& bounds, Integer contentWidth, Integer contentHeight, TNUXFitMode mode)
{
    const Integer cw = contentWidth, ch = contentHeight, bw = bounds.cx, bh = bounds.cy;
    if (cw < 1 || ch < 1)
        return {};
    const double rx = double(bw) / cw, ry = double(bh) / ch;
    auto byHeight = [&] { return TSize{Integer(Trunc(cw * ry)), bh}; };
    auto byWidth = [&] { return TSize{bw, Integer(Trunc(ch * rx))}; };
    switch (mode) {
    case afmNormal: return {cw, ch};
    case afmStretch: return {bw, bh};
    case afmProportionalStretch: return rx > ry ? byHeight() : byWidth();
    case afmFill: return rx > ry ? byWidth() : byHeight();
    case afmFit:
        if (std::min(rx, ry) >= 1)
            return {cw, ch};
        return rx >= ry ? byHeight() : byWidth();
    }
    return {cw, ch};
}

TRect FitContentRect(const TRect& bounds, Integer contentWidth, Integer contentHeight, bool center,
                     TNUXFitMode mode)
{
    TSize size = FitContentSize({RectWidth(bounds), RectHeight(bounds)}, contentWidth, contentHeight, mode);
    return center ? RectCenterSize(bounds, size) : RectResize(bounds, size.cx, size.cy);
}

void SplitRectIntoMarginZones(const TRect& r, const TRect& margins, const TRect& source, TNUXStretchMode mode,
                              TNUXMarginZones& zones)
{
    TRect m = margins;
    if (mode == isCenter) {
        TRect sourceClient = RectShrinkByMargins(source, margins);
        if (m.Left != 0 || m.Right != 0) {
            Integer d = RectWidth(r) - RectWidth(sourceClient);
            m.Left = MulDiv(margins.Left, d, margins.Left + margins.Right);
            m.Right = d - m.Left;
        }
        if (m.Top != 0 || m.Bottom != 0) {
            Integer d = RectHeight(r) - RectHeight(sourceClient);
            m.Top = MulDiv(margins.Top, d, margins.Top + margins.Bottom);
            m.Bottom = d - m.Top;
        }
    }
    const TRect c = RectShrinkByMargins(r, m);
    zones[mzLeftTop] = {r.Left, r.Top, c.Left, c.Top};
    zones[mzLeft] = {r.Left, c.Top, c.Left, c.Bottom};
    zones[mzLeftBottom] = {r.Left, c.Bottom, c.Left, r.Bottom};
    zones[mzTop] = {c.Left, r.Top, c.Right, c.Top};
    zones[mzBottom] = {c.Left, c.Bottom, c.Right, r.Bottom};
    zones[mzRight] = {c.Right, c.Top, r.Right, c.Bottom};
    zones[mzRightTop] = {c.Right, r.Top, r.Right, c.Top};
    zones[mzRightBottom] = {c.Right, c.Bottom, r.Right, r.Bottom};
    zones[mzClient] = c;
}

bool IsMarginZoneFixed(TNUXMarginZone zone, TNUXStretchMode mode)
{
    if (mode == isCenter)
        return zone == mzClient;
    return zone == mzLeftTop || zone == mzLeftBottom || zone == mzRightTop || zone == mzRightBottom;
}
