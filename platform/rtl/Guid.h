#pragma once
// TGUID: 16-byte identifiers of interfaces and documents, in the usual memory
// layout (D1 D2 D3 little-endian, then the eight bytes of D4) and the text
// form "{7D4A7E68-7D1A-4D48-915D-287DC1D0EE9C}".
#include <compare>
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/rtl/System.h"

struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0;
    Word D3 = 0;
    Byte D4[8] = {};

    // Reads the braced text form; false for anything else.
    template <class Char>
    static constexpr bool TryParse(std::basic_string_view<Char> text, TGUID& guid)
    {
        // Positions of the hex digit pairs in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
        constexpr size_t pairs[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
        if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
            text[24] != '-' || text[37] != '}')
            return false;
        auto hex = [](Char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        Byte bytes[16] = {};
        for (size_t i = 0; i < 16; ++i) {
            int hi = hex(text[pairs[i]]), lo = hex(text[pairs[i] + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes[i] = static_cast<Byte>(hi * 16 + lo);
        }
        guid.D1 = Cardinal(bytes[0]) << 24 | Cardinal(bytes[1]) << 16 | Cardinal(bytes[2]) << 8 | bytes[3];
        guid.D2 = static_cast<Word>(bytes[4] << 8 | bytes[5]);
        guid.D3 = static_cast<Word>(bytes[6] << 8 | bytes[7]);
        for (size_t i = 0; i < 8; ++i)
            guid.D4[i] = bytes[8 + i];
        return true;
    }

    // A GUID written in code: TGUID::FromText("{...}"). Bad text does not compile.
    static consteval TGUID FromText(std::string_view text)
    {
        TGUID guid;
        if (!TryParse(text, guid))
            throw "malformed GUID text";
        return guid;
    }

    friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
    friend constexpr auto operator<=>(const TGUID&, const TGUID&) = default;
};
static_assert(sizeof(TGUID) == 16);

inline constexpr TGUID GUID_NULL{};

// A new random GUID (version 4, the standard variant).
TGUID CreateGUID();
// Upper-case braced text.
UnicodeString GUIDToString(const TGUID& guid);
// Raises EConvertError "'%s' is not a valid GUID value" for malformed text.
TGUID StringToGUID(const UnicodeString& text);

template <>
struct std::hash<TGUID> {
    size_t operator()(const TGUID& g) const noexcept
    {
        UInt64 a = UInt64(g.D1) << 32 | UInt64(g.D2) << 16 | g.D3, b = 0;
        for (Byte x : g.D4)
            b = b << 8 | x;
        return std::hash<UInt64>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
