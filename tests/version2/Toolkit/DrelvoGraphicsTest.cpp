/*
 * Checks the drawing helpers: number and rectangle arithmetic, pixel blending, font strings,
 * bitmap access, framed bitmaps, arrows and one-line text. The framing tests draw a bitmap whose
 * pixels hold their own coordinates, and then print for each surface pixel which source pixel it
 * came from, so stretching, tiling and clipping can be read from the expected text. Arrows are
 * compared as character masks, and text by looking for ink within ranges of columns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/TestOwned.h"
#include "tests/support/TestSurface.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {
namespace {

// Pixel (x, y) is 0xFF00yyxx.
Cardinal Numbered(Integer x, Integer y)
{
    // Pixel (3, 1) is 0xFF000103. The full alpha keeps pixel (0, 0) different from an untouched 0,
    // and each coordinate has to stay below 256 to fit its byte.
    return 0xFF000000u | Cardinal(y << 8) | Cardinal(x);
}

// The caller owns the bitmap. In these tests mode 0 stretches the edges and centre, 1 tiles them
// and 2 keeps the centre at its size.
TMyCustomBitmap* NumberedBitmap(Integer w, Integer h, Byte AMode)
{
    auto* bmp = New<TMyCustomBitmap>(w, pf32bit, h);
    bmp->StretchMode = AMode;
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            static_cast<Cardinal*>(bmp->ScanLine(y))[x] = Numbered(x, y);
    return bmp;
}

// A canvas on the surface for one drawing.
template <class F>
void DrawOn(const TTestSurface& s, F draw)
{
    TOwned<TCanvas> canvas(New<TCanvas>());
    canvas->SetHandle(s.DC);
    draw(canvas.get());
    // The DC belongs to the surface, so it is taken off the canvas before the canvas is destroyed.
    canvas->SetHandle(0);
}

// Where each surface pixel came from: "x,y" of the numbered source, "-" for
// an untouched pixel, one row per line.
std::string Sources(const TTestSurface& s)
{
    std::string out;
    for (Integer y = 0; y < s.Height; ++y) {
        for (Integer x = 0; x < s.Width; ++x) {
            const Cardinal p = s.At(x, y);
            // The reverse of Numbered: 0xFF000103 prints as "3,1".
            out += p == 0 ? std::string("-") : std::to_string(p & 0xFF) + "," + std::to_string((p >> 8) & 0xFF);
            out += x + 1 < s.Width ? " " : "\n";
        }
    }
    return out;
}

TEST(V2DrelvoGraphicsTest, NumbersAndRectangles)
{
    // Rounds up, 7 / 3 giving 3. A zero divisor gives 0, and so does a negative dividend.
    struct {
        Integer A, B, Result;
    } divs[] = {{7, 3, 3}, {0, 3, 0}, {7, 0, 0}, {-4, 2, 0}, {6, 3, 2}};
    for (const auto& c : divs)
        EXPECT_EQ(DivCeil(c.A, c.B), c.Result) << c.A << "/" << c.B;

    // W and H are the room and become the result. 200 x 100 in 50 x 50 scales by the smaller
    // factor, 0.25, to 50 x 25; in 300 x 300 it grows to 300 x 150. A room without width returns
    // the source size.
    struct {
        Integer W, H, SW, SH, RW, RH;
    } fits[] = {{50, 50, 200, 100, 50, 25}, {0, 50, 200, 100, 200, 100}, {300, 300, 200, 100, 300, 150}};
    for (const auto& c : fits) {
        Integer w = c.W, h = c.H;
        FitSize(w, h, c.SW, c.SH);
        EXPECT_EQ((TSize{w, h}), (TSize{c.RW, c.RH})) << c.W << "x" << c.H;
    }

    TRect r;
    // With true the listed sides move inwards. With false, below, the sides that are not listed
    // move outwards, so right and bottom become 11.
    RectInsetBorders({0, 0, 10, 10}, {1, 1, 1, 1}, TMyBorders{mLeft, mTop}, true, r);
    EXPECT_EQ(r, (TRect{1, 1, 10, 10}));
    RectInsetBorders({0, 0, 10, 10}, {1, 1, 1, 1}, TMyBorders{mLeft, mTop}, false, r);
    EXPECT_EQ(r, (TRect{0, 0, 11, 11}));
    // The odd remainder is cut: (10 - 5) / 2 gives 2 on the left and leaves 3 on the right.
    EXPECT_EQ(RectCenter({0, 0, 10, 10}, 5, 5), (TRect{2, 2, 7, 7}));
    // The right and bottom edges count as inside, unlike with PtInRect.
    EXPECT_TRUE(PtInRectEx({0, 0, 10, 10}, {10, 10}));
}

TEST(V2DrelvoGraphicsTest, PixelArithmetic)
{
    // The bytes are blue, green, red and alpha. Greying leaves alpha alone, hence the 7 in the
    // results.
    TMyPixel green{0, 255, 0, 7}, blue{255, 0, 0, 7}, key{255, 0, 255, 3};
    GrayPixel(green);
    GrayPixel(blue);
    GrayPixel(key);
    EXPECT_EQ(green, (TMyPixel{150, 150, 150, 7}));
    EXPECT_EQ(blue, (TMyPixel{28, 28, 28, 7}));
    EXPECT_EQ(key, (TMyPixel{255, 0, 255, 3})) << "the key colour stays";

    // The weights add up to 255 but the sum is divided by 256: for alpha 128, (1270 + 25600) >> 8
    // = 104. At the ends that would lose a step, 200 x 255 >> 8 being 199, so 0 and 255 are
    // expected to give the exact colours.
    struct {
        Byte Alpha;
        TMyPixel Result;
    } blends[] = {
        {0, {10, 20, 30, 255}},
        {255, {200, 100, 0, 255}}, // the colour copied, alpha always 255
        {128, {(10 * 127 + 200 * 128) >> 8, (20 * 127 + 100 * 128) >> 8, (30 * 127) >> 8, 255}},
        {1, {(10 * 254 + 200) >> 8, (20 * 254 + 100) >> 8, (30 * 254) >> 8, 255}},
    };
    for (const auto& c : blends) {
        TMyPixel d{10, 20, 30, 40};
        BlendPixel(d, {200, 100, 0, 9}, c.Alpha);
        EXPECT_EQ(d, c.Result) << int(c.Alpha);
    }

    TColor c = clRed;
    AdjustColorHS(c, 85, 100); // a third of the way round: green
    EXPECT_EQ(c, clLime);
    EXPECT_EQ(ScaleColor(TColor(RGB(100, 51, 3)), 0.5f), TColor(RGB(50, 26, 2))) << "rounded half to even";
}

TEST(V2DrelvoGraphicsTest, FontText)
{
    TOwned<TFont> font(New<TFont>());
    // The parts are name, colour, height and style. Colour 255 is red as a TColor, and style 3
    // stands for bold and italic.
    StrToFont(u"Tahoma,255,-11,3", font.get());
    EXPECT_EQ(font->Name(), u"Tahoma");
    EXPECT_EQ(font->Color(), clRed);
    EXPECT_EQ(font->Height(), -11);
    EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsItalic}));
    font->SetStyle(TFontStyles{fsBold, fsUnderline, fsStrikeOut});
    EXPECT_EQ(FontToStr(font.get()), u"Tahoma,255,-11,6");
    StrToFont(u"Arial,x", font.get());
    EXPECT_EQ(font->Name(), u"Arial");
    EXPECT_EQ(font->Color(), 0) << "missing and non-numeric parts read as 0";
    EXPECT_EQ(font->Height(), 0);
}

TEST(V2DrelvoGraphicsTest, PixelsOfA24BitSectionGetOpaqueAlphaAndGoBackWithout)
{
    BITMAPINFO info{};
    // A row of two 24-bit pixels takes 6 bytes and is padded to 8, so the second row does not
    // follow the first directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB}; // bottom-up asked
    Byte* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits));
    const Byte row0[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(bits, row0, sizeof(row0));
    TMyBitmapBits access(bmp);
    ASSERT_TRUE(access.Valid());
    TMyPixels pixels;
    ASSERT_TRUE(access.GetPixels(pixels));
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], (TMyPixel{1, 2, 3, 255}));
    EXPECT_EQ(pixels[1], (TMyPixel{4, 5, 6, 255}));
    // The alpha of 0 has no place in a 24-bit bitmap; it is lost on writing and read back as 255
    // below.
    pixels[1] = {9, 8, 7, 0};
    ASSERT_TRUE(access.SetPixels(pixels));
    EXPECT_EQ((std::array{bits[3], bits[4], bits[5]}), (std::array<Byte, 3>{9, 8, 7}));

    BITMAPINFOHEADER header;
    TMyPixels viaBits;
    ASSERT_TRUE(GetBitmapPixels(bmp, 2, 2, header, viaBits));
    EXPECT_EQ(viaBits, (TMyPixels{{1, 2, 3, 255}, {9, 8, 7, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}));
    EXPECT_EQ(header.biHeight, -2);
    // The pixels come back as 32 bits whatever the bitmap has: 2 x 2 x 4 = 16 bytes. The negative
    // height stands for rows from the top down.
    EXPECT_EQ(header.biSizeImage, 16u);
    EXPECT_FALSE(TMyBitmapBits(0).Valid());
    DeleteObject(bmp);
}

TEST(V2DrelvoGraphicsTest, NinePartFramesCopyCornersAndStretchOrTileTheRest)
{
    // 4 x 4 source, margins 1: corners 1 x 1, edges and centre 2 wide.
    TOwned<TMyCustomBitmap> stretched(NumberedBitmap(4, 4, 0));
    TTestSurface s(6, 3);
    // The inner 4 x 1 pixels come from the 2 x 2 centre: columns 1 and 2 are each doubled, and of
    // its two rows only row 1 shows.
    DrawOn(s, [&](TCanvas* c) { stretched->DrawFramed(c, {0, 0, 6, 3}, {1, 1, 1, 1}); });
    EXPECT_EQ(Sources(s), "0,0 1,0 1,0 2,0 2,0 3,0\n"
                          "0,1 1,1 1,1 2,1 2,1 3,1\n"
                          "0,3 1,3 1,3 2,3 2,3 3,3\n")
        << "edges and centre stretched";

    TOwned<TMyCustomBitmap> tiled(NumberedBitmap(4, 4, 1));
    // Cleared, so that nothing from the stretched frame can pass for tiled output.
    s.Fill(0);
    DrawOn(s, [&](TCanvas* c) { tiled->DrawFramed(c, {0, 0, 6, 3}, {1, 1, 1, 1}); });
    EXPECT_EQ(Sources(s), "0,0 1,0 2,0 1,0 2,0 3,0\n"
                          "0,1 1,1 2,1 1,1 2,1 3,1\n"
                          "0,3 1,3 2,3 1,3 2,3 3,3\n")
        << "tiled from the top-left, the last tile clipped";

    // Fixed centre: 6 x 4 source with margins 1 and 3: the 2-wide centre stays,
    // the margins share the other 8 of a width of 10 as 2 and 6.
    TOwned<TMyCustomBitmap> fixed(NumberedBitmap(6, 1, 2));
    TTestSurface wide(10, 1);
    // The room left beside the centre is split in the proportion of the margins: 8 x 1 / 4 = 2 and
    // 8 x 3 / 4 = 6. Source columns 3 to 5 are therefore each doubled.
    DrawOn(wide, [&](TCanvas* c) { fixed->DrawFramedRect(c, {0, 0, 10, 1}, {1, 0, 3, 0}, {0, 0, 6, 1}); });
    EXPECT_EQ(Sources(wide), "0,0 0,0 1,0 2,0 3,0 3,0 4,0 4,0 5,0 5,0\n")
        << "the corners (of height 0) draw nothing; the left edge stretched to 2, the centre copied, the right "
           "edge stretched to 6";
}

TEST(V2DrelvoGraphicsTest, AFrameSmallerThanItsMarginsOverlapsTheCorners)
{
    TOwned<TMyCustomBitmap> bmp(NumberedBitmap(6, 6, 0));
    TTestSurface s(4, 4);
    // The right corners are 3 wide and start at 4 - 3 = 1, so only column 0 is left of the left
    // ones; rows go the same way.
    DrawOn(s, [&](TCanvas* c) { bmp->DrawFramed(c, {0, 0, 4, 4}, {3, 3, 3, 3}); });
    EXPECT_EQ(Sources(s), "0,0 3,0 4,0 5,0\n"
                          "0,3 3,3 4,3 5,3\n"
                          "0,4 3,4 4,4 5,4\n"
                          "0,5 3,5 4,5 5,5\n")
        << "each corner at its size, the right and bottom ones over the others";
}

TEST(V2DrelvoGraphicsTest, EmptyOrInvertedPartsDrawNothing)
{
    TOwned<TMyCustomBitmap> bmp(NumberedBitmap(4, 4, 1));
    TTestSurface s(8, 8);
    // Margins from a skin that leave no centre, or point outwards.
    for (const TRect& margins : {TRect{2, 2, 2, 2}, TRect{3, 0, 3, 0}, TRect{-2, 1, 1, 1}, TRect{0, 5, 0, 0}}) {
        // On a 4 x 4 source these leave a centre of width 0, one of width -2, a left margin
        // outside the bitmap and a top margin higher than it. Tiling with a part of no width would
        // never move on, so returning at all is what is checked.
        DrawOn(s, [&](TCanvas* c) { bmp->DrawFramed(c, {0, 0, 8, 8}, margins); }); // returns: no endless tiling
    }
    s.Fill(0);
    // The first source part has no width and the second ends above its top; neither may paint,
    // which the two opposite corners show.
    TileRect(s.DC, bmp->Canvas()->Handle(), {0, 0, 8, 8}, {2, 0, 2, 4});
    TileRect(s.DC, bmp->Canvas()->Handle(), {0, 0, 8, 8}, {0, 3, 4, 1});
    EXPECT_EQ(s.At(0, 0), 0u);
    EXPECT_EQ(s.At(7, 7), 0u);
}

TEST(V2DrelvoGraphicsTest, ArrowsAndChevrons)
{
    auto mask = [](const TTestSurface& s) {
        std::string out;
        for (Integer y = 0; y < s.Height; ++y) {
            for (Integer x = 0; x < s.Width; ++x)
                out += s.At(x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    };
    // Direction 0 points right and 3 points down. The surface is wider than the 5 x 5 rectangle,
    // so drawing past its right edge would show.
    struct {
        Integer Direction;
        const char* Mask;
    } arrows[] = {
        {0, "#......\n###....\n####...\n###....\n#......\n"},
        {3, "#####..\n.###...\n.###...\n..#....\n.......\n"},
    };
    for (const auto& c : arrows) {
        TTestSurface s(7, 5);
        DrawArrow(s.DC, {0, 0, 5, 5}, clRed, c.Direction);
        EXPECT_EQ(mask(s), c.Mask) << c.Direction;
    }
    TTestSurface drop(7, 4);
    DrawDropDownArrow(drop.DC, {0, 0, 7, 4}, clRed);
    EXPECT_EQ(mask(drop), "#######\n.#####.\n..###..\n...#...\n");
    TTestSurface sort(9, 14);
    DrawSortArrow(sort.DC, 0, 0, clRed, true);
    // Each mask line is 9 characters and a line break, so row r starts at 10 x r: 40 is row 4 and
    // 130 is row 13, the last one.
    EXPECT_EQ(mask(sort).substr(0, 20), "....#....\n...###...\n");
    EXPECT_EQ(mask(sort).substr(40, 10), "#########\n") << "the triangle's base";
    EXPECT_EQ(mask(sort).substr(130, 10), "...###...\n") << "the stem's end";
    TTestSurface chevron(4, 5);
    DrawChevron(chevron.DC, {0, 0, 4, 5}, true, clRed);
    // With true the chevron points left.
    EXPECT_EQ(mask(chevron), "....\n.##.\n##..\n.##.\n....\n");
}

TEST(V2DrelvoGraphicsTest, OneLineTextIsPlacedAndCutWithAnEllipsis)
{
    TTestSurface s(200, 20);
    s.Fill(0xFFFFFFFF);
    TOwned<TFont> font(New<TFont>());
    SelectObject(s.DC, font->Handle());
    SetTextColor(s.DC, RGB(0, 0, 0));
    SetBkMode(s.DC, TRANSPARENT);
    const UnicodeString text = u"Wide text cut short";
    TSize full, dots;
    MeasureText(s.DC, text, full);
    MeasureText(s.DC, u"...", dots);
    // Half the full width, so the text cannot fit and has to be cut.
    const Integer right = full.cx / 2;
    WideDrawText(s.DC, text, {0, 0, right, 20}, DT_RIGHT | DT_END_ELLIPSIS);

    // Any pixel that is not pure white counts as ink, x2 itself excluded. Alpha is left out of the
    // comparison because drawing text changes it.
    auto inkIn = [&](Integer x1, Integer x2) {
        for (Integer y = 0; y < 20; ++y)
            for (Integer x = x1; x < x2; ++x)
                if ((s.At(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 3)) << "the text starts at the left edge, not right-aligned out of sight";
    EXPECT_FALSE(inkIn(right, 200)) << "everything stays inside the rectangle";
    EXPECT_TRUE(inkIn(right - dots.cx, right)) << "the dots end the drawn part";
    // The surface was filled with alpha 255, so a black pixel with alpha 0 can only come from the
    // text. The break leaves just the column; the outer loop ends once such a pixel is found.
    bool alphaZero = false;
    for (Integer x = 0; x < right && !alphaZero; ++x)
        for (Integer y = 0; y < 20; ++y)
            if ((s.At(x, y) & 0xFFFFFF) == 0) {
                alphaZero = (s.At(x, y) >> 24) == 0;
                break;
            }
    EXPECT_TRUE(alphaZero) << "GDI text writes alpha 0 on a 32-bit surface";

    s.Fill(0xFFFFFFFF);
    WideDrawText(s.DC, text, {0, 0, 200, 20}, DT_CENTER);
    // Centred text starts at half of the free width. One pixel to the left is allowed for, and ink
    // must follow within the first four columns.
    EXPECT_FALSE(inkIn(0, (200 - full.cx) / 2 - 1));
    EXPECT_TRUE(inkIn((200 - full.cx) / 2, (200 - full.cx) / 2 + 4));
    s.Fill(0xFFFFFFFF);
    // The first rectangle has no width and the second no height.
    WideDrawText(s.DC, text, {0, 0, 0, 20}, 0);
    WideDrawText(s.DC, text, {10, 10, 200, 10}, 0);
    EXPECT_FALSE(inkIn(0, 200)) << "an empty rectangle draws nothing";
}

} // namespace
} // namespace v2
