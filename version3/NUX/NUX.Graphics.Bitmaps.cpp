/*
 * Draws, recolours and turns bitmaps, with all pixel work going through one 32-bit array. A pixel
 * operation reads the whole bitmap into that array, changes it and writes it back, which also
 * marks the bitmap as modified. Section bitmaps are reached directly in memory, others through
 * GDI's conversion calls. Drawing with margins cuts source and target into matching zones, and
 * each zone is then copied, stretched or tiled according to the stretch mode.
 */
#include "version3/NUX/NUX.Graphics.Bitmaps.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/Resources.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXBitmap)

namespace {

BITMAPINFO TopDownInfo32(Integer AWidth, Integer AHeight)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    return info;
}

} // namespace

// --- TNUXBitmap -------------------------------------------------------------------

TNUXBitmap::TNUXBitmap(Integer AWidth, Integer AHeight, TPixelFormat AFormat, bool AClear)
{
    SetPixelFormat(AFormat);
    SetSize(AWidth, AHeight);
    if (AClear)
        Reset();
}

TNUXBitmap::TNUXBitmap(const TRect& R, TPixelFormat AFormat, bool AClear)
    : TNUXBitmap(R.Width(), R.Height(), AFormat, AClear)
{
}

void TNUXBitmap::SetSizeEx(const TRect& R)
{
    // Clamping comes first because a rectangle with crossed edges has a negative extent: {10, 0,
    // 4, 8} gives 0 x 8.
    SetSize(std::max(R.Width(), 0), std::max(R.Height(), 0));
}

void TNUXBitmap::LoadFromResource(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType)
{
    TResourceStream stream(AModule, AName, AType);
    LoadFromStream(&stream);
}

void TNUXBitmap::DrawStretch(TCanvas* ACanvas, const TRect& R, const TRect& ASource)
{
    HDC dc = ACanvas->Handle();
    HDC source = Canvas()->Handle();
    // Centre mode also ends up in StretchBlt here; the centring itself is done by the zones in
    // DrawMargins.
    if (StretchMode == mbsTile)
        TileBlt(dc, source, R, ASource);
    else
        StretchBlt(dc, R.Left, R.Top, R.Width(), R.Height(), source, ASource.Left, ASource.Top, ASource.Width(),
                   ASource.Height(), SRCCOPY);
}

void TNUXBitmap::DrawStretch(TCanvas* ACanvas, const TRect& R)
{
    DrawStretch(ACanvas, R, GetClientRect());
}

void TNUXBitmap::DrawMargins(TCanvas* ACanvas, const TRect& R, const TRect& AMargins)
{
    DrawMargins(ACanvas, R, GetClientRect(), AMargins);
}

void TNUXBitmap::DrawMargins(TCanvas* ACanvas, const TRect& R, const TRect& ASource, const TRect& AMargins)
{
    // Without margins there is only one zone, so the split is skipped and the whole source goes to
    // R.
    if (AMargins == TRect{}) {
        DrawStretch(ACanvas, R, ASource);
        return;
    }
    TNUXMarginZones from, to;
    // Both splits take ASource as reference. In centre mode a source 30 wide with side margins of
    // 10 leaves a centre of 10. The source split then has a room of 20 and gets its margins of 10
    // back, while a target 100 wide has a room of 90 and gets margins of 45, so the centre lands
    // at 45 to 55.
    SplitRectIntoMarginZones(ASource, AMargins, ASource, from, StretchMode);
    SplitRectIntoMarginZones(R, AMargins, ASource, to, StretchMode);
    for (size_t i = 0; i < to.size(); ++i) {
        // A fixed zone is copied pixel for pixel with the target zone's size; only its left top
        // corner is taken from the source zone.
        if (IsMarginZoneFixed(TNUXMarginZone(i), StretchMode))
            BitBlt(ACanvas->Handle(), to[i].Left, to[i].Top, to[i].Width(), to[i].Height(), Canvas()->Handle(),
                   from[i].Left, from[i].Top, SRCCOPY);
        else
            DrawStretch(ACanvas, to[i], from[i]);
    }
}

void TNUXBitmap::DrawTo(TCanvas* ACanvas, Integer X, Integer Y)
{
    ACanvas->Draw(X, Y, this);
}

void TNUXBitmap::Reset()
{
    // The vector's elements start as zero, so alpha is cleared along with the colours.
    TRGBColors colors(size_t(Width()) * size_t(Height()));
    SetBitmapColors(this, colors);
}

void TNUXBitmap::ChangeAlpha(Byte AValue)
{
    // All pixels get the same alpha. On a 24-bit bitmap this has no visible result, since writing
    // back stores no alpha.
    TRGBColors colors;
    GetBitmapColors(this, colors);
    for (TRGBQuad& pixel : colors)
        pixel.rgbReserved = AValue;
    SetBitmapColors(this, colors);
}

void TNUXBitmap::MakeTransparent(TColor AColor)
{
    // The format changes before the pixels are read, because the alpha set below needs a fourth
    // byte to be stored in.
    SetPixelFormat(pf32bit);
    // Alpha 0 leaves the top byte empty, so the key compares directly with the value built from
    // red, green and blue below. The pixel's old alpha plays no part in the match.
    const ARGB key = MakeGpColor(AColor, 0);
    TRGBColors colors;
    GetBitmapColors(this, colors);
    for (TRGBQuad& pixel : colors) {
        const ARGB rgb = ARGB(pixel.rgbRed) << 16 | ARGB(pixel.rgbGreen) << 8 | pixel.rgbBlue;
        if (rgb == key)
            pixel = {};
        else
            pixel.rgbReserved = 255;
    }
    SetBitmapColors(this, colors);
}

void TNUXBitmap::ApplyColorSchema(Byte AHue, Byte ASaturation)
{
    if (AHue == 0)
        return;
    TRGBColors colors;
    GetBitmapColors(this, colors);
    ApplyColorSchemaToPixels(colors.data(), Integer(colors.size()), AHue, ASaturation);
    SetBitmapColors(this, colors);
}

void TNUXBitmap::Rotate(TNUXBitmapRotation ARotation, bool AFlip)
{
    if (ARotation == br0 && !AFlip)
        return;
    const Integer w = Width(), h = Height();
    TRGBColors colors;
    GetBitmapColors(this, colors);
    // Turning needs a second array, since source and target positions overlap.
    TRGBColors turned(colors.size());
    RotatePixels(colors.data(), w, h, ARotation, AFlip, turned.data());
    // The sides are swapped before writing, because the rows are laid out by the bitmap's current
    // width. The count check in SetBitmapColors would not notice a missed swap: 4 x 2 and 2 x 4
    // both have 8 pixels.
    if (ARotation == br90 || ARotation == br270)
        SetSize(h, w);
    SetBitmapColors(this, turned);
}

// --- Pixel access -----------------------------------------------------------------

TNUXBitmapBits::TNUXBitmapBits(HBITMAP AHandle)
{
    // GetObject fills a whole DIBSECTION only for a section bitmap; for a device-dependent one it
    // returns the smaller size of BITMAP. The size test therefore has to precede the tests of the
    // section's fields.
    FValid = AHandle && GetObject(AHandle, sizeof(FSection), &FSection) == int(sizeof(FSection)) &&
             FSection.dsBm.bmBits && FSection.dsBmih.biCompression == BI_RGB &&
             (FSection.dsBmih.biBitCount == 24 || FSection.dsBmih.biBitCount == 32);
}

Byte* TNUXBitmapBits::Row(Integer Y) const
{
    const Integer height = FSection.dsBm.bmHeight;
    // A positive header height stores the rows bottom-up.
    const Integer stored = FSection.dsBmih.biHeight > 0 ? height - 1 - Y : Y;
    // The stride comes from bmWidthBytes, not from width times pixel size, because rows may end in
    // padding. In a bottom-up bitmap 10 rows high, row 0 is stored as row 9.
    return static_cast<Byte*>(FSection.dsBm.bmBits) + size_t(stored) * size_t(FSection.dsBm.bmWidthBytes);
}

void TNUXBitmapBits::ReadColors(TRGBColors& AColors) const
{
    const Integer width = FSection.dsBm.bmWidth, height = FSection.dsBm.bmHeight;
    AColors.resize(size_t(width) * size_t(height));
    for (Integer y = 0; y < height; ++y) {
        const Byte* row = Row(y);
        TRGBQuad* out = AColors.data() + size_t(y) * size_t(width);
        // A 32-bit row already has the byte order of TRGBQuad, so it is copied whole, alpha
        // included. A 24-bit row is widened pixel by pixel.
        if (FSection.dsBmih.biBitCount == 32)
            std::memcpy(out, row, size_t(width) * 4);
        else
            for (Integer x = 0; x < width; ++x)
                out[x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    }
}

// AColors must hold at least width x height pixels; nothing is checked here, and SetBitmapColors
// compares the count before it calls.
void TNUXBitmapBits::WriteColors(const TRGBColors& AColors) const
{
    const Integer width = FSection.dsBm.bmWidth, height = FSection.dsBm.bmHeight;
    for (Integer y = 0; y < height; ++y) {
        Byte* row = Row(y);
        const TRGBQuad* in = AColors.data() + size_t(y) * size_t(width);
        if (FSection.dsBmih.biBitCount == 32)
            std::memcpy(row, in, size_t(width) * 4);
        else
            for (Integer x = 0; x < width; ++x) {
                row[3 * x] = in[x].rgbBlue;
                row[3 * x + 1] = in[x].rgbGreen;
                row[3 * x + 2] = in[x].rgbRed;
            }
    }
}

void GetBitmapBits32(HBITMAP AHandle, Integer AWidth, Integer AHeight, TRGBColors& AColors, BITMAPINFO& AInfo)
{
    // AInfo is filled on both paths, so the caller gets a header even when the pixels are read
    // directly.
    AInfo = TopDownInfo32(AWidth, AHeight);
    const TNUXBitmapBits bits(AHandle);
    if (bits.Valid()) {
        bits.ReadColors(AColors);
        return;
    }
    AColors.assign(size_t(AWidth) * size_t(AHeight), TRGBQuad{});
    GetDIBits(0, AHandle, 0, UINT(AHeight), AColors.data(), &AInfo, DIB_RGB_COLORS);
}

void GetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors)
{
    BITMAPINFO info;
    GetBitmapBits32(ABitmap->Handle(), ABitmap->Width(), ABitmap->Height(), AColors, info);
}

void SetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors)
{
    // An array whose count does not fit the bitmap is not written at all, which keeps the copy
    // from running past its end.
    if (AColors.size() == size_t(ABitmap->Width()) * size_t(ABitmap->Height())) {
        const TNUXBitmapBits bits(ABitmap->Handle());
        if (bits.Valid())
            bits.WriteColors(AColors);
        else {
            const BITMAPINFO info = TopDownInfo32(ABitmap->Width(), ABitmap->Height());
            SetDIBits(0, ABitmap->Handle(), 0, UINT(ABitmap->Height()), AColors.data(), &info, DIB_RGB_COLORS);
        }
    }
    ABitmap->SetModified(true);
    AColors.clear();
}

} // namespace v3
