/*
 * These tests drive a TNUXSkinImage through its public calls and check the pixels, parameters,
 * exceptions and drawn output that result. Images are built from a fill function, or read from
 * byte streams assembled by hand with TBytes8 and passed through Load. Drawing goes to a
 * TDibSurface, whose pixel memory is then read back directly. The first group of tests covers the
 * current chunked stream, two older fixed layouts and ordinary picture files. The later ones cover
 * frames, alpha, change listeners, equality, drawing and hit testing. Each test creates its own
 * images, so no state passes from one to another.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/gfx/Codecs.h"
#include "platform/rtl/Format.h"
#include "tests/support/TestOwned.h"

namespace {

using TImagePtr = std::unique_ptr<TNUXSkinImage, TFreeObject>;

TImagePtr NewImage()
{
    // TImagePtr owns the raw pointer that New returns and releases it through TFreeObject, so an
    // image is freed even when a failed ASSERT leaves the test early.
    return TImagePtr(New<TNUXSkinImage>());
}

// The order is blue, green, red, alpha, the same as in memory. A pixel read as the little-endian
// number 0xFF336699 therefore equals Quad(0x99, 0x66, 0x33, 0xFF).
TRGBQuad Quad(Byte b, Byte g, Byte r, Byte a)
{
    return {b, g, r, a};
}

// An image whose pixel (x, y) is fill(x, y).
TImagePtr MakeImage(Integer w, Integer h, const std::function<TRGBQuad(Integer, Integer)>& fill)
{
    // Each side is widened to size_t before multiplying, so the element count is not computed in
    // 32 bits.
    std::vector<TRGBQuad> bits(size_t(w) * size_t(h));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            bits[size_t(y * w + x)] = fill(x, y);
    // Pixels are stored row by row from the top, so in a 10 x 4 image pixel (3, 2) is element 23.
    // The vector dies on return, so the image must have taken its pixels by then.
    TImagePtr image = NewImage();
    image->LoadFromBits(bits.data(), w, h);
    return image;
}

// A 32-bit DIB section in a memory DC, cleared to transparent black.
struct TDibSurface {
    HBITMAP Bitmap = 0;
    HDC DC = 0;
    HGDIOBJ Old = 0;
    // Points into memory owned by Bitmap, so it is valid until the destructor deletes that bitmap.
    // Tests also write through it to prepare a background.
    TRGBQuad* Bits = nullptr;
    Integer Width;

    TDibSurface(Integer w, Integer h) : Width(w)
    {
        BITMAPINFO info{};
        // At takes row 0 as the top row and the first in memory, so the header has to describe a
        // top-down bitmap. With 32-bit pixels the rows have no padding, which is why y * Width + x
        // is enough to find a pixel.
        InitBitmapInfoHeader32(info.bmiHeader, w, h);
        void* bits = nullptr;
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        Bits = static_cast<TRGBQuad*>(bits);
        DC = CreateCompatibleDC(0);
        // The previous object is kept because the destructor has to put it back.
        Old = SelectObject(DC, Bitmap);
    }
    ~TDibSurface()
    {
        // GDI does not delete a bitmap while it is selected into a DC, so the old object goes back
        // first, then the DC and the bitmap are released.
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    TRGBQuad At(Integer x, Integer y) const { return Bits[size_t(y * Width + x)]; }
};

// Little-endian stream builder for hand-made streams.
struct TBytes8 {
    std::string Data;
    TBytes8& Raw(std::string_view s)
    {
        // The view carries its length, so zero bytes inside a nested body are appended too and do
        // not end the text.
        Data += s;
        return *this;
    }
    TBytes8& U8(Byte v)
    {
        Data.push_back(char(v));
        return *this;
    }
    TBytes8& I32(Integer v)
    {
        // The low byte goes first: 40000, which is 0x9C40, becomes 40 9C 00 00. Shifting the
        // unsigned value keeps negative numbers well defined, and -1 becomes four FF bytes.
        for (int i = 0; i < 4; ++i)
            Data.push_back(char(Byte(Cardinal(v) >> (8 * i))));
        return *this;
    }
    TBytes8& Zeros(size_t n)
    {
        Data.append(n, '\0');
        return *this;
    }
    // Writes a four-letter id, the size of the body and the body. The size leaves out these 8
    // leading bytes, so a 5-byte body takes 13 bytes in the stream.
    TBytes8& Chunk(std::string_view id, const TBytes8& body)
    {
        Raw(id);
        I32(Integer(body.Data.size()));
        return Raw(body.Data);
    }
    // The stream gets its own copy of the bytes, so the builder can be extended or read again
    // afterwards.
    TBytesStream Stream() const { return TBytesStream(TBytes(Data.begin(), Data.end())); }
};

// Builds the body of a "bits" chunk: 12 bytes of flags, width and height, then 4 bytes per pixel.
// Pixel i has alpha 255 and i in its low bytes, so a 4 x 2 picture gives 12 + 32 = 44 bytes.
TBytes8 BitsChunk(Cardinal flags, Integer w, Integer h)
{
    TBytes8 b;
    b.I32(Integer(flags)).I32(w).I32(h);
    for (Integer i = 0; i < w * h; ++i)
        b.I32(Integer(0xFF000000u | Cardinal(i)));
    return b;
}

// Eight signature bytes and a version make 12 bytes. The older layouts start with the same header,
// so tests pass another signature here to select them.
TBytes8 Header(std::string_view signature = "NUXIMG32", Integer version = 1)
{
    TBytes8 b;
    b.Raw(signature).I32(version);
    return b;
}

void Load(TNUXSkinImage* image, const TBytes8& bytes)
{
    TBytesStream stream = bytes.Stream();
    image->LoadFromStream(&stream);
}

// The older fixed block of 58 bytes.
TBytes8 OlderBlock(std::string_view signature, Integer pixelBytes, Integer frames, Byte stretch, Integer w,
                   Integer h)
{
    TBytes8 b = Header(signature);
    // This line gives 16 bytes and the next one 42, together 58. The pixel size is passed
    // separately from w and h so that a test can make them disagree.
    b.I32(pixelBytes).U8(0).U8(1).I32(frames).U8(1).I32(0).U8(0);
    b.Zeros(16).U8(stretch).Zeros(16).U8(0).I32(w).I32(h);
    return b;
}

// --- Stream format -----------------------------------------------------------------

TEST(NUXSkinImageStreamTest, WritesHeaderAndFourChunksOfTheStatedSizes)
{
    TImagePtr image = MakeImage(10, 4, [](Integer x, Integer y) { return Quad(Byte(x), Byte(y), 0, 255); });
    image->SetFrameCount(2);
    TMemoryStream stream;
    image->SaveToStream(&stream);
    // The terms are the 12-byte header, the chunk count, four chunk headers of 8, and the bodies.
    // The bits body is 12 + 10 * 4 * 4 = 172, and the last body is 5 fixed bytes plus one byte for
    // each of the 2 frames. The sum is 286.
    ASSERT_EQ(stream.Size(), 12 + 4 + 4 * 8 + 172 + 5 + 54 + 5 + 2);
    // ASSERT is used for the size above because the reads below go through this raw pointer and
    // would run past the end of a shorter stream.
    const Byte* p = static_cast<const Byte*>(stream.Memory());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 8), "NUXIMG32");
    // Copies the four bytes out, since a number in the stream may lie at an address that is not
    // aligned for a Cardinal.
    auto u32 = [&](size_t at) { Cardinal v; std::memcpy(&v, p + at, 4); return v; };
    EXPECT_EQ(u32(8), 1u);
    EXPECT_EQ(u32(12), 4u);
    size_t at = 16;
    for (auto [id, size] : {std::pair{"bits", 172u}, {"draw", 5u}, {"layt", 54u}, {"fram", 7u}}) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + at), 4), id);
        EXPECT_EQ(u32(at + 4), size) << id;
        // Moves over the 8-byte chunk header and the body: 16, 196, 209, 271, and finally 286, the
        // end of the stream.
        at += 8 + size;
    }
}

TEST(NUXSkinImageStreamTest, RoundTripRestoresPixelsAndEveryParameter)
{
    // Alpha runs from 0 to 220 across the picture, so premultiplying really changes the colours.
    // The parameters set below differ from one another, so two swapped fields would show up.
    TImagePtr image = MakeImage(12, 6, [](Integer x, Integer y) { return Quad(Byte(x * 20), Byte(y * 40), 7, Byte(x * 20)); });
    image->SetFrameCount(3);
    image->SetAllowColoration(false);
    image->SetSizingMode(ismTilePoint);
    image->SetStretchMode(isTile);
    image->SetLayout(ilHorizontal);
    image->SetMargins({1, 2, 3, 1});
    image->SetContentOffsets({4, 3, 2, 1});
    image->SetTilePoint({1, 1, 2, 1});
    image->SetTilePointMode(tpmVertical);
    image->SetHitTestMask(ihtmMask);
    image->SetHitTestMaskFrameIndex(2);
    // Fixes the stored form before saving. The copy is expected to come back premultiplied too, so
    // the two pixel blocks can be compared byte for byte.
    image->CheckBitsState(ibsPremultiplied);

    TMemoryStream stream;
    image->SaveToStream(&stream);
    // Saving leaves the position at the end, so it must go back to 0 before the copy can read.
    stream.SetPosition(0);
    TImagePtr copy = NewImage();
    copy->LoadFromStream(&stream);
    // The reader must stop exactly at the end of the last chunk, neither short of it nor past it.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(copy->BitsState(), ibsPremultiplied);
    EXPECT_TRUE(copy->HasAlpha());
    EXPECT_EQ(std::memcmp(copy->Bits(), image->Bits(), 12 * 6 * 4), 0);
    EXPECT_TRUE(copy->Equals(image.get()));
    EXPECT_EQ(copy->SizingMode(), ismTilePoint);
    EXPECT_EQ(copy->TilePointMode(), tpmVertical);
    EXPECT_EQ(copy->HitTestMaskFrameIndex(), 2);
}

TEST(NUXSkinImageStreamTest, ReaderHandlesFlagsUnknownChunksAndEnumerationBytes)
{
    struct TCase {
        const char* Name;
        TBytes8 Tail; // chunks after the count
        // The chunk count written to the stream. It is set by hand for each case and may be larger
        // than the number of chunks that follow, as in the last case.
        Integer Count;
        std::function<void(TNUXSkinImage*)> Check;
    };
    TBytes8 layout;
    // A full "layt" body of 1 + 4 + 32 + 1 + 16 = 54 bytes. The 7 and the 9 are enumeration bytes
    // outside their ranges, and the 2 is the frame count, which must still be read correctly
    // between them.
    layout.U8(7).I32(2).Zeros(32).U8(9).Zeros(16);
    const TCase cases[] = {
        {"draw flags 6 give margins", TBytes8().Chunk("draw", TBytes8().I32(6).U8(1)), 1,
         [](TNUXSkinImage* i) {
             EXPECT_EQ(i->SizingMode(), ismMargins);
             EXPECT_EQ(i->StretchMode(), isTile);
             EXPECT_FALSE(i->AllowColoration());
         }},
        {"out-of-range bytes read as the first value",
         TBytes8().Chunk("bits", BitsChunk(0, 4, 2)).Chunk("draw", TBytes8().I32(1).U8(200)).Chunk("layt", layout), 3,
         [](TNUXSkinImage* i) {
             EXPECT_EQ(i->StretchMode(), isStretch);
             EXPECT_EQ(i->Layout(), ilHorizontal);
             EXPECT_EQ(i->TilePointMode(), tpmHorizontal);
             EXPECT_EQ(i->FrameCount(), 2);
         }},
        {"distances limited to the largest side",
         TBytes8().Chunk("layt", TBytes8().U8(0).I32(1).I32(-2147483647 - 1).I32(40000).Zeros(25).I32(2147483647).Zeros(12)), 1,
         [](TNUXSkinImage* i) {
             // Margins start at byte 5 of the chunk, so the two extreme values land in Left and
             // Top and are cut to -32767 and 32767. The tile point starts at byte 1 + 4 + 32 + 1 =
             // 38, where the third extreme value was placed.
             EXPECT_EQ(i->Margins(), (TRect{-32767, 32767, 0, 0}));
             EXPECT_EQ(i->TilePoint().Part1TileStart, 32767);
         }},
        {"unknown chunk skipped",
         TBytes8().Chunk("junk", TBytes8().Zeros(9)).Chunk("bits", BitsChunk(1, 2, 2)), 2,
         [](TNUXSkinImage* i) {
             EXPECT_EQ(i->Width(), 2);
             EXPECT_TRUE(i->HasAlpha());
         }},
        {"bits after the layout bound its frame count",
         TBytes8().Chunk("bits", BitsChunk(0, 4, 2)).Chunk("layt", TBytes8().U8(1).I32(4).Zeros(49))
             .Chunk("bits", BitsChunk(0, 2, 2)), 3,
         [](TNUXSkinImage* i) {
             // The layout asks for 4 frames, but the last picture is 2 x 2. Either direction then
             // allows 2 + 1 = 3 frames, so the count has to be limited again when pixels arrive
             // after the layout.
             EXPECT_EQ(i->FrameCount(), 3);
             TImagePtr copy = NewImage();
             TMemoryStream written;
             i->SaveToStream(&written);
             written.SetPosition(0);
             copy->LoadFromStream(&written);
             // A frame count left at 4 would be written out and then limited on reading, so the
             // copy would differ. Equality shows that the image was consistent before it was
             // saved.
             EXPECT_TRUE(copy->Equals(i));
         }},
        {"negative size ends reading", TBytes8().Chunk("bits", BitsChunk(0, 3, 1)).Raw("draw").I32(-1), 5,
         [](TNUXSkinImage* i) { EXPECT_EQ(i->Width(), 3); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImagePtr image = NewImage();
        // Every case gets a fresh image and a valid header, so the result comes from the chunks of
        // that case alone.
        TBytes8 bytes = Header();
        bytes.I32(c.Count).Raw(c.Tail.Data);
        ASSERT_NO_THROW(Load(image.get(), bytes));
        c.Check(image.get());
    }
}

TEST(NUXSkinImageStreamTest, BadSizesFailWithReadError)
{
    // Each tail follows a valid header and breaks one size rule. For example, a 2 x 2 picture
    // needs 16 pixel bytes and gets 15, and a layout of 4 frames is followed by 2 frame bytes.
    const std::pair<const char*, TBytes8> cases[] = {
        {"negative width", TBytes8().I32(1).Chunk("bits", TBytes8().I32(0).I32(-1).I32(4))},
        {"side above the cap", TBytes8().I32(1).Chunk("bits", TBytes8().I32(0).I32(40000).I32(1))},
        {"pixels beyond the chunk", TBytes8().I32(1).Chunk("bits", TBytes8().I32(0).I32(2).I32(2).Zeros(15))},
        // The size field claims what the stream does not hold.
        {"pixels beyond the stream", TBytes8().I32(1).Raw("bits").I32(12 + 4000 * 4000 * 4).I32(0).I32(4000).I32(4000)},
        {"fixed chunk too small", TBytes8().I32(1).Chunk("layt", TBytes8().Zeros(10))},
        {"frame bytes missing", TBytes8().I32(3).Chunk("bits", BitsChunk(0, 4, 1))
                                    .Chunk("layt", TBytes8().U8(0).I32(4).Zeros(49))
                                    .Chunk("fram", TBytes8().U8(0).I32(0).Zeros(2))},
        {"stream ends in a chunk header", TBytes8().I32(2).Chunk("bits", BitsChunk(0, 1, 1)).Raw("dr")},
        {"stream ends before the count", TBytes8().Raw("\x01")},
    };
    for (const auto& [name, tail] : cases) {
        SCOPED_TRACE(name);
        TImagePtr image = NewImage();
        TBytes8 bytes = Header();
        bytes.Raw(tail.Data);
        // The type and the text are both checked. An exception of another type, such as a failed
        // allocation for the 64,000,000 claimed bytes, is not caught here and fails the test.
        try {
            Load(image.get(), bytes);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), SReadError);
        }
    }
}

TEST(NUXSkinImageStreamTest, ShortHeaderIsEmptyAndOtherVersionsAreImageFiles)
{
    // Starts with a filled image, so that being empty afterwards proves the short stream cleared
    // it. The 6 bytes given are fewer than the 12 of a header, and this case raises no error.
    TImagePtr image = MakeImage(2, 2, [](Integer, Integer) { return Quad(1, 2, 3, 255); });
    Load(image.get(), TBytes8().Raw("NUXIMG"));
    EXPECT_TRUE(image->Empty());
    // Version 2 is not ours: decoded as an image file, which it is not.
    EXPECT_THROW(Load(image.get(), Header("NUXIMG32", 2).I32(0)), EInvalidGraphic);
    // The signature is compared with case, so lower-case letters also send the stream to the
    // picture decoder.
    EXPECT_THROW(Load(image.get(), Header("nuximg32", 1).I32(0)), EInvalidGraphic);
}

TEST(NUXSkinImageStreamTest, ImageFileKeepsFramesAndParameters)
{
    TImageData picture;
    picture.SetSize(8, 2);
    picture.Pixels.assign(16, 0xFF336699u);
    TMemoryStream png;
    EncodeImage(picture, u"image/png", &png);
    // The encoder leaves the stream at its end, so it is rewound before loading.
    png.SetPosition(0);

    TImagePtr image = MakeImage(8, 2, [](Integer, Integer) { return Quad(0, 0, 0, 255); });
    image->SetFrameCount(4);
    image->SetMargins({1, 1, 1, 1});
    image->LoadFromStream(&png);
    EXPECT_EQ(image->Width(), 8);
    // A picture file carries no frame count or margins, so the values set before loading stay.
    // Four frames still fit, because a width of 8 allows up to 9.
    EXPECT_EQ(image->FrameCount(), 4);
    EXPECT_EQ(image->Margins(), (TRect{1, 1, 1, 1}));
    EXPECT_EQ(image->Bits()[0], Quad(0x99, 0x66, 0x33, 255));
    EXPECT_EQ(image->BitsState(), ibsUnpremultiplied);
}

TEST(NUXSkinImageStreamTest, OldestFormatConvertsStretchByteAndReadsNoOffsets)
{
    for (auto [stretch, expected] : {std::pair{Byte(1), isStretch}, {Byte(0), isStretch}, {Byte(2), isTile}}) {
        // The stars picture: 48 x 12, four frames, mask on frame 0.
        TBytes8 bytes = OlderBlock("DrelvImg", 48 * 12 * 4, 4, stretch, 48, 12);
        bytes.Zeros(48 * 12 * 4);
        TImagePtr image = NewImage();
        // Set to nonzero values first, so the zero offsets expected below show that loading this
        // format resets them and does not leave the old ones in place.
        image->SetContentOffsets({1, 1, 1, 1});
        Load(image.get(), bytes);
        EXPECT_EQ(image->StretchMode(), expected);
        // Four frames side by side in a width of 48 are 12 wide each.
        EXPECT_EQ(image->FrameSize(), (TSize{12, 12}));
        EXPECT_EQ(image->HitTestMask(), ihtmMask);
        EXPECT_EQ(image->ContentOffsets(), TRect{});
        EXPECT_TRUE(image->HasAlpha());
    }
}

TEST(NUXSkinImageStreamTest, OlderFormatReadsFrameBytesOffsetsAndBoundsItsPixelBlock)
{
    // Two frames of 1 x 1; the block holds 4 bytes more than the picture.
    TBytes8 bytes = OlderBlock("ZADEZA32", 12, 2, 0, 2, 1);
    // The picture takes 8 of the 12 declared bytes, and the -1 fills the rest. The reader must
    // skip to the end of the block before the two frame bytes. Otherwise it would take FF bytes
    // for them, and the offsets 5, 6, 7, 8 would be read from the wrong place.
    bytes.I32(Integer(0xFF0000FFu)).I32(Integer(0x80000080u)).I32(-1).U8(1).U8(2).I32(5).I32(6).I32(7).I32(8);
    TImagePtr image = NewImage();
    Load(image.get(), bytes);
    EXPECT_EQ(image->Bits()[1], Quad(0x80, 0, 0, 0x80));
    EXPECT_EQ(image->ContentOffsets(), (TRect{5, 6, 7, 8}));

    TBytes8 noOffsets = OlderBlock("ZADEZA32", 8, 2, 0, 2, 1);
    // After the two frame bytes 7 bytes remain, fewer than the 16 that four offsets need. That is
    // accepted and gives zero offsets, replacing the 1, 2, 3, 4 set below.
    noOffsets.Zeros(8).U8(1).U8(1).Zeros(7);
    image->SetContentOffsets({1, 2, 3, 4});
    Load(image.get(), noOffsets);
    EXPECT_EQ(image->ContentOffsets(), TRect{});

    // Here the declared block of 1000 bytes is longer than the 20 that follow, which is an error,
    // unlike missing offsets. A negative width and a block cut off after 20 of its 58 bytes fail
    // in the same way.
    TBytes8 beyond = OlderBlock("ZADEZA32", 1000, 1, 0, 2, 1);
    beyond.Zeros(20);
    EXPECT_THROW(Load(image.get(), beyond), EReadError);
    EXPECT_THROW(Load(image.get(), OlderBlock("DrelvImg", 0, 1, 0, -3, 1)), EReadError);
    EXPECT_THROW(Load(image.get(), TBytes8(Header("DrelvImg")).Zeros(20)), EReadError);
}

// --- Frames, alpha and parameters ----------------------------------------------------

TEST(NUXSkinImageTest, SizesBeyondTheDecodersCapAreRefused)
{
    // Both the sides and the total are limited, and the total must not be judged by a 32-bit
    // product: 65536 * 65536 is 2^32, which wraps to 0, and 46341 * 46341 is 2147488281, just
    // above the largest signed value.
    const struct {
        Integer Width, Height;
    } cases[] = {
        {20000, 20000},   // fits in 32 bits, but far more pixels than any picture
        {32767, 32767},   // the widest sides together
        {65536, 65536},   // the count would wrap to 0
        {46341, 46341},   // the count would wrap negative
        {1, 40000},       // one side too long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        // Refused before a pixel is read.
        const TRGBQuad pixels[16] = {};
        TImagePtr image = NewImage();
        // A good picture goes in first, so the checks after the failure show that the refused load
        // leaves the image empty and does not keep the old pixels.
        image->LoadFromBits(pixels, 4, 4);
        try {
            image->LoadFromBits(pixels, c.Width, c.Height);
            ADD_FAILURE() << "no error";
        } catch (const ENUXSkinImageException& e) {
            EXPECT_EQ(e.Message(), Format(u"Cannot create image handle (%d x %d)", {c.Width, c.Height}));
        }
        EXPECT_TRUE(image->Empty());
        EXPECT_EQ(image->Width(), 0);
        EXPECT_EQ(image->Height(), 0);
    }
}

TEST(NUXSkinImageTest, FrameCountIsLimitedBySizePlusOne)
{
    TImagePtr image = MakeImage(100, 10, [](Integer, Integer) { return Quad(0, 0, 0, 255); });
    // A horizontal strip 100 wide allows at most 101 frames, and values below 1 become 1.
    for (auto [value, expected] : {std::pair{101, 101}, {500, 101}, {0, 1}, {-4, 1}, {7, 7}}) {
        image->SetFrameCount(value);
        EXPECT_EQ(image->FrameCount(), expected) << value;
    }
    // The limit follows the layout direction: with a height of 10, a request for 50 frames gives
    // 11. An empty image has size 0 and so allows 1.
    image->SetLayout(ilVertical);
    image->SetFrameCount(50);
    EXPECT_EQ(image->FrameCount(), 11);
    TImagePtr empty = NewImage();
    empty->SetFrameCount(5);
    EXPECT_EQ(empty->FrameCount(), 1);
}

TEST(NUXSkinImageTest, FrameInfoIndexAndRects)
{
    TImagePtr image = MakeImage(30, 4, [](Integer x, Integer) { return Quad(0, 0, 0, x < 10 ? 0 : x < 20 ? 255 : 100); });
    image->SetFrameCount(3);
    EXPECT_EQ(image->FrameInfo(0), ibtTransparent);
    EXPECT_EQ(image->FrameInfo(1), ibtOpaque);
    EXPECT_EQ(image->FrameInfo(2), ibtSemiTransparent);
    // Index 3 is one past the last frame, and FrameRect answers with frame 0. FrameInfo is
    // stricter and throws for the same index, as the loop below checks.
    EXPECT_EQ(image->FrameRect(3), (TRect{0, 0, 10, 4}));
    EXPECT_EQ(image->FrameRect(2), (TRect{20, 0, 30, 4}));
    for (Integer index : {-1, 3})
        try {
            image->FrameInfo(index);
            ADD_FAILURE() << index;
        } catch (const ENUXSkinImageException& e) {
            EXPECT_EQ(e.Message(), u"Invalid FrameInfo Index");
        }
}

TEST(NUXSkinImageTest, ActualSizingMode)
{
    struct TCase {
        TNUXSkinImageSizingMode Mode;
        TRect Margins;
        TNUXSkinImageTilePoint Point;
        TNUXSkinImageSizingMode Expected;
    };
    // With ismDefault a usable tile point wins over margins. An explicit mode whose own data is
    // empty falls back to ismDefault, even when data for the other mode is present.
    const TNUXSkinImageTilePoint point{1, 2, 4, 1};
    const TCase cases[] = {
        {ismDefault, {2, 2, 2, 2}, {}, ismMargins},     {ismDefault, {2, 2, 2, 2}, point, ismTilePoint},
        {ismMargins, {2, 2, 2, 2}, point, ismMargins},  {ismTilePoint, {2, 2, 2, 2}, {}, ismDefault},
        {ismDefault, {}, {}, ismDefault},               {ismMargins, {}, point, ismDefault},
    };
    TImagePtr image = NewImage();
    for (const TCase& c : cases) {
        // All three values are set for each row, so nothing from the row before can affect the
        // result.
        image->SetSizingMode(c.Mode);
        image->SetMargins(c.Margins);
        image->SetTilePoint(c.Point);
        EXPECT_EQ(image->ActualSizingMode(), c.Expected) << int(c.Mode);
    }
}

TEST(NUXSkinImageTest, HasAlphaRecoversTheMagentaKey)
{
    TImagePtr keyed = MakeImage(2, 1, [](Integer x, Integer) { return x ? Quad(255, 0, 255, 0) : Quad(1, 2, 3, 0); });
    // HasAlpha may rewrite the pixels, so it is called before Bits is examined. When every alpha
    // is 0, magenta pixels become transparent black and the others get alpha 255.
    EXPECT_TRUE(keyed->HasAlpha());
    EXPECT_EQ(keyed->Bits()[0], Quad(1, 2, 3, 255));
    EXPECT_EQ(keyed->Bits()[1], Quad(0, 0, 0, 0));

    TImagePtr plain = MakeImage(2, 1, [](Integer, Integer) { return Quad(1, 2, 3, 0); });
    EXPECT_FALSE(plain->HasAlpha());
    EXPECT_EQ(plain->Bits()[1].rgbReserved, 255);

    // One nonzero alpha is enough for the alpha channel to count as real, so neither pixel is
    // treated as a colour key.
    TImagePtr semi = MakeImage(2, 1, [](Integer x, Integer) { return x ? Quad(255, 0, 255, 255) : Quad(0, 0, 0, 0); });
    EXPECT_TRUE(semi->HasAlpha());
    EXPECT_EQ(semi->Bits()[1], Quad(255, 0, 255, 255)) << "real alpha keeps magenta";
}

struct TChangeLog : TObject {
    Integer Calls = 0;
    void Changed(TObject*) { ++Calls; }
    TNotifyEvent Event() { return TNotifyEvent(this, &TChangeLog::Changed); }
};

TEST(NUXSkinImageTest, ListenersHearRealChangesOncePerUpdate)
{
    // Declared before the image and therefore destroyed after it, so the handler's target outlives
    // the image that calls it.
    TChangeLog log;
    TImagePtr image(New<TNUXSkinImage>(log.Event()));
    image->SetMargins({1, 1, 1, 1});
    image->SetMargins({1, 1, 1, 1});
    image->SetStretchMode(isStretch);
    // One call from three setters: the second repeats the same margins, and isStretch is already
    // the starting mode.
    EXPECT_EQ(log.Calls, 1);
    image->BeginUpdate();
    image->SetLayout(ilVertical);
    image->SetHitTestMask(ihtmMask);
    // Between BeginUpdate and EndUpdate changes are held back, and the two of them are then
    // reported in a single call.
    EXPECT_EQ(log.Calls, 1);
    image->EndUpdate();
    EXPECT_EQ(log.Calls, 2);
    image->ListenerRemove(log.Event());
    image->SetLayout(ilHorizontal);
    EXPECT_EQ(log.Calls, 2);
}

// As at an unload: listeners taken off from the back, and from the middle
// and the front; one added twice goes once each time; one added after.
TEST(NUXSkinImageTest, ListenersTakenOffAnywhereLeaveTheOthersListening)
{
    std::array<TChangeLog, 8> logs;
    TImagePtr image(New<TNUXSkinImage>());
    for (TChangeLog& log : logs)
        image->ListenerAdd(log.Event());
    image->ListenerAdd(logs[5].Event());
    // The list starts as 0 to 7 followed by 5 again. These removals leave 2, 4, 5, 5, and adding 0
    // gives 2, 4, 5, 5, 0.
    for (Integer i : {7, 6, 3, 0, 1})
        image->ListenerRemove(logs[size_t(i)].Event());
    image->ListenerAdd(logs[0].Event());
    image->ListenerRemove(logs[3].Event()); // gone already
    image->SetLayout(ilVertical);
    image->ListenerRemove(logs[5].Event());
    image->SetLayout(ilHorizontal);
    // The first change reaches 2, 4 and 0 once and 5 twice. One entry of 5 is then removed, and
    // the second change reaches each remaining entry once, so 5 ends at 3 and the others still
    // listed at 2.
    const std::array<Integer, 8> heard{2, 0, 2, 0, 2, 3, 0, 0};
    for (size_t i = 0; i < logs.size(); ++i)
        EXPECT_EQ(logs[i].Calls, heard[i]) << "listener " << i;
}

TEST(NUXSkinImageTest, EqualsAndHashDoNotDependOnDrawing)
{
    // Low alpha makes premultiplying lossy: blue 3 at alpha 60 becomes about 0.7 before rounding.
    // Equality and the hash must therefore hold although the drawn image stores different bytes
    // from the untouched one.
    auto fill = [](Integer x, Integer y) { return Quad(Byte(40 * x + 3), Byte(90 + y), 200, Byte(60 + 50 * x)); };
    TImagePtr a = MakeImage(4, 2, fill), b = MakeImage(4, 2, fill);
    const Integer hash = a->GetHashCode();
    EXPECT_TRUE(a->Equals(b.get()));
    TDibSurface surface(4, 2);
    a->Draw(surface.DC, {0, 0, 4, 2});
    EXPECT_EQ(a->BitsState(), ibsPremultiplied);
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_TRUE(b->Equals(a.get()));
    EXPECT_EQ(a->GetHashCode(), hash);
    EXPECT_EQ(b->GetHashCode(), hash);

    b->SetContentOffsets({1, 0, 0, 0});
    EXPECT_FALSE(a->Equals(b.get()));
    EXPECT_EQ(b->GetHashCode(), hash) << "pixels only";
    // The hash was already taken above, so this direct write shows that a later call looks at the
    // current pixels and does not return a remembered value.
    b->Bits()[3].rgbBlue ^= 1;
    EXPECT_NE(b->GetHashCode(), hash);
}

TEST(NUXSkinImageTest, ColorSchemaRecoloursStraightColoursEvenAfterDrawing)
{
    auto fill = [](Integer x, Integer) { return Quad(40, 80, 200, x ? 128 : 255); };
    TImagePtr drawn = MakeImage(2, 1, fill), fresh = MakeImage(2, 1, fill);
    TDibSurface surface(2, 1);
    // Drawing leaves this image premultiplied, while the other one still has straight colours.
    drawn->Draw(surface.DC, {0, 0, 2, 1});
    const TNUXColorSchema schema = TNUXColorSchema::Create(170, 100);
    drawn->ApplyColorSchema(schema);
    fresh->ApplyColorSchema(schema);
    EXPECT_EQ(drawn->BitsState(), ibsUnpremultiplied);
    for (Integer i = 0; i < 2; ++i) {
        TRGBQuad d = drawn->Bits()[i], f = fresh->Bits()[i];
        // Going to premultiplied form and back can lose a step: 200 at alpha 128 becomes about 100
        // and returns as 199, hence the tolerance of 2.
        EXPECT_NEAR(d.rgbBlue, f.rgbBlue, 2) << i;
        EXPECT_NEAR(d.rgbGreen, f.rgbGreen, 2) << i;
        EXPECT_NEAR(d.rgbRed, f.rgbRed, 2) << i;
    }
    TRGBQuad expected = fill(0, 0);
    TNUXPixel::ChangeHue(&expected, 1, schema);
    EXPECT_EQ(fresh->Bits()[0], expected);

    // With coloration turned off, applying a different schema must leave the pixels as they are.
    fresh->SetAllowColoration(false);
    fresh->ApplyColorSchema(TNUXColorSchema::Create(20, 100));
    EXPECT_EQ(fresh->Bits()[0], expected);
}

// --- Drawing -----------------------------------------------------------------------

TEST(NUXSkinImageTest, TilePointSplitsIntoFiveStrips)
{
    const TNUXSkinImageTilePoint point{2, 3, 10, 4};
    auto spans = [&](const TRect& r) {
        TNUXTilePointStrips strips;
        SplitRectByTilePoint(r, point, tpmHorizontal, 20, strips);
        std::vector<std::pair<Integer, Integer>> result;
        for (const TRect& s : strips)
            result.push_back({s.Left, s.Right});
        return result;
    };
    using V = std::vector<std::pair<Integer, Integer>>;
    // The parts that do not tile keep their source sizes 2, 5 and 6, which makes 13. The remaining
    // 40 - 13 = 27 pixels go to the two tiled strips as 13 and 14. At the source length of 20
    // there are 7 left, shared as 3 and 4, so nothing is stretched.
    EXPECT_EQ(spans({0, 0, 40, 5}), (V{{0, 2}, {2, 15}, {15, 20}, {20, 34}, {34, 40}}));
    EXPECT_EQ(spans({0, 0, 20, 5}), (V{{0, 2}, {2, 5}, {5, 10}, {10, 14}, {14, 20}}));

    TNUXTilePointStrips strips;
    SplitRectByTilePoint({0, 10, 4, 50}, point, tpmVertical, 20, strips);
    // The same split as in the 40-pixel case, turned to the vertical axis and moved by the top of
    // 10: 15 to 20 becomes 25 to 30.
    EXPECT_EQ(strips[2], (TRect{0, 25, 4, 30}));
    SplitRectByTilePoint({0, 0, 40, 1}, {2, 0, 10, 4}, tpmHorizontal, 20, strips);
    EXPECT_EQ(strips[2], (TRect{2, 0, 10, 1})) << "only the second part tiles";
    SplitRectByTilePoint({0, 0, 40, 1}, {2, 3, 10, 0}, tpmHorizontal, 20, strips);
    EXPECT_EQ(strips[2], (TRect{25, 0, 30, 1})) << "only the first part tiles";
}

// A 6 x 6 picture whose pixels tell their own coordinates.
TRGBQuad Coord(Integer x, Integer y)
{
    return Quad(Byte(x), Byte(y), 77, 255);
}

TEST(NUXSkinImageTest, NineZonesCopyCornersAndStretchOrTileTheRest)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "blended" : "copied");
        TImagePtr image = MakeImage(6, 6, Coord);
        image->SetMargins({2, 2, 2, 2});
        TDibSurface surface(14, 10);
        // A constant alpha below 255 takes the blending path; 254 keeps exact
        // values within one step.
        image->Draw(surface.DC, {0, 0, 14, 10}, 0, Byte(alpha ? 254 : 255));
        const Integer tolerance = alpha ? 1 : 0;
        auto expect = [&](Integer x, Integer y, Integer sx, Integer sy) {
            TRGBQuad p = surface.At(x, y);
            EXPECT_NEAR(p.rgbBlue, sx, tolerance) << x << "," << y;
            EXPECT_NEAR(p.rgbGreen, sy, tolerance) << x << "," << y;
        };
        expect(0, 0, 0, 0);
        expect(13, 9, 5, 5);
        expect(12, 0, 4, 0);
        expect(0, 8, 0, 4);
        expect(2, 0, 2, 0);  // top edge stretched: 10 pixels from 2
        expect(11, 0, 3, 0);
        expect(7, 5, 3, 3);  // centre: nearest of 2 source pixels over 10 and 6
    }

    TImagePtr tiled = MakeImage(6, 6, Coord);
    tiled->SetMargins({2, 2, 2, 2});
    tiled->SetStretchMode(isTile);
    TDibSurface surface(14, 10);
    tiled->Draw(surface.DC, {0, 0, 14, 10});
    // Between the corners the two middle source columns repeat, so blue alternates 2, 3, 2, 3 over
    // the ten pixels.
    for (Integer x = 2; x < 12; ++x)
        EXPECT_EQ(surface.At(x, 0).rgbBlue, 2 + (x - 2) % 2) << x;
    EXPECT_EQ(surface.At(13, 9), Coord(5, 5));
}

TEST(NUXSkinImageTest, TransparentFramesAndBadIndexes)
{
    TImagePtr image = MakeImage(4, 1, [](Integer x, Integer) { return x < 2 ? Quad(9, 9, 9, 255) : Quad(0, 0, 0, 0); });
    image->SetFrameCount(2);
    TDibSurface surface(2, 1);
    // A background that differs from both frames makes any write by the skipped draw visible.
    surface.Bits[0] = Quad(1, 1, 1, 1);
    image->Draw(surface.DC, {0, 0, 2, 1}, 1, Byte(255));
    EXPECT_EQ(surface.At(0, 0), Quad(1, 1, 1, 1)) << "transparent frame is skipped";
    for (Integer index : {-1, 2}) {
        // Cleared before each draw, so the expected pixel must come from this call. Both bad
        // indexes fall back to frame 0.
        surface.Bits[0] = {};
        image->Draw(surface.DC, {0, 0, 2, 1}, index, Byte(255));
        EXPECT_EQ(surface.At(0, 0), Quad(9, 9, 9, 255)) << index;
    }
}

TEST(NUXSkinImageTest, CentreAndDisabledAndMixedFrames)
{
    TImagePtr image = MakeImage(4, 2, [](Integer x, Integer) { return x < 2 ? Quad(200, 100, 0, 255) : Quad(0, 100, 200, 255); });
    image->SetFrameCount(2);
    image->SetStretchMode(isCenter);
    TDibSurface surface(7, 5);
    // The 2 x 2 frame is not stretched. Its left edge is at (7 - 2) / 2 = 2 and its top at (5 - 2)
    // / 2 = 1, so columns 1 and 4 stay untouched.
    image->Draw(surface.DC, {0, 0, 7, 5}, 1, Byte(255));
    EXPECT_EQ(surface.At(2, 1), Quad(0, 100, 200, 255));
    EXPECT_EQ(surface.At(4, 1), TRGBQuad{});
    EXPECT_EQ(surface.At(1, 1), TRGBQuad{});

    TDibSurface grey(2, 2);
    // A bool as the fourth argument asks for the disabled look, while the Integer in the mixed
    // call below is a second frame index. The argument type decides which Draw runs.
    image->Draw(grey.DC, {0, 0, 2, 2}, 0, false, Byte(255));
    TRGBQuad expected = Quad(200, 100, 0, 255);
    TNUXPixel::MakeDisabled(expected);
    EXPECT_EQ(grey.At(0, 0), expected);

    TDibSurface mixed(2, 2);
    image->Draw(mixed.DC, {0, 0, 2, 2}, 0, 1, Byte(255));
    // A mix amount of 255 shows the second frame completely, with nothing left of frame 0.
    EXPECT_EQ(mixed.At(1, 1), Quad(0, 100, 200, 255));
}

TEST(NUXSkinImageTest, MaskHitTest)
{
    // Frame 1 carries the mask: alpha 127 left, 128 right.
    TImagePtr image = MakeImage(4, 1, [](Integer x, Integer) { return Quad(0, 0, 0, x == 2 ? 127 : x == 3 ? 128 : 255); });
    image->SetFrameCount(2);
    image->SetHitTestMask(ihtmMask);
    image->SetHitTestMaskFrameIndex(1);
    // An alpha of 128 or more counts as a hit, so 127 on the left misses and 128 on the right
    // hits.
    EXPECT_FALSE(image->HitTest({0, 0, 2, 1}, 0, 0));
    EXPECT_TRUE(image->HitTest({0, 0, 2, 1}, 1, 0));
    EXPECT_FALSE(image->HitTest({0, 0, 4, 2}, 0, 0)) << "bounds twice the frame: (2x, 2y) tests (x, y)";
    EXPECT_TRUE(image->HitTest({0, 0, 4, 2}, 2, 0));
    EXPECT_FALSE(image->HitTest({0, 0, 0, 2}, 0, 0)) << "no area";
    // A point outside the bounds misses, whatever the mask holds.
    EXPECT_FALSE(image->HitTest({0, 0, 2, 1}, 5, 0));
    EXPECT_FALSE(image->HitTestMaskIsOpaque());
    image->SetHitTestMaskFrameIndex(0);
    // Frame 0 has alpha 255 in all its pixels, while frame 1 has a 127 and so is not opaque.
    EXPECT_TRUE(image->HitTestMaskIsOpaque());

    image->SetHitTestMask(ihtmTransparent);
    // The point lies on an opaque pixel and still misses, so this mode ignores the mask.
    EXPECT_FALSE(image->HitTest({0, 0, 2, 1}, 1, 0));
    image->SetHitTestMask(ihtmOpaque);
    EXPECT_TRUE(image->HitTest({0, 0, 2, 1}, 0, 0));
}

TEST(NUXSkinImageTest, MarginHitTestMapsZones)
{
    // 6 wide, margins 2: frame column 1 is opaque, the rest transparent.
    TImagePtr image = MakeImage(6, 6, [](Integer x, Integer) { return Quad(0, 0, 0, x == 1 || x == 5 ? 255 : 0); });
    image->SetMargins({2, 2, 2, 2});
    image->SetHitTestMask(ihtmMask);
    // The left border keeps its size, so x = 1 maps to column 1. Scaling the whole width would
    // give 1 * 6 / 60 = 0, a transparent column.
    EXPECT_TRUE(image->HitTest({0, 0, 60, 60}, 1, 30));
    // The centre squeezes 56 pixels onto 2 columns: x = 30 gives 2 + 28 * 2 / 56 = 3, which is
    // transparent.
    EXPECT_FALSE(image->HitTest({0, 0, 60, 60}, 30, 30));
    EXPECT_TRUE(image->HitTest({0, 0, 60, 60}, 59, 30)) << "right border maps 1:1 to column 5";
}

TEST(NUXSkinImageTest, AssignCopiesPixelsAndParametersAndFrameSizeResamples)
{
    TImagePtr source = MakeImage(8, 2, [](Integer x, Integer) { return Quad(Byte(x * 30), 0, 0, 255); });
    source->SetFrameCount(2);
    source->SetMargins({1, 0, 1, 0});
    TImagePtr copy = NewImage();
    copy->Assign(source.get());
    EXPECT_TRUE(copy->Equals(source.get()));

    // The source frames are 4 x 2. After resampling to 2 x 1 the two frames are stacked
    // vertically, which gives a picture 2 wide and 2 * 1 = 2 high, in premultiplied form.
    copy->SetFrameSize({2, 1});
    EXPECT_EQ(copy->Layout(), ilVertical);
    EXPECT_EQ(copy->FrameCount(), 2);
    EXPECT_EQ(copy->Width(), 2);
    EXPECT_EQ(copy->Height(), 2);
    EXPECT_EQ(copy->BitsState(), ibsPremultiplied);

    TNUXBitmap bitmap;
    source->SaveToBitmap(&bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    TImagePtr back = NewImage();
    back->LoadFromBitmap(&bitmap);
    // Element 5 lies in the top row, where blue is 5 * 30 = 150, so both the values and the row
    // order survive the trip through the bitmap.
    EXPECT_EQ(back->Bits()[5].rgbBlue, 150);
}

} // namespace
