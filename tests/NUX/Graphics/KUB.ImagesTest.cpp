/*
 * Tests image format detection, header parsing, the container of encoded bytes and the decoded
 * image, using data built in memory. Short hand-written byte lists cover signatures and broken
 * headers, while Encoded produces complete pictures of a chosen size. Container wraps either kind,
 * so the same checks run on real images and on data of no known format.
 */
#include <gtest/gtest.h>

#include <string>

#include "NUX/Graphics/KUB.Images.h"
#include "platform/gfx/Codecs.h"

namespace {

// Takes ints so that a list can mix hex, decimal and character values without a cast on each one.
TBytes Bytes(std::initializer_list<int> values)
{
    TBytes result;
    for (int v : values)
        result.push_back(Byte(v));
    return result;
}

TBytes Encoded(const char16_t* mime, Integer w, Integer h)
{
    TImageData picture;
    picture.SetSize(w, h);
    // One opaque colour throughout: the tests that use this look at format and size, not at the
    // picture.
    picture.Pixels.assign(size_t(w) * size_t(h), 0xFF204080u);
    TMemoryStream stream;
    EncodeImage(picture, mime, &stream);
    const Byte* p = static_cast<const Byte*>(stream.Memory());
    // Copied out, because the stream and its memory end with this function.
    return TBytes(p, p + stream.Size());
}

TComPtr<IKUBImageContainer> Container(const TBytes& bytes)
{
    TBytesStream stream(bytes);
    // The stream is gone when the caller gets the container, so the tests depend on the container
    // holding its own copy of the bytes.
    return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream));
}

TEST(KUBImagesTest, FormatFromFirstBytes)
{
    // The three-byte case starts with the BMP mark and is still unknown: fewer than four bytes are
    // not enough, even for a two-byte mark.
    const std::pair<TBytes, TNUXImageFormat> cases[] = {
        {Bytes({0x42, 0x4D, 0, 0}), ifBMP},   {Bytes({0xFF, 0xD8, 0xFF, 0xE0}), ifJPEG},
        {Bytes({0x89, 0x50, 0x4E, 0x47}), ifPNG}, {Bytes({0x47, 0x49, 0x46, 0x38}), ifGIF},
        {Bytes({0x42, 0x4D, 0}), ifUnknown},  {Bytes({1, 2, 3, 4}), ifUnknown},
    };
    for (const auto& [bytes, format] : cases) {
        EXPECT_EQ(TKUBImageFormatHelper::GetFormat(bytes.data(), Int64(bytes.size())), format);
        TBytesStream stream(bytes);
        stream.SetPosition(0);
        EXPECT_EQ(TKUBImageFormatHelper::GetFormat(&stream), format);
        // Detection from a stream must put the position back, so that the caller can decode from
        // the same place.
        EXPECT_EQ(stream.Position(), 0);
    }
}

TEST(KUBImagesTest, MimeTypesExtensionsAndFilters)
{
    EXPECT_EQ(TKUBImageFormatHelper::GetMimeTypeOfExt(u".JPEG"), u"image/jpeg");
    // GIF is recognised and has a MIME type, but the lookup by extension and the dialog filter do
    // not offer it.
    EXPECT_EQ(TKUBImageFormatHelper::GetMimeTypeOfExt(u".gif"), u"");
    EXPECT_EQ(TKUBImageFormatHelper::GetExt(ifJPEG), u".jpg");
    EXPECT_EQ(TKUBImageFormatHelper::GetExt(ifUnknown), u"");
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(u"IMAGE/PNG"), ifPNG);
    EXPECT_EQ(TKUBImageFormatHelper::GetMimeType(ifGIF), u"image/gif");
    UnicodeString filter, ext;
    EXPECT_TRUE(TKUBImageFormatHelper::GetDialogFilter(u"IMAGE/PNG", filter, ext));
    EXPECT_EQ(filter, u"PNG Image (*.png)|*.png;");
    EXPECT_EQ(ext, u".png");
    EXPECT_FALSE(TKUBImageFormatHelper::GetDialogFilter(u"image/gif", filter, ext));
    // A failed lookup also clears the filter left by the successful call above.
    EXPECT_EQ(filter, u"");
}

TEST(KUBImagesTest, DimensionsFromHeaders)
{
    struct TCase {
        const char* Name;
        TBytes Data;
        bool Ok;
        TSize Size;
    };
    // A progressive JPEG header: SOI, an APP0 segment, then SOF2.
    TBytes jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xC2, 0, 11, 8, 0, 20, 0, 30});
    // In the progressive header the APP0 length 4 counts its own two bytes, so 1, 2 is all its
    // content. SOF2 then gives length 11, precision 8, height 20 and width 30, height first, hence
    // the size {30, 20}. The data stops after the width, so nothing beyond it may be required. The
    // failing JPEGs reach a scan before any frame header, or declare a segment length of 1, less
    // than the length field itself.
    const TCase cases[] = {
        {"png", Encoded(u"image/png", 7, 3), true, {7, 3}},
        {"bmp", Encoded(u"image/bmp", 5, 2), true, {5, 2}},
        {"gif", Encoded(u"image/gif", 5, 2), false, {}},
        {"progressive jpeg", jpeg, true, {30, 20}},
        {"jpeg that starts scanning", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 4}), false, {}},
        {"jpeg segment too short", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0xFF, 0xE0}), false, {}},
        {"truncated png", Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytesStream stream(c.Data);
        stream.SetPosition(0);
        TSize size{-1, -1};
        EXPECT_EQ(TKUBImageFormatHelper::GetImageDimensions(&stream, size), c.Ok);
        // The position must be back at the start after a failure as well as after a success.
        EXPECT_EQ(stream.Position(), 0);
        if (c.Ok) {
            EXPECT_EQ(size, c.Size);
        }
    }
}

TEST(KUBImagesTest, ContainerInfoSizesAndComparison)
{
    TComPtr<IKUBImageContainer> empty = Container({});
    // Filled with a wrong size to show that GetInfo resets it to zero when the format is unknown.
    TSize size{5, 5};
    EXPECT_EQ(empty->GetDataSize(), 0);
    EXPECT_EQ(empty->GetInfo(size), ifUnknown);
    EXPECT_EQ(size, (TSize{0, 0}));

    TComPtr<IKUBImageContainer> png = Container(Encoded(u"image/png", 4, 2));
    EXPECT_EQ(png->GetInfo(size), ifPNG);
    EXPECT_EQ(size, (TSize{4, 2}));
    // Two containers encoded separately are equal if their bytes are; being the same object is not
    // needed.
    EXPECT_TRUE(TKUBImageContainerHelper::Compare(png.Get(), Container(Encoded(u"image/png", 4, 2)).Get()));
    EXPECT_FALSE(TKUBImageContainerHelper::Compare(png.Get(), empty.Get()));
    EXPECT_FALSE(TKUBImageContainerHelper::Compare(png.Get(), nullptr));

    EXPECT_TRUE(empty->SetDataSize(3));
    TMemoryStream* data = empty->LockData();
    EXPECT_EQ(data->Size(), 3);
    // Bytes added by SetDataSize read as zero.
    EXPECT_EQ(static_cast<const Byte*>(data->Memory())[2], 0);
    empty->UnlockData();
}

TEST(KUBImagesTest, ContainerFromPartOfAStreamChecksTheSize)
{
    TBytesStream stream(Bytes({1, 2, 3, 4, 5}));
    // The container reads from the current position: three bytes from position 1 are 2, 3 and 4.
    stream.SetPosition(1);
    TComPtr<IKUBImageContainer> part(New<TKUBImageContainer>(&stream, 3));
    EXPECT_EQ(part->GetDataSize(), 3);
    EXPECT_EQ(static_cast<const Byte*>(part->GetDataPtr())[0], 2);
    // Only four bytes are left after position 1, so 5 is one too many. The position is set anew
    // each time because a failed read may have moved it.
    for (Int64 size : {Int64(5), Int64(0x7FFFFFFF), Int64(-1)}) {
        stream.SetPosition(1);
        EXPECT_THROW(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream, size)), EReadError) << size;
    }
    stream.SetPosition(2);
    // Size 0 means no bytes at all, not the rest of the stream.
    EXPECT_EQ(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&stream, 0))->GetDataSize(), 0);
}

TEST(KUBImagesTest, CropAndResizeReencodesAndLeavesUnknownDataAlone)
{
    TComPtr<IKUBImageContainer> png = Container(Encoded(u"image/png", 300, 200));
    const Int64 before = png->GetDataSize();
    // An empty crop keeps the whole picture, so a scale of 0.5 turns 300 x 200 into 150 x 100.
    EXPECT_TRUE(TKUBImageContainerHelper::CropAndResize(png.Get(), {}, 0.5));
    TSize size;
    EXPECT_EQ(png->GetInfo(size), ifPNG);
    EXPECT_EQ(size, (TSize{150, 100}));
    EXPECT_LT(png->GetDataSize(), before);

    // The rectangle gives margins to cut off, not the area to keep: 150 - 10 - 40 leaves a width
    // of 100, and the height stays 100.
    EXPECT_TRUE(TKUBImageContainerHelper::CropAndResize(png.Get(), {10, 0, 40, 0}, 1));
    png->GetInfo(size);
    EXPECT_EQ(size, (TSize{100, 100}));

    const TBytes unknown = Bytes({1, 2, 3, 4, 5, 6});
    TComPtr<IKUBImageContainer> other = Container(unknown);
    EXPECT_FALSE(TKUBImageContainerHelper::CropAndResize(other.Get(), {}, 0.5));
    // Data that cannot be decoded is reported with false and keeps its bytes.
    EXPECT_TRUE(TKUBImageContainerHelper::Compare(other.Get(), Container(unknown).Get()));
}

TEST(KUBImagesTest, ImageSizeFormatAndSaving)
{
    TBytesStream png(Encoded(u"image/png", 6, 4));
    png.SetPosition(0);
    TComPtr<IKUBImage> image(New<TKUBImage>(&png));
    EXPECT_EQ(image->GetFormat(), ifPNG);
    EXPECT_EQ(image->GetSize(), (TSize{6, 4}));
    image->SetSize({3, 2});
    EXPECT_EQ(image->GetSize(), (TSize{3, 2}));

    TMemoryStream out;
    // An unknown format writes nothing instead of falling back to the format the image was loaded
    // from.
    image->SaveToStream(&out, ifUnknown);
    EXPECT_EQ(out.Size(), 0);
    image->SaveToStream(&out, ifBMP);
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(out.Memory(), out.Size()), ifBMP);

    TComPtr<IKUBImage> clone;
    image->Clone(clone);
    ASSERT_TRUE(clone);
    // The clone has the size set above, not the 6 x 4 of the encoded data.
    EXPECT_EQ(clone->GetSize(), (TSize{3, 2}));
}

} // namespace
