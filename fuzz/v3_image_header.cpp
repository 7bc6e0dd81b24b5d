// Any bytes as album art: the format by the first bytes, the size from the
// header, a container's info, and a container cut from the bytes with a size
// taken from the first four of them, which only the stream's read error may
// refuse.
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "version3/Services/Tags/KUB.Images.h"

using namespace v3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    const TKUBImageFormat format = TKUBImageFormatHelper::GetFormat(&stream);
    TSize headerSize;
    TKUBImageFormatHelper::GetSize(&stream, format, headerSize);
    if (stream.Position() != 0)
        std::abort();

    TComPtr<IKUBImageContainer> container(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>(&stream)));
    TSize infoSize;
    if (container->GetInfo(infoSize) != format || container->GetDataSize() != Integer(size))
        std::abort();
    if (size >= 4) {
        Integer count;
        std::memcpy(&count, data, 4);
        stream.SetPosition(4);
        try {
            TComPtr<IKUBImageContainer> part(static_cast<IKUBImageContainer*>(New<TKUBImageContainer>(&stream, count)));
            if (part->GetDataSize() != count)
                std::abort();
        } catch (const EReadError&) {
        }
    }
    return 0;
}
