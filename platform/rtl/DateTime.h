#pragma once
// Dates and times of the Delphi run-time. A TDateTime counts days since
// 1899-12-30; its fraction is the time of day, counted from the start of the
// day also for negative values (-1.25 is 1899-12-29 06:00). Values are local
// time unless a routine says otherwise. Years run from 1 to 9999.
#include "platform/rtl/NumberText.h"
#include "platform/rtl/System.h"

// Invalid parts raise EConvertError "Invalid argument to date encode" or
// "Invalid argument to time encode".
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word minute, Word second, Word milliSecond);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word minute, Word second, Word milliSecond);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& value);
bool TryEncodeTime(Word hour, Word minute, Word second, Word milliSecond, TDateTime& value);

// Values outside the years 1..9999 (and NaN) decode as all zeros.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& milliSecond);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& minute, Word& second,
                    Word& milliSecond);

Word DayOfWeek(TDateTime value); // 1 = Sunday ... 7 = Saturday
bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);
Word DaysInMonth(TDateTime value);

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime DateOf(TDateTime value); // Trunc(value)
TDateTime TimeOf(TDateTime value); // Frac(value)

// Moves by months keeping the time; the day is clamped to the new month's length.
TDateTime IncMonth(TDateTime value, Integer months = 1);
TDateTime IncDay(TDateTime value, Integer days = 1);
TDateTime IncSecond(TDateTime value, Int64 seconds = 1);
TDateTime IncMilliSecond(TDateTime value, Int64 milliSeconds = 1);
// Whole units between the two moments, never negative.
Int64 MilliSecondsBetween(TDateTime now, TDateTime then);
Int64 SecondsBetween(TDateTime now, TDateTime then);

// Seconds since 1970-01-01 00:00; both sides UTC.
Int64 DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(Int64 seconds);
// File times are Unix times; the TDateTime side is local time.
Int64 DateTimeToFileDate(TDateTime value);
TDateTime FileDateToDateTime(Int64 fileDate);
// Conversions through the system's time zone.
TDateTime LocalToUTC(TDateTime value);
TDateTime UTCToLocal(TDateTime value);

// The format letters: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz t tt am/pm a/p ampm, "/" and ":" for the settings'
// separators, 'quoted' and "quoted" literals. An m right after h or hh (other
// characters between) is the minute. An empty format is "c".
UnicodeString FormatDateTime(std::u16string_view format, TDateTime value);
UnicodeString FormatDateTime(std::u16string_view format, TDateTime value, const TFormatSettings& settings);
UnicodeString DateTimeToStr(TDateTime value);
UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
UnicodeString DateToStr(TDateTime value);
UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings);
UnicodeString TimeToStr(TDateTime value);
UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings);

// A date in the order of ShortDateFormat with DateSeparator (the year may be
// left out or given with two digits), then optionally a time h:n[:s[.z]] with
// TimeSeparator and an AM/PM suffix; or a time alone. Invalid text raises
// EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const UnicodeString& s);
TDateTime StrToDateTime(const UnicodeString& s, const TFormatSettings& settings);
bool TryStrToDateTime(const UnicodeString& s, TDateTime& value);
bool TryStrToDateTime(const UnicodeString& s, TDateTime& value, const TFormatSettings& settings);
