// The controls helper, the mouse-tracking list, the wheel settings, the
// options base and the free routines of the base controls.
#include <algorithm>
#include <cstdlib>

#include "Common/Common.Controls.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowTree.h"

// Gives the base controls their shared services: parent and scale-factor handling, hover tracking,
// notifying setters and small conversions. Mouse-move handlers put a control into one global list,
// whose adding hook calls MouseEnter and whose timer calls MouseLeave once the cursor has gone. A
// scale change is bracketed by ScaleChanging and ScaleChanged, which must run in pairs on the same
// state variable. A control given a new parent takes over that parent's scale factor, by rescaling
// or, during loading, by plain assignment.
IMPLEMENT_CLASS(TNUXMouseTracking, [](TClassBuilder<TNUXMouseTracking>& c) { c.Property(u"Interval").Default(50); })
IMPLEMENT_CLASS(TNUXCustomOptionsPersistent)

namespace {

// Created by the first GetMouseTracking call and reset to null by the unit's shutdown, so readers
// must expect null.
TNUXMouseTracking* GMouseTracking = nullptr;

// The current PPI of a control, which only its own class may write.
struct TControlPPIAccess : TControl {
    // Naming the member through the derived struct satisfies protected access, yet the pointer's
    // type stays Integer TControl::*, so it applies to any TControl without a cast.
    static Integer TControl::*Field() { return &TControlPPIAccess::FCurrentPPI; }
};

} // namespace

const TUnit NUXUIBaseControlsUnit{"NUX.UI.BaseControls", nullptr, [] { FreeAndNil(GMouseTracking); }};

// --- TNUXControlsHelper -------------------------------------------------------------

bool TNUXControlsHelper::CanSetParent(TControl* AControl, TWinControl* ANewParent)
{
    // Setting the same parent again is refused, which also spares the scale comparison; while the
    // control is being read it goes through.
    return ANewParent != AControl->Parent() || AControl->ComponentState().Contains(csReading);
}

bool TNUXControlsHelper::GetScaleFactor(TComponent* AOwner, TComPtr<INUXScaleFactor>& AIntf)
{
    // The search starts at AOwner itself and climbs the owner chain, not the parent chain; the
    // nearest supporter wins and a null owner gives False.
    for (TComponent* c = AOwner; c; c = c->Owner())
        if (Supports(static_cast<TObject*>(c), AIntf))
            return true;
    return false;
}

bool TNUXControlsHelper::IsChildOrSelf(TControl* AParent, TControl* AControl)
{
    for (; AControl; AControl = AControl->Parent())
        if (AControl == AParent)
            return true;
    return false;
}

bool TNUXControlsHelper::ProcessMessage(TWinControl* ACaller, TMessage& Message)
{
    return SetControlCursor(ACaller, Message, &QueryControlCursor<INUXCursorProvider>);
}

void TNUXControlsHelper::ScaleChanging(TWinControl* AControl, bool& AState)
{
    if (AControl->Parent() && AControl->Parent()->HandleAllocated())
        AControl->HandleNeeded();
    // Held until EnableAlign in ScaleChanged; without that call the control would stop aligning
    // its children.
    AControl->DisableAlign();
    // Must be read before AutoSize is switched off, or ScaleChanged would restore False.
    AState = AControl->AutoSize();
    AControl->SetAutoSize(false);
    for (Integer i = 0; i < AControl->ControlCount(); ++i)
        AControl->Controls(i)->SetAnchorMove(true);
}

void TNUXControlsHelper::ScaleChanged(TWinControl* AControl, bool& AState)
{
    for (Integer i = 0; i < AControl->ControlCount(); ++i) {
        TControl* child = AControl->Controls(i);
        // Cleared first, because in the VCL UpdateAnchorRules does nothing while the flag is set;
        // the rules are then taken from the scaled bounds.
        child->SetAnchorMove(false);
        child->UpdateAnchorRules();
    }
    AControl->SetAutoSize(AState);
    AControl->EnableAlign();
}

void TNUXControlsHelper::UpdateScaleFactorOnParentChange(TControl* AControl)
{
    TComPtr<INUXScaleFactor> own, parent;
    if (!AControl->Parent() || !Supports(static_cast<TObject*>(AControl), own) ||
        !Supports(static_cast<TObject*>(AControl->Parent()), parent))
        return;
    TNUXScaleFactor* ownFactor = own->GetScaleFactor();
    const TNUXScaleFactor* parentFactor = parent->GetScaleFactor();
    // Cross-multiplication compares the fractions without rounding: 3/2 and 6/4 match, as 3 * 4 =
    // 2 * 6. Int64 keeps the products from overflowing.
    if (Int64(parentFactor->Numerator()) * ownFactor->Denominator() ==
        Int64(parentFactor->Denominator()) * ownFactor->Numerator())
        return;
    const Integer dpi = ScaleFactorToDPI(parentFactor);
    if (AControl->ComponentState().Contains(csLoading)) {
        // What is being read is still in the parent's units: no rescale.
        AControl->*TControlPPIAccess::Field() = dpi;
        ownFactor->Assign(parentFactor);
    } else {
        AControl->ScaleForPPI(dpi);
    }
}

// --- Mouse tracking -----------------------------------------------------------------------

TNUXMouseTracking::TNUXMouseTracking()
{
    // Has to agree with the default declared for the Interval property, since that declaration
    // does not set the value.
    SetInterval(50);
}

void TNUXMouseTracking::RemoveOwner(TObject* AOwnerObject)
{
    TComPtr<INUXMouseTracking> tracking;
    if (Supports(AOwnerObject, tracking))
        Remove(tracking.Get());
}

void TNUXMouseTracking::DoAdding(INUXMouseTracking* const& AItem)
{
    AItem->MouseEnter();
}

void TNUXMouseTracking::TimerObject(INUXMouseTracking* const& AItem)
{
    if (AItem->IsMouseAtControl())
        return;
    // AItem is a reference that may point into the list, so the pointer is copied before Remove.
    // The item is off the list before its leave handler runs.
    INUXMouseTracking* item = AItem;
    Remove(item);
    item->MouseLeave();
}

TNUXMouseTracking* GetMouseTracking()
{
    if (!GMouseTracking)
        GMouseTracking = New<TNUXMouseTracking>();
    return GMouseTracking;
}

namespace detail {
// For teardown code: unlike GetMouseTracking it does not create the list, so the result may be
// null.
TNUXMouseTracking* MouseTrackingIfExists()
{
    return GMouseTracking;
}
} // namespace detail

// --- Wheel and options ----------------------------------------------------------------------

Integer TNUXMouseWheel::GetScrollLines(TShiftState AState)
{
    // Ctrl wins when Alt is down too. A chosen count of zero or less falls back to the system's
    // wheel setting.
    const Integer lines = AState.Contains(ssCtrl) ? ScrollLinesCtrl
                          : AState.Contains(ssAlt) ? ScrollLinesAlt
                                                   : ScrollLines;
    return lines > 0 ? lines : Mouse.WheelScrollLines();
}

void TNUXCustomOptionsPersistent::SetBooleanFieldValue(bool& AField, bool AValue, TNUXPersistentChanges AChanges)
{
    if (AField == AValue)
        return;
    // Stored before Changed, so that listeners already read the new value.
    AField = AValue;
    Changed(AChanges);
}

void TNUXCustomOptionsPersistent::SetIntegerFieldValue(Integer& AField, Integer AValue,
                                                       TNUXPersistentChanges AChanges)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Changed(AChanges);
}

// --- Free routines --------------------------------------------------------------------------

WPARAM ShiftStateToMouseKeys(TShiftState AShift)
{
    // Alt has no MK_ bit and is dropped. Shift with the left button gives 4 | 1 = 5.
    WPARAM keys = 0;
    if (AShift.Contains(ssShift))
        keys |= MK_SHIFT;
    if (AShift.Contains(ssCtrl))
        keys |= MK_CONTROL;
    if (AShift.Contains(ssLeft))
        keys |= MK_LBUTTON;
    if (AShift.Contains(ssRight))
        keys |= MK_RBUTTON;
    if (AShift.Contains(ssMiddle))
        keys |= MK_MBUTTON;
    return keys;
}

void RectToMargins(const TRect& r, TMargins* margins) { margins->SetBounds(r.Left, r.Top, r.Right, r.Bottom); }

// The offset to add to the view position. In a view of 20..100, an item at 10..30 gives -10 and
// one at 90..130 gives min(30, 70) = 30. One at 40..200 is too tall, so min(100, 20) = 20 brings
// its top to the view's top.
Integer CalcMakeVisibleDelta(Integer ATop, Integer ABottom, Integer AViewTop, Integer AViewBottom)
{
    if (ATop < AViewTop)
        return ATop - AViewTop;
    if (ABottom <= AViewBottom)
        return 0;
    return std::min(ABottom - AViewBottom, ATop - AViewTop);
}

bool CheckStartDragImpl(Integer DX, Integer DY)
{
    // The longer axis counts, not the distance: with a threshold of 5 a move of (3, 4) is no drag
    // yet, (5, 0) is.
    return std::max(std::abs(DX), std::abs(DY)) >= Mouse.DragThreshold();
}

bool CheckStartDrag(const TPoint& P1, const TPoint& P2)
{
    return CheckStartDragImpl(P2.X - P1.X, P2.Y - P1.Y);
}

Integer GetPointDPI(const TPoint& P)
{
    // Before Windows 8, without a Screen, or when no monitor is found, the system DPI is the
    // answer.
    if (IsWin8OrLater && Screen)
        if (TMonitor* monitor = Screen->MonitorFromPoint(P))
            return monitor->PixelsPerInch();
    return Integer(GetDpiForSystem());
}

Integer GetFormDPI(TCustomForm* AForm)
{
    WINDOWPLACEMENT placement;
    if (AForm->HandleAllocated() && GetWindowPlacement(AForm->WindowHandle(), &placement)) {
        const RECT& r = placement.rcNormalPosition;
        return GetPointDPI({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    const TRect client = AForm->ClientRect();
    return GetPointDPI(AForm->ClientToScreen({client.Width() / 2, client.Height() / 2}));
}

Integer CalcWidthWithIndent(const TRect& R, const TNUXScaleFactor* AScaleFactor)
{
    const Integer width = R.Width();
    // An empty width stays as it is and gets no indent; 100 at a factor of 2 becomes 110.
    return width > 0 ? width + AScaleFactor->Apply(5) : width;
}

bool ShiftStateEquals(TShiftState AModifiers, TShiftState AShift)
{
    // Mouse buttons in AShift are masked out, but the modifiers must match exactly: Ctrl with the
    // left button equals {ssCtrl}, Ctrl with Shift does not.
    return (AShift & TShiftState{ssShift, ssAlt, ssCtrl}) == AModifiers;
}

bool IsDropDownKey(Word Key, TShiftState Shift)
{
    return IsDropDownShortcut(Key, Shift);
}

bool CallCustomDrawEvent(TObject* Sender, TCanvas* ACanvas, const TRect& R, const TNUXCustomDrawEvent& AEvent)
{
    // Stays False without a handler or when the handler leaves it alone, which tells the caller to
    // draw by itself.
    bool handled = false;
    if (AEvent)
        AEvent(Sender, ACanvas, R, handled);
    return handled;
}

TControl* CreateControl(TClass AClass, TWinControl* AParent, const TRect& R, TAnchors AAnchors, TAlign AAlign)
{
    TControl* control = CreateChildControl(AClass, AParent, R);
    control->SetAnchors(AAnchors);
    control->SetAlign(AAlign);
    return control;
}
