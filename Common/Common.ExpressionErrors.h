#pragma once
// How both expression engines' compilers report where an error stands.
#include "platform/rtl/System.h"

// The line a compile error adds while text remains to scan: after a line
// end, the token and up to 16 characters from the scan position.
UnicodeString ExpressionScanCursorText(const UnicodeString& AToken, const char16_t* AScan, Integer AScanCount);
