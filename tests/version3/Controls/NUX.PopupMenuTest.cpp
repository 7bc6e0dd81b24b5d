// Popup menus on the headless desktop with two monitors side by side (the
// left one primary). Each test scripts its input from the idle passes of
// the menu loop, one step a pass.
#include "version3/Controls/NUX.PopupMenu.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// Drives a real menu loop from inside and checks what it did. The fixture installs its script as
// the application's idle handler; Run loads the steps, opens the menu with a call that returns
// once the menu has closed, then pumps messages so that the chosen item's command arrives. Steps
// send keyboard and mouse input or read the open windows into locals of the test, which are
// compared after Run. Items made with Add report to one shared log of clicked captions. Run can be
// called repeatedly in a test, so the menu and its log carry over from one case to the next.
struct TRecorder : TObject {
    std::vector<std::string> Clicks;
    bool ActiveWhenClicked = false;
    void Click(TObject* Sender)
    {
        // The caption keeps its ampersand, which is why the tests expect "&Save" and not "Save".
        Clicks.push_back(StringToUtf8(static_cast<TMenuItem*>(Sender)->Caption()));
        // Taken inside the handler, because this is the moment that tells whether the command ran
        // during the menu loop or after it.
        ActiveWhenClicked = IsPopupMenuActive();
    }
};

// One step per idle pass; out of steps, it closes the menu so that a fault
// cannot leave the loop running.
struct TMenuScript : TObject {
    std::vector<std::function<void()>> Steps;
    // Stays 0 when no step was taken, which is how a test can tell that no loop ran.
    size_t Next = 0;
    bool RanOut = false;
    // Not owned. A test that replaces the fixture's menu must point this at the new one as well.
    TNUXPopup* Menu = nullptr;
    void Idle(TObject*, bool&)
    {
        if (Next < Steps.size()) {
            // The index moves on before the step is called, so a step that throws is not run again
            // on the next pass.
            Steps[Next++]();
            // An empty message wakes the loop for another idle pass; without it the loop could
            // wait for input and the next step would not come. A step that throws skips this line.
            PostMessage(0, WM_NULL, 0, 0);
        } else if (Menu && Menu->IsShown()) {
            RanOut = true;
            Menu->CloseMenu();
        }
    }
};

class V3PopupMenuTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        // The expected edges in the tests come from this desktop: the left monitor ends at 1080 at
        // the bottom, the second one at 3200 on the right and 1024 at the bottom.
        UseTwoMonitors();
        MakeHost();
        Menu = New<TNUXPopup>(nullptr);
        Script.Menu = Menu;
        Application->SetOnIdle(TIdleEvent(&Script, &TMenuScript::Idle));
    }
    void TearDown() override
    {
        // The handler goes before the menu is freed, since the script keeps its own pointer to the
        // menu, which FreeAndNil does not clear.
        Application->SetOnIdle({});
        FreeAndNil(Menu);
        TV3ControlsTest::TearDown();
    }

    TMenuItem* Add(TMenuItem* parent, const char16_t* caption)
    {
        return AddMenuItem(parent, caption, 0, TNotifyEvent(&Log, &TRecorder::Click));
    }
    // Open, Save (Ctrl+S), a separator, Recent (a submenu of One and Two),
    // Exit.
    void AddStandardItems()
    {
        // The tests address these items by position: Open 0, Save 1, the separator 2, Recent 3 and
        // Exit 4.
        Add(Menu->Items(), u"&Open");
        Add(Menu->Items(), u"&Save")->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
        AddMenuSeparator(Menu->Items());
        // Recent gets no click handler; choosing it opens its submenu and leaves the log alone.
        TMenuItem* recent = AddMenuItem(Menu->Items(), u"&Recent", 0, TNotifyEvent());
        Add(recent, u"&One");
        Add(recent, u"&Two");
        Add(Menu->Items(), u"E&xit");
    }
    // Opens the menu under a rectangle in screen coordinates and returns when it has closed. The
    // default rectangle is empty, so it acts as the point 200, 150.
    void Run(std::vector<std::function<void()>> steps, TRect at = Rect(200, 150, 200, 150))
    {
        Script.Steps = std::move(steps);
        // Without the reset a second Run in the same test would start past its first steps.
        Script.Next = 0;
        Menu->PopupUnderControl(at);
        Pump(); // the chosen item's command
        EXPECT_FALSE(Script.RanOut) << "the menu stayed open";
        EXPECT_FALSE(IsPopupMenuActive());
        EXPECT_FALSE(Menu->IsShown());
    }

    TNUXMenuCustomPopupWindow* Root() const { return Menu->PopupWindow(); }
    TNUXMenuCustomPopupWindow* Top() const
    {
        // The stack starts with the root and ends with the innermost open window, so with no
        // submenu open this is the root itself. It needs a menu that is showing, as back()
        // requires a stack that is not empty.
        return static_cast<TNUXMenuCustomPopupWindow*>(Root()->MenuStack().back());
    }
    Integer Open() const { return Integer(Root()->MenuStack().size()); }
    static TRect Bounds(TNUXMenuCustomPopupWindow* w) { return w->BoundsRect(); }
    // The item control's rectangle in screen coordinates.
    static TRect ItemRect(TNUXMenuCustomPopupWindow* w, Integer index)
    {
        const TRect r = w->ActionControls(index)->BoundsRect();
        // Only the corner is converted; width and height are the same in client and screen
        // coordinates.
        const TPoint p = w->ClientToScreen(TPoint{r.Left, r.Top});
        return Rect(p.X, p.Y, p.X + r.Width(), p.Y + r.Height());
    }
    static POINT CentreOf(TNUXMenuCustomPopupWindow* w, Integer index)
    {
        const TRect r = ItemRect(w, index);
        return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    std::string Selected() const
    {
        // An empty string stands for no selection in the innermost window, not for an item without
        // a caption.
        TNUXActionClientItem* item = Top()->SelectedItem();
        return item ? StringToUtf8(item->Caption()) : "";
    }
    TNUXStyleMenu* Style() const { return Menu->Style(); }
    Integer Borders() const
    {
        const TRect b = Style()->Borders()->MarginsToRect();
        // The part of a menu's height that is not items: tests add item and separator heights to
        // it to get the exact window height.
        return b.Top + b.Bottom;
    }

    TNUXPopup* Menu = nullptr;
    TRecorder Log;
    TMenuScript Script;
};

} // namespace

TEST_F(V3PopupMenuTest, OpensUnderThePointAndAClickRunsTheItemAfterTheLoop)
{
    AddStandardItems();
    TRect bounds;
    size_t nested = 0;
    bool active = false;
    Run({[&] {
             bounds = Bounds(Top());
             active = IsPopupMenuActive();
             // A second showing would add a window to the stack or move the menu; the count read
             // next must still be 1.
             Menu->Popup(10, 10); // shown already: nothing
             nested = Root()->MenuStack().size();
             Headless().Click(CentreOf(Top(), 1));
         },
         [&] { ADD_FAILURE() << "the click did not close the menu"; }});
    EXPECT_EQ(bounds.Left, 200);
    // The menu starts one pixel below the rectangle: its bottom is 150, so the top is 151.
    EXPECT_EQ(bounds.Top, 151);
    // Four items and one separator; the two entries of Recent belong to the submenu and add
    // nothing here.
    EXPECT_EQ(bounds.Height(), Borders() + 4 * Style()->ItemHeight() + Style()->SeparatorHeight());
    EXPECT_TRUE(active);
    EXPECT_EQ(nested, 1u);
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Save"});
    EXPECT_FALSE(Log.ActiveWhenClicked);
}

TEST_F(V3PopupMenuTest, MenuWindowsStayOnTheirMonitor)
{
    AddStandardItems();
    // The full height, needed to work out the top of a menu placed above its rectangle. For the
    // second case the bottom edge lies at 1050 - 4, so the top is 1050 - h - 4.
    const Integer h = Borders() + 4 * Style()->ItemHeight() + Style()->SeparatorHeight();
    struct {
        const char* what;
        TRect at;
        bool left;  // expect the right edge at the monitor's right
        Integer top;
    } cases[] = {
        {"room below", Rect(300, 400, 360, 420), false, 421},
        {"at the bottom: above, 4 off the rectangle", Rect(300, 1050, 360, 1070), false, 1050 - h - 4},
        {"at the bottom of the second", Rect(2500, 1000, 2560, 1010), false, 1000 - h - 4},
        {"at the right edge of the second", Rect(3190, 300, 3200, 310), true, 311},
    };
    for (const auto& c : cases) {
        TRect bounds;
        // One step is enough: the window has its final place by the first idle pass, and closing
        // it there ends the loop.
        Run({[&] {
                 bounds = Bounds(Top());
                 Menu->CloseMenu();
             }},
            c.at);
        EXPECT_EQ(bounds.Top, c.top) << c.what;
        EXPECT_EQ(bounds.Height(), h) << c.what;
        // At the right edge the menu cannot start at 3190 and stay on the monitor, so it is
        // shifted until its right side meets 3200. Elsewhere its left side keeps to the rectangle.
        if (c.left)
            EXPECT_EQ(bounds.Right, 3200) << c.what;
        else
            EXPECT_EQ(bounds.Left, c.at.Left) << c.what;
    }
}

TEST_F(V3PopupMenuTest, ASubmenuOpensLeftOfItsItemAtTheRightEdgeAndUpwardAtTheBottom)
{
    AddStandardItems();
    // A root that ends at the second monitor's bottom leaves Recent's
    // submenu short of room below.
    const Integer h = Borders() + 4 * Style()->ItemHeight() + Style()->SeparatorHeight();
    // The root opens one pixel below the point, so its bottom is flush + 1 + h = 1024. From
    // Recent's top that leaves two item heights and the bottom border, while the submenu needs two
    // item heights and both borders.
    const Integer flush = 1024 - h - 1;
    struct {
        const char* what;
        TRect at;
        bool leftOfItem, aboveItem;
    } cases[] = {
        {"room right and below", Rect(300, 300, 300, 300), false, false},
        {"at the right edge", Rect(3150, 300, 3150, 300), true, false},
        {"at the bottom edge", Rect(2500, flush, 2500, flush), false, true},
        {"in the bottom right corner", Rect(3150, flush, 3150, flush), true, true},
    };
    for (const auto& c : cases) {
        TRect root, sub, item;
        Run({[&] { Headless().TypeKey('R'); },
             [&] {
                 // A failed ASSERT leaves only this lambda, so the menu stays open; the script
                 // then runs out of steps and closes it.
                 ASSERT_EQ(Open(), 2);
                 root = Bounds(Root());
                 sub = Bounds(Top());
                 item = ItemRect(Root(), 3);
                 Menu->CloseMenu();
             }},
            c.at);
        // Names the case in the failures of the checks below, which carry no message of their own.
        SCOPED_TRACE(c.what);
        // The submenu touches its item without a gap or overlap, on whichever side it opens.
        if (c.leftOfItem)
            EXPECT_EQ(sub.Right, item.Left);
        else
            EXPECT_EQ(sub.Left, item.Right);
        // Opening upward lines up the bottom edges of submenu and item; opening downward lines up
        // their top edges.
        if (c.aboveItem)
            EXPECT_EQ(sub.Bottom, item.Bottom);
        else
            EXPECT_EQ(sub.Top, item.Top);
        EXPECT_LE(sub.Right, 3200);
        // The monitors differ in height, so the limit depends on where the menu was opened: left
        // of 1920 is the primary one.
        EXPECT_LE(sub.Bottom, c.at.Left > 1920 ? 1024 : 1080);
        EXPECT_EQ(sub.Height(), Borders() + 2 * Style()->ItemHeight()) << "all of it shown";
    }
}

TEST_F(V3PopupMenuTest, KeysMoveTheSelectionOpenSubmenusAndChoose)
{
    // Each case starts from a fresh showing with nothing selected. End, Up, Right for example goes
    // to Exit, then Recent, then opens the submenu on One, so two windows are open.
    struct {
        const char* what;
        std::vector<UINT> keys;
        std::string selected; // then, in the innermost window
        Integer open;
    } moves[] = {
        {"down from none", {VK_DOWN}, "&Open", 1},
        {"down skips the separator", {VK_DOWN, VK_DOWN, VK_DOWN}, "&Recent", 1},
        {"up from none wraps to the end", {VK_UP}, "E&xit", 1},
        {"down wraps", {VK_END, VK_DOWN}, "&Open", 1},
        {"home", {VK_END, VK_HOME}, "&Open", 1},
        {"right opens with the first selected", {VK_END, VK_UP, VK_RIGHT}, "&One", 2},
        {"left closes the submenu", {VK_END, VK_UP, VK_RIGHT, VK_LEFT}, "&Recent", 1},
        {"escape closes the submenu", {'R', VK_ESCAPE}, "&Recent", 1},
        {"accelerator of a submenu", {'R'}, "&One", 2},
        {"Ctrl+letter is no accelerator", {}, "", 1},
    };
    AddStandardItems();
    for (const auto& c : moves) {
        std::string selected;
        Integer open = 0;
        std::vector<std::function<void()>> steps;
        for (UINT key : c.keys)
            steps.push_back([key] { Headless().TypeKey(key); });
        // An empty key list marks the Ctrl case, which has to hold one key while typing another. O
        // must then neither select nor run Open, so the menu is still there with no selection.
        if (c.keys.empty())
            steps.push_back([] {
                Headless().PressKey(VK_CONTROL);
                Headless().TypeKey('O');
                Headless().ReleaseKey(VK_CONTROL);
            });
        // Reading is a step of its own, so that the loop has handled the last key before the
        // selection is looked at. The references are good because Run returns before these locals
        // go.
        steps.push_back([&] {
            selected = Selected();
            open = Open();
            Menu->CloseMenu();
        });
        Run(steps);
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(open, c.open) << c.what;
    }
    // Moving about and closing must not run a command in any of the cases.
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(V3PopupMenuTest, ChoosingByKeyRunsTheItemAfterTheLoopAndClosingKeysRunNothing)
{
    AddStandardItems();
    // In the submenu case R opens Recent with One selected, Down moves to Two and Return chooses
    // it. In the digit case 7 leaves the menu open, and only the Escape after it closes it.
    struct {
        const char* what;
        std::vector<UINT> keys;
        std::vector<std::string> clicks;
    } cases[] = {
        {"accelerator", {'X'}, {"E&xit"}},
        {"enter", {VK_DOWN, VK_RETURN}, {"&Open"}},
        {"in the submenu", {'R', VK_DOWN, VK_RETURN}, {"&Two"}},
        {"digit without item", {'7', VK_ESCAPE}, {}},
        {"escape", {VK_ESCAPE}, {}},
    };
    for (const auto& c : cases) {
        // The log is shared by the cases, so each one starts it afresh.
        Log.Clicks.clear();
        std::vector<std::function<void()>> steps;
        for (UINT key : c.keys)
            steps.push_back([key] { Headless().TypeKey(key); });
        // Reached only if the keys have left the menu open; normally the loop has ended before
        // this pass.
        steps.push_back([&] { ADD_FAILURE() << c.what << ": still open"; });
        Run(steps);
        EXPECT_EQ(Log.Clicks, c.clicks) << c.what;
    }
}

TEST_F(V3PopupMenuTest, AltAloneClosesTheMenu)
{
    AddStandardItems();
    // VK_MENU is the Alt key, here pressed and released with no other key between.
    Run({[] { Headless().TypeKey(VK_MENU); }, [&] { ADD_FAILURE() << "Alt left it open"; }});
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(V3PopupMenuTest, ClickingOutsideOrSwitchingAwayClosesWithoutChoosing)
{
    AddStandardItems();
    // The menu opens at 200, 150, and this point is meant to lie beyond it.
    Run({[] { Headless().Click(POINT{450, 350}); }, [&] { ADD_FAILURE() << "still open"; }});
    Run({[] { Headless().DeactivateProgram(); }, [&] { ADD_FAILURE() << "still open"; }});
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(V3PopupMenuTest, HoveringAParentItemOpensItsSubmenuAfterTheShowDelay)
{
    AddStandardItems();
    Integer openEarly = 0, openLate = 0;
    Run({[&] { Headless().MoveMouse(CentreOf(Top(), 3)); },
         [&] {
             // The two advances bracket the delay: after 300 ms the submenu must still be closed,
             // and after 450 ms in all it must be open.
             Advance(300);
             openEarly = Open();
             Advance(150);
         },
         [&] {
             openLate = Open();
             // Top() is now the submenu, so item 0 is One and not Open.
             Headless().Click(CentreOf(Top(), 0));
         },
         [&] { ADD_FAILURE() << "the click did not close the menu"; }});
    EXPECT_EQ(openEarly, 1);
    EXPECT_EQ(openLate, 2);
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&One"});
}

TEST_F(V3PopupMenuTest, AParentFillsItsSubmenuBeforeItFirstOpensAndADisabledOneOpensNone)
{
    struct TFiller : TObject {
        Integer Calls = 0;
        void Fill(TObject* Sender)
        {
            ++Calls;
            auto* item = static_cast<TMenuItem*>(Sender);
            // Removes the placeholder, so that the first entry found in the open submenu proves
            // that filling came before showing.
            item->Clear();
            AddMenuItem(item, u"Filled", 0, TNotifyEvent());
        }
    } filler;
    TMenuItem* dynamic = AddMenuItem(Menu->Items(), u"&Dynamic", 0, TNotifyEvent(&filler, &TFiller::Fill));
    // A child gives the item a submenu to open before its handler has supplied the real entries.
    AddMenuItem(dynamic, u"placeholder", 0, TNotifyEvent());
    TMenuItem* disabled = AddMenuItem(Menu->Items(), u"D&isabled", 0, TNotifyEvent());
    AddMenuItem(disabled, u"Hidden", 0, TNotifyEvent());
    disabled->SetEnabled(false);
    std::string first;
    Integer openDisabled = 0;
    Run({[] { Headless().TypeKey('D'); }, [&] { first = StringToUtf8(Top()->ActionClient()->Items()->ActionClients(0)->Caption()); },
         [] { Headless().TypeKey(VK_ESCAPE); }, [] { Headless().TypeKey('D'); }, [] { Headless().TypeKey(VK_ESCAPE); },
         [] { Headless().TypeKey('I'); },
         [&] {
             openDisabled = Open();
             Menu->CloseMenu();
         }});
    EXPECT_EQ(first, "Filled");
    EXPECT_EQ(filler.Calls, 1);
    EXPECT_EQ(openDisabled, 1);
}

TEST_F(V3PopupMenuTest, AMenuWithoutVisibleItemsShowsNothing)
{
    Add(Menu->Items(), u"Gone")->SetVisible(false);
    // A separator alone does not count as something to show.
    AddMenuSeparator(Menu->Items());
    Run({[&] { ADD_FAILURE() << "a loop ran"; }});
    // The step was not taken, so no menu loop ran its idle handler.
    EXPECT_EQ(Script.Next, 0u);
}

TEST_F(V3PopupMenuTest, AMenuTallerThanTheMonitorScrollsByWheelAndScrollButton)
{
    for (Integer i = 0; i < 80; ++i)
        Add(Menu->Items(), (u"Item " + IntToStr(i)).c_str());
    bool buttons = false;
    Integer afterWheel = 0, afterWheelUp = 0, afterHover = 0, shown = 0;
    TRect bounds;
    Run({[&] {
             buttons = Top()->HasScrollButtons();
             bounds = Bounds(Top());
             shown = Top()->ShownCount();
             // The pointer goes onto an item and not onto a scroll button, so that the wheel alone
             // moves the list.
             const TRect r = ItemRect(Top(), Top()->FirstShown() + 1);
             Headless().MoveMouse(POINT{r.Left + 5, r.Top + 2});
             // One notch of the wheel is 120, negative towards the end of the list. Each notch
             // scrolls one item: two down make the first shown item 2, and one up afterwards makes
             // it 1.
             Headless().TurnWheel(-120);
             Headless().TurnWheel(-120);
         },
         [&] {
             afterWheel = Top()->FirstShown();
             Headless().TurnWheel(120);
         },
         [&] {
             afterWheelUp = Top()->FirstShown();
             const TRect down = Top()->ScrollDownRect();
             const TPoint p = Top()->ClientToScreen(TPoint{down.Left + 5, down.Top + 2});
             Headless().MoveMouse(POINT{p.X, p.Y});
         },
         [&] {
             // Resting on the lower button scrolls one item per 125 ms tick, so three ticks take
             // the first shown item from 1 to 4. The clock advances tick by tick, not in one jump
             // of 375.
             for (int tick = 0; tick < 3; ++tick)
                 Advance(125);
         },
         [&] {
             afterHover = Top()->FirstShown();
             Menu->CloseMenu();
         }},
        Rect(300, 50, 300, 50));
    EXPECT_TRUE(buttons);
    EXPECT_EQ(bounds.Top, 0);
    EXPECT_LE(bounds.Bottom, 1080);
    // The room for items is the monitor's height less the borders and one item height for each of
    // the two scroll buttons; the division drops an item that would fit only in part.
    EXPECT_EQ(shown, (1080 - Borders() - 2 * Style()->ItemHeight()) / Style()->ItemHeight());
    EXPECT_EQ(afterWheel, 2);
    EXPECT_EQ(afterWheelUp, 1);
    EXPECT_EQ(afterHover, 4);
}

TEST_F(V3PopupMenuTest, AnErrorOfTheIdleHandlerGoesToTheApplicationAndTheLoopGoesOn)
{
    struct TErrors : TObject {
        std::vector<std::string> Messages;
        void Handle(TObject*, Exception& E) { Messages.push_back(StringToUtf8(E.Message())); }
    } errors;
    Application->SetOnException(TExceptionEvent(&errors, &TErrors::Handle));
    AddStandardItems();
    Run({[] {
             PostMessage(0, WM_NULL, 0, 0); // the script's own wake-up comes after a step
             // Next has already moved on, so the following pass types O, which shows that the loop
             // survived the error.
             throw Exception(u"idle failed");
         }, [] { Headless().TypeKey('O'); },
         [&] { ADD_FAILURE() << "still open"; }});
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"idle failed"});
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"&Open"});
}

TEST_F(V3PopupMenuTest, AnErrorWhileFillingASubmenuClosesTheMenuAndReachesTheCaller)
{
    struct TFailing : TObject {
        void Fill(TObject*) { throw Exception(u"no items"); }
    } failing;
    TMenuItem* parent = AddMenuItem(Menu->Items(), u"&Broken", 0, TNotifyEvent(&failing, &TFailing::Fill));
    AddMenuItem(parent, u"placeholder", 0, TNotifyEvent());
    // The script is set by hand because Popup is expected to throw, and Run would then leave
    // before its own checks.
    Script.Steps = {[] { Headless().TypeKey('B'); }};
    Script.Next = 0;
    EXPECT_THROW(Menu->Popup(200, 150), Exception);
    EXPECT_FALSE(IsPopupMenuActive());
    EXPECT_FALSE(Menu->IsShown());
    // The same menu must be usable after the failure. The broken item is still in it, with the
    // standard items added behind.
    AddStandardItems();
    Run({[] { Headless().TypeKey('X'); }, [&] { ADD_FAILURE() << "still open"; }});
    EXPECT_EQ(Log.Clicks, std::vector<std::string>{"E&xit"});
}

TEST_F(V3PopupMenuTest, AShowingHoldsTheItemsAsClientsShownByItemControls)
{
    AddStandardItems();
    auto* action = New<TAction>(Menu);
    action->SetCaption(u"&Print");
    action->SetOnExecute(TNotifyEvent(&Log, &TRecorder::Click));
    TMenuItem* print = New<TMenuItem>(Menu->Items());
    print->SetAction(action);
    Menu->Items()->Add(print);
    struct TSeen {
        std::string clientClass, controlClass, mirrored, ownAction, linkedCaption;
        bool submenuPending = false;
    } seen;
    // Print was added last, so it is client 5 of 6, the separator counting as one of them.
    Run({[&] {
        TNUXActionClients* items = Root()->ActionClient()->Items();
        ASSERT_EQ(items->Count(), 6);
        seen.clientClass = StringToUtf8(items->ActionClients(0)->ClassName());
        seen.controlClass = StringToUtf8(Root()->ActionControls(0)->ClassName());
        seen.mirrored = StringToUtf8(items->ActionClients(0)->Action()->ClassName());
        seen.ownAction = StringToUtf8(items->ActionClients(5)->Action()->ClassName());
        seen.linkedCaption = StringToUtf8(items->ActionClients(5)->Caption());
        // Recent's list waits for its submenu to open.
        TNUXActionClients* recent = items->ActionClients(3)->Items();
        seen.submenuPending = recent->Count() == 1 &&
                              !static_cast<TNUXMenuActionClientItem*>(recent->ActionClients(0))->MenuItem();
        Menu->CloseMenu();
    }});
    EXPECT_EQ(seen.clientClass, "TNUXMenuActionClientItem");
    EXPECT_EQ(seen.controlClass, "TNUXMenuItemControl");
    // A plain menu item is given an action made for the showing, while an item linked to an action
    // of its own keeps that one.
    EXPECT_EQ(seen.mirrored, "TNUXMenuAction");
    EXPECT_EQ(seen.ownAction, "TAction");
    EXPECT_EQ(seen.linkedCaption, "&Print");
    EXPECT_TRUE(seen.submenuPending);
    EXPECT_EQ(Menu->ActionManager(), nullptr) << "freed with the showing";
}

TEST_F(V3PopupMenuTest, TheActionsOfAnOpenSubmenuUpdateEverySecond)
{
    struct TUpdater : TObject {
        Integer Calls = 0;
        void Update(TObject* Sender)
        {
            ++Calls;
            // Disabling the action leaves a visible trace, so the test can see that the update
            // also reached the item's control.
            static_cast<TCustomAction*>(Sender)->SetEnabled(false);
        }
    } updater;
    AddStandardItems();
    auto* action = New<TAction>(Menu);
    action->SetCaption(u"&Print");
    action->SetOnUpdate(TNotifyEvent(&updater, &TUpdater::Update));
    TMenuItem* print = New<TMenuItem>(Menu->Items());
    print->SetAction(action);
    // Print comes after One and Two, so it is control 2 of the submenu.
    Menu->Items()->Items(3)->Add(print); // under Recent: no update before it opens
    // The starting values differ from the expected ones, so a step that did not run makes the test
    // fail.
    Integer early = -1, late = -1;
    bool enabledEarly = false, enabledLate = true;
    Run({[] { Headless().TypeKey('R'); },
         [&] { Advance(990); },
         [&] {
             early = updater.Calls;
             enabledEarly = Top()->ActionControls(2)->Enabled();
             // 990 ms have passed without an update; these 10 complete the second and must bring
             // exactly one.
             Advance(10);
         },
         [&] {
             late = updater.Calls;
             enabledLate = Top()->ActionControls(2)->Enabled();
             Menu->CloseMenu();
         }});
    EXPECT_EQ(early, 0);
    EXPECT_TRUE(enabledEarly);
    EXPECT_EQ(late, 1);
    EXPECT_FALSE(enabledLate) << "the item follows its action";
}

TEST_F(V3PopupMenuTest, ASubmenuFiresItsWindowsOnPopupBeforeItsItemFillsIt)
{
    struct TOrder : TObject {
        std::vector<std::string> Events;
        TNUXMenuCustomPopupWindow* Window = nullptr;
        void Popup(TObject* Sender, TNUXCustomActionControl* AItem)
        {
            Events.push_back("popup " + StringToUtf8(AItem->ActionClient()->Caption()) +
                             (Sender == Window ? " from the root" : " from elsewhere"));
        }
        void Fill(TObject* Sender)
        {
            Events.push_back("fill");
            AddMenuItem(static_cast<TMenuItem*>(Sender), u"&Filled", 0, TNotifyEvent());
        }
    } order;
    AddMenuItem(Menu->Items(), u"&Dynamic", 0, TNotifyEvent(&order, &TOrder::Fill));
    // Gives the item a submenu before its handler has run; the handler adds to it and leaves this
    // entry in place.
    AddMenuItem(Menu->Items()->Items(0), u"&Stub", 0, TNotifyEvent());
    Run({[&] {
             order.Window = Root();
             // Set from a step so that it lands on the root window of this very showing, before D
             // opens the submenu.
             Root()->SetOnPopup(TNUXMenuPopupEvent(&order, &TOrder::Popup));
             Headless().TypeKey('D');
         },
         [] { Headless().TypeKey(VK_LEFT); },
         [] { Headless().TypeKey(VK_RIGHT); },
         [&] { Menu->CloseMenu(); }});
    // Left closes the submenu and Right opens it again: the window's event comes each time, but
    // the filling only once.
    EXPECT_EQ(order.Events, (std::vector<std::string>{"popup &Dynamic from the root", "fill",
                                                      "popup &Dynamic from the root"}));
}

TEST_F(V3PopupMenuTest, ASubmenuThatLeavesTheLoopClosesAfterTheMessage)
{
    AddStandardItems();
    Integer openAtOnce = 0, openAfter = 0;
    bool inLoop = true;
    Run({[] { Headless().TypeKey('R'); },
         [&] {
             TNUXMenuCustomPopupWindow* sub = Top();
             // Called from within the loop's own idle pass. It ends the submenu's part of the loop
             // at once, but the window stays on the stack until the pass is over.
             sub->CloseMenu();
             inLoop = sub->InMenuLoop();
             openAtOnce = Open();
         },
         [&] {
             openAfter = Open();
             Menu->CloseMenu();
         }});
    EXPECT_FALSE(inLoop);
    EXPECT_EQ(openAtOnce, 2) << "still there while the message runs";
    EXPECT_EQ(openAfter, 1);
    EXPECT_TRUE(Log.Clicks.empty());
}

TEST_F(V3PopupMenuTest, AcceleratorsAreUnderlinedInTheRootAndInSubmenusOnceAKeyIsUsed)
{
    AddStandardItems();
    auto itemImage = [](TNUXMenuCustomPopupWindow* w, Integer index) {
        const TRect r = ItemRect(w, index);
        return Headless().ScreenImage(RECT{r.Left, r.Top, r.Right, r.Bottom});
    };
    bool rootShows = false, subBefore = true, subAfter = false;
    TImageData before, after;
    TRect item;
    Run({[&] {
             rootShows = Root()->AcceleratorsShown();
             // Opening Recent by mouse is what leaves the submenu without underlines; the R key
             // would have turned them on.
             Headless().MoveMouse(CentreOf(Top(), 3));
         },
         [&] { Advance(450); },
         [&] {
             ASSERT_EQ(Open(), 2);
             subBefore = Top()->AcceleratorsShown();
             item = ItemRect(Top(), 0);
             before = itemImage(Top(), 0);
             // A key that matches no item switches the underlines on without moving the selection
             // or closing anything, so the two images differ in nothing else.
             Headless().TypeKey('7'); // no item's
         },
         [&] {
             subAfter = Top()->AcceleratorsShown();
             // Lets the repaint happen before the second image is taken.
             Pump();
             after = itemImage(Top(), 0);
             Menu->CloseMenu();
         }});
    EXPECT_TRUE(rootShows) << "from the start";
    EXPECT_FALSE(subBefore) << "opened by the mouse";
    EXPECT_TRUE(subAfter);
    // The loop below indexes both images with the width of the second, so their sizes must agree
    // first.
    ASSERT_EQ(before.Pixels.size(), after.Pixels.size());
    // Only the underline of "O" differs: a short run of one or two rows,
    // left in the text.
    Integer top = after.Height, bottom = -1, left = after.Width, right = -1;
    for (Integer y = 0; y < after.Height; ++y)
        for (Integer x = 0; x < after.Width; ++x)
            if (before.Pixels[size_t(y * after.Width + x)] != after.Pixels[size_t(y * after.Width + x)]) {
                // Grows a box around the differing pixels. It starts inside out, top at the height
                // and bottom at -1, so the first difference sets all four sides.
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The bottom is still -1 if no pixel differed, and the checks after this one would then say
    // nothing useful.
    ASSERT_GE(bottom, 0) << "nothing underlined";
    EXPECT_LE(bottom - top, 1);
    EXPECT_GT(top, item.Height() / 2);
    EXPECT_GE(left, Style()->GutterWidth() + 4);
    EXPECT_LT(right - left, 15);
}

namespace {

// Notes whether the root window is still visible when the chosen item's
// command is posted.
class TWatchedPopup : public TNUXPopup {
public:
    using TNUXPopup::TNUXPopup;
    // Overwritten at every chosen item, so it must be read after the Run it belongs to.
    bool RootVisible = false;

protected:
    void ExecuteItem(TMenuItem* AItem) override
    {
        // Read before the inherited call, to catch the state of the window at the moment the item
        // is handed over.
        RootVisible = IsWindowVisible(PopupWindow()->Handle()) != 0;
        TNUXPopup::ExecuteItem(AItem);
    }
};

} // namespace

TEST_F(V3PopupMenuTest, UnderTheSelectionFadeTheIntermediateMenusHideAtOnce)
{
    // The fixture's menu is replaced by the watching one, which TearDown then frees through the
    // same member.
    FreeAndNil(Menu);
    auto* watched = New<TWatchedPopup>(nullptr);
    Menu = watched;
    // The script still holds the menu just freed, and its idle handler would use that pointer.
    Script.Menu = Menu;
    AddStandardItems();
    struct {
        bool fade;
        std::vector<UINT> keys;
        bool rootVisible;
    } cases[] = {
        {true, {'R', VK_RETURN}, false},
        {false, {'R', VK_RETURN}, true},
        {true, {'O'}, true}, // the root alone: nothing in between
    };
    for (const auto& c : cases) {
        // Set before the menu opens, as the fade depends on whether the desktop is composited.
        // With it the root must be hidden when One is chosen from the submenu; without it the root
        // is still visible.
        Headless().SetComposited(c.fade);
        std::vector<std::function<void()>> steps;
        for (UINT key : c.keys)
            steps.push_back([key] { Headless().TypeKey(key); });
        steps.push_back([] { ADD_FAILURE() << "still open"; });
        Run(steps);
        EXPECT_EQ(watched->RootVisible, c.rootVisible) << c.fade;
    }
    // The headless desktop is shared beyond this test, so the setting is put back.
    Headless().SetComposited(false);
    EXPECT_EQ(Log.Clicks, (std::vector<std::string>{"&One", "&One", "&Open"}));
}

} // namespace v3
