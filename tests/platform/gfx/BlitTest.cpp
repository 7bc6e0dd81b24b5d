/*
 * Copies, stretches and blends small bitmaps through device contexts and then reads the
 * destination pixels back. Most tests expect literal pixel values. The two randomised blend tests
 * instead work out a reference for each pixel, one with Blend() and the other with pixman's own
 * OVER. Their generators have fixed seeds, so a failing pixel fails again on the next run. Each
 * test makes its own surfaces, and several count on a new surface starting as zeros.
 */
#include <gtest/gtest.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "GfxTestSupport.h"

namespace {

// The per-channel blend the Graphics subsystem computes: M[x][y] = x·y/255
// rounded to nearest.
uint32_t M(uint32_t x, uint32_t y)
{
    // Adding half the divisor before dividing rounds to nearest: M(1, 127) is 509 / 510 = 0, M(1,
    // 128) is 511 / 510 = 1. No tie can occur because 255 is odd.
    return (x * y * 2 + 255) / 510;
}

uint32_t Blend(uint32_t d, uint32_t s, uint32_t alpha, bool perChannel)
{
    // The share taken from the destination. A source alpha of 128 under a constant alpha of 128
    // gives 64, so the destination keeps 191 parts of 255. Without per-pixel alpha the constant
    // alone decides, and the source's top byte is blended like any colour.
    uint32_t eff = perChannel ? M(s >> 24, alpha) : alpha;
    uint32_t out = 0;
    // The top byte goes through the same sum as the colours. For premultiplied input the two terms
    // never exceed 255 together, so the mask changes nothing there.
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((M((s >> shift) & 0xFF, alpha) + M((d >> shift) & 0xFF, 255 - eff)) & 0xFF) << shift;
    return out;
}

uint32_t RandomPremultiplied(std::mt19937& rng)
{
    uint32_t a = rng() & 0xFF;
    // A quarter of the pixels are forced to fully opaque or fully blank, which a plain random byte
    // would give only once in 128.
    if (rng() % 4 == 0)
        a = (rng() & 1) ? 255 : 0;
    uint32_t p = a << 24;
    // Premultiplied means no colour exceeds the alpha, hence the modulus a + 1. Zero alpha gives
    // an all-zero pixel.
    for (int shift = 0; shift < 24; shift += 8)
        p |= (a ? rng() % (a + 1) : 0) << shift;
    return p;
}

} // namespace

TEST(GdiBlit, BitBltMovesAllFourBytes)
{
    TTestSurface src(3, 2), dst(4, 3);
    for (int i = 0; i < 6; ++i)
        src.Bits[i] = 0x80000000u + uint32_t(i);
    dst.Fill(0x11111111);
    // The six source pixels fill columns 1 to 3 of rows 1 and 2, so the last one, number 5, lands
    // at (3, 2) and column 0 keeps its fill.
    EXPECT_TRUE(BitBlt(dst.DC, 1, 1, 3, 2, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), 0x80000000u);
    EXPECT_EQ(dst.At(3, 2), 0x80000005u);
    EXPECT_EQ(dst.At(0, 1), 0x11111111u);
}

TEST(GdiBlit, SourceOutsideItsBitmapLeavesDestination)
{
    TTestSurface src(2, 2), dst(4, 4);
    src.Fill(0xFF00FF00);
    dst.Fill(0x11111111);
    // Starting at source (-1, -1), only destination pixels (1, 1) to (2, 2) map onto the 2x2
    // bitmap; the ring around them must stay as filled.
    BitBlt(dst.DC, 0, 0, 4, 4, src.DC, -1, -1, SRCCOPY);
    EXPECT_EQ(dst.Mask(0x11111111), "....\n.##.\n.##.\n....\n");
}

TEST(GdiBlit, WindowOriginsAndClipApply)
{
    TTestSurface src(4, 1), dst(4, 1);
    for (int i = 0; i < 4; ++i)
        src.At(i, 0) = uint32_t(i + 1);
    SetWindowOrgEx(src.DC, 2, 0, nullptr); // logical 2 is pixel 0
    SetWindowOrgEx(dst.DC, -1, 0, nullptr);
    IntersectClipRect(dst.DC, -1, 0, 1, 1); // pixels 0 and 1
    // Destination logical -1 is pixel 0 and receives source pixel 0. The copy is four wide, so
    // without the clip pixel 2 would become 3.
    BitBlt(dst.DC, -1, 0, 4, 1, src.DC, 2, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 1u);
    EXPECT_EQ(dst.At(1, 0), 2u);
    EXPECT_EQ(dst.At(2, 0), 0u);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap)
{
    TTestSurface s(5, 1);
    for (int i = 0; i < 5; ++i)
        s.At(i, 0) = uint32_t(i + 1);
    // Shifting right by one in place must give 1, 1, 2, 3, 4. A plain left-to-right copy would
    // read pixels it had just overwritten and spread the 1 along the row.
    BitBlt(s.DC, 1, 0, 4, 1, s.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(s.At(1, 0), 1u);
    EXPECT_EQ(s.At(4, 0), 4u);
}

// A bitmap keeps one pixman image from blit to blit: what one blit leaves on
// it (a destination's clip, a source's mirroring) must not reach the next,
// and pixels written by other paths in between must be seen.
TEST(GdiBlit, ABitmapBlittedAgainKeepsNothingOfTheBlitBefore)
{
    TTestSurface src(4, 1), mid(4, 1), dst(4, 1);
    for (int i = 0; i < 4; ++i)
        src.At(i, 0) = uint32_t(i + 1);
    HDC second = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(second, mid.Bitmap); // the same bitmap through another DC
    IntersectClipRect(mid.DC, 0, 0, 1, 1);
    BitBlt(mid.DC, 0, 0, 4, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(mid.At(1, 0), 0u) << "the clip of the first DC";
    BitBlt(second, 0, 0, 4, 1, src.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(mid.At(3, 0), 4u) << "the second DC has no clip";

    mid.At(2, 0) = 7; // written directly
    // The middle bitmap now holds 1, 2, 7, 4, so mirrored it reads 4, 7, 2, 1. The clip still set
    // on its DC limits drawing into it, not reading from it.
    StretchBlt(dst.DC, 3, 0, -4, 1, mid.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 4u);
    EXPECT_EQ(dst.At(1, 0), 7u);
    BitBlt(dst.DC, 0, 0, 4, 1, second, 0, 0, SRCCOPY);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dst.At(i, 0), i == 2 ? 7u : uint32_t(i + 1)) << "unmirrored, unclipped, pixel " << i;

    BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    src.Fill(0xFF000009);
    // The source bitmap served only plain copies so far; now its alpha counts, and being opaque it
    // replaces the destination.
    AlphaBlend(dst.DC, 0, 0, 4, 1, src.DC, 0, 0, 4, 1, over);
    EXPECT_EQ(dst.At(3, 0), 0xFF000009u);
    // The DC's first bitmap goes back in before the DC is deleted, so the surface's bitmap is no
    // longer selected there.
    SelectObject(second, old);
    DeleteDC(second);
}

TEST(GdiBlit, StretchNearestAndMirror)
{
    TTestSurface src(2, 1), dst(4, 1);
    src.At(0, 0) = 0xFF0000FF;
    src.At(1, 0) = 0xFFFF0000;
    StretchBlt(dst.DC, 0, 0, 4, 1, src.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.At(1, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.At(2, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.At(3, 0), 0xFFFF0000u);
    // A negative destination width mirrors into x + width + 1 .. x.
    StretchBlt(dst.DC, 3, 0, -4, 1, src.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.At(3, 0), 0xFF0000FFu);
}

TEST(GdiBlit, HalftoneAveragesBoxesAndInterpolates)
{
    TTestSurface src(4, 1), small(2, 1), big(4, 1);
    const uint32_t values[4] = {0xFF000000, 0xFF646464, 0xFFC8C8C8, 0xFFC8C8C8};
    for (int i = 0; i < 4; ++i)
        src.At(i, 0) = values[i];
    // The stretch mode is taken from the destination DC, so it is set on each target and not on
    // the source.
    SetStretchBltMode(small.DC, HALFTONE);
    StretchBlt(small.DC, 0, 0, 2, 1, src.DC, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(small.At(0, 0), 0xFF323232u); // (0 + 100) / 2
    EXPECT_EQ(small.At(1, 0), 0xFFC8C8C8u);

    // Enlarging 2 -> 4: pixel centres at 0.25, 0.75, 1.25, 1.75 of the source.
    SetStretchBltMode(big.DC, HALFTONE);
    StretchBlt(big.DC, 0, 0, 4, 1, small.DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(big.At(0, 0), 0xFF323232u); // edge extended
    // The centre at 0.75 lies a quarter of the way from source centre 0.5 to 1.5: 50 + 150 / 4 =
    // 87. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(int(big.At(1, 0) & 0xFF), 0x32 + (0xC8 - 0x32) / 4, 1);
    EXPECT_NEAR(int(big.At(2, 0) & 0xFF), 0x32 + 3 * (0xC8 - 0x32) / 4, 1);
    EXPECT_EQ(big.At(3, 0), 0xFFC8C8C8u);
}

TEST(GdiBlit, AlphaBlendMatchesPerChannelFormula)
{
    std::mt19937 rng(7);
    const int n = 64;
    TTestSurface src(n, 1), dst(n, 1);
    // With alpha 0 the formula returns the destination unchanged; with alpha 1 each source channel
    // adds 0 or 1, which shows up wrong rounding.
    for (Byte alpha : {Byte(255), Byte(128), Byte(1), Byte(0)}) {
        for (bool perPixel : {true, false}) {
            // The blend overwrites its destination, so the old pixels are kept for the reference.
            std::vector<uint32_t> before(n);
            for (int i = 0; i < n; ++i) {
                src.At(i, 0) = RandomPremultiplied(rng);
                dst.At(i, 0) = before[size_t(i)] = RandomPremultiplied(rng);
            }
            BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, perPixel ? AC_SRC_ALPHA : Byte(0)};
            ASSERT_TRUE(AlphaBlend(dst.DC, 0, 0, n, 1, src.DC, 0, 0, n, 1, bf));
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(dst.At(i, 0), Blend(before[size_t(i)], src.At(i, 0), alpha, perPixel))
                    << "alpha " << int(alpha) << " perPixel " << perPixel << " pixel " << i;
        }
    }
}

// Pixman's OVER is the blend's definition: every pixel, premultiplied or not
// (colour above alpha saturates), blank ones amid the rest, rows of every
// length a four-pixel step leaves a tail of, clipped and moved.
TEST(GdiBlit, AnUnscaledPerPixelBlendGivesPixmansOver)
{
    std::mt19937 rng(11);
    constexpr int sw = 37, sh = 6, dw = 41, dh = 8;
    TTestSurface src(sw, sh), dst(dw, dh);
    std::vector<uint32_t> srcPixels(size_t(sw) * sh), dstPixels(size_t(dw) * dh);
    for (size_t i = 0; i < srcPixels.size(); ++i) {
        // Of six kinds, two are blank, one is premultiplied, one is black with random alpha, and
        // two are arbitrary bits whose colours may exceed their alpha.
        const uint32_t kind = rng() % 6;
        srcPixels[i] = kind < 2 ? 0 : kind == 2 ? RandomPremultiplied(rng) : kind == 3 ? (rng() & 0xFF) << 24 : uint32_t(rng());
    }
    srcPixels[5] = 0x00FFFFFF; // no alpha, but colour: still added
    for (uint32_t& p : dstPixels)
        p = rng();
    // One blend: where it goes, its size, and where it starts in the source. An empty Hole
    // excludes nothing.
    struct TCase {
        int X, Y, W, H, SX, SY;
        RECT Hole; // left out of the clip
    };
    // Widths 37, 9 and 1 leave a tail of one pixel after steps of four, 7 and 35 a tail of three.
    // The last two cases overrun the destination at the top left and the bottom right.
    const TCase cases[] = {
        {0, 0, sw, sh, 0, 0, {}},
        {3, 1, 9, 4, 2, 1, {}},
        {1, 2, 1, 3, 30, 0, {}},
        {0, 0, 7, 6, 29, 0, {}},
        {2, 1, 35, 5, 1, 0, {9, 2, 14, 4}},
        {-3, -1, sw, sh, 0, 0, {0, 0, 3, 8}},
        {dw - 5, dh - 3, 8, 6, 4, 0, {}},
    };
    for (const TCase& c : cases) {
        std::copy(srcPixels.begin(), srcPixels.end(), src.Bits);
        std::copy(dstPixels.begin(), dstPixels.end(), dst.Bits);
        // Pixman works directly on these vectors, so the expected result appears in want and both
        // must outlive the images.
        std::vector<uint32_t> want = dstPixels, from = srcPixels;
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, from.data(), sw * 4);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, want.data(), dw * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, c.SX, c.SY, 0, 0, c.X, c.Y, c.W, c.H);
        pixman_image_unref(s);
        pixman_image_unref(d);
        // Pixman was given no clip, so the hole's pixels are put back by hand to match what the
        // clipped blend leaves.
        for (int y = c.Hole.top; y < c.Hole.bottom; ++y)
            for (int x = c.Hole.left; x < c.Hole.right; ++x)
                want[size_t(y) * dw + size_t(x)] = dstPixels[size_t(y) * dw + size_t(x)];
        ExcludeClipRect(dst.DC, c.Hole.left, c.Hole.top, c.Hole.right, c.Hole.bottom);
        // AlphaBlend refuses a source rectangle that leaves its bitmap, so the overrun is trimmed
        // here, while pixman trims by itself. For the case at (-3, -1) this gives source (3, 1),
        // destination (0, 0) and size 34x5.
        const int sx = std::max(c.SX, c.SX - c.X), sy = std::max(c.SY, c.SY - c.Y); // the source stays in its bitmap
        const int x = std::max(c.X, 0), y = std::max(c.Y, 0);
        const int w = std::min({c.W - (x - c.X), sw - sx, dw - x}), h = std::min({c.H - (y - c.Y), sh - sy, dh - y});
        ASSERT_TRUE(AlphaBlend(dst.DC, x, y, w, h, src.DC, sx, sy, w, h, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
        // The DC is shared by all cases, so the hole must not stay in its clip.
        SelectClipRgn(dst.DC, 0);
        for (int i = 0; i < dw * dh; ++i)
            ASSERT_EQ(dst.Bits[i], want[size_t(i)]) << "case at " << c.X << "," << c.Y << " pixel " << i % dw << "," << i / dw;
    }
}

TEST(GdiBlit, AlphaBlendRejectsSourceOutsideBitmap)
{
    TTestSurface src(4, 4), dst(4, 4);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.DC, 0, 0, 4, 4, src.DC, 1, 0, 4, 4, bf));
    // A negative width, which mirrors in StretchBlt, is refused here. Enlarging past the
    // destination's edge, as in the next call, is allowed.
    EXPECT_FALSE(AlphaBlend(dst.DC, 0, 0, -4, 4, src.DC, 0, 0, 4, 4, bf));
    EXPECT_TRUE(AlphaBlend(dst.DC, 0, 0, 8, 8, src.DC, 0, 0, 4, 4, bf));
}

TEST(GdiBlit, ConversionsToAndFrom24Bits)
{
    TTestSurface rgb(2, 1, 24), argb(2, 1);
    argb.At(0, 0) = 0x80102030;
    argb.At(1, 0) = 0xFF405060;
    BitBlt(rgb.DC, 0, 0, 2, 1, argb.DC, 0, 0, SRCCOPY);
    const Byte* bytes = reinterpret_cast<const Byte*>(rgb.Bits);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[5], 0x40);
    // Filling with ones first proves that the zero top byte is written by the copy and not left
    // over.
    argb.Fill(0xFFFFFFFF);
    BitBlt(argb.DC, 0, 0, 2, 1, rgb.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(argb.At(0, 0), 0x00102030u); // no alpha to move: 0, as GDI writes
    EXPECT_EQ(argb.At(1, 0), 0x00405060u);
}

TEST(GdiBlit, DibitsInBothRowOrders)
{
    TTestSurface s(2, 2);
    s.At(0, 0) = 1;
    s.At(1, 1) = 4;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB};
    Byte rows[16] = {}; // bottom-up, 8 bytes per row (6 + padding)
    EXPECT_EQ(GetDIBits(s.DC, s.Bitmap, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[3], 4); // bottom row first: pixel (1, 1)
    EXPECT_EQ(rows[8], 1); // then the top row: pixel (0, 0)

    uint32_t topDown[4] = {9, 8, 7, 6};
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biHeight = -2;
    // The first row of the array, 9 and 8, goes to image row 1; row 0 keeps its 1.
    EXPECT_EQ(SetDIBits(s.DC, s.Bitmap, 1, 1, topDown, &info, DIB_RGB_COLORS), 1); // scan line 1 only
    EXPECT_EQ(s.At(0, 1), 9u);
    EXPECT_EQ(s.At(0, 0), 1u);
    // A width other than the bitmap's own 2 is refused, and no lines are reported.
    info.bmiHeader.biWidth = 3;
    EXPECT_EQ(GetDIBits(s.DC, s.Bitmap, 0, 2, rows, &info, DIB_RGB_COLORS), 0);
}

TEST(GdiBlit, MonochromeBitmapsUseTheirPalette)
{
    // Nine pixels reach into a second byte. The leftmost pixel is the highest bit, so pixels 0 and
    // 8 each give 0x80, and the near-white pixel 8 counts as white.
    TTestSurface mono(9, 1, 1), argb(9, 1);
    argb.At(0, 0) = 0xFFFFFF;
    argb.At(8, 0) = 0xF0F0F0;
    BitBlt(mono.DC, 0, 0, 9, 1, argb.DC, 0, 0, SRCCOPY);
    const Byte* bytes = reinterpret_cast<const Byte*>(mono.Bits);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[1], 0x80);
    argb.Fill(0x12345678);
    BitBlt(argb.DC, 0, 0, 9, 1, mono.DC, 0, 0, SRCCOPY);
    EXPECT_EQ(argb.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(argb.At(1, 0), 0u);
}
