/*
 * Drives the list view through its data, column layout, painting, keyboard, mouse, touch,
 * dragging, hints and in-place editing. Each test makes a list on the host form, fills it, acts
 * through the API or through simulated input, pumps the queue and reads the state back from the
 * items, the columns or the table view. Input is only queued until the pump, so the order of
 * acting, pumping and checking matters. The editing tests at the end use a derived fixture that
 * also counts applied values.
 */
#include "version3/Controls/NUX.ListView.h"

#include "version3/Controls/NUX.DropTarget.h"
#include "version3/Controls/NUX.PopupMenu.h"

#include "platform/win/Layered.h"

#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

class V3ListViewTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(500, 400);
    }

    // A list of 300 x 200 at (10, 10) with two columns of 100 pixels.
    TNUXListView* Make(Integer AColumns = 2)
    {
        auto* list = New<TNUXListView>(Host);
        list->SetParent(Host);
        list->SetBounds(10, 10, 300, 200);
        // New columns are 100 pixels wide, so three of them fill the width of 300 and a fourth
        // reaches past it.
        for (Integer i = 0; i < AColumns; ++i)
            list->Columns()->Add()->SetCaption(u"Column " + IntToStr(i));
        Pump();
        return list;
    }
    static TNUXListViewItem* Add(TNUXListView* AList, std::initializer_list<UnicodeString> ATexts)
    {
        // The item joins the list first and gets its texts afterwards, one for each column from
        // the left. Texts beyond the last column are kept too, which tests use to tag items.
        TNUXListViewItem* item = AList->AddItem();
        for (const UnicodeString& text : ATexts)
            item->Add(text);
        return item;
    }
    static void Fill(TNUXListView* AList, Integer ACount)
    {
        // Adds to what is there and does not clear: 3 and then 40 makes 43 rows. The second column
        // counts down, so with 5 items it reads 5, 4, 3, 2, 1 and sorting by it reverses the rows.
        // The batch makes one sort and layout of it all.
        AList->BeginUpdate();
        for (Integer i = 0; i < ACount; ++i)
            Add(AList, {u"Item " + IntToStr(i), IntToStr(ACount - i)});
        AList->EndUpdate();
        Pump();
    }
    static std::vector<UnicodeString> Column(TNUXListView* AList, Integer AIndex)
    {
        // Reads the items in their present order, so the result shows the effect of a sort or a
        // move and not the order of adding.
        std::vector<UnicodeString> texts;
        for (Integer i = 0; i < AList->GetItemCount(); ++i)
            texts.push_back(AList->Items()->GetItem(i)->Text(AIndex));
        return texts;
    }
    static std::vector<Integer> Selected(TNUXListView* AList)
    {
        // Indexes are collected from the top down, so the result is ascending whatever order the
        // items were selected in.
        std::vector<Integer> indexes;
        for (Integer i = 0; i < AList->GetItemCount(); ++i)
            if (AList->Items()->GetItem(i)->IsSelected())
                indexes.push_back(i);
        return indexes;
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    // The centre of a row's cell in a column, on the screen.
    static POINT CellAt(TNUXListView* AList, Integer ARow, Integer AColumn = 0)
    {
        TRect r;
        // The cell's rectangle is in the list's client coordinates and follows scrolling, so the
        // point has to be taken anew after the list has scrolled or its rows have moved.
        AList->Table()->GetCellRect(ARow, AColumn, r);
        return At(AList, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    static void ClickWith(POINT AWhere, UINT AKey)
    {
        // The key stays down until the click has been handled. The pumps keep press, click and
        // release apart, so the list sees the modifier during the click and no longer afterwards.
        Headless().PressKey(AKey);
        Pump();
        Headless().Click(AWhere);
        Pump();
        Headless().ReleaseKey(AKey);
        Pump();
    }
    static void Key(UINT AKey)
    {
        // Goes to whatever control has the focus, so a test must click the list or call SetFocus
        // first.
        Headless().TypeKey(AKey);
        Pump();
    }
};

// --- Data ------------------------------------------------------------------------------------

TEST_F(V3ListViewTest, StringItemsGrowTheirSlotsAndIgnoreBadIndexes)
{
    TNUXListView* list = Make();
    TNUXListViewItem* item = list->AddItem();
    // Records the capacity each time it changes, beginning with that of an item without texts.
    std::vector<Integer> capacities{item->Capacity()};
    for (Integer i = 0; i < 101; ++i) {
        item->Add(IntToStr(i));
        if (capacities.back() != item->Capacity())
            capacities.push_back(item->Capacity());
    }
    // Grows by 16 up to 80 and by a quarter from there: 80 + 20 = 100, then 100 + 25 = 125. The
    // 101st text is the one that needs the last step.
    EXPECT_EQ(capacities, (std::vector<Integer>{0, 16, 32, 48, 64, 80, 100, 125}));
    // Only 101 texts exist, so index 200 is dropped without growing the item. Reading past either
    // end gives an empty text.
    item->SetText(200, u"x");
    EXPECT_EQ(item->Text(200), u"");
    EXPECT_EQ(item->Text(-1), u"");
    item->SetText(3, u"three");
    EXPECT_EQ(item->Text(3), u"three");
}

TEST_F(V3ListViewTest, SortTypesCompareAsTheirKind)
{
    struct Case {
        // The same three texts tell number and string order apart: as strings "100" comes before
        // "9". The hybrid type compares digits inside a text by value, so a9 comes before a10.
        TNUXListSortType Type;
        std::vector<UnicodeString> Texts, Sorted;
    } cases[] = {
        {vlstInteger, {u"10", u"9", u"100"}, {u"9", u"10", u"100"}},
        {vlstString, {u"10", u"9", u"100"}, {u"10", u"100", u"9"}},
        {vlstHybrid, {u"a10", u"a9"}, {u"a9", u"a10"}},
    };
    for (const Case& c : cases) {
        TNUXListView* list = Make(1);
        list->OptionsBehavior()->SetSortingMode(vlsmSingle);
        list->Columns()->Items(0)->SetSortType(c.Type);
        for (const UnicodeString& text : c.Texts)
            Add(list, {text});
        // Direction 1 is ascending, 2 descending and 0 unsorted. The second argument is the shift
        // state of a click, empty here.
        list->Columns()->Items(0)->SetSortDirection(1, {});
        EXPECT_EQ(Column(list, 0), c.Sorted) << Integer(c.Type);
        list->Columns()->Items(0)->SetSortDirection(2, {});
        // The texts in a case are all different, so descending must be the exact reverse of
        // ascending.
        EXPECT_EQ(Column(list, 0), std::vector<UnicodeString>(c.Sorted.rbegin(), c.Sorted.rend()));
        Free(list);
    }
}

TEST_F(V3ListViewTest, SortingByTwoColumnsIsStableAndKeepsTheFocusedItem)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetSortingMode(vlsmMulti);
    Add(list, {u"b", u"1", u"first b1"});
    Add(list, {u"a", u"2"});
    Add(list, {u"b", u"1", u"second b1"});
    Add(list, {u"a", u"1"});
    // Held by pointer since its index changes: it starts at 2 and ends at 3.
    TNUXListViewItem* focused = list->Items()->GetItem(2);
    list->SelectOnly(focused);
    list->Columns()->Items(0)->SetSortDirection(1, {});
    // With Ctrl the column becomes a further sort key behind the first. By the first column the
    // order is a, a, b, b; by the second, descending, the a rows become 2, 1, while both b rows
    // have 1 and stay as they were.
    list->Columns()->Items(1)->SetSortDirection(2, {ssCtrl});
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"a", u"a", u"b", u"b"}));
    EXPECT_EQ(Column(list, 1), (std::vector<UnicodeString>{u"2", u"1", u"1", u"1"}));
    EXPECT_EQ(Column(list, 2)[2], u"first b1") << "equal items keep their order";
    EXPECT_EQ(list->FocusedItem(), focused);
    EXPECT_EQ(list->GetItemIndex(), 3);
    // Sort positions count from 0, so 1 is the second key.
    EXPECT_EQ(list->Columns()->Items(1)->GetSortIndex(), 1);
    // Without Ctrl the clicked column becomes the only sorted one.
    list->Columns()->Items(1)->SetSortDirection(1, {});
    EXPECT_EQ(list->Columns()->SortList().size(), 1u);
    EXPECT_EQ(list->Columns()->Items(0)->SortDirection(), 0);
}

TEST_F(V3ListViewTest, AColumnWithoutSortTypeOnlyReportsItsClick)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    list->Columns()->Items(0)->SetSortType(vlstNone);
    Add(list, {u"b"});
    Add(list, {u"a"});
    Integer clicked = -1;
    TEventFunction<TNUXListViewColumnClickEvent> onClick([&](TObject*, Integer AIndex, bool&) { clicked = AIndex; });
    list->OnColumnClick = onClick.Event();
    // Clicks go 20 pixels in from the header's left edge, well clear of the right edge where a
    // press would start resizing.
    const TRect header = list->ColumnBar()->Columns(0)->Bounds();
    Headless().Click(At(list, header.Left + 20, header.Top + 8));
    Pump();
    EXPECT_EQ(clicked, 0);
    // Without a sort type a header click raises the event and leaves the direction at 0 and the
    // rows in the order they were added.
    EXPECT_EQ(list->Columns()->Items(0)->SortDirection(), 0);
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"b", u"a"}));
    // A sortable header click sorts ascending, then descending.
    const TRect second = list->ColumnBar()->Columns(1)->Bounds();
    Headless().Click(At(list, second.Left + 20, second.Top + 8));
    Pump();
    EXPECT_EQ(list->Columns()->Items(1)->SortDirection(), 1);
}

TEST_F(V3ListViewTest, GroupsAreFoundIgnoringCaseAndSortedByCaption)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    // The group's name is taken from the second text, and returning true puts the item into that
    // group.
    TEventFunction<TNUXListViewGetItemGroupNameEvent> groupOf([](TObject*, TNUXListViewItem* AItem, UnicodeString& AName) {
        AName = AItem->Text(1);
        return true;
    });
    list->OnGetItemGroupName = groupOf.Event();
    list->BeginUpdate();
    Add(list, {u"1", u"Rock"});
    Add(list, {u"2", u"Jazz"});
    Add(list, {u"3", u"ROCK"});
    list->EndUpdate();
    ASSERT_EQ(list->GroupInfos()->Count(), 2);
    // Groups are ordered by caption and not by first appearance, so Jazz comes before Rock
    // although it was added later.
    EXPECT_EQ(list->GroupInfos()->GetGroup(0)->Caption(), u"Jazz");
    EXPECT_EQ(list->GroupInfos()->GetGroup(1)->Caption(), u"Rock") << "the first caption seen";
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"2", u"1", u"3"})) << "ordered by groups";
    // The first item of each group is 20 pixels taller.
    const std::vector<Integer> heights{list->Items()->GetItem(0)->Height(), list->Items()->GetItem(1)->Height(),
                                       list->Items()->GetItem(2)->Height()};
    // Rows are 20 high and a group's first item carries the 20 of its header: item 2 opens Jazz,
    // item 1 opens Rock, item 3 follows inside Rock.
    EXPECT_EQ(heights, (std::vector<Integer>{40, 40, 20}));
    // Sorting orders the items inside each group.
    list->Columns()->Items(0)->SetSortDirection(2, {});
    // Descending turns 1, 3 into 3, 1 inside Rock. The groups themselves keep their ascending
    // order, so Jazz with item 2 stays on top.
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"2", u"3", u"1"}));
}

// --- Column layout ---------------------------------------------------------------------------

TEST_F(V3ListViewTest, TheColumnLayoutIsSavedAsSevenBytesAColumnAndComesBack)
{
    TNUXListView* list = Make(3);
    list->OptionsBehavior()->SetSortingMode(vlsmMulti);
    TNUXListViewColumns* columns = list->Columns();
    // More than two bytes can hold. 70000 is 0x11170, the record keeps 0x1170, and that is written
    // low byte first as 7011.
    columns->Items(0)->SetWidth(70000);
    columns->Items(1)->SetVisible(false);
    // Moving the third column to the front pushes the others back, so column 0 is drawn at 1 and
    // column 1 at 2.
    columns->Items(2)->SetDrawIndex(0);
    columns->Items(2)->SetSortDirection(2, {});
    // Column 2 was sorted first and stays the main key, so it is stored with sort position 0 and
    // column 0 with position 1. A column that is not sorted stores FFFF.
    columns->Items(0)->SetSortDirection(1, {ssCtrl});
    TNUXIniFile ini;
    list->ConfigSave(&ini, u"Form", u"List");
    // Column 0: draw 1, ascending, sort position 1, visible, 70000 & 0xFFFF.
    EXPECT_EQ(ini.ReadString(u"Form", u"List.ColumnsData", {}), u"01010100017011"
                                                                u"0200FFFF006400"
                                                                u"00020000016400");
    TNUXListView* other = Make(3);
    other->ConfigLoad(&ini, u"Form", u"List");
    TNUXListViewColumns* loaded = other->Columns();
    // Comes back as 4464, the low two bytes of 70000.
    EXPECT_EQ(loaded->Items(0)->Width(), 70000 & 0xFFFF);
    EXPECT_FALSE(loaded->Items(1)->Visible());
    EXPECT_EQ(loaded->ItemsByDrawIndex(0), loaded->Items(2));
    ASSERT_EQ(loaded->SortList().size(), 2u);
    EXPECT_EQ(loaded->SortList()[0], loaded->Items(2));
    EXPECT_EQ(loaded->Items(2)->SortDirection(), 2);
}

// Only the columns the loaded layout sorts by show a direction: not one
// sorted before the load, nor one whose record has a direction and no place.
TEST_F(V3ListViewTest, ALoadedLayoutLeavesNoStaleSortArrows)
{
    TNUXListView* list = Make(3);
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    // Sorted before the load and missing from the loaded data, so its direction must be cleared by
    // the load itself.
    list->Columns()->Items(2)->SetSortDirection(2, {});
    TNUXIniFile ini;
    // Column 0 ascending at sort position 0; column 1 descending, no place;
    // column 2 not in the layout.
    ini.WriteString(u"S", u"L.ColumnsData", u"00010000010A00" u"0102FFFF011400");
    list->ConfigLoad(&ini, u"S", u"L");
    TNUXListViewColumns* columns = list->Columns();
    // A column counts as sorted by its sort position. Column 1 has a descending direction but FFFF
    // as its place, so it stays out of the list and its direction goes back to 0.
    ASSERT_EQ(columns->SortList().size(), 1u);
    EXPECT_EQ(columns->SortList()[0], columns->Items(0));
    const std::vector<Integer> directions{columns->Items(0)->SortDirection(), columns->Items(1)->SortDirection(),
                                          columns->Items(2)->SortDirection()};
    EXPECT_EQ(directions, (std::vector<Integer>{1, 0, 0}));
}

TEST_F(V3ListViewTest, LoadingALayoutKeepsWhatItCannotPlace)
{
    // Records: draw index, direction, sort position (2), visible, width (2).
    struct Case {
        const char16_t* Name;
        UnicodeString Data;
        // DrawOrder names the column found at each draw position from the left: {1, 2, 0} means
        // column 1 is drawn first. Widths are by column index. In the gap case no record claims
        // position 1, so after column 1 has gone to 0 the others keep their order.
        std::vector<Integer> DrawOrder, Widths;
    } cases[] = {
        {u"written for more columns", u"0100FFFF010A00" u"0000FFFF011400" u"0200FFFF011E00" u"0300FFFF012800",
         {1, 0, 2}, {10, 20, 30}},
        {u"written for fewer columns", u"0000FFFF010A00", {0, 1, 2}, {10, 100, 100}},
        {u"a short record ends it", u"0000FFFF010A00" u"0000", {0, 1, 2}, {10, 100, 100}},
        {u"a draw index beyond the last is ignored", u"0900FFFF010A00" u"0000FFFF011400" u"0100FFFF011E00",
         {1, 2, 0}, {10, 20, 30}},
        {u"a gap stops the reordering", u"0200FFFF010A00" u"0000FFFF011400" u"0200FFFF011E00", {1, 0, 2},
         {10, 20, 30}},
        {u"odd hexadecimal is no layout", u"0100FFFF01", {0, 1, 2}, {100, 100, 100}},
        {u"not hexadecimal", u"zz00FFFF010A00", {0, 1, 2}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so columns the data does not reach still have their width of
        // 100 and their own position.
        TNUXListView* list = Make(3);
        TNUXIniFile ini;
        ini.WriteString(u"S", u"L.ColumnsData", c.Data);
        list->ConfigLoad(&ini, u"S", u"L");
        std::vector<Integer> order, widths;
        for (Integer i = 0; i < 3; ++i) {
            order.push_back(list->Columns()->ItemsByDrawIndex(i)->Index());
            widths.push_back(list->Columns()->Items(i)->Width());
        }
        EXPECT_EQ(order, c.DrawOrder) << StringToUtf8(c.Name);
        EXPECT_EQ(widths, c.Widths) << StringToUtf8(c.Name);
        Free(list);
    }
}

// --- Change batches --------------------------------------------------------------------------

TEST_F(V3ListViewTest, ABatchSortsRegroupsAndLaysOutOnceAndReportsTheSelectionOnce)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    // Sorted before the items exist, so the batch has to put them in order when it ends.
    list->Columns()->Items(0)->SetSortDirection(1, {});
    TEventCounter calculated, columnChanged;
    Integer groupCalls = 0, selections = 0;
    TEventFunction<TNUXListViewGetItemGroupNameEvent> groupOf([&](TObject*, TNUXListViewItem*, UnicodeString& AName) {
        ++groupCalls;
        AName = u"g";
        return true;
    });
    // Counts reports, not items: selecting two items inside the batch must give one.
    TEventFunction<TNUXListViewSelectItemEvent> onSelect([&](TObject*, TNUXListViewItem*) { ++selections; });
    list->OnGetItemGroupName = groupOf.Event();
    list->OnCalculated = calculated.Event();
    list->OnColumnIndexChanged = columnChanged.Event();
    list->OnSelectItem = onSelect.Event();
    list->BeginUpdate();
    // Few enough for no scroll bar, whose coming would lay out again.
    for (Integer i = 0; i < 7; ++i)
        Add(list, {IntToStr(1000 - i)});
    // The changes inside the batch act on the unsorted items. The first check below shows that
    // nothing has been laid out yet, and EndUpdate then does the pending work in one go.
    list->SetSelected(list->Items()->GetItem(3), true);
    list->SetSelected(list->Items()->GetItem(4), true);
    EXPECT_EQ(calculated.Count, 0);
    list->EndUpdate();
    EXPECT_EQ(calculated.Count, 1);
    // Seven items, one call each. A second regrouping would make it 14.
    EXPECT_EQ(groupCalls, 7) << "one regrouping";
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(columnChanged.Count, 1);
    // Compared as text, so 1000 comes before 994 although it is the larger number.
    EXPECT_EQ(list->Items()->GetItem(0)->Text(0), u"1000") << "sorted";
}

TEST_F(V3ListViewTest, DeletingTheFocusedItemLeavesNoneAndDeleteSelectedFocusesTheNext)
{
    TNUXListView* list = Make();
    list->OptionsSelection()->SetMultiSelect(true);
    Fill(list, 6);
    list->SelectOnly(list->Items()->GetItem(2));
    // Deleting by index does not choose a new focus, unlike DeleteSelected below. Item 2 is gone
    // and the list holds Items 0, 1, 3, 4 and 5.
    list->Items()->Delete(2);
    EXPECT_EQ(list->FocusedItem(), nullptr);
    EXPECT_FALSE(list->HasSelection());
    list->SelectOnly(list->Items()->GetItem(1));
    list->SetSelected(list->Items()->GetItem(2), true);
    // Taken before the deletion because the indexes shift. Items 1 and 3 are selected at indexes 1
    // and 2, so Item 4 follows them and ends up at index 1.
    TNUXListViewItem* next = list->Items()->GetItem(3);
    list->DeleteSelected();
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->FocusedItem(), next);
    EXPECT_EQ(list->GetItemIndex(), 1);
    // At the end the index is clamped.
    list->SelectOnly(list->Items()->GetItem(2));
    // The last of three items is deleted, so its index 2 no longer exists and the focus goes to 1.
    list->DeleteSelected();
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_TRUE(list->Modified());
}

TEST_F(V3ListViewTest, WithoutEnabledContentKeysAndClicksChangeNothing)
{
    TNUXListView* list = Make();
    Fill(list, 5);
    list->SelectOnly(list->Items()->GetItem(1));
    list->SetEnabledContent(false);
    EXPECT_FALSE(list->HasSelection()) << "switching it off clears the selection";
    // The list gets the focus so that the key really reaches it. Otherwise an unchanged selection
    // would prove nothing.
    list->SetFocus();
    Pump();
    Key(VK_DOWN);
    Headless().Click(CellAt(list, 3));
    Pump();
    EXPECT_FALSE(list->HasSelection());
    list->SetEnabledContent(true);
    Headless().Click(CellAt(list, 3));
    Pump();
    EXPECT_EQ(Selected(list), std::vector<Integer>{3});
}

TEST_F(V3ListViewTest, AMissingLanguageKeyLeavesTheColumnWithoutCaption)
{
    TNUXListView* list = Make(2);
    // Only column 1 has an entry. Column 0 had the caption "Column 0" from Make and must lose it,
    // not keep it.
    CurrentLocalization()->WriteString(u"Player", u"c[1]", u"Titel");
    list->Localize(u"Player");
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), u"");
    EXPECT_EQ(list->Columns()->Items(1)->Caption(), u"Titel");
}

// --- Layout and painting ---------------------------------------------------------------------

TEST_F(V3ListViewTest, ScrollBarsExistOnlyWhileNeeded)
{
    TNUXListView* list = Make(2);
    Fill(list, 3);
    EXPECT_EQ(list->Table()->HorzScrollBar(), nullptr);
    EXPECT_EQ(list->Table()->VertScrollBar(), nullptr);
    EXPECT_EQ(list->Table()->HorzOffset(), 0);
    // The columns now take 100 + 400 = 500 pixels in a list 300 wide.
    list->Columns()->Items(1)->SetWidth(400);
    ASSERT_NE(list->Table()->HorzScrollBar(), nullptr) << "a column wider than the view";
    EXPECT_EQ(list->Table()->ContentRect().Bottom, list->Table()->HorzScrollBar()->Top());
    // 43 rows of 20 pixels are far more than the 200 of the list, so the second bar comes too and
    // the horizontal one has to shrink to the narrower content.
    Fill(list, 40);
    ASSERT_NE(list->Table()->VertScrollBar(), nullptr);
    EXPECT_EQ(list->Table()->HorzScrollBar()->Width(), list->Table()->ContentRect().Width());
    // Back to 100 + 50 = 150 pixels, which fits even beside the vertical bar.
    list->Columns()->Items(1)->SetWidth(50);
    EXPECT_EQ(list->Table()->HorzScrollBar(), nullptr);
    // New style resources bring new bars (marked, since a new one may take
    // the freed one's address).
    list->Table()->VertScrollBar()->SetTag(1);
    list->ResourceChanged();
    ASSERT_NE(list->Table()->VertScrollBar(), nullptr);
    EXPECT_EQ(list->Table()->VertScrollBar()->Tag(), 0);
}

TEST_F(V3ListViewTest, AutoWidthSharesTheViewAndNeverGoesBelowTwoPixels)
{
    TNUXListView* list = Make(3);
    list->OptionsColumns()->SetAutoWidth(true);
    Pump();
    const Integer available = list->Table()->ContentRect().Width();
    TNUXListViewColumnBarViewInfo* bar = list->ColumnBar();
    // The sum must match to the pixel even where the width does not divide by three, so no strip
    // is left over at the right.
    EXPECT_EQ(bar->Columns(0)->Width() + bar->Columns(1)->Width() + bar->Columns(2)->Width(), available);
    Fill(list, 40);
    ASSERT_NE(list->Table()->VertScrollBar(), nullptr);
    // With the vertical bar there, the columns end 2 pixels before it.
    const Integer withBar = list->Table()->VertScrollBar()->Left() - 2 - bar->Bounds().Left;
    EXPECT_EQ(bar->Columns(0)->Width() + bar->Columns(1)->Width() + bar->Columns(2)->Width(), withBar);
    list->Columns()->Items(0)->SetCanResize(false);
    // The fixed column alone takes 500 pixels more than there is. Nothing is left to share, and
    // the other two stop at their least width instead of going to zero or below.
    list->Columns()->Items(0)->SetWidth(withBar + 500);
    EXPECT_EQ(bar->Columns(1)->Width(), 2);
    EXPECT_EQ(bar->Columns(2)->Width(), 2);
}

TEST_F(V3ListViewTest, TheVisibleRangeAndMakeVisibleFollowTheRows)
{
    TNUXListView* list = Make();
    Fill(list, 100);
    TNUXListViewTableViewInfo* table = list->Table();
    // Rounded down, so a row cut off at the bottom does not count as visible.
    const Integer rows = table->ContentRect().Height() / 20;
    EXPECT_EQ(table->TopIndex(), 0);
    EXPECT_EQ(table->VisibleRowCount(), rows);
    list->MakeVisible(50);
    // Scrolls no further than needed: row 50 ends at 51 x 20 = 1020, and that becomes the bottom
    // of the view.
    EXPECT_EQ(table->VertOffset(), 51 * 20 - table->ContentRect().Height());
    list->MakeVisible(10);
    // Row 10 lies above the view, so this time its top, 10 x 20 = 200, becomes the top of the
    // view.
    EXPECT_EQ(table->VertOffset(), 200);
    EXPECT_EQ(table->TopIndex(), 10);
    // Row 99 at the top would need an offset of 1980, but the content ends at 2000, so the offset
    // stops one view height before that.
    list->ScrollTo(99);
    EXPECT_EQ(table->VertOffset(), 100 * 20 - table->ContentRect().Height()) << "clamped to the content";
}

TEST_F(V3ListViewTest, AWheelNotchScrollsItemHeightTimesTheWheelLines)
{
    TNUXListView* list = Make();
    Fill(list, 100);
    list->SetFocus();
    UINT lines = 0;
    // The number of lines is a system setting, so it is asked for and not assumed: with 3 lines a
    // notch is 60 pixels.
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    Headless().MoveMouse(CellAt(list, 1));
    Pump();
    // 120 is one notch, and a negative value scrolls down. Two notches back up are one more than
    // needed, to reach the clamp at 0.
    Headless().TurnWheel(-120);
    Pump();
    EXPECT_EQ(list->Table()->VertOffset(), Integer(lines) * 20);
    Headless().TurnWheel(120);
    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(list->Table()->VertOffset(), 0) << "clamped";
}

TEST_F(V3ListViewTest, RowsPaintTheirColoursSelectionFocusFrameAndGroupHeader)
{
    TNUXListView* list = Make(1);
    // Borders, header and cell lines are switched off so that row 0 starts at the very top: y 10
    // is the middle of row 0, y 30 of row 1, and 50 and 70 fall into the empty rows.
    list->SetBorders({});
    list->OptionsColumns()->SetVisible(false);
    list->OptionsView()->SetCells({});
    list->OptionsSelection()->SetFocus(lvsfRow);
    TNUXStyleTable* style = list->StyleTable();
    style->SetColor(5, 0x111111);  // ColorRow1
    style->SetColor(6, 0x222222);  // ColorRow2
    style->SetColor(9, 0x0000AA);  // ColorRowSelected
    style->SetColor(12, 0x00AA00); // ColorRowSelectedFocused
    style->SetColor(1, 0x777777);  // ColorGroupHeader
    style->SetColor(2, 0x888888);  // ColorGroupHeaderBorder
    Add(list, {u""});
    Add(list, {u""});
    list->SelectOnly(list->Items()->GetItem(1));
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(list->Width(), list->Height());
    // As a colour value: the surface holds blue in its low byte.
    auto pixel = [&](Integer X, Integer Y) {
        // Swaps red and blue: the colour 0x0000AA lies in the surface as 0xAA0000 and comes out as
        // 0x0000AA again, so it compares directly with the values given to SetColor.
        const Cardinal p = static_cast<Cardinal*>(bitmap.ScanLine(Y))[X];
        return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    };
    PaintControlTo(bitmap.Canvas()->Handle(), list);
    EXPECT_EQ(pixel(150, 10), 0x111111u);
    EXPECT_EQ(pixel(150, 30), 0x0000AAu) << "selected, the list not focused";
    EXPECT_EQ(pixel(150, 50), 0x111111u) << "empty rows alternate below the items";
    EXPECT_EQ(pixel(150, 70), 0x222222u);
    // y 20 is the top pixel row of the selected item. A dotted line leaves gaps, so the check asks
    // for more than 100 differing pixels of the 300 and not for all of them.
    Integer framed = 0;
    for (Integer x = 0; x < 300; ++x)
        framed += pixel(x, 20) != 0x0000AAu ? 1 : 0;
    EXPECT_GT(framed, 100) << "the dotted focus frame's top line";
    // Only the focus changes between the two paintings, so the new colour comes from that alone.
    list->SetFocus();
    Pump();
    PaintControlTo(bitmap.Canvas()->Handle(), list);
    EXPECT_EQ(pixel(150, 30), 0x00AA00u) << "selected and focused";
    TEventFunction<TNUXListViewGetItemGroupNameEvent> groupOf([](TObject*, TNUXListViewItem*, UnicodeString& AName) {
        AName = u"Group";
        return true;
    });
    list->OnGetItemGroupName = groupOf.Event();
    // The handler was set after the items had been added, so the grouping has to be asked for.
    list->Regroup();
    PaintControlTo(bitmap.Canvas()->Handle(), list);
    EXPECT_EQ(pixel(150, 10), 0x777777u) << "the group header above the first item";
    EXPECT_EQ(pixel(150, 19), 0x888888u) << "its bottom line";
    // The header takes y 0 to 19 of the first item, its bottom line included, and the item's own
    // row follows from 20 to 39.
    EXPECT_EQ(pixel(150, 30), 0x111111u) << "the first item below its header";
}

// --- Keyboard and mouse ----------------------------------------------------------------------

TEST_F(V3ListViewTest, SingleSelectionIgnoresShiftAndCtrl)
{
    TNUXListView* list = Make();
    Fill(list, 10);
    Headless().Click(CellAt(list, 1));
    Pump();
    // Shift would select rows 1 to 4 in a list with multiple selection. Here it counts as a plain
    // click.
    ClickWith(CellAt(list, 4), VK_SHIFT);
    EXPECT_EQ(Selected(list), std::vector<Integer>{4});
    ClickWith(CellAt(list, 6), VK_CONTROL);
    EXPECT_EQ(Selected(list), std::vector<Integer>{6});
    Headless().PressKey(VK_SHIFT);
    Key(VK_DOWN);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(list), std::vector<Integer>{7});
}

TEST_F(V3ListViewTest, MultiSelectionRangesTogglesAndCollapses)
{
    TNUXListView* list = Make();
    list->OptionsSelection()->SetMultiSelect(true);
    Fill(list, 10);
    Headless().Click(CellAt(list, 2));
    Pump();
    // The range runs from the item clicked before, row 2, to this one, both ends included.
    ClickWith(CellAt(list, 5), VK_SHIFT);
    EXPECT_EQ(Selected(list), (std::vector<Integer>{2, 3, 4, 5}));
    ClickWith(CellAt(list, 7), VK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<Integer>{2, 3, 4, 5, 7}));
    // Ctrl+click on a selected item deselects it but keeps it focused.
    ClickWith(CellAt(list, 3), VK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<Integer>{2, 4, 5, 7}));
    EXPECT_EQ(list->GetItemIndex(), 3);
    // A plain press and release on a selected item leaves only it.
    Headless().Click(CellAt(list, 4));
    Pump();
    EXPECT_EQ(Selected(list), std::vector<Integer>{4});
    // The plain click on row 4 made it the new start of ranges, so two steps down with Shift held
    // select rows 4 to 6.
    Headless().PressKey(VK_SHIFT);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(list), (std::vector<Integer>{4, 5, 6}));
    Headless().PressKey(VK_CONTROL);
    Key('A');
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
    EXPECT_EQ(Selected(list).size(), 10u);
}

TEST_F(V3ListViewTest, PagesAndEndsStopAtTheFirstAndLastItem)
{
    TNUXListView* list = Make();
    Fill(list, 30);
    Headless().Click(CellAt(list, 0));
    Pump();
    // A page is the number of fully visible rows, so from row 0 Page Down lands on exactly that
    // index.
    const Integer page = list->Table()->VisibleRowCount();
    struct Step {
        UINT Key;
        Integer Index;
    } steps[] = {{VK_NEXT, page}, {VK_END, 29}, {VK_NEXT, 29}, {VK_UP, 28}, {VK_HOME, 0}, {VK_PRIOR, 0}, {VK_DOWN, 1}};
    for (const Step& step : steps) {
        Key(step.Key);
        EXPECT_EQ(list->GetItemIndex(), step.Index) << step.Key;
        EXPECT_EQ(Selected(list), std::vector<Integer>{step.Index});
    }
    // The focused row is scrolled into view.
    Key(VK_END);
    EXPECT_GE(list->Table()->LastFullyVisibleIndex(), 29);
}

TEST_F(V3ListViewTest, ArrowsMoveTheFocusedColumnOverHiddenOnesAndCtrlPlusFitsThem)
{
    TNUXListView* list = Make(4);
    list->Columns()->Items(2)->SetVisible(false);
    Add(list, {u"a", u"A much longer text", u"", u"d"});
    TEventCounter columnChanged;
    list->OnColumnIndexChanged = columnChanged.Event();
    Headless().Click(CellAt(list, 0, 0));
    Pump();
    const struct {
        UINT Key;
        Integer Column;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 3}, {VK_RIGHT, 3}, {VK_LEFT, 1}, {VK_LEFT, 0}, {VK_LEFT, 0}};
    for (const auto& step : steps) {
        Key(step.Key);
        EXPECT_EQ(list->FocusedColumn(), step.Column) << step.Key;
    }
    // Four of the six keys really change the column. The click before may report as well, so this
    // is a lower bound.
    EXPECT_GE(columnChanged.Count, 4);
    Headless().PressKey(VK_CONTROL);
    // Ctrl and the numeric plus key fit the columns to their contents. The cells have 4 pixels of
    // margin on each side, hence the 8.
    Key(VK_ADD);
    Headless().ReleaseKey(VK_CONTROL);
    Pump();
    TSize size;
    MeasureTextWithFont(list->Font(), u"A much longer text", size);
    EXPECT_EQ(list->Columns()->Items(1)->Width(), size.cx + 8) << "the text and the margins of 4";
}

TEST_F(V3ListViewTest, IncrementalSearchFindsFromTheFocusedItemAndWraps)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetIncrementalSearch(true);
    for (const char16_t* text : {u"Beta", u"Alpha", u"Bravo", u"Alto", u"Gamma"})
        Add(list, {text});
    // Starts on Bravo, below Alpha. Typing "a" must therefore find Alto at 3 and not Alpha at 1,
    // which a search from the top would give.
    list->SelectOnly(list->Items()->GetItem(2));
    list->SetFocus();
    Pump();
    Headless().TypeKey('A', u"a");
    Pump();
    EXPECT_EQ(list->GetItemIndex(), 3) << "from the focused item on";
    Headless().TypeKey('L', u"l");
    Pump();
    EXPECT_EQ(list->Navigation()->SearchText(), u"al");
    // Alto also matches the longer "al", so the search stays on the focused item and does not move
    // on to the next match.
    EXPECT_EQ(list->GetItemIndex(), 3);
    Headless().TypeKey('X', u"x");
    Pump();
    EXPECT_EQ(list->Navigation()->SearchText(), u"al") << "a character that matches nothing is not added";
    // Escape drops the typed text. Without it the next letter would make "alb", which no item
    // starts with. From Alto the search for "b" passes Gamma, wraps, and finds Beta at 0.
    Key(VK_ESCAPE);
    Headless().TypeKey('B', u"b");
    Pump();
    EXPECT_EQ(list->GetItemIndex(), 0) << "wrapped to the top";
}

TEST_F(V3ListViewTest, SpaceAndClicksToggleOnlyEnabledItemsChecks)
{
    TNUXListView* list = Make();
    list->OptionsView()->SetCheckBoxes(true);
    Fill(list, 3);
    list->Items()->GetItem(2)->SetEnabled(false);
    Integer checks = 0;
    TEventFunction<TNUXListViewSelectItemEvent> onCheck([&](TObject*, TNUXListViewItem*) { ++checks; });
    list->OnCheck = onCheck.Event();
    // Clicks the cell and not its check box: this focuses the row for the space key and must not
    // toggle anything itself.
    Headless().Click(CellAt(list, 0));
    Pump();
    Key(VK_SPACE);
    EXPECT_TRUE(list->Items()->GetItem(0)->Checked());
    const TRect box = list->Items()->GetItem(2)->GetCheckBoxRect();
    Headless().Click(At(list, box.Left + 2, box.Top + 2));
    Pump();
    EXPECT_FALSE(list->Items()->GetItem(2)->Checked()) << "disabled";
    // One report for the space key and none for the click on the disabled item's box.
    EXPECT_EQ(checks, 1);
    // One item of three is checked. From this mixed state a click on the header's box checks the
    // enabled items and does not clear them, and the disabled one stays as it is.
    EXPECT_EQ(list->ColumnBar()->HeaderCheckState(), 2) << "mixed";
    const TRect all = list->ColumnBar()->Columns(0)->CheckBoxRect();
    Headless().Click(At(list, all.Left + 2, all.Top + 2));
    Pump();
    EXPECT_TRUE(list->Items()->GetItem(1)->Checked());
    EXPECT_FALSE(list->Items()->GetItem(2)->Checked());
}

TEST_F(V3ListViewTest, HeaderEdgesResizeAtLeastToTwoPixelsOnlyWhenResizable)
{
    TNUXListView* list = Make();
    const TRect header = list->ColumnBar()->Columns(0)->Bounds();
    // The last pixel inside the header still belongs to its resize edge, and the cursor shows it.
    const POINT edge = At(list, header.Right - 1, header.Top + 8);
    Headless().MoveMouse(edge);
    Pump();
    EXPECT_EQ(list->GetCursor(list->ScreenToClient({edge.x, edge.y})), crHSplit);
    Headless().PressButton();
    // Pulled 30 pixels past the header's own left edge, which would make the width negative. It
    // stops at 2, so the column can still be found and pulled wide again.
    Headless().MoveMouse(At(list, header.Left - 30, header.Top + 8));
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(list->Columns()->Items(0)->Width(), 2);
    list->Columns()->Items(1)->SetCanResize(false);
    const TRect second = list->ColumnBar()->Columns(1)->Bounds();
    const POINT edge2 = At(list, second.Right - 1, second.Top + 8);
    EXPECT_EQ(list->GetCursor(list->ScreenToClient({edge2.x, edge2.y})), crDefault);
    Headless().PressButton();
    // The same gesture on a column that cannot be resized: no split cursor, and the 40 pixels of
    // movement leave its width at 100.
    Headless().MoveMouse(At(list, second.Right + 40, second.Top + 8));
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(list->Columns()->Items(1)->Width(), 100);
}

TEST_F(V3ListViewTest, AHeaderDraggedOntoAnotherTakesItsDrawPosition)
{
    TNUXListView* list = Make(3);
    list->OptionsColumns()->SetCustomizationPosition(true);
    const TRect first = list->ColumnBar()->Columns(0)->Bounds();
    const TRect third = list->ColumnBar()->Columns(2)->Bounds();
    Headless().MoveMouse(At(list, first.Left + 30, first.Top + 8));
    Headless().PressButton();
    // Moved 20 pixels but still over the same header, so the release leaves the order alone.
    Headless().MoveMouse(At(list, first.Left + 50, first.Top + 8));
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(list->Columns()->ItemsByDrawIndex(0), list->Columns()->Items(0)) << "onto itself";
    // Lets the double-click time pass, so the next press starts a drag of its own.
    Advance(1000);
    Headless().MoveMouse(At(list, first.Left + 30, first.Top + 8));
    Headless().PressButton();
    Headless().MoveMouse(At(list, third.Left + 30, third.Top + 8));
    Pump();
    Headless().ReleaseButton();
    Pump();
    // Column 0 takes the third position and the two others move up to 0 and 1. The header bar
    // shows the same order as the columns.
    EXPECT_EQ(list->Columns()->Items(0)->DrawIndex(), 2);
    EXPECT_EQ(list->ColumnBar()->Columns(2)->Column(), list->Columns()->Items(0));
}

TEST_F(V3ListViewTest, AMovedHeaderShowsItsImageAndArrowsWhereItWouldGo)
{
    TNUXListView* list = Make(3);
    list->OptionsColumns()->SetCustomizationPosition(true);
    const TRect first = list->ColumnBar()->Columns(0)->Bounds();
    const TRect second = list->ColumnBar()->Columns(1)->Bounds();
    TNUXListViewColumnDragger* dragger = list->ColumnBar()->Dragger();
    Headless().MoveMouse(At(list, first.Left + 30, first.Top + 8));
    Headless().PressButton();
    Headless().MoveMouse(At(list, second.Left + 40, second.Top + 5));
    Pump();
    ASSERT_TRUE(dragger->Dragging());
    TNUXListViewDragWindow* image = dragger->DragImage();
    TNUXListViewDragWindow* arrows = dragger->Arrows();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(arrows, nullptr);

    // The header follows the cursor where it was held, see-through.
    const POINT cursor = At(list, second.Left + 40, second.Top + 5);
    EXPECT_TRUE(IsWindowVisible(image->Handle()));
    // The press was at (30, 8) inside the first header, so the image's corner stays that far from
    // the cursor. It has the size of the dragged header.
    EXPECT_EQ(image->BoundsRect(), Rect(cursor.x - 30, cursor.y - 8, cursor.x - 30 + first.Width(),
                                        cursor.y - 8 + first.Height()));
    EXPECT_EQ(GetPixel(image->Bitmap()->Canvas()->Handle(), 0, 0), COLORREF(clGray)) << "framed";
    for (TNUXListViewDragWindow* window : {image, arrows}) {
        BYTE alpha = 0;
        DWORD flags = 0;
        GetLayeredWindowAttributes(window->Handle(), nullptr, &alpha, &flags);
        EXPECT_EQ(alpha, TNUXListViewDragWindow::Alpha);
        EXPECT_EQ(GetActiveWindow(), Host->Handle()) << "never activated";
    }

    // The arrows stand at the right edge of a header after the dragged one,
    // 12 pixels over it at both ends, shaped to their pixels.
    const TPoint edge = list->ClientToScreen(TPoint{second.Right, second.Top});
    EXPECT_TRUE(IsWindowVisible(arrows->Handle()));
    // The window is 9 pixels wide, from 5 left of the edge to 4 right of it, which puts the stem
    // at x 4. It is the header's height plus 24 high.
    EXPECT_EQ(arrows->BoundsRect(), Rect(edge.X - 5, edge.Y - 12, edge.X + 4, edge.Y + first.Height() + 12));
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // The copy belongs to the test, which deletes it below.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(arrows->Handle(), shape), ERROR);
    EXPECT_TRUE(PtInRegion(shape, 4, 0)) << "the down arrow's stem";
    EXPECT_TRUE(PtInRegion(shape, 4, arrows->Height() - 1)) << "the up arrow's stem";
    EXPECT_FALSE(PtInRegion(shape, 0, 0));
    EXPECT_FALSE(PtInRegion(shape, 4, arrows->Height() / 2)) << "nothing over the header";
    DeleteObject(shape);

    // Back over the first header: its left edge. Off the list: no arrows.
    Headless().MoveMouse(At(list, first.Left + 20, first.Top + 5));
    Pump();
    EXPECT_EQ(arrows->Left(), list->ClientToScreen(TPoint{first.Left, 0}).X - 5);
    Headless().MoveMouse(At(list, -30, first.Top + 5));
    Pump();
    // Off the list there is no place to drop, so the arrows hide while the header's image goes on
    // following the cursor.
    EXPECT_FALSE(IsWindowVisible(arrows->Handle()));
    EXPECT_TRUE(IsWindowVisible(image->Handle()));
    Headless().MoveMouse(At(list, second.Left + 40, second.Top + 5));
    Headless().ReleaseButton();
    Pump();
    // Both windows live only as long as the drag, so the pointers taken above must not be used
    // from here on.
    EXPECT_EQ(dragger->DragImage(), nullptr);
    EXPECT_EQ(dragger->Arrows(), nullptr);
    EXPECT_EQ(list->Columns()->Items(0)->DrawIndex(), 1);
}

TEST_F(V3ListViewTest, ItemsDraggedOutGoAsTheFilesTheHandlerNames)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetDragAllow(true);
    Fill(list, 5);
    // The start handler reads this by reference, so each case below decides what its own drag may
    // do.
    TNUXDropSourceActions offered;
    bool finished = false, moved = false;
    TEventFunction<TNUXListViewDropSourceStartEvent> onStart(
        [&](TObject*, bool& AAllow, TNUXDropSourceActions& AActions) {
            AAllow = true;
            AActions = offered;
        });
    TEventFunction<TNUXListViewDropSourceDataEvent> onData(
        [](TObject*, TNUXStringList* AFiles) { AFiles->Add(u"/tmp/skin element.png"); });
    TEventFunction<TNUXListViewDropSourceFinishEvent> onFinish([&](TObject*, bool AMove) {
        finished = true;
        moved = AMove;
    });
    list->OnDropSourceStart = onStart.Event();
    list->OnDropSourceData = onData.Event();
    list->OnDropSourceFinish = onFinish.Event();
    // The drop target's unit has to be started before a target is made.
    StartUnits({&NUXDropTargetUnit});
    auto* panel = New<TNUXPanel>(Host);
    panel->SetParent(Host);
    panel->SetBounds(350, 10, 140, 200);
    auto* target = New<TNUXDropTarget>(Host);
    target->SetTarget(panel);
    UnicodeString dropped;
    TEventFunction<TNUXDropTargetDropEvent> onDrop([&](TObject*, TShiftState, const TPoint&, TNUXDropAction) {
        TNUXStringList* files = nullptr;
        // GetFiles hands over a new list, which the handler frees after taking the text.
        if (target->GetFiles(files))
            dropped = files->GetText();
        Free(files);
    });
    target->SetOnDrop(onDrop.Event());
    Pump();
    // The target copies what may be copied; a move-only drag reports its move.
    const struct {
        TNUXDropSourceActions Offered;
        bool Moved;
    } cases[] = {{{dsaCopy, dsaMove}, false}, {{dsaMove}, true}};
    for (const auto& c : cases) {
        offered = c.Offered;
        finished = moved = false;
        dropped.clear();
        Advance(1000); // the next press is no double click
        const POINT from = CellAt(list, 1);
        Headless().MoveMouse(from);
        Headless().PressButton();
        Pump();
        // Ten pixels are within the row height of 20, so this is still a click. The move to 30
        // pixels goes past it and starts the drag.
        Headless().MoveMouse({from.x, from.y + 10});
        Pump();
        EXPECT_FALSE(finished) << "not beyond ItemHeight yet";
        Headless().MoveMouse({from.x, from.y + 30});
        Pump();
        MoveTo(panel->ClientToScreen({50, 50}));
        MoveTo(panel->ClientToScreen({60, 60}));
        // Released before any of the drag's calls are served: the whole way over the panel and the
        // drop are queued, and the loop below lets the drag work through them, giving up after
        // 2000 rounds.
        Headless().ReleaseButton();
        // Only the drag thread's calls are served, so that the drag loop takes
        // the input queued above.
        for (int i = 0; i < 2000 && !finished; ++i)
            CheckSynchronize(5);
        Pump();
        // The list's text ends each entry with a line break, so exactly one file has arrived.
        EXPECT_EQ(dropped, u"/tmp/skin element.png\r\n");
        EXPECT_TRUE(finished);
        EXPECT_EQ(moved, c.Moved);
        EXPECT_EQ(Selected(list), std::vector<Integer>{1});
    }
}

TEST_F(V3ListViewTest, AFileDragDroppedOnItsOwnListReordersIt)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetDragAllow(true);
    list->OptionsBehavior()->SetDragDropReordering(true);
    Fill(list, 5);
    // Starts as true, so the check below passes only if the finish handler has really set it to
    // false.
    bool finished = false, moved = true;
    // Offered as a move only, the drop's effect is a move.
    TEventFunction<TNUXListViewDropSourceStartEvent> onStart(
        [](TObject*, bool& AAllow, TNUXDropSourceActions& AActions) {
            AAllow = true;
            AActions = {dsaMove};
        });
    TEventFunction<TNUXListViewDropSourceFinishEvent> onFinish([&](TObject*, bool AMove) {
        finished = true;
        moved = AMove;
    });
    TEventCounter reordered;
    list->OnDropSourceStart = onStart.Event();
    list->OnDropSourceFinish = onFinish.Event();
    list->OnDragDropReorderingDone = reordered.Event();
    StartUnits({&NUXDropTargetUnit});
    const POINT from = CellAt(list, 1);
    Headless().MoveMouse(from);
    Headless().PressButton();
    Pump();
    // 30 pixels are past the row height, so the drag starts here. The list then has its own drop
    // target for as long as the drag runs.
    Headless().MoveMouse({from.x, from.y + 30});
    Pump();
    ASSERT_TRUE(list->Table()->DragHelper()->Dragging()) << "a file drag runs";
    const POINT over = CellAt(list, 3);
    Headless().MoveMouse(over);
    Headless().MoveMouse({over.x + 4, over.y + 2});
    Headless().ReleaseButton();
    for (int i = 0; i < 2000 && !finished; ++i)
        CheckSynchronize(5);
    Pump();
    ASSERT_TRUE(finished);
    // The handler is told of no move even though only a move was offered. An owner that deletes
    // files after a move would otherwise remove those of items that have only changed places.
    EXPECT_FALSE(moved) << "a reorder, not a move of the files";
    EXPECT_EQ(reordered.Count, 1);
    // Item 1 is dragged down onto row 3 and goes just after it.
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"Item 0", u"Item 2", u"Item 3", u"Item 1", u"Item 4"}));
    EXPECT_EQ(list->Table()->DragHelper()->OwnDropTarget(), nullptr) << "only while its drag runs";
}

// The selection rectangle waits, as an item drag does, until the pointer
// is more than a row's height from the press.
TEST_F(V3ListViewTest, TheSelectionRectangleStartsPastARowsHeight)
{
    TNUXListView* list = Make();
    list->OptionsSelection()->SetMultiSelect(true);
    list->OptionsSelection()->SetSelectionRect(true);
    Fill(list, 6);
    TRect last;
    list->Table()->GetCellRect(5, 0, last);
    const POINT press = At(list, 50, last.Bottom + 40); // empty space below the rows
    Headless().MoveMouse(press);
    Headless().PressButton();
    Pump();
    const Integer itemHeight = list->OptionsContent()->ItemHeight();
    // The pointer also goes 30 pixels sideways, more than a row's height, and still nothing
    // starts: the vertical distance decides. A distance of exactly one row height is not enough
    // either.
    for (const Integer dy : {-1, -itemHeight / 2, -itemHeight}) {
        Headless().MoveMouse({press.x + 30, press.y + dy});
        Pump();
        EXPECT_FALSE(list->Table()->DragHelper()->Dragging()) << dy;
        EXPECT_FALSE(list->Table()->Selection()->Visible) << dy;
    }
    // Row 4 is well over a row's height above the press, so the rectangle appears and at once
    // takes in the rows between the pointer and the press.
    Headless().MoveMouse(CellAt(list, 4));
    Pump();
    EXPECT_TRUE(list->Table()->DragHelper()->Dragging());
    EXPECT_TRUE(list->Table()->Selection()->Visible);
    EXPECT_EQ(Selected(list), (std::vector<Integer>{4, 5})) << "from the row under the pointer to the last";
    Headless().ReleaseButton();
    Pump();
    EXPECT_FALSE(list->Table()->Selection()->Visible);
}

TEST_F(V3ListViewTest, DraggingTheSelectionWithinTheListMovesItAsABlock)
{
    TNUXListView* list = Make();
    list->OptionsSelection()->SetMultiSelect(true);
    list->OptionsBehavior()->SetDragAllow(true);
    list->OptionsBehavior()->SetDragDropReordering(true);
    Fill(list, 6);
    TEventCounter done;
    list->OnDragDropReorderingDone = done.Event();
    Headless().Click(CellAt(list, 1));
    Pump();
    // Rows 1 and 2 are now selected. The press on row 1 below must not reduce the selection to
    // that row, or only one item would move.
    ClickWith(CellAt(list, 2), VK_SHIFT);
    Advance(1000);
    // Dropped below, the block goes just after the row under the pointer.
    const POINT from = CellAt(list, 1);
    Headless().MoveMouse(from);
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(CellAt(list, 3));
    Pump();
    Headless().MoveMouse(CellAt(list, 4));
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(done.Count, 1);
    // Items 1 and 2 leave their places and go after Item 4 in their old order, which puts them at
    // rows 3 and 4.
    EXPECT_EQ(Column(list, 0), (std::vector<UnicodeString>{u"Item 0", u"Item 3", u"Item 4", u"Item 1", u"Item 2",
                                                            u"Item 5"}));
    EXPECT_EQ(Selected(list), (std::vector<Integer>{3, 4})) << "the block stays selected";
    // Above it, the block goes to the row under the pointer.
    list->MoveSelectedTo(0);
    EXPECT_EQ(Column(list, 0)[0], u"Item 1");
    EXPECT_EQ(Column(list, 0)[1], u"Item 2");
}

TEST_F(V3ListViewTest, TheColumnMenuListsTheColumnsAndTogglesTheirVisibility)
{
    TNUXListView* list = Make(3);
    list->OptionsColumns()->SetCustomization(true);
    // Makes the draw order differ from the index order, so the captions show which of the two the
    // menu follows. The second entry then belongs to column 0.
    list->Columns()->Items(2)->SetDrawIndex(0);
    TNUXPopup* menu = list->Columns()->Menu();
    std::vector<UnicodeString> captions;
    bool clicked = false;
    // From the menu's loop: the entries as shown, then a click on the second.
    TEventFunction<TIdleEvent> idle([&](TObject*, bool&) {
        // Idle calls come often and also before the menu is up. The flag makes sure that it is
        // read and clicked once.
        if (!menu->IsShown() || clicked)
            return;
        TNUXMenuCustomPopupWindow* window = menu->PopupWindow();
        TNUXActionClients* items = window->ActionClient()->Items();
        for (Integer i = 0; i < items->Count(); ++i)
            captions.push_back(items->ActionClients(i)->Caption());
        const TRect r = window->ActionControls(1)->BoundsRect();
        const TPoint p = window->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Headless().Click({p.X, p.Y});
        clicked = true;
    });
    Application->SetOnIdle(idle.Event());
    const TRect header = list->ColumnBar()->Columns(1)->Bounds();
    Headless().Click(At(list, header.Left + 20, header.Top + 8), TPointerButton::Right);
    Pump();
    // The handler refers to locals of this test, so it is taken off before they go.
    Application->SetOnIdle({});
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"Column 2", u"Column 0", u"Column 1"})) << "in draw order";
    EXPECT_FALSE(list->Columns()->Items(0)->Visible());
    EXPECT_EQ(list->ColumnBar()->ColumnCount(), 2);
}

TEST_F(V3ListViewTest, AHintShowsATruncatedCellAfterThePauseForThreeSeconds)
{
    TNUXListView* list = Make();
    list->OptionsBehavior()->SetCellsHint(true);
    Add(list, {u"Short", u"A text far too long for a column of one hundred pixels"});
    Add(list, {u"Short", u"Fits"});
    // The hint's window exists only while it is needed, so the pointer is checked before its
    // handle is used.
    auto shown = [&] { return list->Hint()->Window() && IsWindowVisible(list->Hint()->Window()->Handle()); };
    Headless().MoveMouse(CellAt(list, 1, 1));
    Pump();
    Advance(Application->HintPause() + 20);
    EXPECT_FALSE(shown()) << "the text fits";
    Headless().MoveMouse(CellAt(list, 0, 0));
    Pump();
    Advance(Application->HintPause() + 20);
    EXPECT_FALSE(shown()) << "nor does the first column's";
    Headless().MoveMouse(CellAt(list, 0, 1));
    Pump();
    EXPECT_FALSE(shown()) << "not before the pause";
    Advance(Application->HintPause() + 20);
    ASSERT_TRUE(shown());
    RECT r;
    GetWindowRect(list->Hint()->Window()->Handle(), &r);
    TRect cell;
    list->Table()->GetCellRect(0, 1, cell);
    // The cell's text starts 4 pixels inside the cell and the hint's text 8 inside the hint, so
    // the hint's text lies exactly over the cell's.
    EXPECT_EQ(r.left, list->ClientToScreen({cell.Left + 4, 0}).X - 8);
    // Ten ticks of 300 ms, as a timer that does not pile up fires them.
    for (Integer tick = 0; tick < 9; ++tick)
        Advance(300);
    // Nine ticks are 2700 ms and still show the hint; the tenth reaches 3000 and hides it.
    EXPECT_TRUE(shown());
    Advance(300);
    EXPECT_FALSE(shown()) << "at most 3 seconds";

    // Another program taking the desktop's focus takes the hint away.
    Headless().MoveMouse(CellAt(list, 1, 1));
    Pump();
    Headless().MoveMouse(CellAt(list, 0, 1));
    Pump();
    Advance(Application->HintPause() + 20);
    ASSERT_TRUE(shown());
    Headless().DeactivateProgram();
    Pump();
    EXPECT_FALSE(shown());
    EXPECT_EQ(list->Hint()->Window(), nullptr);
}

TEST_F(V3ListViewTest, AFingerPansTheListAlongBothAxes)
{
    TNUXListView* list = Make();
    // 500 + 100 pixels of columns and 100 rows give room to scroll both ways.
    list->Columns()->Items(0)->SetWidth(500);
    Fill(list, 100);
    TNUXListViewTableViewInfo* table = list->Table();
    auto pan = [](POINT AFrom, Integer DX, Integer DY) {
        // The movement is made in two halves, as a finger would: for -80 the points are at -40 and
        // -80, and the touch ends at the last one.
        Headless().TouchDown(1, AFrom);
        for (Integer step = 1; step <= 2; ++step)
            Headless().TouchMove(1, POINT{AFrom.x + DX * step / 2, AFrom.y + DY * step / 2});
        Headless().TouchUp(1, POINT{AFrom.x + DX, AFrom.y + DY});
        PumpPending();
    };
    pan(At(list, 150, 150), 0, -80);
    EXPECT_EQ(table->VertOffset(), 80) << "the content follows the finger up";
    EXPECT_EQ(table->HorzOffset(), 0);
    pan(At(list, 200, 100), -60, 0);
    EXPECT_EQ(table->HorzOffset(), 60);
    EXPECT_EQ(table->VertOffset(), 80);
    // A finger moving down by 400 would scroll back from 80 to -320, so the offset stops at 0.
    pan(At(list, 100, 60), 0, 400);
    EXPECT_EQ(table->VertOffset(), 0) << "not past the top";
    list->SetEnabledContent(false);
    pan(At(list, 150, 150), 0, -80);
    EXPECT_EQ(table->VertOffset(), 0) << "only with the content enabled";
}

// --- In-place editing ------------------------------------------------------------------------

class V3ListViewEditTest : public V3ListViewTest {
protected:
    // The second column reads 5, 4, 3, 2, 1 from the top, so row 1 holds "4" and row 2 holds "3".
    // The tests below compare with these values.
    TNUXListView* MakeEditable()
    {
        TNUXListView* list = Make();
        list->OptionsBehavior()->SetInplaceEditing(true);
        Fill(list, 5);
        list->OnEditApply = FApply.Event();
        return list;
    }
    void Edit(TNUXListView* AList, Integer ARow, Integer AColumn)
    {
        // Two clicks on one spot with no time between them are a double click, which opens the
        // editor on that cell.
        Headless().Click(CellAt(AList, ARow, AColumn));
        Headless().Click(CellAt(AList, ARow, AColumn));
        Pump();
    }
    static void Type(const UnicodeString& AText)
    {
        // Each character is sent with the key code of A. The editor takes the text given with the
        // key, so the code does not matter for plain characters.
        for (char16_t c : AText)
            Headless().TypeKey(UINT('A'), UnicodeString(1, c));
        Pump();
    }
    Integer Applied = 0;
    // A member and not a local, since the list gets only the event and calls it long after
    // MakeEditable has returned.
    TEventFunction<TNUXListViewValidateValue> FApply{
        [this](TObject*, Integer, Integer, UnicodeString&) { ++Applied; }};
};

TEST_F(V3ListViewEditTest, EnterAppliesEscAndClickingElsewhereCloseWithoutApplying)
{
    TNUXListView* list = MakeEditable();
    Edit(list, 1, 1);
    ASSERT_TRUE(list->IsEditing()) << "a double click on a cell";
    auto* editor = dynamic_cast<TNUXListViewCellEdit*>(list->EditingController()->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->InplaceGetValue(), u"4");
    Type(u"x");
    Key(VK_RETURN);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(Applied, 1);
    // The result is "x" and not "4x": typing replaces the old value when the editor has just
    // opened.
    EXPECT_EQ(list->Items()->GetItem(1)->Text(1), u"x");
    EXPECT_TRUE(list->Focused());
    Edit(list, 2, 1);
    Type(u"y");
    Key(VK_ESCAPE);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(list->Items()->GetItem(2)->Text(1), u"3");
    Edit(list, 3, 0);
    ASSERT_TRUE(list->IsEditing());
    // Closing by a click elsewhere counts as giving up, so the number of applied values stays at
    // 1.
    Headless().Click(CellAt(list, 0));
    Pump();
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(Applied, 1);
}

TEST_F(V3ListViewEditTest, AnAppliedValueGoesToTheEditedItemEvenAfterASortOrDeletion)
{
    TNUXListView* list = MakeEditable();
    list->OptionsBehavior()->SetSortingMode(vlsmSingle);
    Edit(list, 1, 1);
    TNUXListViewItem* edited = list->Items()->GetItem(1);
    Type(u"0");
    // Apply only queues the value, and it arrives with the next pump. The sort in between moves
    // the item, so a value kept by row number would land on the wrong one.
    list->EditingController()->Apply();
    // A re-sort before the queued value arrives moves the item.
    list->Columns()->Items(1)->SetSortDirection(1, {});
    ASSERT_NE(list->Items()->GetItem(1), edited);
    Pump();
    EXPECT_EQ(edited->Text(1), u"0");
    // The texts were 5, 0, 3, 2, 1 after the edit and are now in ascending order, with the edited
    // item first.
    EXPECT_EQ(Column(list, 1), (std::vector<UnicodeString>{u"0", u"1", u"2", u"3", u"5"}));
    // A deleted item's queued value is dropped.
    Edit(list, 2, 1);
    Type(u"9");
    list->EditingController()->Apply();
    // Read after Apply and before the pump, so it would differ from the later count if the value
    // still arrived.
    const Integer applied = Applied;
    list->Items()->Delete(list->Items()->IndexOf(list->EditingController()->EditedItem()));
    Pump();
    EXPECT_EQ(Applied, applied);
    // Row 2 held "2" after the sort. It is gone with its item, and no other row has taken the
    // typed 9.
    EXPECT_EQ(Column(list, 1), (std::vector<UnicodeString>{u"0", u"1", u"3", u"5"}));
}

} // namespace
} // namespace v3
