#include "Common/Common.Hashes.h"

#include <algorithm>
#include <cstring>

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

} // namespace

const TCRC32Table& CRC32DefaultTable() { return CRC32Tables[0]; }

Cardinal UpdateCRC32(Cardinal crc, const void* data, size_t count, const Cardinal* table)
{
    auto* bytes = static_cast<const Byte*>(data);
    if (!table || table == CRC32Tables[0].data())
        return CRC32Sliced(crc, bytes, count);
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
