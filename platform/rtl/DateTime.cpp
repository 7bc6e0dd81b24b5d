/*
 * Converts between TDateTime values, calendar fields, Unix seconds and text. Shifts and
 * differences in milliseconds, seconds or days go through a straight count of milliseconds since
 * 1899-12-30, because the fraction of a negative TDateTime still counts forward within its day;
 * ToMilliSeconds and FromMilliSeconds are the two crossings. Decoding passes through Split, which
 * turns away values outside the years 1 to 9999, and then CivilFromDays. Formatting decodes a
 * value once and walks the format string, while scanning reads fields from left to right and
 * checks them with the TryEncode functions.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <ctime>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

namespace {

constexpr Int64 MSecsPerDay = 86400000;
constexpr Int64 UnixDateDelta = 25569; // 1970-01-01 as a TDateTime
constexpr Int64 MinDay = -693593;      // 0001-01-01
constexpr Int64 MaxDay = 2958465;      // 9999-12-31

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day is the last day of its year and needs no special
    // case. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so a negative year is first moved down by 399 to
    // land in the era below; yoe then stays within 0 to 399.
    Int64 era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    // With months counted from March, (153 * month + 2) / 5 gives the days before each month: 0,
    // 31, 61, 92 and so on.
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<Int64>(doe) - 719468;
}

// Inverse of DaysFromCivil: day 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence 1970-01-01.
// The year is cut to a Word without a check; DecodeDateTime relies on Split having bounded it.
void CivilFromDays(Int64 z, Word& year, Word& month, Word& day)
{
    z += 719468;
    Int64 era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days passed so far leaves years of 365 days. The last term keeps the
    // final day of an era, doe 146096, in year 399 instead of 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<Word>(static_cast<Int64>(yoe) + era * 400 + (m <= 2));
    month = static_cast<Word>(m);
    day = static_cast<Word>(doy - (153 * mp + 2) / 5 + 1);
}

// Milliseconds since 1899-12-30 00:00 on a straight time line: the integer
// part of the value is the day, the fraction's magnitude the time in it.
Int64 ToMilliSeconds(TDateTime value)
{
    Int64 t = Round(value * MSecsPerDay);
    Int64 day = t / MSecsPerDay;
    Int64 time = t % MSecsPerDay;
    // -1.25 is 06:00 on 1899-12-29: t is -108000000, day is -1 and time is -21600000, so the
    // result is -86400000 + 21600000 = -64800000.
    return day * MSecsPerDay + (time < 0 ? -time : time);
}

TDateTime FromMilliSeconds(Int64 ms)
{
    // Flooring keeps the time part non-negative for negative input too: -64800000 gives day -1 and
    // time 0.25, which is written as -1.25.
    Int64 day = FloorDiv(ms, MSecsPerDay);
    double time = static_cast<double>(ms - day * MSecsPerDay) / MSecsPerDay;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// The day and the milliseconds into it; false outside the years 1..9999.
bool Split(TDateTime value, Int64& day, Int64& time)
{
    // The negated form also rejects NaN, and testing first keeps huge values away from the integer
    // conversion. The limits are exclusive and one day wider because noon on the first day is
    // -693593.5.
    if (!(value > static_cast<double>(MinDay - 1) && value < static_cast<double>(MaxDay + 1)))
        return false;
    Int64 ms = ToMilliSeconds(value);
    day = FloorDiv(ms, MSecsPerDay);
    time = ms - day * MSecsPerDay;
    // Rounding to milliseconds can carry the very end of 9999 into the next day, so the day is
    // checked again.
    return day >= MinDay && day <= MaxDay;
}

// Before 1899-12-30 the time has to move the value away from zero: day -1 at 06:00 is -1.25, not
// -0.75. The time passed in must not be negative.
TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

TDateTime FromTm(const std::tm& tm, Int64 milliSeconds)
{
    Int64 day = DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)) +
                UnixDateDelta;
    Int64 time = (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 + milliSeconds;
    return FromMilliSeconds(day * MSecsPerDay + time);
}

} // namespace

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month)
{
    static const Word days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure value is left as it was.
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    value = static_cast<double>(DaysFromCivil(year, month, day) + UnixDateDelta);
    return true;
}

bool TryEncodeTime(Word hour, Word minute, Word second, Word milliSecond, TDateTime& value)
{
    if (hour >= 24 || minute >= 60 || second >= 60 || milliSecond >= 1000)
        return false;
    value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + milliSecond) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day)
{
    TDateTime value;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError(u"Invalid argument to date encode");
    return value;
}

TDateTime EncodeTime(Word hour, Word minute, Word second, Word milliSecond)
{
    TDateTime value;
    if (!TryEncodeTime(hour, minute, second, milliSecond, value))
        throw EConvertError(u"Invalid argument to time encode");
    return value;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second, Word milliSecond)
{
    return Combine(EncodeDate(year, month, day), EncodeTime(hour, minute, second, milliSecond));
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute, Word& second,
                    Word& milliSecond)
{
    Int64 d, t;
    if (!Split(value, d, t)) {
        // Zero is no valid month or day, so the formatter tests for it before it indexes the name
        // tables, and EncodeDate refuses it.
        year = month = day = hour = minute = second = milliSecond = 0;
        return;
    }
    CivilFromDays(d - UnixDateDelta, year, month, day);
    milliSecond = static_cast<Word>(t % 1000);
    t /= 1000;
    second = static_cast<Word>(t % 60);
    t /= 60;
    minute = static_cast<Word>(t % 60);
    hour = static_cast<Word>(t / 60);
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day)
{
    Word h, n, s, ms;
    DecodeDateTime(value, year, month, day, h, n, s, ms);
}

void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& milliSecond)
{
    Word y, m, d;
    DecodeDateTime(value, y, m, d, hour, minute, second, milliSecond);
}

Word DayOfWeek(TDateTime value)
{
    Int64 day, time;
    if (!Split(value, day, time))
        return 0;
    // FloorMod keeps the result within 1 (Sunday) to 7 (Saturday) for negative days as well. Day
    // 2, 1900-01-01, gives 8 mod 7 + 1 = 2, a Monday.
    return static_cast<Word>(FloorMod(day + 6, 7) + 1); // 1899-12-30 was a Saturday
}

// Answers 0 for a value outside the years 1 to 9999, since its month decodes to 0.
Word DaysInMonth(TDateTime value)
{
    Word y, m, d;
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

TDateTime Now()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm;
    localtime_r(&now.tv_sec, &tm);
    return FromTm(tm, now.tv_nsec / 1000000);
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() { return Frac(Now()); }

// The day is the integer part, so truncation is right on both sides of zero: -1.25 gives -1, where
// floor would give -2.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return Frac(value); }

TDateTime IncMonth(TDateTime value, Integer months)
{
    Word y, m, d;
    DecodeDate(value, y, m, d);
    // Months are counted from year 0 so that floor division carries years both ways: January 2024
    // minus one month is 24287, which gives year 2023 and month 12. A value that cannot be decoded
    // has day 0 and so ends in the exception whatever months is.
    Int64 total = Int64(y) * 12 + (m - 1) + months;
    Int64 year = FloorDiv(total, 12);
    auto month = static_cast<Word>(FloorMod(total, 12) + 1);
    if (year < 1 || year > 9999)
        throw EConvertError(u"Invalid argument to date encode");
    // The day is clamped to the length of the target month: 2024-01-31 plus one month is
    // 2024-02-29.
    Word lastDay = DaysInAMonth(static_cast<Word>(year), month);
    // Combine puts the sign back according to the new date, so the time goes in as a magnitude.
    return Combine(EncodeDate(static_cast<Word>(year), month, d < lastDay ? d : lastDay), std::fabs(Frac(value)));
}

TDateTime IncMilliSecond(TDateTime value, Int64 milliSeconds)
{
    // Adding a fraction directly would run backwards before 1899-12-30: six hours after -1.25 is
    // -1.5, not -1.0.
    return FromMilliSeconds(ToMilliSeconds(value) + milliSeconds);
}

TDateTime IncSecond(TDateTime value, Int64 seconds) { return IncMilliSecond(value, seconds * 1000); }

// MSecsPerDay makes the product 64-bit; 25 days of milliseconds already exceed 32 signed bits.
TDateTime IncDay(TDateTime value, Integer days) { return IncMilliSecond(value, days * MSecsPerDay); }

Int64 MilliSecondsBetween(TDateTime now, TDateTime then)
{
    Int64 diff = ToMilliSeconds(now) - ToMilliSeconds(then);
    return diff < 0 ? -diff : diff;
}

Int64 SecondsBetween(TDateTime now, TDateTime then) { return MilliSecondsBetween(now, then) / 1000; }

Int64 DateTimeToUnix(TDateTime value)
{
    // Flooring rounds times before 1970 down too: half a second before the epoch is -1, not 0.
    return FloorDiv(ToMilliSeconds(value), 1000) - UnixDateDelta * 86400;
}

TDateTime UnixToDateTime(Int64 seconds) { return FromMilliSeconds((seconds + UnixDateDelta * 86400) * 1000); }

TDateTime UTCToLocal(TDateTime value)
{
    Int64 ms = ToMilliSeconds(value);
    std::time_t t = FloorDiv(ms, 1000) - UnixDateDelta * 86400;
    std::tm tm;
    if (!localtime_r(&t, &tm))
        return value;
    // The zone's offset for that moment is added to the millisecond count, so the part below a
    // second survives.
    return FromMilliSeconds(ms + Int64(tm.tm_gmtoff) * 1000);
}

TDateTime LocalToUTC(TDateTime value)
{
    // The local value is split by hand into calendar fields for mktime, which takes whole seconds;
    // the remaining milliseconds are added back at the end.
    Int64 ms = ToMilliSeconds(value);
    Int64 seconds = FloorDiv(ms, 1000);
    Int64 days = FloorDiv(seconds, 86400);
    Int64 inDay = seconds - days * 86400;
    std::tm tm{};
    Word y, m, d;
    CivilFromDays(days - UnixDateDelta, y, m, d);
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = static_cast<int>(inDay / 3600);
    tm.tm_min = static_cast<int>(inDay / 60 % 60);
    tm.tm_sec = static_cast<int>(inDay % 60);
    // A negative value has mktime work out whether daylight saving time applies at that local
    // time.
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    return FromMilliSeconds((Int64(t) + UnixDateDelta * 86400) * 1000 + (ms - seconds * 1000));
}

// A file date is Unix seconds in UTC while the TDateTime is local time; the part below a second is
// dropped.
Int64 DateTimeToFileDate(TDateTime value) { return DateTimeToUnix(LocalToUTC(value)); }

TDateTime FileDateToDateTime(Int64 fileDate) { return UTCToLocal(UnixToDateTime(fileDate)); }

// ---------------------------------------------------------------- text

namespace {

// Compares without regard to ASCII case. pos must not exceed s.size(), or the unsigned subtraction
// wraps. An empty word never matches; otherwise an empty am string in the settings would mark
// every scanned time as a.m.
bool SameTextAt(std::u16string_view s, size_t pos, std::u16string_view word)
{
    if (word.empty() || s.size() - pos < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(s[pos + i]) != UpperAscii(word[i]))
            return false;
    return true;
}

void AppendNumber(UnicodeString& out, unsigned value, size_t minDigits)
{
    UnicodeString digits = UIntToStr(value);
    if (digits.size() < minDigits)
        out.append(minDigits - digits.size(), u'0');
    out += digits;
}

// Writes one decoded value by a format string. It keeps only a reference to the settings, which
// must outlive it.
class TDateFormatter {
public:
    TDateFormatter(TDateTime value, const TFormatSettings& settings) : FSettings(settings)
    {
        DecodeDateTime(value, FYear, FMonth, FDay, FHour, FMinute, FSecond, FMilliSecond);
        FDayOfWeek = DayOfWeek(value);
    }

    void Append(UnicodeString& out, std::u16string_view format, int level)
    {
        // The date and time formats of the settings are expanded by recursion, and one of them may
        // contain a specifier that leads back to itself; the depth limit ends such a loop.
        if (level >= 3) // formats of the settings that name each other
            return;
        char16_t lastToken = u' ';
        size_t n = format.size();
        for (size_t i = 0; i < n;) {
            char16_t c = format[i];
            char16_t token = UpperAscii(c);
            if (token >= u'A' && token <= u'Z') {
                // An M whose last preceding specifier letter is H means minutes: in "hh:mm" the
                // colon is no letter, so lastToken is still H. Quoted text does not touch
                // lastToken either, as it is consumed whole.
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            size_t count = 1;
            // A run of one letter, in either case, is a single specifier, and its length selects
            // the form.
            while (i + count < n && UpperAscii(format[i + count]) == UpperAscii(c))
                ++count;
            switch (token) {
            case u'Y':
                if (count <= 2)
                    AppendNumber(out, FYear % 100, 2);
                else
                    AppendNumber(out, FYear, 4);
                break;
            case u'M':
                if (count <= 2)
                    AppendNumber(out, FMonth, count);
                else if (FMonth >= 1 && FMonth <= 12)
                    out += count == 3 ? FSettings.ShortMonthNames[FMonth - 1] : FSettings.LongMonthNames[FMonth - 1];
                break;
            case u'D':
                if (count <= 2)
                    AppendNumber(out, FDay, count);
                else if (count <= 4) {
                    // The weekday is 0 when the value could not be decoded; it must not index the
                    // name tables.
                    if (FDayOfWeek >= 1)
                        out += count == 3 ? FSettings.ShortDayNames[FDayOfWeek - 1]
                                          : FSettings.LongDayNames[FDayOfWeek - 1];
                } else {
                    Append(out, count == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat, level + 1);
                }
                break;
            case u'H': {
                unsigned hour = FHour;
                // The hour depends on what comes later in the format: with an am/pm specifier
                // ahead, 13 prints as 1 and 0 as 12.
                if (TwelveHourClock(format, i + count)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                AppendNumber(out, hour, count >= 2 ? 2 : 1);
                break;
            }
            case u'N':
                AppendNumber(out, FMinute, count >= 2 ? 2 : 1);
                break;
            case u'S':
                AppendNumber(out, FSecond, count >= 2 ? 2 : 1);
                break;
            case u'Z':
                AppendNumber(out, FMilliSecond, count >= 3 ? 3 : 1);
                break;
            case u'T':
                Append(out, count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level + 1);
                break;
            case u'C':
                Append(out, FSettings.ShortDateFormat, level + 1);
                // At exactly midnight "c" writes the date alone.
                if (FHour != 0 || FMinute != 0 || FSecond != 0 || FMilliSecond != 0) {
                    out += u' ';
                    Append(out, FSettings.LongTimeFormat, level + 1);
                }
                break;
            case u'A':
                // The run length does not fit here, since "am/pm" is one specifier made of
                // different letters; AmPm returns how much it consumed.
                count = AmPm(out, format, i);
                break;
            case u'\'':
            case u'"': {
                size_t end = format.find(c, i + 1);
                if (end == std::u16string_view::npos)
                    end = n;
                out.append(format.substr(i + 1, end - i - 1));
                // Both quotes are skipped along with the text between them; without a closing
                // quote, the rest of the format is literal.
                count = end < n ? end - i + 1 : n - i;
                break;
            }
            case u'/':
                out.append(count, FSettings.DateSeparator);
                break;
            case u':':
                out.append(count, FSettings.TimeSeparator);
                break;
            default:
                out.append(count, c);
                break;
            }
            i += count;
        }
    }

private:
    const TFormatSettings& FSettings;
    Word FYear, FMonth, FDay, FHour, FMinute, FSecond, FMilliSecond, FDayOfWeek;

    // Whether an am/pm specifier follows before the next hour.
    static bool TwelveHourClock(std::u16string_view format, size_t from)
    {
        bool quoted = false;
        for (size_t i = from; i < format.size(); ++i) {
            char16_t c = UpperAscii(format[i]);
            if (c == u'\'' || c == u'"')
                quoted = !quoted;
            else if (quoted)
                continue;
            else if (c == u'H')
                return false;
            else if (c == u'A')
                return SameTextAt(format, i, u"AM/PM") || SameTextAt(format, i, u"A/P") ||
                       SameTextAt(format, i, u"AMPM");
        }
        return false;
    }

    // Writes the am/pm specifier at i (or the letter itself); returns its length.
    size_t AmPm(UnicodeString& out, std::u16string_view format, size_t i) const
    {
        const bool pm = FHour >= 12;
        if (SameTextAt(format, i, u"AM/PM")) {
            // The letters are copied from the format itself, which keeps their case: "am/pm"
            // writes "pm" and "AM/PM" writes "PM".
            out.append(format.substr(pm ? i + 3 : i, 2));
            return 5;
        }
        if (SameTextAt(format, i, u"A/P")) {
            out += format[pm ? i + 2 : i];
            return 3;
        }
        if (SameTextAt(format, i, u"AMPM")) {
            out += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            return 4;
        }
        out += format[i];
        return 1;
    }
};

// Reads a date, a date with a time, or a time alone. The helpers advance FPos and skip blanks
// first; a failed scan does not restore the position, so Scan rewinds before its second attempt.
class TDateScanner {
public:
    TDateScanner(std::u16string_view s, const TFormatSettings& settings) : FText(s), FSettings(settings) {}

    bool Scan(TDateTime& value)
    {
        TDateTime date = 0, time = 0;
        bool ok = ScanDate(date) && (AtEnd() || (ScanTime(time) && AtEnd()));
        if (!ok) { // a time alone
            FPos = 0;
            // The first attempt may have read a valid date before it failed on the text that
            // follows.
            date = 0;
            ok = ScanTime(time) && AtEnd();
        }
        if (ok)
            value = Combine(date, time);
        return ok;
    }

private:
    std::u16string_view FText;
    const TFormatSettings& FSettings;
    size_t FPos = 0;

    void Blanks()
    {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }
    bool AtEnd()
    {
        Blanks();
        return FPos == FText.size();
    }
    bool Char(char16_t c)
    {
        Blanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool Text(std::u16string_view word)
    {
        Blanks();
        if (!SameTextAt(FText, FPos, word))
            return false;
        FPos += word.size();
        return true;
    }
    // Up to four digits.
    bool Number(Word& value, int& digits)
    {
        Blanks();
        value = 0;
        digits = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            // Four digits keep the number within a Word; a fifth makes the whole number fail.
            if (++digits > 4)
                return false;
            value = static_cast<Word>(value * 10 + (FText[FPos++] - u'0'));
        }
        return digits > 0;
    }
    bool Number(Word& value)
    {
        int digits;
        return Number(value, digits);
    }

    enum class TOrder { MDY, DMY, YMD };
    // The first year, month or day letter outside quotes in the short date format decides the
    // order: "dd/mm/yyyy" gives DMY. Without one, MDY is used.
    TOrder DateOrder() const
    {
        std::u16string_view f = FSettings.ShortDateFormat;
        for (size_t i = 0; i < f.size(); ++i) {
            char16_t c = UpperAscii(f[i]);
            if (c == u'\'' || c == u'"') {
                size_t end = f.find(f[i], i + 1);
                if (end == std::u16string_view::npos)
                    break;
                i = end;
            } else if (c == u'Y') {
                return TOrder::YMD;
            } else if (c == u'M') {
                return TOrder::MDY;
            } else if (c == u'D') {
                return TOrder::DMY;
            }
        }
        return TOrder::MDY;
    }

    bool ScanDate(TDateTime& date)
    {
        Word n1, n2, n3, year, month, day;
        int l1, l3, yearDigits = 4;
        if (!Number(n1, l1) || !Char(FSettings.DateSeparator) || !Number(n2))
            return false;
        Word thisYear, m, d;
        DecodeDate(Now(), thisYear, m, d);
        TOrder order = DateOrder();
        if (Char(FSettings.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            switch (order) {
            case TOrder::MDY: month = n1, day = n2, year = n3, yearDigits = l3; break;
            case TOrder::DMY: day = n1, month = n2, year = n3, yearDigits = l3; break;
            default: year = n1, yearDigits = l1, month = n2, day = n3; break;
            }
        } else {
            // A date of two parts takes the current year. yearDigits is still 4, so the two-digit
            // window below leaves it alone.
            year = thisYear;
            if (order == TOrder::DMY)
                day = n1, month = n2;
            else
                month = n1, day = n2;
        }
        if (yearDigits <= 2) {
            // Two-digit years fall in the window ending TwoDigitYearCenturyWindow years ago.
            int start = thisYear - FSettings.TwoDigitYearCenturyWindow;
            // In 2024 with a window of 50, start is 1974: 80 becomes 1980, while 24 becomes 1924,
            // lies before start and moves to 2024. A window of 0 keeps the current century.
            int y = year + start / 100 * 100;
            if (FSettings.TwoDigitYearCenturyWindow > 0 && y < start)
                y += 100;
            year = static_cast<Word>(y);
        }
        return TryEncodeDate(year, month, day, date);
    }

    bool ScanTime(TDateTime& time)
    {
        Word hour, minute = 0, second = 0, milliSecond = 0;
        if (!Number(hour))
            return false;
        bool hasMinutes = Char(FSettings.TimeSeparator);
        if (hasMinutes) {
            if (!Number(minute))
                return false;
            if (Char(FSettings.TimeSeparator)) {
                if (!Number(second))
                    return false;
                if (Char(FSettings.DecimalSeparator) && !Number(milliSecond))
                    return false;
            }
        }
        int half = -1; // 0 am, 1 pm
        // The strings of the settings are tried first, then plain AM and PM, so both spellings are
        // accepted.
        if (Text(FSettings.TimeAMString) || Text(u"AM"))
            half = 0;
        else if (Text(FSettings.TimePMString) || Text(u"PM"))
            half = 1;
        // A bare number is no time: "5" fails, but "5 pm" passes.
        if (half < 0 && !hasMinutes)
            return false;
        if (half >= 0) {
            if (hour > 12)
                return false;
            // 12 counts as 0 in each half: 12 am gives 0, 12 pm gives 12 and 5 pm gives 17.
            hour = static_cast<Word>(hour % 12 + 12 * half);
        }
        return TryEncodeTime(hour, minute, second, milliSecond, time);
    }
};

} // namespace

UnicodeString FormatDateTime(std::u16string_view format, TDateTime value, const TFormatSettings& settings)
{
    UnicodeString out;
    // An empty format means "c", the short date followed by the time unless it is midnight.
    TDateFormatter(value, settings).Append(out, format.empty() ? u"c" : format, 0);
    return out;
}

UnicodeString FormatDateTime(std::u16string_view format, TDateTime value)
{
    return FormatDateTime(format, value, DefaultFormatSettings());
}

UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(u"c", value, settings);
}

UnicodeString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, DefaultFormatSettings()); }

UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(u"ddddd", value, settings);
}

UnicodeString DateToStr(TDateTime value) { return DateToStr(value, DefaultFormatSettings()); }

UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(u"tt", value, settings);
}

UnicodeString TimeToStr(TDateTime value) { return TimeToStr(value, DefaultFormatSettings()); }

bool TryStrToDateTime(const UnicodeString& s, TDateTime& value, const TFormatSettings& settings)
{
    // value is written only when the whole text was understood.
    return TDateScanner(s, settings).Scan(value);
}

bool TryStrToDateTime(const UnicodeString& s, TDateTime& value)
{
    return TryStrToDateTime(s, value, DefaultFormatSettings());
}

TDateTime StrToDateTime(const UnicodeString& s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToDateTime(s, value, settings))
        throw EConvertError(u"'" + s + u"' is not a valid date and time");
    return value;
}

TDateTime StrToDateTime(const UnicodeString& s) { return StrToDateTime(s, DefaultFormatSettings()); }
