#pragma once
// Window regions from the alpha of a layer's pixels: the shape of a window in
// region mode and the area blurred behind it. Over a pixel block too, so that
// callers with pixels of their own need no layer; the regions are the
// caller's.
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/Region.h"

class TNUXAlphaLayer;

class TPYXMaskHelper {
public:
    TPYXMaskHelper() = delete;
    // APixels: AHeight top-down rows of AWidth premultiplied pixels.
    // The pixels of alpha ASensitivity or more; (0, 0, 1, 1) when there are none.
    static HRGN CreateLayerMask(const TRGBQuad* APixels, Integer AWidth, Integer AHeight, Byte ASensitivity);
    // The block less the transparent area (alpha below ASensitivity)
    // connected to its corners; 0 when nothing remains.
    static HRGN CreateBlurMask(const TRGBQuad* APixels, Integer AWidth, Integer AHeight, Byte ASensitivity);
    static HRGN CreateLayerMask(TNUXAlphaLayer* ALayer, Byte ASensitivity);
    static HRGN CreateBlurMask(TNUXAlphaLayer* ALayer, Byte ASensitivity);
};
