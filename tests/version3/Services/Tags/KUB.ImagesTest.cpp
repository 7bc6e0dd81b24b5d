/*
 * Checks image containers, which hold encoded bytes and read format and size from the headers, and
 * images, which are decoded from such bytes and can be saved, resized, cloned and drawn. The inner
 * IKUB objects are tested directly and through the IORVO adapters that wrap them, where errors
 * come back as HRESULT codes. ContainerOf and ImageOf build the two kinds of object from raw bytes
 * or fixture files. The tests run between StartUnits and StopUnits, which bring up GDI+ and the
 * core units for each of them.
 */
#include "version3/Services/Tags/KUB.Images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "tests/platform/gfx/ImageTestData.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {
namespace {

class V3ImagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The image adapters come last in the list, after the GDI+, core and adapter units.
        StartUnits({&NUXThreadingUnit, &NUXGdiPlusUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit});
    }
    void TearDown() override { StopUnits(); }
};

// Without a size argument the container takes the whole stream, although the position stands at
// its end after the write. The stream is gone when this returns, so the container has to keep its
// own copy of the bytes.
TComPtr<IKUBImageContainer> ContainerOf(const std::vector<Byte>& ABytes)
{
    TMemoryStream stream;
    // data() of an empty vector may be null, so nothing is written in that case.
    if (!ABytes.empty())
        stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    return TComPtr<IKUBImageContainer>(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>(&stream)));
}

std::vector<Byte> Bytes(std::initializer_list<int> AValues) { return std::vector<Byte>(AValues.begin(), AValues.end()); }

// Makes the first 26 bytes of a BMP file: the info header's length, 40, at offset 14, then width
// and height at 18 and 22. That is enough for reading the size, but there are no pixels to decode.
std::vector<Byte> BmpInfoHeader(int AWidth, int AHeight)
{
    std::vector<Byte> bytes = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0};
    // Both values are written with the lowest byte first. The cast to Cardinal gives a negative
    // height its two's complement form: -200 is 0xFFFFFF38 and becomes 38 FF FF FF.
    for (int value : {AWidth, AHeight})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(Byte(Cardinal(value) >> (8 * i)));
    return bytes;
}

TEST_F(V3ImagesTest, ContainerInfoFromHeaders)
{
    struct Case {
        std::string Name;
        std::vector<Byte> Data;
        TKUBImageFormat Format;
        TSize Size;
    };
    // A recognised format with an unreadable size still reports its format, with a size of 0 x 0.
    // A JPEG segment length includes its own two bytes, so in the DA case the length of 4 skips
    // two bytes of data and lands on the next marker. In the PNG case the chunk is gAMA, so the 1
    // x 1 that follows must not be taken for the image size.
    const std::vector<Case> cases = {
        {"BMP info header, height as stored", BmpInfoHeader(300, -200), kifBMP, {300, -200}},
        {"BMP core header", ReadFixture("pattern-core.bmp"), kifBMP, {5, 3}},
        {"BMP v5 header", ReadFixture("pattern-v5.bmp"), kifBMP, {5, 3}},
        {"baseline JPEG", ReadFixture("quadrants.jpg"), kifJPEG, {16, 16}},
        {"progressive JPEG (C2)", ReadFixture("quadrants-progressive.jpg"), kifJPEG, {16, 16}},
        {"PNG", ReadFixture("pattern.png"), kifPNG, {5, 3}},
        {"GIF has no size", ReadFixture("pattern.gif"), kifGIF, {0, 0}},
        {"GIF89a", Bytes({'G', 'I', 'F', '8', '9', 'a'}), kifGIF, {0, 0}},
        {"3 bytes", Bytes({'B', 'M', 0}), kifUnknown, {0, 0}},
        {"PNG without IHDR first",
         Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'g', 'A', 'M', 'A', 0, 0, 0, 1, 0, 0, 0, 1}),
         kifPNG,
         {0, 0}},
        {"JPEG reaching DA before a frame", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xDA, 0, 2}), kifJPEG, {0, 0}},
        // A length of 0 or 1 would step back onto the same marker for ever.
        {"JPEG segment length 0", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 16, 0, 16}), kifJPEG, {0, 0}},
        {"JPEG segment length 1", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0xFF, 0xC0}), kifJPEG, {0, 0}},
        {"JPEG looping pattern", Bytes({0xFF, 0xD8, 0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 0, 0}), kifJPEG, {0, 0}},
        {"JPEG cut in its frame", Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0}), kifJPEG, {0, 0}},
    };
    for (const Case& c : cases) {
        // The odd start value shows that GetInfo writes the size in every case, also when it has
        // none to report.
        TSize size{-7, -7};
        EXPECT_EQ(ContainerOf(c.Data)->GetInfo(size), c.Format) << c.Name;
        EXPECT_EQ(size, c.Size) << c.Name;
    }
}

TEST_F(V3ImagesTest, FormatsByTheirFirstBytesAndTables)
{
    TMemoryStream stream;
    // Four bytes are needed for a decision. From position 0 they are "xPNG", which counts as PNG,
    // so the first byte is not compared; from position 1 only three are left. Either way the
    // position is put back.
    stream.WriteBuffer("xPNG", 4);
    stream.SetPosition(1);
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(&stream), kifUnknown) << "only 3 bytes from the position";
    EXPECT_EQ(stream.Position(), 1);
    stream.SetPosition(0);
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(&stream), kifPNG);
    EXPECT_EQ(stream.Position(), 0);

    EXPECT_EQ(TKUBImageFormatHelper::GetMimeType(kifPNG), u"image/png");
    EXPECT_EQ(TKUBImageFormatHelper::GetExt(kifJPEG), u".jpg");
    EXPECT_EQ(TKUBImageFormatHelper::GetMimeType(kifUnknown), u"");
    UnicodeString row, ext;
    // The MIME type is matched without regard to case. The refused call after it has to clear both
    // strings, which still hold the JPEG values.
    EXPECT_TRUE(TKUBImageFormatHelper::GetDialogFilter(u"IMAGE/JPEG", row, ext));
    EXPECT_EQ(row, u"Jpeg Image (*.jpg)|*.jpg;");
    EXPECT_EQ(ext, u".jpg");
    EXPECT_FALSE(TKUBImageFormatHelper::GetDialogFilter(u"image/gif", row, ext));
    EXPECT_EQ(row, u"");
    EXPECT_EQ(ext, u"");
    EXPECT_EQ(KUBImageSaveCode(kifPNG), gifPNG);
    EXPECT_EQ(KUBImageSaveCode(kifUnknown), -1);
}

TEST_F(V3ImagesTest, AContainerTakesNoMoreThanTheStreamHas)
{
    TMemoryStream stream;
    stream.WriteBuffer("0123456789", 10);
    // With a size given, reading starts at the current position: 4 + 6 is just the end of the 10
    // bytes.
    stream.SetPosition(4);
    TComPtr<IKUBImageContainer> part(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>(&stream, 6)));
    EXPECT_EQ(part->GetDataSize(), 6);
    EXPECT_EQ(std::string(static_cast<const char*>(part->GetDataPtr()), 6), "456789");
    // At position 10 nothing is left, so even one byte is too many. A size of -1 is an error here,
    // not a way of asking for the rest.
    for (Int64 size : {Int64(-1), Int64(1), Int64(0x7FFFFFFF)}) {
        stream.SetPosition(10);
        EXPECT_THROW(New<TKUBImageContainer>(&stream, size), EReadError) << size;
    }

    // Without a size the adapter again takes all 10 bytes, wherever the stream stands.
    TComPtr<IORVOImageContainer> adapter(static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(&stream)));
    EXPECT_EQ(adapter->SetDataSize(-1), E_INVALIDARG);
    EXPECT_EQ(adapter->GetDataSize(), 10) << "kept";
    // Setting a size gives a zeroed buffer of that length; the old "012" is not kept.
    EXPECT_EQ(adapter->SetDataSize(3), S_OK);
    EXPECT_EQ(adapter->GetDataSize(), 3);
    EXPECT_EQ(std::string(static_cast<const char*>(adapter->GetData()), 3), std::string(3, '\0'));
}

TEST_F(V3ImagesTest, ImagesDecodeAndReportTheirFormat)
{
    struct Case {
        const char* Fixture;
        Integer Format;
    };
    for (const Case& c : {Case{"pattern-24.bmp", kifBMP}, Case{"pattern.gif", kifGIF}, Case{"quadrants.jpg", kifJPEG},
                          Case{"pattern.png", kifPNG}}) {
        TComPtr<IORVOImageContainer> container(
            static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(ContainerOf(ReadFixture(c.Fixture)).Get())));
        IORVOImage* raw = nullptr;
        ASSERT_EQ(container->CreateImage(&raw), S_OK) << c.Fixture;
        TComPtr<IORVOImage> image;
        // CreateImage hands its caller a reference, and Attach takes that one over, so the pointer
        // releases it once.
        image.Attach(raw);
        EXPECT_EQ(image->GetFormatID(), c.Format) << c.Fixture;
        TSize size;
        EXPECT_EQ(image->GetSize(&size), S_OK);
        EXPECT_GT(size.cx, 0) << c.Fixture;
    }

    // The bytes start like a BMP but cannot be decoded. The call has to answer with an error code,
    // no exception may pass the interface, and the out pointer stays null.
    TComPtr<IORVOImageContainer> garbage(
        static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(ContainerOf(Bytes({'B', 'M', 1, 2})).Get())));
    IORVOImage* none = nullptr;
    EXPECT_EQ(garbage->CreateImage(&none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

// Decodes a fixture and wraps it in the adapter under test. Here the stream is put back to its
// start before the image reads it.
TComPtr<IORVOImage> ImageOf(const char* AFixture)
{
    TMemoryStream stream;
    const std::vector<Byte> bytes = ReadFixture(AFixture);
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream.SetPosition(0);
    TComPtr<IKUBImage> image(static_cast<IKUBImage*>(New<TKUBImage>(&stream)));
    return TComPtr<IORVOImage>(static_cast<IORVOImage*>(New<TORVOImageAdapter>(image.Get(), u"")));
}

TEST_F(V3ImagesTest, SavingChecksTheFormatAndKeepsTheOldFile)
{
    TComPtr<IORVOImage> image = ImageOf("pattern.png");
    TMemoryStream target;
    // The adapter is given a pointer to target, which is declared first and so outlives it.
    TComPtr<IUnknown> stream = CoreStreamAdapter(&target);
    // A refused format must be noticed before the first byte is written, which the size of 0
    // confirms.
    EXPECT_EQ(image->SaveToStream(stream.Get(), 0), E_INVALIDARG);
    EXPECT_EQ(image->SaveToStream(stream.Get(), 5), E_INVALIDARG);
    EXPECT_EQ(target.Size(), 0);
    EXPECT_EQ(image->SaveToStream(stream.Get(), kifBMP), S_OK);
    target.SetPosition(0);
    EXPECT_EQ(TKUBImageFormatHelper::GetFormat(&target), kifBMP);

    TTestFolder folder;
    const UnicodeString name = folder.Path("art.png");
    TComPtr<IORVOString> fileName(static_cast<IORVOString*>(New<TORVOStringAdapter>(name)));
    {
        // The inner block closes this stream before the image is saved over the same name.
        TNUXFileStream old(name, fmCreate);
        old.WriteBuffer("old", 3);
    }
    EXPECT_EQ(image->SaveToFile(fileName.Get(), 0), E_INVALIDARG);
    EXPECT_EQ(TNUXFileStream(name, fmOpenRead).GetSize(), 3) << "a refused save leaves the file";
    // The accepted save replaces the three old bytes; loading the file again below proves that it
    // is a whole PNG.
    EXPECT_EQ(image->SaveToFile(fileName.Get(), kifPNG), S_OK);

    TComPtr<IORVOImage> loaded(static_cast<IORVOImage*>(New<TORVOImageAdapter>()));
    ASSERT_EQ(loaded->LoadFromFile(fileName.Get()), S_OK);
    EXPECT_EQ(loaded->GetFormatID(), kifPNG);
    EXPECT_EQ(TORVOImageHelper::GetFileName(loaded.Get()), name) << "remembered";
    TComPtr<IKUBImage> inner;
    EXPECT_TRUE(Supports(loaded, inner));

    // A container of the loaded image carries no file name; its hash is the
    // bytes' CRC-32 until the size changes.
    TComPtr<IORVOImageContainer> container(
        static_cast<IORVOImageContainer*>(New<TORVOImageContainerAdapter>(loaded.Get())));
    TSize size;
    Integer format = 0;
    EXPECT_EQ(container->GetInfo(&size, &format), S_OK);
    EXPECT_EQ(format, kifPNG);
    EXPECT_EQ(size, (TSize{5, 3}));
    TComPtr<IORVOHashCode> hash;
    // The hash interface is fetched before the size changes and asked again afterwards, so a value
    // kept from the first call would be noticed.
    ASSERT_TRUE(Supports(container, hash));
    EXPECT_NE(hash->GetHashCode(), 0);
    EXPECT_EQ(container->SetDataSize(4), S_OK);
    EXPECT_EQ(hash->GetHashCode(), 0) << "the CRC-32 of four zeros, initial value 0";
}

TEST_F(V3ImagesTest, ResizeAndDraw)
{
    TComPtr<IORVOImage> image = ImageOf("quadrants.jpg");
    // The 16 x 16 picture is stretched to exactly the size asked for; proportions are not kept.
    EXPECT_EQ(image->Resize(32, 8), S_OK);
    TSize size;
    EXPECT_EQ(image->GetSize(&size), S_OK);
    EXPECT_EQ(size, (TSize{32, 8}));
    // A string object stands in for drawing attributes: it is a valid COM object of the wrong
    // kind, and Draw has to refuse it.
    TComPtr<IUnknown> attributes(static_cast<IORVOString*>(New<TORVOStringAdapter>()));
    EXPECT_EQ(image->Draw(0, {0, 0, 4, 4}, 0, attributes.Get()), E_INVALIDARG);

    TComPtr<IORVOImage> clone;
    IORVOImage* raw = nullptr;
    ASSERT_EQ(image->Clone(&raw), S_OK);
    clone.Attach(raw);
    // The clone takes over the source format and the changed size, not the size of the file.
    EXPECT_EQ(clone->GetFormatID(), kifJPEG);
    EXPECT_EQ(clone->GetSize(&size), S_OK);
    EXPECT_EQ(size, (TSize{32, 8}));
}

// The 16 x 16 quadrants (red, green / blue, grey) drawn into 32 x 16 of a
// 40 x 20 bitmap at (4, 2): the pixels it covers by fit mode, nothing past R.
TEST_F(V3ImagesTest, DrawFitsCentresAndClips)
{
    struct Case {
        Integer Flags;
        TRect Covered;
    };
    // Right and bottom are exclusive. The proportional case keeps 16 x 16, as the height of 16
    // allows no more, and centres it: 4 + (32 - 16) / 2 = 12, up to 28. Filling scales to 32 x 32
    // and cuts the height to 16.
    for (const Case& c : {
             Case{0, {4, 2, 36, 18}},                         // stretched
             Case{ORVOImageDrawProportional, {12, 2, 28, 18}}, // fitted inside
             Case{ORVOImageDrawFill, {4, 2, 36, 18}},          // covering, cut to R
         }) {
        TBitmap target;
        target.SetPixelFormat(pf32bit);
        target.SetSize(40, 20);
        // Zeroing the pixels first makes the alpha byte a marker: it stays 0 where nothing was
        // drawn and is 0xFF under the opaque picture.
        for (Integer y = 0; y < 20; ++y)
            for (Integer x = 0; x < 40; ++x)
                static_cast<uint32_t*>(target.ScanLine(y))[x] = 0;
        EXPECT_EQ(ImageOf("quadrants.jpg")->Draw(target.Canvas()->Handle(), {4, 2, 36, 18}, c.Flags, nullptr), S_OK);
        for (Integer y = 0; y < 20; ++y)
            for (Integer x = 0; x < 40; ++x) {
                const uint32_t pixel = static_cast<const uint32_t*>(target.ScanLine(y))[x];
                const bool covered = x >= c.Covered.Left && x < c.Covered.Right && y >= c.Covered.Top && y < c.Covered.Bottom;
                EXPECT_EQ(pixel >> 24, covered ? 0xFFu : 0u) << "flags " << c.Flags << " at " << x << "," << y;
            }
        // The top-left of what shows is red.
        const uint32_t corner = static_cast<const uint32_t*>(target.ScanLine(c.Covered.Top + 1))[c.Covered.Left + 1];
        if (c.Flags != ORVOImageDrawFill) {
            // Red is in bits 16 to 23 and blue in the lowest byte. JPEG is lossy, so limits are
            // compared instead of exact values, one pixel in from the edge.
            EXPECT_GT(corner >> 16 & 0xFF, 0xE0u) << c.Flags;
            EXPECT_LT(corner & 0xFF, 0x20u) << c.Flags;
        }
    }
}

TEST_F(V3ImagesTest, TheCoreMakesEmptyImagesAndContainers)
{
    void* object = nullptr;
    ASSERT_EQ(CoreCreateObject(IORVOImageContainer::IID, &object), S_OK);
    TComPtr<IORVOImageContainer> container;
    // The void pointer holds the interface whose IID was asked for, so the cast must name the same
    // one.
    container.Attach(static_cast<IORVOImageContainer*>(object));
    EXPECT_EQ(container->GetDataSize(), 0);
    ASSERT_EQ(CoreCreateObject(IORVOImage::IID, &object), S_OK);
    TComPtr<IORVOImage> image;
    image.Attach(static_cast<IORVOImage*>(object));
    EXPECT_EQ(image->GetFormatID(), kifUnknown);
    // A missing image gives no container at all, while an image without content gives one of 0
    // bytes.
    EXPECT_FALSE(TORVOImageContainerHelper::FromImage(nullptr, -1));
    EXPECT_EQ(TORVOImageContainerHelper::FromImage(image.Get(), -1)->GetDataSize(), 0) << "no size, no bytes";
    EXPECT_EQ(TORVOImageHelper::GetImage(nullptr, nullptr).Get(), nullptr);
    EXPECT_THROW(New<TORVOImageContainerAdapter>(static_cast<IKUBImageContainer*>(nullptr)), Exception);
}

} // namespace
} // namespace v3
