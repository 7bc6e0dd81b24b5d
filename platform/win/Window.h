#pragma once
// Windows of the message core: handles, classes registered by name, window
// procedures and subclassing, message-only windows, lookup and enumeration.
//
// A window belongs to the thread that created it: its procedure runs only on
// that thread, and only that thread may destroy it. Handles are never reused.
// Lookup and enumeration see the windows of this process only.
#include <functional>

#include "platform/rtl/System.h"
#include "platform/win/Messages.h"

using ATOM = WORD;
using HINSTANCE = std::uintptr_t;
using HMENU = std::uintptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

// Parent of message-only windows: they receive messages but are never shown,
// enumerated or found by FindWindow (FindWindowEx with this parent finds them).
inline constexpr HWND HWND_MESSAGE = HWND(-3);

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = 0;
    const char16_t* lpszClassName = nullptr;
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

// Sends WM_NCCREATE (0 fails the creation) and WM_CREATE (-1 fails it) with a
// CREATESTRUCT. Fails (0) for an unknown class or parent.
HWND CreateWindowEx(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, destroys the child windows, sends WM_NCDESTROY; drops the
// window's timers and the messages still posted to it. Owner thread only
// (else FALSE, errno EPERM).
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
// The rectangle given at creation.
BOOL GetWindowRect(HWND wnd, RECT* rect);

// GWLP_WNDPROC (subclassing: keep the old value and pass on with
// CallWindowProc), GWLP_USERDATA, GWL_STYLE, GWL_EXSTYLE. Setting answers the
// old value.
LONG_PTR GetWindowLongPtr(HWND wnd, int index);
LONG_PTR SetWindowLongPtr(HWND wnd, int index, LONG_PTR value);

// Calls a procedure value taken from GetWindowLongPtr or MakeObjectInstance.
LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// WM_NCCREATE answers TRUE; WM_CLOSE destroys the window; WM_SYSCOMMAND with
// SC_CLOSE sends WM_CLOSE; everything else answers 0.
LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A window procedure that calls a method with the message record: the class
// library's way of giving an object its own window. The value is usable
// wherever a WNDPROC is stored (SetWindowLongPtr, WNDCLASS) and through
// CallWindowProc, but is not itself callable. Free it after the windows that
// use it are gone.
using TWndMethod = std::function<void(TMessage& message)>;
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC instance);
