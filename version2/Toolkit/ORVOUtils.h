#pragma once
// ORVO2SE's free routines that every other module uses: the name hash of
// package entries and INI names, wide file access, path and string helpers.
#include <string_view>

#include "platform/rtl/System.h"

namespace v2 {

// The name hash over the first 255 code units (ElfHash) or bytes (ElfHashA)
// up to the first zero; IgnoreCase upper-cases them first.
Cardinal ElfHash(std::u16string_view AText, bool AIgnoreCase);
Cardinal ElfHashA(std::string_view AText, bool AIgnoreCase);

} // namespace v2
