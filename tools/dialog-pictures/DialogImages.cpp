/*
 * Paints strips of dialog pictures at several sizes from one set of drawing instructions.
 * PaintDialogImageStrips picks each size and its scale, PaintStrip makes one canvas per index and
 * hands it to a painter through a TPen, and the canvases are then joined in index order. The
 * painters work in design units that the pen turns into pixels, so the shapes are described once.
 * Within a picture later shapes cover earlier ones, which makes the order of the calls matter.
 */
#include "tools/dialog-pictures/DialogImages.h"

#include <cmath>
#include <functional>

#include "Core/ORVO.Dialogs.Data.h"
#include "tools/builtin-styles/BuiltinStyles.Canvas.h"

namespace {

constexpr TAlphaColor Ink = 0xFF4A4A4A;
constexpr TAlphaColor Paper = 0xFFFFFFFF;
constexpr TAlphaColor Accent = 0xFFEB7A1E;
constexpr TAlphaColor Green = 0xFF3C9A3C;
constexpr TAlphaColor Red = 0xFFD03A2E;
constexpr TAlphaColor Blue = 0xFF2F78C4;
constexpr TAlphaColor Amber = 0xFFF0A020;
constexpr TAlphaColor Folder = 0xFFE8B84A;
constexpr TAlphaColor FolderBack = 0xFFC99528;

constexpr double Pi = 3.14159265358979323846;

// Draws on a canvas in design units: the small pictures on a 16 by 16 grid,
// the convert-mode pictures on a 32 by 16 grid; K pixels per unit.
struct TPen {
    // A reference, so the canvas must outlive the pen and stay where it is while the pen is used.
    TTextureCanvas& C;
    // Line, Arc and Page scale their own arguments; radii and widths passed straight to C must be
    // multiplied by K by the caller.
    double K;

    TPointD P(double x, double y) const { return {x * K, y * K}; }
    TRectD R(double l, double t, double r, double b) const { return {l * K, t * K, r * K, b * K}; }
    void Line(TPointD a, TPointD b, double width, TAlphaColor color) const { C.Polyline({a, b}, width * K, color); }
    // An open arc around (cx, cy) from angle a0 to a1 (radians, y down).
    void Arc(double cx, double cy, double radius, double a0, double a1, double width, TAlphaColor color) const
    {
        // The arc is drawn as 24 straight chords. The sweep is multiplied before the division, so
        // the sum stays in floating point and the last chord ends exactly at a1.
        constexpr int Steps = 24;
        for (int i = 0; i < Steps; ++i) {
            const double t0 = a0 + (a1 - a0) * i / Steps, t1 = a0 + (a1 - a0) * (i + 1) / Steps;
            Line(P(cx + radius * std::cos(t0), cy + radius * std::sin(t0)),
                 P(cx + radius * std::cos(t1), cy + radius * std::sin(t1)), width, color);
        }
    }
    // A page with a frame, its top right corner folded.
    void Page(double l, double t, double r, double b) const
    {
        const double fold = (r - l) * 0.35;
        C.FillPolygon({P(l, t), P(r - fold, t), P(r, t + fold), P(r, b), P(l, b)}, Ink);
        const double in = 1.0;
        // The paper is inset by one unit on the straight sides. The extra 0.4 moves the slanted
        // edge by 1.4 units along one axis, about 1.4 / 1.414 = 0.99 at right angles to it, so the
        // frame keeps its thickness there too.
        C.FillPolygon({P(l + in, t + in), P(r - fold - in * 0.4, t + in), P(r - in, t + fold + in * 0.4),
                       P(r - in, b - in), P(l + in, b - in)},
                      Paper);
        C.FillPolygon({P(r - fold, t), P(r, t + fold), P(r - fold, t + fold)}, Ink);
    }
};

void SortBars(const TPen& p, bool ascending)
{
    // An arrow along the left, bars growing in its direction on the right.
    const double tail = ascending ? 13.5 : 2.5, head = ascending ? 2.5 : 13.5, back = ascending ? 5.5 : 10.5;
    p.Line(p.P(4, tail), p.P(4, head), 1.6, Blue);
    p.C.Polyline({p.P(1.5, back), p.P(4, head), p.P(6.5, back)}, 1.6 * p.K, Blue);
    for (int i = 0; i < 3; ++i) {
        const double y = 3.5 + 4.5 * i;
        // From the top row down the lengths are 2.5, 4.5 and 6.5 when ascending, and 6.5, 4.5 and
        // 2.5 when descending.
        const double length = ascending ? 2.5 + 2 * i : 6.5 - 2 * i;
        p.Line(p.P(8.5, y), p.P(8.5 + length, y), 2, Ink);
    }
}

void Arrow(const TPen& p, bool up)
{
    const double tip = up ? 2.5 : 13.5, tail = up ? 13.5 : 2.5, back = up ? 7.5 : 8.5;
    // The shaft stops short of the tip so that its blunt end stays hidden in the head. Pointing up
    // it ends at y 3.5, where the head, with its apex at 2 and its base at 7.5, is 3 units wide
    // against the shaft's 2.6.
    p.Line(p.P(8, tail), p.P(8, tip + (up ? 1 : -1)), 2.6, Blue);
    p.C.FillPolygon({p.P(8, tip - (up ? 0.5 : -0.5)), p.P(13.5, back), p.P(2.5, back)}, Blue);
}

void Cross(const TPen& p, double l, double t, double r, double b, double width)
{
    p.Line(p.P(l, t), p.P(r, b), width, Red);
    p.Line(p.P(r, t), p.P(l, b), width, Red);
}

void PaintSmall(const TPen& p, Integer index)
{
    // An index without a case paints nothing, so a new picture needs a case here as well as its
    // place in the enumeration.
    switch (index) {
    case dsiSortAscending:
        SortBars(p, true);
        break;
    case dsiSortDescending:
        SortBars(p, false);
        break;
    case dsiEditMacro:
        p.C.FillRoundRect(p.R(0.5, 3.5, 15.5, 12.5), 2 * p.K, Ink);
        p.C.FillRoundRect(p.R(1.5, 4.5, 14.5, 11.5), 1.2 * p.K, Paper);
        for (double x : {4.5, 8.0, 11.5})
            p.C.FillCircle(p.P(x, 8), 1.3 * p.K, Ink);
        break;
    case dsiBrowse:
        p.C.FillPolygon({p.P(0.5, 2.5), p.P(6, 2.5), p.P(7.5, 4.5), p.P(15.5, 4.5), p.P(15.5, 13.5), p.P(0.5, 13.5)},
                        FolderBack);
        p.C.FillPolygon({p.P(2.5, 6.5), p.P(15.5, 6.5), p.P(13.5, 13.5), p.P(0.5, 13.5)}, Folder);
        break;
    case dsiAdd:
        p.Line(p.P(8, 2.5), p.P(8, 13.5), 3, Green);
        p.Line(p.P(2.5, 8), p.P(13.5, 8), 3, Green);
        break;
    case dsiDelete:
        Cross(p, 3.5, 3.5, 12.5, 12.5, 2.6);
        break;
    case dsiDeleteAll:
        for (double y : {2.5, 6.0, 9.5, 13.0})
            p.Line(p.P(1.5, y), p.P(8.5, y), 1.6, Ink);
        Cross(p, 9, 7.5, 14.5, 13, 2.2);
        break;
    case dsiMoveUp:
        Arrow(p, true);
        break;
    case dsiMoveDown:
        Arrow(p, false);
        break;
    case dsiRefresh:
        // With y pointing down the angle grows clockwise: from -63 degrees at the upper right,
        // round the bottom, to 216 degrees at the upper left. The gap stays at the top, and the
        // head below covers the arc's start near (10.4, 3.4).
        p.Arc(8, 8, 5.2, -0.35 * Pi, 1.2 * Pi, 2.2, Green);
        p.C.FillPolygon({p.P(9.2, 0.8), p.P(14.8, 2.8), p.P(11.2, 7.4)}, Green);
        break;
    case dsiWarning:
        p.C.FillPolygon({p.P(8, 1), p.P(15.3, 14.5), p.P(0.7, 14.5)}, Amber);
        p.Line(p.P(8, 5.6), p.P(8, 9.4), 1.9, Ink);
        p.C.FillCircle(p.P(8, 12.1), 1.05 * p.K, Ink);
        break;
    case dsiInformation:
        p.C.FillCircle(p.P(8, 8), 7.5 * p.K, Blue);
        p.C.FillCircle(p.P(8, 4.6), 1.15 * p.K, Paper);
        p.Line(p.P(8, 7.2), p.P(8, 11.8), 2, Paper);
        break;
    case dsiModified:
        // An asterisk: the usual mark of changes not yet applied.
        for (double angle : {0.5 * Pi, Pi / 6, 5 * Pi / 6})
            p.Line(p.P(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle)),
                   p.P(8 - 5.5 * std::cos(angle), 8 - 5.5 * std::sin(angle)), 2.6, Accent);
        break;
    }
}

// Pages on the left become pages on the right, the arrow between them.
void PaintConvertMode(const TPen& p, Integer index)
{
    // Merge shows two pages becoming one, split shows one becoming two, and the other indexes show
    // one on each side.
    const Integer left = index == dcmMerge ? 2 : 1;
    const Integer right = index == dcmSplit ? 2 : 1;
    auto pages = [&](double x, Integer count) {
        if (count == 1) {
            p.Page(x + 1.5, 2, x + 10.5, 14);
            return;
        }
        p.Page(x, 1, x + 8, 11);
        // Painted second so that it overlaps the first page. Both together span 11 units, which
        // puts the groups at 1 to 12 and 20 to 31 on the 32-unit grid.
        p.Page(x + 3, 5, x + 11, 15);
    };
    pages(1, left);
    pages(20, right);
    p.Line(p.P(13, 8), p.P(17.5, 8), 1.8, Accent);
    p.C.FillPolygon({p.P(19.5, 8), p.P(16.5, 5), p.P(16.5, 11)}, Accent);
}

TImageData PaintStrip(Integer count, Integer width, Integer height, double k,
                      const std::function<void(const TPen&, Integer)>& paint)
{
    std::vector<TTextureCanvas> canvases;
    // The pen is a temporary that is gone before the next emplace_back, which may move the
    // canvases and would leave a kept pen with a dangling reference.
    for (Integer i = 0; i < count; ++i)
        paint(TPen{canvases.emplace_back(width, height), k}, i);
    return CanvasStrip(canvases);
}

} // namespace

std::vector<TDialogImageStrip> PaintDialogImageStrips()
{
    std::vector<TDialogImageStrip> strips;
    // The scale is size / 16.0, so 24 pixels gives 1.5 pixels per unit; an integer divisor would
    // round that to 1.
    for (Integer size : {16, 24, 32})
        strips.push_back({DialogsSmallImagesResource(size), PaintStrip(dsiCount, size, size, size / 16.0, PaintSmall)});
    for (Integer width : {80, 120, 160})
        strips.push_back({DialogsConvertModesResource(width),
                          PaintStrip(dcmCount, width, width / 2, width / 32.0, PaintConvertMode)});
    return strips;
}
