#pragma once
// Mouse and keyboard input, focus, capture and activation.
//
// The back end reports input in screen coordinates (Backend.h); the window
// layer sends it to windows as Windows does:
// - The mouse goes to the capture window, else to the deepest window under
//   it (see WindowFromPoint). Over the client area come WM_MOUSEMOVE and the
//   button messages with client coordinates and MK_* flags, elsewhere the
//   WM_NC* messages with the hit code and screen coordinates. Without capture
//   each one is preceded by WM_SETCURSOR. A second press within
//   GetDoubleClickTime and the SM_CXDOUBLECLK box on a CS_DBLCLKS window is a
//   double click. The wheel (WM_MOUSEWHEEL, WM_MOUSEHWHEEL: 120 per notch,
//   screen coordinates) goes to the window under the mouse; DefWindowProc
//   hands it on to the parent. Disabled windows get no mouse input; a
//   disabled child leaves it to its parent.
// - A press in a top-level window that is not active sends WM_MOUSEACTIVATE
//   and activates it unless the answer says not to (MA_NOACTIVATE...) or the
//   window has WS_EX_NOACTIVATE; the *ANDEAT answers drop the press.
// - Keys go to the focus window, else to the active window as system keys:
//   WM_KEYDOWN and WM_KEYUP, or WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is
//   down (and Ctrl is not) and for F10. TranslateMessage posts what a key
//   types as WM_CHAR (WM_SYSCHAR); text from an input method comes as WM_CHAR.
// - Activation: WM_NCACTIVATE and WM_ACTIVATE to the window losing it, then
//   WM_ACTIVATEAPP to the top-level windows when the program as a whole gains
//   or loses it, then WM_NCACTIVATE and WM_ACTIVATE to the new one, which
//   comes to the top; DefWindowProc's WM_ACTIVATE gives it the focus. An
//   active window that is hidden, minimized, disabled or destroyed passes
//   activation to its owner or the next top-level window (not tool windows).
#include "platform/win/Window.h"

// Virtual keys.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_CANCEL = 0x03;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_XBUTTON1 = 0x05;
inline constexpr UINT VK_XBUTTON2 = 0x06;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12; // Alt
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70; // VK_F1 + n - 1 is Fn, up to F24
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_F24 = 0x87;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_LSHIFT = 0xA0;
inline constexpr UINT VK_RSHIFT = 0xA1;
inline constexpr UINT VK_LCONTROL = 0xA2;
inline constexpr UINT VK_RCONTROL = 0xA3;
inline constexpr UINT VK_LMENU = 0xA4;
inline constexpr UINT VK_RMENU = 0xA5;
inline constexpr UINT VK_OEM_1 = 0xBA;
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;
inline constexpr UINT VK_OEM_3 = 0xC0;
inline constexpr UINT VK_OEM_4 = 0xDB;
inline constexpr UINT VK_OEM_5 = 0xDC;
inline constexpr UINT VK_OEM_6 = 0xDD;
inline constexpr UINT VK_OEM_7 = 0xDE;

// TrackMouseEvent. Only leaving is tracked: WM_MOUSELEAVE is posted once
// when the mouse leaves the window's client area (at once when it is not
// there now); hover requests are accepted and never answered.
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_NONCLIENT = 0x00000010;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = 0;
    DWORD dwHoverTime = HOVER_DEFAULT;
};

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// All mouse input goes to the window until released; the window losing the
// capture gets WM_CAPTURECHANGED (lParam: the new capture window).
HWND SetCapture(HWND wnd);
BOOL ReleaseCapture();
HWND GetCapture();

// WM_KILLFOCUS to the window losing the focus (wParam: the new one), then
// WM_SETFOCUS to the new one (wParam: the old one). A window whose top-level
// window is not active is activated first. Answers the old focus window.
HWND SetFocus(HWND wnd);
HWND GetFocus();
// Of a top-level window (or the top-level window of a child).
HWND SetActiveWindow(HWND wnd);
HWND GetActiveWindow();
// The active window while the program has the keyboard, else 0.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND wnd);

// High bit: down; low bit: toggled (Caps Lock, Num Lock, Scroll Lock).
// GetKeyState follows the input messages as they are made, GetAsyncKeyState
// the input as the back end reports it.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);

// Focus, activation and key state are one for the whole program, so every
// thread shares them already: TRUE for two different threads.
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);

// The pointer in screen coordinates; FALSE when the back end does not know
// it. SetCursorPos moves it (and the windows get the move).
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// The time and the pointer position of the last message taken from the
// queue (the position packed as in mouse messages).
DWORD GetMessagePos();
LONG GetMessageTime();
