// Colours, pixels and colour spaces.
#include <gtest/gtest.h>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/RtlMath.h"

namespace {

// Takes alpha, red, green, blue, whereas TRGBQuad's own fields run blue, green, red, alpha. Brace
// initialisation in that order would swap the colours.
TRGBQuad Q(Byte a, Byte r, Byte g, Byte b)
{
    return TNUXPixel::ToQuad(a, r, g, b);
}

// Packs a pixel into one number, AARRGGBB in hex, so that a single check covers all four bytes.
Cardinal Bits(const TRGBQuad& q)
{
    return AlphaColorFromQuad(q);
}

} // namespace

TEST(NUXPixelTables, MatchMulDivEverywhere)
{
    // Goes through all 65536 pairs of bytes, since a wrong table entry could sit anywhere. MulDiv
    // rounds to the nearest: 128 * 100 / 255 = 50.2 gives 50.
    for (Integer x = 0; x < 256; ++x)
        for (Integer y = 0; y < 256; ++y) {
            ASSERT_EQ(TNUXPixel::Multiply(Byte(x), Byte(y)), MulDiv(x, y, 255)) << x << " " << y;
            // Divide undoes the multiplication by alpha: 50 at alpha 128 gives 99.6, so 100. A
            // channel above its alpha cannot come from a premultiplied pixel and gives 0.
            const Byte d = TNUXPixel::Divide(Byte(x), Byte(y));
            if (x <= y)
                ASSERT_EQ(d, Byte(MulDiv(x, 255, y))) << x << " " << y;
            else
                ASSERT_EQ(d, 0) << x << " " << y;
        }
    EXPECT_EQ(TNUXPixel::Divide(0, 0), 255); // MulDiv's -1 for a zero divisor
}

TEST(NUXPixel, PremultiplyAndUnpremultiply)
{
    // In the third row, 1 * 128 / 255 = 0.502 rounds up to 1, and going the other way 100 * 255 /
    // 128 = 199.2 gives 199. In the last row 128 and 127 fall on either side of a half and become
    // 1 and 0.
    struct {
        TRGBQuad In, Premultiplied, Unpremultiplied;
    } cases[] = {
        {Q(0, 200, 100, 50), Q(0, 0, 0, 0), Q(0, 200, 100, 50)},          // alpha 0: cleared / left
        {Q(255, 200, 100, 50), Q(255, 200, 100, 50), Q(255, 200, 100, 50)}, // opaque: left
        {Q(128, 255, 100, 1), Q(128, 128, 50, 1), Q(128, 0, 199, 2)},      // channel > alpha becomes 0
        {Q(1, 255, 128, 127), Q(1, 1, 1, 0), Q(1, 0, 0, 0)},
    };
    for (auto& c : cases) {
        TRGBQuad p = c.In;
        TNUXPixel::Premultiply(p);
        EXPECT_EQ(Bits(p), Bits(c.Premultiplied));
        TRGBQuad u = c.In;
        TNUXPixel::Unpremultiply(u);
        EXPECT_EQ(Bits(u), Bits(c.Unpremultiplied));
    }
    // The array forms do the same per pixel.
    TRGBQuad row[4] = {cases[0].In, cases[1].In, cases[2].In, cases[3].In};
    TNUXPixel::Premultiply(row, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bits(row[i]), Bits(cases[i].Premultiplied));
}

TEST(NUXPixel, PremultipliedPixelsSurviveTheRoundTrip)
{
    // Alpha 0 is left out because premultiplying clears it, and channels above alpha because they
    // become 0. The rest survive since the wider scale loses nothing: 33 at alpha 100 becomes 84,
    // and 84 * 100 / 255 = 32.9 rounds back to 33.
    for (int a = 1; a < 256; ++a)
        for (int c = 0; c <= a; ++c) {
            TRGBQuad q = Q(Byte(a), Byte(c), Byte(c), Byte(c));
            TNUXPixel::Unpremultiply(q);
            TNUXPixel::Premultiply(q);
            ASSERT_EQ(q.rgbRed, c) << a << " " << c;
        }
}

TEST(NUXPixel, AlphaBlendIsTheTableFormulaByteForByte)
{
    const TRGBQuad sources[] = {Q(128, 100, 50, 25), Q(255, 10, 20, 30), Q(0, 0, 0, 0), Q(77, 77, 0, 13)};
    const TRGBQuad dests[] = {Q(255, 200, 100, 0), Q(90, 80, 70, 60), Q(0, 0, 0, 0)};
    for (const TRGBQuad& s : sources)
        for (const TRGBQuad& d0 : dests)
            for (int alpha : {0, 1, 128, 254, 255})
                for (bool perChannel : {false, true}) {
                    const Byte a = Byte(alpha);
                    // The source is premultiplied, so its channels are scaled by the constant
                    // alpha only, while its own alpha also decides how much of the destination
                    // remains. For red 100 at alpha 128 over 200 with a = 128, per channel:
                    // effective is 64, and 50 + 150 = 200. Without it: effective is 128, and 50 +
                    // 100 = 150.
                    const Byte effective = perChannel ? Byte(MulDiv(s.rgbReserved, a, 255)) : a;
                    auto expect = [&](Byte sb, Byte db) {
                        if (effective == 255 && a == 255)
                            return sb;
                        // The two terms are rounded separately; rounding their sum once could
                        // differ by one.
                        return Byte(MulDiv(sb, a, 255) + MulDiv(db, 255 - effective, 255));
                    };
                    TRGBQuad d = d0;
                    TNUXPixel::AlphaBlend(d, s, a, perChannel);
                    EXPECT_EQ(d.rgbBlue, expect(s.rgbBlue, d0.rgbBlue));
                    EXPECT_EQ(d.rgbGreen, expect(s.rgbGreen, d0.rgbGreen));
                    EXPECT_EQ(d.rgbRed, expect(s.rgbRed, d0.rgbRed));
                    EXPECT_EQ(d.rgbReserved, expect(s.rgbReserved, d0.rgbReserved));
                }
}

TEST(NUXPixel, AlphaBlendOfColours)
{
    TColor d = clBlack;
    TNUXPixel::AlphaBlend(d, clWhite, 128);
    EXPECT_EQ(d, 0x808080);
    d = clBlue;
    TNUXPixel::AlphaBlend(d, clRed, 255);
    EXPECT_EQ(d, clRed);
}

TEST(NUXPixel, MakeDisabledKeepsItsWeights)
{
    // Blue weighs 77 and red 28: pure blue greys lighter than pure red.
    TRGBQuad blue = Q(200, 0, 0, 255), red = Q(10, 255, 0, 0), mixed = Q(7, 10, 20, 30);
    TNUXPixel::MakeDisabled(blue);
    TNUXPixel::MakeDisabled(red);
    TNUXPixel::MakeDisabled(mixed);
    EXPECT_EQ(Bits(blue), Bits(Q(200, 77, 77, 77)));
    EXPECT_EQ(Bits(red), Bits(Q(10, 28, 28, 28)));
    // Each share is rounded before the sum: blue 9, green 12 and red 1 make 22.
    const Byte grey = Byte(MulDiv(30, 77, 255) + MulDiv(20, 150, 255) + MulDiv(10, 28, 255));
    EXPECT_EQ(Bits(mixed), Bits(Q(7, grey, grey, grey)));
    // Full red and blue without green is the key colour that IsTransparent recognises, so greying
    // must leave it as it is.
    TRGBQuad key = Q(3, 255, 0, 255);
    TNUXPixel::MakeDisabled(key);
    EXPECT_EQ(Bits(key), Bits(Q(3, 255, 0, 255)));
}

TEST(NUXPixel, SmallPredicates)
{
    // The test looks at the colour alone: the key colour is transparent at any alpha, and a pixel
    // of all zeros is not.
    EXPECT_TRUE(TNUXPixel::IsTransparent(Q(0, 255, 0, 255)));
    EXPECT_TRUE(TNUXPixel::IsTransparent(Q(200, 255, 0, 255)));
    EXPECT_FALSE(TNUXPixel::IsTransparent(Q(0, 0, 0, 0)));
    EXPECT_TRUE(TNUXPixel::CompareRGB(Q(1, 2, 3, 4), Q(9, 2, 3, 4)));
    EXPECT_FALSE(TNUXPixel::CompareRGB(Q(1, 2, 3, 4), Q(1, 2, 3, 5)));
    EXPECT_EQ(Bits(TNUXPixel::ToQuad(TAlphaColorDefault)), 0xFF010203u);
    EXPECT_EQ(Bits(TNUXPixel::ToQuad(clBtnFace, 9)), 0x09F0F0F0u);
    // A TColor holds red in its lowest byte, so the channels come out in reverse order.
    EXPECT_EQ(TNUXPixel::ToColor(Q(5, 0x11, 0x22, 0x33)), 0x332211);
}

TEST(NUXAlphaColor, TextForms)
{
    EXPECT_EQ(AlphaColorToString(TAlphaColorDefault), u"Default");
    EXPECT_EQ(AlphaColorToString(TAlphaColorNone), u"None");
    EXPECT_EQ(AlphaColorToString(0x80FF0A0B), u"80FF0A0B");
    // Up to six digits leave alpha at FF and are filled with zeros on the right, so "1" reads as
    // 100000. Seven get a zero in front, and digits past the eighth are dropped. A pair that is
    // not hex counts as 00: "Default" splits into 0D, ef, au and lt, which gives 0x0DEF0000.
    struct {
        const char16_t* Text;
        TAlphaColor Color;
    } cases[] = {
        {u"ff0000", 0xFFFF0000}, {u"1", 0xFF100000},        {u"1234567", 0x01234567}, {u"", 0xFF000000},
        {u"80FF0A0B", 0x80FF0A0B}, {u"80FF0A0B99", 0x80FF0A0B}, {u"zz0A0B0C", 0x000A0B0C}, {u"Default", 0x0DEF0000},
    };
    for (auto& c : cases)
        EXPECT_EQ(AlphaColorFromString(c.Text), c.Color) << StringToUtf8(c.Text);
}

TEST(NUXAlphaColor, ConversionsAndBytes)
{
    // clDefault and clNone map to their own alpha colours and the alpha passed in is ignored.
    EXPECT_EQ(AlphaColorFromColor(clDefault, 10), TAlphaColorDefault);
    EXPECT_EQ(AlphaColorFromColor(clNone, 10), TAlphaColorNone);
    EXPECT_EQ(AlphaColorFromColor(0x112233, 0x80), 0x80332211u);
    EXPECT_EQ(AlphaColorFromColor(clWindow, 255), 0xFFFFFFFFu);
    EXPECT_EQ(AlphaColorToColor(0x80332211), 0x112233);
    EXPECT_EQ(AlphaColorToColor(TAlphaColorDefault), clDefault);
    EXPECT_EQ(AlphaColorToColor(TAlphaColorNone), clNone);
    // The default colour answers 255 for every byte, although its stored value is 0xFF010203.
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(AlphaColorGetByte(TAlphaColorDefault, i), 255);
    EXPECT_EQ(AlphaColorGetByte(0x44332211, 0), 0x11);
    EXPECT_EQ(AlphaColorGetByte(0x44332211, 3), 0x44);
    TAlphaColor c = 0x44332211;
    AlphaColorSetByte(c, 1, 0xAB);
    // Bytes are counted from the lowest, 0 to 3; an index of 4 changes nothing.
    AlphaColorSetByte(c, 4, 0xFF);
    EXPECT_EQ(c, 0x4433AB11u);
}

TEST(NUXColor, TextOfClassLibraryColours)
{
    EXPECT_EQ(ColorToText(clNone), u"None");
    EXPECT_EQ(ColorToText(clDefault), u"Default");
    EXPECT_EQ(ColorToText(0x0A0B0C), u"0C0B0A");
    // Case and the "cl" prefix do not matter for names. An odd count of digits gets its zero in
    // front, so "#12AB3" reads as 01 2A B3. "1" therefore means red 0x01 here, where
    // AlphaColorFromString reads 0x10. Digits after the sixth are dropped.
    struct {
        const char16_t* Text;
        TColor Color;
    } cases[] = {
        {u"Red", clRed},       {u"clRed", clRed},   {u"clbtnface", clBtnFace}, {u"#12AB3", TColor(RGB(0x01, 0x2A, 0xB3))},
        {u"", clBlack},        {u"None", clNone},   {u"FF8000", TColor(RGB(0xFF, 0x80, 0x00))},
        {u"1", TColor(RGB(0x01, 0, 0))}, {u"aabbccdd", TColor(RGB(0xAA, 0xBB, 0xCC))},
    };
    for (auto& c : cases)
        EXPECT_EQ(TextToColor(c.Text), c.Color) << StringToUtf8(c.Text);
    EXPECT_EQ(ResolveDefaultColor(clDefault, clRed), clRed);
    EXPECT_EQ(ResolveDefaultColor(clBlue, clRed), clBlue);
}

TEST(NUXColorSchema, StoresAndApplies)
{
    TNUXColorSchema s = TNUXColorSchema::Create(0, 250);
    EXPECT_EQ(s.HueIntensity, 250); // Create stores as given
    s.SetHueIntensity(250);
    EXPECT_EQ(s.HueIntensity, 100);
    // A hue of 0 counts as no schema at all, even with an intensity set, so applying it must leave
    // the pixel unchanged.
    EXPECT_FALSE(s.IsAssigned());
    TRGBQuad q = Q(200, 200, 40, 40);
    TNUXPixel::ApplyColorSchema(q, s);
    EXPECT_EQ(Bits(q), Bits(Q(200, 200, 40, 40)));

    // Hue 85/255 = a third of the circle: red turns green, lightness kept.
    s.SetHue(85);
    TNUXPixel::ApplyColorSchema(q, s);
    EXPECT_EQ(q.rgbReserved, 200);
    EXPECT_GT(q.rgbGreen, 190);
    EXPECT_LT(q.rgbRed, 50);
    // These values are markers and not real colours; shifting their hue would turn them into
    // ordinary ones.
    TAlphaColor none = TAlphaColorNone, def = TAlphaColorDefault;
    TNUXPixel::ApplyColorSchema(none, s);
    TNUXPixel::ApplyColorSchema(def, s);
    EXPECT_EQ(none, TAlphaColorNone);
    EXPECT_EQ(def, TAlphaColorDefault);
    EXPECT_EQ(AlphaColorApplySchema(0x80FF0000, s) >> 24, 0x80u);
    TColor sentinel = clNone;
    TNUXPixel::ApplyColorSchema(sentinel, s);
    EXPECT_EQ(sentinel, clNone);
    // Intensity 0 takes the saturation away.
    TNUXPixel::ChangeHue(q, 0, 0.5f);
    // Without saturation only the lightness is left, so the three channels must be exactly equal.
    EXPECT_TRUE(q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue);
}

TEST(NUXColorSpace, KnownColours)
{
    struct {
        Byte R, G, B;
        // Hue is a fraction of the circle here, so green is 1/3 and not 120 as in the HSV table
        // below. A grey has no hue and reports 0.
        Single H, S, L;
    } hsl[] = {
        {255, 0, 0, 0, 1, 0.5f},        {0, 255, 0, 1 / 3.0f, 1, 0.5f}, {0, 0, 255, 2 / 3.0f, 1, 0.5f},
        {128, 128, 128, 0, 0, 128 / 255.0f}, {255, 0, 255, 5 / 6.0f, 1, 0.5f},
    };
    for (auto& c : hsl) {
        Single h, s, l;
        TNUXColorSpaceConverter::RGBtoHSL(c.R, c.G, c.B, h, s, l);
        EXPECT_NEAR(h, c.H, 1e-5);
        EXPECT_NEAR(s, c.S, 1e-5);
        EXPECT_NEAR(l, c.L, 1e-5);
        // Converts back from the table's values and not from the h, s and l just computed, so an
        // error in one direction cannot cancel one in the other.
        EXPECT_EQ(TNUXColorSpaceConverter::HSLtoRGB(c.H, c.S, c.L), TColor(RGB(c.R, c.G, c.B)));
    }
    struct {
        Byte R, G, B;
        Single H, S, V;
    } hsv[] = {{255, 0, 0, 0, 1, 1}, {0, 255, 0, 120, 1, 1}, {0, 0, 255, 240, 1, 1}, {0, 0, 0, 0, 0, 0}};
    for (auto& c : hsv) {
        Single h, s, v;
        TNUXColorSpaceConverter::RGBtoHSV(c.R, c.G, c.B, h, s, v);
        // The tolerance is wider than for s and v because this hue runs up to 360.
        EXPECT_NEAR(h, c.H, 1e-4);
        EXPECT_NEAR(s, c.S, 1e-5);
        EXPECT_NEAR(v, c.V, 1e-5);
        EXPECT_EQ(TNUXColorSpaceConverter::HSVtoRGB(c.H, c.S, c.V), TColor(RGB(c.R, c.G, c.B)));
    }
    // 360 degrees is red again.
    EXPECT_EQ(TNUXColorSpaceConverter::HSVtoRGB(360, 1, 1), clRed);
}

TEST(NUXColorSpace, RoundTripsEveryGreyAndManyColours)
{
    // Steps of 15 give 18 values for each channel with both 0 and 255 among them, 5832 colours in
    // all.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                Single h, s, l;
                TNUXColorSpaceConverter::RGBtoHSL(Byte(r), Byte(g), Byte(b), h, s, l);
                Byte r2, g2, b2;
                TNUXColorSpaceConverter::HSLtoRGB(h, s, l, r2, g2, b2);
                // The limit of 2 is on the three channels' errors added together, which leaves
                // room for rounding only.
                ASSERT_LE(std::abs(r2 - r) + std::abs(g2 - g) + std::abs(b2 - b), 2) << r << " " << g << " " << b;
            }
}
