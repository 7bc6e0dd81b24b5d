#pragma once
// ORVO3SE's drawing foundation: fills, frames, glyphs, copies and blends
// between DCs in platform colours (the none colour draws nothing), window
// regions from bitmaps, colours as text, Unicode text measured on the shared
// screen canvas and written with alignment, end ellipsis and a highlighted
// run; 32-bit premultiplied layers, region owners, pixel and HSL colour
// arithmetic.
#include <array>

#include "Common/Common.Colors.h"
#include "Common/Common.Drawing.h"
#include "Common/Common.ParentBackground.h"
#include "platform/classes/Units.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Geometry.h"

namespace v3 {

using ::AlphaBlendDC;
using ::CreateSection32;
using ::DrawParentBackground;
using ::InitBitmapInfoHeader32;
using ::OffsetRegionByWindowOrg;
using ::TileBlt;
using ::UpdateLayeredWindowFromDC;

// Start-up fills the premultiplication table; shutdown frees the screen
// canvas.
extern const TUnit NUXGraphicsUnit;

// --- Fills and frames ----------------------------------------------------------
// Colours are resolved with ColorToRGB; clNone draws nothing.

using ::FillRectBlack;
using ::FillRectBorders;
using ::FillRectWithColor;
using ::FrameRectWithColor;
// A one-pixel border in AColor1 on the chosen sides, one in AColor2 inside it.
void FillRectBordersDouble(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, TNUXBorders ABorders);
// Top to bottom; a none first colour fills with the second, a none or equal
// second one with the first.
void FillRectGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2);
// Left to right; solid only when a colour is none.
void FillRectGradientHorz(HDC DC, const TRect& R, TColor AColor1, TColor AColor2);
// Black, and R shrunk by AWidth in 0x8F2929.
void FillRectBlackFramed(TCanvas* ACanvas, const TRect& R, Integer AWidth);
// The transparency pattern: grey cells at the top left and bottom right of
// each 2 x ACellSize square, tiled from R's top-left corner.
void DrawCheckerboard(HDC DC, const TRect& R, Integer ACellSize);
// A solid triangle in a 5 x 5 box centred in R; AKind 0 right, 1 left,
// 2 up, 3 down.
void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer AKind);
// A 7-wide downward triangle centred in R, opaque (through GDI+; its unit
// must run).
void DrawDropDownArrow(HDC DC, const TRect& R, TColor AColor);
// Dots every 3 pixels from the first coordinate, (last - first) div 3 + 1.
void DrawDottedLineV(HDC DC, Integer X, Integer Y1, Integer Y2, TColor AColor);
void DrawDottedLineH(HDC DC, Integer X1, Integer X2, Integer Y, TColor AColor);
// A dotted one-pixel rectangle (through GDI+).
void DrawFocusRect(HDC DC, const TRect& R, TColor AColor);
void DrawFocusRectOnCanvas(TCanvas* ACanvas, const TRect& R);

// --- Copies and blends ---------------------------------------------------------

// R's size from ASource's top-left corner.
void BitBltRect(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource);
void BitBltBitmap(HDC DC, TBitmap* ABitmap, const TRect& R);
// Stretch (0) and centre (2) stretch ASource into R, tile (1) tiles it;
// other modes draw nothing.
void StretchOrTileBlt(HDC DC, HDC SourceDC, const TRect& R, const TRect& ASource, TNUXSkinImageStretch AMode);
void AlphaBlendBitmapRect(HDC DC, TBitmap* ABitmap, const TRect& R, const TRect& ASource, Byte AAlpha,
                          bool APerPixelAlpha);
void AlphaBlendBitmap(HDC DC, TBitmap* ABitmap, const TRect& R, Byte AAlpha, bool APerPixelAlpha);
void IntersectClipRectR(HDC DC, const TRect& R);
void ExcludeClipRectR(HDC DC, const TRect& R);

// Paints the control's window into the DC (erase and paint messages, flagged
// as a copy) when it is visible.
inline void PaintControlTo(HDC DC, TWinControl* AControl) { PaintCopy(AControl, DC, false); }

// A region of the pixels that are not the transparent colour (white for
// 1-bit bitmaps, magenta for the others); 0 when every pixel is transparent.
HRGN CreateRegionFromBitmap(TBitmap* ABitmap);

// --- Colours as text -----------------------------------------------------------

// "None", or RRGGBB in hexadecimal.
UnicodeString ColorToStringEx(TColor AColor);
// A colour name, the same with "cl" in front, or up to six hexadecimal digits
// (RRGGBB, others ignored); clNone when none of them.
TColor StringToColorEx(std::u16string_view AText);

// --- Text ----------------------------------------------------------------------
// Horizontal alignment 0 left, 1 right, 2 centre; vertical 0 top, 1 bottom,
// 2 centre.

// A canvas on a screen DC taken on demand and given back by Release.
class TNUXScreenCanvas : public TCanvas {
    DECLARE_CLASS(TNUXScreenCanvas, TCanvas)
public:
    ~TNUXScreenCanvas() override;
    void Release();

protected:
    void CreateHandle() override;
};

TNUXScreenCanvas* ScreenCanvas();

// The extent, 2 pixels wider in an italic font.
void WideTextExtent(HDC DC, std::u16string_view AText, TSize& ASize);
void MeasureTextWithFont(TFont* AFont, std::u16string_view AText, TSize& ASize);
// The height of "Qq".
Integer FontTextHeight(TFont* AFont);
// The origin and size of the text placed in R; with end ellipsis a text wider
// than R is cut to the prefix that fits before "...". The number of
// characters kept.
Integer WideTextLayout(HDC DC, const TRect& R, bool AEndEllipsis, TAlignment AHorzAlign,
                       TVerticalAlignment AVertAlign, UnicodeString& AText, TSize& ASize, TPoint& AOrigin);
// One line clipped to R.
void WideTextOut(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign = taLeftJustify,
                 TVerticalAlignment AVertAlign = taAlignTop, bool AEndEllipsis = false);
// DrawTextW where the format or text needs it (line breaks, prefixes, tabs),
// else the faster WideTextOut.
void WideDrawText(HDC DC, std::u16string_view AText, const TRect& R, UINT AFormat);
// Characters [AHighlightStart, AHighlightFinish) on AHighlightBackground in
// AHighlightText.
void WideTextOutHighlighted(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign,
                            TVerticalAlignment AVertAlign, bool AEndEllipsis, Integer AHighlightStart,
                            Integer AHighlightFinish, TColor AHighlightBackground, TColor AHighlightText);
// Text running up along R's height.
void WideTextOutVertical(HDC DC, std::u16string_view AText, const TRect& R, TAlignment AHorzAlign,
                         TVerticalAlignment AVertAlign, bool AEndEllipsis);
void TextOutAt(HDC DC, Integer X, Integer Y, std::u16string_view AText, UINT AOptions = 0);

// --- Pixels and colours --------------------------------------------------------

using TRGBQuad = RGBQUAD;

// Entry [A][C] is MulDiv(A, C, 255).
using TNUXPremultiplyTable = std::array<std::array<Byte, 256>, 256>;
const TNUXPremultiplyTable& PremultiplyTable();

// Resolved, red and blue swapped, alpha in the top byte.
Cardinal ColorToQuad(TColor AColor, Byte AAlpha);
TColor QuadToColor(Cardinal AQuad);
constexpr bool CompareRGB(Cardinal A, Cardinal B) { return (A & 0xFFFFFF) == (B & 0xFFFFFF); }
// ADefault for the none and default colours.
constexpr TColor ColorOrDefault(TColor AColor, TColor ADefault)
{
    return AColor == clNone || AColor == clDefault ? ADefault : AColor;
}

class TNUXColorHelper {
public:
    // Bytes to hue, saturation and lightness in 0..1, and back.
    static void RGBtoHSL(Byte R, Byte G, Byte B, Single& H, Single& S, Single& L) { RGBToHSL(R, G, B, H, S, L); }
    static void HSLtoRGB(Single H, Single S, Single L, Byte& R, Byte& G, Byte& B) { HSLToRGB(H, S, L, R, G, B); }
};

// Hue (1..255 of the circle; 0 keeps the hue) and Saturation percent.
void ApplyColorSchemaToColor(TColor& AColor, Byte AHue, Byte ASaturation);
// The same for each pixel but magenta (the colour key); alpha kept.
void ApplyColorSchemaToPixels(TRGBQuad* APixels, Integer ACount, Byte AHue, Byte ASaturation);

// Alpha 0 gives 0, 0, 0, 0, alpha 255 leaves the pixel, others take
// table[alpha][byte] for each colour.
void PremultiplyPixels(TRGBQuad* APixels, Integer ACount);

// --- Layers --------------------------------------------------------------------

// A 32-bit top-down section bitmap with a memory DC of its own, B, G, R, A
// per pixel, premultiplied where it is blended. 0 x 0 has neither.
class TNUXAlphaLayer : public TObject {
    DECLARE_CLASS(TNUXAlphaLayer, TObject)
public:
    TNUXAlphaLayer(Integer AWidth, Integer AHeight);
    explicit TNUXAlphaLayer(const TRect& R) : TNUXAlphaLayer(RectWidth(R), RectHeight(R)) {}
    ~TNUXAlphaLayer() override;

    // Another size makes a new bitmap, its pixels undefined until Reset; the
    // same size keeps them.
    void Resize(Integer AWidth, Integer AHeight);
    void Resize(const TRect& R) { Resize(RectWidth(R), RectHeight(R)); }
    // As Resize, the new pixels left as the memory holds them: for a caller
    // that writes every pixel before it reads any.
    void ResizeForOverwrite(Integer AWidth, Integer AHeight);

    // The layer's canvas, locked and bound to its DC, brush clear.
    TCanvas* BeginPaint();
    void EndPaint(TCanvas* ACanvas);

    void DrawCopy(HDC DC, const TPoint& P);
    void StretchTo(HDC DC, const TRect& R);
    void DrawTo(HDC DC, const TPoint& P);
    void DrawAlphaBlend(HDC DC, const TRect& R, Byte AAlpha);

    void Reset();
    void MakeOpaque();
    // Pixels of the colour become transparent black, the others opaque.
    void MakeTransparent(TColor AColor);
    // Grey (0.3 R + 0.59 G + 0.11 B) except magenta; alpha kept.
    void MakeDisabled();
    void Premultiply();
    // One byte per pixel into the alpha bytes; the array is emptied.
    void ApplyAlphaMask(std::vector<Byte>& AMask);
    std::vector<Byte> ExtractAlphaMask() const;

    TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }
    bool GetEmpty() const { return PixelCount() <= 0; }
    Integer PixelCount() const { return FWidth * FHeight; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    HDC Handle() const { return FHandle; }
    HBITMAP Bitmap() const { return FBitmap; }
    TRGBQuad* Bits() const { return FBits; }

private:
    void Release();
    void Remake(Integer AWidth, Integer AHeight, bool AZeroed);

    Integer FWidth = 0;
    Integer FHeight = 0;
    HBITMAP FBitmap = 0;
    HGDIOBJ FOldBitmap = 0;
    TRGBQuad* FBits = nullptr;
    HDC FHandle = 0;
    TCanvas* FCanvas = nullptr;
};

// A layer that knows whether its content still stands.
class TNUXCacheLayer : public TNUXAlphaLayer {
    DECLARE_CLASS(TNUXCacheLayer, TNUXAlphaLayer)
public:
    using TNUXAlphaLayer::TNUXAlphaLayer;
    // True when the owner must redraw: a new size, or dirty (then cleared).
    bool CheckNeedUpdate(const TRect& R);
    void Drop() { Resize(0, 0); }

    bool IsDirty = true;
};

// --- Regions -------------------------------------------------------------------

DECLARE_ENUM(TNUXRegionCombineFunc, rcmOr, rcmAnd, rcmXor, rcmDiff, rcmCopy)

// Owns one region handle.
class TNUXRegion : public TObject {
    DECLARE_CLASS(TNUXRegion, TObject)
public:
    // An empty rectangle region.
    TNUXRegion();
    explicit TNUXRegion(const TRect& R);
    ~TNUXRegion() override;

    HRGN Handle() const { return FHandle; }
    void FreeHandle();
    // (0, 0, 0, 0) when empty.
    TRect GetBoundsRect() const;
    bool GetIsEmpty() const;
    void Combine(const TRect& R, TNUXRegionCombineFunc AFunc);
    void Reset();

private:
    HRGN FHandle;
};

// Region data for Count rectangles, as the platform reads it.
class TNUXRegionData : public TObject {
    DECLARE_CLASS(TNUXRegionData, TObject)
public:
    explicit TNUXRegionData(Integer ACount) { SetRectsCount(ACount); }

    // Another count makes a new zero-filled buffer.
    void SetRectsCount(Integer ACount);
    Integer RectsCount() const { return FCount; }
    RECT* Rects() { return reinterpret_cast<RECT*>(FData.data() + sizeof(RGNDATAHEADER)); }
    // The buffer as the platform reads it: the header and the rectangles.
    const RGNDATA* Data() const { return reinterpret_cast<const RGNDATA*>(FData.data()); }
    DWORD DataSize() const { return DWORD(FData.size()); }
    // Owned by the caller; an empty rectangle region for no rectangles.
    HRGN CreateHandle(const TRect& ABounds);

private:
    Integer FCount = -1;
    std::vector<Byte> FData;
};

} // namespace v3
