/*
 * Checks monitor lookup, monitor information and DPI handling against a headless back end whose
 * monitors the tests define themselves. The fixture installs two monitors side by side with
 * different DPI and work areas, so that a mix-up of the two shows in the numbers. Tests then query
 * them by point, rectangle or window, move windows across the border at x = 1920, or replace the
 * monitor list and look at the messages a TProbe recorded. Changes to the list are followed by
 * PumpPending before their effects are checked.
 */
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {

// The name is built from the id as one digit, so id 2 gives HEADLESS-2; ids therefore have to stay
// within 0 to 9.
TMonitorDesc Monitor(UInt64 id, RECT bounds, RECT work, UINT dpi, bool primary)
{
    TMonitorDesc m;
    m.Id = id;
    m.Name = u"HEADLESS-" + UnicodeString(1, char16_t(u'0' + id));
    m.Bounds = bounds;
    m.WorkArea = work;
    m.Dpi = dpi;
    m.Primary = primary;
    return m;
}

// A 96-DPI primary monitor and a 144-DPI one to its right.
class MonitorsTest : public TWindowingTest {
protected:
    // The monitors are set after the base class has prepared the back end, and pumping delivers
    // what the change queued before a test begins to record.
    void SetUp() override
    {
        TWindowingTest::SetUp();
        Headless().SetMonitors({Primary, Second});
        PumpPending();
    }
    // Both work areas are 40 pixels shorter than the bounds, so a test can tell which of the two
    // rectangles it was given.
    const TMonitorDesc Primary = Monitor(1, WinRect(0, 0, 1920, 1080), WinRect(0, 0, 1920, 1040), 96, true);
    const TMonitorDesc Second = Monitor(2, WinRect(1920, 0, 3840, 1440), WinRect(1920, 0, 3840, 1400), 144, false);
};

RECT Bounds(HMONITOR monitor)
{
    MONITORINFO info;
    GetMonitorInfo(monitor, &info);
    return info.rcMonitor;
}
} // namespace

TEST_F(MonitorsTest, MonitorsAreFoundByPointRectAndWindow)
{
    const HMONITOR primary = MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTONULL);
    const HMONITOR second = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(primary, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(primary, second);
    EXPECT_EQ(Bounds(second), Second.Bounds);

    struct TCase {
        POINT Point;
        DWORD Flags;
        HMONITOR Expected;
    };
    // The point (5000, 0) lies right of both monitors, so the flag alone decides the answer. (100,
    // 1200) is about 120 pixels below the primary but 1820 left of the second. The last two rows
    // show that right and bottom edges are exclusive: x = 1919 is still the primary, x = 1920
    // already the second.
    const TCase points[] = {
        {{5000, 0}, MONITOR_DEFAULTTONULL, 0},
        {{5000, 0}, MONITOR_DEFAULTTOPRIMARY, primary},
        {{5000, 0}, MONITOR_DEFAULTTONEAREST, second},
        {{100, 1200}, MONITOR_DEFAULTTONEAREST, primary}, // below the primary, left of the second
        {{1919, 1079}, MONITOR_DEFAULTTONULL, primary},
        {{1920, 0}, MONITOR_DEFAULTTONULL, second},
    };
    for (const TCase& c : points)
        EXPECT_EQ(MonitorFromPoint(c.Point, c.Flags), c.Expected) << c.Point.x << "," << c.Point.y;

    // The larger overlap wins: 120 pixels of the width lie on the primary, 280 on the second.
    const RECT mostlyRight = WinRect(1800, 100, 2200, 200);
    EXPECT_EQ(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL), second);
    // An empty rectangle overlaps nothing, yet it is found by its position, even with
    // MONITOR_DEFAULTTONULL.
    const RECT empty = WinRect(50, 50, 50, 50);
    EXPECT_EQ(MonitorFromRect(&empty, MONITOR_DEFAULTTONULL), primary);

    // 20 pixels of the window are on the primary and 480 on the second.
    TProbe wnd(WS_POPUP, WinRect(1900, 10, 2400, 110));
    EXPECT_EQ(MonitorFromWindow(wnd.Handle, MONITOR_DEFAULTTONULL), second);
}

TEST_F(MonitorsTest, MonitorInfoGivesBoundsWorkAreaDpiAndTheDevice)
{
    const HMONITOR second = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL);
    MONITORINFOEX info;
    ASSERT_TRUE(GetMonitorInfo(second, &info));
    EXPECT_EQ(info.rcMonitor, Second.Bounds);
    EXPECT_EQ(info.rcWork, Second.WorkArea);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(UnicodeString(info.szDevice), u"HEADLESS-2");
    MONITORINFO plain;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), &plain));
    EXPECT_EQ(plain.dwFlags, MONITORINFOF_PRIMARY);
    // GetMonitorInfo tells the plain structure from the extended one by cbSize, and 7 is the size
    // of neither.
    plain.cbSize = 7;
    EXPECT_FALSE(GetMonitorInfo(second, &plain));

    UINT x = 0, y = 0;
    EXPECT_EQ(GetDpiForMonitor(second, MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 144u);
    EXPECT_EQ(y, 144u);
    EXPECT_EQ(GetDpiForMonitor(HMONITOR(12345), MDT_EFFECTIVE_DPI, &x, &y), E_INVALIDARG);

    std::vector<RECT> seen;
    // The clip straddles the border at 1920, so the callback gets each monitor's share of it, 20
    // and 80 pixels wide, and not the full bounds.
    const RECT clip = WinRect(1900, 0, 2000, 10);
    EnumDisplayMonitors(
        0, &clip,
        [](HMONITOR, HDC, RECT* r, LPARAM list) -> BOOL {
            // A lambda passed as a plain function pointer cannot capture, so the list travels
            // through the LPARAM. Returning 1 continues the enumeration.
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
            return 1;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<RECT>{WinRect(1900, 0, 1920, 10), WinRect(1920, 0, 2000, 10)}));

    // The screen size is that of the primary alone. The virtual screen is the box around both
    // monitors: 3840 wide, and 1440 high after the taller one.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3840);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1440);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, Primary.WorkArea);
}

TEST_F(MonitorsTest, AWindowMovedOntoAnotherDpiIsTold)
{
    TProbe form(WS_POPUP | WS_VISIBLE, WinRect(100, 100, 500, 400));
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 10, 10), form.Handle);
    EXPECT_EQ(GetDpiForWindow(form.Handle), 96u);
    form.Clear();
    // The window now lies wholly on the second monitor, so its DPI goes from 96 to 144.
    // WM_DPICHANGED carries the new value in both halves of WParam.
    SetWindowPos(form.Handle, 0, 2000, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    const TRecorded* changed = form.Last(WM_DPICHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->WParam, MAKEWPARAM(144, 144));
    EXPECT_EQ(GetDpiForWindow(form.Handle), 144u);
    EXPECT_EQ(GetDpiForWindow(child.Handle), 144u) << "children have their top-level window's DPI";

    RECT suggested{};
    // LParam is a pointer, so the rectangle is copied while the message is being handled.
    form.Handler = [&](TMessage& m) {
        if (m.Msg == WM_DPICHANGED)
            suggested = *reinterpret_cast<const RECT*>(m.LParam);
        return false;
    };
    // On the way back the 400 x 300 window is scaled by 96 / 144: 400 becomes 266.67, rounded to
    // 267, and 300 becomes 200. From the corner (100, 100) that gives 367 and 300.
    SetWindowPos(form.Handle, 0, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form.Count(WM_DPICHANGED), 2);
    EXPECT_EQ(suggested, WinRect(100, 100, 367, 300)) << "the same corner, the size scaled to 96 DPI";

    // Moved while hidden and then shown maximized, the window has to pick the monitor from its
    // current position, not from where it was last visible.
    ShowWindow(form.Handle, SW_HIDE);
    SetWindowPos(form.Handle, 0, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(form.Handle, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(form.Handle, &r);
    EXPECT_EQ(r, Second.WorkArea) << "maximized on its own monitor";
}

TEST_F(MonitorsTest, MonitorChangesAreAnnouncedToTopLevelWindows)
{
    TProbe onSecond(WS_POPUP | WS_VISIBLE, WinRect(2000, 100, 2400, 400));
    EXPECT_EQ(GetDpiForWindow(onSecond.Handle), 144u);
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
    const HMONITOR second = MonitorFromPoint(POINT{2000, 0}, MONITOR_DEFAULTTONULL);
    onSecond.Clear();

    // Both descriptions keep their ids and change only DPI or work area, so they count as the same
    // monitors and their handles have to survive.
    TMonitorDesc moreDpi = Second;
    moreDpi.Dpi = 192;
    TMonitorDesc smallerWork = Primary;
    smallerWork.WorkArea = WinRect(0, 40, 1920, 1080); // the panel moved to the top
    Headless().SetMonitors({smallerWork, moreDpi});
    PumpPending();
    EXPECT_EQ(onSecond.Seen({WM_DISPLAYCHANGE, WM_SETTINGCHANGE, WM_DPICHANGED}),
              (std::vector<UINT>{WM_DISPLAYCHANGE, WM_SETTINGCHANGE, WM_DPICHANGED}));
    // The message reports the size of the primary, although the window is on the second monitor.
    EXPECT_EQ(onSecond.Last(WM_DISPLAYCHANGE)->LParam, MAKELPARAM(1920, 1080));
    EXPECT_EQ(onSecond.Last(WM_SETTINGCHANGE)->WParam, SPI_SETWORKAREA);
    EXPECT_EQ(onSecond.Last(WM_DPICHANGED)->WParam, MAKEWPARAM(192, 192));
    EXPECT_EQ(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), primary) << "the same monitor, the same handle";
    EXPECT_EQ(MonitorFromPoint(POINT{2000, 0}, MONITOR_DEFAULTTONULL), second);

    // Id 3 replaces both earlier monitors. The window at x = 2000 is now outside every monitor, so
    // its DPI has to come from the nearest one.
    Headless().SetMonitors({Monitor(3, WinRect(0, 0, 1280, 1024), WinRect(0, 0, 1280, 1000), 96, true)});
    PumpPending();
    const HMONITOR replacement = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
    EXPECT_NE(replacement, primary) << "a new monitor gets a new handle";
    MONITORINFO info;
    EXPECT_FALSE(GetMonitorInfo(second, &info)) << "a monitor that went is unknown";
    EXPECT_EQ(GetDpiForWindow(onSecond.Handle), 96u) << "now nearest to the only monitor";
}
