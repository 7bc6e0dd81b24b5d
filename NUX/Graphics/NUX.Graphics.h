#pragma once
// The colour and pixel model of all drawing (alpha colours and their text,
// premultiplied pixels, table-driven blending, greying and recolouring, HSL
// and HSV), and the drawing foundation on it: 32-bit bitmaps with direct
// pixel access, regions and region data, the shared screen canvas for
// measuring text, and the free fill, frame, blit and text routines.
#include <array>
#include <vector>

#include "Common/Common.Drawing.h"
#include "Common/Common.ParentBackground.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Geometry.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Units.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Graphics.h"

// Shutdown frees the screen canvas.
extern const TUnit NUXGraphicsUnit;

// --- Colours -------------------------------------------------------------------

// $AARRGGBB; in memory the bytes of a pixel (blue, green, red, alpha).
using TAlphaColor = Cardinal;
// Draws nothing.
inline constexpr TAlphaColor TAlphaColorNone = 0x00000000;
// The caller's default applies.
inline constexpr TAlphaColor TAlphaColorDefault = 0x00010203;

// A pixel: blue, green, red, alpha (rgbReserved); premultiplied while drawing.
using TRGBQuad = RGBQUAD;
using PRGBQuadArray = TRGBQuad*;
using TRGBColors = std::vector<TRGBQuad>;

// A hue to shift pictures to (0..255 of the colour circle) and how much of the
// saturation to keep (0..100 percent). Hue 0 does nothing.
struct TNUXColorSchema {
    Byte Hue = 0;
    Byte HueIntensity = 0;

    // Both as given.
    static constexpr TNUXColorSchema Create(Byte AHue, Byte AHueIntensity) { return {AHue, AHueIntensity}; }
    constexpr bool IsAssigned() const { return Hue != 0; }
    constexpr void SetHue(Byte value) { Hue = value; }
    constexpr void SetHueIntensity(Byte value) { HueIntensity = value < 100 ? value : 100; }
    friend constexpr bool operator==(const TNUXColorSchema&, const TNUXColorSchema&) = default;
};

struct INUXColorSchema : virtual IUnknown {
    DECLARE_INTERFACE(INUXColorSchema, IUnknown, "{19F1214B-9BE2-4E0A-B70C-28771671ABAF}")
    virtual void ApplyColorSchema(const TNUXColorSchema& ASchema) = 0;
};

constexpr TAlphaColor AlphaColorFromARGB(Byte A, Byte R, Byte G, Byte B)
{
    return (TAlphaColor(A) << 24) | (TAlphaColor(R) << 16) | (TAlphaColor(G) << 8) | B;
}
constexpr TAlphaColor AlphaColorFromQuad(const TRGBQuad& Q)
{
    return AlphaColorFromARGB(Q.rgbReserved, Q.rgbRed, Q.rgbGreen, Q.rgbBlue);
}
// clDefault and clNone give the alpha colour sentinels; other colours are
// resolved to RGB.
TAlphaColor AlphaColorFromColor(TColor AColor, Byte AAlpha);
TColor AlphaColorToColor(TAlphaColor AColor);
constexpr Cardinal AlphaColorToARGB(TAlphaColor AColor)
{
    return AColor;
}
// "None", "Default" or AARRGGBB.
UnicodeString AlphaColorToString(TAlphaColor AColor);
// Hex AARRGGBB; six digits are opaque, fewer are padded with "0" on the right
// to six, seven with "0" on the left; pairs that are not hex read as 0.
TAlphaColor AlphaColorFromString(std::u16string_view AText);
// Index 0 blue .. 3 alpha; the Default colour answers 255 everywhere.
// Other indexes read 0 and write nothing.
Byte AlphaColorGetByte(TAlphaColor AColor, Integer AIndex);
void AlphaColorSetByte(TAlphaColor& AColor, Integer AIndex, Byte AValue);
constexpr bool AlphaColorIsDefault(TAlphaColor AColor)
{
    return AColor == TAlphaColorDefault;
}
TAlphaColor AlphaColorApplySchema(TAlphaColor AColor, const TNUXColorSchema& ASchema);

// "None", "Default" or RRGGBB of the value as given.
UnicodeString ColorToText(TColor AColor);
// A colour name ("clRed", or "Red"), else the hex digits of the text as RRGGBB.
TColor TextToColor(std::u16string_view AText);
constexpr TColor ResolveDefaultColor(TColor AColor, TColor ADefault)
{
    return AColor == clDefault ? ADefault : AColor;
}

namespace detail {
// M[x * 256 + y] = x * y / 255 and D[c * 256 + a] = c * 255 / a (for c <= a,
// else 0), rounded to nearest: compile-time constants.
extern const std::array<Byte, 65536> PixelMulTable;
extern const std::array<Byte, 65536> PixelDivTable;
} // namespace detail

// Pixel operations: table lookups, safe on any thread.
class TNUXPixel {
public:
    static Byte Multiply(Byte x, Byte y) { return detail::PixelMulTable[size_t(x << 8 | y)]; }
    static Byte Divide(Byte c, Byte a) { return detail::PixelDivTable[size_t(c << 8 | a)]; }

    static constexpr TRGBQuad ToQuad(Byte A, Byte R, Byte G, Byte B) { return {B, G, R, A}; }
    // The Default colour is opaque.
    static constexpr TRGBQuad ToQuad(TAlphaColor AColor)
    {
        return {Byte(AColor), Byte(AColor >> 8), Byte(AColor >> 16),
                AColor == TAlphaColorDefault ? Byte(255) : Byte(AColor >> 24)};
    }
    static TRGBQuad ToQuad(TColor AColor, Byte AAlpha);
    static constexpr TColor ToColor(const TRGBQuad& Q)
    {
        return TColor(Q.rgbRed | (Q.rgbGreen << 8) | (Q.rgbBlue << 16));
    }
    static constexpr bool CompareRGB(const TRGBQuad& Q1, const TRGBQuad& Q2)
    {
        return Q1.rgbBlue == Q2.rgbBlue && Q1.rgbGreen == Q2.rgbGreen && Q1.rgbRed == Q2.rgbRed;
    }
    // The magenta colour key, whatever the alpha.
    static constexpr bool IsTransparent(const TRGBQuad& Q)
    {
        return Q.rgbRed == 255 && Q.rgbGreen == 0 && Q.rgbBlue == 255;
    }
    static constexpr void Flush(TRGBQuad& Q) { Q = {}; }

    static void Premultiply(TRGBQuad& Q)
    {
        const Byte a = Q.rgbReserved;
        if (a == 255)
            return;
        if (a == 0) {
            Q = {};
            return;
        }
        const Byte* m = detail::PixelMulTable.data() + a; // column a: M[x][a] = m[x << 8]
        Q.rgbBlue = m[Q.rgbBlue << 8];
        Q.rgbGreen = m[Q.rgbGreen << 8];
        Q.rgbRed = m[Q.rgbRed << 8];
    }
    static void Premultiply(TRGBQuad* P, Integer ACount);
    // Channels above the alpha (not premultiplied values) become 0.
    static void Unpremultiply(TRGBQuad& Q)
    {
        const Byte a = Q.rgbReserved;
        if (a == 0 || a == 255)
            return;
        const Byte* d = detail::PixelDivTable.data() + a;
        Q.rgbBlue = d[Q.rgbBlue << 8];
        Q.rgbGreen = d[Q.rgbGreen << 8];
        Q.rgbRed = d[Q.rgbRed << 8];
    }
    static void Unpremultiply(TRGBQuad* P, Integer ACount);
    // D = S x AAlpha + D x (1 - effective alpha) per byte, both premultiplied;
    // the effective alpha is S's alpha x AAlpha with per-channel alpha, else
    // AAlpha.
    static void AlphaBlend(TRGBQuad& D, const TRGBQuad& S, Byte AAlpha, bool AProcessPerChannelAlpha)
    {
        const Byte effective = AProcessPerChannelAlpha ? Multiply(S.rgbReserved, AAlpha) : AAlpha;
        if (effective == 255 && AAlpha == 255) {
            D = S;
            return;
        }
        const Byte* ms = detail::PixelMulTable.data() + AAlpha;
        const Byte* md = detail::PixelMulTable.data() + (255 - effective);
        D.rgbBlue = Byte(ms[S.rgbBlue << 8] + md[D.rgbBlue << 8]);
        D.rgbGreen = Byte(ms[S.rgbGreen << 8] + md[D.rgbGreen << 8]);
        D.rgbRed = Byte(ms[S.rgbRed << 8] + md[D.rgbRed << 8]);
        D.rgbReserved = Byte(ms[S.rgbReserved << 8] + md[D.rgbReserved << 8]);
    }
    // D = S x AAlpha + D x (1 - AAlpha), as opaque colours.
    static void AlphaBlend(TColor& D, TColor S, Byte AAlpha);
    // Grey with the weights 77 (blue), 150 (green), 28 (red); the magenta key
    // stays.
    static void MakeDisabled(TRGBQuad& Q)
    {
        if (IsTransparent(Q))
            return;
        const Byte g = Byte(Multiply(Q.rgbBlue, 77) + Multiply(Q.rgbGreen, 150) + Multiply(Q.rgbRed, 28));
        Q.rgbBlue = Q.rgbGreen = Q.rgbRed = g;
    }
    static void MakeDisabled(TRGBQuad* P, Integer ACount);
    // Hue set to AHueValue (0..1), saturation scaled by AIntensity, lightness
    // and alpha kept; the magenta key stays.
    static void ChangeHue(TRGBQuad& Q, Single AIntensity, Single AHueValue);
    static void ChangeHue(TRGBQuad* P, Integer ACount, Single AIntensity, Single AHueValue);
    static void ChangeHue(TRGBQuad* P, Integer ACount, const TNUXColorSchema& ASchema);
    // Nothing unless the schema is assigned; None and Default alpha colours
    // stay.
    static void ApplyColorSchema(TColor& AColor, const TNUXColorSchema& ASchema);
    static void ApplyColorSchema(TAlphaColor& AColor, const TNUXColorSchema& ASchema);
    static void ApplyColorSchema(TRGBQuad& Q, const TNUXColorSchema& ASchema);
};

// Hue, saturation, lightness and value as floats; results rounded to bytes.
class TNUXColorSpaceConverter {
public:
    // H, S and L in 0..1.
    static void HSLtoRGB(Single H, Single S, Single L, Byte& R, Byte& G, Byte& B);
    static TColor HSLtoRGB(Single H, Single S, Single L);
    static void RGBtoHSL(Byte R, Byte G, Byte B, Single& H, Single& S, Single& L);
    static void RGBtoHSL(TColor AColor, Single& H, Single& S, Single& L);
    // H in degrees 0..360, S and V in 0..1.
    static void HSVtoRGB(Single H, Single S, Single V, Byte& R, Byte& G, Byte& B);
    static TColor HSVtoRGB(Single H, Single S, Single V);
    static void RGBtoHSV(Byte R, Byte G, Byte B, Single& H, Single& S, Single& V);
    static void RGBtoHSV(TColor AColor, Single& H, Single& S, Single& V);
};

// --- Bitmaps -------------------------------------------------------------------

DECLARE_ENUM(TNUXImageFormat, ifUnknown, ifBMP, ifGIF, ifJPEG, ifPNG)
// RGN_OR, RGN_AND, RGN_XOR, RGN_DIFF, RGN_COPY.
DECLARE_ENUM(TNUXRegionCombineFunc, rcmOr, rcmAnd, rcmXor, rcmDiff, rcmCopy)

class TNUXBitmap : public TBitmap, public virtual INUXColorSchema {
    DECLARE_CLASS(TNUXBitmap, TBitmap)
    NUX_NONCOUNTED_UNKNOWN
public:
    TNUXBitmap() = default;
    // The pixel format, then the size; cleared (Reset) when asked.
    TNUXBitmap(Integer AWidth, Integer AHeight, TPixelFormat APixelFormat, bool AResetContent = false);
    TNUXBitmap(const TSize& ASize, TPixelFormat APixelFormat, bool AResetContent = false)
        : TNUXBitmap(ASize.cx, ASize.cy, APixelFormat, AResetContent)
    {
    }
    TNUXBitmap(const TRect& ARect, TPixelFormat APixelFormat, bool AResetContent = false)
        : TNUXBitmap(RectWidth(ARect), RectHeight(ARect), APixelFormat, AResetContent)
    {
    }

    // Negative extents become 0.
    void SetSizeEx(const TRect& R);
    void Clear() { SetSize(0, 0); }
    // The black stock brush over everything: transparent black in 32 bits.
    void Reset();
    void LoadFromResource(HINSTANCE AInstance, std::u16string_view AName, std::u16string_view AType);

    // Nine zones; margins all 0 draw as DrawStretch.
    virtual void DrawMargins(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins);
    virtual void DrawMargins(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins, const TRect& ASource);
    // isStretch and isCenter stretch, isTile tiles.
    virtual void DrawStretch(TCanvas* ACanvas, const TRect& ADest, const TRect& ASource);
    virtual void DrawStretch(TCanvas* ACanvas, const TRect& ADest);
    virtual void DrawTo(TCanvas* ACanvas, Integer X, Integer Y);

    void ApplyColorSchema(const TNUXColorSchema& ASchema) override;
    void ChangeAlpha(Byte AValue);
    void MakeOpaque() { ChangeAlpha(255); }
    void MakeDisabled();
    // 32 bits: the colour's pixels all 0, the others opaque.
    void MakeTransparent(TColor AColor);
    // br90 turns counter-clockwise, br270 clockwise; the flip mirrors the
    // result top to bottom.
    void Rotate(TNUXBitmapRotation ARotation, bool AFlipVertically);

    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    TNUXStretchMode StretchMode() const { return FStretchMode; }
    void SetStretchMode(TNUXStretchMode value) { FStretchMode = value; }

private:
    // fn(pixels) over all pixels, written back.
    template <class F>
    void ChangeColors(F&& fn);

    TNUXStretchMode FStretchMode = isStretch;
};

// The pixels of a 24- or 32-bit uncompressed DIB section, in place.
class TNUXBitmapBits : public TObject {
    DECLARE_CLASS(TNUXBitmapBits, TObject)
public:
    explicit TNUXBitmapBits(HBITMAP ABitmapHandle);

    bool Valid() const { return FValid; }
    // Row ARow from the top.
    Byte* GetRow(Integer ARow) const;
    // Width x Height pixels from the top row; 24-bit pixels get alpha 255.
    // The array is emptied first in any case.
    bool ReadColors(TRGBColors& AColors) const;
    // Rows back; 24-bit rows drop the alpha. False for an array of another
    // size.
    bool WriteColors(const TRGBColors& AColors) const;

private:
    DIBSECTION FDIB;
    bool FValid = false;
};

// In place from a DIB section, else through GetDIBits on the screen canvas.
void GetBitmapColors(HBITMAP AHandle, Integer AWidth, Integer AHeight, BITMAPINFO& AHeader, TRGBColors& AColors);
void GetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors);
// Writes Width x Height pixels back, reports the change and empties the array.
void SetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors);

// --- Regions ---------------------------------------------------------------------

// Owns one region handle.
class TNUXRegion : public TObject {
    DECLARE_CLASS(TNUXRegion, TObject)
public:
    // Empty (0, 0, 0, 0).
    TNUXRegion();
    explicit TNUXRegion(const TRect& R);
    // The DC's clip in logical coordinates; (0, 0, 30000, 30000) without one.
    static TNUXRegion* CreateFromDC(HDC DC);
    // The window's shape; without one its rectangle moved to (0, 0).
    static TNUXRegion* CreateFromWindow(HWND Wnd);
    ~TNUXRegion() override;

    HRGN Handle() const { return FHandle; }
    // A new non-zero handle replaces (and deletes) the current one.
    void SetHandle(HRGN value);
    // (0, 0, 0, 0) when empty.
    TRect Bounds() const;
    bool Empty() const;

    // A new handle of the same shape, owned by the caller.
    HRGN Clone() const;
    void Combine(TNUXRegion* ARegion, TNUXRegionCombineFunc ACombineFunc, bool AFreeRegion);
    void Combine(const TRect& R, TNUXRegionCombineFunc ACombineFunc);
    void Offset(Integer X, Integer Y);
    void Reset();
    // Gives the window a copy of the region as its shape.
    void SetToWindow(HWND AHandle, bool ARedraw);

private:
    HRGN FHandle;
};

// Region data for a fixed number of rectangles.
class TNUXRegionData : public TObject {
    DECLARE_CLASS(TNUXRegionData, TObject)
public:
    explicit TNUXRegionData(Integer ACount);

    // Indexes outside 0..RectsCount-1 raise EArgumentOutOfRangeException.
    TRect Rects(Integer AIndex) const;
    void SetRects(Integer AIndex, const TRect& R);
    Integer RectsCount() const { return FCount; }
    // Another count starts over with zero rectangles.
    void SetRectsCount(Integer value);

    // Owned by the caller: the union of the rectangles as bounds.
    HRGN CreateHandle();
    HRGN CreateHandle(const TRect& ARegionBounds);

    const RGNDATA* Data() const { return reinterpret_cast<const RGNDATA*>(FData.data()); }
    DWORD DataSize() const { return DWORD(FData.size()); }

private:
    RGNDATA* Header() { return reinterpret_cast<RGNDATA*>(FData.data()); }
    RECT* RectAt(Integer AIndex) const;
    void Allocate(Integer ACount);

    Integer FCount = 0;
    std::vector<Byte> FData;
};

// --- Screen canvas -------------------------------------------------------------

// A canvas for measuring text with the screen's metrics. Its DC exists from
// first use until Release.
class TNUXScreenCanvas : public TCanvas {
    DECLARE_CLASS(TNUXScreenCanvas, TCanvas)
public:
    // Gives the DC back unless the canvas is locked.
    void Release();

protected:
    void CreateHandle() override;
};

TNUXScreenCanvas* ScreenCanvas();

// Runs AWork(canvas) on the shared screen canvas, locked for the call so that
// nothing it calls gives the canvas's DC back, and answers what AWork answers.
template <class F>
auto WithScreenCanvas(F&& AWork)
{
    struct TLock {
        TNUXScreenCanvas* Canvas;
        ~TLock() { Canvas->Unlock(); }
    } lock{ScreenCanvas()};
    lock.Canvas->Lock();
    return AWork(lock.Canvas);
}

// --- Drawing routines ----------------------------------------------------------
// Colours are resolved to RGB; clNone draws nothing. The plain fills, frames
// and border strips are Common.Drawing's.

// One line per row (column), AColor1 at the top (left); the last line stops
// one step short of AColor2.
void FillRectGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2);
void FillRectGradientHorizontal(HDC DC, const TRect& R, TColor AColor1, TColor AColor2);
// White and light grey cells, grey at the top left.
void FillRectCheckerboard(HDC DC, const TRect& R, Integer ACellSize);
// AColor2 in the top-left and bottom-right cells of each 2 x 2 block, from the
// DC's brush origin.
void FillRectPattern(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, Integer ACellSize);
// Black, with the part inset by AWidth in dark blue.
void FillFramedRect(TCanvas* ACanvas, const TRect& R, Integer AWidth);
// One-pixel borders, the inner colour one pixel further in.
void DrawTwoColorBorders(HDC DC, const TRect& R, TColor AOuterColor, TColor AInnerColor, TNUXBorders ABorders);
// AKind 0 points left, 1 right, 2 up, 3 down; the size is the scaled 2 (nil:
// unscaled).
void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer AKind, const TNUXScaleFactor* AScaleFactor);
void FillDownTriangle(HDC DC, const TRect& R, TColor AColor, const TSize& ASize);
// A framed swatch of the colour over a checkerboard ("?" for the Default
// colour), inset by 1; the swatch is then excluded from the DC's clip.
void DrawColorSwatch(TCanvas* ACanvas, const TRect& R, TAlphaColor AColor);
// A one-pixel dotted outline in the opaque colour (clDefault: black); the
// canvas form takes the canvas's font colour.
void DrawDottedFrame(HDC DC, const TRect& R, TColor AColor);
void DrawDottedFrame(TCanvas* ACanvas, const TRect& R);

void BitBltRect(HDC DC, HDC SrcDC, const TRect& R, const TPoint& ASrcPoint);
void StretchBltRect(HDC DC, HDC SrcDC, const TRect& R, const TRect& ASrcRect);
void DrawBitmapAt(HDC DC, TBitmap* ABitmap, const TRect& R);
// isStretch and isCenter stretch; isTile tiles from R's top-left, clipped to R.
void StretchOrTileRect(HDC DC, HDC SrcDC, const TRect& R, const TRect& ASrcRect, TNUXStretchMode AMode);
void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, Byte AAlpha, bool APerPixelAlpha);
void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, const TRect& ASrcRect, Byte AAlpha,
                      bool APerPixelAlpha);

// A memory DC with a bitmap of R's size, its window origin at R's top-left,
// clipped to DC's clip box; FreeMemoryDC deletes both.
HDC CreateMemoryDC(HDC DC, const TRect& R, HBITMAP& ABitmap);
void FreeMemoryDC(HDC AMemDC, HBITMAP ABitmap);

void IntersectClipRectByRect(HDC DC, const TRect& R);
void ExcludeClipRectByRect(HDC DC, const TRect& R);
// 0 when the DC has no clip region; owned by the caller.
HRGN GetClipRegionCopy(HDC DC);
// Selects the region (0: none) as the clip and deletes it.
void SelectAndFreeClipRegion(HDC DC, HRGN ARegion);
// The window origin moved by minus P.
void MoveWindowOrgBy(HDC DC, const TPoint& P);
// The pixels that are not the key colour (white for 1-bit bitmaps, else
// magenta); 0 when there are none. Owned by the caller.
HRGN CreateRegionFromBitmap(TBitmap* ABitmap);

// --- Text ------------------------------------------------------------------------
// The DC routines use the DC's font; the font routines measure on ScreenCanvas.

// An italic font adds half its average character width.
void MeasureText(HDC DC, std::u16string_view AText, TSize& ASize);
// DrawText with DT_CALCRECT from (0, 0, AMaxWidth, 2).
void MeasureTextEx(HDC DC, std::u16string_view AText, UINT AFlags, Integer AMaxWidth, TSize& ASize);
void MeasureTextWithFont(TFont* AFont, std::u16string_view AText, TSize& ASize);
void MeasureTextWithFontEx(TFont* AFont, std::u16string_view AText, UINT AFlags, Integer AMaxWidth, TSize& ASize);
// The height of "Qq".
Integer MeasureTextHeight(HDC DC);
Integer MeasureFontTextHeight(TFont* AFont);

// The size and top-left of the text aligned in R, margins included; with the
// end ellipsis a text wider than R is cut before "…". Answers the number of
// characters kept.
Integer CalculateTextPosition(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                              TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& APoint,
                              const TRect& AMargins);
Integer CalculateTextPosition(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                              TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& APoint);
// One line clipped to R; APreventTopLeftExceed keeps its top-left within R.
void DrawSingleLineText(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                        TVerticalAlignment AVertAlign, bool AEndEllipsis, bool APreventTopLeftExceed = false);
// DrawText for what a single line cannot show (line breaks, word breaks,
// tabs, prefixes), else DrawSingleLineText.
void DrawTextInRect(HDC DC, const UnicodeString& AText, const TRect& R, UINT AFlags);
// The DrawText flag of a horizontal alignment: DT_LEFT, DT_CENTER or DT_RIGHT.
UINT AlignmentFlags(TAlignment AAlignment);
// Characters [AHighlightStart, AHighlightFinish) (0-based) on ABackColor in
// ATextColor.
void DrawTextWithHighlight(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                           TVerticalAlignment AVertAlign, bool AEndEllipsis, Integer AHighlightStart,
                           Integer AHighlightFinish, TColor ABackColor, TColor ATextColor);
// Reads from bottom to top.
void DrawVerticalText(HDC DC, const UnicodeString& AText, const TRect& R, TAlignment AHorzAlign,
                      TVerticalAlignment AVertAlign, bool AEndEllipsis);
void TextOutAt(HDC DC, Integer X, Integer Y, std::u16string_view AText, UINT AOptions = 0);
// Replaces folder names by "..." from the first one on until the path fits.
void ShortenFileNameToWidth(TCanvas* ACanvas, Integer AMaxWidth, UnicodeString& AFileName);
