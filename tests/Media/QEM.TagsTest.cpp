/*
 * Checks how a mapped reader moves values between raw tag keys and the properties of a TQEMTag, in
 * both directions. The fixture ties one filer to one tag: SetFieldValue decodes into the tag, and
 * EnumValues turns the tag's properties back into name and value pairs. Tests reach either side
 * directly, so reading and writing can be checked apart. The last test covers the free functions
 * that split a joined value.
 */
#include "Media/QEM.Tags.h"

#include <gtest/gtest.h>

namespace {

struct TTestFiler : TQEMTagMappedReader {
    using TQEMTagMappedReader::TQEMTagMappedReader;
    // The base step runs first, then the test's own keys are added. ARTIST alone passes true as
    // third argument, and 7 shows that a key may be a number.
    void AfterConstruction() override
    {
        TQEMTagMappedReader::AfterConstruction();
        Map("TITLE", u"Title");
        Map("ARTIST", u"Artist", true);
        Map("BPM", u"BPM");
        Map("COMPILATION", u"PartOfCompilation");
        Map("RATING", u"Rating");
        Map(7, u"Album");
    }
};

struct TagsMapTest : testing::Test {
    TQEMTag Tag;
    // Declared after Tag because it holds the tag's address: members are destroyed in reverse
    // order, so the filer goes first.
    std::unique_ptr<TTestFiler, void (*)(TTestFiler*)> Filer{New<TTestFiler>(&Tag, nullptr),
                                                            [](TTestFiler* f) { Free(f); }};
    std::vector<std::pair<std::string, std::string>> Enum(bool split)
    {
        std::vector<std::pair<std::string, std::string>> out;
        Filer->EnumValues([&](const std::string& n, const std::string& v) { out.emplace_back(n, v); }, split);
        return out;
    }
};

} // namespace

TEST_F(TagsMapTest, RepeatedValuesAppendOrReplace)
{
    // "artist" and "ARTIST" reach the same mapping, so the second call appends instead of starting
    // a custom field.
    Filer->SetFieldValue(std::string("artist"), std::string("A"));
    Filer->SetFieldValue(std::string("ARTIST"), std::string("B"));
    EXPECT_EQ(Tag.Artist(), u"A;B");
    Filer->AppendFieldValues = false;
    Filer->SetFieldValue(std::string("ARTIST"), std::string("C"));
    EXPECT_EQ(Tag.Artist(), u"C");
}

TEST_F(TagsMapTest, DecodingTrimsAndFallsBackToAnsi)
{
    Filer->SetFieldValue(std::string("TITLE"), std::string("  Caf\xC3\xA9  "));
    EXPECT_EQ(Tag.Title(), u"Café");
    Filer->AppendFieldValues = false;
    // A lone 0xE9 is not valid UTF-8, so the bytes are decoded through the ANSI page and give the
    // same title.
    Filer->SetFieldValue(std::string("TITLE"), std::string("Caf\xE9"));
    EXPECT_EQ(Tag.Title(), u"Café");
    Filer->SetFieldValue(7, std::string("Album"));
    EXPECT_EQ(Tag.Album(), u"Album");
}

TEST_F(TagsMapTest, NumbersAndBooleans)
{
    // The fraction is cut, not rounded: "120.7" gives 120. Text and negative numbers give 0.
    const std::pair<const char*, Integer> bpms[] = {{"120.7", 120}, {"abc", 0}, {"-5", 0}};
    for (auto [text, bpm] : bpms) {
        Filer->SetFieldValue(std::string("BPM"), std::string(text));
        EXPECT_EQ(Tag.BPM(), bpm) << text;
    }
    Filer->SetFieldValue(std::string("COMPILATION"), std::string("True"));
    EXPECT_TRUE(Tag.PartOfCompilation());
    // The flag is true beforehand, so this shows that an unrecognised word does not clear it,
    // whereas "0" does.
    Filer->SetFieldValue(std::string("COMPILATION"), std::string("maybe"));
    EXPECT_TRUE(Tag.PartOfCompilation());
    Filer->SetFieldValue(std::string("COMPILATION"), std::string("0"));
    EXPECT_FALSE(Tag.PartOfCompilation());
    // A floating-point view cannot be stored or written.
    Filer->Map("GAINVIEW", u"TrackGainAsSingle");
    // Mapping such a property succeeds; the error comes on use. A single mapping of this kind
    // makes the whole enumeration throw.
    EXPECT_THROW(Filer->SetFieldValue(std::string("GAINVIEW"), std::string("1")), ENotSupportedException);
    EXPECT_THROW(Enum(true), ENotSupportedException);
}

TEST_F(TagsMapTest, UnknownFieldsBecomeCustomAndComeLast)
{
    Filer->SetFieldValue(std::string("UNKNOWN"), std::string("\x01raw"));
    Filer->SetFieldValue(99, std::string("num"));
    // The fixture does not map this key, yet it is recognised: it comes out ahead of the custom
    // fields and rounded to two decimals.
    Filer->SetFieldValue(std::string("replaygain_track_gain"), std::string("-3.456 dB"));
    Tag.SetArtist(u"A;;B");
    Tag.SetTitle(u"T");
    Tag.SetRating(0);
    // Splitting drops the empty middle part of "A;;B"; the joined form further down keeps the text
    // untouched. The zero rating is left out of both the split list and the tag's output.
    const auto split = Enum(true);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ARTIST", "A"}, {"ARTIST", "B"}, {"TITLE", "T"}, {"replaygain_track_gain", "-3.46 dB"},
        {"UNKNOWN", "\x01raw"}, {"99", "num"}};
    EXPECT_EQ(split, expected);
    const auto joined = Enum(false);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined[0], (std::pair<std::string, std::string>("ARTIST", "A;;B")));
}

TEST_F(TagsMapTest, ZeroAndFalseAreNotWritten)
{
    Tag.SetRating(0);
    Tag.SetPartOfCompilation(false);
    EXPECT_TRUE(Enum(true).empty());
    Tag.SetRating(3);
    EXPECT_EQ(Enum(true), (std::vector<std::pair<std::string, std::string>>{{"RATING", "3"}}));
}

TEST(TagsEnum, SplitsAndFirstValue)
{
    std::vector<UnicodeString> parts;
    // Empty parts are skipped but spaces stay, so " b" keeps its leading blank.
    TagsEnumValues(u";a; b;;", true, [&](const UnicodeString& p) { parts.push_back(p); });
    EXPECT_EQ(parts, (std::vector<UnicodeString>{u"a", u" b"}));
    parts.clear();
    TagsEnumValues(u"", false, [&](const UnicodeString& p) { parts.push_back(p); });
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(ExtractFirstValue(u"a;b"), u"a");
    EXPECT_EQ(ExtractFirstValue(u"ab"), u"ab");
}
