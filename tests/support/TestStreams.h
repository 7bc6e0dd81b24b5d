#pragma once
// What a memory stream holds, as a byte string.
#include <string>

#include "platform/classes/Stream.h"

inline std::string StreamText(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
