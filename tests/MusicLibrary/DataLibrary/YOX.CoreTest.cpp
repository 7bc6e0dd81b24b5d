// Fields, indexed strings, value lists and multi-value cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "NUX/Base/NUX.Hashes.h"
#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestOwned.h"

namespace {
// One expected display text: the field formats the value and must give exactly this text.
struct TFieldDisplayCase {
    TYOXField* Field;
    Variant Value;
    const char16_t* Text;
};
} // namespace

TEST(YOXFieldTest, DisplayTexts)
{
    SetUserLocale(u"en-US");
    TYOXTestLibrary lib;
    Integer rock = lib.Artists.GetIndex(u"Rock");
    // Durations are seconds: 327 is 5 times 60 plus 27, and 3725 is one hour, 2 minutes and 5
    // seconds. The size 3670016 is 3.5 times 1048576. In the date -2.5 the whole part goes two
    // days back from 1899.12.30 and the fraction still counts forward, giving noon on the 28th. A
    // date within 1E-13 of zero counts as unset, while 2E-12 is already shown.
    const TFieldDisplayCase cases[] = {
        {lib.Added, 0.0, u""},
        {lib.Added, 1E-13, u""},
        {lib.Added, 2E-12, u"1899.12.30 00:00:00"},
        {lib.Added, EncodeDateTime(2020, 5, 17, 8, 4, 9, 0), u"2020.05.17 08:04:09"},
        {lib.Added, -2.5, u"1899.12.28 12:00:00"},
        {lib.Duration, 327, u"5:27"},
        {lib.Duration, 3725, u"1:02:05"},
        {lib.Size, Int64(3670016), u"3.50 MB"},
        {lib.Artist, 0, u""},
        {lib.Artist, rock, u"Rock"},
        {lib.Artist, 99, u""},
        {lib.Path, u"/Music/song.mp3", u"song.mp3"},
        {lib.Path, u"C:song.mp3", u"song.mp3"},
        {lib.Path, u"song.mp3", u"song.mp3"},
        {lib.Year, 1999, u"1999"},
        {lib.Title, Null(), u""},
    };
    for (const TFieldDisplayCase& c : cases)
        EXPECT_EQ(c.Field->GetDisplayValue(c.Value), c.Text) << StringToUtf8(c.Field->Name());
}

TEST(YOXFieldTest, DisplayTextsFollowTheUserSettings)
{
    // The settings are shared by the whole process and changed in place through the returned
    // reference, so a copy is kept to put back at the end.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u',';
    DefaultFormatSettings().TimeSeparator = u'.';
    TYOXTestLibrary lib;
    EXPECT_EQ(lib.Size->GetDisplayValue(Int64(3670016)), u"3,50 MB");
    // The dots in the date are fixed; the user's separator replaces the colons of the time part
    // alone.
    EXPECT_EQ(lib.Added->GetDisplayValue(EncodeDateTime(2020, 5, 17, 8, 4, 9, 0)), u"2020.05.17 08.04.09");
    // EXPECT checks go on after a failure, so the settings are restored even when a text above is
    // wrong.
    DefaultFormatSettings() = saved;
}

TEST(YOXFieldTest, KindsAttributesAndSummaries)
{
    TYOXTestLibrary lib;
    // The file name can be grouped but, unlike the title, not filtered, and the score is treated
    // the same way.
    EXPECT_EQ(lib.Path->Attributes(), TYOXFieldAttributes{dfaCanGroup});
    EXPECT_EQ(lib.Title->Attributes(), (TYOXFieldAttributes{dfaCanGroup, dfaCanFilter}));
    EXPECT_EQ(lib.Score->Attributes(), TYOXFieldAttributes{dfaCanGroup});
    EXPECT_TRUE(lib.Id->Attributes().Contains(dfaInternal));
    EXPECT_EQ(lib.Id->Index(), 12);
    EXPECT_EQ(lib.Path->GetFieldType(), TYOXFieldType::ftFileName);
    EXPECT_EQ(lib.Artist->GetFieldType(), TYOXFieldType::ftTextIndexed);
    EXPECT_EQ(lib.Duration->GetFieldType(), TYOXFieldType::ftDouble);
    EXPECT_EQ(lib.Size->GetFieldType(), TYOXFieldType::ftInteger);
    // Lengths and sizes add up over a group, a rating is averaged, and a text, which can be
    // neither, shows the group's first value.
    EXPECT_EQ(lib.Duration->GetGroupSummaryType(), fstSum);
    EXPECT_EQ(lib.Size->GetGroupSummaryType(), fstSum);
    EXPECT_EQ(lib.Rating->GetGroupSummaryType(), fstAverage);
    EXPECT_EQ(lib.Title->GetGroupSummaryType(), fstFirst);
    EXPECT_EQ(lib.Title->Caption(), u"Title");
}

TEST(YOXFieldTest, HashesAndEquality)
{
    TYOXTestLibrary lib;
    // Values that compare equal must hash alike: 1.0 and 1 are of different kinds, and -0.0 and
    // 0.0 differ in their bits but not in value.
    EXPECT_EQ(lib.Score->GetValueHash(1.0), lib.Score->GetValueHash(1));
    EXPECT_EQ(lib.Score->GetValueHash(-0.0), lib.Score->GetValueHash(0.0));
    EXPECT_NE(lib.Score->GetValueHash(1.0), lib.Score->GetValueHash(2.0));
    EXPECT_EQ(lib.Year->GetValueHash(5), 5u);
    // An integer field's hash is the low 32 bits of the number, so 0x100000005 gives 5, the same
    // as the plain 5 above.
    EXPECT_EQ(lib.Size->GetValueHash(Int64(0x100000005)), 5u);
    // Other fields hash a value's text, integers included.
    for (Integer index : {0, 7, -42, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()}) {
        // The expected hash covers the UTF-16 units of the decimal text, hence the length in
        // bytes. The smallest Integer is included because its sign cannot be turned without
        // overflow.
        const UnicodeString text = IntToStr(index);
        EXPECT_EQ(lib.Artist->GetValueHash(index), BobJenkinsHash(text.data(), text.size() * sizeof(char16_t), 0))
            << index;
    }
    // The number 7 and the text "7" have the same text and therefore the same hash.
    EXPECT_EQ(lib.Artist->GetValueHash(u"7"), lib.Artist->GetValueHash(7));
    // File names are exact: letter case makes another file.
    EXPECT_TRUE(lib.Path->CompareValues(u"/Music/a.mp3", u"/Music/a.mp3"));
    EXPECT_FALSE(lib.Path->CompareValues(u"/Music/a.mp3", u"/music/a.mp3"));
    EXPECT_NE(lib.Path->GetValueHash(u"/Music/a.mp3"), lib.Path->GetValueHash(u"/music/a.mp3"));
    EXPECT_EQ(lib.Path->GetValueHash(u"/Music/a.mp3"), TYOXFileNames::Hash(u"/Music/a.mp3"));
    // The letter comes from the start of the whole path, here the drive, and not from the file's
    // own name.
    EXPECT_EQ(lib.Path->GetAlphabeticIndexChar(u"c:/Music/a.mp3"), u'C');
    EXPECT_EQ(lib.Title->GetAlphabeticIndexChar(u"abc"), u'A');
    EXPECT_NE(lib.Artist->IdentityHash(), lib.Album->IdentityHash());
}

TEST(YOXFieldTest, AlphabeticIndexLetters)
{
    SetUserLocale(u"en-US");
    const std::pair<const char16_t*, char16_t> cases[] = {
        {u"", u'!'}, {u"(live)", u'!'}, {u" x", u'!'}, {u"`q", u'!'}, {u"\u00e9t\u00e9", u'\u00c9'},
        {u"5th", u'5'}, {u"beta", u'B'}, {u"/x", u'/'},
    };
    for (const auto& [text, letter] : cases)
        EXPECT_EQ(TYOXAlphabeticIndex::GetChar(text), letter) << StringToUtf8(text);
}

TEST(YOXFieldsTest, FindAndRemoveDuplicates)
{
    TYOXTestLibrary lib;
    // Field names are found without regard to letter case: the name is given in lower case here.
    EXPECT_EQ(lib.Provider->FindField(u"artist"), lib.Artist);
    EXPECT_EQ(lib.Provider->FindField(u"nobody"), nullptr);
    TYOXFields fields;
    for (TYOXField* f : {lib.Artist, lib.Album, lib.Artist, lib.Title, lib.Album})
        fields.Add(f);
    // The first occurrence of each field stays in its place, so the five entries shrink to artist,
    // album, title in that order.
    fields.RemoveDuplicates();
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_EQ(fields[0], lib.Artist);
    EXPECT_EQ(fields[1], lib.Album);
    EXPECT_EQ(fields[2], lib.Title);
    TYOXFields other;
    other.Add(lib.Year);
    EXPECT_FALSE(fields.ContainsOneOf(&other));
    other.Add(lib.Title);
    EXPECT_TRUE(fields.ContainsOneOf(&other));
}

// --- Indexed strings --------------------------------------------------------

namespace {
// Writes down each notification as text, so that a test can compare which ones came, in what
// order, and that no others did.
class TRecordingStrings : public TYOXIndexedStrings {
public:
    std::vector<UnicodeString> Events;

protected:
    void DoAdded(Integer index) override { Events.push_back(u"added " + IntToStr(index)); }
    void DoRemoved(Integer index) override { Events.push_back(u"removed " + IntToStr(index)); }
    void DoRenamed(Integer index, const UnicodeString& value, Cardinal hash) override
    {
        Events.push_back(u"renamed " + IntToStr(index) + u" " + value);
    }
};
} // namespace

TEST(YOXIndexedStringsTest, IndexesInOrderOfFirstAppearance)
{
    TRecordingStrings strings;
    // Indexes start at 1 because 0 is kept for the empty text, which is never stored as an entry.
    EXPECT_EQ(strings.GetIndex(u"a"), 1);
    EXPECT_EQ(strings.GetIndex(u"b"), 2);
    EXPECT_EQ(strings.GetIndex(u"a"), 1);
    EXPECT_EQ(strings.GetIndex(u"A"), 3); // exact texts
    EXPECT_EQ(strings.GetIndex(u""), 0);
    EXPECT_EQ(strings.GetValue(2), u"b");
    for (Integer index : {4, 0, -1})
        EXPECT_EQ(strings.GetValue(index), u"");
    // Starts at -1 so that the 0 expected below must have been written by the lookup.
    Integer index = -1;
    EXPECT_TRUE(strings.GetIndex(u"", index));
    EXPECT_EQ(index, 0);
    // This form of the lookup does not add a missing text, which the list of events confirms with
    // three additions and no fourth.
    EXPECT_FALSE(strings.GetIndex(u"zzz", index));
    EXPECT_EQ(strings.Events, (std::vector<UnicodeString>{u"added 1", u"added 2", u"added 3"}));

    // A given index moves the counter on: after 100 the next new text gets 101, not 4.
    strings.AddWithIndex(100, u"x", 0);
    EXPECT_EQ(strings.GetIndex(u"y"), 101);
}

TEST(YOXIndexedStringsTest, RemoveRenameClear)
{
    TRecordingStrings strings;
    strings.GetIndex(u"a");
    strings.GetIndex(u"b");
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { strings.Rename(1, u"b"); }), u"The b is already exists in the table.");
    // Renaming an entry to the text it already has is refused as well, since any present text
    // counts as taken.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { strings.Rename(1, u"a"); }), u"The a is already exists in the table.");
    strings.Rename(1, u"c");
    EXPECT_EQ(strings.GetValue(1), u"c");
    EXPECT_EQ(strings.GetIndex(u"c"), 1);
    Integer index;
    EXPECT_FALSE(strings.GetIndex(u"a", index));
    strings.Remove(1);
    // Removing an index that is gone does nothing, and the events below hold a single "removed 1".
    strings.Remove(1);
    EXPECT_EQ(strings.GetValue(1), u"");
    EXPECT_FALSE(strings.GetIndex(u"c", index));
    strings.Rename(7, u"new"); // a rename of a missing index adds it
    EXPECT_EQ(strings.GetValue(7), u"new");
    EXPECT_EQ(strings.Events, (std::vector<UnicodeString>{u"added 1", u"added 2", u"renamed 1 c", u"removed 1",
                                                          u"renamed 7 new"}));
    strings.Clear();
    EXPECT_FALSE(strings.GetIndex(u"b", index));
    EXPECT_EQ(strings.GetValue(2), u"");
    // Clear drops the entries but not the counter. The highest index so far was 7, so the text
    // that once had 2 now gets 8, and an old index is not given to another text.
    EXPECT_EQ(strings.GetIndex(u"b"), 8);
    Integer visited = 0;
    strings.Enum([&](Integer, const UnicodeString&, Cardinal) { ++visited; });
    EXPECT_EQ(visited, 1);
}

TEST(YOXIndexedStringsTest, EntriesSharingSlotsStayApart)
{
    // Indexes 65535 apart share a slot of the index table only if their
    // hashes do; store texts under chosen hashes so both tables collide.
    TYOXIndexedStrings strings;
    strings.AddWithIndex(1, u"one", 7);
    // The two hashes leave the same remainder by TableSize and so fall in one slot, although they
    // differ.
    strings.AddWithIndex(2, u"two", 7 + TYOXIndexedStrings::TableSize);
    EXPECT_EQ(strings.GetValue(1), u"one");
    EXPECT_EQ(strings.GetValue(2), u"two");
    strings.Remove(2);
    EXPECT_EQ(strings.GetValue(1), u"one");
    // Index 2 is used again under exactly the hash of "one". Removing 1 must then go by the entry
    // itself, or "three" would be lost with it.
    strings.AddWithIndex(2, u"three", 7);
    strings.Remove(1);
    EXPECT_EQ(strings.GetValue(2), u"three");
    EXPECT_EQ(strings.GetValue(1), u"");
}

TEST(YOXIndexedStringsTest, ManyTextsKeepLookupsAndEnumOrder)
{
    // Enough texts for the tables to grow several times; Enum still goes by
    // slots of TableSize, each newest first.
    TYOXIndexedStrings strings;
    strings.AddWithIndex(1, u"older", 7);
    strings.AddWithIndex(2, u"newer", 7 + TYOXIndexedStrings::TableSize);
    // Added last but in slot 3, so Enum must visit it before the two entries of slot 7.
    strings.AddWithIndex(3, u"first", 3);
    constexpr Integer count = 5000;
    // Indexes 1 to 3 are taken, so the counter goes on at 4 and each text's number equals its
    // index.
    for (Integer i = 4; i <= count; ++i)
        EXPECT_EQ(strings.GetIndex(u"text " + IntToStr(i)), i);
    for (Integer i = 4; i <= count; ++i) {
        ASSERT_EQ(strings.GetValue(i), u"text " + IntToStr(i));
        Integer index = 0;
        ASSERT_TRUE(strings.GetIndex(u"text " + IntToStr(i), index));
        ASSERT_EQ(index, i);
    }
    strings.Remove(2500);
    EXPECT_EQ(strings.GetValue(2500), u"");
    EXPECT_EQ(strings.GetValue(2501), u"text 2501");

    std::vector<std::pair<Cardinal, Integer>> visited;
    strings.Enum([&](Integer index, const UnicodeString&, Cardinal hash) {
        visited.emplace_back(hash % TYOXIndexedStrings::TableSize, index);
    });
    ASSERT_EQ(visited.size(), size_t(count - 1));
    // The comparison looks at the slot alone; entries of one slot may follow each other in any
    // order here, and the check of 2 before 1 covers that order.
    EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    auto at = [&](Integer index) {
        return std::find_if(visited.begin(), visited.end(), [&](const auto& v) { return v.second == index; });
    };
    EXPECT_LT(at(3), at(2));
    // A later text that fell into this slot would be newer than both and stand before them, so the
    // two stay neighbours.
    EXPECT_EQ(at(2) + 1, at(1)); // same slot: the newer first

    // An index stored twice answers the newer entry, also after growing.
    TYOXIndexedStrings twice;
    twice.AddWithIndex(9, u"stale", 0);
    twice.AddWithIndex(9, u"fresh", 0);
    for (Integer i = 10; i < 1000; ++i)
        twice.GetIndex(u"t" + IntToStr(i));
    EXPECT_EQ(twice.GetValue(9), u"fresh");
    // Takes away the newest entry of the index and uncovers the older one below it.
    twice.Remove(9);
    EXPECT_EQ(twice.GetValue(9), u"stale");
}

TEST(YOXIndexedStringsTest, HashesAreLookup3)
{
    // The text is hashed as UTF-8, so this single character counts as the two bytes C3 A9. A
    // field's hash of a value's text, by contrast, covers UTF-16 units.
    EXPECT_EQ(TYOXIndexedStrings::HashOfValue(u"\u00e9"), BobJenkinsHash("\xc3\xa9", 2, 0));
    EXPECT_EQ(TYOXIndexedStrings::HashOfValue(u"Rock"), BobJenkinsHash("Rock", 4, 0));
    UnicodeString longText(200, u'x');
    EXPECT_EQ(TYOXIndexedStrings::HashOfValue(longText), BobJenkinsHash(std::string(200, 'x').data(), 200, 0));
    // The index is hashed as four bytes, lowest first: 0x201 is 1, 2, 0, 0.
    Byte bytes[] = {1, 2, 0, 0};
    EXPECT_EQ(TYOXIndexedStrings::HashOfIndex(0x201), BobJenkinsHash(bytes, 4, 0));
}

// --- Values and multi-value cells -------------------------------------------

TEST(YOXValuesTest, PlainAndUniqueLists)
{
    TYOXValues values;
    TYOXUniqueValues unique;
    // The plain list keeps all four values in the order added; the unique one drops the second 3
    // and sorts, giving 1, 2, 3.
    for (Integer v : {3, 1, 3, 2}) {
        values.Add(v);
        unique.Add(v);
    }
    EXPECT_EQ(values.Count(), 4);
    EXPECT_EQ(values.IndexOf(3), 0);
    ASSERT_EQ(unique.Count(), 3);
    EXPECT_EQ(unique.ToIntegerList(), (std::vector<Integer>{1, 2, 3}));
    EXPECT_EQ(unique.IndexOf(2), 1);
    EXPECT_EQ(unique.IndexOf(5), -1);
    unique.Add(2.0); // equal to 2
    EXPECT_EQ(unique.Count(), 3);
    values.Add(u"x");
    // One text that is not a number makes the whole conversion throw.
    EXPECT_THROW(values.ToIntegerList(), EVariantTypeCastError);
}

TEST(YOXMultiValueTest, EnumAndCheck)
{
    std::vector<Variant> seen;
    // An unassigned cell counts as one empty value and is visited once, while an array without
    // elements is visited not at all.
    MultiValueEnum(Variant(), [&](const Variant& v) { seen.push_back(v); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].IsEmpty());
    seen.clear();
    MultiValueEnum(Variant::IntegerArray({}), [&](const Variant& v) { seen.push_back(v); });
    EXPECT_TRUE(seen.empty());

    // With no value to ask about, the answer is false even for a condition that accepts
    // everything.
    EXPECT_FALSE(MultiValueCheck(Variant::IntegerArray({}), [](const Variant&) { return true; }));
    for (Integer wanted : {4, 7}) {
        Integer calls = 0;
        EXPECT_TRUE(MultiValueCheck(Variant::IntegerArray({4, 7}), [&](const Variant& v) {
            ++calls;
            return v == Variant(wanted);
        }));
        // The check stops at the first match: 4 stands first and takes one call, 7 takes two.
        EXPECT_EQ(calls, wanted == 4 ? 1 : 2);
    }
    EXPECT_TRUE(MultiValueCreate({}).IsNull());
    EXPECT_EQ(MultiValueCreate({1, 2}), Variant::IntegerArray({1, 2}));
}

TEST(YOXMultiValueTest, IncludeAndExclude)
{
    Variant cell = Variant::IntegerArray({5, 6});
    EXPECT_TRUE(MultiValueExclude(cell, 5));
    // When one value is left, the array becomes a plain Integer. Removing that one too leaves the
    // cell unassigned, whereas MultiValueCreate gives Null for an empty list.
    EXPECT_EQ(cell.VarType(), varInteger);
    EXPECT_EQ(cell, Variant(6));
    EXPECT_TRUE(MultiValueExclude(cell, 6));
    EXPECT_TRUE(cell.IsEmpty());
    // Including into an unassigned cell stores the plain value, not an array of one.
    EXPECT_TRUE(MultiValueInclude(cell, 7));
    EXPECT_EQ(cell, Variant(7));
    EXPECT_FALSE(MultiValueExclude(cell, 8));
    Variant text = u"7";
    EXPECT_FALSE(MultiValueExclude(text, 7)); // not numeric
    EXPECT_FALSE(MultiValueChange(cell, 7, 2));
    EXPECT_EQ(MultiValueToString(Variant()), u";");
}

TEST(YOXMultiValueTest, StartUpSelfTestPasses) { EXPECT_NO_THROW(TUnitTests::Run()); }

TEST(YOXDataSelectionTest, DecodesMultiValueTexts)
{
    TYOXTestLibrary lib;
    // A text without a semicolon becomes an Int64, one with a semicolon an array of Integer. A
    // part that is no number counts as 0, and so does the empty part after a last semicolon:
    // "1;2;" has three values and ";" has two.
    const std::pair<const char16_t*, Variant> cases[] = {
        {u"12", Int64(12)},
        {u"1;2;3", Variant::IntegerArray({1, 2, 3})},
        {u"1;x;3", Variant::IntegerArray({1, 0, 3})},
        {u"1;2;", Variant::IntegerArray({1, 2, 0})},
        {u";", Variant::IntegerArray({0, 0})},
        {u"", Int64(0)},
        {u"-", Int64(0)},
        {u"-4", Int64(-4)},
    };
    for (const auto& [text, expected] : cases) {
        lib.Provider->Rows.clear();
        lib.Provider->AddRow({});
        lib.Provider->Rows[0][size_t(lib.Title->Index())] = text;
        TYOXFields used;
        used.Add(lib.Title);
        TYOXMemorySelection selection(lib.Provider->Rows, used, false);
        // Column 0 is the title's place among the used fields, not its Index in the provider.
        Variant decoded = selection.GetValueAsVariantArray(0);
        // The kind is checked apart from the value, as an Integer 12 and an Int64 12 could compare
        // equal.
        EXPECT_EQ(decoded.VarType(), expected.VarType()) << StringToUtf8(text);
        EXPECT_EQ(decoded, expected) << StringToUtf8(text);
    }
}
