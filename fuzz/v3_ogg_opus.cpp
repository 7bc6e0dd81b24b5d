// ORVO3SE's Ogg Vorbis and Opus containers over any bytes: the first byte
// chooses the format, the rest is loaded through the tags manager and saved
// into memory, which walks, rebuilds and renumbers the Ogg pages.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.OPUS.h"
#include "version3/Services/Tags/QEM.FileFormats.OggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace v3;
    if (size == 0)
        return 0;
    const bool opus = data[0] & 1;
    TQEMTagsManager manager;
    manager.RegisterContainer(opus ? &TQEMTagsContainerOpus::ContainerClass
                                   : &TQEMTagsContainerOggVorbis::ContainerClass);
    LoadAndSave(manager, data + 1, size - 1, opus ? u"fuzz.opus" : u"fuzz.ogg");
    return 0;
}
