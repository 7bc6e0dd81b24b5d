#pragma once
// Diagnostics for whoever watches the program: one line on standard error.
#include <string_view>

#include "platform/rtl/System.h"

void OutputDebugString(std::u16string_view text);
