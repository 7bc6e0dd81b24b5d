// The APEv2 reader over any bytes: it never crashes, and rewriting the tag
// keeps the bytes in front of the tag it found.
#include <cstdlib>
#include <cstring>

#include "Media/QEM.Tags.APEv2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, data + size));
    TQEMTagAPEv2 tag;
    tag.Read(&input);
    TQEMTagAPEv2Footer footer;
    const bool exists = TQEMTagAPEv2::ReadFooter(&input, footer);
    const Int64 kept = exists ? footer.TagStart() : static_cast<Int64>(size) - footer.ID3v1Size;
    if (kept < 0 || kept > static_cast<Int64>(size))
        std::abort();
    tag.Write(&input);
    if (input.Size() < kept || std::memcmp(input.Memory(), data, static_cast<size_t>(kept)) != 0)
        std::abort();
    return 0;
}
