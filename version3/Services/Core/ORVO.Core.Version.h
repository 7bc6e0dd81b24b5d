#pragma once
// The version of this build: its number, build number and build date.
#include "platform/rtl/System.h"

namespace v3 {

inline constexpr Integer CoreVersion = 3600;
inline constexpr Integer CoreBuild = 691;
// A DOS file date-time: 24.04.2015 19:29:56.
inline constexpr Cardinal CoreBuildDate = (Cardinal((2015 - 1980) << 9 | 4 << 5 | 24) << 16) | (19 << 11 | 29 << 5 | 56 / 2);
inline constexpr const char16_t* CoreBuildState = u"";

// "v3.60": the thousands, a dot, the hundreds and tens as two digits, and
// the build state after a blank when there is one.
UnicodeString CoreVersionGetVersionText();
// "v3.60, build 691".
UnicodeString CoreVersionGetFullText();
// "(24.04.2015)".
UnicodeString CoreVersionGetBuildDateText();

} // namespace v3
