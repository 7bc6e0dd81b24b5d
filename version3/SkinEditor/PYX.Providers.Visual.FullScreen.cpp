#include "version3/SkinEditor/PYX.Providers.Visual.FullScreen.h"

#include "platform/classes/Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Services/ORVO.Core.Messages.h"
#include "version3/SkinEditor/PYX.Providers.Visual.h"

namespace v3 {

namespace {
constexpr Cardinal PropertyFullScreenDisplay = 4127;
} // namespace

IMPLEMENT_CLASS(TPYXFullScreenVisualDisplay, [](TClassBuilder<TPYXFullScreenVisualDisplay>& c) {
    c.Implements<IPYXBindingVisualClient>();
    c.Implements<IPYXBindingClientDisplay>();
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXForm>();
})

TPYXFullScreenVisualDisplay::TPYXFullScreenVisualDisplay(TPYXProviderVisual* AProvider, Integer AMonitor)
    : TNUXForm(nullptr, 0), FProvider(AProvider), FMonitor(AMonitor), FCursorTimer(New<TNUXTimer>(nullptr)),
      FLastMouseMove(TimerClock())
{
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    TControlStyle style = ControlStyle();
    style.Include(csDoubleClicks);
    SetControlStyle(style);
    FCursorTimer->SetInterval(1000);
    FCursorTimer->SetOnTimer(TNotifyEvent(this, &TPYXFullScreenVisualDisplay::CursorTimerTick));
    Screen->SetCursors(crPYXNoCursor, LoadCursor(HInstance, u"NOCURSOR"));
    FProvider->ListenerAdd(this);
    SetFormStyle(fsStayOnTop);
    PlaceOnMonitor();
}

TPYXFullScreenVisualDisplay::~TPYXFullScreenVisualDisplay()
{
    FProvider->ListenerRemove(this);
    Free(FCursorTimer);
}

void TPYXFullScreenVisualDisplay::PlaceOnMonitor()
{
    if (FMonitor < 0) {
        TForm* main = Application->MainForm();
        FMonitorBounds = main && main->HandleAllocated() ? MonitorGetBounds(main->WindowHandle())
                                                         : MonitorGetPrimaryBounds();
    }
    else
        // No monitor of that number: no rectangle.
        FMonitorBounds = FMonitor < MonitorCount() ? GetMonitor(FMonitor).Bounds : TRect{};
    SetBoundsRect(FMonitorBounds);
}

void TPYXFullScreenVisualDisplay::LeaveFullScreen() { CorePropertySetInt32(PropertyFullScreenDisplay, 0); }

void TPYXFullScreenVisualDisplay::VisualActiveChanged(bool AActive)
{
    if (!AActive)
        LeaveFullScreen();
}

bool TPYXFullScreenVisualDisplay::IsShortCut(TMessage& Message)
{
    if (Message.WParam == VK_ESCAPE) {
        LeaveFullScreen();
        return true;
    }
    return TNUXForm::IsShortCut(Message);
}

void TPYXFullScreenVisualDisplay::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_PAINT:
        // A form without controls paints through here.
        if (!Message.WParam) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(WindowHandle(), &ps);
            PaintWindow(dc);
            EndPaint(WindowHandle(), &ps);
            Message.Result = 0;
            return;
        }
        break;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        if (auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam)) {
            pos->x = FMonitorBounds.Left;
            pos->y = FMonitorBounds.Top;
            pos->cx = RectWidth(FMonitorBounds);
            pos->cy = RectHeight(FMonitorBounds);
            pos->hwndInsertAfter = HWND_TOPMOST;
            pos->flags &= ~(SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        }
        break;
    case WM_DISPLAYCHANGE: PlaceOnMonitor(); break;
    case WM_MOUSEMOVE:
        FLastMouseMove = TimerClock();
        SetCursor(crDefault);
        break;
    case WM_LBUTTONDBLCLK: LeaveFullScreen(); return;
    case WM_MOUSEWHEEL:
        if (TForm* main = Application->MainForm(); main && main != this) {
            main->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    default: break;
    }
    TNUXForm::WndProc(Message);
}

void TPYXFullScreenVisualDisplay::CursorTimerTick(TObject*)
{
    if (TimerClock() - FLastMouseMove >= CursorHideDelay)
        SetCursor(crPYXNoCursor);
}

void TPYXFullScreenVisualDisplay::PaintWindow(HDC DC) { FProvider->Draw(DC, ClientRect(), true); }

void TPYXFullScreenVisualDisplay::Resize()
{
    TNUXForm::Resize();
    FProvider->ImageDisplaySizeChanged();
}

void TPYXFullScreenVisualDisplay::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXForm::MouseUp(Button, Shift, X, Y);
    if (Button != mbRight && Width() > 0 && Height() > 0)
        FProvider->VisualClick(Button, Single(X) / Single(Width()), Single(Y) / Single(Height()));
}

} // namespace v3
