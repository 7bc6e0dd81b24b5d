/*
 * Drives timers with a hand-stepped clock: a test creates a timer, moves gNow on, pumps the
 * thread's messages and counts the ticks that came. Window timers need both steps, since the clock
 * makes a tick due and the message loop delivers it. High-resolution timers tick on a thread
 * instead and are awaited through an event. The fixture installs the clock before it starts the
 * units and removes it after they stop, so a test runs on one clock throughout. Handlers live in
 * locals, so a timer must be freed before they leave scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/Windows.h"
#include "tests/support/TestGuard.h"

namespace {

// Window timers run on this clock, stepped by hand.
std::atomic<UInt64> gNow{1000000};
UInt64 TestClock() { return gNow.load(); }

class NUXTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTimerClock(&TestClock);
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit});
    }
    void TearDown() override
    {
        StopUnits();
        SetTimerClock(nullptr);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // Moves the clock on and lets every due tick run.
    static void Advance(UInt64 ms)
    {
        gNow += ms;
        Pump();
    }
    // Takes the next WM_TIMER without running it: a tick in flight.
    static MSG TakeTick()
    {
        MSG msg{};
        // Filtering by the manager's window and WM_TIMER leaves other messages queued. PM_REMOVE
        // takes the tick out, so a later Pump cannot deliver it a second time.
        EXPECT_TRUE(PeekMessage(&msg, GlobalTimerManager()->Handle(), WM_TIMER, WM_TIMER, PM_REMOVE));
        return msg;
    }
};

struct TTicks {
    // Atomic because high-resolution ticks count up on another thread while the test reads.
    std::atomic<int> Count{0};
    TNUXEvent Enough;
    int Wanted = 0;
    bool DisableOnTick = false;
    void Tick(TObject* sender)
    {
        // Equality signals once, on the tick that reaches Wanted. With Wanted at 0 it does not
        // signal, since the first tick already counts 1.
        if (++Count == Wanted)
            Enough.Signal();
        if (DisableOnTick)
            static_cast<TNUXTimer*>(sender)->SetEnabled(false);
    }
    TNotifyEvent Event() { return TNotifyEvent(this, &TTicks::Tick); }
};

TEST_F(NUXTimerTest, WindowTimersTickInStepsOfTen)
{
    struct Case {
        Cardinal Interval;
        UInt64 Period;
    };
    // Periods go to the nearest ten, and a half goes to the even one: 15 and 25 both give 20, 35
    // gives 40. Ten is the least, so 0 and 1 tick every 10 ms.
    const Case cases[] = {{0, 10}, {1, 10}, {14, 10}, {15, 20}, {25, 20}, {33, 30}, {35, 40}, {1000, 1000}};
    for (const Case& c : cases) {
        TTicks ticks;
        TNUXTimer* timer = TNUXTimer::CreateEx(ticks.Event(), c.Interval);
        // Interval() keeps the requested value, raised to at least 1, and not the rounded period:
        // 14 stays 14 although it ticks every 10.
        EXPECT_EQ(timer->Interval(), std::max<Cardinal>(c.Interval, 1));
        Advance(c.Period - 1);
        EXPECT_EQ(ticks.Count, 0) << c.Interval;
        Advance(1);
        EXPECT_EQ(ticks.Count, 1) << c.Interval;
        Advance(c.Period);
        EXPECT_EQ(ticks.Count, 2) << c.Interval;
        Free(timer);
    }
}

TEST_F(NUXTimerTest, ChangesRestartThePeriod)
{
    TTicks ticks;
    TNUXTimer* timer = TNUXTimer::CreateEx(ticks.Event(), 100);
    Advance(60);
    timer->Restart();
    Advance(60);
    EXPECT_EQ(ticks.Count, 0);
    // The restart came at 60, so at 120 only 60 ms of the new period have passed; these 40
    // complete it.
    Advance(40);
    EXPECT_EQ(ticks.Count, 1);

    timer->SetOnTimer(TNotifyEvent());
    Advance(500);
    EXPECT_EQ(ticks.Count, 1) << "no event, no timer";
    timer->SetOnTimer(ticks.Event());
    // The 500 ms without a handler earn nothing: setting the event begins a full period of 100.
    Advance(99);
    EXPECT_EQ(ticks.Count, 1);
    Advance(1);
    EXPECT_EQ(ticks.Count, 2);
    Free(timer);
}

TEST_F(NUXTimerTest, ATimerDisabledInItsTickStopsAndItsTickInFlightIsDropped)
{
    TTicks ticks;
    ticks.DisableOnTick = true;
    TNUXTimer* timer = TNUXTimer::CreateEx(ticks.Event(), 10);
    Advance(10);
    Advance(100);
    EXPECT_EQ(ticks.Count, 1);

    timer->SetEnabled(true);
    ticks.DisableOnTick = false;
    gNow += 10;
    MSG inFlight = TakeTick();
    // The tick has left the queue already, so stopping the window timer cannot recall it. It has
    // to be dropped when it is dispatched.
    timer->SetEnabled(false);
    DispatchMessage(&inFlight);
    EXPECT_EQ(ticks.Count, 1);
    Free(timer);
}

TEST_F(NUXTimerTest, ATickInFlightNeverReachesAnotherTimer)
{
    TTicks first, second;
    TNUXTimer* timer = TNUXTimer::CreateEx(first.Event(), 10);
    gNow += 10;
    MSG inFlight = TakeTick();
    Free(timer);
    // The new timer may well take the freed one's memory.
    timer = TNUXTimer::CreateEx(second.Event(), 10);
    DispatchMessage(&inFlight);
    // The sum covers both ways to fail: a call into the freed timer's handler and one into the new
    // timer's.
    EXPECT_EQ(first.Count + second.Count, 0);
    Free(timer);
}

// Changes its own interval from its tick: the manager's lock is re-entered.
struct TSlowingDown {
    std::vector<Cardinal> Intervals;
    void Tick(TObject* sender)
    {
        auto* timer = static_cast<TNUXTimer*>(sender);
        Intervals.push_back(timer->Interval());
        timer->SetInterval(timer->Interval() * 2);
    }
};

TEST_F(NUXTimerTest, ATickMayChangeItsTimer)
{
    TSlowingDown slowing;
    TNUXTimer* timer = TNUXTimer::CreateEx(TNotifyEvent(&slowing, &TSlowingDown::Tick), 10);
    // Ticks fall at 10, 30 and 70 ms as the interval doubles. Seven steps end exactly on the
    // third; the fourth would be due at 150.
    for (int i = 0; i < 7; ++i)
        Advance(10);
    EXPECT_EQ(slowing.Intervals, (std::vector<Cardinal>{10, 20, 40}));
    Free(timer);
}

TEST_F(NUXTimerTest, HighResolutionTimersTickOnTheirThread)
{
    // The window timers' clock stands still: these ticks come from the thread.
    TTicks ticks;
    ticks.Wanted = 1;
    TNUXTimer* timer = TNUXTimer::CreateEx(ticks.Event(), 999, true, true);
    EXPECT_TRUE(ticks.Enough.WaitFor(Patience)) << "the first tick comes at once";
    ticks.Enough.Reset();
    // Counting starts anew, so the event now stands for three further ticks. Count and Wanted are
    // set before SetInterval makes the ticks frequent.
    ticks.Count = 0;
    ticks.Wanted = 3;
    timer->SetInterval(2);
    EXPECT_TRUE(ticks.Enough.WaitFor(Patience));

    // With its last timer gone the thread pauses; the next one wakes it.
    timer->SetEnabled(false);
    TTicks more;
    more.Wanted = 2;
    TNUXTimer* another = TNUXTimer::CreateEx(more.Event(), 3, true, true);
    EXPECT_TRUE(more.Enough.WaitFor(Patience));
    Free(another);
    Free(timer);
}

TEST_F(NUXTimerTest, HighResolutionFrom1000MsUsesAWindowTimer)
{
    TTicks ticks;
    ticks.Wanted = 1;
    TNUXTimer* timer = TNUXTimer::CreateEx(ticks.Event(), 1000, true, true);
    // This waits in real time while the test clock stands still, so a window timer cannot fall due
    // and a signal could come only from the thread.
    EXPECT_FALSE(ticks.Enough.WaitFor(50)) << "the thread would tick at once";
    Advance(1000);
    EXPECT_EQ(ticks.Count, 1);
    Free(timer);
}

struct TItem {
    int Ticks = 0;
    bool LeaveOnTick = false;
};

class TTestTimerList : public TNUXTimerList<TItem*> {
public:
    std::vector<TItem*> Added, Removed;
    bool Running() const { return Enabled(); }

protected:
    void DoAdding(TItem* const& item) override { Added.push_back(item); }
    void DoRemoving(TItem* const& item) override { Removed.push_back(item); }
    void TimerObject(TItem* const& item) override
    {
        ++item->Ticks;
        // Removing the item here changes the list while its tick is still going over the objects.
        if (item->LeaveOnTick)
            Remove(item);
    }
};

TEST_F(NUXTimerTest, ATimerListRunsWhileItHoldsObjects)
{
    auto* list = New<TTestTimerList>();
    list->SetInterval(10);
    EXPECT_FALSE(list->Running());
    TItem staying, leaving{0, true};
    list->Add(&staying);
    list->Add(&staying);
    EXPECT_TRUE(list->Running());
    Advance(10);
    EXPECT_EQ(staying.Ticks, 1) << "added once";

    list->Add(&leaving);
    Advance(10);
    // The leaving item gets the first of these two ticks and the staying one gets both, which
    // makes 1 + 2 = 3.
    Advance(10);
    EXPECT_EQ(staying.Ticks, 3) << "undisturbed by the one that left";
    EXPECT_EQ(leaving.Ticks, 1);

    list->Remove(&staying);
    EXPECT_FALSE(list->Running());
    Advance(100);
    EXPECT_EQ(staying.Ticks, 3);
    EXPECT_EQ(list->Added, (std::vector<TItem*>{&staying, &leaving}));
    EXPECT_EQ(list->Removed, (std::vector<TItem*>{&leaving, &staying}));
    Free(list);
}

TEST_F(NUXTimerTest, TimersOutliveTheManager)
{
    TTicks ticks;
    TNUXTimer* ordinary = TNUXTimer::CreateEx(ticks.Event(), 10);
    TNUXTimer* hiRes = TNUXTimer::CreateEx(ticks.Event(), 5, true, true);
    StopUnits();
    // TearDown stops the units once more, so StopUnits must also bear being called when they are
    // already stopped.
    ordinary->SetInterval(20); // nothing to register with
    Free(ordinary);
    Free(hiRes);
}

} // namespace
