#pragma once
// Windows that blend or slide in and out (AnimateWindow).
#include "platform/rtl/WinTypes.h"

inline constexpr DWORD AW_HOR_POSITIVE = 0x00000001;
inline constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;
inline constexpr DWORD AW_VER_POSITIVE = 0x00000004;
inline constexpr DWORD AW_VER_NEGATIVE = 0x00000008;
inline constexpr DWORD AW_CENTER = 0x00000010;
inline constexpr DWORD AW_HIDE = 0x00010000;
inline constexpr DWORD AW_ACTIVATE = 0x00020000;
inline constexpr DWORD AW_SLIDE = 0x00040000;
inline constexpr DWORD AW_BLEND = 0x00080000;

// Shows (or with AW_HIDE hides) a top-level window over `time` ms on the
// timer clock, returning when done: AW_BLEND steps its opacity; otherwise it
// is revealed from the edges the direction flags name (AW_CENTER: from the
// middle), its content moving in with the edge under AW_SLIDE and standing
// still without. The window is painted first and shows as it was at the end.
// FALSE (errno EINVAL) for a child window, a shown one to show, a hidden one
// to hide, or AW_BLEND with AW_CENTER.
BOOL AnimateWindow(HWND wnd, DWORD time, DWORD flags);
