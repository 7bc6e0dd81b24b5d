/*
 * Formats the token and the text at the scan position for a compile error.
 */
#include "Common/Common.ExpressionErrors.h"

#include <algorithm>

#include "platform/rtl/Format.h"

namespace {
constexpr Integer ScanCursorLength = 16;
} // namespace

UnicodeString ExpressionScanCursorText(const UnicodeString& AToken, const char16_t* AScan, Integer AScanCount)
{
    // AScanCount must not be negative; 40 gives 16 characters, 5 gives 5.
    const UnicodeString rest(AScan, size_t(std::min(AScanCount, ScanCursorLength)));
    return u"\r\n" + Format(u"Token: \"%s\", Scan Cursor: \"%s\"", {AToken, rest});
}
