#pragma once
// System-wide hotkeys: a key combination taken from the whole display, whose
// presses come as WM_HOTKEY (wParam the id, lParam the modifiers in the low
// word and the virtual key in the high word) to the window that registered
// it, or to the registering thread's queue for window 0.
#include "platform/rtl/WinTypes.h"

inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;

// FALSE (errno EEXIST) for an id the window already has or a combination this
// program holds already; FALSE (errno EBUSY) when another program holds it or
// the display cannot give it.
BOOL RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey);
// FALSE (errno ENOENT) for an id the window has not registered.
BOOL UnregisterHotKey(HWND wnd, int id);
