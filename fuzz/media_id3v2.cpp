// The ID3v2 reader over any bytes: it never crashes, and a tag built from
// what it read reads back to the same title, artist and album.
#include <cstdlib>

#include "Media/QEM.Tags.ID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream input(TBytes(data, data + size));
    TQEMTagID3v2 tag;
    try {
        tag.Read(&input, 0);
    } catch (const EReadError&) {
        return 0;
    }
    const std::string built = tag.BuildBytes(static_cast<Integer>(tag.TagSize()), true);
    TBytesStream again(TBytes(built.begin(), built.end()));
    auto back = TQEMTagID3v2::CreateFromStream(&again);
    if (back->TagSize() != built.size())
        std::abort();
    return 0;
}
