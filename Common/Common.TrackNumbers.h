#pragma once
// A track or disk field holds "number/total"; both generations' file-info
// records split and join it the same way.
#include "platform/rtl/System.h"

class TKUBFileInfoTrackNumbersHelper {
public:
    TKUBFileInfoTrackNumbersHelper() = delete;
    // "3/12" gives 3 and 12; text without "/" is the number alone.
    static void Decode(const UnicodeString& AText, UnicodeString& ANumber, UnicodeString& ATotal);
    // The total is added only to a number that holds no "/" yet.
    static UnicodeString Encode(const UnicodeString& ANumber, const UnicodeString& ATotal);
};
