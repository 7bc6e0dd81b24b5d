// ORVO3SE's FLAC container and the Vorbis comments and pictures in it over
// any bytes, loaded through the tags manager and saved into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.FLAC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace v3;
    TQEMTagsManager manager;
    manager.RegisterContainer(&TQEMTagsContainerFLAC::ContainerClass);
    LoadAndSave(manager, data, size, u"fuzz.flac");
    return 0;
}
