/*
 * Checks text formatting from a pattern and a list of typed arguments. Successful cases compare
 * the whole output, grouped by kind of argument, and FormatError collects the message when a
 * pattern and its arguments do not fit together. Arguments are not converted between kinds, so
 * several failures come from the type alone.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "tests/platform/rtl/CommaSettings.h"

namespace {

// Catches conversion errors only; the fallback text marks a call that was expected to raise but
// did not.
UnicodeString FormatError(std::u16string_view format, std::initializer_list<TVarRec> args)
{
    try {
        Format(format, args);
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return u"(no error)";
}

} // namespace

TEST(FormatTest, IntegersWidthAndPrecision)
{
    EXPECT_EQ(Format(u"%d|%5d|%-5d|", {42, 42, 42}), u"42|   42|42   |");
    // For integers the precision is a minimum number of digits, filled with zeros after the sign.
    // Width then pads the finished text with spaces, so -5 becomes -005 and, six wide, gets two
    // spaces in front.
    EXPECT_EQ(Format(u"%.3d %.3d %.1d", {5, -5, 1234}), u"005 -005 1234");
    EXPECT_EQ(Format(u"%6.3d|", {-5}), u"  -005|");
    EXPECT_EQ(Format(u"%d %d", {Int64(-9223372036854775807LL - 1), UInt64(18446744073709551615ULL)}),
              u"-9223372036854775808 18446744073709551615");
    // %u and %x show negative values in the width of their type.
    EXPECT_EQ(Format(u"%u %u", {-1, Int64(-1)}), u"4294967295 18446744073709551615");
    EXPECT_EQ(Format(u"%x %.4x %.8x %x", {255, 10, -1, Int64(-1)}), u"FF 000A FFFFFFFF FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format(u"%X", {Cardinal(0xABCDEF)}), u"ABCDEF");
}

TEST(FormatTest, StringsAndCharacters)
{
    UnicodeString name = u"abc";
    // For strings the precision is a maximum: .2 cuts abc to ab, and .10 adds nothing.
    EXPECT_EQ(Format(u"[%s] [%5s] [%-5s] [%.2s] [%.10s]", {name, name, name, name, name}),
              u"[abc] [  abc] [abc  ] [ab] [abc]");
    // A null character pointer formats as empty text.
    EXPECT_EQ(Format(u"%s%s%s", {u'x', std::u16string_view(u"yz"), static_cast<const char16_t*>(nullptr)}), u"xyz");
    EXPECT_EQ(Format(u"100%% of %s", {u"it"}), u"100% of it");
    EXPECT_EQ(Format(u"no specs", {}), u"no specs");
}

TEST(FormatTest, ArgumentIndexContinuesAfterIndexedSpec)
{
    EXPECT_EQ(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
    // An index also moves the position for what follows: index 1 takes b and the next spec takes
    // c, then index 0 takes a and the next takes b.
    EXPECT_EQ(Format(u"%1:s %s %0:s %s", {u"a", u"b", u"c"}), u"b c a b");
    EXPECT_EQ(Format(u"[%0:s=]|[/%0:s]", {u"URL"}), u"[URL=]|[/URL]");
    EXPECT_EQ(Format(u"%0:-4d|", {7}), u"7   |");
}

TEST(FormatTest, StarTakesWidthAndPrecisionFromArguments)
{
    // The star consumes its argument before the value does, so 5 is the width and 42 the number.
    EXPECT_EQ(Format(u"%*d|", {5, 42}), u"   42|");
    EXPECT_EQ(Format(u"%-*d|", {4, 7}), u"7   |");
    EXPECT_EQ(Format(u"%.*f", {1, 3.14159}), u"3.1");
    EXPECT_EQ(Format(u"%*.*f|", {8, 2, 3.14159}), u"    3.14|");
    EXPECT_EQ(Format(u"%.*s", {2, u"abc"}), u"ab");
}

TEST(FormatTest, Floats)
{
    // Halves round away from zero, and %f without a precision shows two decimals.
    EXPECT_EQ(Format(u"%f %.0f %.0f %.3f", {3.14159, 2.5, -2.5, 1.0}), u"3.14 3 -3 1.000");
    EXPECT_EQ(Format(u"%e", {1000.0}), u"1.00000000000000E+003");
    // In the exponent form the precision counts all significant digits, not decimals, so .3 gives
    // 1.23.
    EXPECT_EQ(Format(u"%.3e %e", {12345.678, -0.00123}), u"1.23E+004 -1.23000000000000E-003");
    EXPECT_EQ(Format(u"%g %g %g %.3g", {0.5, 1e20, 1.0 / 3, 1234.5}), u"0.5 1E020 0.333333333333333 1.23E003");
    // Grouping follows rounding: 999.96 becomes 1,000.0 and gains a separator.
    EXPECT_EQ(Format(u"%n %.0n %.1n", {1234567.891, -1234.5, 999.96}), u"1,234,567.89 -1,235 1,000.0");
    EXPECT_EQ(Format(u"%m %m %.0m", {1234.5, -1234.5, 2.0}), u"$1,234.50 ($1,234.50) $2");
    EXPECT_EQ(Format(u"%8.2f|%-8.2f|", {-1.5, 1.5}), u"   -1.50|1.50    |");
    EXPECT_EQ(Format(u"%.2f %n", {1.5, 12345.0}, CommaSettings()), u"1,50 12.345,00");
    EXPECT_EQ(Format(u"%2.2f%%", {99.5f}), u"99.50%");
}

TEST(FormatTest, Pointers)
{
    int x = 0;
    UnicodeString text = Format(u"%p", {static_cast<const void*>(&x)});
    EXPECT_EQ(text.size(), 16u);
    EXPECT_EQ(text, IntToHex(reinterpret_cast<UInt64>(&x), 16));
}

TEST(FormatTest, InvalidOrIncompatibleSpecsRaise)
{
    EXPECT_EQ(FormatError(u"%d", {1.5}), u"Format '%d' invalid or incompatible with argument");
    // Integers are refused by %f and %s, and floats by %x. Unknown letters, a pattern that ends
    // inside a spec and an excessive width fail with the same message.
    const struct {
        const char16_t* Format;
        std::initializer_list<TVarRec> Args;
    } invalid[] = {
        {u"%s", {5}},          {u"%s", {true}},      {u"%d", {u"5"}},       {u"%d", {u'5'}},
        {u"%f", {1}},          {u"%x", {1.0}},       {u"%p", {1}},          {u"abc%", {1}},
        {u"%q", {1}},          {u"%5", {1}},         {u"%*d", {u"w", 1}},   {u"%99999999d", {1}},
        {u"%.*f", {1.5, 1.5}}, {u"%-d", {true}},
    };
    for (const auto& c : invalid)
        EXPECT_EQ(FormatError(c.Format, c.Args), u"Format '" + UnicodeString(c.Format) + u"' invalid or incompatible with argument")
            << StringToUtf8(c.Format);
    // Running out of arguments has its own message, also when an index or a star asks for the
    // missing one.
    EXPECT_EQ(FormatError(u"%d %d", {1}), u"No argument for format '%d %d'");
    EXPECT_EQ(FormatError(u"%2:s", {u"a", u"b"}), u"No argument for format '%2:s'");
    EXPECT_EQ(FormatError(u"%*d", {}), u"No argument for format '%*d'");
}
