#pragma once
// The paint cycle: update regions, WM_ERASEBKGND and WM_PAINT, and the
// device contexts of windows.
//
// Windows paint into the pixels of their top-level window (one 32-bit
// surface per top-level window, see Backend.h): a window's DC draws into its
// part of that surface, clipped to what of the window can be seen (parents'
// client areas, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, window regions). A pump
// makes WM_PAINT, after posted messages and input, for the first window of
// the thread that has something to paint (parents before their children);
// it keeps coming until the update region is validated (BeginPaint,
// ValidateRect, DefWindowProc). Hidden and minimized windows keep no update
// region; showing a window invalidates it whole.
#include "platform/gfx/GdiTypes.h"
#include "platform/win/Window.h"

struct PAINTSTRUCT {
    HDC hdc = 0;
    BOOL fErase = 0; // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;    // the bounds of what is painted, client coordinates
    BOOL fRestore = 0;
    BOOL fIncUpdate = 0;
    BYTE rgbReserved[32] = {};
};

// RedrawWindow. Without RDW_ALLCHILDREN or RDW_NOCHILDREN, children take
// part unless the window has WS_CLIPCHILDREN.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// GetDCEx.
inline constexpr DWORD DCX_WINDOW = 0x00000001;
inline constexpr DWORD DCX_CACHE = 0x00000002;
inline constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
inline constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
inline constexpr DWORD DCX_PARENTCLIP = 0x00000020;
inline constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
inline constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
inline constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;

// rect and rgn are in client coordinates; null rect (or rgn 0) is the whole
// client area. wnd 0 invalidates every window.
BOOL InvalidateRect(HWND wnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND wnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND wnd, const RECT* rect);
BOOL ValidateRgn(HWND wnd, HRGN rgn);
// The bounds of the update region (empty rectangle when there is none);
// answers whether there is one. With erase, a pending WM_ERASEBKGND is sent.
BOOL GetUpdateRect(HWND wnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND wnd, HRGN rgn, BOOL erase);
// Sends WM_PAINT at once when the window has an update region.
BOOL UpdateWindow(HWND wnd);
BOOL RedrawWindow(HWND wnd, const RECT* rect, HRGN rgn, UINT flags);

// Sends a pending WM_NCPAINT and WM_ERASEBKGND, validates the update region
// and answers a DC clipped to it. EndPaint frees the DC and shows the pixels.
HDC BeginPaint(HWND wnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND wnd, const PAINTSTRUCT* paint);

// A DC of the client area (GetDC) or of the whole window (GetWindowDC, or
// DCX_WINDOW), origin at its top-left corner; wnd 0 gives a screen DC that
// only measures (its drawing goes nowhere). GetDCEx clips to the children
// and siblings as the window's styles say, or as DCX_CLIPCHILDREN and
// DCX_CLIPSIBLINGS ask; with DCX_INTERSECTRGN or DCX_EXCLUDERGN also to the
// region (screen coordinates). ReleaseDC frees it and shows the pixels.
HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
HDC GetDCEx(HWND wnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND wnd, HDC hdc);
