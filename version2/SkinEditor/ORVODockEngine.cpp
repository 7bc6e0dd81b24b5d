/*
 * Each form's DockSettings hold its side, monitor and slide state, and the functions here turn
 * these into bounds and an animated show or hide. The manager's timer looks for a hidden docked
 * form under the pointer every 100 ms and makes it the hot form, which then slides in at once or
 * gets the arrow. A click on the arrow, or a drag resting on it, ends in the hot form's
 * RevealFromEdge. SetDockedFormVisible tells the listed forms of a change through DockForms, which
 * exists between the unit's start and stop routines.
 */
#include "version2/SkinEditor/ORVODockEngine.h"

#include <algorithm>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowAnimation.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

IMPLEMENT_CLASS(TORVODockableForm)
IMPLEMENT_CLASS(TORVODockFloatArrow)
IMPLEMENT_CLASS(TORVODockFormsManager)

namespace {

constexpr UINT_PTR PollTimerId = 10;
constexpr UINT PollInterval = 100;
constexpr UINT PulseInterval = 100;
// In pixels. Placement and the hot zone follow this value, but the shapes in PaintWindow have
// fixed coordinates and must be redrawn by hand if it changes.
constexpr Integer ArrowSize = 26;
constexpr Integer EdgeZone = 3;
constexpr Cardinal HoverRevealMs = 2000;
constexpr DWORD SlideTime = 400;

Cardinal TickCount() { return Cardinal(TimerClock()); }

TRect MonitorWorkArea(Integer AIndex) { return Screen->Monitors(AIndex)->WorkareaRect(); }

// Takes the monitor the form's window is on, else the first one; 640 is used when there is no
// monitor at all.
Integer HalfMonitorWidth(TORVODockableForm* AForm)
{
    TMonitor* monitor = AForm->HandleAllocated() ? Screen->MonitorFromWindow(AForm->Handle(), mdNull) : nullptr;
    if (!monitor && Screen->MonitorCount() > 0)
        monitor = Screen->Monitors(0);
    return monitor ? monitor->Width() / 2 : 640;
}

// Clears FirstShow in any case; true when the form is shown for the first time at its edge.
bool TakeFirstShow(TORVODockSettings& ASettings, bool AShow)
{
    // Must be read before the flag is cleared below. The first call uses the flag up even when it
    // hides the form or the form is not docked.
    const bool due = AShow && ASettings.FirstShow && IsDockedAtEdge(ASettings);
    ASettings.FirstShow = false;
    return due;
}

// The window exists and has laid itself out once before it slides in.
void RealizeOffscreen(TORVODockableForm* AForm, bool AShow)
{
    if (!TakeFirstShow(AForm->DockSettings, AShow))
        return;
    const TRect bounds = AForm->BoundsRect();
    // Two desktop widths to the right lies beyond the screens: with a desktop 1920 wide, a form at
    // 0 to 300 goes to 3840 to 4140. SetVisible is called directly here, so that this round trip
    // neither slides nor notifies other forms.
    AForm->SetBoundsRect(Rect(bounds.Left + 2 * Screen->DesktopWidth(), bounds.Top,
                              bounds.Right + 2 * Screen->DesktopWidth(), bounds.Bottom));
    AForm->SetVisible(true);
    AForm->SetVisible(false);
    AForm->SetBoundsRect(bounds);
}

// The window moves away from its edge when shown and towards it when hidden: side 1 comes in left
// to right and leaves right to left, side 2 the reverse. AnimateWindow returns only when the slide
// is over, so the caller waits about 400 ms.
void ShowDockedWindow(HWND AWindow, bool AShow, Byte ASide)
{
    if (AShow)
        SetForegroundWindow(AWindow);
    DWORD flags = AW_SLIDE;
    if (AShow)
        flags |= AW_ACTIVATE | (ASide == 1 ? AW_HOR_POSITIVE : AW_HOR_NEGATIVE);
    else
        flags |= AW_HIDE | (ASide == 1 ? AW_HOR_NEGATIVE : AW_HOR_POSITIVE);
    AnimateWindow(AWindow, SlideTime, flags);
}

void BeginDockedShow(TORVODockableForm* AForm, bool AShow)
{
    TORVODockSettings& settings = AForm->DockSettings;
    if (!IsDockedAtEdge(settings))
        return;
    // Stays set through the slide and the later change of Visible; EndDockedShow clears it.
    settings.Sliding = true;
    PlaceDocked(settings);
    AForm->Perform(CM_SHOWINGCHANGED, WPARAM(AShow));
    ShowDockedWindow(AForm->Handle(), AShow, settings.Side);
}

void EndDockedShow(TORVODockableForm* AForm, bool AShow)
{
    TORVODockSettings& settings = AForm->DockSettings;
    settings.Sliding = false;
    if (AShow && IsDockedAtEdge(settings)) {
        SetForegroundWindow(AForm->Handle());
        SetFocus(AForm->Handle());
    }
}

} // namespace

bool IsDockedAtEdge(const TORVODockSettings& ASettings)
{
    return ASettings.Enabled && (ASettings.Side == 1 || ASettings.Side == 2);
}

// The correction is written back: index 2 with two monitors becomes 0 and stays 0 if the monitor
// returns.
Integer DockMonitorIndex(TORVODockSettings& ASettings)
{
    if (ASettings.MonitorIndex < 0 || ASettings.MonitorIndex >= Screen->MonitorCount())
        ASettings.MonitorIndex = 0;
    return ASettings.MonitorIndex;
}

Integer DockWidth(TORVODockableForm* AForm)
{
    const Integer wanted = std::max({200, Integer(AForm->Constraints()->MinWidth()), AForm->Width()});
    // The half-monitor cap is applied last, so it beats even the form's minimum width. On a
    // monitor 1920 wide, a form of 150 with no minimum gets 200, and one of 1200 gets 960.
    return std::min(wanted, HalfMonitorWidth(AForm));
}

TRect DockRect(Integer AMonitorIndex, Byte ASide, Integer AWidth)
{
    TRect r = MonitorWorkArea(AMonitorIndex);
    if (ASide == 1)
        r.Right = r.Left + AWidth;
    else if (ASide == 2)
        r.Left = r.Right - AWidth;
    // With a side other than 1 or 2 the whole work area is returned.
    return r;
}

void PlaceDocked(TORVODockSettings& ASettings)
{
    ASettings.Form->SetBoundsRect(DockRect(DockMonitorIndex(ASettings), ASettings.Side, DockWidth(ASettings.Form)));
}

// The window is animated first and Visible changes after it, so listed forms are notified once the
// new state holds. An undocked form skips the slide and just changes Visible. EndDockedShow also
// runs when a step in the try block throws, or Sliding would stay set.
void SetDockedFormVisible(TORVODockableForm* AForm, bool AShow)
{
    if (AForm->Visible() == AShow)
        return;
    RealizeOffscreen(AForm, AShow);
    BeginDockedShow(AForm, AShow);
    try {
        AForm->SetVisible(AShow);
        if (DockForms)
            DockForms->BroadcastToForms(DockMsgNotify, DockNotifyVisibility, true, LPARAM(AForm));
    } catch (...) {
        EndDockedShow(AForm, AShow);
        throw;
    }
    EndDockedShow(AForm, AShow);
}

// --- The arrow -------------------------------------------------------------------

TORVODockFloatArrow::TORVODockFloatArrow(TComponent* AOwner)
    : TForm(AOwner, 0), FDropTarget(New<TORVODropTarget>(nullptr))
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetCursor(crHandPoint);
    SetDoubleBuffered(true);
    SetBounds(0, 0, ArrowSize, ArrowSize);
    FDropTarget->OnEnter = TORVODropTargetEvent(this, &TORVODockFloatArrow::TargetEnter);
    FDropTarget->OnLeave = TNotifyEvent(this, &TORVODockFloatArrow::TargetLeave);
    FDropTarget->OnDrop = TORVODropTargetEvent(this, &TORVODockFloatArrow::TargetDrop);
    FDropTarget->SetTarget(this);
}

TORVODockFloatArrow::~TORVODockFloatArrow()
{
    SetPulsing(false);
    // Detached while the arrow still exists, then freed, as the constructor made the drop target
    // without an owner.
    FDropTarget->SetTarget(nullptr);
    Free(FDropTarget);
}

void TORVODockFloatArrow::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // These assignments replace what the base class chose, so they must follow its call.
    // WS_EX_NOACTIVATE keeps a click on the arrow from taking activation from the window in use.
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = GetDesktopWindow();
}

void TORVODockFloatArrow::ShowForForm(TORVODockableForm* AForm)
{
    FForm = AForm;
    if (!AForm) {
        // The arrow is shown with ShowWindow, which leaves the Visible property alone, so
        // SetVisible(false) by itself might change nothing.
        if (HandleAllocated())
            ShowWindow(Handle(), SW_HIDE);
        SetVisible(false);
        SetPulsing(false);
        return;
    }
    TORVODockSettings& settings = AForm->DockSettings;
    const TRect work = MonitorWorkArea(DockMonitorIndex(settings));
    POINT p{-1, -1};
    GetCursorPos(&p);
    const bool right = settings.Side == 2;
    Integer x = right ? work.Right - ArrowSize : work.Left;
    Integer y = p.y + 32;
    // Too low for the spot 32 below the pointer, the arrow goes above it. With the work area
    // ending at 1040 and the pointer at 1000, 1032 + 26 passes the end, so the top is 994 - 26 =
    // 968. The min keeps the arrow inside when the pointer is below the work area.
    if (y + ArrowSize > work.Bottom)
        y = std::min(work.Bottom, Integer(p.y) - 6) - ArrowSize;
    FPointsLeft = right;
    SetBounds(x, y, ArrowSize, ArrowSize);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetPulsing(true);
}

void TORVODockFloatArrow::SetPulsing(bool AOn)
{
    if (!HandleAllocated() || FPulsing == AOn)
        return;
    FPulsing = AOn;
    // The window handle doubles as the timer id, and WndProc compares against the same value;
    // change them together.
    KillTimer(Handle(), UINT_PTR(Handle()));
    if (AOn)
        SetTimer(Handle(), UINT_PTR(Handle()), PulseInterval, nullptr);
}

void TORVODockFloatArrow::TimerTick()
{
    // A pulse every 600 ms: 25 darker each step, back to 140 below zero.
    const Integer v = std::min(140, (Integer(GetRValue(FColour)) - 25) & 0xFF);
    // From 15 the subtraction gives -10, which masks to 246 and is capped at 140; the next steps
    // are 115, 90, 65, 40 and 15.
    FColour = TColor(RGB(v, v, v));
    // FHover is set only by the drop target, so this is the reveal for a drag held over the arrow.
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x700 is
    // 2048 ms. The test repeats on each tick while the form stays hidden.
    if (FForm && !FForm->Visible() && FHover && TickCount() - FHoverStart >= HoverRevealMs)
        Click();
    Invalidate();
}

void TORVODockFloatArrow::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && HandleAllocated() && Message.WParam == WPARAM(Handle())) {
        TimerTick();
        return;
    }
    // Answering 1 tells Windows that the background is dealt with, which avoids a flash before
    // each pulse is painted.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TForm::WndProc(Message);
}

void TORVODockFloatArrow::WMPaint(TMessage& Message)
{
    // The arrow has no controls: without this the window would only be erased.
    const TControlState before = ControlState();
    TControlState painting = before;
    SetControlState(painting.Include(csCustomPaint));
    try {
        TForm::WMPaint(Message);
    } catch (...) {
        SetControlState(before);
        throw;
    }
    SetControlState(before);
}

void TORVODockFloatArrow::PaintWindow(HDC DC)
{
    TCanvas canvas;
    canvas.SetHandle(DC);
    const TRect client = ClientRect();
    const TRect frame = Rect(client.Left, client.Top, client.Right, client.Bottom - 1);
    FrameRectSolid(DC, frame, TColor(0x808080));
    FillGradientV(&canvas, Rect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1), TColor(0xFFFFFF),
                  TColor(0xDBDBDB));
    canvas.Brush()->SetColor(FColour);
    auto fill = [&](Integer l, Integer t, Integer r, Integer b) { canvas.FillRect(Rect(l, t, r, b)); };
    // A tick mark while something is dragged over the arrow: a short stroke down to the right,
    // then a longer one up.
    if (FHover) {
        for (Integer i = 0; i <= 4; ++i)
            fill(6 + i, 12 + i, 9 + i, 15 + i);
        for (Integer j = 0; j <= 7; ++j)
            fill(11 + j, 15 - j, 14 + j, 18 - j);
    } else if (!FPointsLeft) {
        fill(6, 10, 15, 16);
        // The head is built from columns one pixel wide, each two pixels shorter than the last: 14
        // high at x 15, 2 high at x 21, and nothing at x 22.
        for (Integer i = 0; i <= 7; ++i)
            fill(15 + i, 6 + i, 16 + i, 20 - i);
    } else {
        for (Integer i = 0; i <= 5; ++i)
            fill(6 + i, 12 - i, 7 + i, 14 + i);
        fill(12, 10, 21, 16);
    }
    // The DC belongs to the caller, so the canvas lets go of it before it is destroyed.
    canvas.SetHandle(0);
}

void TORVODockFloatArrow::TargetEnter(TObject*, TShiftState, const TPoint&, Integer&)
{
    FHover = true;
    FHoverStart = TickCount();
    Invalidate();
}

void TORVODockFloatArrow::TargetLeave(TObject*)
{
    FHover = false;
    Invalidate();
}

void TORVODockFloatArrow::TargetDrop(TObject*, TShiftState, const TPoint&, Integer&)
{
    // Ends the hover, so the timed reveal cannot fire after the drop.
    FHover = false;
    Invalidate();
    if (OnDrop)
        OnDrop(FDropTarget);
}

// --- The manager -----------------------------------------------------------------

TORVODockFormsManager::TORVODockFormsManager()
{
    FUtilWindow = AllocateHWnd([this](TMessage& Message) { PollCursor(Message); });
    FArrow = New<TORVODockFloatArrow>(nullptr);
    FArrow->SetOnClick(TNotifyEvent(this, &TORVODockFormsManager::ArrowClick));
    Application->HookMainWindow(TApplication::TWindowHook(this, &TORVODockFormsManager::AppWindowHook));
    // Polling starts last because a tick may use both the utility window and the arrow; the
    // destructor stops it first for the same reason.
    SetPolling(true);
}

TORVODockFormsManager::~TORVODockFormsManager()
{
    SetPolling(false);
    Application->UnhookMainWindow(TApplication::TWindowHook(this, &TORVODockFormsManager::AppWindowHook));
    DeallocateHWnd(FUtilWindow);
    Free(FArrow);
}

void TORVODockFormsManager::Remove(TORVODockableForm* AForm)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
    // Drops the manager's pointer and, through ShowForForm, the arrow's, so neither refers to the
    // form once it is freed.
    if (FHotForm == AForm)
        SetHotForm(nullptr);
}

void TORVODockFormsManager::SetPolling(bool AOn)
{
    if (FPolling == AOn)
        return;
    FPolling = AOn;
    if (AOn)
        SetTimer(FUtilWindow, PollTimerId, PollInterval, nullptr);
    else
        KillTimer(FUtilWindow, PollTimerId);
}

void TORVODockFormsManager::PollCursor(TMessage& Message)
{
    if (Message.Msg == WM_TIMER) {
        POINT p;
        if (!GetCursorPos(&p))
            p = {-1, -1};
        SetHotForm(FormAtPoint(Point(p.x, p.y)));
    }
    Message.Result = DefWindowProc(FUtilWindow, Message.Msg, Message.WParam, Message.LParam);
}

TORVODockableForm* TORVODockFormsManager::FormAtPoint(const TPoint& APoint) const
{
    for (auto it = FForms.rbegin(); it != FForms.rend(); ++it) {
        TORVODockableForm* form = *it;
        // A form that has slid in no longer counts, so the next poll drops it as hot form and
        // hides the arrow. Once hidden again, it can be found anew.
        if (!IsDockedAtEdge(form->DockSettings) || form->Visible())
            continue;
        TRect zone = MonitorWorkArea(DockMonitorIndex(form->DockSettings));
        if (form->DockSettings.Side == 1)
            zone.Right = zone.Left;
        else
            zone.Left = zone.Right;
        // The hot form's zone takes in the arrow, so that the pointer may move onto it.
        const Integer widen = form == FHotForm ? ArrowSize : EdgeZone;
        // The zone was shrunk to a line on the edge and now grows both ways. For a left edge at 0
        // it covers x from -3 to 2, or -26 to 25 for the hot form, which matches the arrow's 26
        // pixels.
        zone.Left -= widen;
        zone.Right += widen;
        if (APoint.X >= zone.Left && APoint.X < zone.Right && APoint.Y >= zone.Top && APoint.Y < zone.Bottom)
            return form;
    }
    return nullptr;
}

void TORVODockFormsManager::SetHotForm(TORVODockableForm* AForm)
{
    if (AForm == FHotForm)
        return;
    // Stored before anything is shown, so a nested call for the same form returns at the test
    // above.
    FHotForm = AForm;
    if (!AForm || AForm->UseArrow)
        FArrow->ShowForForm(AForm);
    else
        SetDockedFormVisible(AForm, true);
}

void TORVODockFormsManager::ArrowClick(TObject*)
{
    if (FHotForm)
        FHotForm->RevealFromEdge();
}

void TORVODockFormsManager::BroadcastToForms(UINT AMsg, WPARAM AWParam, bool ASend, LPARAM ALParam)
{
    if (!Application || Application->ComponentState().Contains(csDestroying))
        return;
    // A handler run by SendMessage may add or remove forms; looping over a copy keeps the
    // iterators valid.
    const std::vector<TORVODockableForm*> forms = FForms;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if (ASend)
            SendMessage((*it)->Handle(), AMsg, AWParam, ALParam);
        else
            PostMessage((*it)->Handle(), AMsg, AWParam, ALParam);
    }
}

bool TORVODockFormsManager::AppWindowHook(TMessage& Message)
{
    if (Message.Msg == WM_ACTIVATEAPP)
        BroadcastToForms(DockMsgAppActivate, Message.WParam, false, Message.LParam);
    // False lets the application go on handling the message itself.
    return false;
}

TORVODockFormsManager* DockForms = nullptr;

namespace {
void StartDockEngine() { DockForms = New<TORVODockFormsManager>(); }
void StopDockEngine()
{
    Free(DockForms);
    DockForms = nullptr;
}
} // namespace

const TUnit ORVODockEngineUnit = {"ORVODockEngine", StartDockEngine, StopDockEngine};

} // namespace v2
