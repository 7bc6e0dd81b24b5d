/*
 * Keeps the one shared record of which window is active and which holds focus, capture and
 * pointer, and sends the messages that follow when it changes. The public calls end in Activate,
 * ChangeFocus or ChangeCapture, which update the record under the window lock and send messages
 * after leaving it. Handlers may call back in or destroy windows, so handles and state are checked
 * again between messages. Windows being hidden, disabled or destroyed go through Leave, which
 * clears them from the record and passes focus and activation on.
 */
#include <cerrno>

#include "platform/win/Input.h"
#include "platform/win/WindowSystem.h"

TInputState& InputState()
{
    // Allocated on first use and not deleted, so the state is still there for code that runs
    // during static destruction.
    static TInputState* state = new TInputState;
    return *state;
}

namespace {
enum class TLeave { Hidden, Disabled, Destroyed };

bool InTree(TWnd& root, HWND wnd)
{
    auto w = Lookup(wnd);
    return w && IsDescendant(root, *w);
}

// May the top-level window become active on its own (next in line)?
bool CanTakeActivation(TWnd& wnd)
{
    const DWORD style = StyleOf(wnd);
    const DWORD ex = ExStyleOf(wnd);
    return (style & WS_VISIBLE) && !(style & (WS_DISABLED | WS_MINIMIZE)) &&
           !(ex & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && !wnd.MessageOnly;
}

// Prefers the owner of the leaving window, then the first fit window of the same thread in
// top-level order. Windows owned by the leaving one are passed over. The caller holds the window
// lock.
HWND NextToActivate(TWnd& leaving)
{
    if (auto owner = Lookup(leaving.Owner); owner && owner.get() != &leaving && CanTakeActivation(*owner))
        return owner->Handle;
    for (TWnd* top : TopLevels())
        if (top != &leaving && top->ThreadId == leaving.ThreadId && top->Owner != leaving.Handle &&
            CanTakeActivation(*top))
            return top->Handle;
    return 0;
}

// The topmost shown, enabled window that the disabled one owns, directly or
// through other owned windows; 0 when there is none. Under the window lock.
HWND EnabledOwnedWindow(TWnd& disabled)
{
    for (TWnd* top : TopLevels()) {
        if (!(StyleOf(*top) & WS_VISIBLE) || (StyleOf(*top) & WS_DISABLED) || top->MessageOnly)
            continue;
        size_t depth = 0;
        // The depth limit ends the walk even if owners form a ring: no chain can be longer than
        // the number of top-level windows.
        for (auto owner = Lookup(top->Owner); owner && depth < TopLevels().size(); owner = Lookup(owner->Owner), ++depth)
            if (owner.get() == &disabled)
                return top->Handle;
    }
    return 0;
}

void SendFocus(HWND from, HWND to)
{
    if (from && IsWindow(from))
        SendMessage(from, WM_KILLFOCUS, WPARAM(to), 0);
    if (to && IsWindow(to)) {
        // The WM_KILLFOCUS handler may have moved the focus elsewhere. That nested change sends
        // its own messages, so a late WM_SETFOCUS here would tell the wrong window it has the
        // focus.
        bool still;
        {
            TWindowGuard lock(WindowLock());
            still = InputState().Focus == to;
        }
        if (still)
            SendMessage(to, WM_SETFOCUS, WPARAM(from), 0);
    }
}

void ChangeFocus(HWND to)
{
    HWND from;
    {
        TWindowGuard lock(WindowLock());
        from = InputState().Focus;
        if (from == to)
            return;
        // Stored before any message goes out, so a handler that asks GetFocus already sees the new
        // window.
        InputState().Focus = to;
    }
    SendFocus(from, to);
}

void ChangeCapture(HWND to)
{
    HWND from;
    {
        TWindowGuard lock(WindowLock());
        from = InputState().Capture;
        if (from == to)
            return;
        InputState().Capture = to;
        if (IWindowBackend* backend = BackendIfAny()) {
            auto wnd = Lookup(to);
            backend->GrabPointer(wnd ? RootOf(*wnd).Native.get() : nullptr);
        }
    }
    if (from && IsWindow(from))
        SendMessage(from, WM_CAPTURECHANGED, 0, LPARAM(to));
}

void Leave(HWND handle, TLeave why)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return;
    HWND focusTo = 0, next = 0, postLeave = 0;
    bool moveFocus = false, activate = false, dropCapture = false;
    {
        // Under the lock this only decides and clears fields. The steps that send messages wait in
        // local flags until the lock is released.
        TWindowGuard lock(WindowLock());
        TInputState& s = InputState();
        TWnd& root = RootOf(*wnd);
        if (InTree(*wnd, s.Capture))
            dropCapture = true;
        if (InTree(*wnd, s.Tracked)) {
            postLeave = s.Tracked;
            s.Tracked = 0;
        }
        if (InTree(*wnd, s.Pointer))
            s.Pointer = 0;
        if (InTree(*wnd, s.ClickWnd))
            s.ClickWnd = 0;
        // A merely hidden window keeps the focus in the record. A destroyed child hands it to its
        // parent; a disabled window or a destroyed one without a parent leaves it at 0.
        if (InTree(*wnd, s.Focus) && (why == TLeave::Disabled || why == TLeave::Destroyed)) {
            moveFocus = true;
            focusTo = why == TLeave::Destroyed && wnd->ParentWnd ? wnd->ParentWnd->Handle : 0;
        }
        // Only the active top-level window passes activation on. Disabling it, as a modal dialog
        // does to its owner, leaves it active.
        if (&root == wnd.get() && s.Active == handle && why != TLeave::Disabled) {
            activate = true;
            next = NextToActivate(*wnd);
        }
    }
    if (dropCapture)
        ChangeCapture(0);
    if (postLeave && why != TLeave::Destroyed)
        PostMessage(postLeave, WM_MOUSELEAVE, 0, 0);
    if (moveFocus)
        ChangeFocus(focusTo);
    // When nothing can follow, next is 0 and the whole program becomes inactive.
    if (activate)
        Activate(next, WA_ACTIVE, false);
}

// Counts an activation of ours while its handlers run.
class TActivating {
public:
    explicit TActivating(bool AOurs) : FOurs(AOurs)
    {
        if (FOurs) {
            TWindowGuard lock(WindowLock());
            // A count, not a flag, because a handler may activate another window while the outer
            // activation is still running.
            ++InputState().Activating;
        }
    }
    ~TActivating()
    {
        if (FOurs) {
            TWindowGuard lock(WindowLock());
            --InputState().Activating;
        }
    }
    TActivating(const TActivating&) = delete;
    TActivating& operator=(const TActivating&) = delete;

private:
    bool FOurs;
};
} // namespace

void Activate(HWND handle, WORD how, bool fromBackend)
{
    if (handle) {
        auto wnd = Lookup(handle);
        if (!wnd)
            return;
        handle = GetAncestor(handle, GA_ROOT);
    }
    // Lives until the function returns, so it covers every message sent below. Deactivations and
    // activations reported by the display are not counted.
    TActivating activating(handle && !fromBackend);
    HWND old;
    bool appChange;
    {
        TWindowGuard lock(WindowLock());
        TInputState& s = InputState();
        // The display's word that the program lost the keyboard, heard while
        // an activation of ours runs its handlers, predates the focus that
        // activation asks the display for at its end.
        if (fromBackend && !handle && s.Activating > 0)
            return;
        old = s.Active;
        if (old == handle && s.AppActive == (handle != 0))
            return;
        appChange = s.AppActive != (handle != 0);
        s.Active = handle;
        s.AppActive = handle != 0;
        // Keys already down at the switch are marked as belonging to the earlier window. Only the
        // down bit is kept: a state of 0x81 is stored as 0x80, a state of 0x01 as 0.
        if (old != handle)
            for (int vk = 0; vk < 256; ++vk)
                s.HeldForEarlierWindow[vk] = s.Keys[vk] & 0x80;
    }
    if (old && old != handle && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), LPARAM(handle));
    }
    if (appChange) {
        // The handles are copied out first because handlers may create or destroy top-level
        // windows while the messages go round.
        std::vector<HWND> tops;
        {
            TWindowGuard lock(WindowLock());
            for (TWnd* top : TopLevels())
                if (!top->MessageOnly)
                    tops.push_back(top->Handle);
        }
        for (HWND top : tops)
            if (IsWindow(top))
                SendMessage(top, WM_ACTIVATEAPP, handle ? 1 : 0, 0);
    }
    HWND focus;
    {
        TWindowGuard lock(WindowLock());
        // A focus already inside the new window stays. One outside it, or any focus when no window
        // becomes active, is cleared before the new window hears WM_ACTIVATE.
        focus = InputState().Focus;
        auto root = Lookup(handle);
        if (focus && root && InTree(*root, focus))
            focus = 0;
    }
    if (focus)
        ChangeFocus(0);
    if (!handle || !IsWindow(handle))
        return;
    {
        TWindowGuard lock(WindowLock());
        if (InputState().Active != handle)
            return; // activation moved on meanwhile
    }
    // SWP_NOACTIVATE keeps raising the window from starting another activation.
    SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(handle, WM_NCACTIVATE, 1, 0);
    SendMessage(handle, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(handle) ? 1 : 0), LPARAM(old));
    // When the display itself reported the activation, it needs no request. The window is looked
    // up again since the handlers above may have destroyed it.
    if (!fromBackend)
        if (auto wnd = Lookup(handle)) {
            TWindowGuard lock(WindowLock());
            if (wnd->Native)
                wnd->Native->Activate();
        }
}

void ActivateFromBackend(HWND wnd)
{
    const HWND root = GetAncestor(wnd, GA_ROOT);
    HWND owned = 0;
    bool disabled = false;
    {
        TWindowGuard lock(WindowLock());
        auto w = Lookup(root);
        if (!w)
            return;
        // A click on a disabled owner is turned towards the enabled window it owns, typically its
        // modal dialog. With no such window the display's report is ignored.
        disabled = StyleOf(*w) & WS_DISABLED;
        if (disabled)
            owned = EnabledOwnedWindow(*w);
    }
    if (!disabled) {
        Activate(root, WA_ACTIVE, true);
        return;
    }
    if (!owned)
        return;
    if (GetActiveWindow() != owned) {
        // Passed as our own activation, so the display is also asked to move its focus from the
        // disabled window to this one.
        Activate(owned, WA_ACTIVE, false);
        return;
    }
    // Already active here: the display is asked for its focus again.
    TWindowGuard lock(WindowLock());
    if (auto w = Lookup(owned); w && w->Native)
        w->Native->Activate();
}

void WindowGoingAway(HWND wnd, bool destroyed) { Leave(wnd, destroyed ? TLeave::Destroyed : TLeave::Hidden); }

void WindowDisabled(HWND wnd) { Leave(wnd, TLeave::Disabled); }

HWND SetCapture(HWND wnd)
{
    if (!IsWindow(wnd)) {
        errno = EINVAL;
        return 0;
    }
    const HWND old = GetCapture();
    ChangeCapture(wnd);
    return old;
}

BOOL ReleaseCapture()
{
    ChangeCapture(0);
    return 1;
}

HWND GetCapture()
{
    TWindowGuard lock(WindowLock());
    return InputState().Capture;
}

HWND SetFocus(HWND wnd)
{
    const HWND old = GetFocus();
    if (wnd) {
        if (!IsWindow(wnd)) {
            errno = EINVAL;
            return 0;
        }
        const HWND root = GetAncestor(wnd, GA_ROOT);
        // Activation comes first because Activate clears a focus that lies outside the window it
        // activates. Its handlers may destroy the target, hence the second check.
        if (GetActiveWindow() != root || !GetForegroundWindow())
            Activate(root, WA_ACTIVE, false);
        if (!IsWindow(wnd))
            return old;
    }
    ChangeFocus(wnd);
    return old;
}

HWND GetFocus()
{
    TWindowGuard lock(WindowLock());
    return InputState().Focus;
}

HWND SetActiveWindow(HWND wnd)
{
    if (wnd && !IsWindow(wnd)) {
        errno = EINVAL;
        return 0;
    }
    const HWND old = GetActiveWindow();
    Activate(wnd, WA_ACTIVE, false);
    return old;
}

HWND GetActiveWindow()
{
    TWindowGuard lock(WindowLock());
    return InputState().Active;
}

HWND GetForegroundWindow()
{
    TWindowGuard lock(WindowLock());
    // Active may be set while the program is not in front, so the two getters can differ.
    return InputState().AppActive ? InputState().Active : 0;
}

BOOL SetForegroundWindow(HWND wnd)
{
    if (!IsWindow(wnd)) {
        errno = EINVAL;
        return 0;
    }
    Activate(wnd, WA_ACTIVE, false);
    return 1;
}
