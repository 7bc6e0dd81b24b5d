#pragma once
// Pixel filters over premultiplied 32-bit images, in place: the blending
// modes of skin layers, a separable Gaussian blur, and the processor that
// cuts an image into chunks for the thread pool. Results do not depend on
// how many chunks the work is cut into.
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/classes/Units.h"

// Start-up creates the processor's lock and event and the blending lock;
// shutdown frees them and the blend tables.
extern const TUnit NUXGraphicsFiltersUnit;

// Runs a routine over chunks of one image: on the calling thread for a single
// chunk, else on the thread pool while the caller waits. One run at a time in
// the whole program; an exception of the routine is dropped with its chunk.
class TNUXImageProcessor : public TObject {
    DECLARE_CLASS(TNUXImageProcessor, TObject)
public:
    using TFilterProc = void (*)(TObject* AChunk);
    static void Execute(TObject* const* AChunks, Integer AChunkCount, TFilterProc AFilterProc);
};

DECLARE_ENUM(TNUXBlendingMode, bmNormal, bmMultiply, bmScreen, bmOverlay, bmAddition, bmSubstract, bmDifference,
             bmDivide, bmLighten, bmDarken, bmGrayscale)

class TNUXBlendingFilter : public TObject {
    DECLARE_CLASS(TNUXBlendingFilter, TObject)
public:
    // ASource onto ATarget of the same size (EInvalidOperation otherwise,
    // except in bmNormal, which blends at (0, 0) whatever the sizes).
    static void Apply(TNUXAlphaLayer* ATarget, TNUXAlphaLayer* ASource, TNUXBlendingMode AMode, Byte AOpacity);
    // Onto the DC's pixels at APosition.
    static void Apply(HDC ATargetDC, TNUXAlphaLayer* ASource, TNUXBlendingMode AMode, const TPoint& APosition,
                      Byte AOpacity);

    // One mode's function clamped to 0..255; s a source channel, t the target's.
    static Byte ModeValue(TNUXBlendingMode AMode, Integer s, Integer t);

    class TChunk : public TObject {
        DECLARE_CLASS(TChunk, TObject)
    public:
        Integer Count = 0;
        TRGBQuad* Source = nullptr;
        TRGBQuad* Target = nullptr;
        const Byte* Table = nullptr; // nil: the grey routine
        Byte Opacity = 255;
    };
};

class TNUXGaussianBlurFilter : public TObject {
    DECLARE_CLASS(TNUXGaussianBlurFilter, TObject)
public:
    static constexpr Integer MaxSize = 20;

    // Radius 20.
    TNUXGaussianBlurFilter();

    // Blue, green and red of the pixels (top-down rows); alpha stays. Nothing
    // when Size is 0.
    void ApplyTo(TRGBQuad* AColors, Integer AWidth, Integer AHeight);
    void ApplyTo(TNUXAlphaLayer* ALayer);
    void ApplyTo(TBitmap* ABitmap);

    Double Radius() const { return FRadius; }
    // 0 or less: no blur.
    void SetRadius(Double value);
    // The kernel's half-width, 0..20.
    Integer Size() const { return FSize; }

    // One chunk of lines of one pass.
    class TChunk : public TObject {
        DECLARE_CLASS(TChunk, TObject)
    public:
        TChunk(TNUXGaussianBlurFilter* AFilter, Integer AMaxLineSize);
        void ApplyTo();
        void ApplyTo(TRGBQuad* AColors, Integer ACount, Integer AStep);

        TRGBQuad* Colors = nullptr;
        Integer Index1 = 0, Index2 = -1; // first and last line
        Integer LineWidth = 0;           // pixels from one line's start to the next
        Integer ScanCount = 0;           // pixels per line
        Integer ScanStep = 0;            // pixels between neighbours on a line

    private:
        std::vector<TRGBQuad> FBuffer;
        TNUXGaussianBlurFilter* FFilter;
    };

private:
    Double FRadius = 0;
    Integer FSize = 0;
    // FWeights[k + 20][v] = Trunc(w(k) x 10000 x v).
    std::vector<std::array<Integer, 256>> FWeights;
};
