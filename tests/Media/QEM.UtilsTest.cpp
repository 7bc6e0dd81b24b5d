/*
 * Checks two text repairs: moving guest performers from a title into the artist list, and decoding
 * text whose code page is unknown. The second depends on the environment's language and the system
 * code page, so its tests set these first and then compare decoded strings. TLanguage makes the
 * language change temporary by restoring the variables when it goes out of scope.
 */
#include "Media/QEM.Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/CodePages.h"

TEST(MetaDataResolver, MovesGuestsIntoTheArtists)
{
    // Process edits both strings in place. Guests are added after the existing artists and
    // duplicates are dropped: "A ft. B;A" becomes "A;B".
    struct Case {
        const char16_t* title;
        const char16_t* artists;
        const char16_t* newTitle;
        const char16_t* newArtists;
    } cases[] = {
        {u"Song (feat. B, C)", u"A", u"Song", u"A;B;C"},
        {u"A feat. B - Song", u"A", u"Song", u"A;B"},
        {u"Song [Bonus Track]", u"A", u"Song", u"A"},
        {u"Song", u"A ft. B;A", u"Song", u"A;B"},
        {u"Песня (при участии Б)", u"А", u"Песня", u"А;Б"},
        {u"Song", u"", u"Song", u""},
    };
    for (const Case& c : cases) {
        UnicodeString title = c.title, artists = c.artists;
        TQEMMetaDataResolver::Process(title, artists);
        EXPECT_EQ(title, c.newTitle) << StringToUtf8(c.title);
        EXPECT_EQ(artists, c.newArtists) << StringToUtf8(c.title);
    }
    // A long hostile title ends within the match limit.
    UnicodeString title = UnicodeString(20000, u'a') + u" (feat " + UnicodeString(20000, u'(');
    // Just the first artist is checked, since the point is that the call returns with its input
    // largely intact.
    UnicodeString artists = u"A";
    TQEMMetaDataResolver::Process(title, artists);
    EXPECT_EQ(artists.substr(0, 1), u"A");
}

namespace {

// Pins the language the validator looks at.
struct TLanguage {
    explicit TLanguage(const char* lang)
    {
        // LC_ALL and LC_MESSAGES outrank LANG, so they must be unset for LANG to take effect. Each
        // value is copied before unsetenv, which may invalidate the pointer.
        for (const char* name : {"LC_ALL", "LC_MESSAGES"})
            if (const char* v = std::getenv(name))
                FSaved.emplace_back(name, v), unsetenv(name);
        if (const char* v = std::getenv("LANG"))
            FSaved.emplace_back("LANG", v);
        setenv("LANG", lang, 1);
    }
    ~TLanguage()
    {
        // LANG is cleared first, so it ends up unset again if it was not set before.
        unsetenv("LANG");
        for (auto& [name, value] : FSaved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> FSaved;
};

} // namespace

TEST(CodePageValidator, CyrillicEnvironment)
{
    TLanguage russian("ru_RU.UTF-8");
    ASSERT_TRUE(TQEMCodePageValidator::IsCyrillicEnvironment());
    // Windows-1251 bytes read as Latin-1.
    EXPECT_EQ(TQEMCodePageValidator::Validate(std::string_view("\xCF\xF0\xE8\xE2\xE5\xF2")), u"Привет");
    // A single high letter beside a Latin one is left alone, as real Latin-1 text may look like
    // that.
    EXPECT_EQ(TQEMCodePageValidator::Validate(UnicodeString(u"Ïa")), u"Ïa");
    // The explicit length of 5 is needed because of the embedded zero, which would otherwise end
    // the string.
    EXPECT_EQ(TQEMCodePageValidator::Validate(std::string_view("\xCF\xF0_\0\xE8", 5)),
              UnicodeString(u"Пр_\0и", 5));
    // Ω lies outside Latin-1, so this text cannot be misread bytes and stays unchanged.
    EXPECT_EQ(TQEMCodePageValidator::Validate(UnicodeString(u"Ω\xE8")), u"Ω\xE8");
}

TEST(CodePageValidator, OtherEnvironmentsDecodeThroughTheAnsiPage)
{
    TLanguage english("en_US.UTF-8");
    ASSERT_FALSE(TQEMCodePageValidator::IsCyrillicEnvironment());
    // In Windows-1252 the byte 0x80 is the euro sign; in Latin-1 it would be a control character.
    EXPECT_EQ(TQEMCodePageValidator::Validate(std::string_view("caf\xE9 \x80")), u"café €");
    // The system code page counts as well as the language: 1251 makes the environment Cyrillic
    // although LANG is still English.
    SetDefaultSystemCodePage(1251);
    EXPECT_TRUE(TQEMCodePageValidator::IsCyrillicEnvironment());
    SetDefaultSystemCodePage(0);
    // The second argument is a length, so the character 0x100 matters only when it is 2.
    const char16_t wide[] = {u'a', 0x100};
    EXPECT_TRUE(TQEMCodePageValidator::IsASCII16(wide, 1));
    EXPECT_FALSE(TQEMCodePageValidator::IsASCII16(wide, 2));
}
