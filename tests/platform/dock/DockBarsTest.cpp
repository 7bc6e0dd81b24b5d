// The menu bar opens its entries' menus below them; the tool bar's buttons
// follow and run their actions.
#include "platform/dock/DockBars.h"
#include "tests/platform/dock/DockTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// Records where it was asked to show instead of running a menu loop.
class TBarsTestPopupMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // Raises the popup event first, as a real menu does, then notes the place and which entry the
    // bar shows as open at that moment.
    void Popup(Integer X, Integer Y) override
    {
        DoPopup(this);
        Shown.push_back({X, Y});
        OpenWhileShown = Bar ? Bar->OpenIndex() : -2;
    }
    std::vector<TPoint> Shown;
    TDockMenuBar* Bar = nullptr;
    // Starts at -2 because -1 already means that no menu is open.
    Integer OpenWhileShown = -2;
};

} // namespace

TEST_F(TDockTest, TheMenuBarOpensEachMenuBelowItsEntry)
{
    auto* bar = New<TDockMenuBar>(Form);
    bar->SetParent(Form);
    // Created with plain new, so AfterConstruction has to be called by hand; the form is passed as
    // owner.
    auto* file = new TBarsTestPopupMenu(Form);
    file->AfterConstruction();
    auto* windows = new TBarsTestPopupMenu(Form);
    windows->AfterConstruction();
    windows->Bar = bar;
    TEventCounter popups;
    windows->SetOnPopup(popups.Event());
    bar->AddMenu(u"&File", file);
    bar->AddMenu(u"&Windows", windows);
    Pump();

    EXPECT_EQ(bar->Align(), alTop);
    const TRect first = bar->EntryRect(0), second = bar->EntryRect(1);
    EXPECT_EQ(first.Left, 0);
    EXPECT_EQ(second.Left, first.Right);
    // There are two entries; an index past the last gives an empty rectangle instead of an error.
    EXPECT_TRUE(IsEmptyRect(bar->EntryRect(2)));
    // The letter after the ampersand is the hotkey, found in lower case too; no match gives -1.
    EXPECT_EQ(bar->FindHotkey(u'w'), 1);
    EXPECT_EQ(bar->FindHotkey(u'x'), -1);

    ClickAt(bar->ClientToScreen({(second.Left + second.Right) / 2, second.Bottom / 2}));
    Pump();
    ASSERT_EQ(windows->Shown.size(), 1u);
    EXPECT_EQ(windows->Shown[0], bar->ClientToScreen({second.Left, second.Bottom}));
    EXPECT_EQ(popups.Count, 1);
    // Entry 1 is marked open only while its menu shows; once Popup returns, the bar is back at -1.
    EXPECT_EQ(windows->OpenWhileShown, 1);
    EXPECT_EQ(bar->OpenIndex(), -1) << "closed again";
    EXPECT_TRUE(file->Shown.empty());

    // The entry stays and loses only its menu, so opening it must do nothing and the count remains
    // 2.
    Free(windows);
    bar->OpenMenu(1); // a freed menu is forgotten
    EXPECT_EQ(bar->MenuCount(), 2);
}

TEST_F(TDockTest, ToolBarButtonsRunTheirActionsWhileEnabled)
{
    auto* list = New<TActionList>(Form);
    auto* save = New<TAction>(Form);
    save->SetCaption(u"&Save");
    save->SetActionList(list);
    TEventCounter saved;
    save->SetOnExecute(saved.Event());
    auto* build = New<TAction>(Form);
    build->SetCaption(u"Build");
    build->SetActionList(list);
    TEventCounter built;
    build->SetOnExecute(built.Event());
    auto* tools = New<TDockToolBar>(Form);
    tools->SetParent(Form);
    tools->AddButton(save);
    tools->AddSeparator();
    tools->AddButton(build);
    Pump();

    // The separator takes an index like a button: save is 0, the gap 1 and build 2.
    const TRect s = tools->ButtonRect(0), gap = tools->ButtonRect(1), b = tools->ButtonRect(2);
    EXPECT_EQ(gap.Left, s.Right);
    EXPECT_EQ(b.Left, gap.Right);
    ClickAt(tools->ClientToScreen({(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}));
    Pump();
    EXPECT_EQ(built.Count, 1);
    build->SetEnabled(false);
    // The same spot as before, so only the disabled state can make the difference.
    ClickAt(tools->ClientToScreen({(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2}));
    Pump();
    EXPECT_EQ(built.Count, 1) << "a disabled action does not run";
    ClickAt(tools->ClientToScreen({(gap.Left + gap.Right) / 2, (gap.Top + gap.Bottom) / 2}));
    Pump();
    // The sum is still the single run of build from the first click.
    EXPECT_EQ(saved.Count + built.Count, 1) << "a separator runs nothing";

    save->SetVisible(false);
    EXPECT_EQ(tools->ButtonRect(0).Width(), 0) << "hidden actions take no room";
    Free(build);
    EXPECT_EQ(tools->ButtonCount(), 2) << "a freed action leaves; the separator stays";
    // After build is gone the last index is the separator, which has no action.
    EXPECT_EQ(tools->ButtonAction(1), nullptr);
}
