#pragma once
// Alpha layers: top-down 32-bit DIB sections of premultiplied pixels, each
// selected into its own memory DC, so GDI and direct pixel work share the
// same memory; a layer with a dirty flag that caches a control's painting,
// and one with a per-pixel alpha mask.
#include <vector>

#include "NUX/Graphics/NUX.Graphics.h"

class TNUXSkinImage;

// A layer of width or height 0 or less has no DC and no pixels.
class TNUXAlphaLayer : public TObject {
    DECLARE_CLASS(TNUXAlphaLayer, TObject)
public:
    TNUXAlphaLayer(Integer W, Integer H);
    explicit TNUXAlphaLayer(const TSize& ASize) : TNUXAlphaLayer(ASize.cx, ASize.cy) {}
    explicit TNUXAlphaLayer(const TRect& R) : TNUXAlphaLayer(RectWidth(R), RectHeight(R)) {}
    ~TNUXAlphaLayer() override;

    // Another size gives new, zeroed pixels; the same size keeps them.
    void Resize(Integer ANewWidth, Integer ANewHeight);
    void Resize(const TRect& R) { Resize(RectWidth(R), RectHeight(R)); }
    // As Resize, the new pixels left unset: for a caller that writes every
    // one before it reads any.
    void ResizeForOverwrite(const TRect& R);
    // All pixels 0.
    void Reset();
    // R filled with the black stock brush, within the DC's clip.
    void Reset(const TRect& R);

    // Made on first use: locked, on the layer's DC, with a clear brush.
    TCanvas* Canvas();
    // The DC's brush, font and text colour.
    void AssignParams(HDC DC);
    // A copy of the pixels; false for an empty layer.
    bool Clone(TRGBColors& AData) const;

    // The whole layer copied to P, no blending.
    void Draw(HDC DC, const TPoint& P);
    // Stretched into R; smoothly (HALFTONE) when asked and the size differs.
    void Draw(HDC DC, const TRect& R, bool ASmoothStretch);
    void DrawAlphaBlend(HDC DC, const TPoint& P, Byte AAlpha);
    // Blended into R with the constant alpha; smooth stretching resamples
    // only the part of R within the DC's clip box.
    void DrawAlphaBlend(HDC DC, const TRect& R, Byte AAlpha, bool ASmoothStretch);

    void Flip(bool AHorizontally, bool AVertically);
    void MakeDisabled();
    // Blends the last ASize rows with the rows above them, reflected about row
    // Height - ASize, fading from alpha 60.
    void MakeMirror(Integer ASize);
    void MakeOpaque();
    // The colour's pixels all 0, the others opaque.
    void MakeTransparent(TColor AColor);
    void Premultiply();
    // The part of R within the layer.
    void Premultiply(const TRect& R);
    // Cleared, then this layer drawn stretched over the whole target.
    void StretchTo(TNUXAlphaLayer* ATarget);
    // Only the part of the target under the clip box (in this layer's
    // coordinates, scaled to the target and grown by 1) is redrawn.
    void StretchTo(TNUXAlphaLayer* ATarget, const TRect& ASourceClipBox);

    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    // Pixel (x, y) is Colors()[y * Width() + x].
    TRGBQuad* Colors() const { return FColors; }
    bool Empty() const { return Pixels() == 0; }
    HDC Handle() const { return FHandle; }
    Integer Height() const { return FHeight; }
    Integer Pixels() const { return FWidth * FHeight; }
    Integer Width() const { return FWidth; }

protected:
    virtual void CreateHandles(Integer W, Integer H, bool AZeroed);
    virtual void FreeHandles();

private:
    void Remake(Integer W, Integer H, bool AZeroed);
    template <class F>
    void ForEachPixel(F&& fn);

    HBITMAP FBitmap = 0;
    TCanvas* FCanvas = nullptr;
    TRGBQuad* FColors = nullptr;
    HDC FHandle = 0;
    Integer FHeight = 0;
    HGDIOBJ FOldBmp = 0;
    Integer FWidth = 0;
};

// The cached painting of an owner: CheckNeedUpdate before painting, repaint
// when it answers True, then clear IsDirty.
class TNUXCacheLayer : public TNUXAlphaLayer {
    DECLARE_CLASS(TNUXCacheLayer, TNUXAlphaLayer)
public:
    using TNUXAlphaLayer::TNUXAlphaLayer;

    // Resized (and dirty) when R's size differs, else cleared when dirty.
    bool CheckNeedUpdate(const TRect& R);
    // Frees the pixels until the next CheckNeedUpdate.
    void Drop() { Resize(0, 0); }

    bool IsDirty() const { return FIsDirty; }
    void SetIsDirty(bool value) { FIsDirty = value; }

private:
    bool FIsDirty = true;
};

// A layer with an alpha mask of one byte per pixel.
class TNUXMaskedLayer : public TNUXAlphaLayer {
    DECLARE_CLASS(TNUXMaskedLayer, TNUXAlphaLayer)
public:
    using TNUXAlphaLayer::TNUXAlphaLayer;

    // The mask from the alpha of the pixels.
    void LoadMask();
    // The mask from frame AMaskFrameIndex of the image, drawn over the whole
    // cleared layer; nothing when the mask comes from that frame already.
    void LoadMask(TNUXSkinImage* ASkinImage, Integer AMaskFrameIndex);
    // Scales each pixel's alpha by the mask, keeping its colour.
    void ApplyMask();
    void UnloadMask();

    bool MaskLoaded() const { return !FMask.empty(); }
    Integer MaskFrameIndex() const { return FMaskFrameIndex; }

protected:
    void FreeHandles() override;

private:
    std::vector<Byte> FMask;
    Integer FMaskFrameIndex = -1;
};
