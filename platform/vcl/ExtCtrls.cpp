/*
 * Creates hidden windows that turn window messages into method calls, and builds a timer on top of
 * them. A window starts with DefWindowProc as its procedure; an object instance made from the
 * method then replaces it and must be freed once the window is gone. A timer owns one such window:
 * WM_TIMER arrives in its WndProc, which fires the event and hands escaping exceptions to the
 * application's handler. The timer's setters all go through UpdateTimer, so the system timer
 * follows the fields.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/classes/Threads.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TTimer, [](TClassBuilder<TTimer>& c) {
    c.Property(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    c.Property(u"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    c.Property(u"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
})
IMPLEMENT_CLASS(TPaintBox, [](TClassBuilder<TPaintBox>& c) {
    c.Property(u"OnPaint", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
})

namespace {

constexpr const char16_t* UtilWindowClass = u"TPUtilWindow";
TApplicationExceptionHandler ExceptionHandler = nullptr;

// Registers the class with DefWindowProc unless it already has that one.
void RegisterUtilityClass(const char16_t* AClassName, HINSTANCE AInstance)
{
    WNDCLASS existing;
    if (GetClassInfo(AInstance, AClassName, &existing)) {
        if (existing.lpfnWndProc == &DefWindowProc)
            return;
        // A class of this name with another procedure is replaced, so that new windows start with
        // DefWindowProc, the value DeallocateUtilityWindow compares against.
        UnregisterClass(AClassName, AInstance);
    }
    WNDCLASS wndClass;
    wndClass.lpfnWndProc = &DefWindowProc;
    wndClass.hInstance = AInstance;
    wndClass.lpszClassName = AClassName;
    RegisterClass(&wndClass);
}

} // namespace

HWND AllocateHWnd(TWndMethod Method)
{
    RegisterUtilityClass(UtilWindowClass, 0);
    HWND wnd = CreateWindowEx(0, UtilWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
    if (!wnd)
        RaiseLastOSError(errno, u"Creating a utility window");
    WNDPROC instance = MakeObjectInstance(std::move(Method));
    // The user data keeps the instance for DeallocateHWnd, which reads it there and not from the
    // window procedure.
    SetWindowLongPtr(wnd, GWLP_USERDATA, LONG_PTR(instance));
    SetWindowLongPtr(wnd, GWLP_WNDPROC, LONG_PTR(instance));
    return wnd;
}

void DeallocateHWnd(HWND Wnd)
{
    if (!Wnd)
        return;
    auto instance = WNDPROC(GetWindowLongPtr(Wnd, GWLP_USERDATA));
    // Destroying the window still sends messages through the instance, so it is freed only
    // afterwards.
    DestroyWindow(Wnd);
    if (instance)
        FreeObjectInstance(instance);
}

HWND AllocateUtilityWindow(const UnicodeString& AClassName, const UnicodeString& ACaption, TWndMethod AMethod,
                           HWND AParent, HINSTANCE AInstance)
{
    if (GetCurrentThreadId() != MainThreadID())
        throw EInvalidOperation(SCannotCreateWindowInNonMainThread);
    RegisterUtilityClass(AClassName.c_str(), AInstance);
    HWND wnd = CreateWindowEx(WS_EX_TOOLWINDOW, AClassName.c_str(), ACaption.c_str(), WS_POPUP, 0, 0, 0, 0, AParent, 0,
                              AInstance, nullptr);
    if (wnd && AMethod)
        SetWindowLongPtr(wnd, GWLP_WNDPROC, LONG_PTR(MakeObjectInstance(std::move(AMethod))));
    return wnd;
}

void DeallocateUtilityWindow(HWND AWnd)
{
    if (!AWnd)
        return;
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(AWnd, GWLP_WNDPROC));
    DestroyWindow(AWnd);
    // A window made without a method still has DefWindowProc, which is no object instance and must
    // not be freed.
    if (proc && proc != &DefWindowProc)
        FreeObjectInstance(proc);
}

void SetApplicationHandleException(TApplicationExceptionHandler Handler)
{
    ExceptionHandler = Handler;
}

void ApplicationHandleException(TObject* Sender)
{
    // The bare throw rethrows the current exception, so this must be called while one is being
    // handled, as in the catch block of TTimer::WndProc.
    if (!ExceptionHandler)
        throw;
    ExceptionHandler(Sender);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    FWindowHandle = AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TTimer::~TTimer()
{
    // With the flag cleared, UpdateTimer only kills the timer and cannot start it again on a
    // window about to go.
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindowHandle);
}

void TTimer::UpdateTimer()
{
    // The old timer is killed first, so any change starts a full new period: going from 1000 to
    // 200 ms fires 200 ms after the change.
    KillTimer(FWindowHandle, 1);
    if (FInterval != 0 && FEnabled && FOnTimer && !SetTimer(FWindowHandle, 1, FInterval, nullptr))
        throw EOutOfResources(SNoTimers);
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value)
{
    FOnTimer = Value;
    UpdateTimer();
}

void TTimer::Timer()
{
    if (FOnTimer)
        FOnTimer(this);
}

void TTimer::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_TIMER) {
        Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    try {
        Timer();
    } catch (...) {
        ApplicationHandleException(this);
    }
}

// --- Paint box -------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 105, 105);
}

void TPaintBox::Paint()
{
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetColor(Color());
    if (FOnPaint)
        FOnPaint(this);
}
