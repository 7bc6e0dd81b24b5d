// The column filter drop-down over the generated library's years (1950 to
// 2019): what it lists and checks, what its apply button stores, when that
// button is disabled, and its minimum size at 96 and 144 DPI.
#include "MusicLibrary/DataLibrary/YOX.TableView.FilterBox.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"

namespace {
// Opens the filter drop-down for the year column, changes its check marks, applies or cancels, and
// then reads the field filter's values and the table's rows. SetUp builds the box over the filter
// that the controller holds for the field, so Filter and Box work on the same values. The node
// list is filled by opening and emptied by closing, so Open has to come before Root's children or
// NodeOf are used. A filter without values lets every year through.
class YOXFilterBoxTest : public YOXDataViewUITest {
protected:
    void SetUp() override
    {
        YOXDataViewUITest::SetUp();
        StartUnits({&NUXUIDialogsUnit});
        Filter = Controller->GetFieldFilter(Source()->Year);
        ASSERT_NE(Filter, nullptr);
        Box = New<TYOXTableViewFilterBox>(Host->Handle(), Controller, Source()->Year, Filter);
    }
    void TearDown() override
    {
        // The box was built on the host's handle and the controller, so it goes before the base
        // class takes those down.
        FreeAndNil(Box);
        YOXDataViewUITest::TearDown();
    }
    void Open()
    {
        Box->Popup(TRect{120, 120, 320, 420});
        Pump();
    }
    TNUXTreeListNode* Root() const { return Box->View()->SubClass()->RootNode(); }
    // Compares the value behind a node, not its caption. The cast relies on the top-level nodes
    // being filter box nodes. The result is null for a year that is not listed.
    TNUXTreeListNode* NodeOf(Integer year) const
    {
        for (Integer i = 0; i < Root()->ChildrenCount(); ++i)
            if (static_cast<TYOXTableViewFilterBoxNode*>(Root()->Children(i))->FilterHandle.AsInteger() == year)
                return Root()->Children(i);
        return nullptr;
    }
    Integer CheckedCount() const
    {
        Integer n = 0;
        for (Integer i = 0; i < Root()->ChildrenCount(); ++i)
            n += Root()->Children(i)->Checked() ? 1 : 0;
        return n;
    }

    TYOXFieldFilterByArray* Filter = nullptr;
    TYOXTableViewFilterBox* Box = nullptr;
};
} // namespace

TEST_F(YOXFilterBoxTest, WithoutAFilterEveryValueIsCheckedAndApplyKeepsItEmpty)
{
    Open();
    ASSERT_TRUE(Box->Popuped());
    // The years 1950 to 2019, both ends included, make 70.
    ASSERT_EQ(Root()->ChildrenCount(), 70);
    EXPECT_EQ(CheckedCount(), 70);
    EXPECT_EQ(Root()->Children(0)->Caption(), u"1950") << "sorted by the only column";
    EXPECT_TRUE(Box->ButtonApply()->Enabled());
    EXPECT_EQ(Box->ButtonApply()->Caption(), u"OK");
    EXPECT_EQ(Box->ButtonCancel()->Caption(), u"Cancel");

    const Integer started = Dispatcher->Started();
    Box->ButtonApply()->Click();
    Settle();
    EXPECT_FALSE(Box->Popuped());
    EXPECT_EQ(Filter->Values().Count(), 0) << "all checked is no filter";
    EXPECT_EQ(Dispatcher->Started() - started, 1) << "the table is fetched anew all the same";
    EXPECT_EQ(Root()->ChildrenCount(), 0) << "closing empties the list";
}

TEST_F(YOXFilterBoxTest, ApplyStoresTheCheckedValuesAndCancelNothing)
{
    Open();
    NodeOf(1960)->SetChecked(false);
    Box->Cancel();
    EXPECT_EQ(Filter->Values().Count(), 0) << "closing without apply keeps the filter";

    Open();
    // The list is built anew from the filter, which Cancel left empty, so the mark removed before
    // is back.
    EXPECT_EQ(CheckedCount(), 70);
    NodeOf(1960)->SetChecked(false);
    Box->Apply();
    Settle();
    ASSERT_EQ(Filter->Values().Count(), 69);
    EXPECT_EQ(Filter->Values().IndexOf(1960), -1);
    // Year 1960 is the eleventh of 70, so it falls on row 10 and each 70th after it: (990 - 10) /
    // 70 + 1 = 15 rows.
    EXPECT_EQ(TableRows().size(), size_t(1000 - 15)) << "rows 10, 80, ... 990 have the year 1960";

    // A filtered value that left the data is still listed, checked.
    Filter->ClearValues();
    Filter->AddValue(1800);
    Filter->AddValue(1955);
    Open();
    // The 70 years of the data and the year 1800, which no row has, make 71.
    ASSERT_EQ(Root()->ChildrenCount(), 71);
    EXPECT_TRUE(NodeOf(1800)->Checked());
    EXPECT_TRUE(NodeOf(1955)->Checked());
    EXPECT_EQ(CheckedCount(), 2);
}

TEST_F(YOXFilterBoxTest, NothingCheckedDisablesApply)
{
    Open();
    Root()->SetChildrenCheckState(cbUnchecked);
    // After the change to all nodes the button's state is read once messages are pumped; after the
    // single node below it is expected to follow at once.
    Pump();
    EXPECT_FALSE(Box->ButtonApply()->Enabled());
    NodeOf(2000)->SetChecked(true);
    EXPECT_TRUE(Box->ButtonApply()->Enabled());
}

TEST_F(YOXFilterBoxTest, MinimumSizeScalesTermByTerm)
{
    EXPECT_EQ(Box->Constraints()->MinWidth(), 188);
    EXPECT_EQ(Box->Constraints()->MinHeight(), 200);
    Box->ScaleForPPI(144);
    // Scaling each term gives 18 + 256 + 9 = 283, while scaling the sum of 188 would give 282. At
    // 96 DPI the terms are 2 * 6 + 2 * 85 + 6.
    EXPECT_EQ(Box->Constraints()->MinWidth(), 2 * 9 + 2 * 128 + 9) << "85 scales to 128, 6 to 9";
    EXPECT_EQ(Box->Constraints()->MinHeight(), 300);
}
