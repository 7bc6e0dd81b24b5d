/*
 * Drives the push button, check box, radio box and in-place check box through simulated mouse and
 * keyboard input on a host form, and checks their states, events and layout. Input is queued first
 * and takes effect when Pump or Keys runs the messages, so each check has to come after one of
 * them. The fixture makes the host and puts controls on it, and mouse positions go through Screen
 * because the simulated mouse takes screen points. Menus are replaced by one that records where it
 * was opened. Focus is shared by the controls on the host, which is what most of the
 * default-button tests turn on.
 */
#include <gtest/gtest.h>

#include "platform/vcl/StdCtrls.h"

#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// Records Popup instead of running a menu loop.
class TRecordingMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // Keeps a count and the latest position, so a test can tell that the menu opened again as well
    // as where. At begins at (-1, -1), which differs from the position the test expects.
    void Popup(Integer X, Integer Y) override
    {
        ++Count;
        At = {X, Y};
    }
    int Count = 0;
    TPoint At{-1, -1};
};

class NUXButtonsTest : public TNUXUITest {
protected:
    // The base class sets up first, then the button and popup menu units start, and the host comes
    // last, so controls can be created on it as soon as the test body begins.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIPopupMenuUnit, &NUXUIButtonsUnit});
        MakeHost(400, 300);
    }

    // Host is both owner and parent, so it frees the control. An auto-sized check box need not
    // keep the size in R: with an empty caption it becomes as wide as its tick. Tests that depend
    // on such a size ask the control for it.
    template <class T>
    T* Make(const TRect& R, const UnicodeString& ACaption = u"Button")
    {
        T* control = New<T>(Host);
        control->SetParent(Host);
        control->SetCaption(ACaption);
        control->SetBoundsRect(R);
        Pump();
        return control;
    }
    // Handles the waiting messages after the focus change, so the states read next already reflect
    // it.
    static void Focus(TWinControl* AControl)
    {
        AControl->SetFocus();
        Keys();
    }
    // Keys reach controls as dialog keys and characters only through the
    // application's message handling.
    static void Keys() { Application->ProcessMessages(); }
    // X and Y count from the control's own corner. In a button placed at (10, 10) on the host, the
    // point (60, 12) is (70, 22) in the host's client area.
    static POINT Screen(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
};

TEST_F(NUXButtonsTest, PublishedDefaultsAndSize)
{
    // No parent is set, so these values have to hold before the control is placed on a form.
    TNUXButton* button = New<TNUXButton>(Host);
    EXPECT_EQ(button->Width(), 120);
    EXPECT_EQ(button->Height(), 25);
    EXPECT_TRUE(button->TabStop());
    EXPECT_TRUE(button->DoubleBuffered());
    EXPECT_TRUE(button->FocusOnClick());
    EXPECT_EQ(button->Alignment(), taCenter);
    EXPECT_EQ(button->ImageIndex(), -1);
    EXPECT_EQ(button->SubControl()->State(), msbsNormal);
    EXPECT_EQ(button->DropDownSubControl()->Part(), msbpDropRight);
    EXPECT_EQ(button->Style()->Texture()->ID(), u"Buttons.Textures.Button");
    TNUXCheckBox* box = New<TNUXCheckBox>(Host);
    EXPECT_TRUE(box->AutoSize());
    EXPECT_EQ(box->Alignment(), taLeftJustify);
    EXPECT_EQ(box->Style()->Texture()->ID(), u"Buttons.Textures.CheckBox");
    TNUXRadioBox* radio = New<TNUXRadioBox>(Host);
    EXPECT_EQ(radio->Style()->Texture()->ID(), u"Buttons.Textures.RadioBox");
}

TEST_F(NUXButtonsTest, MouseClicksOnlyWhenReleasedInside)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    TEventCounter clicks;
    button->SetOnClick(clicks.Event());
    Headless().Click(Screen(button, 60, 12));
    Pump();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_EQ(clicks.Sender, button);

    Headless().MoveMouse(Screen(button, 60, 12));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(button->SubControl()->State(), msbsPressed);
    // The button is 120 by 25, so (300, 200) lies well outside it, yet the matching host point
    // (310, 210) is still on the 400 by 300 host. Releasing there ends the press without a second
    // click.
    Headless().MoveMouse(Screen(button, 300, 200));
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_FALSE(button->SubControl()->IsPressed());
}

TEST_F(NUXButtonsTest, SpaceClicksOnceAndEscapeReleasesWithoutClick)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    TEventCounter clicks;
    button->SetOnClick(clicks.Event());
    Focus(button);
    // Focus alone gives the active look, before any key is pressed.
    EXPECT_EQ(button->SubControl()->State(), msbsActive);
    Headless().TypeKey(VK_SPACE);
    Keys();
    EXPECT_EQ(clicks.Count, 1);

    // The key is held down here, not typed, so that the pressed state can be seen. Escape arrives
    // while Space is still down and cancels the press; the later release of Space must not click.
    Headless().PressKey(VK_SPACE);
    Keys();
    EXPECT_EQ(button->SubControl()->State(), msbsPressed);
    Headless().TypeKey(VK_ESCAPE);
    Headless().ReleaseKey(VK_SPACE);
    Keys();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_FALSE(button->SubControl()->IsPressed());
}

TEST_F(NUXButtonsTest, ARaisingClickStillReleasesTheButton)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    struct TThrower {
        void Hit(TObject*) { throw Exception(u"boom"); }
    } thrower;
    button->SetOnClick(TNotifyEvent(&thrower, &TThrower::Hit));
    // The press is set directly and KeyUp called directly, so the exception travels straight to
    // EXPECT_THROW and not through the application's message handling.
    button->SubControl()->SetIsPressed(true);
    Word key = VK_SPACE;
    EXPECT_THROW(button->SubControl()->KeyUp(key, {}), Exception);
    // The pressed state must be cleared even though the handler threw, or the button would stay
    // down.
    EXPECT_FALSE(button->SubControl()->IsPressed());
}

TEST_F(NUXButtonsTest, DisabledAndDownStates)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    TEventCounter clicks;
    button->SetOnClick(clicks.Event());
    button->SetDown(true);
    EXPECT_EQ(button->SubControl()->State(), msbsPressed);
    // Disabled wins over Down: the state changes from pressed to disabled although Down was never
    // reset.
    button->SetEnabled(false);
    EXPECT_EQ(button->SubControl()->State(), msbsDisabled);
    Headless().Click(Screen(button, 60, 12));
    Pump();
    EXPECT_EQ(clicks.Count, 0);
    // False means that the button did not take Enter.
    EXPECT_FALSE(button->SubControl()->DialogChar(VK_RETURN));
}

TEST_F(NUXButtonsTest, LeavingAHoveredButtonFadesOnce)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    TNUXButtonSubControl* sub = button->SubControl();
    Headless().MoveMouse(Screen(button, 60, 12));
    Pump();
    // The fade is expected only on the way out of the hover state, so that state must have been
    // reached first.
    ASSERT_EQ(sub->State(), msbsHover);
    Headless().MoveMouse(Screen(button, 300, 200));
    Pump();
    EXPECT_EQ(sub->State(), msbsNormal);
    TNUXAnimation* animation = nullptr;
    ASSERT_TRUE(GetAnimationManager()->Find(sub, animation));
    EXPECT_EQ(animation->Time(), 200u);
    // Ends the first fade, so that an animation found at the end of the test could only come from
    // the second leave.
    animation->Terminate();

    // Leaving while pressed: no fade.
    Headless().MoveMouse(Screen(button, 60, 12));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(Screen(button, 300, 200));
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_FALSE(GetAnimationManager()->Find(sub, animation));
}

TEST_F(NUXButtonsTest, EnterGoesToTheDefaultButtonUnlessAnotherButtonHasTheFocus)
{
    // A button of another class. Its focus does not take the default role away from ok, unlike the
    // focus of cancel below.
    TTestButton* other = new TTestButton(Host, {10, 100, 60, 120});
    TNUXButton* ok = Make<TNUXButton>({10, 10, 130, 35}, u"OK");
    TNUXButton* cancel = Make<TNUXButton>({140, 10, 260, 35}, u"Cancel");
    TEventCounter okClicks, cancelClicks;
    ok->SetOnClick(okClicks.Event());
    cancel->SetOnClick(cancelClicks.Event());
    ok->SetDefault(true);
    // The default button looks active although it does not have the focus.
    EXPECT_TRUE(ok->SubControl()->Default());
    EXPECT_EQ(ok->SubControl()->State(), msbsActive);

    Focus(other);
    Headless().TypeKey(VK_RETURN);
    Keys();
    EXPECT_EQ(okClicks.Count, 1);
    // Enter also moves the focus to the button it pressed, so the next steps have to set the focus
    // anew.
    EXPECT_TRUE(ok->Focused());

    // Another push button of the same owner takes Enter itself.
    Focus(cancel);
    // The Default of the sub-control is the role in force at the moment, not the property: it goes
    // off while cancel has the focus, though SetDefault(true) still stands, and returns when the
    // focus leaves cancel.
    EXPECT_FALSE(ok->SubControl()->Default());
    EXPECT_EQ(ok->SubControl()->State(), msbsNormal);
    Headless().TypeKey(VK_RETURN);
    Keys();
    EXPECT_EQ(okClicks.Count, 1);
    EXPECT_EQ(cancelClicks.Count, 1);

    // Switched off, it drops the default look at once.
    Focus(other);
    EXPECT_TRUE(ok->SubControl()->Default());
    ok->SetDefault(false);
    EXPECT_FALSE(ok->SubControl()->Default());

    // A focused button that goes gives the default look back.
    ok->SetDefault(true);
    Focus(cancel);
    EXPECT_FALSE(ok->SubControl()->Default());
    // The focused button is destroyed without a prior focus change, and ok must still get its role
    // back.
    Free(cancel);
    EXPECT_TRUE(ok->SubControl()->Default());
}

TEST_F(NUXButtonsTest, EnterInAnEditPressesTheDefaultButtonAndTheEditKeepsTheText)
{
    auto* edit = New<TCustomEdit>(Host);
    edit->SetParent(Host);
    edit->SetBounds(10, 100, 130, 122);
    TNUXButton* ok = Make<TNUXButton>({10, 10, 130, 35}, u"OK");
    TEventCounter okClicks;
    ok->SetOnClick(okClicks.Event());
    ok->SetDefault(true);
    Focus(edit);
    // The digit comes with its character so that the edit takes it as text. That makes the later
    // comparison able to show a stray character added by Enter.
    Headless().TypeKey('5', u"5");
    Headless().TypeKey(VK_RETURN);
    Keys();
    EXPECT_EQ(okClicks.Count, 1);
    EXPECT_EQ(edit->Text(), u"5") << "Enter is no character of the edit's";
    // Not once it is not the default.
    ok->SetDefault(false);
    // The edit is focused again so that Enter starts from the same place as before, with just the
    // default switched off.
    Focus(edit);
    Headless().TypeKey(VK_RETURN);
    Keys();
    EXPECT_EQ(okClicks.Count, 1);
}

TEST_F(NUXButtonsTest, ADefaultButtonMadeWhileAnotherWindowsButtonHasTheFocusTakesEnter)
{
    // A button of another owner (another window, left focused as it hid).
    TComponent* otherWindow = New<TComponent>(nullptr);
    auto* elsewhere = New<TNUXButton>(otherWindow);
    elsewhere->SetParent(Host);
    elsewhere->SetBounds(10, 100, 130, 125);
    Focus(elsewhere);
    TNUXButton* ok = Make<TNUXButton>({10, 10, 130, 35}, u"OK");
    ok->SetDefault(true);
    EXPECT_TRUE(ok->SubControl()->Default());
    // Frees the focused button along with its owner; the default role must survive that too.
    Free(otherWindow);
    EXPECT_TRUE(ok->SubControl()->Default());
}

TEST_F(NUXButtonsTest, AcceleratorFocusesAndClicks)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35}, u"&Apply");
    TEventCounter clicks;
    button->SetOnClick(clicks.Event());
    // Nothing was focused beforehand. The lower-case character matches the capital after the
    // ampersand, so the accelerator ignores case.
    Headless().TypeKey('A', u"a");
    Keys();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_TRUE(button->Focused());
}

TEST_F(NUXButtonsTest, ModalResultReachesTheForm)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    button->SetModalResult(mrOk);
    // Click is called directly, without input, and passes the button's modal result on to the host
    // form. No modal loop is needed to see it.
    button->Click();
    EXPECT_EQ(Host->ModalResult(), mrOk);
}

TEST_F(NUXButtonsTest, SplitButtonPartsAndMenu)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    auto* menu = New<TRecordingMenu>(Host);
    button->SetDropDownMenu(menu);
    button->SetKind(sbkDropDownButton);
    // The drop-down strip is as wide as one frame of the button texture. With a frame of 20 it
    // covers {100, 0, 120, 25} and leaves 100 for the main part.
    const Integer strip = button->Style()->Texture()->FrameWidth();
    ASSERT_GT(strip, 0);
    EXPECT_EQ(button->DropDownSubControl()->Bounds(), (TRect{120 - strip, 0, 120, 25}));
    EXPECT_EQ(button->SubControl()->Part(), msbpDropMain);
    EXPECT_EQ(button->DropDownSubControl()->ArrowRect(), button->DropDownSubControl()->Bounds());

    // No handler and no default item: the main part opens the menu below.
    Headless().Click(Screen(button, 10, 12));
    Pump();
    EXPECT_EQ(menu->Count, 1);
    // The menu opens at the button's left edge, one pixel below it: the button's corner is at
    // (110, 110) on the screen and its height is 25, which gives y = 136.
    EXPECT_EQ(menu->At, (TPoint{110, 110 + 25 + 1}));
    EXPECT_EQ(menu->PopupComponent(), button);

    // A default item is clicked instead.
    TEventCounter itemClicks;
    auto* item = New<TMenuItem>(menu);
    item->SetDefault(true);
    item->SetOnClick(itemClicks.Event());
    menu->Items()->Add(item);
    // The same click as before now goes to the default item, and the menu count stays at 1.
    Headless().Click(Screen(button, 10, 12));
    Pump();
    EXPECT_EQ(itemClicks.Count, 1);
    EXPECT_EQ(menu->Count, 1);

    // The arrow part opens the menu, or fires OnDropDownClick; so does F4.
    Headless().Click(Screen(button, 118, 12));
    Pump();
    EXPECT_EQ(menu->Count, 2);
    // Once OnDropDownClick has a handler, it is called for the arrow part. The count of 2 is one
    // mouse click plus one F4, and the item's click count shows that neither reached the default
    // item.
    TEventCounter dropClicks;
    button->SetOnDropDownClick(dropClicks.Event());
    Headless().Click(Screen(button, 118, 12));
    Focus(button);
    Headless().TypeKey(VK_F4);
    Keys();
    EXPECT_EQ(dropClicks.Count, 2);
    EXPECT_EQ(itemClicks.Count, 1);

    // The menu is freed while the button still refers to it, and the button must drop that
    // reference.
    Free(menu);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
}

TEST_F(NUXButtonsTest, DropDownKindShowsAnArrowInTheWholeButton)
{
    TNUXButton* button = Make<TNUXButton>({10, 10, 130, 35});
    button->SetKind(sbkDropDown);
    TNUXButtonSubControl* sub = button->SubControl();
    EXPECT_EQ(sub->Bounds(), (TRect{0, 0, 120, 25}));
    // The arrow is 7 wide and ends 7 before the right edge, which gives {106, 0, 113, 25}. The
    // text may then reach 104 at the most, leaving a gap of 2.
    EXPECT_EQ(sub->ArrowRect(), (TRect{120 - 7 - 7, 0, 120 - 7, 25}));
    EXPECT_LE(sub->TextRect().Right, sub->ArrowRect().Left - 2);
}

TEST_F(NUXButtonsTest, CheckBoxClicksToggleAndAllowGrayedCycles)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>({10, 10, 200, 30}, u"Option");
    TEventCounter clicks;
    box->SetOnClick(clicks.Event());
    // The height is asked from the box because auto-sizing may have changed it from the 20 given
    // to Make.
    Headless().Click(Screen(box, 5, box->Height() / 2));
    Pump();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks.Count, 1);
    Focus(box);
    Headless().TypeKey(VK_SPACE);
    Keys();
    EXPECT_FALSE(box->Checked());

    box->SetAllowGrayed(true);
    // The order starts from the unchecked state that Space left behind. Three clicks go once
    // around the cycle and end where they began.
    const TCheckBoxState expected[] = {cbChecked, cbGrayed, cbUnchecked};
    for (TCheckBoxState state : expected) {
        box->Click();
        EXPECT_EQ(box->State(), state);
    }
}

TEST_F(NUXButtonsTest, RadioBoxesOfOneParentExcludeEachOther)
{
    TNUXRadioBox* a = Make<TNUXRadioBox>({10, 10, 200, 30}, u"A");
    TNUXRadioBox* b = Make<TNUXRadioBox>({10, 40, 200, 60}, u"B");
    TEventCounter clicks;
    a->SetOnClick(clicks.Event());
    // Setting the state from code does not call OnClick, and neither does losing the check to
    // another box. That is why the count at the end is 2, from the two calls of a->Click.
    a->SetChecked(true);
    b->Click();
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    // Clicking a checked radio box keeps it checked and still reports.
    b->SetChecked(false);
    EXPECT_TRUE(b->Checked());
    a->Click();
    a->Click();
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(clicks.Count, 2);
}

TEST_F(NUXButtonsTest, CheckBoxLayoutWithoutCaption)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>({10, 10, 200, 30}, u"");
    const TSize tick = box->Style()->Texture()->FrameSize();
    ASSERT_GT(tick.cx, 0);
    EXPECT_EQ(box->Width(), tick.cx);
    // The taller of tick and text decides the height, plus 2. The text height still counts when
    // the caption is empty.
    EXPECT_EQ(box->Height(), std::max<Integer>(tick.cy, box->SubControl()->TextSize().cy) + 2);
    const TRect button = box->SubControl()->ButtonRect();
    // With no caption to surround, the focus frame goes inside the tick, 2 pixels in from each
    // side.
    EXPECT_EQ(box->SubControl()->FocusRect(),
              (TRect{button.Left + 2, button.Top + 2, button.Right - 2, button.Bottom - 2}));
    // Without the check mark: no tab stop.
    box->SetShowCheckMark(false);
    EXPECT_FALSE(box->TabStop());
}

TEST_F(NUXButtonsTest, WordWrapAndShowLineExcludeEachOther)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>({10, 10, 200, 30}, u"Section");
    // Each of the two settings switches the other off, so the one set last wins. The test goes
    // both ways, and the line's rectangle is empty once wrapping is on.
    box->SetShowLine(true);
    EXPECT_TRUE(box->ShowLine());
    EXPECT_EQ(box->SubControl()->LineRect().Height(), 2);
    EXPECT_EQ(box->SubControl()->LineRect().Right, box->Width());
    box->SetWordWrap(true);
    EXPECT_FALSE(box->ShowLine());
    EXPECT_TRUE(box->SubControl()->LineRect() == TRect{});
    box->SetShowLine(true);
    EXPECT_FALSE(box->WordWrap());
}

TEST_F(NUXButtonsTest, TheEmptyAreaOfACheckBoxFallsThroughToTheParent)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>({10, 10, 300, 30}, u"Short");
    // With auto-sizing on, the box would shrink to its caption and leave no empty area to click.
    // Turning it off lets the box keep its 300 pixels.
    box->SetAutoSize(false);
    box->SetBounds(10, 10, 300, 20);
    Pump();
    TEventCounter boxClicks, hostClicks;
    box->SetOnClick(boxClicks.Event());
    Host->SetOnClick(hostClicks.Event());
    const POINT empty = Screen(box, 280, 10);
    // The hit test takes screen coordinates packed as two 16-bit halves, hence the WORD casts.
    // HTTRANSPARENT passes the mouse on to the window beneath, so the click that follows reaches
    // the host and not the box.
    EXPECT_EQ(box->Perform(WM_NCHITTEST, 0, MAKELPARAM(WORD(empty.x), WORD(empty.y))), LRESULT(HTTRANSPARENT));
    Headless().Click(empty);
    Pump();
    EXPECT_EQ(boxClicks.Count, 0);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(hostClicks.Count, 1);
}

TEST_F(NUXButtonsTest, CheckBoxFollowsACheckedAction)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>({10, 10, 200, 30}, u"Linked");
    auto* action = New<TAction>(Host);
    action->SetCaption(u"From action");
    // From here on the action leads: its caption replaces the box's own, and its checked state is
    // carried over in both directions of change.
    box->SetAction(action);
    EXPECT_EQ(box->Caption(), u"From action");
    action->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    action->SetChecked(false);
    EXPECT_FALSE(box->Checked());
}

TEST_F(NUXButtonsTest, InplaceCheckBoxValueText)
{
    TNUXInplaceInfo info;
    info.Parent = Host;
    info.Bounds = {20, 40, 220, 60};
    info.TextBounds = {30, 40, 220, 60};
    TNUXInplaceCheckBox* box = TNUXInplaceCheckBox::CreateInplace(info);
    // The box begins at the left of TextBounds but keeps the full width of Bounds: 30 + (220 - 20)
    // = 230.
    EXPECT_EQ(box->BoundsRect(), (TRect{30, 40, 230, 60}));
    TComPtr<INUXInplaceControl> inplace;
    ASSERT_TRUE(Supports(box, inplace)) << "the tree list edits through the in-place interface";
    inplace->InplaceSetValue(u"True");
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->Caption(), u"True");
    // The text is compared with regard to case: "True" checks the box and "true" does not. The
    // value read back comes from the checked state, so it is "False" and not the text that was
    // set.
    inplace->InplaceSetValue(u"true");
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(inplace->InplaceGetValue(), u"False");
}

} // namespace
