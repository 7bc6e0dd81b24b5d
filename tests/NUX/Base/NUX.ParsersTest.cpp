/*
 * Checks how text is split into tokens, lines and marked-off parts. Most tokenizer cases go
 * through Scan, which sets the options, hands over the text and drains the parser with ReadAll, so
 * that a whole result can be compared as a list of text and type. Tests that call the parser
 * directly look at what carries over between calls: its position, its character sets and the
 * caller's buffer. The free routines are run over tables, with inputs that are empty, unterminated
 * or lack a marker.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "NUX/Base/NUX.Parsers.h"
#include "platform/os/Locale.h"

namespace {

using TTokens = std::vector<std::pair<UnicodeString, Integer>>;

// Reads from the parser's present position, not from the start of the text. A test can therefore
// take one token by hand and pass the rest here.
TTokens ReadAll(TNUXParser& parser)
{
    TTokens tokens;
    TNUXParserToken token;
    while (parser.GetToken(token))
        tokens.emplace_back(token.ToString(), token.TokenType);
    return tokens;
}

// The defaults drop delimiters but keep quote characters as tokens of their own. The four flags
// are positional, so a test that changes a later one has to spell out those before it.
TTokens Scan(const UnicodeString& text, bool quotedAsOne = false, bool unquote = true, bool skipDelimiters = true,
             bool skipQuots = false)
{
    TNUXParser parser;
    parser.SetQuotedTextAsSingleToken(quotedAsOne);
    parser.SetQuotedTextAsSingleTokenUnquot(unquote);
    parser.SetSkipDelimiters(skipDelimiters);
    parser.SetSkipQuots(skipQuots);
    parser.Initialize(text);
    return ReadAll(parser);
}

TEST(NUXParsersTest, SplitsIntoTokens)
{
    // The spaces and the plus sign all delimit and are skipped, so only the two letters remain.
    EXPECT_EQ(Scan(u"a + b"), (TTokens{{u"a", ptkText}, {u"b", ptkText}}));
    // With skipDelimiters off, the equals sign comes back as a token between its neighbours.
    EXPECT_EQ(Scan(u"x=1", false, true, false), (TTokens{{u"x", ptkText}, {u"=", ptkDelimiter}, {u"1", ptkText}}));
    EXPECT_EQ(Scan(u"\u201Cab\u201D"), (TTokens{{u"ab", ptkText}})) << "typographic quotes delimit";
    EXPECT_EQ(Scan(u""), TTokens{});
}

TEST(NUXParsersTest, ReadsQuotedText)
{
    EXPECT_EQ(Scan(u"'abc' d", true), (TTokens{{u"abc", ptkQuotedText}, {u"d", ptkText}}));
    // Without unquoting, the token keeps both quote characters but still has the type
    // ptkQuotedText.
    EXPECT_EQ(Scan(u"'abc' d", true, false), (TTokens{{u"'abc'", ptkQuotedText}, {u"d", ptkText}}));
    // Only the character that opened the quotation closes it: the double quote inside single
    // quotes is plain content, and the other way round.
    EXPECT_EQ(Scan(u"'a\"b' \"c'd\"", true), (TTokens{{u"a\"b", ptkQuotedText}, {u"c'd", ptkQuotedText}}));
    // Unterminated: the quote alone, then the text.
    EXPECT_EQ(Scan(u"'abc", true), (TTokens{{u"'", ptkQuote}, {u"abc", ptkText}}));
    // skipQuots drops the lone quote of the unterminated case above, and the text after it is
    // still read as ptkText.
    EXPECT_EQ(Scan(u"'abc", true, true, true, true), (TTokens{{u"abc", ptkText}}));
    // Skipping delimiters is on here, yet both quotes are returned: quote characters are governed
    // by skipQuots instead.
    EXPECT_EQ(Scan(u"'abc'"), (TTokens{{u"'", ptkQuote}, {u"abc", ptkText}, {u"'", ptkQuote}}));
}

TEST(NUXParsersTest, EmptyQuotedTextIsAToken)
{
    // The empty quotation must give a token with no text. GetToken's result, not the token's
    // length, therefore tells whether the input has ended.
    EXPECT_EQ(Scan(u"a \"\" b", true), (TTokens{{u"a", ptkText}, {u"", ptkQuotedText}, {u"b", ptkText}}));
    EXPECT_EQ(Scan(u"''", true, false), (TTokens{{u"''", ptkQuotedText}}));
}

TEST(NUXParsersTest, TemporaryCharSetsLastOneCall)
{
    TNUXParser parser;
    parser.Initialize(u"a-b c-d");
    TNUXParserToken token;
    // A set passed to GetToken replaces the parser's own for this call, so the hyphen does not
    // split "a-b". The next reads use the parser's set again and split "c-d" into "c" and "d".
    ASSERT_TRUE(parser.GetToken(token, u" "));
    EXPECT_EQ(token.ToString(), u"a-b");
    EXPECT_EQ(ReadAll(parser), (TTokens{{u"c", ptkText}, {u"d", ptkText}}));

    parser.Initialize(u"x|y");
    // With all three sets empty nothing delimits, and the first token takes the whole text. The
    // next call finds the input used up and returns false, whatever set it is given.
    ASSERT_TRUE(parser.GetToken(token, u"", u"", u""));
    EXPECT_EQ(token.ToString(), u"x|y");
    EXPECT_FALSE(parser.GetToken(token, u"|"));
    parser.Initialize(u"x|y");
    // After the calls with temporary sets, the bar delimits again, as it does in the parser's own
    // set.
    EXPECT_EQ(ReadAll(parser), (TTokens{{u"x", ptkText}, {u"y", ptkText}}));
}

TEST(NUXParsersTest, OwnCharSetsAndCallerMemory)
{
    // Sets given to the constructor replace the defaults: only the comma splits, while the space
    // and the single quotes become ordinary text.
    TNUXParser parser(u",", u"", u"");
    parser.Initialize(u"a b,'c'");
    EXPECT_EQ(ReadAll(parser), (TTokens{{u"a b", ptkText}, {u"'c'", ptkText}}));

    const char16_t text[] = u"abc def";
    TNUXParser counted;
    // The length limits the parser, not the terminating zero: five characters are "abc d", so "ef"
    // is never seen.
    counted.Initialize(text, 5);
    EXPECT_EQ(ReadAll(counted), (TTokens{{u"abc", ptkText}, {u"d", ptkText}}));
    counted.Initialize(text, 2);
    EXPECT_TRUE(counted.MoveToNextSymbol());
    // Compares addresses, not contents: the parser walks the caller's buffer itself, which must
    // stay alive while it is scanned.
    EXPECT_EQ(counted.Scan(), text + 1);
    EXPECT_TRUE(counted.MoveToNextSymbol());
    // Two characters allow two moves. The third fails and leaves ScanCount at 0 instead of going
    // below it.
    EXPECT_FALSE(counted.MoveToNextSymbol());
    EXPECT_EQ(counted.ScanCount(), 0);
}

TEST(NUXParsersTest, TokensCompareWithText)
{
    SetUserLocale(u"en-US");
    const char16_t text[] = u"Width";
    TNUXParserToken token;
    token.Data = text;
    token.DataLength = 5;
    EXPECT_TRUE(token.Compare(u"Width", false));
    EXPECT_FALSE(token.Compare(u"WIDTH", false));
    EXPECT_TRUE(token.Compare(u"WIDTH", true));
    // Ignoring case does not loosen the length check: a prefix of the token is no match.
    EXPECT_FALSE(token.Compare(u"Widt", true));
    token.Reset();
    EXPECT_EQ(token.Data, nullptr);
    EXPECT_EQ(token.ToString(), u"");
    // A reset token has a null Data pointer, and still converts to and compares equal to empty
    // text.
    EXPECT_TRUE(token.Compare(u"", false));
}

TEST(NUXParsersTest, ParsesLines)
{
    struct Case {
        UnicodeString Text;
        std::vector<UnicodeString> Lines; // "" for a call that answers False
    };
    // A carriage return followed by a line feed ends one line, but each of them also ends a line
    // alone. In the reverse order they are two line ends, so "\n\r" gives two empty lines.
    const Case cases[] = {
        {u"a\r\nb", {u"a", u"b"}},
        {u"\r\r", {u"", u""}},
        {u"a\rb\n\nc", {u"a", u"b", u"", u"c"}},
        {u"\n\r", {u"", u""}},
        {u"abc", {u"abc"}},
    };
    for (const Case& c : cases) {
        const char16_t* cursor = c.Text.data();
        Integer count = Integer(c.Text.size());
        std::vector<UnicodeString> lines;
        TNUXParserToken token;
        // ParseLine moves cursor and lowers count by the line and its terminator. Its result says
        // only whether the line has text, so the loop must test count; stopping at the first false
        // would end at a blank line.
        while (count > 0) {
            bool filled = ParseLine(cursor, count, token);
            EXPECT_EQ(filled, token.DataLength > 0);
            lines.push_back(token.ToString());
        }
        EXPECT_EQ(lines, c.Lines) << StringToUtf8(c.Text);
        // Every character, terminators included, must have been consumed.
        EXPECT_EQ(cursor, c.Text.data() + c.Text.size());
    }
}

TEST(NUXParsersTest, ParsesUpToAChar)
{
    UnicodeString text = u"key=value";
    const char16_t* cursor = text.data();
    Integer count = Integer(text.size());
    TNUXParserToken token;
    EXPECT_TRUE(ParseTokenUntilChar(cursor, count, token, u'='));
    EXPECT_EQ(token.ToString(), u"key");
    // Of nine characters, "key" and the separator are gone: 9 - 4 = 5. The separator is consumed
    // but is not part of the token.
    EXPECT_EQ(count, 5);
    // No separator follows, so the token runs to the end of the text.
    EXPECT_TRUE(ParseTokenUntilChar(cursor, count, token, u'='));
    EXPECT_EQ(token.ToString(), u"value");
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(ParseTokenUntilChar(cursor, count, token, u'='));

    text = u"=x";
    cursor = text.data();
    count = 2;
    // False means an empty token here, not the end of input: the leading separator is still
    // consumed, which leaves one character.
    EXPECT_FALSE(ParseTokenUntilChar(cursor, count, token, u'='));
    EXPECT_EQ(count, 1);
}

TEST(NUXParsersTest, StringRoutines)
{
    struct Case {
        UnicodeString In, Out;
    };
    // Only a matching pair of quotes is removed. A single quote character is not its own partner,
    // and mixed quotes stay.
    const Case unquote[] = {
        {u"\"a b\"", u"a b"}, {u"'x'", u"x"}, {u"''", u""}, {u"'", u"'"}, {u"\"a'", u"\"a'"}, {u"a", u"a"},
    };
    // Copies each case, because UnquoteString changes its argument in place.
    for (Case c : unquote) {
        UnquoteString(c.In);
        EXPECT_EQ(c.In, c.Out);
    }
    EXPECT_TRUE(SameTextAscii(u"Abc-1", u"aBC-1"));
    // Case is folded for ASCII letters only, so the two accented forms differ.
    EXPECT_FALSE(SameTextAscii(u"\u00E9", u"\u00C9"));
    EXPECT_FALSE(SameTextAscii(u"ab", u"abc"));

    const char16_t range[] = u"abcdef";
    // The end pointer is exclusive: offsets 1 to 3 give "bc". A reversed range gives empty text.
    EXPECT_EQ(WideStringFromRange(range + 1, range + 3), u"bc");
    EXPECT_EQ(WideStringFromRange(range + 3, range + 1), u"");
    const char bytes[] = "xyz";
    EXPECT_EQ(AnsiStringFromRange(bytes, bytes + 2), "xy");
    EXPECT_TRUE(WideCharInBuffer(u'c', range, 3));
    // The count bounds the search: "d" is at index 3, just past the first three characters.
    EXPECT_FALSE(WideCharInBuffer(u'd', range, 3));
}

TEST(NUXParsersTest, ExtractsBetweenMarkers)
{
    SetUserLocale(u"en-US");
    struct Case {
        const char16_t* S;
        const char16_t* Start;
        const char16_t* End;
        const char16_t* Result;
        Integer StartPos, EndPos;
    };
    // Positions count from 1 and point at the markers, which match without regard to case. In the
    // first row "<B>" starts at 2 and "</b>" at 9. A missing marker gives 0. An empty end marker
    // takes the rest, with the end one past the last character: eight characters give 9.
    const Case cases[] = {
        {u"x<B>text</b>y", u"<b>", u"</B>", u"text", 2, 9},
        {u"x<b>text", u"<b>", u"</b>", u"", 2, 0},
        {u"x<b>text", u"<b>", u"", u"text", 2, 9},
        {u"text</b>", u"<b>", u"</b>", u"", 0, 0},
        {u"<b></b><b>", u"<b>", u"</b>", u"", 1, 4},
    };
    for (const Case& c : cases) {
        // The outputs start with values no case expects, so a call that leaves one of them
        // untouched is noticed.
        UnicodeString result = u"old";
        Integer startPos = -1, endPos = -1;
        WideExtractBetween(c.S, c.Start, c.End, result, startPos, endPos);
        EXPECT_EQ(result, c.Result) << StringToUtf8(c.S);
        EXPECT_EQ(startPos, c.StartPos);
        EXPECT_EQ(endPos, c.EndPos);
    }
}

} // namespace
