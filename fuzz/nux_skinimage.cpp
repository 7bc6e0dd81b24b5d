// Any bytes read as a skin image stream (or the older streams, or an image
// file), then drawn and hit-tested. A bad input may only end in EReadError or
// EInvalidGraphic; a good one must write and read back equal.
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "platform/gfx/Codecs.h"
#include "fuzz/fuzz_support.h"

namespace {
void Exercise(TNUXSkinImage* image)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, 24, 16);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (Integer i = -1; i <= image->FrameCount(); ++i)
        image->Draw(dc, {1, 1, 23, 15}, i, Byte(200));
    image->HitTest({0, 0, 24, 16}, 5, 5);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    TNUXSkinImage* image = New<TNUXSkinImage>();
    try {
        image->LoadFromStream(&stream);
        TMemoryStream written;
        image->SaveToStream(&written);
        written.SetPosition(0);
        TNUXSkinImage* copy = New<TNUXSkinImage>();
        copy->LoadFromStream(&written);
        Check(copy->Equals(image));
        Free(copy);
        if (image->Width() <= 256 && image->Height() <= 256)
            Exercise(image);
    } catch (const EReadError&) {
    } catch (const EInvalidGraphic&) {
    }
    Free(image);
    return 0;
}
