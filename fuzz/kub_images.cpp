// Any bytes as an image container: format, header dimensions, and a container
// cut from the bytes with a size taken from the first four of them. Nothing
// may fail but the short read of that size.
#include <cstdlib>
#include <cstring>

#include "NUX/Graphics/KUB.Images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    TComPtr<IKUBImageContainer> container(New<TKUBImageContainer>(&stream));
    TSize dimensions;
    TKUBImageFormatHelper::GetFormat(container.Get());
    container->GetInfo(dimensions);
    if (container->GetDataSize() != Int64(size))
        std::abort();
    if (size >= 4) {
        Integer count;
        std::memcpy(&count, data, 4);
        stream.SetPosition(4);
        try {
            TComPtr<IKUBImageContainer> part(New<TKUBImageContainer>(&stream, Int64(count)));
            if (part->GetDataSize() != count)
                std::abort();
        } catch (const EReadError&) {
        }
    }
    return 0;
}
