#pragma once
// Basic types of the system's code: fixed-width integers, UTF-16 text, and the
// conversions to UTF-8 at the boundaries to Linux and its libraries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using ShortInt = std::int8_t;
using SmallInt = std::int16_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using LongWord = std::uint32_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Single = float;
using Double = double;
using Extended = double;
using Boolean = bool;
using WideChar = char16_t;
using AnsiChar = char;

// All text is UTF-16; bytes and 8-bit text are std::string.
using UnicodeString = std::u16string;
using String = UnicodeString;
using AnsiString = std::string;
using RawByteString = std::string;
using TBytes = std::basic_string<Byte>;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// UTF-8 <-> UTF-16. Invalid UTF-8 sequences and lone surrogates become U+FFFD;
// use TEncoding::UTF8 where invalid input must raise instead.
UnicodeString Utf8ToString(std::string_view s);
std::string StringToUtf8(std::u16string_view s);

// ASCII-only conversion for literals and identifiers; bytes above 127 are kept
// as their Latin-1 code points.
UnicodeString AsciiToString(std::string_view s);

// Frees memory of malloc and clears the pointer.
template <class T>
void FreeMemAndNil(T*& p)
{
    std::free(std::exchange(p, nullptr));
}
