#pragma once
// Text with alpha on 32-bit surfaces. A line is rendered white on black into
// a buffer; the grey levels left by anti-aliasing become coverage through a
// gamma table, are coloured (premultiplied) and alpha-blended onto the DC. A
// shadow (offset copies or an outline, optionally blurred) goes underneath
// the same way. Full coverage gives alpha 254, not 255: the luma weights'
// rounding term stays below one step.
#include <array>

#include "platform/classes/Resources.h" // before NUX.Graphics.h, which uses HINSTANCE
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.Graphics.Filters.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/Text.h"

// Shutdown frees the shared renderer.
extern const TUnit NUXGraphicsText32Unit;

class TNUXFontShadow : public TPersistent {
    DECLARE_CLASS(TNUXFontShadow, TPersistent)
public:
    // The defaults; the event is stored after the reset, which tells nobody.
    explicit TNUXFontShadow(TNotifyEvent AChangeEvent = {});

    void Assign(TPersistent* ASource) override;
    void AssignValues(TNUXFontShadow* ASource);
    void Reset();
    // The margins the shadow needs on each side; all 0 unless Assigned.
    TRect GetTextExtends();
    // Size > 0, ColorAlpha > 0 and Color not clNone.
    bool Assigned();

    // A master's values while it answers one.
    Integer Blur();
    Integer BlurSize();
    TColor Color();
    Byte ColorAlpha();
    TNUXMarginZone Direction();
    Integer Size();
    bool Overriden() const { return FOverriden; }
    TAlphaColor AlphaColor() { return AlphaColorFromColor(Color(), ColorAlpha()); }

    // Each setter marks the shadow overridden.
    void SetBlur(Integer value);    // clamped to 0..50
    void SetSize(Integer value);    // 1, 2 or 3
    void SetColor(TColor value);
    void SetColorAlpha(Byte value);
    void SetDirection(TNUXMarginZone value);
    void SetAlphaColor(TAlphaColor value);

    // Streamed only when overridden and not the default.
    bool IsBlurStored() { return FOverriden && FBlur != 0; }
    bool IsColorStored() { return FOverriden && FColor != clNone; }
    bool IsColorAlphaStored() { return FOverriden && FColorAlpha != 0; }
    bool IsDirectionStored() { return FOverriden && FDirection != mzRightBottom; }
    bool IsSizeStored() { return FOverriden && FSize != 1; }

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    // A linked master whose values apply; none in this class.
    virtual bool GetMasterShadow(TNUXFontShadow*& AShadow);

private:
    void SetOverriden(bool value);
    TNUXFontShadow* Master();

    Integer FBlur = 0;
    Integer FBlurSize = 0;
    TColor FColor = clNone;
    Byte FColorAlpha = 0;
    TNUXMarginZone FDirection = mzRightBottom;
    bool FOverriden = false;
    Integer FSize = 1;
};

class TNUXFont : public TFont {
    DECLARE_CLASS(TNUXFont, TFont)
public:
    TNUXFont();
    ~TNUXFont() override;

    // A TNUXFont also gives its alpha and shadow.
    void Assign(TPersistent* ASource) override;
    // The single-line size of S plus the shadow's margins (when the text has
    // any size).
    TSize MeasureSize(std::u16string_view S);

    Byte ColorAlpha() const { return FColorAlpha; }
    void SetColorAlpha(Byte value);
    TNUXFontShadow* Shadow() const { return FShadow; }
    void SetShadow(TNUXFontShadow* value) { FShadow->Assign(value); }
    TAlphaColor AlphaColor() const { return AlphaColorFromColor(Color(), FColorAlpha); }
    void SetAlphaColor(TAlphaColor value);

private:
    void ShadowChanged(TObject*) { Changed(); }
    Byte FColorAlpha = 255;
    TNUXFontShadow* FShadow;
};

// A top-down 32-bit DIB section for one text size.
class TNUXTextBuffer : public TObject {
    DECLARE_CLASS(TNUXTextBuffer, TObject)
public:
    TNUXTextBuffer(Integer AWidth, Integer AHeight);
    ~TNUXTextBuffer() override;
    bool Compare(Integer AWidth, Integer AHeight) const { return AWidth == FWidth && AHeight == FHeight; }

    const TRect& ClientRect() const { return FClientRect; }
    HBITMAP Handle() const { return FHandle; }
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    TRGBQuad* Pixels() const { return FPixels; }
    Integer PixelsCount() const { return FWidth * FHeight; }

private:
    BITMAPINFO FBmpInfo{};
    TRect FClientRect;
    HBITMAP FHandle = 0;
    Integer FHeight;
    TRGBQuad* FPixels = nullptr;
    Integer FWidth;
};

class TNUXTextRenderer : public TObject {
    DECLARE_CLASS(TNUXTextRenderer, TObject)
public:
    TNUXTextRenderer();
    ~TNUXTextRenderer() override;

    // Aligned in R, cut with "…" when asked.
    void Draw(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont, TAlignment AAlignment,
              TVerticalAlignment AVertAlignment, bool AEndEllipsis);
    // In R from ATextOffset; a positive ADuplicateOffset writes every glyph
    // run a second time that far to the right (scrolling text).
    void DrawDuplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& ATextOffset,
                        Integer ADuplicateOffset, TNUXFont* AFont);
    // In R with the text at R's corner moved by the shadow's left and top
    // margins.
    void DrawAtMargins(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont);

    // GammaTable()[i] = Trunc(255 x (i / 255) ^ (1 / 0.7)), one table for all renderers.
    static const std::array<Byte, 256>& GammaTable();
    // Grey coverage into premultiplied AColor; black pixels stay 0.
    void Colorize(TRGBQuad* APixels, Integer ACount, const TRGBQuad& AColor) const;

private:
    // The memory DC the buffer is written through, with AFont selected: kept
    // from caption to caption with the buffer and the last font in it.
    HDC MemoryDC(TNUXFont* AFont);
    // AMemDC has AFont selected, and the buffer once made.
    void Render(HDC DC, HDC AMemDC, Integer ADuplicateOffset, const TPoint& AOrigin, const TRect& ATarget,
                TNUXFont* AFont, const UnicodeString& AText);

    // What a buffer holds, coloured: Text in a font of that drawing written
    // at Origin; no face: nothing known (after a shadow, or a new buffer).
    struct TLine {
        TFontDrawing Font;
        TPoint Origin;
        Integer DuplicateOffset = 0;
        TRGBQuad Color{};
        bool operator==(const TLine&) const = default;
    };
    struct TKeptLine {
        TNUXTextBuffer* Buffer = nullptr;
        TLine Line;
        UnicodeString Text;
        TRect Ink; // in the buffer: where the line has alpha
    };
    // The buffer for a caption of AWidth x AHeight, selected into AMemDC:
    // the kept line of that caption when one is, else the least recently
    // used one, its buffer made anew where its size differs. First on return.
    TKeptLine& KeptLine(HDC AMemDC, Integer AWidth, Integer AHeight, const TLine& ALine, const UnicodeString& AText);

    TNUXGaussianBlurFilter* FBlur;
    HDC FMemDC = 0;
    HFONT FMemFont = 0;
    HBITMAP FMemBitmap = 0;
    // The last captions drawn, most recently used first: a form's captions
    // repainted find their coloured lines without writing them again.
    std::array<TKeptLine, 4> FKept;
};

// Something to draw: text, a visible non-empty R, and a visible colour or an
// assigned shadow.
bool CanDrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont);
void DrawText32(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont, TAlignment AAlignment,
                TVerticalAlignment AVertAlignment, bool AEndEllipsis);
void DrawText32Duplicated(HDC DC, const TRect& R, const UnicodeString& AText, const TPoint& ATextOffset,
                          Integer ADuplicateOffset, TNUXFont* AFont);
void DrawText32AtMargins(HDC DC, const TRect& R, const UnicodeString& AText, TNUXFont* AFont);
