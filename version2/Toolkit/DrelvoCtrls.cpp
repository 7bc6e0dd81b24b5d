/*
 * Gives windowless skinned controls their theme, hot state and button behaviour in three layers.
 * The lowest owns a theme source and turns theme and text changes into repaints. The middle one
 * keeps a bit mask of state flags: mouse moves register the control with the mouse tracker, and
 * the enter and leave calls set and clear the hot bit. The button adds the pressed bit; a changed
 * mask ends in StateChanged, which invalidates the button's rectangle on the parent window so that
 * the next Paint uses the new state.
 */
#include "version2/Toolkit/DrelvoCtrls.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Painting.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoCustom, [](TClassBuilder<TDrelvoCustom>& c) {
    c.Implements<IDrelvoSkinDataListener>();
    c.Implements<IDrelvoHintProvider>();
})
IMPLEMENT_CLASS(TDrelvoCustomControl, [](TClassBuilder<TDrelvoCustomControl>& c) {
    c.Implements<IDrelvoMouseTracking>();
})
IMPLEMENT_CLASS(TDrelvoCustomButton, [](TClassBuilder<TDrelvoCustomButton>& c) {
    // Published so that a language switch reaches them; an action's control
    // takes its texts from the action.
    c.Property(u"Action");
    c.Property(u"Caption");
    c.Property(u"HideCaption", &TDrelvoCustomButton::HideCaption, &TDrelvoCustomButton::SetHideCaption)
        .Default(false);
})

namespace {

constexpr UINT ButtonCaptionFormat = 0x8825; // single line, centred, end ellipsis, no prefix

} // namespace

// --- Base -------------------------------------------------------------------------

TDrelvoCustom::TDrelvoCustom(TComponent* AOwner) : TGraphicControl(AOwner), FSkinSource(new TDrelvoSource(this))
{
    // With mouse capture the release after a press reaches the control even when the mouse has
    // moved off it; without it a pressed look could stay.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
}

TDrelvoCustom::~TDrelvoCustom() { delete FSkinSource; }

// IsTransparent is virtual, so UpdateOpaque waits until construction is over; called from the
// constructor it would reach this class's version instead of a descendant's.
void TDrelvoCustom::AfterConstruction()
{
    TGraphicControl::AfterConstruction();
    UpdateOpaque();
}

void TDrelvoCustom::SetSkinSource(TDrelvoSource* ASource)
{
    FSkinSource->Assign(ASource);
    Invalidate();
}

void TDrelvoCustom::UpdateOpaque()
{
    const bool opaque = !IsTransparent();
    SetControlOpaque(this, opaque);
    const bool parentOpaque = Parent() && Parent()->ControlStyle().Contains(csOpaque);
    InvalidateControl(Visible(), opaque && parentOpaque);
}

void TDrelvoCustom::SkinChanged()
{
    // Size rules of the new theme apply.
    SetBounds(Left(), Top(), Width(), Height());
    UpdateOpaque();
}

void TDrelvoCustom::Notification(TComponent* AComponent, TOperation AOperation)
{
    TGraphicControl::Notification(AComponent, AOperation);
    FSkinSource->Notification(AComponent, AOperation);
}

void TDrelvoCustom::CMTextChanged(TMessage& Message)
{
    TGraphicControl::CMTextChanged(Message);
    Invalidate();
}

// The inherited handler runs first. A plain THintWindow is then swapped for TMyHintWindow, a
// descendant of TMyHintWindow stays, and another class returns with the inherited hint untouched.
void TDrelvoCustom::CMHintShow(TMessage& Message)
{
    TGraphicControl::CMHintShow(Message);
    TClass windowClass = Application->HintWindowClass();
    if (windowClass != THintWindow::StaticClass() && !windowClass->InheritsFrom(TMyHintWindow::StaticClass()))
        return;
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (windowClass == THintWindow::StaticClass())
        info->HintWindowClass = TMyHintWindow::StaticClass();
    info->HintData = info;
    GetHintText(info->HintStr);
}

// --- Hot state ----------------------------------------------------------------------

TDrelvoCustomControl::~TDrelvoCustomControl() { ControlRemoved(this); }

// From 1 (hot), setting dcsPressed gives 3, and clearing dcsHot then gives 2. An unchanged mask
// returns early, so repeated mouse messages cause no repaint.
void TDrelvoCustomControl::SetStateFlag(Integer AFlag, bool AValue)
{
    const Integer state = AValue ? FState | AFlag : FState & ~AFlag;
    if (state == FState)
        return;
    FState = state;
    StateChanged();
}

bool TDrelvoCustomControl::IsMouseAtControl()
{
    if (!Parent())
        return false;
    const TPoint p = ScreenToClient(GetMousePos());
    const TRect client = ClientRect();
    return p.X >= client.Left && p.Y >= client.Top && p.X < client.Right && p.Y < client.Bottom;
}

void TDrelvoCustomControl::TrackedMouseLeave()
{
    SetStateFlag(dcsHot, false);
    if (OnLeave)
        OnLeave(this);
}

// Moves keep adding the control until TrackedMouseEnter has set dcsHot; after that the tracker is
// left alone.
void TDrelvoCustomControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustom::MouseMove(Shift, X, Y);
    if (!HasState(dcsHot))
        GetMouseTracker()->Add(this);
}

// --- Button -------------------------------------------------------------------------

TDrelvoCustomButton::TDrelvoCustomButton(TComponent* AOwner) : TDrelvoCustomControl(AOwner)
{
    TControlStyle style = ControlStyle();
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    SetBounds(Left(), Top(), 121, 25);
}

// The order of the tests is the precedence: with hot and pressed both set (3) the result is
// mbsPressed, and a disabled button ignores both.
TMyButtonState TDrelvoCustomButton::GetState()
{
    if (!Enabled())
        return mbsDisabled;
    if (HasState(dcsPressed))
        return mbsPressed;
    return HasState(dcsHot) ? mbsHot : mbsNormal;
}

void TDrelvoCustomButton::GetHintText(UnicodeString& AText)
{
    AText = Hint();
    if (auto* action = dynamic_cast<TCustomAction*>(Action()))
        AText += u" [" + ShortCutToText(action->ShortCut()) + u"]";
}

void TDrelvoCustomButton::DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText)
{
    SkinSource()->PrepareCanvas(ACanvas, Font(), GetState(), GetTextElement());
    WideDrawText(ACanvas->Handle(), AText, ARect, ButtonCaptionFormat);
}

void TDrelvoCustomButton::Paint()
{
    TCanvas* canvas = Canvas();
    DrawBackground(canvas, GetState());
    DrawGlyph(canvas);
    if (!Caption().empty() && !HideCaption()) {
        TRect r;
        GetTextRect(r);
        DrawText(canvas, r, Caption());
    }
}

void TDrelvoCustomButton::StateChanged()
{
    TRect r;
    GetInvalidateRect(r);
    if (!Parent() || !Parent()->HandleAllocated())
        return;
    // A windowless control has no window to invalidate, so its rectangle is moved into the
    // parent's coordinates: at 10, 20 a 121 x 25 client area becomes 10, 20, 131, 45. The
    // background is erased only when the button is not opaque.
    const RECT onParent = ToRECT(RectOffset(r, Left(), Top()));
    InvalidateRect(Parent()->Handle(), &onParent, !ControlStyle().Contains(csOpaque));
}

void TDrelvoCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomControl::MouseDown(Button, Shift, X, Y);
    // A press of another mouse button clears the flag, even while the left one is held.
    SetStateFlag(dcsPressed, Button == mbLeft);
}

void TDrelvoCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomControl::MouseUp(Button, Shift, X, Y);
    SetStateFlag(dcsPressed, false);
}

void TDrelvoCustomButton::CMHintShow(TMessage& Message)
{
    if (HasState(dcsPressed)) {
        // A nonzero result tells the class library not to show the hint.
        Message.Result = 1;
        return;
    }
    TDrelvoCustomControl::CMHintShow(Message);
}

} // namespace v2
