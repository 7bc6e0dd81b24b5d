// The timer component against a clock the test moves.
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "tests/support/TestEvents.h"

namespace {

// The time the timers see, in the same unit as their intervals. Tests advance it by hand and then
// pump, so nothing has to sleep.
UInt64 gNow = 0;
UInt64 TimerTestClock() { return gNow; }

void Pump()
{
    MSG msg;
    // Due ticks come out of the queue as messages, and dispatching them runs the handlers. Without
    // a pump no tick is counted.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

class ExtCtrlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        gNow = 5000000;
        SetTimerClock(TimerTestClock);
    }
    void TearDown() override { SetTimerClock(nullptr); }
};

} // namespace

TEST_F(ExtCtrlsTest, TimersFireOnlyWhileEnabledWithAnIntervalAndAHandler)
{
    TEventCounter ticks;
    auto* timer = New<TTimer>(nullptr);
    timer->SetInterval(100);
    gNow += 200;
    Pump();
    EXPECT_EQ(ticks.Count, 0) << "no handler, no timer";

    timer->SetOnTimer(ticks.Event());
    gNow += 99;
    Pump();
    EXPECT_EQ(ticks.Count, 0);
    // 99 + 1 reaches the interval of 100 exactly, which is enough to fire.
    gNow += 1;
    Pump();
    EXPECT_EQ(ticks.Count, 1);
    // 350 spans three intervals of 100, yet one pump raises the count only from 1 to 2.
    gNow += 350;
    Pump();
    EXPECT_EQ(ticks.Count, 2) << "missed ticks do not pile up";

    timer->SetEnabled(false);
    gNow += 1000;
    Pump();
    EXPECT_EQ(ticks.Count, 2);
    timer->SetEnabled(true);
    timer->SetInterval(0);
    gNow += 1000;
    Pump();
    EXPECT_EQ(ticks.Count, 2) << "interval 0 stops it";

    timer->SetInterval(50);
    gNow += 50;
    Pump();
    EXPECT_EQ(ticks.Count, 3) << "a new interval starts a new count";
    Free(timer);
    gNow += 1000;
    Pump();
    EXPECT_EQ(ticks.Count, 3);
}

TEST_F(ExtCtrlsTest, ExceptionsOfHandlersGoToTheApplication)
{
    struct TThrower : TObject {
        void Tick(TObject*) { throw EAbort(u"tick"); }
    } thrower;
    // Static because a lambda without captures can't reach an ordinary local. It is reset below
    // since it keeps its value when the test is repeated in one process.
    static int handled;
    handled = 0;
    SetApplicationHandleException([](TObject*) { ++handled; });
    auto* timer = New<TTimer>(nullptr);
    timer->SetInterval(10);
    timer->SetOnTimer(TNotifyEvent(&thrower, &TThrower::Tick));
    gNow += 10;
    Pump();
    EXPECT_EQ(handled, 1);
    SetApplicationHandleException(nullptr);
    gNow += 10;
    EXPECT_THROW(Pump(), EAbort) << "without an application they pass on";
    Free(timer);
}
