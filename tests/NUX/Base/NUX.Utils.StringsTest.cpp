/*
 * Checks the string helpers: code pages and signatures, comparing, searching, replacing and
 * splitting text, parsing and packing integers, formatting times, the search mask and the pool of
 * string builders. The fixture sets the user locale before a test and resets locale and code page
 * after it, because conversion and case folding depend on these shared settings. Most tests run a
 * table of inputs through one function. The last two rest on other state: a lock held between two
 * calls, and a global pool that has to be emptied before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Locale.h"

namespace {

class NUXUtilsStringsTest : public testing::Test {
protected:
    // Case folding and sort order follow the user locale, so the expected results hold only when
    // it is fixed first.
    void SetUp() override { SetUserLocale(u"en-US"); }
    void TearDown() override
    {
        // One test switches to Turkish. If that stayed, the capital of i would be U+0130 in later
        // code too.
        SetUserLocale(u"en-US");
        // Left at 1251, the page would turn U+0416 into the byte C6 where a test expects "?".
        DefaultCodePage = 0;
    }
};

// Reduces a comparison result to -1, 0 or 1, so the table fixes only the direction and not the
// size of the number.
int Sign(Integer value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

TEST_F(NUXUtilsStringsTest, ConvertsThroughCodePages)
{
    // Page 1252 has the euro sign at 0x80, a value that differs from its code point, so this shows
    // a real table conversion and not a cut to the low byte.
    EXPECT_EQ(WideToAnsiStringCP(u"a\u20AC", 1252), "a\x80");
    EXPECT_EQ(AnsiToWideStringCP("\x80", 1252), u"\u20AC");
    EXPECT_EQ(WideToAnsiString(u"\u0416"), "?") << "not in the system's page";
    // The same call now finds U+0416, so the page is looked up again after a change.
    DefaultCodePage = 1251;
    EXPECT_EQ(WideToAnsiString(u"\u0416"), "\xC6");
    EXPECT_EQ(AnsiToWideString("\xC6"), u"\u0416");

    // The raw forms use no code page. U+0142 is cut to its low byte 0x42, which is "B".
    EXPECT_EQ(WideToAnsiRaw(u"A\u0142", 2), "AB") << "low bytes";
    EXPECT_EQ(AnsiToWideRaw("\xE9", 1), u"\u00E9");
    EXPECT_EQ(AnsiStrToIntDef("-42", 7), -42);
    EXPECT_EQ(AnsiStrToIntDef("4x", 7), 7);
    // DefaultCodePage is still 1251 here. That page lacks U+00E9 but has U+0416, and the answers
    // are the other way round, so this check does not follow that setting.
    EXPECT_FALSE(WideRequiresUnicode(u"caf\u00E9 \u20AC"));
    EXPECT_TRUE(WideRequiresUnicode(u"\u0416"));
}

TEST_F(NUXUtilsStringsTest, DetectsSignatures)
{
    struct Case {
        TBytes Bytes;
        TEncoding* Encoding;
        Integer Length;
    };
    // Length is the number of signature bytes to skip. 0 means that no signature was found and the
    // default, ANSI, was chosen.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 'a'}, TEncoding::UTF8(), 3},
        {{0xFF, 0xFE, 'a', 0}, TEncoding::Unicode(), 2},
        {{0xFE, 0xFF, 0, 'a'}, TEncoding::BigEndianUnicode(), 2},
        {{'a', 'b', 'c'}, TEncoding::ANSI(), 0},
    };
    for (const Case& c : cases) {
        // The variable starts with a valid encoding that most rows do not expect, so a value
        // passed in must not influence the detection.
        TEncoding* found = TEncoding::UTF8();
        EXPECT_EQ(DetectBufferEncoding(c.Bytes, found), c.Length);
        EXPECT_EQ(found, c.Encoding);

        TBytesStream stream(c.Bytes);
        EXPECT_EQ(DetectStreamEncoding(&stream), c.Encoding);
        // The stream stands right behind the signature, so the next read starts with the text
        // itself.
        EXPECT_EQ(stream.Position(), c.Length);
    }
    TEncoding* found = nullptr;
    EXPECT_EQ(DetectBufferEncoding(TBytes{'a'}, found, TEncoding::UTF8()), 0);
    EXPECT_EQ(found, TEncoding::UTF8());
    // Fewer than three bytes: the default, and nothing consumed.
    TBytesStream shortStream(TBytes{0xFF, 0xFE});
    // FF FE is already a complete UTF-16 signature, yet a stream this short is not examined for
    // one.
    EXPECT_EQ(DetectStreamEncoding(&shortStream, TEncoding::UTF8()), TEncoding::UTF8());
    EXPECT_EQ(shortStream.Position(), 0);
}

TEST_F(NUXUtilsStringsTest, ComparesInTheLocale)
{
    // The sharp s has no single-char capital in this folding and equals only itself.
    EXPECT_TRUE(WideSameText(u"Stra\u00DFe", u"STRA\u00DFE"));
    EXPECT_FALSE(WideSameText(u"abc", u"abcd"));
    // The order is that of the language, not of the code units: a comes before B although 0x61 is
    // greater than 0x42. When case counts, the small letter comes before its capital.
    EXPECT_EQ(WideCompare(u"a", u"B", false), -1);
    EXPECT_EQ(WideCompare(u"a", u"A", false), -1);
    EXPECT_EQ(WideCompare(u"a", u"A", true), 0);
    // The counts of 2 end the comparison before X and Y, which differ.
    EXPECT_EQ(WideCompareChars(u"abX", u"ABY", 2, true, 2), 0);
    EXPECT_TRUE(WideIsOneOf(u"PNG", {u"bmp", u"png"}));
    EXPECT_FALSE(WideIsOneOf(u"gif", {u"bmp", u"png"}));
    EXPECT_TRUE(WideStartsWith(u"Hello", u"HE", true));
    EXPECT_FALSE(WideStartsWith(u"Hello", u"HE", false));
    // A prefix or suffix longer than the text gives false, so the lengths have to be compared
    // before any chars are.
    EXPECT_FALSE(WideStartsWith(u"He", u"Hello", true));
    EXPECT_TRUE(WideEndsWith(u"file.PNG", u".png", true));
    EXPECT_FALSE(WideEndsWith(u"g", u".png", true));
}

TEST_F(NUXUtilsStringsTest, ComparesLogically)
{
    struct Case {
        const char16_t* A;
        const char16_t* B;
        int Expected;
    };
    // Digit runs compare by value and the rest as text. 4294967296 is 2 to the power of 32 and
    // would become 0 in 32 bits, below the 1 beside it. The runs of 21 digits exceed 64 bits as
    // well, yet their last digit still decides. A result of 0 does not mean identical text, as a01
    // and a1 show.
    const Case cases[] = {
        {u"file2", u"file10", -1},
        {u"abc", u"abcd", -1},
        {u"abcd", u"abc", 1},
        {u"file10", u"file10", 0},
        {u"a01", u"a1", 0},                   // equal values
        {u"x9999999999", u"x10000000000", -1}, // runs beyond 32 bits
        {u"4294967296", u"1", 1},
        {u"v123456789012345678901", u"v123456789012345678902", -1},
        {u"\u0662", u"\u0661\u0660", -1},      // Arabic-Indic 2 before 10
        {u"a10b", u"a10a", 1},
        {u"B", u"a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(WideCompareLogical(c.A, c.B, false)), c.Expected) << StringToUtf8(c.A) << " vs "
                                                                         << StringToUtf8(c.B);
    EXPECT_EQ(WideCompareLogical(u"File2", u"file2", true), 0);
    EXPECT_NE(WideCompareLogical(u"File2", u"file2", false), 0);
}

TEST_F(NUXUtilsStringsTest, FindsChars)
{
    // Positions count from 1, which leaves 0 free for "not found".
    EXPECT_EQ(WideCharPos(u'c', u"abc"), 3);
    EXPECT_EQ(WideCharPos(u'x', u"abc"), 0);
    const char16_t* text = u"abc";
    EXPECT_EQ(WideStrScan(text, u'b'), text + 1);
    EXPECT_EQ(WideStrScan(text, u'x'), nullptr);
    // The terminator counts as part of the text here, so scanning for it gives the end of the
    // string.
    EXPECT_EQ(WideStrScan(text, u'\0'), text + 3);
    // Only the first two chars are searched, and c is the third.
    EXPECT_EQ(WideStrScanLen(text, 2, u'c'), nullptr);
    EXPECT_EQ(WideStrScanLen(text, 3, u'c'), text + 2);
}

TEST_F(NUXUtilsStringsTest, FindsSubstrings)
{
    struct Case {
        const char16_t* Sub;
        const char16_t* S;
        bool IgnoreCase;
        Integer Offset;
        bool WholeWord;
        Integer Expected;
    };
    // Offset counts from 1, and the result counts from the start of S, not from Offset. An offset
    // of 0 or beyond the end finds nothing. With WholeWord a rejected match does not end the
    // search: in "concat cat" the one at 4 follows a letter, so 8 is returned.
    const Case cases[] = {
        {u"b", u"abcb", false, 1, false, 2},
        {u"b", u"abcb", false, 3, false, 4},
        {u"b", u"abcb", false, 5, false, 0},
        {u"b", u"abcb", false, 0, false, 0},
        {u"", u"abc", false, 1, false, 0},
        {u"BC", u"abc", true, 1, false, 2},
        {u"BC", u"abc", false, 1, false, 0},
        {u"abcd", u"abc", false, 1, false, 0},
        {u"cat", u"concat cat", false, 1, true, 8},
        {u"cat", u"cat_x", false, 1, true, 1},   // the underscore delimits words
        {u"cat", u"cats cat", false, 1, true, 6},
        {u"cat", u"concat", false, 1, true, 0},
        {u"CAT", u"(cat)", true, 1, true, 2},
        {u"cat", u"\u00ABcat\u00BB", false, 1, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WidePosEx(c.Sub, c.S, c.IgnoreCase, c.Offset, c.WholeWord), c.Expected)
            << StringToUtf8(c.Sub) << " in " << StringToUtf8(c.S);
    EXPECT_EQ(WidePos(u"\u00E9", u"CAF\u00C9", true, 1), 4);
}

TEST_F(NUXUtilsStringsTest, FindsBytes)
{
    const char buffer[] = "abcabcab";
    NativeInt offset = -1;
    // The search covers positions 2 up to but not including 8, and the offset counts from 0 at the
    // start of the buffer. The "bc" at 1 lies before the range, so the one at 4 is found.
    EXPECT_TRUE(MemPosAnsi("bc", buffer, 2, 8, offset));
    EXPECT_EQ(offset, 4);
    EXPECT_FALSE(MemPosAnsi("ab", buffer, 7, 8, offset)) << "the match must end inside the range";
    EXPECT_TRUE(MemPosAnsi("ab", buffer, 5, 8, offset));
    EXPECT_EQ(offset, 6);
    EXPECT_FALSE(MemPosAnsi("", buffer, 0, 8, offset));
    EXPECT_FALSE(MemPosAnsi("ac", buffer, 0, 8, offset)) << "first and last byte alone are not a match";
    const char16_t wide[] = u"xyz";
    // Range and offset are in bytes for wide text too: three chars make 6 bytes, and y starts at
    // byte 2.
    EXPECT_TRUE(MemPosWide(u"yz", wide, 0, 6, offset));
    EXPECT_EQ(offset, 2);
}

TEST_F(NUXUtilsStringsTest, Replaces)
{
    struct Case {
        const char16_t* S;
        const char16_t* Pattern;
        const char16_t* Replacement;
        bool WholeWord;
        bool IgnoreCase;
        const char16_t* Expected;
    };
    // The search goes on behind each match, so "aaa" holds one "aa" and a leftover "a". An empty
    // pattern leaves the text unchanged.
    const Case cases[] = {
        {u"a-b-a", u"a", u"xy", false, false, u"xy-b-xy"},
        {u"aaa", u"aa", u"b", false, false, u"ba"},
        {u"cat concat", u"cat", u"dog", true, false, u"dog concat"},
        {u"Cat CAT cAt", u"cat", u"d", false, true, u"d d d"},
        {u"Cat", u"cat", u"d", false, false, u"Cat"},
        {u"text", u"", u"x", false, false, u"text"},
        {u"", u"a", u"x", false, false, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideReplace(c.S, c.Pattern, c.Replacement, c.WholeWord, c.IgnoreCase), c.Expected);
    // The second argument is a set of single chars, not a substring.
    EXPECT_EQ(WideReplaceChars(u"a/b\\c", u"/\\", u'_'), u"a_b_c");
}

TEST_F(NUXUtilsStringsTest, EditsText)
{
    // Control chars such as U+0001 are trimmed along with blanks, but only at the ends.
    EXPECT_EQ(WideTrim(u" \t\r\nab c\x01 "), u"ab c");
    EXPECT_EQ(WideTrim(u"\u00A0a\u00A0"), u"\u00A0a\u00A0") << "no-break spaces stay";
    EXPECT_EQ(WideTrim(u"  "), u"");
    EXPECT_EQ(WideDupeString(u"ab", 3), u"ababab");
    EXPECT_EQ(WideDupeString(u"ab", -1), u"");

    // The flag decides about the rest of a word: false turns it to small letters, true leaves it
    // alone. A hyphen or a parenthesis starts a new word, an apostrophe does not.
    EXPECT_EQ(WideCapitalize(u"hello wORLD-foo o'neil (x)", false), u"Hello World-Foo O'neil (X)");
    EXPECT_EQ(WideCapitalize(u"hello wORLD", true), u"Hello WORLD");
    // Only the first letter of the whole text becomes a capital. Digits before it are passed over,
    // and later letters become small.
    EXPECT_EQ(WideCapitalizeFirst(u"123 abc DEF"), u"123 Abc def");
    EXPECT_EQ(WideUpperCase(u"stra\u00DFe i"), u"STRA\u00DFE I");
    SetUserLocale(u"tr-TR");
    EXPECT_EQ(WideUpperCase(u"i"), u"\u0130");
    EXPECT_EQ(WideUpperChar(u'i'), u'\u0130');
    EXPECT_EQ(WidePos(u"\u0130", u"xi", true, 1), 2) << "search folds as WideUpperCase";
}

TEST_F(NUXUtilsStringsTest, CopyToBufferAlwaysTerminates)
{
    struct Case {
        const char16_t* S;
        const char16_t* Expected; // 4 chars of buffer
    };
    const Case cases[] = {
        {u"abcdef", u"abc\0"},
        {u"abcd", u"abc\0"},
        {u"ab", u"ab\0\0"},
        {u"", u"\0\0\0\0"},
    };
    for (const Case& c : cases) {
        // The x cells reveal any place that the copy failed to fill, and # lies just behind the
        // four chars it may use. At most three chars fit, because the last cell is kept for the
        // terminator.
        char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'#'};
        WideCopyToBuffer(buffer, c.S, 4);
        // The explicit length of 4 includes the zeros behind the text, so "ab" has to be followed
        // by two of them.
        EXPECT_EQ(std::u16string_view(buffer, 4), std::u16string_view(c.Expected, 4));
        EXPECT_EQ(buffer[4], u'#') << "nothing written behind the buffer";
    }
}

TEST_F(NUXUtilsStringsTest, Explodes)
{
    std::vector<UnicodeString> parts;
    EXPECT_EQ(WideExplodeString(u"a,,b", u",", parts), 3);
    EXPECT_EQ(parts, (std::vector<UnicodeString>{u"a", u"", u"b"}));
    // Empty text returns 0 but still leaves one empty part, so the result is not the size of the
    // list here. The parts of the previous call are gone.
    EXPECT_EQ(WideExplodeString(u"", u",", parts), 0);
    EXPECT_EQ(parts, std::vector<UnicodeString>{u""});
    // Each char of the delimiter text separates on its own, and a delimiter at the end adds an
    // empty part.
    EXPECT_EQ(WideExplodeString(u"a;b,", u",;", parts), 3);
    EXPECT_EQ(parts, (std::vector<UnicodeString>{u"a", u"b", u""}));

    UnicodeString seen;
    int data = 0;
    // The final argument stops the split after two parts, so d is never delivered. The data
    // pointer reaches the callback unchanged, and last points behind the part, not at its final
    // char.
    Integer count = WideExplodeStringEx(u"a;bc;d", u";", &data,
                                        [&](const char16_t* first, const char16_t* last, void* d) {
                                            EXPECT_EQ(d, &data);
                                            seen.append(first, last).push_back(u'|');
                                        },
                                        2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(seen, u"a|bc|");

    // Only three cells are offered, so the fourth keeps its 9 and the part 40 is dropped. The
    // unreadable x gives 0 without ending the split.
    Integer values[4] = {9, 9, 9, 9};
    EXPECT_EQ(WideExplodeStringAsIntegerArray(u"1,-2,x,40", u',', values, 3), 3);
    EXPECT_EQ(std::vector<Integer>(values, values + 4), (std::vector<Integer>{1, -2, 0, 9}));

    std::string bytes;
    EXPECT_EQ(ExplodeAnsiString("k=v=w", 5, '=', [&](const char* first, const char* last) {
        bytes.append(first, last).push_back('|');
    }), 3);
    EXPECT_EQ(bytes, "k|v|w|");
}

TEST_F(NUXUtilsStringsTest, ExplodedIntegerPartsFollowTheIntegerSyntax)
{
    struct Case {
        const char16_t* Part;
        Integer Value;
    };
    // Leading blanks are accepted, trailing ones are not, and $, 0x or x introduces hexadecimal.
    // Bad or out-of-range parts give 0. Hexadecimal may use all 32 bits, so $FFFFFFFF is -1, while
    // the decimal 2147483648 is already too large.
    const Case cases[] = {
        {u"12", 12},          {u"-3", -3},          {u"+7", 7},
        {u"", 0},             {u"-", 0},            {u"+", 0},
        {u" 5", 5},           {u"5 ", 0},           {u"- 5", 0},
        {u"--1", 0},          {u"1a", 0},           {u"\u0661", 0},
        {u"$1F", 31},         {u"0x10", 16},        {u"x10", 16},
        {u"-0", 0},           {u"999999999", 999999999},
        {u"0000000001", 1},   {u"2147483647", 2147483647},
        {u"2147483648", 0},   {u"-2147483648", INT32_MIN},
        {u"-2147483649", 0},  {u"$FFFFFFFF", -1},
    };
    for (const Case& c : cases) {
        // The part between others, so its bounds are the delimiters'.
        UnicodeString text = u"1," + UnicodeString(c.Part) + u",2";
        Integer values[3] = {9, 9, 9};
        EXPECT_EQ(WideExplodeStringAsIntegerArray(text, u',', values, 3), 3);
        EXPECT_EQ(values[1], c.Value) << "part \"" << StringToUtf8(c.Part) << '"';
        // The neighbour still parses, so a bad part in the middle does not disturb those behind
        // it.
        EXPECT_EQ(values[2], 2);
    }
}

TEST_F(NUXUtilsStringsTest, ParsesAndPacksIntegers)
{
    struct Case {
        const char16_t* Text;
        bool Valid;
        Int64 Value;
    };
    // This parser is stricter than the one for exploded parts: a plus sign or a leading blank is
    // invalid. Overflow is no error, and 2 to the power of 64 plus 1 keeps its low 64 bits, which
    // is 1.
    const Case cases[] = {
        {u"123", true, 123},
        {u"-12", true, -12},
        {u"", false, 0},
        {u"-", false, 0},
        {u"+1", false, 0},
        {u"12a", false, 0},
        {u" 1", false, 0},
        {u"18446744073709551617", true, 1}, // wraps
    };
    for (const Case& c : cases) {
        Int64 value = 0;
        NativeInt length = NativeInt(std::u16string_view(c.Text).size());
        EXPECT_EQ(WideTryParseInt64(c.Text, length, value), c.Valid) << StringToUtf8(c.Text);
        EXPECT_EQ(WideStrToInt64Def(c.Text, length, 77), c.Valid ? c.Value : 77);
    }
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ByteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
    // The low half comes first. It has to be widened without a sign, otherwise 0x80000000 would
    // give a negative number.
    EXPECT_EQ(MakeInt64(0x80000000u, 0), 2147483648LL);
    EXPECT_EQ(MakeInt64(0xFFFFFFFFu, 0xFFFFFFFFu), -1);
    EXPECT_EQ(Int64Low(0x123456789ALL), 0x3456789Au);
    EXPECT_EQ(Int64High(0x123456789ALL), 0x12u);
    Byte block[4] = {1, 2, 3, 4};
    ZeroMem(block + 1, 2);
    // Only the two middle bytes are cleared, which leaves 1 + 4 = 5.
    EXPECT_EQ(block[0] + block[1] + block[2] + block[3], 5);
}

TEST_F(NUXUtilsStringsTest, MulDiv64RoundsHalvesToEven)
{
    // 2.5 goes to 2 and 3.5 to 4, and -2.5 goes to -2. Other fractions round to the nearest: 20 /
    // 3 gives 7.
    EXPECT_EQ(MulDiv64(5, 1, 2), 2);
    EXPECT_EQ(MulDiv64(7, 1, 2), 4);
    EXPECT_EQ(MulDiv64(-5, 1, 2), -2);
    EXPECT_EQ(MulDiv64(10, 2, 3), 7);
    // A zero divisor gives 0, and a result too large for 64 bits stops at INT64_MAX.
    EXPECT_EQ(MulDiv64(10, 1, 0), 0);
    EXPECT_EQ(MulDiv64(INT64_MAX, 4, 1), INT64_MAX);
}

TEST_F(NUXUtilsStringsTest, FormatsTimes)
{
    const TNUXFormatTimeParts hms{ftpHours, ftpMinutes, ftpSeconds};
    struct Case {
        Single Seconds;
        TNUXFormatTimeParts Parts;
        bool Suppress;
        const char16_t* Expected;
    };
    // The smallest part listed decides the rounding: 90 seconds are 1.5 minutes and show as 02.
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Suppress drops leading zero parts and the
    // first leading zero digit, but 59 seconds still show as 0:59.
    const Case cases[] = {
        {3725, hms, false, u"01:02:05"},
        {3725, hms, true, u"1:02:05"},
        {59, hms, true, u"0:59"},
        {59, hms, false, u"00:00:59"},
        {90061, {ftpDays, ftpHours, ftpMinutes, ftpSeconds}, false, u"01:01:01:01"},
        {3661, {ftpDays, ftpHours, ftpMinutes, ftpSeconds}, true, u"1:01:01"},
        {-61, {ftpMinutes, ftpSeconds}, false, u"-01:01"},
        {1.25f, {ftpSeconds, ftpMilliSeconds}, false, u"01.250"},
        {0.25f, {ftpMilliSeconds}, false, u"250"},
        {150, {ftpMinutes}, false, u"02"},   // 2.5 minutes: halves to even
        {90, {ftpMinutes}, false, u"02"},
        {89.4f, {ftpMinutes}, false, u"01"},
        {1500, {ftpHours}, false, u"00"},
        {125, {ftpMinutes, ftpSeconds}, true, u"2:05"},
        {0, {}, false, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TNUXTimeFormat::FormatEx(c.Seconds, c.Parts, u":", c.Suppress), c.Expected) << c.Seconds;

    // This form takes milliseconds and cuts instead of rounding, so 1999 shows one second. 400
    // also shows 01 although it is below a second, and a negative time shows 00.
    EXPECT_EQ(TNUXTimeFormat::Format(400, {ftpSeconds}, false), u"01");
    EXPECT_EQ(TNUXTimeFormat::Format(1999, {ftpSeconds}, false), u"01");
    EXPECT_EQ(TNUXTimeFormat::Format(-5000, {ftpSeconds}, false), u"00");

    // Capital letters choose the parts, in whatever order they stand. After the first semicolon
    // comes the separator, after the second a Z that suppresses leading zeros. Without a semicolon
    // the separator is ":", and with nothing behind it there is none. Small letters choose
    // nothing.
    EXPECT_EQ(TNUXTimeFormat::FormatEx(3725, u"HMS"), u"01:02:05");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(3725, u"SMH;.;Z"), u"1.02.05");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(3725, u"HMS;"), u"010205");
    EXPECT_EQ(TNUXTimeFormat::FormatEx(3725, u"hms"), u"");
}

TEST_F(NUXUtilsStringsTest, SearchMaskNeedsEveryPart)
{
    struct Case {
        const char16_t* Mask;
        bool IgnoreCase;
        const char16_t* Text;
        bool Expected;
    };
    // The parts may appear in a different order than in the mask. In the last row a folded to A is
    // 41 00, which does occur at byte 1 of the text, so a byte search has to reject odd offsets.
    const Case cases[] = {
        {u"ab ab", true, u"xaby", false}, // one occurrence serves one part
        {u"ab ab", true, u"ab ab", true},
        {u"ab cd", true, u"xCDyAB", true},
        {u"ab", false, u"AB", false},
        {u"", true, u"anything", true},
        {u"a  b", true, u"ba", true},     // the empty part between separators
        {u"a", true, u"\u4100\u0100", false}, // bytes 00 41 00 01: no match between code units
    };
    for (const Case& c : cases) {
        TNUXSearchString mask(c.Mask, c.IgnoreCase);
        EXPECT_EQ(mask.Compare(c.Text), c.Expected) << StringToUtf8(c.Mask) << " in " << StringToUtf8(c.Text);
    }

    TNUXSearchString mask;
    EXPECT_TRUE(mask.Empty());
    mask.SetValue(u"foo bar");
    EXPECT_FALSE(mask.Empty());
    // The text may come in pieces, with each part found in a different one. FOO matches foo, so a
    // new mask ignores case.
    mask.BeginComparing();
    mask.AddToCompare(u"FOO");
    mask.AddToCompare(u"bar");
    EXPECT_TRUE(mask.EndComparing());
    mask.SetIgnoreCase(false);
    EXPECT_FALSE(mask.Compare(u"FOO bar"));
    // With a comma as separator the blank belongs to the part "a b", so the text with two blanks
    // no longer contains it.
    mask.SetSeparator(u',');
    mask.SetValue(u"a b,c");
    EXPECT_TRUE(mask.Compare(u"c a b"));
    EXPECT_FALSE(mask.Compare(u"a  b c"));
}

TEST_F(NUXUtilsStringsTest, SearchMaskLocksBetweenBeginAndEnd)
{
    TNUXSearchString mask(u"x");
    // The lock taken here is held until EndComparing, so SetValue in the other thread has to wait
    // and cannot swap the parts during a comparison.
    mask.BeginComparing();
    std::atomic<bool> changed = false;
    std::thread other([&] {
        mask.SetValue(u"y");
        changed = true;
    });
    mask.AddToCompare(u"x");
    // This has to be read before EndComparing releases the lock. It also holds if the other thread
    // has not started yet.
    EXPECT_FALSE(changed);
    EXPECT_TRUE(mask.EndComparing());
    // Joining first makes sure that the waiting SetValue has finished before the value is read.
    other.join();
    EXPECT_EQ(mask.Value(), u"y");
}

TEST_F(NUXUtilsStringsTest, BuilderPoolKeepsFourBuilders)
{
    // Builders left by earlier code would change both the order and the number that the pool hands
    // out.
    NUXUtilsStringsUnit.Finalize(); // start from an empty pool
    TStringBuilder* released[6];
    for (int i = 0; i < 6; ++i) {
        released[i] = TNUXStringBuilderManager::Get(1000 + i);
        released[i]->Append(u"text");
    }
    // These pointers are saved now because Release sets the variable it is given to null. With six
    // released and room for four, the first two released have to drop out.
    TStringBuilder* kept[4] = {released[5], released[4], released[3], released[2]};
    for (TStringBuilder*& builder : released) {
        TNUXStringBuilderManager::Release(builder);
        EXPECT_EQ(builder, nullptr);
    }
    for (TStringBuilder* expected : kept) {
        // Asking for 10 still returns a builder with room for 1000 or more, so a request sets a
        // minimum. The old text is gone.
        TStringBuilder* builder = TNUXStringBuilderManager::Get(10);
        EXPECT_EQ(builder, expected) << "the last released come back first";
        EXPECT_EQ(builder->Length(), 0);
        EXPECT_GE(builder->Capacity(), 1000);
        // Freed, not released, because a builder put back would be the next one handed out and
        // break the expected order.
        Free(builder);
    }
    // The pool is empty by now, so this builder has to be created with the capacity asked for.
    TStringBuilder* fresh = TNUXStringBuilderManager::Get(2000);
    EXPECT_GE(fresh->Capacity(), 2000);
    TNUXStringBuilderManager::Release(fresh);
    NUXUtilsStringsUnit.Finalize();
}

} // namespace
