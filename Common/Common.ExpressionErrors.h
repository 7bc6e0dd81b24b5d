#pragma once
// How both expression engines' compilers report where an error stands, and
// the limits past which they refuse a text.
#include "platform/rtl/System.h"

// The longest text and the deepest tree a compiler takes.
inline constexpr Integer NUXExpressionMaxLength = 16384;
inline constexpr Integer NUXExpressionMaxDepth = 256;

// The line a compile error adds while text remains to scan: after a line
// end, the token and up to 16 characters from the scan position.
UnicodeString ExpressionScanCursorText(const UnicodeString& AToken, const char16_t* AScan, Integer AScanCount);
