#pragma once
// Touch gestures. The back end reports touch points (TouchDown, TouchMove,
// TouchUp events); the window layer recognises gestures in them
// (GestureRecognizer.h). At the first finger the window under it gets
// WM_GESTURENOTIFY (lParam: GESTURENOTIFYSTRUCT*), where it chooses its
// gestures with SetGestureConfig; then the sequence comes to that window as
// WM_GESTURE messages (wParam: the GID_*, lParam: a handle for
// GetGestureInfo, to be closed with CloseGestureInfoHandle or by passing the
// message to DefWindowProc):
//   GID_BEGIN at the first finger, GID_END when the last one lifts;
//   GID_PAN: one finger moving along an axis whose single-finger panning is
//     wanted, or two fingers moving together; location the finger (the
//     middle of two), arguments the distance between the two (0 for one);
//   GID_ZOOM: two fingers whose distance changes; location the middle,
//     arguments the distance;
//   GID_ROTATE: two fingers turning about their middle; location the
//     middle, arguments GestureRotateArgument of the angle turned since they
//     touched (radians, counter-clockwise on the screen; 0 at GF_BEGIN);
//   GID_TWOFINGERTAP: two fingers that touched together lifted without
//     moving; the middle and the distance;
//   GID_PRESSANDTAP: a finger held still while a second one, coming at
//     least TGestureRecognizer::PressTime later, taps; location the first,
//     arguments the second's offset from it (x and y as 16-bit words).
// A pan's, zoom's or rotation's first message has GF_BEGIN, its last GF_END.
// A pan lifted while moving fast enough coasts on when the window wants
// inertia: the lift and the slowing steps after it carry GF_INERTIA, the
// last one GF_INERTIA | GF_END, and GID_END follows; a new finger stops it.
// One finger that makes no pan is the mouse's left button: a tap clicks
// where it touched, a move drags from there.
// Points are screen pixels (logical and physical are the same here).
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

inline constexpr DWORD GID_BEGIN = 1;
inline constexpr DWORD GID_END = 2;
inline constexpr DWORD GID_ZOOM = 3;
inline constexpr DWORD GID_PAN = 4;
inline constexpr DWORD GID_ROTATE = 5;
inline constexpr DWORD GID_TWOFINGERTAP = 6;
inline constexpr DWORD GID_PRESSANDTAP = 7;

inline constexpr DWORD GF_BEGIN = 0x00000001;
inline constexpr DWORD GF_INERTIA = 0x00000002;
inline constexpr DWORD GF_END = 0x00000004;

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

// dwID 0 with GC_ALLGESTURES: every gesture with all its options.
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

struct GESTURENOTIFYSTRUCT {
    UINT cbSize = sizeof(GESTURENOTIFYSTRUCT);
    DWORD dwFlags = 0;
    HWND hwndTarget = 0;
    POINT ptsLocation;
    DWORD dwInstanceID = 0;
};

// Wants and blocks gestures of a window of this process, the rest staying as
// they were (a window starts with zoom, pan with its single-finger, gutter
// and inertia options, two-finger tap and press and tap). FALSE (EINVAL) for
// another window, a size that is not sizeof(GESTURECONFIG) or no configs.
BOOL SetGestureConfig(HWND wnd, DWORD reserved, UINT count, const GESTURECONFIG* configs, UINT size);
// FALSE (EINVAL) for a handle that is closed or unknown, or a cbSize that is
// not sizeof(GESTUREINFO).
BOOL GetGestureInfo(HGESTUREINFO info, GESTUREINFO* out);
BOOL CloseGestureInfoHandle(HGESTUREINFO info);
