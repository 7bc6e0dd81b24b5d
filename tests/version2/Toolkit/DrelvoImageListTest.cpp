/*
 * Checks how a strip bitmap is cut into icons and drawn, and how an image control shows a bitmap
 * or an icon of a list. The list tests draw with DrawIcon on a surface in memory and read single
 * pixels back. The control tests need MakeHost first, then Pump, and compare the control's
 * top-left corner on the screen as a map of letters. MakeStrip feeds both groups: the blue value
 * of a pixel tells which icon it came from.
 */
#include <gtest/gtest.h>

#include "DrelvoToolkitTestSupport.h"
#include "tests/support/TestOwned.h"
#include "tests/support/TestSurface.h"
#include "version2/Toolkit/DrelvoImageList.h"

namespace v2 {
namespace {

constexpr Cardinal Grey = 0x00808080;
constexpr Cardinal Magenta = 0xFFFF00FF;

// Icon i of the strip is 0xFF0000(40 (i + 1)) with a magenta top row; in a
// 32-bit strip its second row is half transparent white.
TBitmap* MakeStrip(Integer icons, Integer size, TPixelFormat format)
{
    // One row after the other across the whole strip, so pixel (x, y) sits at y * icons * size +
    // x.
    TMyPixels pixels(size_t(icons * size * size));
    for (Integer y = 0; y < size; ++y)
        for (Integer x = 0; x < icons * size; ++x) {
            // Icon 0 gets 40 and icon 5 gets 240. Six icons is the limit: a seventh would need
            // 280, which wraps to 24 in a Byte.
            const Byte blue = Byte(40 * (x / size + 1));
            TMyPixel& p = pixels[size_t(y * icons * size + x)];
            p = y == 0 ? TMyPixel{255, 0, 255, 255} : TMyPixel{blue, 0, 0, 255};
            if (y == 1 && format == pf32bit)
                p = TMyPixel{255, 255, 255, 128};
        }
    // The caller owns the returned strip; the tests hold it in a TOwned.
    auto* strip = New<TMyCustomBitmap>(icons * size, format, size);
    strip->SetPixels(pixels, true);
    return strip;
}

// Draws icon index of the list on a grey surface at (2, 2).
void DrawIcon(TCustomImageList* list, const TTestSurface& s, Integer index, bool enabled = true)
{
    // Filled again on each call, so a pixel that still reads Grey was not painted by this very
    // draw.
    s.Fill(Grey);
    TOwned<TCanvas> canvas(New<TCanvas>());
    // The canvas borrows the surface's DC and gives it up again below, before the canvas itself is
    // destroyed at the end of the function.
    canvas->SetHandle(s.DC);
    list->Draw(canvas.get(), 2, 2, index, enabled);
    canvas->SetHandle(0);
}

// Drops the top byte, so that a check on a drawn pixel does not depend on what drawing leaves
// there.
Cardinal Rgb(Cardinal pixel) { return pixel & 0xFFFFFF; }

} // namespace

TEST(V2DrelvoImageListTest, StripsGiveSquareIconsOfTheirHeight)
{
    TOwned<TDrelvoImageList> list(New<TDrelvoImageList>(nullptr));
    // The count is width divided by height, rounded down: 100 / 16 gives 6 with 4 columns left
    // over, and 10 / 16 gives none.
    struct TCase {
        Integer Width, Height, Icons;
    } const cases[] = {{96, 16, 6}, {100, 16, 6}, {24, 24, 1}, {10, 16, 0}};
    for (const TCase& c : cases) {
        TOwned<TBitmap> strip(New<TBitmap>());
        strip->SetPixelFormat(pf24bit);
        strip->SetSize(c.Width, c.Height);
        list->SetIconList(strip.get());
        EXPECT_EQ(list->IconCount(), c.Icons) << c.Width;
        EXPECT_EQ(list->Count(), c.Icons) << c.Width;
        EXPECT_EQ(list->Width(), c.Height);
        EXPECT_EQ(list->Height(), c.Height);
    }
    // An empty strip keeps the size and holds no icon.
    TOwned<TBitmap> empty(New<TBitmap>());
    list->SetIconList(empty.get());
    EXPECT_EQ(list->Count(), 0);
    // 16 is the height of the last strip in the loop above, so this value depends on the order of
    // the cases.
    EXPECT_EQ(list->Width(), 16);
}

TEST(V2DrelvoImageListTest, TwentyFourBitStripsAreMaskedByMagenta)
{
    TOwned<TDrelvoImageList> list(New<TDrelvoImageList>(nullptr));
    TOwned<TBitmap> strip(MakeStrip(6, 16, pf24bit));
    list->SetIconList(strip.get());
    TTestSurface s(20, 20);

    // Drawn at (2, 2), the 16 pixel icon covers 2 to 17 both ways. Row 2 is its magenta row, and
    // row 3 is the first with its blue, 40 x (5 + 1) = 240.
    DrawIcon(list.get(), s, 5);
    EXPECT_EQ(s.At(3, 2), Grey) << "magenta is transparent";
    EXPECT_EQ(Rgb(s.At(3, 3)), 240u) << "the sixth icon";
    EXPECT_EQ(Rgb(s.At(17, 17)), 240u);
    EXPECT_EQ(s.At(18, 18), Grey) << "nothing beyond the icon";
    EXPECT_EQ(s.At(1, 3), Grey);

    // The valid indexes are 0 to 5; these two lie just past either end and must draw nothing.
    for (Integer index : {6, -1}) {
        DrawIcon(list.get(), s, index);
        EXPECT_EQ(s.At(5, 5), Grey) << index << " is no icon";
    }

    // Disabled: grey (0.11 of the blue), still masked.
    DrawIcon(list.get(), s, 5, false);
    // 0.11 x 240 = 26.4, cut to 26, which is 0x1A in all three channels.
    EXPECT_EQ(Rgb(s.At(3, 3)), 0x1A1A1Au);
    EXPECT_EQ(Rgb(s.At(3, 2)), Grey);
}

TEST(V2DrelvoImageListTest, ThirtyTwoBitStripsKeepTheirAlpha)
{
    TOwned<TDrelvoImageList> list(New<TDrelvoImageList>(nullptr));
    TOwned<TBitmap> strip(MakeStrip(3, 8, pf32bit));
    list->SetIconList(strip.get());
    EXPECT_EQ(list->Count(), 3);
    TTestSurface s(12, 12);
    // The icon's rows 0, 1 and 2 land on surface rows 2, 3 and 4: magenta, half transparent white,
    // then plain blue of 40.
    DrawIcon(list.get(), s, 0);
    EXPECT_EQ(Rgb(s.At(2, 2)), Grey) << "the key colour leaves the background";
    // (128 (255 - 128) + 255 128) >> 8 = 191
    EXPECT_EQ(Rgb(s.At(4, 3)), 0xBFBFBFu) << "half transparent white over grey";
    EXPECT_EQ(Rgb(s.At(4, 4)), 40u);
    DrawIcon(list.get(), s, 0, false);
    // 0.11 x 40 = 4.4, cut to 4.
    EXPECT_EQ(Rgb(s.At(4, 4)), 0x040404u) << "grey when disabled";
}

namespace {

class V2DrelvoImageTest : public TDrelvoToolkitTest {
protected:
    // One letter per pixel of the image's top-left corner on the screen.
    static std::string Corner(Integer size)
    {
        // The tests put the image at (10, 10) of the host, which is (110, 110) on the screen. Each
        // row of the map ends in a newline, so it takes size + 1 characters.
        return ScreenMap(RECT{110, 110, 110 + size, 110 + size},
                         {{RGB(0x80, 0x80, 0x80), 'b'}, {RGB(255, 255, 255), 'w'}, {RGB(0, 0, 240), 'r'},
                          {RGB(0x1A, 0x1A, 0x1A), 'g'}, {RGB(0, 0, 40), '1'}, {RGB(0, 0, 80), '2'}});
    }
};

} // namespace

TEST_F(V2DrelvoImageTest, BordersClipTheBitmapAndDisabledImagesAreGrey)
{
    MakeHost();
    auto* image = New<TDrelvoImage>(Host);
    image->SetParent(Host);
    image->SetBounds(10, 10, 8, 8);
    image->SetColor(clWhite);
    image->SetBorders(TMyBorders{mLeft, mTop});
    // Larger than the 8 x 8 control, so the bitmap has to be clipped as well as moved in.
    TOwned<TMyCustomBitmap> blue(New<TMyCustomBitmap>(16, pf32bit, 16));
    blue->SetPixels(TMyPixels(16 * 16, TMyPixel{240, 0, 0, 255}), true);
    image->SetBitmap(blue.get());
    Pump();
    // The bitmap starts 2 pixels in from the bordered sides and never covers
    // the border lines; the sides without a border are filled to the edge.
    EXPECT_EQ(Corner(4), "bbbb\n"
                         "bwww\n"
                         "bwrr\n"
                         "bwrr\n");
    // Disabled, a bitmap with or without alpha is grey.
    image->SetEnabled(false);
    // The pixels are written again after each change of format, so both passes start from the same
    // solid blue, whose grey is 0x1A, letter g.
    for (TPixelFormat format : {pf32bit, pf24bit}) {
        blue->SetPixelFormat(format);
        blue->SetPixels(TMyPixels(16 * 16, TMyPixel{240, 0, 0, 255}), true);
        image->SetBitmap(blue.get());
        Pump();
        EXPECT_EQ(Corner(4), "bbbb\n"
                             "bwww\n"
                             "bwgg\n"
                             "bwgg\n")
            << (format == pf32bit ? "32" : "24") << " bits";
    }
}

// The list belongs to the host, but the test frees it early to see that the image lets go of it
// and falls back to its plain fill.
TEST_F(V2DrelvoImageTest, WithoutBitmapTheImageListsIconShows)
{
    MakeHost();
    auto* list = New<TDrelvoImageList>(Host);
    TOwned<TBitmap> strip(MakeStrip(2, 4, pf24bit));
    list->SetIconList(strip.get());
    auto* image = New<TDrelvoImage>(Host);
    image->SetParent(Host);
    image->SetBounds(10, 10, 4, 4);
    image->SetColor(clWhite);
    image->SetBordersSize(0);
    image->SetImageList(list);
    image->SetImageIndex(1);
    Pump();
    EXPECT_EQ(Corner(4), "wwww\n"
                         "2222\n"
                         "2222\n"
                         "2222\n")
        << "the second icon, its magenta row transparent";
    image->SetImageIndex(0);
    Pump();
    // A row is 4 letters and a newline, so position 5 starts the second row, the first one below
    // the magenta.
    EXPECT_EQ(Corner(4).substr(5, 4), "1111");

    // Freeing the list leaves the image without one.
    Free(list);
    EXPECT_EQ(image->ImageList(), nullptr);
    image->Invalidate();
    Pump();
    EXPECT_EQ(Corner(4), "wwww\nwwww\nwwww\nwwww\n");
}

} // namespace v2
