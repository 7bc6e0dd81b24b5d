#include "version3/Bridge/Bridge.Skins.h"

#include "SkinEngine/PYX.Skins.h"

namespace v3 {

void SaveBitmapToStream(TBitmap* ABitmap, TStream* AStream) { ::PYXSaveBitmapToStream(ABitmap, AStream); }

void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream)
{
    ::PYXSaveFittedPreviewToStream(ABitmap, AStream);
}

} // namespace v3
