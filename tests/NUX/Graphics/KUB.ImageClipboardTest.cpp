/*
 * Copies images to the clipboard and pastes them back through the window backend of the test base
 * class. The fixture starts the clipboard unit once the backend is up and empties the clipboard,
 * so no test sees what an earlier one left. Pasted containers hold encoded bytes; Pixels decodes
 * them, and Value turns each pixel into a number that can be compared with the expected picture.
 */
#include <cstring>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Graphics/KUB.Images.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/NUX/Graphics/GraphicsTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class KUBImageClipboardTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        StartUnits({&NUXUtilsClipboardUnit});
        WindowBackend().Clipboard().SetContent({});
    }
    void TearDown() override
    {
        StopUnits();
        TWindowingTest::TearDown();
    }
    // The container's picture as pixels, top row first.
    static TRGBColors Pixels(IKUBImageContainer* AContainer)
    {
        TMemoryStream stream;
        stream.WriteBuffer(AContainer->GetDataPtr(), AContainer->GetDataSize());
        // Writing leaves the position at the end, where the decoder would find nothing to read.
        stream.SetPosition(0);
        TComPtr<IKUBImage> image(New<TKUBImage>(&stream));
        const HBITMAP bitmap = image->CloneAsBitmap(afPremultiplied);
        const TSize size = image->GetSize();
        BITMAPINFO header;
        TRGBColors colors;
        GetBitmapColors(bitmap, size.cx, size.cy, header, colors);
        // The cloned bitmap belongs to this function and can go once its pixels have been copied
        // out.
        DeleteObject(bitmap);
        return colors;
    }
    static Cardinal Value(const TRGBQuad& q)
    {
        // Reads blue, green, red and alpha as one little-endian number, alpha on top. Copying the
        // bytes avoids reading the structure through a pointer of another type.
        Cardinal v;
        std::memcpy(&v, &q, 4);
        return v;
    }
};
} // namespace

TEST_F(KUBImageClipboardTest, CopyPutsABitmapAndPngBytes)
{
    EXPECT_FALSE(TKUBImageClipboardHelper::CanPaste());
    TComPtr<IKUBImageContainer> container;
    TKUBImageClipboardHelper::Paste(container);
    EXPECT_FALSE(container) << "nothing to paste";

    TOwned<TNUXBitmap> bitmap(NumberedBitmap(4, 3));
    TComPtr<IKUBImage> image(New<TKUBImage>(bitmap.get()));
    // Text goes in first so that its absence later proves that Copy emptied the clipboard.
    ClipboardSetText(u"replaced");
    TKUBImageClipboardHelper::Copy(image.Get());
    EXPECT_TRUE(TKUBImageClipboardHelper::CanPaste());
    ASSERT_TRUE(OpenClipboard(0));
    // Clipboard handles can be read only while the clipboard is open, so the bytes are taken here
    // and the clipboard is closed before Paste uses it.
    const TBytes png = GlobalBytes(GetClipboardData(CF_PNG));
    EXPECT_NE(GetClipboardData(CF_BITMAP), 0u);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), 0u) << "the clipboard was emptied";
    CloseClipboard();
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(png.data(), Int64(png.size())), ifPNG);

    TKUBImageClipboardHelper::Paste(container);
    ASSERT_TRUE(container);
    ASSERT_EQ(container->GetDataSize(), Int64(png.size()));
    EXPECT_EQ(std::memcmp(container->GetDataPtr(), png.data(), png.size()), 0) << "the PNG bytes as they are";
    const TRGBColors pixels = Pixels(container.Get());
    ASSERT_EQ(pixels.size(), 12u);
    // Row 2, column 1 of a picture four pixels wide is index 9, expected as 0xFF000201.
    EXPECT_EQ(Value(pixels[2 * 4 + 1]), Numbered(1, 2));
}

TEST_F(KUBImageClipboardTest, ABitmapOfAnotherProgramIsPastedAsPng)
{
    // A 2 x 1 bottom-up 32-bit DIB whose alpha is left at 0.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_RGB};
    // A packed DIB: the header is followed directly by the pixels, as 32-bit BI_RGB has no colour
    // table.
    TBytes dib(reinterpret_cast<const Byte*>(&header), sizeof header);
    const Byte pixels[] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    dib.append(pixels, sizeof pixels);
    WindowBackend().Clipboard().SetContent({{FormatDib, dib}});
    EXPECT_TRUE(TKUBImageClipboardHelper::CanPaste());

    TComPtr<IKUBImageContainer> container;
    TKUBImageClipboardHelper::Paste(container);
    ASSERT_TRUE(container);
    TSize size;
    EXPECT_EQ(container->GetInfo(size), ifPNG);
    EXPECT_EQ(size, (TSize{2, 1}));
    const TRGBColors decoded = Pixels(container.Get());
    ASSERT_EQ(decoded.size(), 2u);
    // The fourth byte of a BI_RGB pixel carries no alpha, so its 0 must not be taken for
    // transparency. The bytes 10 20 30 are blue, green and red, hence 0xFF302010.
    EXPECT_EQ(Value(decoded[0]), 0xFF302010u) << "opaque, not vanished";
    EXPECT_EQ(Value(decoded[1]), 0xFF605040u);
}
