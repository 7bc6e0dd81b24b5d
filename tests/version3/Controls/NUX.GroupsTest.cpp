/*
 * Runs the group box and the category on a 500 x 400 host form and checks how the caption check
 * box drives the children, and where the caption, header and content lie. The fixture puts one
 * group box with three panels on the form. Tests change it through its setters or through real
 * clicks on its caption, then read the panels' enabled states and the rectangles. Expected sizes
 * come from measuring the text with the control's own font, so they hold for whatever font is in
 * use.
 */
#include "version3/Controls/NUX.Groups.h"

#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

class V3GroupsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(500, 400);
        Group = New<TNUXGroupBox>(Host);
        Group->SetParent(Host);
        Group->SetBounds(10, 10, 300, 200);
        for (Integer i = 0; i < 3; ++i) {
            Children[i] = New<TNUXPanel>(Host);
            Children[i]->SetParent(Group);
            Children[i]->SetBounds(20, 40 + 40 * i, 100, 30);
        }
        Pump();
    }
    // Headless input takes screen coordinates while the tests think in client ones, so points pass
    // through here first.
    static POINT At(TControl* AControl, TPoint P)
    {
        const TPoint p = AControl->ClientToScreen(P);
        return {p.X, p.Y};
    }
    void ClickCaption()
    {
        // The caption rectangle is read anew for each click, since it changes with the caption and
        // the mode. Three pixels from its left edge the click lands on the check box end, and
        // pumping messages lets the state change before the caller looks.
        const TRect r = Group->CaptionSubControl()->Bounds();
        Headless().Click(At(Group, {r.Left + 3, (r.Top + r.Bottom) / 2}));
        Application->ProcessMessages();
    }
    std::vector<bool> Enabled() const
    {
        return {Children[0]->Enabled(), Children[1]->Enabled(), Children[2]->Enabled()};
    }
    // Where a client-aligned child starts, less the padding.
    static Integer ContentTop(TNUXCustomControl* AControl)
    {
        // The probe has no owner and is freed here, so measuring leaves the control's children as
        // they were.
        TNUXPanel* probe = New<TNUXPanel>(nullptr);
        probe->SetParent(AControl);
        probe->SetAlign(alClient);
        const Integer top = probe->Top() - AControl->Padding()->Top();
        Free(probe);
        return top;
    }

    TNUXGroupBox* Group = nullptr;
    TNUXPanel* Children[3] = {};
};

TEST_F(V3GroupsTest, ToggleModeRemembersTheChildrenThatWereAlreadyDisabled)
{
    TEventCounter changes;
    Group->SetOnCheckBoxStateChanged(changes.Event());
    Group->SetCaption(u"Shadow");
    Group->SetCheckBoxMode(msgcbToggleEnableState);
    EXPECT_EQ(changes.Count, 1) << "a mode change reports too";
    // Disabled while the box is still checked, so unchecking finds one child already off. That
    // child must be remembered, or checking again would wrongly enable all three.
    Children[1]->SetEnabled(false);
    EXPECT_TRUE(Group->TabStop()) << "the caption check box takes the focus";
    const TRect caption = Group->CaptionSubControl()->Bounds();
    Headless().MoveMouse(At(Group, {caption.Left + 3, caption.Top + 3}));
    Application->ProcessMessages();
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);

    ClickCaption();
    EXPECT_FALSE(Group->CheckBoxState());
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));
    ClickCaption();
    EXPECT_TRUE(Group->CheckBoxState());
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, true})) << "the one disabled before stays so";
    EXPECT_EQ(changes.Count, 3);
}

TEST_F(V3GroupsTest, AModeChangeForgetsTheRememberedChildren)
{
    TEventCounter changes;
    Group->SetOnCheckBoxStateChanged(changes.Event());
    Group->SetCheckBoxMode(msgcbToggleEnableState);
    // The same start as in toggle mode, but the mode is left while unchecked, which drops the
    // memory of this child.
    Children[1]->SetEnabled(false);
    Group->SetCheckBoxState(false);
    Group->SetCheckBoxMode(msgcbNormal);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false})) << "leaving the mode unchecked changes nothing";
    EXPECT_EQ(changes.Count, 3);
    Group->SetCheckBoxState(true);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false})) << "the normal mode only reports";
    EXPECT_EQ(changes.Count, 4);
    // The box is checked at this point, so entering the toggle mode enables the children at once.
    Group->SetCheckBoxMode(msgcbToggleEnableState);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true})) << "the remembered child was forgotten";
    Group->SetCheckBoxMode(msgcbNone);
    EXPECT_FALSE(Group->TabStop());
}

TEST_F(V3GroupsTest, CaptionRectangleAndContentOffsets)
{
    EXPECT_EQ(Group->CaptionRect().Width(), 0) << "no caption, no check box";
    EXPECT_EQ(ContentTop(Group), 2) << "that of the top border";
    EXPECT_EQ(Group->Padding()->Left(), 5);

    Group->SetCaption(u"Options");
    TSize text{};
    MeasureTextWithFont(Group->Font(), u"Options", text);
    // The caption starts 6 pixels in and is 9 wider than its text: a text of 40 x 13 gives (6, 0,
    // 55, 14).
    EXPECT_EQ(Group->CaptionRect(), Rect(6, 0, 6 + text.cx + 9, text.cy + 1));
    EXPECT_EQ(ContentTop(Group), text.cy + 1 - 1);
    // The frame's top line runs through the middle of the caption: a caption 14 high puts it at 7.
    EXPECT_EQ(Group->FrameRect().Top, (text.cy + 1) / 2);

    Group->SetCheckBoxMode(msgcbNormal);
    const TSize glyph = Group->StyleButton()->GetTexture(0)->GetFrameSize();
    EXPECT_EQ(Group->CaptionRect().Width(), text.cx + 9 + glyph.cx + 5);

    Group->SetCaption(UnicodeString(200, u'W'));
    EXPECT_EQ(Group->CaptionRect().Width(), 300 - 12) << "cut to the client width less 12";
}

TEST_F(V3GroupsTest, CategoryHeaderIsAtLeast22Pixels)
{
    TNUXCategory* category = New<TNUXCategory>(Host);
    category->SetParent(Host);
    category->SetBounds(320, 10, 160, 200);
    category->SetCaption(u"Layout");
    TNUXPanel* child = New<TNUXPanel>(Host);
    child->SetParent(category);
    child->SetAlign(alClient);
    Pump();

    struct Case {
        Integer FontHeight;
    } cases[] = {{6}, {11}, {40}};
    for (const Case& c : cases) {
        // The three heights reach both sides of the minimum: a text 10 high gives 18 and is raised
        // to 22, one 40 high gives 48.
        category->Style()->HeaderTextFont()->SetHeight(c.FontHeight);
        category->SetBounds(320, 10, 160, 200);
        TFont* font = New<TFont>();
        font->Assign(category->Style()->HeaderTextFont());
        TSize text{};
        MeasureTextWithFont(font, u"Layout", text);
        Free(font);
        EXPECT_EQ(category->HeaderRect().Height(), std::max(Integer(text.cy) + 8, 22)) << c.FontHeight;
        EXPECT_GE(category->HeaderRect().Height(), 22);
        EXPECT_EQ(child->Top(), category->HeaderRect().Bottom + 1 + 5) << "below the header, inside the padding";
    }
}

} // namespace
} // namespace v3
