// The table view on a form of the headless desktop, bound to a controller
// over the generated library: its columns and rows, the fields it asks for,
// one column layout per view mode, the mode across rebinding, and the state
// record that keeps the selection across a fresh fetch.
#include <cmath>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"
#include "tests/support/TestErrors.h"

namespace {
// Binding is left to each test, so that it can first change the storage, the source or the paging
// that the first fetch depends on.
class YOXTableViewTest : public YOXDataViewUITest {
protected:
    void SetUp() override
    {
        YOXDataViewUITest::SetUp();
        View = Place<TYOXTableView>(0, 600);
        Recorder->Required.clear(); // the view asks for its own fields
    }
    TYOXTableViewSubClass* Table() const { return View->SubClass(); }
    // Null is a valid argument and unbinds the table. Settle waits for the fetch that binding
    // starts, so the rows can be checked right after the call.
    void Bind(TYOXDataController* controller)
    {
        Table()->SetDataController(controller);
        Settle();
    }
    TYOXTableViewColumn* ColumnOf(TYOXField* field) const { return Table()->Columns()->FindByField(field); }
    // Walks the columns in drawing order, not index order, and skips hidden ones, so one string
    // checks both visibility and position. Each name ends in a semicolon, the last included.
    UnicodeString Visible() const
    {
        UnicodeString names;
        TYOXTableViewColumns* columns = Table()->Columns();
        for (Integer i = 0; i < columns->Count(); ++i)
            if (TNUXTreeListColumn* column = columns->GetDrawingItem(i); column->Visible())
                names += static_cast<TYOXTableViewColumn*>(column)->Field()->Name() + u";";
        return names;
    }
    // Duplicates are kept as the table reports them, so the result shows each source that asks for
    // a field.
    UnicodeString Required()
    {
        TYOXFields fields;
        Table()->GetRequiredFieldsForTable(&fields);
        UnicodeString names;
        for (TYOXField* field : fields)
            names += field->Name() + u";";
        return names;
    }
    // Sorting and filtering move nodes, so a storage row cannot be used as a node index. The title
    // identifies it instead, compared whole: row 12 does not match the title of row 120. The
    // result is null when the row is not among the nodes.
    TNUXTreeListNode* RowNode(Integer row)
    {
        TNUXTreeListNode* root = Table()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            if (root->Children(i)->Values(ColumnOf(Source()->Title)->Index()) == TYOXGeneratedSource::TitleOf(row))
                return root->Children(i);
        return nullptr;
    }

    TPoint HeaderPoint(TYOXField* field)
    {
        TNUXTreeListSubClassColumnViewInfo* header = nullptr;
        Table()->ContentViewInfo()->ColumnBarViewInfo()->GetColumnViewInfo(ColumnOf(field), header);
        // An ASSERT cannot be used in a function that returns a value, so a missing header is
        // reported here and an empty rectangle keeps the next lines from dereferencing null.
        EXPECT_NE(header, nullptr);
        const TRect r = header ? header->Bounds() : TRect{};
        // Twenty pixels from the left edge hits the caption and keeps clear of the filter button
        // at the right end. The point is turned into screen coordinates, which ClickAt needs.
        return View->ClientToScreen(TPoint{r.Left + 20, (r.Top + r.Bottom) / 2});
    }
    // The Title column's texts of the first rows, in view order.
    std::vector<UnicodeString> FirstTitles()
    {
        std::vector<UnicodeString> titles;
        TNUXTreeListNodeList* visible = Table()->AbsoluteVisibleNodes();
        // Gives fewer than three titles when fewer rows are visible, so a comparison with a full
        // list fails instead of reading past the end.
        for (Integer i = 0; i < 3 && i < visible->Count(); ++i)
            titles.push_back(visible->Items(i)->Values(ColumnOf(Source()->Title)->Index()));
        return titles;
    }

    TYOXTableView* View = nullptr;
};
} // namespace

TEST_F(YOXTableViewTest, BindingShowsAColumnPerFieldAndANodePerRow)
{
    Bind(Controller);
    EXPECT_EQ(Visible(), u"Artist;Album;Title;Year;Duration;Rating;Comment;");
    EXPECT_EQ(ColumnOf(Source()->Year)->FieldFilter(), Controller->GetFieldFilter(Source()->Year));
    EXPECT_EQ(ColumnOf(Source()->Duration)->FieldFilter(), nullptr) << "a field that cannot be filtered";
    EXPECT_FALSE(ColumnOf(Source()->Rating)->CanResize()) << "a mark field";
    EXPECT_EQ(Table()->RootNode()->ChildrenCount(), 1000);
    TNUXTreeListNode* node = RowNode(123);
    ASSERT_NE(node, nullptr);
    // Artists repeat every 60 rows, so row 123 belongs to artist 123 % 60 = 3.
    EXPECT_EQ(node->Values(ColumnOf(Source()->Artist)->Index()), TYOXGeneratedSource::ArtistName(123 % 60));
    EXPECT_EQ(Table()->GetRawValue(node, Source()->Year).AsInteger(), TYOXGeneratedSource::YearOf(123));
    EXPECT_EQ(ErrorOf<EInvalidArgument>([&] { Table()->GetRawValue(node, nullptr); }),
              u"TYOXTableViewSubClass.GetRawValue");

    // A fresh fetch of fewer rows replaces the nodes.
    Controller->SetSearchString(u"Title 12");
    Settle();
    TNUXTreeListNode* root = Table()->RootNode();
    // Checked against the controller's own row count, so the test need not know which fields the
    // search covers. The upper limit of 100 proves that the 1000 old nodes are gone.
    EXPECT_EQ(root->ChildrenCount(), Controller->DataForTable()->RowCount());
    EXPECT_LT(root->ChildrenCount(), 100);
    EXPECT_NE(RowNode(12), nullptr);
}

TEST_F(YOXTableViewTest, TheFieldsAskedForFollowTheColumnsAndTheMode)
{
    Bind(Controller);
    TYOXTableViewColumns* columns = Table()->Columns();
    // Hidden by index, since drawing order does not matter when every column is to go.
    for (Integer i = 0; i < columns->Count(); ++i)
        columns->Items(i)->SetVisible(false);
    EXPECT_EQ(Required(), u"Artist;") << "with every column hidden, the first one's";
    ColumnOf(Source()->Year)->SetVisible(true);
    EXPECT_EQ(Required(), u"Year;");
    Table()->SetViewMode(tvmGroupDetails);
    // Year comes from the only visible column, the first Artist from the grouping, and the second
    // Artist with Album from the group details. The list is not freed of duplicates.
    EXPECT_EQ(Required(), u"Year;Artist;Artist;Album;") << "grouping, then group-details fields";
}

TEST_F(YOXTableViewTest, EachModeKeepsItsColumnLayout)
{
    Bind(Controller);
    // The two modes get opposite settings, Year hidden here and Album hidden in the grouped mode,
    // so a layout leaking from one into the other would show up in the strings below.
    ColumnOf(Source()->Year)->SetVisible(false);
    Table()->SetViewMode(tvmGroupDetails);
    EXPECT_EQ(Table()->ViewMode(), tvmGroupDetails);
    EXPECT_EQ(Table()->GroupCount(), TYOXGeneratedSource::ArtistCount) << "grouped by the grouping field";
    ColumnOf(Source()->Year)->SetVisible(true);
    ColumnOf(Source()->Album)->SetVisible(false);

    Table()->SetViewMode(tvmDefault);
    EXPECT_EQ(Table()->GroupCount(), 0);
    EXPECT_EQ(Visible(), u"Artist;Album;Title;Duration;Rating;Comment;");
    Table()->SetViewMode(tvmGroupDetails);
    EXPECT_EQ(Visible(), u"Artist;Title;Year;Duration;Rating;Comment;");

    Table()->SetViewMode(tvmAlbumThumbnails);
    ASSERT_GT(Table()->GroupCount(), 0);
    EXPECT_FALSE(Table()->Groups(0)->Expanded()) << "thumbnail groups start collapsed";
    // The fetch builds new groups, so their collapsed state must be applied again and cannot be
    // inherited from the old ones.
    Controller->FetchDataForTable(fdrNew);
    Settle();
    ASSERT_GT(Table()->GroupCount(), 0);
    EXPECT_FALSE(Table()->Groups(0)->Expanded()) << "also the groups of new rows";

    // The mode goes back to the controller and comes back with the binding.
    Bind(nullptr);
    // Unbinding is what hands the mode over, so it is read from the controller only after that.
    EXPECT_EQ(Controller->TableViewMode(), tvmAlbumThumbnails);
    Bind(Controller);
    EXPECT_EQ(Table()->ViewMode(), tvmAlbumThumbnails);
}

TEST_F(YOXTableViewTest, GroupModesNeedAGroupingFieldAndNoPaging)
{
    Bind(Controller);
    // The request for a grouped mode is not an error without a grouping field; the table just ends
    // up in the default mode.
    Storage->TableFieldsForGrouping()->Clear();
    Table()->SetViewMode(tvmGroupDetails);
    EXPECT_EQ(Table()->ViewMode(), tvmDefault);
    // The field is put back before the second attempt, so that paging is the only thing left to
    // refuse the mode.
    Storage->TableFieldsForGrouping()->Add(Source()->Album);
    Settle();
    Controller->DataForTable()->PageSize = 100;
    Table()->SetViewMode(tvmGroupDetails);
    EXPECT_EQ(Table()->ViewMode(), tvmDefault) << "a paged table";
}

TEST_F(YOXTableViewTest, TheSelectionSurvivesAFreshFetchByItsKey)
{
    Bind(Controller);
    // Must be set before the fetch: the nodes are replaced, so the selection can only be found
    // again by this field's value.
    Table()->SetFieldKey(Source()->Title);
    TNUXTreeListNode* node = RowNode(321);
    ASSERT_NE(node, nullptr);
    // Focus and selection are two separate states, so both are set here and both are checked after
    // the fetch.
    Table()->SetFocusedNode(node);
    node->SetSelected(true);
    Pump();
    ASSERT_EQ(Table()->SelectedCount(), 1);

    Controller->SetSearchString(u"Title 32");
    Settle();
    ASSERT_NE(Table()->FocusedNode(), nullptr);
    // The node is looked up anew, because the pointer from before belongs to the rows that were
    // replaced. Title 321 contains the search text and so is still there.
    EXPECT_EQ(Table()->FocusedNode(), RowNode(321));
    EXPECT_TRUE(RowNode(321)->Selected());
    EXPECT_EQ(Table()->SelectedCount(), 1);
}

TEST_F(YOXTableViewTest, PagesLoadOnDemandUntilTheViewIsFull)
{
    // Builds the data again, so the list of required fields has to be cleared once more and the
    // binding comes after it.
    Make({.Rows = 1000});
    Recorder->Required.clear();
    Source()->PageRows = 4;
    Bind(Controller);
    LoadDefaults();
    for (int i = 0; i < 20; ++i)
        Settle(); // each posted check asks for the next page
    const Integer rows = Table()->RootNode()->ChildrenCount();
    // With 4 rows to a page, more than 8 rows means that at least a third page came without any
    // scrolling.
    EXPECT_GT(rows, 8) << "pages follow without the user";
    EXPECT_LT(rows, 100) << "until the rows fill the view";
    TNUXTreeListNodeList* visible = Table()->AbsoluteVisibleNodes();
    // The last row lies outside the visible part, so the loaded rows more than fill the view. It
    // also makes the scrolling below a real move.
    EXPECT_FALSE(Table()->NavigationController()->IsVisible(visible->Items(visible->Count() - 1)));

    // Scrolling to the end asks for more.
    Table()->MakeVisible(visible->Items(visible->Count() - 1));
    for (int i = 0; i < 5; ++i)
        Settle();
    // Compared with the count taken before scrolling, since how many rows fit depends on the row
    // height.
    EXPECT_GT(Table()->RootNode()->ChildrenCount(), rows);
}

TEST_F(YOXTableViewTest, ColumnChangesFetchOnlyWhatTheyNeed)
{
    Bind(Controller);
    Controller->GetFieldFilter(Source()->Year)->AddValue(1950);
    Controller->FetchDataForTable(fdrNew);
    Settle();
    ASSERT_LT(Table()->RootNode()->ChildrenCount(), 1000);

    // The count of started fetches is cumulative, so each step takes a new base and looks at the
    // difference.
    Integer started = Dispatcher->Started();
    ColumnOf(Source()->Album)->SetVisible(false);
    Settle();
    EXPECT_EQ(Dispatcher->Started(), started) << "a column without a filter only refreshes the field layout";

    ColumnOf(Source()->Year)->SetVisible(false);
    Settle();
    EXPECT_TRUE(Controller->GetFieldFilter(Source()->Year)->IsEmpty()) << "a hidden column cannot show its filter";
    // Hiding the column both empties its filter and fetches again, and it does so in a single
    // fetch.
    EXPECT_EQ(Dispatcher->Started() - started, 1);
    EXPECT_EQ(Table()->RootNode()->ChildrenCount(), 1000);

    started = Dispatcher->Started();
    Table()->SortBy(ColumnOf(Source()->Title), sdDescending, true);
    Table()->SortBy(ColumnOf(Source()->Artist), sdAscending, true);
    Settle();
    // The rows already loaded are reordered in the view, so sorting by a column needs no fetch,
    // not even after two changes.
    EXPECT_EQ(Dispatcher->Started(), started) << "another sort column fetches nothing";
    Table()->GetSortByList()->Clear();
    // The list is cleared directly, so the table is told of the change explicitly. The view does
    // not keep the storage's order, which is why this step costs a fetch.
    Table()->Changed(tlcSorting);
    Settle();
    EXPECT_EQ(Dispatcher->Started() - started, 1) << "without a sort column the storage's order comes again";
}

TEST_F(YOXTableViewTest, GroupDetailsSummarizeTheirRows)
{
    Storage->TableFieldsForGroupDetails()->Add(Source()->Duration, fstSum);
    Storage->TableFieldsForGroupDetails()->Add(Source()->Year, fstAverage);
    Storage->TableFieldsForGroupDetails()->Add(Source()->Rating, fstAverage);
    Bind(Controller);
    Table()->SetViewMode(tvmGroupDetails);
    Settle();
    ASSERT_EQ(Table()->GroupCount(), TYOXGeneratedSource::ArtistCount);
    auto* group = static_cast<TYOXTableViewGroup*>(Table()->Groups(0));
    ASSERT_EQ(group->Caption(), u"A Artist 0");
    // Artist 0 has rows 0, 60, ..., 960: ratings 0 (skipped) and 0..5 otherwise.
    Integer duration = 0, years = 0, ratings = 0, rated = 0;
    // Steps through the 17 rows of artist 0, since 960 / 60 + 1 = 17; the year average below
    // divides by that number.
    for (Integer i = 0; i < 1000; i += 60) {
        duration += TYOXGeneratedSource::DurationOf(i);
        years += TYOXGeneratedSource::YearOf(i);
        if (i % 6) {
            ratings += i % 6;
            ++rated;
        }
    }
    const std::vector<UnicodeString>& details = group->Details(Controller);
    // Two fields are there from the start, Artist and Album, and the three added above follow in
    // the order of adding.
    ASSERT_EQ(details.size(), 5u);
    EXPECT_EQ(details[0], u"A Artist 0") << "the first row's";
    EXPECT_EQ(details[1], u"Album 0");
    EXPECT_EQ(details[2], Source()->Duration->GetDisplayValue(duration));
    // Averages are rounded to two decimals by scaling: 1961.2345 becomes 196123 after the rounding
    // and 1961.23 after the division.
    EXPECT_EQ(details[3], Source()->Year->GetDisplayValue(std::round(years / 17.0 * 100) / 100));
    // With no rated row the sum is not divided and 0.0 is expected. That branch is taken here, as
    // each multiple of 60 is also a multiple of 6.
    EXPECT_EQ(details[4], Source()->Rating->GetDisplayValue(rated ? std::round(Double(ratings) / rated * 100) / 100 : 0.0));
    // Equal addresses show that the second call returned the stored list and did not build
    // another.
    EXPECT_EQ(&group->Details(Controller), &details) << "kept until reset";
}

TEST_F(YOXTableViewTest, HeaderClicksCycleAscendingDescendingAndStorageOrder)
{
    Bind(Controller);
    const std::vector<UnicodeString> storage = {u"Title 0", u"Title 1", u"Title 2"};
    ASSERT_EQ(FirstTitles(), storage);
    ClickAt(HeaderPoint(Source()->Year));
    // Pump delivers the click to the table, and Settle then finishes any fetch it has started.
    Pump();
    Settle();
    EXPECT_EQ(Table()->GetSortByList()->Count(), 1);
    ClickAt(HeaderPoint(Source()->Year));
    Pump();
    Settle();
    ASSERT_EQ(ColumnOf(Source()->Year)->SortDirection(), sdDescending);
    EXPECT_NE(FirstTitles(), storage);
    // Taken after the second click, so only the third click's fetch is counted: clearing the sort
    // is what has to ask the storage for its order again.
    const Integer started = Dispatcher->Started();
    ClickAt(HeaderPoint(Source()->Year));
    Pump();
    Settle();
    EXPECT_EQ(Table()->GetSortByList()->Count(), 0);
    EXPECT_EQ(FirstTitles(), storage) << "the rows come back in storage order";
    EXPECT_EQ(Dispatcher->Started() - started, 1);
}

TEST_F(YOXTableViewTest, F5RefreshesTheData)
{
    Bind(Controller);
    // Discards what the binding has recorded, or its fetches would be added to the counts below.
    Recorder->Take();
    // Typed keys go to the focused window, so the view must have the focus before the key is sent.
    View->SetFocus();
    Pump();
    // The function keys have consecutive codes, so VK_F1 + 4 is F5.
    Headless().TypeKey(VK_F1 + 4);
    Pump();
    Settle();
    EXPECT_EQ(Recorder->Count("FetchGroupingTreeDataStarted"), 1u);
    EXPECT_EQ(Recorder->Count("FetchTableDataStarted new"), 1u) << "the table follows the tree";
    EXPECT_EQ(Table()->RootNode()->ChildrenCount(), 1000);
}
