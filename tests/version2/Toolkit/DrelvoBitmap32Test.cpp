#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSurface.h"
#include "version2/Toolkit/DrelvoBitmap32.h"

namespace v2 {
namespace {

using namespace std::literals;

// A bitmap of one pixel value.
void FillBitmap(TDrelvoBitmap32& b, Integer w, Integer h, TMyPixel p)
{
    b.SetSize(w, h);
    std::fill(b.Pixels(), b.Pixels() + w * h, p);
}

std::string Chunk(Integer w, Integer h, std::string_view version = "\x00\x00\x80\x3F"sv)
{
    std::string s = "bmp32"s + std::string(version) + "\x01\x01\x02"s;
    for (Integer v : {w, h, 3, 1, 2, 3, 4})
        s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

TEST(V2DrelvoBitmap32Test, TheChunkIsWrittenAndReadBack)
{
    TDrelvoBitmap32 b;
    b.SetSize(3, 2);
    for (Integer i = 0; i < 6; ++i)
        b.Pixels()[i] = {Byte(i), Byte(10 + i), Byte(20 + i), Byte(i == 0 ? 0 : 128)};
    b.SetFrameCount(3);
    b.FrameDirection = 1;
    b.StretchMode = 2;
    b.Margins = {1, 2, 3, 4};
    TMemoryStream out;
    b.WriteData(&out);
    const std::string bytes = StreamText(out);
    ASSERT_EQ(bytes.size(), 40u + 24u);
    EXPECT_EQ(bytes.substr(0, 40), "bmp32\x00\x00\x80\x3F\x01\x01\x02"s + "\x03\0\0\0\x02\0\0\0\x03\0\0\0"s +
                                       "\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0"s);
    EXPECT_EQ(bytes.substr(40, 4), "\x00\x0A\x14\x00"s) << "the first pixel, blue green red alpha";

    TDrelvoBitmap32 read;
    Integer changes = 0;
    struct TCounter {
        Integer* Count;
        void Changed(TDrelvoBitmap32*) { ++*Count; }
    } counter{&changes};
    read.OnChange = TDrelvoBitmap32Event(&counter, &TCounter::Changed);
    out.SetPosition(0);
    read.ReadData(&out);
    EXPECT_EQ((TSize{read.Width(), read.Height()}), (TSize{3, 2}));
    EXPECT_EQ(read.FrameCount(), 3);
    EXPECT_EQ(read.FrameDirection, 1);
    EXPECT_EQ(read.StretchMode, 2);
    EXPECT_EQ(read.Margins, (TRect{1, 2, 3, 4}));
    EXPECT_TRUE(read.Analysed());
    EXPECT_TRUE(read.HasAlpha());
    EXPECT_EQ(std::memcmp(read.Pixels(), b.Pixels(), 24), 0);
    EXPECT_GE(changes, 1);
}

TEST(V2DrelvoBitmap32Test, ChunksOfAnotherVersionOrSignatureAreSkipped)
{
    for (const std::string& chunk : {Chunk(1, 1, "\x00\x00\x00\x40"sv) + "PIXL", "bmp31" + Chunk(1, 1).substr(5)}) {
        TDrelvoBitmap32 b;
        FillBitmap(b, 2, 2, {1, 2, 3, 4});
        TBytesStream in(TBytes(chunk.begin(), chunk.end()));
        b.ReadData(&in);
        EXPECT_EQ(in.Position(), 40);
        EXPECT_EQ(b.Width(), 2);
        EXPECT_EQ(b.Pixels()[3], (TMyPixel{1, 2, 3, 4}));
    }
}

TEST(V2DrelvoBitmap32Test, SizesTheDataCannotHoldAreAReadErrorThatKeepsTheBitmap)
{
    const std::string cases[] = {
        Chunk(1, 1).substr(0, 30),               // the header cut short
        Chunk(2, 2) + std::string(15, 'x'),      // one byte of pixels missing
        Chunk(0x7FFFFFFF, 0x7FFFFFFF),           // a size from a damaged file
        Chunk(-2, -2) + std::string(16, 'x'),    // negative sizes whose product fits
        Chunk(65536, 65536),                     // 2^32 pixels: no wrap to 0
    };
    for (const std::string& chunk : cases) {
        TDrelvoBitmap32 b;
        FillBitmap(b, 2, 1, {1, 2, 3, 4});
        TBytesStream in(TBytes(chunk.begin(), chunk.end()));
        EXPECT_THROW(b.ReadData(&in), EReadError) << chunk.size();
        EXPECT_EQ((TSize{b.Width(), b.Height()}), (TSize{2, 1}));
        EXPECT_EQ(b.Pixels()[1], (TMyPixel{1, 2, 3, 4}));
    }
    TDrelvoBitmap32 empty;
    const std::string noPixels = Chunk(0, 5);
    TBytesStream in(TBytes(noPixels.begin(), noPixels.end()));
    empty.ReadData(&in);
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.FrameCount(), 1) << "an empty bitmap has one frame";
}

TEST(V2DrelvoBitmap32Test, AlphaAnalysis)
{
    const TMyPixel grey{50, 50, 50, 0}, magenta{255, 0, 255, 0};
    struct {
        Byte AlphaA, AlphaB;
        bool HasAlpha;
        Byte MagentaAlpha, GreyAlpha;
    } cases[] = {
        {0, 0, true, 0, 255},       // a 24-bit source: keyed by magenta
        {255, 255, true, 0, 255},   // opaque: the same
        {0, 255, true, 255, 0},     // a real mask: magenta stays visible
        {255, 128, true, 128, 255}, // a value between
    };
    for (const auto& c : cases) {
        TDrelvoBitmap32 b;
        b.SetSize(3, 1);
        b.Pixels()[0] = {magenta.rgbBlue, magenta.rgbGreen, magenta.rgbRed, c.AlphaB};
        b.Pixels()[1] = {grey.rgbBlue, grey.rgbGreen, grey.rgbRed, c.AlphaA};
        b.Pixels()[2] = {grey.rgbBlue, grey.rgbGreen, grey.rgbRed, c.AlphaB};
        EXPECT_EQ(b.HasAlpha(), c.HasAlpha) << int(c.AlphaA) << "/" << int(c.AlphaB);
        EXPECT_EQ(b.GetAlpha(0, 0), c.MagentaAlpha) << int(c.AlphaA) << "/" << int(c.AlphaB);
        EXPECT_EQ(b.GetAlpha(1, 0), c.GreyAlpha) << int(c.AlphaA) << "/" << int(c.AlphaB);
    }
    TDrelvoBitmap32 opaque;
    FillBitmap(opaque, 2, 1, {1, 2, 3, 0});
    EXPECT_FALSE(opaque.HasAlpha()) << "no magenta: nothing transparent";
    EXPECT_EQ(opaque.GetAlpha(0, 0), 255);
}

TEST(V2DrelvoBitmap32Test, FrameCountAndFrames)
{
    TDrelvoBitmap32 b;
    b.SetSize(10, 4);
    struct {
        Integer Count, Result;
    } counts[] = {{0, 1}, {20, 10}, {-3, 1}, {5, 5}};
    for (const auto& c : counts) {
        b.SetFrameCount(c.Count);
        EXPECT_EQ(b.FrameCount(), c.Result) << c.Count;
    }
    EXPECT_EQ(b.GetFrameRect(1), (TRect{2, 0, 4, 4}));
    EXPECT_EQ(b.GetFrameRect(9), (TRect{8, 0, 10, 4})) << "the index clamped";
    b.SetSize(4, 10);
    b.FrameDirection = 1;
    EXPECT_EQ(b.GetFrameRect(-1), (TRect{0, 0, 4, 2}));
    b.FrameDirection = 7;
    EXPECT_EQ(b.GetFrameRect(2), (TRect{0, 0, 4, 10}));
}

TEST(V2DrelvoBitmap32Test, DrawingBlendsWithTheOpacity)
{
    TTestSurface s(4, 1);
    s.Fill(0xFF000000); // black
    TDrelvoBitmap32 white;
    FillBitmap(white, 4, 1, {255, 255, 255, 255});
    white.DrawAlpha(s.DC, {0, 0, 4, 1}, 128);
    EXPECT_EQ(s.At(0, 0), 0xFF7E7E7Eu) << "c = (128 x 255) shr 8 = 127, (255 x 127) shr 8 = 126";
    white.DrawAlpha(s.DC, {0, 0, 4, 1}, 300);
    EXPECT_EQ(s.At(3, 0), 0xFFFFFFFFu) << "clamped to 255: without alpha a plain copy";

    // Frame A red, frame B green, side by side.
    TDrelvoBitmap32 frames;
    frames.SetSize(2, 1);
    frames.Pixels()[0] = {0, 0, 255, 200};
    frames.Pixels()[1] = {0, 255, 0, 200};
    frames.SetFrameCount(2);
    struct {
        Integer Alpha;
        Cardinal Result;
    } blends[] = {{0, 0xFF00C700}, {255, 0xFFC70000}};
    for (const auto& c : blends) {
        s.Fill(0xFF000000);
        frames.DrawFrameBlend(s.DC, {0, 0, 1, 1}, c.Alpha, 0, 1);
        EXPECT_EQ(s.At(0, 0), c.Result) << c.Alpha;
    }
}

// Every source alpha over assorted targets at each kind of opacity, in a
// row whose length is not a multiple of four, comes out as one pixel's rule
// gives it: (D x (255 - c) + S x c) shr 8 with c the alpha scaled by the
// opacity; alpha 0 keeps the target's colour; the result is opaque.
TEST(V2DrelvoBitmap32Test, EveryAlphaAndOpacityBlendsByThePixelRule)
{
    constexpr Integer Width = 263; // steps of eight, one of four, three alone
    TDrelvoBitmap32 source;
    source.SetSize(Width, 1);
    for (Integer x = 0; x < Width; ++x)
        source.Pixels()[x] = {Byte(x * 7), Byte(255 - x), Byte(x * 3), Byte(x % 256)};
    auto target = [](Integer x) { return Cardinal(0x10000000u * Cardinal(x % 16) | (Cardinal(x * 0x010305) & 0xFFFFFF)); };
    for (Integer opacity : {1, 100, 128, 254, 255}) {
        TTestSurface s(Width, 1);
        for (Integer x = 0; x < Width; ++x)
            s.At(x, 0) = target(x);
        source.DrawAlpha(s.DC, {0, 0, Width, 1}, opacity);
        for (Integer x = 0; x < Width; ++x) {
            const TMyPixel& p = source.Pixels()[x];
            const Integer c = opacity > 254 ? p.rgbReserved : (opacity * p.rgbReserved) >> 8;
            const Cardinal d = target(x);
            auto channel = [&](Integer shift, Byte value) {
                const Cardinal old = (d >> shift) & 0xFF;
                return (p.rgbReserved == 0 ? old : (old * Cardinal(255 - c) + Cardinal(value) * Cardinal(c)) >> 8) << shift;
            };
            const Cardinal expected = 0xFF000000u | channel(16, p.rgbRed) | channel(8, p.rgbGreen) | channel(0, p.rgbBlue);
            ASSERT_EQ(s.At(x, 0), expected) << "x " << x << ", opacity " << opacity;
        }
    }
}

// A target the DC may draw on only in part is blended through a copy: the
// pixels it may draw on come out as on an unclipped target, the others stay.
TEST(V2DrelvoBitmap32Test, AClippedTargetBlendsOnlyWhereItMayDraw)
{
    constexpr Integer Width = 21, Height = 3;
    TDrelvoBitmap32 source;
    source.SetSize(Width, Height);
    for (Integer i = 0; i < Width * Height; ++i)
        source.Pixels()[i] = {Byte(i * 5), Byte(200 - i), Byte(i * 3), Byte(i * 4)};
    TTestSurface whole(Width + 2, Height + 1), clipped(Width + 2, Height + 1);
    whole.Fill(0x80402010);
    clipped.Fill(0x80402010);
    SetWindowOrgEx(whole.DC, -2, -1, nullptr);
    SetWindowOrgEx(clipped.DC, -2, -1, nullptr);
    IntersectClipRect(clipped.DC, 3, 0, 9, 2);
    source.DrawAlpha(whole.DC, {0, 0, Width, Height}, 200);
    source.DrawAlpha(clipped.DC, {0, 0, Width, Height}, 200);
    for (Integer y = 0; y <= Height; ++y)
        for (Integer x = 0; x < Width + 2; ++x) {
            const bool drawn = x >= 5 && x < 11 && y >= 1 && y < 3;
            EXPECT_EQ(clipped.At(x, y), drawn ? whole.At(x, y) : 0x80402010u) << x << ", " << y;
        }
}

TEST(V2DrelvoBitmap32Test, CopyModesAndNinePartFrames)
{
    // Pixels numbered by their column: blue = x.
    TDrelvoBitmap32 b;
    b.SetSize(3, 1);
    for (Byte x = 0; x < 3; ++x)
        b.Pixels()[x] = {x, 0, 0, 255};
    auto columns = [](const TTestSurface& s) {
        std::string out;
        for (Integer x = 0; x < s.Width; ++x)
            out += s.At(x, 0) >> 24 ? char('0' + (s.At(x, 0) & 0xFF)) : '-';
        return out;
    };
    struct {
        Byte Mode;
        TRect Margins;
        Integer Width;
        std::string Result;
    } cases[] = {
        {0, {}, 5, "012--"},             // none: unscaled
        {1, {}, 5, "01122"},             // nearest: round(j x 3 / 5)
        {1, {}, 2, "02"},                // round(1.5) is 2
        {2, {}, 7, "0120120"},           // tiled from the left
        {1, {1, 0, 1, 0}, 6, "011112"},  // corners kept, the centre stretched
        {2, {1, 0, 1, 0}, 6, "011112"},  // the centre tiled
        {1, {2, 0, 2, 0}, 3, "012"},     // narrower than the margins: one copy
        {2, {2, 0, 1, 0}, 6, "01---2"},  // no centre left: nothing, and no endless tile
        {2, {-1, 0, 0, 0}, 4, "0120"},   // a negative margin leaves an empty part
        {1, {4, 0, 0, 0}, 5, "0122-"},   // a margin wider than the source reads only the source
    };
    for (const auto& c : cases) {
        TTestSurface s(c.Width, 1);
        b.StretchMode = c.Mode;
        b.Margins = c.Margins;
        b.Draw(s.DC, {0, 0, c.Width, 1});
        EXPECT_EQ(columns(s), c.Result) << int(c.Mode) << " margins " << c.Margins.Left << "," << c.Margins.Right;
    }
}

} // namespace
} // namespace v2
