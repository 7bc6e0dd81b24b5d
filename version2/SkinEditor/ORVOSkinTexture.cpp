#include "version2/SkinEditor/ORVOSkinTexture.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOTexture)

void TORVOTexture::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TORVOTexture*>(ASource)) {
        StretchMode = source->StretchMode;
        Margins = source->Margins;
        TileLeft = source->TileLeft;
        TileLeftWidth = source->TileLeftWidth;
        TileRight = source->TileRight;
        TileRightWidth = source->TileRightWidth;
    }
    TMyCustomBitmap::Assign(ASource);
}

void TORVOTexture::LoadFromStream(TStream* AStream, const TORVOTextureLoadParams& AParams)
{
    TMyCustomBitmap::LoadFromStream(AStream);
    Margins = AParams.Margins;
    StretchMode = AParams.StretchMode;
    TileLeft = AParams.TileLeft;
    TileLeftWidth = AParams.TileLeftWidth;
    TileRight = AParams.TileRight;
    TileRightWidth = AParams.TileRightWidth;
}

} // namespace v2
