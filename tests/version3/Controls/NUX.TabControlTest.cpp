/*
 * Feeds headless mouse and key input to a tab control and a page control, then reads back the
 * active index, tab rectangles, focus and change events. One fixture makes a host and builds tab
 * controls on request; a second extends it with a page control of three pages, each holding one
 * focusable button. The input helpers pump messages before they return, so a test can check state
 * straight after calling them. Positions come from the control's own view items, which follow the
 * visible tabs, while the active index counts hidden tabs too.
 */
#include "version3/Controls/NUX.TabControl.h"

#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"

namespace v3 {
namespace {

class V3TabControlTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        // The controls below take Host as owner or parent, so it has to exist before a test body
        // runs. At 500 by 400 it leaves room for the 300 by 200 control placed at (10, 10).
        MakeHost(500, 400);
    }
    // An empty list gives a control without tabs. The change handler is attached after the
    // captions are added, so a selection change raised while the tabs are being filled in does not
    // reach Changes.
    TNUXTabControl* MakeTabs(std::initializer_list<const char16_t*> ACaptions)
    {
        auto* tabs = New<TNUXTabControl>(Host);
        tabs->SetParent(Host);
        tabs->SetBounds(10, 10, 300, 200);
        for (const char16_t* caption : ACaptions)
            tabs->Tabs()->AddTab(caption, nullptr);
        tabs->SetOnTabChanged(OnChanged.Event());
        Pump();
        return tabs;
    }
    // AViewIndex counts entries of ViewItems, not of Tabs, so a hidden tab shifts the numbers
    // after it. There is no range check. The click goes to the middle of the tab: bounds from 53
    // to 103 give x = 78, well away from the pixel shared with a neighbour.
    static void ClickTab(TNUXCustomTabControl* ATabs, Integer AViewIndex)
    {
        const TRect r = ATabs->ViewItems()[size_t(AViewIndex)].Bounds;
        const TPoint p = ATabs->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Headless().Click(ToPOINT(p));
        Pump();
    }
    // Messages are processed after each step, so the main key is handled while the modifiers are
    // still down. The modifiers go up in the order they went down, and none stays pressed for the
    // next chord.
    static void Chord(std::initializer_list<UINT> AModifiers, UINT AKey)
    {
        for (UINT m : AModifiers) {
            Headless().PressKey(m);
            Application->ProcessMessages();
        }
        Headless().TypeKey(AKey);
        Application->ProcessMessages();
        for (UINT m : AModifiers) {
            Headless().ReleaseKey(m);
            Application->ProcessMessages();
        }
    }

    // Indexes from OnTabChanged, in the order they arrive. MakeTabs connects the event; the page
    // control of the derived fixture is not connected to it.
    std::vector<Integer> Changes;
    TEventFunction<TNUXTabsActiveChangeEvent> OnChanged{[this](TObject*, Integer AIndex) { Changes.push_back(AIndex); }};
};

TEST_F(V3TabControlTest, WithoutTabsTheFrameFillsTheClientAndTheIndexIsMinusOne)
{
    TNUXTabControl* tabs = MakeTabs({});
    EXPECT_EQ(tabs->GetTabHeight(), 0);
    EXPECT_EQ(tabs->ActiveIndex(), -1);
    EXPECT_EQ(tabs->FrameRect(), tabs->ClientRect());
    // Zero, a positive index and a negative one all end at -1, since there is no tab to clamp to.
    for (Integer value : {0, 3, -7}) {
        tabs->SetActiveIndex(value);
        EXPECT_EQ(tabs->ActiveIndex(), -1) << value;
    }
}

TEST_F(V3TabControlTest, HeaderTabsShareTheWidthAndTheLastTakesTheRest)
{
    TNUXTabControl* tabs = MakeTabs({u"One", u"Two", u"Three"});
    tabs->OptionsView()->SetStyle(tsHeader);
    // Two gaps of 2 pixels leave 101 - 4 = 97 for three tabs. 97 / 3 is 32 with 1 left over, so
    // the last tab is 33 wide and ends at 68 + 33 = 101, the full width.
    tabs->SetBounds(10, 10, 101, 100);
    ASSERT_EQ(tabs->ViewItems().size(), 3u);
    std::vector<Integer> widths, lefts;
    for (const TNUXTabViewItem& item : tabs->ViewItems()) {
        widths.push_back(item.Bounds.Width());
        lefts.push_back(item.Bounds.Left);
    }
    EXPECT_EQ(widths, (std::vector<Integer>{32, 32, 33}));
    EXPECT_EQ(lefts, (std::vector<Integer>{0, 34, 68}));
    EXPECT_EQ(tabs->ViewItems()[0].Bounds.Height(), tabs->GetTabHeight() - 2) << "less the indent";
}

TEST_F(V3TabControlTest, TabsOfMeasuredWidthOverlapAndTheActiveOneGrows)
{
    TNUXTabControl* tabs = MakeTabs({u"One", u"Two"});
    tabs->OptionsView()->SetTabWidth(50);
    // These references point into the view item list, so they are taken after the width is set,
    // and nothing changes the layout while they are in use.
    const TNUXTabViewItem& active = tabs->ViewItems()[0];
    const TNUXTabViewItem& other = tabs->ViewItems()[1];
    const Integer height = tabs->GetTabHeight();
    // A width of 50 grows by 2 on both sides to 54. The other tab keeps 50, from 53 to 103, and
    // starts one pixel before the active tab's right edge at 54.
    EXPECT_EQ(active.Bounds, (TRect{0, 0, 54, height + 2})) << "2 to each side and 2 down";
    EXPECT_EQ(other.Bounds, (TRect{53, 2, 103, height})) << "2 lower, one pixel over the neighbour";
    EXPECT_EQ(tabs->FrameRect().Top, height);
}

TEST_F(V3TabControlTest, HidingTabsMovesTheSelectionOnAndWraps)
{
    TNUXTabControl* tabs = MakeTabs({u"A", u"B", u"C"});
    tabs->SetActiveIndex(2);
    // The last tab is the active one here, so the search for a successor has to run past the end
    // and start again at the front.
    tabs->Tabs()->Items(2)->SetVisible(false);
    EXPECT_EQ(tabs->ActiveIndex(), 0) << "wraps to the first";
    EXPECT_EQ(tabs->ViewItems().size(), 2u);

    Changes.clear();
    // Index 2 still names the hidden tab C, although ViewItems now has two entries, because the
    // active index counts hidden tabs as well.
    tabs->SetActiveIndex(2);
    EXPECT_EQ(Changes, (std::vector<Integer>{2, 0})) << "a hidden tab is selected first, then left";

    // Three tabs still exist after this, but with none visible the control reports the same index
    // and height as one that has no tabs.
    tabs->Tabs()->Items(0)->SetVisible(false);
    tabs->Tabs()->Items(1)->SetVisible(false);
    EXPECT_EQ(tabs->ActiveIndex(), -1);
    EXPECT_EQ(tabs->GetTabHeight(), 0);
    EXPECT_EQ(tabs->GetActiveTab(), nullptr);
}

TEST_F(V3TabControlTest, TheMouseAndArrowsChooseTabsAndKeepTheFocusOnTheStrip)
{
    TNUXTabControl* tabs = MakeTabs({u"A", u"B", u"C"});
    auto* child = New<TNUXButton>(Host);
    child->SetParent(tabs);
    // The child starts at y = 40 to stay below the strip, so that clicks on the tabs do not land
    // on it.
    child->SetBounds(10, 40, 100, 60);
    child->SetTabStop(true);
    Pump();
    ClickTab(tabs, 1);
    EXPECT_EQ(tabs->ActiveIndex(), 1);
    EXPECT_TRUE(tabs->Focused()) << "a click on a tab focuses the strip";
    Headless().TypeKey(VK_RIGHT);
    Pump();
    EXPECT_EQ(tabs->ActiveIndex(), 2);
    Headless().TypeKey(VK_RIGHT);
    Pump();
    EXPECT_EQ(tabs->ActiveIndex(), 2) << "clamped";
    Headless().TypeKey(VK_LEFT);
    Pump();
    EXPECT_EQ(tabs->ActiveIndex(), 1);
    EXPECT_TRUE(tabs->Focused()) << "arrows stay on the strip";
    // Four inputs give three events: the second right arrow was clamped at the last tab and
    // changed nothing.
    EXPECT_EQ(Changes, (std::vector<Integer>{1, 2, 1}));

    // Tab 1 is active at this point, so tab 0 is one that a click would switch to.
    const TRect r = tabs->ViewItems()[0].Bounds;
    Headless().MoveMouse(ToPOINT(tabs->ClientToScreen(TPoint{r.Left + 5, r.Top + 5})));
    Pump();
    EXPECT_EQ(Headless().Cursor(), IDC_HAND) << "over a tab that is not the active one";
}

TEST_F(V3TabControlTest, ControlKeysFromAChildStepThroughTheVisibleTabs)
{
    TNUXTabControl* tabs = MakeTabs({u"A", u"B", u"C", u"D"});
    auto* child = New<TNUXButton>(Host);
    child->SetParent(tabs);
    child->SetBounds(10, 40, 100, 60);
    child->SetTabStop(true);
    Pump();
    child->SetFocus();
    Pump();
    tabs->Tabs()->Items(2)->SetVisible(false);
    tabs->Tabs()->Items(3)->SetVisible(false);
    tabs->SetActiveIndex(1);
    // The focus is put back on the child after the index change, so the chords below start from a
    // control inside the tab control and not from the strip.
    child->SetFocus();
    Pump();

    // The step from index 1 skips the hidden 2 and 3 and comes round to 0. With two visible tabs,
    // either direction leads to the other tab, so the start index decides which wrap is exercised.
    Chord({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(tabs->ActiveIndex(), 0) << "past the hidden ones, wrapping";
    EXPECT_TRUE(child->Focused()) << "the page's first control takes the focus";
    Chord({VK_CONTROL, VK_SHIFT}, VK_TAB);
    EXPECT_EQ(tabs->ActiveIndex(), 1);
    Chord({VK_CONTROL}, VK_NEXT);
    EXPECT_EQ(tabs->ActiveIndex(), 0);
    Chord({VK_CONTROL}, VK_PRIOR);
    EXPECT_EQ(tabs->ActiveIndex(), 1);
    // Shift reverses Ctrl+Tab, but the page keys carry their own direction, and adding Shift makes
    // them do nothing.
    Chord({VK_CONTROL, VK_SHIFT}, VK_NEXT);
    EXPECT_EQ(tabs->ActiveIndex(), 1) << "Ctrl alone";
}

// Adds a page control with the pages General, Fonts and Colors. A page joins the control through
// SetParent, which also gives it a tab, so the page order here is the order of the calls.
class V3PageControlTest : public V3TabControlTest {
protected:
    void SetUp() override
    {
        V3TabControlTest::SetUp();
        Pages = New<TNUXPageControl>(Host);
        Pages->SetParent(Host);
        Pages->SetBounds(10, 10, 300, 200);
        for (const char16_t* caption : {u"General", u"Fonts", u"Colors"}) {
            auto* page = New<TNUXPageControlPage>(Host);
            page->SetParent(Pages);
            // The caption is set after the page has its tab, so the tab text has to follow a later
            // change of the page.
            page->SetCaption(caption);
            auto* edit = New<TNUXButton>(Host);
            edit->SetParent(page);
            edit->SetTabStop(true);
            Edits.push_back(edit);
        }
        Pump();
    }

    TNUXPageControl* Pages = nullptr;
    // Holds buttons, whatever the name says. Entry i sits on the page created as number i and does
    // not move when pages are reordered.
    std::vector<TNUXButton*> Edits;
};

TEST_F(V3TabControlTest, AStoredPageControlComesBackWithItsActivePage)
{
    StartUnits({&NUXTabControlUnit});
    auto* pages = New<TNUXPageControl>(Host);
    pages->SetParent(Host);
    for (const char16_t* caption : {u"General", u"Fonts", u"Colors"}) {
        auto* page = New<TNUXPageControlPage>(pages);
        page->SetParent(pages);
        page->SetCaption(caption);
    }
    // Moving General from 0 to 2 gives Fonts, Colors, General. The stored order thus differs from
    // the order of creation, and a reader that restored creation order would fail the caption
    // checks.
    pages->Pages(0)->SetPageIndex(2); // streams visit the pages in tab order
    pages->SetActiveIndex(2);
    TMemoryStream stream;
    WriteComponentToStream(&stream, pages);

    auto* loaded = New<TNUXPageControl>(Host);
    loaded->SetParent(Host);
    // Writing leaves the position at the end of the data, so it goes back to 0 before the read.
    stream.SetPosition(0);
    ReadComponentFromStream(&stream, loaded);
    ASSERT_EQ(loaded->PageCount(), 3);
    EXPECT_EQ(loaded->Tabs()->Items(0)->Caption(), u"Fonts");
    EXPECT_EQ(loaded->Tabs()->Items(2)->Caption(), u"General");
    EXPECT_EQ(loaded->ActiveIndex(), 2) << "read before the pages, applied once they are there";
}

TEST_F(V3PageControlTest, PagesFollowTheirTabsAndShareTheContentArea)
{
    ASSERT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->Tabs()->Items(1)->Caption(), u"Fonts");
    EXPECT_EQ(Pages->Pages(2)->PageIndex(), 2);
    const TRect frame = Pages->FrameRect();
    // Pages behind the active one are laid out too. The inset is 6 on each side, so a frame 300
    // wide gives pages 288 wide.
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(Pages->Pages(i)->BoundsRect(), (TRect{frame.Left + 6, frame.Top + 6, frame.Right - 6,
                                                         frame.Bottom - 6}));
    ClickTab(Pages, 2);
    EXPECT_EQ(Pages->GetActivePage(), Pages->Pages(2));

    // The pointer is kept because the page's index changes on the next line; Pages(1) would then
    // be a different page.
    TNUXPageControlPage* fonts = Pages->Pages(1);
    fonts->SetPageIndex(0);
    EXPECT_EQ(Pages->Tabs()->Items(0)->Caption(), u"Fonts");
    fonts->SetPageVisible(false);
    EXPECT_FALSE(Pages->Tabs()->Items(0)->Visible());
    Free(fonts);
    EXPECT_EQ(Pages->PageCount(), 2) << "a page that goes takes its tab";
    EXPECT_EQ(Pages->Tabs()->Items(0)->Caption(), u"General");
}

TEST_F(V3PageControlTest, ATabChangeFromCodeFocusesTheFirstControlOfThePage)
{
    Edits[0]->SetFocus();
    Pump();
    Pages->SetActiveIndex(2);
    // Nothing is pumped between the index change and this check, so the focus has to move within
    // the call itself.
    EXPECT_TRUE(Edits[2]->Focused());
    Chord({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(Pages->ActiveIndex(), 0);
    EXPECT_TRUE(Edits[0]->Focused()) << "the tab order holds only the page in front";
}

TEST_F(V3PageControlTest, OnlyPagesGoOnAPageControlAndPagesOnlyThere)
{
    auto* stray = New<TNUXButton>(Host);
    try {
        // The refusal must come as an exception from SetParent and leave the page count as it was;
        // reaching the next line counts as a failure.
        stray->SetParent(Pages);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Only TNUXPageControlPage can be placed on TNUXPageControl");
    }
    EXPECT_EQ(Pages->PageCount(), 3);

    TNUXPageControlPage* page = Pages->Pages(0);
    try {
        page->SetParent(Host);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TNUXPageControlPage should be placed on TNUXPageControl");
    }
    EXPECT_EQ(page->PageControl(), Pages) << "it stays where it was";

    auto* other = New<TNUXPageControl>(Host);
    other->SetParent(Host);
    // A page may go straight from one page control to another. Its tab leaves the old control and
    // appears with its caption in the new one.
    page->SetParent(other);
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(other->PageCount(), 1);
    EXPECT_EQ(other->Tabs()->Items(0)->Caption(), u"General");
    page->SetParent(other);
    EXPECT_EQ(other->PageCount(), 1) << "the same parent again does nothing";
}

} // namespace
} // namespace v3
