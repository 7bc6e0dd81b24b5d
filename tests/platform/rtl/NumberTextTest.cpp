/*
 * Checks conversions between numbers and text in both directions: integers, hex, floating point,
 * currency, number pictures and booleans. Most tests are tables of input and expected text, run
 * with explicit settings so that separators are fixed. The Try functions must leave their output
 * alone on failure, which the tests show by filling it with a recognizable value first. Functions
 * without Try raise EConvertError with the rejected text in the message, and the Def functions
 * return the given default.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "tests/platform/rtl/CommaSettings.h"

TEST(NumberTextTest, IntegerText)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-42), u"-42");
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
    EXPECT_EQ(UIntToStr(std::numeric_limits<UInt64>::max()), u"18446744073709551615");
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::max()), u"9223372036854775807");
    EXPECT_EQ(UIntToStr(0), u"0");
    // Either side of every power of ten, where a digit count changes, both signs.
    for (UInt64 power = 1; power <= 1000000000000000000u; power *= 10)
        for (const UInt64 magnitude : {power - 1, power, power + 1, power * 10 - 1}) {
            // The standard library's own conversion serves as the reference.
            const std::string digits = std::to_string(magnitude);
            EXPECT_EQ(UIntToStr(magnitude), UnicodeString(digits.begin(), digits.end()));
            // The last magnitude, 9999999999999999999, does not fit Int64 and wraps to
            // -8446744073709551617. Its negation still fits, so both signs can be tested for every
            // value in the loop.
            const auto value = static_cast<Int64>(magnitude);
            const std::string text = std::to_string(value), negative = std::to_string(-value);
            EXPECT_EQ(IntToStr(value), UnicodeString(text.begin(), text.end()));
            EXPECT_EQ(IntToStr(-value), UnicodeString(negative.begin(), negative.end()));
        }
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(0, 0), u"0");
    // The digit count is a minimum, so longer values are not cut.
    EXPECT_EQ(IntToHex(0xABCDEFu, 2), u"ABCDEF");
    // Negative values show the full width of their type: 8 digits for a 32-bit integer and 16 for
    // Int64.
    EXPECT_EQ(IntToHex(-1, 1), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-1), 1), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(Byte(0xAB), 2), u"AB");
}

TEST(NumberTextTest, StrToIntAcceptsDecimalAndHex)
{
    // Hex text is introduced by $, 0x or a plain x and may fill all 32 bits, so $FFFFFFFF reads as
    // -1 and $80000000 as the smallest Integer. Decimal text must stay within the signed range.
    const struct {
        const char16_t* Text;
        Integer Value;
    } cases[] = {
        {u"0", 0},          {u"123", 123},         {u"-123", -123},          {u"+5", 5},
        {u"  42", 42},      {u"$FF", 255},         {u"0xFF", 255},           {u"0XfF", 255},
        {u"xFF", 255},      {u"-$10", -16},        {u"2147483647", 2147483647}, {u"-2147483648", -2147483647 - 1},
        {u"$FFFFFFFF", -1}, {u"$80000000", -2147483647 - 1}, {u"007", 7},
    };
    for (const auto& c : cases) {
        Integer value = 12345;
        EXPECT_TRUE(TryStrToInt(c.Text, value)) << StringToUtf8(c.Text);
        EXPECT_EQ(value, c.Value) << StringToUtf8(c.Text);
    }
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    UInt64 u = 0;
    EXPECT_TRUE(TryStrToUInt64(u"18446744073709551615", u));
    EXPECT_EQ(u, std::numeric_limits<UInt64>::max());
}

TEST(NumberTextTest, StrToIntRejectsMalformedAndOverflow)
{
    // Leading spaces are accepted in the test above, but a trailing space or a tab is not. A sign
    // must come before the hex prefix, and $100000000 needs 33 bits.
    const char16_t* bad[] = {u"",   u" ",  u"42 ", u"12a", u"2147483648", u"-2147483649", u"$",   u"0x",
                             u"$100000000", u"1.5", u"--1", u"+-1", u"\t1", u"1e3", u"- 1", u"$-1"};
    for (const char16_t* s : bad) {
        Integer value = 77;
        EXPECT_FALSE(TryStrToInt(s, value)) << StringToUtf8(s);
        EXPECT_EQ(value, 77);
    }
    Int64 i64;
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", i64));
    EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", i64));
    UInt64 u64;
    EXPECT_FALSE(TryStrToUInt64(u"-1", u64));
    EXPECT_FALSE(TryStrToUInt64(u"18446744073709551616", u64));
    EXPECT_EQ(StrToIntDef(u"x", 7), 7);
    EXPECT_EQ(StrToInt64Def(u"", -3), -3);
    try {
        StrToInt(u"abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'abc' is not a valid integer value");
    }
}

TEST(NumberTextTest, FloatToStrGeneralFifteenDigits)
{
    // Values are rounded to 15 significant digits, which hides binary noise: 0.1 + 0.2 shows as
    // 0.3. The exponent form starts when the integer part needs more than 15 digits, or below
    // 0.0001, so 0.00012 stays plain and 0.000012 becomes 1.2E-5. Rounding comes first, so
    // 999999999999999.9 turns into 1E15. Negative zero loses its sign.
    const struct {
        double Value;
        const char16_t* Text;
    } cases[] = {
        {0.1, u"0.1"},
        {1e-6, u"1E-6"},
        {1e20, u"1E20"},
        {123456789012345678.0, u"1.23456789012346E17"},
        {1.5, u"1.5"},
        {-1.5, u"-1.5"},
        {-0.0, u"0"},
        {0.0, u"0"},
        {100, u"100"},
        {1e15, u"1E15"},
        {123456789012345.0, u"123456789012345"},
        {0.0001, u"0.0001"},
        {0.00012, u"0.00012"},
        {0.00001, u"1E-5"},
        {0.000012, u"1.2E-5"},
        {0.3, u"0.3"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {-2.0 / 3, u"-0.666666666666667"},
        {999999999999999.9, u"1E15"},
        {0.9999999999999999, u"1"},
        {123.456, u"123.456"},
        {1e100, u"1E100"},
        {-1.5e-300, u"-1.5E-300"},
        {DBL_MAX, u"1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
        {std::numeric_limits<double>::infinity(), u"INF"},
        {-std::numeric_limits<double>::infinity(), u"-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.Value, InvariantFormatSettings()), c.Text) << c.Value;
    EXPECT_EQ(FloatToStr(1.5, CommaSettings()), u"1,5");
    // The general form uses the decimal separator but does not group thousands.
    EXPECT_EQ(FloatToStr(1234567.5, CommaSettings()), u"1234567,5");
}

TEST(NumberTextTest, SeventeenDigitsReadBackExactly)
{
    // Seventeen significant digits are enough to identify any double. The list includes both ends
    // of the range, down to 5e-324, the smallest subnormal.
    const double values[] = {0.1, 1.0 / 3, 2.0 / 3, 1e-300, 123456789.123456789, DBL_MAX, DBL_MIN, 5e-324, -7.25e21};
    for (double v : values) {
        UnicodeString text = FloatToStrF(v, TFloatFormat::ffGeneral, 17, 0, InvariantFormatSettings());
        EXPECT_EQ(StrToFloat(text, InvariantFormatSettings()), v) << StringToUtf8(text);
    }
}

TEST(NumberTextTest, FloatToStrFFormats)
{
    using F = TFloatFormat;
    // Precision limits the significant digits, while Digits sets the decimals, or the minimum
    // exponent digits in the exponent and general forms. With precision 3 and five decimals,
    // 1.23456789 is first cut to 1.23 and then filled to 1.23000. A fixed number too large for its
    // precision falls back to the exponent form. A negative value that rounds to zero loses its
    // sign or parentheses.
    const struct {
        double Value;
        TFloatFormat Format;
        int Precision, Digits;
        const char16_t* Text;
    } cases[] = {
        {1234.5678, F::ffFixed, 15, 2, u"1234.57"},
        {0.125, F::ffFixed, 15, 2, u"0.13"}, // halves away from zero
        {2.5, F::ffFixed, 15, 0, u"3"},
        {0.5, F::ffFixed, 15, 0, u"1"},
        {-0.001, F::ffFixed, 15, 2, u"0.00"},
        {999.999, F::ffFixed, 15, 2, u"1000.00"},
        {1.23456789, F::ffFixed, 3, 5, u"1.23000"},
        {1e20, F::ffFixed, 15, 2, u"1E20"},
        {1234567.891, F::ffNumber, 15, 2, u"1,234,567.89"},
        {-999.999, F::ffNumber, 15, 2, u"-1,000.00"},
        {123.0, F::ffNumber, 15, 0, u"123"},
        {1234.5, F::ffCurrency, 15, 2, u"$1,234.50"},
        {-1234.5, F::ffCurrency, 15, 2, u"($1,234.50)"},
        {-0.001, F::ffCurrency, 15, 2, u"$0.00"},
        {1000, F::ffExponent, 15, 3, u"1.00000000000000E+003"},
        {0.00012345, F::ffExponent, 4, 2, u"1.235E-04"},
        {-5, F::ffExponent, 2, 0, u"-5.0E+0"},
        {0, F::ffExponent, 3, 0, u"0.00E+0"},
        {123456.0, F::ffGeneral, 3, 0, u"1.23E5"},
        {1e20, F::ffGeneral, 15, 3, u"1E020"},
        {0.5, F::ffGeneral, 15, 3, u"0.5"},
    };
    const TFormatSettings enUS;
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, enUS), c.Text)
            << c.Value << " " << int(c.Format);
}

TEST(NumberTextTest, CurrencyFormsFollowTheSettings)
{
    TFormatSettings s;
    s.CurrencyString = u"EUR";
    s.CurrencyFormat = 3;
    // Negative amounts have their own layout number: 8 puts the currency after the number and 1
    // puts it between the sign and the digits.
    s.NegCurrFormat = 8;
    EXPECT_EQ(FloatToStrF(5, TFloatFormat::ffCurrency, 15, 2, s), u"5.00 EUR");
    EXPECT_EQ(FloatToStrF(-5, TFloatFormat::ffCurrency, 15, 2, s), u"-5.00 EUR");
    s.NegCurrFormat = 1;
    EXPECT_EQ(FloatToStrF(-5, TFloatFormat::ffCurrency, 15, 0, s), u"-EUR5");
}

TEST(NumberTextTest, FormatFloatPictures)
{
    // A 0 forces a digit and a # shows one only if needed, so 0 with "#" is empty. The double
    // nearest 2.675 lies slightly below it, yet the result is 2.68, so rounding has to work on the
    // decimal digits. Extra integer digits are not lost, and text between placeholders stays in
    // place: 1234 in "00-00" gives 12-34. With an exponent, the integer placeholders set how far
    // the point moves, so 1 in "00.0e+0" becomes 10.0e-1.
    const struct {
        const char16_t* Format;
        double Value;
        const char16_t* Text;
    } cases[] = {
        {u"0.00", 1234.5, u"1234.50"},
        {u"0.00", 2.675, u"2.68"},
        {u"0.00", -0.001, u"0.00"},
        {u"0.00", 1e-10, u"0.00"},
        {u"0.0", 0.05, u"0.1"},
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.##", 1234.5, u"1,234.5"},
        {u"#,##0", 999999.5, u"1,000,000"},
        {u"#,##0", -12, u"-12"},
        {u"#.##", 0.5, u".5"},
        {u"#.##", 3, u"3"},
        {u"#", 0, u""},
        {u"00.00", 1.5, u"01.50"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"00-00", 1234, u"12-34"},
        {u"0", 123456, u"123456"},
        {u"0.###E+00", 12345, u"1.235E+04"},
        {u"0.###E+00", 0.00012, u"1.2E-04"},
        {u"0.0E-0", 1500, u"1.5E3"},
        {u"00.0e+0", 1, u"10.0e-1"},
        {u"0.00E+00", 0, u"0.00E+00"},
        {u"0.0;(0.0)", -1.25, u"(1.3)"},
        {u"0.0;(0.0)", 1.25, u"1.3"},
        {u"0.0;-0.0;'zero'", 0, u"zero"},
        {u"0.0;-0.0;'zero'", 0.01, u"zero"},
        {u"0.0;;'zero'", -1, u"-1.0"},
        {u"'$'#,##0.00", 1234, u"$1,234.00"},
        {u"\"pre\" 0 \"post\"", 5, u"pre 5 post"},
        {u"0 'it;s'", 5, u"5 it;s"},
        {u"0.0 %", 12.34, u"12.3 %"},
        {u"0", 1e20, u"1E20"},
        {u"", 1.5, u"1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.Format, c.Value, InvariantFormatSettings()), c.Text) << StringToUtf8(c.Format);
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.5, CommaSettings()), u"1.234.567,50");
}

TEST(NumberTextTest, StrToFloatAcceptsTheSettingsSyntaxOnly)
{
    // Spaces are allowed at both ends here, unlike for integers. A value too small for a double,
    // such as 1e-400, becomes 0.
    const struct {
        const char16_t* Text;
        double Value;
    } good[] = {
        {u"1.5", 1.5},     {u" 1.5 ", 1.5},  {u"-1.5", -1.5}, {u"+1.5", 1.5},  {u"1e3", 1000},
        {u"1E-3", 0.001},  {u"1.", 1},       {u".5", 0.5},    {u"0", 0},       {u"-0.25E+2", -25},
        {u"1e-400", 0},    {u"0.1", 0.1},    {u"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& c : good) {
        double v = -99;
        EXPECT_TRUE(TryStrToFloat(c.Text, v, InvariantFormatSettings())) << StringToUtf8(c.Text);
        EXPECT_EQ(v, c.Value) << StringToUtf8(c.Text);
    }
    // A value too large fails instead of becoming infinite. Thousands separators are refused, and
    // so are INF and NAN, although FloatToStr writes them.
    const char16_t* bad[] = {u"",    u" ",   u"INF", u"NAN", u"inf", u"0x10", u"$10", u"1,5", u"1e",
                             u"e5",  u".",   u"-",   u"1e400", u"1.5.5", u"1 5", u"1,000", u"+-1", u"1e+"};
    for (const char16_t* s : bad) {
        double v = -99;
        EXPECT_FALSE(TryStrToFloat(s, v, InvariantFormatSettings())) << StringToUtf8(s);
        EXPECT_EQ(v, -99);
    }
    double v;
    EXPECT_TRUE(TryStrToFloat(u"1,5", v, CommaSettings()));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat(u"1.5", v, CommaSettings()));
    Single f;
    // This value fits a double but exceeds the largest Single, about 3.4e38.
    EXPECT_FALSE(TryStrToFloat(u"3.5e38", f, InvariantFormatSettings()));
    EXPECT_TRUE(TryStrToFloat(u"0.5", f, InvariantFormatSettings()));
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(StrToFloatDef(u"x", 2.5, InvariantFormatSettings()), 2.5);
    try {
        StrToFloat(u"1.2.3", InvariantFormatSettings());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'1.2.3' is not a valid floating point value");
    }
}

TEST(NumberTextTest, Booleans)
{
    EXPECT_EQ(BoolToStr(true), u"-1");
    EXPECT_EQ(BoolToStr(false), u"0");
    EXPECT_EQ(BoolToStr(true, true), u"True");
    EXPECT_EQ(BoolToStr(false, true), u"False");
    // The words are matched without regard to case; otherwise the text is read as a number, and
    // anything but zero is true, so 2.5 counts as true.
    const struct {
        const char16_t* Text;
        bool Value;
    } cases[] = {{u"true", true}, {u"FALSE", false}, {u"True", true}, {u"1", true},
                 {u"0", false},   {u"-1", true},     {u"2.5", true},  {u"0.0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(StrToBool(c.Text), c.Value) << StringToUtf8(c.Text);
    bool b;
    EXPECT_FALSE(TryStrToBool(u"yes", b));
    EXPECT_FALSE(TryStrToBool(u"", b));
    EXPECT_THROW(StrToBool(u"maybe"), EConvertError);
}
