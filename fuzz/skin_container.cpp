// Any bytes read as the plain file container of a skin. A bad input may only
// end in "Stream Read Error"; what loads must write back byte for byte.
#include <cstdlib>
#include <cstring>

#include "SkinEngine/Document/PYX.Skins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream stream(TBytes(data, data + size));
    TPYXObjectPtr<TPYXSkinFiles> files(New<TPYXSkinFiles>());
    try {
        files->LoadFromStream(&stream);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream written;
    files->SaveToStream(&written);
    written.SetPosition(0);
    TPYXObjectPtr<TPYXSkinFiles> again(New<TPYXSkinFiles>());
    again->LoadFromStream(&written);
    TMemoryStream rewritten;
    again->SaveToStream(&rewritten);
    if (rewritten.Size() != written.Size() ||
        std::memcmp(rewritten.Memory(), written.Memory(), size_t(written.Size())) != 0)
        std::abort();
    return 0;
}
