#pragma once
// Device contexts: the selected bitmap, font, brush and pen, the text and
// background colours, background and stretch modes, window and brush origins,
// saved states and the clip region.
//
// Coordinates: logical minus the window origin gives device coordinates; clip
// regions are kept in device coordinates (as SelectClipRgn and GetClipRgn
// take and give them), IntersectClipRect and ExcludeClipRect take logical ones.
#include "platform/gfx/GdiTypes.h"

// A memory DC with a 1 x 1 stock bitmap; hdc is ignored.
HDC CreateCompatibleDC(HDC hdc);
// A DC that draws into part of a surface bitmap: device (0, 0) is the surface
// pixel at origin, and drawing stays inside visible (device coordinates; 0
// for the whole surface). The window layer makes the DCs of its windows so;
// the surface cannot be replaced by SelectObject.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, HRGN visible);
BOOL DeleteDC(HDC hdc);

// Selecting a region sets the clip (as SelectClipRgn) and answers its type.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HGDIOBJ GetStockObject(int index);
// Stock objects are not deleted; objects selected into a DC live on until the
// DC lets them go, but their handle is gone at once.
BOOL DeleteObject(HGDIOBJ obj);
DWORD GetObjectType(HGDIOBJ obj);
// Bitmaps give a DIBSECTION (or a BITMAP when size is smaller), fonts a
// LOGFONTW, brushes a LOGBRUSH, pens a LOGPEN. With buffer nullptr: the size.
int GetObjectW(HGDIOBJ obj, int size, void* buffer);
inline int GetObject(HGDIOBJ obj, int size, void* buffer)
{
    return GetObjectW(obj, size, buffer);
}

HBRUSH CreateSolidBrush(COLORREF color);
// The brush keeps a copy of the bitmap, tiled from the DC's brush origin.
HBRUSH CreatePatternBrush(HBITMAP bmp);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Widths of 0 and 1 are one pixel; dash styles apply to one-pixel pens.
HPEN CreatePen(int style, int width, COLORREF color);

// Answers the new depth (1 for the first save), 0 on failure.
int SaveDC(HDC hdc);
// saved > 0: back to that depth; saved < 0: that many levels up.
BOOL RestoreDC(HDC hdc, int saved);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// How pen pixels mix with what is there: R2_COPYPEN puts the pen's colour,
// R2_NOT inverts the pixel (whatever the colour), R2_XORPEN takes the pixel
// XOR the colour. Brushes, text and blits always copy. Answers the old mode,
// 0 for a mode it does not know.
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* org);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC hdc, POINT* org);

// Region results: the type of the new clip area, ERROR on failure.
int SelectClipRgn(HDC hdc, HRGN rgn);
// Combines the clip with rgn (device coordinates); a DC without clip counts
// as the whole surface. RGN_COPY with rgn 0 removes the clip.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
// Copies the clip into rgn: 1 when the DC has one, 0 when not, -1 on error.
int GetClipRgn(HDC hdc, HRGN rgn);
// The bounds of the area drawing can reach, in logical coordinates.
int GetClipBox(HDC hdc, RECT* box);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL RectVisible(HDC hdc, const RECT* r);
BOOL PtVisible(HDC hdc, int x, int y);

// For pixel work in place: the DC's 32-bit pixel at r's top-left (r in
// logical coordinates) and the row pitch in pixels, when the DC may draw on
// every pixel of r; nullptr when part of r is clipped away or off the bitmap,
// r is empty, or the bitmap has another depth. Valid while the DC keeps its
// bitmap.
uint32_t* DrawablePixels(HDC hdc, const RECT& r, int* pitch);

// LOGPIXELSX/Y answer the screen's pixels per inch (SetScreenLogPixels, 96 by
// default); HORZRES/VERTRES the bitmap size; BITSPIXEL its bit count.
int GetDeviceCaps(HDC hdc, int index);
void SetScreenLogPixels(int dpi);
// What LOGPIXELSX/Y answer, without a DC to ask.
int ScreenLogPixels();
// Drawing is synchronous; nothing is ever pending.
BOOL GdiFlush();
// The program idles: the memory of freed large bitmaps, kept for their
// sizes' next bitmaps, goes back to the system down to a floor.
void GdiIdle();
