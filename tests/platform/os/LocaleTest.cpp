/*
 * Checks language-dependent text functions: comparison, sort keys, case mapping, and how the
 * user's locale and interface language are derived from the environment. The locale is one setting
 * for the whole process, so the fixture sets it to US English before and after each test. Some
 * tests switch to Swedish or Turkish, where the same letters sort or change case differently.
 * Others alter the locale variables and restore them, keeping an unset variable apart from an
 * empty one where that matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "platform/os/Locale.h"

namespace {

// Without the reset, a test that switches the language would change the results of those that run
// after it.
class LocaleTest : public testing::Test {
protected:
    void SetUp() override { SetUserLocale(u"en-US"); }
    void TearDown() override { SetUserLocale(u"en-US"); }
};

// Reduces a comparison to -1, 0 or 1, because only the sign of the result carries meaning.
int Sign(Integer value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST_F(LocaleTest, ComparesInTheLocaleOrder)
{
    struct Case {
        const char16_t* A;
        const char16_t* B;
        bool IgnoreCase;
        int Expected;
    };
    const Case cases[] = {
        {u"a", u"A", false, -1},                  // lower case first
        {u"A", u"b", false, -1},                  // letters before case
        {u"a", u"A", true, 0},
        {u"Straße", u"STRASSE", true, 1},         // ß is not "SS": lengths are kept
        {u"\uFF21", u"A", false, 1},              // full-width A is not A
        {u"\uFF41", u"A", true, 1},
        {u"ab", u"a\u200Bb", false, -1},          // zero-width space counts
        {u"ab", u"A\u200BB", true, -1},
        {u"\u00E9", u"e\u0301", false, 0},        // canonically equivalent
        {u"\u00E9", u"E\u0301", true, 0},
        {u"", u"a", false, -1},
        {u"abc", u"abd", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.A) + " / " + StringToUtf8(c.B));
        EXPECT_EQ(Sign(LocaleCompare(c.A, c.B, c.IgnoreCase)), c.Expected);
        // Swapping the texts must flip the sign. An order that fails this would break sorting.
        EXPECT_EQ(Sign(LocaleCompare(c.B, c.A, c.IgnoreCase)), -c.Expected);
        // Sort keys order the texts alike.
        EXPECT_EQ(Sign(LocaleSortKey(c.A, c.IgnoreCase).compare(LocaleSortKey(c.B, c.IgnoreCase))), c.Expected);
    }
    // The texts differ only after 1000 equal characters, so a key cut off at some fixed length
    // would make the last check find them equal.
    const UnicodeString longText(1000, u'x');
    EXPECT_EQ(LocaleSortKey(longText + u"a", true), LocaleSortKey(UnicodeString(1000, u'X') + u"A", true));
    EXPECT_LT(LocaleSortKey(longText + u"a", false), LocaleSortKey(longText + u"b", false));
    EXPECT_TRUE(AnsiSameText(u"Skin.XML", u"skin.xml"));
    EXPECT_FALSE(AnsiSameText(u"skin", u"skin\u200B"));
    EXPECT_LT(AnsiCompareStr(u"a", u"A"), 0);
    EXPECT_EQ(AnsiCompareText(u"a", u"A"), 0);
}

TEST_F(LocaleTest, SortsCaseSensitivelyWithLowerCaseFirst)
{
    std::vector<UnicodeString> items = {u"b", u"A", u"a", u"B"};
    // std::sort needs a strict order, so equal texts must give false; hence the test for less than
    // zero.
    std::sort(items.begin(), items.end(),
              [](const UnicodeString& x, const UnicodeString& y) { return LocaleCompare(x, y, false) < 0; });
    EXPECT_EQ(items, (std::vector<UnicodeString>{u"a", u"A", u"b", u"B"}));
}

TEST_F(LocaleTest, IgnoringCaseWorksBeyondTheStackBuffer)
{
    UnicodeString lower(1000, u'x'), upper(1000, u'X');
    EXPECT_EQ(LocaleCompare(lower + u"a", upper + u"A", true), 0);
    EXPECT_LT(LocaleCompare(lower + u"a", upper + u"B", true), 0);
    // Compares buffers by their lengths, not by terminators.
    const char16_t buffer[] = u"abcabd";
    // The first three units, "abc", are followed directly by "abd" with no terminator between
    // them. Reading past the length would compare "abcabd" with "ABC" and find them different.
    EXPECT_EQ(LocaleCompare(buffer, 3, u"ABC", 3, true), 0);
    EXPECT_LT(LocaleCompare(buffer, 3, buffer + 3, 3, false), 0);
}

TEST_F(LocaleTest, FollowsTheUserLocaleOnEveryThread)
{
    // Swedish sorts ö after z, English before.
    EXPECT_LT(LocaleCompare(u"\u00F6", u"z", false), 0);
    // Set before the threads start, so that each of them must see the new locale without setting
    // it itself.
    SetUserLocale(u"sv-SE");
    EXPECT_EQ(UserLocale(), u"sv-SE");
    EXPECT_GT(LocaleCompare(u"\u00F6", u"z", false), 0);
    // Sized in advance so that each thread writes to its own element and no lock is needed. The
    // joins come before the results are read.
    std::vector<int> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&results, t] {
            int ok = 0;
            // A round counts only when both comparisons are right, so a single wrong answer leaves
            // the total below 500.
            for (int i = 0; i < 500; ++i)
                ok += LocaleCompare(u"\u00F6", u"z", false) > 0 && LocaleCompare(u"a", u"A", true) == 0;
            results[t] = ok;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(results, (std::vector<int>{500, 500, 500, 500}));
}

TEST_F(LocaleTest, DefaultLocaleComesFromTheEnvironment)
{
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    // The encoding after the dot and the modifier after the at sign are dropped, and the
    // underscore becomes a hyphen. An empty argument to SetUserLocale asks for this lookup.
    setenv("LC_ALL", "de_DE.UTF-8@euro", 1);
    SetUserLocale(u"");
    EXPECT_EQ(UserLocale(), u"de-DE");
    setenv("LC_ALL", "C", 1);
    SetUserLocale(u"");
    EXPECT_EQ(UserLocale(), u"en-US");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(LocaleTest, InterfaceLanguageIdComesFromTheMessagesLocale)
{
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The variables are all cleared first, so the environment of the test run can't decide the
    // result. The optional keeps an unset variable distinct from an empty one, which matters when
    // they are restored.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    struct TCase {
        const char* Messages;
        LANGID Id;
    };
    // The low ten bits of an id name the language and the bits above them the region. French is
    // 0x0C and Canada its region 3, so 3 * 0x400 + 0x0C gives 0xC0C. "C", an empty value and an
    // unknown name fall back to US English, 0x409.
    for (const TCase& c : {TCase{"de_DE.UTF-8", 0x407}, TCase{"fr_CA", 0xC0C}, TCase{"ru_RU.UTF-8@x", 0x419},
                           TCase{"C", 0x409}, TCase{"", 0x409}, TCase{"xx_YY", 0x409}}) {
        setenv("LC_MESSAGES", c.Messages, 1);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.Id) << c.Messages;
    }
    setenv("LANG", "ja_JP.UTF-8", 1);
    setenv("LC_MESSAGES", "", 1);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x411) << "LANG when LC_MESSAGES is empty";
    for (size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
}

TEST_F(LocaleTest, CaseMappingKeepsLengths)
{
    // The sharp s stays as it is because its full upper case, "SS", would make the text longer.
    EXPECT_EQ(AnsiUpperCase(u"stra\u00DFe \u00E9"), u"STRA\u00DFE \u00C9");
    // U+0130 becomes a plain "i". Its full lower case adds a combining dot, which would take a
    // second unit.
    EXPECT_EQ(AnsiLowerCase(u"\u00C0B\u0130"), u"\u00E0bi");
    // Surrogates stay as they are, even where the character has a case.
    EXPECT_EQ(AnsiUpperCase(u"\U00010428"), u"\U00010428");
    EXPECT_EQ(CharUpper(u'\uFF41'), u'\uFF21');
    EXPECT_EQ(LinguisticUpperCase(u"file"), u"FILE");
    // Turkish pairs the dotted i with U+0130 and the dotless one with I. Only the linguistic
    // functions follow this; AnsiUpperCase gives the same result as before, so it suits text that
    // isn't language.
    SetUserLocale(u"tr-TR");
    EXPECT_EQ(LinguisticUpperCase(u"file"), u"F\u0130LE");
    EXPECT_EQ(LinguisticLowerCase(u"FILE"), u"f\u0131le");
    EXPECT_EQ(AnsiUpperCase(u"file"), u"FILE");
}

} // namespace
