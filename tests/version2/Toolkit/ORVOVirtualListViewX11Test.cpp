// The list view on a real display: 10,000 grouped rows with check boxes, a
// sorted header, a selection and the zebra stripes, read back from the
// screen. ctest runs it in the entry V2ToolkitX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2ListViewX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "platform/rtl/NumberText.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {
namespace {

class V2ListViewX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (!IsSkipped())
            StartUnits({&DrelvoEngineUnit});
    }
};

struct TGroupEveryHundred {
    bool Name(TObject*, TORVOVirtualLVItem* AItem, UnicodeString& AName)
    {
        AName = u"Group " + IntToStr(StrToInt(AItem->GetText(1)) / 100);
        return true;
    }
};

TEST_F(V2ListViewX11Test, AGroupedListShowsBandsStripesAndTheSelection)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 420, 320);
    form->SetCaption(u"List view");
    auto* view = New<TORVOVirtualListView>(form);
    view->SetParent(form);
    view->SetBounds(10, 10, 400, 300);
    view->SetCheckBoxes(true);
    view->ColumnOptions()->SetShowCheckBoxAtColumn(true);
    view->SortAvailable = true;
    view->ViewStyle()->OddColor = TColor(0xF4F4F4);
    for (const char16_t* caption : {u"Name", u"Number", u"Kind"})
        view->Columns()->Add()->SetCaption(caption);
    view->Columns()->Items(1)->SetSortType(vlstInteger);
    TGroupEveryHundred grouping;
    view->OnGetItemGroupName = TORVOOnGetItemGroupName(&grouping, &TGroupEveryHundred::Name);
    view->BeginUpdate();
    for (Integer i = 0; i < 10000; ++i) {
        TORVOVirtualLVItem* item = view->AddItem();
        item->AddText(u"Element " + IntToStr(i));
        item->AddText(IntToStr(i));
        item->AddText(i % 3 ? u"Button" : u"Slider");
        item->SetChecked(i % 4 == 0);
    }
    view->EndUpdate();
    view->Sort(1, true);
    view->SetItemIndex(2);
    form->Show();
    // Row 0 starts a group: its band lies under the header, row 0 below it.
    auto at = [&](Integer x, Integer y) {
        const TPoint p = view->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    };
    const Integer header = view->ColumnOptions()->ColumnHeight();
    ASSERT_TRUE(PumpUntil([&] { return at(200, header + 5) == 0xFFFBF0; })) << "the group band";
    EXPECT_EQ(at(200, header + 20 + 10), 0xFFFFFFu) << "row 0, even";
    EXPECT_EQ(at(200, header + 40 + 10), 0xF4F4F4u) << "row 1, odd";
    EXPECT_EQ(at(200, header + 60 + 10), 0xFFD59Fu) << "row 2, selected";
    X11Screenshot("v2-listview");
    Free(form);
}

} // namespace
} // namespace v2
