// The visual provider's full-screen window on a real X display: it covers
// the monitor with the visualization's drawing, and Esc or a double click
// given through xdotool leaves it. Runs with ORVO_BACKEND=x11 on the
// display ORVO_TEST_DISPLAY names; the screenshots are for a person to
// look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/PYX.Providers.Visual.FullScreen.h"
#include "version3/SkinEditor/PYX.Providers.Visual.h"

#include "ORVO.VisualizationTestSupport.h"
#include "ORVOSE.PreviewTestSupport.h"

namespace v3 {
namespace {

// Pumps the message queue for at least about 300 ms of real time, 30 passes with a 10 ms sleep
// after each. One pass would not do, because what the X server or xdotool sends may arrive after
// it.
void SettleFullScreen()
{
    for (int i = 0; i < 30; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// Clock in milliseconds that moves only when a test adds to it. Only the cursor test installs it,
// through SetTimerClock.
UInt64 GFullScreenNow = 0;
UInt64 FullScreenClock() { return GFullScreenNow; }

class ORVOSEFullScreenVisualX11Test : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        // When this leaves SetUp early, Started stays false. GoogleTest still calls TearDown,
        // which then returns before it touches anything that was not set up.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXMUIUnit});
        PreviewCoreTest::SetUp();
        Provider = New<TPYXProviderVisual>(nullptr);
        Visual = New<TFakeVisualization>(u"Red", true, false);
        Visual->Colour = clRed;
        Provider->Service()->RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(Visual.Get()));
        // Message 57 has to come before full screen can be entered: the last test sends 58 and
        // sees the request ignored, then sends 57 and gets in again.
        CoreSendMessage(57, 0, nullptr);
        Started = true;
    }
    void TearDown() override
    {
        if (!Started)
            return;
        // The provider goes first and the queue is pumped once more, so what its window leaves
        // behind is handled while the core is still up.
        Free(Provider);
        SettleFullScreen();
        PreviewCoreTest::TearDown();
    }
    void EnterFullScreen()
    {
        // -1 is the core's "on". For message 4127 a first parameter of 1 writes the value behind
        // the pointer and 0 reads it.
        Integer on = -1;
        ASSERT_EQ(CoreSendMessage(4127, 1, &on), S_OK);
        SettleFullScreen();
        ASSERT_TRUE(Provider->FullScreenWindow());
        // Tick is called directly so that the picture does not depend on when a timer fires. The
        // pumping after it gives the frame time to reach the screen.
        Provider->Tick();
        SettleFullScreen();
    }
    // Static and void because ASSERT_EQ returns from the function it stands in. A command that
    // fails is printed with the failure.
    static void Run(const std::string& ACommand) { ASSERT_EQ(std::system(ACommand.c_str()), 0) << ACommand; }

    TPYXProviderVisual* Provider = nullptr;
    TComPtr<TFakeVisualization> Visual;
    bool Started = false;
};

TEST_F(ORVOSEFullScreenVisualX11Test, TheWindowCoversTheMonitorAndEscapeLeavesIt)
{
    EnterFullScreen();
    TPYXFullScreenVisualDisplay* window = Provider->FullScreenWindow();
    const TRect monitor = MonitorGetPrimaryBounds();
    EXPECT_EQ(window->BoundsRect(), monitor);
    EXPECT_EQ(window->BorderStyle(), bsNone);
    X11Screenshot("v3-visual-fullscreen");
    const Integer cx = (monitor.Left + monitor.Right) / 2, cy = (monitor.Top + monitor.Bottom) / 2;
    // 0xFF0000 is the clRed that SetUp gave the visualization, here with red in the high byte.
    EXPECT_EQ(ScreenPixel(cx, cy), 0xFF0000u) << "the visualization's drawing fills the screen";

    Run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 key Escape");
    SettleFullScreen();
    EXPECT_FALSE(Provider->FullScreen());
    EXPECT_EQ(Provider->FullScreenWindow(), nullptr);
    X11Screenshot("v3-visual-fullscreen-left");
    // Shows that the window has really left the screen, not only that the provider forgot its
    // pointer.
    EXPECT_NE(ScreenPixel(cx, cy), 0xFF0000u);

    // Entering again also checks that leaving by Escape does not block a second full screen.
    EnterFullScreen();
    Run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " sleep 0.2 click --repeat 2 --delay 80 1");
    SettleFullScreen();
    EXPECT_FALSE(Provider->FullScreen());
}

TEST_F(ORVOSEFullScreenVisualX11Test, TheCursorHidesAfterTwoSecondsStillAndAMoveShowsIt)
{
    GFullScreenNow = 1000;
    // The clock is installed before the window opens, so that the stillness is measured on it from
    // the start.
    SetTimerClock(&FullScreenClock);
    EnterFullScreen();
    TPYXFullScreenVisualDisplay* window = Provider->FullScreenWindow();
    for (UInt64 step : {1000u, 900u}) { // 1.9 s still: shown
        GFullScreenNow += step;
        SettleFullScreen();
    }
    EXPECT_EQ(window->Cursor(), crDefault);
    // 1.9 s plus 1.1 s makes 3.0 s without a move, past the two-second limit.
    GFullScreenNow += 1100;
    SettleFullScreen();
    EXPECT_EQ(window->Cursor(), crPYXNoCursor);
    // Two moves to different points, so that at least one is a real motion wherever the pointer
    // was.
    Run("xdotool mousemove 100 100 sleep 0.1 mousemove 120 110");
    SettleFullScreen();
    EXPECT_EQ(window->Cursor(), crDefault);
    // Puts the normal clock back, or timers in later tests would wait on one that stands still.
    SetTimerClock(nullptr);
}

TEST_F(ORVOSEFullScreenVisualX11Test, FullScreenNeedsAVisualizationAndClosesWhenItStops)
{
    CoreSendMessage(58, 0, nullptr);
    Integer value = -1;
    CoreSendMessage(4127, 1, &value);
    EXPECT_FALSE(Provider->FullScreen());
    EXPECT_EQ(Provider->FullScreenWindow(), nullptr);
    EXPECT_TRUE(EventsOf(8199).empty());
    EXPECT_EQ(CoreSendMessage(4127, 0, nullptr), E_INVALIDARG);

    CoreSendMessage(57, 0, nullptr);
    EnterFullScreen();
    value = 0;
    CoreSendMessage(4127, 0, &value);
    // The read has replaced the 0 with the -1 of the running full screen.
    EXPECT_EQ(value, -1);
    // One event for entering; the refused request before it and the read after it add none.
    ASSERT_EQ(EventsOf(8199).size(), 1u);
    EXPECT_EQ(EventsOf(8199)[0].Param1, 4127);
    CoreSendMessage(58, 0, nullptr);
    SettleFullScreen();
    EXPECT_FALSE(Provider->FullScreen());
    EXPECT_EQ(Provider->FullScreenWindow(), nullptr);
    ASSERT_FALSE(EventsOf(8199).empty());
    EXPECT_EQ(EventsOf(8199).back().Value, 0.0f); // 0 behind the pointer as a single reads 0 too
}

} // namespace
} // namespace v3
