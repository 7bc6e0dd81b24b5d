/*
 * Checks the image class that loads, saves, converts and draws pictures through GDI+. Most tests
 * build a small bitmap that is half red and half transparent, wrap it in an image and read the
 * result back from a stream, a bitmap handle or a test surface. The bitmap stays with the test,
 * which frees it at the end, and the handles that the image returns are deleted by the test as
 * well.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFolder.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSurface.h"
#include "version2/Toolkit/DrelvoGDIPlus.h"

namespace v2 {
namespace {

using namespace std::literals;

// A 32-bit bitmap: the left half opaque red, the right half transparent.
TBitmap* HalfTransparent(Integer w, Integer h)
{
    // The caller frees the bitmap. Halving is by whole numbers: with w = 4 columns 0 and 1 are
    // red, and columns 2 and 3 are all zero, alpha included.
    auto* bmp = New<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            static_cast<Cardinal*>(bmp->ScanLine(y))[x] = x < w / 2 ? 0xFFFF0000u : 0;
    return bmp;
}

Cardinal PixelOf(HBITMAP bmp, Integer x, Integer y)
{
    // Works for a DIB section only, since only there does GetObject fill in bmBits. The index
    // takes 32-bit pixels, whose rows need no padding, and counts rows in memory order.
    DIBSECTION ds{};
    GetObject(bmp, sizeof(ds), &ds);
    return static_cast<const Cardinal*>(ds.dsBm.bmBits)[y * ds.dsBm.bmWidth + x];
}

// A failed load does not throw: the image is empty, and each conversion or save reports that with
// a null handle or false.
TEST(V2DrelvoGDIPlusTest, AMissingFileGivesAnEmptyImage)
{
    TDrelvoGDIPlusImage image(UnicodeString(u"/nonexistent/picture.png"));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.ToSizedBitmap(10, 10, true), HBITMAP(0));
    EXPECT_EQ(image.ToBitmapHandle(), HBITMAP(0));
    TMemoryStream out;
    EXPECT_FALSE(image.SaveToStream(&out, gfPNG));
    EXPECT_EQ(LoadImageAsBitmap(u"/nonexistent/picture.png", 5, 5, false), HBITMAP(0));
}

TEST(V2DrelvoGDIPlusTest, SaveFormatsWriteTheirFilesAndTIFFHasNoEncoder)
{
    TBitmap* bmp = HalfTransparent(8, 4);
    TDrelvoGDIPlusImage image(bmp, false);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.GetClientRect(), (TRect{0, 0, 8, 4}));
    struct {
        Integer Format;
        std::string Magic;
    } cases[] = {{gfBMP, "BM"}, {gfPNG, "\x89PNG"}, {gfJPEG, "\xFF\xD8"}, {gfGIF, "GIF8"}};
    for (const auto& c : cases) {
        TMemoryStream out;
        ASSERT_TRUE(image.SaveToStream(&out, c.Format)) << c.Format;
        EXPECT_EQ(StreamText(out).substr(0, c.Magic.size()), c.Magic) << c.Format;
        // Rewound, so that reading begins at the first byte of the picture just written.
        out.SetPosition(0);
        TDrelvoGDIPlusImage read(&out);
        EXPECT_EQ(read.GetClientRect(), (TRect{0, 0, 8, 4})) << c.Format;
    }
    TMemoryStream tiff;
    EXPECT_FALSE(image.SaveToStream(&tiff, gfTIFF));
    // A refused format must leave the stream untouched, not half written.
    EXPECT_EQ(tiff.Size(), 0);
    EXPECT_EQ(DrelvoGDIPlusEncoder(gfTIFF), CLSID{});
    EXPECT_EQ(DrelvoGDIPlusEncoder(9), CLSID{});

    // The s suffix keeps the embedded zero bytes; as a plain literal the string would end after
    // "II*". The eight bytes are just the header of a little-endian TIFF.
    const std::string tiffBytes = "II*\0\x08\0\0\0"s;
    TBytesStream in(TBytes(tiffBytes.begin(), tiffBytes.end()));
    EXPECT_TRUE(TDrelvoGDIPlusImage(&in).IsEmpty()) << "no TIFF codec";

    TTestFolder folder;
    const UnicodeString file = folder.Path("saved.png");
    ASSERT_TRUE(image.SaveToFile(file, gfPNG));
    // Fitting 8 x 4 into 4 x 4 scales by the smaller factor, 4 / 8, which gives 4 x 2.
    HBITMAP sized = LoadImageAsBitmap(file, 4, 4, true);
    ASSERT_NE(sized, HBITMAP(0));
    BITMAP info{};
    GetObject(sized, sizeof(info), &info);
    EXPECT_EQ((TSize{info.bmWidth, info.bmHeight}), (TSize{4, 2})) << "fitted";
    DeleteObject(sized);
    Free(bmp);
}

TEST(V2DrelvoGDIPlusTest, TransparencyIsKeptUnlessForcedOpaque)
{
    TBitmap* bmp = HalfTransparent(4, 1);
    for (bool opaque : {false, true}) {
        TDrelvoGDIPlusImage image(bmp, opaque);
        HBITMAP handle = image.ToBitmapHandle();
        ASSERT_NE(handle, HBITMAP(0));
        EXPECT_EQ(PixelOf(handle, 0, 0), 0xFFFF0000u);
        // Column 3 lies in the transparent half, so its alpha shows whether the flag was obeyed;
        // the red pixel is the same either way.
        EXPECT_EQ(PixelOf(handle, 3, 0) >> 24, opaque ? 255u : 0u) << opaque;
        DeleteObject(handle);
    }
    Free(bmp);
}

TEST(V2DrelvoGDIPlusTest, OpacityIsClampedAndDrawsThrough)
{
    TBitmap* bmp = HalfTransparent(2, 2);
    TDrelvoGDIPlusImage image(bmp, true);
    // Values outside 0 to 1 are brought to the nearer end: 2 becomes 1 and -1 becomes 0.
    image.Attributes()->SetOpacity(2);
    EXPECT_EQ(image.Attributes()->Opacity(), 1.0f);
    image.Attributes()->SetOpacity(-1);
    EXPECT_EQ(image.Attributes()->Opacity(), 0.0f);
    image.Attributes()->SetOpacity(0.5f);

    TTestSurface s(2, 2);
    s.Fill(0xFF000000);
    image.Draw(s.DC, {0, 0, 2, 2});
    // Half of 255 is 127.5, so either rounding is accepted.
    const Cardinal red = (s.At(0, 0) >> 16) & 0xFF;
    EXPECT_NEAR(int(red), 128, 1) << "half the red over black";

    // Proportional: a 2 x 2 picture in 6 x 2 is centred at 2 x 2.
    image.Attributes()->SetOpacity(1);
    image.Proportional = true;
    TTestSurface wide(6, 2);
    image.Draw(wide.DC, {0, 0, 6, 2});
    // The picture covers columns 2 and 3, because (6 - 2) / 2 = 2. The columns beside it keep the
    // surface's initial 0.
    EXPECT_EQ(wide.At(1, 0), 0u);
    EXPECT_EQ(wide.At(2, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(wide.At(5, 1), 0u);
    Free(bmp);
}

} // namespace
} // namespace v2
