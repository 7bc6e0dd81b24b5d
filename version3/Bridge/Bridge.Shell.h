#pragma once
// The shell services ORVO3SE shares with ORVOSE.
#include "platform/rtl/System.h"

namespace v3 {

// Opens a web or mail address (http, https, mailto) or an existing folder;
// False for anything else. Addresses come from skins and the user.
bool ShellOpenURL(const UnicodeString& AText);

} // namespace v3
