#pragma once
// The zero fill of ORVO3SE's base library.
#include <cstring>

#include "platform/rtl/System.h"

namespace v3 {

inline void FillZero(void* P, NativeInt ACount)
{
    if (ACount > 0)
        std::memset(P, 0, size_t(ACount));
}

} // namespace v3
