// A package fixture loaded into a desktop frame and edited with the mouse:
// moving and resizing elements through the hook, the property list's
// drop-downs, and rearranging the layout box's items.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "version2/SkinEditor/ORVOSEPropertyList.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"

namespace v2 {

// Checks edits on two levels: the live control, and the text its own Save writes. SetUp builds the
// frame on the host and fills it from a loaded package; a click then selects an element through
// the designer, which attaches its hook, and a later press on that element moves or resizes it.
// The second fixture puts a property list beside the same frame and loads it from the designer's
// selection. TearDown runs in the reverse direction: the selection is dropped first, then the
// frame is freed.
IMPLEMENT_CLASS(TTestDesktopFrame)

namespace {

// Runs the element's own Save into a throwaway helper and reads one key back. The two marker texts
// keep a control without the interface apart from a key that was not written.
UnicodeString Saved(TControl* AElement, std::u16string_view ASection, std::u16string_view AKey)
{
    TComPtr<IORVOSESaveable> saveable;
    if (!Supports(AElement, saveable))
        return u"<not saveable>";
    TORVOSEOVK3SaveHelper* helper = New<TORVOSEOVK3SaveHelper>(u"");
    saveable->Save(helper);
    UnicodeString value;
    helper->GetIni()->ReadString(ASection, AKey, value, false, u"<none>");
    Free(helper);
    return value;
}

class V2DesignFrameTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit});
        MakeHost(640, 400);
        ASSERT_TRUE(Loaded(Package.get(), DesignFramePackage()));
        Frame = MakeDesignFrame(Host);
        Frame->LoadFromPackage(Package->Info());
        Frame->Show();
        Mouse.SetDragThreshold(4);
        Pump();
    }
    void TearDown() override
    {
        // The selection goes while the selected element still exists; freeing the frame takes its
        // elements with it.
        Designer.SetSelected(nullptr);
        Free(Frame);
        Mouse.SetDragThreshold(5);
        TSkinElementsTest::TearDown();
    }

    // A second apart from anything before, so no two clicks make a double one.
    // The point is taken first: a click may free what it lands on.
    static void ClickOn(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint point = At(AControl, X, Y);
        Advance(1000);
        Press(point);
        Release(point);
    }

    THookingDesigner Designer;
    // Held by the fixture object, so it is destroyed after TearDown has freed the frame loaded
    // from it.
    TOwned<TORVOSkinPackage> Package{New<TORVOSkinPackage>(false)};
    // Starts as null because a failed ASSERT in SetUp returns before the frame is made, and
    // TearDown still runs.
    TTestDesktopFrame* Frame = nullptr;
};

TEST_F(V2DesignFrameTest, ThePackagePutsEachElementIntoItsContainer)
{
    EXPECT_EQ(Frame->Title->Parent(), Frame->TopPanel);
    EXPECT_EQ(Frame->PlayBtn->Parent(), Frame->ClientPanel);
    EXPECT_EQ(Frame->PlayBtn->BoundsRect(), (TRect{20, 20, 60, 50}));
    EXPECT_EQ(Frame->TopPanel->Height(), 40);
    EXPECT_EQ(Frame->ClientPanel->Top(), 40) << "placed under the top panel by the layout";
    EXPECT_EQ(Frame->Title->Caption(), u"Title") << "the demo track";
}

TEST_F(V2DesignFrameTest, ADragMovesTheSelectedButtonAndItsSavedBounds)
{
    TORVOSEBtnEx* play = Frame->PlayBtn;
    EXPECT_EQ(Saved(play, u"PlayBtn", u"Bounds"), u"20,20,60,50");
    ClickOn(play, 20, 15);
    ASSERT_EQ(Designer.GetSelected(), static_cast<IORVOSESkinObject*>(play));
    ASSERT_EQ(Designer.Hook->Attached(), play);

    DragBy(At(play, 20, 15), 30, 12);
    // The full offset counts, with the drag threshold not taken off: 20 + 30 = 50 and 20 + 12 =
    // 32, the 40 by 30 size kept.
    EXPECT_EQ(play->BoundsRect(), (TRect{50, 32, 90, 62}));
    EXPECT_EQ(Saved(play, u"PlayBtn", u"Bounds"), u"50,32,90,62");
    EXPECT_EQ(Saved(play, u"PlayBtn", u"ParentBounds"), u"0,40,300,160") << "the client panel";

    // Past the panel's right edge it stops there.
    DragBy(At(play, 20, 15), 400, 0);
    EXPECT_EQ(play->Left(), Frame->ClientPanel->ClientWidth() - play->Width());
}

TEST_F(V2DesignFrameTest, ADragOnTheRightBandResizesTheTextLabel)
{
    TORVOSETextLabel* title = Frame->Title;
    ClickOn(title, 40, 9);
    ASSERT_EQ(Designer.Hook->Attached(), title);
    // Two pixels in from the edge lies inside the right band; the next check makes sure of that
    // before the drag relies on it.
    const Integer right = title->Width() - 2;
    ASSERT_EQ(SizingZoneAt(title, right, 9), szRight);

    DragBy(At(title, right, 9), 25, 0);
    EXPECT_EQ(title->BoundsRect(), (TRect{10, 8, 155, 26}));
    EXPECT_EQ(Saved(title, u"Title", u"Bounds"), u"10,8,155,26");
    // A drag on the bottom band grows it downwards.
    DragBy(At(title, 60, title->Height() - 2), 0, 6);
    // The bottom edge goes from 26 to 26 + 6 = 32. The right edge stays at 155, as x 60 is far
    // from the side bands.
    EXPECT_EQ(title->BoundsRect(), (TRect{10, 8, 155, 32}));
}

class V2DesignFramePropertiesTest : public V2DesignFrameTest {
protected:
    void SetUp() override
    {
        V2DesignFrameTest::SetUp();
        List = New<TORVOSEPropertyListView>(Host);
        List->SetParent(Host);
        List->SetBounds(380, 10, 250, 200);
        List->Columns()->Items(0)->SetWidth(100);
        List->Columns()->Items(1)->SetWidth(140);
        Pump();
    }
    // The value cell of the row, double-clicked as a person does.
    TDrelvoComboBox* OpenDropDown(const UnicodeString& AName)
    {
        Integer row = -1;
        for (Integer i = 0; i < List->ItemCount(); ++i)
            if (List->Property(i)->Name() == AName)
                row = i;
        // Null means an unknown name here, or below an editor that is not a combo box; callers
        // assert on it.
        if (row < 0)
            return nullptr;
        // The first column is 100 wide, so x 140 is 40 pixels into the value column; y is the
        // middle of the row.
        const TPoint cell = At(List, 100 + 40, List->ViewInfo()->GetItemRect(row).Top + List->ItemHeight() / 2);
        Advance(1000);
        // The clock moved once, before both clicks, so the two count as a double click and do not
        // join an earlier one.
        for (Integer i = 0; i < 2; ++i) {
            Press(cell);
            Release(cell);
        }
        Pump();
        return dynamic_cast<TDrelvoComboBox*>(List->EditOptions()->Editor());
    }
    // Opens the combo's list with its button and clicks the entry.
    static void Choose(TDrelvoComboBox* ACombo, Integer AIndex)
    {
        ClickOn(ACombo, ACombo->ButtonRect().Left + 5, ACombo->Height() / 2);
        auto* popup = dynamic_cast<TDrelvoComboDropDownForm*>(ACombo->PopupForm());
        // A failure here leaves just this helper, not the calling test, whose own checks then see
        // the value unchanged.
        ASSERT_TRUE(popup);
        const Integer row = popup->List()->ItemHeight();
        // The middle of the entry, counted from the top of an unscrolled list: with rows 16 high,
        // entry 2 is clicked at y 40.
        ClickOn(popup->List(), 20, row * AIndex + row / 2);
        Pump();
    }

    TORVOSEPropertyListView* List = nullptr;
};

TEST_F(V2DesignFramePropertiesTest, TheListSetsAlignmentAndParentThroughItsDropDowns)
{
    TORVOSETextLabel* title = Frame->Title;
    ClickOn(title, 40, 9);
    List->LoadObject(Designer.GetSelected());
    ASSERT_EQ(List->ItemCount(), 4); // Parent, Alignment, Font, TextAlign

    TDrelvoComboBox* align = OpenDropDown(u"Alignment");
    ASSERT_TRUE(align);
    EXPECT_EQ(align->Items()->Count(), 4);
    // The list position and the stored number are separate scales: entry 2 gives sacRight, which
    // is saved as 1.
    Choose(align, 2);
    EXPECT_EQ(title->GetAlignCode(), sacRight);
    EXPECT_EQ(List->GetItem(1)->GetText(1), u"ByRight");
    EXPECT_EQ(Saved(title, u"Title", u"Align"), u"1") << "ByRight is stored as 1";

    TDrelvoComboBox* parent = OpenDropDown(u"Parent");
    ASSERT_TRUE(parent);
    ASSERT_EQ(parent->Items()->Count(), 2);
    EXPECT_EQ(parent->Items()->Strings(parent->ItemIndex()), u"TopPanel");
    Choose(parent, 1);
    EXPECT_EQ(title->Parent(), Frame->ClientPanel);
    EXPECT_EQ(List->GetItem(0)->GetText(1), u"ClientPanel");
    // The parent is saved in a common section with the element's name as the key, while Bounds and
    // Align sit in the element's own section.
    EXPECT_EQ(Saved(title, u"Parents", u"Title"), u"ClientPanel");
}

TEST_F(V2DesignFrameTest, TheLayoutBoxsDropRulesRearrangeItsItems)
{
    TORVOSELayoutBox* box = Frame->Box;
    box->SetDesignTimeMode(true);
    Pump();
    // The engine's root holds a group, and the items for the top panel and the empty leaf are that
    // group's first two children.
    TORVOLayoutCustomItem* root = box->Engine()->Root()->GetChild(0);
    TORVOLayoutCustomItem* top = root->GetChild(0);
    TORVOLayoutCustomItem* spare = root->GetChild(1);
    ASSERT_EQ(spare->Align(), laLeft);
    // Reads Rect at the time of the call, so it still gives the right point after a drop has moved
    // the item.
    auto centre = [&](TORVOLayoutCustomItem* AItem) {
        return At(box, (AItem->Rect.Left + AItem->Rect.Right) / 2, (AItem->Rect.Top + AItem->Rect.Bottom) / 2);
    };
    auto drag = [&](TPoint AFrom, TPoint ATo) { DragBy(AFrom, ATo.X - AFrom.X, ATo.Y - AFrom.Y); };
    Integer changes = 0;
    box->OnAlignmentChanged = [&](TORVOSELayoutBox*) { ++changes; };

    // Across the client panel, which is never a target, to the right edge.
    const TPoint from = centre(spare);
    // Just x comes from the group's edge, 5 pixels inside it; y stays the leaf's own, which keeps
    // the path level.
    drag(from, TPoint{box->ClientToScreen({root->Rect.Right - 5, 0}).X, from.Y});
    EXPECT_EQ(spare->Align(), laRight);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Frame->ClientPanel->Left(), 0) << "the client panel takes the left side";

    // Onto the top panel's item: top at its level, the panel after it.
    drag(centre(spare), centre(top));
    EXPECT_EQ(spare->Align(), laTop);
    EXPECT_EQ(spare->Level(), 0);
    // The leaf takes level 0 and pushes the panel to 1: among items aligned to the top, the lower
    // level lies nearer the edge.
    EXPECT_EQ(top->Level(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Frame->TopPanel->Top(), spare->Rect.Bottom) << "the panel moves down under the leaf";
    EXPECT_EQ(box->SelectedItem(), spare);
}

} // namespace
} // namespace v2
