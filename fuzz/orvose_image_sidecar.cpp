// The readers of an exported skin folder: an image's XML sidecar (first byte
// even) applied to a small image, or "Notes.txt" (first byte odd). A bad input
// may only end in an Exception.
#include <cstdint>

#include "SkinEditor/ORVOSE.ExportImport.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartUnits({&PYXSkinsUnit});
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    TMemoryStream stream;
    stream.WriteBuffer(data + 1, NativeInt(size - 1));
    stream.SetPosition(0);
    try {
        if (data[0] % 2 == 0) {
            TPYXObjectPtr<TPYXSkinImageHelper> image(New<TPYXSkinImageHelper>());
            const TRGBQuad pixels[8] = {};
            image->LoadFromBits(pixels, 4, 2);
            TNUXXMLDocument document;
            document.LoadFromStream(&stream);
            image->LoadParams(&document);
            image->FrameRect(0);
        } else {
            TPYXObjectPtr<TPYXSkinDetails> details(New<TPYXSkinDetails>());
            TORVOSEImportHelper::ReadNotes(&stream, details.get());
        }
    } catch (const Exception&) {
    }
    return 0;
}
