/*
 * Checks the text parser and its helper functions on short literals. A parser is built from its
 * delimiters, its quote characters and its spaces; flags then decide which kinds of token are
 * returned and how quoted text comes out. The free functions work on a cursor and a remaining
 * length that they move forward, so repeated calls walk through one text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "version3/NUX/NUX.Parsers.h"

namespace v3 {
namespace {

// Initialize starts the parser over, so one parser can serve several texts with its flags changed
// in between. The token is reused by the loop, hence the copy through ToString.
std::vector<UnicodeString> Tokens(TNUXParser& AParser, const UnicodeString& AText)
{
    AParser.Initialize(AText);
    std::vector<UnicodeString> tokens;
    TNUXParserToken token;
    while (AParser.GetToken(token))
        tokens.push_back(token.ToString());
    return tokens;
}

TEST(V3NUXParsersTest, OnlyDelimitersEndWords)
{
    // No character counts as a space here, so the blank after the comma stays part of the second
    // word.
    TNUXParser parser(u",", u"", u"");
    EXPECT_EQ(Tokens(parser, u"ab, cd"), (std::vector<UnicodeString>{u"ab", u" cd"}));
    EXPECT_EQ(parser.ClassName(), u"TNUXParser");
}

TEST(V3NUXParsersTest, QuotedTexts)
{
    // The quote is listed as a delimiter too. Without the single-token flag it ends words and
    // comes back as a token of its own, while the equals sign and blanks are dropped.
    TNUXParser parser(u" =\"", u"\"", u" ");
    EXPECT_EQ(Tokens(parser, u"a=\"b c\""), (std::vector<UnicodeString>{u"a", u"\"", u"b", u"c", u"\""}));
    parser.QuotedTextAsSingleToken = true;
    EXPECT_EQ(Tokens(parser, u"a=\"b c\" d"), (std::vector<UnicodeString>{u"a", u"b c", u"d"}));
    // An empty quoted text is a token, and what follows it is still read.
    EXPECT_EQ(Tokens(parser, u"x \"\" y"), (std::vector<UnicodeString>{u"x", u"", u"y"}));
    EXPECT_EQ(Tokens(parser, u"\"open end"), (std::vector<UnicodeString>{u"open end"}));
    // The quotes now stay in the token. An unclosed text runs to the end and keeps just its
    // opening quote.
    parser.QuotedTextAsSingleTokenUnquot = false;
    EXPECT_EQ(Tokens(parser, u"\"b c\" \"d"), (std::vector<UnicodeString>{u"\"b c\"", u"\"d"}));
    EXPECT_EQ(Tokens(parser, u"\"\""), (std::vector<UnicodeString>{u"\"\""}));
}

TEST(V3NUXParsersTest, SkippedKinds)
{
    // The quote is both delimiter and quote, and SkipQuots wins: four characters give three
    // tokens, although delimiters are not skipped.
    TNUXParser parser(u" ,'", u"'", u" ");
    parser.SkipSpaces = false;
    parser.SkipDelimiters = false;
    parser.SkipQuots = true;
    parser.Initialize(u"a ,'");
    std::vector<Integer> types;
    TNUXParserToken token;
    while (parser.GetToken(token))
        types.push_back(token.TokenType);
    EXPECT_EQ(types, (std::vector<Integer>{ttWord, ttSpace, ttDelimiter}));

    token.Data = u"Key";
    token.DataLength = 3;
    EXPECT_TRUE(token.Compare(u"KEY", true));
    EXPECT_FALSE(token.Compare(u"KEY", false));
    // A matching beginning is not enough; the lengths must agree as well.
    EXPECT_FALSE(token.Compare(u"Ke", true));
}

TEST(V3NUXParsersTest, CursorHelpers)
{
    const UnicodeString text = u"one\r\ntwo\rthree\n\nfour";
    const char16_t* cursor = text.data();
    Integer left = Integer(text.size());
    TNUXParserToken token;
    std::vector<std::pair<bool, UnicodeString>> lines;
    // The loop goes by the remaining length because ParseLine returns false for an empty line yet
    // still moves past it.
    while (left > 0) {
        const bool filled = ParseLine(cursor, left, token);
        lines.emplace_back(filled, token.ToString());
    }
    EXPECT_EQ(lines, (std::vector<std::pair<bool, UnicodeString>>{
                         {true, u"one"}, {true, u"two"}, {true, u"three"}, {false, u""}, {true, u"four"}}));

    const UnicodeString pairs = u"a=1;;b";
    cursor = pairs.data();
    left = Integer(pairs.size());
    EXPECT_TRUE(ParseTokenUntilChar(cursor, left, token, u';'));
    EXPECT_EQ(token.ToString(), u"a=1");
    // The empty piece between the two semicolons gives false, but it is consumed, so the next call
    // reaches b.
    EXPECT_FALSE(ParseTokenUntilChar(cursor, left, token, u';'));
    EXPECT_TRUE(ParseTokenUntilChar(cursor, left, token, u';'));
    EXPECT_EQ(token.ToString(), u"b");
    EXPECT_EQ(left, 0);
}

TEST(V3NUXParsersTest, ExtractBetween)
{
    struct TCase {
        const char16_t* Start;
        const char16_t* End;
        const char16_t* Result;
        Integer StartPos, EndPos;
    };
    // Positions count from 1 and the search ignores case. The opening tag is at 3 and the closing
    // one at 10; with no end text the end is 18, one past the 17 characters. A missing start gives
    // 0 for both, a missing end keeps the start position.
    const TCase cases[] = {
        {u"<B>", u"</b>", u"bold", 3, 10},
        {u"<b>", u"", u"bold</b> end", 3, 18},
        {u"<i>", u"</i>", u"", 0, 0},
        {u"<b>", u"<x>", u"", 3, 0},
    };
    for (const TCase& c : cases) {
        // Starting at -1 shows that both positions are written even when nothing is found.
        Integer start = -1, end = -1;
        EXPECT_EQ(ExtractBetween(u"a <b>bold</b> end", c.Start, c.End, start, end), c.Result) << StringToUtf8(c.Start);
        EXPECT_EQ(start, c.StartPos);
        EXPECT_EQ(end, c.EndPos);
    }
}

TEST(V3NUXParsersTest, UnquoteStripsEachEndOnItsOwn)
{
    // The two ends need not match, and a lone quote is left as it is.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"'text\"", u"text"}, {u"\"text", u"text"}, {u"text'", u"text"}, {u"\"", u"\""}, {u"\"\"", u""}, {u"ab", u"ab"},
    };
    for (const auto& [in, out] : cases) {
        UnicodeString s = in;
        UnquoteString(s);
        EXPECT_EQ(s, out) << StringToUtf8(in);
    }
    const UnicodeString range = u"abcdef";
    // The end pointer is exclusive, so offsets 1 to 4 give three characters. A reversed range is
    // empty.
    EXPECT_EQ(WideStringFromRange(range.data() + 1, range.data() + 4), u"bcd");
    EXPECT_EQ(WideStringFromRange(range.data() + 4, range.data() + 1), u"");
}

} // namespace
} // namespace v3
