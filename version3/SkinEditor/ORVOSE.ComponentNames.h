#pragma once
// Names that a skin component may take: the designer's rename checks and the
// name dialog share one rule.
#include "platform/rtl/System.h"

namespace v3 {

// False for an empty name. Unless ASkipCharCheck, every character must be an
// ASCII letter, digit, "_" or "."; then the name must be an identifier, with
// dotted parts only when AAllowDots.
bool IsValidComponentName(const UnicodeString& AName, bool ASkipCharCheck = false, bool AAllowDots = false);

} // namespace v3
