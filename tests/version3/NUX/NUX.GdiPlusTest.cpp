/*
 * Checks the GDI+ wrapper by painting small 32-bit bitmaps, passing them through images or drawing
 * calls, and reading the pixels back. Paint fills a bitmap from a function of x and y, while At
 * and AllPixels read the scan lines again, so expected values are exact 0xAARRGGBB numbers.
 * Platform colours hold red in the low byte instead, which is why TColor(0xFF) shows up as
 * 0xFFFF0000. Targets start as all zeros, so an untouched pixel can be told from a drawn one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.GdiPlus.h"

namespace v3 {
namespace {

// A 32-bit bitmap whose pixel (x, y) is given by a function.
template <class F>
void Paint(TBitmap& ABitmap, Integer AWidth, Integer AHeight, F APixel)
{
    // The format is set ahead of the size so that each row holds 32-bit pixels by the time it is
    // written. Rows are fetched one by one through ScanLine, which avoids assuming that they lie
    // top to bottom in memory.
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < AWidth; ++x)
            static_cast<uint32_t*>(ABitmap.ScanLine(y))[x] = APixel(x, y);
}

uint32_t At(TBitmap& ABitmap, Integer x, Integer y)
{
    // There is no range check, so x and y must lie inside the bitmap, which must be 32-bit.
    return static_cast<const uint32_t*>(ABitmap.ScanLine(y))[x];
}

std::vector<uint32_t> AllPixels(TBitmap& ABitmap)
{
    // Pixels come out row by row, so (x, y) is at index y * Width + x.
    std::vector<uint32_t> all;
    for (Integer y = 0; y < ABitmap.Height(); ++y)
        for (Integer x = 0; x < ABitmap.Width(); ++x)
            all.push_back(At(ABitmap, x, y));
    return all;
}

TEST(V3NUXGdiPlusTest, StartupIsCounted)
{
    // Something else in the process may already hold a reference, so the test compares with the
    // state it found instead of expecting "stopped". Its two startups and two shutdowns balance.
    const bool before = GdiplusStarted();
    GdiplusStartupRef();
    GdiplusStartupRef();
    GdiplusShutdownRef();
    EXPECT_TRUE(GdiplusStarted());
    GdiplusShutdownRef();
    EXPECT_EQ(GdiplusStarted(), before);
}

TEST(V3NUXGdiPlusTest, ColoursConvertBetweenPlatformAndARGB)
{
    // A system colour goes through its current RGB.
    const COLORREF window = ColorToRGB(clWindow);
    // Red and blue trade places while green stays: a COLORREF of 0x00332211 would give 0xFF112233.
    // The shift right binds tighter than the mask that follows it.
    const ARGB windowArgb = 0xFF000000u | (window & 0xFF) << 16 | (window & 0xFF00) | (window >> 16 & 0xFF);
    struct TCase {
        TColor Color;
        Byte Alpha;
        ARGB Argb;
    };
    // clNone yields 0 even with alpha 255, so "no colour" wins over the requested opacity.
    for (const TCase& c : {TCase{TColor(0x00332211), 0x80, 0x80112233u}, {TColor(0x0000FF), 255, 0xFFFF0000u},
                           {clNone, 255, 0u}, {clWindow, 255, windowArgb}})
        EXPECT_EQ(MakeGpColor(c.Color, c.Alpha), c.Argb) << std::hex << c.Color;
    struct TBack {
        ARGB Argb;
        TColor Color;
    };
    // The way back drops alpha: 0x80112233 gives 0x00332211. A blue of 1 with alpha 0 still counts
    // as a colour and becomes 0x010000.
    for (const TBack& c : {TBack{0x80112233u, TColor(0x00332211)}, {0x80FF0000u, TColor(0x0000FF)}, {0u, clNone},
                           {0x00000001u, TColor(0x010000)}}) // only ARGB 0 is no colour
        EXPECT_EQ(RGBToColorOrNone(c.Argb), c.Color) << std::hex << c.Argb;
    EXPECT_EQ(GetAlphaValue(0x80112233), 0x80);
    EXPECT_EQ(GpColorFromARGB(0x80112233), 0x80112233u);
    EXPECT_EQ(GpColorFromARGB(0), 0u);
}

TEST(V3NUXGdiPlusTest, BitmapKeepsItsPixelsAndLeavesZerosTransparent)
{
    TBitmap source;
    // The three pixels are all zero, half transparent with a colour, and a colour with alpha 0,
    // which are the cases where the two modes differ.
    Paint(source, 3, 1, [](Integer x, Integer) { return x == 0 ? 0u : x == 1 ? 0x80402010u : 0x00102030u; });
    for (bool opaque : {false, true}) {
        TNUXGdiplusImage image(&source, opaque);
        ASSERT_FALSE(image.GetEmpty());
        // Starts at a value no case expects, so a first call that writes nothing cannot pass for a
        // transparent pixel.
        ARGB pixel = 1;
        GdipBitmapGetPixel(static_cast<GpBitmap*>(image.Handle()), 0, 0, &pixel);
        EXPECT_EQ(pixel, opaque ? 0xFF000000u : 0u) << opaque; // all zero: left transparent
        GdipBitmapGetPixel(static_cast<GpBitmap*>(image.Handle()), 1, 0, &pixel);
        EXPECT_EQ(pixel, opaque ? 0xFF402010u : 0x80402010u);
        GdipBitmapGetPixel(static_cast<GpBitmap*>(image.Handle()), 2, 0, &pixel);
        EXPECT_EQ(pixel, opaque ? 0xFF102030u : 0u) << opaque; // alpha 0 keeps no colour
    }
}

TEST(V3NUXGdiPlusTest, SavesAndLoadsThroughStreamsAndFiles)
{
    TBitmap source;
    // Green follows the column and blue the row, so the twelve pixels all differ.
    Paint(source, 4, 3, [](Integer x, Integer y) { return 0xFF000000u | uint32_t(x * 40) << 8 | uint32_t(y * 60); });
    TNUXGdiplusImage image(&source, false);
    TMemoryStream png;
    ASSERT_TRUE(image.SaveToStream(&png, gifPNG));
    // Loading begins at the current position, and saving has moved that past the picture, so the
    // stream must be rewound first.
    png.SetPosition(0);
    TNUXGdiplusImage loaded;
    ASSERT_TRUE(loaded.LoadFromStream(&png));
    EXPECT_EQ(loaded.GetWidth(), 4);
    EXPECT_EQ(loaded.GetClientRect(), (TRect{0, 0, 4, 3}));
    Integer format = -1;
    ASSERT_TRUE(loaded.GetFormat(format));
    EXPECT_EQ(format, gifPNG);

    // A stream read from past its start lacks bytes for its size.
    png.SetPosition(1);
    EXPECT_EQ(ErrorOf<EReadError>([&] { loaded.LoadFromStream(&png); }), u"Stream read error");

    TTestFolder folder;
    const UnicodeString file = folder.Path("picture.png");
    ASSERT_TRUE(image.SaveToFile(file, gifPNG));
    EXPECT_EQ(TNUXGdiplusImage(file).GetHeight(), 3);
    // A file that cannot be loaded leaves an empty image instead of throwing from the constructor,
    // so callers check GetEmpty.
    EXPECT_TRUE(TNUXGdiplusImage(folder.Path("missing.png")).GetEmpty());
    EXPECT_FALSE(image.SaveToFile(folder.Path("no/such/folder.png"), gifPNG));

    TMemoryStream garbage;
    garbage.WriteBuffer("not a picture", 13);
    garbage.SetPosition(0);
    // Bytes that are no picture make the load return false, whereas a stream that runs short
    // throws, as above. The image is empty afterwards.
    EXPECT_FALSE(loaded.LoadFromStream(&garbage));
    EXPECT_TRUE(loaded.GetEmpty());
}

TEST(V3NUXGdiPlusTest, ResizedImageIsAMemoryBitmap)
{
    TBitmap source;
    Paint(source, 4, 4, [](Integer, Integer) { return 0xFF204080u; });
    TNUXGdiplusImage image(&source, false);
    // Both sides are set as asked, without keeping the proportions: 4 x 4 becomes 8 x 2.
    image.Resize(8, 2);
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(image.GetHeight(), 2);
    Integer format = -1;
    ASSERT_TRUE(image.GetFormat(format));
    // The resized picture was not decoded from any file format, and it reports itself as BMP.
    EXPECT_EQ(format, gifBMP);
    std::unique_ptr<TNUXGdiplusImage> clone(image.Clone());
    EXPECT_EQ(clone->GetWidth(), 8);
}

TEST(V3NUXGdiPlusTest, FillsNothingForNoneOrZeroAlpha)
{
    TBitmap target;
    Paint(target, 4, 4, [](Integer, Integer) { return 0u; });
    // Two separate reasons to draw nothing: a real colour with alpha 0, then clNone with full
    // alpha.
    GpFillRect(target.Canvas()->Handle(), {0, 0, 4, 4}, TColor(0xFF), 0);
    GpFillRect(target.Canvas()->Handle(), {0, 0, 4, 4}, clNone, 255);
    EXPECT_EQ(AllPixels(target), std::vector<uint32_t>(16, 0));
    GpFillRect(target.Canvas()->Handle(), {1, 1, 3, 3}, TColor(0xFF), 255);
    EXPECT_EQ(At(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(target, 0, 0), 0u);
}

TEST(V3NUXGdiPlusTest, FillRegionClipsAndLeavesTheRegion)
{
    TBitmap target;
    Paint(target, 6, 2, [](Integer, Integer) { return 0u; });
    HDC dc = target.Canvas()->Handle();
    // Logical coordinates one to the right of the device's.
    SetWindowOrgEx(dc, 1, 0, nullptr);
    HRGN region = CreateRectRgn(2, 0, 3, 2);
    HRGN second = CreateRectRgn(5, 0, 6, 2);
    CombineRgn(region, region, second, RGN_OR);
    GpFillRegion(dc, region, TColor(0xFF), 255);
    EXPECT_EQ(At(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(target, 4, 0), 0xFFFF0000u);
    EXPECT_EQ(At(target, 2, 0), 0u); // inside the box, outside the region
    // A shift to device coordinates must not show in the caller's region: its box still runs from
    // 2 to 6. The caller also keeps ownership and deletes both regions.
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(ToRect(box), (TRect{2, 0, 6, 2})) << "the caller's region stays where it was";
    DeleteObject(second);
    DeleteObject(region);
}

TEST(V3NUXGdiPlusTest, FramesTheRectangleInsideItsEdges)
{
    TBitmap target;
    Paint(target, 5, 5, [](Integer, Integer) { return 0u; });
    // Right and bottom are exclusive, so the frame covers 1 to 3: (3, 3) is its last corner, (2,
    // 2) the hollow inside and (4, 4) already outside.
    GpFrameRect(target.Canvas()->Handle(), {1, 1, 4, 4}, TColor(0xFF), 255);
    EXPECT_EQ(At(target, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(target, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(At(target, 2, 2), 0u);
    EXPECT_EQ(At(target, 4, 4), 0u);
}

// A 10 x 10 picture drawn into a square of ATarget pixels, through
// GpDrawImage (ASourceSide 0) or straight from a source square of that side.
std::vector<uint32_t> DrawTen(Integer ATarget, Integer ASourceSide)
{
    TBitmap source;
    // Its last column and row stand out.
    Paint(source, 10, 10, [](Integer x, Integer y) { return x == 9 || y == 9 ? 0xFFFF0000u : 0xFF0000FFu; });
    TNUXGdiplusImage image(&source, false);
    TBitmap target;
    Paint(target, ATarget, ATarget, [](Integer, Integer) { return 0u; });
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(target.Canvas()->Handle(), &graphics);
    // Nearest neighbour copies source colours without blending, so two drawings can be compared
    // pixel for pixel.
    GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor);
    if (ASourceSide == 0)
        GpDrawImage(graphics, image.Handle(), {0, 0, ATarget, ATarget}, {0, 0, 10, 10}, false, 255);
    else
        GdipDrawImageRectRectI(graphics, image.Handle(), 0, 0, ATarget, ATarget, 0, 0, ASourceSide, ASourceSide,
                               UnitPixel, nullptr);
    // The graphics object goes before the pixels are read, so that its drawing is complete.
    GdipDeleteGraphics(graphics);
    return AllPixels(target);
}

TEST(V3NUXGdiPlusTest, EnlargingTakesTheSourceOnePixelSmaller)
{
    // Going from 10 to 20, GpDrawImage must match a draw from a 9 x 9 source, although it is given
    // the full 10 x 10. The next check proves the two sources tell apart, thanks to the red last
    // row and column. Shrinking to 5 uses all ten.
    EXPECT_EQ(DrawTen(20, 0), DrawTen(20, 9));
    EXPECT_NE(DrawTen(20, 0), DrawTen(20, 10));
    EXPECT_EQ(DrawTen(5, 0), DrawTen(5, 10));
}

TEST(V3NUXGdiPlusTest, TilesWithAndWithoutAlpha)
{
    TBitmap source;
    Paint(source, 2, 1, [](Integer x, Integer) { return x == 0 ? 0xFF0000FFu : 0xFF00FF00u; });
    TNUXGdiplusImage image(&source, false);
    for (Byte alpha : {Byte(255), Byte(128)}) {
        TBitmap target;
        Paint(target, 5, 1, [](Integer, Integer) { return 0u; });
        // Five columns hold two whole tiles of two and half of a third, so the row ends in blue.
        image.Draw(target.Canvas()->Handle(), {0, 0, 5, 1}, alpha, true);
        // At alpha 128 the target holds premultiplied values: 255 * 128 / 255 = 128, so both the
        // alpha and the colour byte are 0x80.
        const uint32_t blue = alpha == 255 ? 0xFF0000FFu : 0x80000080u, green = alpha == 255 ? 0xFF00FF00u : 0x80008000u;
        EXPECT_EQ(AllPixels(target), (std::vector<uint32_t>{blue, green, blue, green, blue})) << int(alpha);
    }
}

TEST(V3NUXGdiPlusTest, RendersToBitmapsOfTheAskedSize)
{
    TBitmap source;
    Paint(source, 20, 10, [](Integer, Integer) { return 0xFF336699u; });
    TNUXGdiplusImage image(&source, false);
    // The 20 x 10 picture fits 8 x 8 at the smaller scale, 8 / 20 = 0.4, which gives 8 x 4;
    // without proportions it fills the square.
    for (auto [proportional, width, height] : {std::tuple{false, 8, 8}, std::tuple{true, 8, 4}}) {
        HBITMAP rendered = image.RenderToHBitmap(8, 8, proportional);
        ASSERT_NE(rendered, HBITMAP(0));
        DIBSECTION section{};
        GetObject(rendered, sizeof(section), &section);
        EXPECT_EQ(section.dsBm.bmWidth, width);
        EXPECT_EQ(section.dsBm.bmHeight, height);
        // The returned bitmap belongs to the caller, who has to delete it.
        DeleteObject(rendered);
    }
    HBITMAP pixels = image.GetHBitmap();
    ASSERT_NE(pixels, HBITMAP(0));
    DIBSECTION section{};
    GetObject(pixels, sizeof(section), &section);
    EXPECT_EQ(section.dsBm.bmWidth, 20);
    // The picture has a single colour, so the first pixel in memory serves whichever row is stored
    // first.
    EXPECT_EQ(*static_cast<const uint32_t*>(section.dsBm.bmBits), 0xFF336699u);
    DeleteObject(pixels);
    EXPECT_EQ(TNUXGdiplusImage().RenderToHBitmap(8, 8, false), HBITMAP(0));
}

TEST(V3NUXGdiPlusTest, FindsEncodersIgnoringCase)
{
    EXPECT_NE(GpGetEncoderClsid(u"IMAGE/PNG"), CLSID{});
    // An unknown type is reported by a zeroed CLSID, so callers must compare before using the
    // result.
    EXPECT_EQ(GpGetEncoderClsid(u"image/none"), CLSID{});
}

} // namespace
} // namespace v3
