// Buttons, switches and the animator through the host's scripted input:
// frames by state group, the fade back to the normal picture, press and
// hold, popup menus by action, the animator's interval.
#include <gtest/gtest.h>

#include <vector>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"

namespace v3 {

// Records where it would pop up instead of running a menu loop.
class TButtonTestPopupMenu : public TPopupMenu {
    DECLARE_CLASS(TButtonTestPopupMenu, TPopupMenu)
public:
    using TPopupMenu::TPopupMenu;
    // Adds to the list instead of replacing, so its size tells how often the menu was opened.
    void Popup(Integer X, Integer Y) override { Shown.push_back({X, Y}); }
    std::vector<TPoint> Shown;
};
IMPLEMENT_CLASS(TButtonTestPopupMenu)

namespace {

class PYXButtonsTest : public TPYXAnimatedControlsTest {
protected:
    // Adds a button whose strip has frames of exactly the button's size (40 by 20 for the default
    // rectangle) and links its state to the provider.
    template <class T>
    T* AddButton(Integer AFrames, const TRect& R = {20, 20, 60, 40})
    {
        T* button = Add<T>(R);
        FillStrip(button->Skin(), AFrames, R.Width(), R.Height());
        Link(button, u"State", u"State");
        return button;
    }
    // Setting the field alone tells nobody; the notification makes the linked button read the new
    // state.
    void SetState(Integer AValue)
    {
        Provider->State->Value = AValue;
        Provider->Notify(u"State");
    }
    // Lies within the default rectangle of AddButton, which spans 20 to 60 across and 20 to 40
    // down; change the two together.
    static constexpr TPoint Inside{30, 30};
    static constexpr TPoint Outside{200, 150};
};

// The frame is the state times the group size plus the look's place in its group. With 8 frames
// the groups hold four, so state 1 and Hot give 4 + 1 = 5. With 7 they hold three, so state 1 and
// Pressed give 3 + 2 = 5.
TEST_F(PYXButtonsTest, FramesByStateGroup)
{
    enum TLook { Normal, Hot, Pressed, Disabled };
    struct TCase {
        bool Switch;
        Integer Frames;
        Integer State;
        TLook Look;
        Integer Frame;
    };
    // A group of three has no disabled frame and shows its normal one, as in the switch row with 7
    // frames, state 1 and frame 3.
    const TCase cases[] = {
        // Six frames: groups of three; a state the strip lacks shows group 0.
        // Three frames: groups of four, so the disabled frame is beyond it.
        {false, 6, 1, Normal, 3},   {false, 6, 1, Hot, 4},     {false, 6, 1, Pressed, 5},
        {false, 6, 2, Normal, 0},   {false, 6, 2, Hot, 1},     {false, 6, 2, Pressed, 2},
        {false, 6, -1, Hot, 1},     {false, 6, 0, Disabled, 0}, {false, 3, 0, Disabled, 3},
        {false, 7, 1, Pressed, 5},  {false, 8, 1, Hot, 5},     {false, 8, 1, Disabled, 7},
        {true, 7, 1, Normal, 3},    {true, 7, 1, Disabled, 3}, {true, 8, 1, Normal, 4},
        {true, 8, 1, Pressed, 6},   {true, 8, 0, Disabled, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Switch ? "switch " : "button ") << c.Frames << " frames, state "
                                        << c.State << ", look " << c.Look);
        TPYXCustomButton* button = c.Switch ? static_cast<TPYXCustomButton*>(AddButton<TPYXSwitch>(c.Frames))
                                            : AddButton<TPYXButton>(c.Frames);
        SetState(c.State);
        // The order matters: the state is set before the look, and the pointer must be over the
        // button before it is pressed.
        if (c.Look == Disabled)
            button->SetEnabled(false);
        if (c.Look == Hot || c.Look == Pressed)
            Host->MouseMove(Inside);
        if (c.Look == Pressed)
            Host->MouseDown(mbLeft, Inside);
        EXPECT_EQ(button->FrameIndex(), c.Frame);
        // A frame beyond the strip shows frame 0.
        Ticks(7);
        // The index can exceed the strip: with 3 frames the disabled look is frame 3, and frame 0
        // is painted. The ticks before this let a running fade finish.
        EXPECT_EQ(TPicture(button).Blue(5, 5), FrameLabel(c.Frame < c.Frames ? c.Frame : 0));
        // Released outside, so the press does not end as a click.
        if (c.Look == Pressed)
            Host->MouseUp(mbLeft, Outside);
        // The next row puts its button in the same place, so the pointer has to leave before this
        // one is freed.
        Host->MouseMove(Outside);
        Free(button);
    }
    EXPECT_EQ(AnimationManager()->Count(), 0);
}

TEST_F(PYXButtonsTest, FlashingHighlights)
{
    TPYXButton* button = AddButton<TPYXButton>(4);
    Link(button, u"Flashing", u"Flashing");
    Provider->Flashing->Value = true;
    Provider->Notify(u"Flashing");
    // Frame 1 is the hot frame, shown here although the pointer never came near.
    EXPECT_EQ(button->FrameIndex(), 1);
}

// Entering changes the frame at once; leaving fades the hot picture out over
// the normal one in six 50 ms steps, and the clock stops after.
TEST_F(PYXButtonsTest, FadesOnlyBackToTheNormalFrame)
{
    TPYXButton* button = AddButton<TPYXButton>(4);
    Host->MouseMove(Inside);
    EXPECT_EQ(button->FrameIndex(), 1);
    EXPECT_EQ(button->FadeStep(), 0);
    EXPECT_EQ(TPicture(button).Blue(5, 5), FrameLabel(1));

    Host->MouseMove(Outside);
    EXPECT_EQ(button->FrameIndex(), 0);
    // The frame that was left is kept as the one to fade out; at full alpha the picture is still
    // entirely the hot one.
    EXPECT_EQ(button->PrevFrameIndex(), 1);
    EXPECT_EQ(button->GetFadeAlpha(), 255);
    EXPECT_TRUE(AnimationManager()->Enabled());
    EXPECT_EQ(TPicture(button).Blue(5, 5), FrameLabel(1));

    Integer previous = FrameLabel(1);
    // Blue must fall strictly at each step, from the hot label to the normal one, so a step that
    // paints nothing new fails.
    for (Integer step = 5; step >= 0; --step) {
        Advance(50);
        EXPECT_EQ(button->FadeStep(), step);
        const Integer blue = TPicture(button).Blue(5, 5);
        EXPECT_LT(blue, previous) << step;
        previous = blue;
    }
    EXPECT_EQ(previous, FrameLabel(0));
    // At step 0 the button is still listed; it takes one more tick to leave the clock, which then
    // stops.
    EXPECT_TRUE(AnimationManager()->Contains(button));
    Advance(50);
    EXPECT_FALSE(AnimationManager()->Contains(button));
    EXPECT_FALSE(AnimationManager()->Enabled());

    // A new hot frame in the middle of a fade stops it at once.
    Host->MouseMove(Inside);
    Host->MouseMove(Outside);
    Advance(50);
    Host->MouseMove(Inside);
    EXPECT_EQ(button->FadeStep(), 0);
    EXPECT_FALSE(AnimationManager()->Contains(button));
}

TEST_F(PYXButtonsTest, HoldRepeatsAndSuppressesTheClick)
{
    TPYXButton* button = AddButton<TPYXButton>(4);
    // A second provider counts the hold actions apart from the clicks. The test made it itself and
    // has to free it at the end.
    auto* holdProvider = New<TFakeProvider>(nullptr);
    Link(button, u"Action", u"Action");
    button->Bindings()->LinkAdd(holdProvider, u"Action", u"ActionOnHold");
    EXPECT_TRUE(button->CanHold());

    Host->MouseMove(Inside);
    Host->MouseDown(mbLeft, Inside);
    EXPECT_TRUE(button->Holding());
    // The hold begins at 1000 ms, so 990 is just short of it.
    Advance(990);
    EXPECT_EQ(holdProvider->Action->Executed, 0);
    Advance(10);
    EXPECT_EQ(holdProvider->Action->Executed, 1);
    EXPECT_TRUE(button->Held());
    // After the first run the action repeats each 100 ms: 1 + 3 = 4.
    for (Integer i = 0; i < 3; ++i)
        Advance(100);
    EXPECT_EQ(holdProvider->Action->Executed, 4);
    EXPECT_EQ(button->FrameIndex(), 2);
    Host->MouseUp(mbLeft, Inside);
    EXPECT_FALSE(button->Holding());
    EXPECT_EQ(Provider->Action->Executed, 0) << "a press that repeated does not click";
    Advance(1000);
    EXPECT_EQ(holdProvider->Action->Executed, 4);

    // A short press clicks and never holds.
    Host->MouseDown(mbLeft, Inside);
    // Half the time a hold needs, so the release counts as a click.
    Advance(500);
    Host->MouseUp(mbLeft, Inside);
    EXPECT_EQ(Provider->Action->Executed, 1);
    EXPECT_EQ(holdProvider->Action->Executed, 4);

    // The press lost (the control is disabled) stops the repeat.
    Host->MouseDown(mbLeft, Inside);
    Advance(1000);
    button->SetEnabled(false);
    // Has the host check the control it holds as pressed, now that it is disabled, before the
    // clock moves on.
    Host->ValidateReferences();
    Advance(100);
    EXPECT_FALSE(button->Holding());
    EXPECT_FALSE(button->Pressed());
    Free(holdProvider);
}

TEST_F(PYXButtonsTest, PopupMenuByAction)
{
    auto* menu = New<TButtonTestPopupMenu>(nullptr);
    TPYXButton* button = AddButton<TPYXButton>(4);
    button->SetPopupMenu(menu);
    // A menu alone does not make the button holdable.
    EXPECT_FALSE(button->CanHold());

    Host->Click(Inside, mbLeft);
    EXPECT_EQ(menu->Shown.size(), 1u) << "no action: the left button opens the menu";
    // Without an action the right button does nothing, so the count stays at 1.
    Host->Click(Inside, mbRight);
    EXPECT_EQ(menu->Shown.size(), 1u);

    // From here the left button belongs to the action and the menu moves to the right one.
    Link(button, u"Action", u"Action");
    Host->Click(Inside, mbLeft);
    EXPECT_EQ(menu->Shown.size(), 1u);
    EXPECT_EQ(Provider->Action->Executed, 1);
    Host->Click(Inside, mbRight);
    EXPECT_EQ(menu->Shown.size(), 2u) << "with an action: the right button";
    Free(menu);
}

TEST_F(PYXButtonsTest, AnimatorLoopsAndPauses)
{
    auto* animator = Add<TPYXAnimator>({20, 20, 60, 40});
    // Negative intervals are stored as 0, which means no animation.
    animator->SetAnimationInterval(-5);
    EXPECT_EQ(animator->AnimationInterval(), 0);

    animator->SetAnimationInterval(100);
    Advance(100);
    EXPECT_EQ(animator->FrameIndex(), 0) << "an empty skin never advances";

    FillStrip(animator->Skin(), 3, 40, 20);
    // Three frames are numbered 0 to 2, so the index wraps from 2 to 0.
    const Integer want[] = {1, 2, 0, 1};
    for (Integer frame : want) {
        Advance(100);
        EXPECT_EQ(animator->FrameIndex(), frame);
    }
    EXPECT_EQ(TPicture(animator).Blue(3, 3), FrameLabel(1));
    animator->SetEnabled(false);
    Advance(100);
    // Disabling pauses on the current frame and does not rewind to 0.
    EXPECT_EQ(animator->FrameIndex(), 1);
    animator->SetEnabled(true);
    animator->SetAnimationInterval(-1);
    EXPECT_EQ(animator->AnimationInterval(), 0);
    Advance(100);
    EXPECT_EQ(animator->FrameIndex(), 1);
}

} // namespace
} // namespace v3
