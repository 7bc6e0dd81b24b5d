#pragma once
// A small anti-aliased painter for the built-in textures. Shapes are given by
// their signed distance to each pixel centre (pixel (x, y) covers
// [x, x + 1) x [y, y + 1)); coverage is 0.5 minus that distance, clamped, so
// edges on whole coordinates come out crisp. Pixels are composited
// source-over in premultiplied doubles: the same calls give the same bytes.
#include <initializer_list>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/Codecs.h"

struct TPointD {
    double X = 0;
    double Y = 0;
};

struct TRectD {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    // Larger by d on every side.
    TRectD Inflated(double d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
};

class TTextureCanvas {
public:
    // Drawing coordinates are scaled by `scale` into pixels: a picture drawn
    // for 16 pixels fills 32 at scale 2.
    TTextureCanvas(Integer width, Integer height, double scale = 1);

    // In pixels.
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // In drawing coordinates.
    TRectD Bounds() const { return {0, 0, FWidth / FScale, FHeight / FScale}; }

    void FillRoundRect(const TRectD& r, double radius, TAlphaColor color);
    // A line of that width just inside the outline of the rounded rectangle.
    void StrokeRoundRect(const TRectD& r, double radius, double width, TAlphaColor color);
    void FillCircle(const TPointD& centre, double radius, TAlphaColor color);
    // A ring of that width just inside the circle.
    void StrokeCircle(const TPointD& centre, double radius, double width, TAlphaColor color);
    // Connected segments with round caps and joins.
    void Polyline(std::initializer_list<TPointD> points, double width, TAlphaColor color);
    void Polyline(const std::vector<TPointD>& points, double width, TAlphaColor color);
    void FillPolygon(std::initializer_list<TPointD> points, TAlphaColor color);

    // Unpremultiplied pixels into a strip of `stride` pixels per row at (x, y).
    void CopyTo(TRGBQuad* dest, Integer stride, Integer x, Integer y) const;

private:
    struct TPixel {
        double B = 0, G = 0, R = 0, A = 0;
    };
    // Paints color with the coverage that distance(x + 0.5, y + 0.5) gives,
    // over the pixels that `area` touches.
    template <class TDistance>
    void Fill(const TRectD& area, TAlphaColor color, TDistance distance);

    Integer FWidth;
    Integer FHeight;
    double FScale;
    std::vector<TPixel> FPixels;
};

// The canvases side by side, left to right, as one strip of 32-bit pixels.
TImageData CanvasStrip(const std::vector<TTextureCanvas>& canvases);
