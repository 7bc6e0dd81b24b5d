#pragma once
// A track or disk field holds "number/total"; both generations' file-info
// records split and join it the same way.
#include <string_view>

#include "platform/rtl/System.h"

class TKUBFileInfoTrackNumbersHelper {
public:
    TKUBFileInfoTrackNumbersHelper() = delete;
    // "3/12" gives 3 and 12; text without "/" is the number alone.
    static void Decode(const UnicodeString& AText, UnicodeString& ANumber, UnicodeString& ATotal);
    // The same parts as views of the text.
    static std::u16string_view NumberOf(std::u16string_view AText) { return AText.substr(0, AText.find(u'/')); }
    static std::u16string_view TotalOf(std::u16string_view AText)
    {
        const size_t slash = AText.find(u'/');
        return slash == std::u16string_view::npos ? std::u16string_view() : AText.substr(slash + 1);
    }
    // The total is added only to a number that holds no "/" yet.
    static UnicodeString Encode(std::u16string_view ANumber, std::u16string_view ATotal);
};
