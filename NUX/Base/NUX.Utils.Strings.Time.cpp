// Time texts: "01:02:05", "1:02:05.250" and the like.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/NumberText.h"

namespace {

// Whole units of a time that may come from a damaged tag: saturated, never
// undefined.
Int64 WholeUnits(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, gives 0 just as
    // negative values do.
    if (!(value >= 0))
        return 0;
    return value >= 0x1p63 ? INT64_MAX : Int64(value);
}

} // namespace

UnicodeString TNUXTimeFormat::Format(Int64 timeInMilliSeconds, TNUXFormatTimeParts parts, bool suppressZeroValues)
{
    // A time above zero but under a second shows as 1 second, so 400 gives 1, while 1999 also
    // gives 1. Zero and negative times give 0.
    Int64 seconds = timeInMilliSeconds > 0 ? std::max<Int64>(timeInMilliSeconds / 1000, 1) : 0;
    return FormatEx(Single(seconds), parts, u":", suppressZeroValues);
}

UnicodeString TNUXTimeFormat::FormatEx(Single timeInSeconds, TNUXFormatTimeParts parts,
                                       std::u16string_view partDelimiter, bool suppressZeroValues)
{
    bool negative = timeInSeconds < 0;
    double time = std::fabs(double(timeInSeconds));

    // Round into the smallest selected part: without milliseconds to whole
    // seconds, without seconds to whole minutes, and so on.
    static constexpr TNUXFormatTimePart roundedParts[] = {ftpMilliSeconds, ftpSeconds, ftpMinutes, ftpHours};
    static constexpr double nextUnits[] = {1, 60, 3600, 86400};
    // Stops at the smallest selected part. Rounding before splitting lets the carry reach the
    // larger parts: 3599.6 with hours, minutes and seconds becomes 3600 and shows 1:00:00, not
    // 59:60.
    for (size_t i = 0; i < std::size(roundedParts) && !parts.Contains(roundedParts[i]); ++i)
        time = std::nearbyint(time / nextUnits[i]) * nextUnits[i];

    static constexpr TNUXFormatTimePart wholeParts[] = {ftpDays, ftpHours, ftpMinutes, ftpSeconds};
    static constexpr double units[] = {86400, 3600, 60, 1};
    UnicodeString text;
    bool written = false;
    for (size_t i = 0; i < std::size(wholeParts); ++i) {
        TNUXFormatTimePart part = wholeParts[i];
        if (!parts.Contains(part))
            continue;
        Int64 value = WholeUnits(time / units[i]);
        // Only the remainder goes on to smaller parts. A part that is not selected takes nothing,
        // so 90000 seconds without days show as 25 hours.
        time -= double(value) * units[i];
        bool first = !written && suppressZeroValues;
        // Only leading days and hours can vanish; minutes stay, so 5 seconds give "0:05". Without
        // suppression every part is padded, which gives "00:00:05".
        if (value == 0 && first && (part == ftpDays || part == ftpHours))
            continue;
        if (written)
            text.append(partDelimiter);
        if (value < 10 && !first)
            text.push_back(u'0');
        text.append(IntToStr(value));
        written = true;
    }
    if (parts.Contains(ftpMilliSeconds)) {
        UnicodeString milliSeconds = FormatFloat(u"000", time * 1000, InvariantFormatSettings());
        // If no larger part was written, time is still whole, so 1.5 seconds give "1500".
        text = text.empty() ? milliSeconds : text + u"." + milliSeconds;
    }
    if (negative && !text.empty())
        text.insert(text.begin(), u'-');
    return text;
}

UnicodeString TNUXTimeFormat::FormatEx(Single timeInSeconds, std::u16string_view formatString)
{
    auto field = [&formatString]() {
        size_t end = formatString.find(u';');
        std::u16string_view result = formatString.substr(0, end);
        formatString = end == std::u16string_view::npos ? std::u16string_view() : formatString.substr(end + 1);
        return result;
    };
    // Must be determined before field() consumes the string. "HMS" gets the default ":", whereas
    // "HMS;;Z" asks for an empty delimiter and, by the "Z" in its third field, for suppressed
    // zeros.
    bool hasDelimiter = formatString.find(u';') != std::u16string_view::npos;
    std::u16string_view letters = field(), delimiter = hasDelimiter ? field() : u":", flags = field();

    TNUXFormatTimeParts parts;
    for (char16_t c : letters) {
        switch (c) {
        case u'Z': parts.Include(ftpMilliSeconds); break;
        case u'S': parts.Include(ftpSeconds); break;
        case u'M': parts.Include(ftpMinutes); break;
        case u'H': parts.Include(ftpHours); break;
        case u'D': parts.Include(ftpDays); break;
        default: break;
        }
    }
    return FormatEx(timeInSeconds, parts, delimiter, flags.find(u'Z') != std::u16string_view::npos);
}
