// The styled hint window, its style and the hint controller.
#include "NUX/UI/NUX.UI.HintWindow.h"

#include <algorithm>

#include "Common/Common.HintPlacement.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/gfx/DrawText.h"
#include "platform/gfx/Paint.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Layered.h"
#include "platform/win/Windows.h"

// The indexes must match those in ColorBorder, ColorContent1, ColorContent2 and ColorText, or a
// property would edit a different colour from the one drawn. The Stored check decides whether a
// colour is written out when the component is streamed.
IMPLEMENT_CLASS(TNUXStyleHint, [](TClassBuilder<TNUXStyleHint>& c) {
    using S = TNUXStyle;
    c.Property(u"ColorBorder", &S::GetColor, &S::SetColor).Index(0).Stored(&S::IsColorStored);
    c.Property(u"ColorContent1", &S::GetColor, &S::SetColor).Index(1).Stored(&S::IsColorStored);
    c.Property(u"ColorContent2", &S::GetColor, &S::SetColor).Index(2).Stored(&S::IsColorStored);
    c.Property(u"ColorText", &S::GetColor, &S::SetColor).Index(3).Stored(&S::IsColorStored);
})
IMPLEMENT_CLASS(TNUXHintWindow, [](TClassBuilder<TNUXHintWindow>& c) { c.Implements<INUXScaleFactor>(); })
IMPLEMENT_CLASS(TNUXHintController)

namespace {

// Shared by measuring and painting, so that text wraps at the same places in both. DT_NOPREFIX
// shows an ampersand as itself instead of underlining the next letter.
constexpr UINT HintTextFlags = DT_WORDBREAK | DT_NOPREFIX;
// Text margins of the window, before scaling.
constexpr Integer HintIndentHorz = 8;
constexpr Integer HintIndentVert = 5;
constexpr Integer HintDeactivatePollInterval = 10;
constexpr Integer NUXHintHidePause = 10000;

// Moves the rectangle so that its top left corner is P and keeps its size: {10, 10, 30, 20} moved
// to (100, 50) gives {100, 50, 120, 60}.
TRect OffsetTo(const TRect& R, const TPoint& P) { return {P.X, P.Y, P.X + R.Width(), P.Y + R.Height()}; }

bool IsWindowShowing(TWinControl* AControl)
{
    // The allocation test comes first, so a control without a window simply counts as not showing.
    return AControl->HandleAllocated() && IsWindowVisible(AControl->WindowHandle());
}

void InitializeHintWindow()
{
    if (Application)
        Application->SetHintHidePause(NUXHintHidePause);
}

} // namespace

const TUnit NUXUIHintWindowUnit = {"NUX.UI.HintWindow", InitializeHintWindow, nullptr};

// --- TNUXHintData ------------------------------------------------------------------

void TNUXHintData::Reset()
{
    AlignHorz = hwhaLeft;
    AlignVert = hwvaOver;
    // Without an application the delay is 0, which the controller later raises to 1 ms.
    DelayBeforeShow = Application ? Application->HintPause() : 0;
    ScreenBounds = {};
    Text.clear();
}

// --- TNUXStyleHint -------------------------------------------------------------------

TNUXStyleHint::TNUXStyleHint(TPersistent* AOwner) : TNUXStyle(AOwner), FRadius(IsWin8OrLater ? 0 : 3) {}

void TNUXStyleHint::InitializeResources()
{
    ColorBorder()->InitailizeDefaults(u"Hint.Colors.Border", false);
    ColorContent1()->InitailizeDefaults(u"Hint.Colors.Background1", false);
    ColorContent2()->InitailizeDefaults(u"Hint.Colors.Background2", false);
    ColorText()->InitailizeDefaults(u"Hint.Colors.Text", false);
}

void TNUXStyleHint::Draw(TCanvas* ACanvas, const TRect& R)
{
    HDC dc = ACanvas->Handle();
    FillRectGradient(dc, R, ColorContent1()->AsColor(), ColorContent2()->AsColor());
    // The same system test sets FRadius to 0 in the constructor, so the square frame goes with a
    // window that has no region.
    if (IsWin8OrLater) {
        FrameRectWithColor(dc, R, ColorBorder()->AsColor());
        return;
    }
    // RoundRect fills its inside with the current brush, so without a clear brush it would paint
    // over the gradient.
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Pen()->SetColor(ColorBorder()->AsColor());
    // Handle is read again on purpose: in the VCL that is what selects the changed pen and brush
    // into the device context.
    RoundRect(ACanvas->Handle(), R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, 6, 6);
    RoundRect(ACanvas->Handle(), R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1, 3, 3);
}

HRGN TNUXStyleHint::CreateRegion(const TRect& R)
{
    if (FRadius <= 0)
        return 0;
    return CreateRoundRectRgn(R.Left + 1, R.Top + 1, R.Right, R.Bottom, FRadius, FRadius);
}

// --- TNUXHintWindow ------------------------------------------------------------------

TNUXHintWindow::TNUXHintWindow(TComponent* AOwner) : TPlacedHintWindow(AOwner), FScaleFactor(New<TNUXScaleFactor>())
{
    // The destructor does not run for an object whose constructor throws, so the scale factor must
    // be freed here.
    try {
        FStyle = New<TNUXStyleHint>(this);
    } catch (...) {
        Free(FScaleFactor);
        throw;
    }
    SetDoubleBuffered(true);
}

TNUXHintWindow::~TNUXHintWindow()
{
    // The style goes first because it was created with this window as its owner, and the window
    // hands out the scale factor through GetScaleFactor.
    FreeAndNil(FStyle);
    FreeAndNil(FScaleFactor);
}

TRect TNUXHintWindow::CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData)
{
    (void)AData;
    Canvas()->Font()->Assign(Font());
    RECT r{0, 0, MaxWidth, 0};
    // DT_CALCRECT draws nothing and only fits the rectangle to the wrapped text. MaxWidth limits
    // the text alone, as the margins are added afterwards.
    DrawText(Canvas()->Handle(), AHint.c_str(), Integer(AHint.size()), &r, HintTextFlags | DT_CALCRECT);
    // At 96 DPI a text of 100 by 13 gives 100 + 16 by 13 + 10 - 4, so 116 by 19. ActivateHint adds
    // the 4 back, and the window becomes 23 high.
    return TRect{0, 0, r.right + 2 * FScaleFactor->Apply(HintIndentHorz),
                 r.bottom + 2 * FScaleFactor->Apply(HintIndentVert) - 4};
}

bool TNUXHintWindow::UpdateDPI(const TPoint& P)
{
    TNUXMonitor* monitor = MonitorGetByPoint(P);
    const Integer dpi = monitor ? monitor->PixelsPerInch() : 96;
    // Read before the factor is reassigned, because ChangeScale needs the old DPI as its divisor.
    // Going from 96 to 144 scales the window and font by 144/96, and a margin of 8 becomes 12.
    const Integer current = ScaleFactorToDPI(FScaleFactor);
    if (dpi <= 0 || dpi == current)
        return false;
    FScaleFactor->Assign(dpi, 96);
    ChangeScale(dpi, current, true);
    FStyle->SetTargetDPI(dpi);
    return true;
}

void TNUXHintWindow::ActivateHint(TRect Rect, const UnicodeString& AHint)
{
    const TPoint origin{Rect.Left, Rect.Top};
    // Rect was measured at the old DPI, so after a change the text is measured again and only the
    // origin is kept.
    if (UpdateDPI(origin))
        Rect = OffsetTo(CalcHintRect(Screen->Width() / 3, AHint, nullptr), origin);
    Rect.Bottom += 4;
    // The monitor's bounds, not its work area: a hint may cover a taskbar.
    const TRect placed = KeepHintInside(Rect, MonitorGetBoundsAt(origin));
    // The same text shown again elsewhere follows the mouse.
    if (AHint == Caption() && IsWindowShowing(this) && BoundsRect() == placed)
        return;
    // Replaced only after the comparison above, which needs the old text, and before Repaint,
    // since Paint draws the caption.
    SetCaption(AHint);
    SetBounds(placed.Left, placed.Top, placed.Width(), placed.Height());
    // Raises the window above others without activating it, so the keyboard focus stays where the
    // user is working.
    SetWindowPos(Handle(), HWND_TOPMOST, placed.Left, placed.Top, placed.Width(), placed.Height(), SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    Repaint();
}

void TNUXHintWindow::ShowFloatHint(const UnicodeString& AHint, const TRect& AScreenRect,
                                   TNUXHintWindowVertAlignment AVertAlignment,
                                   TNUXHintWindowHorzAlignment AHorzAlignment)
{
    // The DPI is settled before measuring, so that the origin is computed from the size at the
    // target monitor's scale.
    UpdateDPI(TPoint{AScreenRect.Left, AScreenRect.Top});
    const TRect r = CalcHintRect(Screen->Width() / 3, AHint, nullptr);
    // The alignments travel as plain integers, horizontal first, although this method takes the
    // vertical one first. Reordering either enum would change the placement.
    const TPoint p = FloatHintOrigin(AScreenRect, {r.Width(), r.Height()}, Integer(AHorzAlignment),
                                     Integer(AVertAlignment));
    ActivateHint(OffsetTo(r, p), AHint);
}

void TNUXHintWindow::ShowFloatHint(const UnicodeString& AHint, const TPoint& P)
{
    UpdateDPI(P);
    ActivateHint(OffsetTo(CalcHintRect(Screen->Width() / 3, AHint, nullptr), P), AHint);
}

void TNUXHintWindow::ShowFloatHint(const UnicodeString& AHint, TControl* AControl,
                                   TNUXHintWindowVertAlignment AVertAlignment,
                                   TNUXHintWindowHorzAlignment AHorzAlignment)
{
    const TRect client = AControl->ClientRect();
    const TPoint topLeft = AControl->ClientToScreen(TPoint{client.Left, client.Top});
    const TPoint bottomRight = AControl->ClientToScreen(TPoint{client.Right, client.Bottom});
    ShowFloatHint(AHint, TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y}, AVertAlignment, AHorzAlignment);
}

void TNUXHintWindow::WMMouseWheel(TMessage& Message)
{
    (void)Message;
    // Only hides the window. A controller that owns it finds it no longer showing at the next poll
    // and then frees it.
    Hide();
}

void TNUXHintWindow::Resize()
{
    TPlacedHintWindow::Resize();
    UpdateRegion();
}

void TNUXHintWindow::UpdateRegion()
{
    // SetWindowRgn takes over the region handle, so it must not be deleted here. A null region
    // restores the plain rectangular window.
    if (HandleAllocated())
        SetWindowRgn(WindowHandle(), FStyle->CreateRegion(ClientRect()), true);
}

void TNUXHintWindow::Paint()
{
    const TRect client = ClientRect();
    FStyle->Draw(Canvas(), client);
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(FStyle->ColorText()->AsColor());
    Canvas()->Brush()->SetStyle(bsClear);
    // At 96 DPI dx is 8 and dy is 4, so the 116 by 23 window from the example above leaves 100 by
    // 15 for a text of 100 by 13.
    const Integer dx = FScaleFactor->Apply(HintIndentHorz), dy = FScaleFactor->Apply(HintIndentVert) - 1;
    RECT r{client.Left + dx, client.Top + dy, client.Right - dx, client.Bottom - dy};
    // Read after the font and brush are set, so that both are selected into the device context
    // before drawing.
    HDC dc = Canvas()->Handle();
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, Caption().c_str(), Integer(Caption().size()), &r, HintTextFlags);
}

// --- TNUXHintController ----------------------------------------------------------------

TNUXHintController::TNUXHintController()
    : FPauseTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXHintController::PauseTimerHandler), 1000, false))
{
}

TNUXHintController::~TNUXHintController()
{
    // Has to precede freeing the pause timer, because Hide still uses it.
    Cancel();
    FreeAndNil(FPauseTimer);
}

void TNUXHintController::Cancel()
{
    Hide();
    FHintOwner = nullptr;
}

void TNUXHintController::Hide()
{
    // Stops a pending show or hide. The owner, point and data stay, so after the hide pause an
    // unchanged Update does not bring the hint back.
    FPauseTimer->SetEnabled(false);
    FreeAndNil(FDeactivateTimer);
    FreeAndNil(FHintWindow);
}

void TNUXHintController::Update(TObject* AHintOwner, const TPoint& AHintPoint, const TNUXHintData& AHintData)
{
    // Compares with the values of the previous call. If CanShowHint refuses, the owner stays null
    // after Cancel, so a repeated call with the same owner tries again, for instance once a menu
    // has closed.
    if (AHintOwner != FHintOwner || AHintData != FHintData || AHintPoint != FHintPoint) {
        Cancel();
        if (CanShowHint(AHintOwner, AHintData)) {
            FHintOwner = AHintOwner;
            FPauseMode = hpmBeforeShow;
            // A timer with interval 0 would not fire, so a delay of 0 becomes 1 ms. Taking the
            // maximum before the cast also keeps a negative delay from turning into a huge
            // unsigned one.
            FPauseTimer->SetInterval(Cardinal(std::max(AHintData.DelayBeforeShow, 1)));
            FPauseTimer->SetEnabled(true);
        }
    }
    // Stored last because the comparison needs the old values, and stored even when no hint can
    // show. PauseTimerHandler takes the text and position from here.
    FHintPoint = AHintPoint;
    FHintData = AHintData;
}

bool TNUXHintController::CanShowHint(TObject* AHintOwner, const TNUXHintData& AHintData)
{
    return AHintOwner && !AHintData.Text.empty() && IsOwnerFormActive() && !IsMenuActive();
}

// Created without an owner component, so the controller alone frees the window, in Hide.
TNUXHintWindow* TNUXHintController::CreateHintWindow() { return New<TNUXHintWindow>(nullptr); }

TCustomForm* TNUXHintController::GetOwnerForm() { return nullptr; }

bool TNUXHintController::IsOwnerFormActive()
{
    // A form embedded in another window counts as active: its host has the focus.
    TCustomForm* form = GetOwnerForm();
    // Without a form there is nothing to follow, so the hint is allowed and the poll does not end
    // it.
    return !form || form->Active() || form->ParentWindow() != 0;
}

void TNUXHintController::PauseTimerHandler(TObject* Sender)
{
    (void)Sender;
    // One timer serves both phases: its first tick shows the hint, and the next one, after the
    // hide pause, removes it.
    if (FPauseMode == hpmBeforeHide) {
        Hide();
        return;
    }
    if (!FHintWindow)
        FHintWindow = CreateHintWindow();
    if (IsEmptyRect(FHintData.ScreenBounds))
        FHintWindow->ShowFloatHint(FHintData.Text, FHintPoint);
    else
        FHintWindow->ShowFloatHint(FHintData.Text, FHintData.ScreenBounds, FHintData.AlignVert, FHintData.AlignHorz);
    if (!FDeactivateTimer)
        FDeactivateTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXHintController::DeactivateTimerHandler),
                                               HintDeactivatePollInterval, true);
    // The timer is left enabled and only gets a new interval, which starts the second phase. A
    // pause of 0 is raised to 1 ms here too.
    FPauseTimer->SetInterval(Cardinal(std::max(Application ? Application->HintHidePause() : NUXHintHidePause, 1)));
    FPauseMode = hpmBeforeHide;
}

void TNUXHintController::DeactivateTimerHandler(TObject* Sender)
{
    (void)Sender;
    // Polled while the hint is up, so it goes away when the form loses activation or the window
    // was hidden by other means, such as the mouse wheel.
    if (!(FHintWindow && IsWindowShowing(FHintWindow) && IsOwnerFormActive()))
        Hide();
}
