#pragma once
// Desktop services that this platform does not have: touch gestures,
// accessibility events, sounds, the shell's taskbar, and the window manager's
// taskbar thumbnails and live previews. They answer as Windows does where the service is
// missing, so callers take their "not available" paths; the messages that
// would come from them (WM_GESTURE, WM_GESTURENOTIFY, the thumbnail requests,
// "TaskbarButtonCreated") never arrive.
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Unknown.h"
#include "platform/win/Window.h"

// Gestures.
inline constexpr DWORD GID_BEGIN = 1;
inline constexpr DWORD GID_END = 2;
inline constexpr DWORD GID_ZOOM = 3;
inline constexpr DWORD GID_PAN = 4;
inline constexpr DWORD GID_ROTATE = 5;
inline constexpr DWORD GID_TWOFINGERTAP = 6;
inline constexpr DWORD GID_PRESSANDTAP = 7;
inline constexpr DWORD GC_ALLGESTURES = 0x00000001;
inline constexpr DWORD GC_ZOOM = 0x00000001;
inline constexpr DWORD GC_PAN = 0x00000001;
inline constexpr DWORD GC_PAN_WITH_SINGLE_FINGER_VERTICALLY = 0x00000002;
inline constexpr DWORD GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY = 0x00000004;
inline constexpr DWORD GC_PAN_WITH_GUTTER = 0x00000008;
inline constexpr DWORD GC_PAN_WITH_INERTIA = 0x00000010;
inline constexpr DWORD GC_ROTATE = 0x00000001;
inline constexpr DWORD GC_TWOFINGERTAP = 0x00000001;
inline constexpr DWORD GC_PRESSANDTAP = 0x00000001;

using HGESTUREINFO = HANDLE;

struct GESTURECONFIG {
    DWORD dwID = 0;
    DWORD dwWant = 0;
    DWORD dwBlock = 0;
};

struct GESTUREINFO {
    UINT cbSize = sizeof(GESTUREINFO);
    DWORD dwFlags = 0;
    DWORD dwID = 0;
    HWND hwndTarget = 0;
    POINT ptsLocation;
    DWORD dwInstanceID = 0;
    DWORD dwSequenceID = 0;
    UInt64 ullArguments = 0;
    UINT cbExtraArgs = 0;
};

// FALSE (errno ENOSYS): no touch input.
BOOL SetGestureConfig(HWND wnd, DWORD reserved, UINT count, const GESTURECONFIG* configs, UINT size);
BOOL GetGestureInfo(HGESTUREINFO info, GESTUREINFO* out);
BOOL CloseGestureInfoHandle(HGESTUREINFO info);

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

// Sounds: FALSE, nothing is played.
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_NOSTOP = 0x0010;
inline constexpr DWORD SND_PURGE = 0x0040;
inline constexpr DWORD SND_ALIAS = 0x00010000;
BOOL PlaySound(const char16_t* sound, HINSTANCE module, DWORD flags);

// The shell's application bars: there is no taskbar, so every message
// answers 0 and leaves the data as it was.
inline constexpr DWORD ABM_GETSTATE = 4;
inline constexpr DWORD ABM_GETTASKBARPOS = 5;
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
