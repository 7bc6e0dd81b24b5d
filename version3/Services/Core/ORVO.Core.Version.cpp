/*
 * Formats the compile-time version, build number and DOS date as text.
 */
#include "version3/Services/Core/ORVO.Core.Version.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

namespace v3 {

UnicodeString CoreVersionGetVersionText()
{
    const UnicodeString state = CoreBuildState;
    // 3600 gives 3 and 600 / 10 = 60; the last digit is not shown.
    UnicodeString text = Format(u"v%d.%.2d", {CoreVersion / 1000, CoreVersion % 1000 / 10});
    if (!state.empty())
        text += u" " + state;
    return text;
}

UnicodeString CoreVersionGetFullText() { return CoreVersionGetVersionText() + u", build " + IntToStr(CoreBuild); }

UnicodeString CoreVersionGetBuildDateText()
{
    // The high word is the date: day in bits 0 to 4, month in 5 to 8, years since 1980 above.
    const Cardinal date = CoreBuildDate >> 16;
    return Format(u"(%.2d.%.2d.%.4d)", {Integer(date & 31), Integer(date >> 5 & 15), Integer(1980 + (date >> 9))});
}

} // namespace v3
