#pragma once
// Window hooks of one thread. Only WH_CALLWNDPROC is here: its procedures see
// every message sent (SendMessage) to a window of the thread, before the
// window procedure, newest hook first; each passes on with CallNextHookEx.
#include "platform/win/Window.h"

using HHOOK = std::uintptr_t;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int HC_ACTION = 0;

// lParam of a WH_CALLWNDPROC call; wParam is nonzero when the calling thread
// sent the message.
struct CWPSTRUCT {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

// For the windows of threadId (0: the calling thread); module must be 0.
// Fails (0, errno EINVAL) for other kinds of hook.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the hook after `hook` in its chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
