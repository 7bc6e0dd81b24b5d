/*
 * Holds the scale fraction, the published size and rectangle objects, and the arithmetic on
 * points, rectangles and margins behind them. A new scale factor is reduced first and compared
 * with the stored one, and listeners run only when it differs. Size and rectangle setters funnel
 * into one SetValue, which validates a copy, compares it, stores it and then announces the change.
 * The auto-size calculator only gathers its items and hands them to a shared routine. The free
 * functions at the end keep no state.
 */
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
    // All is derived from the four sides, so it is never streamed; the sides below carry the
    // value.
    c.Property(u"All", &TNUXRect::All, &TNUXRect::SetAll).Stored(false);
    // The index is what lets one getter, one setter and one stored test serve all four sides.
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

TNUXScaleFactor::~TNUXScaleFactor() = default;

void TNUXScaleFactor::Assign(Integer numerator, Integer denominator)
{
    // Reducing before the comparison means an equal ratio counts as no change: 192/96 becomes 2/1,
    // and if 2/1 is already stored no listener runs.
    ReduceFraction(numerator, denominator);
    if (numerator == FNumerator && denominator == FDenominator)
        return;
    FNumerator = numerator;
    FDenominator = denominator;
    // A listener may remove listeners, even itself, which moves those after it.
    for (size_t i = 0; i < ListenerCount(); ++i) {
        // Called through a copy, because the listener may remove itself and so clear or shift the
        // slot it was read from.
        TNotifyEvent listener = ListenerAt(i);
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
    // The fields are written directly, already in lowest terms, so the copy skips Assign and its
    // notifications.
    auto* clone = New<TNUXScaleFactor>();
    clone->FNumerator = FNumerator;
    clone->FDenominator = FDenominator;
    return clone;
}

void TNUXScaleFactor::ListenerAdd(const TNotifyEvent& event)
{
    if (!event)
        return;
    // FListener is filled before the vector is used. ListenerCount relies on this: an empty
    // FListener means there are no listeners at all.
    if (!FListener)
        FListener = event;
    else
        FMoreListeners.push_back(event);
}

void TNUXScaleFactor::ListenerRemove(const TNotifyEvent& event)
{
    if (!FListener)
        return;
    if (FListener == event) {
        if (FMoreListeners.empty()) {
            FListener = {};
            return;
        }
        // The oldest later listener moves into the emptied slot, which keeps the calling order and
        // never leaves FListener empty while the vector holds entries.
        FListener = FMoreListeners.front();
        FMoreListeners.erase(FMoreListeners.begin());
    } else if (auto it = std::find(FMoreListeners.begin(), FMoreListeners.end(), event); it != FMoreListeners.end())
        FMoreListeners.erase(it);
}

// --- TNUXAutoSizeCalculator ----------------------------------------------------

TNUXAutoSizeItem* TNUXAutoSizeCalculator::Add(Integer minSize, Integer maxSize, bool canResize)
{
    auto* item = New<TNUXAutoSizeItem>();
    // Only the entry part of the item is overwritten; the cast selects that base for the
    // assignment.
    static_cast<TNUXAutoSizeEntry&>(*item) = AutoSizeEntry(minSize, maxSize, canResize);
    TNUXObjectList::Add(item);
    return item;
}

void TNUXAutoSizeCalculator::Calculate()
{
    // The pointers lead to the entry part inside each item, so the routine works on the items
    // themselves and not on copies.
    std::vector<TNUXAutoSizeEntry*> entries;
    for (TNUXAutoSizeItem* item : *this)
        entries.push_back(item);
    CalculateAutoSizes(entries, FAvailableSize);
}

// --- TNUXSize ------------------------------------------------------------------

void TNUXSize::Assign(TPersistent* source)
{
    // Only the value is taken over; the default and the event handlers of this object stay. A null
    // source fails the cast and changes nothing.
    if (auto* size = dynamic_cast<TNUXSize*>(source))
        SetValue(size->FValue);
}

UnicodeString TNUXSize::ToString() const { return IntToStr(FValue.cx) + u"," + IntToStr(FValue.cy); }

void TNUXSize::SetValue(const TSize& value)
{
    // Validation works on a copy, so the old value stays readable through Value until the new one
    // is accepted. The comparison uses the validated result: setting width -5 where it is already
    // 0 raises no change.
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
    // Clamping comes before the event, so a handler sees sides of at least 0, and what it leaves
    // in the value is what SetValue compares and stores.
    value.cx = std::max(value.cx, 0);
    value.cy = std::max(value.cy, 0);
    OnValidate(this, value);
}

// --- TNUXRect ------------------------------------------------------------------

namespace {
// Returns a reference so that the same lookup serves reading and writing. Any index other than
// left, top or right means bottom.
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
    // A result of 0 is ambiguous: sides 4,4,4,4 give 4, while both 0,0,0,0 and 4,4,4,5 give 0.
    const TRect& v = FValue;
    return v.Left == v.Top && v.Left == v.Right && v.Left == v.Bottom ? v.Left : 0;
}

Integer TNUXRect::Side(Integer index) const
{
    // SideOf needs a modifiable rectangle, which this const method can only offer as a copy.
    TRect v = FValue;
    return SideOf(v, index);
}

void TNUXRect::SetSide(Integer index, Integer value)
{
    // The side is changed in a copy and the whole rectangle goes through SetValue, so validation
    // sees all four sides together.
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

// Unlike TNUXSize there is no clamp here, so negative sides are kept unless a handler changes
// them.
void TNUXRect::DoValidate(TRect& value) { OnValidate(this, value); }

// --- Free routines -------------------------------------------------------------

void ReduceFraction(Integer& numerator, Integer& denominator)
{
    // Dividing out every common factor from 2 up is dividing by the greatest
    // common divisor; pairs with a side below 2 stay as they are.
    if (numerator < 2 || denominator < 2)
        return;
    // For 144/96 the divisor is 48, giving 3/2.
    Integer divisor = std::gcd(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
}

Double PointDistance(const TPoint& a, const TPoint& b)
{
    // Widening before the subtraction keeps the difference of two far-apart 32-bit coordinates
    // from overflowing.
    Int64 dx = Int64(a.X) - b.X, dy = Int64(a.Y) - b.Y;
    return std::sqrt(double(dx * dx + dy * dy));
}

TRect RectShrinkByMarginsOn(const TRect& r, const TRect& m, TNUXBorders borders)
{
    // Borders not chosen become margins of 0, which leave their sides in place.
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
    // Each edge is rounded by itself, so rectangles sharing an edge still share it after scaling,
    // but a width can differ from the scaled width: edges 1 and 2 at 3/2 become 2 and 3, a width
    // of 1, where 1 scaled alone gives 2.
    return {MulDiv(r.Left, xNumerator, xDenominator), MulDiv(r.Top, yNumerator, yDenominator),
            MulDiv(r.Right, xNumerator, xDenominator), MulDiv(r.Bottom, yNumerator, yDenominator)};
}

void SplitRectIntoMarginZones(const TRect& r, const TRect& margins, const TRect& source, TNUXStretchMode mode,
                              TNUXMarginZones& zones)
{
    TRect m = margins;
    if (mode == isCenter) {
        TRect sourceClient = RectShrinkByMargins(source, margins);
        // With both margins 0 there is nothing to share out and the divisor below would be 0; the
        // client then spans the full width.
        if (m.Left != 0 || m.Right != 0) {
            // The space left for both borders once the client keeps its source width. With r 100
            // wide, source 30 wide and margins 4 and 6, the client is 20 and d is 80, so left
            // becomes 32 and right 48.
            Integer d = RectWidth(r) - RectWidth(sourceClient);
            m.Left = MulDiv(margins.Left, d, margins.Left + margins.Right);
            // Taken as the remainder, not scaled separately, so rounding cannot make the two
            // borders miss d and alter the client width.
            m.Right = d - m.Left;
        }
        if (m.Top != 0 || m.Bottom != 0) {
            Integer d = RectHeight(r) - RectHeight(sourceClient);
            m.Top = MulDiv(margins.Top, d, margins.Top + margins.Bottom);
            m.Bottom = d - m.Top;
        }
    }
    zones = MarginZonesOf(r, m);
}

bool IsMarginZoneFixed(TNUXMarginZone zone, TNUXStretchMode mode)
{
    if (mode == isCenter)
        return zone == mzClient;
    // When stretching or tiling, the four edge zones and the client follow the target's size, so
    // only corners count as fixed.
    return zone == mzLeftTop || zone == mzLeftBottom || zone == mzRightTop || zone == mzRightBottom;
}
