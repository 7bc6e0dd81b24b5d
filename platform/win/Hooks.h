#pragma once
// Window hooks of one thread, newest hook first; each passes on with
// CallNextHookEx. WH_CALLWNDPROC sees every message sent (SendMessage) to a
// window of the thread, before the window procedure. WH_KEYBOARD and WH_MOUSE
// see each key and mouse message as GetMessage or PeekMessage takes it
// (code HC_ACTION when it is removed, HC_NOREMOVE when only peeked); a
// non-zero answer to HC_ACTION drops the message.
#include "platform/win/Window.h"

using HHOOK = std::uintptr_t;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_MOUSE = 7;
inline constexpr int HC_ACTION = 0;
inline constexpr int HC_NOREMOVE = 3;

// lParam of a WH_CALLWNDPROC call; wParam is nonzero when the calling thread
// sent the message.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

// WH_KEYBOARD: wParam is the virtual key, lParam the key message's lParam
// (bit 31 set for a release). WH_MOUSE: wParam is the mouse message, lParam
// a MOUSEHOOKSTRUCTEX (mouseData: the wheel delta in its high word).
struct MOUSEHOOKSTRUCT {
    POINT pt; // screen coordinates
    HWND hwnd;
    UINT wHitTestCode;
    std::uintptr_t dwExtraInfo;
};
struct MOUSEHOOKSTRUCTEX : MOUSEHOOKSTRUCT {
    DWORD mouseData;
};

// For the windows of threadId (0: the calling thread); module must be 0.
// Fails (0, errno EINVAL) for other kinds of hook.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the hook after `hook` in its chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
