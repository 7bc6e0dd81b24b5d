#pragma once
// The skin runtime's window regions for this generation's alpha layers,
// answered by ORVOSE's mask helper over the layer's own pixels.
#include "platform/gfx/Region.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

class TPYXMaskHelper {
public:
    TPYXMaskHelper() = delete;
    // The pixels of alpha ASensitivity or more; (0, 0, 1, 1) when there are
    // none. The region is the caller's.
    static HRGN CreateLayerMask(TNUXAlphaLayer* ALayer, Byte ASensitivity);
    // The layer less the transparent area connected to its corners; 0 when
    // nothing remains.
    static HRGN CreateBlurMask(TNUXAlphaLayer* ALayer, Byte ASensitivity);
};

} // namespace v3
