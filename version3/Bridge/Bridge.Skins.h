#pragma once
// The bitmap files of skin documents, written as ORVOSE writes them.
#include "platform/classes/Stream.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// The bitmap as a BMP file image: 32 bits per pixel for pf32bit, else 24.
// An empty bitmap raises EInvalidGraphic.
void SaveBitmapToStream(TBitmap* ABitmap, TStream* AStream);
// The bitmap scaled into 120 x 90 (aspect kept, never enlarged) as a 24-bit
// BMP file image: a preview that every details block has room for.
void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream);

} // namespace v3
