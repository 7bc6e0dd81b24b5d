// The layout helpers, the control canvas, the action link, the mouse and the
// program-wide state of the controls (capture, control under the mouse).
#include "platform/vcl/Controls.h"

#include "platform/gfx/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/Cursors.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

// The 3 repeats what the one-argument constructor gives all four sides, so the two have to change
// together.
IMPLEMENT_CLASS(TMargins, [](TClassBuilder<TMargins>& c) {
    c.Property(u"Left", &TMargins::Left, &TMargins::SetLeft).Default(3);
    c.Property(u"Top", &TMargins::Top, &TMargins::SetTop).Default(3);
    c.Property(u"Right", &TMargins::Right, &TMargins::SetRight).Default(3);
    c.Property(u"Bottom", &TMargins::Bottom, &TMargins::SetBottom).Default(3);
})
IMPLEMENT_CLASS(TPadding, [](TClassBuilder<TPadding>& c) {
    c.Property(u"Left").Default(0);
    c.Property(u"Top").Default(0);
    c.Property(u"Right").Default(0);
    c.Property(u"Bottom").Default(0);
})
IMPLEMENT_CLASS(TSizeConstraints, [](TClassBuilder<TSizeConstraints>& c) {
    c.Property(u"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    c.Property(u"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Property(u"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    c.Property(u"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
})
IMPLEMENT_CLASS(TControlCanvas)
IMPLEMENT_CLASS(TControlActionLink)

TMouse Mouse;

// --- Program-wide state ------------------------------------------------------

namespace detail {
TControlsGlobals& ControlsGlobals()
{
    // Built on first use, so code that runs during static initialisation can already call this.
    static TControlsGlobals globals;
    return globals;
}
} // namespace detail

using detail::ControlsGlobals;

void SetControlsApplication(IControlsApplication* app)
{
    ControlsGlobals().App = app;
}

IControlsApplication* ControlsApplication()
{
    return ControlsGlobals().App;
}

TWinControl* detail::ParentFormOf(TControl* control, bool topForm)
{
    // Before an application object is set there is no form to be found, and callers get null just
    // as for a control without a form.
    IControlsApplication* app = ControlsGlobals().App;
    return app ? app->ParentForm(control, topForm) : nullptr;
}

UnicodeString GetShortHint(const UnicodeString& Hint)
{
    // Without a bar find returns npos and substr gives the whole text. "Save|Saves the file" gives
    // "Save".
    return Hint.substr(0, Hint.find(u'|'));
}

UnicodeString GetLongHint(const UnicodeString& Hint)
{
    // Without a bar the one text serves as both the short and the long hint. "Save|" gives an
    // empty long hint.
    const size_t bar = Hint.find(u'|');
    return bar == UnicodeString::npos ? Hint : Hint.substr(bar + 1);
}

TAnchors AnchorAlign(TAlign align)
{
    // An aligned control is anchored to the edge it sits on and to the two edges it stretches
    // between, so an alTop control follows its parent's width but keeps its height. Unaligned
    // controls stay at the top left.
    switch (align) {
    case alTop:
        return {akLeft, akTop, akRight};
    case alBottom:
        return {akLeft, akRight, akBottom};
    case alLeft:
        return {akLeft, akTop, akBottom};
    case alRight:
        return {akRight, akTop, akBottom};
    case alClient:
        return {akLeft, akTop, akRight, akBottom};
    default:
        return {akLeft, akTop};
    }
}

HCURSOR DefaultCursorHandle(TCursor cursor)
{
    // Cursors without a case below end up as the arrow. Only crNone gives a null handle, which
    // shows no cursor at all.
    UINT_PTR id = IDC_ARROW;
    switch (cursor) {
    case crNone:
        return 0;
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
    case crVSplit:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
    case crHSplit:
        id = IDC_SIZEWE;
        break;
    case crUpArrow:
        id = IDC_UPARROW;
        break;
    case crHourGlass:
    case crSQLWait:
        id = IDC_WAIT;
        break;
    case crNo:
    case crNoDrop:
        id = IDC_NO;
        break;
    case crAppStart:
        id = IDC_APPSTARTING;
        break;
    case crHelp:
        id = IDC_HELP;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursor(0, id);
}

TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    TShiftState shift;
    // GetKeyState sets the high bit of its signed result while the key is down, so a negative
    // value means pressed.
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    // Alt is taken from the key message itself, from the flag in the high word of its lParam, and
    // not from the keyboard state.
    if (HIWORD(std::uintptr_t(KeyData)) & KF_ALTDOWN)
        shift.Include(ssAlt);
    return shift;
}

TShiftState KeyboardStateToShiftState()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    // There is no message to read here, so Alt and the mouse buttons are asked from the keyboard
    // state as well.
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0)
        shift.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0)
        shift.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0)
        shift.Include(ssMiddle);
    return shift;
}

TShiftState MouseKeysToShiftState(WPARAM Keys)
{
    TShiftState shift;
    if (Keys & MK_SHIFT)
        shift.Include(ssShift);
    if (Keys & MK_CONTROL)
        shift.Include(ssCtrl);
    if (Keys & MK_LBUTTON)
        shift.Include(ssLeft);
    if (Keys & MK_RBUTTON)
        shift.Include(ssRight);
    if (Keys & MK_MBUTTON)
        shift.Include(ssMiddle);
    // The MK_ flags of a mouse message have no bit for Alt, so it has to be asked for separately.
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    return shift;
}

TWinControl* FindControl(HWND Handle)
{
    auto& map = ControlsGlobals().Windows;
    auto it = map.find(Handle);
    return it == map.end() ? nullptr : it->second;
}

TWinControl* FindVCLWindow(const TPoint& Pos)
{
    // The window hit may be an inner one that has no control, so the search climbs until it meets
    // a window found in the map.
    for (HWND wnd = WindowFromPoint(ToPOINT(Pos)); wnd; wnd = GetParent(wnd))
        if (TWinControl* control = FindControl(wnd))
            return control;
    return nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled)
{
    TWinControl* window = FindVCLWindow(Pos);
    if (!window)
        return nullptr;
    // ControlAtPos looks for a child in the window's client coordinates. If none is there, the
    // window's own control is the target.
    TControl* control = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled);
    return control ? control : window;
}

TControl* GetCaptureControl()
{
    // The system knows captures by window only. A windowless control is recorded in CaptureControl
    // while its parent's window holds the real capture, and the record counts only as long as that
    // is so. An outdated record is therefore ignored.
    TControl* result = FindControl(GetCapture());
    TControl* capture = ControlsGlobals().CaptureControl;
    if (result && capture && capture->Parent() == result)
        return capture;
    return result;
}

void SetCaptureControl(TControl* Control)
{
    auto& g = ControlsGlobals();
    // The old capture and its record go first, so a null Control simply releases the mouse.
    ReleaseCapture();
    g.CaptureControl = nullptr;
    if (!Control)
        return;
    auto* window = dynamic_cast<TWinControl*>(Control);
    if (!window) {
        // A windowless control without a parent has no window to capture with. The earlier capture
        // is gone by then all the same.
        if (!Control->Parent())
            return;
        g.CaptureControl = Control;
        window = Control->Parent();
    }
    SetCapture(window->Handle());
}

namespace detail {
// The control under the mouse follows every mouse move and every leave; the
// control that has the capture alone hears of entering and leaving meanwhile.
void UpdateMouseControl(TControl* target)
{
    auto& g = ControlsGlobals();
    if (g.MouseControl == target)
        return;
    TControl* capture = GetCaptureControl();
    TControl* old = g.MouseControl;
    // Stored before the messages are sent, so that a handler that asks already sees the new
    // control.
    g.MouseControl = target;
    if (old && (!capture || old == capture))
        old->Perform(CM_MOUSELEAVE);
    // The leave handler may itself have changed the control under the mouse. The second look at
    // MouseControl then drops an enter that is out of date.
    if (target && g.MouseControl == target && (!capture || target == capture))
        target->Perform(CM_MOUSEENTER);
}
} // namespace detail

// --- TMouse ------------------------------------------------------------------

TPoint TMouse::CursorPos() const
{
    POINT p;
    GetCursorPos(&p);
    return ToPoint(p);
}

void TMouse::SetCursorPos(const TPoint& Value) const
{
    ::SetCursorPos(Value.X, Value.Y);
}

void TMouse::SetCapture(HWND Value) const
{
    if (Value)
        ::SetCapture(Value);
    else
        ReleaseCapture();
}

Integer TMouse::WheelScrollLines() const
{
    // The 3 stays in place if the system call fails.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // The setting for scrolling a whole page is the largest UINT, which arrives here as -1, so
    // callers must expect a negative count.
    return Integer(lines);
}

// --- TMargins, TSizeConstraints ----------------------------------------------

TMargins::TMargins(TControl* Control) : TMargins(Control, 3) {}

TMargins::TMargins(TControl* Control, Integer Default)
    : FControl(Control), FLeft(Default), FTop(Default), FRight(Default), FBottom(Default)
{
}

void TMargins::Assign(TPersistent* Source)
{
    if (auto* m = dynamic_cast<TMargins*>(Source))
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
    else
        inherited::Assign(Source);
}

void TMargins::SetMargin(Integer& field, Integer value)
{
    // The field comes by reference, so one routine can serve every side, and setting an equal
    // value raises no change event.
    if (field == value)
        return;
    field = value;
    Change();
}

void TMargins::SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
{
    // All four sides are stored before one single Change, so a listener never sees a half-updated
    // set and is not called four times.
    if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom)
        return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    Change();
}

void TMargins::SetControlBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (!FControl)
        return;
    // The bounds passed in include the margins, which are taken off here. With margins of 3, the
    // bounds 0, 0, 100, 50 become 3, 3, 94, 44. A control without a parent, or one that does not
    // align with margins, gets the bounds as they are.
    if (FControl->AlignWithMargins() && FControl->Parent())
        FControl->SetBounds(ALeft + FLeft, ATop + FTop, AWidth - (FLeft + FRight), AHeight - (FTop + FBottom));
    else
        FControl->SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TMargins::ChangeScale(Integer M, Integer D)
{
    // Scales by M / D, so a margin of 3 at 192 / 96 becomes 6. Going through SetBounds gives at
    // most one change event.
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FRight, M, D), MulDiv(FBottom, M, D));
}

void TMargins::Change()
{
    if (OnChange)
        OnChange(this);
}

TPersistent* TMargins::GetOwner() const
{
    return FControl;
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSizeConstraints*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    // Copied straight into the fields, since the setters adjust the opposite limit and would raise
    // an event for each value.
    FMinHeight = s->FMinHeight;
    FMaxHeight = s->FMaxHeight;
    FMinWidth = s->FMinWidth;
    FMaxWidth = s->FMaxWidth;
    Change();
}

void TSizeConstraints::SetMaxHeight(Integer v)
{
    if (v == FMaxHeight)
        return;
    FMaxHeight = v;
    // A maximum of 0 means no limit and leaves the minimum alone. Otherwise the minimum gives way:
    // with a minimum of 100, setting the maximum to 80 lowers the minimum to 80 too.
    if (v > 0 && v < FMinHeight)
        FMinHeight = v;
    Change();
}

void TSizeConstraints::SetMaxWidth(Integer v)
{
    if (v == FMaxWidth)
        return;
    FMaxWidth = v;
    if (v > 0 && v < FMinWidth)
        FMinWidth = v;
    Change();
}

void TSizeConstraints::SetMinHeight(Integer v)
{
    if (v == FMinHeight)
        return;
    FMinHeight = v;
    // The value set last wins here as well: with a maximum of 100, a minimum of 120 raises the
    // maximum to 120. A maximum of 0 is no limit and stays 0.
    if (FMaxHeight > 0 && v > FMaxHeight)
        FMaxHeight = v;
    Change();
}

void TSizeConstraints::SetMinWidth(Integer v)
{
    if (v == FMinWidth)
        return;
    FMinWidth = v;
    if (FMaxWidth > 0 && v > FMaxWidth)
        FMaxWidth = v;
    Change();
}

void TSizeConstraints::ChangeScale(Integer M, Integer D)
{
    // A limit of 0 stays 0 when scaled, so an unlimited side remains unlimited. The change event
    // comes even if no value is different.
    FMinHeight = MulDiv(FMinHeight, M, D);
    FMaxHeight = MulDiv(FMaxHeight, M, D);
    FMinWidth = MulDiv(FMinWidth, M, D);
    FMaxWidth = MulDiv(FMaxWidth, M, D);
    Change();
}

void TSizeConstraints::Change()
{
    if (OnChange)
        OnChange(this);
}

TPersistent* TSizeConstraints::GetOwner() const
{
    return FControl;
}

// --- TControlCanvas ----------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value)
{
    if (FControl == Value)
        return;
    // The context was taken from the old control's window, so it has to be given back while that
    // window handle is still on record.
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::FreeHandle()
{
    if (!FDeviceContext)
        return;
    // The canvas lets go of the context before it is released, so it cannot draw on a handle that
    // is no longer its own. ReleaseDC needs the same window that GetDCEx was given, which is why
    // FWindowHandle is kept beside it.
    SetHandle(0);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = 0;
    FWindowHandle = 0;
}

void TControlCanvas::CreateHandle()
{
    if (!FControl)
        return;
    // The context is fetched once and reused until FreeHandle, so the origin and clip set here
    // reflect the control's bounds at that time.
    if (!FDeviceContext) {
        // A windowless control draws on its parent's window, moved and
        // clipped to its own bounds.
        TPoint offset;
        TControl* control = FControl;
        TWinControl* window = dynamic_cast<TWinControl*>(control);
        // Collects the offset to the nearest control that has a window. Without any parent there
        // is nothing to draw on, hence the exception.
        while (!window) {
            if (!control->Parent())
                throw EInvalidOperation(Format(SParentRequired, {control->Name()}));
            offset.X += control->Left();
            offset.Y += control->Top();
            control = control->Parent();
            window = dynamic_cast<TWinControl*>(control);
        }
        FWindowHandle = window->Handle();
        FDeviceContext = GetDCEx(FWindowHandle, 0, DCX_CACHE | DCX_CLIPSIBLINGS);
        if (control != FControl) {
            // Only a windowless control needs this. The origin is moved first because the clip
            // rectangle is given in the control's own coordinates: at 10, 20 the origin becomes
            // -10, -20.
            SetWindowOrgEx(FDeviceContext, -offset.X, -offset.Y, nullptr);
            IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
        }
    }
    SetHandle(FDeviceContext);
}

// --- TControlActionLink ------------------------------------------------------

void TControlActionLink::AssignClient(TObject* AClient)
{
    // A client that is not a control becomes null, and then all the link tests below answer false
    // and the setters do nothing.
    FClient = dynamic_cast<TControl*>(AClient);
}

bool TControlActionLink::IsCaptionLinked()
{
    // A property counts as linked only while control and action agree, so a control given its own
    // caption is no longer overwritten. A new caption must therefore be passed to SetCaption while
    // the action still holds the old one, or the comparison fails.
    return inherited::IsCaptionLinked() && FClient && FClient->Caption() == CustomAction()->Caption();
}

bool TControlActionLink::IsEnabledLinked()
{
    return inherited::IsEnabledLinked() && FClient && FClient->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHelpContextLinked()
{
    return inherited::IsHelpContextLinked() && FClient &&
           FClient->HelpContext() == CustomAction()->HelpContext();
}

bool TControlActionLink::IsHintLinked()
{
    return inherited::IsHintLinked() && FClient && FClient->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked()
{
    return inherited::IsVisibleLinked() && FClient && FClient->Visible() == CustomAction()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked()
{
    // Unlike the other tests this one compares nothing: the link holds as long as the control has
    // no click handler of its own.
    return inherited::IsOnExecuteLinked() && FClient && !FClient->FOnClick;
}

void TControlActionLink::SetCaption(const UnicodeString& Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value)
{
    // The test and the assignment belong together: a control that was disabled by itself while its
    // action is enabled keeps its own state when the action changes.
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}

void TControlActionLink::SetHelpContext(Integer Value)
{
    if (IsHelpContextLinked())
        FClient->SetHelpContext(Value);
}

void TControlActionLink::SetHint(const UnicodeString& Value)
{
    if (IsHintLinked())
        FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(Value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {}
