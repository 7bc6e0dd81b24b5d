#pragma once
// The drawing toolbox of the skinned controls and the skin preview: an
// off-screen canvas, bitmaps that draw stretched, tiled or as nine-part
// frames, direct pixel access, pixel and colour arithmetic, one-line text
// layout, and rectangle helpers. Pixels are 32 bits, bytes blue, green, red,
// alpha, rows top to bottom.
#include <array>
#include <vector>

#include "Common/Common.Colors.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace v2 {

using TMyPixel = RGBQUAD;
using TMyPixels = std::vector<TMyPixel>;

// A canvas over an off-screen bitmap of a size fixed at creation.
class TMyDoubleBuffer : public TCanvas {
    DECLARE_CLASS(TMyDoubleBuffer, TCanvas)
public:
    TMyDoubleBuffer(Integer AWidth, Integer AHeight);
    ~TMyDoubleBuffer() override;
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    HBITMAP Bitmap() const { return FBitmap; }
    TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }

private:
    Integer FWidth, FHeight;
    HBITMAP FBitmap;
    HDC FMemDC;
};

// 0 stretch, 1 tile, 2 fixed centre; other values draw nothing.
class TMyCustomBitmap : public TBitmap {
    DECLARE_CLASS(TMyCustomBitmap, TBitmap)
public:
    TMyCustomBitmap() = default;
    TMyCustomBitmap(Integer AWidth, TPixelFormat AFormat, Integer AHeight);
    TMyCustomBitmap(const TRect& ARect, TPixelFormat AFormat);

    Byte StretchMode = 0;

    virtual void DrawFramed(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins);
    virtual void DrawFramedRect(TCanvas* ACanvas, const TRect& ADest, const TRect& AMargins, const TRect& ASrc);
    virtual void DrawRect(TCanvas* ACanvas, const TRect& ADest, const TRect& ASrc);
    virtual void DrawStretched(TCanvas* ACanvas, const TRect& ADest);
    virtual void DrawAt(TCanvas* ACanvas, Integer X, Integer Y);

    TRect GetClientRect() const { return {0, 0, Width(), Height()}; }
    void Clear() { SetSize(0, 0); }
    void SetPixels(const TMyPixels& APixels, bool ATopDown);
    void Colorize(Integer AHue, Integer ASaturationPercent);
    void MakeTransparent(TColor AColor);
    // 0 a quarter turn anticlockwise, 1 a half turn, 2 a quarter turn
    // clockwise; others keep the image.
    void Rotate(Integer AMode);
};

// Colour effects on whole bitmaps.
class TMyBitmapFX {
public:
    // Nothing when AHue is 0; the key colour stays.
    static void Colorize(TBitmap* ABitmap, Integer AHue, Single ASaturation);
    static void SetOpaque(TBitmap* ABitmap);
    // The bitmap becomes 32-bit: pixels of AColor transparent black, the rest
    // opaque.
    static void MakeColorTransparent(TBitmap* ABitmap, TColor AColor);
};

// The pixel memory of a 24- or 32-bit uncompressed DIB section; never owns
// the bitmap.
class TMyBitmapBits {
public:
    explicit TMyBitmapBits(HBITMAP ABitmap);
    bool Valid() const { return FValid; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // False, leaving the work to the caller, when not valid. 24-bit sources
    // give alpha 255; 24-bit targets drop it.
    bool GetPixels(TMyPixels& APixels) const;
    bool SetPixels(const TMyPixels& APixels) const;

private:
    Byte* Row(Integer r) const;

    bool FValid = false;
    Integer FWidth = 0, FHeight = 0, FStride = 0, FHeaderHeight = 0, FBitCount = 0;
    Byte* FBits = nullptr;
};

enum TMyBorder { mLeft, mTop, mRight, mBottom };
using TMyBorders = TSet<TMyBorder>;

// A 40-byte 32-bit header, top-down for a negative height.
BITMAPINFOHEADER InitBitmapInfoHeader32(Integer AWidth, Integer AHeight);
bool GetBitmapPixels(HBITMAP ABitmap, Integer AWidth, Integer AHeight, BITMAPINFOHEADER& AHeader, TMyPixels& APixels);
bool GetGraphicPixels(TBitmap* AGraphic, bool ATopDown, TMyPixels& APixels);

// Text.
void WideDrawText(HDC DC, const UnicodeString& AText, const TRect& ARect, UINT AFormat);
void WideTextOut(HDC DC, Integer X, Integer Y, UINT AOptions, const UnicodeString& AText);
void MeasureText(HDC DC, const UnicodeString& AText, TSize& ASize);
void MeasureTextWithFont(HFONT AFont, const UnicodeString& AText, TSize& ASize);
// name "," colour "," height "," style (1 italic, 2 bold, 4 underline).
void StrToFont(const UnicodeString& AText, TFont* AFont);
UnicodeString FontToStr(TFont* AFont);

// Pixels and colours.
inline bool IsKeyColorPixel(const TMyPixel& P)
{
    return P.rgbBlue == 255 && P.rgbGreen == 0 && P.rgbRed == 255;
}
inline bool SameRGB(const TMyPixel& A, const TMyPixel& B)
{
    return A.rgbBlue == B.rgbBlue && A.rgbGreen == B.rgbGreen && A.rgbRed == B.rgbRed;
}
void BlendPixel(TMyPixel& ADest, const TMyPixel& ASrc, Byte AAlpha);
void GrayPixel(TMyPixel& APixel);
void ColorizePixel(TMyPixel& APixel, Single ASaturationFactor, Single AHue);
using ::HSLToRGB;
using ::RGBToHSL;
void ColorToHSL(TColor AColor, Single& H, Single& S, Single& L);
TColor HSLToColor(Single H, Single S, Single L);
void AdjustColorHS(TColor& AColor, Integer AHue, Integer ASaturationPercent);
TColor ScaleColor(TColor AColor, Single AFactor);

// Drawing.
void FillRectWithColor(HDC DC, const TRect& R, TColor AColor);
void FrameRectSolid(HDC DC, const TRect& R, TColor AColor);
void AlphaFillRect(TCanvas* ACanvas, const TRect& R, TColor AColor, Byte AAlpha);
void FillGradientV(TCanvas* ACanvas, const TRect& R, TColor AColor1, TColor AColor2);
void DrawBorders(HDC DC, const TRect& R, TColor AColor, TMyBorders ABorders);
void DrawBorders2(HDC DC, const TRect& R, TColor AOuterColor, TMyBorders ABorders, TColor AInnerColor);
// 0 right, 1 left, 2 up, 3 down, in the 5 x 5 square centred in R.
void DrawArrow(HDC DC, const TRect& R, TColor AColor, Integer ADirection);
void DrawDropDownArrow(HDC DC, const TRect& R, TColor AColor);
// From (X, Y): the triangle on top pointing up, or the stem on top with the
// triangle below pointing down.
void DrawSortArrow(HDC DC, Integer X, Integer Y, TColor AColor, bool AUp);
// A chevron on R's left or right edge, its tip in the middle of the height.
void DrawChevron(HDC DC, const TRect& R, bool ALeft, TColor AColor);
void DrawDottedHLine(HDC DC, Integer X1, Integer X2, Integer Y, TColor AColor);
void DrawDottedVLine(HDC DC, Integer X, Integer Y1, Integer Y2, TColor AColor);
void DrawDottedFrame(HDC DC, const TRect& R, TColor AColor);
void BitBltRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc);
void StretchCopyRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc);
// The source repeated from the top-left corner; an empty source draws nothing.
void TileRect(HDC ADestDC, HDC ASrcDC, const TRect& ADest, const TRect& ASrc);
// Modes 0 and 2 stretch, 1 tiles, others draw nothing.
void DrawRectWithMode(HDC ADestDC, HDC ASrcDC, const TRect& ADest, Byte AMode, const TRect& ASrc);
void DrawBitmapAt(HDC DC, TBitmap* ABitmap, const TPoint& APoint);
void DrawBitmapOnDC(HDC DC, Integer X, Integer Y, TBitmap* ABitmap, bool AColored);
void DrawBitmapTinted(HDC DC, TBitmap* ABitmap, TColor AColor, Byte AAmount, Integer X, Integer Y);
void DrawBitmapOver(HDC DC, TBitmap* ABitmap, TBitmap* AGraphic, Byte AAlpha, Integer X, Integer Y);
// The parent's picture moved so that the control's rectangle falls on R.
void DrawParentBackground(TControl* AControl, HDC DC, const TRect& R, bool AWithSiblings);

// The nine parts of R cut by the margins: 0 top-left, 1 middle-left, 2
// bottom-left, 3 top-middle, 4 bottom-middle, 5 middle-right, 6 top-right, 7
// bottom-right, 8 centre. Parts may come out empty or inverted.
std::array<TRect, 9> NineParts(const TRect& R, const TRect& AMargins);

// The 32-bit pixels of a DC's area that pixel blending works in, whatever
// the DC holds: the DC's own where it may draw on all of them in a 32-bit
// bitmap, otherwise a top-down copy written back when freed.
class TMyAreaBuffer {
public:
    TMyAreaBuffer(HDC ADest, const TRect& AArea);
    ~TMyAreaBuffer();
    TMyAreaBuffer(const TMyAreaBuffer&) = delete;
    TMyAreaBuffer& operator=(const TMyAreaBuffer&) = delete;
    bool Valid() const { return FBits != nullptr; }
    TMyPixel* Row(Integer Y) const { return FBits + size_t(Y) * size_t(FPitch); }
    Integer Width() const { return FArea.Width(); }
    Integer Height() const { return FArea.Height(); }
    // fn(pixel, index) for every pixel, the index counting row by row.
    template <class F>
    void ForEachPixel(F fn) const
    {
        for (Integer y = 0, w = Width(); y < Height(); ++y) {
            TMyPixel* row = Row(y);
            for (Integer x = 0; x < w; ++x)
                fn(row[x], size_t(y) * size_t(w) + size_t(x));
        }
    }

private:
    HDC FDest;
    TRect FArea;
    HDC FDC = 0;
    HBITMAP FBitmap = 0;
    TMyPixel* FBits = nullptr;
    Integer FPitch = 0;
};

// Rectangles and numbers.
inline Integer RectWidth(const TRect& R) { return R.Right - R.Left; }
inline Integer RectHeight(const TRect& R) { return R.Bottom - R.Top; }
using ::RectInflate;
using ::RectOffset;
TRect RectSetSize(const TRect& R, Integer AWidth, Integer AHeight);
TRect RectSetWidth(const TRect& R, Integer AWidth);
TRect RectSetHeight(const TRect& R, Integer AHeight);
TRect RectRightPart(const TRect& R, Integer AWidth);
TRect RectBottomPart(const TRect& R, Integer AHeight);
TRect RectMoveTo(const TRect& R, const TPoint& P);
// Halves rounded towards zero.
TRect RectCenter(const TRect& R, Integer AWidth, Integer AHeight);
TRect RectContent(const TRect& R, const TRect& AMargins);
void RectInsetBorders(const TRect& R, const TRect& AMargins, TMyBorders ABorders, bool AInward, TRect& AResult);
bool IsRectNull(const TRect& R);
// Right and bottom edges count as inside.
bool PtInRectEx(const TRect& R, const TPoint& P);
void ExcludeClipRectR(HDC DC, const TRect& R);
void SetClipRect(HDC DC, const TRect& R);
// 0 when A is not positive or B is 0, else A / B rounded up.
Integer DivCeil(Integer A, Integer B);
// The source scaled by one factor to the largest size that fits; any 0 keeps
// the source size.
void FitSize(Integer& AWidth, Integer& AHeight, Integer ASourceWidth, Integer ASourceHeight);

} // namespace v2
