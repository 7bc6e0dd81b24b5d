#pragma once
// The preview of skin documents, fitted as ORVOSE fits it.
#include "platform/classes/Stream.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

// The bitmap scaled into 120 x 90 (aspect kept, never enlarged) as a 24-bit
// BMP file image: a preview that every details block has room for.
void SaveFittedPreviewToStream(TBitmap* ABitmap, TStream* AStream);

} // namespace v3
