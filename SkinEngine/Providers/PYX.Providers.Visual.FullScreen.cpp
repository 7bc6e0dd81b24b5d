/*
 * Shows the visualization on a whole monitor in a form that stays on top. The form draws nothing
 * itself: painting, resizing and clicks are passed to the provider through FProvider, which Detach
 * clears, so those handlers test it first. Escape, a double click, the menu entry and
 * visualization mode 0 all leave through ExitFromFullScreen. A timer and the mouse messages share
 * the time of the last move, kept in the timer's Tag, to hide and show the cursor.
 */
#include "Common/Common.FullScreenForm.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TPYXFullScreenVisualDisplay, [](TClassBuilder<TPYXFullScreenVisualDisplay>& c) {
    c.Implements<IPYXBindingClientVisual>();
    c.Implements<IPYXBindingClientDisplay>();
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXForm>();
})

namespace {
// The cursor hides after this long without a mouse move.
constexpr UInt64 PYXFullScreenCursorDelay = 1999;
} // namespace

TPYXFullScreenVisualDisplay::TPYXFullScreenVisualDisplay(TPYXProviderVisual* AProvider)
    : TNUXForm(nullptr, 0), FProvider(AProvider), FMonitorNumber(AProvider->FullScreenMonitorNumber())
{
    // No cursor resources here: the entry shows no cursor at all.
    PrepareFullScreenForm(this, crPYXNoCursor);
    FPopupMenu = New<TNUXPopupMenu>(this);
    FPopupMenu->SetOnPopup(TNotifyEvent(this, &TPYXFullScreenVisualDisplay::PopupMenuPopup));
    // Created without an owner, so the destructor has to free it; the menu above belongs to the
    // form.
    FHideCursorTimer = New<TNUXTimer>(nullptr);
    FHideCursorTimer->SetInterval(1000);
    // Counts the opening as a mouse move, so the cursor is not hidden at the first tick.
    FHideCursorTimer->SetTag(NativeInt(TimerClock()));
    FHideCursorTimer->SetOnTimer(TNotifyEvent(this, &TPYXFullScreenVisualDisplay::HideCursorTimerTick));
    FHideCursorTimer->SetEnabled(true);
    FProvider->ListenerAdd(this);
    SetFormStyle(fsStayOnTop);
    SetPopupMenu(FPopupMenu);
    PlaceOnMonitor();
}

TPYXFullScreenVisualDisplay::~TPYXFullScreenVisualDisplay()
{
    Detach();
    FreeAndNil(FHideCursorTimer);
}

void TPYXFullScreenVisualDisplay::Detach()
{
    // FProvider is cleared before the listener is removed, so a second call, such as the
    // destructor's after an earlier Detach, finds nothing to do.
    if (TPYXProviderVisual* provider = std::exchange(FProvider, nullptr))
        provider->ListenerRemove(this);
}

// Only resets the core property; the form is not closed here.
void TPYXFullScreenVisualDisplay::ExitFromFullScreen() { CorePropertySetInt32(ORVO_PROP_VISUAL_FULLSCREEN, 0); }

void TPYXFullScreenVisualDisplay::PlaceOnMonitor()
{
    // A negative number means the monitor showing the main form, or the default one while that
    // form has no window.
    if (FMonitorNumber < 0) {
        TForm* main = Application->MainForm();
        FDisplayBounds = main && main->HandleAllocated() ? MonitorGetBounds(main->WindowHandle())
                                                         : MonitorGetDefaultBounds();
    } else
        FDisplayBounds = MonitorGetBoundsByIndex(FMonitorNumber);
    // The bounds are stored first because WndProc hands them to HandleFullScreenMessage, and
    // resizing can send messages there.
    SetBoundsRect(FDisplayBounds);
}

void TPYXFullScreenVisualDisplay::GetDisplaySize(Integer& AWidth, Integer& AHeight)
{
    AWidth = Width();
    AHeight = Height();
}

void TPYXFullScreenVisualDisplay::VisualizationModeChanged(Integer AMode)
{
    if (AMode == 0)
        ExitFromFullScreen();
}

bool TPYXFullScreenVisualDisplay::IsShortCut(TMessage& Message)
{
    if (Message.WParam == VK_ESCAPE) {
        ExitFromFullScreen();
        return true;
    }
    return TNUXForm::IsShortCut(Message);
}

void TPYXFullScreenVisualDisplay::WndProc(TMessage& Message)
{
    // A message handled here skips the cases below and the base class; those in the switch still
    // go on to the base.
    if (HandleFullScreenMessage(this, Message, FDisplayBounds, [this](HDC DC) { PaintWindow(DC); }))
        return;
    switch (Message.Msg) {
    case WM_DISPLAYCHANGE: PlaceOnMonitor(); break;
    case WM_MOUSEMOVE:
        FHideCursorTimer->SetTag(NativeInt(TimerClock()));
        SetCursor(crDefault);
        break;
    case WM_LBUTTONDBLCLK: ExitFromFullScreen(); break;
    default: break;
    }
    TNUXForm::WndProc(Message);
}

void TPYXFullScreenVisualDisplay::HideCursorTimerTick(TObject*)
{
    // With the last move at clock 10000, a tick at 11999 keeps the cursor and one at 12000 hides
    // it.
    if (TimerClock() - UInt64(FHideCursorTimer->Tag()) > PYXFullScreenCursorDelay)
        SetCursor(crPYXNoCursor);
}

void TPYXFullScreenVisualDisplay::PaintWindow(HDC DC)
{
    if (FProvider)
        FProvider->Draw(DC, ClientRect(), true);
}

void TPYXFullScreenVisualDisplay::Resize()
{
    TNUXForm::Resize();
    if (FProvider)
        FProvider->UpdateBufferSize();
}

void TPYXFullScreenVisualDisplay::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TNUXForm::MouseUp(AButton, AShift, X, Y);
    // Clicks are passed as fractions of the form: 960, 270 on 1920 by 1080 becomes 0.5, 0.25. The
    // size tests prevent a division by zero, and the right button is left to the popup menu.
    if (AButton != mbRight && FProvider && Width() > 0 && Height() > 0)
        FProvider->ClickAt(AButton, Single(X) / Single(Width()), Single(Y) / Single(Height()));
}

void TPYXFullScreenVisualDisplay::PopupMenuPopup(TObject*)
{
    if (!FProvider)
        return;
    TMenuItem* items = FPopupMenu->Items();
    // The provider's entries go in first; the exit entry is then put at index 0 and the separator
    // moved to 1, right below it.
    FProvider->BuildMenu(items);
    TMenuItem* exitItem = New<TMenuItem>(FPopupMenu);
    exitItem->SetCaption(ReadLocalizedString(u"ORVO", u"acVisualExitFromFullScreen", {}));
    exitItem->SetShortCut(ShortCut(VK_ESCAPE, {}));
    exitItem->SetImageIndex(24);
    exitItem->SetOnClick(TNotifyEvent(this, &TPYXFullScreenVisualDisplay::ExitItemClick));
    items->Insert(0, exitItem);
    TMenuItem* separator = AddMenuSeparator(items);
    separator->SetMenuIndex(1);
}
