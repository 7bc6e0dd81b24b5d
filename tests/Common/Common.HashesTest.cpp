/*
 * Tests the CRC and ELF hashes against fixed values and against themselves. The CRC has a fast
 * path, used with the built-in table, which must agree with the plain byte loop for different
 * lengths, start addresses and starting values. The random bytes come from fixed seeds, so a
 * failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "Common/Common.Hashes.h"

namespace {

Cardinal CRC(std::string_view bytes, const Cardinal* table = nullptr)
{
    return UpdateCRC32(0, bytes.data(), bytes.size(), table);
}

TEST(CommonHashesTest, CRC32CheckValues)
{
    EXPECT_EQ(CRC("abc"), 0x2C17398Cu);
    EXPECT_EQ(CRC("123456789"), 0x89A1897Fu);
    EXPECT_EQ(CRC(""), 0u);
    // Continuing a value is hashing the whole.
    EXPECT_EQ(UpdateCRC32(CRC("12345"), "6789", 4), CRC("123456789"));
}

TEST(CommonHashesTest, CRC32FastPathMatchesTheTableLoop)
{
    // A copy of the built-in table takes the byte loop.
    const TCRC32Table copy = CRC32DefaultTable();
    std::mt19937 random(7);
    std::string bytes(1000, '\0');
    for (char& b : bytes)
        b = char(random());
    // The lengths sit on and beside 8, 64, 80 and 128, where code that works in blocks hands over
    // to its tail.
    for (size_t length : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 200u, 999u, 1000u})
        EXPECT_EQ(CRC(std::string_view(bytes).substr(0, length)), CRC(std::string_view(bytes).substr(0, length), copy.data()))
            << length;
}

// Continued values and starts at any byte take every path alike.
TEST(CommonHashesTest, CRC32OfAnyStartLengthAndValueSoFar)
{
    const TCRC32Table copy = CRC32DefaultTable();
    std::mt19937 random(11);
    std::string bytes(4096, '\0');
    for (char& b : bytes)
        b = char(random());
    for (int i = 0; i < 400; ++i) {
        // start is at most 63 and length stays below what remains, so the range ends inside the
        // buffer.
        const size_t start = random() % 64, length = random() % (bytes.size() - start);
        const Cardinal before = Cardinal(random());
        EXPECT_EQ(UpdateCRC32(before, bytes.data() + start, length),
                  UpdateCRC32(before, bytes.data() + start, length, copy.data()))
            << start << " " << length << " " << before;
    }
}

TEST(CommonHashesTest, ElfHash)
{
    auto elf = [](std::u16string_view s, bool ignoreCase) { return ElfHash(s.data(), Integer(s.size()), ignoreCase); };
    EXPECT_EQ(elf(u"", false), 0u);
    EXPECT_EQ(elf(u"Skin.Textures.Button", false), 0x0F210A1Eu);
    // Ignoring case hashes the capitals: 0x4B, then 0x4B0 + 0x45 = 0x4F5, then 0x4F50 + 0x59 =
    // 0x4FA9.
    EXPECT_EQ(elf(u"key", true), 0x4FA9u);
    EXPECT_EQ(elf(u"Key", true), elf(u"KEY", true));
    EXPECT_NE(elf(u"Key", false), elf(u"KEY", false));
    // Ignoring case, only the first 64 chars count.
    UnicodeString a = UnicodeString(64, u'k') + u"tail one", b = UnicodeString(64, u'K') + u"other";
    EXPECT_EQ(elf(a, true), elf(b, true));
    // With case respected there is no such limit: the same 64 chars with different tails give
    // different values.
    EXPECT_NE(elf(a, false), elf(UnicodeString(64, u'k') + u"other", false));
}

} // namespace
