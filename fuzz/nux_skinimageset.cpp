// Any bytes read as an image-set stream ("NEXT" between skin image streams).
// A bad input may only end in EReadError or EInvalidGraphic, and the set
// keeps at least one image; a good one must write and read back equal.
#include <cstdlib>

#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "platform/gfx/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    TNUXSkinImageSet* set = New<TNUXSkinImageSet>();
    TNUXSkinImageSet* clone = set->Clone();
    try {
        set->LoadFromStream(&stream);
        TMemoryStream written;
        set->SaveToStream(&written);
        written.SetPosition(0);
        clone->LoadFromStream(&written);
        if (!clone->Equals(set))
            std::abort();
        set->Get(120);
    } catch (const EReadError&) {
    } catch (const EInvalidGraphic&) {
    }
    if (set->Count() < 1 || clone->Count() < 1)
        std::abort();
    Free(clone);
    Free(set);
    return 0;
}
