/*
 * Shows the provider's picture on one whole monitor and turns input there into requests to leave.
 * The window registers as a listener of the provider, so changes of the visualization reach it
 * through the client interfaces, and painting goes back to the provider as a forced draw. Esc, a
 * double click or the visualization going inactive do not close the window here: they write 0 to
 * property 4127, and the provider releases the window when it handles that write.
 */
#include "version3/SkinEditor/PYX.Providers.Visual.FullScreen.h"

#include "Common/Common.FullScreenForm.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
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
    PrepareFullScreenForm(this, crPYXNoCursor);
    // The check runs once a second against a delay of 2000 ms, so the cursor goes roughly two to
    // three seconds after the last move.
    FCursorTimer->SetInterval(1000);
    FCursorTimer->SetOnTimer(TNotifyEvent(this, &TPYXFullScreenVisualDisplay::CursorTimerTick));
    FProvider->ListenerAdd(this);
    SetFormStyle(fsStayOnTop);
    PlaceOnMonitor();
}

TPYXFullScreenVisualDisplay::~TPYXFullScreenVisualDisplay()
{
    // The provider keeps plain pointers to its clients, so it has to forget this window before the
    // window is gone.
    FProvider->ListenerRemove(this);
    Free(FCursorTimer);
}

void TPYXFullScreenVisualDisplay::PlaceOnMonitor()
{
    if (FMonitor < 0) {
        // A main form without a window handle cannot be located, so the primary monitor stands in
        // for it.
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
    // The shared handler sees each message first; what it handles reaches neither the switch nor
    // the inherited procedure.
    if (HandleFullScreenMessage(this, Message, FMonitorBounds, [this](HDC DC) { PaintWindow(DC); }))
        return;
    switch (Message.Msg) {
    case WM_DISPLAYCHANGE: PlaceOnMonitor(); break;
    case WM_MOUSEMOVE:
        FLastMouseMove = TimerClock();
        SetCursor(crDefault);
        break;
    case WM_LBUTTONDBLCLK: LeaveFullScreen(); return;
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
    // The provider measures its displays again, so the layer can follow the new client size.
    FProvider->ImageDisplaySizeChanged();
}

void TPYXFullScreenVisualDisplay::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXForm::MouseUp(Button, Shift, X, Y);
    // The click travels as fractions of the window: X 480 in a width of 1920 becomes 0.25. The
    // size checks keep the divisions from zero.
    if (Button != mbRight && Width() > 0 && Height() > 0)
        FProvider->VisualClick(Button, Single(X) / Single(Width()), Single(Y) / Single(Height()));
}

} // namespace v3
