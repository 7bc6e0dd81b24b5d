/*
 * Checks conversion between code pages and UTF-16 in both directions. The single-byte pages are
 * compared byte by byte with iconv as an independent reference, while the double-byte pages and
 * UTF-8 are checked against fixed byte strings. The exact conversion is tested against the two
 * ordinary ones, since it should succeed just when a round trip returns the same text. One test
 * changes the default code page, which the whole process shares, and has to put it back.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>

#include "platform/os/CodePages.h"

namespace {

// iconv's decoding of one byte; U+FFFF when iconv leaves the byte undefined.
char16_t IconvDecode(const char* page, Byte b)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as
    // output.
    iconv_t cd = iconv_open("UTF-16LE", page);
    EXPECT_NE(cd, iconv_t(-1)) << page;
    char in[1] = {char(b)};
    Byte out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    // iconv lowers outLeft as it writes. Exactly one UTF-16 unit must come out, so 8 - 2 = 6 bytes
    // have to be left; no output or two units counts as undefined.
    size_t inLeft = 1, outLeft = sizeof out;
    // Pages with combining marks hold a base letter back until the flush.
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
              iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1) && outLeft == sizeof out - 2;
    iconv_close(cd);
    // Joins the bytes low first: 0xAC, 0x20 becomes U+20AC.
    return ok ? char16_t(out[0] | out[1] << 8) : u'\uFFFF';
}

TEST(CodePagesTest, SingleBytePagesMatchIconvAndRoundTrip)
{
    for (Cardinal page : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        std::string name = "CP" + std::to_string(page);
        SCOPED_TRACE(name);
        // Holds every byte value at its own index, including zero, so a position in the decoded
        // text names the byte it came from.
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        UnicodeString text = AnsiToUnicode(all, page);
        // One unit per byte is what makes the indexing below valid, so the test stops here if it
        // fails.
        ASSERT_EQ(text.size(), 256u);
        for (int b = 0; b < 256; ++b) {
            char16_t expected = IconvDecode(name.c_str(), Byte(b));
            // Bytes undefined in the page: C1 controls below 0xA0, else U+FFFD.
            if (expected == u'\uFFFF')
                expected = b < 0xA0 ? char16_t(b) : u'\uFFFD';
            EXPECT_EQ(text[b], expected) << "byte " << b;
        }
        // Undefined bytes that decoded to C1 controls come back unchanged; those that became
        // U+FFFD have lost their value and come back as a question mark.
        std::string back = UnicodeToAnsi(text, page);
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(Byte(back[b]), text[b] == u'\uFFFD' ? Byte('?') : Byte(b)) << "byte " << b;
    }
}

TEST(CodePagesTest, AsciiAndLatin1)
{
    EXPECT_EQ(AnsiToUnicode("A\xE9", 28591), u"A\u00E9");
    // Latin-1 ends at U+00FF, so U+0100 has no byte.
    EXPECT_EQ(UnicodeToAnsi(u"A\u00E9\u0100", 28591), "A\xE9?");
    EXPECT_EQ(AnsiToUnicode("A\xE9", 20127), u"A\uFFFD");
    EXPECT_EQ(UnicodeToAnsi(u"A\u00E9", 20127), "A?");
}

TEST(CodePagesTest, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    struct Case {
        const char16_t* Text;
        Cardinal Page;
        const char* Expected;
    };
    // The expected text has one question mark per character, not per UTF-16 unit: in the 932 row
    // the Thai letter gives one and the surrogate pair gives one.
    const Case cases[] = {
        {u"a\u4E00b", 1252, "a?b"},
        {u"\U0001F600!", 1252, "?!"},      // a surrogate pair is one character
        {u"\xD800x\xDC00", 1251, "?x?"},   // lone surrogates
        {u"\u20AC\u0416", 1251, "\x88\xC6"},
        {u"a\u0E01\U0001F600", 932, "a??"},
        {u"\xD800", 936, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        EXPECT_EQ(UnicodeToAnsi(c.Text, c.Page), c.Expected);
    }
}

// The one-pass conversion answers as the round trip through both directions
// does, for every character of every single-byte page, and for texts of the
// other kinds of page.
TEST(CodePagesTest, ExactConversionAgreesWithTheRoundTrip)
{
    // Converts there and back, then compares with the one-pass answer. U+4E00 in 1252 becomes "?"
    // and returns as "?", so both must say no; the bytes are compared only when both say yes.
    auto agrees = [](std::u16string_view text, Cardinal page) {
        const std::string bytes = UnicodeToAnsi(text, page);
        const bool roundTrips = AnsiToUnicode(bytes, page) == text;
        std::string exact;
        const bool exactly = UnicodeToAnsiExactly(text, page, exact);
        EXPECT_EQ(exactly, roundTrips) << "page " << page << ", first unit " << int(text.empty() ? 0 : text[0]);
        if (exactly && roundTrips) {
            EXPECT_EQ(exact, bytes) << "page " << page;
        }
    };
    for (Cardinal page : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 20127u, 28591u})
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char16_t unit = char16_t(c);
            agrees(std::u16string_view(&unit, 1), page);
        }
    // Covers plain, accented, paired, unmappable and empty text.
    for (const char16_t* text : {u"plain", u"\u00E9t\u00E9", u"\U0001F600", u"a\u4E00b", u""})
        for (Cardinal page : {1252u, 932u, 936u, 65001u})
            agrees(text, page);
}

TEST(CodePagesTest, DoubleBytePagesRoundTrip)
{
    struct Case {
        Cardinal Page;
        const char16_t* Text;
        const char* Bytes;
    };
    // Characters of different widths share a string: the 932 row turns four characters into 1 + 2
    // + 2 + 1 = 6 bytes.
    const Case cases[] = {
        {932, u"A\u65E5\u672C\uFF71", "A\x93\xFA\x96\x7B\xB1"}, // half-width katakana is one byte
        {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {949, u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9"},
        {950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        EXPECT_EQ(UnicodeToAnsi(c.Text, c.Page), c.Bytes);
        EXPECT_EQ(AnsiToUnicode(c.Bytes, c.Page), c.Text);
    }
    // A cut-off lead byte decodes to U+FFFD and the rest goes on.
    EXPECT_EQ(AnsiToUnicode("\x93\xFA\x93", 932), u"\u65E5\uFFFD");
    UnicodeString many;
    for (int i = 0; i < 5000; ++i)
        many += u"\u65E5x";
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(many, 932), 932), many);
}

TEST(CodePagesTest, Utf8AndTheSystemPage)
{
    EXPECT_EQ(UnicodeToAnsi(u"\u20AC", CP_UTF8), "\xE2\x82\xAC");
    // 0xFF never occurs in UTF-8, so it becomes one U+FFFD and the character before it is
    // unharmed.
    EXPECT_EQ(AnsiToUnicode("\xE2\x82\xAC\xFF", CP_UTF8), u"\u20AC\uFFFD");
    EXPECT_EQ(DefaultSystemCodePage(), 1252u);
    // Without a page argument the default page applies, and 0x80 is the euro sign in 1252.
    EXPECT_EQ(AnsiToUnicode("\x80"), u"\u20AC");
    SetDefaultSystemCodePage(1251);
    EXPECT_EQ(AnsiToUnicode("\xC6", CP_ACP), u"\u0416");
    // 0 brings back the built-in default. Without this step, later tests in the same process would
    // convert with 1251.
    SetDefaultSystemCodePage(0);
    EXPECT_EQ(DefaultSystemCodePage(), 1252u);
}

TEST(CodePagesTest, EnumeratesAndNamesThePages)
{
    std::vector<Cardinal> pages = EnumSystemCodePages();
    for (Cardinal page : {874u, 932u, 936u, 949u, 950u, 1250u, 1258u, 20127u, 28591u, 65001u}) {
        EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
        EXPECT_TRUE(IsValidCodePage(page)) << page;
    }
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    // Being a known number elsewhere is not enough: 437 and 1200 are real Windows identifiers, yet
    // they are not accepted here.
    for (Cardinal page : {0u, 1200u, 437u, 99999u})
        EXPECT_FALSE(IsValidCodePage(page)) << page;
    UnicodeString name;
    ASSERT_TRUE(GetCodePageName(1252, name));
    EXPECT_EQ(name, u"1252 (ANSI - Latin I)");
    EXPECT_FALSE(GetCodePageName(437, name));
    // An unsupported page gives empty text, so the result alone does not tell it from empty input.
    EXPECT_EQ(AnsiToUnicode("x", 437), u"");
    EXPECT_EQ(CodePageMaxCharSize(932), 2);
}

} // namespace
