/*
 * Drives a combo box through its setters, simulated keys and mouse clicks, and compares index,
 * text and popup with what is expected. Two handlers count OnSelect and OnChange, because much of
 * the behaviour under test is which of them fires. Input helpers queue the input and then run the
 * message loop, so results can be read right after Key or Type. Clicks and popup closing need
 * explicit pumps: a closed popup is freed only on a later turn of the loop.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/win/Input.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

class NUXComboBoxTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIPopupMenuUnit, &NUXUIButtonsUnit});
        MakeHost(400, 300);
        Combo = New<TNUXComboBox>(Host);
        Combo->SetParent(Host);
        Combo->SetBounds(10, 10, 121, 21);
        Combo->SetOnSelect(TNotifyEvent(this, &NUXComboBoxTest::Selected));
        Combo->SetOnChange(TNotifyEvent(this, &NUXComboBoxTest::Changed));
        Pump();
    }
    void Selected(TObject*) { ++Selects; }
    void Changed(TObject*) { ++Changes; }
    // Zeroes both counters last, so whatever the additions fire does not reach the test's counts.
    // The items are appended to those already there.
    void Fill(std::initializer_list<const char16_t*> AItems)
    {
        for (const char16_t* s : AItems)
            Combo->Items()->Add(s);
        Selects = Changes = 0;
    }
    static void Keys() { Application->ProcessMessages(); }
    static void Key(UINT AKey)
    {
        Headless().TypeKey(AKey);
        Keys();
    }
    // Each character as its key, as a keyboard types it.
    static void Type(const UnicodeString& AText)
    {
        // Letter keys have the upper-case code as their virtual key, so 'b' (98) is sent as key
        // 66, while the character passed along stays 'b'.
        for (char16_t c : AText)
            Headless().TypeKey(UINT(c >= u'a' && c <= u'z' ? c - 32 : c), UnicodeString(1, c));
        Keys();
    }
    // The button's bounds are in the control's client coordinates, while simulated clicks take
    // screen points.
    POINT ArrowCentre()
    {
        const TRect& r = Combo->ButtonSubControl()->Bounds();
        TPoint p = Combo->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return {p.X, p.Y};
    }

    TNUXComboBox* Combo = nullptr;
    int Selects = 0;
    int Changes = 0;
};

TEST_F(NUXComboBoxTest, ItemIndexIsClampedWithoutOnSelect)
{
    struct TCase {
        Integer Items, In, Out;
    };
    // With three items 7 is cut to 2 and -5 to -1. An empty list gives -1 even for index 0.
    for (const TCase& c : {TCase{3, 7, 2}, TCase{3, -5, -1}, TCase{0, 2, -1}, TCase{0, 0, -1}}) {
        Combo->Items()->Clear();
        for (Integer i = 0; i < c.Items; ++i)
            Combo->Items()->Add(u"Item" + IntToStr(i));
        Selects = 0;
        Combo->SetItemIndex(c.In);
        EXPECT_EQ(Combo->ItemIndex(), c.Out) << c.Items << " " << c.In;
        EXPECT_EQ(Combo->Text(), c.Out >= 0 ? u"Item" + IntToStr(c.Out) : UnicodeString());
        EXPECT_EQ(Selects, 0);
    }
    // The list size is kept within 1 to 25 rather than refused.
    Combo->SetDropDownListSize(0);
    EXPECT_EQ(Combo->DropDownListSize(), 1);
    Combo->SetDropDownListSize(40);
    EXPECT_EQ(Combo->DropDownListSize(), 25);
}

TEST_F(NUXComboBoxTest, NotifyingSetterAndKeysFireOnSelectOnlyOnChange)
{
    Fill({u"Alpha", u"Beta", u"Gamma"});
    Combo->SetItemIndexWithNotify(1, false);
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Changes, 1);
    // Setting the same index again is silent unless the second argument forces the notification,
    // as the next call does.
    Combo->SetItemIndexWithNotify(1, false);
    EXPECT_EQ(Selects, 1);
    Combo->SetItemIndexWithNotify(1, true);
    EXPECT_EQ(Selects, 2);

    Combo->SetItemIndex(-1);
    Selects = 0;
    Combo->SetFocus();
    Keys();
    // With nothing selected, Down starts at the first item. Keys count as a choice by the user and
    // so fire OnSelect, unlike SetItemIndex.
    Key(VK_DOWN);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Selects, 1);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Combo->ItemIndex(), 2);
    Selects = 0;
    Key(VK_DOWN);
    EXPECT_EQ(Selects, 0) << "nothing below the last item";
    Key(VK_UP);
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Combo->Text(), u"Beta");
}

TEST_F(NUXComboBoxTest, TypingCompletesCaseSensitivelyAndBackspaceDoesNot)
{
    Fill({u"Alpha", u"Beta"});
    Combo->SetFocus();
    Keys();
    Type(u"B");
    EXPECT_EQ(Combo->Text(), u"Beta");
    EXPECT_EQ(Combo->ItemIndex(), 1);
    // The completed tail "eta" is left selected, from position 1 for 3 characters, so the next
    // typed key would replace it.
    EXPECT_EQ(Combo->SelStart(), 1);
    EXPECT_EQ(Combo->SelLength(), 3);
    EXPECT_EQ(Selects, 0) << "typing is no choice";
    EXPECT_GE(Changes, 1);
    // Backspace removes the selected tail. Completing again here would bring back "Beta" and make
    // the tail impossible to delete.
    Key(VK_BACK);
    EXPECT_EQ(Combo->Text(), u"B");
    EXPECT_EQ(Combo->ItemIndex(), -1);

    Combo->SetText(u"");
    Type(u"b");
    EXPECT_EQ(Combo->Text(), u"b");
    EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(NUXComboBoxTest, TextSelectsItemsAndListModeRefusesOthers)
{
    Fill({u"Same", u"Same", u"Other"});
    Combo->SetItemIndex(1);
    Combo->SetText(u"Other");
    EXPECT_EQ(Combo->ItemIndex(), 2);
    Combo->SetText(u"Same");
    // With equal items the search takes the first one, unless the selected item already matches,
    // as checked below.
    EXPECT_EQ(Combo->ItemIndex(), 0);
    Combo->SetItemIndex(1);
    Combo->SetText(u"Same");
    EXPECT_EQ(Combo->ItemIndex(), 1) << "the selected one of equal items stays";

    // A list has no inner editor. Text that names no item is dropped and clears the selection
    // instead of being kept.
    Combo->SetMode(cbmList);
    EXPECT_EQ(Combo->InnerEditor(), nullptr);
    Combo->SetText(u"Gamma");
    EXPECT_EQ(Combo->Text(), u"");
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Combo->SetMode(cbmEdit);
    EXPECT_NE(Combo->InnerEditor(), nullptr);
    EXPECT_EQ(Selects, 0);
}

TEST_F(NUXComboBoxTest, ClearingReportsObjectsLastFirstAndItemChangesSyncTheIndex)
{
    // Both live on the stack: the list only reports its objects through the event, and freeing
    // them is left to the handler.
    TObject a, b;
    std::vector<TObject*> deleted;
    struct TSink {
        std::vector<TObject*>* List;
        void Deleted(TObject*, TObject* AObject) { List->push_back(AObject); }
    } sink{&deleted};
    Combo->SetOnDeleteItemObject(TNUXComboBoxDeleteItemObjectEvent(&sink, &TSink::Deleted));
    Combo->AddItem(u"A", &a);
    Combo->AddItem(u"none", nullptr);
    Combo->AddItem(u"B", &b);
    // IndexOf ignores case, unlike the completion of typed text.
    EXPECT_EQ(Combo->IndexOf(u"b"), 2);
    EXPECT_EQ(Combo->IndexOfObject(&b), 2);
    Combo->SetText(u"B");
    EXPECT_EQ(Combo->SelectedObject(), &b);
    Combo->Items()->Insert(0, u"First");
    EXPECT_EQ(Combo->ItemIndex(), 3) << "the index follows the text";
    Combo->Items()->Clear();
    // The item without an object is not reported.
    EXPECT_EQ(deleted, (std::vector<TObject*>{&b, &a}));
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Items()->FindItemBeginsWith(u""), -1);
}

TEST_F(NUXComboBoxTest, PopupShowsItsRowsAndAChoiceClosesIt)
{
    Fill({u"Alpha", u"Beta", u"Gamma"});
    Combo->SetItemIndex(0);
    Selects = 0;
    ASSERT_TRUE(Combo->DropDown());
    EXPECT_FALSE(Combo->DropDown()) << "already open";
    auto* popup = static_cast<TNUXComboBoxDropDownForm*>(Combo->DropDownForm());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Combo->ButtonSubControl()->IsDropDown());
    EXPECT_EQ(popup->Width(), Combo->Width());
    TNUXTreeList* list = popup->Control();
    Integer row = list->SubClass()->ContentViewInfo()->GetActualNodeHeight();
    // What the popup's height has beyond its three rows is its frame; up to 8 pixels are accepted.
    Integer frame = popup->Height() - 3 * row;
    EXPECT_GE(frame, 0);
    EXPECT_LE(frame, 8);
    EXPECT_EQ(list->FocusedNode()->Tag(), 0);
    Pump();

    // A click on the third row chooses it.
    TNUXTreeListSubClassBaseContentCell* cell = list->SubClass()->ContentViewInfo()->FindCell(list->RootNode()->Children(2));
    ASSERT_NE(cell, nullptr);
    // Cell bounds are in the tree list's client coordinates, so the centre is converted through
    // the list and not through the combo box.
    TRect r = cell->Bounds();
    TPoint p = list->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Headless().Click({p.X, p.Y});
    Pump();
    EXPECT_EQ(Combo->ItemIndex(), 2);
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Combo->Text(), u"Gamma");
    // Freed on the next turn of the loop.
    Pump();
    EXPECT_EQ(Combo->DropDownForm(), nullptr);
    EXPECT_FALSE(Combo->ButtonSubControl()->IsDropDown());
}

TEST_F(NUXComboBoxTest, PopupHeightFollowsTheListSize)
{
    Fill({u"1", u"2", u"3", u"4", u"5"});
    Combo->SetDropDownListSize(2);
    ASSERT_TRUE(Combo->DropDown());
    auto* popup = static_cast<TNUXComboBoxDropDownForm*>(Combo->DropDownForm());
    Integer two = popup->Height();
    // Read while the popup is open, since the list it comes from goes away with the popup.
    Integer row = popup->Control()->SubClass()->ContentViewInfo()->GetActualNodeHeight();
    popup->PopupClose();
    Pump();
    Pump();
    ASSERT_EQ(Combo->DropDownForm(), nullptr);
    Combo->SetDropDownListSize(4);
    ASSERT_TRUE(Combo->DropDown());
    // The frame is the same in both popups, so going from two rows to four adds exactly two row
    // heights.
    EXPECT_EQ(Combo->DropDownForm()->Height(), two + 2 * row);
    Combo->DropDownForm()->PopupClose();
    Pump();
    Pump();

    Combo->Items()->Clear();
    ASSERT_TRUE(Combo->DropDown());
    // An empty list still opens, but with no height.
    EXPECT_EQ(Combo->DropDownForm()->Height(), 0);
}

TEST_F(NUXComboBoxTest, EnterInThePopupAppliesTheFocusedRow)
{
    Fill({u"Alpha", u"Beta"});
    Combo->SetFocus();
    Keys();
    Key(VK_F4);
    ASSERT_NE(Combo->DropDownForm(), nullptr);
    auto* popup = static_cast<TNUXComboBoxDropDownForm*>(Combo->DropDownForm());
    // Moving the focused row only marks a candidate; the Enter below applies it, so a single
    // OnSelect is expected.
    popup->Control()->SetFocusedNode(popup->Control()->RootNode()->Children(1));
    popup->Control()->SetFocus();
    Keys();
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Selects, 1);
    Pump();
    EXPECT_EQ(Combo->DropDownForm(), nullptr);
}

TEST_F(NUXComboBoxTest, ArrowClickWhileOpenClosesWithoutReopening)
{
    Fill({u"Alpha", u"Beta"});
    Combo->SetMode(cbmList);
    Headless().Click(ArrowCentre());
    Pump();
    ASSERT_NE(Combo->DropDownForm(), nullptr);
    // This click both closes the popup and hits the arrow. It must not count as a new request to
    // open, or the popup would be back after the pumps.
    Headless().Click(ArrowCentre());
    Pump();
    Pump();
    EXPECT_EQ(Combo->DropDownForm(), nullptr);
    // A click in the text of a list opens it.
    TPoint p = Combo->ClientToScreen({20, 10});
    Headless().Click({p.X, p.Y});
    Pump();
    EXPECT_NE(Combo->DropDownForm(), nullptr);
}

TEST_F(NUXComboBoxTest, DisabledOrDisablingHandlerOpensNothing)
{
    Fill({u"Alpha"});
    Combo->SetEnabled(false);
    EXPECT_FALSE(Combo->DropDown());
    Combo->SetEnabled(true);
    struct TSink {
        TNUXComboBox* Combo;
        // Runs inside DropDown, after the call has begun, so the enabled state has to be looked at
        // again once the handler returns.
        void Disable(TObject*) { Combo->SetEnabled(false); }
    } sink{Combo};
    Combo->SetOnDropDown(TNotifyEvent(&sink, &TSink::Disable));
    EXPECT_FALSE(Combo->DropDown());
    EXPECT_EQ(Combo->DropDownForm(), nullptr);
}

TEST_F(NUXComboBoxTest, PopupNeedsAComboBoxOwnerAndGoesWithTheControl)
{
    // The popup casts its owner to a combo box, and the host is not one, so construction throws.
    EXPECT_THROW(New<TNUXComboBoxDropDownForm>(Host), EInvalidCast);
    Fill({u"Alpha"});
    ASSERT_TRUE(Combo->DropDown());
    Combo->DropDownForm()->PopupClose();
    // Freed before the queued call can run: nothing may reach it later.
    FreeAndNil(Combo);
    // Gives a call queued by PopupClose its chance to run, now that the control and its popup are
    // gone.
    Pump();
}

} // namespace
