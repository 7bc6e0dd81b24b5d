#pragma once
// The family name of a skin's TrueType font, read from its naming table.
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"

// One record of a TrueType naming table, in file order; StringOffset counts
// from the table's string storage.
struct TNameRecord {
    Word PlatformID = 0;
    Word PlatformSpecifiedEncoding = 0;
    Word LanguageID = 0;
    Word NameID = 0;
    Word StringLengthInBytes = 0;
    Word StringOffset = 0;
};
using TNameRecords = std::vector<TNameRecord>;

// The Microsoft-platform family name of the font file at the stream's
// position, the US English one when there is one. False for anything that is
// not such a font; the position is restored in every case.
bool ReadTrueTypeFamilyName(TStream* stream, UnicodeString& name);
