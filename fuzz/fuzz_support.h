#pragma once
// What the targets share: a broken promise ends the run as a finding, and
// bytes are read as UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/System.h"

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The bytes as UTF-16 units, lone surrogates included; an odd last byte is
// left out.
inline UnicodeString Utf16Units(const uint8_t* AData, size_t ASize)
{
    UnicodeString units(ASize / 2, u'\0');
    std::memcpy(units.data(), AData, units.size() * 2);
    return units;
}
