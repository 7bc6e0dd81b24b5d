/*
 * Tests a label that lays out text with BB code: reuse of the layout, link clicks, wrapping,
 * scrolling and borders. The fixture counts layout calculations and records the links passed to
 * its handler, and its Handle flag decides whether a click counts as handled or goes on to the
 * shell. Positions are read from the label's view and layout, so the tests do not depend on font
 * metrics. Pump has to run after a change or an input before those positions are read.
 */
#include "NUX/Controls/NUX.UI.Labels.BB.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "tests/NUX/UI/UITestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace {

class TNUXBBLabelTest : public TNUXUITest {
public:
    void Calculated(TObject*) { ++Calculations; }
    void LinkExecute(TObject*, const UnicodeString& AText, const UnicodeString& ALink, bool& AHandled)
    {
        // Text and target are joined into one string so that a single comparison covers both.
        Links.push_back(AText + u"|" + ALink);
        AHandled = Handle;
    }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Label = New<TNUXBBLabel>(Host);
        Label->SetParent(Host);
        Label->SetBounds(10, 10, 200, 100);
        Label->SetOnCalculated(TNotifyEvent(this, &TNUXBBLabelTest::Calculated));
        Pump();
    }
    TNUXBBLabelSubClassViewInfo* View() const { return Label->SubClass()->View(); }
    TNUXFormatedTextLayout* Layout() const { return Label->SubClass()->FormattedText()->Layout(); }
    // The screen point of the middle of the first span that links.
    TPoint LinkPoint()
    {
        // Walks the rows and their spans in layout order and stops at the first span whose run has
        // a link.
        for (Integer r = 0; r < Layout()->Count(); ++r)
            for (Integer s = 0; s < (*Layout())[r]->Count(); ++s) {
                TNUXFormatedTextLayoutRowSpan* span = (*(*Layout())[r])[s];
                if (!span->Run()->Link().empty()) {
                    // Span rectangles are relative to the text origin, so the origin is added
                    // before converting to screen coordinates. With an origin of 5 and a span from
                    // 20 to 60, x becomes 5 + 40 = 45.
                    const TPoint origin = View()->TextOrigin();
                    const TRect& b = span->Rect();
                    return Label->ClientToScreen(
                        TPoint{origin.X + (b.Left + b.Right) / 2, origin.Y + (b.Top + b.Bottom) / 2});
                }
            }
        // The failure is recorded without ending the test, so a point still has to be returned.
        ADD_FAILURE() << "no link";
        return {};
    }

    TNUXBBLabel* Label = nullptr;
    int Calculations = 0;
    std::vector<UnicodeString> Links;
    bool Handle = false;
};

TEST_F(TNUXBBLabelTest, TheSameTextIsNotLaidOutAgain)
{
    Label->SetText(u"[B]Hello[/B] world");
    // The count itself is not fixed, since one change may calculate more than once; only whether
    // it grows matters.
    const int calculations = Calculations;
    EXPECT_GT(calculations, 0);
    Label->SetText(u"[B]Hello[/B] world");
    EXPECT_EQ(Calculations, calculations);
    Label->SetText(u"Other");
    EXPECT_GT(Calculations, calculations);
}

TEST_F(TNUXBBLabelTest, LinkClickGoesToTheHandlerOrTheShell)
{
    // The sandbox has to exist before the first click, because it records what would be opened by
    // the shell.
    TXdgSandbox sandbox;
    Label->SetText(u"See [URL=https://example.org/a]the page[/URL] now");
    Label->SetOnLinkExecute(TNUXBBLabelLinkExecuteEvent(this, &TNUXBBLabelTest::LinkExecute));
    Pump();
    const TPoint link = LinkPoint();
    // The hit test expects client coordinates, while the link point is a screen point.
    Label->UpdateHitTest(Label->ScreenToClient(link));
    EXPECT_EQ(Label->SubClass()->Controller()->HitTest()->Cursor(), crHandPoint);

    Handle = true;
    ClickAt(link);
    Pump();
    EXPECT_EQ(Links, (std::vector<UnicodeString>{u"the page|https://example.org/a"}));
    EXPECT_FALSE(sandbox.OpenerRan());

    Handle = false;
    Advance(1000); // no double click
    ClickAt(link);
    Pump();
    // The handler is asked again and declines this time, which is why the address reaches the
    // opener.
    EXPECT_EQ(Links.size(), 2u);
    EXPECT_EQ(sandbox.WaitForOpened(), (std::vector<std::string>{"https://example.org/a"}));

    ClickAt(Label->ClientToScreen(TPoint{2, 90})); // no link there
    Pump();
    EXPECT_EQ(Links.size(), 2u);
}

TEST_F(TNUXBBLabelTest, WrapAndHorizontalScrolling)
{
    const UnicodeString text = u"a long line of many words that cannot fit into the label at once";
    Label->SetText(text);
    Pump();
    // Wrapping is on by default: the text takes several rows, none wider than the client area, so
    // no horizontal scroll bar is needed.
    EXPECT_GT(Layout()->Count(), 1);
    EXPECT_LE(View()->ContentSize().cx, View()->ClientBounds().Width());
    EXPECT_FALSE(View()->VisibleScrollBars().Contains(sbHorizontal));

    Label->SetWordWrap(false);
    Pump();
    EXPECT_EQ(Layout()->Count(), 1);
    EXPECT_GT(View()->ContentSize().cx, View()->ClientBounds().Width());
    ASSERT_TRUE(View()->VisibleScrollBars().Contains(sbHorizontal));
    // The mouse is placed over the label first so that the wheel turn reaches it.
    MoveTo(Centre(Label));
    Headless().PressKey(VK_SHIFT);
    Headless().TurnWheel(-120);
    // The wheel message has to be handled while Shift is still down; releasing the key first would
    // make it a vertical scroll.
    Pump();
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_GT(View()->ViewPortX(), 0);
    EXPECT_EQ(View()->ViewPortY(), 0);
}

TEST_F(TNUXBBLabelTest, MakeVisibleAlignsATallRowsTop)
{
    Label->SetBounds(10, 10, 200, 10); // shorter than a row
    UnicodeString text;
    for (int i = 0; i < 8; ++i)
        text += u"line " + IntToStr(i) + u"\n";
    Label->SetText(text);
    Pump();
    // Row 5 is used below, so at least six rows must exist.
    ASSERT_GE(Layout()->Count(), 6);
    Label->MakeVisible(5);
    EXPECT_EQ(View()->ViewPortY(), (*Layout())[5]->Rect().Top);
    // Going back up has to align the top as well, not just scroll until some part of the row
    // shows.
    Label->MakeVisible(2);
    EXPECT_EQ(View()->ViewPortY(), (*Layout())[2]->Rect().Top);
}

TEST_F(TNUXBBLabelTest, BordersInsetTheContent)
{
    Label->SetBorders({mLeft, mTop, mRight, mBottom});
    Pump();
    // Each border takes 2 pixels, so the width of 200 ends at 198.
    EXPECT_EQ(Label->SubClass()->Bounds().Left, 2);
    EXPECT_EQ(Label->SubClass()->Bounds().Top, 2);
    EXPECT_EQ(Label->SubClass()->Bounds().Right, 198);
}

// Needs no window: it only looks up the published properties by name. If one were renamed, stored
// forms that use the old name could no longer be read.
TEST(TNUXBBLabelClass, PublishesWhatStreamsRead)
{
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXBBLabel::StaticClass(), u"Text"},
        {TNUXBBLabel::StaticClass(), u"Borders"},
        {TNUXBBLabel::StaticClass(), u"OnLinkExecute"},
        {TNUXBBLabel::StaticClass(), u"StyleScrollBox"},
    };
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
