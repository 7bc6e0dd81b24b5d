/*
 * Draws antialiased shapes into a floating-point pixel buffer and copies the result out as 8-bit
 * images. Each shape is a function that gives the signed distance from a point to its edge,
 * negative inside, and one shared fill turns that distance into coverage and blends the colour.
 * Shapes are given in drawing units, which the scale converts to pixels. The buffer holds
 * premultiplied colours, and copying out divides by the alpha again. Later shapes lie over earlier
 * ones, so the order of the calls matters.
 */
#include "tools/builtin-styles/BuiltinStyles.Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double RoundRectDistance(const TRectD& r, double radius, double px, double py)
{
    const double hx = (r.Right - r.Left) / 2, hy = (r.Bottom - r.Top) / 2;
    // A radius larger than half the shorter side would turn the inner box inside out, so it is
    // limited to that.
    radius = std::clamp(radius, 0.0, std::min(hx, hy));
    const double qx = std::abs(px - (r.Left + hx)) - (hx - radius);
    const double qy = std::abs(py - (r.Top + hy)) - (hy - radius);
    // The first term measures outside the box shrunk by the radius, the second inside it. For a 10
    // x 10 square with radius 2, the centre has qx = qy = -3, which gives 0 - 3 - 2 = -5.
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(const TPointD& a, const TPointD& b, double px, double py)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // Limiting t to 0..1 measures past the ends to the end points, which gives lines round ends. A
    // segment of no length is treated as the point a.
    const double t = len2 > 0 ? std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / len2, 0.0, 1.0) : 0.0;
    return Length(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// Needs at least one point, as the first one starts the bounds.
TRectD PointsBounds(const std::vector<TPointD>& points, double grow)
{
    TRectD r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPointD& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r.Inflated(grow);
}

Byte ToByte(double v)
{
    // Rounds to the nearest value, so 0.5 becomes 128.
    return Byte(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

} // namespace

TTextureCanvas::TTextureCanvas(Integer width, Integer height, double scale)
    : FWidth(width), FHeight(height), FScale(scale), FPixels(size_t(width) * size_t(height))
{
}

template <class TDistance>
void TTextureCanvas::Fill(const TRectD& area, TAlphaColor color, TDistance distance)
{
    const double a = ((color >> 24) & 0xFF) / 255.0;
    // The colours are multiplied by the alpha here, so blending treats all four channels alike.
    const double r = ((color >> 16) & 0xFF) / 255.0 * a;
    const double g = ((color >> 8) & 0xFF) / 255.0 * a;
    const double b = (color & 0xFF) / 255.0 * a;
    const double s = FScale;
    // One more pixel on each side leaves room for the soft edge, and the canvas borders cut off
    // the rest.
    const Integer x0 = std::max(0, Integer(std::floor(area.Left * s - 1)));
    const Integer y0 = std::max(0, Integer(std::floor(area.Top * s - 1)));
    const Integer x1 = std::min(FWidth, Integer(std::ceil(area.Right * s + 1)));
    const Integer y1 = std::min(FHeight, Integer(std::ceil(area.Bottom * s + 1)));
    // Coverage falls from 1 to 0 over one pixel across the edge: a pixel centre on the edge gets
    // 0.5, half a pixel inside 1 and half a pixel outside 0.
    for (Integer y = y0; y < y1; ++y)
        for (Integer x = x0; x < x1; ++x) {
            // The distance in pixels, measured in drawing coordinates.
            const double coverage = std::clamp(0.5 - distance((x + 0.5) / s, (y + 0.5) / s) * s, 0.0, 1.0);
            if (coverage <= 0)
                continue;
            TPixel& p = FPixels[size_t(y) * size_t(FWidth) + size_t(x)];
            // What is below keeps the share the new colour leaves: alpha 0.5 at coverage 0.5 keeps
            // 0.75.
            const double keep = 1 - a * coverage;
            p.B = b * coverage + p.B * keep;
            p.G = g * coverage + p.G * keep;
            p.R = r * coverage + p.R * keep;
            p.A = a * coverage + p.A * keep;
        }
}

void TTextureCanvas::FillRoundRect(const TRectD& r, double radius, TAlphaColor color)
{
    Fill(r, color, [&](double x, double y) { return RoundRectDistance(r, radius, x, y); });
}

void TTextureCanvas::StrokeRoundRect(const TRectD& r, double radius, double width, TAlphaColor color)
{
    // The stroke lies inside the outline, so the rectangle itself bounds it. With width 2 the
    // distances 0 and -2 give 0, the edges of the band, and -1 gives -1, its middle.
    const double half = width / 2;
    Fill(r, color, [&](double x, double y) { return std::abs(RoundRectDistance(r, radius, x, y) + half) - half; });
}

void TTextureCanvas::FillCircle(const TPointD& c, double radius, TAlphaColor color)
{
    Fill({c.X - radius, c.Y - radius, c.X + radius, c.Y + radius}, color,
         [&](double x, double y) { return Length(x - c.X, y - c.Y) - radius; });
}

void TTextureCanvas::StrokeCircle(const TPointD& c, double radius, double width, TAlphaColor color)
{
    const double half = width / 2;
    Fill({c.X - radius, c.Y - radius, c.X + radius, c.Y + radius}, color,
         [&](double x, double y) { return std::abs(Length(x - c.X, y - c.Y) - radius + half) - half; });
}

void TTextureCanvas::Polyline(std::initializer_list<TPointD> list, double width, TAlphaColor color)
{
    Polyline(std::vector<TPointD>(list), width, color);
}

void TTextureCanvas::Polyline(const std::vector<TPointD>& points, double width, TAlphaColor color)
{
    const double half = width / 2;
    // The line is centred on the points, so its bounds grow by half the width.
    Fill(PointsBounds(points, half), color, [&](double x, double y) {
        // Starting with the first point alone lets a single point draw a dot. Taking the smallest
        // distance paints overlapping segments once, so a translucent line has no darker joints.
        double d = SegmentDistance(points[0], points[0], x, y);
        for (size_t i = 1; i < points.size(); ++i)
            d = std::min(d, SegmentDistance(points[i - 1], points[i], x, y));
        return d - half;
    });
}

void TTextureCanvas::FillPolygon(std::initializer_list<TPointD> list, TAlphaColor color)
{
    const std::vector<TPointD> points(list);
    Fill(PointsBounds(points, 0), color, [&](double x, double y) {
        // Distance to the outline, negative inside (even-odd rule).
        double d = SegmentDistance(points.back(), points[0], x, y);
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the polygon.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const TPointD& a = points[i];
            const TPointD& b = points[j];
            d = std::min(d, SegmentDistance(a, b, x, y));
            // Counts the edges crossed by a ray to the right. An edge counts when its ends lie on
            // different sides of y, so a horizontal one is left out before the division by its
            // height.
            if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X)
                inside = !inside;
        }
        return inside ? -d : d;
    });
}

// The stride counts pixels, not bytes, and dest must have room for the whole canvas at (x, y).
void TTextureCanvas::CopyTo(TRGBQuad* dest, Integer stride, Integer x, Integer y) const
{
    for (Integer row = 0; row < FHeight; ++row) {
        TRGBQuad* out = dest + size_t(y + row) * size_t(stride) + size_t(x);
        const TPixel* in = FPixels.data() + size_t(row) * size_t(FWidth);
        for (Integer col = 0; col < FWidth; ++col, ++in, ++out) {
            const Byte alpha = ToByte(in->A);
            // An alpha that rounds to 0 gives an all-zero pixel, which also keeps the division
            // below away from zero.
            if (alpha == 0) {
                *out = {};
                continue;
            }
            *out = {ToByte(in->B / in->A), ToByte(in->G / in->A), ToByte(in->R / in->A), alpha};
        }
    }
}

TImageData CanvasStrip(const std::vector<TTextureCanvas>& canvases)
{
    Integer width = 0, height = 0;
    for (const TTextureCanvas& c : canvases) {
        width += c.Width();
        height = std::max(height, c.Height());
    }
    TImageData strip;
    strip.SetSize(width, height);
    strip.HasAlpha = true;
    Integer x = 0;
    for (const TTextureCanvas& c : canvases) {
        // The total width is the stride, so the canvases stand side by side, aligned at the top.
        c.CopyTo(reinterpret_cast<TRGBQuad*>(strip.Pixels.data()), width, x, 0);
        x += c.Width();
    }
    return strip;
}
