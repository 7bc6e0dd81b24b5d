#pragma once
// The bulk memory move of the string list, the sorters and the stream code.
// One portable routine: the C library's memmove already picks the fastest
// copy for the processor, so nothing is selected at start-up.
#include <cstring>

#include "platform/rtl/System.h"

// Moves `count` bytes from `source` to `dest`; the ranges may overlap. A count
// below 1 moves nothing.
inline void FastMove(const void* source, void* dest, NativeInt count)
{
    if (count > 0)
        std::memmove(dest, source, size_t(count));
}
