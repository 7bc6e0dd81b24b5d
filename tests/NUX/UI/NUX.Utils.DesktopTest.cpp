/*
 * Checks monitor lookup, the tracking of display changes, the desktop area beside a taskbar, and
 * the detection of full-screen and desktop windows. The tests run on a headless desktop whose
 * monitors the fixture replaces at will. Lookups go through one global screen helper that keeps a
 * list of monitors, so a test must have that list refreshed, by a call, a failed search or a
 * window message, before it sees a new arrangement.
 */
#include "NUX/UI/NUX.Utils.Desktop.h"

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

// The first monitor is deliberately not the primary one, so index 0 and the default monitor give
// different answers. The two also differ in size and DPI, which makes a mix-up visible in the
// checks.
const TMonitorDesc Left = HeadlessMonitor(1, RECT{0, 0, 1920, 1080}, false, 96);
const TMonitorDesc Right = HeadlessMonitor(2, RECT{1920, 0, 3200, 1024}, true, 144);

class NUXUtilsDesktopTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXUtilsDesktopUnit});
        SetMonitors({Left, Right});
    }
    void TearDown() override
    {
        TFormsTest::TearDown();
        StopUnits();
    }
    // Pumping delivers the messages that are pending after the change. It does not by itself bring
    // the helper's list up to date, as DisplayChangesAreFollowed shows.
    void SetMonitors(std::vector<TMonitorDesc> monitors)
    {
        Headless().SetMonitors(std::move(monitors));
        PumpPending();
    }
};
} // namespace

TEST_F(NUXUtilsDesktopTest, MonitorsInTheSystemsOrder)
{
    TNUXScreenHelper* helper = ScreenHelper();
    EXPECT_EQ(helper, ScreenHelper()) << "one global instance";
    helper->Refresh();
    ASSERT_EQ(helper->MonitorCount(), 2);
    TNUXMonitor* first = helper->GetMonitor(0);
    TNUXMonitor* second = helper->GetMonitor(1);
    EXPECT_EQ(first->Index(), 0);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(first->BoundsRect(), Rect(0, 0, 1920, 1080));
    // The work area ends at 984 where the bounds end at 1024, so the two rectangles cannot be
    // confused.
    EXPECT_EQ(second->WorkareaRect(), Rect(1920, 0, 3200, 984));
    EXPECT_EQ(first->PixelsPerInch(), 96);
    EXPECT_EQ(second->PixelsPerInch(), 144);
    EXPECT_FALSE(first->Primary());
    EXPECT_TRUE(second->Primary());
    // The helper answers null for an index outside its list, while the free function MonitorGet
    // below falls back to the primary monitor.
    EXPECT_EQ(helper->GetMonitor(2), nullptr);

    EXPECT_EQ(MonitorGetDefault(), second);
    EXPECT_EQ(MonitorGetDefaultBounds(), Rect(1920, 0, 3200, 1024));
    EXPECT_EQ(MonitorGet(-1), second) << "outside the list: the primary monitor";
    EXPECT_EQ(MonitorGet(2), second);
    EXPECT_EQ(MonitorGet(0), first);
    EXPECT_EQ(MonitorGetBoundsByIndex(0), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(MonitorGetByPoint(Point(5000, 10)), second) << "the nearest";
    EXPECT_EQ(MonitorGetBoundsAt(Point(100, 100)), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(MonitorGetWorkArea(Point(2000, 100)), Rect(1920, 0, 3200, 984));
    // Centres (1919, 10) and (1920, 10); -1 / 2 rounds toward zero to 0.
    EXPECT_EQ(MonitorGetByRect(Rect(1900, 0, 1939, 21)), first);
    // One pixel more in width moves the centre to (1900 + 1940) / 2 = 1920. Right and bottom edges
    // are exclusive, so x = 1920 already belongs to the second monitor.
    EXPECT_EQ(MonitorGetByRect(Rect(1900, 0, 1940, 21)), second);
    EXPECT_EQ(MonitorGetByRect(Rect(-1, -1, 0, 0)), first);

    TProbe window(WS_POPUP | WS_VISIBLE, RECT{2000, 100, 2200, 300});
    EXPECT_EQ(MonitorGetByWindow(window.Handle), second);
    EXPECT_EQ(MonitorGetBounds(window.Handle), Rect(1920, 0, 3200, 1024));
}

TEST_F(NUXUtilsDesktopTest, DisplayChangesAreFollowed)
{
    // Handlers are asked from the last added to the first: the helper's runs
    // before this one, which must still see the messages.
    struct TEarlierHandler {
        int Seen = 0;
        void Handle(TMessage&, bool&) { ++Seen; }
    } earlier;
    const TNUXMessageWindowHandler earlierEvent(&earlier, &TEarlierHandler::Handle);
    // Registered ahead of the ScreenHelper() call below, which keeps this the earlier of the two
    // handlers and so the one asked last.
    GlobalMessageWindow()->HandlerAdd(earlierEvent);

    TNUXScreenHelper* helper = ScreenHelper();
    helper->Refresh();
    const TMonitorDesc added = HeadlessMonitor(3, RECT{-1280, 0, 0, 1024}, false, 120);
    SetMonitors({Left, Right, added});
    ASSERT_EQ(helper->MonitorCount(), 2) << "not refreshed yet";
    // The point lies on the added monitor alone, which covers x from -1280 up to 0, so the old
    // list of two cannot contain it.
    TNUXMonitor* found = helper->FindByPoint(Point(-100, 100));
    ASSERT_NE(found, nullptr) << "the first miss refreshes the list";
    EXPECT_EQ(found->BoundsRect(), Rect(-1280, 0, 0, 1024));
    EXPECT_EQ(helper->MonitorCount(), 3);
    // A search that still finds nothing after a refresh gives null, for a zero handle as for an
    // unknown one.
    EXPECT_EQ(helper->FindByHandle(0), nullptr);
    EXPECT_EQ(helper->FindByHandle(HMONITOR(0xDEAD)), nullptr);

    SetMonitors({HeadlessMonitor(4, RECT{0, 0, 800, 600}, true, 96)});
    // Cleared so that the final count of 2 covers just the two messages sent below.
    earlier.Seen = 0;
    GlobalMessageWindow()->SendMessage(WM_DISPLAYCHANGE, 32, 0);
    ASSERT_EQ(helper->MonitorCount(), 1) << "the display-change message refreshes";
    EXPECT_EQ(helper->GetMonitor(0)->BoundsRect(), Rect(0, 0, 800, 600));
    SetMonitors({Left, Right});
    GlobalMessageWindow()->SendMessage(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(helper->MonitorCount(), 2) << "and so does the setting-change message";
    EXPECT_EQ(earlier.Seen, 2) << "neither is marked handled";
    // The handler points to a local object, so it has to leave the global window's list before
    // that object goes out of scope.
    GlobalMessageWindow()->HandlerRemove(earlierEvent);
}

TEST_F(NUXUtilsDesktopTest, OlderSystemsReportTheScreensDpi)
{
    TNUXMonitor* right = MonitorGet(1);
    ASSERT_EQ(right->PixelsPerInch(), 144);
    // The same monitor object is asked before and after the switch, so the DPI must be worked out
    // at each call and not kept from the first. The flag is global and is set back for the tests
    // that follow.
    IsWin10OrLater = false;
    EXPECT_EQ(right->PixelsPerInch(), Screen->PixelsPerInch());
    IsWin10OrLater = true;
}

TEST_F(NUXUtilsDesktopTest, TheTaskbarShrinksTheDesktopArea)
{
    const TRect bounds = Rect(0, 0, 1920, 1080);
    // Each row holds the taskbar, as auto-hide flag, bounds and edge, and the area it should
    // leave. The edge decides which side moves: a bottom bar starting at 1040 pulls the area's
    // bottom up to 1040, and a left bar ending at 60 moves its left side to 60. A bar that hides
    // itself, or that doesn't overlap the bounds, takes nothing away.
    struct TCase {
        TNUXTaskbarInfo Taskbar;
        TRect Area;
    } cases[] = {
        {{false, Rect(0, 1040, 1920, 1080), ABE_BOTTOM}, Rect(0, 0, 1920, 1040)},
        {{false, Rect(0, 0, 1920, 30), ABE_TOP}, Rect(0, 30, 1920, 1080)},
        {{false, Rect(0, 0, 60, 1080), ABE_LEFT}, Rect(60, 0, 1920, 1080)},
        {{false, Rect(1860, 0, 1920, 1080), ABE_RIGHT}, Rect(0, 0, 1860, 1080)},
        {{true, Rect(0, 1040, 1920, 1080), ABE_BOTTOM}, bounds},      // hides itself
        {{false, Rect(1920, 1040, 3200, 1080), ABE_BOTTOM}, bounds},  // on another monitor
        {{}, bounds},                                                 // none
    };
    for (const TCase& c : cases)
        EXPECT_EQ(detail::DesktopAreaWithTaskbar(bounds, c.Taskbar), c.Area) << c.Taskbar.Edge;

    // With no taskbar the info is empty, like the last row above, so the desktop area is the
    // monitor's whole rectangle.
    EXPECT_EQ(GetTaskbarInfo().Bounds, TRect()) << "no taskbar window";
    EXPECT_EQ(MonitorGetDesktopArea(Point(10, 10)), bounds);
}

TEST_F(NUXUtilsDesktopTest, FullScreenApplications)
{
    EXPECT_FALSE(MonitorIsFullScreenApplicationRunning()) << "nothing in the foreground";
    TProbe small(WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 500});
    // Detection depends on the foreground window, so each probe is first confirmed to be that
    // window; otherwise the next check could pass for the wrong reason.
    ASSERT_EQ(GetForegroundWindow(), small.Handle);
    EXPECT_FALSE(MonitorIsFullScreenApplicationRunning());

    // Exactly the bounds of the first monitor. Without an argument any monitor will do, while with
    // one the window must fill that monitor.
    TProbe full(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1920, 1080});
    ASSERT_EQ(GetForegroundWindow(), full.Handle);
    EXPECT_TRUE(MonitorIsFullScreenApplicationRunning());
    EXPECT_TRUE(MonitorIsFullScreenApplicationRunning(MonitorGet(0)));
    EXPECT_FALSE(MonitorIsFullScreenApplicationRunning(MonitorGet(1))) << "another monitor";
}

TEST_F(NUXUtilsDesktopTest, DesktopWindowsAndTheCursor)
{
    // The third name is an ordinary class. All three windows have the same size and style, so the
    // class name alone decides whether a window counts as the desktop.
    for (const char16_t* name : {u"Progman", u"WORKERW", u"OrvoDesktopTest"}) {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        // It fills the first monitor and would pass as a full-screen application if desktop
        // windows weren't excluded. The probe ends with each round, before the next class gets its
        // window.
        TProbe desktop(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1920, 1080}, 0, TProbe::NoFill, 0, name);
        const bool isDesktop = UnicodeString(name) != u"OrvoDesktopTest";
        EXPECT_EQ(IsDesktopWindow(desktop.Handle), isDesktop);
        EXPECT_EQ(MonitorIsFullScreenApplicationRunning(), !isDesktop) << "the desktop is no application";
    }
    EXPECT_FALSE(IsDesktopWindow(0));

    TProbe window(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 300});
    // The point is inside the probe's rectangle, so both the position and the window under the
    // cursor are known.
    Headless().MoveMouse(POINT{150, 160});
    PumpPending();
    EXPECT_EQ(MouseCursorPos(), Point(150, 160));
    EXPECT_EQ(WindowFromCursor(), window.Handle);
    EXPECT_EQ(GetCursorSize(), (TSize{GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)}));
    EXPECT_GT(GetCursorSize().cx, 0);
}
