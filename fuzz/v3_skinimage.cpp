// ORVO3SE's skin image reader over any bytes (ZADEZA32, DrelvImg or BMP
// data), then drawn, blended between frames and hit-tested. A bad input may
// only end in EReadError, EInvalidGraphic or, for premultiplied bits in an
// image that keeps original ones, ENUXSkinImageException; a good one saves,
// loads and saves back to the same bytes.
#include <string>

#include "platform/gfx/Codecs.h"
#include "platform/classes/Units.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "fuzz/fuzz_support.h"

namespace {
using namespace v3;

void Load(TNUXSkinImage& AImage, const void* AData, size_t ASize)
{
    TMemoryStream stream;
    stream.WriteBuffer(AData, Int64(ASize));
    stream.SetPosition(0);
    AImage.LoadFromStream(&stream);
}

std::string Save(TNUXSkinImage& AImage)
{
    TMemoryStream stream;
    AImage.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void Exercise(TNUXSkinImage& AImage)
{
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(24, 16);
    HDC dc = target.Canvas()->Handle();
    for (Integer i = -1; i <= AImage.FrameCount() && i < 8; ++i)
        AImage.Draw(dc, {1, 1, 23, 15}, i, Byte(200));
    AImage.DrawFrameTransition(dc, {2, 2, 12, 9}, 0, AImage.FrameCount() - 1, 100);
    for (Integer y = -1; y <= 16; y += 3)
        for (Integer x = -1; x <= 24; x += 5)
            AImage.HitTest({0, 0, 24, 16}, x, y);
}

void Run(TNUXSkinImageAlphaFormat AFormat, const uint8_t* AData, size_t ASize)
{
    TNUXSkinImage image(AFormat);
    Load(image, AData, ASize);
    // A record without bits may claim a picture up to the readers' cap; its
    // copies are not worth the memory.
    if (Int64(image.Width()) * image.Height() > (Int64(1) << 20))
        return;
    const std::string saved = Save(image);
    TNUXSkinImage copy(AFormat);
    Load(copy, saved.data(), saved.size());
    Check(Save(copy) == saved);
    if (image.Width() <= 256 && image.Height() <= 256)
        Exercise(image);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&NUXGraphicsUnit});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        try {
            Run(iafOriginal, data, size);
        } catch (const ENUXSkinImageException&) {
            Run(iafPremultiplied, data, size);
        }
    } catch (const EReadError&) {
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
