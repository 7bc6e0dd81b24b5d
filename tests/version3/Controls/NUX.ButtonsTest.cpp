/*
 * Drives push buttons, check boxes and radio boxes with synthetic mouse and key input and reads
 * back their states, layout, clicks and opened menus. The fixture makes a new host for each test,
 * and its helpers place controls on it, turn their points into screen points and move the focus.
 * Input is followed by Pump or ProcessMessages where its effect is to be read, and Advance moves
 * the fake clock for hover and fades. Two recording menus only note where they would open, so no
 * real menu interrupts a test.
 */
#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.PopupMenu.h"

using namespace v3;

namespace {

// Counts PopupUnderControl as the control set's popup menu takes it.
class TRecordingPopup : public TPopupMenu, public INUXPopup {
    DECLARE_CLASS(TRecordingPopup, TPopupMenu)
    NUX3_NONCOUNTED_UNKNOWN
public:
    using TPopupMenu::TPopupMenu;
    void PopupUnderControl(const TRect& ARect) override
    {
        ++Count;
        Under = ARect;
    }
    int Count = 0;
    TRect Under;
};
// This menu offers INUXPopup and TPlainMenu doesn't, so between them the drop-down test sees both
// ways a button opens a menu.
IMPLEMENT_CLASS(TRecordingPopup, [](TClassBuilder<TRecordingPopup>& c) { c.Implements<INUXPopup>(); })

// A platform menu: Popup records where it would open.
class TPlainMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(Integer X, Integer Y) override
    {
        ++Count;
        At = {X, Y};
    }
    int Count = 0;
    TPoint At{-1, -1};
};

class V3ButtonsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
    }

    // Host owns the control whatever its parent is, which lets the radio test give its boxes one
    // owner but two parents. Messages are pumped before returning, so the control is ready for the
    // mouse.
    template <class T>
    T* Make(TWinControl* AParent, const TRect& R, const UnicodeString& ACaption = u"Button")
    {
        T* control = New<T>(Host);
        control->SetParent(AParent);
        control->SetCaption(ACaption);
        control->SetBoundsRect(R);
        Pump();
        return control;
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    static void Focus(TWinControl* AControl)
    {
        AControl->SetFocus();
        Application->ProcessMessages();
    }
};

TEST_F(V3ButtonsTest, DefaultsSizeAndTextures)
{
    TNUXButton* button = New<TNUXButton>(Host);
    EXPECT_EQ(button->Width(), 115);
    EXPECT_EQ(button->Height(), 25);
    EXPECT_TRUE(button->TabStop());
    EXPECT_TRUE(button->FocusOnClick());
    EXPECT_TRUE(button->DoubleBuffered());
    EXPECT_EQ(button->DropDownPart()->Part(), msbpDropRight);
    EXPECT_EQ(button->Style()->GetTexture(0)->FrameCount(), 15) << "three parts of five states";
    TNUXCheckBox* box = New<TNUXCheckBox>(Host);
    EXPECT_TRUE(box->AutoSize());
    EXPECT_EQ(box->Alignment(), taLeftJustify);
    EXPECT_EQ(box->Style()->GetTexture(0)->FrameCount(), 15) << "three check states of five";
    EXPECT_TRUE(dynamic_cast<TNUXStyleRadioBox*>(New<TNUXRadioBox>(Host)->Style()));
}

// Each sequence as a user gives it; the clicks it makes.
TEST_F(V3ButtonsTest, ClickSequences)
{
    enum TStep { Down, Up, Out, In, RightClick, SpaceDown, SpaceUp, Escape, Blur, Disable, Accel, Enter };
    // Escape and a lost focus both disarm a held Space, so the release that follows counts for
    // nothing. The accelerator case moves the focus away first, so its click can only come from
    // the letter.
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        int Clicks;
    } cases[] = {
        {"press and release inside", {Down, Up}, 1},
        {"release outside", {Down, Out, Up}, 0},
        {"out and back before the release", {Down, Out, In, Up}, 1},
        {"right button", {RightClick}, 0},
        {"Space", {SpaceDown, SpaceUp}, 1},
        {"Escape between Space's press and release", {SpaceDown, Escape, SpaceUp}, 0},
        {"focus lost while Space is held", {SpaceDown, Blur, SpaceUp}, 0},
        {"disabled", {Disable, Down, Up, SpaceDown, SpaceUp}, 0},
        {"accelerator", {Blur, Accel}, 1},
        {"Enter on the focused button", {Enter}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35}, u"&Go");
        TNUXButton* other = Make<TNUXButton>(Host, {10, 50, 125, 75}, u"Other");
        TEventCounter clicks;
        button->SetOnClick(clicks.Event());
        // Space, Escape and Enter go to the focused control, so the button needs the focus before
        // the first step.
        Focus(button);
        for (TStep step : c.Steps) {
            switch (step) {
            case Down: Headless().MoveMouse(At(button, 50, 12)); Headless().PressButton(); break;
            case Up: Headless().ReleaseButton(); break;
            case Out: Headless().MoveMouse(At(button, 300, 200)); break;
            case In: Headless().MoveMouse(At(button, 40, 10)); break;
            case RightClick: Headless().Click(At(button, 50, 12), TPointerButton::Right); break;
            case SpaceDown: Headless().PressKey(VK_SPACE); break;
            case SpaceUp: Headless().ReleaseKey(VK_SPACE); break;
            case Escape: Headless().TypeKey(VK_ESCAPE); break;
            case Blur: Focus(other); break;
            case Disable: button->SetEnabled(false); break;
            case Accel: Headless().TypeKey('G', u"g"); break;
            case Enter: Headless().TypeKey(VK_RETURN); break;
            }
            // Keys reach controls as dialog keys and characters only
            // through the application's message handling.
            Application->ProcessMessages();
        }
        EXPECT_EQ(clicks.Count, c.Clicks);
        // Checked after the cases without a click too: a press that was broken off mustn't leave
        // the button drawn as pressed.
        EXPECT_FALSE(button->MainPart()->HasFlag(bsfPressed));
        // Freed before clicks goes out of scope, since OnClick points into that counter. The next
        // case also puts its buttons in the same place, with the same accelerator.
        Free(button);
        Free(other);
    }
}

TEST_F(V3ButtonsTest, StatesShowTheirFrames)
{
    TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35});
    TNUXButtonSubControl* part = button->MainPart();
    EXPECT_EQ(part->State(), msbsNormal);
    Headless().MoveMouse(At(button, 50, 12));
    Pump();
    EXPECT_EQ(part->State(), msbsHover);
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    Headless().PressButton();
    Pump();
    EXPECT_EQ(part->State(), msbsPressed);
    Headless().ReleaseButton();
    // The pointer is still over the button, so without Down the state would be hover.
    button->SetDown(true);
    EXPECT_EQ(part->State(), msbsPressed) << "Down";
    button->SetEnabled(false);
    EXPECT_EQ(part->State(), msbsDisabled) << "disabled wins over Down";
    button->SetEnabled(true);
    button->SetDown(false);
    button->SetDefault(true);
    Headless().MoveMouse(At(button, 300, 200));
    Pump();
    // The hover tracker works in 50 ms ticks, so 60 ms are enough for it to notice that the
    // pointer has left; only then can the default look show.
    Advance(60);
    EXPECT_EQ(part->State(), msbsActive) << "the default look";
}

TEST_F(V3ButtonsTest, OnlyLeavingTheHoverLookFades)
{
    TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35});
    Headless().MoveMouse(At(button, 50, 12));
    Pump();
    EXPECT_EQ(GetAnimationManager()->Count(), 0) << "entering shows at once";
    Headless().MoveMouse(At(button, 300, 200));
    Pump();
    // Leaving is noticed at a tracker tick, not at the move, so the fade starts only after this
    // wait.
    Advance(60);
    EXPECT_EQ(button->MainPart()->State(), msbsNormal);
    EXPECT_EQ(GetAnimationManager()->Count(), 1);
    // Moving FakeNow by hand jumps past the whole fade before the timers run again, so a late step
    // has to end the fade rather than overshoot.
    FakeNow += FadingTime + 20;
    Advance(20);
    EXPECT_EQ(GetAnimationManager()->Count(), 0) << "the fade ends after FadingTime";
}

TEST_F(V3ButtonsTest, SplitButtonParts)
{
    TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35});
    button->SetKind(sbkDropDownButton);
    // The drop-down part is as wide as one texture frame and the main part gets the rest of the
    // 115 pixels.
    const Integer frame = button->Style()->GetTexture(0)->FrameWidth();
    EXPECT_EQ(button->MainPart()->Bounds(), (TRect{0, 0, 115 - frame, 25}));
    EXPECT_EQ(button->DropDownPart()->Bounds(), (TRect{115 - frame, 0, 115, 25}));
    EXPECT_EQ(button->MainPart()->Part(), msbpDropMain);

    TEventCounter clicks, dropDowns;
    button->SetOnClick(clicks.Event());
    button->OnDropDownClick = dropDowns.Event();
    Headless().Click(At(button, 115 - frame / 2, 12));
    Pump();
    EXPECT_EQ(dropDowns.Count, 1);
    EXPECT_EQ(clicks.Count, 0);
    Headless().Click(At(button, 20, 12));
    Pump();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_EQ(dropDowns.Count, 1);

    button->SetKind(sbkDropDown);
    EXPECT_EQ(button->MainPart()->Bounds(), (TRect{0, 0, 115, 25}));
    // The arrow is 7 pixels wide and ends 7 before the right edge: 115 - 7 - 7 = 101. It lies
    // inside the single part.
    EXPECT_EQ(button->MainPart()->GetArrowRect(), (TRect{101, 0, 108, 25}));
}

TEST_F(V3ButtonsTest, ImageCaptionAndArrowShareTheButton)
{
    // 115 x 25; the default texture's content offsets are 3 on every side.
    auto* images = New<TImageList>(Host);
    images->SetSize(16, 16);
    // The image is 16 high in 25, so its top is 9 / 2 = 4 rounded down. Beside a caption it starts
    // at 3 + 4 = 7 and the text 2 pixels after it, at 25, ending at 115 - 3 = 112. Alone it is
    // centred: (115 - 16) / 2 gives 49. With an arrow the room ends at the arrow's left edge, 101:
    // (101 - 16) / 2 gives 42, and the text stops 2 short of the arrow at 99.
    const struct {
        const char* Name;
        const char16_t* Caption;
        TNUXButtonKind Kind;
        TRect Image, Text;
    } cases[] = {
        {"caption", u"Go", sbkNormal, {7, 4, 23, 20}, {25, 3, 112, 22}},
        {"image alone, centred", u"", sbkNormal, {49, 4, 65, 20}, {67, 3, 112, 22}},
        {"image alone left of the arrow", u"", sbkDropDown, {42, 4, 58, 20}, {60, 3, 99, 22}},
        {"caption and arrow", u"Go", sbkDropDown, {7, 4, 23, 20}, {25, 3, 99, 22}},
    };
    TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35});
    button->SetImages(images);
    button->SetImageIndex(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        button->SetCaption(c.Caption);
        button->SetKind(c.Kind);
        EXPECT_EQ(button->MainPart()->GetImageRect(), c.Image);
        EXPECT_EQ(button->MainPart()->GetTextRect(), c.Text);
    }
    // The image index stays 0 after this. The button must drop its pointer when the list is
    // destroyed, and without a list the image takes no room.
    Free(images);
    EXPECT_EQ(button->Images(), nullptr) << "a freed list is let go";
    EXPECT_TRUE(IsEmptyRect(button->MainPart()->GetImageRect()));
}

TEST_F(V3ButtonsTest, DropDownMenusOpenUnderTheButton)
{
    TNUXButton* button = Make<TNUXButton>(Host, {10, 10, 125, 35});
    auto* popup = New<TRecordingPopup>(Host);
    auto* plain = New<TPlainMenu>(Host);
    const TPoint corner = button->ClientToScreen({0, 0});

    button->SetDropDownMenu(popup);
    Headless().Click(At(button, 50, 12));
    Pump();
    EXPECT_EQ(popup->Count, 1) << "no OnClick, action or ModalResult: the menu opens";
    EXPECT_EQ(popup->Under, (TRect{corner.X, corner.Y, corner.X + 115, corner.Y + 25}));
    EXPECT_EQ(popup->PopupComponent(), button);

    button->SetDropDownMenu(plain);
    Headless().Click(At(button, 50, 12));
    Pump();
    EXPECT_EQ(plain->At, (TPoint{corner.X, corner.Y + 26}));

    TEventCounter clicks;
    button->SetOnClick(clicks.Event());
    Headless().Click(At(button, 50, 12));
    Pump();
    EXPECT_EQ(clicks.Count, 1);
    EXPECT_EQ(plain->Count, 1) << "with OnClick the menu stays shut";

    // A split button's default item answers the main part.
    button->SetOnClick({});
    // The handler had to be cleared first because it wins over the menu, as the step before shows.
    button->SetKind(sbkDropDownButton);
    // The menu owns the item, so freeing the menu below frees it too.
    auto* item = New<TMenuItem>(plain);
    item->SetDefault(true);
    TEventCounter itemClicks;
    item->SetOnClick(itemClicks.Event());
    plain->Items()->Add(item);
    Headless().Click(At(button, 20, 12));
    Pump();
    EXPECT_EQ(itemClicks.Count, 1);
    EXPECT_EQ(plain->Count, 1);
    Focus(button);
    Headless().TypeKey(VK_F4);
    Pump();
    Application->ProcessMessages();
    EXPECT_EQ(plain->Count, 2) << "F4 opens the drop-down part";

    Free(plain);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
}

TEST_F(V3ButtonsTest, ModalResultClosesTheDialog)
{
    TForm* dialog = New<TForm>(nullptr, 0);
    dialog->SetPosition(poDesigned);
    dialog->SetBounds(150, 150, 300, 120);
    // Made first and focused when the dialog opens. Enter has to start from a control that isn't a
    // push button, or the focused button would take it.
    TNUXCheckBox* first = New<TNUXCheckBox>(dialog);
    first->SetParent(dialog);
    first->SetBounds(10, 50, 200, 20);
    TNUXButton* ok = New<TNUXButton>(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(10, 10, 115, 25);
    ok->SetCaption(u"OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    TNUXButton* cancel = New<TNUXButton>(dialog);
    cancel->SetParent(dialog);
    cancel->SetBounds(150, 10, 115, 25);
    cancel->SetModalResult(mrCancel);

    TDialogScript script;
    // ShowModal doesn't return until the dialog closes, so the input comes from steps run by the
    // idle event inside it.
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    script.Steps = {[&] {
        ASSERT_TRUE(first->Focused());
        Headless().TypeKey(VK_RETURN);
    }};
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "Enter goes to the default button";
    script.Steps = {[&] { Headless().Click(At(cancel, 50, 12)); }};
    // Back to the first step, since the new list is run from its start.
    script.Next = 0;
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(script.RanOut);
    // The event points to the local script, so it goes before the script does.
    Application->SetOnIdle({});
    Free(dialog);
}

TEST_F(V3ButtonsTest, DefaultButtonsStepBackWhileAButtonOfTheirOwnerHasTheFocus)
{
    TNUXButton* first = Make<TNUXButton>(Host, {10, 10, 125, 35});
    TNUXButton* second = Make<TNUXButton>(Host, {10, 50, 125, 75});
    TNUXButton* plain = Make<TNUXButton>(Host, {10, 90, 125, 115});
    first->SetDefault(true);
    // Setting a second default doesn't take it from the first: both stay default until a button
    // without it has the focus.
    second->SetDefault(true);
    EXPECT_TRUE(first->MainPart()->IsDefault());
    EXPECT_TRUE(second->MainPart()->IsDefault());
    EXPECT_EQ(first->MainPart()->State(), msbsActive);
    Focus(plain);
    EXPECT_FALSE(first->MainPart()->IsDefault());
    EXPECT_FALSE(second->MainPart()->IsDefault());
    // Freed while it has the focus, so the defaults must come back without the test focusing
    // another button.
    Free(plain);
    EXPECT_TRUE(first->MainPart()->IsDefault()) << "the focused button left the controller";
    first->SetDefault(false);
    EXPECT_FALSE(first->MainPart()->IsDefault());
}

TEST_F(V3ButtonsTest, RadioSiblings)
{
    auto* panel = new TTestPanel(Host, {200, 0, 400, 300});
    TNUXRadioBox* a = Make<TNUXRadioBox>(Host, {10, 10, 150, 30}, u"A");
    TNUXRadioBox* b = Make<TNUXRadioBox>(Host, {10, 40, 150, 60}, u"B");
    TNUXRadioBox* elsewhere = Make<TNUXRadioBox>(panel, {10, 10, 150, 30}, u"C");
    // The rows build on each other, each starting from what the row before left. C has its own
    // parent and keeps its check throughout. Clearing B in code does nothing, so the pair A and B
    // isn't left without a checked box.
    const struct {
        const char* Name;
        std::function<void()> Act;
        bool A, B, Elsewhere;
    } cases[] = {
        {"check C", [&] { elsewhere->SetChecked(true); }, false, false, true},
        {"click A", [&] { Headless().Click(At(a, 5, 10)); }, true, false, true},
        {"click B", [&] { Headless().Click(At(b, 5, 10)); }, false, true, true},
        {"click the checked B", [&] { Headless().Click(At(b, 5, 10)); }, false, true, true},
        {"uncheck B in code", [&] { b->SetChecked(false); }, false, true, true},
        {"check A in code", [&] { a->SetChecked(true); }, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Act();
        Pump();
        EXPECT_EQ(a->Checked(), c.A);
        EXPECT_EQ(b->Checked(), c.B);
        EXPECT_EQ(elsewhere->Checked(), c.Elsewhere);
    }
}

TEST_F(V3ButtonsTest, CheckBoxToggleFocusAndLayout)
{
    TNUXCheckBox* box = Make<TNUXCheckBox>(Host, {10, 10, 200, 30}, u"Check");
    TEventCounter clicks;
    box->SetOnClick(clicks.Event());
    Headless().Click(At(box, 5, box->Height() / 2));
    Pump();
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(clicks.Count, 1);
    const Integer boxHeight = box->Style()->GetTexture(0)->FrameHeight();
    TNUXCheckBoxSubControl* part = box->CheckPart();
    EXPECT_EQ(box->Height(), std::max(boxHeight, part->TextHeight()) + 2) << "auto size sets the height";
    EXPECT_EQ(box->Width(), 190) << "and only the height";

    // Focus rectangle just around the caption, 2 pixels larger.
    const TRect text = part->GetTextRect();
    const TRect focus = part->GetFocusRect();
    EXPECT_EQ(text.Left, part->GetBackgroundRect().Right + 5);
    EXPECT_EQ(focus.Left, text.Left - 2);
    EXPECT_EQ(focus.Width(), part->TextWidth() + 4);
    // When the text is taller than the mark the control is text + 2 high, so the text + 4 wanted
    // here is cut to that.
    EXPECT_EQ(focus.Height(), std::min(part->TextHeight() + 4, box->Height()));

    // Setting the state in code makes no click, so the count goes from 1 to 2 only by
    // SetStateWithNotify.
    box->SetState(cbGrayed);
    EXPECT_FALSE(box->Checked());
    box->SetStateWithNotify(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks.Count, 2);

    Headless().MoveMouse(At(box, 6, box->Height() / 2));
    Pump();
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    box->SetShowCheckMark(false);
    // One pixel from the last place, so that the pointer really moves and the cursor is asked for
    // again.
    Headless().MoveMouse(At(box, 5, box->Height() / 2));
    Pump();
    EXPECT_EQ(Headless().Cursor(), IDC_ARROW) << "the hand only with the check mark";
    EXPECT_FALSE(box->TabStop());
    EXPECT_FALSE(box->FocusOnClick());
    EXPECT_TRUE(IsEmptyRect(part->GetBackgroundRect())) << "no box drawn";
    Headless().Click(At(box, 5, box->Height() / 2));
    Pump();
    EXPECT_TRUE(box->Checked()) << "no toggle without the check mark";
    // The click event still fires; only the toggle is gone.
    EXPECT_EQ(clicks.Count, 3);
}

TEST_F(V3ButtonsTest, CheckBoxFollowsItsAction)
{
    auto* actions = New<TActionList>(Host);
    auto* action = New<TAction>(actions);
    action->SetActionList(actions);
    TNUXCheckBox* box = Make<TNUXCheckBox>(Host, {10, 10, 200, 30}, u"Check");
    box->SetAction(action);
    // No messages are pumped here: the action has to reach the box within the call.
    action->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    action->SetChecked(false);
    EXPECT_FALSE(box->Checked());
}

} // namespace
