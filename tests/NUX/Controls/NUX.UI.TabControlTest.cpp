/*
 * Tests a tab control and the page control related to it, from layout and input to the order of
 * events. The first fixture fills a 300-pixel-wide control with three tabs and logs the changing
 * and changed events as text, so a test can compare the whole sequence at once. The second fixture
 * builds on the first and adds an empty page control to the same host. Geometry is read from the
 * view items, which cover visible tabs, while the active index counts hidden tabs too.
 */
#include "NUX/Controls/NUX.UI.TabControl.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "NUX/Graphics/NUX.MUI.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

class TNUXTabControlTest : public TNUXUITest {
public:
    void Changing(TObject*, Integer AIndex)
    {
        // Logged before the throw, so the log shows the attempt even when the handler refuses it.
        Events.push_back(u"changing " + IntToStr(AIndex));
        if (RaiseOnChanging)
            throw Exception(u"refused");
    }
    void ChangedTab(TObject*, Integer AIndex) { Events.push_back(u"changed " + IntToStr(AIndex)); }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUITabControlUnit});
        MakeHost(400, 300);
        Tabs = New<TNUXTabControl>(Host);
        Tabs->SetParent(Host);
        Tabs->SetBounds(0, 0, 300, 200);
        // The tabs are added before the handlers are attached, so the log does not pick up events
        // from filling the control.
        for (const char16_t* caption : {u"One", u"Two", u"Three"})
            Tabs->Tabs()->Add(caption, nullptr);
        Tabs->SetOnTabChanging(TNUXTabsActiveChangeEvent(this, &TNUXTabControlTest::Changing));
        Tabs->SetOnTabChanged(TNUXTabsActiveChangeEvent(this, &TNUXTabControlTest::ChangedTab));
        Pump();
    }
    // AIndex counts view items. Once a tab is hidden, this differs from the index in the tab
    // collection.
    TNUXTabViewItem* Item(Integer AIndex) { return (*Tabs->ViewItems())[AIndex]; }
    TPoint CentreOf(const TRect& R)
    {
        return Tabs->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }

    TNUXTabControl* Tabs = nullptr;
    std::vector<UnicodeString> Events;
    bool RaiseOnChanging = false;
};

TEST_F(TNUXTabControlTest, RightMovesOffAHiddenTabWithASecondPairOfEvents)
{
    Tabs->Tabs()->Items(1)->SetVisible(false);
    Tabs->SetFocus();
    Pump();
    // Drops whatever hiding the tab and taking the focus may have logged, leaving just the key's
    // events.
    Events.clear();
    Headless().TypeKey(VK_RIGHT);
    Application->ProcessMessages();
    EXPECT_EQ(Tabs->ActiveIndex(), 2);
    // The key first makes the hidden tab 1 active, with its own pair of events, and the control
    // then moves on to tab 2 with a second pair.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"changing 1", u"changed 1", u"changing 2", u"changed 2"}));
    EXPECT_EQ(Tabs->ViewItems()->Count(), 2);
}

TEST_F(TNUXTabControlTest, ActiveIndexIsClamped)
{
    // A fourth tab makes 3 the last valid index, so 99 is cut to 3 and -5 is raised to 0. With no
    // tabs left the index is -1.
    Tabs->Tabs()->Add();
    Tabs->SetActiveIndex(99);
    EXPECT_EQ(Tabs->ActiveIndex(), 3);
    Tabs->SetActiveIndex(-5);
    EXPECT_EQ(Tabs->ActiveIndex(), 0);
    EXPECT_EQ(Tabs->ActiveTab(), Tabs->Tabs()->Items(0));
    Tabs->Tabs()->Clear();
    EXPECT_EQ(Tabs->ActiveIndex(), -1);
    EXPECT_EQ(Tabs->ActiveTab(), nullptr);
}

TEST_F(TNUXTabControlTest, ARaisingChangingHandlerKeepsTheOldTab)
{
    RaiseOnChanging = true;
    // The exception does not leave the setter, as nothing here catches it. The change is dropped,
    // and no changed event follows.
    Tabs->SetActiveIndex(2);
    EXPECT_EQ(Tabs->ActiveIndex(), 0);
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"changing 2"}));
}

TEST_F(TNUXTabControlTest, HeadersShareTheStripEvenly)
{
    Tabs->OptionsView()->SetStyle(tsHeader);
    Pump();
    ASSERT_EQ(Tabs->ViewItems()->Count(), 3);
    // Two gaps of 3 come off the strip: (300 - 6) / 3 = 98 for each header. The next one starts 98
    // + 3 = 101 further on, and the last ends at 202 + 98 = 300.
    const Integer lefts[] = {0, 101, 202};
    for (Integer i = 0; i < 3; ++i) {
        EXPECT_EQ(Item(i)->Bounds.Left, lefts[i]) << i;
        EXPECT_EQ(Item(i)->Bounds.Width(), 98) << i;
    }
    EXPECT_EQ(Item(2)->Bounds.Right, 300);
    EXPECT_EQ(Item(0)->Bounds.Bottom, Tabs->TabAreaRect().Bottom - 3);
}

TEST_F(TNUXTabControlTest, TabsLayOutWithTheActiveOneOverTheFrame)
{
    EXPECT_GT(Tabs->TabAreaRect().Height(), 0);
    EXPECT_EQ(Tabs->FrameRect().Top, Tabs->TabAreaRect().Bottom);
    // Active: grown by the indent and 2 down; inactive: 2 lower at the top.
    EXPECT_EQ(Item(0)->Bounds.Left, 0);
    EXPECT_EQ(Item(0)->Bounds.Bottom, Tabs->TabAreaRect().Bottom + 2);
    EXPECT_EQ(Item(1)->Bounds.Top, Tabs->TabAreaRect().Top + 2);
    // The rectangles are read straight after the setters with no Pump between, so the layout has
    // to be up to date without one.
    Tabs->Tabs()->Items(1)->SetCaption(u"");
    EXPECT_EQ(Item(1)->TextRect, TRect{});
    EXPECT_NE(Item(2)->TextRect, TRect{});
    Tabs->OptionsView()->SetTabWidth(50);
    EXPECT_EQ(Item(2)->Bounds.Width(), 50);
}

TEST_F(TNUXTabControlTest, ClickAndControlKeysSwitch)
{
    ClickAt(CentreOf(Item(2)->Bounds));
    Pump();
    EXPECT_EQ(Tabs->ActiveIndex(), 2);
    EXPECT_TRUE(Tabs->Focused());
    // Control stays down until its release below, so each Tab and Page Up up to there arrives as a
    // shortcut.
    Headless().PressKey(VK_CONTROL);
    Headless().TypeKey(VK_TAB); // forward, wrapping around
    Application->ProcessMessages();
    EXPECT_EQ(Tabs->ActiveIndex(), 0);
    // Shift reverses the direction: from tab 0 the step back wraps to tab 2. It is released before
    // Page Up, which then goes from 2 to 1.
    Headless().PressKey(VK_SHIFT);
    Headless().TypeKey(VK_TAB);
    Headless().ReleaseKey(VK_SHIFT);
    Application->ProcessMessages();
    EXPECT_EQ(Tabs->ActiveIndex(), 2);
    Headless().TypeKey(VK_PRIOR);
    Application->ProcessMessages();
    EXPECT_EQ(Tabs->ActiveIndex(), 1);
    Headless().ReleaseKey(VK_CONTROL);
    Application->ProcessMessages();
    MoveTo(CentreOf(Item(2)->Bounds));
    Pump();
    EXPECT_EQ(Tabs->HoverTab(), Tabs->Tabs()->Items(2));
    // GetCursor takes client coordinates, so the screen point is converted back. The hand marks a
    // tab that a click would switch to; tab 1 is already active and keeps the default.
    EXPECT_EQ(Tabs->GetCursor(Tabs->ScreenToClient(CentreOf(Item(2)->Bounds))), crHandPoint);
    EXPECT_EQ(Tabs->GetCursor(Tabs->ScreenToClient(CentreOf(Item(1)->Bounds))), crDefault);
}

TEST_F(TNUXTabControlTest, JumpWalksVisibleTabsBothWays)
{
    Tabs->Tabs()->Items(2)->SetVisible(false);
    // False steps backwards. From tab 0 that wraps to the end, passes over the hidden tab 2 and
    // lands on 1; forwards from 1 it skips 2 again and wraps to 0.
    Tabs->JumpToNextPage(false);
    EXPECT_EQ(Tabs->ActiveIndex(), 1);
    Tabs->JumpToNextPage(true);
    EXPECT_EQ(Tabs->ActiveIndex(), 0);
    Tabs->JumpToNextPage(true);
    EXPECT_EQ(Tabs->ActiveIndex(), 1);
}

TEST_F(TNUXTabControlTest, LocalizeReadsTheCaptionsByIndex)
{
    // There is no entry for index 1, so that tab must keep the caption it has.
    CurrentLocalization()->LoadFromString(u"[Tabs]\ni[0]=Eins\ni[2]=Drei\n");
    Tabs->Localize(u"Tabs");
    EXPECT_EQ(Tabs->Tabs()->Items(0)->Caption(), u"Eins");
    EXPECT_EQ(Tabs->Tabs()->Items(1)->Caption(), u"Two");
    EXPECT_EQ(Tabs->Tabs()->Items(2)->Caption(), u"Drei");
    // The loaded strings are not held by the fixture, so they are replaced before the test ends.
    CurrentLocalization()->LoadFromString(u"");
}

// The tab control of the base fixture stays in the host as well. Its event handlers are not
// attached to Pages.
class TNUXPageControlTest : public TNUXTabControlTest {
protected:
    void SetUp() override
    {
        TNUXTabControlTest::SetUp();
        Pages = New<TNUXPageControl>(Host);
        Pages->SetParent(Host);
        Pages->SetBounds(0, 0, 300, 200);
    }
    TNUXPageControl* Pages = nullptr;
};

TEST_F(TNUXPageControlTest, AddPageGivesUniqueNamesAndSwitchesPages)
{
    TNUXPageControlPage* first = Pages->AddPage(u"First");
    TNUXPageControlPage* second = Pages->AddPage(u"Second");
    // The pages are owned by the host and not by the page control, so their names have to be
    // unique among the host's components for FindComponent to tell them apart.
    EXPECT_NE(first->Name(), second->Name());
    EXPECT_EQ(first->Owner(), Host);
    EXPECT_EQ(Host->FindComponent(first->Name()), first);
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(second->PageIndex(), 1);
    EXPECT_EQ(Pages->ActivePage(), first);
    EXPECT_TRUE(first->Active());
    Pump();
    TRect client = Pages->ClientRect();
    // A page fills the frame less 6 pixels on each side.
    EXPECT_EQ(first->BoundsRect(), (TRect{Pages->FrameRect().Left + 6, Pages->FrameRect().Top + 6,
                                         Pages->FrameRect().Right - 6, Pages->FrameRect().Bottom - 6}))
        << client.Right;

    Pages->SetActivePage(second);
    EXPECT_EQ(Pages->ActiveIndex(), 1);
    EXPECT_TRUE(second->Visible());
    EXPECT_FALSE(first->Visible());
    second->SetCaption(u"Renamed");
    EXPECT_EQ(Pages->Pages(1)->Caption(), u"Renamed");
    // Visible tells whether a page is showing now, while PageVisible decides whether it can be
    // chosen at all. Hiding the active page this way therefore hands over to the other one.
    second->SetPageVisible(false); // the refresh moves on
    EXPECT_EQ(Pages->ActivePage(), first);
    second->SetPageIndex(0);
    EXPECT_EQ(Pages->Pages(0), second);
    // Freeing a page takes its tab along. The active page had moved from index 0 to 1 and is still
    // the same object afterwards.
    Free(second);
    EXPECT_EQ(Pages->PageCount(), 1);
    EXPECT_EQ(Pages->ActivePage(), first);
}

TEST_F(TNUXPageControlTest, PagesAndPageControlsRefuseWrongPartners)
{
    TNUXPageControlPage* page = New<TNUXPageControlPage>(Host);
    // The refusal comes before the parent is stored, so the page is left without one and can still
    // be used below.
    EXPECT_EQ(ErrorOf<Exception>([&] { page->SetParent(Host); }),
              u"TNUXPageControlPage should be placed on TNUXPageControl");
    EXPECT_EQ(page->Parent(), nullptr);
    TTestPanel* panel = nullptr;
    // The error is raised while the panel is being constructed, so panel is not assigned and no
    // half-made child may stay in the control.
    EXPECT_EQ(ErrorOf<Exception>([&] { panel = New<TTestPanel>(Pages, TRect{0, 0, 10, 10}); }),
              u"Only TNUXPageControlPage can be placed on TNUXPageControl");
    EXPECT_EQ(Pages->ControlCount(), 0);
    // Assigning the page control is the accepted way in, and it registers the page as well.
    page->SetPageControl(Pages);
    EXPECT_EQ(Pages->PageCount(), 1);
}

TEST(TNUXTabControlClass, PublishesWhatStreamsRead)
{
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXTabControl::StaticClass(), u"Tabs"},
        {TNUXTabControl::StaticClass(), u"OptionsView"},
        {TNUXTab::StaticClass(), u"Visible"},
        {TNUXTabControlStyle::StaticClass(), u"HeaderFontActive"},
        {TNUXPageControlPage::StaticClass(), u"PageVisible"},
        {TNUXPageControl::StaticClass(), u"ActiveIndex"},
    };
    // Properties are found by name at run time, so a dropped one would otherwise go unnoticed by
    // the compiler.
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
