/*
 * Exercises the tray icon against a simulated notification area. Tests send mouse messages to the
 * shared message window under an icon's identity, and the handlers append short names to one event
 * list, so a comparison checks both which events came and in what order. Clicks and hover also
 * depend on elapsed time, which the tests move on explicitly. The fixture switches the simulated
 * tray on before any icon is made and frees the icons before switching it off.
 */
#include "version3/Controls/NUX.TrayIcon.h"

#include <gtest/gtest.h>

#include "platform/win/SystemSettings.h"
#include "platform/win/WindowSystem.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// Notes where the icon asked it to open; the menu loop is the platform's.
class TRecordingPopupMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(Integer X, Integer Y) override { Shown.push_back({X, Y}); }
    // One entry for each request to open, so its size also tells how often the menu was asked for.
    std::vector<TPoint> Shown;
};

class V3TrayIconTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        // The tray has to be present, and the change processed, before an icon tries to add
        // itself.
        Headless().SetTrayPresent(true);
        Pump();
        Owner = New<TComponent>(nullptr);
    }
    void TearDown() override
    {
        // Icons and menus go first, while the tray and the base fixture are still there for them
        // to remove themselves from.
        FreeAndNil(Owner);
        Headless().SetTrayPresent(false);
        TV3ControlsTest::TearDown();
    }
    // Both flags get the same value. With false, the icon stays out of the tray, so a test can set
    // a hint or one flag alone before it is added.
    TNUXTrayIcon* MakeIcon(bool AShown = true)
    {
        auto* icon = New<TNUXTrayIcon>(Owner);
        icon->SetIconVisible(AShown);
        icon->SetEnabled(AShown);
        return icon;
    }
    // Asks the simulated tray, not the icon, whether it is shown. ATip is written even when the
    // icon is not found, so the result has to be checked before the tip means anything.
    static bool Shown(TNUXTrayIcon* AIcon, UnicodeString* ATip = nullptr)
    {
        THeadlessBackend::TTrayState state;
        const bool shown = Headless().TrayIcon(MessageWindow()->Handle(), AIcon->Identity(), state);
        if (ATip)
            *ATip = state.Tip;
        return shown;
    }
    // Each message is pumped through before the next, which keeps the events in order. The
    // identity is read from AIcon every time, so a handler may free the icon at the last message
    // of the list but not earlier.
    static void Point(TNUXTrayIcon* AIcon, std::initializer_list<UINT> AWhat)
    {
        for (UINT what : AWhat) {
            Headless().PointAtTrayIcon(MessageWindow()->Handle(), AIcon->Identity(), what);
            Pump();
        }
    }

    TComponent* Owner = nullptr;
    // Shared by all handlers of a test, so that the order between different events can be
    // compared.
    std::vector<std::string> Events;
    TEventFunction<TNotifyEvent> OnClick{[this](TObject*) { Events.push_back("click"); }};
    TEventFunction<TNotifyEvent> OnDblClick{[this](TObject*) { Events.push_back("dblclick"); }};
    TEventFunction<TMouseEvent> OnMouseDown{
        [this](TObject*, TMouseButton, TShiftState, Integer, Integer) { Events.push_back("down"); }};
    TEventFunction<TMouseEvent> OnMouseUp{
        [this](TObject*, TMouseButton, TShiftState, Integer, Integer) { Events.push_back("up"); }};
};

TEST_F(V3TrayIconTest, TheIconShowsExactlyWhileVisibleAndEnabled)
{
    TNUXTrayIcon* icon = MakeIcon(false);
    icon->SetIconVisible(true);
    EXPECT_FALSE(Shown(icon)) << "visible but not enabled";
    icon->SetEnabled(true);
    EXPECT_TRUE(Shown(icon));
    EXPECT_TRUE(icon->Added());
    // Each flag is now dropped in turn while the other stays on, to show that either one alone
    // takes the icon out.
    icon->SetIconVisible(false);
    EXPECT_FALSE(Shown(icon));
    icon->SetIconVisible(true);
    icon->SetEnabled(false);
    EXPECT_FALSE(Shown(icon));
}

TEST_F(V3TrayIconTest, TheTipTriplesAmpersandsAndKeeps127Characters)
{
    TNUXTrayIcon* icon = MakeIcon(false);
    // Set before the icon is added, so the tip has to travel with the add and not with a later
    // change.
    icon->SetHint(u"Rock & Roll");
    icon->SetIconVisible(true);
    icon->SetEnabled(true);
    UnicodeString tip;
    ASSERT_TRUE(Shown(icon, &tip));
    EXPECT_EQ(tip, u"Rock &&& Roll") << "the stored values go with the add";

    // 125 letters and one ampersand become 125 + 3 = 128 characters. The cut to 127 then removes
    // the last of the three ampersands and leaves two.
    const UnicodeString longHint = UnicodeString(125, u'x') + u"&";
    icon->SetHint(longHint);
    Shown(icon, &tip);
    EXPECT_EQ(tip, UnicodeString(125, u'x') + u"&&") << "cut to 127 after the replacement";
    EXPECT_EQ(icon->IconData().cbSize, TrayIconDataSize);
    EXPECT_EQ(icon->IconData().uCallbackMessage, TrayIconCallbackMessage);
}

TEST_F(V3TrayIconTest, IconsHaveTheirOwnNumbers)
{
    TNUXTrayIcon* first = MakeIcon();
    TNUXTrayIcon* second = MakeIcon();
    EXPECT_NE(first->Identity(), second->Identity());
    EXPECT_TRUE(Shown(first));
    EXPECT_TRUE(Shown(second));
    Free(first);
    EXPECT_TRUE(Shown(second)) << "the other keeps its place";
}

TEST_F(V3TrayIconTest, ClicksAreToldFromDoubleClicks)
{
    TNUXTrayIcon* icon = MakeIcon();
    icon->OnClick = OnClick.Event();
    icon->OnMouseUp = OnMouseUp.Event();
    // With no double click to wait for, the click need not be delayed, and it comes before the
    // mouse-up event.
    Point(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "up"})) << "without OnDblClick: at the release";

    icon->OnDblClick = OnDblClick.Event();
    Events.clear();
    Point(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"up"}));
    // Once OnDblClick is set, a release cannot yet tell a click from the start of a double click.
    // The click is held back until the double-click time has run out; the extra 20 ms step past
    // that limit.
    Advance(GetDoubleClickTime() + 20);
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "click"})) << "one double-click time after the press";

    Events.clear();
    // The second press arrives inside the waiting time, so the pending click is dropped in favour
    // of the double click.
    Point(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "dblclick"})) << "at the second press";
    Point(icon, {WM_LBUTTONUP});
    Advance(GetDoubleClickTime() + 20);
    EXPECT_EQ(Events, (std::vector<std::string>{"up", "dblclick", "up"})) << "and no click";

    Events.clear();
    Point(icon, {WM_LBUTTONDOWN});
    // The waiting time ends while the button is still down, so no click is due, and the late
    // release gives just the mouse-up event.
    Advance(GetDoubleClickTime() + 20);
    Point(icon, {WM_LBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"up"})) << "a press held too long is neither";
}

TEST_F(V3TrayIconTest, AClickHandlerThatFreesTheIconEndsTheRelease)
{
    TNUXTrayIcon* icon = MakeIcon();
    TEventFunction<TNotifyEvent> freeIt([&](TObject*) {
        Events.push_back("click");
        Free(icon);
    });
    icon->OnClick = freeIt.Event();
    icon->OnMouseUp = OnMouseUp.Event();
    // Copied now because the icon no longer exists when the last message is sent.
    const UINT id = icon->Identity();
    // The click handler frees the icon during the release, so the mouse-up event that normally
    // follows must not be raised any more.
    Point(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
    Headless().PointAtTrayIcon(MessageWindow()->Handle(), id, WM_LBUTTONUP);
    Pump(); // a callback for an icon that is gone is ignored
    EXPECT_EQ(TrayIconHandler(), nullptr) << "the last icon took the handler";
}

TEST_F(V3TrayIconTest, ARightPressOpensTheMenuAfterTheMouseEvent)
{
    TNUXTrayIcon* icon = MakeIcon();
    auto* menu = New<TRecordingPopupMenu>(Owner);
    // Looks at the menu's record at the moment of the event, which shows whether the menu had
    // already been opened.
    TEventFunction<TMouseEvent> down([&](TObject*, TMouseButton, TShiftState, Integer, Integer) {
        Events.push_back(menu->Shown.empty() ? "down" : "down after the menu");
    });
    icon->OnMouseDown = down.Event();
    // The tray messages carry no position here; the menu is expected at this cursor position.
    Headless().MoveMouse({700, 1060});
    Point(icon, {WM_RBUTTONDOWN, WM_RBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"down"})) << "no menu: nothing but the events";
    icon->SetPopupMenu(menu);
    Point(icon, {WM_RBUTTONDOWN, WM_RBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"down", "down"})) << "the event before the menu";
    ASSERT_EQ(menu->Shown.size(), 1u);
    EXPECT_EQ(menu->Shown[0], (TPoint{700, 1060})) << "at the cursor";
    EXPECT_EQ(menu->PopupComponent(), icon);

    // With AutoPopup off, a right press leaves the menu closed, so the count stays at 1.
    menu->SetAutoPopup(false);
    Point(icon, {WM_RBUTTONDOWN});
    EXPECT_EQ(menu->Shown.size(), 1u);
    // The earlier handler reads the menu, which is about to be freed, so one that does not touch
    // it takes over first.
    icon->OnMouseDown = OnMouseDown.Event();
    Free(menu);
    EXPECT_EQ(icon->PopupMenu(), nullptr) << "a menu of the same owner that goes is forgotten";
    Point(icon, {WM_RBUTTONDOWN});
    EXPECT_EQ(Events.back(), "down");
}

TEST_F(V3TrayIconTest, HoverEntersAtAMoveAndExitsWhenTheCursorMovesOn)
{
    TNUXTrayIcon* icon = MakeIcon();
    TEventFunction<TNotifyEvent> enter([&](TObject*) { Events.push_back("enter"); });
    TEventFunction<TNotifyEvent> exit([&](TObject*) { Events.push_back("exit"); });
    icon->OnMouseEnter = enter.Event();
    icon->OnMouseExit = exit.Event();
    Headless().MoveMouse({700, 1060});
    Point(icon, {WM_MOUSEMOVE, WM_MOUSEMOVE});
    // The cursor has not moved, so time passing on its own must not end the hover, and the second
    // move gave no second enter.
    Advance(100);
    EXPECT_EQ(Events, (std::vector<std::string>{"enter"}));
    Headless().MoveMouse({600, 500});
    // The tray sends nothing when the cursor leaves; the exit has to come from the icon noticing,
    // as time passes, that the cursor is elsewhere.
    Advance(60);
    EXPECT_EQ(Events, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(V3TrayIconTest, BalloonsShowOnlyOnAnAddedIconAndTellTheirClick)
{
    TNUXTrayIcon* icon = MakeIcon(false);
    TEventFunction<TNotifyEvent> balloonClick([&](TObject*) { Events.push_back("balloon"); });
    icon->OnBallonHintClick = balloonClick.Event();
    icon->BalloonHint(u"Test", u"Hidden", TrayBalloonInfo);
    // The icon is not in the tray yet, so the request must not even create the balloon window.
    EXPECT_EQ(FindWindow(u"OrvoTrayBalloon", nullptr), HWND(0));

    icon->SetIconVisible(true);
    icon->SetEnabled(true);
    icon->BalloonHint(u"Test", u"Saved", TrayBalloonWarning);
    const HWND balloon = FindWindow(u"OrvoTrayBalloon", nullptr);
    ASSERT_TRUE(IsWindowVisible(balloon));
    EXPECT_EQ(icon->IconData().dwInfoFlags, DWORD(TrayBalloonWarning));
    // Goes directly to the balloon's window, as a release of the left button on it would.
    SendMessage(balloon, WM_LBUTTONUP, 0, 0);
    Pump();
    EXPECT_EQ(Events, (std::vector<std::string>{"balloon"}));
}

TEST_F(V3TrayIconTest, ANewNotificationAreaGetsTheShownIconsBack)
{
    TNUXTrayIcon* shown = MakeIcon();
    TNUXTrayIcon* hidden = MakeIcon(false);
    // Visible but not enabled, so this icon was never in the tray and must not slip in when the
    // shown ones return.
    hidden->SetIconVisible(true);
    Headless().SetTrayPresent(false);
    Pump();
    EXPECT_FALSE(Shown(shown));
    // Neither flag of the icons is touched; the return of the tray alone makes the shown icon add
    // itself again.
    Headless().SetTrayPresent(true);
    Pump();
    EXPECT_TRUE(Shown(shown));
    EXPECT_FALSE(Shown(hidden));
}

TEST_F(V3TrayIconTest, TheHandlerLivesFromTheFirstIconToTheLast)
{
    TNUXTrayIcon* icon = MakeIcon();
    EXPECT_NE(TrayIconHandler(), nullptr);
    Free(icon);
    EXPECT_EQ(TrayIconHandler(), nullptr);
    // The handler went with the previous icon, so this one needs a new handler, and the click
    // shows that messages reach it.
    icon = MakeIcon();
    icon->OnClick = OnClick.Event();
    Point(icon, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(Events, (std::vector<std::string>{"click"}));
}

} // namespace
} // namespace v3
