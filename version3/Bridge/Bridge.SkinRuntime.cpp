#include "version3/Bridge/Bridge.SkinRuntime.h"

#include "SkinEngine/Runtime/PYX.Scene.Mask.h"

namespace v3 {

// Both layers keep premultiplied top-down rows of the same pixel type, so
// the helper reads this layer's pixels where they are.

HRGN TPYXMaskHelper::CreateLayerMask(TNUXAlphaLayer* ALayer, Byte ASensitivity)
{
    return ::TPYXMaskHelper::CreateLayerMask(ALayer->Bits(), ALayer->Width(), ALayer->Height(), ASensitivity);
}

HRGN TPYXMaskHelper::CreateBlurMask(TNUXAlphaLayer* ALayer, Byte ASensitivity)
{
    return ::TPYXMaskHelper::CreateBlurMask(ALayer->Bits(), ALayer->Width(), ALayer->Height(), ASensitivity);
}

} // namespace v3
