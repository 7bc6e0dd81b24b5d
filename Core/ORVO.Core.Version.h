#pragma once
// The version data of the program: identifier, build number, build state
// and the build date as a packed file-date stamp (date in the high word:
// day, month, years since 1980; time in the low word in 2-second steps).
#include "platform/rtl/System.h"

inline constexpr Integer ORVOBuildNumber = 1056;
inline constexpr Integer ORVOVersionID = 4600;
inline constexpr const char16_t* ORVOBuildState = u"Beta";
// 17.01.2019 21:03:18.
inline constexpr Cardinal ORVOBuildDateStamp = 0x4E31A869;

Integer CoreVersionID();
Integer CoreBuildNumber();
Cardinal CoreBuildDateStamp();
UnicodeString CoreBuildState();
// "(dd.MM.yyyy)".
UnicodeString CoreBuildDateText();
// "v4.60 Beta": the identifier divided by 1000, then its hundreds and tens
// as two digits, then a blank and the state when there is one.
UnicodeString CoreVersionText();
// The version text, ", build " and the build number.
UnicodeString CoreVersionInfoText();

struct TORVOBuildDate {
    Integer Year, Month, Day;
};
TORVOBuildDate CoreBuildDate();
