/*
 * Draws into small in-memory 32-bit layers and reads the pixels back, so the drawing routines are
 * checked without a window. The fixture starts the units and prepares one font; its static helpers
 * seed a layer with a known pixel, read single pixels or all of them, or turn the layer into a
 * text picture. Shapes are compared with literal pictures or computed colours, while most of the
 * text tests draw the same thing a second way on a twin layer and compare the two, so no glyph
 * shapes are written down here. Regions, colour conversions and the layer classes' own pixel
 * operations are checked by value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {
namespace {

// Gives each test started units and a fresh font, plus helpers that treat a layer's bits as one
// Cardinal per pixel, top row first and without padding between rows.
class V3NUXGraphicsTest : public ::testing::Test {
protected:
    // The units have to run before the font is used for drawing. A negative height asks for the
    // character height in pixels without the internal leading, so -12 is a 12 pixel font.
    void SetUp() override
    {
        StartUnits({&NUXGdiPlusUnit, &NUXGraphicsUnit});
        Font.SetName(u"DejaVu Sans");
        Font.SetHeight(-12);
    }

    // Pixel (x, y) of a layer as 0xAARRGGBB.
    static Cardinal At(const TNUXAlphaLayer& L, Integer x, Integer y)
    {
        // Rows follow each other directly: pixel (2, 1) of a layer 7 wide is element 1 * 7 + 2 =
        // 9. Nothing checks the range, so x and y must lie inside the layer.
        return reinterpret_cast<const Cardinal*>(L.Bits())[y * L.Width() + x];
    }
    static void Fill(TNUXAlphaLayer& L, Cardinal pixel)
    {
        // Sets alpha as well as colour, so the seed value decides what a blend or an untouched
        // pixel shows later.
        std::fill_n(reinterpret_cast<Cardinal*>(L.Bits()), L.PixelCount(), pixel);
    }
    // One character per pixel: '#' where the colour (alpha aside) differs
    // from the background.
    static std::string Mask(const TNUXAlphaLayer& L, Cardinal background = 0)
    {
        // Every row ends with a newline, which makes the row stride Width + 1 characters. Tests
        // that search the mask by position have to count with that stride.
        std::string s;
        for (Integer y = 0; y < L.Height(); ++y) {
            for (Integer x = 0; x < L.Width(); ++x)
                s += CompareRGB(At(L, x, y), background) ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    // Copies the pixels out, so the result stays valid when the layer is drawn on, resized or
    // freed. Comparing two such vectors compares alpha too, unlike Mask.
    static std::vector<Cardinal> Pixels(const TNUXAlphaLayer& L)
    {
        const auto* p = reinterpret_cast<const Cardinal*>(L.Bits());
        return {p, p + L.PixelCount()};
    }
    // Filled white, with the test font and black text.
    void PrepareText(TNUXAlphaLayer& layer)
    {
        // White has to be laid down first because the transparent background mode paints glyph
        // pixels only. The DC merely selects the font's handle, so a later change to Font needs
        // another SelectObject.
        Fill(layer, 0xFFFFFFFF);
        SelectObject(layer.Handle(), Font.Handle());
        SetTextColor(layer.Handle(), 0);
        SetBkMode(layer.Handle(), TRANSPARENT);
    }

    TFont Font;
};

// With one colour missing the gradient becomes a solid fill of the other, and with both missing it
// draws nothing. The second half checks the steps between two real colours.
TEST_F(V3NUXGraphicsTest, GradientsWithNoneColours)
{
    // A TColor keeps red in the low byte and a layer pixel keeps it in the third, so red is
    // 0x0000FF here and 0xFF0000 in the expected pixels.
    constexpr TColor red = 0x0000FF, blue = 0xFF0000;
    struct TCase {
        bool Horizontal;
        TColor First, Second;
        Cardinal Expected; // every pixel; 0x01 = untouched
    };
    for (const TCase& c : {TCase{false, clNone, red, 0xFF0000}, TCase{false, red, clNone, 0xFF0000},
                           TCase{false, red, red, 0xFF0000}, TCase{false, clNone, clNone, 0x01},
                           TCase{true, clNone, blue, 0x0000FF}, TCase{true, blue, clNone, 0x0000FF},
                           TCase{true, clNone, clNone, 0x01}}) {
        TNUXAlphaLayer layer(4, 4);
        // The seed is neither black nor one of the fill colours, so a pixel left alone can be told
        // from one painted black.
        Fill(layer, 0x01);
        (c.Horizontal ? FillRectGradientHorz : FillRectGradient)(layer.Handle(), TRect{0, 0, 4, 4}, c.First, c.Second);
        for (Cardinal p : Pixels(layer))
            ASSERT_EQ(p, c.Expected) << c.Horizontal << " " << std::hex << c.First << " " << c.Second;
    }

    // Black to white over four rows: 255 / 4 per row, truncated.
    TNUXAlphaLayer layer(2, 4);
    // The step is 63.75: row 1 gives 63 (0x3F), row 2 gives 127.5, cut to 127 (0x7F), and row 3
    // gives 191.25, cut to 191 (0xBF). The last row therefore stops one step short of the second
    // colour.
    FillRectGradient(layer.Handle(), TRect{0, 0, 2, 4}, clBlack, clWhite);
    EXPECT_EQ(At(layer, 1, 0), 0x000000u);
    EXPECT_EQ(At(layer, 1, 1), 0x3F3F3Fu);
    EXPECT_EQ(At(layer, 1, 2), 0x7F7F7Fu);
    EXPECT_EQ(At(layer, 1, 3), 0xBFBFBFu);
    // Two columns halve the way to red 254, so column 1 holds 127 = 0x7F. Reading the bottom row
    // shows that the colour changes along x and not along y.
    FillRectGradientHorz(layer.Handle(), TRect{0, 0, 2, 4}, clBlack, 0x0000FE);
    EXPECT_EQ(At(layer, 0, 3), 0x000000u);
    EXPECT_EQ(At(layer, 1, 3), 0x7F0000u);
}

// Each arrow is four pixels deep and seven wide at its base, centred in a 9 by 9 box. The pictures
// are indexed by the kind argument, so their order must stay right, left, up, down.
TEST_F(V3NUXGraphicsTest, ArrowsPointTheirWay)
{
    const char* expected[] = {
        // right
        ".........\n"
        "..#......\n"
        "..##.....\n"
        "..###....\n"
        "..####...\n"
        "..###....\n"
        "..##.....\n"
        "..#......\n"
        ".........\n",
        // left
        ".........\n"
        "......#..\n"
        ".....##..\n"
        "....###..\n"
        "...####..\n"
        "....###..\n"
        ".....##..\n"
        "......#..\n"
        ".........\n",
        // up
        ".........\n"
        ".........\n"
        ".........\n"
        "....#....\n"
        "...###...\n"
        "..#####..\n"
        ".#######.\n"
        ".........\n"
        ".........\n",
        // down
        ".........\n"
        ".........\n"
        ".#######.\n"
        "..#####..\n"
        "...###...\n"
        "....#....\n"
        ".........\n"
        ".........\n"
        ".........\n",
    };
    for (Integer kind = 0; kind < 4; ++kind) {
        TNUXAlphaLayer layer(9, 9);
        // The mask compares with colour 0, so the layer has to be cleared before the arrow is
        // drawn.
        layer.Reset();
        DrawArrow(layer.Handle(), TRect{0, 0, 9, 9}, clRed, kind);
        EXPECT_EQ(Mask(layer), expected[kind]) << "kind " << kind;
    }
    TNUXAlphaLayer layer(9, 9), blank(9, 9);
    layer.Reset();
    blank.Reset();
    // Both calls have to leave the layer as it was. The comparison with a second cleared layer
    // covers alpha, which Mask would ignore.
    DrawArrow(layer.Handle(), TRect{0, 0, 9, 9}, clNone, 0);
    DrawDropDownArrow(layer.Handle(), TRect{}, clRed);
    EXPECT_EQ(Pixels(layer), Pixels(blank)) << "no colour, no room: nothing";
}

TEST_F(V3NUXGraphicsTest, FramesBordersAndDots)
{
    TNUXAlphaLayer layer(7, 7);
    layer.Reset();
    // The frame grows inwards: two pixels on each side of a 7 pixel square leave a 3 by 3 hole.
    FrameRectWithColor(layer.Handle(), TRect{0, 0, 7, 7}, clRed, 2);
    EXPECT_EQ(Mask(layer), "#######\n"
                           "#######\n"
                           "##...##\n"
                           "##...##\n"
                           "##...##\n"
                           "#######\n"
                           "#######\n");
    layer.Reset();
    // Only left and top are named, so red takes column 0 and row 0 over their full length. Blue
    // then takes column 1 and row 1 from (1, 1) on, and (2, 2) stays clear.
    FillRectBordersDouble(layer.Handle(), TRect{0, 0, 7, 7}, clRed, clBlue, TNUXBorders{mLeft, mTop});
    EXPECT_EQ(At(layer, 0, 6), 0xFF0000u);
    EXPECT_EQ(At(layer, 6, 0), 0xFF0000u);
    EXPECT_EQ(At(layer, 1, 1), 0x0000FFu) << "the inner border starts inside the outer one";
    EXPECT_EQ(At(layer, 1, 6), 0x0000FFu) << "and runs to the sides not named";
    EXPECT_EQ(At(layer, 2, 2), 0u);

    layer.Reset();
    // Dots come every third pixel, counted from the line's own start: the vertical line from 0
    // sets rows 0, 3 and 6, the horizontal one from 2 sets columns 2 and 5.
    DrawDottedLineV(layer.Handle(), 0, 0, 7, clRed);
    DrawDottedLineH(layer.Handle(), 2, 6, 6, clRed);
    EXPECT_EQ(Mask(layer), "#......\n"
                           ".......\n"
                           ".......\n"
                           "#......\n"
                           ".......\n"
                           ".......\n"
                           "#.#..#.\n");
}

// The arrow is centred in its rectangle, four rows narrowing from seven pixels to one. Its tip at
// (5, 5) is read whole, because Mask would not show a wrong alpha.
TEST_F(V3NUXGraphicsTest, DropDownArrowIsOpaque)
{
    TNUXAlphaLayer layer(11, 7);
    layer.Reset();
    DrawDropDownArrow(layer.Handle(), TRect{0, 0, 11, 7}, clBlue);
    EXPECT_EQ(Mask(layer), "...........\n"
                           "...........\n"
                           "..#######..\n"
                           "...#####...\n"
                           "....###....\n"
                           ".....#.....\n"
                           "...........\n");
    EXPECT_EQ(At(layer, 5, 5), 0xFF0000FFu) << "drawn with alpha 255";
}

// Cells are counted from the rectangle's corner, not from the layer's. A pixel is grey when (x -
// 1) / 2 + (y - 1) / 2 is even: (3, 3) gives 1 + 1 and is grey, (6, 4) gives 2 + 1 and is white.
TEST_F(V3NUXGraphicsTest, CheckerboardStartsAtTheRectangle)
{
    TNUXAlphaLayer layer(7, 5);
    layer.Reset();
    DrawCheckerboard(layer.Handle(), TRect{1, 1, 7, 5}, 2);
    // This pixel lies outside the rectangle and has to keep its cleared value.
    EXPECT_EQ(At(layer, 0, 0) & 0xFFFFFF, 0u);
    struct TCase {
        Integer X, Y;
        Cardinal Colour;
    };
    for (const TCase& c : {TCase{1, 1, 0xBFBFBF}, TCase{2, 2, 0xBFBFBF}, TCase{3, 1, 0xFFFFFF}, TCase{1, 3, 0xFFFFFF},
                           TCase{3, 3, 0xBFBFBF}, TCase{5, 1, 0xBFBFBF}, TCase{6, 4, 0xFFFFFF}})
        EXPECT_EQ(At(layer, c.X, c.Y) & 0xFFFFFF, c.Colour) << c.X << "," << c.Y;
}

TEST_F(V3NUXGraphicsTest, TileBltClipsTheLastTile)
{
    TNUXAlphaLayer source(10, 1), target(30, 1);
    // The values run from 1 to 10, so each source column is recognisable and none looks like the
    // cleared target.
    for (Integer x = 0; x < 10; ++x)
        reinterpret_cast<Cardinal*>(source.Bits())[x] = Cardinal(x + 1);
    target.Reset();
    // A width of 25 takes two whole tiles and half of a third: x = 24 shows source column 4, value
    // 5, and x = 25 stays untouched.
    TileBlt(target.Handle(), source.Handle(), TRect{0, 0, 25, 1}, TRect{0, 0, 10, 1});
    for (Integer x = 0; x < 25; ++x)
        EXPECT_EQ(At(target, x, 0), Cardinal(x % 10 + 1)) << x;
    EXPECT_EQ(At(target, 25, 0), 0u) << "clipped at R's edge";
}

// The region holds the pixels that are not magenta. The picture has rows with gaps, a row with a
// single pixel and a row that adds nothing.
TEST_F(V3NUXGraphicsTest, RegionFromMagentaMask)
{
    const char* picture = "mm..m\n"
                          ".mmmm\n"
                          "mmmmm\n"
                          "m.m.m\n";
    TBitmap bitmap(5, 4);
    bitmap.SetPixelFormat(pf32bit);
    // A picture row is five characters and a newline, hence the stride of 6. Magenta reads the
    // same in either byte order, so the mask colour needs no conversion.
    for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 5; ++x)
            SetPixel(bitmap.Canvas()->Handle(), x, y, picture[y * 6 + x] == 'm' ? 0xFF00FF : 0x00FF00);
    HRGN region = CreateRegionFromBitmap(&bitmap);
    ASSERT_NE(region, HRGN(0));
    for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 5; ++x)
            EXPECT_EQ(PtInRegion(region, x, y) != 0, picture[y * 6 + x] == '.') << x << "," << y;
    // The handle belongs to the caller, who deletes it.
    DeleteObject(region);

    FillRectWithColor(bitmap.Canvas()->Handle(), TRect{0, 0, 5, 4}, TColor(0xFF00FF));
    EXPECT_EQ(CreateRegionFromBitmap(&bitmap), HRGN(0)) << "all magenta";
}

// The size is a 32 byte header and 16 bytes for each rectangle, 80 for three. Handing the same
// data to the platform and asking it for its size shows that both sides agree.
TEST_F(V3NUXGraphicsTest, RegionDataHandsThePlatformItsRealSize)
{
    TNUXRegionData data(3);
    EXPECT_EQ(data.DataSize(), 32u + 16 * 3);
    // The rectangles are in rows from top to bottom and each row spans other columns, so the
    // platform has no neighbours to merge and keeps all three.
    data.Rects()[0] = {0, 0, 4, 1};
    data.Rects()[1] = {1, 1, 3, 2};
    data.Rects()[2] = {0, 2, 2, 3};
    HRGN region = data.CreateHandle({0, 0, 4, 3});
    ASSERT_NE(region, HRGN(0));
    // The platform gives the same rectangles back in a buffer of that size.
    EXPECT_EQ(GetRegionData(region, 0, nullptr), data.DataSize());
    // Right edges are exclusive: the second rectangle covers x 1 and 2 in row 1, so 3 is already
    // outside.
    EXPECT_TRUE(PtInRegion(region, 2, 1));
    EXPECT_FALSE(PtInRegion(region, 3, 1));
    DeleteObject(region);

    // No rectangles is a valid state: the header alone still makes a region, and it is empty
    // although the bounds passed in are not.
    data.SetRectsCount(0);
    EXPECT_EQ(data.DataSize(), 32u);
    region = data.CreateHandle({0, 0, 4, 3});
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    DeleteObject(region);

    // Cutting away the right half shrinks the bounds to x 0 to 5. Reset then leaves an empty
    // region that can still be asked for its bounds.
    TNUXRegion owner(TRect{0, 0, 10, 10});
    owner.Combine(TRect{5, 0, 10, 10}, rcmDiff);
    EXPECT_EQ(owner.GetBoundsRect(), (TRect{0, 0, 5, 10}));
    owner.Reset();
    EXPECT_TRUE(owner.GetIsEmpty());
    EXPECT_EQ(owner.GetBoundsRect(), TRect{});
}

// Text is read as red, green, blue while a TColor holds blue, green, red, so the byte pairs swap
// places in both directions.
TEST_F(V3NUXGraphicsTest, ColoursAsText)
{
    EXPECT_EQ(StringToColorEx(u"None"), clNone);
    EXPECT_EQ(StringToColorEx(u"Red"), clRed);
    EXPECT_EQ(StringToColorEx(u"clBlue"), clBlue);
    // The text becomes 0F0A, read in pairs as red 0F and green 0A with blue left at 0. It is not
    // the web shorthand that doubles each digit.
    EXPECT_EQ(StringToColorEx(u"F0A"), TColor(0x000A0F)) << "an odd count gets a 0 in front";
    EXPECT_EQ(StringToColorEx(u"#12ab34"), TColor(0x34AB12));
    EXPECT_EQ(StringToColorEx(u"12AB34FF"), TColor(0x34AB12)) << "only the first six digits";
    // Text that is neither a name nor hex digits gives clNone and raises nothing.
    EXPECT_EQ(StringToColorEx(u"zz"), clNone);
    EXPECT_EQ(ColorToStringEx(TColor(0x00C08040)), u"4080C0");
    EXPECT_EQ(ColorToStringEx(clNone), u"None");
    // clDefault and clNone both give way to the fallback, but 0 is black, a real colour, and has
    // to survive.
    EXPECT_EQ(ColorOrDefault(clDefault, clRed), clRed);
    EXPECT_EQ(ColorOrDefault(clNone, clRed), clRed);
    EXPECT_EQ(ColorOrDefault(0, clRed), 0);
    // The alpha is supplied by the caller and goes into the top byte; converting back drops it.
    EXPECT_EQ(ColorToQuad(TColor(0x00C08040), 0x7F), 0x7F4080C0u);
    EXPECT_EQ(QuadToColor(0x7F4080C0u), TColor(0x00C08040));
}

TEST_F(V3NUXGraphicsTest, HSLRoundTripsAndRecolours)
{
    // Grey and white have no saturation and so no meaningful hue, which makes them the edge cases
    // of the round trip. The result has to be exact to the last bit, so rounding on the way back
    // matters.
    for (Cardinal rgb : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x808080u, 0x3366CCu, 0xFFFFFFu}) {
        Single h, s, l;
        TNUXColorHelper::RGBtoHSL(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), h, s, l);
        Byte r, g, b;
        TNUXColorHelper::HSLtoRGB(h, s, l, r, g, b);
        EXPECT_EQ(RGB(r, g, b), rgb) << std::hex << rgb;
    }
    TColor colour = clRed;
    // The colour is changed in place and each call starts from the previous result. Hue 0 with
    // full saturation leaves pure red as it is.
    ApplyColorSchemaToColor(colour, 0, 100);
    EXPECT_EQ(colour, clRed);
    ApplyColorSchemaToColor(colour, 85, 100); // a third of the circle: green
    EXPECT_EQ(colour, TColor(0x00FF00));
    // The colour is pure green by now, with a lightness of one half, so removing its saturation
    // gives the middle grey 0x80.
    ApplyColorSchemaToColor(colour, 0, 0);
    EXPECT_EQ(colour, TColor(0x808080)) << "no saturation leaves the lightness";
}

// The steps build on each other: every block works on the four pixels the previous one left, so
// changing one seed value shifts the expectations below it.
TEST_F(V3NUXGraphicsTest, LayerPixels)
{
    TNUXAlphaLayer layer(2, 2);
    EXPECT_FALSE(layer.GetEmpty());
    Fill(layer, 0x80FF00FF);
    layer.Resize(2, 2);
    EXPECT_EQ(At(layer, 1, 1), 0x80FF00FFu) << "the same size keeps the pixels";

    // Red 32, green 64 and blue 96 give 9.6 + 37.76 + 10.56 = 57.92. The expected 0x3A is 58, so
    // the sum is rounded and not cut.
    reinterpret_cast<Cardinal*>(layer.Bits())[1] = 0x40204060;
    layer.MakeDisabled();
    EXPECT_EQ(At(layer, 0, 0), 0x80FF00FFu) << "magenta stays";
    EXPECT_EQ(At(layer, 1, 0), 0x403A3A3Au) << "0.3 R + 0.59 G + 0.11 B, alpha kept";

    // These are the two ends of the range: alpha 0 has to wipe the colour and alpha 255 has to
    // keep it. Pixel 0 lies between, where 255 * 128 / 255 gives 0x80.
    reinterpret_cast<Cardinal*>(layer.Bits())[2] = 0x00FFFFFF;
    reinterpret_cast<Cardinal*>(layer.Bits())[3] = 0xFF123456;
    layer.Premultiply();
    EXPECT_EQ(At(layer, 0, 0), 0x80800080u);
    EXPECT_EQ(At(layer, 0, 1), 0u);
    EXPECT_EQ(At(layer, 1, 1), 0xFF123456u);
    // The table gives the same product whichever index is the alpha.
    EXPECT_EQ(PremultiplyTable()[128][255], 128);
    EXPECT_EQ(PremultiplyTable()[255][128], 128);

    // One alpha byte per pixel in row order, as Premultiply left them.
    std::vector<Byte> mask = layer.ExtractAlphaMask();
    EXPECT_EQ(mask, (std::vector<Byte>{0x80, 0x40, 0, 0xFF}));
    mask = {1, 2, 3, 4};
    // Applying the mask uses it up: the caller's vector comes back empty, so a mask needed again
    // has to be copied first.
    layer.ApplyAlphaMask(mask);
    EXPECT_TRUE(mask.empty());
    EXPECT_EQ(At(layer, 1, 1) >> 24, 4u);

    // The match ignores alpha: blue with alpha 0x12 still counts as clBlue and becomes 0. A pixel
    // of another colour becomes opaque even if its alpha was 0.
    Fill(layer, 0x120000FF);
    reinterpret_cast<Cardinal*>(layer.Bits())[0] = 0x00123456;
    layer.MakeTransparent(clBlue);
    EXPECT_EQ(At(layer, 1, 0), 0u);
    EXPECT_EQ(At(layer, 0, 0), 0xFF123456u);

    // A size of zero gives up the bitmap and its DC, so a caller has to test GetEmpty before
    // drawing.
    layer.Resize(0, 0);
    EXPECT_TRUE(layer.GetEmpty());
    EXPECT_EQ(layer.Handle(), HDC(0));
}

// CheckNeedUpdate fits the layer to the rectangle's size and says whether the caller has to draw.
// A true answer comes with a cleared layer, so the caller redraws everything and then sets IsDirty
// to false itself.
TEST_F(V3NUXGraphicsTest, CacheLayerReportsWhenToRedraw)
{
    TNUXCacheLayer cache(0, 0);
    EXPECT_TRUE(cache.CheckNeedUpdate(TRect{0, 0, 3, 2}));
    EXPECT_EQ(cache.Width(), 3);
    Fill(cache, 0xFF010203);
    // Only the size counts: this rectangle lies elsewhere but is 3 by 2 as well, so the answer
    // comes from the flag that nobody has reset.
    EXPECT_TRUE(cache.CheckNeedUpdate(TRect{5, 5, 8, 7})) << "still dirty";
    EXPECT_EQ(At(cache, 0, 0), 0u) << "and cleared";
    cache.IsDirty = false;
    Fill(cache, 0xFF010203);
    EXPECT_FALSE(cache.CheckNeedUpdate(TRect{0, 0, 3, 2}));
    EXPECT_EQ(At(cache, 2, 1), 0xFF010203u);
    cache.Drop();
    EXPECT_TRUE(cache.GetEmpty());
}

// The source colour is added as it is and the target is scaled by 255 - 128 = 127. Blue 255
// becomes 127 (0x7F), red stays 0x40, and alpha adds up to 128 + 127 = 255. Multiplying the source
// by its alpha again would halve the red.
TEST_F(V3NUXGraphicsTest, LayerBlendsPremultiplied)
{
    TNUXAlphaLayer layer(1, 1), target(2, 1);
    reinterpret_cast<Cardinal*>(layer.Bits())[0] = 0x80400000; // half-covered, premultiplied
    Fill(target, 0xFF0000FF);
    layer.DrawTo(target.Handle(), {1, 0});
    EXPECT_EQ(At(target, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(target, 1, 0), 0xFF40007Fu);
}

TEST_F(V3NUXGraphicsTest, EllipsisNarrowerThanItsDotsDrawsTheDotsAlone)
{
    TNUXAlphaLayer cut(60, 20), dots(60, 20);
    PrepareText(cut);
    PrepareText(dots);
    SIZE e;
    // The rectangle is made exactly as wide as the dots in this font, so no character of the text
    // fits beside them.
    GetTextExtentPoint32W(dots.Handle(), u"...", 3, &e);
    const TRect r{0, 0, e.cx, 20};
    WideTextOut(cut.Handle(), u"Wide words", r, taLeftJustify, taAlignTop, true);
    WideTextOut(dots.Handle(), u"...", r);
    EXPECT_EQ(Pixels(cut), Pixels(dots));
    // Two blank layers would be equal too, so this makes sure something was drawn.
    EXPECT_NE(Mask(cut, 0xFFFFFF).find('#'), std::string::npos);

    UnicodeString text = u"Wide words";
    TSize size;
    TPoint origin;
    // The text is passed in and comes back as what is to be drawn, here the dots alone. The origin
    // is worked out from the size of that shortened text, so it ends at the right and bottom
    // edges.
    EXPECT_EQ(WideTextLayout(cut.Handle(), r, true, taRightJustify, taAlignBottom, text, size, origin), 0);
    EXPECT_EQ(text, u"...");
    EXPECT_EQ(origin, (TPoint{r.Right - size.cx, r.Bottom - size.cy}));
}

// With prefixes on, the ampersand marks an underlined letter, which needs the platform's DrawText.
// DT_NOPREFIX makes the ampersand an ordinary character, and WideTextOut has to give the same
// pixels.
TEST_F(V3NUXGraphicsTest, WideDrawTextTakesDrawTextForPrefixes)
{
    const TRect r{0, 0, 80, 20};
    struct TCase {
        UINT Format;
        bool ThroughDrawText;
    };
    for (const TCase& c : {TCase{DT_LEFT, true}, TCase{DT_NOPREFIX, false}}) {
        TNUXAlphaLayer wide(80, 20), direct(80, 20);
        PrepareText(wide);
        PrepareText(direct);
        WideDrawText(wide.Handle(), u"a&b", r, c.Format);
        if (c.ThroughDrawText) {
            RECT rr = ToRECT(r);
            // DT_SINGLELINE has to be added here because WideDrawText draws on one line although
            // the caller's format does not ask for it.
            DrawTextW(direct.Handle(), u"a&b", 3, &rr, c.Format | DT_SINGLELINE);
        } else {
            WideTextOut(direct.Handle(), u"a&b", r);
        }
        EXPECT_EQ(Pixels(wide), Pixels(direct)) << std::hex << c.Format;
    }
}

TEST_F(V3NUXGraphicsTest, HighlightedRunIsRepainted)
{
    TNUXAlphaLayer layer(80, 20);
    PrepareText(layer);
    // The run is given as start and end, not start and length: 2 to 4 covers "cd" alone, and the
    // pixel just after "cd" has to be white again.
    WideTextOutHighlighted(layer.Handle(), u"abcdef", TRect{0, 0, 80, 20}, taLeftJustify, taAlignTop, false, 2, 4,
                           clNavy, clWhite);
    // Measuring the text before the run and the run itself gives the background's left and right
    // edges for whichever font is loaded. Rows 0 and 19 show that it fills the rectangle's whole
    // height.
    SIZE before, run;
    GetTextExtentPoint32W(layer.Handle(), u"ab", 2, &before);
    GetTextExtentPoint32W(layer.Handle(), u"cd", 2, &run);
    EXPECT_EQ(At(layer, before.cx, 0) & 0xFFFFFF, 0x000080u) << "the run's background";
    EXPECT_EQ(At(layer, before.cx + run.cx - 1, 19) & 0xFFFFFF, 0x000080u);
    EXPECT_EQ(At(layer, before.cx - 1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(At(layer, before.cx + run.cx, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(V3NUXGraphicsTest, VerticalTextRunsUpR)
{
    // The text drawn across a layer on its side, turned back.
    TNUXAlphaLayer vertical(20, 70), across(70, 20), expected(20, 70);
    PrepareText(vertical);
    PrepareText(across);
    WideTextOutVertical(vertical.Handle(), u"Vertical", TRect{0, 0, 20, 70}, taLeftJustify, taVerticalCenter, false);
    WideTextOut(across.Handle(), u"Vertical", TRect{0, 0, 70, 20}, taLeftJustify, taVerticalCenter, false);
    // The across layer is 70 by 20 and turns into 20 by 70, the size of the vertical one, so the
    // two can be compared pixel by pixel.
    RotatePixels(across.Bits(), 70, 20, br90, false, expected.Bits());
    EXPECT_EQ(Pixels(vertical), Pixels(expected));
    // It reads bottom to top: the start is low, the top free.
    const std::string mask = Mask(vertical, 0xFFFFFF);
    // A mask row is 21 characters, 20 pixels and a newline. The first ten rows must be free of
    // ink, and there must be some from row 50 on.
    EXPECT_EQ(mask.substr(0, 21 * 10).find('#'), std::string::npos);
    EXPECT_NE(mask.find('#', 21 * 50), std::string::npos);
}

TEST_F(V3NUXGraphicsTest, ItalicExtentIsTwoPixelsWider)
{
    TNUXAlphaLayer layer(4, 4);
    PrepareText(layer);
    // Changing the style gives the font another handle while the DC still holds the upright one,
    // so it has to be selected again before measuring.
    Font.SetStyle(TFontStyles{fsItalic});
    SelectObject(layer.Handle(), Font.Handle());
    // This is the platform's own width for the italic font, not the width of the upright one; the
    // two pixels are added to it.
    SIZE plain;
    GetTextExtentPoint32W(layer.Handle(), u"Slant", 5, &plain);
    TSize size;
    WideTextExtent(layer.Handle(), u"Slant", size);
    EXPECT_EQ(size.cx, plain.cx + 2);
    TSize measured;
    // No DC is passed in, so the routine has to find one to measure with, and it must arrive at
    // the same size.
    MeasureTextWithFont(&Font, u"Slant", measured);
    EXPECT_EQ(measured, size);
    EXPECT_GT(FontTextHeight(&Font), 10);
    EXPECT_FALSE(ScreenCanvas()->HandleAllocated()) << "the screen DC is given back";
}

} // namespace
} // namespace v3
