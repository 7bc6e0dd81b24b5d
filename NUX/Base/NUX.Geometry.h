#pragma once
// The DPI scale factor through which every drawing and layout path scales
// its integers, points, sizes and rectangles; rectangle and size arithmetic
// (margins, centring, fitting content, nine margin zones); the auto-size
// calculator that spreads space over items; and persistent size and
// rectangle objects for published properties.
//
// Margins are rectangles whose fields are the widths of the left, top, right
// and bottom borders.
#include <array>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "Common/Common.Geometry.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"
#include "platform/win/WindowTree.h"

class TMargins;

DECLARE_ENUM(TNUXStretchMode, isStretch, isTile, isCenter)

// --- TNUXScaleFactor -----------------------------------------------------------

// A fraction kept in lowest terms, 1/1 when new. Listeners hear every change,
// in the order they were added.
class TNUXScaleFactor : public TObject {
    DECLARE_CLASS(TNUXScaleFactor, TObject)
public:
    // The event, when assigned, becomes the first listener.
    explicit TNUXScaleFactor(const TNotifyEvent& changeEvent = {}) : TNUXScaleFactor(nullptr, changeEvent) {}
    TNUXScaleFactor(TPersistent* owner, const TNotifyEvent& changeEvent);
    ~TNUXScaleFactor() override;

    void Assign(Integer numerator, Integer denominator);
    void Assign(const TNUXScaleFactor* source) { Assign(source->FNumerator, source->FDenominator); }
    // Composes this factor with another.
    void Change(Integer numerator, Integer denominator);
    // Owned by the caller; no owner, no listeners.
    TNUXScaleFactor* Clone() const;

    // value * numerator / denominator, rounded half away from zero; the value
    // itself at 1/1.
    Integer Apply(Integer value) const
    {
        return FNumerator == FDenominator ? value : MulDiv(value, FNumerator, FDenominator);
    }
    TPoint Apply(const TPoint& value) const { return Scale(value, FNumerator, FDenominator); }
    TSize Apply(const TSize& value) const { return Scale(value, FNumerator, FDenominator); }
    TRect Apply(const TRect& value) const { return Scale(value, FNumerator, FDenominator); }
    Integer Revert(Integer value) const
    {
        return FNumerator == FDenominator ? value : MulDiv(value, FDenominator, FNumerator);
    }
    TPoint Revert(const TPoint& value) const { return Scale(value, FDenominator, FNumerator); }
    TSize Revert(const TSize& value) const { return Scale(value, FDenominator, FNumerator); }
    TRect Revert(const TRect& value) const { return Scale(value, FDenominator, FNumerator); }

    // Unassigned events are ignored; removing takes the first equal one.
    void ListenerAdd(const TNotifyEvent& event);
    void ListenerRemove(const TNotifyEvent& event);

    Integer Numerator() const { return FNumerator; }
    Integer Denominator() const { return FDenominator; }
    TPersistent* Owner() const { return FOwner; }
    // Whether the factor scales at all.
    bool Assigned() const { return FNumerator != FDenominator; }

private:
    TPoint Scale(const TPoint& p, Integer n, Integer d) const
    {
        return n == d ? p : TPoint{MulDiv(p.X, n, d), MulDiv(p.Y, n, d)};
    }
    TSize Scale(const TSize& s, Integer n, Integer d) const
    {
        return n == d ? s : TSize{MulDiv(s.cx, n, d), MulDiv(s.cy, n, d)};
    }
    TRect Scale(const TRect& r, Integer n, Integer d) const
    {
        return n == d ? r
                      : TRect{MulDiv(r.Left, n, d), MulDiv(r.Top, n, d), MulDiv(r.Right, n, d),
                              MulDiv(r.Bottom, n, d)};
    }

    size_t ListenerCount() const { return FListener ? 1 + FMoreListeners.size() : 0; }
    const TNotifyEvent& ListenerAt(size_t index) const
    {
        return index == 0 ? FListener : FMoreListeners[index - 1];
    }

    Integer FDenominator = 1;
    Integer FNumerator = 1;
    TPersistent* FOwner;
    // Most factors have one listener: it is held in place, any later ones
    // follow it in the vector.
    TNotifyEvent FListener;
    std::vector<TNotifyEvent> FMoreListeners;
};

// How controls, menus and forms give their scale factor to others.
struct INUXScaleFactor : virtual IUnknown {
    DECLARE_INTERFACE(INUXScaleFactor, IUnknown, "{F4BFC126-06AD-4895-A002-67DC336C2F6B}")
    virtual TNUXScaleFactor* GetScaleFactor() = 0;
};

// --- Auto-size calculator ------------------------------------------------------

class TNUXAutoSizeItem : public TObject, public TNUXAutoSizeEntry {
    DECLARE_CLASS(TNUXAutoSizeItem, TObject)
};

// Spreads AvailableSize over the items in proportion to their sizes, then by
// single units from the last item, within each item's limits.
class TNUXAutoSizeCalculator : public TNUXObjectList<TNUXAutoSizeItem> {
    DECLARE_CLASS(TNUXAutoSizeCalculator, TNUXObjectList<TNUXAutoSizeItem>)
public:
    TNUXAutoSizeCalculator() : TNUXObjectList(true) {}

    // Size = MinSize = minSize; MaxSize = maxSize (no limit for 0) when the
    // item can resize, else minSize.
    TNUXAutoSizeItem* Add(Integer minSize, Integer maxSize, bool canResize);
    void Calculate();

    Integer AvailableSize() const { return FAvailableSize; }
    void SetAvailableSize(Integer value) { FAvailableSize = value; }

private:
    Integer FAvailableSize = 0;
};

// --- Persistent size and rectangle -------------------------------------------

using TNUXValidateSizeEvent = TEvent<void(TObject* Sender, TSize& AValue)>;
using TNUXValidateRectEvent = TEvent<void(TObject* Sender, TRect& AValue)>;

// A published size; the value starts at 0, the default only decides what is
// stored. Negative sides become 0.
class TNUXSize : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXSize, TNUXUnknownPersistent)
public:
    explicit TNUXSize(const TNotifyEvent& changeEvent = {}) : OnChange(changeEvent) {}
    TNUXSize(const TSize& defaultValue, const TNotifyEvent& changeEvent)
        : OnChange(changeEvent), FDefaultValue(defaultValue)
    {
    }

    // From another TNUXSize; anything else is ignored.
    void Assign(TPersistent* source) override;
    bool IsEmpty() const { return FValue.cx == 0 || FValue.cy == 0; }
    // "width,height".
    UnicodeString ToString() const override;

    const TSize& Value() const { return FValue; }
    // Validated first; a change runs DoChanged.
    void SetValue(const TSize& value);
    Integer Width() const { return FValue.cx; }
    void SetWidth(Integer value) { SetValue({value, FValue.cy}); }
    Integer Height() const { return FValue.cy; }
    void SetHeight(Integer value) { SetValue({FValue.cx, value}); }
    const TSize& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const TSize& value) { FDefaultValue = value; }

    TNotifyEvent OnChange;
    TNUXValidateSizeEvent OnValidate;

protected:
    virtual void DoChanged();
    virtual void DoValidate(TSize& value);

private:
    bool IsWidthStored() const { return FValue.cx != FDefaultValue.cx; }
    bool IsHeightStored() const { return FValue.cy != FDefaultValue.cy; }

    TSize FDefaultValue;
    TSize FValue;
};

// A published rectangle (or margins); the value starts at 0, the default only
// decides what is stored.
class TNUXRect : public TNUXUnknownPersistent {
    DECLARE_CLASS(TNUXRect, TNUXUnknownPersistent)
public:
    explicit TNUXRect(const TNotifyEvent& changeEvent = {}) : OnChange(changeEvent) {}
    TNUXRect(const TRect& defaultValue, const TNotifyEvent& changeEvent)
        : OnChange(changeEvent), FDefaultValue(defaultValue)
    {
    }

    // From another TNUXRect; anything else is ignored.
    void Assign(TPersistent* source) override;
    void ResetToDefaults() { SetValue(FDefaultValue); }
    // "left,top,right,bottom".
    UnicodeString ToString() const override;

    const TRect& Value() const { return FValue; }
    void SetValue(const TRect& value);
    // The common value of the four sides, 0 when they differ; setting sets all.
    Integer All() const;
    void SetAll(Integer value) { SetValue({value, value, value, value}); }
    // Sides by TNUXBorder: 0 left, 1 top, 2 right, 3 bottom.
    Integer Side(Integer index) const;
    void SetSide(Integer index, Integer value);
    Integer Left() const { return FValue.Left; }
    Integer Top() const { return FValue.Top; }
    Integer Right() const { return FValue.Right; }
    Integer Bottom() const { return FValue.Bottom; }
    const TRect& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const TRect& value) { FDefaultValue = value; }

    TNotifyEvent OnChange;
    TNUXValidateRectEvent OnValidate;

protected:
    virtual void DoChanged();
    virtual void DoValidate(TRect& value);

private:
    bool IsSideStored(Integer index) const;

    TRect FDefaultValue;
    TRect FValue;
};

// --- Free routines -------------------------------------------------------------

// Divides both by their common factors (positive values only).
void ReduceFraction(Integer& numerator, Integer& denominator);

constexpr TSize MakeSize(Integer width, Integer height) { return {width, height}; }
constexpr bool SizeEquals(const TSize& a, const TSize& b) { return a == b; }
// The Euclidean distance.
Double PointDistance(const TPoint& a, const TPoint& b);

// RectShrinkByMargins and RectGrowByMargins (platform/rtl/Geometry.h) that
// move only the chosen sides.
TRect RectShrinkByMarginsOn(const TRect& r, const TRect& margins, TNUXBorders borders);
TRect RectGrowByMarginsOn(const TRect& r, const TRect& margins, TNUXBorders borders);
// The chosen sides; the others 0.
TRect RectSelectBorders(const TRect& r, TNUXBorders borders);

TPoint ScalePoint(const TPoint& p, Integer numerator, Integer denominator);
TRect ScaleRect(const TRect& r, Integer numerator, Integer denominator);
TRect ScaleRectXY(const TRect& r, Integer xNumerator, Integer xDenominator, Integer yNumerator,
                  Integer yDenominator);


// The nine zones of a nine-patch drawing of `source` (an image of that size
// with those margins) into `r`. In isCenter mode the client keeps the source
// client's size and the borders share the difference in proportion.
void SplitRectIntoMarginZones(const TRect& r, const TRect& margins, const TRect& source, TNUXStretchMode mode,
                              TNUXMarginZones& zones);
// Zones drawn at their own size: the client when centred, else the corners.
bool IsMarginZoneFixed(TNUXMarginZone zone, TNUXStretchMode mode);
