/*
 * Supplies the drawing groundwork: bitmaps with pixel access, text output, colour arithmetic,
 * small shapes, framed skin parts and rectangle helpers. Bitmap effects read the pixels into a
 * top-down 32-bit array, change them there and write them back, directly into DIB memory where
 * possible and through GDI otherwise. Blending onto a DC goes through TMyAreaBuffer, which exposes
 * the target's pixels and, if it had to work on a copy, puts them back when destroyed. Framed
 * drawing splits source and target with NineParts and sends each pair of parts to the copy,
 * stretch or tile routines.
 */
#include "version2/Toolkit/DrelvoGraphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Common/Common.FontText.h"
#include "Common/Common.ParentBackground.h"
#include "platform/rtl/NumberText.h"

namespace v2 {

IMPLEMENT_CLASS(TMyDoubleBuffer)
IMPLEMENT_CLASS(TMyCustomBitmap)

namespace {

// System colours hold an index instead of components, so they must be resolved before red, green
// and blue are taken out.
COLORREF ToRGB(TColor AColor)
{
    return ColorToRGB(AColor);
}

// Clamping comes before the cast, which would otherwise wrap: 300 gives 255 and -5 gives 0.
Byte RoundByte(double v)
{
    return Byte(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Takes a resolved colour. FillRect leaves out the right and bottom edges, so {0, 0, 1, 5} paints
// a single column of five pixels.
void FillSolid(HDC DC, const TRect& R, COLORREF ARGB)
{
    HBRUSH brush = CreateSolidBrush(ARGB);
    const RECT r = ToRECT(R);
    FillRect(DC, &r, brush);
    DeleteObject(brush);
}

void Line(HDC DC, Integer X1, Integer Y1, Integer X2, Integer Y2, COLORREF AColor)
{
    HPEN pen = CreatePen(PS_SOLID, 1, AColor);
    HGDIOBJ old = SelectObject(DC, pen);
    MoveToEx(DC, X1, Y1, nullptr);
    // LineTo omits its end point: a line from x 2 to x 5 paints 2, 3 and 4. The arrow routines
    // count on this.
    LineTo(DC, X2, Y2);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(DC, old);
    DeleteObject(pen);
}

// A bitmap's pixels top-down, whatever its format.
TMyPixels PixelsOf(TBitmap* ABitmap)
{
    TMyPixels pixels;
    BITMAPINFOHEADER header;
    // An empty bitmap gives an empty array, which lets the effects' loops run zero times.
    if (!ABitmap->Empty())
        GetBitmapPixels(ABitmap->Handle(), ABitmap->Width(), ABitmap->Height(), header, pixels);
    return pixels;
}

// Top-down or bottom-up pixels back into a bitmap of their size.
void WritePixels(TBitmap* ABitmap, const TMyPixels& APixels, bool ATopDown)
{
    // An array with too few pixels is refused, as both write paths would read past its end.
    if (ABitmap->Empty() || APixels.size() < size_t(ABitmap->Width()) * size_t(ABitmap->Height()))
        return;
    // The direct path takes top-down pixels and 24- or 32-bit DIB sections only; for the rest
    // SetDIBits converts to the bitmap's format.
    if (ATopDown && TMyBitmapBits(ABitmap->Handle()).SetPixels(APixels))
        return;
    BITMAPINFO info{};
    // The sign of the height tells GDI the row order: negative for top-down.
    info.bmiHeader = InitBitmapInfoHeader32(ABitmap->Width(), ATopDown ? -ABitmap->Height() : ABitmap->Height());
    SetDIBits(0, ABitmap->Handle(), 0, UINT(ABitmap->Height()), APixels.data(), &info, DIB_RGB_COLORS);
}

} // namespace

// --- Buffers and bitmaps --------------------------------------------------------

TMyDoubleBuffer::TMyDoubleBuffer(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight)
{
    FBitmap = CreateCompatibleBitmap(0, AWidth, AHeight);
    FMemDC = CreateCompatibleDC(0);
    SelectObject(FMemDC, FBitmap);
    // From here on, drawing on this canvas lands in the memory bitmap.
    SetHandle(FMemDC);
}

TMyDoubleBuffer::~TMyDoubleBuffer()
{
    // The canvas lets go of the DC first, then the DC is deleted, and the bitmap last, because a
    // bitmap still selected into a DC cannot be deleted.
    SetHandle(0);
    DeleteDC(FMemDC);
    DeleteObject(FBitmap);
}

TMyCustomBitmap::TMyCustomBitmap(Integer AWidth, TPixelFormat AFormat, Integer AHeight)
{
    // The format is set before the size, so the bitmap is sized with its final format in place.
    SetPixelFormat(AFormat);
    SetSize(AWidth, AHeight);
}

TMyCustomBitmap::TMyCustomBitmap(const TRect& ARect, TPixelFormat AFormat)
    : TMyCustomBitmap(RectWidth(ARect), AFormat, RectHeight(ARect))
{
}

void TMyCustomBitmap::DrawFramed(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins)
{
    DrawFramedRect(ACanvas, ADest, AMargins, GetClientRect());
}

// Splits source and target into nine parts. Corners are copied unscaled, while edges and centre
// are stretched or tiled by StretchMode. In mode 2 the centre is copied too, and the margins take
// up the difference in size.
void TMyCustomBitmap::DrawFramedRect(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins,
                                     const TRect& ASrc)
{
    // Without margins there is only one part, so the whole source is drawn in the current mode.
    if (IsRectNull(AMargins)) {
        DrawRect(ACanvas, ADest, ASrc);
        return;
    }
    if (Empty() || StretchMode > 2)
        return;
    TRect destMargins = AMargins;
    if (StretchMode == 2) {
        // The centre keeps the source centre's size; the margins share the rest.
        auto share = [](Integer ADestSize, double ACentre, Integer& AFirst, Integer& ASecond) {
            const double sum = double(AFirst) + ASecond;
            // Margins that add up to zero cannot be shared by proportion and stay as they are;
            // this also avoids dividing by zero.
            if (sum == 0)
                return;
            // For a target 100 wide and a source 30 wide with margins of 10, the centre is 10 and
            // the rest 90, so each margin becomes 45.
            const double rest = double(ADestSize) - ACentre;
            auto part = [&](Integer AMargin) {
                // Margins can be very large, so the result is limited to the 32-bit range before
                // the cast.
                return Integer(std::clamp(std::nearbyint(rest * AMargin / sum), double(INT32_MIN), double(INT32_MAX)));
            };
            const Integer first = part(AFirst);
            ASecond = part(ASecond);
            AFirst = first;
        };
        share(RectWidth(ADest), double(RectWidth(ASrc)) - AMargins.Left - AMargins.Right, destMargins.Left,
              destMargins.Right);
        share(RectHeight(ADest), double(RectHeight(ASrc)) - AMargins.Top - AMargins.Bottom, destMargins.Top,
              destMargins.Bottom);
    }
    const auto src = NineParts(ASrc, AMargins);
    const auto dest = NineParts(ADest, destMargins);
    HDC destDC = ACanvas->Handle(), srcDC = Canvas()->Handle();
    for (size_t i = 0; i < 9; ++i) {
        // In the order of NineParts, 0, 2, 6 and 7 are the corners and 8 is the centre.
        const bool corner = i == 0 || i == 2 || i == 6 || i == 7;
        if (corner || (StretchMode == 2 && i == 8))
            BitBltRect(destDC, srcDC, dest[i], src[i]);
        else
            DrawRectWithMode(destDC, srcDC, dest[i], StretchMode, src[i]);
    }
}

void TMyCustomBitmap::DrawRect(TCanvas* ACanvas, const TRect& ADest, const TRect& ASrc)
{
    if (!Empty())
        DrawRectWithMode(ACanvas->Handle(), Canvas()->Handle(), ADest, StretchMode, ASrc);
}

void TMyCustomBitmap::DrawStretched(TCanvas* ACanvas, const TRect& ADest)
{
    DrawRect(ACanvas, ADest, GetClientRect());
}

void TMyCustomBitmap::DrawAt(TCanvas* ACanvas, Integer X, Integer Y)
{
    ACanvas->Draw(X, Y, this);
}

void TMyCustomBitmap::SetPixels(const TMyPixels& APixels, bool ATopDown)
{
    WritePixels(this, APixels, ATopDown);
}

void TMyCustomBitmap::Colorize(Integer AHue, Integer ASaturationPercent)
{
    // Turns the percentage into a factor: 50 becomes 0.5 and 100 keeps the saturation.
    TMyBitmapFX::Colorize(this, AHue, ASaturationPercent / 100.0f);
}

void TMyCustomBitmap::MakeTransparent(TColor AColor)
{
    TMyBitmapFX::MakeColorTransparent(this, AColor);
}

// Mode 0 is a quarter turn anticlockwise, 1 a half turn and 2 a quarter turn clockwise; other
// modes do nothing.
void TMyCustomBitmap::Rotate(Integer AMode)
{
    if (AMode < 0 || AMode > 2 || Empty())
        return;
    const Integer w = Width(), h = Height();
    // The pixels are taken out first because the bitmap is resized before the turned ones are
    // written.
    const TMyPixels source = PixelsOf(this);
    TMyPixels turned(source.size());
    const bool quarter = AMode != 1;
    // The row length of the turned image: a 3x2 bitmap becomes 2x3 after a quarter turn, so its
    // rows are 2 long.
    const Integer newW = quarter ? h : w;
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            Integer nx, ny;
            if (AMode == 0) { // anticlockwise: the right column becomes the top row
                nx = y;
                ny = w - 1 - x;
            } else if (AMode == 1) {
                nx = w - 1 - x;
                ny = h - 1 - y;
            } else {
                // Clockwise: the left column becomes the top row. In a 3x2 bitmap the pixel at (0,
                // 0) moves to (1, 0), the new top right corner.
                nx = h - 1 - y;
                ny = x;
            }
            turned[size_t(ny) * size_t(newW) + size_t(nx)] = source[size_t(y) * size_t(w) + size_t(x)];
        }
    // The sides must be swapped before the write, which lays out rows by the bitmap's current
    // width.
    if (quarter)
        SetSize(h, w);
    WritePixels(this, turned, true);
}

void TMyBitmapFX::Colorize(TBitmap* ABitmap, Integer AHue, Single ASaturation)
{
    // Hue 0 stands for no colouring at all, so the saturation is not applied either.
    if (AHue == 0 || ABitmap->Empty())
        return;
    TMyPixels pixels = PixelsOf(ABitmap);
    // The hue arrives on a scale of 255 and is passed on as a fraction: 51 becomes 0.2.
    for (TMyPixel& p : pixels)
        ColorizePixel(p, ASaturation, AHue / 255.0f);
    WritePixels(ABitmap, pixels, true);
}

// Matters for 32-bit bitmaps; with 24 bits there is no alpha byte to store the value in.
void TMyBitmapFX::SetOpaque(TBitmap* ABitmap)
{
    TMyPixels pixels = PixelsOf(ABitmap);
    for (TMyPixel& p : pixels)
        p.rgbReserved = 255;
    WritePixels(ABitmap, pixels, true);
}

void TMyBitmapFX::MakeColorTransparent(TBitmap* ABitmap, TColor AColor)
{
    // The pixels are read before the format changes and written back after it, so they do not
    // depend on the conversion.
    TMyPixels pixels = PixelsOf(ABitmap);
    ABitmap->SetPixelFormat(pf32bit);
    const COLORREF rgb = ToRGB(AColor);
    // TMyPixel starts with blue, the reverse of a COLORREF's order.
    const TMyPixel key{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 0};
    for (TMyPixel& p : pixels)
        if (SameRGB(p, key))
            p = TMyPixel{};
        else
            p.rgbReserved = 255;
    WritePixels(ABitmap, pixels, true);
}

TMyBitmapBits::TMyBitmapBits(HBITMAP ABitmap)
{
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for DIB sections. Any other bitmap returns a smaller
    // size and leaves the object invalid.
    if (!ABitmap || GetObject(ABitmap, sizeof(section), &section) != int(sizeof(section)))
        return;
    FWidth = section.dsBm.bmWidth;
    FHeight = section.dsBm.bmHeight;
    FStride = section.dsBm.bmWidthBytes;
    FBits = static_cast<Byte*>(section.dsBm.bmBits);
    FHeaderHeight = section.dsBmih.biHeight;
    FBitCount = section.dsBmih.biBitCount;
    // Direct access is limited to uncompressed 24- and 32-bit pixels, the layouts GetPixels and
    // SetPixels can step through.
    FValid = FBits && section.dsBmih.biCompression == BI_RGB && (FBitCount == 24 || FBitCount == 32);
}

// Counts r from the top of the picture. Bottom-up memory is mirrored: with 10 rows, row 0 starts 9
// strides in. The range of r is not tested, so callers must stay within 0 to FHeight - 1.
Byte* TMyBitmapBits::Row(Integer r) const
{
    return FBits + size_t(FHeaderHeight < 0 ? r : FHeight - 1 - r) * size_t(FStride);
}

bool TMyBitmapBits::GetPixels(TMyPixels& APixels) const
{
    if (!FValid)
        return false;
    APixels.assign(size_t(FWidth) * size_t(FHeight), TMyPixel{});
    for (Integer y = 0; y < FHeight; ++y) {
        // Each row is looked up afresh, which steps over the padding at the end of 24-bit rows.
        const Byte* row = Row(y);
        TMyPixel* out = APixels.data() + size_t(y) * size_t(FWidth);
        // Advances 3 or 4 bytes per pixel; 24-bit pixels have no alpha and are reported as opaque.
        for (Integer x = 0; x < FWidth; ++x, row += FBitCount / 8)
            out[x] = {row[0], row[1], row[2], FBitCount == 32 ? row[3] : Byte(255)};
    }
    return true;
}

bool TMyBitmapBits::SetPixels(const TMyPixels& APixels) const
{
    // A longer array is accepted and its surplus ignored; a shorter one would be read past its
    // end.
    if (!FValid || APixels.size() < size_t(FWidth) * size_t(FHeight))
        return false;
    for (Integer y = 0; y < FHeight; ++y) {
        Byte* row = Row(y);
        const TMyPixel* in = APixels.data() + size_t(y) * size_t(FWidth);
        for (Integer x = 0; x < FWidth; ++x, row += FBitCount / 8) {
            row[0] = in[x].rgbBlue;
            row[1] = in[x].rgbGreen;
            row[2] = in[x].rgbRed;
            // A 24-bit pixel has only three bytes, so writing a fourth would hit its neighbour.
            if (FBitCount == 32)
                row[3] = in[x].rgbReserved;
        }
    }
    return true;
}

BITMAPINFOHEADER InitBitmapInfoHeader32(Integer AWidth, Integer AHeight)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = AWidth;
    h.biHeight = AHeight;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    // The height may be negative for top-down, so its absolute value counts. Width 10 and height
    // -4 give 320 bits or 40 bytes a row, 160 bytes in all.
    h.biSizeImage = DWORD(((AWidth * 32 + 31) & ~31) / 8 * std::abs(AHeight));
    return h;
}

bool GetBitmapPixels(HBITMAP ABitmap, Integer AWidth, Integer AHeight, BITMAPINFOHEADER& AHeader, TMyPixels& APixels)
{
    // The header is filled in even when reading the pixels fails, and describes top-down rows.
    AHeader = InitBitmapInfoHeader32(AWidth, -AHeight);
    const TMyBitmapBits bits(ABitmap);
    // Direct reading is used only when the DIB has exactly the size asked for, as GetPixels sizes
    // the array by the DIB itself.
    if (bits.Valid() && bits.Width() == AWidth && bits.Height() == AHeight)
        return bits.GetPixels(APixels);
    if (AWidth <= 0 || AHeight <= 0)
        return false;
    APixels.assign(size_t(AWidth) * size_t(AHeight), TMyPixel{});
    BITMAPINFO info{};
    info.bmiHeader = AHeader;
    // Success means all rows were delivered; a partial read counts as a failure.
    return GetDIBits(0, ABitmap, 0, UINT(AHeight), APixels.data(), &info, DIB_RGB_COLORS) == AHeight;
}

bool GetGraphicPixels(TBitmap* AGraphic, bool ATopDown, TMyPixels& APixels)
{
    BITMAPINFOHEADER header;
    if (!GetBitmapPixels(AGraphic->Handle(), AGraphic->Width(), AGraphic->Height(), header, APixels))
        return false;
    // The pixels arrive top-down, so bottom-up is made by swapping rows in place. With 5 rows, 0
    // swaps with 4 and 1 with 3, and the middle one stays.
    if (!ATopDown)
        for (Integer y = 0, w = AGraphic->Width(); y < AGraphic->Height() / 2; ++y)
            std::swap_ranges(APixels.begin() + y * w, APixels.begin() + (y + 1) * w,
                             APixels.begin() + (AGraphic->Height() - 1 - y) * w);
    return true;
}

// --- Text -------------------------------------------------------------------------

void WideDrawText(HDC DC, const UnicodeString& AText, const TRect& ARect, UINT AFormat)
{
    if (IsEmptyRect(ARect))
        return;
    // Wrapping, tabs and prefix handling are left to DrawTextW, as is text with a carriage return.
    // The code further down lays out a single line itself.
    constexpr UINT systemLayout = DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_HIDEPREFIX | DT_PREFIXONLY;
    if (AText.find(u'\r') != UnicodeString::npos || (AFormat & systemLayout)) {
        RECT r = ToRECT(ARect);
        DrawTextW(DC, AText.c_str(), int(AText.size()), &r, AFormat);
        return;
    }
    TRect r = ARect;
    // The rectangle's size stands in until a flag needs the real one, so plain left and top text
    // is not measured.
    TSize size{RectWidth(r), RectHeight(r)};
    if (AFormat & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_END_ELLIPSIS))
        MeasureText(DC, AText, size);
    Integer x = r.Left, y = r.Top;
    if (AFormat & DT_CENTER)
        x = std::max((r.Left + r.Right - size.cx) / 2, r.Left);
    else if (AFormat & DT_RIGHT)
        x = r.Right - size.cx;
    if (AFormat & DT_VCENTER)
        y = (r.Top + r.Bottom - size.cy) / 2;
    else if (AFormat & DT_BOTTOM)
        y = r.Bottom - size.cy;
    UnicodeString text = AText;
    if ((AFormat & DT_END_ELLIPSIS) && size.cx > RectWidth(r)) {
        const UnicodeString dots = u"...";
        TSize dotsSize;
        MeasureText(DC, dots, dotsSize);
        Integer width = size.cx;
        // Drops characters from the end until the rest leaves room for the dots. With a width of
        // 100 and dots of 12, it stops once 88 or less remains. The width is reduced by each
        // character's own measure.
        while (!text.empty() && width > RectWidth(r) - dotsSize.cx) {
            TSize charSize;
            MeasureText(DC, text.substr(text.size() - 1), charSize);
            width -= charSize.cx;
            text.pop_back();
        }
        const RECT clip = ToRECT(r);
        const Integer dotsX = r.Left + width - 1;
        ExtTextOutW(DC, dotsX, y, ETO_CLIPPED, &clip, dots.c_str(), UINT(dots.size()), nullptr);
        // Narrowing the rectangle after the dots are drawn makes the clip below end where they
        // begin, so the text cannot run into them.
        r.Right = dotsX;
        // Shortened text starts at the left whatever alignment was asked for, because the dots
        // were placed from there.
        x = r.Left;
    }
    const RECT clip = ToRECT(r);
    ExtTextOutW(DC, x, y, ETO_CLIPPED, &clip, text.c_str(), UINT(text.size()), nullptr);
}

void WideTextOut(HDC DC, Integer X, Integer Y, UINT AOptions, const UnicodeString& AText)
{
    // No rectangle is passed, so clipping and background filling through AOptions have no area to
    // work on.
    ExtTextOutW(DC, X, Y, AOptions, nullptr, AText.c_str(), UINT(AText.size()), nullptr);
}

void MeasureText(HDC DC, const UnicodeString& AText, TSize& ASize)
{
    // Starts at zero, so a failed measurement reports an empty size.
    SIZE s{};
    GetTextExtentPoint32W(DC, AText.c_str(), int(AText.size()), &s);
    ASize = {s.cx, s.cy};
}

void MeasureTextWithFont(HFONT AFont, const UnicodeString& AText, TSize& ASize)
{
    // A temporary memory DC allows measuring without a target; AFont is only borrowed and is taken
    // out again before the DC goes.
    HDC DC = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(DC, AFont);
    MeasureText(DC, AText, ASize);
    SelectObject(DC, old);
    DeleteDC(DC);
}

void StrToFont(const UnicodeString& AText, TFont* AFont)
{
    TextToFont(AText, AFont, false);
}

UnicodeString FontToStr(TFont* AFont)
{
    return FontToText(AFont, false);
}

// --- Pixels and colours -------------------------------------------------------------

void BlendPixel(TMyPixel& ADest, const TMyPixel& ASrc, Byte AAlpha)
{
    // Full alpha is copied outright because the shift below loses a little: 255 over 255 would
    // come out as 254.
    if (AAlpha == 255) {
        ADest = ASrc;
    } else if (AAlpha > 0) {
        // Weighs both colours and divides by 256: 100 and 200 at alpha 128 give 38300 >> 8, which
        // is 149.
        auto mix = [AAlpha](Byte d, Byte s) { return Byte((d * (255 - AAlpha) + s * AAlpha) >> 8); };
        ADest.rgbBlue = mix(ADest.rgbBlue, ASrc.rgbBlue);
        ADest.rgbGreen = mix(ADest.rgbGreen, ASrc.rgbGreen);
        ADest.rgbRed = mix(ADest.rgbRed, ASrc.rgbRed);
    }
    // The result is opaque for every alpha, including 0, so callers that need the old value must
    // save it.
    ADest.rgbReserved = 255;
}

void GrayPixel(TMyPixel& APixel)
{
    // Key-coloured pixels stay untouched so that later steps can still recognise them.
    if (IsKeyColorPixel(APixel))
        return;
    // The weights add up to 1, so greys keep their value; pure green of 255 becomes 150.
    const Byte grey = RoundByte(0.3 * APixel.rgbRed + 0.59 * APixel.rgbGreen + 0.11 * APixel.rgbBlue);
    APixel.rgbBlue = APixel.rgbGreen = APixel.rgbRed = grey;
}

void ColorizePixel(TMyPixel& APixel, Single ASaturationFactor, Single AHue)
{
    if (IsKeyColorPixel(APixel))
        return;
    Single h, s, l;
    RGBToHSL(APixel.rgbRed, APixel.rgbGreen, APixel.rgbBlue, h, s, l);
    // Replaces the hue, scales the saturation and keeps the lightness. A saturation of 0.8 with
    // factor 1.5 is held at 1.
    HSLToRGB(AHue, std::min(s * ASaturationFactor, 1.0f), l, APixel.rgbRed, APixel.rgbGreen, APixel.rgbBlue);
}

void ColorToHSL(TColor AColor, Single& H, Single& S, Single& L)
{
    const COLORREF rgb = ToRGB(AColor);
    RGBToHSL(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), H, S, L);
}

TColor HSLToColor(Single H, Single S, Single L)
{
    Byte r, g, b;
    HSLToRGB(H, S, L, r, g, b);
    return TColor(RGB(r, g, b));
}

void AdjustColorHS(TColor& AColor, Integer AHue, Integer ASaturationPercent)
{
    // Hue 0 and 100 percent mean no change; leaving early also spares the colour a rounding trip
    // through HSL.
    if (AHue == 0 && ASaturationPercent == 100)
        return;
    Single h, s, l;
    ColorToHSL(AColor, h, s, l);
    if (AHue != 0)
        h = AHue / 255.0f;
    // 150 percent raises a saturation of 0.6 to 0.9, and results above 1 are cut to 1.
    AColor = HSLToColor(h, std::min(s * ASaturationPercent / 100.0f, 1.0f), l);
}

TColor ScaleColor(TColor AColor, Single AFactor)
{
    const COLORREF rgb = ToRGB(AColor);
    // Each component is scaled and limited by itself: with a factor of 1.5, 200 ends at 255 while
    // 100 becomes 150.
    return TColor(RGB(RoundByte(GetRValue(rgb) * double(AFactor)), RoundByte(GetGValue(rgb) * double(AFactor)),
                      RoundByte(GetBValue(rgb) * double(AFactor))));
}

// --- Drawing ------------------------------------------------------------------------

void FillRectWithColor(HDC DC, const TRect& R, TColor AColor)
{
    // clNone means no colour, so it has to be caught before ToRGB would turn it into one.
    if (AColor != clNone)
        FillSolid(DC, R, ToRGB(AColor));
}

// The frame is one pixel thick and lies inside R.
void FrameRectSolid(HDC DC, const TRect& R, TColor AColor)
{
    HBRUSH brush = CreateSolidBrush(ToRGB(AColor));
    const RECT r = ToRECT(R);
    FrameRect(DC, &r, brush);
    DeleteObject(brush);
}

void AlphaFillRect(TCanvas* ACanvas, const TRect& R, TColor AColor, Byte AAlpha)
{
    // An alpha below 6 is under about 2.4 percent and is skipped, sparing the work on the area
    // buffer.
    if (AAlpha < 6 || AColor == clNone || IsEmptyRect(R))
        return;
    TMyAreaBuffer area(ACanvas->Handle(), R);
    if (!area.Valid())
        return;
    const COLORREF rgb = ToRGB(AColor);
    const TMyPixel colour{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 255};
    // The blended pixels are in place on the DC at the latest when area is destroyed at the end of
    // this function.
    area.ForEachPixel([&](TMyPixel& p, size_t) { BlendPixel(p, colour, AAlpha); });
}

void FillGradientV(TCanvas* ACanvas, const TRect& R, TColor AColor1, TColor AColor2)
{
    const Integer h = RectHeight(R);
    if (h <= 0)
        return;
    const COLORREF a = ToRGB(AColor1), b = ToRGB(AColor2);
    // Divides by the height, so the last row stops one step before the second colour: from 0 to
    // 200 over 4 rows gives 0, 50, 100 and 150.
    auto at = [h](Byte from, Byte to, Integer k) { return RoundByte(from + (double(to) - from) * k / h); };
    HDC DC = ACanvas->Handle();
    for (Integer k = 0; k < h; ++k)
        FillSolid(DC, {R.Left, R.Top + k, R.Right, R.Top + k + 1},
                  RGB(at(GetRValue(a), GetRValue(b), k), at(GetGValue(a), GetGValue(b), k),
                      at(GetBValue(a), GetBValue(b), k)));
}

// Each side is a one-pixel strip inside R over its full length, so adjoining sides share their
// corner pixel.
void DrawBorders(HDC DC, const TRect& R, TColor AColor, TMyBorders ABorders)
{
    const COLORREF c = ToRGB(AColor);
    if (ABorders.Contains(mLeft))
        FillSolid(DC, {R.Left, R.Top, R.Left + 1, R.Bottom}, c);
    if (ABorders.Contains(mTop))
        FillSolid(DC, {R.Left, R.Top, R.Right, R.Top + 1}, c);
    if (ABorders.Contains(mRight))
        FillSolid(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, c);
    if (ABorders.Contains(mBottom))
        FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, c);
}

void DrawBorders2(HDC DC, const TRect& R, TColor AOuterColor, TMyBorders ABorders, TColor AInnerColor)
{
    DrawBorders(DC, R, AOuterColor, ABorders);
    TRect inner;
    // Only sides that have a border move in, so the second line lies directly beside the first and
    // still reaches the edge where a side is left out.
    RectInsetBorders(R, {1, 1, 1, 1}, ABorders, true, inner);
    DrawBorders(DC, inner, AInnerColor, ABorders);
}

// ADirection 0 points right, 1 left, 2 up and 3 down; other values draw nothing.
void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer ADirection)
{
    const TRect box = RectCenter(R, 5, 5);
    const COLORREF c = ToRGB(AColor);
    // Four lines of 5, 3, 3 and 1 pixels towards the tip.
    for (Integer i = 0; i < 4; ++i) {
        // Integer division gives insets of 0, 1, 1 and 2, taken off both ends of each line.
        const Integer inset = (i + 1) / 2;
        switch (ADirection) {
        case 0: Line(DC, box.Left + i, box.Top + inset, box.Left + i, box.Bottom - inset, c); break;
        case 1: Line(DC, box.Right - 1 - i, box.Top + inset, box.Right - 1 - i, box.Bottom - inset, c); break;
        case 2: Line(DC, box.Left + inset, box.Bottom - 1 - i, box.Right - inset, box.Bottom - 1 - i, c); break;
        case 3: Line(DC, box.Left + inset, box.Top + i, box.Right - inset, box.Top + i, c); break;
        default: break;
        }
    }
}

void DrawDropDownArrow(HDC DC, const TRect& R, TColor AColor)
{
    const TRect box = RectCenter(R, 7, 4);
    // Rows of 7, 5, 3 and 1 pixels, each one pixel further in on both sides, form a triangle
    // pointing down.
    for (Integer i = 0; i < 4; ++i)
        Line(DC, box.Left + i, box.Top + i, box.Right - i, box.Top + i, ToRGB(AColor));
}

void DrawSortArrow(HDC DC, Integer X, Integer Y, TColor AColor, bool AUp)
{
    // A triangle 9 wide and 5 high on a stem 3 wide and 9 long.
    const COLORREF c = ToRGB(AColor);
    // The triangle sits above the stem when AUp is set and below it otherwise. Either way the
    // arrow covers 14 rows from Y.
    const Integer triangleTop = AUp ? Y : Y + 9, stemTop = AUp ? Y + 5 : Y;
    for (Integer k = 0; k < 5; ++k) {
        // Half the row's width without its middle pixel. Pointing up, the rows are 1, 3, 5, 7 and
        // 9 pixels wide; pointing down, the reverse.
        const Integer half = AUp ? k : 4 - k;
        Line(DC, X + 4 - half, triangleTop + k, X + 5 + half, triangleTop + k, c);
    }
    FillSolid(DC, {X + 3, stemTop, X + 6, stemTop + 9}, c);
}

void DrawChevron(HDC DC, const TRect& R, bool ALeft, TColor AColor)
{
    // The tip on the edge, the two steps one pixel in above and below it.
    const COLORREF c = ToRGB(AColor);
    const Integer middle = (R.Top + R.Bottom) / 2;
    // Each mark is 2 pixels wide, so the right-hand tip starts at R.Right - 2 to end exactly at
    // the edge.
    const Integer tip = ALeft ? R.Left : R.Right - 2, step = ALeft ? R.Left + 1 : R.Right - 3;
    FillSolid(DC, {tip, middle, tip + 2, middle + 1}, c);
    FillSolid(DC, {step, middle - 1, step + 2, middle}, c);
    FillSolid(DC, {step, middle + 1, step + 2, middle + 2}, c);
}

void DrawDottedHLine(HDC DC, Integer X1, Integer X2, Integer Y, TColor AColor)
{
    // Paints every third pixel and excludes X2: from 0 to 7 it sets 0, 3 and 6.
    for (Integer x = X1; x < X2; x += 3)
        SetPixel(DC, x, Y, ToRGB(AColor));
}

void DrawDottedVLine(HDC DC, Integer X, Integer Y1, Integer Y2, TColor AColor)
{
    for (Integer y = Y1; y < Y2; y += 3)
        SetPixel(DC, X, y, ToRGB(AColor));
}

void DrawDottedFrame(HDC DC, const TRect& R, TColor AColor)
{
    DrawDottedHLine(DC, R.Left, R.Right, R.Top, AColor);
    // The right and bottom edges of R lie outside it, hence the - 1 here and for the right side.
    DrawDottedHLine(DC, R.Left, R.Right, R.Bottom - 1, AColor);
    DrawDottedVLine(DC, R.Left, R.Top, R.Bottom, AColor);
    DrawDottedVLine(DC, R.Right - 1, R.Top, R.Bottom, AColor);
}

// Copies without scaling: the size comes from ADest, and ASrc gives only the starting point.
void BitBltRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc)
{
    if (!IsEmptyRect(ADest))
        BitBlt(ADestDC, ADest.Left, ADest.Top, RectWidth(ADest), RectHeight(ADest), ASrcDC, ASrc.Left, ASrc.Top,
               SRCCOPY);
}

void StretchCopyRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc)
{
    // Both rectangles are tested because StretchBlt would mirror the picture for a negative size.
    if (!IsEmptyRect(ADest) && !IsEmptyRect(ASrc))
        StretchBlt(ADestDC, ADest.Left, ADest.Top, RectWidth(ADest), RectHeight(ADest), ASrcDC, ASrc.Left, ASrc.Top,
                   RectWidth(ASrc), RectHeight(ASrc), SRCCOPY);
}

void TileRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc)
{
    // A part of a skin's margins may be empty or inverted: it never advances.
    const Integer w = RectWidth(ASrc), h = RectHeight(ASrc);
    if (w <= 0 || h <= 0)
        return;
    // The last tile in each direction is cut to fit: a width of 25 filled with 10-pixel tiles
    // gives 10, 10 and 5.
    for (Integer y = ADest.Top; y < ADest.Bottom; y += h)
        for (Integer x = ADest.Left; x < ADest.Right; x += w)
            BitBlt(ADestDC, x, y, std::min(w, ADest.Right - x), std::min(h, ADest.Bottom - y), ASrcDC, ASrc.Left,
                   ASrc.Top, SRCCOPY);
}

// Mode 1 tiles, 0 and 2 stretch, and other modes draw nothing. What sets mode 2 apart is handled
// in DrawFramedRect.
void DrawRectWithMode(HDC ADestDC, HDC ASrcDC, const TRect& ADest, Byte AMode, const TRect& ASrc)
{
    if (AMode == 0 || AMode == 2)
        StretchCopyRect(ADestDC, ASrcDC, ADest, ASrc);
    else if (AMode == 1)
        TileRect(ADestDC, ASrcDC, ADest, ASrc);
}

void DrawBitmapAt(HDC DC, TBitmap* ABitmap, const TPoint& APoint)
{
    if (!ABitmap->Empty())
        BitBlt(DC, APoint.X, APoint.Y, ABitmap->Width(), ABitmap->Height(), ABitmap->Canvas()->Handle(), 0, 0,
               SRCCOPY);
}

void DrawBitmapOnDC(HDC DC, Integer X, Integer Y, TBitmap* ABitmap, bool AColored)
{
    if (ABitmap->Empty())
        return;
    const bool alpha = ABitmap->PixelFormat() == pf32bit;
    // An opaque bitmap in its own colours needs no pixel work, so a plain copy is enough.
    if (!alpha && AColored) {
        DrawBitmapAt(DC, ABitmap, {X, Y});
        return;
    }
    TMyPixels pixels = PixelsOf(ABitmap);
    // The area has exactly the bitmap's size, so one index serves both the target and the pixels
    // array.
    TMyAreaBuffer area(DC, {X, Y, X + ABitmap->Width(), Y + ABitmap->Height()});
    if (!area.Valid())
        return;
    if (!alpha) {
        // Copied as it is, only grey.
        area.ForEachPixel([&](TMyPixel& p, size_t i) {
            GrayPixel(pixels[i]);
            p = TMyPixel{pixels[i].rgbBlue, pixels[i].rgbGreen, pixels[i].rgbRed, 0};
        });
        return;
    }
    area.ForEachPixel([&](TMyPixel& p, size_t i) {
        // Key-coloured pixels let the target show through, whatever their alpha.
        if (IsKeyColorPixel(pixels[i]))
            return;
        if (!AColored)
            GrayPixel(pixels[i]);
        // Each pixel's own alpha sets its weight against what is already on the DC.
        BlendPixel(p, pixels[i], pixels[i].rgbReserved);
    });
}

// AAmount is the share of the bitmap's own colour that is kept: 255 leaves it as it is and 0 gives
// the plain tint. The tinted pixels are written back into ABitmap, so a second call tints it
// further.
void DrawBitmapTinted(HDC DC, TBitmap* ABitmap, TColor AColor, Byte AAmount, Integer X, Integer Y)
{
    TMyPixels pixels = PixelsOf(ABitmap);
    const COLORREF rgb = ToRGB(AColor);
    const TMyPixel tint{GetBValue(rgb), GetGValue(rgb), GetRValue(rgb), 255};
    for (TMyPixel& p : pixels) {
        // BlendPixel makes each pixel opaque, so the alpha is saved around the call.
        const Byte alpha = p.rgbReserved;
        BlendPixel(p, tint, Byte(255 - AAmount));
        p.rgbReserved = alpha;
    }
    WritePixels(ABitmap, pixels, true);
    DrawBitmapAt(DC, ABitmap, {X, Y});
}

void DrawBitmapOver(HDC DC, TBitmap* ABitmap, TBitmap* AGraphic, Byte AAlpha, Integer X, Integer Y)
{
    // Both pixel arrays are read with the same index, which needs equal sizes.
    if (ABitmap->Empty() || ABitmap->Width() != AGraphic->Width() || ABitmap->Height() != AGraphic->Height())
        return;
    const TMyPixels bitmap = PixelsOf(ABitmap);
    TMyPixels result = PixelsOf(AGraphic);
    // Starts from AGraphic. Where it has the key colour, ABitmap's pixel shows unblended; where
    // neither has it, ABitmap is blended over with AAlpha; where only ABitmap has it, AGraphic
    // stays.
    for (size_t i = 0; i < result.size(); ++i)
        if (IsKeyColorPixel(result[i]))
            result[i] = bitmap[i];
        else if (!IsKeyColorPixel(bitmap[i]))
            BlendPixel(result[i], bitmap[i], AAlpha);
    TMyAreaBuffer area(DC, {X, Y, X + ABitmap->Width(), Y + ABitmap->Height()});
    area.ForEachPixel([&](TMyPixel& p, size_t i) { p = result[i]; });
}

// The leading :: reaches the global function instead of this one, which adds R's top left corner
// as the last argument.
void DrawParentBackground(TControl* AControl, HDC DC, const TRect& R, bool AWithSiblings)
{
    ::DrawParentBackground(AControl, DC, R, AWithSiblings, {R.Left, R.Top});
}

// The order is the left column from top to bottom, the top and bottom middle, the right middle,
// the top and bottom right, then the centre. DrawFramedRect relies on these positions.
std::array<TRect, 9> NineParts(const TRect& R, const TRect& M)
{
    // Margins from a skin may be any 32-bit value: the inner edges saturate.
    auto edge = [](Int64 v) { return Integer(std::clamp<Int64>(v, INT32_MIN, INT32_MAX)); };
    const Integer l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
    // Sums are made in 64 bits so they cannot overflow before being limited. Margins of 10 in
    // 0..30 put the inner edges at 10 and 20. Margins wider than R give inverted parts, which the
    // copy routines skip.
    const Integer il = edge(Int64(l) + M.Left), it = edge(Int64(t) + M.Top), ir = edge(Int64(r) - M.Right),
                  ib = edge(Int64(b) - M.Bottom);
    return {{
        {l, t, il, it},
        {l, it, il, ib},
        {l, ib, il, b},
        {il, t, ir, it},
        {il, ib, ir, b},
        {ir, it, r, ib},
        {ir, t, r, it},
        {ir, ib, r, b},
        {il, it, ir, ib},
    }};
}

TMyAreaBuffer::TMyAreaBuffer(HDC ADest, const TRect& AArea) : FDest(ADest), FArea(AArea)
{
    if (IsEmptyRect(AArea))
        return;
    int pitch = 0;
    // When the DC's own pixels can be reached, they are changed in place and no bitmap is made, so
    // FBitmap stays unset.
    if (uint32_t* own = DrawablePixels(ADest, ToRECT(AArea), &pitch)) {
        FBits = reinterpret_cast<TMyPixel*>(own);
        FPitch = pitch;
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader = InitBitmapInfoHeader32(Width(), -Height());
    FBitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits));
    if (!FBitmap) {
        FBits = nullptr;
        return;
    }
    // FPitch counts pixels, not bytes; the private copy has no gaps between its rows.
    FPitch = Width();
    FDC = CreateCompatibleDC(0);
    SelectObject(FDC, FBitmap);
    // The current content is fetched first because blending needs the pixels underneath.
    BitBlt(FDC, 0, 0, Width(), Height(), ADest, AArea.Left, AArea.Top, SRCCOPY);
}

TMyAreaBuffer::~TMyAreaBuffer()
{
    // Without a private bitmap there is nothing to copy back or free: either the pixels were
    // changed in place or the buffer was never valid.
    if (!FBitmap)
        return;
    // The copy goes back here, so ADest must stay usable for as long as the buffer lives.
    BitBlt(FDest, FArea.Left, FArea.Top, Width(), Height(), FDC, 0, 0, SRCCOPY);
    DeleteDC(FDC);
    DeleteObject(FBitmap);
}

// --- Rectangles and numbers ------------------------------------------------------------

TRect RectSetSize(const TRect& R, Integer AWidth, Integer AHeight)
{
    return {R.Left, R.Top, R.Left + AWidth, R.Top + AHeight};
}

TRect RectSetWidth(const TRect& R, Integer AWidth)
{
    return {R.Left, R.Top, R.Left + AWidth, R.Bottom};
}

TRect RectSetHeight(const TRect& R, Integer AHeight)
{
    return {R.Left, R.Top, R.Right, R.Top + AHeight};
}

// Measured from the right edge without a limit: a width larger than R's reaches out beyond its
// left side.
TRect RectRightPart(const TRect& R, Integer AWidth)
{
    return {R.Right - AWidth, R.Top, R.Right, R.Bottom};
}

TRect RectBottomPart(const TRect& R, Integer AHeight)
{
    return {R.Left, R.Bottom - AHeight, R.Right, R.Bottom};
}

TRect RectMoveTo(const TRect& R, const TPoint& P)
{
    return {P.X, P.Y, P.X + RectWidth(R), P.Y + RectHeight(R)};
}

TRect RectCenter(const TRect& R, Integer AWidth, Integer AHeight)
{
    // An odd remainder goes to the right or bottom: 5 centred in 10 starts at 2 and leaves 3
    // behind it. A size larger than R sticks out on both sides.
    const Integer left = R.Left + (RectWidth(R) - AWidth) / 2, top = R.Top + (RectHeight(R) - AHeight) / 2;
    return {left, top, left + AWidth, top + AHeight};
}

TRect RectContent(const TRect& R, const TRect& AMargins)
{
    return RectShrinkByMargins(R, AMargins);
}

void RectInsetBorders(const TRect& R, const TRect& AMargins, TMyBorders ABorders, bool AInward, TRect& AResult)
{
    AResult = R;
    // Inward, the listed sides move; outward, the unlisted ones do. With only mLeft listed and
    // margins of 1, {0, 0, 10, 10} grows outward to {0, -1, 11, 11}.
    auto moved = [&](TMyBorder ASide) { return ABorders.Contains(ASide) == AInward; };
    const Integer sign = AInward ? 1 : -1;
    if (moved(mLeft))
        AResult.Left += sign * AMargins.Left;
    if (moved(mTop))
        AResult.Top += sign * AMargins.Top;
    if (moved(mRight))
        AResult.Right -= sign * AMargins.Right;
    if (moved(mBottom))
        AResult.Bottom -= sign * AMargins.Bottom;
}

bool IsRectNull(const TRect& R)
{
    // Stricter than an empty area: {5, 5, 5, 5} has no size but is not null.
    return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0;
}

bool PtInRectEx(const TRect& R, const TPoint& P)
{
    // Counts the right and bottom edges as inside, unlike the drawing routines: (10, 10) lies in
    // {0, 0, 10, 10}.
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

void ExcludeClipRectR(HDC DC, const TRect& R)
{
    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

void SetClipRect(HDC DC, const TRect& R)
{
    HRGN region = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    // Replaces the current clip region. GDI keeps its own copy, so the region can be deleted
    // straight away.
    SelectClipRgn(DC, region);
    DeleteObject(region);
}

Integer DivCeil(Integer A, Integer B)
{
    if (A <= 0 || B == 0)
        return 0;
    // Rounds up for a positive B: 7 divided by 3 gives 9 / 3, which is 3.
    return (A + B - 1) / B;
}

void FitSize(Integer& AWidth, Integer& AHeight, Integer ASourceWidth, Integer ASourceHeight)
{
    // A zero on either side leaves no ratio to work with, so the source size is returned
    // unchanged.
    if (AWidth == 0 || AHeight == 0 || ASourceWidth == 0 || ASourceHeight == 0) {
        AWidth = ASourceWidth;
        AHeight = ASourceHeight;
        return;
    }
    // The smaller ratio makes both sides fit, enlarging as well as shrinking: 400x100 into 100x100
    // has ratios 0.25 and 1 and gives 100x25.
    const double scale = std::min(double(AWidth) / ASourceWidth, double(AHeight) / ASourceHeight);
    AWidth = Integer(std::nearbyint(ASourceWidth * scale));
    AHeight = Integer(std::nearbyint(ASourceHeight * scale));
}

} // namespace v2
