#pragma once
// The class library's graphics objects over the GDI layer: colours with their
// names and the system colours, fonts, brushes, canvases and bitmaps.
//
// Fonts and brushes make their GDI handle on demand and drop it on every
// change. A canvas selects its font and brush into its DC when the DC is asked
// for, and again after they change. Bitmaps are DIB sections; resizing and
// changing the pixel format keep the overlapping pixels (new pixels are 0).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/gfx/GdiTypes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "platform/win/SystemSettings.h"

// $00BBGGRR; negative values are system colours (clSystemColor | COLOR_xxx).
using TColor = Integer;

inline constexpr TColor clSystemColor = TColor(0xFF000000);

inline constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
inline constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
inline constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
inline constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
inline constexpr TColor clMenu = clSystemColor | COLOR_MENU;
inline constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
inline constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
inline constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
inline constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
inline constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
inline constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
inline constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
inline constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
inline constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
inline constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
inline constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
inline constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
inline constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
inline constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
inline constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
inline constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
inline constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
inline constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
inline constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
inline constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
inline constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
inline constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours resolved through GetSysColor; every other value as it is.
COLORREF ColorToRGB(TColor color);
// The colour names ("clRed", "clBtnFace", "clNone"...); IdentToColor ignores
// ASCII case.
bool ColorToIdent(TColor color, UnicodeString& ident);
bool IdentToColor(std::u16string_view ident, TColor& color);
// The type information of TColor properties (an Integer named "TColor").
const TTypeInfo* TColorTypeInfo();

DECLARE_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
DECLARE_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)

DECLARE_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
// The quality a font asks to be drawn in; the values are those of lfQuality.
DECLARE_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
             fqClearTypeNatural)
DECLARE_ENUM(TBrushStyle, bsSolid, bsClear)
// psInsideFrame draws as psSolid.
DECLARE_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
// pfDevice is the screen's format: 32 bits.
DECLARE_ENUM(TPixelFormat, pfDevice, pf1bit, pf24bit, pf32bit)
// How the alpha bytes of 32-bit pixels count: not at all, straight or
// premultiplied.
DECLARE_ENUM(TAlphaFormat, afIgnored, afDefined, afPremultiplied)

DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// Fonts and brushes: a handle made on demand, dropped and reported on change.
class TGraphicsObject : public TPersistent {
    DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
    ~TGraphicsObject() override;
    TNotifyEvent OnChange;

protected:
    // Drops the handle and reports the change.
    void Changed();
    HGDIOBJ FHandle = 0;
};

class TFont : public TGraphicsObject {
    DECLARE_CLASS(TFont, TGraphicsObject)
public:
    // Tahoma, 8 points at the screen's pixels per inch, clWindowText.
    TFont();
    // From another font; anything else as TPersistent does.
    void Assign(TPersistent* source) override;

    HFONT Handle();
    // The font's description as a LOGFONT.
    LOGFONTW LogFont() const;

    const UnicodeString& Name() const { return FName; }
    void SetName(const UnicodeString& value);
    // Pixels: negative is the character height, positive the cell height.
    Integer Height() const { return FHeight; }
    void SetHeight(Integer value);
    // Points at PixelsPerInch: -MulDiv(Height, 72, PixelsPerInch).
    Integer Size() const;
    void SetSize(Integer value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);
    // Only the Size conversions use it.
    Integer PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }

private:
    UnicodeString FName;
    Integer FHeight;
    TFontStyles FStyle;
    TColor FColor;
    Byte FCharset;
    TFontQuality FQuality = fqDefault;
    Integer FPixelsPerInch;
};

// The lines that DrawText with DT_WORDBREAK makes of the text in the font,
// `width` pixels wide: broken at spaces, a word wider than that between
// characters.
std::vector<std::u16string> WordBreakLines(TFont* font, std::u16string_view text, Integer width);

class TBrush : public TGraphicsObject {
    DECLARE_CLASS(TBrush, TGraphicsObject)
public:
    // bsClear gives the null brush.
    HBRUSH Handle();
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Black, one pixel wide, solid. psClear gives the null pen.
class TPen : public TGraphicsObject {
    DECLARE_CLASS(TPen, TGraphicsObject)
public:
    void Assign(TPersistent* source) override;
    HPEN Handle();
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    Integer Width() const { return FWidth; }
    // Below 1 counts as 1.
    void SetWidth(Integer value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);

private:
    TColor FColor = clBlack;
    Integer FWidth = 1;
    TPenStyle FStyle = psSolid;
};

class TBitmap;
class TBitmapCanvas;
class TIcon;

inline constexpr const char16_t* SNoCanvasHandle = u"Canvas does not allow drawing";

// Drawing on a DC with a font and a brush. The brush sets the background
// colour and mode (transparent for bsClear); the font the text colour.
class TCanvas : public TPersistent {
    DECLARE_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    // Creates the DC through CreateHandle when there is none (EInvalidOperation
    // SNoCanvasHandle when it makes none) and selects font and brush.
    HDC Handle();
    // Another DC (0: none); the objects selected into the old one are
    // replaced by stock objects.
    void SetHandle(HDC value);
    bool HandleAllocated() const { return FHandle != 0; }

    TFont* Font() const { return FFont; }
    TBrush* Brush() const { return FBrush; }
    TPen* Pen() const { return FPen; }

    // Locked canvases keep their DC (see the screen canvas).
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    Integer LockCount() const { return FLockCount; }

    // The bitmap at its own size: copied, or blended when it is a 32-bit
    // bitmap with an alpha format.
    void Draw(Integer x, Integer y, TBitmap* bitmap);
    // The icon blended at its own size.
    void Draw(Integer x, Integer y, TIcon* icon);
    // The bitmap stretched into rect, blended as Draw does.
    void StretchDraw(const TRect& rect, TBitmap* bitmap);

    // Lines and outlines take the pen; filled shapes the brush.
    TPoint PenPos() const { return FPenPos; }
    void MoveTo(Integer x, Integer y);
    void LineTo(Integer x, Integer y);
    void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
    void Polygon(std::span<const TPoint> points);
    void FillRect(const TRect& rect);
    // A one-pixel frame in the brush's colour.
    void FrameRect(const TRect& rect);

    // Text in the font, on the brush's background unless it is bsClear.
    void TextOut(Integer x, Integer y, const UnicodeString& text);
    // Clipped to rect (its background filled unless the brush is bsClear).
    void TextRect(const TRect& rect, Integer x, Integer y, const UnicodeString& text);
    // The DC's clip box (the whole surface when it has no clip).
    TRect ClipRect();

    TSize TextExtent(const UnicodeString& text);
    Integer TextWidth(const UnicodeString& text) { return TextExtent(text).cx; }
    Integer TextHeight(const UnicodeString& text) { return TextExtent(text).cy; }

protected:
    // Makes a DC and hands it to SetHandle; the base makes none.
    virtual void CreateHandle() {}
    HDC FHandle = 0;

private:
    void FontChanged(TObject* sender) { FFontValid = false; }
    void BrushChanged(TObject* sender) { FBrushValid = false; }
    void PenChanged(TObject* sender) { FPenValid = false; }

    TFont* FFont;
    TBrush* FBrush;
    TPen* FPen;
    TPoint FPenPos{0, 0};
    bool FFontValid = false;
    bool FBrushValid = false;
    bool FPenValid = false;
    Integer FLockCount = 0;
};

inline constexpr const char16_t* SInvalidBitmap = u"Bitmap image is not valid";
inline constexpr const char16_t* SScanLine = u"Scan line index out of range";

// A DIB section in one of the pixel formats, with a canvas on a memory DC
// that holds it.
class TBitmap : public TPersistent {
    DECLARE_CLASS(TBitmap, TPersistent)
public:
    TBitmap() = default;
    TBitmap(Integer width, Integer height);
    ~TBitmap() override;
    // From another bitmap: its size, pixel and alpha formats and pixels; nil
    // empties the bitmap. Anything else as TPersistent does.
    void Assign(TPersistent* source) override;

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Negative sides count as 0. Raises EOutOfMemory when the DIB section
    // cannot be made.
    void SetSize(Integer width, Integer height);
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    // Switching to or from afPremultiplied converts the pixels of a 32-bit
    // bitmap.
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat value);
    // 0 for an empty bitmap.
    HBITMAP Handle() const { return FHandle; }
    HPALETTE Palette() const { return 0; }
    TCanvas* Canvas();
    // The first byte of pixel row Row (top-down, in the pixel format's
    // layout); EInvalidGraphic SScanLine outside 0..Height-1.
    void* ScanLine(Integer Row) const;

    // Reports OnChange when set.
    void SetModified(bool value)
    {
        if (value)
            Changed();
    }

    // A BMP file (EInvalidGraphic SInvalidBitmap or the decoder's error);
    // 32-bit files give pf32bit, all others pf24bit.
    virtual void LoadFromStream(TStream* stream);
    // The same from a BITMAP resource (EResNotFound when there is none).
    void LoadFromResourceName(HINSTANCE Instance, const UnicodeString& ResName);
    // A BMP file: 32 bits per pixel for pf32bit, else 24, rows bottom-up
    // after the 54-byte header. An empty bitmap raises EInvalidGraphic.
    void SaveToStream(TStream* stream) const;
    // The same through a temporary file renamed over the target, so a failed
    // save keeps the old file (EOSError).
    void SaveToFile(const UnicodeString& fileName) const;

    TNotifyEvent OnChange;

protected:
    // Reports OnChange.
    virtual void Changed();

private:
    friend class TBitmapCanvas;
    void Reformat(Integer width, Integer height, TPixelFormat format);

    HBITMAP FHandle = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TAlphaFormat FAlphaFormat = afIgnored;
    TBitmapCanvas* FCanvas = nullptr;
};

// An icon: one picture with alpha, kept as a 32-bit premultiplied DIB section.
// Its HICON is that bitmap's handle, which the icon owns.
class TIcon : public TPersistent {
    DECLARE_CLASS(TIcon, TPersistent)
public:
    TIcon() = default;
    ~TIcon() override;
    void Assign(TPersistent* source) override;

    // 0 when empty.
    HICON Handle() const { return HICON(FHandle); }
    // Takes over a 32-bit premultiplied bitmap handle (0: empty).
    void SetHandle(HICON value);
    // Gives up the handle to the caller; the icon becomes empty.
    HICON ReleaseHandle();
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    bool Empty() const { return FHandle == 0; }

    // An ICO file: its largest picture (EInvalidGraphic from the decoder).
    void LoadFromStream(TStream* stream);

    TNotifyEvent OnChange;

private:
    friend class TCanvas;
    void Changed();
    HBITMAP FHandle = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
};
