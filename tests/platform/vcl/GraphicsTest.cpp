// The class library's colours, fonts, canvases and bitmaps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/classes/Resources.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEvents.h"

namespace {

// Gives the bitmap's own memory, so writing through it changes the picture. The index is y * width
// + x, which holds for 32-bit pixels because their rows have no padding. Ask again after a change
// of size or format instead of keeping the pointer, as the handle may be another one by then.
uint32_t* Pixels(TBitmap& bmp)
{
    DIBSECTION ds;
    GetObject(bmp.Handle(), sizeof ds, &ds);
    return static_cast<uint32_t*>(ds.dsBm.bmBits);
}

} // namespace

TEST(Graphics, ColoursAndTheirNames)
{
    // A COLORREF has red in its lowest byte, so red is 0x0000FF here, while the bitmap pixels
    // below have it as 0xFF0000.
    EXPECT_EQ(ColorToRGB(clRed), COLORREF(0x0000FF));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindowText), COLORREF(0));
    // clNone is no system colour to look up and comes back unchanged.
    EXPECT_EQ(ColorToRGB(clNone), COLORREF(clNone));
    TColor c = 0;
    // Case does not matter in a name, but the "cl" prefix does: "Red" alone is not found.
    EXPECT_TRUE(IdentToColor(u"CLBTNFACE", c));
    EXPECT_EQ(c, clBtnFace);
    EXPECT_FALSE(IdentToColor(u"Red", c));
    UnicodeString name;
    EXPECT_TRUE(ColorToIdent(clDefault, name));
    EXPECT_EQ(name, u"clDefault");
    // A colour without a name gives false, not a number as text.
    EXPECT_FALSE(ColorToIdent(0x123456, name));
}

TEST(Graphics, FontsMakeTheirHandleFromTheProperties)
{
    TFont font;
    TEventCounter changes;
    font.OnChange = changes.Event();
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Size(), 8);
    // The handle is made once and stays the same while no property changes.
    HFONT first = font.Handle();
    EXPECT_EQ(font.Handle(), first);
    font.SetStyle({fsBold, fsItalic});
    font.SetSize(12);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign means the height
    // of the characters, not of the whole line cell.
    EXPECT_EQ(font.Height(), -16);
    // One change for the style and one for the size; asking for the handle counts as none.
    EXPECT_EQ(changes.Count, 2);
    LOGFONTW lf;
    ASSERT_EQ(GetObject(font.Handle(), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(GetObjectType(first), 0u); // dropped on change

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Height(), -16);
    EXPECT_TRUE(copy.Style().Contains(fsItalic));
}

TEST(Graphics, FontQualityIsCopiedAndReachesTheHandle)
{
    TFont font;
    EXPECT_EQ(font.Quality(), fqDefault);
    TEventCounter changes;
    font.OnChange = changes.Event();
    font.SetQuality(fqClearTypeNatural);
    // Setting the value it already has must not raise OnChange, hence the count of 1 for two
    // calls.
    font.SetQuality(fqClearTypeNatural);
    EXPECT_EQ(changes.Count, 1);
    LOGFONTW lf;
    ASSERT_EQ(GetObject(font.Handle(), sizeof lf, &lf), int(sizeof lf));
    // 6 is the Windows value for natural ClearType, as fonts are created with it.
    EXPECT_EQ(lf.lfQuality, 6);

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Quality(), fqClearTypeNatural);
}

TEST(Graphics, CanvasSelectsFontAndBrush)
{
    TCanvas canvas;
    // A canvas without a device context throws when asked for its handle instead of returning 0.
    EXPECT_THROW(canvas.Handle(), EInvalidOperation);
    HDC dc = CreateCompatibleDC(0);
    canvas.SetHandle(dc);
    canvas.Font()->SetColor(clRed);
    canvas.Brush()->SetStyle(bsClear);
    // The device context is looked at only after Handle() has been called, since that call brings
    // the font and brush settings into it.
    EXPECT_EQ(canvas.Handle(), dc);
    EXPECT_EQ(GetTextColor(dc), COLORREF(0x0000FF));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas.Font()->Handle());
    canvas.Brush()->SetColor(clBlue); // a colour makes the brush solid again
    // Called for its effect alone: it carries the new brush into the device context before the
    // checks.
    canvas.Handle();
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), COLORREF(0xFF0000));
    EXPECT_GT(canvas.TextWidth(u"Wide"), canvas.TextWidth(u"i"));
    // Letting go of the device context puts its stock font back, so the canvas's font is no longer
    // selected when the test deletes the context. The test made the context, so the test deletes
    // it.
    canvas.SetHandle(0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
}

TEST(Graphics, BitmapsKeepTheirPixelsAcrossChanges)
{
    TBitmap bmp(3, 2);
    EXPECT_EQ(bmp.PixelFormat(), pfDevice);
    Pixels(bmp)[0] = 0x80102030;
    // This is the pixel at (2, 1), which the change to a width of 2 cuts off.
    Pixels(bmp)[5] = 0x11223344;
    bmp.SetSize(2, 3);
    EXPECT_EQ(Pixels(bmp)[0], 0x80102030u);
    // Index 4 in a bitmap 2 wide is (0, 2), the start of the row that was added.
    EXPECT_EQ(Pixels(bmp)[4], 0u); // new pixels are 0
    bmp.SetPixelFormat(pf24bit);
    bmp.SetPixelFormat(pf32bit);
    EXPECT_EQ(Pixels(bmp)[0], 0x00102030u); // 24 bits carry no alpha
    // A negative size empties the bitmap and does not throw.
    bmp.SetSize(-1, 5);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Handle(), 0u);

    // The canvas follows the bitmap's handle.
    TBitmap drawn(2, 2);
    HDC dc = drawn.Canvas()->Handle();
    drawn.SetSize(4, 4);
    // The device context outlives the change of size; the new bitmap is selected into the same
    // one.
    EXPECT_EQ(drawn.Canvas()->Handle(), dc);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), drawn.Handle());
}

TEST(Graphics, BitmapsAssignCopiesOfOtherBitmaps)
{
    TBitmap source(3, 2);
    source.SetPixelFormat(pf32bit);
    source.SetAlphaFormat(afDefined);
    Pixels(source)[0] = 0x80102030;
    Pixels(source)[5] = 0x11223344;
    // The copy starts with another size and pixel format, so that what is checked after Assign
    // must have come from the source.
    TBitmap copy(7, 7);
    copy.SetPixelFormat(pf24bit);
    TEventCounter counter;
    copy.OnChange = counter.Event();
    copy.Assign(&source);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Height(), 2);
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(copy.AlphaFormat(), afDefined);
    EXPECT_EQ(Pixels(copy)[0], 0x80102030u);
    EXPECT_EQ(Pixels(copy)[5], 0x11223344u);
    EXPECT_GT(counter.Count, 0);
    Pixels(copy)[0] = 0;
    EXPECT_EQ(Pixels(source)[0], 0x80102030u) << "a copy, not a share";

    // Assigning null is allowed and empties the bitmap, while an object of an unrelated class
    // throws.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    TFont font;
    EXPECT_THROW(copy.Assign(&font), EConvertError);
}

TEST(Graphics, AlphaFormatConvertsPixels)
{
    TBitmap bmp(2, 1);
    Pixels(bmp)[0] = 0x80FF8000;
    Pixels(bmp)[1] = 0x00FFFFFF;
    bmp.SetAlphaFormat(afDefined);
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u);
    bmp.SetAlphaFormat(afPremultiplied);
    // With alpha 0x80 = 128, red becomes 255 * 128 / 255 = 0x80 and green 128 * 128 / 255 = 0x40.
    EXPECT_EQ(Pixels(bmp)[0], 0x80804000u);
    // A pixel with alpha 0 loses its colour when premultiplied, so only the first pixel can be
    // checked on the way back.
    EXPECT_EQ(Pixels(bmp)[1], 0u);
    bmp.SetAlphaFormat(afIgnored);
    // afIgnored turns the pixels back to straight ones: green 0x40 * 255 / 128 rounds to 0x80
    // again.
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u);

    // Drawn with its alpha: premultiplied first when straight.
    TBitmap target(2, 1);
    Pixels(target)[0] = 0xFF0000FF;
    bmp.SetAlphaFormat(afDefined);
    target.Canvas()->Draw(0, 0, &bmp);
    // Each channel is the premultiplied source plus the target times 127 / 255. Blue gives 0 + 127
    // = 0x7F, red and green have nothing below them, and alpha gives 128 + 127 = 0xFF.
    EXPECT_EQ(Pixels(target)[0], 0xFF80407F);
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u); // the bitmap itself is untouched
}

TEST(Graphics, BitmapsLoadBmpFiles)
{
    TImageData img;
    img.SetSize(2, 1);
    img.Pixels = {0xFF112233, 0xFF445566};
    // Makes the encoder write 24 bits per pixel, which is why the loaded bitmap has pf24bit.
    img.BitCount = 24;
    TMemoryStream stream;
    EncodeImage(img, u"image/bmp", &stream);
    // Loading starts at the stream's position, which is at the end after writing.
    stream.SetPosition(0);
    TBitmap bmp;
    bmp.LoadFromStream(&stream);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    // The pixel 0x445566 has red first, and GetPixel returns red in the lowest byte, so the bytes
    // are reversed.
    EXPECT_EQ(GetPixel(bmp.Canvas()->Handle(), 1, 0), COLORREF(0x665544));

    TMemoryStream bad;
    // The right two-letter signature with junk behind it; the second stream below fails on the
    // signature itself.
    bad.Write("BMxxxxxxxxxxxxxxxxxxxx", 22);
    bad.SetPosition(0);
    EXPECT_THROW(bmp.LoadFromStream(&bad), EInvalidGraphic);
    TMemoryStream notBmp;
    notBmp.Write("PNGxxxxxxxxxxxxxxxxxx", 20);
    notBmp.SetPosition(0);
    // Caught by hand, not with EXPECT_THROW, because the message is checked too.
    try {
        bmp.LoadFromStream(&notBmp);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), u"Bitmap image is not valid");
    }
    EXPECT_EQ(bmp.Width(), 2); // a failed load keeps the picture
    EXPECT_THROW(bmp.LoadFromResourceName(HInstance, u"NO_SUCH_BITMAP"), EResNotFound);
    EXPECT_EQ(bmp.Width(), 2);
}

namespace {

// A white 32-bit bitmap to draw on, and its pixels without alpha.
struct TSheet {
    TBitmap Bmp{20, 20};
    TSheet()
    {
        Bmp.Canvas()->Brush()->SetColor(clWhite);
        Bmp.Canvas()->FillRect(TRect{0, 0, 20, 20});
    }
    // The result is 0xRRGGBB, so clRed reads as 0xFF0000. Going through ScanLine makes y count
    // from the top whatever the order of the rows in memory.
    uint32_t At(Integer x, Integer y) const { return static_cast<uint32_t*>(Bmp.ScanLine(y))[x] & 0xFFFFFF; }
    TCanvas* Canvas() { return Bmp.Canvas(); }
};

} // namespace

TEST(Graphics, PensOutlineAndBrushesFill)
{
    TSheet sheet;
    TCanvas* c = sheet.Canvas();
    c->Pen()->SetColor(clRed);
    c->Brush()->SetStyle(bsClear);
    // The right and bottom edges are excluded, so the outline's last column is x = 9.
    c->Rectangle(2, 2, 10, 10);
    EXPECT_EQ(sheet.At(2, 2), 0xFF0000u);
    EXPECT_EQ(sheet.At(9, 5), 0xFF0000u);
    EXPECT_EQ(sheet.At(5, 5), 0xFFFFFFu) << "a clear brush leaves the inside";
    c->Brush()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    // The brush is already black here. The setter must therefore not return early for an equal
    // colour, or the brush would stay clear.
    c->Brush()->SetColor(clBlack);
    EXPECT_EQ(c->Brush()->Style(), bsSolid) << "the colour it had makes a clear brush solid too";
    c->FillRect(TRect{16, 9, 20, 12});
    EXPECT_EQ(sheet.At(17, 10), 0u);

    c->Pen()->SetStyle(psClear);
    c->Brush()->SetColor(clBlue);
    // The rectangle covers 12 to 15 with a pen; with psClear the fill ends at 14.
    c->Rectangle(TRect{12, 12, 16, 16});
    EXPECT_EQ(sheet.At(12, 12), 0x0000FFu);
    EXPECT_EQ(sheet.At(15, 15), 0xFFFFFFu) << "without a pen the fill is a pixel smaller";

    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clLime);
    c->MoveTo(0, 18);
    c->LineTo(10, 18);
    EXPECT_EQ(c->PenPos(), (TPoint{10, 18}));
    EXPECT_EQ(sheet.At(9, 18), 0x00FF00u);
    EXPECT_EQ(sheet.At(10, 18), 0xFFFFFFu) << "the last pixel is left out";

    c->Brush()->SetColor(clBlack);
    // FrameRect draws its edge with the brush, not the pen, and leaves the inside as it was.
    c->FrameRect(TRect{12, 2, 18, 8});
    EXPECT_EQ(sheet.At(12, 2), 0u);
    EXPECT_EQ(sheet.At(14, 4), 0xFFFFFFu);

    // The right angle is at (2, 12) and the long side runs from (8, 12) to (2, 17), so (3, 13) is
    // inside and (7, 16) is beyond that side.
    const TPoint triangle[] = {{2, 12}, {8, 12}, {2, 17}};
    c->Pen()->SetStyle(psClear);
    c->Polygon(triangle);
    EXPECT_EQ(sheet.At(3, 13), 0u);
    EXPECT_EQ(sheet.At(7, 16), 0xFFFFFFu);

    TPen copy;
    // A width of 0 is kept as 1.
    c->Pen()->SetWidth(0);
    EXPECT_EQ(c->Pen()->Width(), 1);
    copy.Assign(c->Pen());
    EXPECT_EQ(copy.Color(), clLime);
    EXPECT_EQ(copy.Style(), psClear);
}

TEST(Graphics, TextRectClipsAndStretchDrawScales)
{
    TSheet sheet;
    TCanvas* c = sheet.Canvas();
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    // The text is far wider than the 6 pixels allowed, so without clipping it would mark pixels
    // further right.
    c->TextRect(TRect{0, 0, 6, 20}, 0, 0, u"WWWWWWWW");
    bool inside = false, outside = false;
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 20; ++x)
            (x < 6 ? inside : outside) |= sheet.At(x, y) != 0xFFFFFF;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside) << "clipped to the rectangle";

    TBitmap two(2, 1);
    SetPixel(two.Canvas()->Handle(), 0, 0, RGB(255, 0, 0));
    SetPixel(two.Canvas()->Handle(), 1, 0, RGB(0, 0, 255));
    // A 2 by 1 bitmap goes into 4 by 2, so each source pixel covers two columns: 10 and 11 are
    // red, 12 and 13 blue, and 14 is outside.
    c->StretchDraw(TRect{10, 10, 14, 12}, &two);
    EXPECT_EQ(sheet.At(11, 11), 0xFF0000u);
    EXPECT_EQ(sheet.At(12, 10), 0x0000FFu);
    EXPECT_EQ(sheet.At(14, 10), 0xFFFFFFu);
}

TEST(Graphics, IconsLoadIcoFilesAndDrawWithAlpha)
{
    std::ifstream in(TestDataFolder() + "/gfx/pattern.ico", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    TMemoryStream stream;
    stream.Write(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    TIcon icon;
    EXPECT_TRUE(icon.Empty());
    icon.LoadFromStream(&stream);
    EXPECT_EQ(icon.Width(), 5);
    EXPECT_EQ(icon.Height(), 3);

    TSheet sheet;
    // Drawn at (1, 1), so pixel (0, 1) of the icon lands on (1, 2) of the sheet.
    sheet.Canvas()->Draw(1, 1, &icon);
    EXPECT_EQ(sheet.At(1, 1), 0xFF0000u) << "the pattern's opaque red";
    EXPECT_EQ(sheet.At(1 + 0, 1 + 1), 0xFFFFFFu) << "its transparent pixel";

    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.Width(), 5);
    // The copy has a handle of its own, so freeing one icon does not take the other's.
    EXPECT_NE(copy.Handle(), icon.Handle());
    // ReleaseHandle gives the handle to the caller, who must delete it; the copy is empty from
    // then on.
    const HICON taken = copy.ReleaseHandle();
    EXPECT_TRUE(copy.Empty());
    DeleteObject(HBITMAP(taken));

    TMemoryStream png;
    TImageData img;
    img.SetSize(1, 1);
    img.Pixels = {0xFF000000};
    // A valid image, so the load below is refused for its format and not for damage.
    EncodeImage(img, u"image/png", &png);
    png.SetPosition(0);
    EXPECT_THROW(icon.LoadFromStream(&png), EInvalidGraphic) << "only icons";
    EXPECT_EQ(icon.Width(), 5) << "a failed load keeps the icon";
}
