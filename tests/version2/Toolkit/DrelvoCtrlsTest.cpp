/*
 * Checks a themed button's hover, press, hint, caption and opacity with simulated mouse input on a
 * headless screen. The test button counts its clicks and has a switch for transparency, while its
 * theme draws its face. Input takes effect once messages are pumped; a button that the mouse has
 * left gets a further 50 on the clock before its state is checked.
 */
#include <gtest/gtest.h>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoCtrls.h"

namespace v2 {
namespace {

// A button drawn with its theme's button face.
class TTestSkinButton : public TDrelvoCustomButton {
public:
    TTestSkinButton(TWinControl* AParent, Integer ALeft, Integer ATop) : TDrelvoCustomButton(AParent)
    {
        SetParent(AParent);
        SetBounds(ALeft, ATop, 121, 25);
        // The button handles its own OnClick, so Clicks counts exactly what a program's handler
        // would receive.
        SetOnClick(TNotifyEvent(this, &TTestSkinButton::Clicked));
    }
    Integer Clicks = 0;
    bool Transparent = false;
    void Clicked(TObject*) { ++Clicks; }
    bool IsTransparent() override { return Transparent; }

protected:
    void DrawBackground(TCanvas* ACanvas, TMyButtonState AState) override
    {
        GetTheme()->DrawButton(ACanvas, ClientRect(), AState);
    }
};

class V2DrelvoCtrlsTest : public TDrelvoToolkitTest {};

TEST_F(V2DrelvoCtrlsTest, HoveringTwoButtonsInTurnLeavesOnlyTheSecondHot)
{
    MakeHost();
    auto* first = New<TTestSkinButton>(Host, 10, 10);
    auto* second = New<TTestSkinButton>(Host, 10, 50);
    MoveTo(Centre(first));
    Pump();
    EXPECT_EQ(first->GetState(), mbsHot);
    MoveTo(Centre(second));
    Pump();
    // Time for the first button to notice that the mouse has gone, so that both do not stay hot.
    Advance(50);
    EXPECT_EQ(first->GetState(), mbsNormal);
    EXPECT_EQ(second->GetState(), mbsHot);
    // The mouse still rests on the second button here, so the disabled state has to hide the hot
    // one.
    second->SetEnabled(false);
    EXPECT_EQ(second->GetState(), mbsDisabled) << "disabled wins over hot";
}

TEST_F(V2DrelvoCtrlsTest, APressClicksOnlyWhenReleasedOnTheButton)
{
    MakeHost();
    auto* button = New<TTestSkinButton>(Host, 10, 10);
    MoveTo(Centre(button));
    Pump();
    Headless().PressButton();
    Pump();
    EXPECT_EQ(button->GetState(), mbsPressed);
    // The mouse button is still down when the pointer moves off, so the release happens away from
    // the control and must not click.
    MoveTo({300, 250});
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(button->Clicks, 0);
    Advance(50);
    EXPECT_EQ(button->GetState(), mbsNormal);

    ClickAt(Centre(button));
    Pump();
    EXPECT_EQ(button->Clicks, 1);
}

TEST_F(V2DrelvoCtrlsTest, ActionShortCutsFollowTheHint)
{
    MakeHost();
    auto* button = New<TTestSkinButton>(Host, 10, 10);
    button->SetHint(u"Play");
    auto* action = new TAction(Host);
    // The cases are an action with a shortcut, an action without one, which still gives an empty
    // pair of brackets, and no action at all.
    const struct {
        TShortCut ShortCut;
        bool Linked;
        UnicodeString Expected;
    } cases[] = {
        {ShortCut(Word('P'), TShiftState{ssCtrl}), true, u"Play [Ctrl+P]"},
        {0, true, u"Play []"},
        {0, false, u"Play"},
    };
    for (const auto& c : cases) {
        action->SetShortCut(c.ShortCut);
        action->SetHint(u"Play");
        button->SetAction(c.Linked ? action : nullptr);
        // Set again after SetAction, because linking an action can change the control's hint. Each
        // case thus starts from the same text.
        button->SetHint(u"Play");
        UnicodeString text;
        button->GetHintText(text);
        EXPECT_EQ(text, c.Expected);
    }

    // Through the program's hint: the plain hint window is replaced.
    button->SetAction(action);
    button->SetShowHint(true);
    MoveTo(Centre(button));
    Pump();
    Application->ActivateHint(Centre(button));
    Pump();
    auto* hint = dynamic_cast<TMyHintWindow*>(Application->HintWindow());
    ASSERT_NE(hint, nullptr);
    // The loop's last rounds left the action without a shortcut, hence the empty brackets.
    EXPECT_EQ(hint->HintText(), u"Play []");
}

TEST_F(V2DrelvoCtrlsTest, ACaptionIsDrawnUnlessEmptyOrHidden)
{
    MakeHost();
    auto* button = New<TTestSkinButton>(Host, 10, 10);
    const struct {
        UnicodeString Caption;
        bool Hide;
        bool Text;
    } cases[] = {{u"WWWW", false, true}, {u"", false, false}, {u"WWWW", true, false}};
    for (const auto& c : cases) {
        button->SetCaption(c.Caption);
        button->SetHideCaption(c.Hide);
        // Repaints the host at once, so that the image shows this case's caption and not the one
        // before.
        Host->Repaint();
        Pump();
        const TPoint at = button->ClientToScreen(TPoint{0, 0});
        // Leaves out 2 pixels on each side of the 121 x 25 button, so that its frame is not taken
        // for text.
        const TImageData image = Headless().ScreenImage({at.X + 2, at.Y + 2, at.X + 119, at.Y + 23});
        bool dark = false;
        // A pixel counts as text only if red, green and blue are all below 0x60.
        for (uint32_t p : image.Pixels)
            dark |= (p & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p >> 16 & 0xFF) < 0x60;
        EXPECT_EQ(dark, c.Text) << StringToUtf8(c.Caption) << c.Hide;
    }
}

TEST_F(V2DrelvoCtrlsTest, ATransparentControlIsNotOpaque)
{
    MakeHost();
    auto* button = New<TTestSkinButton>(Host, 10, 10);
    EXPECT_TRUE(button->ControlStyle().Contains(csOpaque));
    button->Transparent = true;
    // Setting the flag does not touch the control style. SkinChanged makes the button work out
    // csOpaque again.
    button->SkinChanged();
    EXPECT_FALSE(button->ControlStyle().Contains(csOpaque));
}

} // namespace
} // namespace v2
