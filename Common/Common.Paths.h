#pragma once
// Paths as shown in a limited width.
#include <functional>
#include <string_view>

#include "platform/rtl/System.h"

// While ATextWidth(APath) is above AMaxWidth, one more folder name after the
// first path delimiter becomes "..." (C:/a/b/f, C:/.../b/f, C:/.../.../f);
// stops when no folder name is left to replace.
void ShortenPathToWidth(UnicodeString& APath, Integer AMaxWidth,
                        const std::function<Integer(const UnicodeString&)>& ATextWidth);
