/*
 * Draws small figures through a surface's DC and checks the pixels that come out, singly or as a
 * text mask where '#' marks a drawn pixel. Each test builds its own surface, so no drawing state
 * passes from one to the next. Expected pixels are written as 0x00RRGGBB, because the drawing
 * calls leave the alpha byte at zero.
 */
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

TEST(GdiPaint, FillsWriteColourWithAlphaZero)
{
    TTestSurface s(3, 1);
    s.Fill(0xFFFFFFFF);
    // RGB() puts red in the low byte, so this COLORREF is 0x00563412 while the pixel it produces
    // is 0x00123456.
    HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    RECT r{0, 0, 2, 1};
    FillRect(s.DC, &r, b);
    DeleteObject(b);
    EXPECT_EQ(s.At(0, 0), 0x00123456u);
    EXPECT_EQ(s.At(1, 0), 0x00123456u);
    EXPECT_EQ(s.At(2, 0), 0xFFFFFFFFu);
    // The black stock brush clears to transparent black.
    r = RECT{0, 0, 3, 1};
    FillRect(s.DC, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(s.At(2, 0), 0u);
}

TEST(GdiPaint, PatternBrushTilesFromBrushOrigin)
{
    TTestSurface pattern(2, 2);
    pattern.At(0, 0) = 0xFF0000FF;
    pattern.At(1, 1) = 0xFF0000FF;
    HBRUSH brush = CreatePatternBrush(pattern.Bitmap);
    TTestSurface s(4, 2);
    // The origin shifts the tiling by one column: x takes pattern column (x - 1) mod 2, so row 0
    // is set at x = 1 and 3.
    SetBrushOrgEx(s.DC, 1, 0, nullptr);
    RECT r{0, 0, 4, 2};
    FillRect(s.DC, &r, brush);
    DeleteObject(brush);
    EXPECT_EQ(s.Mask(), ".#.#\n#.#.\n");
    EXPECT_EQ(s.At(1, 0), 0x000000FFu); // alpha dropped
}

TEST(GdiPaint, FrameAndRectangle)
{
    TTestSurface s(5, 4);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 5, 4};
    FrameRect(s.DC, &r, b);
    EXPECT_EQ(s.Mask(), "#####\n#...#\n#...#\n#####\n");
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    SelectObject(s.DC, b);
    Rectangle(s.DC, 0, 0, 5, 4); // null pen: one pixel smaller
    EXPECT_EQ(s.Mask(), "####.\n####.\n####.\n.....\n");
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

TEST(GdiPaint, LinesLeaveOutTheirLastPixel)
{
    TTestSurface s(5, 5);
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    MoveToEx(s.DC, 0, 0, nullptr);
    LineTo(s.DC, 4, 0);
    // Starts at (4, 0), the pixel that the line before left out, so the corner is still drawn.
    LineTo(s.DC, 4, 4);
    MoveToEx(s.DC, 0, 1, nullptr);
    LineTo(s.DC, 3, 4);
    EXPECT_EQ(s.Mask(), "#####\n"
                        "#...#\n"
                        ".#..#\n"
                        "..#.#\n"
                        ".....\n");
    POINT p;
    // The old position comes back as (3, 4): LineTo moves to its end point even though it does not
    // draw it.
    MoveToEx(s.DC, 0, 0, &p);
    EXPECT_EQ(p, (POINT{3, 4}));
}

TEST(GdiPaint, DottedPenAndClip)
{
    TTestSurface s(12, 2);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    SelectObject(s.DC, dot);
    IntersectClipRect(s.DC, 0, 0, 10, 2);
    MoveToEx(s.DC, 0, 0, nullptr);
    LineTo(s.DC, 12, 0);
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    DeleteObject(dot);
    EXPECT_EQ(s.Mask(), "###...###...\n............\n");
    EXPECT_EQ(SetPixel(s.DC, 11, 1, RGB(1, 1, 1)), CLR_INVALID); // clipped
    EXPECT_EQ(GetPixel(s.DC, 0, 0), RGB(255, 255, 255));
}
