// GDI+ graphics, brushes, pens, shapes and paths on Cairo.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <pixman.h>

#include "platform/gfx/GdiLimits.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/GdiPlusObjects.h"

using namespace detail;

namespace {

// Splits 0xAARRGGBB into the 0 to 1 components Cairo takes. Cairo wants them not premultiplied, so
// the colour goes in as it is: 0x80FF0000 gives red 1.0 and alpha 128/255, about 0.5.
void SetSource(cairo_t* cr, ARGB c)
{
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

// Same unpacking as SetSource, for one end of a gradient; offset runs from 0 at the start of the
// gradient line to 1 at its end.
void AddStop(cairo_pattern_t* p, double offset, ARGB c)
{
    cairo_pattern_add_color_stop_rgba(p, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// Strokes or fills the current path with a pen or brush.
void StrokeWith(cairo_t* cr, const GpPen& pen)
{
    // The pen calls accept a width of 0, which is drawn one unit wide.
    double w = pen.Width > 0 ? pen.Width : 1;
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Dash and gap lengths in pen widths, starting with a dash. Cairo takes them in user units, so
    // they are multiplied by the width below: a Dash pen 2 wide gets {6, 2}.
    static const double dash[] = {3, 1}, dot[] = {1, 1}, dashDot[] = {3, 1, 1, 1}, dashDotDot[] = {3, 1, 1, 1, 1, 1};
    const double* pattern = nullptr;
    int n = 0;
    switch (pen.Style) {
    case DashStyleDash: pattern = dash, n = 2; break;
    case DashStyleDot: pattern = dot, n = 2; break;
    case DashStyleDashDot: pattern = dashDot, n = 4; break;
    case DashStyleDashDotDot: pattern = dashDotDot, n = 6; break;
    default: break;
    }
    // Six entries hold the longest pattern, DashDotDot.
    double scaled[6];
    for (int i = 0; i < n; ++i)
        scaled[i] = pattern[i] * w;
    // For a solid pen n is 0, which turns dashing off, and the unfilled array is not read.
    cairo_set_dash(cr, scaled, n, 0);
    SetSource(cr, pen.Color);
    cairo_stroke(cr);
}

void SetBrush(cairo_t* cr, const TBrushSource& brush)
{
    // Pattern() hands over a new reference and the context takes its own, so this one is dropped
    // at once; the pattern lives on as the source until it is replaced or End restores the state.
    cairo_pattern_t* p = brush.Pattern();
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Runs a shape call: path built by `path`, then stroked or filled.
template <class Path>
GpStatus DrawShape(GpGraphics* g, const GpPen* pen, const GpBrush* fill, Path&& path)
{
    // With neither a pen nor a usable brush the call fails before Begin, so the surface stays
    // untouched and AfterDraw does not run.
    const TBrushSource* brush = SourceOf(fill);
    if (!g || (!pen && !brush))
        return InvalidParameter;
    cairo_t* cr = g->Begin();
    if (brush)
        SetBrush(cr, *brush); // brush space stays on pixel centres
    // Cairo ties a source pattern to the matrix in force when it is set. The brush is therefore
    // set before this call, whose half-pixel shift then moves the path but not the gradient or
    // texture.
    g->ShapeMode();
    path(cr);
    // A pen wins if both are given: the path is stroked with the pen's colour and not filled. The
    // callers here pass one or the other.
    if (pen)
        StrokeWith(cr, *pen);
    else
        cairo_fill(cr);
    g->End();
    return Ok;
}

} // namespace

// cairo_create takes its own reference to the surface, so whoever made the surface can release
// theirs once the graphics exists.
GpGraphics::GpGraphics(cairo_surface_t* surface, std::function<void()> afterDraw)
    : Cr(cairo_create(surface)), AfterDraw(std::move(afterDraw))
{
}

GpGraphics::~GpGraphics()
{
    // Runs before the members are destroyed, so the context and its surface are gone before
    // KeepAlive lets go of the bitmap whose pixels the surface may use.
    cairo_destroy(Cr);
}

// Opens one drawing call and must be paired with End. Whatever is changed in between, such as
// operator, source, antialiasing, matrix or dash, is undone there, so only the clip and
// translation set at creation carry over from call to call.
cairo_t* GpGraphics::Begin()
{
    // The pixels may have been written without Cairo since the last call, by GDI drawing on the
    // same bitmap for one; this makes Cairo drop what it remembers of them.
    cairo_surface_mark_dirty(cairo_get_target(Cr));
    cairo_save(Cr);
    // SourceCopy replaces the pixels, alpha included, where SourceOver blends. Read at each Begin,
    // so a changed mode takes effect with the next drawing call.
    cairo_set_operator(Cr, Compositing == CompositingModeSourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    return Cr;
}

// Goes between Begin and End, since both the antialias setting and the shift rely on End to undo
// them; outside that pair the shifts would add up.
void GpGraphics::ShapeMode()
{
    bool smooth = Smoothing == SmoothingModeAntiAlias || Smoothing == SmoothingModeHighQuality;
    cairo_set_antialias(Cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Puts whole coordinates on pixel centres. A horizontal line at y = 3, 1 wide, would cover 2.5
    // to 3.5 and straddle two rows; shifted, it covers 3 to 4, which is exactly row 3.
    if (!HalfPixelCentres())
        cairo_translate(Cr, 0.5, 0.5);
}

void GpGraphics::End()
{
    // cairo_save and cairo_restore leave the current path alone, so it is cleared here lest
    // leftovers join the next shape.
    cairo_new_path(Cr);
    cairo_restore(Cr);
    // Flushed before the callback, which reads the surface's memory directly and needs the
    // finished pixels there.
    cairo_surface_flush(cairo_get_target(Cr));
    if (AfterDraw)
        AfterDraw();
}

// Prepares direct access to the pixels behind a context, for drawing that needs no Cairo. It is
// usable only if the surface is a 32-bit image in memory, the matrix is a shift by whole pixels
// and the clip consists of whole-pixel rectangles; otherwise the constructor returns early without
// setting FPixels or FClip.
TWholePixelTarget::TWholePixelTarget(cairo_t* cr) : FSurface(cairo_get_target(cr))
{
    if (cairo_surface_get_type(FSurface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(FSurface) != CAIRO_FORMAT_ARGB32 || !cairo_image_surface_get_data(FSurface))
        return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xx != 1 || ctm.yy != 1 || ctm.xy != 0 || ctm.yx != 0 || ctm.x0 != std::floor(ctm.x0) ||
        ctm.y0 != std::floor(ctm.y0))
        return;
    // The rectangles come in user coordinates. As the matrix is by now known to be a whole shift,
    // whole numbers here mean whole pixels on the surface too. A clip that is not made of
    // rectangles comes back with an error status.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool whole = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                r.height == std::floor(r.height);
    }
    // The list has to be destroyed in the error case as well; on success it is kept and the
    // destructor frees it.
    if (!whole) {
        cairo_rectangle_list_destroy(clip);
        return;
    }
    FClip = clip;
    // Drawing that Cairo still holds back must reach memory before the pixels are touched
    // directly.
    cairo_surface_flush(FSurface);
    FPixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(FSurface));
    // Counted in 32-bit pixels, not bytes, to match the uint32_t pointer.
    FStride = cairo_image_surface_get_stride(FSurface) / 4;
    FTx = Integer(ctm.x0);
    FTy = Integer(ctm.y0);
    // The whole surface in user coordinates, the same space as the clip rectangles. A 100 x 50
    // surface with a shift of (10, 5) gives {-10, -5, 90, 45}.
    FBounds = RECT{-FTx, -FTy, cairo_image_surface_get_width(FSurface) - FTx,
                   cairo_image_surface_get_height(FSurface) - FTy};
}

TWholePixelTarget::~TWholePixelTarget()
{
    if (FClip)
        cairo_rectangle_list_destroy(FClip);
}

// Makes a new pattern at each use, which the caller must destroy. A colour changed by
// GdipSetSolidFillColor is thus seen by the next drawing call.
cairo_pattern_t* TSolidFill::Pattern() const
{
    ARGB c = Color;
    return cairo_pattern_create_rgba(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                     (c >> 24) / 255.0);
}

// The gradient line lies in the brush's own rectangle, not the shape's, so shapes filled with one
// brush share a continuous gradient. The caller owns the pattern.
cairo_pattern_t* TLineGradient::Pattern() const
{
    // Starts out as the horizontal case, left edge to right edge; the other modes change the ends
    // they need.
    double x0 = Rect.X, y0 = Rect.Y, x1 = Rect.X + Rect.Width, y1 = Rect.Y;
    switch (Mode) {
    case LinearGradientModeVertical: x1 = Rect.X, y1 = Rect.Y + Rect.Height; break;
    case LinearGradientModeForwardDiagonal:
    case LinearGradientModeBackwardDiagonal: {
        // Along 45 degrees, from one corner to where the far corner projects.
        double len = (Rect.Width + Rect.Height) / 2.0;
        // Forward runs down and right from the top left corner, backward down and left from the
        // top right. For a 100 x 50 rectangle len is 75, so forward ends at (X + 75, Y + 75),
        // where the perpendicular through the far corner (X + 100, Y + 50) meets the line.
        bool forward = Mode == LinearGradientModeForwardDiagonal;
        x0 = forward ? Rect.X : Rect.X + Rect.Width;
        x1 = x0 + (forward ? len : -len);
        y1 = y0 + len;
        break;
    }
    default: break;
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStop(p, 0, Color1);
    AddStop(p, 1, Color2);
    // Past its ends the gradient keeps the end colour for Clamp and starts over for Tile; the flip
    // modes all run it back and forth.
    cairo_pattern_set_extend(p, Wrap == WrapModeClamp  ? CAIRO_EXTEND_PAD
                                : Wrap == WrapModeTile ? CAIRO_EXTEND_REPEAT
                                                       : CAIRO_EXTEND_REFLECT);
    return p;
}

// Takes a copy of the image's pixels, so later drawing on the image, or deleting it, does not
// change the brush.
TTexture::TTexture(TGpBitmap& image, WrapMode wrap) : FWrap(wrap)
{
    cairo_surface_t* src = image.Surface();
    int w = image.Width(), h = image.Height(), stride = cairo_image_surface_get_stride(src);
    // Rows are packed at w * 4 bytes, without the padding the source may have, hence the copy row
    // by row. FSurface uses this memory in place, so FPixels must not be resized while the surface
    // exists.
    FPixels.resize(size_t(w) * size_t(h));
    const Byte* data = cairo_image_surface_get_data(src);
    for (int y = 0; y < h; ++y)
        std::memcpy(&FPixels[size_t(y) * size_t(w)], data + size_t(y) * size_t(stride), size_t(w) * 4);
    FSurface =
        cairo_image_surface_create_for_data(reinterpret_cast<Byte*>(FPixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
}

cairo_pattern_t* TTexture::Pattern() const
{
    cairo_pattern_t* p = cairo_pattern_create_for_surface(FSurface);
    // Clamp leaves everything outside the one image transparent, unlike the gradient, which
    // carries its edge colour on. The flip modes all mirror in both directions.
    cairo_pattern_set_extend(p, FWrap == WrapModeClamp  ? CAIRO_EXTEND_NONE
                                : FWrap == WrapModeTile ? CAIRO_EXTEND_REPEAT
                                                        : CAIRO_EXTEND_REFLECT);
    // Takes the nearest texel without blending, so texture pixels stay sharp.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

// The first point of a figure becomes a move and later ones become lines. A point added while a
// figure is open is therefore joined to it by a straight line.
void GpPath::LineTo(double x, double y)
{
    Ops.push_back({FigureOpen ? TOp::Line : TOp::Move, {x}, {y}});
    FigureOpen = true;
}

// Continues from the current point and does not open a figure itself, so a LineTo has to come
// first, as in AddCardinal and AddEllipse.
void GpPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    Ops.push_back({TOp::Curve, {x1, x2, x3}, {y1, y2, y3}});
}

// Does nothing without an open figure, so it can be called before the first point or twice in a
// row. The next LineTo starts a new figure.
void GpPath::Close()
{
    if (FigureOpen)
        Ops.push_back({TOp::Close, {}, {}});
    FigureOpen = false;
}

// A cardinal spline: each segment P[i] -> P[i+1] is a Bézier whose control
// points lie along the neighbours' chords, scaled by tension / 3.
void GpPath::AddCardinal(const GpPoint* p, Integer n, REAL tension, bool closed)
{
    // Neighbours past the ends: a closed curve wraps round, so with n = 4 index -1 is point 3 and
    // index 5 is point 1; an open one repeats its end point. The extra + n is there because %
    // keeps the sign of a negative index.
    auto at = [&](Integer i) -> const GpPoint& {
        if (closed)
            return p[((i % n) + n) % n];
        return p[std::clamp(i, 0, n - 1)];
    };
    // Tension 0 puts the control points on the end points and gives straight lines. With tension
    // 0.5, k is 1/6: for a (0, 0), b (6, 0), c (12, 6) and d (12, 12) the segment from b to c has
    // control points (8, 1) and (11, 4).
    const double k = tension / 3.0;
    LineTo(p[0].X, p[0].Y);
    // A closed curve has one segment more, from the last point back to the first.
    Integer segments = closed ? n : n - 1;
    for (Integer i = 0; i < segments; ++i) {
        const GpPoint &a = at(i - 1), &b = at(i), &c = at(i + 1), &d = at(i + 2);
        CurveTo(b.X + (c.X - a.X) * k, b.Y + (c.Y - a.Y) * k, c.X - (d.X - b.X) * k, c.Y - (d.Y - b.Y) * k, c.X, c.Y);
    }
    if (closed)
        Close();
}

// Four quarter curves from the rightmost point, down first as y grows downwards, and back to where
// they began. The ellipse is a figure of its own: one still open is closed first, or a line would
// join the two.
void GpPath::AddEllipse(double x, double y, double w, double h)
{
    Close();
    // Length of a quarter curve's handles as a share of the radius, the usual value for
    // approximating a circle. A width of 100 gives rx 50 and ox about 27.6.
    const double kappa = 0.5522847498307936;
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry, ox = rx * kappa, oy = ry * kappa;
    LineTo(cx + rx, cy);
    CurveTo(cx + rx, cy + oy, cx + ox, cy + ry, cx, cy + ry);
    CurveTo(cx - ox, cy + ry, cx - rx, cy + oy, cx - rx, cy);
    CurveTo(cx - rx, cy - oy, cx - ox, cy - ry, cx, cy - ry);
    CurveTo(cx + ox, cy - ry, cx + rx, cy - oy, cx + rx, cy);
    Close();
}

void GpPath::AddRectangle(double x, double y, double w, double h)
{
    // Ends an open figure so that the first corner becomes a move, not a line from the previous
    // shape.
    Close();
    LineTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
}

// Issues the recorded steps to Cairo under the context's current matrix. The path itself is not
// changed, so it can be drawn again, and on other graphics.
void GpPath::Replay(cairo_t* cr) const
{
    for (const TOp& op : Ops) {
        switch (op.Kind) {
        case TOp::Move: cairo_move_to(cr, op.X[0], op.Y[0]); break;
        case TOp::Line: cairo_line_to(cr, op.X[0], op.Y[0]); break;
        case TOp::Curve: cairo_curve_to(cr, op.X[0], op.Y[0], op.X[1], op.Y[1], op.X[2], op.Y[2]); break;
        case TOp::Close: cairo_close_path(cr); break;
        }
    }
    // Matters to fills alone; strokes ignore it. It belongs to the saved state, so End puts the
    // old rule back.
    cairo_set_fill_rule(cr, Mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

// There is nothing to set up, so every caller gets the same nonzero token, and GdiplusShutdown
// ignores it.
GpStatus GdiplusStartup(UINT_PTR* token)
{
    if (token)
        *token = 1;
    return Ok;
}

void GdiplusShutdown(UINT_PTR) {}

// Plain malloc: nullptr when memory is short, and the block goes back through GdipFree.
void* GdipAlloc(size_t size)
{
    return std::malloc(size);
}

void GdipFree(void* ptr)
{
    std::free(ptr);
}

namespace {

// Cairo draws on 32 bits only: the pixels go through an opaque 32-bit copy,
// written back after every drawing call.
GpGraphics* GraphicsOn24BitBitmap(const std::shared_ptr<TGdiBitmap>& ABitmap)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ABitmap->Width, ABitmap->Height);
    // Cairo picks the row length of its own surface, so it is asked for and not worked out from
    // the width.
    const int stride = cairo_image_surface_get_stride(surface);
    Byte* wide = cairo_image_surface_get_data(surface);
    // DIB bytes lie blue, green, red. Alpha is set to 255, as the 24-bit pixels have none and
    // would otherwise count as transparent when drawn over.
    for (Integer y = 0; y < ABitmap->Height; ++y) {
        const Byte* from = ABitmap->Row(y);
        auto* to = reinterpret_cast<uint32_t*>(wide + size_t(y) * size_t(stride));
        for (Integer x = 0; x < ABitmap->Width; ++x, from += 3)
            to[x] = 0xFF000000u | uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
    }
    cairo_surface_mark_dirty(surface);
    // The callback keeps a plain pointer, so the graphics must hold the bitmap by other means:
    // GdipCreateFromHDC sets KeepAlive right after this. The wide pixels stay valid because the
    // context holds their surface.
    TGdiBitmap* target = ABitmap.get();
    auto* g = new GpGraphics(surface, [target, wide, stride] {
        // Copies the whole bitmap back, not just the part drawn on, so each drawing call costs
        // time in proportion to the bitmap's size.
        for (Integer y = 0; y < target->Height; ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(wide + size_t(y) * size_t(stride));
            Byte* to = target->Row(y);
            for (Integer x = 0; x < target->Width; ++x, to += 3) {
                to[0] = Byte(from[x]);
                to[1] = Byte(from[x] >> 8);
                to[2] = Byte(from[x] >> 16);
            }
        }
    });
    // The context keeps the surface alive while the graphics lives.
    cairo_surface_destroy(surface);
    return g;
}

} // namespace

GpStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !graphics)
        return InvalidParameter;
    // Holds the bitmap itself, so the graphics goes on drawing into it even if another one is
    // selected into the DC later.
    std::shared_ptr<TGdiBitmap> bmp = dc->S.Bitmap;
    if (bmp->BitCount != 32 && bmp->BitCount != 24)
        return NotImplemented;
    return Guard([&] {
        GpGraphics* g;
        if (bmp->BitCount == 32) {
            // No copy here: Cairo draws straight into the bitmap's pixels, so no callback is
            // needed, but the memory must outlive the surface. KeepAlive sees to that.
            cairo_surface_t* surface = cairo_image_surface_create_for_data(bmp->Bits, CAIRO_FORMAT_ARGB32, bmp->Width,
                                                                           bmp->Height, bmp->Stride);
            g = new GpGraphics(surface, nullptr);
            cairo_surface_destroy(surface);
        } else
            g = GraphicsOn24BitBitmap(bmp);
        g->KeepAlive = bmp;
        // The draw region is in bitmap pixels, so it has to become the clip before the translation
        // below. An empty region adds no rectangle, and clipping to an empty path shuts out all
        // drawing. The clip is taken once; later changes to the DC's clip do not reach this
        // graphics.
        for (const pixman_box32_t& b : dc->DrawRegion().Boxes())
            cairo_rectangle(g->Cr, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
        cairo_clip(g->Cr);
        // Same mapping as DevX and DevY: with Origin.x 10 and WindowOrg.x 4, logical x 6 lands on
        // pixel 12. Set outside Begin and End, so it holds for every drawing call.
        cairo_translate(g->Cr, dc->Origin.x - dc->S.WindowOrg.x, dc->Origin.y - dc->S.WindowOrg.y);
        *graphics = g;
        return Ok;
    });
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    auto* bmp = BitmapOf(image);
    if (!bmp || !graphics)
        return InvalidParameter;
    // No graphics is handed out for a bitmap while it is locked.
    if (bmp->Locked)
        return WrongState;
    return Guard([&] {
        cairo_surface_t* surface = bmp->Surface();
        // Both callbacks keep the plain bitmap pointer, so the image has to outlive its drawing.
        // For 32bppPARGB it is enough to report the change; other formats get the premultiplied
        // pixels of the surface stored back after each call.
        std::function<void()> after = [bmp] { bmp->Changed(); };
        if (bmp->Format() != PixelFormat32bppPARGB)
            after = [bmp, surface] {
                bmp->StorePremultiplied(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                                        cairo_image_surface_get_stride(surface));
            };
        *graphics = new GpGraphics(surface, std::move(after));
        return Ok;
    });
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics)
{
    // Deleting nullptr does nothing and is answered with InvalidParameter; the other delete calls
    // here work the same way.
    delete graphics;
    return graphics ? Ok : InvalidParameter;
}

GpStatus GdipGraphicsClear(GpGraphics* g, ARGB color)
{
    if (!g)
        return InvalidParameter;
    cairo_t* cr = g->Begin();
    // Overrides the compositing mode, so a translucent colour replaces what was there and does not
    // blend with it. The clip still applies.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSource(cr, color);
    cairo_paint(cr);
    g->End();
    return Ok;
}

namespace {

// Common body of the mode setters. The caller works out whether the value is in range; on failure
// the old mode stays.
template <class T>
GpStatus SetMode(GpGraphics* g, T GpGraphics::*field, T value, bool valid)
{
    if (!g || !valid)
        return InvalidParameter;
    g->*field = value;
    return Ok;
}

template <class T>
GpStatus GetMode(GpGraphics* g, T GpGraphics::*field, T* value)
{
    if (!g || !value)
        return InvalidParameter;
    *value = g->*field;
    return Ok;
}

} // namespace

GpStatus GdipSetCompositingMode(GpGraphics* g, CompositingMode mode)
{
    return SetMode(g, &GpGraphics::Compositing, mode,
                   mode == CompositingModeSourceOver || mode == CompositingModeSourceCopy);
}

GpStatus GdipGetCompositingMode(GpGraphics* g, CompositingMode* mode)
{
    return GetMode(g, &GpGraphics::Compositing, mode);
}

GpStatus GdipSetInterpolationMode(GpGraphics* g, InterpolationMode mode)
{
    // The default and low-quality modes are bilinear.
    if (mode == InterpolationModeDefault || mode == InterpolationModeLowQuality)
        mode = InterpolationModeBilinear;
    else if (mode == InterpolationModeHighQuality)
        mode = InterpolationModeHighQualityBicubic;
    // The aliases are resolved before storing, so after setting Default or LowQuality the getter
    // answers Bilinear.
    return SetMode(g, &GpGraphics::Interpolation, mode,
                   mode >= InterpolationModeDefault && mode <= InterpolationModeHighQualityBicubic);
}

GpStatus GdipGetInterpolationMode(GpGraphics* g, InterpolationMode* mode)
{
    return GetMode(g, &GpGraphics::Interpolation, mode);
}

GpStatus GdipSetPixelOffsetMode(GpGraphics* g, PixelOffsetMode mode)
{
    return SetMode(g, &GpGraphics::PixelOffset, mode, mode >= PixelOffsetModeDefault && mode <= PixelOffsetModeHalf);
}

GpStatus GdipGetPixelOffsetMode(GpGraphics* g, PixelOffsetMode* mode)
{
    return GetMode(g, &GpGraphics::PixelOffset, mode);
}

GpStatus GdipSetSmoothingMode(GpGraphics* g, SmoothingMode mode)
{
    // Of these modes ShapeMode smooths for AntiAlias and HighQuality; the others draw hard edges.
    return SetMode(g, &GpGraphics::Smoothing, mode, mode >= SmoothingModeDefault && mode <= SmoothingModeAntiAlias);
}

GpStatus GdipGetSmoothingMode(GpGraphics* g, SmoothingMode* mode)
{
    return GetMode(g, &GpGraphics::Smoothing, mode);
}

GpStatus GdipSetTextRenderingHint(GpGraphics* g, TextRenderingHint hint)
{
    return SetMode(g, &GpGraphics::TextHint, hint,
                   hint >= TextRenderingHintSystemDefault && hint <= TextRenderingHintClearTypeGridFit);
}

GpStatus GdipGetTextRenderingHint(GpGraphics* g, TextRenderingHint* hint)
{
    return GetMode(g, &GpGraphics::TextHint, hint);
}

GpStatus GdipIsVisibleRectI(GpGraphics* g, Integer x, Integer y, Integer width, Integer height, BOOL* result)
{
    if (!g || !result)
        return InvalidParameter;
    // Edges as doubles, to compare with Cairo's rectangles.
    double x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    *result = false;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(g->Cr); // in user coordinates
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        // Stops at the first overlap. Right and bottom edges are exclusive, so a rectangle
        // starting at x = 10 does not meet a clip from 0 to 10, and an empty one meets nothing. A
        // clip that cannot be listed as rectangles leaves the answer false.
        for (int i = 0; i < clip->num_rectangles && !*result; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            *result = width > 0 && height > 0 && x0 < r.x + r.width && r.x < x1 && y0 < r.y + r.height && r.y < y1;
        }
    }
    cairo_rectangle_list_destroy(clip);
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush)
{
    if (!brush)
        return InvalidParameter;
    return Guard([&] {
        *brush = new TSolidFill(color);
        return Ok;
    });
}

GpStatus GdipSetSolidFillColor(GpSolidFill* fill, ARGB color)
{
    // Gives nullptr for a null brush and for one of another kind, so both end as InvalidParameter.
    auto* brush = dynamic_cast<TSolidFill*>(fill);
    if (!brush)
        return InvalidParameter;
    brush->Color = color;
    return Ok;
}

GpStatus GdipGetSolidFillColor(GpSolidFill* fill, ARGB* color)
{
    auto* brush = dynamic_cast<TSolidFill*>(fill);
    if (!brush || !color)
        return InvalidParameter;
    *color = brush->Color;
    return Ok;
}

GpStatus GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                     WrapMode wrap, GpLineGradient** brush)
{
    // An empty or negative rectangle is refused, as it would leave no proper line for the gradient
    // to run along.
    if (!rect || !brush || rect->Width <= 0 || rect->Height <= 0 || mode < LinearGradientModeHorizontal ||
        mode > LinearGradientModeBackwardDiagonal)
        return InvalidParameter;
    return Guard([&] {
        *brush = new TLineGradient(*rect, color1, color2, mode, wrap);
        return Ok;
    });
}

GpStatus GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                      WrapMode wrap, GpLineGradient** brush)
{
    if (!rect)
        return InvalidParameter;
    GpRectF r{REAL(rect->X), REAL(rect->Y), REAL(rect->Width), REAL(rect->Height)};
    // The remaining arguments, the size of the rectangle among them, are checked there.
    return GdipCreateLineBrushFromRect(&r, color1, color2, mode, wrap, brush);
}

GpStatus GdipCreateTexture(GpImage* image, WrapMode wrap, GpTexture** brush)
{
    auto* bmp = BitmapOf(image);
    if (!bmp || !brush)
        return InvalidParameter;
    return Guard([&] {
        *brush = new TTexture(*bmp, wrap);
        return Ok;
    });
}

GpStatus GdipDeleteBrush(GpBrush* brush)
{
    delete brush;
    return brush ? Ok : InvalidParameter;
}

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen)
{
    // Pixel and world units are treated alike, so the unit is checked but not kept. Width 0 is
    // allowed; StrokeWith draws it 1 wide.
    if (!pen || (unit != UnitPixel && unit != UnitWorld) || width < 0)
        return InvalidParameter;
    return Guard([&] {
        *pen = new GpPen{color, width, DashStyleSolid};
        return Ok;
    });
}

GpStatus GdipDeletePen(GpPen* pen)
{
    delete pen;
    return pen ? Ok : InvalidParameter;
}

GpStatus GdipSetPenColor(GpPen* pen, ARGB color)
{
    if (!pen)
        return InvalidParameter;
    pen->Color = color;
    return Ok;
}

GpStatus GdipSetPenWidth(GpPen* pen, REAL width)
{
    if (!pen || width < 0)
        return InvalidParameter;
    pen->Width = width;
    return Ok;
}

GpStatus GdipSetPenDashStyle(GpPen* pen, DashStyle style)
{
    if (!pen || style < DashStyleSolid || style > DashStyleDashDotDot)
        return InvalidParameter;
    pen->Style = style;
    return Ok;
}

GpStatus GdipDrawLineI(GpGraphics* g, GpPen* pen, Integer x1, Integer y1, Integer x2, Integer y2)
{
    return DrawShape(g, pen, nullptr, [&](cairo_t* cr) {
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
    });
}

GpStatus GdipDrawRectangleI(GpGraphics* g, GpPen* pen, Integer x, Integer y, Integer width, Integer height)
{
    // The stroke is centred on the outline: with the half-pixel shift, a 1-wide pen on a rectangle
    // at 0 of width 10 covers pixels 0 to 10, one column more than a fill of the same size.
    return DrawShape(g, pen, nullptr, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

namespace {

// An opaque colour over a rectangle of whole pixels gives each pixel it
// covers that colour, in either compositing mode: filled by hand where the
// edges stay on pixel edges (without smoothing, the shape mode's half-pixel
// shift falls back onto them). False, drawing nothing, where it is not so.
bool FillWholePixels(GpGraphics& g, const GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    const auto* solid = dynamic_cast<const TSolidFill*>(brush);
    // Any transparency would need blending in SourceOver mode, so it is left to Cairo.
    if (!solid || solid->Color >> 24 != 0xFF)
        return false;
    const bool smooth = g.Smoothing == SmoothingModeAntiAlias || g.Smoothing == SmoothingModeHighQuality;
    // Smoothed and shifted by half a pixel, the edges would run through the middle of pixels and
    // need partial coverage.
    if (smooth && !g.HalfPixelCentres())
        return false;
    // A negative width or height extends to the left or upwards, so the edges are put in order
    // first.
    const double x0 = std::min(x, x + width), x1 = std::max(x, x + width);
    const double y0 = std::min(y, y + height), y1 = std::max(y, y + height);
    // The size limit keeps the casts to Integer in range and also turns away infinity, which
    // equals its own floor; NaN fails the first test.
    for (double edge : {x0, x1, y0, y1})
        if (edge != std::floor(edge) || std::abs(edge) > kMaxSurfaceSide * 2.0)
            return false;
    // Made before Begin, while nothing has been changed yet, so giving up here leaves no call to
    // end.
    TWholePixelTarget target(g.Cr);
    if (!target.Valid())
        return false;
    g.Begin();
    // Surface pixels are premultiplied, which for an opaque colour is the same value, so it can be
    // stored as it is.
    const uint32_t colour = solid->Color;
    target.ForEachPart(RECT{Integer(x0), Integer(y0), Integer(x1), Integer(y1)},
                       [&](Integer left, Integer top, Integer right, Integer bottom) {
                           // Cairo's own fill ends here too: wide stores, 32-bit pixels in every build
                           pixman_fill(target.At(left, top), target.Stride(), 32, 0, 0, right - left, bottom - top,
                                       colour);
                       });
    target.Written();
    // Needed although Cairo drew nothing: it runs AfterDraw, which carries the pixels back to
    // 24-bit and non-PARGB bitmaps.
    g.End();
    return true;
}

} // namespace

GpStatus GdipFillRectangle(GpGraphics* g, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    // A null brush also gets false from the quick way and is then turned down by DrawShape.
    if (g && FillWholePixels(*g, brush, x, y, width, height))
        return Ok;
    return DrawShape(g, nullptr, brush, [&](cairo_t* cr) { cairo_rectangle(cr, x, y, width, height); });
}

GpStatus GdipFillRectangleI(GpGraphics* g, GpBrush* brush, Integer x, Integer y, Integer width, Integer height)
{
    return GdipFillRectangle(g, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus GdipDrawEllipseI(GpGraphics* g, GpPen* pen, Integer x, Integer y, Integer width, Integer height)
{
    GpPath path(FillModeAlternate);
    path.AddEllipse(x, y, width, height);
    return DrawShape(g, pen, nullptr, [&](cairo_t* cr) { path.Replay(cr); });
}

GpStatus GdipFillEllipseI(GpGraphics* g, GpBrush* brush, Integer x, Integer y, Integer width, Integer height)
{
    GpPath path(FillModeAlternate);
    path.AddEllipse(x, y, width, height);
    return DrawShape(g, nullptr, brush, [&](cairo_t* cr) { path.Replay(cr); });
}

namespace {

GpStatus Curve(GpGraphics* g, GpPen* pen, GpBrush* brush, const GpPoint* points, Integer count, REAL tension,
               bool closed, FillMode mode)
{
    // A closed curve needs three points, an open one two. This also keeps AddCardinal from reading
    // p[0] of an empty list.
    if (!points || count < (closed ? 3 : 2) || tension < 0)
        return InvalidParameter;
    return Guard([&] {
        GpPath path(mode);
        path.AddCardinal(points, count, tension, closed);
        return DrawShape(g, pen, brush, [&](cairo_t* cr) { path.Replay(cr); });
    });
}

} // namespace

GpStatus GdipDrawCurve2I(GpGraphics* g, GpPen* pen, const GpPoint* points, Integer count, REAL tension)
{
    return Curve(g, pen, nullptr, points, count, tension, false, FillModeAlternate);
}

GpStatus GdipDrawClosedCurve2I(GpGraphics* g, GpPen* pen, const GpPoint* points, Integer count, REAL tension)
{
    return Curve(g, pen, nullptr, points, count, tension, true, FillModeAlternate);
}

GpStatus GdipFillClosedCurve2I(GpGraphics* g, GpBrush* brush, const GpPoint* points, Integer count, REAL tension,
                               FillMode mode)
{
    return Curve(g, nullptr, brush, points, count, tension, true, mode);
}

GpStatus GdipCreatePath(FillMode mode, GpPath** path)
{
    if (!path)
        return InvalidParameter;
    return Guard([&] {
        *path = new GpPath(mode);
        return Ok;
    });
}

GpStatus GdipDeletePath(GpPath* path)
{
    delete path;
    return path ? Ok : InvalidParameter;
}

GpStatus GdipAddPathLineI(GpPath* path, Integer x1, Integer y1, Integer x2, Integer y2)
{
    if (!path)
        return InvalidParameter;
    return Guard([&] {
        // If a figure is open, this point is joined to its last one by a line, so lines added one
        // after another form a single figure.
        path->LineTo(x1, y1);
        path->LineTo(x2, y2);
        return Ok;
    });
}

GpStatus GdipAddPathRectangleI(GpPath* path, Integer x, Integer y, Integer width, Integer height)
{
    if (!path)
        return InvalidParameter;
    return Guard([&] {
        path->AddRectangle(x, y, width, height);
        return Ok;
    });
}

GpStatus GdipAddPathEllipseI(GpPath* path, Integer x, Integer y, Integer width, Integer height)
{
    if (!path)
        return InvalidParameter;
    return Guard([&] {
        path->AddEllipse(x, y, width, height);
        return Ok;
    });
}

GpStatus GdipAddPathCurve2I(GpPath* path, const GpPoint* points, Integer count, REAL tension)
{
    if (!path || !points || count < 2 || tension < 0)
        return InvalidParameter;
    return Guard([&] {
        // Starts with a line from the open figure's last point, if there is one, and leaves the
        // figure open for more.
        path->AddCardinal(points, count, tension, false);
        return Ok;
    });
}

GpStatus GdipStartPathFigure(GpPath* path)
{
    if (!path)
        return InvalidParameter;
    // Ends the current figure without closing it: no line goes back to its start, and the next
    // LineTo begins with a move.
    path->FigureOpen = false;
    return Ok;
}

GpStatus GdipClosePathFigure(GpPath* path)
{
    if (!path)
        return InvalidParameter;
    return Guard([&] {
        path->Close();
        return Ok;
    });
}

GpStatus GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path)
{
    if (!path)
        return InvalidParameter;
    return DrawShape(g, pen, nullptr, [&](cairo_t* cr) { path->Replay(cr); });
}

GpStatus GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path)
{
    if (!path)
        return InvalidParameter;
    // Cairo fills an open figure as if it were closed, so figures need not be closed before
    // filling.
    return DrawShape(g, nullptr, brush, [&](cairo_t* cr) { path->Replay(cr); });
}
