// Buttons and switches: frames per state, groups from the skin, fading, the
// popup rule and where the menu opens, switches with actions, and clones.
#include <gtest/gtest.h>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVO2SkinButtons.h"

namespace v2 {
namespace {

// Puts a picture of known frames into a control as it is built, so a test can send mouse input
// straight away and compare plain frame indices.
class V2SkinButtonsTest : public TSkinElementsTest {
protected:
    // A button of 10 x 10 frames at (10, 10) of the host.
    template <class T>
    T* MakeButton(Integer AFrames)
    {
        // Tests that free the host with FreeAndNil leave it null, so the next button gets a fresh
        // host. A second button made in the same test shares the host already there, which lets a
        // press on one be released over the other.
        if (!Host)
            MakeHost();
        auto* button = new T(Host);
        button->SetParent(Host);
        button->SetLeft(10);
        button->SetTop(10);
        // No size is set here; the control takes it from the strip. With 4 frames the strip is 40
        // pixels wide, and 40 / 4 gives a button 10 wide. The corner is already at (10, 10), so
        // the bounds become (10, 10, 20, 20).
        SetPicture(button->Image(), 10 * AFrames, 10);
        return button;
    }
    // GetFrame answers through two references. This drops the fading flag for the tests that
    // compare the index alone; the fading test calls GetFrame itself.
    static Integer FrameOf(TORVOCustomBtn* AButton)
    {
        Integer frame;
        bool fading;
        AButton->GetFrame(frame, fading);
        return frame;
    }
};

// A plain button's four frames are normal, hot, pressed and disabled, in that order. A switch has
// six: normal, hot and pressed while unchecked, then the same three while checked, so its checked
// frames start at 3.
TEST_F(V2SkinButtonsTest, FramesFollowTheMouseAndTheState)
{
    auto* button = MakeButton<TORVOCustomBtn>(4);
    auto* toggle = MakeButton<TORVOSwitch>(6);
    toggle->SetLeft(30);
    EXPECT_EQ(button->BoundsRect(), (TRect{10, 10, 20, 20})) << "sized to one frame";
    EXPECT_EQ(toggle->Width(), 10);

    EXPECT_EQ(FrameOf(button), 0);
    MoveTo(At(button, 5, 5));
    Pump();
    EXPECT_EQ(FrameOf(button), 1);
    Press(At(button, 5, 5));
    EXPECT_EQ(FrameOf(button), 2);
    Release(At(button, 5, 5));
    EXPECT_EQ(FrameOf(button), 1);
    button->SetEnabled(false);
    EXPECT_EQ(FrameOf(button), 3);

    // The click leaves the mouse over the switch, so it is checked and hot at once: 3 + 1 = 4. The
    // press that follows gives 3 + 2 = 5.
    ClickAt(At(toggle, 5, 5));
    Pump();
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(FrameOf(toggle), 4) << "checked and hot";
    Press(At(toggle, 5, 5));
    EXPECT_EQ(FrameOf(toggle), 5);
    // The press began on the switch, but the release lands on the other control, so the checked
    // state must not flip back.
    Release(At(button, 5, 5));
    EXPECT_TRUE(toggle->Checked()) << "released elsewhere: no click";
    // Moves the mouse off the host and lets 50 ms pass, so that the hot state is gone and the
    // plain checked frame, 3 + 0, can be read.
    MoveTo({1500, 900});
    Advance(50);
    EXPECT_EQ(FrameOf(toggle), 3);
    // Six frames leave no room for a disabled picture, so a disabled switch falls back to frame 0
    // although Checked is still true.
    toggle->SetEnabled(false);
    EXPECT_EQ(FrameOf(toggle), 0) << "disabled, whether checked or not";
    toggle->SetChecked(false);
    EXPECT_TRUE(toggle->Checked()) << "a disabled switch keeps its state";
}

TEST_F(V2SkinButtonsTest, GroupsComeFromSkinFrames)
{
    // The expected groups fit SkinFrames / 4 with halves rounded to the even number: 10 / 4 = 2.5
    // gives 2, while 14 / 4 = 3.5 gives 4. The frame count is then groups times 4, which turns 14
    // into 16. The value 2 is the exception: one group that keeps its 2 frames.
    struct {
        const char16_t* SkinFrames;
        Integer Groups, Frames;
    } cases[] = {{u"8", 2, 8}, {u"2", 1, 2}, {u"10", 2, 8}, {u"4", 1, 4}, {u"14", 4, 16}};
    for (const auto& c : cases) {
        TOwned<TORVOSkinPackage> package = SkinPackage(u"[Btn]\r\nSkinFrames=" + std::u16string(c.SkinFrames) +
                                                           u"\r\nBounds=0,0,10,10\r\n",
                                                       {{"Btn.bmp", PlainBitmapFile(80, 10)}});
        MakeHost();
        auto* button = new TORVOBtnEx(Host);
        // The name ties the button to the [Btn] section and to Btn.bmp, so it has to be set before
        // LoadObject runs.
        button->SetName(u"Btn");
        button->SetParent(Host);
        package->Info()->LoadObject(button, 2);
        EXPECT_EQ(button->GroupCount(), c.Groups) << "SkinFrames " << c.Frames;
        EXPECT_EQ(button->Image()->FrameCount(), c.Frames) << "SkinFrames " << c.Frames;
        // The host owns the button and takes it along. The null left behind makes MakeButton below
        // build a new host.
        FreeAndNil(Host);
    }

    // The group shifts the state's frame by 4 per group. In group 1 the normal frame is 4 + 0, the
    // highlighted one 4 + 1 and the disabled one 4 + 3 = 7. Group 5 does not exist with a count of
    // 2, so the shift falls away and the disabled frame is 3 again.
    auto* button = MakeButton<TORVOBtnEx>(8);
    button->SetGroupCount(2);
    button->SetGroup(1);
    EXPECT_EQ(FrameOf(button), 4);
    button->SetFlag(bfHighlight, true);
    EXPECT_EQ(FrameOf(button), 5) << "highlighted shows the hot frame";
    button->SetEnabled(false);
    EXPECT_EQ(FrameOf(button), 7);
    button->SetGroup(5);
    EXPECT_EQ(FrameOf(button), 3) << "a group beyond the count adds nothing";
}

// The same enter and leave is played twice, first with fading off, where neither the counter nor
// the timer may start, then with FadeButtons on.
TEST_F(V2SkinButtonsTest, LeavingFadesOnlyWhenTheOptionsAskForIt)
{
    auto* button = MakeButton<TORVOCustomBtn>(4);
    MoveTo(At(button, 5, 5));
    Pump();
    MoveTo({1500, 900});
    Advance(50);
    EXPECT_EQ(button->FadeCounter(), 0) << "fading is off in this program";
    EXPECT_FALSE(EffectsTimer()->Enabled());

    SharedOptions()->FadeButtons = true;
    MoveTo(At(button, 5, 5));
    Pump();
    MoveTo({1500, 900});
    Advance(50);
    std::vector<Integer> opacities;
    // The limit of 10 ends the loop should the counter not come down to 0, so a failure shows as a
    // wrong list instead of a hang.
    while (button->FadeCounter() > 0 && opacities.size() < 10) {
        Integer frame;
        bool fading;
        button->GetFrame(frame, fading);
        EXPECT_TRUE(fading);
        opacities.push_back(button->FadeOpacity());
        Advance(50);
    }
    // The values fit 255 * n / 6 for n from 6 down to 1, halves rounded to the even number: 212.5
    // gives 212, 127.5 gives 128 and 42.5 gives 42.
    EXPECT_EQ(opacities, (std::vector<Integer>{255, 212, 170, 128, 85, 42}));
    // One more tick runs after the counter has reached 0. By then the button must have left the
    // timer, and the timer, having no client, must have stopped.
    Advance(50);
    EXPECT_FALSE(EffectsTimer()->IsRegistered(button));
    EXPECT_FALSE(EffectsTimer()->Enabled());
}

// PopupAtRightBtn picks the mouse button that opens the menu. The fourth case has two reasons to
// open, the button's own rule and the menu's AutoPopup, and still expects one popup, not two.
TEST_F(V2SkinButtonsTest, PopupRuleAndWhereTheMenuOpens)
{
    struct {
        TPointerButton Button;
        bool AtRight, AutoPopup;
        Integer Shown;
    } cases[] = {
        {TPointerButton::Left, false, true, 1},  {TPointerButton::Left, true, true, 0},
        {TPointerButton::Right, true, false, 1}, {TPointerButton::Right, true, true, 1}, // the menu's own popup
        {TPointerButton::Right, false, false, 0},
    };
    for (const auto& c : cases) {
        auto* button = MakeButton<TORVOCustomBtn>(4);
        auto* menu = New<TPopupMenu>(Host);
        for (Integer i = 0; i < 3; ++i) {
            auto* item = New<TMenuItem>(Host);
            item->SetCaption(u"Item");
            menu->Items()->Add(item);
        }
        menu->SetAutoPopup(c.AutoPopup);
        button->SetPopupMenu(menu);
        button->SetPopupAtRightBtn(c.AtRight);
        Integer shown = 0;
        // Escape is typed from inside the popup event, so the menu that has just opened closes
        // again and the test can go on.
        TEventFunction<TNotifyEvent> popped([&](TObject*) {
            ++shown;
            Headless().TypeKey(VK_ESCAPE);
        });
        menu->SetOnPopup(popped.Event());
        Headless().Click(ToPOINT(At(button, 5, 5)), c.Button);
        Pump();
        EXPECT_EQ(shown, c.Shown) << int(c.Button) << c.AtRight << c.AutoPopup;
        // Opening a menu must not leave the button stuck in its pressed state, whichever mouse
        // button was clicked.
        EXPECT_FALSE(button->HasFlag(bfPressed));
        // Frees the menu while the handler object is still alive, so the menu does not outlast the
        // event it points to.
        FreeAndNil(Host);
    }

    // 3 items give 68 pixels: 40 pixels above the screen's bottom it opens above.
    MakeHost();
    auto* button = MakeButton<TORVOCustomBtn>(4);
    auto* menu = New<TPopupMenu>(Host);
    // Item 1 is a separator and item 3 is hidden. The height is 8 for the frame, 20 for a text
    // item, 5 for the separator and nothing for the hidden item: 8 + 20 + 5 + 20 = 53. Giving the
    // separator a caption makes it 8 + 3 * 20 = 68.
    for (Integer i = 0; i < 4; ++i) {
        auto* item = New<TMenuItem>(Host);
        item->SetCaption(i == 1 ? u"-" : u"Item");
        item->SetVisible(i != 3);
        menu->Items()->Add(item);
    }
    EXPECT_EQ(TORVOCustomBtn::MenuHeight(menu), 8 + 20 + 5 + 20);
    menu->Items()->Items(1)->SetCaption(u"Item");
    EXPECT_EQ(TORVOCustomBtn::MenuHeight(menu), 68);
    const Integer screenHeight = Screen->Height();
    // The button sits 10 below the host's top, so this puts its top edge 40 pixels above the
    // screen's bottom. Below the 10-pixel button 30 pixels remain, too few for 68, so the menu has
    // to end at the button's top edge.
    Host->SetTop(screenHeight - 40 - 10);
    const TPoint corner = button->ClientToScreen({0, 0});
    EXPECT_EQ(corner.Y, screenHeight - 40);
    EXPECT_EQ(button->MenuPoint(menu), (TPoint{corner.X, corner.Y - 68}));
    // With room below, the menu opens at the button's lower left corner, client point (0, 10).
    Host->SetTop(100);
    EXPECT_EQ(button->MenuPoint(menu), button->ClientToScreen({0, 10}));
}

// A click could flip the state twice, once by the switch and once by the action's AutoCheck, and
// two flips would leave it checked. The test starts from checked and expects one flip to false in
// both objects, one OnExecute, and AutoCheck still on afterwards.
TEST_F(V2SkinButtonsTest, ASwitchClickRunsItsActionOnceWithItsOwnAutoCheckKept)
{
    auto* toggle = MakeButton<TORVOSwitch>(6);
    auto* action = New<TAction>(Host);
    action->SetAutoCheck(true);
    Integer runs = 0;
    TEventFunction<TNotifyEvent> run([&](TObject*) { ++runs; });
    action->SetOnExecute(run.Event());
    toggle->SetAction(action);
    toggle->SetChecked(true);

    ClickAt(At(toggle, 5, 5));
    Pump();
    EXPECT_FALSE(toggle->Checked());
    EXPECT_FALSE(action->Checked());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(action->AutoCheck());
}

TEST_F(V2SkinButtonsTest, ClonesMirrorTheirSource)
{
    auto* source = MakeButton<TORVOBtnEx>(8);
    source->SetName(u"Play");
    source->SetHint(u"Play it");
    source->SetGroupCount(2);
    source->SetGroup(1);
    // With nullptr as the second argument the clone ends up under its source's parent and with its
    // source's owner.
    auto* clone = static_cast<TORVOBtnEx*>(source->MakeClone(u"PlayClone", nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsClone());
    EXPECT_EQ(clone->GetSource(), source);
    EXPECT_EQ(clone->Parent(), Host);
    EXPECT_EQ(clone->Owner(), Host);
    EXPECT_EQ(clone->Group(), 1);
    EXPECT_GE(VirtualObjects()->IndexOf(clone), 0);
    EXPECT_EQ(clone->MakeClone(u"Again", nullptr), nullptr) << "a clone is not cloned";
    UnicodeString hint;
    // The test sets no hint on the clone, so the text has to come from the source.
    clone->GetHintText(hint);
    EXPECT_EQ(hint, u"Play it");

    // Changes travel one way. Enabled and Group set on the source reach the clone, but disabling
    // the clone must leave the source enabled.
    source->SetEnabled(false);
    EXPECT_FALSE(clone->Enabled());
    source->SetEnabled(true);
    source->SetGroup(0);
    EXPECT_EQ(clone->Group(), 0);
    clone->SetEnabled(false);
    EXPECT_TRUE(source->Enabled()) << "a clone leaves its source alone";

    auto* toggle = MakeButton<TORVOSwitch>(6);
    auto* mirror = static_cast<TORVOSwitch*>(toggle->MakeClone(u"Mirror", nullptr));
    toggle->SetChecked(true);
    EXPECT_TRUE(mirror->Checked());

    // Taking the clone off the list also takes it away from its owner, so the pointer must not be
    // used after this line.
    VirtualObjects()->Remove(clone);
    EXPECT_EQ(Host->FindComponent(u"PlayClone"), nullptr);
    // The source goes first here. The clone has to drop its pointer at that moment, or the hint
    // request below would reach a freed object.
    Free(toggle);
    UnicodeString orphan;
    mirror->GetHintText(orphan);
    EXPECT_EQ(mirror->GetSource(), nullptr) << "a freed source is forgotten";
}

} // namespace
} // namespace v2
