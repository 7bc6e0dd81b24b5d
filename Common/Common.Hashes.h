#pragma once
// The CRC-32 and the ELF hash that both generations store in their files, so
// neither ever changes its parameters.
#include <array>
#include <cstddef>
#include <type_traits>

#include "platform/rtl/System.h"

using TCRC32Table = std::array<Cardinal, 256>;

// Polynomial 04C11DB7, most significant bit first: a start value of 0 and no
// final XOR give 89A1897F for "123456789" and 2C17398C for "abc".
const TCRC32Table& CRC32DefaultTable();

// `crc` continued over `count` bytes with `table` (nullptr: the built-in one,
// which takes a faster path of its own).
Cardinal UpdateCRC32(Cardinal crc, const void* data, size_t count, const Cardinal* table = nullptr);

// The ELF hash's loop over code units or bytes, taken as they are.
template <class TUnit>
Cardinal ElfHashOfUnits(const TUnit* units, Integer length)
{
    Cardinal h = 0;
    for (Integer i = 0; i < length; ++i) {
        h = (h << 4) + Cardinal(std::make_unsigned_t<TUnit>(units[i]));
        const Cardinal g = h & 0xF0000000;
        h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// The ELF hash over UTF-16 code units. Ignoring case hashes the first 64
// chars only, upper-cased per code unit.
Cardinal ElfHash(const char16_t* chars, Integer length, bool ignoreCase);
