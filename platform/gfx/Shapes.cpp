#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/Paint.h"
#include "platform/gfx/Raster.h"
#include "platform/gfx/Region.h"

using namespace detail;

namespace {

// Marks a row that a shape does not cover; small enough to add to safely.
constexpr Int64 kNoRow = Int64(1) << 60;

using TWide = unsigned __int128;

// A rectangle [Left, Right) x [Top, Bottom) whose corners are cut by quarters
// of a w x h ellipse. The ellipse passes through the centres of the corner's
// outermost pixels: a 3 x 3 corner leaves out the corner pixel, a 5 x 5 corner
// two pixels of the outer row and one of the next.
struct TRoundShape {
    Int64 Left, Top, Right, Bottom;
    Int64 A = 0, B = 0; // the ellipse's diameters between pixel centres

    TRoundShape(Int64 left, Int64 top, Int64 right, Int64 bottom, Int64 w, Int64 h)
        : Left(left), Top(top), Right(right), Bottom(bottom)
    {
        A = std::max<Int64>(std::min<Int64>(w, right - left) - 1, 0);
        B = std::max<Int64>(std::min<Int64>(h, bottom - top) - 1, 0);
    }

    // Rows [Top, Top + CornerRows()) and as many at the bottom are cut; they
    // never overlap.
    Int64 CornerRows() const { return A > 0 ? (B + 1) / 2 : 0; }

    // Pixels left out at each end of row y; kNoRow outside the shape.
    Int64 Cut(Int64 y) const
    {
        if (y < Top || y >= Bottom || Left >= Right)
            return kNoRow;
        Int64 m = std::min(y - Top, Bottom - 1 - y);
        Int64 dy = B - 2 * m; // twice the distance from the ellipse's centre row
        if (A == 0 || dy <= 0)
            return 0;
        // The widest t of A's parity with (t / A)^2 + (dy / B)^2 <= 1 is the
        // row's width within the ellipse, in half pixels.
        TWide bb = TWide(B) * TWide(B);
        TWide rhs = TWide(A) * TWide(A) * (bb - TWide(dy) * TWide(dy));
        auto fits = [&](Int64 t) { return TWide(t) * TWide(t) * bb <= rhs; };
        Int64 t = Int64(double(A) * std::sqrt(1.0 - (double(dy) / double(B)) * (double(dy) / double(B))));
        if ((t - A) % 2 != 0)
            --t;
        while (t >= 0 && !fits(t))
            t -= 2;
        while (t + 2 <= A && fits(t + 2))
            t += 2;
        return t < 0 ? (A + 1) / 2 : (A - t) / 2;
    }

    // The cut of the area left inside an outline pen wide: pixels within pen
    // steps (horizontal plus vertical) of the outside belong to the outline.
    Int64 InnerCut(Int64 y, Int64 pen) const
    {
        Int64 c = 0;
        for (Int64 j = y - pen; j <= y + pen; ++j)
            c = std::max(c, Cut(j) + pen - (j < y ? y - j : j - y));
        return c;
    }
};

// Calls fn(y0, y1, cut) for runs of rows in [y0, y1) that share one cut.
template <class C, class F>
void ForRowRuns(Int64 y0, Int64 y1, C&& cutOf, F&& fn)
{
    Int64 start = y0, cut = 0;
    for (Int64 y = y0; y < y1; ++y) {
        Int64 c = cutOf(y);
        if (y == start)
            cut = c;
        else if (c != cut) {
            fn(start, y, cut);
            start = y;
            cut = c;
        }
    }
    if (start < y1)
        fn(start, y1, cut);
}

// Rows and columns of the DC's draw region: what drawing may reach.
struct TDrawBounds {
    RECT R;
    explicit TDrawBounds(TGdiDC& dc) : R(dc.DrawRegion().Bounds()) {}
    int X(Int64 x) const { return int(std::clamp<Int64>(x, R.left, R.right)); }
    int Y(Int64 y) const { return int(std::clamp<Int64>(y, R.top, R.bottom)); }
    RECT Rect(Int64 l, Int64 t, Int64 r, Int64 b) const { return RECT{X(l), Y(t), X(r), Y(b)}; }
};

// Fills the rows of the shape with the brush, cut as cutOf(y) says.
template <class C>
void FillRoundRows(TGdiDC& dc, const TRoundShape& s, const TGdiBrush& brush, C&& cutOf)
{
    TDrawBounds d(dc);
    ForRowRuns(d.Y(s.Top), d.Y(s.Bottom), cutOf, [&](Int64 y0, Int64 y1, Int64 cut) {
        if (s.Left + cut < s.Right - cut)
            FillWithBrush(dc, d.Rect(s.Left + cut, y0, s.Right - cut, y1), brush);
    });
}

void DrawRoundOutline(TGdiDC& dc, const TRoundShape& s, const TGdiPen& pen)
{
    TDrawBounds d(dc);
    for (Int64 y = d.Y(s.Top), end = d.Y(s.Bottom); y < end; ++y) {
        Int64 outer = s.Cut(y);
        Int64 inner = s.InnerCut(y, pen.Width);
        if (s.Left + inner >= s.Right - inner) {
            FillSolid(dc, d.Rect(s.Left + outer, y, s.Right - outer, y + 1), pen.Color);
            continue;
        }
        FillSolid(dc, d.Rect(s.Left + outer, y, s.Left + inner, y + 1), pen.Color);
        FillSolid(dc, d.Rect(s.Right - inner, y, s.Right - outer, y + 1), pen.Color);
    }
}

// floor(num / den) for den > 0, num given as magnitude and sign.
Int64 FloorDiv(TWide num, bool negative, Int64 den)
{
    TWide q = num / TWide(den);
    if (!negative)
        return Int64(q);
    return -Int64(q) - (q * TWide(den) != num ? 1 : 0);
}

// The first pixel at or right of where the edge (x0, y0)-(x1, y1), y0 < y1,
// crosses row y.
Int64 CrossingPixel(Int64 x0, Int64 y0, Int64 x1, Int64 y1, Int64 y)
{
    // ceil(x0 + (y - y0) (x1 - x0) / (y1 - y0)) = x0 - floor(-(y - y0) (x1 - x0) / (y1 - y0))
    Int64 dx = x1 - x0;
    TWide num = TWide(y - y0) * TWide(dx < 0 ? -dx : dx);
    return x0 - FloorDiv(num, dx > 0, y1 - y0);
}

// Fills the polygon with the brush by the alternate rule: a pixel is filled
// when its top-left corner lies inside, on a left edge or on a top edge.
void FillPolygon(TGdiDC& dc, const std::vector<POINT>& pts, const TGdiBrush& brush)
{
    if (brush.Style == BS_NULL)
        return;
    Int64 top = pts[0].y, bottom = pts[0].y;
    for (const POINT& p : pts) {
        top = std::min<Int64>(top, p.y);
        bottom = std::max<Int64>(bottom, p.y);
    }
    TDrawBounds d(dc);
    std::vector<Int64> xs;
    for (Int64 y = d.Y(top), end = d.Y(bottom); y < end; ++y) {
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % pts.size()];
            if (a.y == b.y)
                continue;
            const POINT& lo = a.y < b.y ? a : b;
            const POINT& hi = a.y < b.y ? b : a;
            if (lo.y <= y && y < hi.y)
                xs.push_back(CrossingPixel(lo.x, lo.y, hi.x, hi.y, y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            if (xs[i] < xs[i + 1])
                FillWithBrush(dc, d.Rect(xs[i], y, xs[i + 1], y + 1), brush);
    }
}

} // namespace

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h)
{
    RECT n = NormalizedRect(RECT{left, top, right, bottom});
    TRoundShape s(n.left, n.top, n.right, n.bottom, w, h);
    std::vector<pixman_box32_t> boxes;
    auto add = [&](Int64 y0, Int64 y1, Int64 cut) {
        if (s.Left + cut < s.Right - cut)
            boxes.push_back({int(s.Left + cut), int(y0), int(s.Right - cut), int(y1)});
    };
    auto cutOf = [&](Int64 y) { return s.Cut(y); };
    // Only the corner rows differ; the rows between them are one box.
    Int64 corner = s.CornerRows();
    ForRowRuns(s.Top, s.Top + corner, cutOf, add);
    if (s.Top + corner < s.Bottom - corner)
        add(s.Top + corner, s.Bottom - corner, 0);
    ForRowRuns(s.Bottom - corner, s.Bottom, cutOf, add);
    auto r = std::make_shared<TGdiRegion>();
    if (!r->Region.SetBoxes(boxes))
        return 0;
    return RegisterGdiObject(r);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    RECT r = dc->ToSurface(RECT{left, top, right, bottom});
    const TGdiPen& pen = *dc->S.Pen;
    const TGdiBrush& brush = *dc->S.Brush;
    if (pen.Style == PS_NULL) {
        TRoundShape s(r.left, r.top, Int64(r.right) - 1, Int64(r.bottom) - 1, w, h);
        if (brush.Style != BS_NULL)
            FillRoundRows(*dc, s, brush, [&](Int64 y) { return s.Cut(y); });
        return true;
    }
    TRoundShape s(r.left, r.top, r.right, r.bottom, w, h);
    if (brush.Style != BS_NULL)
        FillRoundRows(*dc, s, brush, [&](Int64 y) { return s.InnerCut(y, pen.Width); });
    DrawRoundOutline(*dc, s, pen);
    return true;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !points || count < 2)
        return false;
    std::vector<POINT> pts(points, points + count);
    for (POINT& p : pts)
        p = POINT{dc->DevX(p.x), dc->DevY(p.y)};
    FillPolygon(*dc, pts, *dc->S.Brush);
    for (size_t i = 0; i < pts.size(); ++i) {
        const POINT& a = pts[i];
        const POINT& b = pts[(i + 1) % pts.size()];
        DrawLine(*dc, *dc->S.Pen, a.x, a.y, b.x, b.y);
    }
    return true;
}
