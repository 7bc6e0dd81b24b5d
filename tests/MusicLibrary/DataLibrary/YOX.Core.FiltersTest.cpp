// Field filters, groups, building and packing, and their XML form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MusicLibrary/DataLibrary/YOX.Core.h"
#include "platform/os/Locale.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestOwned.h"

namespace {
// One library, one row and one change counter per test. Row must come after Lib because its cell
// count is taken from Lib's provider.
struct YOXFilterTest : ::testing::Test {
    TYOXTestLibrary Lib;
    TYOXDataTableRow Row{Lib.Provider->FieldCount()};
    Integer Changes = 0;

    // Pins the locale so that results which depend on it do not vary with the machine.
    void SetUp() override { SetUserLocale(u"en-US"); }
    // Has the shape of a TNotifyEvent handler; tests attach it to OnChanged and compare Changes
    // after each step.
    void Count(TObject*) { ++Changes; }
    // Returns a reference, so tests assign through it. The field must belong to Lib, as its index
    // addresses the cell without a bounds check.
    Variant& Cell(TYOXField* field) { return Row.Cells[size_t(field->Index())]; }
    // A filter over one field of the row.
    bool Passes(TYOXField* field, const Variant& cell, TYOXFieldFilterOperation op, const Variant& value,
                const Variant& value2 = Null())
    {
        // The cell keeps its value after the call, since the row is shared by all checks of a
        // test. Only the filter is new each time.
        Cell(field) = cell;
        TYOXFieldFilter filter(Lib.Provider);
        filter.SetField(field);
        filter.SetOperation(op);
        filter.Value = value;
        filter.SetValue2(value2);
        return filter.CanShow(&Row);
    }
};

// Saves under a node named "root" each time, so the texts of two filters can be compared directly.
UnicodeString SavedText(TYOXCustomFieldFilter& filter)
{
    TNUXXMLDocument document;
    filter.Save(document.Add("root"));
    TMemoryStream stream;
    document.SaveToStream(&stream);
    return Utf8ToString(std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}
} // namespace

TEST_F(YOXFilterTest, Operations)
{
    // An artist cell holds an index into Lib.Artists, not the name. Text operations such as
    // "contains" look up the name behind it, while a numeric value is compared with the index
    // itself.
    Integer hardRock = Lib.Artists.GetIndex(u"Hard Rock");
    // Value2 has two uses: the upper bound for ffoBetween, and for a path with ffoBeginsWith a
    // switch, where 1 accepts only files directly in the folder and 0 or Null accepts subfolders
    // too.
    struct TCase {
        TYOXField* Field;
        Variant Cell;
        TYOXFieldFilterOperation Op;
        Variant Value, Value2;
        bool Expected;
    };
    // A cell with several values passes when one of them does. {3, 8} therefore passes both "= 8",
    // through 8, and "<> 8", through 3, but fails "< 3". Between includes both bounds and does not
    // swap them, so 1979 to 1970 matches nothing.
    const TCase cases[] = {
        {Lib.Year, 5, ffoEquals, 5.0, Null(), true},
        {Lib.Year, 5, ffoNotEquals, 5, Null(), false},
        {Lib.Year, Null(), ffoNotEquals, 5, Null(), true}, // not comparable passes only <>
        {Lib.Year, Null(), ffoLessThan, 5, Null(), false},
        {Lib.Year, Null(), ffoGreaterThanOrEquals, 5, Null(), false},
        {Lib.Year, 4, ffoLessThan, 5, Null(), true},
        {Lib.Year, 5, ffoLessThanOrEquals, 5, Null(), true},
        {Lib.Year, 6, ffoGreaterThan, 5, Null(), true},
        {Lib.Year, 1970, ffoBetween, 1970, 1979, true},
        {Lib.Year, 1979, ffoBetween, 1970, 1979, true},
        {Lib.Year, 1980, ffoBetween, 1970, 1979, false},
        {Lib.Year, 1975, ffoBetween, 1979, 1970, false},
        {Lib.Year, 1975, ffoBetween, 1970, u"1979", true}, // a text bound reads as a number
        {Lib.Year, 5, ffoLessThan, 5.5, Null(), true},
        {Lib.Year, Variant(), ffoLessThan, 5, Null(), true}, // Empty reads as 0
        {Lib.Duration, 180.5, ffoGreaterThan, 180, Null(), true},
        {Lib.Duration, 180.0, ffoGreaterThan, 180, Null(), false},
        {Lib.Duration, 180.0, ffoGreaterThanOrEquals, 180, Null(), true},
        {Lib.Duration, std::nan(""), ffoNotEquals, 5, Null(), true}, // NaN is not comparable
        {Lib.Duration, std::nan(""), ffoEquals, std::nan(""), Null(), false},
        {Lib.Duration, std::nan(""), ffoLessThanOrEquals, 5, Null(), false},
        {Lib.Duration, 5.0, ffoBetween, std::nan(""), 10, false},
        {Lib.Title, u"Hello World", ffoContains, u"WORLD", Null(), true},
        {Lib.Title, u"Hello World", ffoBeginsWith, u"hello", Null(), true},
        {Lib.Title, u"Hello World", ffoEndsWith, u"LD", Null(), true},
        {Lib.Title, u"Hello World", ffoEndsWith, u"Hello", Null(), false},
        {Lib.Genre, Variant::IntegerArray({3, 8}), ffoEquals, 8, Null(), true},
        {Lib.Genre, Variant::IntegerArray({3, 8}), ffoNotEquals, 8, Null(), true},
        {Lib.Genre, Variant::IntegerArray({3, 8}), ffoLessThan, 3, Null(), false},
        {Lib.Artist, hardRock, ffoContains, u"rock", Null(), true},
        {Lib.Artist, hardRock, ffoEquals, hardRock, Null(), true}, // numbers compare the indexes
        {Lib.Path, u"/Music/a.mp3", ffoBeginsWith, u"/Music/", 1, true},
        {Lib.Path, u"/Music/Rock/b.mp3", ffoBeginsWith, u"/Music/", 1, false},
        {Lib.Path, u"/Music/Rock/b.mp3", ffoBeginsWith, u"/Music/", 0, true},
        {Lib.Path, u"/Music/Rock/b.mp3", ffoBeginsWith, u"/Music/", Null(), true},
        {Lib.Path, u"/Music/a.mp3", ffoBeginsWith, u"/music/", Null(), false}, // file names are exact
        {Lib.Path, u"/Music/a.mp3", ffoBeginsWith, u"/music/", 1, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Passes(c.Field, c.Cell, c.Op, c.Value, c.Value2), c.Expected)
            << StringToUtf8(c.Field->Name()) << " " << int(c.Op) << " " << StringToUtf8(VarToStr(c.Value));
}

TEST_F(YOXFilterTest, NumberComparisonsAtTheEdgesOfDoubles)
{
    // A comparison of two numbers is exactly the comparison of the Doubles,
    // also at the infinities, NaN, signed zero and the smallest steps.
    constexpr Double inf = std::numeric_limits<Double>::infinity();
    constexpr Double tiny = std::numeric_limits<Double>::denorm_min();
    constexpr Double most = std::numeric_limits<Double>::max();
    // Neighbouring values are included on purpose: 1 and 1 + 1e-15 are different Doubles, and tiny
    // is not zero, so a comparison with a tolerance would fail here. The two zeros must count as
    // equal.
    const Double numbers[] = {-inf, -most, -1, -tiny, -0.0, 0.0, tiny, 1, 1 + 1e-15, most, inf, std::nan("")};
    // The expected result comes from the language's own operators. With NaN on either side each of
    // them is false except !=, and the default branch is the inclusive between.
    auto plain = [](TYOXFieldFilterOperation op, Double x, Double a, Double b) {
        switch (op) {
        case ffoEquals: return x == a;
        case ffoNotEquals: return x != a;
        case ffoLessThan: return x < a;
        case ffoLessThanOrEquals: return x <= a;
        case ffoGreaterThan: return x > a;
        case ffoGreaterThanOrEquals: return x >= a;
        default: return a <= x && x <= b;
        }
    };
    // Only between needs a second bound. The other six operations run the b loop once with a dummy
    // 0 and pass Null, giving 6 × 12 × 12 = 864 checks, plus 12 × 12 × 12 = 1728 for between.
    for (TYOXFieldFilterOperation op : {ffoEquals, ffoNotEquals, ffoLessThan, ffoLessThanOrEquals, ffoGreaterThan,
                                        ffoGreaterThanOrEquals, ffoBetween})
        for (Double a : numbers)
            for (Double b : op == ffoBetween ? std::vector<Double>(std::begin(numbers), std::end(numbers))
                                             : std::vector<Double>{0})
                for (Double x : numbers)
                    EXPECT_EQ(Passes(Lib.Duration, x, op, a, op == ffoBetween ? Variant(b) : Null()),
                              plain(op, x, a, b))
                        << int(op) << " " << x << " " << a << " " << b;
}

TEST_F(YOXFilterTest, ChangeReports)
{
    TYOXFilter filter(Lib.Provider);
    filter.OnChanged = TNotifyEvent(this, &YOXFilterTest::Count);
    TYOXFieldFilter* item = filter.Add(Lib.Year, ffoEquals);
    EXPECT_EQ(Changes, 1); // one report for the bracket
    // Value is a plain member, so assigning it reports nothing. Code that changes it on a live
    // filter gets no OnChanged from the assignment.
    item->Value = 5;
    EXPECT_EQ(Changes, 1);
    // SetValue2 reports on each call, even when the value stays the same: the count goes from 1 to
    // 3. SetLimit differs, as its repeated 10 adds just one report.
    item->SetValue2(Null());
    item->SetValue2(Null());
    EXPECT_EQ(Changes, 3);
    filter.SetLimit(10);
    filter.SetLimit(10);
    EXPECT_EQ(Changes, 4);
    // The search string and the alphabetic index each add one report, which shows that the index
    // passes its changes on to the filter that owns it.
    filter.SetSearchString(u"abc");
    filter.AlphabeticIndex().SetField(Lib.Title);
    EXPECT_EQ(Changes, 6);
}

TEST_F(YOXFilterTest, Emptiness)
{
    TYOXFilter filter(Lib.Provider);
    EXPECT_TRUE(filter.IsEmpty());
    filter.Operation = fgoNOTAND;
    EXPECT_TRUE(filter.CanShow(&Row)); // a group without children accepts every row
    // A start offset alone does not make a filter count as non-empty, whereas a limit or a sort
    // field does.
    filter.SetStart(10);
    EXPECT_TRUE(filter.IsEmpty());
    filter.SetLimit(10);
    EXPECT_FALSE(filter.IsEmpty());
    // A limit of 0 means no limit, so clearing it leaves the sort field as the sole reason for the
    // next check.
    filter.SetLimit(0);
    filter.SetSortByField(Lib.Title);
    EXPECT_FALSE(filter.IsEmpty());
    filter.SetSortByField(nullptr);
    filter.AlphabeticIndex().SetField(Lib.Title);
    EXPECT_TRUE(filter.IsEmpty()); // no letter yet
    filter.AlphabeticIndex().SetValue(u'B');
    EXPECT_FALSE(filter.IsEmpty());
    Cell(Lib.Title) = u"beta";
    // The overload that also takes the fields applies the alphabetic index. The letter B accepts
    // "beta", so case does not matter.
    EXPECT_TRUE(filter.CanShow(Lib.Provider->Fields(), &Row));
    Cell(Lib.Title) = u"alpha";
    EXPECT_FALSE(filter.CanShow(Lib.Provider->Fields(), &Row));
}

TEST_F(YOXFilterTest, GroupOperations)
{
    // With the year at 5 the first child is true and the second false, so AND and OR give
    // different results and each negated form must be the opposite of its plain one.
    Cell(Lib.Year) = 5;
    const std::pair<TYOXFieldFilterGroupOperation, bool> cases[] = {
        {fgoAND, false}, {fgoOR, true}, {fgoNOTAND, true}, {fgoNOTOR, false}};
    for (const auto& [op, expected] : cases) {
        TYOXFieldFilterGroup group(Lib.Provider);
        group.Operation = op;
        group.Add(Lib.Year, 5, ffoEquals);
        group.Add(Lib.Year, 6, ffoEquals);
        EXPECT_EQ(group.CanShow(&Row), expected) << int(op);
    }
}

TEST_F(YOXFilterTest, SearchStringLooksAtTextFieldsOnly)
{
    TYOXFilter filter(Lib.Provider);
    // The text is split into words, and each must occur in some text field, though not necessarily
    // the same one. "love" is found in the title from the start, so every later result depends on
    // "1999".
    filter.SetSearchString(u"love 1999");
    Cell(Lib.Title) = u"Lovesong";
    Cell(Lib.Year) = 1999;
    EXPECT_FALSE(filter.CanShow(Lib.Provider->Fields(), &Row)); // the year is no text field
    // The folder holds 1999, but the searched text is just "x.mp3".
    Cell(Lib.Path) = u"/Music/1999/x.mp3";
    EXPECT_FALSE(filter.CanShow(Lib.Provider->Fields(), &Row)); // the display text is the name part
    // The artist cell stores an index, and the search goes through the name behind it, so "1999"
    // is found at last.
    Cell(Lib.Artist) = Lib.Artists.GetIndex(u"Prince 1999");
    EXPECT_TRUE(filter.CanShow(Lib.Provider->Fields(), &Row));
}

TEST_F(YOXFilterTest, BuildFromIntegers)
{
    TYOXFieldFilterGroup group(Lib.Provider);
    // The numbers are sorted and consecutive ones merged: 1, 2, 3 becomes one range, 9, 10
    // another, and the leftover 5 and 7 share one array filter. Two neighbours are enough for a
    // range. The singles sit between the two ranges in the list, which the indexes below rely on.
    group.Build({5, 1, 2, 3, 9, 10, 7}, Lib.Year);
    EXPECT_EQ(group.Operation, fgoOR);
    ASSERT_EQ(group.Count(), 3);
    auto* first = dynamic_cast<TYOXFieldFilter*>(group.Filters(0));
    auto* singles = dynamic_cast<TYOXFieldFilterByArray*>(group.Filters(1));
    auto* last = dynamic_cast<TYOXFieldFilter*>(group.Filters(2));
    // Checked before any use, because dynamic_cast gives null when a child has another type.
    ASSERT_TRUE(first && singles && last);
    EXPECT_EQ(first->Operation(), ffoBetween);
    EXPECT_EQ(first->Value, Variant(1));
    EXPECT_EQ(first->Value2(), Variant(3));
    EXPECT_EQ(singles->Values().ToIntegerList(), (std::vector<Integer>{5, 7}));
    EXPECT_EQ(last->Value, Variant(9));
    EXPECT_EQ(last->Value2(), Variant(10));

    // Build replaces the children of the previous call, so the three from above are gone. A single
    // number becomes a plain equality with a Null second value.
    group.Build({7}, Lib.Year);
    ASSERT_EQ(group.Count(), 1);
    auto* only = dynamic_cast<TYOXFieldFilter*>(group.Filters(0));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->Operation(), ffoEquals);
    EXPECT_EQ(only->Value, Variant(7));
    EXPECT_TRUE(only->Value2().IsNull());
    // The type is spelled out because a bare {} could also mean a null pointer for the overload
    // that takes a values list.
    group.Build(std::vector<Integer>{}, Lib.Year);
    EXPECT_EQ(group.Count(), 0);

    TYOXValues texts;
    texts.Add(u"a");
    texts.Add(u"b");
    // Texts are not merged into ranges; they go into one array filter even though "a" and "b" are
    // neighbours.
    group.Build(&texts, Lib.Title);
    ASSERT_EQ(group.Count(), 1);
    EXPECT_TRUE(dynamic_cast<TYOXFieldFilterByArray*>(group.Filters(0)));
}

TEST_F(YOXFilterTest, PackLiftsALoneGroupOnly)
{
    TYOXFilter root(Lib.Provider);
    root.SetLimit(7);
    root.OnChanged = TNotifyEvent(this, &YOXFilterTest::Count);
    // This will be the one group left once the empty one is dropped, which is the condition for
    // lifting: the root takes over its operation and its two children.
    TYOXFieldFilterGroup* inner = root.AddGroup();
    inner->Operation = fgoNOTOR;
    inner->Add(Lib.Year, 1, ffoEquals);
    inner->Add(Lib.Year, 2, ffoEquals);
    root.AddGroup(); // empty: dropped
    // Building the tree has already raised the counter, so it is reset to show that Pack itself
    // reports nothing.
    Changes = 0;
    root.Pack();
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(root.Operation, fgoNOTOR);
    EXPECT_EQ(root.Count(), 2);
    // Lifting replaces the operation and the children but leaves the root's own settings, such as
    // the limit, alone.
    EXPECT_EQ(root.Limit(), 7u);
    static_cast<TYOXFieldFilter*>(root.Filters(0))->SetValue2(Null());
    EXPECT_EQ(Changes, 1); // the lifted children report to the root

    // The lone child here is a field filter, not a group, so there is nothing to lift and it stays
    // in place.
    TYOXFieldFilterGroup group(Lib.Provider);
    group.Add(Lib.Year, 1, ffoEquals);
    group.Pack();
    ASSERT_EQ(group.Count(), 1);
    EXPECT_TRUE(dynamic_cast<TYOXFieldFilter*>(group.Filters(0)));
}

TEST_F(YOXFilterTest, CloneCopiesEverything)
{
    TYOXFilter filter(Lib.Provider);
    filter.Operation = fgoAND;
    // The arguments run value, operation, second value, so this reads as 1970 to 1979.
    filter.Add(Lib.Year, 1970, ffoBetween, 1979);
    TYOXValues values;
    values.Add(3);
    filter.AddGroup()->Add(Lib.Genre, &values);
    filter.SetSortByField(Lib.Title);
    filter.SetSortDirection(sdDescending);
    filter.SetSearchString(u"abc");
    filter.AlphabeticIndex().SetField(Lib.Title);
    filter.AlphabeticIndex().SetValue(u'A');
    // Clone hands a new object to the caller, and TOwned keeps hold of it for the rest of the
    // test.
    TOwned<TYOXFilter> copy(filter.Clone());
    EXPECT_EQ(copy->SearchString(), u"abc");
    EXPECT_EQ(copy->AlphabeticIndex().Value(), u'A');
    EXPECT_EQ(copy->SortByField(), Lib.Title);
    EXPECT_EQ(copy->SortDirection(), sdDescending);
    ASSERT_EQ(copy->Count(), 2);
    // The children must be new objects too; shared ones would let a change in the copy reach the
    // original.
    EXPECT_NE(copy->Filters(0), filter.Filters(0));
    auto* between = static_cast<TYOXFieldFilter*>(copy->Filters(0));
    EXPECT_EQ(between->Value2(), Variant(1979));
    // This row meets every copied condition at once: 1975 lies in the range, the genres include 3,
    // and the title starts with A and contains "abc".
    Cell(Lib.Year) = 1975;
    Cell(Lib.Genre) = Variant::IntegerArray({2, 3});
    Cell(Lib.Title) = u"abc";
    EXPECT_TRUE(copy->CanShow(Lib.Provider->Fields(), &Row));
    // Changing just the genre makes the row fail, which proves that the array inside the nested
    // group was copied as well.
    Cell(Lib.Genre) = 4;
    EXPECT_FALSE(copy->CanShow(Lib.Provider->Fields(), &Row));
}

// --- XML --------------------------------------------------------------------

TEST_F(YOXFilterTest, SavesTheStoredForm)
{
    // Mixes a root with limit and sorting, a direct item and a nested group, so that one text
    // covers the order of attributes and the nesting.
    TYOXFilter filter(Lib.Provider);
    filter.Operation = fgoAND;
    filter.SetLimit(50);
    filter.SetSortByField(Lib.Title);
    filter.SetSortDirection(sdDescending);
    filter.Add(Lib.Artist, u"Alpha", ffoEquals);
    TYOXFieldFilterGroup* inner = filter.AddGroup();
    inner->Add(Lib.Year, 1970, ffoBetween, 1979);
    inner->Add(Lib.Genre, u"rock", ffoContains);
    // Attributes are left out when they carry nothing: no start is written while it is 0, and
    // Value2 appears just for the item that has one. The inner group shows that a new group's
    // operation is OR.
    EXPECT_EQ(SavedText(filter),
              u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              u"<root><group operation=\"AND\" limit=\"50\" sortBy=\"Title\" sortDirection=\"Descending\">"
              u"<item fieldName=\"Artist\" operation=\"=\" Value=\"Alpha\" ValueType=\"String\"/>"
              u"<group operation=\"OR\">"
              u"<item fieldName=\"Year\" operation=\"BETWEEN\" Value=\"1970\" ValueType=\"Int32\" Value2=\"1979\" Value2Type=\"Int32\"/>"
              u"<item fieldName=\"Genre\" operation=\"CONTAINS\" Value=\"rock\" ValueType=\"String\"/>"
              u"</group></group></root>");

    TYOXFilter plain(Lib.Provider);
    // Once a sort field is set, the direction is written as well, even when it is still the
    // default.
    plain.SetSortByField(Lib.Title);
    EXPECT_NE(SavedText(plain).find(u"<group operation=\"OR\" sortBy=\"Title\" sortDirection=\"Default\"/>"),
              UnicodeString::npos);
    TYOXFilter empty(Lib.Provider);
    EXPECT_NE(SavedText(empty).find(u"<group operation=\"OR\"/>"), UnicodeString::npos);

    TYOXFilter byArray(Lib.Provider);
    // This overload adds a filter by array, which has no XML form, so saving throws instead of
    // leaving the condition out silently.
    byArray.Add(Lib.Year, nullptr);
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { SavedText(byArray); }), u"TYOXFieldFilterByArray.Save");
}

TEST_F(YOXFilterTest, SaveThenLoadReproducesTheFilter)
{
    TYOXFilter filter(Lib.Provider);
    filter.Operation = fgoNOTAND;
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a limit passing through a
    // signed Integer would come back wrong.
    filter.SetLimit(4000000000u);
    filter.SetStart(3);
    filter.SetSortByField(Lib.Year);
    filter.SetSortDirection(sdDescending);
    // The value types are chosen to differ from what the stored form can express: the Byte returns
    // as an Integer and the Cardinal as an Int64, with the numbers unchanged.
    filter.Add(Lib.Year, Byte(7), ffoGreaterThan);
    filter.Add(Lib.Size, Cardinal(4000000000u), ffoLessThan, Variant());
    filter.AddGroup()->Add(Lib.Score, 2.5, ffoBetween, 3.25);
    TNUXXMLDocument document;
    TNUXXMLNode* parent = document.Add("root");
    // The same node is loaded below without going through text, so the document has to outlive the
    // Load call.
    filter.Save(parent);

    TYOXFilter loaded(Lib.Provider);
    loaded.Load(parent);
    EXPECT_EQ(loaded.Operation, fgoNOTAND);
    EXPECT_EQ(loaded.Limit(), 4000000000u);
    EXPECT_EQ(loaded.Start(), 3u);
    EXPECT_EQ(loaded.SortByField(), Lib.Year);
    EXPECT_EQ(loaded.SortDirection(), sdDescending);
    ASSERT_EQ(loaded.Count(), 3);
    auto* byte = static_cast<TYOXFieldFilter*>(loaded.Filters(0));
    EXPECT_EQ(byte->Field(), Lib.Year);
    EXPECT_EQ(byte->Operation(), ffoGreaterThan);
    EXPECT_EQ(byte->Value.VarType(), varInteger);
    // The original had no second value, and a missing attribute must read as Null rather than as 0
    // or Empty.
    EXPECT_TRUE(byte->Value2().IsNull());
    auto* unsignedValue = static_cast<TYOXFieldFilter*>(loaded.Filters(1));
    EXPECT_EQ(unsignedValue->Value.VarType(), varInt64);
    EXPECT_EQ(unsignedValue->Value, Variant(Int64(4000000000)));
    auto* group = dynamic_cast<TYOXFieldFilterGroup*>(loaded.Filters(2));
    ASSERT_TRUE(group);
    auto* between = static_cast<TYOXFieldFilter*>(group->Filters(0));
    EXPECT_EQ(between->Value, Variant(2.5));
    EXPECT_EQ(between->Value2(), Variant(3.25));
    // The texts match although the value types in memory differ, because saving the original
    // already writes the wider type names.
    EXPECT_EQ(SavedText(loaded), SavedText(filter));
}

TEST_F(YOXFilterTest, ReadingDefaultsAndErrors)
{
    // Load gets the top element and looks for "group" beneath it. The document is destroyed on
    // return, so the filter must not hold on to its nodes.
    auto load = [&](TYOXFilter& filter, std::string_view text) {
        TNUXXMLDocument document;
        document.LoadFromString(text);
        filter.Load(document.Nodes(0));
    };
    TYOXFilter filter(Lib.Provider);
    filter.OnChanged = TNotifyEvent(this, &YOXFilterTest::Count);
    // Field names match in any case, as "title" and "year" show, but operation names do not: "or"
    // is unknown and falls back to AND, not to the OR of a new group. Likewise "like" becomes
    // equals.
    load(filter, R"(<r><group operation="or" sortBy="title"><item fieldName="year" operation="like" Value="5"/>)"
                 R"(<Item fieldName="Year"/><group operation="Between"/></group></r>)");
    // The whole load counts as one change, however many items it reads.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(filter.Operation, fgoAND);
    EXPECT_EQ(filter.SortByField(), Lib.Title);
    // Without a direction attribute the order is ascending, even though a sort field is present.
    EXPECT_EQ(filter.SortDirection(), sdAscending);
    ASSERT_EQ(filter.Count(), 2); // "Item" is not "item"
    auto* item = static_cast<TYOXFieldFilter*>(filter.Filters(0));
    EXPECT_EQ(item->Field(), Lib.Year);
    EXPECT_EQ(item->Operation(), ffoEquals);
    EXPECT_TRUE(item->Value.IsNull()); // no kind attribute
    EXPECT_EQ(static_cast<TYOXFieldFilterGroup*>(filter.Filters(1))->Operation, fgoAND);

    // The children of the previous load stay, so callers cannot count on Load to clear a filter.
    load(filter, "<r><other/></r>"); // no "group": unchanged
    EXPECT_EQ(filter.Count(), 2);

    // The error leaves the filter partly replaced rather than rolled back, so the checks below
    // describe what a caller finds after catching it.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] {
                  load(filter, R"(<r><group limit="x" start="-4"><item fieldName="Year"/>)"
                               R"(<item fieldName="Nobody"/><item fieldName="Year"/></group></r>)");
              }),
              u"The Nobody field was not found in DataProvider");
    // The item read before the error stays, the failed one has no condition,
    // the rest is not read.
    EXPECT_EQ(filter.Count(), 2);
    EXPECT_TRUE(filter.Filters(1)->IsEmpty());
    // A row with no year still passes, so the failed item does not reject rows by itself.
    Cell(Lib.Year) = Null();
    EXPECT_TRUE(filter.CanShow(&Row));
    // Neither "x" nor "-4" is a valid unsigned number; both read as 0 without an error, unlike an
    // unknown field name.
    EXPECT_EQ(filter.Limit(), 0u);
    EXPECT_EQ(filter.Start(), 0u);
    // A missing fieldName is treated as an empty name, which explains the two spaces in the
    // message.
    EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { load(filter, R"(<r><group><item/></group></r>)"); }),
              u"The  field was not found in DataProvider");
}

