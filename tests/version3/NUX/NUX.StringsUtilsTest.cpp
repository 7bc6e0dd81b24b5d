/*
 * Checks the string helpers by passing them literal inputs and comparing with exact results, from
 * searching and editing through number parsing, splitting and code page conversion to encoding
 * detection, time formatting and word masks. The larger tests keep their cases in a table and loop
 * over it, printing the input of a failing row. The state the tests share is DefaultCodePage: the
 * conversion test changes it and the fixture's TearDown sets it back to 0. Case-insensitive
 * equality is measured against LocaleCompare over the whole ASCII range instead of against a list
 * of answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/Locale.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {
namespace {

class V3NUXStringsUtilsTest : public testing::Test {
protected:
    // Without the reset the page 1251 set by the conversion test would outlive it, and the rows
    // that expect bytes read as 1252 would fail.
    void TearDown() override { DefaultCodePage = 0; }
};

TEST_F(V3NUXStringsUtilsTest, Search)
{
    // Positions count from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(WideCharPos(u'c', u"abc"), 3);
    // The search starts at position 3, so the b at 2 is passed over and the one at 4 is found; the
    // result still counts from the start of the text.
    EXPECT_EQ(WidePos(u"B", u"abcb", true, 3), 4);
    EXPECT_EQ(WidePos(u"B", u"abcb", false), 0);
    // The cat that ends "concat" starts at 4 but follows a letter, so the whole word at 8 is the
    // match.
    EXPECT_EQ(WidePosWholeWord(u"cat", u"concat cat", false, true), 8);
    // A bracket bounds a word just as a space does.
    EXPECT_EQ(WidePosWholeWord(u"cat", u"concat (cat)", false, true), 9);
    EXPECT_EQ(WidePosWholeWord(u"cat", u"cats", false, true), 0);
    EXPECT_TRUE(WideStartsText(u"Hello", u"HEL"));
    EXPECT_FALSE(WideStartsText(u"He", u"HEL"));
    EXPECT_TRUE(WideIsOneOf(u"mp3", {u"OGG", u"MP3"}));
    // Runs of digits compare as numbers, 9 before 10; character by character the 1 would sort
    // before the 9.
    EXPECT_LT(WideCompareLogical(u"Track 9", u"track 10"), 0);

    Integer offset = -1;
    // Unlike the text searches, this one counts from 0: the search starts at offset 1 and finds
    // the pattern at 2.
    EXPECT_TRUE(AnsiPosInBuffer("ID3", "xxID3", 5, 1, offset));
    EXPECT_EQ(offset, 2);
    EXPECT_FALSE(AnsiPosInBuffer("ID3", "xxID3", 5, 3, offset)) << "fewer bytes left than the pattern";
}

// Same text ignoring case is the locale comparison's equality, also where
// ASCII is decided without it.
TEST_F(V3NUXStringsUtilsTest, SameTextIsTheLocaleComparisonsEquality)
{
    // Equal length is asked for as well, so a pair of different lengths is different whatever the
    // locale makes of it.
    auto localeSame = [](std::u16string_view A, std::u16string_view B) {
        return A.size() == B.size() && LocaleCompare(A, B, true) == 0;
    };
    for (char16_t a = 0; a < 0x80; ++a)
        for (char16_t b = 0; b < 0x80; ++b) {
            // The leading x and X make each pair differ in case before the tested character. With
            // a or b at 0 the string ends after its first letter, so the loop also covers unequal
            // lengths.
            const char16_t first[] = {u'x', a, 0}, second[] = {u'X', b, 0};
            EXPECT_EQ(WideSameText(first, second), localeSame(first, second)) << int(a) << " " << int(b);
        }
    // The pairs mix ASCII with accented letters and vary the length. The signs @ and ` as well as
    // [ and { lie 0x20 apart like the two cases of a letter, so folding by that bit alone would
    // wrongly match them.
    const std::u16string_view pairs[][2] = {
        {u"Artist/Été", u"ARTIST/éTÉ"}, {u"é", u"éx"}, {u"abé", u"aBÈ"},
        {u"éa", u"Éb"},                          {u"a@", u"A`"},          {u"[x]", u"{X}"},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(WideSameText(pair[0], pair[1]), localeSame(pair[0], pair[1])) << StringToUtf8(pair[0]);
    // Fixed answers, since the loops above would also pass if both comparisons were wrong in the
    // same way.
    EXPECT_TRUE(WideSameText(u"Artist/Été", u"ARTIST/éTÉ"));
    EXPECT_FALSE(WideSameText(u"a@", u"A`"));
}

TEST_F(V3NUXStringsUtilsTest, Editing)
{
    // Leading spaces are stepped over, one letter is raised and everything after it is lowered,
    // the second word included.
    EXPECT_EQ(WideCapitalizeFirst(u"  hELLO wORLD"), u"  Hello world");
    // A digit, a hyphen and a bracket each let the next letter start a word, while an apostrophe
    // does not.
    EXPECT_EQ(WideCapitalize(u"it's 3d-art (new)"), u"It's 3D-Art (New)");
    UnicodeString s = u"a/b\\c";
    // The second argument is a set of single characters, not a substring, and the string is
    // changed in place.
    WideReplaceChars(s, u"/\\", u'_');
    EXPECT_EQ(s, u"a_b_c");
    EXPECT_EQ(WideDupeString(u"ab", 3), u"ababab");
    EXPECT_EQ(WideDupeString(u"ab", 0), u"");
    EXPECT_EQ(WideTrim(u"\t x y \r\n"), u"x y");
    // Filled with x so that a position the copy leaves untouched shows up.
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    // A shorter text is padded with zeros up to the given size.
    WideCopyToBuffer(buffer, u"ab", 4);
    EXPECT_EQ(UnicodeString(buffer, 4), UnicodeString(u"ab\0\0", 4));
    // A text that fills the buffer is cut to 4 characters and gets no terminating zero, so the
    // reader must know the length.
    WideCopyToBuffer(buffer, u"abcdef", 4);
    EXPECT_EQ(UnicodeString(buffer, 4), u"abcd");
}

TEST_F(V3NUXStringsUtilsTest, ParsesInt64)
{
    struct TCase {
        const char16_t* Text;
        bool Parsed;
        Int64 Value;
    };
    // Both ends of the Int64 range parse and one past the upper end fails. Apart from digits only
    // a leading minus is accepted: a plus, a trailing space or a lone minus makes the whole text
    // fail.
    const TCase cases[] = {
        {u"123", true, 123},
        {u"-9223372036854775808", true, INT64_MIN},
        {u"9223372036854775807", true, INT64_MAX},
        {u"9223372036854775808", false, 0}, // beyond Int64
        {u"99999999999999999999", false, 0},
        {u"-", false, 0},
        {u"", false, 0},
        {u"+1", false, 0},
        {u"1 ", false, 0},
    };
    for (const TCase& c : cases) {
        Int64 value = 0;
        const UnicodeString text = c.Text;
        EXPECT_EQ(WideTryParseInt64(text.data(), Integer(text.size()), value), c.Parsed) << StringToUtf8(text);
        // The value is compared for parsed rows alone; what a failed parse leaves in it is not
        // fixed here.
        if (c.Parsed) {
            EXPECT_EQ(value, c.Value);
        }
    }
    EXPECT_EQ(AnsiStrToIntDef("-42", 7), -42);
    // A number followed by other characters gives the default, not the 4 read so far.
    EXPECT_EQ(AnsiStrToIntDef("4x", 7), 7);
}

TEST_F(V3NUXStringsUtilsTest, Splitting)
{
    std::vector<UnicodeString> parts;
    // An empty text returns 0 although the list then holds one empty string, so the result is not
    // always the size of the list.
    EXPECT_EQ(WideExplodeString(u"", u',', parts), 0);
    EXPECT_EQ(parts, std::vector<UnicodeString>{u""});
    EXPECT_EQ(WideExplodeString(u"a,,b", u',', parts), 3);
    EXPECT_EQ(parts, (std::vector<UnicodeString>{u"a", u"", u"b"}));
    Integer values[3] = {};
    // The part that is no number reads as 0 and keeps its place, and the fourth part is dropped
    // because the array takes 3.
    EXPECT_EQ(WideExplodeStringAsIntegerArray(u"1,x,3,4", u',', values, 3), 3);
    EXPECT_EQ(std::vector<Integer>(values, values + 3), (std::vector<Integer>{1, 0, 3}));
    std::vector<AnsiString> ansi;
    // A separator at the end adds a last empty part. The parts arrive as views, and the callback
    // copies them into strings of its own.
    EXPECT_EQ(AnsiExplodeString("a.b.", '.', [&](std::string_view part) { ansi.emplace_back(part); }), 3);
    EXPECT_EQ(ansi, (std::vector<AnsiString>{"a", "b", ""}));
}

TEST_F(V3NUXStringsUtilsTest, ConversionsFollowTheLibrarysPage)
{
    EXPECT_EQ(WideToAnsiString(u"\u20AC"), "\x80") << "page 0 is the system's 1252";
    DefaultCodePage = 1251;
    EXPECT_EQ(WideToAnsiString(u"\u0416"), "\xC6");
    EXPECT_EQ(AnsiToWideString("\xC6"), u"\u0416");
    // A page passed in the call wins over DefaultCodePage.
    EXPECT_EQ(AnsiToWideString("\xC6", 1252), u"\u00C6");
    // This check does not follow DefaultCodePage: page 1251 lacks these Polish letters yet they
    // pass, while U+0416, which it has, is reported.
    EXPECT_FALSE(WideHasNonAnsiChars(u"\u0141\u00F3d\u017A"));
    EXPECT_TRUE(WideHasNonAnsiChars(u"\u0416"));
}

TEST_F(V3NUXStringsUtilsTest, RecognisesUTF8)
{
    struct TCase {
        const char* Bytes;
        bool IsUTF8;
        const char16_t* Auto;
    };
    // The rows that are not UTF-8 expect their bytes read as page 1252, so they need
    // DefaultCodePage at 0.
    const TCase cases[] = {
        {"caf\xC3\xA9", true, u"caf\u00E9"},
        {"\xF0\x9F\x98\x80", true, u"\U0001F600"}, // a four-byte sequence counts as its pair
        {"plain", false, u"plain"},                  // the same as the ANSI reading
        {"caf\xE9", false, u"caf\u00E9"},            // malformed: the ANSI reading
        {"\xC0\x80", false, u"\u00C0\u20AC"},        // an overlong form does not encode back
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsUTF8(c.Bytes), c.IsUTF8) << c.Bytes;
        EXPECT_EQ(AutoDecode(c.Bytes), c.Auto) << c.Bytes;
    }
}

TEST_F(V3NUXStringsUtilsTest, DetectsSignatures)
{
    struct TCase {
        std::string Bytes;
        TNUXTextEncoding Encoding;
        Integer Size;
    };
    // The UTF-16 mark counts even with no text after it. The big-endian mark and a cut-off UTF-8
    // mark are not recognised and give teAnsi with size 0.
    const TCase cases[] = {
        {"\xEF\xBB\xBFx", teUTF8, 3}, {"\xFF\xFEx", teUnicode, 2}, {"\xFF\xFE", teUnicode, 2},
        {"\xFE\xFF", teAnsi, 0},      {"\xEF\xBB", teAnsi, 0},     {"", teAnsi, 0},
    };
    for (const TCase& c : cases) {
        Integer size = -1;
        TNUXTextEncoding encoding{};
        DetectBOM(c.Bytes.data(), Integer(c.Bytes.size()), size, encoding);
        EXPECT_EQ(encoding, c.Encoding);
        EXPECT_EQ(size, c.Size);
        TBytesStream stream(TBytes(c.Bytes.begin(), c.Bytes.end()));
        EXPECT_EQ(DetectStreamBOM(&stream), c.Encoding);
        // The stream is left just behind the mark, or at the start when there is none, ready for
        // reading the text.
        EXPECT_EQ(stream.Position(), c.Size);
    }
}

TEST_F(V3NUXStringsUtilsTest, CodePagesSortedByName)
{
    TNUXCodePages* pages = CodePages();
    // With fewer than two pages the order check below would compare nothing.
    ASSERT_GT(pages->Count(), 1);
    // Asking again returns the same list object.
    EXPECT_EQ(CodePages(), pages);
    bool has1252 = false;
    for (Integer i = 0; i < pages->Count(); ++i) {
        has1252 |= pages->CodePage(i) == 1252;
        if (i > 0) {
            EXPECT_LE(WideCompareLogical(pages->Name(i - 1), pages->Name(i)), 0);
        }
    }
    EXPECT_TRUE(has1252);
}

TEST_F(V3NUXStringsUtilsTest, TimeFormat)
{
    struct TCase {
        Integer Parts;
        Double Seconds;
        bool Suppress;
        const char16_t* Text;
    };
    // Parts is a sum of flags, as the rows show: 1 milliseconds, 2 seconds, 4 minutes, 8 hours, 16
    // days. So 14 is hours, minutes and seconds, and 90061 s with 30 is one day, one hour, one
    // minute and one second.
    const TCase cases[] = {
        {6, 125.4, false, u"02:06"},  // rounded up to the next whole second
        {6, 125.4, true, u"2:06"},
        {14, 3725, false, u"01:02:05"},
        {14, 59, true, u"0:59"},      // the zero hour left out, the minutes not padded
        {30, 90061, false, u"01:01:01:01"},
        {4, 61, false, u"02"},        // minutes only: 61 s rounds up to 2 minutes
        {7, 1.25, false, u"00:01:250"},
        {6, -75, false, u"-01:15"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TNUXTimeFormat::Format(c.Parts, u":", c.Seconds, c.Suppress), c.Text) << c.Parts << " " << c.Seconds;
    // The fields are the parts, the separator and a Z that drops leading zeros; the separator is a
    // colon when left out.
    EXPECT_EQ(TNUXTimeFormat::FormatEx(u"HMS;:;Z", 59), u"0:59");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(u"HMS", 59), u"00:00:59");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(u"MS;.", 61), u"01.01");

    // A clock rounds down what it does not show: 13:05:10 is 13:05.
    const TCase clock[] = {
        {12, 47110, false, u"13:05"},
        {14, 47110.9, false, u"13:05:10"},
        {8, 3599, false, u"00"},
        {6, 125.4, false, u"02:05"},
    };
    for (const TCase& c : clock)
        EXPECT_EQ(TNUXTimeFormat::Format(c.Parts, u":", c.Seconds, c.Suppress, TNUXTimeRounding::Down), c.Text)
            << c.Parts << " " << c.Seconds;
    EXPECT_EQ(TNUXTimeFormat::FormatEx(u"HM", 47110, TNUXTimeRounding::Down), u"13:05");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(u"HM", 47110), u"13:06") << "a duration still rounds up";
}

TEST_F(V3NUXStringsUtilsTest, StringMask)
{
    // Each word of the mask needs an occurrence of its own, so a repeated word must be found
    // twice.
    TNUXStringMask twice(u"ab ab");
    EXPECT_TRUE(twice.Compare(u"xAByab"));
    EXPECT_FALSE(twice.Compare(u"xab"));
    // The order of the words does not matter and the doubled space adds no word, but both words
    // must be there.
    TNUXStringMask words(u"rock  live");
    EXPECT_TRUE(words.Compare(u"Live Rock"));
    EXPECT_FALSE(words.Compare(u"rock"));
    // A mask of spaces is not empty, yet it has no words to look for and so matches any text, like
    // the empty one.
    TNUXStringMask empty(u""), spaces(u"  ");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(spaces.IsEmpty());
    EXPECT_TRUE(empty.Compare(u"anything"));
    EXPECT_TRUE(spaces.Compare(u"anything"));
}

} // namespace

TEST_F(V3NUXStringsUtilsTest, SameTextASCIIFoldsOnlyTheLettersAToZ)
{
    // The accented pair differs only in case and must stay different, as must the brackets, which
    // lie 0x20 apart like letters do.
    const std::tuple<const char16_t*, const char16_t*, bool> cases[] = {
        {u"Caption", u"cAPTION", true}, {u"", u"", true},           {u"abc", u"abcd", false},
        {u"\u00E4", u"\u00C4", false},  {u"[", u"{", false},        {u"a_1", u"A_1", true},
    };
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(SameTextASCII(a, b), same) << StringToUtf8(a) << " / " << StringToUtf8(b);
}

} // namespace v3
