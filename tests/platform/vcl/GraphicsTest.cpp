// The class library's colours, fonts, canvases and bitmaps.
#include <gtest/gtest.h>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace {

uint32_t* Pixels(TBitmap& bmp)
{
    DIBSECTION ds;
    GetObject(bmp.Handle(), sizeof ds, &ds);
    return static_cast<uint32_t*>(ds.dsBm.bmBits);
}

} // namespace

TEST(Graphics, ColoursAndTheirNames)
{
    EXPECT_EQ(ColorToRGB(clRed), COLORREF(0x0000FF));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindowText), COLORREF(0));
    EXPECT_EQ(ColorToRGB(clNone), COLORREF(clNone));
    TColor c = 0;
    EXPECT_TRUE(IdentToColor(u"CLBTNFACE", c));
    EXPECT_EQ(c, clBtnFace);
    EXPECT_FALSE(IdentToColor(u"Red", c));
    UnicodeString name;
    EXPECT_TRUE(ColorToIdent(clDefault, name));
    EXPECT_EQ(name, u"clDefault");
    EXPECT_FALSE(ColorToIdent(0x123456, name));
}

TEST(Graphics, FontsMakeTheirHandleFromTheProperties)
{
    TFont font;
    int changes = 0;
    struct TCounter : TObject {
        int* Count;
        void Changed(TObject*) { ++*Count; }
    } counter;
    counter.Count = &changes;
    font.OnChange = TNotifyEvent(&counter, &TCounter::Changed);
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Size(), 8);
    HFONT first = font.Handle();
    EXPECT_EQ(font.Handle(), first);
    font.SetStyle({fsBold, fsItalic});
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(changes, 2);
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

TEST(Graphics, CanvasSelectsFontAndBrush)
{
    TCanvas canvas;
    EXPECT_THROW(canvas.Handle(), EInvalidOperation);
    HDC dc = CreateCompatibleDC(0);
    canvas.SetHandle(dc);
    canvas.Font()->SetColor(clRed);
    canvas.Brush()->SetStyle(bsClear);
    EXPECT_EQ(canvas.Handle(), dc);
    EXPECT_EQ(GetTextColor(dc), COLORREF(0x0000FF));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas.Font()->Handle());
    canvas.Brush()->SetColor(clBlue); // a colour makes the brush solid again
    canvas.Handle();
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), COLORREF(0xFF0000));
    EXPECT_GT(canvas.TextWidth(u"Wide"), canvas.TextWidth(u"i"));
    canvas.SetHandle(0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    DeleteDC(dc);
}

TEST(Graphics, BitmapsKeepTheirPixelsAcrossChanges)
{
    TBitmap bmp(3, 2);
    EXPECT_EQ(bmp.PixelFormat(), pfDevice);
    Pixels(bmp)[0] = 0x80102030;
    Pixels(bmp)[5] = 0x11223344;
    bmp.SetSize(2, 3);
    EXPECT_EQ(Pixels(bmp)[0], 0x80102030u);
    EXPECT_EQ(Pixels(bmp)[4], 0u); // new pixels are 0
    bmp.SetPixelFormat(pf24bit);
    bmp.SetPixelFormat(pf32bit);
    EXPECT_EQ(Pixels(bmp)[0], 0x00102030u); // 24 bits carry no alpha
    bmp.SetSize(-1, 5);
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Handle(), 0u);

    // The canvas follows the bitmap's handle.
    TBitmap drawn(2, 2);
    HDC dc = drawn.Canvas()->Handle();
    drawn.SetSize(4, 4);
    EXPECT_EQ(drawn.Canvas()->Handle(), dc);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), drawn.Handle());
}

TEST(Graphics, AlphaFormatConvertsPixels)
{
    TBitmap bmp(2, 1);
    Pixels(bmp)[0] = 0x80FF8000;
    Pixels(bmp)[1] = 0x00FFFFFF;
    bmp.SetAlphaFormat(afDefined);
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u);
    bmp.SetAlphaFormat(afPremultiplied);
    EXPECT_EQ(Pixels(bmp)[0], 0x80804000u);
    EXPECT_EQ(Pixels(bmp)[1], 0u);
    bmp.SetAlphaFormat(afIgnored);
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u);

    // Drawn with its alpha: premultiplied first when straight.
    TBitmap target(2, 1);
    Pixels(target)[0] = 0xFF0000FF;
    bmp.SetAlphaFormat(afDefined);
    target.Canvas()->Draw(0, 0, &bmp);
    EXPECT_EQ(Pixels(target)[0], 0xFF80407F);
    EXPECT_EQ(Pixels(bmp)[0], 0x80FF8000u); // the bitmap itself is untouched
}

TEST(Graphics, BitmapsLoadBmpFiles)
{
    TImageData img;
    img.SetSize(2, 1);
    img.Pixels = {0xFF112233, 0xFF445566};
    img.BitCount = 24;
    TMemoryStream stream;
    EncodeImage(img, u"image/bmp", &stream);
    stream.SetPosition(0);
    TBitmap bmp;
    bmp.LoadFromStream(&stream);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(GetPixel(bmp.Canvas()->Handle(), 1, 0), COLORREF(0x665544));

    TMemoryStream bad;
    bad.Write("BMxxxxxxxxxxxxxxxxxxxx", 22);
    bad.SetPosition(0);
    EXPECT_THROW(bmp.LoadFromStream(&bad), EInvalidGraphic);
    TMemoryStream notBmp;
    notBmp.Write("PNGxxxxxxxxxxxxxxxxxx", 20);
    notBmp.SetPosition(0);
    try {
        bmp.LoadFromStream(&notBmp);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), u"Bitmap image is not valid");
    }
    EXPECT_EQ(bmp.Width(), 2); // a failed load keeps the picture
}
