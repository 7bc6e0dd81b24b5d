// The fetch loop of the data provider over a source in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MusicLibrary/DataLibrary/YOX.Core.h"
#include "tests/MusicLibrary/DataLibrary/YOXMemorySource.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestOwned.h"

namespace {
// A source of live values: each read of the year gives the next year of a
// cycle, as a source whose values change meanwhile may.
class TYOXLiveYearSelection : public TYOXMemorySelection {
public:
    // The used fields are held by reference, not copied, so the list passed in must outlive the
    // selection.
    TYOXLiveYearSelection(const std::vector<std::vector<Variant>>& rows, const TYOXFields& used, TYOXField* year)
        : TYOXMemorySelection(rows, used, false), FUsed(used), FYear(year)
    {
    }
    // The column is a position among the used fields, not a field's Index, which is why the field
    // is looked up through FUsed before it is compared with FYear.
    Integer GetValueAsInt32(Integer column) override
    {
        // Two of the three values lie in 1970 to 1979. A second read right after an accepted 1975
        // can give 1990, which is how a cell fetched apart from the number tested shows up.
        static constexpr Integer cycle[] = {1975, 1990, 1975};
        // The counter moves on for reads of the year alone; other columns come from the stored
        // rows and leave the cycle where it is.
        return FUsed[column] == FYear ? cycle[FReads++ % std::size(cycle)] : TYOXMemorySelection::GetValueAsInt32(column);
    }

private:
    const TYOXFields& FUsed;
    TYOXField* FYear;
    // Starts at zero in each new selection, so a fetch that makes its own selection begins again
    // with 1975.
    size_t FReads = 0;
};

class TYOXLiveYearProvider : public TYOXMemoryProvider {
public:
    using TYOXMemoryProvider::TYOXMemoryProvider;
    // Must be set before the first fetch, since CreateSelection passes the pointer on as it is
    // then.
    TYOXField* Year = nullptr;

protected:
    // Hands the selection back through the reference parameter and reports success. The selection
    // keeps referring to the query's UsedFields, so it must not be used after the query is gone.
    bool CreateSelection(TYOXDataQuery* query, TYOXDataSelection*& selection) override
    {
        selection = New<TYOXLiveYearSelection>(Rows, query->UsedFields, Year);
        return true;
    }
};

struct YOXProviderTest : ::testing::Test {
    TYOXTestLibrary Lib;

    // Appends one row for each year and leaves the other cells but the id as AddRow made them. Ids
    // count from 1 within one call, so a second call on the same library would repeat them.
    void AddYears(std::initializer_list<Integer> years)
    {
        Integer id = 0;
        for (Integer year : years) {
            Lib.Provider->AddRow({});
            // A stored row is addressed by the field's Index in the provider, whatever fields a
            // later fetch asks for.
            Lib.Provider->Rows.back()[size_t(Lib.Year->Index())] = year;
            Lib.Provider->Rows.back()[size_t(Lib.Id->Index())] = Int64(++id);
        }
    }
    // Fetches with the year as the sole requested field and returns the years in row order. Pass a
    // table to look at its paging, message or other cells afterwards; otherwise a local one takes
    // the rows and is dropped.
    std::vector<Integer> FetchYears(TYOXFilter* filter, TYOXDataTable* table = nullptr)
    {
        TYOXFields fields;
        fields.Add(Lib.Year);
        TYOXDataTable own(Lib.Provider);
        TYOXDataTable* target = table ? table : &own;
        Lib.Provider->PopulateData(target, filter, &fields);
        std::vector<Integer> years;
        for (Integer i = 0; i < target->RowCount(); ++i)
            years.push_back(target->Rows(i)->Cells[size_t(Lib.Year->Index())].AsInteger());
        return years;
    }
};
} // namespace

TEST_F(YOXProviderTest, LimitCountsRowsRead)
{
    AddYears({1, 2, 3, 4, 5});
    TYOXFilter filter(Lib.Provider);
    filter.SetLimit(2);
    TYOXDataTable table(Lib.Provider);
    EXPECT_EQ(FetchYears(&filter, &table), (std::vector<Integer>{1, 2}));
    // The offset counts rows read from the source: with nothing refused, two shown rows mean two
    // read.
    EXPECT_EQ(table.PageOffset, 2u);

    // Now 1 is shown, 2 is refused and 3 is shown. Two shown rows fill the limit of 2, while the
    // offset becomes 3 because the refused row was read as well.
    filter.Add(Lib.Year, 2, ffoNotEquals);
    TYOXDataTable refused(Lib.Provider);
    EXPECT_EQ(FetchYears(&filter, &refused), (std::vector<Integer>{1, 3}));
    EXPECT_EQ(refused.PageOffset, 3u);
    EXPECT_EQ(refused.PageSize, 0u);
}

TEST_F(YOXProviderTest, EmptySelectionAndPaging)
{
    // With no rows in the source, the provider's message ends up in the table and both paging
    // numbers stay 0.
    Lib.Provider->Message = u"nothing here";
    TYOXDataTable table(Lib.Provider);
    EXPECT_TRUE(FetchYears(nullptr, &table).empty());
    EXPECT_EQ(table.Message, u"nothing here");
    EXPECT_EQ(table.PageOffset, 0u);
    EXPECT_EQ(table.PageSize, 0u);

    AddYears({1});
    // A source that announces a next page gives the table a page size of 100, although a single
    // row was fetched.
    Lib.Provider->NextPage = true;
    TYOXDataTable paged(Lib.Provider);
    FetchYears(nullptr, &paged);
    EXPECT_EQ(paged.PageSize, 100u);
}

TEST_F(YOXProviderTest, RequiredFieldsAndTableFields)
{
    AddYears({1, 2});
    // Rating is not among the fields FetchYears asks for, yet its cell arrives with the row. The
    // table still answers that it has no data for it, because that answer follows the requested
    // fields and not the cells that happen to be filled.
    Lib.Provider->Rows[0][size_t(Lib.Rating->Index())] = 3;
    TYOXDataTable table(Lib.Provider);
    FetchYears(nullptr, &table);
    EXPECT_EQ(table.Rows(0)->Cells[size_t(Lib.Rating->Index())], Variant(3));
    EXPECT_TRUE(table.HasDataForField(Lib.Year));
    EXPECT_FALSE(table.HasDataForField(Lib.Rating));
    EXPECT_TRUE(table.Rows(0)->Cells[size_t(Lib.Title->Index())].IsEmpty());
    EXPECT_EQ(table.GetDisplayValue(table.Rows(0), Lib.Year->Index()), u"1");
    EXPECT_EQ(table.GetDisplayValue(table.Rows(0), Lib.Title->Index()), u""); // not fetched: nil field

    TYOXUniqueValues values;
    Lib.Provider->PopulateFieldValues(Lib.Year, &values);
    // Collecting one field's values reads that field alone: the rating, which came along with the
    // rows above, is not fetched here.
    EXPECT_EQ(Lib.Provider->LastUsedFields, (std::vector<TYOXField*>{Lib.Year}));
}

TEST_F(YOXProviderTest, FieldValuesSplitMultiValueCells)
{
    // Mixes cells of several values with a plain one. The 2 occurs in the first and the second
    // cell but must be listed once, so four stored values give the list 1, 2, 3.
    for (Variant cell : {Variant::IntegerArray({1, 2}), Variant(2), Variant::IntegerArray({3})}) {
        Lib.Provider->AddRow({});
        Lib.Provider->Rows.back()[size_t(Lib.Genre->Index())] = cell;
    }
    TYOXUniqueValues values;
    Lib.Provider->PopulateFieldValues(Lib.Genre, &values);
    EXPECT_EQ(values.ToIntegerList(), (std::vector<Integer>{1, 2, 3}));
}

TEST_F(YOXProviderTest, CancelStopsAfterTheRowRead)
{
    AddYears({1, 2, 3});
    Integer received = 0;
    TYOXFields fields;
    fields.Add(Lib.Year);
    // The cancel callback answers true from its first call, yet one row is received: the question
    // is put after a row has been handed on, not before the first.
    Lib.Provider->PopulateData([&](TYOXDataTableRow*&) { ++received; }, nullptr, &fields, [] { return true; });
    EXPECT_EQ(received, 1);
}

TEST_F(YOXProviderTest, ReusesARowTheReceiverLeaves)
{
    AddYears({1, 2, 3});
    std::vector<TYOXDataTableRow*> seen;
    TYOXFields fields;
    fields.Add(Lib.Year);
    // The receiver gets the row pointer by reference and leaves it set, so the provider may fill
    // the same row again. The pointers collected here serve to compare addresses; the cells behind
    // them have been overwritten by later rows.
    Lib.Provider->PopulateData([&](TYOXDataTableRow*& row) { seen.push_back(row); }, nullptr, &fields);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[2]);
}

TEST_F(YOXProviderTest, ConditionsThenSearchStringOverAReusedRow)
{
    // The shown text is read only for rows whose condition holds; a row that
    // fails the search string after it must not leave its text behind.
    AddYears({1, 2, 3, 4});
    const char16_t* titles[] = {u"love a", u"love b", u"other", u"love d"};
    for (size_t i = 0; i < std::size(titles); ++i)
        Lib.Provider->Rows[i][size_t(Lib.Title->Index())] = titles[i];
    // Year 2 fails the condition although its title matches, year 3 passes the condition but its
    // title "other" fails the search, so years 1 and 4 remain. Year 4 follows a row refused late,
    // which is where leftover text would show.
    TYOXFilter filter(Lib.Provider);
    filter.Add(Lib.Year, 2, ffoNotEquals);
    filter.SetSearchString(u"love");
    TYOXFields fields;
    fields.Add(Lib.Title);
    std::vector<UnicodeString> seen;
    Lib.Provider->PopulateData(
        [&](TYOXDataTableRow*& row) {
            // The year was not requested; its cell is there because the filter has a condition on
            // it.
            seen.push_back(row->Cells[size_t(Lib.Title->Index())].AsString() + u" " +
                           row->Cells[size_t(Lib.Year->Index())].AsString());
        },
        &filter, &fields);
    EXPECT_EQ(seen, (std::vector<UnicodeString>{u"love a 1", u"love d 4"}));
}

TEST_F(YOXProviderTest, AShownRowHoldsTheCellsOfConditionsNotTested)
{
    // Conditions fetch their cells as they are reached; a row shown before a
    // later condition was tested must still hold that condition's cell, not
    // the one the reused row kept from an earlier row.
    AddYears({1, 2, 1, 3});
    const Integer artists[] = {5, 5, 7, 8};
    for (size_t i = 0; i < std::size(artists); ++i)
        Lib.Provider->Rows[i][size_t(Lib.Artist->Index())] = artists[i];
    struct TCase {
        TYOXFieldFilterGroupOperation Operation;
        std::vector<UnicodeString> Shown;
    };
    // Under OR the third row, year 1 and artist 7, is decided by its year. Were its artist not
    // fetched before showing, the text would read "1 5" with the 5 of the row before. NOTAND
    // checks the same with the last row: year 3 already decides it, and a stale artist would give
    // "3 7" instead of "3 8".
    for (const TCase& c : {TCase{fgoOR, {u"1 5", u"2 5", u"1 7"}}, TCase{fgoNOTAND, {u"2 5", u"1 7", u"3 8"}},
                           TCase{fgoAND, {u"1 5"}}, TCase{fgoNOTOR, {u"3 8"}}}) {
        TYOXFilter filter(Lib.Provider);
        filter.Operation = c.Operation;
        filter.Add(Lib.Year, 1, ffoEquals);
        filter.Add(Lib.Artist, 5, ffoEquals);
        TYOXFields fields;
        fields.Add(Lib.Year);
        std::vector<UnicodeString> seen;
        Lib.Provider->PopulateData(
            [&](TYOXDataTableRow*& row) {
                seen.push_back(row->Cells[size_t(Lib.Year->Index())].AsString() + u" " +
                               row->Cells[size_t(Lib.Artist->Index())].AsString());
            },
            &filter, &fields);
        EXPECT_EQ(seen, c.Shown) << c.Operation;
    }
}

TEST_F(YOXProviderTest, NumberConditionsShowWhatTheFilterShows)
{
    // A comparison with numbers tests an Integer or Double field's number
    // before its cell is made; the rows shown, and their cells with their
    // kinds, are those the filter shows over the whole rows.
    const Integer rock = Lib.Artists.GetIndex(u"Rock"), pop = Lib.Artists.GetIndex(u"Pop");
    // Brings together the values where a test on raw numbers could part from one on cells: Null
    // and unassigned cells, NaN, a size beyond 32 bits and cells of several values.
    const Variant cells[][6] = {
        // Year, Duration, Size (Int64), Genre (several values), Score, Artist (a text's index)
        {1975, 200.5, Int64(5000000000), Variant::IntegerArray({3, 8}), std::nan(""), rock},
        {1969, 180.0, Int64(7), 3, 2.5, pop},
        {Null(), 300.0, Null(), Variant(), -1.0, Variant()},
        {1979, Null(), Int64(5000000000), Variant::IntegerArray({8}), 0.0, rock},
    };
    // The order must match the columns of the cells above, since value i of a row is stored under
    // field i.
    TYOXField* const columns[] = {Lib.Year, Lib.Duration, Lib.Size, Lib.Genre, Lib.Score, Lib.Artist};
    TYOXFields fields;
    for (TYOXField* field : columns)
        fields.Add(field);
    for (const auto& row : cells) {
        Lib.Provider->AddRow({});
        for (size_t i = 0; i < std::size(columns); ++i)
            Lib.Provider->Rows.back()[size_t(columns[i]->Index())] = row[i];
    }
    // Rows are compared as text because NaN does not equal itself. The kind is appended so that a
    // 7 held as Integer and a 7 held as Int64 count as different.
    auto text = [&](const TYOXDataTableRow* row) { // each cell's text and kind
        UnicodeString t;
        for (TYOXField* field : columns) {
            const Variant& cell = row->Cells[size_t(field->Index())];
            t += VarToStr(cell) + u":" + IntToStr(Integer(cell.VarType())) + u"|";
        }
        return t;
    };
    // Fetched without a filter, these rows are the reference: the filter's own CanShow picks the
    // expected ones from them.
    TYOXDataTable whole(Lib.Provider);
    Lib.Provider->PopulateData(&whole, nullptr, &fields);
    ASSERT_EQ(whole.RowCount(), Integer(std::size(cells)));

    struct TCondition {
        TYOXField* Field;
        TYOXFieldFilterOperation Op;
        Variant Value, Value2;
    };
    // Several values differ in kind from their field on purpose: 1975.0 against an integer field,
    // 180 against a double field, and the texts "2.5" and "Pop" against a number and a text's
    // index.
    const TCondition conditions[] = {
        {Lib.Year, ffoBetween, 1970, 1979},
        {Lib.Year, ffoNotEquals, 1975.0, Null()},
        {Lib.Duration, ffoGreaterThan, 180, Null()},
        {Lib.Size, ffoGreaterThan, 100, Null()},
        {Lib.Genre, ffoEquals, 8, Null()},
        {Lib.Score, ffoLessThanOrEquals, 0.5, Null()},
        {Lib.Score, ffoEquals, u"2.5", Null()},
        {Lib.Artist, ffoNotEquals, rock, Null()},
        {Lib.Artist, ffoEquals, u"Pop", Null()},
    };
    // Runs one filter both ways, through CanShow on the complete rows and through a filtered
    // fetch, and expects the same rows in the same order with the same cells and kinds.
    auto check = [&](TYOXFilter& filter, const std::string& what) {
        std::vector<UnicodeString> expected, shown;
        for (Integer i = 0; i < whole.RowCount(); ++i)
            if (filter.CanShow(&fields, whole.Rows(i)))
                expected.push_back(text(whole.Rows(i)));
        Lib.Provider->PopulateData([&](TYOXDataTableRow*& row) { shown.push_back(text(row)); }, &filter, &fields);
        EXPECT_EQ(shown, expected) << what;
    };
    auto name = [](const TCondition& c) { return " " + StringToUtf8(c.Field->Name()) + " " + std::to_string(c.Op); };
    // Both orders of each pair are tried, and each condition with itself: 4 operations times 9
    // times 9 conditions make 324 filters.
    for (TYOXFieldFilterGroupOperation op : {fgoAND, fgoOR, fgoNOTAND, fgoNOTOR})
        for (const TCondition& a : conditions)
            for (const TCondition& b : conditions) {
                TYOXFilter filter(Lib.Provider);
                filter.Operation = op;
                filter.Add(a.Field, a.Value, a.Op, a.Value2);
                filter.Add(b.Field, b.Value, b.Op, b.Value2);
                check(filter, std::to_string(op) + name(a) + name(b));
            }
    // Under AND the leading number conditions are tested first, together; a
    // third condition, and a letter before them, end or break that run.
    for (const char16_t letter : {u'\0', u'R'})
        for (const TCondition& a : conditions)
            for (const TCondition& b : conditions)
                for (const TCondition& c : conditions) {
                    TYOXFilter filter(Lib.Provider);
                    filter.Operation = fgoAND;
                    filter.AlphabeticIndex().SetField(Lib.Artist);
                    filter.AlphabeticIndex().SetValue(letter);
                    // The conditions are added in the order a, b, c, so each of the 9 takes each
                    // place in the run: 2 letters times 9 times 9 times 9 give 1458 filters.
                    for (const TCondition* condition : {&a, &b, &c})
                        filter.Add(condition->Field, condition->Value, condition->Op, condition->Value2);
                    check(filter, "letter " + std::to_string(int(letter)) + name(a) + name(b) + name(c));
                }
}

TEST_F(YOXProviderTest, AShownRowHoldsACellItsConditionAcceptsWhenReadsDiffer)
{
    // A number condition reads the cell's number before the cell is fetched;
    // when the source answers differently on each read, the row handed on
    // still holds a cell its condition accepts.
    TYOXField *year = nullptr, *plays = nullptr;
    TOwned<TYOXLiveYearProvider> provider(New<TYOXLiveYearProvider>([&](TYOXMemoryProvider* p) {
        p->AddField(year = New<TYOXIntegerField>(u"Year"));
        p->AddField(plays = New<TYOXIntegerField>(u"Plays"));
    }));
    // The field exists once the callback above has run, so this has to follow the construction and
    // come before the first fetch.
    provider->Year = year;
    // Nine rows are three full rounds of the cycle of years. Their cells are left unset: the year
    // is answered by the selection, and the unset plays still pass the condition of at least 0.
    for (int i = 0; i < 9; ++i)
        provider->AddRow({});
    // The year alone, and under AND with another number condition before or
    // after it (under OR that one shows the row with whatever year is read).
    for (TYOXFieldFilterGroupOperation op : {fgoAND, fgoOR})
        for (int playsAt : op == fgoAND ? std::vector<int>{-1, 0, 1} : std::vector<int>{-1}) {
            TYOXFilter filter(provider.get());
            filter.Operation = op;
            if (playsAt == 0)
                filter.Add(plays, 0, ffoGreaterThanOrEquals);
            filter.Add(year, 1970, ffoBetween, 1979);
            if (playsAt == 1)
                filter.Add(plays, 0, ffoGreaterThanOrEquals);
            std::vector<Integer> shown;
            provider->PopulateData(
                [&](TYOXDataTableRow*& row) { shown.push_back(row->Cells[size_t(year->Index())].AsInteger()); },
                &filter, nullptr);
            // The expected list takes its length from the rows shown, so this checks their years
            // whatever their number; the number itself is checked below under AND.
            EXPECT_EQ(shown, std::vector<Integer>(shown.size(), 1975)) << op << " " << playsAt;
            if (op == fgoAND) {
                EXPECT_EQ(shown.size(), 6u) << playsAt; // one read a row: two in three give 1975
            }
        }
}

TEST_F(YOXProviderTest, ASourceIgnoringTheFilterStillYieldsFilteredRows)
{
    AddYears({1970, 1985, 1975, 2001});
    TYOXFilter filter(Lib.Provider);
    // The memory source hands over all four rows, and the provider itself drops 1985 and 2001. A
    // filter without conditions then shows as much as no filter at all.
    filter.Add(Lib.Year, 1970, ffoBetween, 1979);
    EXPECT_EQ(FetchYears(&filter), (std::vector<Integer>{1970, 1975}));
    EXPECT_EQ(FetchYears(nullptr).size(), 4u);
    TYOXFilter empty(Lib.Provider);
    EXPECT_EQ(FetchYears(&empty).size(), 4u);
}

TEST_F(YOXProviderTest, LeavesTheCallersFilterUntouched)
{
    AddYears({1970, 1985});
    TYOXFilter filter(Lib.Provider);
    Integer changes = 0;
    struct TCounter : TObject {
        Integer* Count;
        void Changed(TObject*) { ++*Count; }
    } counter;
    counter.Count = &changes;
    filter.OnChanged = TNotifyEvent(&counter, &TCounter::Changed);
    TYOXFieldFilterGroup* inner = filter.AddGroup(); // a lone group that packing would lift
    inner->Operation = fgoAND;
    inner->Add(Lib.Year, 1970, ffoEquals);
    // No title is stored, and an empty cell differs from "zzz", so the row of 1970 passes and the
    // year alone decides.
    inner->Add(Lib.Title, u"zzz", ffoNotEquals);
    filter.AddGroup(); // an empty one that packing would drop
    // Building the filter may have raised the event already; counting starts afresh so that the
    // fetch alone is measured.
    changes = 0;
    TNUXXMLDocument before, after;
    filter.Save(before.Add("r"));
    EXPECT_EQ(FetchYears(&filter), (std::vector<Integer>{1970}));
    filter.Save(after.Add("r"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(filter.Count(), 2);
    // The saved forms cover what the count of 2 does not, such as a change inside the inner group.
    EXPECT_TRUE(after.Equals(&before));
}

TEST_F(YOXProviderTest, FailuresEndTheFetchQuietly)
{
    AddYears({1});
    // A row is stored, so the empty result comes from the failure. No exception may reach the
    // caller, or the test itself would fail.
    Lib.Provider->Fails = true;
    EXPECT_TRUE(FetchYears(nullptr).empty());
}

TEST_F(YOXProviderTest, ArgumentChecks)
{
    TYOXDataTableRow row(3), other(4);
    EXPECT_EQ(ErrorOf<EArgumentException>([&] { row.Assign(&other); }), u"TYOXDataTableRow");
    TYOXDataTable table(Lib.Provider);
    TYOXFields many;
    // The loop includes FieldCount itself and so adds one field more than the provider has.
    // Repeats of the year count as well, which makes the list too long for the table.
    for (Integer i = 0; i <= Lib.Provider->FieldCount(); ++i)
        many.Add(Lib.Year);
    EXPECT_EQ(ErrorOf<EArgumentException>([&] { table.SetFields(&many); }), u"TYOXDataTable");
}
