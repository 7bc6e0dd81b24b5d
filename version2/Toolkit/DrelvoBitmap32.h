#pragma once
// The 32-bit skin bitmap: a pixel buffer with frames, nine-part margins, a
// stretch mode and a lazily detected alpha channel, drawn with per-pixel
// alpha and a global opacity in a private copy of the destination, and its
// "bmp32" chunk (numbers little-endian): at 0 "bmp32", 5 the version float 1.0
// (00 00 80 3F), 9 HasAlpha (0 or 1), 10 FrameDirection, 11 StretchMode, 12
// Width, 16 Height, 20 FrameCount, 24 the margins left, top, right, bottom
// (32-bit signed each), and at 40, when Width and Height are both non-zero,
// Width x Height x 4 pixel bytes, top-down BGRA.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/rtl/Event.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {

// Whether pixels use their alpha: some alpha between 0 and 255, or both 0
// and 255. All 0 (a 24-bit source) or all 255 is no usable alpha.
class TAlphaUse {
public:
    void Add(const TMyPixel* APixels, size_t ACount);
    bool Used() const { return FBetween || (FZero && FFull); }

private:
    bool FZero = false, FFull = false, FBetween = false;
};

class TDrelvoBitmap32;
using TDrelvoBitmap32Event = TEvent<void(TDrelvoBitmap32* ABitmap)>;

// Blends a bitmap's parts into a 32-bit copy of the destination area, one
// drawing pass at a time.
class TDrelvoBitmap32Mixer {
public:
    explicit TDrelvoBitmap32Mixer(TDrelvoBitmap32* ABitmap) : FBitmap(ABitmap) {}
    // Copies the destination area; the pass's rectangles are then relative to
    // it.
    void Begin(HDC DC, const TRect& ADest);
    // Writes the area back (also after a failed part).
    void End();
    void DrawPart(const TRect& ADest, const TRect& ASrc, Integer AAlpha);

private:
    void CopyRect(const TRect& ADest, const TRect& ASrc, Byte AMode);
    // Puts ACount source pixels on as many destination pixels: copied, or
    // blended by their alpha at the pass's opacity; the result is opaque.
    void PutRow(TMyPixel* ADest, const TMyPixel* ASrc, size_t ACount) const;

    TDrelvoBitmap32* FBitmap;
    std::unique_ptr<TMyAreaBuffer> FArea;
    TPoint FOrigin{};
    Byte FOpacity = 255;
    bool FBlending = false;
    std::vector<TMyPixel> FRow; // a scaled or tiled row's source pixels, gathered
};

class TDrelvoBitmap32 : public TORVOUnknownObject {
    DECLARE_CLASS(TDrelvoBitmap32, TORVOUnknownObject)
public:
    TDrelvoBitmap32() : FMixer(this) {}

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    TMyPixel* Pixels() { return FPixels.data(); }
    const TMyPixel* Pixels() const { return FPixels.data(); }

    Integer FrameCount() const { return FFrameCount; }
    // Clamped to 1..Width (an empty bitmap gets 1).
    void SetFrameCount(Integer ACount);
    // 0 frames side by side, 1 stacked.
    Byte FrameDirection = 0;
    // 0 none, 1 stretch, 2 tile.
    Byte StretchMode = 0;
    TRect Margins{};

    // Analyses the alpha channel on first need.
    bool HasAlpha();
    bool Analysed() const { return FAnalysed; }
    TDrelvoBitmap32Event OnChange;

    virtual void LoadFromFile(const UnicodeString& AFileName);
    // A BMP file.
    virtual void LoadFromStream(TStream* AStream);
    virtual void AssignFromBitmap(TBitmap* ABitmap);
    // The "bmp32" chunk; another signature or version changes nothing (its
    // 40 bytes are consumed). A stream that ends early, or sizes that the
    // bytes left cannot hold, raise EReadError with the bitmap unchanged.
    virtual void ReadData(TStream* AStream);
    virtual void AssignToBitmap(TBitmap* ABitmap);
    virtual void WriteData(TStream* AStream);

    void Assign(TBitmap* ASource) { AssignFromBitmap(ASource); }
    // Size and pixels only.
    void Assign(const TDrelvoBitmap32* ASource);
    void Clear();
    void SetSize(Integer AWidth, Integer AHeight);

    TRect GetFrameRect(Integer AIndex) const;
    void Draw(HDC DC, const TRect& ADest);
    void DrawRect(HDC DC, const TRect& ADest, const TRect& ASrc);
    void DrawAlpha(HDC DC, const TRect& ADest, Integer AAlpha);
    void DrawRectAlpha(HDC DC, const TRect& ADest, Integer AAlpha, const TRect& ASrc);
    void DrawFrame(HDC DC, const TRect& ADest, Integer AIndex);
    // FrameB at full opacity under FrameA at AAlpha, in one pass.
    void DrawFrameBlend(HDC DC, const TRect& ADest, Integer AAlpha, Integer AFrameA, Integer AFrameB);

    // 255 without alpha.
    Byte GetAlpha(Integer X, Integer Y);
    void Colorize(Integer AHue, Integer ASaturationPercent);
    void MakeColorTransparent(TColor AColor);

private:
    void Changed();
    // Begin, the parts, End even when a part fails.
    template <class TParts>
    void DrawPass(HDC DC, const TRect& ADest, TParts AParts);
    void AnalyseAlpha();
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

    Integer FWidth = 0, FHeight = 0;
    TMyPixels FPixels;
    Integer FFrameCount = 1;
    bool FHasAlpha = false;
    bool FAnalysed = false;
    TDrelvoBitmap32Mixer FMixer;
};

} // namespace v2
