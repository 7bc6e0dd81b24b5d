// Any bytes read as a TrueType font for its family name: never an exception,
// and the stream's position is restored.
#include <cstdlib>

#include "Common/Common.TrueTypeNames.h"
#include "platform/classes/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytesStream stream(TBytes(data, data + size));
    UnicodeString name;
    bool read = ReadTrueTypeFamilyName(&stream, name);
    if (stream.Position() != 0 || (!read && !name.empty()))
        std::abort();
    return 0;
}
