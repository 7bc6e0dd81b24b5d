/*
 * Drives the v3 combo boxes (plain, check and image) with simulated keys, clicks and wheel turns,
 * and compares text, selection, events and popup geometry with fixed values. The fixture puts a
 * box on a host form; the tests then either write properties directly or send input and pump
 * messages before they look at the result. The popup exists just while the list is open, so tests
 * reach its list view through the box each time it has been opened. Row positions come from the
 * list itself, so clicks follow the real layout.
 */
#include "version3/Controls/NUX.Editors.DropDown.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/win/Input.h"
#include "tests/support/TestEvents.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

// A button of a derived combo box, made through CreateDropDownButton.
class TOwnComboButton : public TNUXCustomComboBoxButtonSubControl {
    DECLARE_CLASS(TOwnComboButton, TNUXCustomComboBoxButtonSubControl)
public:
    using TNUXCustomComboBoxButtonSubControl::TNUXCustomComboBoxButtonSubControl;
};
IMPLEMENT_CLASS(TOwnComboButton)

class TOwnButtonComboBox : public TNUXComboBox {
    DECLARE_CLASS(TOwnButtonComboBox, TNUXComboBox)
public:
    using TNUXComboBox::TNUXComboBox;

protected:
    // The box calls this virtual factory for its button, so an override is enough to give a
    // derived box a button class of its own.
    TNUXCustomDropDownButtonSubControl* CreateDropDownButton() override { return New<TOwnComboButton>(this); }
};
IMPLEMENT_CLASS(TOwnButtonComboBox)

class V3ComboBoxTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
    }
    // Host owns the box and is its parent. The default top puts boxes in the same place, so a test
    // that needs two apart has to pass ATop.
    template <class T>
    T* Make(Integer ATop = 20)
    {
        T* box = New<T>(Host);
        box->SetParent(Host);
        box->SetBounds(20, ATop, 150, 21);
        Pump();
        return box;
    }
    // The names are added in this order, so Arial is 0, Courier 1 and Tahoma 2 in the tests that
    // use this box.
    TNUXComboBox* MakeFonts(TNUXComboBoxMode AMode = cbmEdit)
    {
        auto* box = Make<TNUXComboBox>();
        box->SetMode(AMode);
        for (const char16_t* name : {u"Arial", u"Courier", u"Tahoma"})
            box->Items()->Add(name);
        Pump();
        return box;
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    // Gives null when the list is closed, since a dynamic_cast of null is null, and also when the
    // form is of another class. Tests check this before they use the list.
    static TNUXCustomComboBoxDropDownForm* Popup(TNUXCustomDropDown* ABox)
    {
        return dynamic_cast<TNUXCustomComboBoxDropDownForm*>(ABox->DropDownForm());
    }
    // The centre of a row of the open list, on the screen.
    static POINT RowAt(TNUXCustomDropDown* ABox, Integer ARow)
    {
        // The list must be open here, because the result of Popup is used without a check. ARow
        // counts the rows of the list view, which need not match the box's own indexes once items
        // are grouped.
        TNUXListView* list = Popup(ABox)->ListView();
        const TRect r = list->Items()->GetItem(ARow)->GetContentRect();
        return At(list, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    static void Type(const UnicodeString& AText)
    {
        for (char16_t c : AText) {
            // The virtual key of a letter is its upper-case code, so 'a' (97) is sent as key 65
            // with the text "a". Messages are handled after each character, so the box reacts to
            // one before the next arrives.
            Headless().TypeKey(UINT(c >= u'a' && c <= u'z' ? c - 32 : c), UnicodeString(1, c));
            Application->ProcessMessages();
        }
    }
};

TEST_F(V3ComboBoxTest, ItemIndexAndListSizeAreClamped)
{
    TNUXComboBox* box = MakeFonts();
    EXPECT_EQ(box->Width(), 150);
    const struct {
        Integer Given, Kept;
    } indexes[] = {{10, 2}, {-5, -1}, {1, 1}};
    // With three items an index of 10 becomes 2, the last, and -5 becomes -1, no selection. The
    // valid 1 comes last because the text check after the loop expects Courier.
    for (const auto& c : indexes) {
        box->SetItemIndex(c.Given);
        EXPECT_EQ(box->ItemIndex(), c.Kept) << c.Given;
    }
    EXPECT_EQ(box->Text(), u"Courier");
    const struct {
        Integer Given, Kept;
    } sizes[] = {{0, 1}, {40, 25}, {8, 8}};
    // The list size is kept within 1 to 25: 0 is raised to 1 and 40 lowered to 25.
    for (const auto& c : sizes) {
        box->SetDropDownListSize(c.Given);
        EXPECT_EQ(box->DropDownListSize(), c.Kept) << c.Given;
    }
}

TEST_F(V3ComboBoxTest, TextSelectsItsItemAndListModeRefusesOtherTexts)
{
    TNUXComboBox* edit = MakeFonts(cbmEdit);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    edit->SetText(u"Tahoma");
    EXPECT_EQ(edit->ItemIndex(), 2);
    // No item has this text, so the selection is dropped while the text stays. Together with
    // Tahoma before it, that makes the two changes counted below.
    edit->SetText(u"Verdana");
    EXPECT_EQ(edit->ItemIndex(), -1);
    EXPECT_EQ(edit->Text(), u"Verdana") << "an edit box keeps any text";
    EXPECT_EQ(changes.Count, 2);

    TNUXComboBox* list = MakeFonts(cbmList);
    EXPECT_EQ(list->InnerEdit(), nullptr) << "a list box has no inner edit";
    list->SetText(u"Courier");
    EXPECT_EQ(list->ItemIndex(), 1);
    // In list mode the text can be nothing but an item's, so an unknown one clears both the
    // selection and the text.
    list->SetText(u"Verdana");
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Text(), u"");

    // Changes of the list follow the text.
    edit->SetText(u"Tahoma");
    // The new first item pushes Tahoma from 2 to 3, and the selection moves along with it.
    edit->Items()->Insert(0, u"Bahnschrift");
    EXPECT_EQ(edit->ItemIndex(), 3);
}

TEST_F(V3ComboBoxTest, TypingCompletesTheFirstMatchingItemUntilBackspace)
{
    TNUXComboBox* box = MakeFonts();
    box->SetFocus();
    Pump();
    // A static_cast keeps null as null, so the assertion after it still catches a box without an
    // inner edit.
    auto* inner = static_cast<TNUXInnerEdit*>(box->InnerEdit());
    ASSERT_NE(inner, nullptr);
    // Two typed letters are completed to the five of "Arial": the selection starts at 2 and covers
    // the remaining 3. The text also takes the item's capital, which is why "Ar" and not "ar" is
    // left after Backspace.
    Type(u"ar");
    EXPECT_EQ(inner->Text(), u"Arial");
    EXPECT_EQ(inner->SelStart(), 2);
    EXPECT_EQ(inner->SelLength(), 3) << "the completed tail is selected";
    EXPECT_EQ(box->ItemIndex(), 0);
    Headless().TypeKey(VK_BACK);
    Pump();
    EXPECT_EQ(inner->Text(), u"Ar") << "Backspace removes the tail and completes nothing";
    EXPECT_EQ(box->Text(), u"Ar");
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(V3ComboBoxTest, ArrowsAndTheWheelSelectThroughSelectItem)
{
    TNUXComboBox* box = MakeFonts(cbmList);
    TEventCounter selects;
    box->SetOnSelect(selects.Event());
    box->SetFocus();
    Pump();
    // Nothing is selected at first, so the four keys lead to 0, 1, 2 and then nowhere. The last
    // one changes nothing and fires no OnSelect, which gives three events.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN})
        Headless().TypeKey(key);
    Pump();
    EXPECT_EQ(box->ItemIndex(), 2) << "not beyond the last";
    EXPECT_EQ(selects.Count, 3);
    Headless().TypeKey(VK_UP);
    Pump();
    EXPECT_EQ(box->Text(), u"Courier");
    Headless().MoveMouse(At(box, 20, 10));
    // One notch forward goes one item up, from Courier to Arial. With the Up key before it this
    // brings the count from three to five.
    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(box->ItemIndex(), 0);
    box->SetItemIndex(2);
    EXPECT_EQ(selects.Count, 5) << "ItemIndex writes fire no OnSelect";
}

TEST_F(V3ComboBoxTest, DeletedObjectsAreHandedBackLastFirstOnClear)
{
    TNUXComboBox* box = Make<TNUXComboBox>();
    // These live on the stack, so the box must not free them. It reports them through
    // OnDeleteItemObject, and the handler just records the pointers.
    TObject a, b, c;
    box->AddItem(u"a", &a);
    box->AddItem(u"none", nullptr);
    box->AddItem(u"b", &b);
    box->AddItem(u"c", &c);
    std::vector<TObject*> handed;
    TEventFunction<TNUXDeleteItemObjectEvent> record([&](TObject*, TObject* AObject) { handed.push_back(AObject); });
    box->OnDeleteItemObject = record.Event();
    box->SetItemIndex(2);
    EXPECT_EQ(box->SelectedObject(), &b);
    EXPECT_EQ(box->IndexOfObject(&c), 3);
    // Deleting a single item hands its object back at once, before any Clear.
    box->Items()->Delete(0);
    EXPECT_EQ(handed, std::vector<TObject*>{&a});
    box->Items()->Clear();
    // The items left are none, b and c. Clear goes from the end, so c comes before b, and the item
    // without an object is not reported.
    EXPECT_EQ(handed, (std::vector<TObject*>{&a, &c, &b}));
    EXPECT_FALSE(box->HasSelection());
    EXPECT_EQ(box->SelectedObject(), nullptr);
}

TEST_F(V3ComboBoxTest, ACheckComboShowsTheCheckedItemsInCollectionOrder)
{
    auto* box = Make<TNUXCheckComboBox>();
    TEventCounter changes;
    for (const char16_t* name : {u"A", u"B", u"C"})
        box->Items()->Add(name);
    box->SetOnChange(changes.Event());
    // The order in the given text does not matter: the checked items are listed as they stand in
    // the collection, each followed by a semicolon.
    box->SetText(u"C;A");
    EXPECT_EQ(box->Text(), u"A;C;");
    EXPECT_TRUE(box->Items()->GetItem(0)->Checked());
    EXPECT_FALSE(box->Items()->GetItem(1)->Checked());
    // The lower-case "a" matches no item, and C is not named any more, so both A and C end up
    // unchecked and B alone remains.
    box->SetText(u"a;B;");
    EXPECT_EQ(box->Text(), u"B;") << "names match exactly";
    changes.Count = 0;
    box->Items()->GetItem(2)->SetChecked(true);
    EXPECT_EQ(box->Text(), u"B;C;");
    // Item 0 is unchecked, so its new name does not show in the text, yet it counts as the second
    // change after the check of item 2.
    box->Items()->GetItem(0)->SetText(u"Z");
    EXPECT_EQ(changes.Count, 2) << "every item change";
}

TEST_F(V3ComboBoxTest, AClickOpensTheListAndTheClickThatClosesItDoesNotReopen)
{
    TNUXComboBox* box = MakeFonts(cbmList);
    TEventCounter dropDowns;
    box->SetOnDropDown(dropDowns.Event());
    Headless().Click(At(box, 20, 10));
    Pump();
    ASSERT_NE(box->DropDownForm(), nullptr);
    EXPECT_EQ(dropDowns.Count, 1);
    const TRect popup = box->DropDownForm()->BoundsRect();
    const TPoint under = box->ClientToScreen({0, box->Height()});
    EXPECT_EQ(popup.Left, under.X);
    // The popup hangs two pixels below the lower edge of the box, aligned with its left side and
    // equally wide.
    EXPECT_EQ(popup.Top, under.Y + 2);
    EXPECT_EQ(popup.Width(), box->Width());

    // The press outside the popup closes it, and the same click then lands on the box. Were it
    // taken as a fresh click, the list would open again and the counter would reach 2.
    Headless().Click(At(box, 20, 10));
    Pump();
    EXPECT_EQ(box->DropDownForm(), nullptr);
    EXPECT_EQ(dropDowns.Count, 1) << "closed, not opened again";

    // F4 and Alt+Down open it; an edit-mode box opens only by its button.
    Headless().TypeKey(VK_F4);
    Pump();
    EXPECT_NE(box->DropDownForm(), nullptr);
    box->CloseDropDown();
    TNUXComboBox* edit = MakeFonts(cbmEdit);
    // This point is over the text part of the box, where a click in edit mode goes to the editing
    // of text and not to the list.
    Headless().Click(At(edit, 20, 10));
    Pump();
    EXPECT_EQ(edit->DropDownForm(), nullptr);
    const TRect button = edit->DropDownButton()->Bounds();
    Headless().Click(At(edit, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
    Pump();
    EXPECT_NE(edit->DropDownForm(), nullptr);
    edit->SetEnabled(false);
    EXPECT_EQ(edit->DropDownForm(), nullptr) << "disabling closes it";
}

TEST_F(V3ComboBoxTest, ADerivedBoxGetsTheButtonItsFactoryMakes)
{
    // A check combo does not replace the factory here, and its button is still of the common combo
    // button class.
    EXPECT_NE(dynamic_cast<TNUXCustomComboBoxButtonSubControl*>(Make<TNUXCheckComboBox>()->DropDownButton()), nullptr);
    auto* box = Make<TOwnButtonComboBox>(60);
    box->Items()->Add(u"Arial");
    auto* button = dynamic_cast<TOwnComboButton*>(box->DropDownButton());
    ASSERT_NE(button, nullptr);
    // Laid out at the right end and clicked like the standard one.
    const TRect r = button->Bounds();
    // The button is a square that ends one pixel before the right edge, at 149 in a box 150 wide.
    EXPECT_EQ(r.Right, box->Width() - 1);
    EXPECT_EQ(r.Width(), r.Height());
    Headless().Click(At(box, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    Pump();
    EXPECT_NE(box->DropDownForm(), nullptr);
    // The button stays pressed for as long as the list is open, not just while the mouse is down.
    EXPECT_EQ(box->DropDownButton()->GetState(), msbsPressed);
}

TEST_F(V3ComboBoxTest, ThePopupIsAsHighAsItsFirstRowsAndStartsAtTheSelection)
{
    // Rows is the smaller of Items and ListSize. At 20 pixels a row plus 4 for the frame, three
    // rows give 64 and four give 84, while an empty list gets a height of 0.
    const struct {
        Integer Items, ListSize, Rows;
    } cases[] = {{3, 8, 3}, {10, 4, 4}, {1, 1, 1}, {0, 8, 0}};
    for (const auto& c : cases) {
        auto* box = Make<TNUXComboBox>();
        box->SetMode(cbmList);
        box->SetDropDownListSize(c.ListSize);
        for (Integer i = 0; i < c.Items; ++i)
            box->Items()->Add(u"Item " + IntToStr(i));
        // Selects the last item, which for ten items and four rows lies below the first page, so
        // the list has to scroll to show it. With no items this writes -1.
        box->SetItemIndex(c.Items - 1);
        ASSERT_TRUE(box->DropDown());
        Pump();
        TNUXListView* list = Popup(box)->ListView();
        EXPECT_EQ(box->DropDownForm()->Height(), c.Rows ? c.Rows * 20 + 4 : 0) << c.Items << " items, size " << c.ListSize;
        EXPECT_EQ(list->GetItemCount(), c.Items);
        if (c.Items > 0) {
            EXPECT_EQ(list->FocusedItem(), list->Items()->GetItem(c.Items - 1));
            const TRect row = list->FocusedItem()->GetRowRect();
            EXPECT_LE(row.Bottom, list->Table()->ContentRect().Bottom) << "the selection is scrolled into view";
            EXPECT_FALSE(list->OptionsColumns()->Visible());
            EXPECT_TRUE(list->OptionsView()->HotTrackSelection());
        }
        // The box is freed with its list still open, so the popup has to go with it before the
        // next case starts.
        Free(box);
    }
}

TEST_F(V3ComboBoxTest, AReleaseInTheListOrEnterPicksAndCloses)
{
    TNUXComboBox* box = MakeFonts(cbmList);
    std::vector<Integer> picked;
    // The index is read inside the handler, which shows that the selection has already changed
    // when OnSelect fires.
    TEventFunction<TNotifyEvent> onSelect([&](TObject*) { picked.push_back(box->ItemIndex()); });
    box->SetOnSelect(onSelect.Event());
    Headless().Click(At(box, 20, 10));
    Pump();
    ASSERT_NE(Popup(box), nullptr);
    Headless().Click(RowAt(box, 2));
    Pump();
    EXPECT_EQ(box->DropDownForm(), nullptr) << "a pick closes the popup";
    EXPECT_EQ(box->Text(), u"Tahoma");

    box->SetFocus();
    Pump();
    Headless().TypeKey(VK_F4);
    Pump();
    ASSERT_NE(Popup(box), nullptr);
    EXPECT_EQ(Popup(box)->ListView()->FocusedItem()->Index(), 2);
    // An arrow key in the open list moves its focus but picks nothing yet. That is why picked
    // holds 2 and 1 alone, with Enter as the second pick.
    Headless().TypeKey(VK_UP);
    Pump();
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(box->DropDownForm(), nullptr);
    EXPECT_EQ(box->Text(), u"Courier");
    EXPECT_EQ(picked, (std::vector<Integer>{2, 1}));

    // A handler that closes the popup itself frees the list under its key.
    Headless().TypeKey(VK_F4);
    Pump();
    TEventFunction<TNotifyEvent> close([&](TObject*) { box->CloseDropDown(); });
    // This replaces the recording handler. The text below still becomes Tahoma, so the pick is
    // complete before the handler closes the list.
    box->SetOnSelect(close.Event());
    Headless().TypeKey(VK_DOWN);
    Pump();
    Headless().TypeKey(VK_RETURN);
    Pump();
    EXPECT_EQ(box->DropDownForm(), nullptr);
    EXPECT_EQ(box->Text(), u"Tahoma");
}

TEST_F(V3ComboBoxTest, TheListShowsDisplayNamesInTheirGroups)
{
    TNUXComboBox* box = MakeFonts(cbmList);
    box->SetAutoComplete(false);
    // The name comes in as the item's text and is changed in place, so item 1 is shown as "1
    // Courier".
    TEventFunction<TNUXGetDisplayItemNameEvent> name(
        [](TObject*, Integer AIndex, UnicodeString& AName) { AName = IntToStr(AIndex) + u" " + AName; });
    TEventFunction<TNUXGetDisplayItemNameEvent> group(
        [](TObject*, Integer AIndex, UnicodeString& AName) { AName = AIndex == 1 ? u"Fixed" : u"Proportional"; });
    box->OnGetDisplayItemName = name.Event();
    box->OnGetDisplayItemGroupName = group.Event();
    box->SetItemIndex(1);
    ASSERT_TRUE(box->DropDown());
    Pump();
    TNUXListView* list = Popup(box)->ListView();
    EXPECT_FALSE(list->OptionsBehavior()->IncrementalSearch()) << "follows AutoComplete";
    ASSERT_EQ(list->GroupInfos()->Count(), 2);
    // Groups stand in the order in which their first item appears: item 0 opens Proportional,
    // which also takes item 2, and item 1 opens Fixed.
    EXPECT_EQ(list->GroupInfos()->GetGroup(0)->Caption(), u"Proportional");
    EXPECT_EQ(list->GroupInfos()->GetGroup(0)->Items().Count(), 2);
    EXPECT_EQ(list->FocusedItem()->Text(0), u"1 Courier");
    EXPECT_EQ(box->DropDownForm()->Height(), 3 * 20 + 2 * ListViewGroupHeaderHeight + 4) << "headers count";
    // Grouping can put rows in another order than the items of the box. The row's tag holds the
    // item's index there, so tag 2 finds Tahoma wherever it is shown.
    Headless().Click(RowAt(box, list->Items()->IndexOfTag(2)));
    Pump();
    EXPECT_EQ(box->Text(), u"Tahoma") << "the item, not its display name";
}

TEST_F(V3ComboBoxTest, ACheckComboTogglesItemsWhileItsListIsOpen)
{
    auto* box = Make<TNUXCheckComboBox>();
    for (const char16_t* name : {u"A", u"B", u"C"})
        box->Items()->Add(name);
    // Set before the counter is attached, so that the two clicks below are the only changes
    // counted.
    box->SetText(u"B");
    TEventCounter changes;
    box->SetOnChange(changes.Event());
    Headless().Click(At(box, 20, 10));
    Pump();
    ASSERT_NE(Popup(box), nullptr);
    TNUXListView* list = Popup(box)->ListView();
    EXPECT_TRUE(list->OptionsView()->CheckBoxes());
    EXPECT_TRUE(list->Items()->GetItem(1)->Checked());
    Headless().Click(RowAt(box, 0));
    Pump();
    EXPECT_EQ(box->Text(), u"A;B;") << "a click on the row checks it";
    // A click on the check box is also a click on its row. If both reacted, B would be toggled
    // twice and stay checked.
    const TRect check = list->Items()->GetItem(1)->GetCheckBoxRect();
    Headless().Click(At(list, (check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2));
    Pump();
    EXPECT_EQ(box->Text(), u"A;") << "a click on its box toggles it once";
    EXPECT_EQ(changes.Count, 2);
    EXPECT_NE(box->DropDownForm(), nullptr) << "stays open";
}

TEST_F(V3ComboBoxTest, AnImageComboListsItsImagesInRowsHighEnough)
{
    auto* box = Make<TNUXImageComboBox>();
    auto* images = New<TNUXImageList>(Host);
    images->SetWidth(24);
    images->SetHeight(24);
    box->SetImages(images);
    for (Integer i = 0; i < 2; ++i) {
        TNUXImageComboBoxItem* item = box->Items()->Add();
        item->SetText(u"Language " + IntToStr(i));
        // The image indexes run against the item indexes, 1 for item 0 and 0 for item 1, so a
        // mix-up of the two would be noticed.
        item->SetImageIndex(1 - i);
    }
    ASSERT_TRUE(box->DropDown());
    Pump();
    TNUXListView* list = Popup(box)->ListView();
    EXPECT_EQ(list->OptionsContent()->Images(), images);
    // A row is the image height plus 4, so 24 becomes 28 in place of the usual 20, and two rows
    // with the frame make 60.
    EXPECT_EQ(list->OptionsContent()->ItemHeight(), 28);
    EXPECT_EQ(list->Items()->GetItem(0)->ImageIndex(), 1);
    EXPECT_EQ(box->DropDownForm()->Height(), 2 * 28 + 4);
    Headless().Click(RowAt(box, 1));
    Pump();
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->DropDownForm(), nullptr);
}

TEST_F(V3ComboBoxTest, ALanguageSectionRenamesTheItemsAndKeepsTheSelection)
{
    // The unit has to be started before the language folder and the current localization are used.
    StartUnits({&NUXMUIUnit});
    TTestFolder folder{"v3-combo-lang"};
    LangFilesFolder = folder.Dir();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is loaded. The key i[1] is left out on purpose for the check on Italic.
    std::ofstream(folder.Native("Test.lng")) << "[File]\r\nName=Test\r\n[frmFont]\r\ni[0]=Gerade\r\ni[2]=Fett\r\n";
    CurrentLocalization()->LoadFromFile(u"Test.lng");
    auto* box = Make<TNUXComboBox>();
    box->SetMode(cbmList);
    for (const char16_t* name : {u"Regular", u"Italic", u"Bold"})
        box->Items()->Add(name);
    box->SetItemIndex(2);
    box->Localize(u"frmFont");
    EXPECT_EQ(box->Items()->Strings(0), u"Gerade");
    EXPECT_EQ(box->Items()->Strings(1), u"Italic") << "a missing key keeps the text";
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->Text(), u"Fett");
    // The localization is shared by the whole program, so its texts are dropped here to keep them
    // out of later tests.
    CurrentLocalization()->Clear();
}

TEST_F(V3ComboBoxTest, AnImageComboShowsTheImageCentredBeforeTheText)
{
    auto* box = Make<TNUXImageComboBox>();
    auto* images = New<TNUXImageList>(Host);
    images->SetWidth(16);
    images->SetHeight(12);
    // Measured before the box has images, as the base for the positions below: the image takes
    // over the left edge of the text, and the text moves to 2 pixels after the image.
    const TRect before = box->TextRect();
    box->SetImages(images);
    const TRect image = box->ImageRect();
    EXPECT_EQ(image.Left, before.Left);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Top, before.Top + (before.Height() - 12) / 2);
    EXPECT_EQ(box->TextRect().Left, image.Right + 2);
    TNUXImageComboBoxItem* item = box->Items()->Add();
    item->SetText(u"English");
    item->SetKey(9);
    box->SetItemIndex(0);
    EXPECT_EQ(box->Text(), u"English");
    EXPECT_EQ(box->Items()->FindByKey(9), item);
    item->SetText(u"English (UK)");
    EXPECT_EQ(box->Text(), u"English (UK)") << "item changes reach the text";
    // The image list is freed while the box still refers to it. The box has to drop its pointer,
    // or it would go on to use freed memory.
    Free(images);
    EXPECT_EQ(box->Images(), nullptr) << "a freed list is let go";
}

} // namespace
} // namespace v3
