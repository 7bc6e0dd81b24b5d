// Any bytes read as ORVO3SE's plain file container. A bad input may only end
// in a read error; what loads must write back byte for byte.
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "version3/SkinEngine/PYX.Skins.h"

using namespace v3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    TPYXSkinFiles files;
    try {
        files.LoadFromStream(&stream);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream written;
    files.SaveToStream(&written);
    written.SetPosition(0);
    TPYXSkinFiles again;
    again.LoadFromStream(&written);
    TMemoryStream rewritten;
    again.SaveToStream(&rewritten);
    if (rewritten.Size() != written.Size() ||
        std::memcmp(rewritten.Memory(), written.Memory(), size_t(written.Size())) != 0)
        std::abort();
    return 0;
}
