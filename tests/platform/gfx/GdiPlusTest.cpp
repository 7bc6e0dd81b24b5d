/*
 * Exercises the flat GDI+ functions by drawing into very small bitmaps or device contexts and
 * comparing the stored pixels with worked-out values or a second rendering. Small owning wrappers
 * create the canvas, brush and pen a test needs and release them at scope end, so a test can stop
 * early at a fatal assertion. Expected values depend on the bitmap format: premultiplied storage
 * scales the colour channels by alpha, straight storage does not. The longer tests draw the same
 * thing by two routes and demand equal pixels, which pins down a shortcut without listing its
 * output.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GfxTestSupport.h"
#include "ImageTestData.h"
#include "TextTestSupport.h"
#include "platform/gfx/GdiPlus.h"

namespace {

// A premultiplied bitmap with a graphics on it.
class TCanvas {
public:
    // A null scan pointer and a stride of 0 leave the pixel memory to the library. The checks are
    // EXPECT because a constructor cannot use the fatal ASSERT forms, which return from the
    // function.
    TCanvas(int w, int h, PixelFormat format = PixelFormat32bppPARGB) : W(w), H(h)
    {
        EXPECT_EQ(GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &Bitmap), Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(Bitmap, &G), Ok);
    }
    // The graphics goes first, since it draws on the bitmap released after it.
    ~TCanvas()
    {
        GdipDeleteGraphics(G);
        GdipDisposeImage(Bitmap);
    }
    // Pixels as stored (the bitmap's own format).
    uint32_t At(int x, int y)
    {
        ARGB c = 0;
        BitmapData d;
        PixelFormat f;
        // Locking in the bitmap's own format avoids any conversion, so a premultiplied bitmap
        // gives premultiplied values. The read takes a whole 32-bit word, so it fits the 32-bit
        // formats only.
        GdipGetImagePixelFormat(Bitmap, &f);
        GpRect r{x, y, 1, 1};
        EXPECT_EQ(GdipBitmapLockBits(Bitmap, &r, ImageLockModeRead, f, &d), Ok);
        c = *static_cast<uint32_t*>(d.Scan0);
        GdipBitmapUnlockBits(Bitmap, &d);
        return c;
    }
    // Draws the bitmap as text, one line per row, with '#' for a pixel that has any bit set. Each
    // row takes W + 1 characters, so row y starts at y * (W + 1). Opaque black counts as ink
    // because its alpha bits are set.
    std::string Mask()
    {
        std::string s;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                s += At(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    int W, H;
    GpBitmap* Bitmap = nullptr;
    GpGraphics* G = nullptr;
};

struct TBrush {
    GpSolidFill* B = nullptr;
    explicit TBrush(ARGB c) { GdipCreateSolidFill(c, &B); }
    ~TBrush() { GdipDeleteBrush(B); }
};

struct TPen {
    GpPen* P = nullptr;
    // The width is in pixels whatever the page unit of the graphics, so the default of 1 gives
    // one-pixel lines.
    explicit TPen(ARGB c, REAL w = 1) { GdipCreatePen1(c, w, UnitPixel, &P); }
    ~TPen() { GdipDeletePen(P); }
};

// Asks for the number and size of the encoder records first, then fetches them and compares MIME
// types exactly. With no match the result is a value-initialised CLSID, not an error, so a caller
// notices only when saving fails.
CLSID EncoderFor(const char16_t* mime)
{
    UINT count = 0, size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<ImageCodecInfo> encoders(count);
    GdipGetImageEncoders(count, size, encoders.data());
    for (const ImageCodecInfo& e : encoders)
        if (std::u16string_view(e.MimeType) == mime)
            return e.Clsid;
    return CLSID{};
}

} // namespace

TEST(GdiPlus, FillsInBothCompositingModes)
{
    TCanvas c(4, 1);
    TBrush red(0xFFFF0000), none(0);
    GdipFillRectangleI(c.G, red.B, 0, 0, 4, 1);
    GdipFillRectangleI(c.G, none.B, 0, 0, 2, 1); // source over: nothing changes
    EXPECT_EQ(c.At(0, 0), 0xFFFF0000u);
    GdipSetCompositingMode(c.G, CompositingModeSourceCopy);
    GdipFillRectangleI(c.G, none.B, 0, 0, 2, 1); // source copy: cleared
    EXPECT_EQ(c.At(1, 0), 0u);
    EXPECT_EQ(c.At(2, 0), 0xFFFF0000u);
    TBrush half(0x80FF0000);
    // Source copy stores the brush itself: red becomes 0xFF * 0x80 / 0xFF = 0x80 beside alpha
    // 0x80. Blending over the opaque red already there would have kept alpha at 0xFF.
    GdipFillRectangleI(c.G, half.B, 3, 0, 1, 1);
    EXPECT_EQ(c.At(3, 0), 0x80800000u); // premultiplied
}

TEST(GdiPlus, PixelCentresFollowTheOffsetMode)
{
    // Default offset, no smoothing: integer rectangles cover exact pixels and
    // a one-pixel outline of width - 1 lies inside.
    TCanvas c(12, 12);
    TBrush red(0xFFFF0000);
    GdipFillRectangleI(c.G, red.B, 1, 1, 10, 10);
    EXPECT_EQ(c.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(c.At(10, 10), 0xFFFF0000u);
    EXPECT_EQ(c.At(11, 11), 0u);
    EXPECT_EQ(c.At(0, 0), 0u);

    TCanvas frame(12, 12);
    TPen pen(0xFF0000FF);
    // The outline runs through columns 0 and 9 and rows 0 and 9, so a size of 9 marks ten pixels
    // each way and leaves the last two rows and columns of the canvas empty.
    GdipDrawRectangleI(frame.G, pen.P, 0, 0, 9, 9);
    EXPECT_EQ(frame.Mask(), "##########..\n#........#..\n#........#..\n#........#..\n#........#..\n#........#..\n"
                            "#........#..\n#........#..\n#........#..\n##########..\n............\n............\n");

    // Anti-aliased, the default offset puts edges through pixel centres.
    TCanvas aa(4, 3);
    GdipSetSmoothingMode(aa.G, SmoothingModeAntiAlias);
    // The rectangle spans x 1 to 3 and y 0 to 2. With centres on whole coordinates, pixel 1 covers
    // 0.5 to 1.5 and is half inside, pixel 2 is wholly inside and pixel 3 is half inside. Half of
    // 255 is about 128, and row 2 is halved in the same way.
    GdipFillRectangleI(aa.G, red.B, 1, 0, 2, 2);
    EXPECT_NEAR(int(aa.At(1, 1) >> 24), 128, 2);
    EXPECT_EQ(aa.At(2, 1), 0xFFFF0000u);
    EXPECT_NEAR(int(aa.At(3, 1) >> 24), 128, 2);
    EXPECT_NEAR(int(aa.At(2, 2) >> 24), 128, 2);
    TCanvas half(4, 3);
    GdipSetSmoothingMode(half.G, SmoothingModeAntiAlias);
    // Now pixel x covers x to x + 1, so the same rectangle fills columns 1 and 2 and rows 0 and 1
    // exactly, with no partial edges even though smoothing is on.
    GdipSetPixelOffsetMode(half.G, PixelOffsetModeHalf);
    GdipFillRectangleI(half.G, red.B, 1, 0, 2, 2);
    EXPECT_EQ(half.At(0, 1), 0u);
    EXPECT_EQ(half.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(half.At(3, 1), 0u);
    EXPECT_EQ(half.At(2, 2), 0u);
}

TEST(GdiPlus, GradientStartsOutsideItsGrownRectangle)
{
    // Red to blue over the rectangle grown by one pixel: the first column is
    // already a step away from red.
    TCanvas c(100, 10);
    // The rectangle runs from -1 to 101, so column 0 lies about 1/102 of the way along and its red
    // is near 252. Column 99 lies about 100/102 along, with blue near 250. The bounds of 240 leave
    // room for rounding.
    GpRect r{-1, -1, 102, 12};
    GpLineGradient* brush = nullptr;
    ASSERT_EQ(
        GdipCreateLineBrushFromRectI(&r, 0xFFFF0000, 0xFF0000FF, LinearGradientModeHorizontal, WrapModeTile, &brush),
        Ok);
    GdipFillRectangleI(c.G, brush, 0, 0, 100, 10);
    GdipDeleteBrush(brush);
    uint32_t first = c.At(0, 5), last = c.At(99, 5);
    EXPECT_LT((first >> 16) & 0xFF, 255u);
    EXPECT_GT((first >> 16) & 0xFF, 240u);
    EXPECT_GT(first & 0xFF, 0u);
    EXPECT_GT(last & 0xFF, 240u);
    EXPECT_EQ(c.At(50, 0), c.At(50, 9)); // horizontal: columns are uniform
}

TEST(GdiPlus, PensDashesAndCurves)
{
    TCanvas c(20, 3);
    TPen pen(0xFF000000);
    GdipSetPenDashStyle(pen.P, DashStyleDash);
    GdipDrawLineI(c.G, pen.P, 0, 1, 20, 1);
    // A mask row is 20 pixels and a newline, so offset 21 is the start of row 1, where the line
    // lies.
    std::string row = c.Mask().substr(21, 20);
    // A dash is three pen widths and a gap one. At width 1 the pattern repeats every 4 pixels,
    // five times in 20.
    EXPECT_EQ(row, "###.###.###.###.###.");
    EXPECT_EQ(GdipSetPenWidth(pen.P, -2), InvalidParameter);

    // Tension 0 makes a cardinal spline a polyline.
    TCanvas curve(12, 12), lines(12, 12);
    TPen solid(0xFF000000);
    GpPoint pts[3] = {{1, 1}, {10, 1}, {10, 10}};
    // The curve must mark the same pixels as two separate lines through the same points, including
    // the shared corner at (10, 1).
    GdipDrawCurve2I(curve.G, solid.P, pts, 3, 0);
    GdipDrawLineI(lines.G, solid.P, 1, 1, 10, 1);
    GdipDrawLineI(lines.G, solid.P, 10, 1, 10, 10);
    EXPECT_EQ(curve.Mask(), lines.Mask());
    // A closed curve with tension bulges beyond the polygon's corners' hull.
    TCanvas blob(30, 30);
    TBrush black(0xFF000000);
    // The top edge of the triangle lies at y = 5. At tension 0.5 the spline leaves (5, 5) towards
    // about (6.7, 1.7) and mirrors this on the right, so its middle rises to about y = 2.5 and
    // covers (15, 3), which the straight triangle would miss.
    GpPoint tri[3] = {{5, 5}, {25, 5}, {15, 25}};
    EXPECT_EQ(GdipFillClosedCurve2I(blob.G, black.B, tri, 3, 0.5f, FillModeWinding), Ok);
    EXPECT_NE(blob.At(15, 3), 0u);
    // Two points enclose no area, so the call is refused.
    EXPECT_EQ(GdipFillClosedCurve2I(blob.G, black.B, tri, 2, 0.5f, FillModeWinding), InvalidParameter);
}

TEST(GdiPlus, PathsAndEllipses)
{
    TCanvas c(20, 20);
    GpPath* path = nullptr;
    // Both rectangles go into one path, because the fill mode counts crossings over the whole
    // path. A point in the inner square is enclosed twice, an even number, so it stays empty; two
    // separate fills would paint it.
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathRectangleI(path, 0, 0, 20, 20);
    GdipAddPathRectangleI(path, 5, 5, 10, 10);
    TBrush black(0xFF000000);
    GdipFillPath(c.G, black.B, path);
    GdipDeletePath(path);
    EXPECT_NE(c.At(2, 2), 0u);
    EXPECT_EQ(c.At(10, 10), 0u); // alternate: the inner square is a hole
    TCanvas e(20, 20);
    GdipFillEllipseI(e.G, black.B, 0, 0, 20, 20);
    EXPECT_NE(e.At(10, 10), 0u);
    // The centre is (10, 10) and the radius 10. Pixel (1, 1) is about 12.7 from the centre, so the
    // corner stays clear.
    EXPECT_EQ(e.At(1, 1), 0u);
}

TEST(GdiPlus, BitmapFormatsConvert)
{
    TCanvas c(2, 1, PixelFormat32bppARGB);
    ASSERT_EQ(GdipBitmapSetPixel(c.Bitmap, 0, 0, 0x80FF0000), Ok);
    EXPECT_EQ(c.At(0, 0), 0x80FF0000u); // stored straight
    BitmapData d;
    // Locking in another format hands out a converted copy of the pixels, and the write flag sends
    // changes back through the reverse conversion on unlock.
    ASSERT_EQ(GdipBitmapLockBits(c.Bitmap, nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &d),
              Ok);
    // A second lock is refused while the first is held. It is given the same structure, which the
    // refused call must leave alone, because the next line still reads its pixel pointer.
    EXPECT_EQ(GdipBitmapLockBits(c.Bitmap, nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &d), WrongState);
    auto* px = static_cast<uint32_t*>(d.Scan0);
    EXPECT_EQ(px[0], 0x80800000u);
    // In premultiplied form this is white at quarter alpha. Unlocking divides by alpha, 0x40 * 255
    // / 0x40 = 255, so the straight pixel read later is 0x40FFFFFF.
    px[1] = 0x40404040;
    GdipBitmapUnlockBits(c.Bitmap, &d);
    ARGB out;
    GdipBitmapGetPixel(c.Bitmap, 1, 0, &out);
    EXPECT_EQ(out, 0x40FFFFFFu);

    TCanvas rgb(1, 1, PixelFormat32bppRGB);
    // This format has no alpha, so the 0 given here is ignored and the pixel reads back as opaque.
    GdipBitmapSetPixel(rgb.Bitmap, 0, 0, 0x00123456);
    GdipBitmapGetPixel(rgb.Bitmap, 0, 0, &out);
    EXPECT_EQ(out, 0xFF123456u);
    GpBitmap* bad = nullptr;
    // A width of 0 is an error, not an empty bitmap.
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 5, 0, PixelFormat32bppARGB, nullptr, &bad), InvalidParameter);
}

TEST(GdiPlus, DrawImageCopiesScalesAndFades)
{
    TCanvas src(2, 1);
    TBrush red(0xFFFF0000), blue(0xFF0000FF);
    GdipFillRectangleI(src.G, red.B, 0, 0, 1, 1);
    GdipFillRectangleI(src.G, blue.B, 1, 0, 1, 1);

    TCanvas copy(4, 1);
    GdipDrawImageI(copy.G, src.Bitmap, 1, 0);
    EXPECT_EQ(copy.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(copy.At(2, 0), 0xFF0000FFu);
    EXPECT_EQ(copy.At(0, 0), 0u);

    // Enlarged with the default offset: the first pixel is exact, the last
    // samples half beyond the image.
    TCanvas big(4, 1);
    // Twice the size with centres on whole coordinates: target pixel x samples the source at x /
    // 2, giving 0, 0.5, 1 and 1.5. The last is halfway between the blue pixel and the emptiness
    // past the edge, so its alpha drops.
    GdipDrawImageRectI(big.G, src.Bitmap, 0, 0, 4, 1);
    EXPECT_EQ(big.At(0, 0), 0xFFFF0000u);
    EXPECT_LT(big.At(3, 0) >> 24, 255u);
    // With half-pixel centres both ends fade alike.
    TCanvas halfBig(4, 1);
    GdipSetPixelOffsetMode(halfBig.G, PixelOffsetModeHalf);
    // Here pixel x samples at (x + 0.5) / 2 - 0.5, giving -0.25, 0.25, 0.75 and 1.25. Both ends
    // reach a quarter pixel outside and lose the same alpha, while the two in the middle stay
    // between opaque pixels.
    GdipDrawImageRectI(halfBig.G, src.Bitmap, 0, 0, 4, 1);
    EXPECT_EQ(halfBig.At(0, 0) >> 24, halfBig.At(3, 0) >> 24);
    EXPECT_LT(halfBig.At(0, 0) >> 24, 255u);
    EXPECT_EQ(halfBig.At(1, 0) >> 24, 255u);

    // A colour matrix scales alpha; other matrices are not supported.
    GpImageAttributes* attr = nullptr;
    GdipCreateImageAttributes(&attr);
    ColorMatrix m;
    for (int i = 0; i < 5; ++i)
        m.m[i][i] = 1;
    // The fourth diagonal entry scales alpha, so 255 becomes 127.5, and the check allows one step
    // of rounding either way.
    m.m[3][3] = 0.5f;
    ASSERT_EQ(
        GdipSetImageAttributesColorMatrix(attr, ColorAdjustTypeBitmap, true, &m, nullptr, ColorMatrixFlagsDefault), Ok);
    TCanvas faded(2, 1);
    GdipDrawImageRectRectI(faded.G, src.Bitmap, 0, 0, 2, 1, 0, 0, 2, 1, UnitPixel, attr);
    EXPECT_NEAR(int(faded.At(0, 0) >> 24), 128, 1);
    // An entry off the diagonal would feed red into green. The setter itself must refuse it,
    // before any drawing uses the attributes.
    m.m[0][1] = 0.2f;
    EXPECT_EQ(
        GdipSetImageAttributesColorMatrix(attr, ColorAdjustTypeBitmap, true, &m, nullptr, ColorMatrixFlagsDefault),
        NotImplemented);
    GdipDisposeImageAttributes(attr);
}

TEST(GdiPlus, BilinearShrinkingByWholeFactorsTakesThePixelsAtTheCentresItMeets)
{
    // Sampled at a source pixel's centre, the bilinear filter gives that
    // pixel; elsewhere it mixes its neighbours.
    TCanvas src(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            // Red grows by 20 for each column, up to 220, and green by 28 for each row, up to 224,
            // so no two pixels are alike and a wrong sample cannot pass by chance. Blue wraps at
            // 256 to stay within its byte.
            TBrush b(0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 28) << 8 | uint32_t((x * y * 7) % 256));
            GdipFillRectangleI(src.G, b.B, x, y, 1, 1);
        }
    struct TCase {
        PixelOffsetMode Offset;
        // With the default offset, target pixel x samples at x * Factor, so First is 0. With
        // half-pixel centres it samples at (x + 0.5) * Factor - 0.5, which for factor 3 is 3x + 1,
        // so First is 1, and for factor 1 is x, so First is 0.
        int Factor, First; // the source pixel of each block the centre meets
        int DstX, SrcX;
    };
    for (const TCase& c : {TCase{PixelOffsetModeDefault, 2, 0, 0, 0}, TCase{PixelOffsetModeDefault, 3, 0, 1, 2},
                           TCase{PixelOffsetModeHalf, 3, 1, 0, 0}, TCase{PixelOffsetModeHalf, 1, 0, 2, 1}}) {
        // Rounding down keeps whole blocks only: from SrcX = 2 with factor 3, ten columns give w =
        // 3. The source rectangle is then built as w * Factor, so the scale is exact and no sample
        // falls between centres.
        const int w = (12 - c.SrcX) / c.Factor, h = 9 / c.Factor;
        TCanvas dst(w + c.DstX, h);
        GdipSetPixelOffsetMode(dst.G, c.Offset);
        GdipSetInterpolationMode(dst.G, InterpolationModeBilinear);
        GdipDrawImageRectRectI(dst.G, src.Bitmap, c.DstX, 0, w, h, c.SrcX, 0, w * c.Factor, h * c.Factor, UnitPixel,
                               nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(dst.At(c.DstX + x, y), src.At(c.SrcX + x * c.Factor + c.First, y * c.Factor + c.First))
                    << "factor " << c.Factor << " at " << x << "," << y;
    }
    // Shrunk by 3/2, or by 2 with half-pixel centres (which meet the corners
    // of four pixels), the filter mixes: the pixel is none of its four.
    struct TMix {
        PixelOffsetMode Offset;
        // The target size, then the upper left of the four source pixels around the sample point
        // of target pixel (1, 1).
        int W, H, Left, Top;
    };
    for (const TMix& m : {TMix{PixelOffsetModeDefault, 8, 6, 1, 1}, TMix{PixelOffsetModeHalf, 6, 4, 2, 2}}) {
        TCanvas mixed(m.W, m.H);
        GdipSetPixelOffsetMode(mixed.G, m.Offset);
        GdipSetInterpolationMode(mixed.G, InterpolationModeBilinear);
        // The source height is cut to a multiple of the target height, 6 in the first case and 8
        // in the second. Pixel (1, 1) then samples the source at (1.5, 1) in the first, mixing
        // across only, and at (2.5, 2.5) in the second, mixing both ways.
        GdipDrawImageRectRectI(mixed.G, src.Bitmap, 0, 0, m.W, m.H, 0, 0, 12, 9 - 9 % m.H, UnitPixel, nullptr);
        for (const auto& [x, y] : {std::pair{m.Left, m.Top}, {m.Left + 1, m.Top}, {m.Left, m.Top + 1},
                                   {m.Left + 1, m.Top + 1}})
            EXPECT_NE(mixed.At(1, 1), src.At(x, y)) << m.W << "x" << m.H;
    }
}

TEST(GdiPlus, ACopyOfWholePixelsReplacesWhatTheGeneralPathWouldPaintOntoClearPixels)
{
    // Translucent pixels, so that a blend would show through a used target.
    TCanvas src(12, 9);
    // Alpha runs from 40 to 40 + 11 * 17 = 227, so no pixel is opaque or fully clear.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            GdipBitmapSetPixel(src.Bitmap, x, y, uint32_t(40 + x * 17) << 24 | uint32_t(x * 20) << 16 | uint32_t(y * 28) << 8 | 0x35);
    struct TCase {
        PixelOffsetMode Offset;
        InterpolationMode Interpolation;
        int DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH;
        int OrgX, OrgY; // the DC's window origin
        RECT Clip, Excluded; // device pixels; Excluded cuts the clip into several rectangles
    };
    // The source size is a whole multiple of the target size in each direction, though not always
    // the same one: the second case shrinks by 3 across and by 1 down. The others vary the offset,
    // filter, window origin and a clip with a hole in it.
    const TCase cases[] = {
        {PixelOffsetModeDefault, InterpolationModeLowQuality, 0, 0, 6, 4, 0, 0, 12, 8, 0, 0, {0, 0, 16, 12}, {}},
        {PixelOffsetModeDefault, InterpolationModeNearestNeighbor, 3, 1, 4, 9, 0, 0, 12, 9, 0, 0, {0, 0, 16, 12}, {}},
        {PixelOffsetModeHalf, InterpolationModeBilinear, 1, 2, 4, 3, 0, 0, 12, 9, 0, 0, {0, 0, 16, 12}, {2, 3, 4, 4}},
        {PixelOffsetModeDefault, InterpolationModeBilinear, 5, 4, 10, 7, 1, 2, 10, 7, 3, 2, {1, 1, 9, 6}, {4, 2, 6, 3}},
        {PixelOffsetModeHalf, InterpolationModeNearestNeighbor, 2, 2, 6, 4, 0, 0, 12, 8, 0, 0, {0, 0, 16, 12}, {}},
    };
    const uint32_t junk = 0xC0112233;
    for (const TCase& c : cases) {
        // The reference keeps the zeroed memory of a new DIB section, so painting over it yields
        // the source pixels themselves. Only the copy is filled with junk, which makes any
        // blending with the old content show up.
        TTestSurface reference(16, 12), copy(16, 12);
        copy.Fill(junk);
        for (TTestSurface* s : {&reference, &copy}) {
            SetWindowOrgEx(s->DC, c.OrgX, c.OrgY, nullptr);
            // SelectClipRgn takes device pixels and keeps its own copy of the region, so the
            // handle can be deleted at once.
            HRGN clip = CreateRectRgn(c.Clip.left, c.Clip.top, c.Clip.right, c.Clip.bottom);
            SelectClipRgn(s->DC, clip);
            DeleteObject(clip);
            // ExcludeClipRect takes logical coordinates, so the window origin is added to reach
            // the intended device pixels. Cases with an empty rectangle skip this and keep a
            // single clip rectangle.
            if (c.Excluded.right > c.Excluded.left)
                ExcludeClipRect(s->DC, c.Excluded.left + c.OrgX, c.Excluded.top + c.OrgY, c.Excluded.right + c.OrgX,
                                c.Excluded.bottom + c.OrgY);
            GpGraphics* g = nullptr;
            // The graphics takes the origin and clip from the DC, so both are set before it is
            // made.
            ASSERT_EQ(GdipCreateFromHDC(s->DC, &g), Ok);
            GdipSetPixelOffsetMode(g, c.Offset);
            GdipSetInterpolationMode(g, c.Interpolation);
            if (s == &copy)
                GdipSetCompositingMode(g, CompositingModeSourceCopy);
            ASSERT_EQ(GdipDrawImageRectRectI(g, src.Bitmap, c.DstX, c.DstY, c.DstW, c.DstH, c.SrcX, c.SrcY, c.SrcW,
                                             c.SrcH, UnitPixel, nullptr),
                      Ok);
            GdipDeleteGraphics(g);
        }
        auto inside = [](int x, int y, const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        // The target in device pixels. In the fourth case, (5, 4) with origin (3, 2) lands at (2,
        // 2) and reaches to (12, 9), which the clip then cuts to columns below 9 and rows below 6.
        const RECT drawn{c.DstX - c.OrgX, c.DstY - c.OrgY, c.DstX - c.OrgX + c.DstW, c.DstY - c.OrgY + c.DstH};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                // Pixels outside the drawn, clipped area must still hold the junk, so painting too
                // much fails as surely as painting too little.
                const bool replaced = inside(x, y, drawn) && inside(x, y, c.Clip) && !inside(x, y, c.Excluded);
                ASSERT_EQ(copy.At(x, y), replaced ? reference.At(x, y) : junk)
                    << "case " << (&c - cases) << " at " << x << "," << y;
            }
    }
}

TEST(GdiPlus, ASolidFillGivesThePixelsOfTheSameFillThroughATextureOfItsColour)
{
    // The texture takes Cairo's general path whatever the colour: every pixel
    // of an opaque solid fill, where it is filled by hand, must be the same.
    struct TCase {
        SmoothingMode Smoothing;
        PixelOffsetMode Offset;
        CompositingMode Compositing;
        ARGB Colour;
        int X, Y, W, H;
        int OrgX, OrgY; // the DC's window origin
        RECT Clip, Excluded; // device pixels; Excluded cuts the clip into several rectangles
    };
    // The rectangles include one that overhangs the surface on all sides, one with negative width
    // and height, and one of zero width. Others combine a shifted origin with a clip split by an
    // excluded strip or block.
    const TCase cases[] = {
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFF2B3A4A, 0, 0, 16, 12, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFF1B232C, 2, 3, 9, 5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeHalf, CompositingModeSourceCopy, 0xFF00FF00, 2, 3, 9, 5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeAntiAlias, PixelOffsetModeHalf, CompositingModeSourceOver, 0xFF102030, 1, 1, 7, 8, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeHighQuality, PixelOffsetModeHighQuality, CompositingModeSourceOver, 0xFF102030, 1, 1, 7, 8, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFFABCDEF, -3, -2, 30, 30, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFFABCDEF, 12, 9, -7, -5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFFABCDEF, 4, 4, 0, 5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceCopy, 0xFF445566, 5, 4, 10, 7, 3, 2, {1, 1, 13, 10}, {4, 2, 8, 6}},
        {SmoothingModeNone, PixelOffsetModeHalf, CompositingModeSourceOver, 0xFF445566, 0, 0, 16, 12, -2, 3, {2, 0, 16, 9}, {0, 4, 16, 5}},
        {SmoothingModeAntiAlias, PixelOffsetModeHalf, CompositingModeSourceOver, 0xFF445566, 3, 3, 8, 8, 1, 1, {1, 1, 9, 6}, {4, 2, 6, 3}},
        // Left to Cairo: a translucent colour, smoothing over half-pixel edges.
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceOver, 0x80FF0000, 2, 3, 9, 5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeNone, PixelOffsetModeDefault, CompositingModeSourceCopy, 0x80FF0000, 2, 3, 9, 5, 0, 0, {0, 0, 16, 12}, {}},
        {SmoothingModeAntiAlias, PixelOffsetModeDefault, CompositingModeSourceOver, 0xFF102030, 2, 3, 9, 5, 0, 0, {0, 0, 16, 12}, {}},
    };
    const uint32_t junk = 0xC0112233;
    for (const TCase& c : cases) {
        // A tile of one pixel repeats into a uniform colour. It is stored straight, so a
        // translucent colour goes in unchanged.
        TCanvas tile(1, 1, PixelFormat32bppARGB);
        GdipBitmapSetPixel(tile.Bitmap, 0, 0, c.Colour);
        GpTexture* texture = nullptr;
        ASSERT_EQ(GdipCreateTexture(tile.Bitmap, WrapModeTile, &texture), Ok);
        TBrush solid(c.Colour);
        TTestSurface reference(16, 12), filled(16, 12);
        for (TTestSurface* s : {&reference, &filled}) {
            // Both surfaces start from the same junk here, because both are painted in the same
            // compositing mode and translucent cases blend with what lies below.
            s->Fill(junk);
            SetWindowOrgEx(s->DC, c.OrgX, c.OrgY, nullptr);
            HRGN clip = CreateRectRgn(c.Clip.left, c.Clip.top, c.Clip.right, c.Clip.bottom);
            SelectClipRgn(s->DC, clip);
            DeleteObject(clip);
            if (c.Excluded.right > c.Excluded.left)
                ExcludeClipRect(s->DC, c.Excluded.left + c.OrgX, c.Excluded.top + c.OrgY, c.Excluded.right + c.OrgX,
                                c.Excluded.bottom + c.OrgY);
            GpGraphics* g = nullptr;
            ASSERT_EQ(GdipCreateFromHDC(s->DC, &g), Ok);
            GdipSetSmoothingMode(g, c.Smoothing);
            GdipSetPixelOffsetMode(g, c.Offset);
            GdipSetCompositingMode(g, c.Compositing);
            // The cast gives both arms of the conditional a common type, which the two different
            // brush pointers do not have by themselves.
            GpBrush* brush = s == &reference ? static_cast<GpBrush*>(texture) : solid.B;
            ASSERT_EQ(GdipFillRectangleI(g, brush, c.X, c.Y, c.W, c.H), Ok);
            GdipDeleteGraphics(g);
        }
        GdipDeleteBrush(texture);
        // Equal surfaces prove little if neither was painted, so changed pixels are counted too.
        // There must be some unless the width or height is 0, which means a negative size still
        // has to paint.
        int changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(filled.At(x, y), reference.At(x, y)) << "case " << (&c - cases) << " at " << x << "," << y;
                changed += filled.At(x, y) != junk;
            }
        EXPECT_EQ(changed > 0, c.W != 0 && c.H != 0) << "case " << (&c - cases);
    }
    // A bitmap's own graphics, in each format: the pixels stored as the format keeps them.
    for (PixelFormat format : {PixelFormat32bppPARGB, PixelFormat32bppARGB, PixelFormat32bppRGB}) {
        TCanvas reference(6, 5, format), filled(6, 5, format);
        TCanvas tile(1, 1, PixelFormat32bppARGB);
        GdipBitmapSetPixel(tile.Bitmap, 0, 0, 0xFF806040);
        GpTexture* texture = nullptr;
        ASSERT_EQ(GdipCreateTexture(tile.Bitmap, WrapModeTile, &texture), Ok);
        TBrush solid(0xFF806040);
        ASSERT_EQ(GdipFillRectangleI(reference.G, texture, 1, 2, 4, 2), Ok);
        ASSERT_EQ(GdipFillRectangleI(filled.G, solid.B, 1, 2, 4, 2), Ok);
        GdipDeleteBrush(texture);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(filled.At(x, y), reference.At(x, y)) << "format " << format << " at " << x << "," << y;
        // The colour is opaque, so straight and premultiplied storage agree, and the format
        // without alpha must also hold 0xFF in its top byte.
        EXPECT_EQ(filled.At(1, 2), 0xFF806040u);
    }
}

TEST(GdiPlus, TextureBrushTiles)
{
    TCanvas tile(2, 1);
    TBrush red(0xFFFF0000);
    GdipFillRectangleI(tile.G, red.B, 0, 0, 1, 1);
    GpTexture* texture = nullptr;
    ASSERT_EQ(GdipCreateTexture(tile.Bitmap, WrapModeTile, &texture), Ok);
    TCanvas c(6, 1);
    // The tile is one red and one clear pixel. Six pixels hold three repeats, and the clear ones
    // leave the canvas empty.
    GdipFillRectangleI(c.G, texture, 0, 0, 6, 1);
    GdipDeleteBrush(texture);
    EXPECT_EQ(c.Mask(), "#.#.#.\n");
}

TEST(GdiPlus, GraphicsOnADCTakesOriginAndClip)
{
    TTestSurface s(10, 10);
    SetWindowOrgEx(s.DC, 2, 2, nullptr);
    // The clip is given in logical units: 2 to 6 less the origin of 2 is device 0 to 4, with the
    // end excluded.
    IntersectClipRect(s.DC, 2, 2, 6, 6); // pixels 0..3
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(s.DC, &g), Ok);
    TBrush red(0xFFFF0000);
    GdipFillRectangleI(g, red.B, 0, 0, 100, 100);
    // Preset to true, so the false expected next can only come from the call.
    BOOL visible = true;
    // The clip ends at logical 6, exclusive, so a rectangle starting there misses it, while one
    // starting at 5 shares one pixel.
    GdipIsVisibleRectI(g, 6, 6, 4, 4, &visible);
    EXPECT_FALSE(visible);
    GdipIsVisibleRectI(g, 5, 5, 4, 4, &visible);
    EXPECT_TRUE(visible);
    GdipDeleteGraphics(g);
    EXPECT_EQ(s.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(s.At(4, 4), 0u);
    // A 24-bit bitmap takes what is drawn, its other pixels kept.
    TTestSurface rgb(4, 3, 24);
    // A row is 4 * 3 = 12 bytes, already a multiple of 4, so there is no padding and 36 bytes
    // cover all three rows. Pixels are then read with GetPixel, since the surface's own accessor
    // assumes 32 bits each.
    std::fill_n(reinterpret_cast<Byte*>(rgb.Bits), 12 * 3, Byte(0x40));
    ASSERT_EQ(GdipCreateFromHDC(rgb.DC, &g), Ok);
    GdipFillRectangleI(g, red.B, 1, 1, 2, 1);
    GdipDeleteGraphics(g);
    EXPECT_EQ(GetPixel(rgb.DC, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(rgb.DC, 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(rgb.DC, 0, 1), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(GetPixel(rgb.DC, 3, 2), RGB(0x40, 0x40, 0x40));
    TTestSurface mono(2, 2, 1);
    EXPECT_EQ(GdipCreateFromHDC(mono.DC, &g), NotImplemented);
}

TEST(GdiPlus, CodecsThroughStreams)
{
    TCanvas c(3, 2, PixelFormat32bppARGB);
    GdipBitmapSetPixel(c.Bitmap, 0, 0, 0x80FF0000);
    GdipBitmapSetPixel(c.Bitmap, 2, 1, 0xFF00FF00);
    TMemoryStream stream;
    CLSID png = EncoderFor(u"image/png");
    ASSERT_EQ(GdipSaveImageToStream(c.Bitmap, &stream, &png, nullptr), Ok);
    // Saving leaves the position after the written data, so the stream is rewound before decoding.
    stream.SetPosition(0);
    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromStream(&stream, &back), Ok);
    TGUID raw;
    PixelFormat format;
    GdipGetImageRawFormat(back, &raw);
    GdipGetImagePixelFormat(back, &format);
    EXPECT_EQ(raw, ImageFormatPNG);
    EXPECT_EQ(format, PixelFormat32bppARGB);
    ARGB px;
    GdipBitmapGetPixel(back, 0, 0, &px);
    // The half-transparent pixel comes back exactly, so neither direction may leave its colour
    // premultiplied.
    EXPECT_EQ(px, 0x80FF0000u);
    GdipDisposeImage(back);

    CLSID none{};
    EXPECT_EQ(GdipSaveImageToStream(c.Bitmap, &stream, &none, nullptr), UnknownImageFormat);
    TBytesStream garbage(TBytes{1, 2, 3, 4, 5});
    EXPECT_EQ(GdipCreateBitmapFromStream(&garbage, &back), UnknownImageFormat);

    std::vector<Byte> jpeg = ReadFixture("quadrants.jpg");
    TBytesStream jpegStream(TBytes(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(GdipCreateBitmapFromStream(&jpegStream, &back), Ok);
    GdipGetImageRawFormat(back, &raw);
    GdipGetImagePixelFormat(back, &format);
    EXPECT_EQ(raw, ImageFormatJPEG);
    // JPEG carries no alpha, so the decoded bitmap takes the 32-bit format without it.
    EXPECT_EQ(format, PixelFormat32bppRGB);
    GdipDisposeImage(back);
}

TEST(GdiPlus, HBitmapsBothWays)
{
    TCanvas c(2, 1, PixelFormat32bppARGB);
    GdipBitmapSetPixel(c.Bitmap, 0, 0, 0x80FF0000);
    HBITMAP hbm = 0;
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(c.Bitmap, &hbm, 0), Ok);
    // Asking GetObject for a DIBSECTION also yields the address of the bits, so the pixel can be
    // read without a DC.
    DIBSECTION ds;
    GetObject(hbm, sizeof ds, &ds);
    EXPECT_EQ(static_cast<uint32_t*>(ds.dsBm.bmBits)[0], 0x80800000u); // premultiplied
    GpBitmap* from = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(hbm, 0, &from), Ok);
    PixelFormat format;
    GdipGetImagePixelFormat(from, &format);
    // Coming back from a GDI bitmap, the fourth byte is not taken as alpha, so the round trip does
    // not restore the original format.
    EXPECT_EQ(format, PixelFormat32bppRGB);
    TGUID raw;
    GdipGetImageRawFormat(from, &raw);
    EXPECT_EQ(raw, ImageFormatMemoryBMP);
    GdipDisposeImage(from);
    DeleteObject(hbm);
}

TEST(GdiPlus, StringsMatchGdiTextAndAlign)
{
    LOGFONTW lf;
    // A negative height asks for a character height of 12 pixels, not a cell height.
    lf.lfHeight = -12;
    std::u16string_view face = u"Tahoma";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFontFromLogfontW(0, &lf, &font), Ok);
    TBrush black(0xFF000000);

    TCanvas c(60, 20);
    GpRectF layout{2, 3, 56, 16};
    ASSERT_EQ(GdipDrawString(c.G, u"Hi there", -1, font, &layout, nullptr, black.B), Ok);
    TTextSurface gdi(60, 20, CreateFontIndirectW(&lf));
    TextOutW(gdi.DC, 2, 3, u"Hi there", 8);
    // Only the presence of ink is compared, since the backgrounds differ: clear on the canvas,
    // white on the GDI surface. A pixel inked on one side only fails the test.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(c.At(x, y) != 0, gdi.At(x, y) != 0xFFFFFFFF) << x << "," << y;

    // Far alignment ends the text at the layout's right edge.
    GpStringFormat* format = nullptr;
    GdipCreateStringFormat(0, 0, &format);
    GdipSetStringFormatAlign(format, StringAlignmentFar);
    TCanvas right(60, 20);
    GdipDrawString(right.G, u"Hi", -1, font, &layout, format, black.B);
    int maxX = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (right.At(x, y))
                maxX = std::max(maxX, x);
    // The layout ends at 2 + 56 = 58, so 57 is the last column allowed. The lower bound leaves up
    // to three columns for blank space beside the last letter.
    EXPECT_LE(maxX, 57);
    EXPECT_GE(maxX, 54);

    // Wrapping: a narrow layout takes two lines, NoWrap keeps one (clipped).
    GpRectF narrow{0, 0, REAL(gdi.Width16(u"Hi")) + 2, 40};
    TCanvas wrapped(60, 40), single(60, 40);
    GdipDrawString(wrapped.G, u"Hi there", -1, font, &narrow, nullptr, black.B);
    // The format still holds the far alignment from above and is set back, so that only the
    // wrapping differs from the other drawing.
    GdipSetStringFormatAlign(format, StringAlignmentNear);
    GdipSetStringFormatFlags(format, StringFormatFlagsNoWrap);
    GdipDrawString(single.G, u"Hi there", -1, font, &narrow, format, black.B);
    // Rows are scanned from the top, so the last hit is the lowest inked row; a blank canvas gives
    // -1.
    auto lowestInk = [](TCanvas& t) {
        int lowest = -1;
        for (int y = 0; y < t.H; ++y)
            for (int x = 0; x < t.W; ++x)
                if (t.At(x, y))
                    lowest = y;
        return lowest;
    };
    // The layout starts at y = 0, so ink below one line height can only belong to a second line.
    EXPECT_GT(lowestInk(wrapped), gdi.Metrics().tmHeight);
    EXPECT_LT(lowestInk(single), gdi.Metrics().tmHeight);
    GdipDeleteStringFormat(format);
    GdipDeleteFont(font);
}
