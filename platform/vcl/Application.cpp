// TApplication: the message loop, idle work, modal bookkeeping, activation
// of the program and the hints that follow the mouse.
#include <algorithm>
#include <cstdio>

#include "platform/classes/Threads.h"
#include "platform/gfx/DC.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

// Runs the program's message loop and keeps the state shared by its forms: the main form, the
// modal depth, whether the program is active, and the hint under the mouse. Run pumps messages
// through ProcessMessage, which offers keys to shortcuts and controls before dispatching them, and
// falls into Idle when the queue is empty. A hidden window receives activation, the two timers and
// system commands, and WndProc sends them to the matching methods. Hints are a small state
// machine: mouse moves arm a timer, its expiry shows the window, and CancelHint brings everything
// back to rest. InitForms has to build the screen before the application and DoneForms frees them
// in reverse, because application code uses the screen without checking it.
IMPLEMENT_CLASS(TApplication)
IMPLEMENT_CLASS(TApplicationEvents, [](TClassBuilder<TApplicationEvents>& c) {
    c.Property(u"OnActivate", &TApplicationEvents::FOnActivate);
    c.Property(u"OnDeactivate", &TApplicationEvents::FOnDeactivate);
    c.Property(u"OnModalBegin", &TApplicationEvents::FOnModalBegin);
    c.Property(u"OnModalEnd", &TApplicationEvents::FOnModalEnd);
})

namespace {

// Both timers live on the application window and WndProc tells them apart by this id in WParam, so
// the two values must differ.
constexpr UINT_PTR HintTimerId = 1;
constexpr UINT_PTR ActionTimerId = 2;

const char16_t* AppClassName()
{
    // The static initializer registers the window class once, at the first call; later calls just
    // return the name.
    static const bool registered = [] {
        WNDCLASS wc;
        // The class itself has the default procedure; the constructor puts the application's own
        // procedure on its one window afterwards.
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"TApplication";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"TApplication";
}

// The control whose hint shows for the control under the mouse: the first of
// it and its parents with ShowHint.
TControl* HintControlOf(TControl* control)
{
    // Climbs until a control has ShowHint on; a control without it therefore lends its area to the
    // hint of a parent.
    while (control && !control->ShowHint())
        control = control->Parent();
    // A control being designed gives no hint, and the search does not go on to its parents.
    if (control && control->ComponentState().Contains(csDesigning))
        control = nullptr;
    return control;
}

// Room below the cursor's hot spot, so that the hint does not cover the
// pointer.
Integer CursorHeightMargin()
{
    // Five eighths of the cursor height, multiplied first so that integer division loses little: a
    // cursor 32 high gives 160 / 8 = 20 pixels.
    return GetSystemMetrics(SM_CYCURSOR) * 5 / 8;
}

} // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), FHintWindowClass(THintWindow::StaticClass())
{
    // Wraps the method as a plain window procedure that Windows can call; it must outlive the
    // window, so the destructor frees it last.
    FObjectInstance = MakeObjectInstance([this](TMessage& m) { WndProc(m); });
    FHandle = CreateWindowEx(0, AppClassName(), u"", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    // Installed after creation, so the messages sent while the window is being created go to
    // DefWindowProc and not to WndProc.
    SetWindowLongPtr(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FObjectInstance));
    FIcon = New<TIcon>();
    // Hooked once the icon object exists and the window is there to receive WM_SETICON, which
    // IconChanged sends.
    FIcon->OnChange = TNotifyEvent(this, &TApplication::IconChanged);
}

TApplication::~TApplication()
{
    // Stops the hint timer while the window it belongs to still exists.
    CancelHint();
    // The hint window is made with the application as owner; freeing it here and clearing the
    // pointer leaves DestroyComponents nothing of it to free.
    Free(FHintWindow);
    FHintWindow = nullptr;
    // The forms it owns go before its window.
    DestroyComponents();
    FIcon->SetHandle(0); // the forms left behind let go of it
    Free(FIcon);
    // DestroyWindow still sends messages through the instance made in the constructor, hence its
    // release comes after this.
    if (IsWindow(FHandle))
        DestroyWindow(FHandle);
    FreeObjectInstance(FObjectInstance);
}

// Drops the pointers to components that are going away, so that a main form or hint window freed
// elsewhere is not used again.
void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FMainForm)
        FMainForm = nullptr;
    if (AComponent == FHintWindow)
        FHintWindow = nullptr;
}

// Called for a control on its way out. A pending hint for it is cancelled, which also stops the
// timer that would ask the control for its text, and the screen then drops its own references.
void TApplication::ControlDestroyed(TControl* Control)
{
    if (Control == FHintControl)
        CancelHint();
    if (Control == FMouseControl)
        FMouseControl = nullptr;
    Screen->ControlDestroyed(Control);
}

void TApplication::FormCreated(TCustomForm* form)
{
    // The first TForm created becomes the main form; forms that derive from TCustomForm alone are
    // passed over, and later forms change nothing.
    if (!FMainForm) {
        if (auto* f = dynamic_cast<TForm*>(form)) {
            // The window is made before the form is recorded, so a failure here leaves the program
            // without a main form rather than with a half-made one.
            f->HandleNeeded();
            FMainForm = f;
        }
    }
}

void TApplication::SetTitle(const UnicodeString& value)
{
    FTitle = value;
    SetWindowText(FHandle, value.c_str());
}

void TApplication::IconChanged(TObject*)
{
    // One handle serves as both the big and the small icon. The forms are told as well, since
    // those without an icon of their own may show this one.
    const HICON icon = FIcon->Handle();
    SendMessage(FHandle, WM_SETICON, ICON_BIG, LPARAM(icon));
    SendMessage(FHandle, WM_SETICON, ICON_SMALL, LPARAM(icon));
    if (Screen)
        for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
            Screen->CustomForms(i)->Perform(CM_ICONCHANGED, 0, 0);
}

// --- Message loop --------------------------------------------------------------

void TApplication::Run()
{
    // Without a main form there is nothing to run for, and Run returns at once.
    if (FMainForm) {
        FMainForm->SetVisible(true);
        do {
            try {
                // The try block is inside the loop: an exception from one message is reported and
                // the next message is still handled.
                HandleMessage();
            } catch (...) {
                HandleException(this);
            }
        } while (!FTerminated);
    }
}

void TApplication::Terminate()
{
    // Leaves the flag alone. The quit message ends the loop once ProcessMessage takes it off the
    // queue and sets FTerminated.
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& Msg)
{
    if (!PeekMessage(&Msg, 0, 0, 0, PM_REMOVE))
        return false;
    if (Msg.message == WM_QUIT) {
        // The quit message is removed from the queue here, so a loop further out learns of it
        // through FTerminated and not from a second WM_QUIT.
        FTerminated = true;
        return true;
    }
    // A key that was taken skips TranslateMessage too; otherwise a shortcut would still produce a
    // character message for the focused window.
    if (!IsHintMsg(Msg) && !IsKeyMsg(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    // Drains the queue without idling, so it returns as soon as no message is waiting.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage()
{
    MSG msg;
    // Idle work starts only when the queue is empty; Idle may then sleep until the next message.
    if (!ProcessMessage(msg))
        Idle();
}

bool TApplication::IsHintMsg(MSG& Msg)
{
    // A message the hint window reacts to hides the hint but is still delivered, which is why the
    // result is false in either case.
    if (FHintWindow && FHintWindow->IsHintMsg(Msg))
        CancelHint();
    return false;
}

// Keys go first to the application's shortcut handlers, then to the form's
// shortcuts, then to the control as CN_KEYDOWN
// and the like, so that it (and through it its form) can take them as dialog
// keys before the window sees them.
bool TApplication::IsKeyMsg(MSG& Msg)
{
    // Messages outside the keyboard range take the normal path at once.
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST)
        return false;
    // While a window holds the mouse capture it gets the key, whatever window the message names.
    HWND wnd = GetCapture();
    if (wnd == 0) {
        wnd = Msg.hwnd;
        // The focused window may be an inner window that belongs to no control, so the search
        // climbs to the nearest ancestor that does.
        while (wnd != 0 && !FindControl(wnd))
            wnd = GetParent(wnd);
        if (wnd == 0)
            return false;
    } else if (!FindControl(wnd)) {
        // The capture is held by a window that is no control: the key is dispatched untouched.
        return false;
    }
    if (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) {
        // Shortcuts are tried on key presses alone; releases and characters go straight to the
        // control.
        TMessage key{Msg.message, Msg.wParam, Msg.lParam, 0};
        if (IsShortCut(key))
            return true;
        if (TCustomForm* form = GetParentForm(FindControl(wnd)); form && form->IsShortCut(key))
            return true;
    }
    // The control gets the message moved up by CN_BASE, and a result other than zero means it took
    // the key.
    return SendMessage(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

void TApplication::Idle()
{
    POINT pos;
    TControl* control = nullptr;
    // If the cursor position cannot be read the mouse counts as being over no control, which also
    // clears the hint text below.
    if (GetCursorPos(&pos))
        control = FindDragTarget(ToPoint(pos), true);
    if (control && control->ComponentState().Contains(csDesigning))
        control = nullptr;
    FMouseControl = control;
    if (FShowHint && !FMouseControl)
        CancelHint();
    // The long part of the hint goes to OnHint, for instance for a status bar; the short part is
    // used by the popup in ActivateHint.
    SetHint(control ? GetLongHint(control->Hint()) : UnicodeString());
    // May block in WaitMessage, so the two calls after it run once a message has arrived or the
    // wait was skipped.
    IdleHandlers(nullptr);
    GdiIdle();
    WorkingSetIdle();
}

// AInLoop is taken by reference and passed on as a pointer, so that a handler which ends the menu
// loop is noticed before the program goes to sleep.
void TApplication::MenuLoopIdle(const UnicodeString& AHint, const bool& AInLoop)
{
    SetHint(AHint);
    IdleHandlers(&AInLoop);
}

void TApplication::IdleHandlers(const bool* AKeepWaiting)
{
    // An idle handler that sets this to false asks to be called again without waiting, and puts
    // off the update of the actions.
    bool done = true;
    try {
        FOnIdle(this, done);
        if (done) {
            // With no delay the actions are updated at each finished idle pass; with one, a timer
            // collects many passes into a single update.
            if (FActionUpdateDelay <= 0)
                UpdateActions();
            else if (!FActionTimerRunning) {
                // The flag follows the result of SetTimer, so a timer that could not be made is
                // tried again at the next idle pass.
                FActionTimerRunning = SetTimer(FHandle, ActionTimerId, UINT(FActionUpdateDelay), nullptr) != 0;
            }
        }
    } catch (...) {
        HandleException(this);
    }
    // Work run here for other threads may have changed something, so another idle pass follows
    // before any wait.
    if (CheckSynchronize())
        done = false;
    // The flag is read again at this point because the handlers above may have changed it.
    if (done && (!AKeepWaiting || *AKeepWaiting))
        WaitMessage();
}

void TApplication::UpdateActions()
{
    // A form may go while the actions of another update.
    std::vector<TCustomForm*> forms;
    // Works from a copy of the list, since the screen's own list changes when an update opens or
    // closes a form.
    for (Integer i = 0; i < Screen->CustomFormCount(); ++i)
        forms.push_back(Screen->CustomForms(i));
    for (TCustomForm* form : forms) {
        // Compares pointers with the screen's current list before the form is touched; a form
        // freed by an earlier update is skipped.
        bool alive = false;
        for (Integer i = 0; i < Screen->CustomFormCount() && !alive; ++i)
            alive = Screen->CustomForms(i) == form;
        // Hidden or disabled forms are left out, such as those behind a modal form.
        if (alive && form->HandleAllocated() && IsWindowVisible(form->Handle()) && IsWindowEnabled(form->Handle()))
            form->Perform(CM_UPDATEACTIONS);
    }
}

void TApplication::ActionTimerExpired()
{
    // Windows timers repeat, so this one is stopped by hand; the next idle pass starts a new one
    // when needed.
    KillTimer(FHandle, ActionTimerId);
    // Cleared before the update, so that idle work during the update can start the timer afresh.
    FActionTimerRunning = false;
    try {
        UpdateActions();
    } catch (...) {
        HandleException(this);
    }
}

// --- Errors --------------------------------------------------------------------

void TApplication::HandleException(TObject* Sender)
{
    try {
        // Throws the exception being handled again in order to sort it by type. The method must
        // therefore be called from within a catch block; with no exception in flight, this ends
        // the program.
        throw;
    } catch (Exception& e) {
        if (FOnException)
            FOnException(Sender, e);
        else
            ShowException(e);
    } catch (std::exception& e) {
        // Wrapped so that OnException handlers deal with one exception type, whatever the library
        // that threw it.
        Exception wrapped(Utf8ToString(e.what()));
        if (FOnException)
            FOnException(Sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        // Something thrown that is no exception object has nothing to hand to OnException, so it
        // is shown directly.
        ShowException(Exception(u"Unknown exception"));
    }
}

namespace {

TApplication::TShowExceptionHook& ShowExceptionHook()
{
    // Made at first use, so the hook can be set before this file's static objects have been
    // initialised.
    static TApplication::TShowExceptionHook hook;
    return hook;
}

} // namespace

// The hook is shared by the whole program; setting an empty one brings back the output to stderr.
void TApplication::SetShowExceptionHook(TShowExceptionHook AHook) { ShowExceptionHook() = std::move(AHook); }

void TApplication::ShowException(const Exception& E)
{
    // A hook replaces the default output entirely and gets the exception with its message
    // unaltered.
    if (const TShowExceptionHook& hook = ShowExceptionHook()) {
        hook(E);
        return;
    }
    UnicodeString text = E.Message();
    // Adds a full stop when the last character sorts after it: "Unknown exception" ends in n and
    // gets one, while a text ending in a full stop or an exclamation mark stays as it is.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    std::fprintf(stderr, "%s\n", StringToUtf8(text).c_str());
}

// --- Actions --------------------------------------------------------------------

bool TApplication::ExecuteAction(TBasicAction* Action)
{
    // Stays false unless a handler claims the action, which tells the caller to look further for a
    // target.
    bool handled = false;
    FOnActionExecute(Action, handled);
    return handled;
}

bool TApplication::UpdateAction(TBasicAction* Action)
{
    bool handled = false;
    FOnActionUpdate(Action, handled);
    return handled;
}

// --- Modal loops and activation ------------------------------------------------

void TApplication::ModalStarted()
{
    // Nested modal loops just count: a second dialog raises the level from 1 to 2 and no event is
    // fired. Each call needs a matching ModalFinished.
    if (++FModalLevel == 1) {
        FOnModalBegin(this);
        NotifyEvents(&TApplicationEvents::FOnModalBegin);
    }
}

void TApplication::ModalFinished()
{
    // The end is announced when the outermost loop closes and the level is back at 0.
    if (--FModalLevel == 0) {
        FOnModalEnd(this);
        NotifyEvents(&TApplicationEvents::FOnModalEnd);
    }
}

void TApplication::SetActive(bool value)
{
    // Repeated activation messages with the same state fire no events.
    if (value == FActive)
        return;
    // Set before the handlers run, so they see the new state. The application's own event comes
    // first, then those of the listeners.
    FActive = value;
    if (value) {
        FOnActivate(this);
        NotifyEvents(&TApplicationEvents::FOnActivate);
    } else {
        CancelHint();
        FOnDeactivate(this);
        NotifyEvents(&TApplicationEvents::FOnDeactivate);
    }
}

// Takes a pointer to the event member, so one loop serves all four events. Listeners are called in
// the order they were created, and one added by a handler waits for the next event.
void TApplication::NotifyEvents(TNotifyEvent TApplicationEvents::*event)
{
    // A handler may free any of them: only those still listening are called.
    const std::vector<TApplicationEvents*> listeners = FEvents;
    for (TApplicationEvents* listener : listeners)
        if (std::find(FEvents.begin(), FEvents.end(), listener) != FEvents.end())
            (listener->*event)(this);
}

// Asks the listeners in turn; the first that sets handled ends the search, and IsKeyMsg then drops
// the key.
bool TApplication::IsShortCut(TMessage& Message)
{
    // A handler may free any of them: only those still listening are asked.
    const std::vector<TApplicationEvents*> listeners = FEvents;
    for (TApplicationEvents* listener : listeners) {
        bool handled = false;
        if (std::find(FEvents.begin(), FEvents.end(), listener) != FEvents.end() && listener->FOnShortCut)
            listener->FOnShortCut(Message, handled);
        if (handled)
            return true;
    }
    return false;
}

// --- Application events ----------------------------------------------------------

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner)
{
    // A component created while there is no application is not entered in the list and so hears no
    // events.
    if (Application)
        Application->FEvents.push_back(this);
}

TApplicationEvents::~TApplicationEvents()
{
    // When DoneForms frees the application the global is already null, and the components going
    // with the forms leave the list alone.
    if (Application)
        std::erase(Application->FEvents, this);
}

void TApplication::Minimize()
{
    if (FMinimized)
        return;
    // The state is kept even when there is no main window to minimize, so that Restore pairs with
    // it.
    FMinimized = true;
    if (FMainForm && FMainForm->HandleAllocated())
        ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
}

void TApplication::Restore()
{
    if (!FMinimized)
        return;
    FMinimized = false;
    if (FMainForm && FMainForm->HandleAllocated())
        ShowWindow(FMainForm->Handle(), SW_RESTORE);
}

void TApplication::BringToFront()
{
    // Prefers the form in use and falls back on the main form; a hidden form or one without a
    // window is not raised.
    TCustomForm* form = Screen->ActiveCustomForm();
    if (!form)
        form = FMainForm;
    if (form && form->HandleAllocated() && IsWindowVisible(form->Handle())) {
        BringWindowToTop(form->Handle());
        SetForegroundWindow(form->Handle());
    }
}

void TApplication::HookMainWindow(const TWindowHook& Hook)
{
    // Appended at the end; WndProc goes through the hooks backwards, so the newest is asked first.
    FWindowHooks.push_back(Hook);
}

void TApplication::UnhookMainWindow(const TWindowHook& Hook)
{
    // Searches from the end, so that a hook added twice loses its latest entry: A, B, A becomes A,
    // B.
    auto found = std::find(FWindowHooks.rbegin(), FWindowHooks.rend(), Hook);
    // A reverse iterator's base lies one past its element, hence the extra step before converting
    // it for erase.
    if (found != FWindowHooks.rend())
        FWindowHooks.erase(std::next(found).base());
}

void TApplication::WndProc(TMessage& Message)
{
    try {
        // A copy: a hook may unhook itself or another while it runs.
        const std::vector<TWindowHook> hooks = FWindowHooks;
        // A hook that returns true ends the handling, and the result it left in the message
        // stands.
        for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
            if ((*hook)(Message))
                return;
        switch (Message.Msg) {
        case WM_ACTIVATEAPP:
            SetActive(Message.WParam != 0);
            break;
        case WM_TIMER:
            if (Message.WParam == HintTimerId)
                HintTimerExpired();
            else if (Message.WParam == ActionTimerId)
                ActionTimerExpired();
            break;
        case WM_CLOSE:
            // Closing the hidden window means closing the main form; the message is not passed to
            // DefWindowProc, which would destroy the window itself.
            if (FMainForm)
                FMainForm->Close();
            break;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command for itself, so they are masked off:
            // 0xF022 becomes 0xF020, which is SC_MINIMIZE.
            if ((Message.WParam & 0xFFF0) == SC_MINIMIZE)
                Minimize();
            else if ((Message.WParam & 0xFFF0) == SC_RESTORE)
                Restore();
            else
                Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
            break;
        default:
            Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
        }
    } catch (...) {
        // Exceptions stop here, because they must not travel through the system code that called
        // the window procedure.
        HandleException(this);
    }
}

// --- Hints ---------------------------------------------------------------------

void TApplication::SetHint(const UnicodeString& value)
{
    // Idle sets the hint on each pass; OnHint fires only when the text differs.
    if (value == FHint)
        return;
    FHint = value;
    FOnHint(this);
}

void TApplication::SetShowHint(bool value)
{
    if (value == FShowHint)
        return;
    FShowHint = value;
    // Turning hints off also frees the window; ActivateHint makes a new one when it needs it.
    if (!value) {
        CancelHint();
        Free(FHintWindow);
        FHintWindow = nullptr;
    }
}

void TApplication::SetHintColor(TColor value)
{
    FHintColor = value;
    // Recolours a hint window that exists; later hints get the colour through THintInfo, where a
    // handler can still replace it.
    if (FHintWindow)
        FHintWindow->SetColor(value);
}

void TApplication::SetHintWindowClass(TClass value)
{
    // Null and classes not derived from THintWindow are refused, because ActivateHint casts what
    // it constructs to that type.
    if (!value || !value->InheritsFrom(THintWindow::StaticClass()))
        throw EInvalidOperation(SInvalidHintWindowClass);
    // An existing window of the old class stays until ActivateHint finds that the classes differ
    // and replaces it.
    FHintWindowClass = value;
}

void TApplication::StartHintTimer(Integer interval, THintTimer mode)
{
    // Showing, reshowing and hiding share one timer, so starting one phase ends the one before.
    StopHintTimer();
    FHintTimerMode = mode;
    // The interval is raised to at least 1 before the cast; a negative value would otherwise turn
    // into a very long unsigned one.
    SetTimer(FHandle, HintTimerId, UINT(std::max(interval, 1)), nullptr);
}

void TApplication::StopHintTimer()
{
    // A mode other than None stands for a running timer, so stopping twice does nothing the second
    // time.
    if (FHintTimerMode != THintTimer::None) {
        KillTimer(FHandle, HintTimerId);
        FHintTimerMode = THintTimer::None;
    }
}

void TApplication::HintTimerExpired()
{
    // Read first, since StopHintTimer resets the mode to None. Expiry in Hide mode, or a cursor
    // that cannot be read, cancels the hint.
    const THintTimer mode = FHintTimerMode;
    StopHintTimer();
    POINT pos;
    if ((mode == THintTimer::Show || mode == THintTimer::Reshow) && GetCursorPos(&pos))
        ActivateHint(ToPoint(pos));
    else
        CancelHint();
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message)
{
    if (!FShowHint)
        return;
    if (Message.Msg != WM_MOUSEMOVE) {
        // Pressing or releasing a button or leaving the window ends the hint; turning the wheel
        // does not.
        if ((Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
             Message.Msg != WM_MOUSEHWHEEL) ||
            Message.Msg == WM_MOUSELEAVE)
            CancelHint();
        return;
    }
    // The position comes relative to the control that got the message, while the hint may belong
    // to a parent, so it goes by way of screen coordinates.
    const TPoint screen =
        Control->ClientToScreen(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    TControl* hintControl = HintControlOf(FindDragTarget(screen, true));
    if (!hintControl) {
        CancelHint();
        return;
    }
    const TPoint local = hintControl->ScreenToClient(screen);
    const TRect& r = FHintCursorRect;
    const bool inRect = PtInRect(r, local);
    // Still within the area the hint was set up for: the running timer is left alone. Leaving a
    // narrower rectangle inside the same control starts a new hint.
    if (hintControl == FHintControl && inRect)
        return;
    // Moving on from a hint that showed waits only the short pause.
    const bool wasActive = FHintActive;
    CancelHint();
    FHintControl = hintControl;
    // The whole control at first; ActivateHint replaces it with the rectangle that the control or
    // OnShowHint chose.
    FHintCursorRect = hintControl->ClientRect();
    StartHintTimer(wasActive ? FHintShortPause : FHintPause, THintTimer::Show);
}

void TApplication::ActivateHint(const TPoint& CursorPos)
{
    StopHintTimer();
    // The control may have lost its hint, or hints may have been turned off, since the timer was
    // started.
    if (!FHintControl || !FHintControl->ShowHint() || !FShowHint)
        return;
    // The mouse can move away without a message reaching HintMouseMessage, so the control under it
    // is looked up once more.
    if (HintControlOf(FindDragTarget(CursorPos, true)) != FHintControl) {
        CancelHint();
        return;
    }
    // Filled with defaults that first the control, through CM_HINTSHOW, and then OnShowHint may
    // change in place; what is left afterwards decides text, position, window class and times.
    THintInfo info;
    info.HintControl = FHintControl;
    info.HintWindowClass = FHintWindowClass;
    info.HintPos = TPoint{CursorPos.X, CursorPos.Y + CursorHeightMargin()};
    info.HintMaxWidth = Screen->Width();
    info.HintColor = FHintColor;
    info.CursorRect = FHintControl->ClientRect();
    info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    info.HideTimeout = FHintHidePause;
    info.HintStr = GetShortHint(FHintControl->Hint());
    // Zero lets the hint show; with another result OnShowHint is not asked at all.
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
    if (canShow)
        FOnShowHint(info.HintStr, canShow, info);
    // CM_HINTSHOW may have freed the control.
    FHintActive = canShow && FHintControl;
    if (FHintActive && !info.HintStr.empty()) {
        // A class that a handler set to null or to something other than a hint window is replaced
        // by the application's own.
        TClass cls = info.HintWindowClass && info.HintWindowClass->InheritsFrom(THintWindow::StaticClass())
                         ? info.HintWindowClass
                         : FHintWindowClass;
        // The window is kept from hint to hint and made anew only when another class is wanted.
        if (!FHintWindow || FHintWindow->ClassType() != cls) {
            Free(FHintWindow);
            FHintWindow = static_cast<THintWindow*>(cls->Construct(this));
        }
        FHintCursorRect = info.CursorRect;
        // The size comes back relative to the hint's corner and is then moved to its place: {0, 0,
        // 120, 18} at {300, 420} becomes {300, 420, 420, 438}.
        TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
        r = TRect{r.Left + info.HintPos.X, r.Top + info.HintPos.Y, r.Right + info.HintPos.X,
                  r.Bottom + info.HintPos.Y};
        FHintWindow->SetColor(info.HintColor);
        FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
        // With a reshow time the timer calls ActivateHint again, so the text can follow a changing
        // state; otherwise it hides the hint.
        if (info.ReshowTimeout > 0)
            StartHintTimer(info.ReshowTimeout, THintTimer::Reshow);
        else
            StartHintTimer(info.HideTimeout, THintTimer::Hide);
        return;
    }
    // No text yet, but the control wants to be asked again: the hint stays active without opening
    // a window.
    if (FHintActive && info.ReshowTimeout > 0) {
        StartHintTimer(info.ReshowTimeout, THintTimer::Reshow);
        return;
    }
    CancelHint();
}

void TApplication::HideHint()
{
    // Hides without freeing, so the next hint can reuse the window.
    if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
        ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint()
{
    // The one way back to rest: timer stopped, window hidden, control forgotten. It may be called
    // when no hint is pending, and ControlDestroyed counts on it to drop the pointer.
    StopHintTimer();
    HideHint();
    FHintActive = false;
    FHintControl = nullptr;
    FHintCursorRect = TRect{};
}

// --- Unit ----------------------------------------------------------------------

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// What controls ask of the forms, the screen and the application.
class TFormsLayer final : public IControlsApplication {
public:
    TWinControl* ParentForm(TControl* control, bool topForm) override { return GetParentForm(control, topForm); }
    void FocusControl(TWinControl* form, TWinControl* control) override
    {
        // The casts in this class are unchecked: the form passed in must be a TCustomForm, as one
        // obtained from ParentForm is.
        static_cast<TCustomForm*>(form)->FocusControl(control);
    }
    bool SetFocusedControl(TWinControl* form, TWinControl* control) override
    {
        return static_cast<TCustomForm*>(form)->SetFocusedControl(control);
    }
    void DefocusControl(TWinControl* form, TWinControl* control, bool removing) override
    {
        static_cast<TCustomForm*>(form)->DefocusControl(control, removing);
    }
    bool KeyPreview(TWinControl* form) override { return static_cast<TCustomForm*>(form)->KeyPreview(); }
    void HintMouseMessage(TControl* control, TMessage& message) override
    {
        Application->HintMouseMessage(control, message);
    }
    void HandleException(TObject* sender) override { Application->HandleException(sender); }
    TCursor ScreenCursor() override { return Screen->Cursor(); }
    HCURSOR CursorHandle(TCursor cursor) override { return Screen->Cursors(cursor); }
    // Also called while the application frees its forms, when only the
    // screen is left to forget the control.
    void ControlDestroyed(TControl* control) override
    {
        if (Application)
            Application->ControlDestroyed(control);
        else if (Screen)
            Screen->ControlDestroyed(control);
    }
};

TFormsLayer FormsLayer;

void InitForms()
{
    Screen = New<TScreen>(nullptr);
    Application = New<TApplication>(nullptr);
    SetControlsApplication(&FormsLayer);
    // These hooks capture nothing and read the global at the time of the call, so they have to be
    // removed before the application goes, as DoneForms does.
    SetApplicationHandleException([](TObject* sender) { Application->HandleException(sender); });
    SetApplicationActionHooks([](TBasicAction* action) { return Application->ExecuteAction(action); },
                              [](TBasicAction* action) { return Application->UpdateAction(action); });
}

void DoneForms()
{
    SetApplicationActionHooks(nullptr, nullptr);
    SetApplicationHandleException(nullptr);
    // The forms the application frees still hand their focus back through
    // the layer, or the screen would keep controls that are gone.
    FreeAndNil(Application);
    // The layer outlives the application because controls destroyed along with it still report
    // through ControlDestroyed.
    SetControlsApplication(nullptr);
    FreeAndNil(Screen);
}

} // namespace

const TUnit FormsUnit{"Forms", InitForms, DoneForms};

HWND ApplicationDesktopWindow()
{
    if (!Application)
        return 0;
    // The window that stands for the program on the taskbar: the main form if it was given that
    // role and exists, otherwise the hidden application window.
    if (Application->MainFormOnTaskBar() && Application->MainForm())
        return Application->MainForm()->Handle();
    return Application->Handle();
}

bool IsApplicationDesktopWindowMinimized()
{
    const HWND handle = ApplicationDesktopWindow();
    // The hidden application window is never iconic itself.
    if (Application && handle == Application->Handle())
        return Application->IsMinimized();
    // With no application there is no handle either, and the answer is false.
    return handle && IsIconic(handle);
}
