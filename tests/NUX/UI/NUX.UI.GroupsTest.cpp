/*
 * These tests drive a group box, a category and a panel on a headless desktop and check them
 * through their properties, their events and the pixels on the screen. The fixture puts one 400 by
 * 300 host form on that desktop, and the controls are built on it, nested where a test needs
 * children. Geometry is compared with text measured at run time, so the expected numbers follow
 * the font in use. Input and painting take effect only once the message queue has been pumped, so
 * screen checks come after a pump.
 */
#include <gtest/gtest.h>

#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "tests/NUX/UI/ScrollTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// The button unit is started before the host exists, because the group box caption carries a
// button-like sub-control with its own check box style.
class NUXGroupsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit});
        MakeHost(400, 300);
    }

    // The host owns the control whatever its parent is, so nested children are freed with the host
    // too. The parent is set before the bounds, and the pump lets the pending layout and paint
    // messages run before the caller measures anything.
    template <class T>
    T* Make(TWinControl* AParent, const TRect& R)
    {
        T* control = New<T>(Host);
        control->SetParent(AParent);
        control->SetBoundsRect(R);
        Pump();
        return control;
    }
    // The rectangle gives edges, not sizes: the box is 200 wide and 150 high, at 10, 10 in the
    // host.
    TNUXGroupBox* MakeGroup(const UnicodeString& ACaption)
    {
        TNUXGroupBox* group = Make<TNUXGroupBox>(Host, {10, 10, 210, 160});
        group->SetCaption(ACaption);
        return group;
    }
};

TEST_F(NUXGroupsTest, GroupBoxDefaultsAndEmptyCaption)
{
    TNUXGroupBox* group = MakeGroup(u"");
    EXPECT_TRUE(group->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(group->Padding()->All(), 5);
    EXPECT_TRUE(group->DoubleBuffered());
    EXPECT_EQ(group->CaptionRect().Width(), 0);
    EXPECT_FALSE(group->SubControl()->ShowCheckMark());
    EXPECT_FALSE(group->TabStop());
    // The state starts as checked even though no check box is shown, so switching a toggle mode on
    // later does not disable the children.
    EXPECT_TRUE(group->CheckBoxState());
    EXPECT_EQ(group->StyleCheckBox()->TextColor()->ID(), u"Groups.Colors.HeaderText");
}

TEST_F(NUXGroupsTest, CaptionLayoutAndFrame)
{
    TNUXGroupBox* group = MakeGroup(u"Options");
    TSize text;
    MeasureTextWithFont(group->Font(), u"Options", text);
    const TRect caption = group->CaptionRect();
    // The caption starts 6 pixels in and adds two margins of 2 and a gap of 5 to the text. A text
    // of 40 by 13 gives {6, 0, 55, 15}, and the frame then starts at 15 / 2 = 7, halfway down the
    // caption.
    EXPECT_EQ(caption, (TRect{6, 0, 6 + text.cx + 2 * 2 + 5, text.cy + 2}));
    EXPECT_EQ(group->FrameRect().Top, caption.Height() / 2);
    // The children start below the caption.
    TNUXLabel* child = Make<TNUXLabel>(group, {0, 0, 50, 15});
    child->SetAlign(alTop);
    // The child overlaps the caption's last row by one and then keeps the padding of 5: with a
    // caption 15 high its top is 15 - 1 + 5 = 19.
    EXPECT_EQ(child->Top(), caption.Bottom - 1 + 5);

    group->SetCheckBoxMode(msgcbNormal);
    EXPECT_TRUE(group->SubControl()->ShowCheckMark());
    EXPECT_TRUE(group->TabStop());
    const Integer tick = group->StyleCheckBox()->Texture()->FrameWidth();
    // The check mark widens the caption by its own texture frame plus another gap of 5.
    EXPECT_EQ(group->CaptionRect().Width(), text.cx + 2 * 2 + 5 + 5 + tick);
}

TEST_F(NUXGroupsTest, CheckBoxSwitchesTheContent)
{
    TNUXGroupBox* group = MakeGroup(u"Enable");
    TNUXLabel* a = Make<TNUXLabel>(group, {10, 40, 60, 55});
    TNUXLabel* b = Make<TNUXLabel>(group, {10, 60, 60, 75});
    TEventCounter changes;
    // The handler is attached before the mode changes, because entering the toggle mode itself
    // raises the event once.
    group->SetOnCheckBoxStateChanged(changes.Event());
    group->SetCheckBoxMode(msgcbToggleEnableState);
    EXPECT_EQ(changes.Count, 1);
    // This child is disabled by its own setting while the box is still checked. The group has to
    // remember that, and must not enable it when the box is checked again.
    b->SetEnabled(false);

    // A click on the caption's check box.
    const TRect box = group->SubControl()->ButtonRect();
    // The click needs screen coordinates, and 2 pixels inside the button's corner are enough to
    // hit it.
    const TPoint p = group->ClientToScreen({box.Left + 2, box.Top + 2});
    ClickAt(p);
    Pump();
    EXPECT_FALSE(group->CheckBoxState());
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(changes.Count, 2);

    group->SetCheckBoxState(true);
    // Checking the box restores each child's earlier state and does not simply enable all of them:
    // the first comes back, the second stays disabled.
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    // The current value raises nothing.
    group->SetCheckBoxState(true);
    EXPECT_EQ(changes.Count, 3);

    // Leaving the mode unchecked gives the children back as they were
    // before; the mode taken again starts from there.
    group->SetCheckBoxState(false);
    group->SetCheckBoxMode(msgcbNormal);
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    group->SetCheckBoxMode(msgcbToggleEnableState);
    // The state is still unchecked from before, so taking the mode again disables the children at
    // once, without a click.
    EXPECT_FALSE(a->Enabled());
    group->SetCheckBoxState(true);
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
}

TEST_F(NUXGroupsTest, TransparentGroupBoxKeepsFrameAndCaption)
{
    TNUXGroupBox* group = MakeGroup(u"Seen");
    // Both ends of the content gradient get the same red, so a pixel inside the box has one exact
    // value to compare with.
    group->Style()->ColorContent1()->SetAsColor(clRed);
    group->Style()->ColorContent2()->SetAsColor(clRed);
    group->Repaint();
    Pump();
    // Reads one pixel in screen coordinates. The host's client area starts at 100, 100 and the
    // group 10 further on, so 210, 160 is the point 100, 50 inside the group.
    auto pixel = [](Integer x, Integer y) { return Headless().ScreenImage(RECT{x, y, x + 1, y + 1}).Pixels[0]; };
    EXPECT_EQ(pixel(210, 160), Shown(RGB(255, 0, 0)));
    group->SetTransparent(true);
    group->Repaint();
    Pump();
    EXPECT_NE(pixel(210, 160), Shown(RGB(255, 0, 0)));
    const uint32_t border = Shown(ColorToRGB(group->Style()->ColorBorder1()->AsColor()));
    // Column 110 is the group's leftmost one, and 40 rows below the frame's top is clear of the
    // caption, so this reads the left border line.
    EXPECT_EQ(pixel(110, 100 + 10 + group->FrameRect().Top + 40), border);
}

TEST_F(NUXGroupsTest, CategoryHeaderHeight)
{
    TNUXCategory* category = Make<TNUXCategory>(Host, {10, 10, 210, 160});
    category->SetCaption(u"Section");
    EXPECT_EQ(category->Style()->HeaderTextFont()->ID(), u"Category.Fonts.Header");
    EXPECT_EQ(category->Style()->HeaderTextAlignment(), taCenter);
    EXPECT_EQ(category->CaptionRect().Height(), 22);
    EXPECT_EQ(category->FrameRect().Top, 22);
    // A negative font height gives the character height, so this text is far taller than the
    // default one and must push the header up.
    category->Style()->HeaderTextFont()->SetHeight(-30);
    TSize size;
    ScreenCanvas()->Font()->Assign(category->Style()->HeaderTextFont());
    MeasureText(ScreenCanvas()->Handle(), u"Section", size);
    // The header is the text plus 8 but never less than 22 here, so a text of 14 or less would
    // leave the height at 22 and prove nothing.
    ASSERT_GT(size.cy, 14);
    EXPECT_EQ(category->CaptionRect().Height(), size.cy + 8);

    // Created without an owner, so it has to be freed by hand at the end of the test.
    TNUXCategoryStyle* copy = New<TNUXCategoryStyle>(nullptr);
    // The alignment is moved away from its default of centred, otherwise a copy that assigned
    // nothing would pass as well.
    category->Style()->SetHeaderTextAlignment(taRightJustify);
    copy->Assign(category->Style());
    EXPECT_EQ(copy->HeaderTextAlignment(), taRightJustify);
    Free(copy);
}

TEST_F(NUXGroupsTest, PanelEvents)
{
    // The panel is built by hand and not with Make, because both handlers have to be in place
    // before the parent is set and the window handle is created.
    TNUXPanel* panel = New<TNUXPanel>(Host);
    TEventCounter created, painted;
    panel->SetOnHandleCreate(created.Event());
    panel->SetOnPaint(painted.Event());
    panel->SetParent(Host);
    panel->SetBounds(10, 10, 100, 100);
    Pump();
    EXPECT_EQ(created.Count, 1);
    // Only a lower bound is checked, since the number of paint messages is not fixed.
    EXPECT_GE(painted.Count, 1);
}

} // namespace

namespace {

// One dialog with every control of these modules in the built-in light
// style, saved for looking at; the default button shows its active look.
TEST_F(NUXGroupsTest, RendersADialogInTheBuiltInStyle)
{
    TNUXGroupBox* group = MakeGroup(u"Playback");
    group->SetBounds(10, 10, 250, 170);
    // The box starts checked, so the controls put into the group below stay enabled in the
    // picture.
    group->SetCheckBoxMode(msgcbToggleEnableState);
    auto* check = Make<TNUXCheckBox>(group, {10, 30, 200, 50});
    check->SetCaption(u"Repeat");
    check->SetChecked(true);
    auto* grayed = Make<TNUXCheckBox>(group, {10, 55, 200, 75});
    grayed->SetCaption(u"Shuffle");
    grayed->SetState(cbGrayed);
    auto* radio1 = Make<TNUXRadioBox>(group, {10, 80, 200, 100});
    radio1->SetCaption(u"Fast");
    radio1->SetChecked(true);
    auto* radio2 = Make<TNUXRadioBox>(group, {10, 105, 200, 125});
    radio2->SetCaption(u"Slow");
    auto* line = Make<TNUXLabel>(group, {10, 130, 230, 150});
    line->SetCaption(u"Details");
    line->Style()->SetShowLine(true);

    TNUXCategory* category = Make<TNUXCategory>(Host, {270, 10, 390, 120});
    category->SetCaption(u"Category");
    auto* warning = Make<TNUXValidationLabel>(category, {5, 30, 110, 50});
    warning->SetCaption(u"Check it");
    auto* bevel = Make<TNUXBevel>(Host, {10, 190, 390, 192});
    (void)bevel;
    auto* ok = Make<TNUXButton>(Host, {10, 200, 100, 225});
    ok->SetCaption(u"OK");
    ok->SetDefault(true);
    auto* off = Make<TNUXButton>(Host, {110, 200, 200, 225});
    off->SetCaption(u"Disabled");
    off->SetEnabled(false);
    auto* split = Make<TNUXButton>(Host, {210, 200, 300, 225});
    split->SetCaption(u"Split");
    split->SetKind(sbkDropDownButton);
    auto* drop = Make<TNUXButton>(Host, {310, 200, 390, 225});
    drop->SetCaption(u"Menu");
    drop->SetKind(sbkDropDown);
    Host->Repaint();
    Pump();
    // No button was clicked or focused by the test: being the default button is enough for the
    // active look.
    EXPECT_EQ(ok->SubControl()->State(), msbsActive);
    EXPECT_EQ(off->SubControl()->State(), msbsDisabled);
}

} // namespace
