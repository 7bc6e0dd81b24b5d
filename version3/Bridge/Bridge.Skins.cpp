#include "version3/Bridge/Bridge.Skins.h"

#include "SkinEngine/PYX.Skins.h"

namespace v3 {

void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream)
{
    ::PYXSaveFittedPreviewToStream(ABitmap, AStream);
}

} // namespace v3
