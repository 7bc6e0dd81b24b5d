#pragma once
// The opaque picture of a skin object: a BMP with its stretch mode (0 stretch,
// 1 tile, 2 centre), nine-part margins and two tile spans.
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

struct TORVOTextureLoadParams {
    TRect Margins{};
    Byte StretchMode = 0;
    Integer TileLeft = 0, TileLeftWidth = 0;
    Integer TileRight = 0, TileRightWidth = 0;
};

class TORVOTexture : public TMyCustomBitmap {
    DECLARE_CLASS(TORVOTexture, TMyCustomBitmap)
public:
    TRect Margins{};
    Integer TileLeft = 0, TileLeftWidth = 0;
    Integer TileRight = 0, TileRightWidth = 0;

    bool HasTileSpans() const { return TileLeftWidth != 0 || TileRightWidth != 0; }
    // The sizing travels with the picture between textures.
    void Assign(TPersistent* ASource) override;
    // The picture as a BMP file, then the sizing from the parameters.
    void LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams);
};

} // namespace v2
