/*
 * Checks how the DC's mix mode combines a pen with the pixels already on the surface. A ramp of
 * distinct colours is drawn first and copied, so each pixel after drawing can be compared with its
 * own earlier value. The mode belongs to the DC, is saved and restored with it, and leaves brush
 * fills as plain copies.
 */
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace {

// A surface of distinct pixels, so a mix shows per pixel.
void FillRamp(TTestSurface& s)
{
    // Pixel n in row order is 0x00102030 + n * 0x00010203, so (1, 0) holds 0x00112233. On these
    // small surfaces no channel overflows into the next.
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.At(x, y) = 0x00102030u + uint32_t(y * s.Width + x) * 0x00010203u;
}

std::vector<uint32_t> Pixels(TTestSurface& s)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            out.push_back(s.At(x, y));
    return out;
}

} // namespace

TEST(GdiRop2, InvertingPenIgnoresItsColourAndUndoesItself)
{
    TTestSurface s(8, 6);
    FillRamp(s);
    const std::vector<uint32_t> before = Pixels(s);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 255));
    SelectObject(s.DC, pen);
    SelectObject(s.DC, GetStockObject(NULL_BRUSH));
    // SetROP2 returns the mode it replaces, which on a new DC is R2_COPYPEN.
    EXPECT_EQ(SetROP2(s.DC, R2_NOT), R2_COPYPEN);
    EXPECT_EQ(GetROP2(s.DC), R2_NOT);

    Rectangle(s.DC, 0, 0, 8, 6);
    // Inversion leaves alpha at zero: 0x00102030 becomes 0x00EFDFCF.
    EXPECT_EQ(s.At(0, 0), ~before[0] & 0xFFFFFFu);
    EXPECT_EQ(s.At(3, 0), before[3]); // the dot's gap
    EXPECT_EQ(s.At(2, 2), before[2 * 8 + 2]); // inside: the null brush
    // Drawn again, the frame is gone.
    Rectangle(s.DC, 0, 0, 8, 6);
    // Holds only if both passes put the dots on the same pixels and flip each one once; a corner
    // flipped twice in one pass would show no frame there.
    EXPECT_EQ(Pixels(s), before);

    // Solid lines and wide pens mix as well.
    MoveToEx(s.DC, 1, 3, nullptr);
    LineTo(s.DC, 7, 3);
    EXPECT_EQ(s.At(1, 3), ~before[3 * 8 + 1] & 0xFFFFFFu);
    EXPECT_EQ(s.At(7, 3), before[3 * 8 + 7]); // the last pixel is left out
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRop2, XorPenMixesItsColour)
{
    TTestSurface s(4, 3);
    FillRamp(s);
    const std::vector<uint32_t> before = Pixels(s);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0x0F, 0xF0, 0x55));
    SelectObject(s.DC, pen);
    SetROP2(s.DC, R2_XORPEN);
    MoveToEx(s.DC, 1, 1, nullptr);
    // The end point is left out, so the pen is centred on (1, 1) alone and covers columns 0 to 2.
    // Each pixel must be mixed once, as a second XOR would restore it: 0x00102030 becomes
    // 0x001FD065.
    LineTo(s.DC, 2, 1);
    // A 3-pixel pen's square around (1, 1); pixels are 0x00RRGGBB.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.At(x, y), x < 3 ? (before[y * 4 + x] ^ 0x000FF055u) : before[y * 4 + x]) << x << "," << y;
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRop2, ModeIsPartOfTheSavedStateAndOnlyPensMix)
{
    TTestSurface s(6, 6);
    s.Fill(0x00FFFFFFu);
    // An unknown mode returns 0 and leaves the current one in place.
    EXPECT_EQ(SetROP2(s.DC, 99), 0);
    EXPECT_EQ(GetROP2(s.DC), R2_COPYPEN);

    const int saved = SaveDC(s.DC);
    SetROP2(s.DC, R2_NOT);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(s.DC, brush);
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    IntersectClipRect(s.DC, 0, 0, 5, 6);
    Rectangle(s.DC, 0, 0, 6, 6);
    EXPECT_EQ(s.At(0, 0), 0u); // white inverted
    EXPECT_EQ(s.At(5, 0), 0x00FFFFFFu); // clipped
    EXPECT_EQ(s.At(2, 2), 0x00010203u); // the brush copies
    RECT r{1, 1, 3, 3};
    FillRect(s.DC, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(s.At(1, 1), 0x00FFFFFFu);

    // Also puts the earlier brush back into the DC, so the test's own brush is no longer selected
    // when it is deleted.
    RestoreDC(s.DC, saved);
    EXPECT_EQ(GetROP2(s.DC), R2_COPYPEN);
    DeleteObject(brush);
}
