#pragma once
// Searches of markup texts for the next of a few bytes, which mostly stands
// a few bytes on: cheaper to start than the library's searches.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first of the bytes at or after `from`, or npos. Sixteen bytes a step
// where the target has SSE2, else eight: a byte of the word is one sought
// when it XORs to zero with it.
template <char... Bytes>
size_t FindFirstOfBytes(std::string_view text, size_t from)
{
    const char* data = text.data();
    const size_t size = text.size();
#if defined(__SSE2__)
    for (; from + 16 <= size; from += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        __m128i hits = _mm_setzero_si128();
        for (const char byte : {Bytes...})
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(byte)));
        if (const uint32_t found = uint32_t(_mm_movemask_epi8(hits)))
            return from + size_t(std::countr_zero(found));
    }
#endif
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

// The first `Stop` at or after `from` that an even number of `Quote`s lies
// before (from `from` on), or npos. Thirty-two bytes a step where the target
// has SSE2: the quotes' running parity says which bytes lie inside.
template <char Quote, char Stop>
size_t FindOutsideQuotes(std::string_view text, size_t from)
{
    static_assert(Quote != Stop);
    const char* data = text.data();
    const size_t size = text.size();
    bool inside = false;
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi8(Quote), stops = _mm_set1_epi8(Stop);
    auto masks = [&](size_t at, uint32_t& AQuotes, uint32_t& AStops) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        AQuotes = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quotes)));
        AStops = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, stops)));
    };
    // Two loads a step: a tag mostly ends within a few.
    for (; from + 32 <= size; from += 32) {
        uint32_t lowQuotes, lowStops, highQuotes, highStops;
        masks(from, lowQuotes, lowStops);
        masks(from + 16, highQuotes, highStops);
        uint32_t parity = lowQuotes | highQuotes << 16;
        const uint32_t found = lowStops | highStops << 16;
        parity ^= parity << 1;
        parity ^= parity << 2;
        parity ^= parity << 4;
        parity ^= parity << 8;
        parity ^= parity << 16;
        if (inside)
            parity = ~parity;
        if (const uint32_t outside = found & ~parity)
            return from + size_t(std::countr_zero(outside));
        inside = parity >> 31;
    }
#endif
    for (; from < size; ++from) {
        if (data[from] == Quote)
            inside = !inside;
        else if (data[from] == Stop && !inside)
            return from;
    }
    return std::string_view::npos;
}

// Whether every byte is below 0x80; eight bytes a step.
inline bool IsAsciiBytes(std::string_view text)
{
    const char* data = text.data();
    const size_t size = text.size();
    uint64_t high = 0;
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, data + at, 8);
        high |= word;
    }
    for (; at < size; ++at)
        high |= uint8_t(data[at]);
    return (high & 0x8080808080808080u) == 0;
}
