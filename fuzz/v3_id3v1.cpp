// The older generation's ID3v1 reader with its Lyrics3 block over any bytes:
// the detected size fits the bytes, a rewritten tail holds the tag, and an
// MP3 file of the bytes saves into memory.
#include "v3_tags_support.h"
#include "version3/Services/Tags/QEM.FileFormats.MP3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, data + size));
    v3::TQEMTagID3v1 tag(&input);
    Check(tag.TagSize >= 0 && size_t(tag.TagSize) <= size);
    TQEMFileEdits edits;
    tag.Write(&input, edits);
    TMemoryStream saved;
    saved.WriteBuffer(data, Int64(size));
    QEMApplyEditsToStream(&saved, edits);
    Check(v3::TQEMTagID3v1(&saved).TagSize >= 128);

    v3::TQEMTagsManager manager;
    manager.RegisterContainer(&v3::TQEMTagsContainerMP3::ClassInfo);
    LoadAndSave(manager, data, size, u"fuzz.mp3");
    return 0;
}
