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
