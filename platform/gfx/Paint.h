#pragma once
// GDI fills, frames and lines. Like GDI on 32-bit bitmaps, they write the
// colour with alpha 0; the DC's clip applies.
#include "platform/gfx/GdiTypes.h"

int FillRect(HDC hdc, const RECT* r, HBRUSH brush);
// A one-pixel frame just inside r.
int FrameRect(HDC hdc, const RECT* r, HBRUSH brush);
// PATCOPY fills with the DC's brush; BLACKNESS and WHITENESS with black and
// white.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Filled with the DC's brush and outlined with its pen; a pen wider than one
// pixel stays inside the rectangle. With the null pen the filled area is one
// pixel smaller to the right and bottom, as in GDI.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Rectangle with its corners cut by quarters of a w x h ellipse through the
// centres of each corner's outermost pixels: a 3 x 3 corner leaves out the
// corner pixel, a 5 x 5 corner two pixels of the outer row and one of the
// next. The pen's outline (solid in every pen style) is Width pixels thick,
// counted along rows and columns, inside the shape.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h);
// The ellipse inside the rectangle: the pixels whose centres lie inside it
// or on it, filled and outlined as RoundRect is.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Filled with the DC's brush by the alternate rule (a pixel whose top-left
// corner is inside, or on a left or top edge), then outlined with its pen
// through every point, back to the first. At least two points.
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
// A line from the current position to (x, y), excluding its last pixel.
BOOL LineTo(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
COLORREF GetPixel(HDC hdc, int x, int y);

// DrawFrameControl: of DFC_BUTTON, the check box and the radio button, in the
// largest square centred in the rectangle. Both are two sunken rings (the
// upper left half of the outer in COLOR_BTNSHADOW and of the inner in
// COLOR_3DDKSHADOW, the rest in COLOR_BTNHIGHLIGHT and COLOR_3DLIGHT) around
// a face in COLOR_WINDOW, COLOR_BTNFACE when pushed or inactive: square for
// the check box, round (as Ellipse) for the radio. Checked, the face shows a
// 7 x 7 tick centred in the box, or a round dot inset by a third of the side,
// in COLOR_WINDOWTEXT, COLOR_BTNSHADOW when inactive. FALSE for other types
// and button styles.
inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONRADIO = 0x0004;
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_CHECKED = 0x0400;
BOOL DrawFrameControl(HDC hdc, const RECT* rect, UINT type, UINT state);
