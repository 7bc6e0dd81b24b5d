#pragma once
// Desktop services: the display's bell, and what this platform does not
// have: accessibility events, recorded sounds, the shell's taskbar, and the
// window manager's taskbar thumbnails and live previews. They answer as
// Windows does where the service is missing, so callers take their "not
// available" paths; the messages that would come from them (the thumbnail
// requests, "TaskbarButtonCreated") never arrive. Touch gestures are in
// Gestures.h.
#include "platform/gfx/GdiTypes.h"
#include "platform/os/ShellNamespace.h" // HIMAGELIST
#include "platform/rtl/Unknown.h"
#include "platform/win/Gestures.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/Window.h"

// Accessibility events: nobody listens.
inline constexpr DWORD EVENT_SYSTEM_MENUSTART = 0x0004;
inline constexpr DWORD EVENT_SYSTEM_MENUEND = 0x0005;
inline constexpr DWORD EVENT_SYSTEM_MENUPOPUPSTART = 0x0006;
inline constexpr DWORD EVENT_SYSTEM_MENUPOPUPEND = 0x0007;
inline constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
inline constexpr LONG OBJID_WINDOW = 0;
inline constexpr LONG OBJID_MENU = -3;
inline constexpr LONG OBJID_CLIENT = -4;
inline constexpr LONG CHILDID_SELF = 0;
void NotifyWinEvent(DWORD event, HWND wnd, LONG objectId, LONG childId);

// The bell of the display: every MessageBeep type rings the display's own
// sound; Beep rings a tone of 37 to 32767 Hz (FALSE, errno EINVAL, outside).
// FALSE without a bell. The types are the message box's icon flags.
BOOL MessageBeep(UINT type);

// FindWindow finds this process's windows only. This finds another program's
// top-level window on the display by its class (the class part of WM_CLASS)
// and answers its process (_NET_WM_PID): the windows of the window manager's
// client list, or the root's children without one. Only a window of this
// host (WM_CLIENT_MACHINE) whose process belongs to this user counts. 0 when
// there is none or without a display.
DWORD FindForeignWindowProcess(const UnicodeString& className);
BOOL Beep(DWORD frequency, DWORD durationMs);

// Recorded sounds: FALSE, nothing is played.
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_NOSTOP = 0x0010;
inline constexpr DWORD SND_PURGE = 0x0040;
inline constexpr DWORD SND_ALIAS = 0x00010000;
BOOL PlaySound(const char16_t* sound, HINSTANCE module, DWORD flags);

// Application bars: windows that keep a strip at a screen edge for
// themselves, out of the work area of other windows (on X11 a strut of the
// window manager's). ABM_NEW registers hWnd with its callback message;
// ABM_QUERYPOS moves rc to uEdge of its monitor, inside the work area that
// other programs' panels and the bars registered before it leave;
// ABM_SETPOS does the same and keeps rc as the bar's strip; ABM_REMOVE gives
// the strip back. When a bar's strip changes, or a work area, the other
// bars get their callback message with ABN_POSCHANGED in wParam (posted).
// TRUE on success; FALSE for a window that is not (or, for ABM_NEW,
// already) registered. There is no taskbar: ABM_GETSTATE and
// ABM_GETTASKBARPOS answer 0 and leave the data as it was.
inline constexpr DWORD ABM_NEW = 0;
inline constexpr DWORD ABM_REMOVE = 1;
inline constexpr DWORD ABM_QUERYPOS = 2;
inline constexpr DWORD ABM_SETPOS = 3;
inline constexpr DWORD ABM_GETSTATE = 4;
inline constexpr DWORD ABM_GETTASKBARPOS = 5;
inline constexpr WPARAM ABN_POSCHANGED = 1;
inline constexpr UINT ABS_AUTOHIDE = 1;
inline constexpr UINT ABE_LEFT = 0;
inline constexpr UINT ABE_TOP = 1;
inline constexpr UINT ABE_RIGHT = 2;
inline constexpr UINT ABE_BOTTOM = 3;
struct APPBARDATA {
    DWORD cbSize = sizeof(APPBARDATA);
    HWND hWnd = 0;
    UINT uCallbackMessage = 0;
    UINT uEdge = 0;
    RECT rc{};
    LPARAM lParam = 0;
};
UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data);

// The notification area, where the desktop has one (FALSE otherwise, and
// "TaskbarCreated" comes to the icon's window when one appears). The icon's
// callback message carries uID in wParam and the pointer's WM_* message, or
// NIN_BALLOON*, in lParam. NIF_INFO shows szInfoTitle and szInfo in a
// balloon beside the icon for 10 seconds; an empty szInfo takes it away.
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;
inline constexpr UINT NIF_INFO = 0x10;
inline constexpr UINT NIF_GUID = 0x20;
inline constexpr UINT NIN_BALLOONSHOW = 0x0402;
inline constexpr UINT NIN_BALLOONTIMEOUT = 0x0404;
inline constexpr UINT NIN_BALLOONUSERCLICK = 0x0405;
struct NOTIFYICONDATAW {
    DWORD cbSize = 0;
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = 0;
    char16_t szTip[128] = {};
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    char16_t szInfo[256] = {};
    UINT uVersion = 0;
    char16_t szInfoTitle[64] = {};
    DWORD dwInfoFlags = 0;
    TGUID guidItem{};
    HICON hBalloonIcon = 0;
};
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

// Composition is on while a compositing manager owns the screen's
// _NET_WM_CM_S<n> selection (then per-pixel alpha and window opacity show).
// Blur behind a window is not available: E_NOTIMPL.
inline constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
inline constexpr DWORD DWM_BB_ENABLE = 0x1;
inline constexpr DWORD DWM_BB_BLURREGION = 0x2;
struct DWM_BLURBEHIND {
    DWORD dwFlags = 0;
    BOOL fEnable = 0;
    HRGN hRgnBlur = 0;
    BOOL fTransitionOnMaximized = 0;
};
HRESULT DwmIsCompositionEnabled(BOOL* enabled);
HRESULT DwmEnableBlurBehindWindow(HWND wnd, const DWM_BLURBEHIND* blurBehind);

// The window manager's taskbar previews: E_NOTIMPL.
inline constexpr DWORD DWMWA_FORCE_ICONIC_REPRESENTATION = 7;
inline constexpr DWORD DWMWA_HAS_ICONIC_BITMAP = 10;
inline constexpr DWORD DWM_SIT_DISPLAYFRAME = 0x00000001;
inline constexpr UINT WM_DWMSENDICONICTHUMBNAIL = 0x0323;
inline constexpr UINT WM_DWMSENDICONICLIVEPREVIEWBITMAP = 0x0326;
HRESULT DwmSetWindowAttribute(HWND wnd, DWORD attribute, const void* value, DWORD size);
HRESULT DwmSetIconicThumbnail(HWND wnd, HBITMAP bitmap, DWORD flags);
HRESULT DwmSetIconicLivePreviewBitmap(HWND wnd, HBITMAP bitmap, const POINT* clientOrigin, DWORD flags);
HRESULT DwmInvalidateIconicBitmaps(HWND wnd);

// The shell's taskbar button, jump list and shell links: the COM classes are
// not registered, so CoCreateInstance answers REGDB_E_CLASSNOTREG and callers
// go without them. The interfaces hold what callers use.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr TGUID CLSID_TaskbarList = TGUID::FromText("{56FDF344-FD6D-11D0-958A-006097C9A090}");
inline constexpr TGUID CLSID_DestinationList = TGUID::FromText("{77F10CF0-3DB5-4966-B520-B7C54FD35ED6}");
inline constexpr TGUID CLSID_ShellLink = TGUID::FromText("{00021401-0000-0000-C000-000000000046}");
HRESULT CoCreateInstance(const TGUID& clsid, IUnknown* outer, DWORD context, const TGUID& iid, void** obj);


inline constexpr DWORD TBPF_NOPROGRESS = 0x0;
inline constexpr DWORD TBPF_INDETERMINATE = 0x1;
inline constexpr DWORD TBPF_NORMAL = 0x2;
inline constexpr DWORD TBPF_ERROR = 0x4;
inline constexpr DWORD TBPF_PAUSED = 0x8;
inline constexpr DWORD THB_BITMAP = 0x1;
inline constexpr DWORD THB_ICON = 0x2;
inline constexpr DWORD THB_TOOLTIP = 0x4;
inline constexpr DWORD THB_FLAGS = 0x8;
inline constexpr DWORD THBF_ENABLED = 0x0;
inline constexpr DWORD THBF_DISABLED = 0x1;
// High word of WM_COMMAND's wParam for a click on a thumbnail button.
inline constexpr UINT THBN_CLICKED = 0x1800;

// A thumbnail-toolbar button as the taskbar takes it.
struct THUMBBUTTON {
    DWORD dwMask = 0;
    UINT iId = 0;
    UINT iBitmap = 0;
    HICON hIcon = 0;
    char16_t szTip[260] = {};
    DWORD dwFlags = 0;
};

struct ITaskbarList3 : virtual IUnknown {
    DECLARE_INTERFACE(ITaskbarList3, IUnknown, "{EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}")
    virtual HRESULT HrInit() = 0;
    virtual HRESULT SetProgressValue(HWND wnd, UInt64 completed, UInt64 total) = 0;
    virtual HRESULT SetProgressState(HWND wnd, DWORD flags) = 0;
    virtual HRESULT ThumbBarAddButtons(HWND wnd, UINT count, const THUMBBUTTON* buttons) = 0;
    virtual HRESULT ThumbBarUpdateButtons(HWND wnd, UINT count, const THUMBBUTTON* buttons) = 0;
    virtual HRESULT ThumbBarSetImageList(HWND wnd, HIMAGELIST images) = 0;
    virtual HRESULT SetOverlayIcon(HWND wnd, HICON icon, const char16_t* description) = 0;
};

struct IObjectArray : virtual IUnknown {
    DECLARE_INTERFACE(IObjectArray, IUnknown, "{92CA9DCD-5622-4BBA-A805-5E9F541BD8C9}")
    virtual HRESULT GetCount(UINT* count) = 0;
    virtual HRESULT GetAt(UINT index, const TGUID& iid, void** obj) = 0;
};

struct ICustomDestinationList : virtual IUnknown {
    DECLARE_INTERFACE(ICustomDestinationList, IUnknown, "{6332DEBF-87B5-4670-90C0-5E57B408A49E}")
    virtual HRESULT BeginList(UINT* minSlots, const TGUID& iid, void** removed) = 0;
    virtual HRESULT AddUserTasks(IObjectArray* tasks) = 0;
    virtual HRESULT CommitList() = 0;
};

struct IShellLinkW : virtual IUnknown {
    DECLARE_INTERFACE(IShellLinkW, IUnknown, "{000214F9-0000-0000-C000-000000000046}")
    virtual HRESULT SetPath(const char16_t* file) = 0;
    virtual HRESULT SetArguments(const char16_t* args) = 0;
    virtual HRESULT SetIconLocation(const char16_t* iconPath, int icon) = 0;
};

struct PROPERTYKEY {
    TGUID fmtid;
    DWORD pid;
};
// A text value (VT_LPWSTR) is all callers store.
inline constexpr Word VT_LPWSTR = 31;
struct PROPVARIANT {
    Word vt = 0;
    const char16_t* pwszVal = nullptr;
};

struct IPropertyStore : virtual IUnknown {
    DECLARE_INTERFACE(IPropertyStore, IUnknown, "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}")
    virtual HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) = 0;
    virtual HRESULT Commit() = 0;
};
