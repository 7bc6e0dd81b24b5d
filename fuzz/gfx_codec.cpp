// Decodes the input with one image codec; ORVO_FUZZ_MIME names it (one target
// per codec). Bad data must end in EInvalidGraphic, never in a crash.
#include <cstdlib>

#include "platform/gfx/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TImageCodec* codec = FindImageCodec(u"" ORVO_FUZZ_MIME);
    try {
        TImageData img = codec->Decode(std::span<const Byte>(data, size));
        if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            std::abort();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
