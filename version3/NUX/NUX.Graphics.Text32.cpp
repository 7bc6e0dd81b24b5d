// 32-bit text: the drawing cache, the renderer and the two module routines.
#include "version3/NUX/NUX.Graphics.Text32.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TKUBTextDrawingCache)
IMPLEMENT_CLASS(TKUBTextRenderer)

namespace {

TKUBTextRenderer* SharedRenderer = nullptr;

// FreeAndNil leaves the pointer null, so a later TextRenderer() call would build a new renderer
// rather than use a freed one.
void FinalizeText32()
{
    FreeAndNil(SharedRenderer);
}

// A memory DC compatible with the screen with AFont selected, deleted with
// the object.
class TFontDC {
public:
    explicit TFontDC(TFont* AFont) : FHandle(CreateCompatibleDC(0)) { SelectObject(FHandle, AFont->Handle()); }
    ~TFontDC() { DeleteDC(FHandle); }
    TFontDC(const TFontDC&) = delete;
    TFontDC& operator=(const TFontDC&) = delete;
    HDC Handle() const { return FHandle; }

private:
    HDC FHandle;
};

TColor ResolveDefaultColor(TColor AColor, TFont* AFont)
{
    return AColor == clDefault ? AFont->Color() : AColor;
}

} // namespace

const TUnit NUXGraphicsText32Unit{"v3.NUX.Graphics.Text32", nullptr, &FinalizeText32};

// --- TKUBTextDrawingCache -----------------------------------------------------------------------

TKUBTextDrawingCache::TKUBTextDrawingCache(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    void* bits = nullptr;
    // The section owns its pixel memory: DeleteObject on the bitmap frees both, so FPixels is
    // borrowed and lives no longer than FBitmap.
    FBitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!FBitmap)
        throw EOutOfMemory(SOutOfMemory);
    FPixels = static_cast<RGBQUAD*>(bits);
}

TKUBTextDrawingCache::~TKUBTextDrawingCache()
{
    DeleteObject(FBitmap);
}

// --- TKUBTextRenderer ---------------------------------------------------------------------------

TKUBTextRenderer::~TKUBTextRenderer()
{
    Free(FCache);
}

void TKUBTextRenderer::Colorize(RGBQUAD* APixels, Integer ACount, Cardinal AQuad)
{
    if (!FGammaBuilt) {
        // Built once per renderer. The exponent 10/7 lowers the middle greys and keeps the ends: 0
        // stays 0, 128 becomes 95, 255 stays 255.
        for (size_t i = 0; i < FGamma.size(); ++i)
            FGamma[i] = Byte(std::trunc(std::pow(double(i) / 255, 10.0 / 7) * 255));
        FGammaBuilt = true;
    }
    const TNUXPremultiplyTable& P = PremultiplyTable();
    // One table row per channel of the wanted colour, so that row[c] is that channel scaled by
    // coverage c. The alpha byte of AQuad is not used.
    const auto& blue = P[AQuad & 0xFF];
    const auto& green = P[(AQuad >> 8) & 0xFF];
    const auto& red = P[(AQuad >> 16) & 0xFF];
    for (Integer i = 0; i < ACount; ++i) {
        RGBQUAD& q = APixels[i];
        if ((q.rgbBlue | q.rgbGreen | q.rgbRed) == 0)
            continue;
        // The weights 77, 151 and 28 add up to 256 and the 128 rounds, so the shift by 8 keeps the
        // byte range: three channels of 255 give 65408 >> 8 = 255, three of 128 (95 after gamma)
        // give 95.
        const Byte c = Byte((FGamma[q.rgbRed] * 77u + FGamma[q.rgbGreen] * 151u + FGamma[q.rgbBlue] * 28u + 128) >> 8);
        // Coverage 95 in pure red gives blue 0, green 0, red 95, alpha 95, already premultiplied
        // for the blend in Render.
        q = {blue[c], green[c], red[c], c};
    }
}

void TKUBTextRenderer::Render(HDC DC, HDC AMemDC, const UnicodeString& AText, TColor AColor, const TPoint& AOrigin,
                              const TRect& AClip, Integer AOffset)
{
    if (AColor == clNone || IsEmptyRect(AClip))
        return;
    // Only the part that can reach the target gets a bitmap: a font from a
    // skin file may be as tall as it likes.
    TRect visible = AClip;
    RECT box;
    if (GetClipBox(DC, &box) != ERROR)
        visible = RectIntersect(visible, ToRect(box));
    // The caps also keep W * H within Integer: 8192 * 8192 is 67108864.
    visible.Right = std::min(visible.Right, visible.Left + MaxCacheSide);
    visible.Bottom = std::min(visible.Bottom, visible.Top + MaxCacheSide);
    if (IsEmptyRect(visible))
        return;
    const Integer W = visible.Width(), H = visible.Height();
    // Only an exact size match reuses the bitmap. FreeAndNil comes first, so if the new cache
    // throws for want of memory, FCache is null and not a freed pointer.
    if (!TKUBTextDrawingCache::Matches(FCache, W, H)) {
        FreeAndNil(FCache);
        FCache = New<TKUBTextDrawingCache>(W, H);
    }
    const HGDIOBJ oldBitmap = SelectObject(AMemDC, FCache->Bitmap());
    SetBkColor(AMemDC, 0);
    SetTextColor(AMemDC, 0xFFFFFF);
    const TRect cacheRect{0, 0, W, H};
    // A reused bitmap still holds the coloured pixels of the last drawing, which Colorize would
    // otherwise take for coverage.
    FillRectBlack(AMemDC, cacheRect);
    // From target into bitmap coordinates. The result may be negative: origin X 10 with
    // visible.Left 30 gives -20, and the first 20 pixels are cut off.
    const TPoint at{AOrigin.X - visible.Left, AOrigin.Y - visible.Top};
    TextOutAt(AMemDC, at.X, at.Y, AText, ETO_NUMERICSLATIN);
    if (AOffset > 0)
        TextOutAt(AMemDC, at.X + AOffset, at.Y, AText, ETO_NUMERICSLATIN);
    Colorize(FCache->Pixels(), W * H, ColorToQuad(AColor, 255));
    AlphaBlendDC(DC, AMemDC, visible, cacheRect, 255, true);
    // A bitmap cannot be deleted while it is selected into a DC, and the next drawing of another
    // size deletes this one.
    SelectObject(AMemDC, oldBitmap);
}

void TKUBTextRenderer::Draw(HDC DC, const TRect& R, const UnicodeString& AText, TFont* AFont, TColor AColor,
                            TAlignment AHorzAlign, TVerticalAlignment AVertAlign, bool AEndEllipsis)
{
    const RECT r = ToRECT(R);
    if (AText.empty() || AColor == clNone || IsEmptyRect(R) || !RectVisible(DC, &r))
        return;
    TFontDC memDC(AFont);
    // WideTextLayout may shorten the text for the ellipsis, so it works on a copy.
    UnicodeString text = AText;
    TSize size;
    TPoint origin;
    WideTextLayout(memDC.Handle(), R, AEndEllipsis, AHorzAlign, AVertAlign, text, size, origin);
    const TRect textBox{origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy};
    // Clipping to the text's own box as well as to R keeps the bitmap no larger than the text.
    Render(DC, memDC.Handle(), text, AColor, origin, RectIntersect(textBox, R), 0);
}

void TKUBTextRenderer::DrawDuplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint,
                                      Integer AOffset, TFont* AFont, TColor AColor)
{
    if (AText.empty())
        return;
    TFontDC memDC(AFont);
    // No layout here: the whole of R is the clip, so the bitmap takes R's visible size however
    // short the text is. The checks for colour and empty rectangle are left to Render.
    Render(DC, memDC.Handle(), AText, AColor, {R.Left + APoint.X, R.Top + APoint.Y}, R, AOffset);
}

// --- Module routines ----------------------------------------------------------------------------

TKUBTextRenderer* TextRenderer()
{
    if (!SharedRenderer)
        SharedRenderer = New<TKUBTextRenderer>();
    return SharedRenderer;
}

void DrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TFont* AFont, TAlignment AHorzAlign,
                TVerticalAlignment AVertAlign, bool AEndEllipsis, TColor AColor)
{
    TextRenderer()->Draw(DC, R, AText, AFont, ResolveDefaultColor(AColor, AFont), AHorzAlign, AVertAlign,
                         AEndEllipsis);
}

void DrawTextDuplicated32(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint,
                          Integer AOffset, TFont* AFont, TColor AColor)
{
    TextRenderer()->DrawDuplicated(DC, R, AText, APoint, AOffset, AFont, ResolveDefaultColor(AColor, AFont));
}

} // namespace v3
