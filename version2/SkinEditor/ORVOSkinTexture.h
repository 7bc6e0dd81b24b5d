#pragma once
// The two pictures of a skin object: the opaque texture (a BMP with its
// stretch mode, nine-part margins and two tile spans) and the 32-bit skin
// picture (alpha and frames), both loaded from a package through
// IORVOSkinImage, and the drawing of textures with tile spans.
#include "version2/Toolkit/DrelvoBitmap32.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

// The two stretched or tiled spans of a row: the left one starts at
// TileLeft (which is also the width of the fixed left part), the right one
// at TileRight; the parts between and around them are copied unscaled.
struct TORVOTileSpans {
    Integer TileLeft = 0, TileLeftWidth = 0;
    Integer TileRight = 0, TileRightWidth = 0;
    bool operator==(const TORVOTileSpans&) const = default;
};

struct TORVOTextureLoadParams {
    TRect Margins{};
    // 0 stretch, 1 tile, 2 centre.
    Byte StretchMode = 0;
    Integer TileLeft = 0, TileLeftWidth = 0;
    Integer TileRight = 0, TileRightWidth = 0;
};

// How the package settings fill a picture, whichever kind it is.
struct IORVOSkinImage {
    // Nothing when the hue is 0.
    virtual void Colorize(Integer AHue, Integer ASaturationPercent) = 0;
    virtual void Clear() = 0;
    virtual void LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams) = 0;

protected:
    ~IORVOSkinImage() = default;
};

class TORVOTexture : public TMyCustomBitmap, public IORVOSkinImage {
    DECLARE_CLASS(TORVOTexture, TMyCustomBitmap)
public:
    TRect Margins{};
    Integer TileLeft = 0, TileLeftWidth = 0;
    Integer TileRight = 0, TileRightWidth = 0;

    bool HasTileSpans() const { return TileLeftWidth != 0 || TileRightWidth != 0; }
    TORVOTileSpans TileSpans() const { return {TileLeft, TileLeftWidth, TileRight, TileRightWidth}; }
    // The sizing travels with the picture between textures.
    void Assign(TPersistent* ASource) override;
    // Nine parts with the margins, or the tile spans across the width.
    void Draw(TCanvas* ACanvas, const TRect& ARect);

    void Colorize(Integer AHue, Integer ASaturationPercent) override
    {
        TMyCustomBitmap::Colorize(AHue, ASaturationPercent);
    }
    void Clear() override { TMyCustomBitmap::Clear(); }
    // The picture as a BMP file, then the sizing from the parameters, with
    // the spans kept inside the picture.
    void LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams) override;
    using TMyCustomBitmap::LoadFromStream;
};

class TORVOSkinBmp32 : public TDrelvoBitmap32, public IORVOSkinImage {
    DECLARE_CLASS(TORVOSkinBmp32, TDrelvoBitmap32)
public:
    // 0 outside frame 0, 1 a transparent point (alpha below 50), 2 an opaque
    // one.
    virtual Integer HitTest(Integer X, Integer Y);

    void Colorize(Integer AHue, Integer ASaturationPercent) override
    {
        TDrelvoBitmap32::Colorize(AHue, ASaturationPercent);
    }
    void Clear() override { TDrelvoBitmap32::Clear(); }
    // The BMP file; stretch modes 0, 1 and 2 draw as modes 1, 2 and 3.
    void LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams) override;
    using TDrelvoBitmap32::LoadFromStream;
};

// The spans kept inside a picture APictureWidth wide, so that no part of a
// row comes out of negative width.
TORVOTileSpans ClampTileSpans(const TORVOTileSpans& ASpans, Integer APictureWidth);

// A row cut by the spans for a picture APictureWidth wide.
struct TORVOTileRow {
    TRect Left, Right, Centre, LeftSpan, RightSpan;
};
TORVOTileRow SplitTileRow(const TRect& R, const TORVOTileSpans& ASpans, Integer APictureWidth);

// The fixed parts copied unscaled from ASrc to ADest, then the two spans
// stretched (AStretchSpans) or tiled; empty parts draw nothing.
void DrawTiled(TCanvas* ACanvas, TMyCustomBitmap* ATexture, bool AStretchSpans, const TORVOTileSpans& ASpans,
               const TRect& ASrc, const TRect& ADest);

} // namespace v2
