// The older generation's MP4 audio files over any bytes: loaded through the
// tags manager and saved into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.M4A.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v3::TQEMTagsManager manager;
    manager.RegisterContainer(&v3::TQEMTagsContainerM4A::ClassInfo);
    LoadAndSave(manager, data, size, u"fuzz.m4a");
    return 0;
}
