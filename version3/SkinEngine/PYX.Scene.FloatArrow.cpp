/*
 * Keeps one reusable arrow window that serves a single hidden toolbar form at a time. ShowAt stops
 * whatever the arrow did before, takes the new form and zone, places the window beside the cursor
 * and then either paints it as a layered window or starts a polling timer. A click, a drag
 * entering the drop target and the elapsed timer all end in Click, which switches to the form. The
 * served form is held with a free notification, so its destruction stops the timer and hides the
 * arrow.
 */
#include "version3/SkinEngine/PYX.Scene.FloatArrow.h"

#include "Common/Common.FloatArrow.h"
#include "Common/Common.Drawing.h"
#include "platform/gfx/DC.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXFloatArrow)

namespace {

// A foreground window (other than the desktop) that covers the whole monitor.
bool FullScreenInForeground(const TNUXMonitor& AMonitor)
{
    // Having no foreground window, or the desktop in front, counts as not full screen. The window
    // must reach or pass all four monitor edges, so one that leaves a strip free for a taskbar
    // does not count.
    const HWND wnd = GetForegroundWindow();
    RECT r;
    if (!wnd || wnd == GetDesktopWindow() || !GetWindowRect(wnd, &r))
        return false;
    const TRect bounds = AMonitor.Bounds;
    return r.left <= bounds.Left && r.top <= bounds.Top && r.right >= bounds.Right && r.bottom >= bounds.Bottom;
}

} // namespace

TPYXFloatArrow::TPYXFloatArrow(TComponent* AOwner)
    : TCustomForm(AOwner, 0), FImage(New<TNUXSkinImage>()), FDropTarget(New<TNUXDropTarget>(this)),
      FTimer(New<TNUXTimer>(this))
{
    SetPosition(poDesigned);
    SetBorderStyle(bsNone);
    SetCursor(crHandPoint);
    FDropTarget->SetOnEnter(TNotifyEvent(this, &TPYXFloatArrow::DropTargetEnter));
    FDropTarget->SetTarget(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(PollInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXFloatArrow::TimerTick));
}

TPYXFloatArrow::~TPYXFloatArrow()
{
    // Takes back the free notification, so that the served form does not keep a reference to a
    // destroyed arrow.
    SetForm(nullptr);
    Free(FImage);
}

void TPYXFloatArrow::CreateParams(TCreateParams& Params)
{
    TCustomForm::CreateParams(Params);
    Params.Style = WS_POPUP;
    // WS_EX_NOACTIVATE keeps a click on the arrow from activating it; the activation goes to the
    // toolbar form in SwitchToForm instead.
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WndParent = GetDesktopWindow();
}

void TPYXFloatArrow::SetForm(TPYXForm* AForm)
{
    if (FForm == AForm)
        return;
    if (FForm)
        FForm->RemoveFreeNotification(this);
    FForm = AForm;
    if (FForm)
        FForm->FreeNotification(this);
}

void TPYXFloatArrow::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FForm) {
        FForm = nullptr;
        FTimer->SetEnabled(false);
        HideArrow();
    }
}

bool TPYXFloatArrow::ArrowShown() const { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

void TPYXFloatArrow::HideArrow()
{
    if (HandleAllocated())
        ShowWindow(WindowHandle(), SW_HIDE);
}

void TPYXFloatArrow::ShowAtForm(TPYXForm* AForm)
{
    auto* placement = AForm ? dynamic_cast<TPYXFormPlacement*>(AForm->Placement()) : nullptr;
    if (!placement) {
        ShowAt(nullptr, {}, nullptr, false);
        return;
    }
    const TPYXToolbarZone& zone = placement->ToolBar()->Zone();
    TNUXSkinImage* image = nullptr;
    if (TPYXSkinTheme* theme = SkinEngineManager()->Theme())
        image = IsVerticalToolbarSide(zone.Side) ? theme->FloatArrow() : theme->FloatArrowVert();
    ShowAt(AForm, zone, image, DockEngineShowFloatArrow);
}

void TPYXFloatArrow::ShowAt(TPYXForm* AForm, const TPYXToolbarZone& AZone, TNUXSkinImage* AImage, bool AShowArrow)
{
    // The arrow may still be serving another form, so its wait and its window end before the new
    // form is taken. Otherwise an old tick could act on the new form too early.
    FTimer->SetEnabled(false);
    HideArrow();
    SetForm(AForm);
    FZone = AZone;
    if (!FForm || FullScreenInForeground(TPYXScreenHelper::MonitorOrPrimary(AZone.Monitor)))
        return;
    if (AImage)
        FImage->Assign(AImage);
    else
        FImage->Clear();
    const TSize size = FImage->GetEmpty() ? TSize{} : FImage->GetFrameSize();
    SetBoundsRect(TPYXToolbarHelper::CalculateFloatArrowBounds(GetMouseCursorPos(), AZone, size));
    if (AShowArrow) {
        // Handle() creates the window if needed, which PaintLayer relies on, as it returns without
        // an allocated handle. A layered window shows nothing until its bitmap is handed over.
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        PaintLayer();
    } else {
        // Every call restarts the wait, since the tick is taken anew here.
        FShowTick = TimerClock();
        FTimer->SetEnabled(true);
    }
}

void TPYXFloatArrow::TimerTick(TObject*)
{
    // Polled every 100 ms: with a start at 5000, the tick at 5900 still waits and one at 6000 or
    // later fires. While the form is visible to the user nothing happens and the polling goes on.
    // The timer stops before Click, so the form is switched to once.
    if (FForm && !FForm->UserVisible() && TimerClock() - FShowTick >= AutoShowDelay) {
        FTimer->SetEnabled(false);
        Click();
    }
}

void TPYXFloatArrow::Click()
{
    TCustomForm::Click();
    if (FForm)
        FForm->SwitchToForm();
}

void TPYXFloatArrow::DropTargetEnter(TObject*) { Click(); }

void TPYXFloatArrow::PaintLayer()
{
    if (!HandleAllocated() || Width() <= 0 || Height() <= 0)
        return;
    TNUXAlphaLayer layer(Width(), Height());
    layer.Reset();
    // The image holds two frames for its direction: frame 0 serves the left and top sides, frame 1
    // the opposite ones.
    const bool startSide = FZone.Side == tsLeft || FZone.Side == tsTop;
    if (!FImage->GetEmpty())
        FImage->Draw(layer.Handle(), ClientRect(), startSide ? 0 : 1, 255);
    UpdateLayeredWindowFromDC(WindowHandle(), layer.Handle(), BoundsRect(), 255);
}

void TPYXFloatArrow::WndProc(TMessage& Message)
{
    if (HandleFloatArrowMessage(this, Message, [this] { PaintLayer(); }))
        return;
    TCustomForm::WndProc(Message);
    if (Message.Msg == WM_LBUTTONUP)
        Click();
}

} // namespace v3
