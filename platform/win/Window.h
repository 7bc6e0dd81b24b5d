#pragma once
// Windows of the message core: handles, classes registered by name, window
// procedures and subclassing, message-only windows, lookup and enumeration.
//
// A window belongs to the thread that created it: its procedure runs only on
// that thread, and only that thread may destroy it. Handles are never reused.
// Lookup and enumeration see the windows of this process only.
#include <functional>

#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/System.h"
#include "platform/win/Messages.h"

using ATOM = WORD;
using HINSTANCE = std::uintptr_t;
using HMENU = std::uintptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Window styles. A window without WS_CHILD is top-level; the parent given at
// creation is then its owner (it stays above its owner and goes with it).
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000; // siblings above are left out of its painting
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000; // its children are left out of its painting
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000; // a one-pixel frame around the client area
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;     // set and cleared by SetWindowPos only
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020; // with WS_EX_LAYERED: the mouse passes through
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200; // a two-pixel sunken frame
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000; // never activated by clicks or showing

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001; // redrawn whole when the height changes
inline constexpr UINT CS_HREDRAW = 0x0002; // redrawn whole when the width changes
inline constexpr UINT CS_DBLCLKS = 0x0008; // gets double-click messages
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_DROPSHADOW = 0x00020000;

inline constexpr int CW_USEDEFAULT = int(0x80000000);

// Parent of message-only windows: they receive messages but are never shown,
// enumerated or found by FindWindow (FindWindowEx with this parent finds them).
inline constexpr HWND HWND_MESSAGE = HWND(-3);

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = 0;
    const char16_t* lpszClassName = nullptr;
    HCURSOR hCursor = 0;       // set by DefWindowProc's WM_SETCURSOR over the client area
    HBRUSH hbrBackground = 0;  // WM_ERASEBKGND's fill; a COLOR_* index + 1 names a system colour
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    DWORD style;
    const char16_t* lpszName;
    const char16_t* lpszClass;
    DWORD dwExStyle;
};

// Classes are process-wide, named case-insensitively (ASCII). RegisterClass
// fails (0, errno EEXIST) for a name in use; UnregisterClass fails while
// windows of the class exist (EBUSY). The instance handle is only recorded.
ATOM RegisterClass(const WNDCLASS* wndClass);
BOOL UnregisterClass(const char16_t* className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char16_t* className, WNDCLASS* wndClass);

// Sends WM_NCCREATE (0 fails the creation), WM_NCCALCSIZE, WM_CREATE (-1
// fails it) with a CREATESTRUCT, then WM_SIZE and WM_MOVE, and shows a
// WS_VISIBLE window with ShowWindow. For a WS_CHILD window parent is its
// parent (required); for others it names the owner (its top-level window
// becomes the owner). Fails (0) for an unknown class or parent.
HWND CreateWindowEx(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the owned windows, hides the window, sends WM_DESTROY, destroys
// the child windows, sends WM_NCDESTROY; drops the window's timers and the
// messages still posted to it. Owner thread only (else FALSE, errno EPERM).
BOOL DestroyWindow(HWND wnd);
BOOL IsWindow(HWND wnd);
BOOL IsChild(HWND parent, HWND wnd);

// Top-level windows in creation order; null names match any window.
HWND FindWindow(const char16_t* className, const char16_t* windowName);
// The next window after `childAfter` (0: the first) among the children of
// `parent` (0: top-level windows; HWND_MESSAGE: message-only windows).
HWND FindWindowEx(HWND parent, HWND childAfter, const char16_t* className, const char16_t* windowName);
// Calls `callback` for each top-level window until it answers FALSE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);

// The owner thread's id, and the process id through `processId`; 0 for an
// unknown window.
DWORD GetWindowThreadProcessId(HWND wnd, DWORD* processId);
// Copies at most maxCount - 1 characters and a terminating 0; answers the
// number copied.
int GetClassName(HWND wnd, char16_t* buffer, int maxCount);
// The window's rectangle in screen coordinates (WindowTree.h has the rest of
// the geometry).
BOOL GetWindowRect(HWND wnd, RECT* rect);

// GWLP_WNDPROC (subclassing: keep the old value and pass on with
// CallWindowProc), GWLP_USERDATA, GWL_STYLE, GWL_EXSTYLE, GWLP_HWNDPARENT (a
// top-level window's owner, else the parent; setting it changes the owner
// of a top-level window to the root of the value, 0 for none, and fails for
// a child window or an owner that the window owns). Setting answers the
// old value; setting a style sends WM_STYLECHANGING (which may change the
// new value) and WM_STYLECHANGED, and changes nothing else (use SetWindowPos
// and ShowWindow for what shows).
LONG_PTR GetWindowLongPtr(HWND wnd, int index);
LONG_PTR SetWindowLongPtr(HWND wnd, int index, LONG_PTR value);

// The system menu of a top-level window, as far as the close command: the
// window's close request (WM_SYSCOMMAND SC_CLOSE from the display or Alt+F4)
// is ignored while that command is greyed or disabled. GetSystemMenu answers
// 0 for child and unknown windows; with revert set it enables the command
// again and answers 0. EnableMenuItem answers the command's previous state,
// or -1 for commands the menu has not (only SC_CLOSE, by command).
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
HMENU GetSystemMenu(HWND wnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
// The state bits of a command (MF_GRAYED, MF_DISABLED), or UINT(-1).
UINT GetMenuState(HMENU menu, UINT id, UINT flags);

// Calls a procedure value taken from GetWindowLongPtr or MakeObjectInstance.
LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling:
// - WM_NCCREATE, WM_NCACTIVATE: TRUE. WM_NCCALCSIZE: the client area is the
//   window less its frame (WS_BORDER 1 pixel, WS_EX_CLIENTEDGE 2,
//   WS_EX_STATICEDGE 1; captions are the display's own). WM_NCPAINT and
//   WM_PRINT with PRF_NONCLIENT draw that frame. WM_NCHITTEST: HTCLIENT,
//   HTBORDER or HTNOWHERE.
// - WM_PAINT (without a DC in wParam) validates; WM_ERASEBKGND fills with
//   the class brush and answers 1, or answers 0 without one; WM_PRINT sends
//   WM_ERASEBKGND and WM_PRINTCLIENT and prints the visible children at
//   their places, as its flags ask.
// - WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE as the client area moved
//   or changed size; WM_SETREDRAW clears or restores WS_VISIBLE; WM_SETTEXT,
//   WM_GETTEXT and WM_GETTEXTLENGTH keep the window's text.
// - WM_SETCURSOR asks the parent first, then sets the class cursor over the
//   client area and the arrow (or a sizing arrow) elsewhere.
//   WM_MOUSEACTIVATE asks the parent, else MA_ACTIVATE. WM_MOUSEWHEEL,
//   WM_MOUSEHWHEEL and WM_CONTEXTMENU go on to the parent.
// - WM_RBUTTONUP, Shift+F10 and the Apps key send WM_CONTEXTMENU (lParam -1
//   from the keyboard); Alt+F4 sends WM_SYSCOMMAND SC_CLOSE to the top-level
//   window. WM_ACTIVATE focuses the window it activates; WM_CANCELMODE
//   releases its capture.
// - WM_CLOSE destroys the window; WM_SYSCOMMAND with SC_CLOSE sends WM_CLOSE
//   (unless the system menu's close command is greyed or disabled),
//   SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE show it so.
// Everything else answers 0.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A window procedure that calls a method with the message record: the class
// library's way of giving an object its own window. The value is usable
// wherever a WNDPROC is stored (SetWindowLongPtr, WNDCLASS) and through
// CallWindowProc, but is not itself callable. Free it after the windows that
// use it are gone.
using TWndMethod = std::function<void(TMessage& message)>;
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC instance);
