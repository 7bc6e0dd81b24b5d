#pragma once
// The class library's timer, the paint box, and the hidden windows that
// non-visual components receive messages through.
#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Window.h"

// A hidden (message-only) window whose messages go to Method; the method
// passes what it does not handle to DefWindowProc.
HWND AllocateHWnd(TWndMethod Method);
// Destroys the window and frees its procedure; nil-safe.
void DeallocateHWnd(HWND Wnd);

inline constexpr const char16_t* SCannotCreateWindowInNonMainThread = u"Cannot create window in non-main thread";

// A hidden, zero-sized WS_EX_TOOLWINDOW, WS_POPUP window of the class
// AClassName, which is registered with DefWindowProc (again, when a class of
// that name has another procedure); under Parent HWND_MESSAGE it is a
// message-only window. With a method, the window's procedure calls it. Main
// thread only: elsewhere EInvalidOperation "Cannot create window in non-main
// thread". 0 when the window cannot be created.
HWND AllocateUtilityWindow(const UnicodeString& AClassName, const UnicodeString& ACaption, TWndMethod AMethod = {},
                           HWND AParent = 0, HINSTANCE AInstance = 0);
// Destroys a window of AllocateUtilityWindow and frees its method's
// procedure; nothing for 0.
void DeallocateUtilityWindow(HWND AWnd);

// The application's handler of exceptions that escape message handlers of
// non-visual components (Forms sets it); without one they pass on.
using TApplicationExceptionHandler = void (*)(TObject* Sender);
void SetApplicationHandleException(TApplicationExceptionHandler Handler);
// Calls the handler for the exception being handled, or rethrows it.
void ApplicationHandleException(TObject* Sender);

DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);
inline constexpr const char16_t* SNoTimers = u"Not enough timers available";

// Fires OnTimer every Interval milliseconds through WM_TIMER of its hidden
// window. Runs only while Enabled, with an Interval above 0 and a handler.
class TTimer : public TComponent {
    DECLARE_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& Value);

protected:
    // Fires OnTimer.
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& Message);

    bool FEnabled = true;
    Cardinal FInterval = 1000;
    TNotifyEvent FOnTimer;
    HWND FWindowHandle = 0;
};

// A windowless area that its OnPaint draws, on a canvas with the box's font
// and colour.
class TPaintBox : public TGraphicControl {
    DECLARE_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* AOwner);

    const TNotifyEvent& OnPaint() const { return FOnPaint; }
    void SetOnPaint(const TNotifyEvent& Value) { FOnPaint = Value; }

protected:
    void Paint() override;

private:
    TNotifyEvent FOnPaint;
};
