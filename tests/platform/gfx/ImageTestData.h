#pragma once
// The pictures of tests/data/gfx (see make-fixtures.sh there), as straight
// BGRA values.
#include "tests/support/TestData.h"
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

inline constexpr int kPatternWidth = 5, kPatternHeight = 3;
inline constexpr uint32_t kPattern[15] = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x00000000, 0x80FF0000, 0xFF808080,
    0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF102030, 0x00000000, 0xFFC0C0C0, 0xFF0080FF,
};

// Without partial alpha: the half-transparent red is opaque.
inline uint32_t BinaryPattern(int i)
{
    return i == 6 ? 0xFFFF0000 : kPattern[i];
}

// With alpha dropped: transparent pixels are black.
inline uint32_t OpaquePattern(int i)
{
    return kPattern[i] | 0xFF000000;
}

inline std::vector<Byte> ReadFixture(const std::string& name)
{
    std::ifstream in(TestDataFolder() + "/gfx/" + name, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
