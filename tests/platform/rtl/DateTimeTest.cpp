/*
 * Exercises date values held as one floating-point number, whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Below zero the fraction still runs forward
 * from midnight, so many cases sit around day zero, where plain addition goes wrong. Most results
 * go through Decode and are compared as calendar parts, while ConvertError turns a raised error
 * into its message. Tests that depend on local time use the TimeZoneTest fixture, which replaces
 * TZ for one test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Calendar parts of one value. The defaulted comparison covers all seven fields, so a difference
// of one millisecond fails a test.
struct TParts {
    Word Year, Month, Day, Hour, Minute, Second, MilliSecond;
    bool operator==(const TParts&) const = default;
};

TParts Decode(TDateTime value)
{
    TParts p;
    DecodeDateTime(value, p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond);
    return p;
}

// GoogleTest finds this operator through the namespace of TParts and uses it to print both sides
// of a failed comparison.
std::ostream& operator<<(std::ostream& os, const TParts& p)
{
    return os << p.Year << "-" << p.Month << "-" << p.Day << " " << p.Hour << ":" << p.Minute << ":" << p.Second
              << "." << p.MilliSecond;
}

// Takes a plain function pointer, so only lambdas without captures can be passed. Exceptions of
// other types go through to the test, and a call that raises nothing returns a text that no
// expected message equals.
UnicodeString ConvertError(void (*action)())
{
    try {
        action();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return u"(no error)";
}

// Runs a test body in a fixed time zone: UTC+1, with summer time UTC+2 from
// the last Sunday of March to the last Sunday of October.
class TimeZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one are kept apart, because TearDown must remove the variable
        // in the first case and restore it in the second. The text is copied before setenv, which
        // may invalidate the pointer from getenv.
        FHadTZ = tz != nullptr;
        if (tz)
            FOldTZ = tz;
        // POSIX counts the offset westward, so CET-1 lies one hour ahead of UTC. Week 5 in the M
        // rules means the last Sunday of the month.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library read the changed TZ; TearDown repeats the call after restoring it.
        tzset();
    }
    void TearDown() override
    {
        if (FHadTZ)
            setenv("TZ", FOldTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool FHadTZ = false;
    std::string FOldTZ;
};

} // namespace

TEST(DateTimeTest, EncodeCountsDaysFrom18991230)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // Day -1 at 06:00 is -1 with 0.25 added away from zero, giving -1.25 and not -0.75.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(2000, 1, 1, 18, 0, 0, 0), 36526.75);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
}

TEST(DateTimeTest, InvalidPartsRaise)
{
    EXPECT_EQ(ConvertError([] { EncodeDate(2001, 2, 29); }), u"Invalid argument to date encode");
    EXPECT_EQ(ConvertError([] { EncodeTime(24, 0, 0, 0); }), u"Invalid argument to time encode");
    const Word badDates[][3] = {{1900, 2, 29}, {0, 1, 1}, {2000, 13, 1}, {2000, 0, 1}, {10000, 1, 1}, {2000, 4, 31}, {2000, 1, 0}};
    for (const auto& d : badDates) {
        // The start value shows that a failed encode leaves its output untouched.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], v)) << d[0] << "-" << d[1] << "-" << d[2];
        EXPECT_EQ(v, 123);
    }
    const Word badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
    for (const auto& t : badTimes) {
        TDateTime v;
        EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], v));
    }
    EXPECT_THROW(EncodeDateTime(2000, 1, 1, 25, 0, 0, 0), EConvertError);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(EncodeDate(2023, 4, 10)), 30);
}

TEST(DateTimeTest, DecodeRoundTripsOverTheWholeRange)
{
    // Steps of 97 days sample 37651 dates between the years 1 and 9999. ASSERT_EQ stops at the
    // first mismatch, so a broken conversion does not print thousands of failures.
    for (Int64 day = -693593; day <= 2958465; day += 97) {
        Word y, m, d;
        DecodeDate(static_cast<double>(day), y, m, d);
        ASSERT_EQ(EncodeDate(y, m, d), day) << day;
    }
    // The last millisecond of a day must survive the floating-point fraction without rounding up
    // to midnight.
    TParts p{2024, 3, 5, 23, 59, 59, 999};
    EXPECT_EQ(Decode(EncodeDateTime(2024, 3, 5, 23, 59, 59, 999)), p);
}

TEST(DateTimeTest, NegativeValuesCountTheTimeFromTheStartOfTheDay)
{
    // The whole part picks the day and the size of the fraction picks the time: -1.75 is day -1 at
    // 18:00. Since -0.75 has whole part zero, it means the same moment as 0.75. Values outside the
    // years 1 to 9999, and NaN, decode to all zeros.
    const struct {
        TDateTime Value;
        TParts Parts;
    } cases[] = {
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {-1.75, {1899, 12, 29, 18, 0, 0, 0}},
        {-0.75, {1899, 12, 30, 18, 0, 0, 0}},
        {-693593.5, {1, 1, 1, 12, 0, 0, 0}},
        {0.99999999999, {1899, 12, 31, 0, 0, 0, 0}}, // rounds to the next millisecond, the next day
        {1e10, {0, 0, 0, 0, 0, 0, 0}},
        {-1e10, {0, 0, 0, 0, 0, 0, 0}},
        {std::nan(""), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.Value), c.Parts) << c.Value;
    EXPECT_EQ(DayOfWeek(0), 7); // a Saturday
    // Days are numbered from Sunday as 1, so this Monday is 2.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);
    EXPECT_EQ(DayOfWeek(-1.25), 6);
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
    // The date part is cut toward zero; rounding down would give -2, a day too early.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(36526.75), 0.75);
}

TEST(DateTimeTest, Arithmetic)
{
    // A day that the target month lacks is moved to that month's last day: January 31 becomes
    // February 29 in 2024, and 13 months back from March 31 lands on February 28, 2023.
    EXPECT_EQ(Decode(IncMonth(EncodeDateTime(2024, 1, 31, 12, 0, 0, 0), 1)), (TParts{2024, 2, 29, 12, 0, 0, 0}));
    EXPECT_EQ(Decode(IncMonth(EncodeDate(2024, 3, 31), -13)), (TParts{2023, 2, 28, 0, 0, 0, 0}));
    EXPECT_EQ(Decode(IncMonth(-1.25, 1)), (TParts{1900, 1, 29, 6, 0, 0, 0}));
    EXPECT_EQ(Decode(IncMonth(EncodeDate(2000, 12, 15), 1)), (TParts{2001, 1, 15, 0, 0, 0, 0}));
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    // Crossing day zero needs more than addition: 0.25 - 1 is -0.75, which reads as 18:00 on day
    // zero. The time 06:00 has to be kept, hence -1.25.
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(IncDay(-1.25, 2), 1.25);
    EXPECT_EQ(Decode(IncMilliSecond(0, -1)), (TParts{1899, 12, 29, 23, 59, 59, 999}));
    EXPECT_EQ(Decode(IncSecond(EncodeDateTime(2024, 12, 31, 23, 59, 30, 0), 45)), (TParts{2025, 1, 1, 0, 0, 15, 0}));
    // These moments are exactly one day apart although the numbers differ by 1.5. The result has
    // no sign, so the order of the arguments does not matter.
    EXPECT_EQ(MilliSecondsBetween(-1.25, 0.25), 86400000);
    EXPECT_EQ(MilliSecondsBetween(0.25, -1.25), 86400000);
    // 1.5 seconds counts as 1, as only full seconds are counted.
    EXPECT_EQ(SecondsBetween(EncodeTime(0, 0, 1, 500), 0), 1);
}

TEST(DateTimeTest, UnixTime)
{
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2001, 9, 9, 1, 46, 40, 0)), 1000000000);
    // Half a second before 1970 rounds down to -1, not toward zero.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), -1);
    EXPECT_EQ(Decode(UnixToDateTime(-1)), (TParts{1969, 12, 31, 23, 59, 59, 0}));
    // Day zero lies 25569 days before 1970, which is 2209161600 seconds. One day less plus 21600
    // seconds is 06:00 on day -1, stored as -1.25.
    EXPECT_EQ(Decode(UnixToDateTime(-2209161600 - 86400 + 21600)), (TParts{1899, 12, 29, 6, 0, 0, 0}));
    for (Int64 t : {Int64(0), Int64(1700000000), Int64(-5000000000), Int64(253402300799)})
        EXPECT_EQ(DateTimeToUnix(UnixToDateTime(t)), t);
}

TEST_F(TimeZoneTest, LocalAndUtcFollowTheSystemTimeZone)
{
    EXPECT_EQ(Decode(UTCToLocal(EncodeDateTime(2024, 1, 15, 12, 0, 0, 250))), (TParts{2024, 1, 15, 13, 0, 0, 250}));
    EXPECT_EQ(Decode(UTCToLocal(EncodeDateTime(2024, 7, 15, 23, 30, 0, 0))), (TParts{2024, 7, 16, 1, 30, 0, 0}));
    EXPECT_EQ(Decode(LocalToUTC(EncodeDateTime(2024, 7, 16, 1, 30, 0, 0))), (TParts{2024, 7, 15, 23, 30, 0, 0}));
    EXPECT_EQ(Decode(LocalToUTC(EncodeDateTime(2024, 1, 1, 0, 30, 0, 7))), (TParts{2023, 12, 31, 23, 30, 0, 7}));
    // Local time is UTC+2 on this date, so 03:46:40 is 01:46:40 UTC, the Unix time 1000000000.
    EXPECT_EQ(DateTimeToFileDate(EncodeDateTime(2001, 9, 9, 3, 46, 40, 0)), 1000000000); // summer time
    EXPECT_EQ(Decode(FileDateToDateTime(1000000000)), (TParts{2001, 9, 9, 3, 46, 40, 0}));
    // The two clock readings happen one after the other, so a difference of up to two seconds is
    // accepted.
    EXPECT_LE(SecondsBetween(Now(), UTCToLocal(UnixToDateTime(std::time(nullptr)))), 2);
    EXPECT_EQ(Date(), DateOf(Now()));
}

TEST(DateTimeTest, FormatDateTimeLetters)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    // An m means minutes when it follows an hour and the month otherwise, so "h m" gives 14 7 but
    // "m h" gives 3 14. An am/pm marker anywhere later in the format switches the hour to the
    // 12-hour clock, where 00:05 shows as 12:05. A lone a is plain text, quoted text is copied,
    // and c leaves out the time at midnight.
    const struct {
        const char16_t* Format;
        TDateTime Value;
        const char16_t* Text;
    } cases[] = {
        {u"yyyy-mm-dd hh:nn:ss.zzz", t, u"2024-03-05 14:07:09.045"},
        {u"d/m/yy", t, u"5/3/24"},
        {u"y yyy", t, u"24 2024"},
        {u"dd.mm.yyyy", t, u"05.03.2024"},
        {u"ddd dddd", t, u"Tue Tuesday"},
        {u"mmm mmmm", t, u"Mar March"},
        {u"h:mm", t, u"14:07"},
        {u"hh:mm:ss", t, u"14:07:09"},
        {u"h m", t, u"14 7"},
        {u"m h", t, u"3 14"},
        {u"h:mm am/pm", t, u"2:07 pm"},
        {u"h:mm AM/PM", t, u"2:07 PM"},
        {u"h a/p", t, u"2 p"},
        {u"hh AMPM", t, u"02 PM"},
        {u"h:nn am/pm", EncodeTime(0, 5, 0, 0), u"12:05 am"},
        {u"h am/pm", EncodeTime(12, 0, 0, 0), u"12 pm"},
        {u"h a", t, u"14 a"},
        {u"c", t, u"03/05/2024 2:07:09 PM"},
        {u"c", EncodeDate(2024, 3, 5), u"03/05/2024"},
        {u"", t, u"03/05/2024 2:07:09 PM"},
        {u"ddddd", t, u"03/05/2024"},
        {u"dddddd", t, u"Tuesday, March 5, 2024"},
        {u"t", t, u"2:07 PM"},
        {u"tt", t, u"2:07:09 PM"},
        {u"'Date:' yyyy \"at\" hh", t, u"Date: 2024 at 14"},
        {u"'dd'dd", t, u"dd05"},
        {u"z s", t, u"45 9"},
        {u"yyyy-mm-dd hh:nn", -1.25, u"1899-12-29 06:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.Format, c.Value), c.Text) << StringToUtf8(c.Format);

    TFormatSettings s;
    s.DateSeparator = u'-';
    s.TimeSeparator = u'.';
    // The slash and colon in a format are placeholders for the separators in the settings, while a
    // dash would be copied as it is.
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn", t, s), u"2024-03-05 14.07");
    EXPECT_EQ(DateTimeToStr(t, InvariantFormatSettings()), u"03/05/2024 14:07:09");
    EXPECT_EQ(DateToStr(t), u"03/05/2024");
    EXPECT_EQ(TimeToStr(t), u"2:07:09 PM");
    s.ShortDateFormat = u"c"; // formats naming each other stop
    EXPECT_EQ(FormatDateTime(u"c", EncodeDate(2024, 3, 5), s), u"");
}

TEST(DateTimeTest, StrToDateTimeReadsTheShortFormats)
{
    // A time without a date falls on day zero, so "12:00 pm" is 0.5. A single number counts as an
    // hour only with an am/pm marker.
    const struct {
        const char16_t* Text;
        TDateTime Value;
    } cases[] = {
        {u"03/05/2024", EncodeDate(2024, 3, 5)},
        {u"3/5/2024 2:07:09 PM", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
        {u" 3 / 5 / 2024  14:07 ", EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)},
        {u"3/5/2024 14:07:09.045", EncodeDateTime(2024, 3, 5, 14, 7, 9, 45)},
        {u"12:30", EncodeTime(12, 30, 0, 0)},
        {u"12 AM", 0},
        {u"12:00 pm", 0.5},
        {u"5 PM", EncodeTime(17, 0, 0, 0)},
        {u"3/5/99", EncodeDate(1999, 3, 5)},
        {u"3/5/01", EncodeDate(2001, 3, 5)},
        {u"12/29/1899 6:00", -1.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDateTime(c.Text), c.Value) << StringToUtf8(c.Text);

    // A date without a year takes the current one.
    Word year, m, d;
    DecodeDate(Now(), year, m, d);
    EXPECT_EQ(StrToDateTime(u"3/5"), EncodeDate(year, 3, 5));

    // The order of the parts is taken from ShortDateFormat, so the same digits can mean another
    // date under other settings.
    TFormatSettings dmy;
    dmy.ShortDateFormat = u"dd.mm.yyyy";
    dmy.DateSeparator = u'.';
    EXPECT_EQ(StrToDateTime(u"05.03.2024", dmy), EncodeDate(2024, 3, 5));
    TFormatSettings ymd;
    ymd.ShortDateFormat = u"yyyy-mm-dd";
    ymd.DateSeparator = u'-';
    EXPECT_EQ(StrToDateTime(u"2024-03-05 14:07:09", ymd), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));

    // Rejected texts include an hour above 12 with a marker, a bare number after a date, and a
    // colon with no minutes behind it.
    const char16_t* bad[] = {u"",  u"abc",  u"2/30/2024", u"13/1/2024", u"3/5/2024 25:00", u"3/5/2024 x",
                             u"13:00 PM", u"3/5/2024 12", u"12345/1/1", u"3//2024", u"12:"};
    for (const char16_t* s : bad) {
        TDateTime v = 42;
        EXPECT_FALSE(TryStrToDateTime(s, v)) << StringToUtf8(s);
        EXPECT_EQ(v, 42);
    }
    EXPECT_EQ(ConvertError([] { StrToDateTime(u"abc"); }), u"'abc' is not a valid date and time");
}
