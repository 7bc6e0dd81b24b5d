// The older generation's MP3, AIFF and WAV containers over any bytes: the
// first byte names the file, the rest is loaded through the tags manager
// and saved into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.AIFF.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"
#include "version3/Services/Tags/QEM.FileFormats.WAV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char16_t* const names[] = {u"fuzz.mp3", u"fuzz.aiff", u"fuzz.wav"};
    v3::TQEMTagsManager manager;
    for (const v3::TQEMTagsContainerClass* c : {&v3::TQEMFileContainerAIFF::ClassInfo,
                                                &v3::TQEMTagsContainerMP3::ClassInfo,
                                                &v3::TQEMTagsContainerWave::ClassInfo})
        manager.RegisterContainer(c);
    LoadAndSave(manager, data + 1, size - 1, names[data[0] % 3]);
    return 0;
}
