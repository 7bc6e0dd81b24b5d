#pragma once
// The window tree: parents and owners, z-order, visibility, position and
// size, show states, and coordinates.
//
// Child windows (WS_CHILD) lie in their parent's client area, in client
// coordinates, and are clipped to it; new ones go to the bottom of their
// siblings' z-order, new top-level windows to the top. Top-level windows are
// positioned in screen coordinates; the back end shows them (Backend.h).
// Minimized windows keep their rectangle but cannot be seen.
#include "platform/win/Window.h"

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = HWND(-1);
inline constexpr HWND HWND_NOTOPMOST = HWND(-2);

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// GetWindow, GetAncestor, ChildWindowFromPointEx.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;
inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; the receiver of
// WM_WINDOWPOSCHANGING may change it.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x, y, cx, cy;
    UINT flags;
};

// lParam of WM_NCCALCSIZE with wParam TRUE: rgrc[0] is the new window
// rectangle (parent client coordinates) and receives the new client area.
// With wParam FALSE (at creation) lParam is that one RECT.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

// lParam of WM_STYLECHANGING and WM_STYLECHANGED (wParam GWL_STYLE or GWL_EXSTYLE).
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

inline constexpr UINT WPF_SETMINPOSITION = 0x0001;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// rcNormalPosition is in screen coordinates.
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// The parent of a child window, the owner of a pop-up, else 0.
HWND GetParent(HWND wnd);
// Makes wnd a child of parent (0: a top-level window); its position numbers
// stay. Answers the old parent (0 also when it was top-level or on failure).
HWND SetParent(HWND wnd, HWND parent);
HWND GetAncestor(HWND wnd, UINT flags);
HWND GetWindow(HWND wnd, UINT cmd);
HWND GetTopWindow(HWND wnd); // the first child in z-order (0: top-level windows)
HWND GetDesktopWindow();     // stands for the screen: 0
// Every descendant, depth first, top of the z-order first, until the callback
// answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);

// Sends WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING), WM_NCCALCSIZE when
// the size or frame changes, and WM_WINDOWPOSCHANGED (whose default sends
// WM_MOVE and WM_SIZE). What the window uncovers is invalidated; a window
// whose size changed is invalidated where it grew (whole with CS_HREDRAW /
// CS_VREDRAW). HWND_TOPMOST and HWND_NOTOPMOST move top-level windows
// between the bands; owned windows stay above their owner.
BOOL SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND wnd);

// Positions applied together by EndDeferWindowPos.
using HDWP = std::uintptr_t;
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);

// Sends WM_SHOWWINDOW when visibility changes. Top-level windows are
// activated by SW_SHOW, SW_SHOWNORMAL, SW_SHOWMAXIMIZED and SW_RESTORE
// unless WS_EX_NOACTIVATE; maximized ones fill their monitor's work area.
// Answers whether the window was visible before.
BOOL ShowWindow(HWND wnd, int cmd);
BOOL IsWindowVisible(HWND wnd); // WS_VISIBLE on it and all its parents
BOOL IsIconic(HWND wnd);
BOOL IsZoomed(HWND wnd);
BOOL GetWindowPlacement(HWND wnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND wnd, const WINDOWPLACEMENT* placement);

// Sends WM_ENABLE; a disabled window loses the focus and the capture, and
// gets no mouse input (nor do its children). Answers whether it was disabled.
BOOL EnableWindow(HWND wnd, BOOL enable);
BOOL IsWindowEnabled(HWND wnd);

// Through WM_SETTEXT and WM_GETTEXT (DefWindowProc keeps the text).
BOOL SetWindowText(HWND wnd, const char16_t* text);
int GetWindowText(HWND wnd, char16_t* buffer, int maxCount);
int GetWindowTextLength(HWND wnd);

// (0, 0, client width, client height). GetWindowRect is in Window.h.
BOOL GetClientRect(HWND wnd, RECT* rect);
// The window rectangle that gives this client rectangle with these styles.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND wnd, POINT* point);
BOOL ScreenToClient(HWND wnd, POINT* point);
// From one window's client coordinates to another's (0: the screen). Answers
// the horizontal offset in the low word and the vertical one in the high
// word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);

// The deepest visible, enabled window under a screen point; windows whose
// WM_NCHITTEST answers HTTRANSPARENT and pass-through layered windows let
// the point through to what lies beneath.
HWND WindowFromPoint(POINT point);
// The child of parent at a point of parent's client area (hidden and disabled
// children too), parent itself when no child is there, 0 outside parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
