/*
 * Checks how tree list rows are ordered by column values and gathered into groups, and how text is
 * read as a number for integer comparison. The sorter cases fill a two-column list through Add,
 * call the engine to sort or group, and read the outcome back with Order as one comma-joined
 * string. Sort state lives in the engine and in the columns' directions, so successive calls
 * within a case build on one another. The last case checks a large list pair by pair instead of as
 * a string.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"

#include <string>

#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "platform/os/Locale.h"
#include "tests/NUX/UI/UITestSupport.h"

// A minus sign counts when the whole text is a number: "-12" gives -12, but "-12abc" falls back to
// its leading digits and gives 12. That fallback stops at nine digits, so "99999999999" gives
// 999999999 rather than overflowing, and text without digits gives 0.
TEST(TNUXTreeListStrToIntTest, ReadsTheLeadingNumber)
{
    const struct {
        const char16_t* Text;
        Integer Value;
    } cases[] = {
        {u"9", 9},        {u"10", 10},    {u"12abc", 12},         {u"-12abc", 12},     {u"-12", -12},
        {u"", 0},         {u"$1F", 31},   {u"0x1f", 31},          {u"X10", 16},        {u"  +7", 7},
        {u"abc", 0},      {u"-", 0},      {u"99999999999", 999999999}, {u"-2147483648", INT32_MIN},
        {u"$FFFFFFFF", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Value, TreeListStrToInt(c.Text)) << StringToUtf8(c.Text);
}

// A tree list with columns "Name" and "Size" and no nodes.
class TNUXTreeListSorterTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // String comparison depends on the locale, so it is fixed before any sort runs.
        SetUserLocale(u"en-US");
        MakeHost();
        Tree = New<TNUXTreeList>(Host);
        Tree->SetParent(Host);
        Tree->SetBounds(0, 0, 300, 250);
        Name = Tree->Columns()->Add(u"Name");
        Size = Tree->Columns()->Add(u"Size");
    }

    TNUXTreeListSubClass* Engine() { return Tree->SubClass(); }
    void Add(std::initializer_list<std::pair<const char16_t*, const char16_t*>> ARows)
    {
        for (const auto& [name, size] : ARows)
            Tree->RootNode()->AddChild({name, size});
    }
    // The names of the top-level nodes joined with ",".
    UnicodeString Order()
    {
        UnicodeString s;
        TNUXTreeListNode* root = Tree->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            s += (i ? u"," : u"") + root->Children(i)->Caption();
        return s;
    }

    TNUXTreeList* Tree = nullptr;
    TNUXTreeListColumn* Name = nullptr;
    TNUXTreeListColumn* Size = nullptr;
};

TEST_F(TNUXTreeListSorterTest, EqualValuesKeepTheirOrderInBothDirections)
{
    Add({{u"b", u"2"}, {u"a1", u"1"}, {u"c", u"2"}, {u"a2", u"1"}});
    Size->SetCompareMode(tlcmInteger);
    Engine()->SortBy(Size, sdAscending, true);
    EXPECT_EQ(u"a1,a2,b,c", Order());
    Engine()->SortBy(Size, sdDescending, true);
    // Descending turns the values round but not the ties: b still precedes c and a1 still precedes
    // a2. Reversing the ascending result would give c,b,a2,a1.
    EXPECT_EQ(u"b,c,a1,a2", Order());
}

TEST_F(TNUXTreeListSorterTest, CompareModes)
{
    Add({{u"track 10", u"10"}, {u"ABC", u"9"}, {u"Track 2", u"-12abc"}, {u"abc", u""}});
    Name->SetCompareMode(tlcmSmart);
    Engine()->SortBy(Name, sdAscending, true);
    // Smart mode compares digit runs as numbers, so 2 comes before 10 whatever the case of
    // "track".
    EXPECT_EQ(u"ABC,abc,Track 2,track 10", Order());
    Name->SetCompareMode(tlcmString);
    Engine()->Resort();
    // Resort applies the new mode to the current sort column. Compared as text, "10" precedes "2"
    // because 1 is less than 2.
    EXPECT_EQ(u"abc,ABC,track 10,Track 2", Order());
    Size->SetCompareMode(tlcmInteger);
    Engine()->SortBy(Size, sdAscending, true);
    // The sizes read as 0 for the empty text, 9, 10, and 12 for "-12abc", whose sign is dropped.
    EXPECT_EQ(u"abc,ABC,track 10,Track 2", Order());
}

TEST_F(TNUXTreeListSorterTest, SortByAlternatesAndFollowsTheSortingMode)
{
    Add({{u"a", u"2"}, {u"b", u"1"}});
    Engine()->SortBy(Name, false);
    EXPECT_EQ(sdAscending, Name->SortDirection());
    // Without a direction argument, sorting by the same column again flips its direction.
    Engine()->SortBy(Name, false);
    EXPECT_EQ(sdDescending, Name->SortDirection());
    EXPECT_EQ(u"b,a", Order());
    Engine()->SortBy(Name, false);
    EXPECT_EQ(sdAscending, Name->SortDirection());

    Engine()->SortBy(Size, false);
    // False keeps the earlier sort columns, so Size joins Name.
    EXPECT_EQ(2, Engine()->Sorter()->SortBy()->Count());
    Engine()->OptionsBehavior()->SetSortingMode(tlsmSingle);
    Engine()->SortBy(Name, sdDescending, false);
    // Single mode overrides the false argument: Name replaces the list, and Size, now unsorted,
    // goes back to ascending.
    EXPECT_EQ(1, Engine()->Sorter()->SortBy()->Count());
    EXPECT_EQ(sdAscending, Size->SortDirection());
    Engine()->ResetSortingParams();
    EXPECT_EQ(sdAscending, Name->SortDirection());
}

TEST_F(TNUXTreeListSorterTest, GroupsHoldAdjacentNodesInTheOrderOfTheirFirstNode)
{
    Add({{u"d", u"x"}, {u"a", u"y"}, {u"c", u"x"}, {u"b", u"y"}});
    Engine()->OptionsBehavior()->SetGroups(true);
    Engine()->GroupBy(Size, true);
    Engine()->SortBy(Name, sdAscending, true);
    EXPECT_EQ(u"a,b,c,d", Order());
    ASSERT_EQ(2, Engine()->GroupCount());
    EXPECT_EQ(u"y", Engine()->Groups(0)->Caption());
    EXPECT_EQ(2, Engine()->Groups(0)->Links()->Count());

    Engine()->SortBy(Name, sdDescending, true);
    EXPECT_EQ(u"d,c,b,a", Order());
    // The descending sort starts with d, whose size is "x", so that group moves to the front.
    EXPECT_EQ(u"x", Engine()->Groups(0)->Caption());

    // Group names first: the "x" group leads whatever the names say.
    Engine()->OptionsBehavior()->SetSortingConsiderGroupNames(true);
    Engine()->SortBy(Name, sdAscending, true);
    EXPECT_EQ(u"c,d,a,b", Order());

    Engine()->OptionsBehavior()->SetGroups(false);
    Engine()->Regroup();
    Pump();
    EXPECT_EQ(0, Engine()->GroupCount());
    EXPECT_EQ(nullptr, Tree->RootNode()->Children(0)->Group());
}

TEST_F(TNUXTreeListSorterTest, ManyNodesSortOnThePoolLikeOnOneThread)
{
    Tree->BeginUpdate();
    for (Integer i = 0; i < 3000; ++i) {
        TNUXTreeListNode* node = Tree->RootNode()->AddChild(
            {Utf8ToString(std::to_string((i * 7919) % 1000)), Utf8ToString(std::to_string(i))});
        node->SetTag(i);
    }
    Tree->EndUpdate();
    Name->SetCompareMode(tlcmInteger);
    Engine()->SortBy(Name, sdAscending, true);
    TNUXTreeListNode* root = Tree->RootNode();
    for (Integer i = 1; i < root->ChildrenCount(); ++i) {
        TNUXTreeListNode* prev = root->Children(i - 1);
        TNUXTreeListNode* node = root->Children(i);
        // 7919 and 1000 share no factor, so each name from 0 to 999 occurs three times, at i, i +
        // 1000 and i + 2000. The tag holds the insertion index, so it must rise within equal
        // names.
        Integer a = TreeListStrToInt(prev->Caption()), b = TreeListStrToInt(node->Caption());
        ASSERT_TRUE(a < b || (a == b && prev->Tag() < node->Tag())) << i;
    }
}
