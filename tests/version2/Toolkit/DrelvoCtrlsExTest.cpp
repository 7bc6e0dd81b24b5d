/*
 * Drives the drop-down and the combo box with simulated clicks and keys, and checks text, index
 * and the popup's life. SetUp already makes the host, so the fixture's helpers can be used at
 * once. In a combo box a click at x = 20 opens the inner edit, while one 5 pixels into ButtonRect
 * opens the list. A closed popup is freed only when messages are pumped, so tests pump before they
 * look at it again.
 */
#include <gtest/gtest.h>

#include "platform/rtl/NumberText.h"
#include "platform/win/Input.h"
#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"

namespace v2 {
namespace {

// A drop-down with an empty popup form, to follow the popup's life.
class TTestDropDown : public TDrelvoCustomDropDown {
public:
    explicit TTestDropDown(TComponent* AOwner) : TDrelvoCustomDropDown(AOwner) {}

protected:
    // Builds a new form at each call, with this control as an argument; when it is freed is left
    // to the base class, which is what the popup test watches.
    TDrelvoCustomPopupForm* GetPopupClass() override
    {
        auto* form = New<TDrelvoCustomPopupForm>(Handle(), this);
        form->SetBounds(0, 0, 100, 60);
        return form;
    }
};

class V2DrelvoComboTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        MakeHost();
    }
    // Asks for 150 x 40 pixels. A combo box sets its own height from its font, so tests read
    // Height back instead of counting on 40.
    template <class C>
    C* Make()
    {
        auto* control = New<C>(Host);
        control->SetParent(Host);
        control->SetBounds(10, 10, 150, 40);
        Pump();
        return control;
    }
    TDrelvoComboBox* Combo(std::initializer_list<const char16_t*> AItems)
    {
        auto* combo = Make<TDrelvoComboBox>();
        for (const char16_t* item : AItems)
            combo->Items()->Add(item);
        return combo;
    }
    // AText is the character that the key produces, and stays empty for keys such as VK_DOWN.
    // After the pump the clock moves on by 100, so that timed work can run before the next check.
    static void Type(UINT AKey, const UnicodeString& AText = {})
    {
        Headless().TypeKey(AKey, AText);
        Pump();
        Advance(100);
    }
    // Clicks at half the height, so that only X decides which part of the control is hit.
    static void ClickIn(TControl* AControl, Integer X)
    {
        ClickAt(AControl->ClientToScreen(TPoint{X, AControl->Height() / 2}));
        Pump();
    }
};

TEST_F(V2DrelvoComboTest, TheFieldIsAsHighAsItsTextAndTheButtonTakes17Pixels)
{
    auto* combo = Combo({});
    // The canvas gets the combo's font first; otherwise the text height could be that of another
    // font.
    combo->Canvas()->Font()->Assign(combo->Font());
    const Integer text = combo->Canvas()->TextHeight(u"Qq");
    // The 8 pixels are the 4 above and the 4 below the text that ContentRect leaves.
    EXPECT_EQ(combo->Height(), text + 8);
    // The button runs from 150 - 2 - 17 = 131 to 148, so it is 17 pixels wide and 2 away from the
    // edge. The content ends at 129.
    EXPECT_EQ(combo->ButtonRect(), (TRect{150 - 2 - 17, 2, 148, combo->Height() - 2}));
    EXPECT_EQ(combo->ContentRect(), (TRect{4, 4, 150 - 4 - 17, combo->Height() - 4}));
    // The list size is kept within 1 to 25: 30 becomes 25, 0 becomes 1, and 12 stays.
    for (const auto& [size, read] : {std::pair{30, 25}, std::pair{0, 1}, std::pair{12, 12}}) {
        combo->SetDropDownListSize(size);
        EXPECT_EQ(combo->DropDownListSize(), read);
    }
}

TEST_F(V2DrelvoComboTest, TextAndIndexFollowEachOther)
{
    auto* combo = Combo({u"Stretch", u"Tile", u"Center"});
    combo->SetText(u"Tile");
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetText(u"Free text");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), u"Free text");
    // An index past the end selects the last item: 7 becomes 2 in a list of three.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), u"Center");

    // In the list-only style, text that matches no item is not kept, unlike in the editable style
    // above.
    combo->SetStyle(mscbsDropDownList);
    combo->SetText(u"Free text");
    EXPECT_EQ(combo->Text(), u"");
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(V2DrelvoComboTest, TypingTheBeginningOfAnItemCompletesItButBackspaceDoesNot)
{
    auto* combo = Combo({u"Stretch", u"Tile", u"Center"});
    ClickIn(combo, 20);
    ASSERT_TRUE(combo->InnerEdit());
    ASSERT_TRUE(combo->InnerEdit()->Focused());
    Type('C', u"c");
    Type('E', u"e");
    // Matching ignores case and the item's own spelling replaces what was typed. The added part
    // stays selected, so the next key typed overwrites it.
    EXPECT_EQ(combo->InnerEdit()->Text(), u"Center");
    EXPECT_EQ(combo->InnerEdit()->SelText(), u"nter");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), u"Center");

    Type(VK_BACK, u"\b"); // takes the completed part away, and completes nothing
    EXPECT_EQ(combo->InnerEdit()->Text(), u"Ce");
    EXPECT_EQ(combo->Text(), u"Ce");
    EXPECT_EQ(combo->ItemIndex(), -1);

    // With nothing selected, Down starts at the first item.
    Type(VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    Type(VK_DOWN);
    ASSERT_TRUE(combo->InnerEdit()) << "Up and Down keep the edit open";
    EXPECT_EQ(combo->InnerEdit()->Text(), u"Tile");
    EXPECT_EQ(combo->InnerEdit()->SelText(), u"Tile");
    Type(VK_UP);
    // The first Up goes from 1 to 0 and the second stays there: the selection does not wrap round
    // or fall back to -1.
    Type(VK_UP);
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(V2DrelvoComboTest, ClearingReportsEveryObjectFromTheLast)
{
    auto* combo = Combo({});
    TObject first, second;
    combo->AddItem(u"a", &first);
    combo->AddItem(u"b", nullptr);
    combo->AddItem(u"c", &second);
    std::vector<TObject*> reported;
    TEventFunction<TDrelvoDeleteItemObjectEvent> deleted([&](TObject*, TObject* AObject) { reported.push_back(AObject); });
    combo->OnDeleteItemObject = deleted.Event();
    combo->Items()->Clear();
    // The event goes from the last item to the first and skips "b", which has no object.
    EXPECT_EQ(reported, (std::vector<TObject*>{&second, &first}));
    EXPECT_EQ(combo->Items()->Count(), 0);
}

TEST_F(V2DrelvoComboTest, ThePopupIsFreedOnlyAfterItClosedItself)
{
    auto* dropDown = Make<TTestDropDown>();
    ClickIn(dropDown, 20);
    ASSERT_TRUE(dropDown->PopupForm());
    EXPECT_EQ(dropDown->ButtonState(), mbsPressed);
    // With a popup already open, a further call returns false and opens nothing.
    EXPECT_FALSE(dropDown->DropDown()) << "one popup at a time";

    // The form has to survive the call, since its own method is still running. The pump below is
    // what lets it be freed.
    dropDown->PopupForm()->ClosePopup();
    EXPECT_TRUE(dropDown->PopupForm()) << "still there inside its own close";
    Pump();
    EXPECT_EQ(dropDown->PopupForm(), nullptr);
    EXPECT_EQ(dropDown->ButtonState(), mbsNormal);

    dropDown->SetEnabled(false);
    ClickIn(dropDown, 20);
    EXPECT_EQ(dropDown->PopupForm(), nullptr);
    EXPECT_EQ(dropDown->ButtonState(), mbsDisabled);
}

TEST_F(V2DrelvoComboTest, TheListPopupIsAsHighAsItsRowsAndAClickSelects)
{
    // Rows is the expected number of visible rows: the item count, but at most Size and at least
    // 1.
    struct Case {
        Integer Items;
        Integer Size;
        Integer Rows;
    };
    // The second case shows that an empty list still gets one row, and the third and fourth that
    // Size limits a longer list.
    const Case cases[] = {{3, 8, 3}, {0, 8, 1}, {30, 25, 25}, {5, 2, 2}};
    for (const Case& c : cases) {
        auto* combo = Combo({});
        for (Integer i = 0; i < c.Items; ++i)
            combo->Items()->Add(u"item " + IntToStr(i));
        combo->SetDropDownListSize(c.Size);
        ClickIn(combo, combo->ButtonRect().Left + 5);
        auto* popup = dynamic_cast<TDrelvoComboDropDownForm*>(combo->PopupForm());
        ASSERT_TRUE(popup) << c.Items;
        // The popup is as high as its visible rows plus 4 pixels. The list itself holds all the
        // items, even when only some show.
        EXPECT_EQ(popup->Height(), c.Rows * popup->List()->ItemHeight() + 4) << c.Items;
        EXPECT_EQ(popup->List()->ItemCount(), c.Items);
        popup->ClosePopup();
        Pump();
        EXPECT_EQ(combo->PopupForm(), nullptr);
        // Make puts each combo in the same place, so the old one must go before the next round
        // clicks there.
        Free(combo);
    }

    auto* combo = Combo({u"Stretch", u"Tile", u"Center"});
    combo->SetItemIndex(0);
    TEventCounter selected;
    // Attached after SetItemIndex, so the counter sees only the selection made by the click.
    combo->OnSelect = selected.Event();
    ClickIn(combo, combo->ButtonRect().Left + 5);
    auto* popup = dynamic_cast<TDrelvoComboDropDownForm*>(combo->PopupForm());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->List()->ItemIndex(), 0);
    // Two full rows plus 5 pixels lies inside the third row, which is item 2.
    ClickAt(popup->List()->ClientToScreen(TPoint{20, popup->List()->ItemHeight() * 2 + 5}));
    Pump();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), u"Center");
    EXPECT_EQ(selected.Count, 1);
    EXPECT_EQ(combo->PopupForm(), nullptr);

    ClickIn(combo, 20); // in the text: editing, no list
    EXPECT_EQ(combo->PopupForm(), nullptr);
    EXPECT_TRUE(combo->InnerEdit());
    combo->SetEnabled(false);
    ClickIn(combo, combo->ButtonRect().Left + 5);
    EXPECT_EQ(combo->PopupForm(), nullptr);
}

} // namespace
} // namespace v2
