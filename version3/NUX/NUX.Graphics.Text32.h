#pragma once
// Single-line anti-aliased text on 32-bit surfaces with per-pixel alpha. The
// text is written white on black into a cached 32-bit bitmap, the grey
// levels become coverage through a gamma curve and a luma weighting, the
// coverage the alpha of premultiplied pixels of the wanted colour, and the
// result is alpha-blended onto the target. Full coverage gives alpha 255.
#include <array>

#include "platform/classes/Units.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// Shutdown frees the shared renderer.
extern const TUnit NUXGraphicsText32Unit;

// A W x H top-down 32-bit section, B, G, R, A per pixel.
class TKUBTextDrawingCache : public TObject {
    DECLARE_CLASS(TKUBTextDrawingCache, TObject)
public:
    TKUBTextDrawingCache(Integer AWidth, Integer AHeight);
    ~TKUBTextDrawingCache() override;

    // False for an absent cache.
    static bool Matches(const TKUBTextDrawingCache* ACache, Integer AWidth, Integer AHeight)
    {
        return ACache && ACache->FWidth == AWidth && ACache->FHeight == AHeight;
    }

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    HBITMAP Bitmap() const { return FBitmap; }
    RGBQUAD* Pixels() const { return FPixels; }

private:
    Integer FWidth;
    Integer FHeight;
    HBITMAP FBitmap = 0;
    RGBQUAD* FPixels = nullptr;
};

class TKUBTextRenderer : public TObject {
    DECLARE_CLASS(TKUBTextRenderer, TObject)
public:
    ~TKUBTextRenderer() override;

    // Laid out in R (HorzAlign 0 left, 1 right, 2 centre; VertAlign 0 top,
    // 1 bottom, 2 centre), cut with "..." when asked.
    void Draw(HDC DC, const TRect& R, const UnicodeString& AText, TFont* AFont, TColor AColor,
              TAlignment AHorzAlign, TVerticalAlignment AVertAlign, bool AEndEllipsis);
    // With its origin at APoint from R's top-left corner and, for an AOffset
    // above 0, once more AOffset pixels further right (scrolling text).
    void DrawDuplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint, Integer AOffset,
                        TFont* AFont, TColor AColor);

    // The cache of the last drawing; none before the first.
    const TKUBTextDrawingCache* Cache() const { return FCache; }

    // Bitmaps are no larger than this on either side; text beyond is cut.
    static constexpr Integer MaxCacheSide = 8192;

private:
    // The text with its origin at AOrigin; only what falls inside AClip and
    // the DC's clip box is rendered, at most MaxCacheSide on each side.
    void Render(HDC DC, HDC AMemDC, const UnicodeString& AText, TColor AColor, const TPoint& AOrigin,
                const TRect& AClip, Integer AOffset);
    // Grey coverage into premultiplied AColor; black pixels stay as they are.
    void Colorize(RGBQUAD* APixels, Integer ACount, Cardinal AQuad);

    TKUBTextDrawingCache* FCache = nullptr;
    std::array<Byte, 256> FGamma{};
    bool FGammaBuilt = false;
};

// The default colour (clDefault) is the font's; the none colour draws
// nothing.
void DrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TFont* AFont, TAlignment AHorzAlign,
                TVerticalAlignment AVertAlign, bool AEndEllipsis, TColor AColor);
void DrawTextDuplicated32(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& APoint,
                          Integer AOffset, TFont* AFont, TColor AColor);
// The renderer the two routines share; created on first use.
TKUBTextRenderer* TextRenderer();

} // namespace v3
