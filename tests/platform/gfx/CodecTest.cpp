/*
 * Decodes fixture pictures and hand-built byte arrays, then compares pixels, alpha flag and bit
 * count, or the text of the exception, with expected values. Decode hands the bytes of a fixture
 * to DecodeImage, and MaxChannelDifference and QuadrantError reduce the result to one number that
 * is held against a tolerance. PatternImage gives the encoders their input, and what they write is
 * decoded again before it is compared. MakeBmp builds BMP files whose header can be made wrong on
 * purpose, and Message turns the exception into a string. Pixels are 0xAARRGGBB, with the top row
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ImageTestData.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/GdiTypes.h"
#include "tests/support/TestBytes.h"

namespace {

// Compares the four bytes of a pixel one by one, alpha included, and keeps the largest gap:
// 0xFF102030 against 0xFF132030 gives 3. The bytes are cast to int first because an unsigned
// subtraction would wrap below 0.
int MaxChannelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// An empty fixture is reported by name but does not stop the test, since EXPECT is not fatal and
// cannot end a function that returns a value in the way ASSERT does. An exception from DecodeImage
// passes through to the caller.
TImageData Decode(const std::string& file)
{
    std::vector<Byte> bytes = ReadFixture(file);
    EXPECT_FALSE(bytes.empty()) << file;
    return DecodeImage(std::span<const Byte>(bytes));
}

// Only Exception and classes derived from it are caught. A normal return gives "no exception", so
// a failure that did not happen shows up as a readable text mismatch.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no exception";
}

// The assign sets the length of Pixels from kPattern, whatever SetSize made it, so kPattern must
// hold exactly kPatternWidth times kPatternHeight entries.
TImageData PatternImage()
{
    TImageData img;
    img.SetSize(kPatternWidth, kPatternHeight);
    img.Pixels.assign(std::begin(kPattern), std::end(kPattern));
    img.HasAlpha = true;
    return img;
}

} // namespace

TEST(ImageCodecs, LosslessFixturesDecodeToThePattern)
{
    // Expected maps a pixel index to its colour, and Tolerance is the largest gap allowed in one
    // channel.
    struct TCase {
        const char* File;
        uint32_t (*Expected)(int);
        bool HasAlpha;
        int BitCount;
        int Tolerance;
    };
    // Without captures the lambda converts to the plain function pointer that TCase holds.
    auto exact = [](int i) { return kPattern[i]; };
    // Five bits hold 32 levels that lie about 8 apart, so the 565 picture gets a tolerance of 9.
    // The other formats here must give back the expected colours exactly.
    const TCase cases[] = {
        {"pattern.png", exact, true, 32, 0},
        {"pattern-rgb.png", OpaquePattern, false, 24, 0},
        {"pattern-16bit-interlaced.png", exact, true, 32, 0},
        {"pattern.gif", BinaryPattern, true, 8, 0},
        {"pattern-24.bmp", OpaquePattern, false, 24, 0},
        {"pattern-32.bmp", exact, true, 32, 0},
        {"pattern-v5.bmp", exact, true, 32, 0},
        {"pattern-4.bmp", OpaquePattern, false, 4, 0},
        {"pattern-rle8.bmp", OpaquePattern, false, 8, 0},
        {"pattern-core.bmp", OpaquePattern, false, 4, 0},
        {"pattern-565.bmp", OpaquePattern, false, 16, 9},
        {"pattern.ico", BinaryPattern, true, 32, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TImageData img = Decode(c.File);
        // The size is asserted rather than expected, because the loop below reads 15 pixels and
        // would run past the end of a smaller picture.
        ASSERT_EQ(img.Width, kPatternWidth);
        ASSERT_EQ(img.Height, kPatternHeight);
        EXPECT_EQ(img.HasAlpha, c.HasAlpha);
        EXPECT_EQ(img.BitCount, c.BitCount);
        for (int i = 0; i < 15; ++i)
            EXPECT_LE(MaxChannelDifference(img.Pixels[size_t(i)], c.Expected(i)), c.Tolerance)
                << "pixel " << i << std::hex << " got " << img.Pixels[size_t(i)] << " want " << c.Expected(i);
    }
}

namespace {

// The order is top left, top right, bottom left, bottom right, so the index is 2 for the lower
// half plus 1 for the right half.
const uint32_t kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};

// The largest difference from the quadrant colours, over the 6 x 6 pixels
// in the middle of each quadrant.
int QuadrantError(const TImageData& img)
{
    int most = 0;
    // Quadrant q starts at column (q % 2) * 8 and row (q / 2) * 8, so q = 2 covers columns 1 to 6
    // and rows 9 to 14. The ring of pixels left out is where a lossy codec mixes neighbouring
    // colours.
    for (int q = 0; q < 4; ++q)
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x)
                most = std::max(most, MaxChannelDifference(img.Row((q / 2) * 8 + y)[(q % 2) * 8 + x], kQuadrants[q]));
    return most;
}

} // namespace

TEST(ImageCodecs, QuadrantFixturesDecodeNearTheirColours)
{
    TImageData gif = Decode("quadrants-interlaced.gif");
    EXPECT_EQ(QuadrantError(gif), 0);
    // Checks the border pixels that QuadrantError skips too, so a row put in the wrong place by
    // the interlacing shows. Pixel 200 is row 12, column 8: (200 / 128) * 2 + (200 % 16) / 8 = 3,
    // the gray quadrant.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(gif.Pixels[size_t(i)], kQuadrants[(i / 128) * 2 + (i % 16) / 8]) << i;
    for (const char* file : {"quadrants.jpg", "quadrants-progressive.jpg", "quadrants-cmyk.jpg"}) {
        SCOPED_TRACE(file);
        TImageData img = Decode(file);
        ASSERT_EQ(img.Width, 16);
        EXPECT_FALSE(img.HasAlpha);
        EXPECT_LE(QuadrantError(img), 8);
    }
    TImageData gray = Decode("quadrants-gray.jpg");
    EXPECT_EQ(gray.BitCount, 8);
    // Pixel (12, 12) lies in the bottom right quadrant, whose gray is 0x80 = 128. Blue and green
    // must be equal, and the value may be off by 4.
    uint32_t p = gray.Row(12)[12];
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_NEAR(int(p & 0xFF), 128, 4);
}

TEST(ImageCodecs, RoundTrips)
{
    TImageData pattern = PatternImage();
    struct TCase {
        const char16_t* Mime;
        uint32_t (*Expected)(int);
        bool HasAlpha;
    };
    auto exact = [](int i) { return kPattern[i]; };
    const TCase cases[] = {
        {u"image/png", exact, true},
        {u"image/bmp", exact, true},
        {u"image/gif", BinaryPattern, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mime));
        TMemoryStream stream;
        EncodeImage(pattern, c.Mime, &stream);
        // Decoding reads from the stream's position, so it goes back to the first byte written.
        stream.SetPosition(0);
        TImageData back = DecodeImage(&stream);
        EXPECT_EQ(back.HasAlpha, c.HasAlpha);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(back.Pixels[size_t(i)], c.Expected(i)) << i;
    }

    // Opaque pictures: PNG writes RGB, BMP 24 bits.
    TImageData opaque = pattern;
    // Clearing the flag is not enough: the decoded pixels come back with an alpha byte of 0xFF,
    // and the vectors are compared whole, so the loop below raises that byte in the input as well.
    opaque.HasAlpha = false;
    opaque.BitCount = 24;
    for (uint32_t& p : opaque.Pixels)
        p |= 0xFF000000;
    for (const char16_t* mime : {u"image/png", u"image/bmp"}) {
        TBytes bytes = FindImageCodec(mime)->Encode(opaque);
        TImageData back = DecodeImage(std::span<const Byte>(bytes.data(), bytes.size()));
        EXPECT_FALSE(back.HasAlpha);
        EXPECT_EQ(back.BitCount, 24);
        EXPECT_EQ(back.Pixels, opaque.Pixels);
    }
}

TEST(ImageCodecs, GifWithManyColoursUsesTheFixedPalette)
{
    TImageData img;
    // The 32 x 32 pixels have 1024 different colours, more than the 256 a GIF palette can hold.
    // The largest channel value is 31 * 8 = 62 * 4 = 248, so no term spills into the next byte.
    img.SetSize(32, 32);
    for (Integer y = 0; y < 32; ++y)
        for (Integer x = 0; x < 32; ++x)
            img.Row(y)[x] = 0xFF000000 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x + y) * 4);
    TBytes bytes = FindImageCodec(u"image/gif")->Encode(img);
    TImageData back = DecodeImage(std::span<const Byte>(bytes.data(), bytes.size()));
    EXPECT_FALSE(back.HasAlpha);
    for (size_t i = 0; i < img.Pixels.size(); ++i)
        ASSERT_LE(MaxChannelDifference(back.Pixels[i], img.Pixels[i]), 26) << i;
}

TEST(ImageCodecs, JpegRoundTrip)
{
    // The picture has been compressed once in the fixture and is compressed again here, yet it is
    // measured against the ideal colours. That is why 12 is allowed, where a single decode gets 8.
    TImageData img = Decode("quadrants.jpg");
    TBytes bytes = FindImageCodec(u"IMAGE/JPEG")->Encode(img);
    TImageData back = DecodeImage(std::span<const Byte>(bytes.data(), bytes.size()));
    ASSERT_EQ(back.Width, 16);
    EXPECT_LE(QuadrantError(back), 12);
}

TEST(ImageCodecs, Registry)
{
    EXPECT_EQ(ImageCodecs().size(), 5u);
    EXPECT_EQ(FindImageCodec(u"Image/PNG"), ImageCodecs()[0]);
    EXPECT_EQ(FindImageCodec(u"image/tiff"), nullptr);
    EXPECT_FALSE(FindImageCodec(u"image/x-icon")->CanEncode());
    // The arrays hold just the leading bytes of a file: a decoder is picked by content, not by
    // file name. With the length cut to 1, the 'B' alone must match no decoder.
    const Byte bmp[] = {'B', 'M', 0, 0}, jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0},
               png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(FindImageDecoder(bmp)->MimeType(), std::u16string_view(u"image/bmp"));
    EXPECT_EQ(FindImageDecoder(jpeg)->MimeType(), std::u16string_view(u"image/jpeg"));
    EXPECT_EQ(FindImageDecoder(png)->MimeType(), std::u16string_view(u"image/png"));
    EXPECT_EQ(FindImageDecoder(std::span<const Byte>(bmp, 1)), nullptr);
    TImageData img = PatternImage();
    TMemoryStream stream;
    EXPECT_EQ(Message([&] { EncodeImage(img, u"image/x-icon", &stream); }), "No encoder for image/x-icon");
    // Two bytes of the JPEG signature are too few, so this fails while looking for a decoder and
    // not inside the JPEG one.
    EXPECT_EQ(Message([&] { DecodeImage(std::span<const Byte>(jpeg, 2)); }), "Unknown image format");
}

TEST(ImageCodecs, EveryTruncationFailsCleanly)
{
    for (const char* file :
         {"pattern.png", "pattern.gif", "quadrants-interlaced.gif", "pattern-24.bmp", "pattern-v5.bmp",
          "pattern-rle8.bmp", "pattern-core.bmp", "pattern.ico", "quadrants-progressive.jpg", "quadrants-cmyk.jpg"}) {
        std::vector<Byte> bytes = ReadFixture(file);
        // Each shorter length is tried, from 0 up to one byte less than the file. A cut file may
        // still decode, but then it must have its full count of pixels; otherwise it must raise
        // EInvalidGraphic, and another exception type fails the test.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<Byte> cut(bytes.begin(), bytes.begin() + long(n)); // exact size: ASan sees overreads
            try {
                TImageData img = DecodeImage(std::span<const Byte>(cut));
                EXPECT_EQ(img.Pixels.size(), size_t(img.Width) * size_t(img.Height));
            } catch (const EInvalidGraphic&) {
            }
        }
    }
}

namespace {

// A BMP with an info header: width, height, bit count, compression, palette
// and pixel bytes.
std::vector<Byte> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                          const std::vector<uint32_t>& palette, const std::vector<Byte>& pixels)
{
    // The 54 bytes are the file header of 14 and the info header of 40. Fields not written below,
    // such as the file size, stay 0.
    std::vector<Byte> b(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        const std::string le = LE32(v);
        std::copy(le.begin(), le.end(), b.begin() + std::ptrdiff_t(at));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start right behind the palette: with two entries of 4 bytes the offset is 62.
    put32(10, uint32_t(54 + palette.size() * 4));
    put32(14, 40);
    put32(18, uint32_t(width));
    // A negative height keeps its two's complement bits through the cast, which is how a BMP says
    // that its top row comes first.
    put32(22, uint32_t(height));
    b[26] = 1;
    b[28] = Byte(bits);
    put32(30, compression);
    put32(46, uint32_t(palette.size()));
    for (uint32_t c : palette) {
        const std::string le = LE32(c);
        b.insert(b.end(), le.begin(), le.end());
    }
    // The pixel bytes go in as given, so the caller must pad uncompressed rows to a multiple of 4
    // bytes.
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

} // namespace

TEST(ImageCodecs, BmpDetails)
{
    // 8 bits, top-down, an index beyond the palette.
    std::vector<Byte> bytes = MakeBmp(2, -2, 8, BI_RGB, {0x112233, 0x445566}, {0, 1, 0, 0, 1, 7, 0, 0});
    // Each row is two indices and two padding bytes. Index 7 lies outside the two-entry palette
    // and gives opaque black instead of an error.
    TImageData img = DecodeImage(std::span<const Byte>(bytes));
    EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF445566, 0xFF000000}));

    // RLE4: a run, an absolute run and an end of line, bottom row first.
    bytes = MakeBmp(4, 2, 4, BI_RLE4, {0x0000FF, 0x00FF00}, {4, 0x01, 0, 0, 0, 4, 0x10, 0x10, 0, 1});
    // The pair 4, 0x01 alternates colours 0 and 1 over four pixels, and 0, 0 ends the row. Then 0,
    // 4 announces four literal pixels, 0x10 0x10 being 1, 0, 1, 0, and 0, 1 ends the bitmap. The
    // expected list is top row first, so the literal run leads it.
    img = DecodeImage(std::span<const Byte>(bytes));
    EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00,
                                                 0xFF0000FF, 0xFF00FF00}));

    // 32 bits whose reserved bytes are all 0: opaque.
    bytes = MakeBmp(1, 1, 32, BI_RGB, {}, {1, 2, 3, 0});
    img = DecodeImage(std::span<const Byte>(bytes));
    EXPECT_FALSE(img.HasAlpha);
    EXPECT_EQ(img.Pixels[0], 0xFF030201u);

    struct TBad {
        std::vector<Byte> Bytes;
        const char* Message;
    };
    // Where several checks could refuse a file, the message shows which one came first. The 40000
    // x 1 picture has all its data, 40000 / 8 = 5000 bytes, so only its size can be refused. The
    // bytes 0, 5, 1 announce five literal pixels and bring one.
    const TBad bad[] = {
        {MakeBmp(30000, 30000, 24, BI_RGB, {}, {1, 2, 3}), "Invalid BMP image: pixel data is truncated"},
        {MakeBmp(0, 5, 24, BI_RGB, {}, {}), "Invalid BMP image: invalid size"},
        {MakeBmp(4, -4, 8, BI_RLE8, {0}, {0, 1}), "Invalid BMP image: invalid height"},
        {MakeBmp(4, 4, 8, BI_RLE8, {0}, {0, 5, 1}), "Invalid BMP image: RLE data is truncated"},
        {MakeBmp(4, 4, 24, BI_RLE8, {}, {0, 1}), "Invalid BMP image: compression does not match the bit count"},
        {MakeBmp(4, 4, 7, BI_RGB, {}, {}), "Invalid BMP image: unsupported bit count"},
        {MakeBmp(4, 4, 24, BI_PNG, {}, {}), "Invalid BMP image: unsupported compression"},
        {MakeBmp(40000, 1, 1, BI_RGB, {0, 0}, std::vector<Byte>(5000)), "Image too large"},
        // A row of 2^32 bytes: the stride must not wrap to 0.
        {MakeBmp(0x40000000, 1, 32, BI_RGB, {}, {1, 2, 3, 4}), "Invalid BMP image: pixel data is truncated"},
    };
    for (const TBad& b : bad)
        EXPECT_EQ(Message([&] { DecodeImage(std::span<const Byte>(b.Bytes)); }), b.Message);
    // The header still claims 200 palette entries, 800 bytes, while only 40 bytes follow it. The
    // offset MakeBmp wrote, 854, would lie beyond the 94 bytes left, so it is set to 54 to leave
    // the palette as the fault.
    bytes = MakeBmp(2, 2, 8, BI_RGB, std::vector<uint32_t>(200), {});
    bytes.resize(54 + 40);
    bytes[10] = 54; // pixels "right after the header"
    bytes[11] = 0;
    EXPECT_EQ(Message([&] { DecodeImage(std::span<const Byte>(bytes)); }), "Invalid BMP image: palette is truncated");
}

TEST(ImageCodecs, OversizedHeadersFailBeforeAllocating)
{
    // A PNG that declares 40000 x 40000 pixels.
    std::vector<Byte> png = ReadFixture("pattern.png");
    // PNG stores width and height with the high byte first, from offset 16 on: 0x9C40 is 40000.
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x9C;
    png[19] = 0x40; // width
    png[20] = 0;
    png[21] = 0;
    png[22] = 0x9C;
    png[23] = 0x40; // height
    std::string message = Message([&] { DecodeImage(std::span<const Byte>(png)); });
    // The header's checksum no longer matches the changed bytes, so a decoder may refuse the file
    // for that before it looks at the size. Either message will do; rfind with position 0 tests
    // for a prefix.
    EXPECT_TRUE(message == "Image too large" || message.rfind("Invalid PNG image:", 0) == 0) << message;

    // A GIF whose logical screen is 65535 x 65535.
    std::vector<Byte> gif = ReadFixture("pattern.gif");
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_EQ(Message([&] { DecodeImage(std::span<const Byte>(gif)); }), "Image too large");

    // An icon whose entry points outside the file.
    std::vector<Byte> ico = ReadFixture("pattern.ico");
    // The first icon entry follows a header of 6 bytes and holds its data offset 12 bytes in, so
    // byte 18 is the lowest byte of that offset.
    ico[18] = 0xFF;
    EXPECT_EQ(Message([&] { DecodeImage(std::span<const Byte>(ico)); }),
              "Invalid icon image: no picture inside the file");
}
