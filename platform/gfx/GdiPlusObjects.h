#pragma once
// The objects behind the GDI+ calls. Internal to the graphics layer.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/gfx/FontEngine.h"
#include "platform/gfx/GdiPlus.h"

namespace detail {

// Runs a call of the flat API: what it throws becomes its status.
template <class F>
GpStatus Guard(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}


// 32-bit pixels in one of the three formats, in its own memory or the
// caller's.
class TGpBitmap : public GpBitmap {
public:
    TGpBitmap(Integer width, Integer height, PixelFormat format, Byte* scan0 = nullptr, Integer stride = 0);

    uint32_t* Row(Integer y) const { return reinterpret_cast<uint32_t*>(FScan0 + size_t(y) * size_t(FStride)); }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    Integer Stride() const { return FStride; }
    PixelFormat Format() const { return FFormat; }
    TGUID RawFormat = ImageFormatMemoryBMP;

    // A Cairo surface of premultiplied pixels: the bitmap's own memory for
    // PARGB, else a converted copy made again after every change.
    cairo_surface_t* Surface();
    // Call after writing pixels directly.
    void Changed() { ++FVersion; }
    // Writes premultiplied pixels (a whole picture) back in the bitmap's format.
    void StorePremultiplied(const uint32_t* pixels, Integer stride);

    // The pending lock, if any: a converted copy for another format.
    bool Locked = false;
    GpRect LockRect;
    std::vector<uint32_t> LockBuffer;

private:
    Integer FWidth, FHeight, FStride;
    PixelFormat FFormat;
    std::vector<uint32_t> FOwned;
    Byte* FScan0;
    uint64_t FVersion = 0;
    std::vector<uint32_t> FCopy; // premultiplied, for the formats that are not
    uint64_t FCopyVersion = ~uint64_t(0);
    struct TSurfaceFree {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    std::unique_ptr<cairo_surface_t, TSurfaceFree> FSurfaceOwner;
};

// Pixel conversions between the three formats (PARGB in the middle).
uint32_t ToPremultiplied(uint32_t pixel, PixelFormat from);
uint32_t FromPremultiplied(uint32_t pixel, PixelFormat to);
// Between any two formats; straight to RGB keeps the colour and drops alpha.
uint32_t Convert(uint32_t pixel, PixelFormat from, PixelFormat to);

// nullptr for anything else.
inline TGpBitmap* BitmapOf(GpImage* image)
{
    return dynamic_cast<TGpBitmap*>(image);
}

// What every brush gives Cairo.
class TBrushSource {
public:
    virtual ~TBrushSource() = default;
    // A new reference to the brush's Cairo source.
    virtual cairo_pattern_t* Pattern() const = 0;
};

inline const TBrushSource* SourceOf(const GpBrush* brush)
{
    return dynamic_cast<const TBrushSource*>(brush);
}

// The target of a drawing call as pixels written by hand: an ARGB32 image
// under a transform that shifts by whole pixels, clipped to whole-pixel
// rectangles. Not valid where it is anything else; the general paths of
// Cairo cost several times as much where it is.
class TWholePixelTarget {
public:
    explicit TWholePixelTarget(cairo_t* cr);
    ~TWholePixelTarget();
    TWholePixelTarget(const TWholePixelTarget&) = delete;
    TWholePixelTarget& operator=(const TWholePixelTarget&) = delete;

    bool Valid() const { return FClip != nullptr; }
    cairo_surface_t* Surface() const { return FSurface; }
    // The pixel at (x, y) of user space.
    uint32_t* At(Integer x, Integer y) const
    {
        return FPixels + size_t(y + FTy) * size_t(FStride) + size_t(x + FTx);
    }
    // Pixels from one row to the next.
    Integer Stride() const { return FStride; }
    // Calls part(left, top, right, bottom) for each part of the user-space
    // rectangle that lies inside the clip and the target's pixels.
    template <class Part>
    void ForEachPart(const RECT& r, Part&& part) const
    {
        for (int i = 0; i < FClip->num_rectangles; ++i) {
            const cairo_rectangle_t& c = FClip->rectangles[i];
            const Integer left = std::max({r.left, FBounds.left, Integer(c.x)});
            const Integer right = std::min({r.right, FBounds.right, Integer(c.x + c.width)});
            const Integer top = std::max({r.top, FBounds.top, Integer(c.y)});
            const Integer bottom = std::min({r.bottom, FBounds.bottom, Integer(c.y + c.height)});
            if (left < right && top < bottom)
                part(left, top, right, bottom);
        }
    }
    // Hands the written pixels back to Cairo.
    void Written() const { cairo_surface_mark_dirty(FSurface); }

private:
    cairo_surface_t* FSurface;
    cairo_rectangle_list_t* FClip = nullptr; // in user space
    uint32_t* FPixels = nullptr;
    Integer FStride = 0, FTx = 0, FTy = 0; // the stride in pixels
    RECT FBounds{};                        // the target's pixels in user space
};

} // namespace detail

class GpImageAttributes {
public:
    double Alpha = 1.0;
};

namespace detail {

class TSolidFill : public GpSolidFill, public TBrushSource {
public:
    explicit TSolidFill(ARGB color) : Color(color) {}
    cairo_pattern_t* Pattern() const override;
    ARGB Color;
};

class TLineGradient : public GpLineGradient, public TBrushSource {
public:
    TLineGradient(const GpRectF& rect, ARGB c1, ARGB c2, LinearGradientMode mode, WrapMode wrap)
        : Rect(rect), Color1(c1), Color2(c2), Mode(mode), Wrap(wrap)
    {
    }
    cairo_pattern_t* Pattern() const override;
    GpRectF Rect;
    ARGB Color1, Color2;
    LinearGradientMode Mode;
    WrapMode Wrap;
};

class TTexture : public GpTexture, public TBrushSource {
public:
    TTexture(TGpBitmap& image, WrapMode wrap);
    ~TTexture() override { cairo_surface_destroy(FSurface); }
    cairo_pattern_t* Pattern() const override;

private:
    std::vector<uint32_t> FPixels;
    cairo_surface_t* FSurface = nullptr;
    WrapMode FWrap;
};

} // namespace detail

class GpPen {
public:
    ARGB Color = 0xFF000000;
    REAL Width = 1;
    DashStyle Style = DashStyleSolid;
};

// Figures in user coordinates: moves, lines, cubic Béziers and closes.
class GpPath {
public:
    struct TOp {
        enum TKind { Move, Line, Curve, Close } Kind;
        double X[3], Y[3];
    };
    explicit GpPath(FillMode mode) : Mode(mode) {}
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void Close();
    void AddCardinal(const GpPoint* points, Integer count, REAL tension, bool closed);
    void AddEllipse(double x, double y, double w, double h);
    void AddRectangle(double x, double y, double w, double h);
    void Replay(cairo_t* cr) const;

    FillMode Mode;
    std::vector<TOp> Ops;
    bool FigureOpen = false;
};

class GpFont {
public:
    LOGFONTW Log;
    std::shared_ptr<const detail::TFontFace> Face;
};

class GpStringFormat {
public:
    Integer Flags = 0;
    StringAlignment Align = StringAlignmentNear;
    StringAlignment LineAlign = StringAlignmentNear;
};

class GpGraphics {
public:
    GpGraphics(cairo_surface_t* surface, std::function<void()> afterDraw);
    ~GpGraphics();

    // Starts a drawing call: the Cairo context saved, with the graphics'
    // compositing mode.
    cairo_t* Begin();
    // For shapes: the smoothing and the pixel offset (after the source is set,
    // so brushes are sampled at pixel centres).
    void ShapeMode();
    // Ends it: the context restored and the pixels handed on.
    void End();

    cairo_t* Cr;
    std::function<void()> AfterDraw;
    std::shared_ptr<void> KeepAlive; // the DC's bitmap
    CompositingMode Compositing = CompositingModeSourceOver;
    InterpolationMode Interpolation = InterpolationModeBilinear;
    PixelOffsetMode PixelOffset = PixelOffsetModeDefault;
    SmoothingMode Smoothing = SmoothingModeNone;
    TextRenderingHint TextHint = TextRenderingHintSystemDefault;
    // Whether pixel centres lie at +0.5 (Half and HighQuality offset modes).
    bool HalfPixelCentres() const
    {
        return PixelOffset == PixelOffsetModeHalf || PixelOffset == PixelOffsetModeHighQuality;
    }
};
