#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/Paint.h"
#include "platform/gfx/Raster.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/SysColors.h"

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

};

// The ellipse inside [Left, Right) x [Top, Bottom): the pixels whose centres
// lie inside it or on it.
struct TEllipseShape {
    Int64 Left, Top, Right, Bottom;

    // Pixels left out at each end of row y; kNoRow outside the shape.
    Int64 Cut(Int64 y) const
    {
        const Int64 w = Right - Left, h = Bottom - Top;
        if (y < Top || y >= Bottom || w <= 0)
            return kNoRow;
        // In doubled coordinates from the centre, the pixel c from the left
        // end is 2c + 1 - w across and dy down: inside when
        // (w - 1 - 2c)^2 h^2 <= w^2 (h^2 - dy^2).
        const Int64 dy = std::abs(2 * y + 1 - (Top + Bottom));
        const TWide hh = TWide(h) * TWide(h);
        const TWide rhs = TWide(w) * TWide(w) * (hh - TWide(dy) * TWide(dy));
        auto fits = [&](Int64 c) {
            const Int64 dx = std::abs(w - 1 - 2 * c);
            return TWide(dx) * TWide(dx) * hh <= rhs;
        };
        const double half = double(w) / 2 * std::sqrt(1.0 - (double(dy) / double(h)) * (double(dy) / double(h)));
        Int64 c = std::clamp<Int64>(Int64((double(w) - 1 - 2 * half) / 2), 0, (w - 1) / 2);
        while (c > 0 && fits(c - 1))
            --c;
        while (c <= (w - 1) / 2 && !fits(c))
            ++c;
        return c > (w - 1) / 2 ? (w + 1) / 2 : c;
    }
};

// The cut of the area left inside an outline pen wide: pixels within pen
// steps (horizontal plus vertical) of the outside belong to the outline.
template <class S>
Int64 InnerCut(const S& s, Int64 y, Int64 pen)
{
    Int64 c = 0;
    for (Int64 j = y - pen; j <= y + pen; ++j)
        c = std::max(c, s.Cut(j) + pen - (j < y ? y - j : j - y));
    return c;
}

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
template <class S, class C>
void FillRoundRows(TGdiDC& dc, const S& s, const TGdiBrush& brush, C&& cutOf)
{
    TDrawBounds d(dc);
    ForRowRuns(d.Y(s.Top), d.Y(s.Bottom), cutOf, [&](Int64 y0, Int64 y1, Int64 cut) {
        if (s.Left + cut < s.Right - cut)
            FillWithBrush(dc, d.Rect(s.Left + cut, y0, s.Right - cut, y1), brush);
    });
}

template <class S>
void DrawRoundOutline(TGdiDC& dc, const S& s, const TGdiPen& pen)
{
    TDrawBounds d(dc);
    for (Int64 y = d.Y(s.Top), end = d.Y(s.Bottom); y < end; ++y) {
        Int64 outer = s.Cut(y);
        Int64 inner = InnerCut(s, y, pen.Width);
        if (s.Left + inner >= s.Right - inner) {
            FillPen(dc, d.Rect(s.Left + outer, y, s.Right - outer, y + 1), pen.Color);
            continue;
        }
        FillPen(dc, d.Rect(s.Left + outer, y, s.Left + inner, y + 1), pen.Color);
        FillPen(dc, d.Rect(s.Right - inner, y, s.Right - outer, y + 1), pen.Color);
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

// Fills the shape inside the pen's outline with the brush, then draws the
// outline; with the null pen only the brush fills the shape, a pixel smaller
// to the right and bottom. makeShape(left, top, right, bottom) makes the
// shape in bitmap pixels.
template <class M>
BOOL DrawClosedShape(HDC hdc, const RECT& logical, M&& makeShape)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc)
        return false;
    RECT r = dc->ToSurface(logical);
    const TGdiPen& pen = *dc->S.Pen;
    const TGdiBrush& brush = *dc->S.Brush;
    if (pen.Style == PS_NULL) {
        auto s = makeShape(r.left, r.top, Int64(r.right) - 1, Int64(r.bottom) - 1);
        if (brush.Style != BS_NULL)
            FillRoundRows(*dc, s, brush, [&](Int64 y) { return s.Cut(y); });
        return true;
    }
    auto s = makeShape(r.left, r.top, r.right, r.bottom);
    if (brush.Style != BS_NULL)
        FillRoundRows(*dc, s, brush, [&](Int64 y) { return InnerCut(s, y, pen.Width); });
    DrawRoundOutline(*dc, s, pen);
    return true;
}

// A sunken button frame over the shape: two rings, shadowed on their upper
// left half and lit on the lower right, around the face; where marked(x, y)
// the face shows the mark when the state is checked.
template <class S, class F>
void DrawButtonFrame(TGdiDC& dc, const S& s, UINT state, F&& marked)
{
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool checked = (state & DFCS_CHECKED) != 0;
    const COLORREF face = GetSysColor(inactive || (state & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW);
    const COLORREF mark = GetSysColor(inactive ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    const Int64 diagonal = s.Left + s.Top + (s.Right - s.Left) - 1;
    TDrawBounds d(dc);
    for (Int64 y = d.Y(s.Top), end = d.Y(s.Bottom); y < end; ++y) {
        const Int64 cuts[] = {s.Cut(y), InnerCut(s, y, 1), InnerCut(s, y, 2)};
        auto colourAt = [&](Int64 x) {
            const bool upperLeft = x + y < diagonal;
            if (x < s.Left + cuts[1] || x >= s.Right - cuts[1])
                return GetSysColor(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            if (x < s.Left + cuts[2] || x >= s.Right - cuts[2])
                return GetSysColor(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            return checked && marked(x, y) ? mark : face;
        };
        const Int64 x0 = d.X(s.Left + cuts[0]), x1 = d.X(s.Right - cuts[0]);
        for (Int64 x = x0; x < x1;) {
            const COLORREF c = colourAt(x);
            Int64 runEnd = x + 1;
            while (runEnd < x1 && colourAt(runEnd) == c)
                ++runEnd;
            FillSolid(dc, d.Rect(x, y, runEnd, y + 1), c);
            x = runEnd;
        }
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
    return DrawClosedShape(hdc, RECT{left, top, right, bottom},
                           [&](Int64 l, Int64 t, Int64 r, Int64 b) { return TRoundShape(l, t, r, b, w, h); });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawClosedShape(hdc, RECT{left, top, right, bottom},
                           [](Int64 l, Int64 t, Int64 r, Int64 b) { return TEllipseShape{l, t, r, b}; });
}

BOOL DrawFrameControl(HDC hdc, const RECT* rect, UINT type, UINT state)
{
    auto dc = Find<TGdiDC>(hdc);
    const UINT style = state & 0xFF;
    if (!dc || !rect || type != DFC_BUTTON || (style != DFCS_BUTTONCHECK && style != DFCS_BUTTONRADIO))
        return false;
    const RECT r = dc->ToSurface(*rect);
    const Int64 side = std::min<Int64>(Int64(r.right) - r.left, Int64(r.bottom) - r.top);
    if (side <= 0)
        return true;
    const Int64 left = r.left + (Int64(r.right) - r.left - side) / 2;
    const Int64 top = r.top + (Int64(r.bottom) - r.top - side) / 2;
    if (style == DFCS_BUTTONRADIO) {
        const Int64 inset = side / 3;
        const TEllipseShape dot{left + inset, top + inset, left + side - inset, top + side - inset};
        DrawButtonFrame(*dc, TEllipseShape{left, top, left + side, top + side}, state, [&](Int64 x, Int64 y) {
            const Int64 cut = dot.Cut(y);
            return x >= dot.Left + cut && x < dot.Right - cut;
        });
    } else {
        // The tick: seven columns of three pixels, falling two rows and
        // rising four, centred in the box.
        static constexpr Int64 TickTops[] = {2, 3, 4, 3, 2, 1, 0};
        const Int64 tickLeft = left + (side - 7) / 2, tickTop = top + (side - 7) / 2;
        DrawButtonFrame(*dc, TRoundShape(left, top, left + side, top + side, 0, 0), state, [&](Int64 x, Int64 y) {
            const Int64 column = x - tickLeft, row = y - tickTop;
            return column >= 0 && column < 7 && row >= TickTops[column] && row < TickTops[column] + 3;
        });
    }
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
