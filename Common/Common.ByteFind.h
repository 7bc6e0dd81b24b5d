#pragma once
// Searches of markup texts for the next of a few bytes, which mostly stands
// a few bytes on: cheaper to start than the library's searches.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The first of the bytes at or after `from`, or npos. Eight bytes a step: a
// byte of the word is one sought when it XORs to zero with it.
template <char... Bytes>
size_t FindFirstOfBytes(std::string_view text, size_t from)
{
    const char* data = text.data();
    const size_t size = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        for (; from + 8 <= size; from += 8) {
            uint64_t word;
            std::memcpy(&word, data + from, 8);
            uint64_t found = 0;
            for (const char byte : {Bytes...}) {
                const uint64_t x = word ^ (ones * uint8_t(byte));
                found |= (x - ones) & ~x & highs;
            }
            // The lowest flag is exact; flags above it may be borrows.
            if (found)
                return from + size_t(std::countr_zero(found) / 8);
        }
    }
    for (; from < size; ++from)
        if (((data[from] == Bytes) || ...))
            return from;
    return std::string_view::npos;
}

// The next place of one byte where it is mostly near.
inline size_t FindByteNear(std::string_view text, char byte, size_t from)
{
    constexpr size_t near = 16;
    const size_t size = text.size();
    for (const size_t stop = std::min(size, from + near); from < stop; ++from)
        if (text[from] == byte)
            return from;
    if (from >= size)
        return std::string_view::npos;
    const void* found = std::memchr(text.data() + from, byte, size - from);
    return found ? size_t(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}
