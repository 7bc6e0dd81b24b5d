/*
 * Checks the image combo box and the check combo box as live controls on a host window. A test
 * builds its control with Make, changes items, index, text or check state, then reads back the
 * text, rectangles and popup rows. Counters bound to the controls' events tell silent changes from
 * reported ones. The check fixture builds on the image fixture, so both share the same unit
 * start-up and host, which must exist before Make is called.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Image.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Event() binds to this object's address, so hits land in the counter it was taken from, not in a
// copy.
struct TCounter {
    int Count = 0;
    void Hit(TObject*) { ++Count; }
    TNotifyEvent Event() { return TNotifyEvent(this, &TCounter::Hit); }
};

class NUXImageComboBoxTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIPopupMenuUnit, &NUXUIButtonsUnit});
        MakeHost(400, 300);
    }
    // T needs a constructor taking the owner. The pump comes last, so a test measures rectangles
    // only after the pending messages have been handled.
    template <class T>
    T* Make()
    {
        T* combo = New<T>(Host);
        combo->SetParent(Host);
        combo->SetBounds(10, 10, 160, 24);
        Pump();
        return combo;
    }
};

TEST_F(NUXImageComboBoxTest, ImageTakesItsWidthBeforeTheText)
{
    auto* combo = Make<TNUXImageComboBox>();
    Integer left = combo->TextRect().Left;
    auto* images = New<TNUXImageList>(Host);
    images->SetSize(16, 16);
    combo->SetImages(images);
    EXPECT_EQ(combo->ImageRect().Left, left);
    EXPECT_EQ(combo->ImageRect().Width(), 16);
    EXPECT_EQ(combo->ImageRect().Height(), 16);
    // The image's 16 pixels plus a gap of 2: the text starts 18 pixels right of where it did
    // without images.
    EXPECT_EQ(combo->TextRect().Left, left + 16 + 2);
    // Freeing the list clears the reference.
    Free(images);
    EXPECT_EQ(combo->Images(), nullptr);
    EXPECT_EQ(combo->TextRect().Left, left);
}

TEST_F(NUXImageComboBoxTest, ItemIndexSetsTheTextAndFollowsTheItems)
{
    auto* combo = Make<TNUXImageComboBox>();
    TCounter changes, selects;
    combo->Items()->Add(u"ABC", 0);
    combo->Items()->Add(u"Two", 1);
    // Attached after the items are added, so the counts below come from SetItemIndex alone.
    combo->SetOnChange(changes.Event());
    combo->SetOnSelect(selects.Event());
    EXPECT_EQ(combo->SelectedItem(), nullptr);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), u"Two");
    EXPECT_EQ(combo->SelectedItem(), combo->Items()->GetItem(1));
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(selects.Count, 0);
    TNUXImageComboBoxItem* found;
    // The search is case-sensitive: "abc" does not find "ABC".
    EXPECT_FALSE(combo->Items()->FindByText(u"abc", found));
    EXPECT_TRUE(combo->Items()->FindByText(u"ABC", found));
    // Removing the selected last item clamps the index.
    Free(combo->Items()->GetItem(1));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), u"ABC");
    // A popup lists the items with their images, the selected one focused.
    ASSERT_TRUE(combo->DropDown());
    auto* popup = static_cast<TNUXImageComboBoxDropDownForm*>(combo->DropDownForm());
    ASSERT_EQ(popup->Control()->RootNode()->ChildrenCount(), 1);
    // A row's tag is its item's index, here the 0 left after the clamp.
    EXPECT_EQ(popup->Control()->FocusedNode()->Tag(), 0);
}

class NUXCheckComboBoxTest : public NUXImageComboBoxTest {
protected:
    void SetUp() override
    {
        NUXImageComboBoxTest::SetUp();
        Combo = Make<TNUXCheckComboBox>();
        for (const char16_t* s : {u"A", u"B", u"C"})
            Combo->Items()->Add(s, false);
        // Bound after the filling, so the three additions are not counted.
        Combo->SetOnChange(Changes.Event());
    }
    TNUXCheckComboBox* Combo = nullptr;
    TCounter Changes;
};

TEST_F(NUXCheckComboBoxTest, TextChecksTheNamedItemsAndIsRebuilt)
{
    struct TCase {
        const char16_t* In;
        const char16_t* Out;
    };
    // The text is rebuilt in item order with a closing separator: "C;A" gives "A;C;". Unknown
    // names, empty parts and repeats add nothing.
    for (const TCase& c : {TCase{u"C;A", u"A;C;"}, TCase{u"x", u""}, TCase{u"B;;b;B", u"B;"}, TCase{u"", u""}}) {
        Combo->SetText(c.In);
        EXPECT_EQ(Combo->Text(), c.Out) << StringToUtf8(c.In);
    }
    Combo->SetText(u"A;C");
    Changes.Count = 0;
    Combo->SetSeparator(u',');
    EXPECT_EQ(Combo->Text(), u"A,C,");
    EXPECT_EQ(Changes.Count, 0);
    // A and C are checked and B is not; a mixed list reads as grayed.
    EXPECT_EQ(Combo->Items()->State(), cbGrayed);
}

TEST_F(NUXCheckComboBoxTest, StateSetsAllInOneChange)
{
    // Grayed can be read but not imposed: the items stay unchecked and no change is reported.
    Combo->Items()->SetState(cbGrayed);
    EXPECT_EQ(Combo->Items()->State(), cbUnchecked);
    EXPECT_EQ(Changes.Count, 0);
    Combo->Items()->SetState(cbChecked);
    EXPECT_EQ(Combo->Items()->State(), cbChecked);
    EXPECT_EQ(Combo->Text(), u"A;B;C;");
    EXPECT_EQ(Changes.Count, 1);
    Combo->Items()->GetItem(1)->SetChecked(false);
    EXPECT_EQ(Changes.Count, 2);
    EXPECT_EQ(Combo->Text(), u"A;C;");
}

TEST_F(NUXCheckComboBoxTest, DisplayTextHandlerHasTheLastWord)
{
    struct TSink {
        void Text(TObject*, UnicodeString& AText) { AText = u"All"; }
    } sink;
    Combo->SetOnGetDisplayText(TNUXEditGetDisplayTextEvent(&sink, &TSink::Text));
    Combo->Items()->GetItem(0)->SetChecked(true);
    EXPECT_EQ(Combo->Text(), u"All");
}

TEST_F(NUXCheckComboBoxTest, PopupChecksRowsAndShowsHeadersOnlyForSeveral)
{
    ASSERT_TRUE(Combo->DropDown());
    auto* popup = static_cast<TNUXCheckComboBoxDropDownForm*>(Combo->DropDownForm());
    TNUXTreeList* list = popup->Control();
    EXPECT_TRUE(list->OptionsView()->Columns()->Visible());
    // Checking several rows at once changes the text once.
    list->BeginUpdate();
    list->RootNode()->Children(0)->SetChecked(true);
    list->RootNode()->Children(2)->SetChecked(true);
    list->EndUpdate();
    EXPECT_EQ(Combo->Text(), u"A;C;");
    EXPECT_EQ(Changes.Count, 1);
    popup->PopupClose();
    // Closing finishes in the message loop, so it gets two turns before items are freed and the
    // list is opened again.
    Pump();
    Pump();

    // Freed from the back, so that index 1 still means B once C is gone.
    Free(Combo->Items()->GetItem(2));
    Free(Combo->Items()->GetItem(1));
    ASSERT_TRUE(Combo->DropDown());
    popup = static_cast<TNUXCheckComboBoxDropDownForm*>(Combo->DropDownForm());
    EXPECT_FALSE(popup->Control()->OptionsView()->Columns()->Visible());
    EXPECT_TRUE(popup->Control()->RootNode()->Children(0)->Checked());
}

} // namespace
