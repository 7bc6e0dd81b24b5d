/*
 * Hands out the version constants of the header and builds the date and the display texts from
 * them.
 */
#include "Core/ORVO.Core.Version.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

Integer CoreVersionID() { return ORVOVersionID; }

Integer CoreBuildNumber() { return ORVOBuildNumber; }

Cardinal CoreBuildDateStamp() { return ORVOBuildDateStamp; }

UnicodeString CoreBuildState() { return ORVOBuildState; }

TORVOBuildDate CoreBuildDate()
{
    // The high word is 0x4E31: its top seven bits give 39, so 2019, the next four give month 1,
    // the low five day 17.
    const Cardinal date = CoreBuildDateStamp() >> 16;
    return {Integer(1980 + (date >> 9)), Integer((date >> 5) & 15), Integer(date & 31)};
}

UnicodeString CoreBuildDateText()
{
    const TORVOBuildDate date = CoreBuildDate();
    return Format(u"(%.2d.%.2d.%.4d)", {date.Day, date.Month, date.Year});
}

UnicodeString CoreVersionText()
{
    const Integer id = CoreVersionID();
    const UnicodeString state = CoreBuildState();
    // 4600 gives 4 and 600 / 10 = 60, so "v4.60"; the last digit is never shown.
    return Format(u"v%d.%.2d", {id / 1000, (id % 1000) / 10}) + (state.empty() ? UnicodeString() : u" " + state);
}

UnicodeString CoreVersionInfoText() { return CoreVersionText() + u", build " + IntToStr(CoreBuildNumber()); }
