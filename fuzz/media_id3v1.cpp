// The ID3v1 and Lyrics3 reader over any bytes: it never crashes, and writing
// the tag back cuts nothing but the blocks it found.
#include <cstdlib>

#include "Media/QEM.Tags.ID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, data + size));
    TQEMTagID3v1 tag;
    try {
        tag.Read(&input);
    } catch (const EReadError&) {
    }
    const Integer tagSize = TQEMTagID3v1::GetTagSize(&input);
    if (tagSize < 0 || tagSize > static_cast<Int64>(size))
        std::abort();
    tag.Write(&input);
    if (input.Size() < static_cast<Int64>(size) - tagSize)
        std::abort();
    return 0;
}
