#pragma once
// A number written as an optional "-" and at most MaxDigits decimal digits,
// read from its characters. Such a text means the same number to every
// fuller conversion (blanks, signs, hex), so a reader takes this first and
// leaves any other text to its conversion.
#include <cstddef>
#include <string_view>

#include "platform/rtl/System.h"

template <size_t MaxDigits, class TChar>
bool IsPlainInteger(std::basic_string_view<TChar> text, Int64& value)
{
    static_assert(MaxDigits <= 18, "more digits may not fit in 64 bits");
    const TChar* p = text.data();
    const TChar* end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    if (p == end || size_t(end - p) > MaxDigits)
        return false;
    Int64 v = 0;
    for (; p != end; ++p) {
        // Below '0' wraps around, as a byte beyond ASCII does.
        const unsigned digit = unsigned(*p) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    value = negative ? -v : v;
    return true;
}
