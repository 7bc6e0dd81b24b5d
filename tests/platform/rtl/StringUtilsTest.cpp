/*
 * Pins down the string helpers on UTF-16 text through literal inputs and expected outputs. Case
 * mapping and the case-blind functions fold ASCII letters only, so accented letters keep their
 * case and differ from their counterparts. Positions count from 1, 0 means not found, and an index
 * outside the text is clamped or ignored, depending on the function. Delete and Insert change
 * their string argument in place, so their tables start each case from a fresh string.
 */
#include <gtest/gtest.h>

#include "platform/rtl/StringUtils.h"

TEST(StringUtilsTest, CaseAndTrimAreAsciiAndBlankBased)
{
    EXPECT_EQ(UpperCase(u"abc\u00E4z_1"), u"ABC\u00E4Z_1");
    EXPECT_EQ(LowerCase(u"ABC\u00C4Z"), u"abc\u00C4z");
    EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
    EXPECT_EQ(Trim(u" \x01 "), u"");
    EXPECT_EQ(TrimLeft(u"  a  "), u"a  ");
    EXPECT_EQ(TrimRight(u"  a  "), u"  a");
    // The no-break space lies above U+0020 and is kept, unlike the tab, CR and LF above.
    EXPECT_EQ(Trim(u"\u00A0a"), u"\u00A0a");
}

TEST(StringUtilsTest, Comparisons)
{
    EXPECT_LT(CompareStr(u"a", u"b"), 0);
    EXPECT_GT(CompareStr(u"abc", u"ab"), 0);
    EXPECT_LT(CompareStr(u"B", u"a"), 0);
    EXPECT_EQ(CompareStr(u"", u""), 0);
    EXPECT_LT(CompareText(u"abc", u"ABD"), 0);
    EXPECT_EQ(CompareText(u"Hello", u"hELLO"), 0);
    // '_' is 0x5F, above 'A' (0x41) but below 'a' (0x61), so folding to lower case would reverse
    // this result.
    EXPECT_GT(CompareText(u"_", u"a"), 0); // letters compare as upper case
    EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
    EXPECT_FALSE(SameText(u"\u00E4", u"\u00C4"));
    EXPECT_FALSE(SameText(u"ab", u"abc"));
    EXPECT_TRUE(SameStr(u"ab", u"ab"));
    EXPECT_FALSE(SameStr(u"ab", u"AB"));
    EXPECT_TRUE(StartsStr(u"ab", u"abc"));
    EXPECT_FALSE(StartsStr(u"AB", u"abc"));
    EXPECT_TRUE(StartsText(u"AB", u"abc"));
    EXPECT_TRUE(StartsStr(u"", u"x"));
    EXPECT_TRUE(EndsStr(u"bc", u"abc"));
    EXPECT_TRUE(EndsText(u"BC", u"abc"));
    EXPECT_FALSE(EndsText(u"xabc", u"abc"));
    EXPECT_TRUE(ContainsStr(u"abc", u"bc"));
    EXPECT_FALSE(ContainsStr(u"abc", u"BC"));
    EXPECT_TRUE(ContainsText(u"abc", u"BC"));
    EXPECT_FALSE(ContainsStr(u"abc", u""));
}

TEST(StringUtilsTest, PositionsAreOneBasedAndClamped)
{
    EXPECT_EQ(Pos(u"b", u"abcb"), 2);
    // The search starts at index 3, so the b at 2 is skipped, yet the answer still counts from the
    // start of the text.
    EXPECT_EQ(Pos(u"b", u"abcb", 3), 4);
    EXPECT_EQ(Pos(u"x", u"abc"), 0);
    EXPECT_EQ(Pos(u"", u"abc"), 0);
    EXPECT_EQ(Pos(u"b", u"abc", 0), 0);
    EXPECT_EQ(Pos(u"b", u"abc", 4), 0);

    EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
    // A start of 0 acts as 1 here, while Delete below ignores an index of 0 altogether.
    EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab");
    EXPECT_EQ(Copy(u"abcdef", 5, 10), u"ef");
    EXPECT_EQ(Copy(u"abcdef", 7, 1), u"");
    EXPECT_EQ(Copy(u"abcdef", 2, -1), u"");

    // {5, 100} removes only what is left, the e and f; index 7 is one past the six characters and
    // changes nothing.
    const struct {
        Integer Index, Count;
        const char16_t* Result;
    } deletes[] = {{2, 2, u"adef"}, {0, 2, u"abcdef"}, {5, 100, u"abcd"}, {7, 1, u"abcdef"}, {1, 0, u"abcdef"}};
    for (const auto& c : deletes) {
        UnicodeString s = u"abcdef";
        Delete(s, c.Index, c.Count);
        EXPECT_EQ(s, c.Result) << c.Index << "," << c.Count;
    }
    // Insert clamps at both ends: 0 puts the text in front and 10 appends it, as does 4, one past
    // the last character.
    const struct {
        Integer Index;
        const char16_t* Result;
    } inserts[] = {{2, u"aXYbc"}, {0, u"XYabc"}, {4, u"abcXY"}, {10, u"abcXY"}};
    for (const auto& c : inserts) {
        UnicodeString s = u"abc";
        Insert(u"XY", s, c.Index);
        EXPECT_EQ(s, c.Result) << c.Index;
    }
    EXPECT_TRUE(IsDelimiter(u",;", u"a,b", 2));
    EXPECT_FALSE(IsDelimiter(u",;", u"a,b", 1));
    EXPECT_FALSE(IsDelimiter(u",;", u"a,b", 0));
    EXPECT_FALSE(IsDelimiter(u",;", u"a,b", 4));
    EXPECT_EQ(LastDelimiter(u"\\/", u"a/b\\c"), 4);
    EXPECT_EQ(LastDelimiter(u"\\/", u"abc"), 0);
}

TEST(StringUtilsTest, StringReplace)
{
    EXPECT_EQ(StringReplace(u"aAaA", u"a", u"b", {}), u"bAaA");
    EXPECT_EQ(StringReplace(u"aAaA", u"a", u"b", {rfReplaceAll}), u"bAbA");
    EXPECT_EQ(StringReplace(u"aAaA", u"a", u"b", {rfReplaceAll, rfIgnoreCase}), u"bbbb");
    EXPECT_EQ(StringReplace(u"xAa", u"a", u"b", {rfIgnoreCase}), u"xba");
    // The scan resumes behind each match: the first two letters become b, and the single a left
    // over cannot match.
    EXPECT_EQ(StringReplace(u"aaa", u"aa", u"b", {rfReplaceAll}), u"ba");
    // Replacement text is not scanned again; otherwise an a that yields aa would never come to an
    // end.
    EXPECT_EQ(StringReplace(u"ab", u"a", u"aa", {rfReplaceAll}), u"aab");
    EXPECT_EQ(StringReplace(u"abc", u"", u"x", {rfReplaceAll}), u"abc");
    EXPECT_EQ(StringReplace(u"abc", u"abcd", u"x", {rfReplaceAll, rfIgnoreCase}), u"abc");
    EXPECT_EQ(StringReplace(u"%TITLE% - %title%", u"%title%", u"T", {rfReplaceAll}), u"%TITLE% - T");
}

TEST(StringUtilsTest, Quoting)
{
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
    // Text is unquoted only if it opens with the quote and a closing one is found. Doubled quotes
    // inside fold to one, and text after the closing quote is dropped, so 'ab'cd gives ab. In 'a''
    // the last two quotes form a pair, nothing closes the text, and it comes back unchanged.
    const struct {
        const char16_t* Text;
        const char16_t* Result;
    } cases[] = {{u"'it''s'", u"it's"}, {u"abc", u"abc"}, {u"'abc", u"'abc"}, {u"''", u""},
                 {u"'ab'cd", u"ab"},    {u"", u""},       {u"'", u"'"},       {u"'a''", u"'a''"}};
    for (const auto& c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.Text, u'\''), c.Result) << StringToUtf8(c.Text);
    EXPECT_EQ(AnsiDequotedStr(QuotedStr(u"x''y"), u'\''), u"x''y");
}

TEST(StringUtilsTest, SplitAndBuild)
{
    using V = std::vector<UnicodeString>;
    // Each character of the second argument separates by itself, and two separators in a row leave
    // an empty part between them.
    EXPECT_EQ(SplitString(u"a,b;;c", u",;"), (V{u"a", u"b", u"", u"c"}));
    EXPECT_EQ(SplitString(u"", u","), V{});
    EXPECT_EQ(SplitString(u"abc", u","), V{u"abc"});
    EXPECT_EQ(SplitString(u"a,", u","), (V{u"a", u""}));
    EXPECT_EQ(StringOfChar(u'-', 3), u"---");
    EXPECT_EQ(StringOfChar(u'-', 0), u"");
    EXPECT_EQ(StringOfChar(u'-', -1), u"");
}

TEST(StringUtilsTest, Identifiers)
{
    // With the second argument true, dots may join parts that are identifiers themselves, so a..b,
    // a. and .a fail for an empty part.
    const struct {
        const char16_t* Text;
        bool Plain, Dotted;
    } cases[] = {{u"abc", true, true},   {u"_a1", true, true},   {u"1a", false, false}, {u"", false, false},
                 {u"a.b", false, true},  {u"a..b", false, false}, {u"a.", false, false}, {u".a", false, false},
                 {u"a b", false, false}, {u"\u00C4", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidIdent(c.Text), c.Plain) << StringToUtf8(c.Text);
        EXPECT_EQ(IsValidIdent(c.Text, true), c.Dotted) << StringToUtf8(c.Text);
    }
}
