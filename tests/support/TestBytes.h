#pragma once
// Little-endian binary data for tests, built by appending values:
//     const std::string frame = "NXDB" + LE32(size) + LE16(Word(name.size())) + name;
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/System.h"

inline std::string LE16(std::uint16_t v) { return std::string{char(v), char(v >> 8)}; }
inline std::string LE32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string BE32(std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }
