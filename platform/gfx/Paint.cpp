/*
 * Draws fills, frames, lines and single pixels into the bitmap selected in a DC. The public calls
 * look up their handles, convert logical to surface coordinates and pass on to the helpers, which
 * visit the boxes ForEachDrawBox yields for a rectangle and write them row by row. Lines are
 * stepped pixel by pixel or, when straight, thin and solid, filled as one rectangle. Pen output
 * goes through FillPen, which applies the DC's Rop2; brush fills ignore that mode. MoveToEx and
 * LineTo share the DC's current position.
 */
#include "platform/gfx/Paint.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Raster.h"

using namespace detail;

namespace detail {

// A 32-bit bitmap is written in place. For other depths a row of the colour is prepared once per
// box and WriteRow32 stores it on each line.
void FillSolid(TGdiDC& dc, const RECT& r, COLORREF color)
{
    TGdiBitmap& bmp = *dc.S.Bitmap;
    uint32_t pixel = GdiPixel(color);
    std::vector<uint32_t> line;
    ForEachDrawBox(dc, r, [&](const pixman_box32_t& b) {
        Integer n = b.x2 - b.x1;
        if (bmp.BitCount == 32) {
            for (Integer y = b.y1; y < b.y2; ++y)
                std::fill_n(bmp.Row32(y) + b.x1, n, pixel);
            return;
        }
        line.assign(size_t(n), pixel);
        for (Integer y = b.y1; y < b.y2; ++y)
            WriteRow32(bmp, b.x1, y, n, line.data());
    });
}

// R2_COPYPEN is a plain fill. Any other mode reads the pixels back and XORs them, with white for
// R2_NOT and with the pen colour otherwise, so drawing the same shape twice restores the colours:
// 0xFF8000 under R2_NOT becomes 0x007FFF, then 0xFF8000 again.
void FillPen(TGdiDC& dc, const RECT& r, COLORREF color)
{
    const int mode = dc.S.Rop2;
    if (mode == R2_COPYPEN) {
        FillSolid(dc, r, color);
        return;
    }
    const uint32_t mask = mode == R2_NOT ? 0xFFFFFFu : GdiPixel(color);
    TGdiBitmap& bmp = *dc.S.Bitmap;
    // Pens plot pixel by pixel, so no allocation per call.
    std::array<uint32_t, 256> chunk;
    ForEachDrawBox(dc, r, [&](const pixman_box32_t& b) {
        for (Integer y = b.y1; y < b.y2; ++y)
            for (Integer x = b.x1; x < b.x2; x += Integer(chunk.size())) {
                // A box wider than the buffer is handled in pieces: 600 pixels go as 256, 256 and
                // 88.
                const Integer n = std::min(b.x2 - x, Integer(chunk.size()));
                ReadRow32(bmp, x, y, n, chunk.data());
                // As every GDI write, the result has alpha 0.
                for (Integer i = 0; i < n; ++i)
                    chunk[size_t(i)] = (chunk[size_t(i)] ^ mask) & 0xFFFFFFu;
                WriteRow32(bmp, x, y, n, chunk.data());
            }
    });
}

void FillWithBrush(TGdiDC& dc, const RECT& r, const TGdiBrush& brush)
{
    if (brush.Style == BS_NULL)
        return;
    // A pattern brush without a bitmap is painted in its plain colour.
    if (brush.Style != BS_PATTERN || !brush.Pattern) {
        FillSolid(dc, r, brush.Color);
        return;
    }
    // The pattern is tiled from the brush origin (device coordinates).
    const TGdiBitmap& pat = *brush.Pattern;
    Integer ox = dc.S.BrushOrg.x + dc.Origin.x;
    Integer oy = dc.S.BrushOrg.y + dc.Origin.y;
    // The % operator keeps the sign of v, so positions left of or above the origin need n added:
    // -3 in a tile of 8 gives 5.
    auto wrap = [](Integer v, Integer n) {
        Integer m = v % n;
        return m < 0 ? m + n : m;
    };
    std::vector<uint32_t> line;
    ForEachDrawBox(dc, r, [&](const pixman_box32_t& b) {
        Integer n = b.x2 - b.x1;
        line.resize(size_t(n));
        for (Integer y = b.y1; y < b.y2; ++y) {
            const uint32_t* src = pat.Row32(wrap(y - oy, pat.Height));
            // Wrapped once per row and then counted round, which saves a division per pixel.
            Integer px = wrap(b.x1 - ox, pat.Width);
            for (Integer i = 0; i < n; ++i) {
                line[size_t(i)] = src[px] & 0xFFFFFF;
                if (++px == pat.Width)
                    px = 0;
            }
            WriteRow32(*dc.S.Bitmap, b.x1, y, n, line.data());
        }
    });
}

} // namespace detail

namespace {

// Dash patterns of one-pixel pens: lengths of on and off runs.
std::span<const int> DashPattern(int style)
{
    // Even indexes are drawn and odd ones left out. Every pattern needs an even number of entries,
    // or the two would swap roles after each cycle.
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
    }
}

// Stamps a square around the point. Width 3 at x = 10 covers 9 to 11; an even width takes the
// extra pixel on the left and top, so 4 covers 8 to 11. Width 0 counts as 1.
void PlotPen(TGdiDC& dc, const TGdiPen& pen, int x, int y)
{
    const int width = std::max(pen.Width, 1);
    const int x0 = x - width / 2;
    const int y0 = y - width / 2;
    FillPen(dc, RECT{x0, y0, x0 + width, y0 + width}, pen.Color);
}

} // namespace

namespace detail {

// Steps from the first point to the second with Bresenham's method in all directions and leaves
// out the end point, so that joined lines do not draw their shared pixel twice.
void DrawLine(TGdiDC& dc, const TGdiPen& pen, int x0, int y0, int x1, int y1)
{
    if (pen.Style == PS_NULL)
        return;
    // Dash styles apply only to pens up to one pixel wide; wider ones are drawn solid.
    std::span<const int> dashes = DashPattern(pen.Width <= 1 ? pen.Style : PS_SOLID);
    if (dashes.empty() && pen.Width <= 1 && (x0 == x1 || y0 == y1)) {
        // The + 1 terms drop the end pixel in either direction: from y 2 to 5 the rows are 2 to 4,
        // and from 5 to 2 they are 3 to 5.
        RECT r = x0 == x1 ? RECT{x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1)}
                          : RECT{std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1};
        // For equal points the rectangle above would still hold one pixel, but a line without
        // length draws nothing.
        if (x0 != x1 || y0 != y1)
            FillPen(dc, r, pen.Color);
        return;
    }
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (4, 2) it starts at
    // 4 - 2 = 2 and the loop plots (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    size_t dash = 0;
    int run = dashes.empty() ? 0 : dashes[0];
    while (x0 != x1 || y0 != y1) {
        if (dashes.empty() || dash % 2 == 0)
            PlotPen(dc, pen, x0, y0);
        // Runs count steps, not distance, so a diagonal dash has as many pixels as a horizontal
        // one.
        if (!dashes.empty() && --run == 0) {
            dash = (dash + 1) % dashes.size();
            run = dashes[dash];
        }
        // Taken before either update, as both tests must see the same error; when both hold, the
        // step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace detail

int FillRect(HDC hdc, const RECT* r, HBRUSH hbrush)
{
    auto dc = Find<TGdiDC>(hdc);
    auto brush = Find<TGdiBrush>(hbrush);
    if (!dc || !brush || !r)
        return 0;
    FillWithBrush(*dc, dc->ToSurface(*r), *brush);
    return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH hbrush)
{
    auto dc = Find<TGdiDC>(hdc);
    auto brush = Find<TGdiBrush>(hbrush);
    if (!dc || !brush || !r)
        return 0;
    RECT s = dc->ToSurface(*r);
    // Without this, the one-pixel strips below would paint outside an empty rectangle.
    if (RectIsEmpty(s))
        return 1;
    FillWithBrush(*dc, RECT{s.left, s.top, s.right, s.top + 1}, *brush);
    FillWithBrush(*dc, RECT{s.left, s.bottom - 1, s.right, s.bottom}, *brush);
    // The side strips leave out the top and bottom rows, which already cover the corners.
    FillWithBrush(*dc, RECT{s.left, s.top + 1, s.left + 1, s.bottom - 1}, *brush);
    FillWithBrush(*dc, RECT{s.right - 1, s.top + 1, s.right, s.bottom - 1}, *brush);
    return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    RECT s = dc->ToSurface(RECT{x, y, x + width, y + height});
    // Only these three operations are supported; others return false and draw nothing.
    switch (rop) {
    case PATCOPY: FillWithBrush(*dc, s, *dc->S.Brush); return true;
    case BLACKNESS: FillSolid(*dc, s, RGB(0, 0, 0)); return true;
    case WHITENESS: FillSolid(*dc, s, RGB(255, 255, 255)); return true;
    default: return false;
    }
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    RECT s = dc->ToSurface(RECT{left, top, right, bottom});
    const TGdiPen& pen = *dc->S.Pen;
    if (pen.Style == PS_NULL) {
        FillWithBrush(*dc, RECT{s.left, s.top, s.right - 1, s.bottom - 1}, *dc->S.Brush);
        return true;
    }
    // Capped at half of each side, rounded up, so a thick pen stays inside: a rectangle 5 pixels
    // wide limits a pen of 10 to 3.
    int w = std::min({pen.Width, (s.right - s.left + 1) / 2, (s.bottom - s.top + 1) / 2});
    FillWithBrush(*dc, RECT{s.left + w, s.top + w, s.right - w, s.bottom - w}, *dc->S.Brush);
    // Thin dashed outlines run round the corners in a loop. Since DrawLine omits each end point,
    // which is where the next side starts, every corner is visited once; the dash pattern restarts
    // on each side.
    if (pen.Width <= 1 && pen.Style != PS_SOLID && pen.Style != PS_INSIDEFRAME) {
        DrawLine(*dc, pen, s.left, s.top, s.right - 1, s.top);
        DrawLine(*dc, pen, s.right - 1, s.top, s.right - 1, s.bottom - 1);
        DrawLine(*dc, pen, s.right - 1, s.bottom - 1, s.left, s.bottom - 1);
        DrawLine(*dc, pen, s.left, s.bottom - 1, s.left, s.top);
        return true;
    }
    // The top and bottom bars take the corners and the sides run between them, because under an
    // XOR mode a corner drawn twice would turn back.
    FillPen(*dc, RECT{s.left, s.top, s.right, s.top + w}, pen.Color);
    FillPen(*dc, RECT{s.left, s.bottom - w, s.right, s.bottom}, pen.Color);
    FillPen(*dc, RECT{s.left, s.top + w, s.left + w, s.bottom - w}, pen.Color);
    FillPen(*dc, RECT{s.right - w, s.top + w, s.right, s.bottom - w}, pen.Color);
    return true;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    if (old)
        *old = dc->S.CurrentPos;
    // Kept in logical coordinates; LineTo converts both ends when it draws, so an origin changed
    // in between moves the whole line.
    dc->S.CurrentPos = POINT{x, y};
    return true;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    POINT from = dc->S.CurrentPos;
    DrawLine(*dc, *dc->S.Pen, dc->DevX(from.x), dc->DevY(from.y), dc->DevX(x), dc->DevY(y));
    dc->S.CurrentPos = POINT{x, y};
    return true;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return CLR_INVALID;
    int sx = dc->DevX(x), sy = dc->DevY(y);
    if (!dc->DrawRegion().Contains(sx, sy))
        return CLR_INVALID;
    uint32_t p = GdiPixel(color);
    WriteRow32(*dc->S.Bitmap, sx, sy, 1, &p);
    // The top byte is cleared, so a successful result cannot equal CLR_INVALID.
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return CLR_INVALID;
    int sx = dc->DevX(x), sy = dc->DevY(y);
    if (!dc->DrawRegion().Contains(sx, sy))
        return CLR_INVALID;
    uint32_t p;
    ReadRow32(*dc->S.Bitmap, sx, sy, 1, &p);
    // Pixels hold red in bits 16 to 23 while a COLORREF holds it in the lowest byte, so the order
    // is reversed: 0x102030 returns 0x302010.
    return RGB(Byte(p >> 16), Byte(p >> 8), Byte(p));
}
