/*
 * Keeps each window's show state, enabled state and text access. ShowWindow picks the new state
 * and records it in ShowCmd, NormalRect, RestoreMaximized and the style bits under the window
 * lock, then leaves the lock before it sends messages and lets SetWindowPos apply rectangle and
 * visibility. SetWindowPlacement fills the same fields and then calls ShowWindow;
 * GetWindowPlacement reads them back. The text functions store nothing and ask the window's
 * procedure by message.
 */
#include <cerrno>

#include "platform/win/Monitors.h"
#include "platform/win/WindowSystem.h"

BOOL ShowWindow(HWND handle, int cmd)
{
    auto wnd = Lookup(handle);
    if (!wnd || wnd->MessageOnly)
        return Fail<BOOL>(EINVAL);
    const bool wasVisible = StyleOf(*wnd) & WS_VISIBLE;
    if (cmd == SW_HIDE) {
        if (!wasVisible)
            return 0;
        SendMessage(handle, WM_SHOWWINDOW, 0, 0);
        SetWindowPos(handle, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 1;
    }
    UINT state = SW_SHOWNORMAL;
    // These commands show the window in the state it already has, so the state chosen below is
    // replaced by ShowCmd.
    bool keepState = cmd == SW_SHOW || cmd == SW_SHOWNA || cmd == SW_SHOWDEFAULT;
    switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: state = SW_SHOWMINIMIZED; break;
    case SW_SHOWMAXIMIZED: state = SW_SHOWMAXIMIZED; break;
    default: break;
    }
    bool activate = cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                    cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWDEFAULT;
    RECT target;
    bool stateChanged = false;
    {
        TWindowGuard lock(WindowLock());
        if (wnd->ParentWnd)
            keepState = true; // child windows are never minimized or maximized
        // A window minimized while maximized goes back to maximized on the first SW_RESTORE; a
        // second one then makes it normal.
        if (cmd == SW_RESTORE && wnd->ShowCmd == SW_SHOWMINIMIZED && wnd->RestoreMaximized)
            state = SW_SHOWMAXIMIZED;
        if (keepState)
            state = wnd->ShowCmd;
        target = wnd->Rect;
        if (state != wnd->ShowCmd) {
            stateChanged = true;
            // Saved only when leaving the normal state. Going from maximized to minimized must not
            // overwrite it with the maximized rectangle.
            if (wnd->ShowCmd == SW_SHOWNORMAL)
                wnd->NormalRect = wnd->Rect;
            // Reads the old ShowCmd, so it must run before the assignment below.
            if (state == SW_SHOWMINIMIZED)
                wnd->RestoreMaximized = wnd->ShowCmd == SW_SHOWMAXIMIZED;
            wnd->ShowCmd = state;
            if (state == SW_SHOWMAXIMIZED) {
                HMONITOR monitor = MonitorFromRect(&wnd->NormalRect, MONITOR_DEFAULTTONEAREST);
                MONITORINFO info;
                // If the monitor query fails, the window keeps its current rectangle, as it does
                // when minimized.
                if (GetMonitorInfo(monitor, &info))
                    target = info.rcWork;
            } else if (state == SW_SHOWNORMAL) {
                target = wnd->NormalRect;
            }
            SetStyleBits(*wnd, WS_MINIMIZE, state == SW_SHOWMINIMIZED);
            SetStyleBits(*wnd, WS_MAXIMIZE, state == SW_SHOWMAXIMIZED);
        }
    }
    if (!wasVisible)
        SendMessage(handle, WM_SHOWWINDOW, 1, 0);
    const UINT flags =
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | (stateChanged ? SWP_STATECHANGED | SWP_FRAMECHANGED : 0);
    SetWindowPos(handle, 0, target.left, target.top, Width(target), Height(target), flags);
    // Also reached by SW_SHOW on a window that is already minimized: it is shown in that state and
    // not activated.
    if (state == SW_SHOWMINIMIZED && cmd != SW_SHOWMINIMIZED) {
        WindowGoingAway(handle, false);
        activate = false;
    }
    // Looked up again because a handler of the messages sent above may have destroyed the window.
    auto current = Lookup(handle);
    if (activate && current && ActivatesOnShow(*current) && IsWindowEnabled(handle))
        Activate(handle, WA_ACTIVE, false);
    return wasVisible ? 1 : 0;
}

BOOL IsWindowVisible(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return 0;
    TWindowGuard lock(WindowLock());
    return IsShown(*wnd) ? 1 : 0;
}

BOOL IsIconic(HWND handle)
{
    auto wnd = Lookup(handle);
    return wnd && (StyleOf(*wnd) & WS_MINIMIZE) ? 1 : 0;
}

BOOL IsZoomed(HWND handle)
{
    auto wnd = Lookup(handle);
    return wnd && (StyleOf(*wnd) & WS_MAXIMIZE) ? 1 : 0;
}

BOOL GetWindowPlacement(HWND handle, WINDOWPLACEMENT* placement)
{
    auto wnd = Lookup(handle);
    if (!wnd || !placement || placement->length != sizeof(WINDOWPLACEMENT))
        return Fail<BOOL>(EINVAL);
    TWindowGuard lock(WindowLock());
    placement->flags = wnd->ShowCmd == SW_SHOWMINIMIZED && wnd->RestoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // A hidden window reports SW_HIDE, whatever state ShowCmd holds for its next showing.
    placement->showCmd = (StyleOf(*wnd) & WS_VISIBLE) ? wnd->ShowCmd : SW_HIDE;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // NormalRect may be out of date while the window is normal, so the live rectangle is used
    // then.
    placement->rcNormalPosition = wnd->ShowCmd == SW_SHOWNORMAL ? wnd->Rect : wnd->NormalRect;
    return 1;
}

BOOL SetWindowPlacement(HWND handle, const WINDOWPLACEMENT* placement)
{
    auto wnd = Lookup(handle);
    if (!wnd || !placement || placement->length != sizeof(WINDOWPLACEMENT))
        return Fail<BOOL>(EINVAL);
    const RECT& r = placement->rcNormalPosition;
    bool normal;
    {
        TWindowGuard lock(WindowLock());
        wnd->NormalRect = r;
        wnd->RestoreMaximized = placement->flags & WPF_RESTORETOMAXIMIZED;
        normal = wnd->ShowCmd == SW_SHOWNORMAL;
    }
    // A normal window has to be moved now: NormalRect alone would be lost, since ShowWindow
    // overwrites it with the current rectangle when it leaves the normal state.
    if (normal)
        SetWindowPos(handle, 0, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    if (placement->showCmd != SW_HIDE || IsWindowVisible(handle))
        ShowWindow(handle, int(placement->showCmd));
    return 1;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return Fail<BOOL>(EINVAL);
    const bool wasDisabled = StyleOf(*wnd) & WS_DISABLED;
    // Nothing is sent when the window is already as asked. The result is the earlier disabled
    // state, not success: enabling a disabled window answers 1, enabling an enabled one 0.
    if (wasDisabled == !enable)
        return wasDisabled ? 1 : 0;
    SetStyleBits(*wnd, WS_DISABLED, !enable);
    if (!enable)
        WindowDisabled(handle);
    SendMessage(handle, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND handle)
{
    auto wnd = Lookup(handle);
    return wnd && !(StyleOf(*wnd) & WS_DISABLED) ? 1 : 0;
}

BOOL SetWindowText(HWND wnd, const char16_t* text)
{
    if (!IsWindow(wnd))
        return Fail<BOOL>(EINVAL);
    // A null text is sent as an empty string, so the procedure gets a valid pointer from here.
    return SendMessage(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? 1 : 0;
}

int GetWindowText(HWND wnd, char16_t* buffer, int maxCount)
{
    if (!IsWindow(wnd) || !buffer || maxCount <= 0)
        return Fail<int>(EINVAL);
    // The count includes room for the terminator, and the answer is whatever the window's
    // procedure returns, so a subclass can supply its own text.
    return int(SendMessage(wnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND wnd)
{
    if (!IsWindow(wnd))
        return Fail<int>(EINVAL);
    return int(SendMessage(wnd, WM_GETTEXTLENGTH, 0, 0));
}
