/*
 * Implements drawing objects over GDI handles: colours and their names, fonts, brushes, pens,
 * canvases, bitmaps and icons. Fonts, brushes and pens create a handle when asked for one, and
 * their setters go through Changed, which drops it and fires OnChange. A canvas listens to its own
 * three objects, marks the changed one stale, and selects it again the next time Handle() is
 * called, which is why drawing methods fetch the DC through Handle(). A bitmap owns a DIB section
 * and, on demand, a canvas whose memory DC holds that section; each size or format change replaces
 * the section and tells the canvas. Icons hold a premultiplied 32-bit section that a canvas blends
 * directly.
 */
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/classes/Resources.h"
#include "platform/classes/SavedStream.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/DrawText.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiLimits.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TGraphicsObject)
IMPLEMENT_CLASS(TFont)
IMPLEMENT_CLASS(TBrush)
IMPLEMENT_CLASS(TPen)
IMPLEMENT_CLASS(TIcon)
IMPLEMENT_CLASS(TCanvas)
IMPLEMENT_CLASS(TBitmap)

// --- Colours -------------------------------------------------------------------

const TTypeInfo* TColorTypeInfo()
{
    // A function-local static, so the returned pointer stays valid after the call and is the same
    // each time.
    static const TTypeInfo info = TypeInfo<Integer>()->WithName(u"TColor");
    return &info;
}

COLORREF ColorToRGB(TColor color)
{
    // The sign bit marks a system colour and the low byte is its GetSysColor index: clWindow,
    // 0xFF000005, asks for index 5. clNone and clDefault are positive, so they pass through
    // unresolved; callers must treat them specially beforehand if they mean something else.
    return color < 0 ? GetSysColor(color & 0xFF) : COLORREF(color);
}

namespace {

struct TColorName {
    TColor Color;
    const char16_t* Name;
};

// Both lookups scan this table and take the first match. clLtGray and clDkGray have the same
// values as clSilver and clGray and are not listed, so those values come back as clSilver and
// clGray, and the two other names are not recognised.
constexpr TColorName ColorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

} // namespace

bool ColorToIdent(TColor color, UnicodeString& ident)
{
    // When no entry matches, ident keeps its old value, so callers must test the result. The same
    // holds for color in IdentToColor.
    for (const TColorName& c : ColorNames)
        if (c.Color == color) {
            ident = c.Name;
            return true;
        }
    return false;
}

bool IdentToColor(std::u16string_view ident, TColor& color)
{
    for (const TColorName& c : ColorNames)
        if (SameText(ident, c.Name)) {
            color = c.Color;
            return true;
        }
    return false;
}

// --- Fonts and brushes -------------------------------------------------------

TGraphicsObject::~TGraphicsObject()
{
    // Deletes the handle without calling Changed, so OnChange does not fire during destruction.
    if (FHandle)
        DeleteObject(FHandle);
}

void TGraphicsObject::Changed()
{
    // The handle goes before the notification, so a listener that asks for Handle() gets one made
    // from the new properties.
    if (FHandle) {
        DeleteObject(FHandle);
        FHandle = 0;
    }
    if (OnChange)
        OnChange(this);
}

// The height is a fixed 11 pixels. At 96 pixels per inch Size() reads it as 11 * 72 / 96 = 8.25,
// rounded to 8; at 120 it reads 7.
TFont::TFont()
    : FName(u"Tahoma"), FHeight(-11), FColor(clWindowText), FCharset(DEFAULT_CHARSET),
      FPixelsPerInch(ScreenLogPixels())
{
}

void TFont::Assign(TPersistent* source)
{
    auto* font = dynamic_cast<TFont*>(source);
    if (!font) {
        inherited::Assign(source);
        return;
    }
    // Fields are copied directly so that one Changed covers them all. FPixelsPerInch is not
    // copied: the pixel height carries over, but Size() may differ between the two fonts.
    FName = font->FName;
    FHeight = font->FHeight;
    FStyle = font->FStyle;
    FColor = font->FColor;
    FCharset = font->FCharset;
    FQuality = font->FQuality;
    Changed();
}

LOGFONTW TFont::LogFont() const
{
    LOGFONTW lf;
    lf.lfHeight = FHeight;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfQuality = BYTE(FQuality);
    // Longer face names are cut to LF_FACESIZE - 1 characters, the most the fixed array takes
    // besides its terminator.
    size_t n = std::min<size_t>(FName.size(), LF_FACESIZE - 1);
    std::copy_n(FName.data(), n, lf.lfFaceName);
    return lf;
}

HFONT TFont::Handle()
{
    // The handle is cached and stays owned by the font. It is good only until the next Changed, so
    // callers should ask again and not keep or delete it.
    if (!FHandle) {
        LOGFONTW lf = LogFont();
        FHandle = CreateFontIndirectW(&lf);
    }
    return FHandle;
}

std::vector<std::u16string> WordBreakLines(TFont* font, std::u16string_view text, Integer width)
{
    // The text is measured in a temporary memory DC, so no canvas is needed. A width of 0 or less
    // is raised to 1.
    HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, font->Handle());
    std::vector<std::u16string> lines = WordBreakLines(dc, text, std::max(1, width));
    // The font must leave the DC before the DC is deleted, because the font object still owns the
    // handle.
    SelectObject(dc, old);
    DeleteDC(dc);
    return lines;
}

void TFont::SetName(const UnicodeString& value)
{
    // An empty name is ignored and the previous one stays.
    if (value != FName && !value.empty()) {
        FName = value;
        Changed();
    }
}

void TFont::SetHeight(Integer value)
{
    if (value != FHeight) {
        FHeight = value;
        Changed();
    }
}

Integer TFont::Size() const
{
    // The sign flips because a negative height means character height: -11 at 96 pixels per inch
    // gives 8. A positive cell height therefore gives a negative size, for example 16 gives -12.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(Integer value)
{
    // MulDiv rounds to the nearest pixel: 8 points at 96 pixels per inch is 10.67, stored as -11.
    // SetHeight does the change check and the notification.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles value)
{
    if (value != FStyle) {
        FStyle = value;
        Changed();
    }
}

void TFont::SetColor(TColor value)
{
    // The colour is not part of the LOGFONT, yet Changed is still needed: it makes the canvas call
    // SetTextColor again on its next Handle().
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TFont::SetCharset(Byte value)
{
    if (value != FCharset) {
        FCharset = value;
        Changed();
    }
}

void TFont::SetQuality(TFontQuality value)
{
    if (value != FQuality) {
        FQuality = value;
        Changed();
    }
}

HBRUSH TBrush::Handle()
{
    if (!FHandle) {
        // A system colour is resolved here, once. The cached brush keeps that RGB value until the
        // next Changed, even if the system colour changes meanwhile.
        LOGBRUSH lb{FStyle == bsClear ? BS_NULL : BS_SOLID, ColorToRGB(FColor), 0};
        FHandle = CreateBrushIndirect(&lb);
    }
    return FHandle;
}

void TBrush::SetColor(TColor value)
{
    // A colour makes a clear brush solid even when it is the one it had.
    if (value != FColor || FStyle == bsClear) {
        FColor = value;
        if (FStyle == bsClear)
            FStyle = bsSolid;
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (value != FStyle) {
        FStyle = value;
        Changed();
    }
}

// --- Canvas ----------------------------------------------------------------------

// --- Pens ------------------------------------------------------------------------

void TPen::Assign(TPersistent* source)
{
    auto* pen = dynamic_cast<TPen*>(source);
    if (!pen) {
        inherited::Assign(source);
        return;
    }
    // All fields are set before the single Changed, so listeners never see a half-copied pen.
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    Changed();
}

HPEN TPen::Handle()
{
    if (!FHandle) {
        // Indexed by TPenStyle, so the entries must stay in the order of that enumeration. The
        // last one maps psInsideFrame to a solid pen.
        static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_SOLID};
        FHandle = CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor));
    }
    return FHandle;
}

void TPen::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TPen::SetWidth(Integer value)
{
    // Clamping comes before the comparison, so setting 0 on a one-pixel pen changes nothing and
    // reports nothing.
    value = std::max(value, 1);
    if (value != FWidth) {
        FWidth = value;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle value)
{
    if (value != FStyle) {
        FStyle = value;
        Changed();
    }
}

// --- Canvases ---------------------------------------------------------------------

TCanvas::TCanvas() : FFont(New<TFont>()), FBrush(New<TBrush>()), FPen(New<TPen>())
{
    // These handlers are how the canvas learns of changes made through Font(), Brush() and Pen().
    // Code that puts its own OnChange on one of these objects cuts that link, and the canvas would
    // go on drawing with the old selection.
    FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
    FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
    FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
}

TCanvas::~TCanvas()
{
    // Stock objects must replace the font, brush and pen in the DC before the three objects are
    // freed and delete their handles. The DC itself is not deleted here; that is up to whoever
    // made it.
    SetHandle(0);
    Free(FFont);
    Free(FBrush);
    Free(FPen);
}

HDC TCanvas::Handle()
{
    if (!FHandle) {
        // CreateHandle is expected to call SetHandle, which clears the three flags, so everything
        // below is selected into the new DC. The base version does nothing, hence the second test.
        CreateHandle();
        if (!FHandle)
            throw EInvalidOperation(SNoCanvasHandle);
    }
    // Only stale objects are selected again, so several property changes between two drawing calls
    // cost one selection.
    if (!FFontValid) {
        SelectObject(FHandle, FFont->Handle());
        SetTextColor(FHandle, ColorToRGB(FFont->Color()));
        FFontValid = true;
    }
    // The brush also governs the background of text: its colour and OPAQUE mode, or TRANSPARENT
    // for bsClear. A change of brush therefore has to refresh these too.
    if (!FBrushValid) {
        SelectObject(FHandle, FBrush->Handle());
        if (FBrush->Style() == bsClear)
            SetBkMode(FHandle, TRANSPARENT);
        else {
            SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
            SetBkMode(FHandle, OPAQUE);
        }
        FBrushValid = true;
    }
    if (!FPenValid) {
        SelectObject(FHandle, FPen->Handle());
        FPenValid = true;
    }
    return FHandle;
}

void TCanvas::SetHandle(HDC value)
{
    if (value == FHandle)
        return;
    // If a flag is set, the old DC holds objects of this canvas. Stock objects take their place so
    // the DC no longer refers to handles the canvas may delete.
    if (FHandle && (FFontValid || FBrushValid || FPenValid)) {
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
        SelectObject(FHandle, GetStockObject(WHITE_BRUSH));
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
    }
    FHandle = value;
    // A new DC has none of our objects yet; the next Handle() selects all three.
    FFontValid = FBrushValid = FPenValid = false;
}

void TCanvas::Draw(Integer x, Integer y, TBitmap* bitmap)
{
    // The rectangle has exactly the bitmap's size, so StretchDraw takes its unscaled path.
    if (bitmap && !bitmap->Empty())
        StretchDraw(TRect{x, y, x + bitmap->Width(), y + bitmap->Height()}, bitmap);
}

void TCanvas::StretchDraw(const TRect& rect, TBitmap* bitmap)
{
    if (!bitmap || bitmap->Empty() || IsEmptyRect(rect))
        return;
    HDC dc = Handle();
    HDC src = bitmap->Canvas()->Handle();
    const Integer w = bitmap->Width(), h = bitmap->Height();
    const Integer dw = rect.Right - rect.Left, dh = rect.Bottom - rect.Top;
    // pfDevice counts as 32-bit here, matching BitCountOf. A 1-bit or 24-bit bitmap has no alpha
    // bytes and is copied opaquely whatever its alpha format says.
    const bool blend = bitmap->AlphaFormat() != afIgnored &&
                       (bitmap->PixelFormat() == pf32bit || bitmap->PixelFormat() == pfDevice);
    if (!blend) {
        if (dw == w && dh == h)
            BitBlt(dc, rect.Left, rect.Top, w, h, src, 0, 0, SRCCOPY);
        else
            StretchBlt(dc, rect.Left, rect.Top, dw, dh, src, 0, 0, w, h, SRCCOPY);
        return;
    }
    // The constant alpha of 255 leaves the per-pixel alpha as the only factor. AC_SRC_ALPHA
    // expects colours already multiplied by alpha, so afPremultiplied bitmaps can go straight
    // through.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (bitmap->AlphaFormat() == afPremultiplied) {
        AlphaBlend(dc, rect.Left, rect.Top, dw, dh, src, 0, 0, w, h, bf);
        return;
    }
    // Straight alpha: blend a premultiplied copy.
    TBitmap copy;
    // The conversion works on pixels in place, so it is done on a temporary and the caller's
    // bitmap keeps its straight alpha.
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(w, h);
    HDC copyDC = copy.Canvas()->Handle();
    BitBlt(copyDC, 0, 0, w, h, src, 0, 0, SRCCOPY);
    // This call only records the format, since neither afIgnored nor afDefined is premultiplied.
    // The next one multiplies the pixels.
    copy.SetAlphaFormat(afDefined);
    copy.SetAlphaFormat(afPremultiplied);
    AlphaBlend(dc, rect.Left, rect.Top, dw, dh, copyDC, 0, 0, w, h, bf);
}

void TCanvas::Draw(Integer x, Integer y, TIcon* icon)
{
    if (!icon || icon->Empty())
        return;
    HDC dc = Handle();
    HDC src = CreateCompatibleDC(0);
    // Icon pixels are kept premultiplied, so no converted copy is needed. The icon's bitmap sits
    // in a temporary DC and is taken out again before that DC is deleted.
    HGDIOBJ old = SelectObject(src, icon->FHandle);
    AlphaBlend(dc, x, y, icon->FWidth, icon->FHeight, src, 0, 0, icon->FWidth, icon->FHeight,
               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    SelectObject(src, old);
    DeleteDC(src);
}

void TCanvas::MoveTo(Integer x, Integer y)
{
    MoveToEx(Handle(), x, y, nullptr);
    // FPenPos is the canvas's own record. Handle() does not carry it over to a new DC, so call
    // MoveTo again after SetHandle before drawing lines.
    FPenPos = {x, y};
}

void TCanvas::LineTo(Integer x, Integer y)
{
    ::LineTo(Handle(), x, y);
    FPenPos = {x, y};
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2)
{
    ::Rectangle(Handle(), x1, y1, x2, y2);
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3)
{
    ::RoundRect(Handle(), x1, y1, x2, y2, x3, y3);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    // Fewer than two points draw nothing, and no DC is created for them.
    if (points.size() < 2)
        return;
    std::vector<POINT> pts(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        pts[i] = POINT{points[i].X, points[i].Y};
    ::Polygon(Handle(), pts.data(), int(pts.size()));
}

void TCanvas::FillRect(const TRect& rect)
{
    const RECT r = ToRECT(rect);
    HDC dc = Handle();
    ::FillRect(dc, &r, FBrush->Handle());
}

void TCanvas::FrameRect(const TRect& rect)
{
    const RECT r = ToRECT(rect);
    HDC dc = Handle();
    ::FrameRect(dc, &r, FBrush->Handle());
}

void TCanvas::TextOut(Integer x, Integer y, const UnicodeString& text)
{
    ExtTextOutW(Handle(), x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr);
    // The pen ends up after the text: 35 pixels of text drawn at x = 10 leave it at 45. TextRect,
    // in contrast, leaves FPenPos alone.
    FPenPos = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const UnicodeString& text)
{
    const RECT r = ToRECT(rect);
    HDC dc = Handle();
    const UINT options = ETO_CLIPPED | (FBrush->Style() == bsClear ? 0 : ETO_OPAQUE);
    ExtTextOutW(dc, x, y, options, &r, text.data(), UINT(text.size()), nullptr);
}

TRect TCanvas::ClipRect()
{
    RECT r{0, 0, 0, 0};
    GetClipBox(Handle(), &r);
    return ToRect(r);
}

TSize TCanvas::TextExtent(const UnicodeString& text)
{
    SIZE s;
    GetTextExtentPoint32W(Handle(), text.data(), int(text.size()), &s);
    return {s.cx, s.cy};
}

// --- Bitmap ----------------------------------------------------------------------

// The canvas of a bitmap: a memory DC holding the bitmap's DIB section.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    // Has to happen here: the base destructor only clears FHandle, so the DC would be left
    // undeleted and FOldBitmap is already gone by then.
    ~TBitmapCanvas() override { FreeContext(); }

    // Puts the bitmap's current handle into the DC, if there is one.
    void BitmapChanged()
    {
        // Without a DC there is nothing to do, as CreateHandle picks up the current bitmap later.
        // An emptied bitmap puts the DC's original one back.
        if (HandleAllocated())
            SelectObject(FHandle, FBitmap->FHandle ? FBitmap->FHandle : FOldBitmap);
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(0);
        // Either way FOldBitmap ends up as the bitmap the DC was born with: the one just
        // displaced, or the one still selected when ours is empty.
        FOldBitmap = FBitmap->FHandle ? SelectObject(dc, FBitmap->FHandle) : GetCurrentObject(dc, OBJ_BITMAP);
        SetHandle(dc);
    }

private:
    void FreeContext()
    {
        if (!HandleAllocated())
            return;
        // SetHandle(0) clears FHandle, so the DC is remembered first. That call also takes out
        // font, brush and pen; the original bitmap then goes back before the DC is deleted.
        HDC dc = FHandle;
        SetHandle(0);
        SelectObject(dc, FOldBitmap);
        DeleteDC(dc);
    }

    TBitmap* FBitmap;
    HGDIOBJ FOldBitmap = 0;
};

namespace {

WORD BitCountOf(TPixelFormat format)
{
    switch (format) {
    case pf1bit: return 1;
    case pf24bit: return 24;
    // pfDevice and pf32bit share this layout.
    default: return 32;
    }
}

// A top-down DIB header of that size and bit count.
BITMAPINFO DibInfo(Integer width, Integer height, WORD bitCount)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, which ScanLine and the pixel loops rely on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    // Colour table for 1-bit bitmaps: entry 0 stays black from the zeroed structure and entry 1 is
    // white.
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    return info;
}

// The pixels of a 32-bit DIB section; nullptr for other bitmaps.
uint32_t* Pixels32(HBITMAP bmp)
{
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for DIB sections, so the returned size tells them
    // from other bitmaps. The pointer obtained is good only while the bitmap exists.
    if (!bmp || GetObject(bmp, sizeof ds, &ds) != int(sizeof ds) || ds.dsBm.bmBitsPixel != 32)
        return nullptr;
    return static_cast<uint32_t*>(ds.dsBm.bmBits);
}

} // namespace

void* TBitmap::ScanLine(Integer Row) const
{
    DIBSECTION ds;
    // An empty bitmap has height 0, so every row is rejected before the handle is used.
    if (Row < 0 || Row >= FHeight || GetObject(FHandle, sizeof ds, &ds) != int(sizeof ds))
        throw EInvalidGraphic(SScanLine);
    // bmWidthBytes includes the padding to 4 bytes: a 24-bit row of 5 pixels has 15 bytes but
    // takes 16, so row 2 starts at byte 32. Resizing or reformatting replaces the section and
    // makes earlier pointers invalid.
    return static_cast<Byte*>(ds.dsBm.bmBits) + size_t(Row) * size_t(ds.dsBm.bmWidthBytes);
}

TBitmap::TBitmap(Integer width, Integer height)
{
    SetSize(width, height);
}

TBitmap::~TBitmap()
{
    // The canvas goes first, so its DC has let go of the section before it is deleted.
    Free(FCanvas);
    if (FHandle)
        DeleteObject(FHandle);
}

void TBitmap::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TBitmap*>(source);
    if (source && !other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    // Emptying first drops the old pixels, so the second Reformat does not copy them into the new
    // section. For a nil source this is the whole job, and the pixel format stays.
    Reformat(0, 0, other ? other->FPixelFormat : FPixelFormat);
    if (!other)
        return;
    // Set directly and not through SetAlphaFormat, which could convert: the pixels copied below
    // are already in this format.
    FAlphaFormat = other->FAlphaFormat;
    Reformat(other->FWidth, other->FHeight, FPixelFormat);
    DIBSECTION ds;
    if (FHandle && GetObject(FHandle, sizeof ds, &ds) == int(sizeof ds)) {
        // Both bitmaps now have the same width and pixel format, hence the same row length.
        // OnChange has already fired in Reformat; the Changed after the loop reports the finished
        // pixels.
        for (Integer y = 0; y < FHeight; ++y)
            std::memcpy(ScanLine(y), other->ScanLine(y), size_t(ds.dsBm.bmWidthBytes));
        Changed();
    }
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = New<TBitmapCanvas>(this);
    return FCanvas;
}

void TBitmap::SetSize(Integer width, Integer height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != FWidth || height != FHeight)
        Reformat(width, height, FPixelFormat);
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value != FPixelFormat)
        Reformat(FWidth, FHeight, value);
}

// Builds the new section and copies the overlap before touching the old one, so a failed
// allocation throws with the bitmap unchanged. BitBlt converts between pixel formats on the way.
// Going from 100x50 to 80x60 copies 80x50 pixels.
void TBitmap::Reformat(Integer width, Integer height, TPixelFormat format)
{
    HBITMAP made = 0;
    if (width > 0 && height > 0) {
        BITMAPINFO info = DibInfo(width, height, BitCountOf(format));
        void* bits = nullptr;
        made = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        if (!made)
            throw EOutOfMemory(SOutOfMemory);
        if (FHandle) {
            HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
            HGDIOBJ oldSrc = SelectObject(src, FHandle), oldDst = SelectObject(dst, made);
            BitBlt(dst, 0, 0, std::min(width, FWidth), std::min(height, FHeight), src, 0, 0, SRCCOPY);
            SelectObject(src, oldSrc);
            SelectObject(dst, oldDst);
            DeleteDC(src);
            DeleteDC(dst);
        }
    }
    if (FHandle)
        DeleteObject(FHandle);
    FHandle = made;
    // A single zero side empties the bitmap, and then both sides are stored as 0.
    FWidth = made ? width : 0;
    FHeight = made ? height : 0;
    FPixelFormat = format;
    // The canvas must hold the new section before Changed, so that a listener can draw on it.
    if (FCanvas)
        FCanvas->BitmapChanged();
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value)
{
    if (value == FAlphaFormat)
        return;
    // Leaving afPremultiplied divides the alpha out again, for afIgnored as well as afDefined. The
    // two flags cannot both be true, since equal formats returned above.
    const bool premultiply = value == afPremultiplied, unpremultiply = FAlphaFormat == afPremultiplied;
    FAlphaFormat = value;
    uint32_t* p = Pixels32(FHandle);
    // Nothing to convert: only the recorded format changes, and OnChange does not fire.
    if (!p || (!premultiply && !unpremultiply))
        return;
    // Rows of 32-bit pixels need no padding, so the whole section can be walked as one array.
    const size_t count = size_t(FWidth) * size_t(FHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t px = p[i], a = px >> 24;
        // Opaque pixels are the same in both forms. Alpha 0 is skipped when dividing, to avoid
        // division by zero; when multiplying it goes on and its colour becomes 0.
        if (a == 255 || (a == 0 && unpremultiply))
            continue;
        uint32_t out = px & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = (px >> shift) & 0xFF;
            // With alpha 128, a colour byte of 200 becomes (25600 + 127) / 255 = 100, and going
            // back gives (25500 + 64) / 128 = 199, so a round trip can lose a step. The limit of
            // 255 catches colour bytes larger than their alpha, which would otherwise spill into
            // the next channel.
            out |= (premultiply ? (c * a + 127) / 255 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)) << shift;
        }
        p[i] = out;
    }
    Changed();
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const UnicodeString& ResName)
{
    TResourceStream stream(Instance, ResName, RT_BITMAP);
    LoadFromStream(&stream);
}

void TBitmap::SaveToStream(TStream* stream) const
{
    TImageData image;
    image.SetSize(FWidth, FHeight);
    // Only pf32bit keeps its alpha bytes. pfDevice is written with 24 bits although it has 32 in
    // memory.
    image.BitCount = FPixelFormat == pf32bit ? 32 : 24;
    image.HasAlpha = image.BitCount == 32;
    // Pixels are fetched as 32-bit whatever the bitmap's format; BitCount tells the encoder what
    // to write.
    BITMAPINFO info = DibInfo(image.Width, image.Height, 32);
    HDC dc = CreateCompatibleDC(0);
    GetDIBits(dc, FHandle, 0, UINT(image.Height), image.Pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    EncodeImage(image, u"image/bmp", stream);
}

void TBitmap::SaveToFile(const UnicodeString& fileName) const
{
    // Encoding goes to memory first, so an encoding error occurs before the target file is
    // involved.
    TMemoryStream image;
    SaveToStream(&image);
    SaveStreamAtomically(fileName, image);
}

void TBitmap::LoadFromStream(TStream* stream)
{
    Byte header[14];
    stream->ReadBuffer(header, sizeof header);
    if (header[0] != 'B' || header[1] != 'M')
        throw EInvalidGraphic(SInvalidBitmap);
    // The file's own size when it is plausible, else the rest of the stream.
    const Int64 rest = stream->Size() - stream->Position();
    // Bytes 2 to 5 hold the file size, lowest byte first: 0x36 0x01 0 0 is 310, leaving 296 after
    // the 14 header bytes. The uint32_t cast keeps sizes of 2 GB and more from turning negative.
    const Int64 declared =
        Int64(header[2] | (header[3] << 8) | (header[4] << 16) | (uint32_t(header[5]) << 24)) - Int64(sizeof header);
    const Int64 size = declared > 0 && declared <= rest ? declared : rest;
    // Checked before the buffer is allocated: at most 4 bytes for each permitted pixel plus 1 MiB
    // for headers and tables.
    if (size <= 0 || size > kMaxImagePixels * 4 + (Int64(1) << 20))
        throw EInvalidGraphic(SInvalidBitmap);
    std::vector<Byte> data(sizeof header + size_t(size));
    std::memcpy(data.data(), header, sizeof header);
    stream->ReadBuffer(data.data() + sizeof header, size);
    // Decoding happens before the bitmap is touched, so a decoder error leaves the old picture in
    // place.
    TImageData img = FindImageCodec(u"image/bmp")->Decode(data);

    // Sets the new format while emptying, so no old pixels are carried into the section made
    // below. The alpha format always returns to afIgnored, even for 32-bit files.
    Reformat(0, 0, img.BitCount == 32 ? pf32bit : pf24bit);
    FAlphaFormat = afIgnored;
    Reformat(img.Width, img.Height, FPixelFormat);
    BITMAPINFO info = DibInfo(img.Width, img.Height, 32);
    HDC dc = CreateCompatibleDC(0);
    // The decoded pixels are 32-bit, top row first; SetDIBits converts them to the bitmap's own
    // format.
    SetDIBits(dc, FHandle, 0, UINT(img.Height), img.Pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    Changed();
}

void TBitmap::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- Icons ------------------------------------------------------------------------

TIcon::~TIcon()
{
    if (FHandle)
        DeleteObject(FHandle);
}

void TIcon::Assign(TPersistent* source)
{
    auto* icon = dynamic_cast<TIcon*>(source);
    if (!icon) {
        inherited::Assign(source);
        return;
    }
    if (icon == this)
        return;
    HBITMAP copy = 0;
    if (icon->FHandle) {
        BITMAPINFO info = DibInfo(icon->FWidth, icon->FHeight, 32);
        void* bits = nullptr;
        copy = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        if (!copy)
            throw EOutOfMemory(u"Out of memory");
        // Each icon owns its handle, so the pixels are duplicated. This relies on the rule of
        // SetHandle that an icon's bitmap is a 32-bit section, 4 bytes per pixel without row
        // padding.
        std::memcpy(bits, Pixels32(icon->FHandle), size_t(icon->FWidth) * size_t(icon->FHeight) * 4);
    }
    SetHandle(HICON(copy));
}

void TIcon::SetHandle(HICON value)
{
    // Without this test, setting the handle the icon already has would delete the very bitmap it
    // is to keep.
    if (HBITMAP(value) == FHandle)
        return;
    if (FHandle)
        DeleteObject(FHandle);
    FHandle = HBITMAP(value);
    // The size comes from the section itself. A handle that is not a DIB section leaves it at 0x0,
    // though Empty() is false because it tests only the handle.
    FWidth = FHeight = 0;
    DIBSECTION ds;
    if (FHandle && GetObject(FHandle, sizeof ds, &ds) == int(sizeof ds)) {
        FWidth = ds.dsBm.bmWidth;
        FHeight = std::abs(ds.dsBm.bmHeight);
    }
    Changed();
}

HICON TIcon::ReleaseHandle()
{
    const HICON result = HICON(FHandle);
    // Cleared without DeleteObject: from here on the caller owns the bitmap and has to delete it.
    FHandle = 0;
    FWidth = FHeight = 0;
    Changed();
    return result;
}

void TIcon::LoadFromStream(TStream* stream)
{
    const TImageData img = DecodeImage(stream);
    // DecodeImage is not limited to icons, so the detected type is checked.
    if (!img.MimeType || UnicodeString(img.MimeType) != u"image/x-icon")
        throw EInvalidGraphic(u"Invalid icon image: not an icon");
    BITMAPINFO info = DibInfo(img.Width, img.Height, 32);
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!made)
        throw EOutOfMemory(u"Out of memory");
    auto* p = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < img.Pixels.size(); ++i) {
        const uint32_t px = img.Pixels[i], a = px >> 24;
        // Multiplies colours by alpha with the same rounding as TBitmap::SetAlphaFormat, the form
        // that SetHandle and the icon Draw expect: 255 at alpha 64 becomes 16447 / 255 = 64.
        uint32_t out = px & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((px >> shift) & 0xFF) * a + 127) / 255) << shift;
        p[i] = a == 255 ? px : out;
    }
    // Only now is the previous icon deleted, so a failed load keeps it. SetHandle also reads the
    // size and fires OnChange.
    SetHandle(HICON(made));
}

void TIcon::Changed()
{
    if (OnChange)
        OnChange(this);
}
