// Docking, tabbing, floating and hiding change the site's tree and what it
// shows; mouse input on captions, tabs and splitters.
#include <algorithm>
#include <map>

#include "tests/platform/dock/DockTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

template <class T>
T* As(TControl* Control)
{
    return dynamic_cast<T*>(Control);
}

TPoint TabRectCentre(TDockTabContainer* Tabs, Integer Index)
{
    const TRect r = Tabs->TabRect(Index);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

} // namespace

TEST_F(TDockTest, TheDesignedLayoutNestsEdgesAroundTheDesktop)
{
    // Docked last, the right side is outermost; the bottom lies inside the centre.
    auto* right = As<TDockSplitContainer>(Site->Root());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->Side(), dsRight);
    auto* rightTabs = As<TDockTabContainer>(right->Edge());
    ASSERT_TRUE(rightTabs);
    EXPECT_EQ(rightTabs->PageCount(), 2);
    EXPECT_EQ(rightTabs->ActivePage(), ToDo);
    auto* left = As<TDockSplitContainer>(right->ClientPart());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Edge(), Structure);
    auto* bottom = As<TDockSplitContainer>(left->ClientPart());
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->ClientPart(), Desktop);
    EXPECT_EQ(Loupe->TabContainer(), bottom->Edge());

    const TRect site = Site->ClientRect();
    EXPECT_EQ(OnSite(Structure), (TRect{0, 0, 193, site.Bottom}));
    EXPECT_EQ(OnSite(rightTabs), (TRect{site.Right - 193, 0, site.Right, site.Bottom}));
    const Integer centreLeft = 193 + TDockSplitContainer::SplitterWidth;
    const Integer centreRight = site.Right - 193 - TDockSplitContainer::SplitterWidth;
    EXPECT_EQ(OnSite(bottom->Edge()), (TRect{centreLeft, site.Bottom - 247, centreRight, site.Bottom}));
    EXPECT_EQ(OnSite(Desktop), (TRect{centreLeft, 0, centreRight, site.Bottom - 247 - TDockSplitContainer::SplitterWidth}));
    // Only the front page of a tab container shows, above its strip of tabs.
    EXPECT_TRUE(ToDo->IsVisible());
    EXPECT_FALSE(Inspector->IsVisible());
    EXPECT_TRUE(Inspector->Visible());
    EXPECT_EQ(ToDo->Height(), rightTabs->Height() - rightTabs->TabHeight());
}

TEST_F(TDockTest, TakingPanelsOutDissolvesContainersLeftWithOneChild)
{
    Site->DockPanel(Debug, Structure, dsBottom, 100);
    // The loupe took its tab container's place; the structure shares its edge.
    EXPECT_EQ(Loupe->TabContainer(), nullptr);
    auto* bottom = As<TDockSplitContainer>(Loupe->Parent());
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->Edge(), Loupe);
    EXPECT_EQ(bottom->EdgeSize(), 247);
    auto* structureSplit = As<TDockSplitContainer>(Debug->Parent());
    ASSERT_TRUE(structureSplit);
    EXPECT_EQ(structureSplit->ClientPart(), Structure);
    EXPECT_EQ(structureSplit->Side(), dsBottom);

    // A panel that leaves a split leaves its sibling in the split's place.
    TWinControl* outer = structureSplit->Parent();
    Site->DockPanel(Debug, Loupe, dsTab);
    EXPECT_EQ(Structure->Parent(), outer);
    EXPECT_EQ(Debug->TabContainer(), Loupe->TabContainer());
    EXPECT_EQ(Loupe->TabContainer()->PageCount(), 2);
}

TEST_F(TDockTest, TabsJoinTheTargetsContainer)
{
    Site->DockPanel(Structure, ToDo, dsTab);
    TDockTabContainer* tabs = ToDo->TabContainer();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(Structure->TabContainer(), tabs);
    EXPECT_EQ(tabs->PageCount(), 3);
    EXPECT_EQ(tabs->ActivePage(), Structure);
    // The left split is gone; the centre takes the whole left side.
    EXPECT_EQ(OnSite(Desktop).Left, 0);
    EXPECT_EQ(tabs->IndexOf(Inspector), 0);
}

TEST_F(TDockTest, WhatCannotBeDockedIsRefusedAndChangesNothing)
{
    const UnicodeString before = LayoutText();
    EXPECT_THROW(Site->DockPanel(Loupe, Loupe, dsLeft), EInvalidOperation);
    EXPECT_THROW(Site->DockPanel(Loupe, As<TDockControl>(Desktop->Parent()), dsTab), EInvalidOperation);
    EXPECT_THROW(Site->DockPanel(Loupe, nullptr, dsClient), EInvalidOperation);
    EXPECT_EQ(LayoutText(), before);
}

TEST_F(TDockTest, PanelsThatHideOnCloseRefuseAndHideInTheirPlace)
{
    TDockTabContainer* tabs = Loupe->TabContainer();
    tabs->SetActivePageIndex(0);
    TEventCounter closed;
    Loupe->SetOnClose(closed.Event());
    EXPECT_FALSE(Loupe->Close());
    EXPECT_FALSE(Loupe->Visible());
    EXPECT_EQ(closed.Count, 0);
    EXPECT_EQ(Loupe->TabContainer(), tabs);
    // The other page comes to the front, alone, without tabs.
    EXPECT_EQ(tabs->ActivePage(), Debug);
    EXPECT_TRUE(Debug->IsVisible());
    EXPECT_EQ(Debug->Height(), tabs->Height());

    // A panel that may close does, and is told.
    Debug->SetOnClose(closed.Event());
    EXPECT_TRUE(Debug->Close());
    EXPECT_EQ(closed.Count, 1);
    EXPECT_EQ(closed.Sender, Debug);
    // Nothing visible is left below the desktop: it takes the whole centre.
    EXPECT_FALSE(tabs->IsVisible());
    EXPECT_EQ(OnSite(Desktop).Bottom, Site->ClientHeight());

    Loupe->SetVisible(true);
    EXPECT_TRUE(Loupe->IsVisible());
    EXPECT_EQ(OnSite(tabs).Top, Site->ClientHeight() - 247);
}

TEST_F(TDockTest, CloseQueryMayKeepAPanelOpen)
{
    TEventFunction<TCloseQueryEvent> refuse([](TObject*, bool& can) { can = false; });
    ToDo->SetOnCloseQuery(refuse.Event());
    EXPECT_FALSE(ToDo->Close());
    EXPECT_TRUE(ToDo->Visible());
}

TEST_F(TDockTest, AFloatingPanelIsAWindowOfItsOwnAndDocksBack)
{
    Site->FloatPanel(Debug, {300, 200, 600, 400});
    auto* form = As<TDockFloatForm>(Debug->Parent());
    ASSERT_TRUE(form);
    EXPECT_TRUE(Debug->Floating());
    EXPECT_EQ(Loupe->TabContainer(), nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_NE(form->Handle(), Form->Handle());
    EXPECT_EQ(GetParent(form->Handle()), HWND(0));
    EXPECT_EQ(form->BoundsRect(), (TRect{300, 200, 600, 400}));
    EXPECT_EQ(Debug->FloatRect(), (TRect{300, 200, 600, 400}));

    // Hiding the panel hides its window; closing the window closes the panel.
    Debug->SetVisible(false);
    EXPECT_FALSE(form->Visible());
    Debug->SetVisible(true);
    form->Close();
    EXPECT_FALSE(Debug->Visible());
    EXPECT_FALSE(form->Visible());
    Debug->SetVisible(true);

    Site->ToggleFloating(Debug);
    EXPECT_FALSE(Debug->Floating());
    EXPECT_EQ(Debug->TabContainer(), Loupe->TabContainer());
    EXPECT_EQ(Debug->FloatRect(), (TRect{300, 200, 600, 400}));
}

TEST_F(TDockTest, ClicksOnCloseButtonsTabsAndSplitters)
{
    TDockTabContainer* tabs = Inspector->TabContainer();
    ClickAt(tabs->ClientToScreen(TabRectCentre(tabs, 0)));
    Pump();
    EXPECT_EQ(tabs->ActivePage(), Inspector);
    EXPECT_EQ(Site->ActivePanel(), Inspector);

    const TRect button = Inspector->CloseButtonRect();
    ClickAt(Inspector->ClientToScreen({(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2}));
    Pump();
    EXPECT_FALSE(Inspector->Visible());
    EXPECT_EQ(tabs->ActivePage(), ToDo);

    // Dragging the structure's splitter 50 pixels right widens it by that.
    auto* split = As<TDockSplitContainer>(Structure->Parent());
    const TPoint grip = Structure->ClientToScreen({Structure->Width() + 2, 300});
    MoveTo(grip);
    Headless().PressButton();
    Pump();
    MoveTo({grip.X + 50, grip.Y});
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(split->EdgeSize(), 243);
    EXPECT_EQ(Structure->Width(), 243);
}

TEST_F(TDockTest, TheCaptionPainterIsAHook)
{
    // Paints each caption's text part green and keeps where.
    struct TRecordingPainter : TDockCaptionPainter {
        std::map<UnicodeString, TRect> Texts;
        void PaintCaptionText(TCanvas* Canvas, TDockPanel* Panel, const TRect& Rect, bool Active) override
        {
            Texts[Panel->Caption()] = Rect;
            Canvas->Brush()->SetColor(clLime);
            Canvas->FillRect(Rect);
        }
    } painter;
    Site->SetCaptionPainter(&painter);
    Pump();
    const TImageData image = Headless().WindowImage(Form->Handle());
    Site->SetCaptionPainter(nullptr);
    // Shown captions only: the desktop has none, pages behind others do not show.
    std::vector<UnicodeString> captions;
    for (auto& [text, rect] : painter.Texts)
        captions.push_back(text);
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"Debug Messages", u"Structure", u"To-Do"}));
    // The text part lies left of the close button.
    const TRect text = painter.Texts[u"Structure"];
    EXPECT_LT(text.Right, Structure->CloseButtonRect().Left);
    const TPoint inside = Form->ScreenToClient(Structure->ClientToScreen({text.Left + 2, text.Top + 5}));
    EXPECT_EQ(image.Row(inside.Y)[inside.X], Shown(RGB(0, 255, 0)));
}

namespace {

TPoint ScreenPointIn(TControl* Control, double X, double Y)
{
    return Control->ClientToScreen({Integer(Control->Width() * X), Integer(Control->Height() * Y)});
}

} // namespace

TEST_F(TDockTest, DraggingACaptionDocksWhereItIsDropped)
{
    // The lower quarter of a panel docks below it.
    DragCaptionTo(Debug, ScreenPointIn(Structure, 0.5, 0.9));
    auto* below = dynamic_cast<TDockSplitContainer*>(Debug->Parent());
    ASSERT_TRUE(below);
    EXPECT_EQ(below->Side(), dsBottom);
    EXPECT_EQ(below->ClientPart(), Structure);
    EXPECT_EQ(Loupe->TabContainer(), nullptr);

    // The middle makes a tab.
    DragCaptionTo(ToDo, ScreenPointIn(Structure, 0.5, 0.5));
    ASSERT_TRUE(ToDo->TabContainer());
    EXPECT_EQ(ToDo->TabContainer(), Structure->TabContainer());

    // Outside the site it floats where it was let go.
    const TPoint outside = Site->ClientToScreen({Site->Width() + 200, 100});
    const TSize size = {Loupe->Width(), Loupe->Height()};
    DragCaptionTo(Loupe, outside);
    ASSERT_TRUE(Loupe->Floating());
    const TRect floating = Loupe->Parent()->BoundsRect();
    EXPECT_TRUE(PtInRect(floating, outside));
    EXPECT_EQ(floating.Width(), size.cx);
    EXPECT_EQ(floating.Height(), size.cy);

    // A floating panel dropped on the site's edge band docks along that edge.
    DragCaptionTo(Loupe, Site->ClientToScreen({Site->Width() / 2, 4}));
    EXPECT_FALSE(Loupe->Floating());
    auto* top = dynamic_cast<TDockSplitContainer*>(Site->Root());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Side(), dsTop);
    EXPECT_EQ(top->Edge(), Loupe);
}

TEST_F(TDockTest, ADoubleClickOnTheCaptionFloatsThePanelAndDocksItBack)
{
    const TPoint onCaption = Structure->ClientToScreen({30, 8});
    ClickAt(onCaption);
    ClickAt(onCaption);
    Pump();
    ASSERT_TRUE(Structure->Floating());
    const TPoint floatingCaption = Structure->ClientToScreen({30, 8});
    ClickAt(floatingCaption);
    ClickAt(floatingCaption);
    Pump();
    EXPECT_FALSE(Structure->Floating());
    auto* split = dynamic_cast<TDockSplitContainer*>(Structure->Parent());
    ASSERT_TRUE(split);
    EXPECT_EQ(split->Side(), dsLeft);
    EXPECT_EQ(split->EdgeSize(), 193);
}

TEST_F(TDockTest, APanelFreedWhileDockedLeavesItsPlace)
{
    Free(Debug);
    EXPECT_EQ(Site->FindPanel(u"dpDebugMessages"), nullptr);
    EXPECT_EQ(Loupe->TabContainer(), nullptr);
    EXPECT_EQ(Site->PanelCount(), 5);
    Site->FloatPanel(Loupe, {100, 100, 300, 300});
    Free(Loupe);
    EXPECT_EQ(Site->PanelCount(), 4);
    EXPECT_NO_THROW(Site->SaveLayout());
}

TEST_F(TDockTest, DockingBesideTheContainerItLeavesTakesTheChildLeftThere)
{
    // The structure's split goes when the structure leaves it: the rest of
    // the window takes its place as the target.
    auto* split = dynamic_cast<TDockSplitContainer*>(Structure->Parent());
    Site->DockPanel(Structure, split, dsRight, 150);
    auto* moved = dynamic_cast<TDockSplitContainer*>(Structure->Parent());
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Side(), dsRight);
    EXPECT_EQ(moved->EdgeSize(), 150);
    EXPECT_EQ(moved->Parent(), Site->Root());

    // So does a tab container left with one page.
    Site->DockPanel(Debug, Loupe->TabContainer(), dsTop, 80);
    EXPECT_EQ(Loupe->TabContainer(), nullptr);
    EXPECT_EQ(dynamic_cast<TDockSplitContainer*>(Debug->Parent())->ClientPart(), Loupe);

    // A caption dragged and let go over its own panel changes nothing.
    const UnicodeString before = LayoutText();
    DragCaptionTo(ToDo, ToDo->ClientToScreen({60, 100}));
    EXPECT_EQ(LayoutText(), before);
}

TEST_F(TDockTest, APageBehindAnotherIsVisibleByItsProperty)
{
    // What a stream would store of a panel in a tab behind another.
    EXPECT_FALSE(Inspector->IsVisible());
    const TPropInfo* visible = GetPropInfo(Inspector, u"Visible");
    ASSERT_TRUE(visible);
    EXPECT_EQ(GetOrdProp(Inspector, visible), 1);
    SetOrdProp(Inspector, visible, 0);
    EXPECT_FALSE(Inspector->Visible());
    EXPECT_EQ(Inspector->TabContainer()->ActivePage(), ToDo);
}
