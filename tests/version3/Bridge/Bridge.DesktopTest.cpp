/*
 * Exercises the monitor, cursor and window queries on a headless display whose monitors each test
 * can choose. The main fixture starts the units, sets a two-monitor layout and pumps pending
 * messages, so that queries see the new layout. The tests ask by index, point, rectangle and
 * window handle, and compare the answers with the bounds given to the display. A second fixture
 * leaves the units unstarted, so that a test can choose what happens before they start.
 */
#include "version3/Bridge/Bridge.Desktop.h"

#include "tests/platform/vcl/FormTestSupport.h"

namespace v3 {
namespace {

// The primary monitor on the right, so that "nearest" and "primary" differ
// for points left of the pair.
const TMonitorDesc Left = HeadlessMonitor(1, RECT{0, 0, 1920, 1080}, false);
// RECT takes left, top, right and bottom, so this monitor is 1280 wide and begins where Left ends.
// It is 56 pixels shorter than Left, and the strip below it belongs to no monitor.
const TMonitorDesc Right = HeadlessMonitor(2, RECT{1920, 0, 3200, 1024}, true);

class V3BridgeDesktopTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartBridgeUnits();
        Headless().SetMonitors({Left, Right});
        PumpPending();
    }
    void TearDown() override
    {
        // The form support goes down while the units still run, the reverse of the order in SetUp.
        TFormsTest::TearDown();
        StopUnits();
    }
};

// The units start inside the test.
class V3BridgeDesktopLateUnitsTest : public TFormsTest {
protected:
    void TearDown() override
    {
        TFormsTest::TearDown();
        StopUnits();
    }
};
} // namespace

TEST_F(V3BridgeDesktopLateUnitsTest, AMonitorListFilledBeforeTheUnitsStartFollowsTheDisplay)
{
    Headless().SetMonitors({Left});
    PumpPending();
    ASSERT_EQ(MonitorCount(), 1) << "filled with no message window to hear changes";
    // The layout changes between the first count and the start of the units, so a start that kept
    // the old list would answer 1 instead of 2.
    Headless().SetMonitors({Left, Right});
    PumpPending();
    StartBridgeUnits();
    EXPECT_EQ(MonitorCount(), 2) << "as the units start";
    Headless().SetMonitors({HeadlessMonitor(3, RECT{0, 0, 800, 600}, true)});
    PumpPending();
    ASSERT_EQ(MonitorCount(), 1) << "after a display change";
    EXPECT_EQ(GetMonitor(0).Bounds, Rect(0, 0, 800, 600));
}

TEST_F(V3BridgeDesktopTest, PointsOnAMonitorAnswerItAndPointsOffEveryMonitorThePrimary)
{
    const TRect leftBounds = Rect(0, 0, 1920, 1080);
    const TRect rightBounds = Rect(1920, 0, 3200, 1024);
    // Right and bottom edges are exclusive: (1919, 1079) is the last pixel of the left monitor and
    // (1920, 0) the first of the right one.
    struct {
        TPoint point;
        TRect bounds;
    } cases[] = {
        {Point(10, 10), leftBounds},
        {Point(1919, 1079), leftBounds},
        {Point(1920, 0), rightBounds},
        {Point(-500, 300), rightBounds},  // nearest would be the left one
        {Point(100, 5000), rightBounds},  // below the left one
        {Point(2500, 1050), rightBounds}, // under the shorter right one
        {Point(9000, -9000), rightBounds},
    };
    for (const auto& c : cases) {
        const TNUXMonitor monitor = v3::MonitorGetByPoint(c.point);
        EXPECT_EQ(monitor.Bounds, c.bounds) << c.point.X << "," << c.point.Y;
        EXPECT_EQ(monitor.Primary, c.bounds == rightBounds);
        EXPECT_EQ(MonitorGetBoundsByPoint(c.point), c.bounds);
    }
    const TNUXMonitor left = v3::MonitorGetByPoint(Point(10, 10));
    EXPECT_NE(left.Handle, HMONITOR(0));
    // The work area ends 40 pixels above the bottom edge: 1080 - 40 = 1040.
    EXPECT_EQ(left.GetWorkareaRect(), Rect(0, 0, 1920, 1040));
}

TEST_F(V3BridgeDesktopTest, TheMonitorListAndTheAreasByRectangleAndPoint)
{
    const TRect leftBounds = Rect(0, 0, 1920, 1080);
    const TRect rightBounds = Rect(1920, 0, 3200, 1024);
    ASSERT_EQ(MonitorCount(), 2);
    EXPECT_EQ(GetMonitor(0).Bounds, leftBounds);
    EXPECT_EQ(GetMonitor(1).Bounds, rightBounds);
    // An index past the end or below zero answers a monitor with a null handle.
    EXPECT_EQ(GetMonitor(2).Handle, HMONITOR(0));
    EXPECT_EQ(GetMonitor(-1).Handle, HMONITOR(0));
    EXPECT_EQ(MonitorGetPrimaryBounds(), rightBounds);
    // A rectangle counts by its centre.
    EXPECT_EQ(MonitorGetByRect(Rect(1800, 0, 2100, 100)).Bounds, rightBounds);
    // The centre is at x = (1700 + 2100) / 2 = 1900, left of the border at 1920, though the
    // rectangle reaches across it. The one above has its centre at 1950.
    EXPECT_EQ(MonitorGetByRect(Rect(1700, 0, 2100, 100)).Bounds, leftBounds);
    EXPECT_EQ(MonitorGetWorkareaAt(Point(10, 10)), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(MonitorGetDesktopArea(Point(2000, 10)).Width(), rightBounds.Width());

    TForm* form = New<TForm>(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetPosition(poDesigned);
    form->SetBounds(2000, 100, 200, 100);
    // The form is never shown here, so its window has to be created by hand before the lookup by
    // handle.
    form->HandleNeeded();
    EXPECT_EQ(v3::MonitorGetBounds(form->Handle()), rightBounds);
    delete form;
    MoveTo(Point(40, 50));
    EXPECT_EQ(GetMouseCursorPos(), Point(40, 50));
}

TEST_F(V3BridgeDesktopTest, MonitorValuesFollowADisplayChange)
{
    Headless().SetMonitors({HeadlessMonitor(3, RECT{0, 0, 800, 600}, true)});
    PumpPending();
    // This point lay on the old right monitor and is now off the only one left, so the new primary
    // answers.
    EXPECT_EQ(MonitorGetBoundsByPoint(Point(2500, 10)), Rect(0, 0, 800, 600));
    EXPECT_EQ(v3::MonitorGetByPoint(Point(10, 10)).GetWorkareaRect(), Rect(0, 0, 800, 560));
}

TEST_F(V3BridgeDesktopTest, TheCursorAndTheWindowUnderIt)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetBorderStyle(bsNone);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 200, 100);
    form->Show();
    Pump();
    MoveTo(Point(150, 150));
    EXPECT_EQ(v3::MouseCursorPos(), Point(150, 150));
    EXPECT_EQ(v3::WindowFromCursor(), form->Handle());
    // The form covers x 100 to 299 and y 100 to 199, so this point is clear of it.
    MoveTo(Point(1000, 900));
    EXPECT_NE(v3::WindowFromCursor(), form->Handle());
    const TSize size = MouseCursorSize();
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    delete form;
}

} // namespace v3
