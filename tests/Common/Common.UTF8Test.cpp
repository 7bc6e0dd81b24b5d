#include <gtest/gtest.h>

#include <string>

#include "Common/Common.UTF8.h"

namespace {

TEST(CommonUTF8Test, EncodesUTF8PerCodeUnit)
{
    EXPECT_EQ(EncodeUTF8(u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
    // Surrogate halves are written one by one, as peers expect.
    EXPECT_EQ(EncodeUTF8(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(CommonUTF8Test, DecodesUTF8)
{
    struct Case {
        const char* Bytes;
        const char16_t* Text;
    };
    const Case cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC", u"A\u00E9\u20AC"},
        {"a\xF0\x9F\x98\x80" "b", u"a\U0001F600b"},   // four bytes: a surrogate pair
        {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},   // halves encoded separately
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xE2\x28\xAC", u""},                         // bad continuation
        {"\xE2\x82", u""},                             // cut short
        {"x\xC3", u""},
        {"\xF0\x9F\x98", u""},
        {"\xF4\x90\x80\x80", u""},                     // beyond U+10FFFF
        {"\xF0\x80\x80\x80", u""},                     // not a supplementary char
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUTF8(c.Bytes), c.Text) << c.Bytes;
    UnicodeString all;
    for (char32_t c = 1; c < 0x10000; c += 7)
        all.push_back(char16_t(c));
    EXPECT_EQ(DecodeUTF8(EncodeUTF8(all)), all);
}

// Long ASCII runs take a faster path: what follows them at any offset
// decodes, or fails, as it does alone.
TEST(CommonUTF8Test, DecodesWhatFollowsLongASCIIRuns)
{
    for (size_t run = 0; run < 40; ++run) {
        const std::string ascii(run, 'q');
        const UnicodeString text(run, u'q');
        EXPECT_EQ(DecodeUTF8(ascii + "\xC3\xA9" + ascii), text + u"\u00E9" + text) << run;
        EXPECT_EQ(DecodeUTF8(ascii + "\xE2\x28" + ascii), u"") << run;
        EXPECT_EQ(DecodeUTF8(ascii + "\xC3" + ascii, true), text + u"\uFFFD" + text) << run;
    }
}

// ASCII runs go 16 units at a time: a unit of each length class behind and
// before runs of every length up to 40 is written as it is alone, and the
// ASCII prefix ends where it stands (0x7F and 0x80 being the edge).
TEST(CommonUTF8Test, EncodesWhatFollowsLongASCIIRuns)
{
    const struct {
        char16_t Unit;
        const char* Bytes;
    } units[] = {{u'\x7F', "\x7F"}, {u'\x80', "\xC2\x80"}, {u'\u07FF', "\xDF\xBF"}, {u'\uFFFF', "\xEF\xBF\xBF"}};
    for (size_t run = 0; run < 40; ++run)
        for (const auto& u : units) {
            const UnicodeString ascii(run, u'q');
            const UnicodeString text = ascii + u.Unit + ascii;
            EXPECT_EQ(EncodeUTF8(text), std::string(run, 'q') + u.Bytes + std::string(run, 'q')) << run;
            EXPECT_EQ(ASCIIPrefixLength(text), u.Unit < 0x80 ? text.size() : run) << run;
            if (u.Unit < 0x80) {
                std::string narrow(text.size(), '\0');
                NarrowASCII(text, narrow.data());
                EXPECT_EQ(narrow, std::string(run, 'q') + u.Bytes + std::string(run, 'q')) << run;
            }
        }
}

TEST(CommonUTF8Test, ReplacesWhatStartsNoSequence)
{
    struct Case {
        const char* Bytes;
        const char16_t* Text;
    };
    const Case cases[] = {
        {"a\xE2\x28\xAC" "b", u"a\uFFFD(\uFFFDb"},      // the lead and the stray continuation
        {"x\xC3", u"x\uFFFD"},
        {"\xF0\x9F\x98\x80\xF0\x9F", u"\U0001F600\uFFFD\uFFFD"},
        {"ok", u"ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUTF8(c.Bytes, true), c.Text) << c.Bytes;
}

} // namespace
