// The older generation's ID3v2 reader over any bytes: a tag built from what
// it read reads back whole, and an MP3 file of the bytes saves into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, data + size));
    v3::TQEMTagID3v2 tag(&input);
    const AnsiString built = tag.Build(tag.TagSize, true);
    TBytesStream again(TBytes(built.begin(), built.end()));
    Check(v3::TQEMTagID3v2(&again).TagSize == Integer(built.size()));

    v3::TQEMTagsManager manager;
    manager.RegisterContainer(&v3::TQEMTagsContainerMP3::ClassInfo);
    LoadAndSave(manager, data, size, u"fuzz.mp3");
    return 0;
}
