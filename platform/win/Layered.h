#pragma once
// Layered windows and window regions.
//
// A top-level window with WS_EX_LAYERED shows either what it paints, with a
// constant alpha or a colour key (SetLayeredWindowAttributes), or the
// premultiplied pixels that UpdateLayeredWindow hands it (it then gets no
// WM_PAINT). With WS_EX_TRANSPARENT too, the mouse passes through it.
#include "platform/gfx/GdiTypes.h"
#include "platform/win/Window.h"

inline constexpr DWORD LWA_COLORKEY = 0x00000001;
inline constexpr DWORD LWA_ALPHA = 0x00000002;
inline constexpr DWORD ULW_COLORKEY = 0x00000001;
inline constexpr DWORD ULW_ALPHA = 0x00000002;
inline constexpr DWORD ULW_OPAQUE = 0x00000004;

// Fails (FALSE, errno EINVAL) without WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND wnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND wnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Moves and sizes the window to position and size (each may be null: kept)
// and takes its pixels from source at sourcePos: with ULW_ALPHA and
// AC_SRC_ALPHA as premultiplied BGRA, otherwise as opaque; the blend's
// constant alpha applies to the whole window. screenDC is ignored. Fails
// without WS_EX_LAYERED and after SetLayeredWindowAttributes.
BOOL UpdateLayeredWindow(HWND wnd, HDC screenDC, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourcePos, COLORREF key, const BLENDFUNCTION* blend, DWORD flags);

// The window owns rgn afterwards (window coordinates; 0 removes the shape):
// only the region shows, takes the mouse and can be painted.
int SetWindowRgn(HWND wnd, HRGN rgn, BOOL redraw);
// Copies the shape into rgn; ERROR when the window has none.
int GetWindowRgn(HWND wnd, HRGN rgn);
