#pragma once
// ORVO3SE's bitmap: a platform bitmap with a stretch mode, drawn stretched,
// tiled or through nine margin zones, rotated and mirrored, with its alpha
// changed or keyed by a colour; and the 32-bit pixel access to bitmaps.
#include <vector>

#include "Common/Common.Drawing.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {

using ::TNUXBitmapRotation;

// Width x Height pixels, rows top to bottom.
using TRGBColors = std::vector<TRGBQuad>;

class TNUXBitmap : public TBitmap {
    DECLARE_CLASS(TNUXBitmap, TBitmap)
public:
    TNUXBitmap() = default;
    // AClear: all bytes 0 (a new bitmap is already).
    TNUXBitmap(Integer AWidth, Integer AHeight, TPixelFormat AFormat, bool AClear);
    TNUXBitmap(const TRect& R, TPixelFormat AFormat, bool AClear);

    TRect GetClientRect() const { return {0, 0, Width(), Height()}; }
    // The size of R; a negative width or height becomes 0.
    void SetSizeEx(const TRect& R);
    void LoadFromResource(HINSTANCE AModule, const UnicodeString& AName, const UnicodeString& AType);

    virtual void DrawMargins(TCanvas* ACanvas, const TRect& R, const TRect& AMargins);
    virtual void DrawMargins(TCanvas* ACanvas, const TRect& R, const TRect& ASource, const TRect& AMargins);
    // Stretched (stretch and centre modes) or tiled.
    virtual void DrawStretch(TCanvas* ACanvas, const TRect& R, const TRect& ASource);
    virtual void DrawStretch(TCanvas* ACanvas, const TRect& R);
    virtual void DrawTo(TCanvas* ACanvas, Integer X, Integer Y);

    void Reset();
    void ChangeAlpha(Byte AValue);
    void MakeOpaque() { ChangeAlpha(255); }
    // 32 bits: pixels of that colour become 0, 0, 0, 0, all others opaque.
    void MakeTransparent(TColor AColor);
    // As the skin image's: every pixel but magenta recoloured; nothing when
    // AHue is 0.
    void ApplyColorSchema(Byte AHue, Byte ASaturation);
    // br90 and br270 swap the sides; AFlip mirrors top and bottom first.
    void Rotate(TNUXBitmapRotation ARotation, bool AFlip);

    TNUXSkinImageStretch StretchMode = mbsStretch;
};

// A view of a section bitmap's pixels, valid for uncompressed 24 and 32 bits.
class TNUXBitmapBits {
public:
    explicit TNUXBitmapBits(HBITMAP AHandle);
    bool Valid() const { return FValid; }
    // 24-bit rows get alpha 255; writing drops it.
    void ReadColors(TRGBColors& AColors) const;
    void WriteColors(const TRGBColors& AColors) const;

private:
    // The first byte of row Y counted from the top.
    Byte* Row(Integer Y) const;

    DIBSECTION FSection;
    bool FValid = false;
};

void GetBitmapBits32(HBITMAP AHandle, Integer AWidth, Integer AHeight, TRGBColors& AColors, BITMAPINFO& AInfo);
void GetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors);
// Writes the pixels back, reports the change and empties AColors.
void SetBitmapColors(TBitmap* ABitmap, TRGBColors& AColors);

} // namespace v3
