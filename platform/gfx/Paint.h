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
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
// A line from the current position to (x, y), excluding its last pixel.
BOOL LineTo(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip.
COLORREF GetPixel(HDC hdc, int x, int y);
