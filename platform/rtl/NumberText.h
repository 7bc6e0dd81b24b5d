#pragma once
// Numbers as text, in the manner of the Delphi run-time. Every conversion has
// a form with explicit TFormatSettings; the forms without use
// DefaultFormatSettings. Stored values use InvariantFormatSettings.
#include <concepts>
#include <type_traits>

#include "platform/rtl/System.h"

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    UnicodeString ShortDateFormat = u"MM/dd/yyyy";
    UnicodeString LongDateFormat = u"dddd, MMMM d, yyyy";
    UnicodeString ShortTimeFormat = u"h:mm AMPM";
    UnicodeString LongTimeFormat = u"h:mm:ss AMPM";
    UnicodeString TimeAMString = u"AM";
    UnicodeString TimePMString = u"PM";
    Byte CurrencyDecimals = 2;
    UnicodeString CurrencyString = u"$";
    Byte CurrencyFormat = 0;
    Byte NegCurrFormat = 0;
    UnicodeString ShortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    UnicodeString LongMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
    UnicodeString ShortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    UnicodeString LongDayNames[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    Word TwoDigitYearCenturyWindow = 50;
};

// "." decimal separator, no locale dependence: the format of stored values.
const TFormatSettings& InvariantFormatSettings();
// The settings of conversions that name none. Never taken from the C locale;
// programs may set them once at start-up.
TFormatSettings& DefaultFormatSettings();

UnicodeString IntToStr(Int64 value);
UnicodeString UIntToStr(UInt64 value);
UnicodeString IntToHex(UInt64 value, Integer digits); // upper case, at least `digits` digits
// Negative values show in the width of their type: IntToHex(-1, 1) is "FFFFFFFF".
template <std::integral T>
    requires(!std::same_as<T, bool>)
UnicodeString IntToHex(T value, Integer digits)
{
    return IntToHex(static_cast<UInt64>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}

// Decimal with optional sign, or hex with "$", "0x"/"0X" or "x"; leading blanks
// are skipped, trailing ones are not allowed. Out of range or malformed text
// raises EConvertError "'%s' is not a valid integer value".
Integer StrToInt(const UnicodeString& s);
Int64 StrToInt64(const UnicodeString& s);
bool TryStrToInt(const UnicodeString& s, Integer& value);
bool TryStrToInt64(const UnicodeString& s, Int64& value);
bool TryStrToUInt64(const UnicodeString& s, UInt64& value);
Integer StrToIntDef(const UnicodeString& s, Integer def);
Int64 StrToInt64Def(const UnicodeString& s, Int64 def);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Float text starts from the shortest digits that read back as the value and
// rounds them half away from zero: FormatFloat("0.00", 2.675) is "2.68".
// NaN and infinities give "NAN", "INF" and "-INF".

// General format with 15 significant digits: "0.1", "1E-6", "1E20", "-1.5".
UnicodeString FloatToStr(Extended value);
UnicodeString FloatToStr(Extended value, const TFormatSettings& settings);
UnicodeString FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits);
UnicodeString FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits,
                          const TFormatSettings& settings);
// Picture formats: "0.00", "#,##0.0", "0.###E+00", 'quoted' literals, and the
// sections "positive;negative;zero": without a negative section the first one
// is used with "-"; the zero section serves values that round to zero.
UnicodeString FormatFloat(const UnicodeString& format, Extended value);
UnicodeString FormatFloat(const UnicodeString& format, Extended value, const TFormatSettings& settings);

// Leading and trailing blanks are allowed; "INF"/"NAN" are not numbers.
// Malformed text raises EConvertError "'%s' is not a valid floating point value".
Extended StrToFloat(const UnicodeString& s);
Extended StrToFloat(const UnicodeString& s, const TFormatSettings& settings);
bool TryStrToFloat(const UnicodeString& s, Extended& value);
bool TryStrToFloat(const UnicodeString& s, Extended& value, const TFormatSettings& settings);
bool TryStrToFloat(const UnicodeString& s, Single& value, const TFormatSettings& settings);
Extended StrToFloatDef(const UnicodeString& s, Extended def, const TFormatSettings& settings);

UnicodeString BoolToStr(bool value, bool useBoolStrs = false); // "-1"/"0", or "True"/"False"
bool StrToBool(const UnicodeString& s);                        // raises EConvertError
bool TryStrToBool(const UnicodeString& s, bool& value);
