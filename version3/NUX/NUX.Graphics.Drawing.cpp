// Fills, frames, glyphs, copies, blends and regions from bitmaps.
#include <vector>

#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

void FillRectBordersDouble(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, TNUXBorders ABorders)
{
    // The second frame lies one pixel further in, but only on the named sides. With R = {0, 0, 10,
    // 10} and just mTop, the first line is row 0 and the second row 1, both still running from 0
    // to 10.
    FillRectBorders(DC, R, AColor1, ABorders, 1);
    FillRectBorders(DC, RectAdjustByBorders(R, {1, 1, 1, 1}, ABorders, true), AColor2, ABorders, 1);
}

void FillRectGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2)
{
    // A missing colour is replaced by the other one, so the gradient code sees two real colours.
    // Two equal colours also end in a plain fill.
    if (AColor1 == clNone)
        FillRectWithColor(DC, R, AColor2);
    else if (AColor2 == clNone || AColor2 == AColor1)
        FillRectWithColor(DC, R, AColor1);
    else if (RectHeight(R) > 0)
        FillRectGradientLines(DC, R, ColorToRGB(AColor1), ColorToRGB(AColor2), false);
}

void FillRectGradientHorz(HDC DC, const TRect& R, TColor AColor1, TColor AColor2)
{
    // Same choice as in FillRectGradient, but the colours run across the width, so here it is the
    // width that must be positive. Equal colours take the gradient path.
    if (AColor1 == clNone)
        FillRectWithColor(DC, R, AColor2);
    else if (AColor2 == clNone)
        FillRectWithColor(DC, R, AColor1);
    else if (RectWidth(R) > 0)
        FillRectGradientLines(DC, R, ColorToRGB(AColor1), ColorToRGB(AColor2), true);
}

void FillRectBlackFramed(TCanvas* ACanvas, const TRect& R, Integer AWidth)
{
    HDC dc = ACanvas->Handle();
    // The whole rectangle is painted black first; the smaller fill that follows leaves a black
    // frame AWidth wide.
    FillRectBlack(dc, R);
    FillRectWithColor(dc, RectInflate(R, -AWidth, -AWidth), 0x8F2929);
}

void DrawCheckerboard(HDC DC, const TRect& R, Integer ACellSize)
{
    POINT old;
    // Patterns are aligned to the brush origin of the DC. Moving it to R's corner starts the cells
    // there wherever R lies, and the old origin is put back for later drawing.
    SetBrushOrgEx(DC, R.Left, R.Top, &old);
    FillRectCellPattern(DC, R, 0xFFFFFF, 0xBFBFBF, ACellSize);
    SetBrushOrgEx(DC, old.x, old.y, nullptr);
}

void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer AKind)
{
    if (AColor == clNone)
        return;
    // The box fixes the centre and the edge where the base lies. The 7 pixel base reaches one
    // pixel past the box on both sides.
    const TRect box = RectCenter(R, 5, 5);
    const Integer midX = box.Left + 2, midY = box.Top + 2;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(AColor));
    // Line i is 7 - 2i long, i steps from the base to the tip.
    for (Integer i = 0; i < 4; ++i) {
        const Integer half = 3 - i;
        RECT line;
        switch (AKind) {
        case 0: line = {box.Left + i, midY - half, box.Left + i + 1, midY + half + 1}; break;
        case 1: line = {box.Right - 1 - i, midY - half, box.Right - i, midY + half + 1}; break;
        case 2: line = {midX - half, box.Bottom - 1 - i, midX + half + 1, box.Bottom - i}; break;
        default: line = {midX - half, box.Top + i, midX + half + 1, box.Top + i + 1}; break;
        }
        FillRect(DC, &line, brush);
    }
    DeleteObject(brush);
}

void DrawDropDownArrow(HDC DC, const TRect& R, TColor AColor)
{
    if (IsEmptyRect(R))
        return;
    // In a 17 x 17 rectangle at the origin this gives x = 5 and y = 7, so the rows have lengths 7,
    // 5, 3 and 1 at heights 7 to 10.
    const Integer x = (R.Left + R.Right - 7) / 2, y = (R.Top + R.Bottom - 3) / 2;
    // The rows of the triangle (x, y), (x + 7, y), (x + 3, y + 4) as GDI fills it.
    TNUXRegionData rows(4);
    for (Integer i = 0; i < 4; ++i)
        rows.Rects()[i] = {x + i, y + i, x + 7 - i, y + i + 1};
    // The rectangle passed is the bounding box of the four rows and has to enclose them all. The
    // region belongs to this function and is deleted after the fill.
    HRGN region = rows.CreateHandle({x, y, x + 7, y + 4});
    GpFillRegion(DC, region, AColor, 255);
    DeleteObject(region);
}

void DrawDottedLineV(HDC DC, Integer X, Integer Y1, Integer Y2, TColor AColor)
{
    if (AColor == clNone)
        return;
    const COLORREF rgb = ColorToRGB(AColor);
    // Every third pixel is set, and Y2 itself is included when it falls on the step: from 0 to 10
    // the dots are at 0, 3, 6 and 9, from 0 to 9 they are the same. Equal ends give one dot.
    for (Integer i = 0, count = (Y2 - Y1) / 3 + 1; i < count; ++i)
        SetPixel(DC, X, Y1 + 3 * i, rgb);
}

void DrawDottedLineH(HDC DC, Integer X1, Integer X2, Integer Y, TColor AColor)
{
    if (AColor == clNone)
        return;
    const COLORREF rgb = ColorToRGB(AColor);
    for (Integer i = 0, count = (X2 - X1) / 3 + 1; i < count; ++i)
        SetPixel(DC, X1 + 3 * i, Y, rgb);
}

void DrawFocusRect(HDC DC, const TRect& R, TColor AColor)
{
    GpDrawFocusRect(DC, R, MakeGpColor(AColor, 255));
}

void DrawFocusRectOnCanvas(TCanvas* ACanvas, const TRect& R)
{
    DrawFocusRect(ACanvas->Handle(), R, ACanvas->Font()->Color());
}

// --- Copies and blends ---------------------------------------------------------

void BitBltRect(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource)
{
    // Nothing is scaled: the size comes from R, and ASource supplies only the starting corner.
    BitBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), SourceDC, ASource.Left, ASource.Top, SRCCOPY);
}

void BitBltBitmap(HDC DC, TBitmap* ABitmap, const TRect& R)
{
    // Only the left top corner of R counts; the size copied is the bitmap's own.
    BitBlt(DC, R.Left, R.Top, ABitmap->Width(), ABitmap->Height(), ABitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void StretchOrTileBlt(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource, TNUXSkinImageStretch AMode)
{
    // Centre mode is stretched like mbsStretch, since centring is a matter of the margin zones. A
    // value outside the three modes draws nothing.
    if (AMode == mbsTile)
        TileBlt(DC, SourceDC, R, ASource);
    else if (AMode == mbsStretch || AMode == mbsCenter)
        StretchBlt(DC, R.Left, R.Top, RectWidth(R), RectHeight(R), SourceDC, ASource.Left, ASource.Top,
                   RectWidth(ASource), RectHeight(ASource), SRCCOPY);
}

void AlphaBlendBitmapRect(HDC DC, TBitmap* ABitmap, const TRect& R, const TRect& ASource, Byte AAlpha,
                          bool APerPixelAlpha)
{
    AlphaBlendDC(DC, ABitmap->Canvas()->Handle(), R, ASource, AAlpha, APerPixelAlpha);
}

void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, Byte AAlpha, bool APerPixelAlpha)
{
    AlphaBlendBitmapRect(DC, ABitmap, R, {0, 0, ABitmap->Width(), ABitmap->Height()}, AAlpha, APerPixelAlpha);
}

void IntersectClipRectR(HDC DC, const TRect& R) { IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); }

void ExcludeClipRectR(HDC DC, const TRect& R) { ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); }

HRGN CreateRegionFromBitmap(TBitmap* ABitmap)
{
    const Integer w = ABitmap->Width(), h = ABitmap->Height();
    if (w <= 0 || h <= 0)
        return 0;
    // The pixels as 32-bit rows, whatever the bitmap's format.
    std::vector<RGBQUAD> pixels(size_t(w) * size_t(h));
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, w, h);
    GetDIBits(ABitmap->Canvas()->Handle(), ABitmap->Handle(), 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
    // RGBQUAD lists blue, green, red, so the key is magenta, or white for a 1-bit bitmap. Pixels
    // of the key colour stay outside the region.
    const RGBQUAD key = ABitmap->PixelFormat() == pf1bit ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{255, 0, 255, 0};
    const std::vector<TRect> runs = PixelRunsExcept(pixels.data(), w, h, key);
    // A bitmap made up of the key colour alone gives 0, the same result as an empty bitmap, so
    // callers must expect no region.
    if (runs.empty())
        return 0;
    TNUXRegionData data(Integer(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i)
        data.Rects()[i] = ToRECT(runs[i]);
    // The bounds take their top from the first run and their bottom from the last, which relies on
    // the runs being ordered from top to bottom. The region is handed to the caller, who has to
    // free it or pass it on.
    return data.CreateHandle({0, runs.front().Top, w, runs.back().Bottom});
}

// --- Colours as text -----------------------------------------------------------

UnicodeString ColorToStringEx(TColor AColor)
{
    if (AColor == clNone)
        return u"None";
    // COLORREF keeps red in its lowest byte, so the parts are taken out one by one to get the
    // order red, green, blue: 0x0000FF becomes "FF0000".
    const COLORREF rgb = ColorToRGB(AColor);
    return IntToHex(GetRValue(rgb), 2) + IntToHex(GetGValue(rgb), 2) + IntToHex(GetBValue(rgb), 2);
}

TColor StringToColorEx(std::u16string_view AText)
{
    TColor color;
    // Names are tried before digits, with and without the "cl" prefix, because letters of a name
    // can also be hex digits: "Red" would otherwise be read as the digits "ed".
    if (IdentToColor(AText, color) || IdentToColor(u"cl" + UnicodeString(AText), color))
        return color;
    UnicodeString digits;
    // Characters that are not hex digits are dropped, so "#FF8000" and "FF 80 00" read alike.
    // Lower case is needed by the nibble arithmetic below.
    for (char16_t c : AText) {
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        if ((lower >= u'0' && lower <= u'9') || (lower >= u'a' && lower <= u'f'))
            digits += lower;
    }
    if (digits.empty())
        return clNone;
    // An odd count gets a leading zero, then the text is filled with zeros at the end or cut to
    // six digits. "F80" becomes "0f80", then "0f8000", which is red 15, green 128, blue 0;
    // "12345678" is cut to "123456".
    if (digits.size() % 2)
        digits.insert(0, 1, u'0');
    digits.resize(6, u'0');
    auto nibble = [&](size_t i) { return digits[i] <= u'9' ? digits[i] - u'0' : digits[i] - u'a' + 10; };
    auto byteAt = [&](size_t i) { return Byte(nibble(i) * 16 + nibble(i + 1)); };
    return TColor(RGB(byteAt(0), byteAt(2), byteAt(4)));
}

} // namespace v3
