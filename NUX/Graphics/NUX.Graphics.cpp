// Colours, pixels and colour spaces.
#include "NUX/Graphics/NUX.Graphics.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.Colors.h"
#include "platform/rtl/NumberText.h"

// --- Tables ----------------------------------------------------------------------

namespace {

// x * y / 255 rounded half up, which is MulDiv's rounding for these operands.
constexpr std::array<Byte, 65536> BuildMulTable()
{
    std::array<Byte, 65536> t{};
    // The cell is x * 256 + y, the same as the x << 8 | y that Multiply reads, so a pointer moved
    // by y walks one column in steps of 256. Example: 128 * 128 = 16384, plus 127 and divided by
    // 255 gives 64. The largest product, 255 * 255, gives 255, so the cast never truncates.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            t[size_t(x * 256 + y)] = Byte((x * y + 127) / 255);
    return t;
}

// c * 255 / a rounded half up for c <= a; the rest 0. D[0][0] is MulDiv's
// answer to a zero divisor (-1) as a byte.
constexpr std::array<Byte, 65536> BuildDivTable()
{
    // Zero-filled first: cells with c above a are not written below and keep this 0.
    std::array<Byte, 65536> t{};
    t[0] = 255;
    // Starts at 1 because a is the divisor. Numerator and divisor are both doubled so that adding
    // a means adding one half: c = 64, a = 128 gives (32640 + 128) / 256 = 128, where the exact
    // value is 127.5.
    for (int a = 1; a < 256; ++a)
        for (int c = 0; c <= a; ++c)
            t[size_t(c * 256 + a)] = Byte((2 * c * 255 + a) / (2 * a));
    return t;
}

} // namespace

// The header's extern declaration gives these constants external linkage. They are built at
// compile time, so code running during static initialisation can already use them.
constexpr std::array<Byte, 65536> detail::PixelMulTable = BuildMulTable();
constexpr std::array<Byte, 65536> detail::PixelDivTable = BuildDivTable();

// --- Alpha colours -------------------------------------------------------------

namespace {

// Answers 0..15, or -1 for another character, hence int rather than Byte.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A pair of hex digits; 0 when either is not one.
Byte HexPair(char16_t hi, char16_t lo)
{
    // One bad digit spoils the pair: "G5" gives 0, not 5.
    int h = HexDigit(hi), l = HexDigit(lo);
    return h < 0 || l < 0 ? 0 : Byte(h * 16 + l);
}

} // namespace

// The sentinels are compared first because only three bytes of the resolved colour are kept, which
// would lose their meaning. AAlpha is ignored for them.
TAlphaColor AlphaColorFromColor(TColor AColor, Byte AAlpha)
{
    if (AColor == clDefault)
        return TAlphaColorDefault;
    if (AColor == clNone)
        return TAlphaColorNone;
    COLORREF rgb = ColorToRGB(AColor);
    return AlphaColorFromARGB(AAlpha, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor AlphaColorToColor(TAlphaColor AColor)
{
    if (AColor == TAlphaColorDefault)
        return clDefault;
    if (AColor == TAlphaColorNone)
        return clNone;
    // Red and blue swap places and the alpha is dropped: $FF112233 becomes $332211.
    return TColor(((AColor >> 16) & 0xFF) | (AColor & 0xFF00) | ((AColor & 0xFF) << 16));
}

UnicodeString AlphaColorToString(TAlphaColor AColor)
{
    if (AColor == TAlphaColorNone)
        return u"None";
    if (AColor == TAlphaColorDefault)
        return u"Default";
    return IntToHex(UInt64(AColor), 8);
}

TAlphaColor AlphaColorFromString(std::u16string_view AText)
{
    // AARRGGBB: up to six digits are opaque and padded on the right, seven
    // are padded on the left.
    char16_t d[8] = {u'F', u'F', u'0', u'0', u'0', u'0', u'0', u'0'};
    // Characters past the eighth are ignored. "F0" lands at index 2 and gives FFF00000, "1234567"
    // lands at index 1 behind a "0" and gives 01234567, and eight digits overwrite the preset FF
    // alpha. Empty text gives opaque black.
    const size_t n = std::min<size_t>(AText.size(), 8);
    const size_t start = n <= 6 ? 2 : 8 - n;
    if (n == 7)
        d[0] = u'0';
    std::copy_n(AText.data(), n, d + start);
    return AlphaColorFromARGB(HexPair(d[0], d[1]), HexPair(d[2], d[3]), HexPair(d[4], d[5]), HexPair(d[6], d[7]));
}

Byte AlphaColorGetByte(TAlphaColor AColor, Integer AIndex)
{
    if (AIndex < 0 || AIndex > 3)
        return 0;
    return AColor == TAlphaColorDefault ? 255 : Byte(AColor >> (AIndex * 8));
}

void AlphaColorSetByte(TAlphaColor& AColor, Integer AIndex, Byte AValue)
{
    if (AIndex < 0 || AIndex > 3)
        return;
    const int shift = AIndex * 8;
    // Clears the byte, then sets it: index 2 with $80 turns $FF112233 into $FF802233. The casts
    // keep the shift by 24 unsigned.
    AColor = (AColor & ~(TAlphaColor(0xFF) << shift)) | (TAlphaColor(AValue) << shift);
}

TAlphaColor AlphaColorApplySchema(TAlphaColor AColor, const TNUXColorSchema& ASchema)
{
    // Works on the by-value parameter, so the caller's colour is untouched.
    TNUXPixel::ApplyColorSchema(AColor, ASchema);
    return AColor;
}

// --- Class-library colours -----------------------------------------------------

UnicodeString ColorToText(TColor AColor)
{
    if (AColor == clNone)
        return u"None";
    if (AColor == clDefault)
        return u"Default";
    // The low byte of a TColor is red, so it is written first: $0000FF gives "FF0000".
    return IntToHex(UInt64(AColor & 0xFF), 2) + IntToHex(UInt64((AColor >> 8) & 0xFF), 2) +
           IntToHex(UInt64((AColor >> 16) & 0xFF), 2);
}

TColor TextToColor(std::u16string_view AText)
{
    // Set by IdentToColor and read only after it succeeds. Names are tried before hex digits.
    TColor color;
    if (IdentToColor(AText, color) || IdentToColor(u"cl" + UnicodeString(AText), color))
        return color;
    // The first six hex digits as RRGGBB; an odd count gets a "0" in front,
    // a short one "0"s behind.
    char16_t d[7] = {u'0', u'0', u'0', u'0', u'0', u'0', u'0'};
    // count stops at the buffer's size while total goes on, so the parity tested below is that of
    // all hex digits in the text. Other characters are skipped.
    size_t count = 0, total = 0;
    for (char16_t c : AText) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) {
            if (count < 7)
                d[count++] = c;
            ++total;
        }
    }
    if (total % 2) {
        // Copied from the back because the ranges overlap with the target to the right. "abc"
        // becomes "0abc00": red $0A, green $BC, blue 0.
        std::copy_backward(d, d + 6, d + 7);
        d[0] = u'0';
    }
    return TColor(RGB(HexPair(d[0], d[1]), HexPair(d[2], d[3]), HexPair(d[4], d[5])));
}

// --- Pixels ----------------------------------------------------------------------

TRGBQuad TNUXPixel::ToQuad(TColor AColor, Byte AAlpha)
{
    COLORREF rgb = ColorToRGB(AColor);
    // The order is that of the structure's fields: blue, green, red, alpha.
    return {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), AAlpha};
}

void TNUXPixel::Premultiply(TRGBQuad* P, Integer ACount)
{
    // A negative count is taken as 0, so the loop does not run; the other array forms do the same.
    for (TRGBQuad* end = P + std::max(ACount, 0); P < end; ++P)
        Premultiply(*P);
}

void TNUXPixel::Unpremultiply(TRGBQuad* P, Integer ACount)
{
    for (TRGBQuad* end = P + std::max(ACount, 0); P < end; ++P)
        Unpremultiply(*P);
}

void TNUXPixel::AlphaBlend(TColor& D, TColor S, Byte AAlpha)
{
    // With both quads opaque the effective alpha equals AAlpha. Black over white at 128 leaves 255
    // * 127 / 255 = 127 in each channel. D comes back as plain RGB even if it was a system colour.
    TRGBQuad d = ToQuad(D, 255);
    AlphaBlend(d, ToQuad(S, 255), AAlpha, true);
    D = ToColor(d);
}

void TNUXPixel::MakeDisabled(TRGBQuad* P, Integer ACount)
{
    for (TRGBQuad* end = P + std::max(ACount, 0); P < end; ++P)
        MakeDisabled(*P);
}

void TNUXPixel::ChangeHue(TRGBQuad& Q, Single AIntensity, Single AHueValue)
{
    if (IsTransparent(Q))
        return;
    Single h, s, l;
    TNUXColorSpaceConverter::RGBtoHSL(Q.rgbRed, Q.rgbGreen, Q.rgbBlue, h, s, l);
    // Only the three colour channels are passed by reference, so the alpha stays.
    TNUXColorSpaceConverter::HSLtoRGB(AHueValue, s * AIntensity, l, Q.rgbRed, Q.rgbGreen, Q.rgbBlue);
}

void TNUXPixel::ChangeHue(TRGBQuad* P, Integer ACount, Single AIntensity, Single AHueValue)
{
    for (TRGBQuad* end = P + std::max(ACount, 0); P < end; ++P)
        ChangeHue(*P, AIntensity, AHueValue);
}

void TNUXPixel::ChangeHue(TRGBQuad* P, Integer ACount, const TNUXColorSchema& ASchema)
{
    // There is no IsAssigned test here: a schema with hue 0 still recolours the pixels, so a
    // caller that wants it to mean "no change" must test first.
    ChangeHue(P, ACount, ASchema.HueIntensity / 100.0f, ASchema.Hue / 255.0f);
}

void TNUXPixel::ApplyColorSchema(TColor& AColor, const TNUXColorSchema& ASchema)
{
    // The sentinels are no colours to recolour.
    if (!ASchema.IsAssigned() || AColor == clNone || AColor == clDefault)
        return;
    TRGBQuad q = ToQuad(AColor, 255);
    ApplyColorSchema(q, ASchema);
    AColor = ToColor(q);
}

void TNUXPixel::ApplyColorSchema(TAlphaColor& AColor, const TNUXColorSchema& ASchema)
{
    // Without the test for Default, ToQuad would make it opaque and the result would be an
    // ordinary colour.
    if (!ASchema.IsAssigned() || AColor == TAlphaColorNone || AColor == TAlphaColorDefault)
        return;
    TRGBQuad q = ToQuad(AColor);
    ApplyColorSchema(q, ASchema);
    AColor = AlphaColorFromQuad(q);
}

void TNUXPixel::ApplyColorSchema(TRGBQuad& Q, const TNUXColorSchema& ASchema)
{
    if (ASchema.IsAssigned())
        ChangeHue(Q, ASchema.HueIntensity / 100.0f, ASchema.Hue / 255.0f);
}

// --- Colour spaces ---------------------------------------------------------------

namespace {

// Half to even, within a byte.
Byte RoundByte(Single v)
{
    // Clamped before the cast, which would otherwise wrap or be undefined for values outside a
    // byte.
    return Byte(std::clamp(std::nearbyint(v), 0.0f, 255.0f));
}

} // namespace

void TNUXColorSpaceConverter::HSLtoRGB(Single H, Single S, Single L, Byte& R, Byte& G, Byte& B)
{
    ::HSLToRGB(H, S, L, R, G, B);
}

TColor TNUXColorSpaceConverter::HSLtoRGB(Single H, Single S, Single L)
{
    Byte r, g, b;
    HSLtoRGB(H, S, L, r, g, b);
    return TColor(RGB(r, g, b));
}

void TNUXColorSpaceConverter::RGBtoHSL(Byte R, Byte G, Byte B, Single& H, Single& S, Single& L)
{
    ::RGBToHSL(R, G, B, H, S, L);
}

void TNUXColorSpaceConverter::RGBtoHSL(TColor AColor, Single& H, Single& S, Single& L)
{
    COLORREF rgb = ColorToRGB(AColor);
    RGBtoHSL(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), H, S, L);
}

void TNUXColorSpaceConverter::HSVtoRGB(Single H, Single S, Single V, Byte& R, Byte& G, Byte& B)
{
    // The fraction is taken within the sector before it wraps, so 360 degrees
    // is red like 0.
    const Single sectors = H / 60;
    const Single whole = std::trunc(sectors);
    // % keeps the sign of its left operand; adding 6 and taking it again keeps the row index in
    // 0..5.
    const int i = ((int(whole) % 6) + 6) % 6;
    const Single f = sectors - whole;
    // Each row below orders v (highest), p (lowest) and the falling q or rising t for one
    // 60-degree sector. H = 90, S = V = 1 gives i = 1, f = 0.5, q = 127.5 and so (128, 255, 0).
    const Single v = V * 255, p = v * (1 - S), q = v * (1 - S * f), t = v * (1 - S * (1 - f));
    const Single rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    R = RoundByte(rgb[i][0]);
    G = RoundByte(rgb[i][1]);
    B = RoundByte(rgb[i][2]);
}

TColor TNUXColorSpaceConverter::HSVtoRGB(Single H, Single S, Single V)
{
    Byte r, g, b;
    HSVtoRGB(H, S, V, r, g, b);
    return TColor(RGB(r, g, b));
}

void TNUXColorSpaceConverter::RGBtoHSV(Byte R, Byte G, Byte B, Single& H, Single& S, Single& V)
{
    const Byte max = std::max({R, G, B}), min = std::min({R, G, B});
    V = max / 255.0f;
    // Black is handled apart to avoid dividing by 0.
    S = max == 0 ? 0 : 1 - Single(min) / max;
    // Greys have no hue; leaving here also keeps delta from being 0 below.
    if (max == min) {
        H = 0;
        return;
    }
    const Single delta = Single(max - min);
    // The differences are computed as int, so they may be negative. On a tie red wins over green,
    // and green over blue.
    if (R == max)
        H = 60 * (G - B) / delta;
    else if (G == max)
        H = 60 * (B - R) / delta + 120;
    else
        H = 60 * (R - G) / delta + 240;
    // Only the red branch can go below 0: magenta gives 60 * (0 - 255) / 255 = -60, which becomes
    // 300.
    if (H < 0)
        H += 360;
}

void TNUXColorSpaceConverter::RGBtoHSV(TColor AColor, Single& H, Single& S, Single& V)
{
    COLORREF rgb = ColorToRGB(AColor);
    RGBtoHSV(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), H, S, V);
}
