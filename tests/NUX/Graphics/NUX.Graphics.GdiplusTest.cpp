// GDI+ wrappers: errors, brushes and pens, canvases, images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "GraphicsTestSupport.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/gfx/Codecs.h"
#include "tests/support/TestEvents.h"

namespace {

// A picture of w x h pixels whose pixel (x, y) is opaque (x * 10, y * 10, 0),
// encoded in the format of the MIME type.
TMemoryStream* EncodedPicture(Integer w, Integer h, const char16_t* mime)
{
    // The caller owns the returned stream, and the tests hold it in a TOwned.
    TImageData img;
    img.SetSize(w, h);
    // x * 10 and y * 10 have to fit a byte, so neither side may exceed 26 pixels; beyond that red
    // wraps round and green spills into red. Pixel (3, 2) becomes 0xFF1E1400, the value that the
    // file test looks for after decoding.
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            img.Row(y)[x] = 0xFF000000u | Cardinal(x * 10) << 16 | Cardinal(y * 10) << 8;
    auto* stream = New<TMemoryStream>();
    EncodeImage(img, mime, stream);
    // Rewound so that a reader that starts at the current position meets the first byte of the
    // picture.
    stream->SetPosition(0);
    return stream;
}

PixelFormat FormatOf(TNUXGdiplusImage* image)
{
    // The status of the call is ignored; f starts at 0, so a call that stores nothing gives a
    // value that equals none of the expected formats.
    PixelFormat f = 0;
    GdipGetImagePixelFormat(image->Handle(), &f);
    return f;
}

// Runs fn and turns its exception into a text that can be compared. When nothing is raised, the
// fallback text equals no expected message, so the comparison fails and shows why. Exceptions that
// do not derive from Exception pass through to the test framework.
template <class F>
UnicodeString MessageOf(F&& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

} // namespace

TEST(NUXGdiplus, FailuresRaiseWithTheirStatus)
{
    EXPECT_NO_THROW(GdipCheck(Ok));
    try {
        GdipCheck(InvalidParameter);
        // Reached only when GdipCheck returns normally, which would be the error here.
        FAIL();
    } catch (const EGdipException& e) {
        EXPECT_EQ(e.Status(), InvalidParameter);
        // The number in the message is the status itself: InvalidParameter is 2 in GDI+.
        EXPECT_EQ(e.Message(), u"Invalid operation in GDI+ (Code: 2)");
    }
}

TEST(NUXGdiplus, BrushesAndPensFollowTheirProperties)
{
    TEventCounter counter;
    TOwned<TNUXGdiplusPen> pen(New<TNUXGdiplusPen>());
    pen->OnChange = counter.Event();
    // The GDI+ pen is made by the first Handle call and not by the constructor. Making it is no
    // change of a property, so the counter stays at 0.
    EXPECT_FALSE(pen->HandleAllocated());
    GpPen* handle = pen->Handle();
    EXPECT_EQ(counter.Count, 0);
    // A negative width is stored as 0. The SetWidth(0) below therefore changes nothing and stays
    // silent, which is why four setter calls give three events.
    pen->SetWidth(-2);
    EXPECT_EQ(pen->Width(), 0.0f);
    pen->SetWidth(0);
    pen->SetStyle(gpsDot);
    pen->SetColor(0xFF112233);
    EXPECT_EQ(counter.Count, 3);
    EXPECT_EQ(pen->Handle(), handle); // updated in place
    pen->FreeHandle();
    EXPECT_FALSE(pen->HandleAllocated());

    TOwned<TNUXGdiplusBrush> brush(New<TNUXGdiplusBrush>());
    EXPECT_EQ(brush->Color(), 0xFF000000u);
    // The colour is set before the handle is asked for, so it must be taken up when the fill is
    // made. It arrives with its alpha and is not premultiplied: 0x80FFFFFF stays 0x80FFFFFF.
    brush->SetColor(0x80FFFFFF);
    ARGB color = 0;
    GdipGetSolidFillColor(static_cast<GpSolidFill*>(brush->Handle()), &color);
    EXPECT_EQ(color, 0x80FFFFFFu);
}

TEST(NUXGdiplusCanvas, RectanglesFillAndOutline)
{
    TSurface s(12, 12);
    s.Fill(0xFF00FF00);
    TOwned<TNUXGdiplusCanvas> canvas(New<TNUXGdiplusCanvas>(s.DC()));
    // Blended as usual, a fully transparent colour leaves the surface as it was. With
    // cmSourceCopy, as below, the same colour replaces the pixels and so erases them.
    canvas->FillRectangle(TAlphaColorNone, {0, 0, 12, 12});
    EXPECT_EQ(s.At(5, 5), 0xFF00FF00u);
    canvas->FillRectangle(TAlphaColorNone, {0, 0, 6, 12}, cmSourceCopy);
    EXPECT_EQ(s.At(5, 5), 0u);
    // The right edge is exclusive: for {0, 0, 6, 12} column 5 is erased and column 6 keeps its
    // green.
    EXPECT_EQ(s.At(6, 5), 0xFF00FF00u);

    TSurface r(12, 12);
    canvas.reset(New<TNUXGdiplusCanvas>(r.DC()));
    // The outline stays inside the rectangle: for {0, 0, 10, 10} it covers rows and columns 0 and
    // 9, while 10 and 11 remain empty.
    canvas->DrawRectangle(0xFFFFFFFF, {0, 0, 10, 10});
    EXPECT_EQ(r.Mask(), "##########..\n#........#..\n#........#..\n#........#..\n#........#..\n#........#..\n"
                        "#........#..\n#........#..\n#........#..\n##########..\n............\n............\n");
    canvas->DrawRectangle(0xFFFFFFFF, {11, 0, 11, 5}); // no area: nothing
    EXPECT_EQ(r.At(11, 0), 0u);

    // GDI+ draws on no 1-bit bitmap: its status is raised.
    TOwned<TNUXBitmap> mono(New<TNUXBitmap>(2, 2, pf1bit));
    // The canvas is built inside the lambda because it is the constructor that raises.
    EXPECT_EQ(MessageOf([&] { TOwned<TNUXGdiplusCanvas> c(New<TNUXGdiplusCanvas>(mono->Canvas()->Handle())); }),
              u"Invalid operation in GDI+ (Code: 6)");
}

TEST(NUXGdiplusCanvas, GradientEndsLieOutsideTheRectangle)
{
    TSurface s(100, 10);
    TOwned<TNUXGdiplusCanvas> canvas(New<TNUXGdiplusCanvas>(s.DC()));
    canvas->FillRectangleByGradient(0xFFFF0000, 0xFF0000FF, {0, 0, 100, 10}, gmHorizontal);
    // The pure end colours fall just beyond the edges, so the outermost pixels come close to red
    // and blue without reaching them. Each main channel must exceed 0xF0 and yet the pixel must
    // differ from the pure colour.
    const Cardinal first = s.At(0, 5), last = s.At(99, 5);
    EXPECT_NE(first, 0xFFFF0000u);
    EXPECT_GT(first >> 16 & 0xFF, 0xF0u);
    EXPECT_NE(last, 0xFF0000FFu);
    EXPECT_GT(last & 0xFF, 0xF0u);
}

TEST(NUXGdiplusCanvas, ShapesAndText)
{
    TSurface s(40, 40);
    TOwned<TNUXGdiplusCanvas> canvas(New<TNUXGdiplusCanvas>(s.DC()));
    canvas->SetInterpolationMode(imNearestNeighbor);
    EXPECT_EQ(canvas->InterpolationMode(), imNearestNeighbor);
    // The circle has its centre at (20, 20) and a radius of 10. The point (11, 11) is inside the
    // bounding rectangle but about 12 away from the centre, so it stays empty.
    canvas->FillEllipse(0xFFFFFFFF, {10, 10, 30, 30});
    EXPECT_EQ(s.At(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(11, 11), 0u);
    const TPoint points[] = {{0, 39}, {20, 35}, {39, 39}};
    // The curve closes along the bottom edge and rises to row 35 at x = 20, so (20, 37) lies well
    // inside the filled area.
    canvas->FillClosedCurve2(0xFF0000FF, points, 0.5f);
    EXPECT_EQ(s.At(20, 37), 0xFF0000FFu);
    canvas->DrawLine(0xFFFF0000, 0, 0, 39, 0);
    EXPECT_EQ(s.At(10, 0), 0xFFFF0000u);

    TSurface t(80, 20);
    canvas.reset(New<TNUXGdiplusCanvas>(t.DC()));
    TOwned<TFont> font(New<TFont>());
    font->SetColor(clRed);
    canvas->TextOut(u"Hi", {0, 0, 80, 20}, font.get(), taRightJustify, taAlignTop, false, trhAntiAlias);
    // The surface starts out blank, so any pixel that is not 0 counts as ink. Right-justified text
    // this short must leave the left 40 columns untouched.
    bool leftInk = false, rightInk = false;
    for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 80; ++x)
            if (t.At(x, y))
                (x < 40 ? leftInk : rightInk) = true;
    EXPECT_FALSE(leftInk);
    EXPECT_TRUE(rightInk);
    // Empty text has to be accepted without an exception; there is nothing else to check.
    canvas->TextOut(u"", {0, 0, 80, 20}, font.get(), taLeftJustify, taAlignTop, false, trhAntiAlias);
}

TEST(NUXGdiplusPaintCanvas, NestedPaintsReturnToTheOuterDC)
{
    TSurface first(4, 4), second(4, 4);
    TNUXGdiplusPaintCanvas* canvas = SharedGdiplusPaintCanvas();
    canvas->BeginPaint(first.DC());
    // The second BeginPaint sets the first DC aside and the matching EndPaint brings it back, so
    // the calls must be paired. The fill at (0, 0) belongs to the second surface, the one at (1,
    // 1) to the first.
    canvas->BeginPaint(second.DC());
    canvas->FillRectangle(0xFFFFFFFF, {0, 0, 1, 1});
    canvas->EndPaint();
    canvas->FillRectangle(0xFFFFFFFF, {1, 1, 2, 2});
    canvas->EndPaint();
    // Once the outermost EndPaint is done, the shared canvas is attached to no DC.
    EXPECT_EQ(canvas->Handle(), nullptr);
    EXPECT_EQ(second.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(second.At(1, 1), 0u);
    EXPECT_EQ(first.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(first.At(0, 0), 0u);

    FillRectGdip(first.DC(), {0, 0, 4, 4}, 0xFF00FF00);
    EXPECT_EQ(first.At(3, 3), 0xFF00FF00u);
    // The rule of FillRectangle holds here too: a transparent colour changes nothing unless
    // cmSourceCopy is given.
    FillRectGdip(first.DC(), {0, 0, 4, 4}, TAlphaColorNone);
    EXPECT_EQ(first.At(3, 3), 0xFF00FF00u);
    FillRectGdip(first.DC(), {0, 0, 2, 4}, TAlphaColorNone, cmSourceCopy);
    EXPECT_EQ(first.At(0, 0), 0u);
}

TEST(NUXGdiplus, DottedFramesAndSwatches)
{
    TSurface s(10, 10);
    DrawDottedFrame(s.DC(), {0, 0, 10, 10}, clDefault);
    EXPECT_EQ(s.At(0, 0), 0xFF000000u); // clDefault is black, opaque
    EXPECT_EQ(s.At(5, 5), 0u);
    // Counts the painted pixels of the top edge. A solid line would give 10 and fail the upper
    // bound.
    Integer dots = 0;
    for (Integer x = 0; x < 10; ++x)
        dots += s.At(x, 0) != 0;
    EXPECT_GT(dots, 2);
    EXPECT_LT(dots, 10);

    TSurface w(12, 12);
    // The frame's grey has an alpha of 0, while the inside is written as opaque red. The outermost
    // pixels are left alone.
    DrawColorSwatch(w.Layer->Canvas(), {0, 0, 12, 12}, 0xFFFF0000);
    EXPECT_EQ(w.At(1, 1), 0x00808080u);
    EXPECT_EQ(w.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(w.At(0, 0), 0u);
    FillRectWithColor(w.DC(), {0, 0, 12, 12}, clWhite); // the swatch is out of the clip now
    EXPECT_EQ(w.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(w.At(0, 0), 0x00FFFFFFu);
}

TEST(NUXGdiplus, EncodersByMimeType)
{
    // The lookup ignores case. An unknown type gives a zero CLSID and raises nothing, so callers
    // have to compare the result.
    EXPECT_NE(GetEncoderClsid(u"IMAGE/PNG"), CLSID{});
    EXPECT_EQ(GetEncoderClsid(u"image/x-unknown"), CLSID{});
    EXPECT_EQ(UnicodeString(ImageFormatToMimeType(ifJPEG)), u"image/jpeg");
    EXPECT_EQ(UnicodeString(ImageFormatToMimeType(ifUnknown)), u"");
}

TEST(NUXGdiplusImage, FormatsOfLoadedImages)
{
    // Pixels is the format of the loaded image in memory, not that of the encoded data: three of
    // the four kinds end up as premultiplied 32-bit.
    struct {
        const char16_t* Mime;
        TNUXImageFormat Format;
        PixelFormat Pixels;
    } cases[] = {
        {u"image/jpeg", ifJPEG, PixelFormat32bppPARGB},
        {u"image/gif", ifGIF, PixelFormat32bppPARGB},
        {u"image/bmp", ifBMP, PixelFormat32bppPARGB},
        {u"image/png", ifPNG, PixelFormat32bppRGB}, // kept as decoded
    };
    for (auto& c : cases) {
        TOwned<TMemoryStream> stream(EncodedPicture(6, 4, c.Mime));
        TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>(stream.get()));
        EXPECT_EQ(image->Format(), c.Format);
        EXPECT_EQ(FormatOf(image.get()), c.Pixels);
        EXPECT_EQ(image->ClientRect(), (TRect{0, 0, 6, 4}));
    }
    TOwned<TNUXBitmap> bmp(NumberedBitmap(3, 2));
    // From a bare handle the image gets a pixel format without alpha. The same bitmap passed with
    // afPremultiplied gets the premultiplied format.
    TOwned<TNUXGdiplusImage> fromHandle(New<TNUXGdiplusImage>(bmp->Handle()));
    EXPECT_EQ(fromHandle->Format(), ifBMP);
    EXPECT_EQ(FormatOf(fromHandle.get()), PixelFormat32bppRGB);
    TOwned<TNUXGdiplusImage> fromBitmap(New<TNUXGdiplusImage>(bmp.get(), afPremultiplied));
    EXPECT_EQ(FormatOf(fromBitmap.get()), PixelFormat32bppPARGB);

    TMemoryStream garbage;
    // The 12 bytes leave out the terminating zero. No decoder accepts them, so the constructor
    // raises.
    garbage.Write("not an image", 12);
    garbage.SetPosition(0);
    EXPECT_EQ(MessageOf([&] { TOwned<TNUXGdiplusImage> i(New<TNUXGdiplusImage>(&garbage)); }),
              u"Invalid operation in GDI+ (Code: 13)");
}

TEST(NUXGdiplusImage, AFileIsDecodedWholeAtLoad)
{
    std::string folder = (std::filesystem::temp_directory_path() / "nuxgfx-XXXXXX").string();
    // mkdtemp replaces the six X characters in the string itself and creates the folder, so the
    // path of the image can be built only afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path path = std::filesystem::path(folder) / "image.png";
    {
        TOwned<TMemoryStream> stream(EncodedPicture(5, 5, u"image/png"));
        stream->SaveToFile(Utf8ToString(path.string()));
    }
    TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>(Utf8ToString(path.string())));
    // The file is deleted before the image is used. Drawing and saving below can succeed only if
    // loading kept nothing that depends on it.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(image->Format(), ifPNG);
    TSurface s(5, 5);
    image->Draw(s.DC(), {0, 0, 5, 5});
    // Pixel (3, 2) of the picture: red 30 is 0x1E and green 20 is 0x14.
    EXPECT_EQ(s.At(3, 2), 0xFF1E1400u);
    TMemoryStream out;
    image->SaveToStream(&out);
    EXPECT_GT(out.Size(), 8);
    // Only the first 18 characters, up to the opening quote, are compared; the rest of the message
    // is left open.
    EXPECT_EQ(MessageOf([] { TOwned<TNUXGdiplusImage> i(New<TNUXGdiplusImage>(u"/nonexistent/x.png")); })
                  .substr(0, 18),
              u"Cannot open file \"");
}

TEST(NUXGdiplusImage, SavingAndSizingErrors)
{
    TOwned<TNUXGdiplusImage> empty(New<TNUXGdiplusImage>());
    TMemoryStream out;
    // An empty image is refused with a message of its own, before any GDI+ status comes into play.
    // Its size reads as 0 and raises nothing.
    EXPECT_EQ(MessageOf([&] { empty->SaveToStream(&out, ifPNG); }), u"Image is empty");
    EXPECT_EQ(MessageOf([&] { empty->SaveToFile(u"/tmp/never-written.png"); }), u"Image is empty");
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->ClientRect(), TRect{});

    TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>(4, 4));
    EXPECT_EQ(image->Format(), ifUnknown);
    // An image made from a size has no format of its own, so saving without naming one has no
    // encoder to use.
    EXPECT_EQ(MessageOf([&] { image->SaveToStream(&out); }), u"Invalid operation in GDI+ (Code: 13)");
    EXPECT_EQ(MessageOf([&] { image->Resize(0, 5); }), u"The 0x5 is not valid resolution for an image");
    image->Resize(4, 4); // unchanged: nothing to do
    // Scale takes a numerator and a denominator: 4 * 3 / 2 = 6 on both sides.
    image->Scale(3, 2);
    EXPECT_EQ(image->ClientRect(), (TRect{0, 0, 6, 6}));
    // The rectangle holds the amounts to cut from each side, not the area to keep: 6 - 1 = 5 wide
    // and 6 - 2 = 4 high.
    image->Crop({1, 2, 0, 0});
    EXPECT_EQ(image->ClientRect(), (TRect{0, 0, 5, 4}));
}

TEST(NUXGdiplusImage, BitsCloneAndLock)
{
    // ToQuad takes alpha first, then red, green and blue. The first pixel is orange at half alpha,
    // already premultiplied; the second has colour but an alpha of 0, which afIgnored must turn
    // into 255.
    TRGBColors bits{TNUXPixel::ToQuad(0x80, 0x80, 0x40, 0), TNUXPixel::ToQuad(0, 1, 2, 3)};
    TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>());
    image->LoadFromBits(bits.data(), 2, 1, afIgnored);
    EXPECT_EQ(image->Format(), ifBMP);
    BitmapData data;
    // Scan0 may be read only between BeginLock and EndLock.
    ASSERT_TRUE(image->BeginLock(data));
    EXPECT_EQ(static_cast<const Cardinal*>(data.Scan0)[1], 0xFF010203u); // made opaque
    EXPECT_TRUE(image->EndLock(data));

    image->LoadFromBits(bits.data(), 2, 1, afPremultiplied);
    image->SetStretchQuality(imBicubic);
    TOwned<TNUXGdiplusImage> clone(image->Clone());
    EXPECT_EQ(clone->Format(), ifBMP);
    EXPECT_EQ(clone->StretchQuality(), imBicubic);
    EXPECT_EQ(clone->Width(), 2);
    // The source is a temporary that is gone after this line, so the clone has to stand on its
    // own. Cloning an empty image gives an empty image, not null.
    TOwned<TNUXGdiplusImage> emptyClone(TOwned<TNUXGdiplusImage>(New<TNUXGdiplusImage>())->Clone());
    EXPECT_TRUE(emptyClone->Empty());

    // Premultiplied pixels, handed out straight or as they are.
    struct {
        TAlphaFormat Format;
        // For afDefined the colour is divided by the alpha again: 0x80 * 255 / 128 = 0xFF, and
        // 0x40 * 255 / 128 = 127.5, which becomes 0x80.
        Cardinal First;
    } cases[] = {{afPremultiplied, 0x80804000}, {afDefined, 0x80FF8000}};
    for (auto& c : cases) {
        // The bitmap is a new one that the caller has to delete.
        HBITMAP h = image->CloneAsBitmap(c.Format);
        TNUXBitmapBits out(h);
        ASSERT_TRUE(out.Valid());
        EXPECT_EQ(*reinterpret_cast<const Cardinal*>(out.GetRow(0)), c.First);
        DeleteObject(h);
    }
}

TEST(NUXGdiplusImage, TilingDrawsWholeTilesClippedToTheRectangle)
{
    TOwned<TNUXBitmap> bmp(NumberedBitmap(10, 10));
    TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>(bmp.get(), afPremultiplied));
    for (Byte alpha : {Byte(255), Byte(128)}) {
        TSurface s(30, 14);
        // The area is 25 x 12 and a tile 10 x 10, so the last column of tiles shows 5 pixels and
        // the last row 2.
        image->Draw(s.DC(), {2, 1, 27, 13}, alpha, true);
        for (Integer y = 0; y < 14; ++y)
            for (Integer x = 0; x < 30; ++x) {
                const bool inside = x >= 2 && x < 27 && y >= 1 && y < 13;
                // Tiles are counted from the corner (2, 1) of the rectangle and not from the
                // origin of the surface.
                Cardinal expected = inside ? Numbered((x - 2) % 10, (y - 1) % 10) : 0;
                if (inside && alpha != 255) {
                    // The expected pixel is the tile's pixel blended at the constant alpha onto
                    // transparent black. The drawing may round differently, hence the tolerance of
                    // 1 for alpha and blue.
                    TRGBQuad q = TNUXPixel::ToQuad(expected), zero{};
                    TNUXPixel::AlphaBlend(zero, q, alpha, true);
                    expected = AlphaColorFromQuad(zero);
                    ASSERT_NEAR(double(s.At(x, y) >> 24), double(expected >> 24), 1) << x << "," << y;
                    ASSERT_NEAR(double(s.At(x, y) & 0xFF), double(expected & 0xFF), 1) << x << "," << y;
                } else
                    ASSERT_EQ(s.At(x, y), expected) << x << "," << y << " alpha " << int(alpha);
            }
    }
}

TEST(NUXGdiplusImage, NineZonesKeepTheCorners)
{
    TOwned<TNUXBitmap> bmp(NumberedBitmap(6, 6));
    TOwned<TNUXGdiplusImage> image(New<TNUXGdiplusImage>(bmp.get(), afPremultiplied));
    TSurface s(20, 16);
    // Margins of 2 leave 2 x 2 corners that are copied unscaled. The lower right one starts at 4
    // in the source and at 20 - 2 = 18 and 16 - 2 = 14 in the target.
    image->Draw(s.DC(), {0, 0, 20, 16}, image->ClientRect(), {2, 2, 2, 2}, 255, false);
    for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < 2; ++x) {
            EXPECT_EQ(s.At(x, y), Numbered(x, y));
            EXPECT_EQ(s.At(18 + x, 14 + y), Numbered(4 + x, 4 + y));
        }
    // The middle stretched from the source's middle only.
    for (Integer x = 2; x < 18; ++x) {
        // The middle of the source spans columns and rows 2 and 3. A low byte outside that range
        // would mean that the interpolation had reached into the margins.
        const Cardinal p = s.At(x, 8);
        EXPECT_GE(p & 0xFF, 2u);
        EXPECT_LE(p & 0xFF, 3u);
    }
}
