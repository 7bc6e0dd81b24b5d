/*
 * Converts integers, floating point values and Booleans to text and back. Floats go out in two
 * stages: FloatToDecimal makes a rounded record of decimal digits, then the Append functions or
 * ApplyPicture lay that record out. Text coming in passes through one scanner for integers and one
 * for floats. The Try functions report failure through their result, and the StrTo functions wrap
 * them to raise EConvertError or to give a default. Overloads without settings read the shared
 * object behind DefaultFormatSettings at the time of the call.
 */
#include "platform/rtl/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"

const TFormatSettings& InvariantFormatSettings()
{
    // Built once, on the first call, and handed out as const. Fields not set here keep the
    // defaults of TFormatSettings.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.LongDateFormat = u"dddd, dd MMMM yyyy";
        s.ShortTimeFormat = u"HH:mm";
        s.LongTimeFormat = u"HH:mm:ss";
        s.CurrencyString = u"\u00A4";
        return s;
    }();
    return settings;
}

TFormatSettings& DefaultFormatSettings()
{
    // One object for the whole program. A change made through the returned reference shows in
    // later calls that take no settings.
    static TFormatSettings settings;
    return settings;
}

// ---------------------------------------------------------------- integers

namespace {
// The digits of value, written two at a time backwards from end; answers
// where they begin. The buffer has room for 20 digits and a sign.
char16_t* WriteDecimal(char16_t* end, UInt64 value)
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    // Two digits per division: 12345 stores 45, then 23, and leaves 1 for the code below. The
    // second digit of a pair goes in first because the pointer moves backwards.
    while (value >= 100) {
        const char* pair = pairs + value % 100 * 2;
        value /= 100;
        *--end = static_cast<char16_t>(pair[1]);
        *--end = static_cast<char16_t>(pair[0]);
    }
    // One or two digits are left here. Zero skips the loop and takes the else branch, so it still
    // yields a single 0.
    if (value >= 10) {
        *--end = static_cast<char16_t>(pairs[value * 2 + 1]);
        *--end = static_cast<char16_t>(pairs[value * 2]);
    } else {
        *--end = static_cast<char16_t>(u'0' + value);
    }
    return end;
}
} // namespace

UnicodeString UIntToStr(UInt64 value)
{
    // The largest UInt64 has 20 digits. No terminator is stored, since the string is built from a
    // pointer range.
    char16_t buffer[21];
    return UnicodeString(WriteDecimal(buffer + 21, value), buffer + 21);
}

UnicodeString IntToStr(Int64 value)
{
    char16_t buffer[21];
    // Negated as unsigned, because the lowest Int64 has no positive counterpart: it becomes
    // 9223372036854775808 without signed overflow.
    char16_t* begin = WriteDecimal(buffer + 21, value < 0 ? 0 - static_cast<UInt64>(value) : static_cast<UInt64>(value));
    if (value < 0)
        *--begin = u'-';
    return UnicodeString(begin, buffer + 21);
}

UnicodeString IntToHex(UInt64 value, Integer digits)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    // Made at its width, zeros first, then the digits written from the end:
    // a fixed-width text (IDs, colours) costs one string and no copies.
    const Integer count = std::max(1, (static_cast<Integer>(std::bit_width(value)) + 3) / 4);
    // digits is a minimum width and does not cut the number. For 0x1F and digits 4, bit_width is
    // 5, count is (5 + 3) / 4 = 2, and the result is 001F. Zero has bit_width 0, so the lower
    // bound of 1 gives it one digit.
    UnicodeString out(static_cast<size_t>(std::max(digits, count)), u'0');
    for (char16_t* p = out.data() + out.size(); value != 0; value >>= 4)
        *--p = hex[value & 15];
    return out;
}

namespace {

// Sign and magnitude stay apart so that the callers can apply the sign in unsigned arithmetic at
// their own width.
struct TIntegerText {
    UInt64 Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
};

// The integer syntax of StrToInt; false when malformed or when the magnitude
// passes the limit of its form (hex may use the full unsigned width).
bool ScanInteger(std::u16string_view s, UInt64 hexLimit, UInt64 positiveLimit, UInt64 negativeLimit,
                 TIntegerText& out)
{
    // Leading spaces are skipped, but a trailing space reaches the digit loop and makes the text
    // malformed.
    size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // The sign comes before the hex prefix, so -$10 is accepted and $-10 is not.
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        out.Negative = s[i++] == u'-';
    if (i < s.size() && s[i] == u'$') {
        out.Hex = true;
        ++i;
    } else if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        out.Hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        out.Hex = true;
        i += 2;
    }
    // Chosen after the prefix is known, because a hex number is measured against hexLimit whatever
    // its sign.
    UInt64 limit = out.Hex ? hexLimit : out.Negative ? negativeLimit : positiveLimit;
    unsigned base = out.Hex ? 16 : 10;
    // Nothing follows the spaces, sign or prefix, which rejects empty text as well as a lone - or
    // $.
    if (i == s.size())
        return false;
    UInt64 value = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (out.Hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (out.Hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Tests value * base + digit against the limit before computing it, so the product cannot
        // wrap. With limit 2147483647 and value 214748364, digit 7 passes, but digit 8 fails
        // because (2147483647 - 8) / 10 is 214748363. The first test keeps limit - digit from
        // wrapping when the limit is below the digit.
        if (digit > limit || value > (limit - digit) / base)
            return false;
        value = value * base + digit;
    }
    out.Magnitude = value;
    return true;
}

// The pattern must contain %s. The first one is replaced once, so a %s inside the user's text
// stays as it is. Since this does not return, callers may leave their result unset on the failing
// path.
[[noreturn]] void RaiseInvalid(const char16_t* pattern, const UnicodeString& s)
{
    UnicodeString message = pattern;
    message.replace(message.find(u"%s"), 2, s);
    throw EConvertError(message);
}

} // namespace

bool TryStrToInt64(const UnicodeString& s, Int64& value)
{
    constexpr UInt64 maxI64 = std::numeric_limits<Int64>::max();
    TIntegerText t;
    if (!ScanInteger(s, std::numeric_limits<UInt64>::max(), maxI64, maxI64 + 1, t))
        return false;
    // Subtracting from 0 in unsigned arithmetic also handles the lowest Int64, whose magnitude is
    // maxI64 + 1. Hex digits are taken as a bit pattern, so $FFFFFFFFFFFFFFFF gives -1.
    value = static_cast<Int64>(t.Negative ? 0 - t.Magnitude : t.Magnitude);
    return true;
}

bool TryStrToInt(const UnicodeString& s, Integer& value)
{
    constexpr UInt64 maxI32 = std::numeric_limits<Integer>::max();
    TIntegerText t;
    // The hex limit is the full 32 bits, so $FFFFFFFF is accepted and becomes -1, while decimal
    // 4294967295 is refused. On failure the caller's value is left untouched.
    if (!ScanInteger(s, std::numeric_limits<Cardinal>::max(), maxI32, maxI32 + 1, t))
        return false;
    auto bits = static_cast<Cardinal>(t.Magnitude);
    value = static_cast<Integer>(t.Negative ? 0u - bits : bits);
    return true;
}

bool TryStrToUInt64(const UnicodeString& s, UInt64& value)
{
    constexpr UInt64 maxU64 = std::numeric_limits<UInt64>::max();
    TIntegerText t;
    // The limit of 0 for negative decimal numbers lets -0 through and rejects -1.
    if (!ScanInteger(s, maxU64, maxU64, 0, t))
        return false;
    value = t.Magnitude;
    return true;
}

Integer StrToInt(const UnicodeString& s)
{
    Integer value;
    if (!TryStrToInt(s, value))
        RaiseInvalid(u"'%s' is not a valid integer value", s);
    return value;
}

Int64 StrToInt64(const UnicodeString& s)
{
    Int64 value;
    if (!TryStrToInt64(s, value))
        RaiseInvalid(u"'%s' is not a valid integer value", s);
    return value;
}

Integer StrToIntDef(const UnicodeString& s, Integer def)
{
    Integer value;
    // The default covers numbers out of range as well as malformed text.
    return TryStrToInt(s, value) ? value : def;
}

Int64 StrToInt64Def(const UnicodeString& s, Int64 def)
{
    Int64 value;
    return TryStrToInt64(s, value) ? value : def;
}

// ---------------------------------------------------------------- float digits

namespace {

// For 123.45 the record holds the digits 12345, Count 5 and Exponent 3. The digits are characters
// without a terminator, so readers must go by Count. A double needs at most 17 digits in its
// shortest form, which fits the array.
struct TFloatDigits {
    char Digits[20];
    int Count = 0;    // significant digits, no trailing zeros; 0 for zero
    int Exponent = 0; // the value is 0.Digits x 10^Exponent
    bool Negative = false;
};

// The shortest digits that read back as `value` (finite), rounded to at most
// `precision` significant digits and, when `decimals` >= 0, to that many
// places after the point. Halves round away from zero.
TFloatDigits FloatToDecimal(double value, int precision, int decimals)
{
    TFloatDigits d;
    d.Negative = std::signbit(value);
    char text[32];
    // Without a precision argument, to_chars gives the shortest text that reads back as the same
    // double, such as 1.2345e+02. The sign was taken beforehand, so the text starts with a digit.
    auto r = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
    const char* p = text;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.Digits[d.Count++] = *p;
    int exponent = 0;
    // p stands on the e. from_chars does not accept a leading plus, so it is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    // The text has one digit before the point, while the record has none, hence one more:
    // 1.2345e+02 becomes 0.12345 x 10^3.
    d.Exponent = exponent + 1;
    // Zero arrives as the single digit 0, so this loop brings it to Count 0, the form the other
    // functions test for.
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0')
        --d.Count;

    // keep is the number of digits that survive the tighter of the two limits. 123.456 with 2
    // decimals has Exponent 3 and keeps 5 digits. keep can be zero or negative for small values:
    // 0.0004 with 2 decimals gives -1.
    int keep = precision;
    if (decimals >= 0 && d.Exponent + decimals < keep)
        keep = d.Exponent + decimals;
    if (keep < d.Count) {
        // Rounding looks at the shortest decimal digits, not at the binary value, so 1.005 with 2
        // decimals becomes 1.01. With keep 0 the first digit decides: 0.005 becomes 0.01. With a
        // negative keep the value is under a tenth of the last place and drops to zero.
        bool up = keep >= 0 && d.Digits[keep] >= '5';
        d.Count = keep < 0 ? 0 : keep;
        if (up) {
            // The carry runs left over nines, which turn into trailing zeros and are dropped by
            // the new Count.
            int i = d.Count - 1;
            while (i >= 0 && d.Digits[i] == '9')
                --i;
            // The carry ran out of digits, so the number gains a place: 9.996 with 2 decimals
            // turns from 999 into the digit 1 with Exponent 2, which is 10.
            if (i < 0) {
                d.Digits[0] = '1';
                d.Count = 1;
                ++d.Exponent;
            } else {
                ++d.Digits[i];
                d.Count = i + 1;
            }
        }
        // Cutting without a carry can expose zeros, as when 1.2001 is cut to 1200, and Count must
        // not include them.
        while (d.Count > 0 && d.Digits[d.Count - 1] == '0')
            --d.Count;
    }
    // A value rounded away loses its sign, so -0.001 with 2 decimals shows as 0.00 and not as
    // -0.00.
    if (d.Count == 0) {
        d.Exponent = 0;
        d.Negative = false;
    }
    return d;
}

// A minus is written regardless of plusSign. Exponent 6 with plusSign and minDigits 2 gives +06,
// and without them 6.
void AppendExponentPart(UnicodeString& out, int exponent, bool plusSign, int minDigits)
{
    if (exponent < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    UnicodeString digits = UIntToStr(static_cast<UInt64>(exponent < 0 ? -exponent : exponent));
    if (static_cast<int>(digits.size()) < minDigits)
        out.append(minDigits - digits.size(), u'0');
    out += digits;
}

void AppendIntegerDigits(UnicodeString& out, const char* digits, int count, char16_t thousandSeparator)
{
    for (int i = 0; i < count; ++i) {
        out += static_cast<char16_t>(digits[i]);
        // A separator follows a digit when the number of digits still to come is a non-zero
        // multiple of three, which gives 1,234,567. A separator of 0 turns grouping off.
        int fromRight = count - 1 - i;
        if (thousandSeparator != 0 && fromRight > 0 && fromRight % 3 == 0)
            out += thousandSeparator;
    }
}

// The digits of the integer part: the significant ones, then zeros.
std::string IntegerPart(const TFloatDigits& d)
{
    // Empty for values below 1. The callers decide whether a 0 is shown in that place.
    if (d.Exponent <= 0)
        return {};
    // The digits 12 with Exponent 4 give 12 followed by two zeros, 1200. When Count exceeds
    // Exponent, the rest belongs to the fraction and is left out.
    std::string s(d.Digits, d.Digits + std::min(d.Count, d.Exponent));
    s.append(static_cast<size_t>(d.Exponent - static_cast<int>(s.size())), '0');
    return s;
}

void AppendGeneral(UnicodeString& out, const TFloatDigits& d, int precision, int expDigits, char16_t decimal)
{
    if (d.Negative)
        out += u'-';
    if (d.Count == 0) {
        out += u'0';
        return;
    }
    // Switches to scientific notation when the integer part has more digits than the precision, or
    // when the value is below 0.0001. At precision 15, 1E14 is written out in full and 1E15 is
    // not. 0.0001 has Exponent -3 and stays fixed, while 0.00001 becomes 1E-5.
    if (d.Exponent > precision || d.Exponent < -3) {
        out += static_cast<char16_t>(d.Digits[0]);
        if (d.Count > 1) {
            out += decimal;
            for (int i = 1; i < d.Count; ++i)
                out += static_cast<char16_t>(d.Digits[i]);
        }
        out += u'E';
        AppendExponentPart(out, d.Exponent - 1, false, expDigits);
        return;
    }
    if (d.Exponent <= 0) {
        out += u'0';
        out += decimal;
        // Exponent 0 or below counts the zeros between the point and the first digit: 0.05 has
        // Exponent -1 and gets one.
        out.append(static_cast<size_t>(-d.Exponent), u'0');
        for (int i = 0; i < d.Count; ++i)
            out += static_cast<char16_t>(d.Digits[i]);
        return;
    }
    std::string whole = IntegerPart(d);
    AppendIntegerDigits(out, whole.data(), static_cast<int>(whole.size()), 0);
    // The point is written just when a digit follows it, so 120 stays without one.
    if (d.Count > d.Exponent) {
        out += decimal;
        for (int i = d.Exponent; i < d.Count; ++i)
            out += static_cast<char16_t>(d.Digits[i]);
    }
}

void AppendExponentForm(UnicodeString& out, const TFloatDigits& d, int precision, int expDigits, char16_t decimal)
{
    if (d.Negative)
        out += u'-';
    // Shows exactly precision digits, filled up with zeros: 1234.5 with precision 6 and expDigits
    // 3 gives 1.23450E+003. Zero has no digits and is shown with exponent 0.
    out += d.Count > 0 ? static_cast<char16_t>(d.Digits[0]) : u'0';
    if (precision > 1)
        out += decimal;
    for (int i = 1; i < precision; ++i)
        out += i < d.Count ? static_cast<char16_t>(d.Digits[i]) : u'0';
    out += u'E';
    AppendExponentPart(out, d.Count > 0 ? d.Exponent - 1 : 0, true, expDigits);
}

// Fixed notation of the magnitude with exactly `digits` decimals.
void AppendFixedMagnitude(UnicodeString& out, const TFloatDigits& d, int digits, char16_t decimal, char16_t thousands)
{
    // The sign is left to the caller, because the currency forms may put it elsewhere than in
    // front.
    std::string whole = IntegerPart(d);
    if (whole.empty())
        out += u'0';
    else
        AppendIntegerDigits(out, whole.data(), static_cast<int>(whole.size()), thousands);
    if (digits <= 0)
        return;
    out += decimal;
    for (int i = 0; i < digits; ++i) {
        // For 0.05 Exponent is -1, so the first place has index -1 and shows 0, and the second has
        // index 0 and shows 5. Indexes past Count show 0 too.
        int index = d.Exponent + i; // digit index of the i-th decimal place
        out += index >= 0 && index < d.Count ? static_cast<char16_t>(d.Digits[index]) : u'0';
    }
}

void AppendCurrency(UnicodeString& out, const UnicodeString& number, bool negative, const TFormatSettings& settings)
{
    // '$' stands for the currency string, '1' for the number.
    static const char16_t* const positive[] = {u"$1", u"1$", u"$ 1", u"1 $"};
    // The position in the table is the value of NegCurrFormat, so the order must not change. Form
    // 8 writes the number with a minus in front, then a space and the currency string.
    static const char16_t* const negativeForms[] = {u"($1)", u"-$1", u"$-1", u"$1-", u"(1$)", u"-1$",
                                                    u"1-$",  u"1$-", u"-1 $", u"-$ 1", u"1 $-", u"$ 1-",
                                                    u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};
    // The remainder wraps settings that are too large: NegCurrFormat 17 picks form 1.
    const char16_t* form = negative ? negativeForms[settings.NegCurrFormat % 16] : positive[settings.CurrencyFormat % 4];
    for (; *form; ++form) {
        // The loop walks the form and not the inserted text, so a 1 or $ inside the number or the
        // currency string is not replaced again.
        if (*form == u'$')
            out += settings.CurrencyString;
        else if (*form == u'1')
            out += number;
        else
            out += *form;
    }
}

bool AppendSpecial(UnicodeString& out, double value)
{
    // Must run before FloatToDecimal, which expects a finite value with an exponent in its text.
    // The words do not depend on the settings.
    if (std::isnan(value))
        out += u"NAN";
    else if (std::isinf(value))
        out += value < 0 ? u"-INF" : u"INF";
    else
        return false;
    return true;
}

} // namespace

UnicodeString FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits,
                          const TFormatSettings& settings)
{
    UnicodeString out;
    if (AppendSpecial(out, value))
        return out;
    // At 17 or 18 digits the precision no longer rounds, since the shortest form of a double has
    // at most 17.
    precision = std::clamp(precision, 1, 18);
    const char16_t decimal = settings.DecimalSeparator;
    switch (format) {
    case TFloatFormat::ffGeneral:
        // In the general and exponent formats, digits is the least number of exponent digits. In
        // the formats below it is the number of decimals. The -1 tells FloatToDecimal to round by
        // precision alone.
        AppendGeneral(out, FloatToDecimal(value, precision, -1), precision, std::clamp(digits, 0, 4), decimal);
        break;
    case TFloatFormat::ffExponent:
        AppendExponentForm(out, FloatToDecimal(value, precision, -1), precision, std::clamp(digits, 0, 4), decimal);
        break;
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        TFloatDigits d = FloatToDecimal(value, precision, digits);
        // Tested after rounding, which can add a place: 999.9 with precision 3 and no decimals
        // becomes 1 with Exponent 4 and is written as 1E3. AppendGeneral writes the sign itself,
        // so none may be written before this point. The currency string is left out in this case.
        if (d.Exponent > precision) { // too large for fixed notation
            AppendGeneral(out, d, precision, 0, decimal);
            break;
        }
        char16_t thousands = format == TFloatFormat::ffFixed ? 0 : settings.ThousandSeparator;
        if (format != TFloatFormat::ffCurrency) {
            if (d.Negative)
                out += u'-';
            AppendFixedMagnitude(out, d, digits, decimal, thousands);
        } else {
            // Built apart from out, because the chosen form may put the sign, brackets or currency
            // string on either side of it.
            UnicodeString number;
            AppendFixedMagnitude(number, d, digits, decimal, thousands);
            AppendCurrency(out, number, d.Negative, settings);
        }
        break;
    }
    }
    return out;
}

UnicodeString FloatToStrF(Extended value, TFloatFormat format, Integer precision, Integer digits)
{
    return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

UnicodeString FloatToStr(Extended value, const TFormatSettings& settings)
{
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3. The price is that
    // the text does not always read back as the same double.
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

UnicodeString FloatToStr(Extended value)
{
    return FloatToStr(value, DefaultFormatSettings());
}

// ---------------------------------------------------------------- picture formats

namespace {

// One section of a picture format, split into what its placeholders ask for.
struct TPicture {
    // A view into the caller's format string, which must outlive the picture.
    std::u16string_view Text;
    int IntegerPlaces = 0;   // '0' and '#' before the decimal point
    int MinIntegerDigits = 0; // from the first '0' before the point
    int FractionPlaces = 0;  // placeholders after the point
    int MinFractionDigits = 0; // up to the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;
};

// Length of the quoted literal starting at i (quote included), clamped to the text.
size_t QuotedLength(std::u16string_view text, size_t i)
{
    // The literal ends at the same kind of quote that opened it, so the other kind may appear
    // inside. Without a closing quote it runs to the end of the text.
    size_t end = text.find(text[i], i + 1);
    return end == std::u16string_view::npos ? text.size() - i : end - i + 1;
}

bool IsExponentAt(std::u16string_view text, size_t i)
{
    // An E without a sign after it is ordinary text, so a word in a picture does not make it
    // scientific.
    return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// For #,##0.0# this finds 4 integer places with at least 1 digit, 2 fraction places with at least
// 1 digit, and Thousands set.
TPicture ParsePicture(std::u16string_view text)
{
    TPicture p;
    p.Text = text;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\'' || c == u'"') {
            // One less than the length, because the loop adds the last step itself.
            i += QuotedLength(text, i) - 1;
        } else if (IsExponentAt(text, i)) {
            p.Scientific = true;
            // The zeros after the E give the width of the exponent and must not count as places.
            // ApplyPicture reads them when it gets there.
            break;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.FractionPlaces;
                // Overwritten by later zeros, so a # standing before the last 0 counts as required
                // too: 0.0#0 asks for three decimals.
                if (c == u'0')
                    p.MinFractionDigits = p.FractionPlaces;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = p.IntegerPlaces;
                ++p.IntegerPlaces;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.Thousands = true;
        }
    }
    // Places from the first 0 onward are required: #0# has three places and needs at least two
    // digits.
    if (firstZero >= 0)
        p.MinIntegerDigits = p.IntegerPlaces - firstZero;
    return p;
}

// Gives at least one section, which may be empty. A semicolon inside quotes does not split. The
// views point into format.
std::vector<std::u16string_view> SplitSections(std::u16string_view format)
{
    std::vector<std::u16string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'' || format[i] == u'"')
            i += QuotedLength(format, i) - 1;
        else if (format[i] == u';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// Writes the magnitude of `d` through the picture. `exponent` is the shown
// exponent of scientific pictures.
void ApplyPicture(UnicodeString& out, const TPicture& p, const TFloatDigits& d, int exponent,
                  const TFormatSettings& settings)
{
    // Integer and fraction digits as the picture shows them.
    std::string whole, fraction;
    // The digits are cut at the number of integer places. 1234 in the picture 00.0E+0 was rounded
    // to 123 beforehand, so whole is 12, fraction is 3, and with exponent 2 the result is 12.3E+2.
    if (p.Scientific) {
        whole.assign(d.Digits, d.Digits + std::min(d.Count, p.IntegerPlaces));
        // Zeros go on the right here, since the exponent was computed for a full set of integer
        // places: 5 in 00E+0 becomes 50E-1.
        if (d.Count > 0)
            whole.append(static_cast<size_t>(p.IntegerPlaces - static_cast<int>(whole.size())), '0');
        if (d.Count > p.IntegerPlaces)
            fraction.assign(d.Digits + p.IntegerPlaces, d.Digits + d.Count);
    } else {
        whole = IntegerPart(d);
        // Starts at the first digit after the point. For 0.05 the Exponent of -1 first puts one
        // zero into fraction, giving 05.
        for (int i = std::max(d.Exponent, 0); i < d.Count; ++i) {
            if (fraction.empty() && d.Exponent < 0)
                fraction.assign(static_cast<size_t>(-d.Exponent), '0');
            fraction += d.Digits[i];
        }
    }
    if (static_cast<int>(whole.size()) < p.MinIntegerDigits)
        whole.insert(0, static_cast<size_t>(p.MinIntegerDigits - static_cast<int>(whole.size())), '0');
    if (static_cast<int>(fraction.size()) < p.MinFractionDigits)
        fraction.append(static_cast<size_t>(p.MinFractionDigits - static_cast<int>(fraction.size())), '0');

    const int length = static_cast<int>(whole.size());
    const char16_t thousands = p.Thousands && !p.Scientific ? settings.ThousandSeparator : 0;
    // Counts places from the end of the whole number, so separators fall correctly even when the
    // digits go out in several pieces with literals between them.
    auto emitWhole = [&](int from, int to) { // digits [from, to) of `whole`
        for (int i = from; i < to; ++i) {
            out += static_cast<char16_t>(whole[i]);
            int fromRight = length - 1 - i;
            if (thousands != 0 && fromRight > 0 && fromRight % 3 == 0)
                out += thousands;
        }
    };
    std::u16string_view text = p.Text;
    int integerPlace = 0, fractionPlace = 0;
    bool afterPoint = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\'' || c == u'"') {
            size_t n = QuotedLength(text, i);
            // A closed literal loses both quotes, an unclosed one just the first. The n > 1 test
            // matters for a lone quote at the end of the text, which would otherwise count as its
            // own closing quote.
            bool closed = n > 1 && text[i + n - 1] == c;
            out.append(text.substr(i + 1, closed ? n - 2 : n - 1));
            i += n - 1;
        } else if (p.Scientific && IsExponentAt(text, i)) {
            if (!afterPoint && p.IntegerPlaces == 0)
                emitWhole(0, length);
            size_t j = i + 2;
            int minDigits = 0;
            while (j < text.size() && text[j] == u'0') {
                ++minDigits;
                ++j;
            }
            out += c;
            // At least one exponent digit is written. A minus in the picture suppresses just the
            // plus sign, so negative exponents keep theirs.
            AppendExponentPart(out, exponent, text[i + 1] == u'+', std::max(minDigits, 1));
            i = j - 1;
        } else if ((c == u'0' || c == u'#') && !afterPoint) {
            // The leftmost placeholder takes every digit beyond the picture's places.
            int fromRight = p.IntegerPlaces - 1 - integerPlace++;
            // 1234567 in #,##0 has four places. The first one writes 1,234, and the other three
            // write 5, 6 and 7. If the number is shorter than the picture, the upper bound falls
            // to zero or below and nothing is written yet.
            if (integerPlace == 1)
                emitWhole(0, length - fromRight);
            else if (fromRight < length)
                emitWhole(length - 1 - fromRight, length - fromRight);
        } else if (c == u'0' || c == u'#') {
            // A # past the last digit writes nothing, so 0.5 in 0.0# gives 0.5 without a trailing
            // zero.
            if (fractionPlace < static_cast<int>(fraction.size()))
                out += static_cast<char16_t>(fraction[fractionPlace]);
            ++fractionPlace;
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            // A picture such as .00 has no place for the integer digits, so they go out before the
            // point: 12.5 gives 12.50, and 0.5 gives .50.
            if (p.IntegerPlaces == 0)
                emitWhole(0, length);
            // No fraction, no separator: 12 in 0.## gives 12.
            if (!fraction.empty())
                out += settings.DecimalSeparator;
        } else if (c != u',') {
            // Commas were already counted by ParsePicture and are dropped. Other characters,
            // including a second point, are copied.
            out += c;
        }
    }
}

} // namespace

UnicodeString FormatFloat(const UnicodeString& format, Extended value, const TFormatSettings& settings)
{
    UnicodeString out;
    if (AppendSpecial(out, value))
        return out;
    if (format.empty())
        return FloatToStr(value, settings);
    std::vector<std::u16string_view> sections = SplitSections(format);
    const bool negative = value < 0;
    // Sections stand for positive, negative and zero values. A missing or empty negative section
    // falls back to the first one.
    size_t section = negative && sections.size() > 1 && !sections[1].empty() ? 1 : 0;

    auto render = [&](size_t index, double v, bool minus) -> bool {
        TPicture p = ParsePicture(sections[index]);
        TFloatDigits d;
        int exponent = 0;
        if (p.Scientific) {
            // The picture's places set the number of significant digits. For 1234.5 in 0.00E+00
            // that is three, the exponent is 4 - 1 = 3, and the result is 1.23E+03.
            d = FloatToDecimal(v, std::clamp(p.IntegerPlaces + p.FractionPlaces, 1, 15), -1);
            exponent = d.Count > 0 ? d.Exponent - p.IntegerPlaces : 0;
        } else {
            d = FloatToDecimal(v, 15, p.FractionPlaces);
            if (d.Exponent > 18) { // beyond fixed notation
                // Uses the original value instead of v, so that FloatToStr supplies the sign.
                out = FloatToStr(value, settings);
                return true;
            }
        }
        // Zero is judged after rounding: 0.001 in 0.00;-0.00;nil shows nil. Nothing has been
        // written to out at this point, so the caller can start again with the zero section. The
        // index test keeps that second pass from being refused as well.
        if (d.Count == 0 && sections.size() > 2 && !sections[2].empty() && index != 2)
            return false;
        if (minus && d.Count > 0)
            out += u'-';
        ApplyPicture(out, p, d, exponent, settings);
        return true;
    };
    // The picture gets the magnitude. The minus is requested for the first section alone, since a
    // negative section brings its own marks: -5 in 0.00;(0.00) gives (5.00).
    if (!render(section, std::fabs(value), negative && section == 0))
        render(2, 0.0, false);
    return out;
}

UnicodeString FormatFloat(const UnicodeString& format, Extended value)
{
    return FormatFloat(format, value, DefaultFormatSettings());
}

// ---------------------------------------------------------------- text to float

bool TryStrToFloat(const UnicodeString& s, Extended& value, const TFormatSettings& settings)
{
    size_t i = 0, n = s.size();
    while (i < n && s[i] == u' ')
        ++i;
    while (n > i && s[n - 1] == u' ')
        --n;
    // Rewritten as ASCII with '.' for a locale-free conversion.
    std::string text;
    text.reserve(n - i + 1);
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        text += static_cast<char>(s[i++]);
    // Follows the exponent rule of TFloatDigits: 123.4 gives 3, 0.5 gives 0 and 0.05 gives -1. It
    // is needed when the conversion below runs out of range.
    int mantissaDigits = 0, magnitude = 0; // magnitude: place of the first non-zero digit
    bool seenNonZero = false, afterPoint = false;
    for (; i < n; ++i) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            if (c != u'0')
                seenNonZero = true;
            if (!afterPoint && seenNonZero)
                ++magnitude;
            else if (afterPoint && !seenNonZero)
                --magnitude;
            text += static_cast<char>(c);
        } else if (c == settings.DecimalSeparator && !afterPoint) {
            afterPoint = true;
            text += '.';
        } else {
            break;
        }
    }
    // Rejects empty text, a lone sign and a lone separator, while 5. and .5 have a digit and pass.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        text += 'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            text += static_cast<char>(s[i++]);
        size_t start = i;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i)
            text += static_cast<char>(s[i]);
        // An exponent mark needs at least one digit, so 1e and 1e+ are malformed.
        if (i == start)
            return false;
    }
    if (i != n)
        return false;
    // from_chars takes a leading minus but not a plus, so the plus is skipped.
    const char* first = text.data() + (text[0] == '+');
    double result;
    auto r = std::from_chars(first, text.data() + text.size(), result, std::chars_format::general);
    // from_chars reports this error both for too large and too small numbers and leaves result
    // unset, so the size is worked out from the text.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small gives zero, too large is an error.
        size_t e = text.find('e');
        long exponent = 0;
        if (e != std::string::npos) {
            const char* p = text.data() + e + 1 + (text[e + 1] == '+');
            if (std::from_chars(p, text.data() + text.size(), exponent).ec != std::errc())
                exponent = text[e + 1] == '-' ? -100000 : 100000;
        }
        // 1e400 gives 1 + 400 and is refused. 1e-400 gives 1 - 400 and becomes zero, with the sign
        // of the text kept.
        if (magnitude + exponent > 0)
            return false;
        result = text[0] == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return false;
    }
    value = result;
    return true;
}

bool TryStrToFloat(const UnicodeString& s, Extended& value)
{
    return TryStrToFloat(s, value, DefaultFormatSettings());
}

bool TryStrToFloat(const UnicodeString& s, Single& value, const TFormatSettings& settings)
{
    double d;
    // Being a double, d selects the Extended overload. Text such as 1E39 fits a double but turns
    // infinite as a float and is refused, while a value too small for a float is accepted as zero.
    if (!TryStrToFloat(s, d, settings) || std::isinf(static_cast<float>(d)))
        return false;
    value = static_cast<float>(d);
    return true;
}

Extended StrToFloat(const UnicodeString& s, const TFormatSettings& settings)
{
    double value;
    if (!TryStrToFloat(s, value, settings))
        RaiseInvalid(u"'%s' is not a valid floating point value", s);
    return value;
}

Extended StrToFloat(const UnicodeString& s)
{
    return StrToFloat(s, DefaultFormatSettings());
}

Extended StrToFloatDef(const UnicodeString& s, Extended def, const TFormatSettings& settings)
{
    double value;
    // The default also replaces numbers too large for a double, but not those too small, which
    // read as zero.
    return TryStrToFloat(s, value, settings) ? value : def;
}

// ---------------------------------------------------------------- Booleans

UnicodeString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? u"True" : u"False";
    // Both numeric forms read back through TryStrToBool, which takes non-zero numbers as true.
    return value ? u"-1" : u"0";
}

bool TryStrToBool(const UnicodeString& s, bool& value)
{
    if (SameText(s, u"True") || SameText(s, u"False")) {
        value = SameText(s, u"True");
        return true;
    }
    double number;
    // Text other than the two words is read as a number with the shared default settings, so 0.0
    // is false and 2 is true where the point is the decimal separator.
    if (!TryStrToFloat(s, number, DefaultFormatSettings()))
        return false;
    value = number != 0;
    return true;
}

bool StrToBool(const UnicodeString& s)
{
    bool value;
    if (!TryStrToBool(s, value))
        RaiseInvalid(u"'%s' is not a valid boolean value", s);
    return value;
}
