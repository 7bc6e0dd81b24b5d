// Fills, frames, arrows, blits and memory DCs.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {

// GDI fills write the colour with alpha 0.
Cardinal Gdi(TColor c)
{
    // A COLORREF holds red in its low byte, while the surface's pixels hold it in bits 16 to 23,
    // so the channels are swapped here: red 0x0000FF becomes 0x00FF0000.
    const COLORREF rgb = ColorToRGB(c);
    return (Cardinal(GetRValue(rgb)) << 16) | (Cardinal(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

// Multiplying by 0x010101 copies the byte into the three colour channels and leaves alpha 0, so 63
// (0x3F) gives 0x3F3F3F.
Cardinal Grey(Byte v)
{
    return Cardinal(v) * 0x010101;
}

} // namespace

// The step is the colour distance divided by the number of rows, 255 / 4 = 63.75, and row y gets y
// steps, truncated: 0, 63.75, 127.5, 191.25. The end colour itself would need a fifth row.
TEST(NUXDrawing, VerticalGradientStopsOneStepShort)
{
    TSurface s(2, 4);
    FillRectGradient(s.DC(), {0, 0, 2, 4}, clBlack, clWhite);
    const Byte expected[] = {0, 63, 127, 191};
    for (Integer y = 0; y < 4; ++y)
        EXPECT_EQ(s.At(1, y), Grey(expected[y])) << y;

    TSurface h(4, 1);
    FillRectGradientHorizontal(h.DC(), {0, 0, 4, 1}, clWhite, clBlack);
    EXPECT_EQ(h.At(0, 0), Grey(255));
    EXPECT_EQ(h.At(3, 0), Grey(63)); // 255 - 3 x 63.75, truncated
}

TEST(NUXDrawing, GradientsWithoutASecondColourFillSolid)
{
    // clNone on one side makes the other colour fill the whole rectangle, and two equal colours do
    // the same in the vertical case.
    struct {
        bool Horizontal;
        TColor C1, C2, Result;
    } cases[] = {
        {false, clNone, clRed, clRed}, {false, clRed, clNone, clRed}, {false, clBlue, clBlue, clBlue},
        {true, clNone, clRed, clRed},  {true, clRed, clNone, clRed},
    };
    for (auto& c : cases) {
        TSurface s(3, 3);
        // The old pixels have a non-zero alpha, so a pixel the fill missed cannot pass for one
        // written by GDI with alpha 0.
        s.Fill(0x12345678);
        (c.Horizontal ? FillRectGradientHorizontal : FillRectGradient)(s.DC(), {0, 0, 3, 3}, c.C1, c.C2);
        // Opposite corners are compared because a gradient in either direction would make them
        // differ.
        EXPECT_EQ(s.At(0, 0), Gdi(c.Result));
        EXPECT_EQ(s.At(2, 2), Gdi(c.Result));
    }
    // These four calls must leave the surface alone: no colour at all, a rectangle of zero height,
    // and clNone for a fill and for a frame.
    TSurface s(3, 3);
    s.Fill(0x12345678);
    FillRectGradient(s.DC(), {0, 0, 3, 3}, clNone, clNone);
    FillRectGradient(s.DC(), {0, 0, 3, 0}, clRed, clBlue);
    FillRectWithColor(s.DC(), {0, 0, 3, 3}, clNone);
    FrameRectWithColor(s.DC(), {0, 0, 3, 3}, clNone);
    // Here a dot is a pixel that still holds the value passed to Mask.
    EXPECT_EQ(s.Mask(0x12345678), "...\n...\n...\n");
}

TEST(NUXDrawing, CheckerboardStartsGreyAtTheBrushOrigin)
{
    TSurface s(8, 4);
    // Cells are 2 pixels wide and high, so x / 2 + y / 2 decides the colour: an even sum is 0xBF,
    // an odd one 0xFF. Pixel (1, 3) lies in cell (0, 1) and is therefore 0xFF.
    FillRectCheckerboard(s.DC(), {0, 0, 8, 4}, 2);
    EXPECT_EQ(s.At(0, 0), Grey(0xBF));
    EXPECT_EQ(s.At(2, 0), Grey(0xFF));
    EXPECT_EQ(s.At(2, 2), Grey(0xBF));
    EXPECT_EQ(s.At(1, 3), Grey(0xFF));
    // The pattern is anchored at the brush origin and not at the rectangle. With the origin at x =
    // 1 the cell starting there takes the second colour, blue, and column 0 falls into the cell
    // before it, which is red.
    SetBrushOrgEx(s.DC(), 1, 0, nullptr);
    FillRectPattern(s.DC(), {0, 0, 8, 4}, clRed, clBlue, 2);
    EXPECT_EQ(s.At(0, 0), Gdi(clRed));
    EXPECT_EQ(s.At(1, 0), Gdi(clBlue));
}

TEST(NUXDrawing, FramesAndBorders)
{
    TSurface s(6, 6);
    // A frame 2 pixels thick lies inside the rectangle, so of 6 x 6 pixels only the middle 2 x 2
    // stay empty.
    FrameRectWithColor(s.DC(), {0, 0, 6, 6}, clWhite, 2);
    EXPECT_EQ(s.Mask(), "######\n######\n##..##\n##..##\n######\n######\n");

    TSurface b(6, 6);
    FillRectBorders(b.DC(), {0, 0, 6, 6}, clWhite, {mLeft, mBottom}, 2);
    EXPECT_EQ(b.Mask(), "##....\n##....\n##....\n##....\n######\n######\n");

    TSurface t(5, 4);
    // Sides named in the set take the first colour and the others the second. The corners checked
    // here, top left and bottom right, are each shared by both kinds of side and go to the first
    // colour.
    DrawTwoColorBorders(t.DC(), {0, 0, 5, 4}, clWhite, clRed, {mTop, mRight});
    EXPECT_EQ(t.At(0, 0), Gdi(clWhite));
    EXPECT_EQ(t.At(4, 3), Gdi(clWhite));
    EXPECT_EQ(t.At(0, 1), Gdi(clRed));
    EXPECT_EQ(t.At(3, 3), Gdi(clRed));
    EXPECT_EQ(t.At(2, 2), 0u);

    TSurface f(6, 6);
    // The outer 2 pixels stay untouched and only the square from (2, 2) to (3, 3) is filled.
    FillFramedRect(f.Layer->Canvas(), {0, 0, 6, 6}, 2);
    EXPECT_EQ(f.At(1, 1), 0u);
    EXPECT_EQ(f.At(2, 2), Gdi(0x8F2929));
    EXPECT_EQ(f.At(3, 3), Gdi(0x8F2929));
    EXPECT_EQ(f.At(4, 4), 0u);
}

TEST(NUXDrawing, ArrowsPointTheirWay)
{
    // The order must match the kind argument, 0 to 3, because the loop uses kind as the index.
    // Left and up occupy positions 1 to 3 along their axis, right and down 4 to 6.
    const char* shapes[] = {
        // left, right, up, down, in a 7 x 7 surface around the 5 x 5 square at (1, 1)
        ".......\n...#...\n..##...\n.###...\n..##...\n...#...\n.......\n",
        ".......\n....#..\n....##.\n....###\n....##.\n....#..\n.......\n",
        ".......\n...#...\n..###..\n.#####.\n.......\n.......\n.......\n",
        ".......\n.......\n.......\n.......\n.#####.\n..###..\n...#...\n",
    };
    for (Integer kind = 0; kind < 4; ++kind) {
        TSurface s(7, 7);
        s.Fill(0xFF000000);
        // A null factor draws at the unscaled size, which gives 3 lines.
        DrawArrow(s.DC(), {0, 0, 7, 7}, clWhite, kind, nullptr);
        EXPECT_EQ(s.Mask(0xFF000000), shapes[kind]) << kind;
    }
    // Scaled: a = 4, so 5 lines.
    TNUXScaleFactor factor;
    factor.Assign(2, 1);
    TSurface s(11, 11);
    DrawArrow(s.DC(), {0, 0, 11, 11}, clWhite, 3, &factor);
    // A mask row is 11 characters and a line feed, so the last of the 11 rows starts at 132 - 12 =
    // 120. It holds just the tip, in the middle column.
    EXPECT_EQ(s.Mask().substr(11 * 12 - 12), ".....#.....\n");
}

TEST(NUXDrawing, DownTriangleIsCentred)
{
    TSurface s(9, 6);
    // A width of 7 shrinks by 2 a row, giving 7, 5, 3 and 1 pixels. The height 3 is the distance
    // from first to last row, so 4 rows are drawn; the margins are (9 - 7) / 2 = 1 and (6 - 3) / 2
    // = 1.
    FillDownTriangle(s.DC(), {0, 0, 9, 6}, clWhite, {7, 3});
    EXPECT_EQ(s.Mask(), ".........\n.#######.\n..#####..\n...###...\n....#....\n.........\n");
}

TEST(NUXDrawing, BlitsAndAlphaBlending)
{
    TOwned<TNUXBitmap> src(NumberedBitmap(4, 4));
    TSurface s(6, 6);
    // The rectangle is the destination and the point is where reading starts in the source. Right
    // and bottom are exclusive, so 2 x 2 pixels are copied and (3, 3) stays empty.
    BitBltRect(s.DC(), src->Canvas()->Handle(), {1, 1, 3, 3}, {2, 2});
    EXPECT_EQ(s.At(1, 1), Numbered(2, 2));
    EXPECT_EQ(s.At(2, 2), Numbered(3, 3));
    EXPECT_EQ(s.At(3, 3), 0u);
    // Only the corner of the rectangle counts: the 4 x 4 bitmap is drawn whole although the
    // rectangle is 1 x 1, so its last pixel lands on (2 + 3, 2 + 3).
    DrawBitmapAt(s.DC(), src.get(), {2, 2, 3, 3});
    EXPECT_EQ(s.At(5, 5), Numbered(3, 3));
    // Doubling 3 x 3 to 6 x 6 makes each source pixel a 2 x 2 block, so (3, 3) shows source pixel
    // (1, 1) and (5, 4) shows (2, 2).
    StretchBltRect(s.DC(), src->Canvas()->Handle(), {0, 0, 6, 6}, {0, 0, 3, 3});
    EXPECT_EQ(s.At(3, 3), Numbered(1, 1));
    EXPECT_EQ(s.At(5, 4), Numbered(2, 2));

    TOwned<TNUXBitmap> half(New<TNUXBitmap>(1, 1, pf32bit));
    TRGBColors colors{TNUXPixel::ToQuad(128, 128, 0, 0)}; // premultiplied red at half alpha
    SetBitmapColors(half.get(), colors);
    TSurface d(2, 1);
    d.Fill(0xFF0000FF);
    // Over opaque blue the target keeps 127/255 of itself: red is 128 (0x80), blue 255 x 127 / 255
    // = 127 (0x7F), alpha 128 + 127 = 255.
    AlphaBlendBitmap(d.DC(), half.get(), {0, 0, 1, 1}, 255, true);
    AlphaBlendBitmap(d.DC(), half.get(), {1, 0, 2, 1}, {0, 0, 1, 1}, 255, false);
    EXPECT_EQ(d.At(0, 0), 0xFF80007Fu);
    EXPECT_EQ(d.At(1, 0), 0x80800000u); // without per-pixel alpha a plain copy at 255
}

TEST(NUXDrawing, MemoryDCFollowsTheRectangle)
{
    TSurface s(20, 20);
    IntersectClipRectByRect(s.DC(), {0, 0, 12, 12});
    HBITMAP bmp = 0;
    // The memory DC keeps the coordinates of the source DC, so (11, 11) addresses the same place
    // in both. Its bitmap has the full width of the rectangle, 20 - 10, while its clip box is cut
    // to the source's clip, which ends at 12.
    HDC mem = CreateMemoryDC(s.DC(), {10, 10, 20, 20}, bmp);
    FillRectWithColor(mem, {0, 0, 30, 30}, clWhite);
    BITMAP info;
    GetObject(bmp, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(GetPixel(mem, 11, 11), COLORREF(0xFFFFFF));
    EXPECT_EQ(GetPixel(mem, 12, 12), CLR_INVALID); // outside the DC's clip box
    FreeMemoryDC(mem, bmp);

    // The clip was columns 0 to 11; taking away 0 to 5 leaves 6 to 11.
    ExcludeClipRectByRect(s.DC(), {0, 0, 6, 12});
    // Moving the origin by (2, 3) puts logical (0, 0) at device (2, 3), hence the negated window
    // origin.
    MoveWindowOrgBy(s.DC(), {2, 3});
    POINT org;
    GetWindowOrgEx(s.DC(), &org);
    EXPECT_EQ(org.x, -2);
    EXPECT_EQ(org.y, -3);
    // In the moved coordinates this rectangle is the entire 20 x 20 surface. The clip region stays
    // in device units, so the first row still shows six pixels starting at column 6.
    FillRectWithColor(s.DC(), {-2, -3, 18, 17}, clWhite);
    EXPECT_EQ(s.Mask().substr(0, 21), "......######........\n");
}

TEST(NUXDrawing, LayeredWindowsTakeTheirPixelsFromADC)
{
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"NUXGraphicsLayeredProbe";
    RegisterClass(&wc);
    // The window starts at 10 x 10 with no extended style, so both the layered bit and the new
    // bounds found below come from the update call.
    HWND wnd = CreateWindowEx(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(wnd, 0u);
    TSurface s(40, 30);
    s.Fill(0x80402010);
    // The rectangle's size, 45 - 5 by 36 - 6, equals the 40 x 30 surface.
    UpdateLayeredWindowFromDC(wnd, s.DC(), {5, 6, 45, 36}, 200);
    EXPECT_TRUE(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    RECT r;
    GetWindowRect(wnd, &r);
    EXPECT_EQ(ToRect(r), (TRect{5, 6, 45, 36}));
    DestroyWindow(wnd);
}
