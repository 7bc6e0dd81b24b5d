// ORVO3SE's APEv2 tag over any bytes: reading never crashes nor allocates
// past the bytes, and a tag that was read is written into memory and read
// again.
#include "Common/Common.FileEdits.h"
#include "version3/Services/Tags/QEM.Tags.APEv2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream stream(TBytes(data, data + size));
    try {
        v3::TQEMTagAPEv2 tag(&stream);
        tag.SetTitle(u"fuzz");
        TQEMFileEdits edits;
        tag.Write(&stream, edits);
        QEMApplyEditsToStream(&stream, edits);
        v3::TQEMTagAPEv2 again(&stream);
    } catch (const std::exception&) {
        // A short item, or a footer that states more than the file holds.
    }
    return 0;
}
