#pragma once
// Pixel writers shared by the GDI drawing calls. Internal to the GDI layer.
#include <algorithm>

#include "platform/gfx/GdiObjects.h"

namespace detail {

// A GDI colour as a 32-bit pixel: BGR with alpha 0.
constexpr uint32_t GdiPixel(COLORREF c)
{
    return uint32_t(GetBValue(c)) | (uint32_t(GetGValue(c)) << 8) | (uint32_t(GetRValue(c)) << 16);
}

// Calls fn(box) for every part of r (bitmap pixels) that the DC may draw on.
template <class F>
void ForEachDrawBox(TGdiDC& dc, const RECT& r, F&& fn)
{
    const TPixRegion& area = dc.DrawRegion();
    for (const pixman_box32_t& b : area.Boxes()) {
        pixman_box32_t c{std::max(b.x1, r.left), std::max(b.y1, r.top), std::min(b.x2, r.right),
                         std::min(b.y2, r.bottom)};
        if (c.x1 < c.x2 && c.y1 < c.y2)
            fn(c);
    }
}

// Fills r (bitmap pixels) within the DC's draw region.
void FillSolid(TGdiDC& dc, const RECT& r, COLORREF color);
void FillWithBrush(TGdiDC& dc, const RECT& r, const TGdiBrush& brush);
// Pen pixels over r (bitmap pixels), mixed by the DC's ROP2 mode.
void FillPen(TGdiDC& dc, const RECT& r, COLORREF color);
// A line from (x0, y0) to (x1, y1) in bitmap pixels with the pen, without its
// last pixel.
void DrawLine(TGdiDC& dc, const TGdiPen& pen, int x0, int y0, int x1, int y1);

} // namespace detail
