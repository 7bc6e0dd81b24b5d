// The older generation's Windows Media Audio files over any bytes: loaded
// through the tags manager and saved into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.WMA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v3::TQEMTagsManager manager;
    manager.RegisterContainer(&v3::TQEMTagsContainerWMA::ClassInfo);
    LoadAndSave(manager, data, size, u"fuzz.wma");
    return 0;
}
