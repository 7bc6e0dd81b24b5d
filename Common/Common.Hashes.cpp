#include "Common/Common.Hashes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/os/Locale.h"

namespace {

constexpr Cardinal CRC32Polynomial = 0x04C11DB7;

// Table k gives the effect of a byte followed by k zero bytes, so eight bytes
// are folded in per step (slicing by 8); table 0 is the classic table.
using TCRC32Tables = std::array<TCRC32Table, 8>;

constexpr TCRC32Tables MakeCRC32Tables()
{
    TCRC32Tables tables{};
    for (Cardinal i = 0; i < 256; ++i) {
        Cardinal crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000 ? crc << 1 ^ CRC32Polynomial : crc << 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = tables[k - 1][i] << 8 ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}

constexpr TCRC32Tables CRC32Tables = MakeCRC32Tables();
static_assert(CRC32Tables[0][1] == CRC32Polynomial);

inline Cardinal LoadBigEndian32(const Byte* p)
{
    Cardinal value;
    std::memcpy(&value, p, 4);
    return __builtin_bswap32(value);
}

Cardinal CRC32Bytes(Cardinal crc, const Byte* p, size_t count, const Cardinal* table)
{
    for (size_t i = 0; i < count; ++i)
        crc = table[(crc >> 24) ^ p[i]] ^ crc << 8;
    return crc;
}

Cardinal CRC32Sliced(Cardinal crc, const Byte* p, size_t count)
{
    const TCRC32Tables& t = CRC32Tables;
    for (; count >= 8; count -= 8, p += 8) {
        Cardinal a = crc ^ LoadBigEndian32(p);
        Cardinal b = LoadBigEndian32(p + 4);
        crc = t[7][a >> 24] ^ t[6][a >> 16 & 0xFF] ^ t[5][a >> 8 & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b >> 24] ^
              t[2][b >> 16 & 0xFF] ^ t[1][b >> 8 & 0xFF] ^ t[0][b & 0xFF];
    }
    return CRC32Bytes(crc, p, count, t[0].data());
}

#if defined(__x86_64__) || defined(__i386__)
// x^N modulo the polynomial, as 32 coefficient bits.
constexpr uint64_t PowerOfX(int N)
{
    uint64_t r = 1;
    for (int i = 0; i < N; ++i) {
        r <<= 1;
        if (r & 0x100000000)
            r ^= 0x100000000 | CRC32Polynomial;
    }
    return r;
}

// Blocks of 16 bytes folded with carry-less multiplies: a block's 128 bits
// H x^64 + L, moved D bits on, are H (x^(D+64) mod P) + L (x^D mod P), which
// is added to the block that lies there. Four blocks travel side by side;
// what is left when they meet is hashed as 16 bytes with the table, then the
// last bytes. Polynomials keep coefficient i in bit i, so the bytes are
// reversed into each register: the first bit read is the highest power.
#define ORVO_FOLDING __attribute__((target("pclmul,ssse3")))

ORVO_FOLDING inline __m128i LoadReversed(const Byte* at)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

ORVO_FOLDING inline __m128i Fold(__m128i block, __m128i by, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x11), _mm_clmulepi64_si128(block, by, 0x00)),
                         next);
}

ORVO_FOLDING Cardinal CRC32Folded(Cardinal crc, const Byte* p, size_t count)
{
    constexpr uint64_t X128 = PowerOfX(128), X192 = PowerOfX(192), X512 = PowerOfX(512), X576 = PowerOfX(576);
    const __m128i by128 = _mm_set_epi64x(int64_t(X192), int64_t(X128));
    const __m128i by512 = _mm_set_epi64x(int64_t(X576), int64_t(X512));
    // The register so far comes in as the first 32 bits' sum.
    __m128i a = _mm_xor_si128(LoadReversed(p), _mm_set_epi32(int(crc), 0, 0, 0));
    __m128i b = LoadReversed(p + 16), c = LoadReversed(p + 32), d = LoadReversed(p + 48);
    p += 64;
    count -= 64;
    for (; count >= 64; count -= 64, p += 64) {
        a = Fold(a, by512, LoadReversed(p));
        b = Fold(b, by512, LoadReversed(p + 16));
        c = Fold(c, by512, LoadReversed(p + 32));
        d = Fold(d, by512, LoadReversed(p + 48));
    }
    d = Fold(Fold(Fold(a, by128, b), by128, c), by128, d);
    for (; count >= 16; count -= 16, p += 16)
        d = Fold(d, by128, LoadReversed(p));
    alignas(16) Byte rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest),
                    _mm_shuffle_epi8(d, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
    return CRC32Sliced(CRC32Sliced(0, rest, 16), p, count);
}

Cardinal CRC32Fast(Cardinal crc, const Byte* p, size_t count)
{
    static const bool folding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return folding && count >= 64 ? CRC32Folded(crc, p, count) : CRC32Sliced(crc, p, count);
}
#else
Cardinal CRC32Fast(Cardinal crc, const Byte* p, size_t count) { return CRC32Sliced(crc, p, count); }
#endif

} // namespace

const TCRC32Table& CRC32DefaultTable() { return CRC32Tables[0]; }

Cardinal UpdateCRC32(Cardinal crc, const void* data, size_t count, const Cardinal* table)
{
    auto* bytes = static_cast<const Byte*>(data);
    if (!table || table == CRC32Tables[0].data())
        return CRC32Fast(crc, bytes, count);
    return CRC32Bytes(crc, bytes, count, table);
}

Cardinal ElfHash(const char16_t* chars, Integer length, bool ignoreCase)
{
    char16_t folded[64];
    if (ignoreCase) {
        length = std::min<Integer>(length, 64);
        if (length > 0)
            std::memcpy(folded, chars, size_t(length) * 2);
        CharUpperBuff(folded, size_t(std::max<Integer>(length, 0)));
        chars = folded;
    }
    return ElfHashOfUnits(chars, length);
}
