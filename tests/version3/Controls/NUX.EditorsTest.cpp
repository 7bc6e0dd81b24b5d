/*
 * Drives the edit control through simulated keys, mouse and clock on a headless desktop, then
 * reads back its text, layout and events. The fixture builds a host form, places an edit on it and
 * pumps messages, because focus, typing and the freeing of the inner edit are completed through
 * the message queue. The outer control holds the settings and buttons, while a separate inner edit
 * holds the focus and the characters, so many checks compare the two. Searches depend on a clock
 * the tests advance by hand, so the order of typing, setting changes and time steps decides what
 * fires.
 */
#include "version3/Controls/NUX.Editors.h"

#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

// Frees its inner edit on request, as an owner of an in-place editor does.
class TClosableEdit : public TNUXEdit {
public:
    using TNUXEdit::TNUXEdit;
    using TNUXEdit::DestroyInnerEdit;
};

// Gives each test a fresh 400 x 300 host form; edits made on it are both owned and parented by the
// control passed in.
class V3EditorsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
    }

    template <class T = TNUXEdit>
    T* Make(TWinControl* AParent, Integer ALeft = 10, Integer ATop = 10)
    {
        // The parent is also the owner, so a test that does not free the edit leaves that to the
        // parent.
        T* edit = New<T>(AParent);
        edit->SetParent(AParent);
        // The height of 21 is only a proposal: with automatic height on, the edit replaces it with
        // one taken from its font.
        edit->SetBounds(ALeft, ATop, 121, 21);
        Pump();
        return edit;
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        // The simulated mouse works in screen coordinates, while the tests think in coordinates of
        // the edit.
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    static void Focus(TWinControl* AControl)
    {
        AControl->SetFocus();
        Application->ProcessMessages();
    }
    // What a keyboard types: a digit, a sign or any other character.
    static void Type(const UnicodeString& AText)
    {
        // Digits go as plain keys because their virtual key codes equal their character codes. Any
        // other character goes as the A key with the wanted text attached, so Cyrillic or control
        // characters need no keyboard layout.
        for (char16_t c : AText) {
            if (c >= u'0' && c <= u'9')
                Headless().TypeKey(UINT(c));
            else
                Headless().TypeKey(UINT('A'), UnicodeString(1, c));
            // Pumping after every character makes each one arrive, and raise its change event,
            // before the next is typed.
            Application->ProcessMessages();
        }
    }
};

TEST_F(V3EditorsTest, DefaultsAndAutomaticHeight)
{
    TNUXEdit* edit = Make(Host);
    EXPECT_EQ(edit->Width(), 121);
    EXPECT_TRUE(edit->TabStop());
    EXPECT_EQ(edit->SearchMode()->Delay(), 500);
    EXPECT_FALSE(edit->SearchMode()->Active());
    ASSERT_NE(edit->InnerTextEdit(), nullptr) << "made with the window";
    EXPECT_EQ(edit->InnerTextEdit()->Parent(), edit);
    const Integer qq = FontTextHeight(edit->Font());
    // The edit adds 8 pixels to the text height with borders and 4 without, so removing the
    // borders shrinks it by 4 at once.
    EXPECT_EQ(edit->Height(), qq + 8);
    edit->SetBorders(false);
    EXPECT_EQ(edit->Height(), qq + 4);
    // Automatic height has to be off first, or the 40 pixels set next would give way to the font's
    // height.
    edit->SetAutoHeight(false);
    edit->SetBounds(10, 10, 121, 40);
    EXPECT_EQ(edit->Height(), 40);
    // The inner edit keeps its text height, centred in the text rectangle.
    const TRect text = edit->TextRect();
    TWinControl* inner = edit->InnerEdit();
    EXPECT_EQ(inner->Height(), qq);
    EXPECT_EQ(inner->Top(), text.Top + (text.Bottom - text.Top - qq) / 2);
}

TEST_F(V3EditorsTest, TypedTextReachesTextAndCodeTextReachesTheInnerEdit)
{
    TNUXEdit* edit = Make(Host);
    TEventCounter changes;
    edit->SetOnChange(changes.Event());
    Focus(edit);
    ASSERT_TRUE(edit->Focused());
    Type(u"Жук 7");
    EXPECT_EQ(edit->Text(), u"Жук 7") << "a plain edit takes any character";
    // One change per character: three letters, a space and a digit make 5. The text set from code
    // below adds the sixth.
    EXPECT_EQ(changes.Count, 5);
    // The event names the outer edit as sender, although the inner one received the keys.
    EXPECT_EQ(changes.Sender, edit);
    Headless().TypeKey(VK_RETURN);
    Application->ProcessMessages();
    EXPECT_EQ(edit->Text(), u"Жук 7") << "Enter types nothing";

    edit->SetText(u"new");
    EXPECT_EQ(edit->InnerTextEdit()->Text(), u"new");
    EXPECT_EQ(changes.Count, 6);
    edit->SetText(u"new");
    EXPECT_EQ(changes.Count, 6) << "the same text is no change";

    INUXInplaceControl* inplace = edit;
    inplace->InplaceSetValue(u"cell");
    EXPECT_EQ(inplace->InplaceGetValue(), u"cell");
}

TEST_F(V3EditorsTest, TabMovesFromEditToEdit)
{
    // Both edits are created in the order Tab should visit them; no tab order is set.
    TNUXEdit* first = Make(Host, 10, 10);
    TNUXEdit* second = Make(Host, 10, 50);
    Focus(first);
    // Focusing the outer edit passes the focus on to its inner one, which is where the Tab key
    // arrives.
    ASSERT_TRUE(first->InnerEdit()->Focused());
    Headless().TypeKey(VK_TAB);
    Application->ProcessMessages();
    EXPECT_TRUE(second->Focused());
    EXPECT_FALSE(first->Focused());
}

TEST_F(V3EditorsTest, SettingsGoToTheInnerEdit)
{
    TNUXEdit* edit = Make(Host);
    edit->SetPasswordChar(true);
    edit->SetTextHint(u"Search");
    edit->SetReadOnly(true);
    TNUXInnerEdit* inner = edit->InnerTextEdit();
    EXPECT_EQ(inner->PasswordChar(), u'x');
    EXPECT_EQ(inner->TextHint(), u"Search");
    EXPECT_TRUE(inner->ReadOnly());
    // Read-only is lifted again because the length check needs typing to work. With a limit of 3,
    // the fourth character of abcd is dropped.
    edit->SetReadOnly(false);
    edit->SetMaxLength(3);
    Focus(edit);
    Type(u"abcd");
    EXPECT_EQ(edit->Text(), u"abc");
}

// The filter judges a character by the text and selection at that moment, so each case states
// both. A minus is accepted at position 0 if no minus would remain beside it: in "-5" with both
// characters selected, the old minus goes away and the new one is taken.
TEST_F(V3EditorsTest, NumbersOnlyFilter)
{
    struct Case {
        const char16_t* Before;
        Integer SelStart, SelLength;
        const char16_t* Typed;
        const char16_t* After;
    } cases[] = {
        {u"5", 0, 0, u"-", u"-5"},    // a minus at the start
        {u"-5", 0, 0, u"-", u"-5"},   // a second one is refused
        {u"-5", 0, 2, u"-", u"-"},    // over a selection it replaces it
        {u"5", 1, 0, u"-", u"5"},     // not behind the start
        {u"", 0, 0, u"-", u"-"},      //
        {u"5", 1, 0, u",", u"5"},     //
        {u"5", 1, 0, u".", u"5."},    //
        {u"5", 1, 0, u"a", u"5"},     //
        {u"5", 1, 0, u"Ж", u"5"},     // above 255
        {u"5", 1, 0, u"\u00b2", u"5"}, // a superscript two is no digit
        {u"12", 2, 0, u"30", u"1230"}, //
        {u"15", 2, 0, u"\u000150", u"50"}, // Ctrl+A selects all: typing replaces it
    };
    TNUXEdit* edit = Make(Host);
    edit->SetNumbersOnly(true);
    Focus(edit);
    for (const Case& c : cases) {
        edit->SetText(c.Before);
        // Set after the text, since the selection refers to positions in the new text.
        edit->SetSelection(c.SelStart, c.SelLength);
        Type(c.Typed);
        EXPECT_EQ(edit->Text(), c.After) << "typing " << StringToUtf8(c.Typed) << " into " << StringToUtf8(c.Before);
    }
    edit->SetText(u"58");
    edit->SetSelection(2, 0);
    // Backspace also arrives as a character, so a filter that let through nothing but digits and
    // signs would block it.
    Headless().TypeKey(VK_BACK);
    Application->ProcessMessages();
    EXPECT_EQ(edit->Text(), u"5") << "Backspace passes";
}

TEST_F(V3EditorsTest, ButtonsLayOutFromTheRightAndClick)
{
    TNUXEdit* edit = Make(Host);
    TNUXEditButton* first = edit->Buttons()->Add(u"...");
    TNUXEditButton* hidden = edit->Buttons()->Add(u"H");
    TNUXEditButton* last = edit->Buttons()->Add(u"X");
    hidden->SetVisible(false);
    // The last button ends at 120 and is 25 wide, so it starts at 95. The first has its default
    // width of 18 and starts at 77, directly beside it, because the hidden one takes no room.
    last->SetWidth(25);
    // Inside the 1-pixel border: 1..120.
    EXPECT_EQ(last->SubControl()->Bounds(), Rect(95, 1, 120, edit->Height() - 1));
    EXPECT_EQ(hidden->SubControl()->Bounds().Width(), 0);
    EXPECT_EQ(first->SubControl()->Bounds(), Rect(77, 1, 95, edit->Height() - 1)) << "the first is the leftmost";
    EXPECT_EQ(edit->TextRect().Right, 76 - 2);
    EXPECT_LE(edit->InnerEdit()->Left() + edit->InnerEdit()->Width(), 77);

    EXPECT_EQ(first->SubControl()->Caption(), u"...");
    first->SetImageIndex(0);
    EXPECT_EQ(first->SubControl()->Caption(), u"") << "an image hides the caption";
    first->SetImageIndex(-1);
    EXPECT_EQ(first->SubControl()->Caption(), u"...");

    TEventCounter clicks;
    last->SetOnClick(clicks.Event());
    // x = 105 falls within the last button's 95 to 120, so the pointer is over it without a real
    // window of its own being addressed.
    Headless().MoveMouse(At(edit, 105, 8));
    Application->ProcessMessages();
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    Headless().PressButton();
    Headless().ReleaseButton();
    Application->ProcessMessages();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_EQ(clicks.Sender, last);
    last->SetEnabled(false);
    // Same point as before, so the disabled state alone accounts for the missing click and hand
    // cursor.
    Headless().Click(At(edit, 105, 8));
    Application->ProcessMessages();
    EXPECT_EQ(clicks.Count, 1) << "a disabled button does not click";
    EXPECT_NE(Headless().Cursor(), IDC_HAND);
}

// Delays are kept within 0 to 5000: 7000 becomes 5000 and -20 becomes 0, while both limits
// themselves are accepted.
TEST_F(V3EditorsTest, SearchDelayIsClamped)
{
    struct Case {
        Integer Given, Kept;
    } cases[] = {{7000, 5000}, {5000, 5000}, {4999, 4999}, {0, 0}, {-20, 0}};
    TNUXEdit* edit = Make(Host);
    for (const Case& c : cases) {
        edit->SearchMode()->SetDelay(c.Given);
        EXPECT_EQ(edit->SearchMode()->Delay(), c.Kept) << c.Given;
    }
}

TEST_F(V3EditorsTest, SearchFiresOnceTheTextRests)
{
    TNUXEdit* edit = Make(Host);
    TEventCounter searches;
    edit->SetOnSearch(searches.Event());
    Focus(edit);
    Type(u"a");
    EXPECT_EQ(searches.Count, 0) << "search mode is off";

    edit->SearchMode()->SetActive(true);
    edit->SearchMode()->SetDelay(0);
    Type(u"bc");
    EXPECT_EQ(searches.Count, 2) << "no delay: at once on every change";

    edit->SearchMode()->SetDelay(500);
    // The d starts a 500 ms wait and the e restarts it after 300. Another 300 is too short, though
    // 600 have passed since the d; the last 200 complete the wait for the e.
    Type(u"d");
    Advance(300);
    Type(u"e");
    Advance(300);
    EXPECT_EQ(searches.Count, 2) << "each change starts the delay again";
    Advance(200);
    EXPECT_EQ(searches.Count, 3);
    EXPECT_EQ(searches.Sender, edit);
    Advance(2000);
    EXPECT_EQ(searches.Count, 3) << "one shot";

    Type(u"f");
    // The pending search is dropped rather than rescheduled: even 2000 ms later, well past the new
    // 400, nothing has fired.
    edit->SearchMode()->SetDelay(400);
    Advance(2000);
    EXPECT_EQ(searches.Count, 3) << "changing the delay cancels a pending search";
}

TEST_F(V3EditorsTest, EscClearsASearchBeforeItClosesTheDialog)
{
    StartUnits({&NUXMUIUnit, &NUXFormsUnit});
    TNUXForm* dialog = New<TNUXForm>(nullptr, 0);
    // Keeps the bounds set next instead of letting the form choose its own place.
    dialog->SetPosition(poDesigned);
    dialog->SetBounds(150, 150, 300, 120);
    TNUXEdit* edit = Make(dialog);
    edit->SearchMode()->SetActive(true);
    edit->SearchMode()->SetDelay(0);
    // Set before the handler is attached: with no delay this text searches at once and would
    // otherwise spoil the count of 1 expected later.
    edit->SetText(u"term");
    TEventCounter searches;
    edit->SetOnSearch(searches.Event());

    TDialogScript script;
    // ShowModal does not return until the dialog ends, so the steps have to run from the idle
    // event inside its loop.
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    script.Steps = {[&] {
                        edit->SetFocus();
                        Application->ProcessMessages();
                        Headless().TypeKey(VK_ESCAPE);
                    },
                    [&] {
                        EXPECT_TRUE(dialog->Visible());
                        EXPECT_EQ(edit->Text(), u"");
                        EXPECT_EQ(searches.Count, 1) << "clearing searches again";
                        Headless().TypeKey(VK_ESCAPE);
                    }};
    EXPECT_EQ(dialog->ShowModal(), mrCancel) << "an empty search lets the dialog have Esc";
    // Had the first Esc closed the dialog, the second step would never have run and the counter
    // would have stopped at 1.
    EXPECT_EQ(script.Next, 2u) << "the first Esc left the dialog open";
    EXPECT_FALSE(script.RanOut);
    // The script is a local variable, so the application must let go of it before the test
    // returns.
    Application->SetOnIdle({});
    Free(dialog);
}

TEST_F(V3EditorsTest, TheInnerEditIsFreedFromTheQueue)
{
    auto* edit = Make<TClosableEdit>(Host);
    ASSERT_NE(edit->InnerEdit(), nullptr);
    // The request only queues the freeing. An event handler of the inner edit could therefore make
    // it without destroying the object whose code is still running.
    edit->DestroyInnerEdit();
    EXPECT_NE(edit->InnerEdit(), nullptr) << "not on the caller's stack";
    Pump();
    EXPECT_EQ(edit->InnerEdit(), nullptr);
    Free(edit);
}

} // namespace
} // namespace v3
