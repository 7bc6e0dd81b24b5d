/*
 * Checks the skin image class from its stream format through its pixels and frames to drawing.
 * Most tests fill an image with known pixels, set its layout, and compare either the saved bytes
 * or the pixels read back from a small 32-bit bitmap. Two forms of the pixels run through the
 * code: the original ones and those premultiplied by alpha. An image created for premultiplied use
 * cannot supply the original ones, and several tests turn on that. Opaque pixels serve as labels
 * in the drawing tests, since premultiplying leaves them unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/SkinImageFixtures.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestData.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestStreams.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {
namespace {

// Premultiplying takes the graphics unit's table.
class V3NUXSkinImageTest : public ::testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXGraphicsUnit}); }
};

// A straight-alpha picture given pixel by pixel.
void Fill(TNUXSkinImage& image, Integer width, Integer height, const std::vector<TRGBQuad>& pixels)
{
    // The size comes first because it provides the buffer the copy goes into; pixels must not hold
    // more than width times height entries.
    image.SetSize(width, height);
    std::memcpy(image.Bits(), pixels.data(), pixels.size() * 4);
    // The bits were written directly, so the image has to be told before its alpha or frame states
    // are asked for.
    image.Changed();
}

void FillSolid(TNUXSkinImage& image, Integer width, Integer height, TRGBQuad pixel)
{
    Fill(image, width, height, std::vector<TRGBQuad>(size_t(width) * size_t(height), pixel));
}

void LoadFixture(TNUXSkinImage& image, const TSkinImageFixture& f)
{
    std::vector<TRGBQuad> pixels;
    // Row by row from the top, the order in which Fill expects the pixels.
    for (Integer y = 0; y < f.Height; ++y)
        for (Integer x = 0; x < f.Width; ++x)
            pixels.push_back(SkinImageFixturePixel(f, x, y));
    Fill(image, f.Width, f.Height, pixels);
    // Layout goes before the frame count, because the count is limited by the side along which the
    // frames lie, and that side depends on the layout.
    image.SetLayout(TNUXSkinImageLayout(f.Layout));
    image.SetFrameCount(f.FrameCount);
    image.SetStretchMode(TNUXSkinImageStretch(f.StretchMode));
    image.SetMargins(f.Margins);
    image.SetContentOffsets(f.ContentOffsets);
}

// Format 0 writes premultiplied bits, 1 the original ones, and 2 whichever the image itself is
// kept in.
std::string Saved(TNUXSkinImage& image, Byte format)
{
    TMemoryStream stream;
    image.SaveToStream(&stream, format);
    return StreamText(stream);
}

void LoadBytes(TNUXSkinImage& image, const std::string& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Back to the start; otherwise the load would begin at the end of the bytes just written.
    stream.SetPosition(0);
    image.LoadFromStream(&stream);
}

// A record as the writer lays it out, for streams made by hand.
std::string Record(Cardinal bitsSize, Byte premultiplied, Byte hasAlpha, Integer frames, Byte stretch,
                   Integer width, Integer height)
{
    // The casts to char append a single byte where LE32 appends four. The record is 58 bytes long,
    // with the size of the pixel data first and the sides last; the two runs of 16 zero bytes are
    // the margins and the tile rectangle.
    std::string r = LE32(bitsSize) + char(premultiplied) + char(hasAlpha) + LE32(Cardinal(frames)) + char(0) +
                    LE32(0) + char(0) + std::string(16, '\0') + char(stretch) + std::string(16, '\0') + char(0) +
                    LE32(Cardinal(width)) + LE32(Cardinal(height));
    return r;
}

std::string Opaque2x1()
{
    // Two pixels of four bytes, alpha last and 255 in both, which is what a 2 x 1 record with a
    // size of 8 calls for.
    return std::string("\x10\x20\x30\xFF\x40\x50\x60\xFF", 8);
}

// A cleared 32-bit target with a DC, read back pixel by pixel.
class TTarget {
public:
    TTarget(Integer width, Integer height)
    {
        FBitmap.SetPixelFormat(pf32bit);
        FBitmap.SetSize(width, height);
    }
    HDC DC() { return FBitmap.Canvas()->Handle(); }
    // Neither coordinate is checked, so they must lie inside the size given to the constructor.
    TRGBQuad At(Integer x, Integer y) const { return static_cast<const TRGBQuad*>(FBitmap.ScanLine(y))[x]; }
    // The blue bytes of one row, which the pictures below use as labels.
    std::vector<int> BlueRow(Integer y) const
    {
        std::vector<int> row;
        for (Integer x = 0; x < FBitmap.Width(); ++x)
            row.push_back(At(x, y).rgbBlue);
        return row;
    }

private:
    TBitmap FBitmap;
};

// The first member is blue and the last alpha. With alpha 255 the label survives premultiplying
// and drawing unchanged.
TRGBQuad Opaque(Byte blue)
{
    return {blue, 0, 0, 255};
}

// --- Stream format --------------------------------------------------------------

TEST_F(V3NUXSkinImageTest, WritesTheRecordByteForByte)
{
    // This image is created to keep original bits, so it can be saved in either format below.
    TNUXSkinImage image(iafOriginal);
    Fill(image, 2, 1, {{1, 2, 3, 255}, {100, 50, 200, 128}});
    image.SetLayout(mbslHorizontal);
    image.SetFrameCount(2);
    // The rectangles use different numbers throughout, so a field written in the wrong place shows
    // up in the comparison.
    image.SetMargins({1, 2, 3, 4});
    image.SetStretchMode(mbsTile);
    image.SetTilePoint({5, 6, 7, 8});
    image.SetTilePointMode(tpmVertical);
    image.SetHitTestMaskMode(htmMask);
    image.SetHitTestMaskFrameIndex(1);
    image.SetContentOffsets({9, 10, 11, 12});

    const std::string expectedHead = std::string("ZADEZA32") + LE32(1) + LE32(8) + char(0) + char(1) + LE32(2) +
                                     char(1) + LE32(1) + char(0) + LE32(1) + LE32(2) + LE32(3) + LE32(4) + char(1) +
                                     LE32(5) + LE32(6) + LE32(7) + LE32(8) + char(1) + LE32(2) + LE32(1);
    const std::string offsets = LE32(9) + LE32(10) + LE32(11) + LE32(12);
    // Original bits, then one state per frame: frame 0 opaque, frame 1 semi-transparent.
    EXPECT_EQ(Saved(image, 1),
              expectedHead + std::string("\x01\x02\x03\xFF\x64\x32\xC8\x80", 8) + "\x01\x02" + offsets);
    // Prepared bits: 100 x 128 / 255 = 50, 50 x 128 / 255 = 25, 200 x 128 / 255 = 100.
    std::string premultipliedHead = expectedHead;
    // Offset 16 is the premultiplied flag: 8 bytes of signature, 4 of version and 4 of data size
    // come before it. Apart from the pixels it is the one byte that differs between the two
    // formats.
    premultipliedHead[16] = 1;
    EXPECT_EQ(Saved(image, 0),
              premultipliedHead + std::string("\x01\x02\x03\xFF\x32\x19\x64\x80", 8) + "\x01\x02" + offsets);
    EXPECT_EQ(Saved(image, 2), Saved(image, 1)); // the image's own format
}

TEST_F(V3NUXSkinImageTest, ReadsBackWhatItWrote)
{
    for (Byte format : {Byte(0), Byte(1)}) {
        TNUXSkinImage image(iafOriginal);
        LoadFixture(image, SkinImageFixtures[0]);
        image.SetTilePoint({1, 2, 3, 4});
        image.SetHitTestMaskMode(htmMask);
        image.SetHitTestMaskFrameIndex(1);
        const std::string bytes = Saved(image, format);

        // The copy must match the format: an image made for original bits refuses a premultiplied
        // stream.
        TNUXSkinImage copy(format == 1 ? iafOriginal : iafPremultiplied);
        LoadBytes(copy, bytes);
        // Saving the copy again and comparing the bytes covers the fields that have no check of
        // their own below.
        EXPECT_EQ(Saved(copy, format), bytes) << int(format);
        EXPECT_EQ(copy.FrameCount(), 3);
        EXPECT_EQ(copy.StretchMode(), mbsTile);
        EXPECT_EQ(copy.TilePoint(), (TRect{1, 2, 3, 4}));
        EXPECT_EQ(copy.HitTestMaskMode(), htmMask);
        EXPECT_EQ(copy.ContentOffsets(), (TRect{2, 1, 2, 1}));
        EXPECT_EQ(copy.GetFrameInfo(2), sibsNull);
        TRGBQuad a, b;
        // The fixture is 12 pixels wide and 4 high, so i = 13 is the pixel at (1, 1).
        for (Integer i = 0; i < 48; ++i) {
            ASSERT_TRUE(image.GetPixel(i % 12, i / 12, a) && copy.GetPixel(i % 12, i / 12, b));
            EXPECT_EQ(a, b) << i;
        }
    }
}

// Sizes, counts and sides in a stream are outside data: a stream that claims
// more than it holds or than a picture may have is refused, and the image
// stays empty.
TEST_F(V3NUXSkinImageTest, RefusesRecordsThatDoNotFitTheirData)
{
    const std::string head = std::string("ZADEZA32") + LE32(1);
    // The data size must equal width x height x 4, so 1 x 1 needs 4 and 2 x 1 needs 8. For 65536 x
    // 65536 the product is a multiple of 2^32: in 32 bits it wraps to 0 and would match the
    // claimed size of 0, so the sides must be checked before they are multiplied.
    struct Case {
        const char* Name;
        std::string Stream;
    } cases[] = {
        {"bits larger than the picture", head + Record(16, 1, 0, 1, 0, 1, 1) + std::string(16, 'x')},
        {"bits smaller than the picture", head + Record(4, 1, 0, 1, 0, 2, 1) + std::string(4, 'x')},
        {"sides whose product overflows", head + Record(0, 1, 0, 1, 0, 65536, 65536)},
        {"negative side", head + Record(0, 1, 0, 1, 0, -4, 2)},
        {"side above the cap", head + Record(0, 1, 0, 1, 0, 40000, 1)},
        {"bits beyond the end", head + Record(8, 1, 0, 1, 0, 2, 1) + std::string(4, 'x')},
        {"frame states beyond the end", head + Record(8, 1, 0, 0x7FFFFFFF, 0, 2, 1) + Opaque2x1() + "\x01"},
        {"negative frame count", head + Record(8, 1, 0, -1, 0, 2, 1) + Opaque2x1()},
        {"record cut short", head + Record(0, 1, 0, 1, 0, 0, 0).substr(0, 30)},
    };
    for (const Case& c : cases) {
        TNUXSkinImage image(iafPremultiplied);
        // The image starts with a picture, so finding it empty afterwards proves that a refused
        // stream does not leave the old one behind.
        FillSolid(image, 3, 3, Opaque(7));
        EXPECT_EQ(ErrorOf<EReadError>([&] { LoadBytes(image, c.Stream); }), u"Stream read error") << c.Name;
        EXPECT_TRUE(image.GetEmpty()) << c.Name;
    }
}

TEST_F(V3NUXSkinImageTest, ReadsTheOlderFormatWithItsStretchByte)
{
    // In this format 0 and 1 both mean stretch, and tile is 2, whereas the current format stores
    // tile as 1. The byte therefore has to be translated according to the signature.
    const std::pair<Byte, TNUXSkinImageStretch> cases[] = {
        {0, mbsStretch}, {1, mbsStretch}, {2, mbsTile}, {3, mbsCenter}};
    for (auto [stored, mode] : cases) {
        // No frame-state bytes: the content offsets follow the pixels.
        const std::string stream = std::string("DrelvImg") + LE32(1) + Record(8, 1, 0, 2, stored, 2, 1) +
                                   Opaque2x1() + LE32(3) + LE32(4) + LE32(5) + LE32(6);
        TNUXSkinImage image(iafPremultiplied);
        LoadBytes(image, stream);
        EXPECT_EQ(image.StretchMode(), mode) << int(stored);
        EXPECT_EQ(image.FrameCount(), 2);
        EXPECT_EQ(image.ContentOffsets(), (TRect{3, 4, 5, 6}));
        TRGBQuad pixel;
        // The second pixel also confirms that the reader found the start of the bits; the offsets
        // above confirm that it looked for no frame states.
        ASSERT_TRUE(image.GetPixel(1, 0, pixel));
        EXPECT_EQ(pixel, (TRGBQuad{0x40, 0x50, 0x60, 0xFF}));
    }
}

// Without bits in the stream the picture is zero-filled and prepared like any
// new one: saved and read again it stays the same.
TEST_F(V3NUXSkinImageTest, PictureWithoutBitsIsPreparedOnUse)
{
    TNUXSkinImage image(iafPremultiplied);
    // The record claims premultiplied bits but has a data size of 0, so there is nothing the claim
    // could apply to. The last byte is the state of the single frame.
    LoadBytes(image, std::string("ZADEZA32") + LE32(1) + Record(0, 1, 0, 1, 0, 2, 1) + "\x01");
    EXPECT_FALSE(image.Premultiplied());
    // Saving triggers the preparation. The zero pixels have neither alpha nor the magenta key, so
    // they count as opaque and get alpha 255, as the last check shows.
    const std::string saved = Saved(image, 0);
    TNUXSkinImage copy(iafPremultiplied);
    LoadBytes(copy, saved);
    EXPECT_EQ(Saved(copy, 0), saved);
    TRGBQuad pixel;
    ASSERT_TRUE(copy.GetPixel(1, 0, pixel));
    EXPECT_EQ(pixel, (TRGBQuad{0, 0, 0, 255}));
}

TEST_F(V3NUXSkinImageTest, StreamEndingAfterTheFrameStatesHasNoContentOffsets)
{
    TNUXSkinImage image(iafPremultiplied);
    // Set beforehand so that the zeros expected at the end show a reset and not merely untouched
    // defaults.
    image.SetContentOffsets({1, 1, 1, 1});
    // Just 4 of the 16 bytes of the offsets are there. At this point a short stream is accepted,
    // unlike one that breaks off inside the record or the pixels.
    LoadBytes(image, std::string("ZADEZA32") + LE32(1) + Record(8, 1, 0, 1, 0, 2, 1) + Opaque2x1() + "\x01" +
                         LE32(9));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.ContentOffsets(), (TRect{}));
}

TEST_F(V3NUXSkinImageTest, OtherSignaturesLeaveTheImageEmpty)
{
    // The known signature with another version, an unknown signature, and a stream shorter than a
    // signature. None of them raises an error, in contrast to a record that contradicts its own
    // data.
    for (const std::string& stream : {std::string("ZADEZA32") + LE32(2) + Record(8, 1, 0, 1, 0, 2, 1) + Opaque2x1(),
                                      std::string("NOTANIMAGE!!") + std::string(80, '\0'), std::string("ZADEZA")}) {
        TNUXSkinImage image(iafPremultiplied);
        FillSolid(image, 3, 3, Opaque(7));
        LoadBytes(image, stream);
        EXPECT_TRUE(image.GetEmpty());
    }
}

TEST_F(V3NUXSkinImageTest, ReadsBitmapData)
{
    // A 2 x 2 BMP of 24 bits, rows bottom-up and padded to 8 bytes; its top
    // row holds magenta, the colour key, and one colour.
    const std::string rows = std::string(8, '\0') + std::string("\xFF\x00\xFF\x0A\x14\x1E\0\0", 8);
    // The pixels start at 54, after 14 bytes of file header and 40 of picture header. A row takes
    // 2 x 3 = 6 bytes, padded to 8, so two rows make 16.
    const std::string bmp = "BM" + LE32(54 + 16) + LE32(0) + LE32(54) + LE32(40) + LE32(2) + LE32(2) + LE16(1) +
                            LE16(24) + LE32(0) + LE32(16) + LE32(0) + LE32(0) + LE32(0) + LE32(0) + rows;
    TNUXSkinImage image(iafPremultiplied);
    LoadBytes(image, bmp);
    ASSERT_EQ(image.Width(), 2);
    EXPECT_TRUE(image.GetHasAlpha());
    TRGBQuad pixel;
    ASSERT_TRUE(image.GetPixel(0, 0, pixel));
    // The key colour becomes fully transparent, with its colour bytes cleared as well.
    EXPECT_EQ(pixel, (TRGBQuad{}));
    ASSERT_TRUE(image.GetPixel(1, 0, pixel));
    // This pixel comes from the row stored last, so the loader has turned the bottom-up rows
    // around.
    EXPECT_EQ(pixel, (TRGBQuad{10, 20, 30, 255}));
    ASSERT_TRUE(image.GetPixel(1, 1, pixel));
    // Black from the bottom row. The file has no alpha, so a pixel that is not the key is made
    // opaque.
    EXPECT_EQ(pixel, (TRGBQuad{0, 0, 0, 255}));
}

TEST_F(V3NUXSkinImageTest, OriginalBitsAreRequiredWhereTheyAreAsked)
{
    TNUXSkinImage premultipliedOnly(iafPremultiplied);
    FillSolid(premultipliedOnly, 2, 1, Opaque(9));
    // The image holds nothing but premultiplied bits, and saving does not try to work the original
    // ones out from them.
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { Saved(premultipliedOnly, 1); }), u"FOriginalBits = nil");

    std::string premultiplied = Saved(premultipliedOnly, 0);
    // The same rule on the reading side: the image needs original bits and the stream has none to
    // give.
    TNUXSkinImage original(iafOriginal);
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { LoadBytes(original, premultiplied); }),
              u"OriginalBits not found in this file");
    // Any byte but 0 is read as premultiplied.
    premultiplied[16] = 0x11;
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { LoadBytes(original, premultiplied); }),
              u"OriginalBits not found in this file");
}

TEST_F(V3NUXSkinImageTest, DefaultAlphaFormatIsTakenAtCreation)
{
    SetDefaultSkinImageAlphaFormat(iafOriginal);
    TNUXSkinImage original;
    // Changed while the first image is still alive. Its format must stay as it was, because the
    // default is read once, when an image is created.
    SetDefaultSkinImageAlphaFormat(iafPremultiplied);
    TNUXSkinImage premultiplied;
    EXPECT_EQ(original.AlphaFormat(), iafOriginal);
    EXPECT_EQ(premultiplied.AlphaFormat(), iafPremultiplied);
}

// The committed fixtures are what the writer makes of them today; the version
// 4 tests read the same files.
TEST_F(V3NUXSkinImageTest, FixturesMatchTheWriter)
{
    const std::string folder = SourceFolder() + "/tests/data/version3/skinimage/";
    // Any value counts, even an empty one, since just the presence of the variable is tested.
    const bool regenerate = std::getenv("ORVO_REGENERATE_FIXTURES") != nullptr;
    for (const TSkinImageFixture& f : SkinImageFixtures) {
        // An image with original bits can be saved in either format, so one setting serves
        // whatever format a fixture asks for.
        TNUXSkinImage image(iafOriginal);
        LoadFixture(image, f);
        const std::string made = Saved(image, f.Format);
        if (regenerate)
            std::ofstream(folder + f.FileName, std::ios::binary) << made;
        // Opened after the rewriting above. That stream was a temporary and is already closed, so
        // in a regenerating run the new file is what gets compared.
        std::ifstream file(folder + f.FileName, std::ios::binary);
        std::stringstream committed;
        committed << file.rdbuf();
        // Compared inside EXPECT_TRUE so that a mismatch prints the file name and the hint instead
        // of two blocks of binary data.
        EXPECT_TRUE(made == committed.str()) << f.FileName << ": run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
    }
}

// --- Pixels and frames ------------------------------------------------------------

TEST_F(V3NUXSkinImageTest, FrameCountIsClampedToTheSidePlusOne)
{
    TNUXSkinImage image(iafPremultiplied);
    FillSolid(image, 10, 2, Opaque(1));
    // A side of 10 allows at most 11 frames, and 10 / 11 is 0 in whole numbers. A frame width of 0
    // is therefore a state that callers can meet.
    image.SetFrameCount(11);
    EXPECT_EQ(image.FrameCount(), 11);
    EXPECT_EQ(image.GetFrameWidth(), 0);
    image.SetFrameCount(12);
    EXPECT_EQ(image.FrameCount(), 11);
    image.SetFrameCount(0);
    EXPECT_EQ(image.FrameCount(), 1);
    // The frames now lie along the height of 2, so the limit drops to 3 and the 5 asked for below
    // is cut to that.
    image.SetLayout(mbslVertical);
    image.SetFrameCount(5);
    EXPECT_EQ(image.FrameCount(), 3);
}

TEST_F(V3NUXSkinImageTest, AlphaIsFoundOrTakenFromTheColourKey)
{
    // Alpha in the pixels is used if there is any, and a colour is then premultiplied: 100 x 128 /
    // 255 = 50. If alpha is 0 throughout, a magenta pixel marks the picture as keyed. With
    // neither, as with 254 in place of 255, the picture is made opaque.
    struct Case {
        const char* Name;
        std::vector<TRGBQuad> Pixels;
        bool HasAlpha;
        TRGBQuad First;
    } cases[] = {
        {"only 0 and 255", {{1, 2, 3, 0}, {1, 2, 3, 255}}, true, {0, 0, 0, 0}},
        {"a value between", {{100, 100, 100, 128}, {1, 2, 3, 255}}, true, {50, 50, 50, 128}},
        {"magenta key", {{255, 0, 255, 0}, {1, 2, 3, 0}}, true, {0, 0, 0, 0}},
        {"no key", {{254, 0, 255, 0}, {1, 2, 3, 0}}, false, {254, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        TNUXSkinImage image(iafPremultiplied);
        Fill(image, 2, 1, c.Pixels);
        EXPECT_EQ(image.GetHasAlpha(), c.HasAlpha) << c.Name;
        TRGBQuad pixel;
        ASSERT_TRUE(image.GetPixel(0, 0, pixel));
        EXPECT_EQ(pixel, c.First) << c.Name;
    }
}

TEST_F(V3NUXSkinImageTest, ColorSchemaTurnsTheHueAndScalesTheSaturation)
{
    // Hue is a byte for the whole circle, so 85 is a third of it. Pure red has half lightness; at
    // half saturation its channels move to a quarter and three quarters of 255, which are 64 and
    // 191.
    struct Case {
        Byte Hue, Saturation;
        TRGBQuad Red;
    } cases[] = {
        {0, 50, {0, 0, 255, 255}},     // no hue: nothing changes
        {85, 100, {0, 255, 0, 255}},   // a third of the circle: red turns green
        {85, 50, {64, 191, 64, 255}}, // half the saturation, the same lightness
    };
    for (const Case& c : cases) {
        TNUXSkinImage image(iafOriginal);
        // The second pixel is the magenta key and has to come out cleared, not turned to another
        // hue, or the transparent areas would be painted.
        Fill(image, 2, 1, {{0, 0, 255, 255}, {255, 0, 255, 255}});
        image.ApplyColorSchema(c.Hue, c.Saturation);
        TRGBQuad pixel;
        ASSERT_TRUE(image.GetPixel(0, 0, pixel));
        EXPECT_EQ(pixel, c.Red) << int(c.Hue) << " " << int(c.Saturation);
        ASSERT_TRUE(image.GetPixel(1, 0, pixel));
        EXPECT_EQ(pixel, (TRGBQuad{})) << "magenta stays the colour key";
    }
}

TEST_F(V3NUXSkinImageTest, GetPixelRefusesNegativeCoordinates)
{
    TNUXSkinImage image(iafPremultiplied);
    FillSolid(image, 4, 2, Opaque(1));
    TRGBQuad pixel;
    // (-1, 1) and (1, -1) index pixels 3 and -3 of the picture.
    EXPECT_FALSE(image.GetPixel(-1, 1, pixel));
    EXPECT_FALSE(image.GetPixel(1, -1, pixel));
    // Row 2 is the first one below a picture two rows high.
    EXPECT_FALSE(image.GetPixel(0, 2, pixel));
    EXPECT_TRUE(image.GetPixel(3, 1, pixel));
}

TEST_F(V3NUXSkinImageTest, FrameInfoIndexMustNameAFrame)
{
    TNUXSkinImage image(iafPremultiplied);
    FillSolid(image, 4, 2, Opaque(1));
    image.SetFrameCount(2);
    EXPECT_EQ(image.GetFrameInfo(1), sibsOpaque);
    // With two frames the valid indexes are 0 and 1. Drawing is more lenient: there a bad index
    // falls back to frame 0.
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { image.GetFrameInfo(2); }), u"Invalid FrameInfo Index");
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { image.GetFrameInfo(-1); }), u"Invalid FrameInfo Index");
}

TEST_F(V3NUXSkinImageTest, HitTestMaskNeedsHalfAlpha)
{
    TNUXSkinImage image(iafPremultiplied);
    // One pixel on either side of the limit: alpha 127 does not count as hit, 128 does.
    Fill(image, 2, 1, {{0, 0, 0, 127}, {0, 0, 0, 128}});
    image.SetHitTestMaskMode(htmMask);
    // Drawn twice as large: the point maps back onto its pixel.
    EXPECT_FALSE(image.HitTest({10, 10, 14, 12}, 10, 10));
    // The rectangle is 4 wide for a frame of 2, so x = 12 maps to (12 - 10) x 2 / 4 = 1, the pixel
    // with alpha 128.
    EXPECT_TRUE(image.HitTest({10, 10, 14, 12}, 12, 10));
    EXPECT_FALSE(image.HitTest({10, 10, 14, 12}, 20, 10)); // outside maps outside
    // Outside R, on the frame's own opaque pixel: still no hit.
    EXPECT_FALSE(image.HitTest({10, 10, 14, 12}, 1, 0));
    // With a left margin of 1, column 10 belongs to the margin and the other three stretch the
    // second pixel, so x = 12 still lands on it.
    image.SetMargins({1, 0, 0, 0});
    EXPECT_TRUE(image.HitTest({10, 10, 14, 12}, 12, 10));
    EXPECT_FALSE(image.HitTest({10, 10, 14, 12}, 1, 0)) << "nor through the margin zones";
    // This mode says no even over the pixel that was a hit a moment ago. The opaque mode below
    // says yes inside the rectangle without regard to alpha.
    image.SetHitTestMaskMode(htmTransparent);
    EXPECT_FALSE(image.HitTest({10, 10, 14, 12}, 12, 10));
    image.SetHitTestMaskMode(htmOpaque);
    EXPECT_TRUE(image.HitTest({10, 10, 14, 12}, 10, 10));
}

TEST_F(V3NUXSkinImageTest, AssignCopiesPixelsAndLayout)
{
    TNUXSkinImage source(iafOriginal);
    LoadFixture(source, SkinImageFixtures[1]);
    TNUXSkinImage copy(iafOriginal);
    copy.Assign(&source);
    EXPECT_EQ(Saved(copy, 1), Saved(source, 1));

    TNUXSkinImage premultipliedOnly(iafPremultiplied);
    FillSolid(premultipliedOnly, 2, 2, Opaque(3));
    // copy is kept with original bits and this source has none, so there is nothing it could take
    // over.
    EXPECT_EQ(ErrorOf<ENUXSkinImageException>([&] { copy.Assign(&premultipliedOnly); }), u"FOriginalBits = nil");
    // The width is still that of the first source, which shows that the check comes before any
    // change to the target.
    EXPECT_EQ(copy.Width(), 6); // refused before anything changed
}

// --- Drawing ----------------------------------------------------------------------

// Three opaque one-pixel frames labelled 10, 20 and 30.
void ThreeFrames(TNUXSkinImage& image)
{
    Fill(image, 3, 1, {Opaque(10), Opaque(20), Opaque(30)});
    image.SetFrameCount(3);
}

TEST_F(V3NUXSkinImageTest, FrameIndexOutsideTheFramesDrawsFrameZero)
{
    TNUXSkinImage image(iafPremultiplied);
    ThreeFrames(image);
    // -1 and 3 lie just outside the three frames and are drawn as frame 0, label 10. Index 2 is
    // the last valid one and gives 30.
    for (Integer index : {-1, 3, 0, 2}) {
        TTarget target(2, 1);
        image.Draw(target.DC(), {0, 0, 2, 1}, index);
        EXPECT_EQ(target.BlueRow(0), (std::vector<int>(2, index == 2 ? 30 : 10))) << index;
    }
}

TEST_F(V3NUXSkinImageTest, DrawsThroughTheNineMarginZones)
{
    // A 3 x 3 frame whose pixels are labelled by column: corners stay, edges stretch.
    TNUXSkinImage image(iafPremultiplied);
    Fill(image, 3, 3,
         {Opaque(1), Opaque(2), Opaque(3), Opaque(4), Opaque(5), Opaque(6), Opaque(7), Opaque(8), Opaque(9)});
    // Margins of 1 leave a centre of one pixel. In a target 6 wide, the outer columns stay one
    // pixel each and the middle one is stretched over the remaining four.
    image.SetMargins({1, 1, 1, 1});
    TTarget target(6, 5);
    image.Draw(target.DC(), {0, 0, 6, 5}, 0);
    EXPECT_EQ(target.BlueRow(0), (std::vector<int>{1, 2, 2, 2, 2, 3}));
    EXPECT_EQ(target.BlueRow(2), (std::vector<int>{4, 5, 5, 5, 5, 6}));
    EXPECT_EQ(target.BlueRow(4), (std::vector<int>{7, 8, 8, 8, 8, 9}));

    // Centre mode: the client keeps its size and the margins take the rest.
    image.SetStretchMode(mbsCenter);
    // The centre stays one pixel wide, so 5 - 1 = 4 columns are left, two for each margin: 4 4, 5,
    // 6 6.
    TTarget centred(5, 3);
    image.Draw(centred.DC(), {0, 0, 5, 3}, 0);
    EXPECT_EQ(centred.BlueRow(1), (std::vector<int>{4, 4, 5, 6, 6}));
}

TEST_F(V3NUXSkinImageTest, DrawsTheFivePartTileLayout)
{
    // Fixed start 1, tiled [1, 3), fixed middle [3, 4), tiled [4, 5), fixed end [5, 6).
    TNUXSkinImage image(iafPremultiplied);
    Fill(image, 6, 1, {Opaque(1), Opaque(2), Opaque(3), Opaque(4), Opaque(5), Opaque(6)});
    image.SetStretchMode(mbsTile);
    // Two pairs of start and length: 2 pixels from 1, and 1 pixel from 4. What lies before,
    // between and after them is fixed.
    image.SetTilePoint({1, 2, 4, 1});
    TTarget target(11, 1);
    image.Draw(target.DC(), {0, 0, 11, 1}, 0);
    // Between 1 and 10 the middle is centred: (1 + 10 - 1) / 2 = 5.
    EXPECT_EQ(target.BlueRow(0), (std::vector<int>{1, 2, 3, 2, 3, 4, 5, 5, 5, 5, 6}));

    // Without the second tiled part the middle sits right before the end.
    image.SetTilePoint({1, 2, 4, 0});
    // The end now starts at 4 + 0 and holds labels 5 and 6, and the middle is label 4. That leaves
    // 9 - 1 - 1 - 2 = 5 columns for the tile of two, so its last copy is cut in half: 2 3 2 3 2.
    TTarget before(9, 1);
    image.Draw(before.DC(), {0, 0, 9, 1}, 0);
    EXPECT_EQ(before.BlueRow(0), (std::vector<int>{1, 2, 3, 2, 3, 2, 4, 5, 6}));
}

TEST_F(V3NUXSkinImageTest, FrameTransitionMixesTwoFrames)
{
    TNUXSkinImage image(iafPremultiplied);
    Fill(image, 2, 1, {TRGBQuad{200, 100, 0, 255}, TRGBQuad{0, 100, 200, 255}});
    image.SetFrameCount(2);
    // The weighted values of both frames are added before the shift. At 128 alpha is (255 x 127 +
    // 255 x 128) >> 8 = 254; shifting each product on its own would give 126 + 127 = 253.
    struct Case {
        Byte Progress;
        TRGBQuad Expected;
    } cases[] = {
        {0, {199, 99, 0, 254}},   // (x * 255) >> 8 loses a unit
        {128, {99, 99, 100, 254}}, // (200 * 127) >> 8, (100 * 255) >> 8, (200 * 128) >> 8
        {255, {0, 100, 200, 255}}, // the second frame itself
    };
    for (const Case& c : cases) {
        // The target is larger than the rectangle drawn into, so the pixel at (0, 0) can show that
        // nothing is written outside it.
        TTarget target(3, 2);
        image.DrawFrameTransition(target.DC(), {1, 1, 3, 2}, 0, 1, c.Progress);
        EXPECT_EQ(target.At(1, 1), c.Expected) << int(c.Progress);
        EXPECT_EQ(target.At(2, 1), c.Expected) << int(c.Progress);
        EXPECT_EQ(target.At(0, 0), (TRGBQuad{})) << int(c.Progress);
    }
}

TEST_F(V3NUXSkinImageTest, EmptyFramesDrawNothingAndAlphaBlends)
{
    TNUXSkinImage image(iafPremultiplied);
    Fill(image, 2, 1, {TRGBQuad{0, 0, 0, 0}, TRGBQuad{200, 0, 0, 128}});
    image.SetFrameCount(2);
    // A frame whose pixels are fully transparent is recorded as null, and drawing it must leave
    // the target as it is.
    EXPECT_EQ(image.GetFrameInfo(0), sibsNull);
    TTarget target(1, 1);
    image.Draw(target.DC(), {0, 0, 1, 1}, 0);
    EXPECT_EQ(target.At(0, 0), (TRGBQuad{}));
    // The pixel is drawn premultiplied, 200 x 128 / 255 = 100. Blended over a cleared target it
    // arrives unchanged, alpha included.
    image.Draw(target.DC(), {0, 0, 1, 1}, 1);
    EXPECT_EQ(target.At(0, 0), (TRGBQuad{100, 0, 0, 128}));
}

} // namespace
} // namespace v3
