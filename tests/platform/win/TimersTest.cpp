/*
 * Tests window and thread timers in two ways. The TimersTest cases run on a clock that reads gNow,
 * so a tick falls due exactly when a test moves that variable; they set timers, advance the clock
 * and compare the messages the queue then yields. The RealTimersTest cases use real time instead,
 * because they check that a blocked thread wakes up when a timer falls due. Message order matters
 * throughout: posted messages come before WM_TIMER.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/win/WinTestSupport.h"

namespace {
// Counts in the unit of the SetTimer intervals, so a timer of 100 is due after gNow += 100.
UInt64 gNow = 0;
UInt64 FakeClock() { return gNow; }

// Timers against a clock the test moves.
class TimersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Empties the queue first, so that messages left by an earlier test on this thread do not
        // turn up in Take.
        PumpPending();
        gNow = 1000000;
        SetTimerClock(FakeClock);
    }
    void TearDown() override
    {
        // The RealTimersTest cases depend on this: on a clock that stands still their timers would
        // never fall due.
        SetTimerClock(nullptr);
        PumpPending();
    }

    // The messages a pump takes now, in order.
    static std::vector<UINT> Take(HWND filter = 0)
    {
        std::vector<UINT> taken;
        MSG msg;
        // Removes without dispatching, so no timer procedure runs here. The loop ends because the
        // clock stands still meanwhile: a tick once taken is not due again, and a timer adds at
        // most one WM_TIMER per call.
        while (PeekMessage(&msg, filter, 0, 0, PM_REMOVE))
            taken.push_back(msg.message);
        return taken;
    }
};

int gProcCalls = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++gProcCalls; }
} // namespace

TEST_F(TimersTest, ATimerWaitsForPostedMessagesAndMissedTicksDoNotPileUp)
{
    TTestWindow wnd;
    ASSERT_NE(SetTimer(wnd.Handle, 7, 100, nullptr), 0u);
    EXPECT_TRUE(Take().empty()) << "not due yet";
    gNow += 350; // three and a half intervals missed
    PostMessage(wnd.Handle, WM_USER, 0, 0);
    PostMessage(wnd.Handle, WM_USER + 1, 0, 0);
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_TIMER}));
    // The last tick was taken at 350, not at a multiple of 100, so the next is due at 450; this
    // step reaches 449.
    gNow += 99;
    EXPECT_TRUE(Take().empty()) << "the next tick is one interval after the last one was taken";
    gNow += 1;
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, wnd.Handle);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_TIMER})) << "NOREMOVE left it due";
    EXPECT_TRUE(KillTimer(wnd.Handle, 7));
    EXPECT_FALSE(KillTimer(wnd.Handle, 7));
    gNow += 1000;
    EXPECT_TRUE(Take().empty());
}

TEST_F(TimersTest, SettingAgainRestartsTheInterval)
{
    TTestWindow wnd;
    SetTimer(wnd.Handle, 1, 100, nullptr);
    gNow += 90;
    SetTimer(wnd.Handle, 1, 100, nullptr);
    // 180 since the first SetTimer but only 90 since the second, which replaced it under the same
    // id.
    gNow += 90;
    EXPECT_TRUE(Take().empty());
    gNow += 10;
    EXPECT_EQ(Take(), (std::vector<UINT>{WM_TIMER}));
    // Timer 1 was just taken and has a full 100 to go, so the tick below can only be timer 2's.
    EXPECT_EQ(SetTimer(wnd.Handle, 2, 0, nullptr), 2u);
    gNow += USER_TIMER_MINIMUM - 1;
    EXPECT_TRUE(Take(wnd.Handle).empty()) << "intervals are at least USER_TIMER_MINIMUM";
    gNow += 1;
    EXPECT_EQ(Take(wnd.Handle), (std::vector<UINT>{WM_TIMER}));
}

TEST_F(TimersTest, FiltersAndDestroyedWindows)
{
    TTestWindow a, b;
    SetTimer(a.Handle, 1, 50, nullptr);
    SetTimer(b.Handle, 1, 50, nullptr);
    gNow += 50;
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_USER, WM_USER, PM_REMOVE)) << "outside the range";
    // Both ticks are due; the window filter picks b's and leaves a's waiting, which is what
    // DestroyWindow must then discard.
    ASSERT_TRUE(PeekMessage(&msg, b.Handle, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b.Handle);
    DestroyWindow(a.Handle);
    EXPECT_TRUE(Take().empty()) << "a destroyed window's timer is gone";
}

TEST_F(TimersTest, TimerProceduresAreCalledByDispatch)
{
    TTestWindow wnd;
    gProcCalls = 0;
    // Without a window the id passed in does not count; the returned one identifies the timer, in
    // wParam and for KillTimer.
    const UINT_PTR id = SetTimer(0, 0, 20, CountingTimerProc);
    ASSERT_NE(id, 0u);
    gNow += 20;
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, 0u);
    EXPECT_EQ(msg.wParam, id);
    DispatchMessage(&msg);
    EXPECT_EQ(gProcCalls, 1);

    // A WM_TIMER naming a procedure that no timer set is not called.
    const MSG forged{wnd.Handle, WM_TIMER, 99, reinterpret_cast<LPARAM>(&CountingTimerProc), 0, {}};
    // The address belongs to a timer that is still running, but the window and id 99 do not match
    // it, so the address alone must not be enough.
    DispatchMessage(&forged);
    EXPECT_EQ(gProcCalls, 1);
    // No window owns this timer, so no window's destruction would end it.
    EXPECT_TRUE(KillTimer(0, id));
}

TEST(RealTimersTest, ATimerSetFromAnotherThreadWakesTheOwner)
{
    // The owner sleeps without a deadline; only the new timer can end its
    // wait in time. Should it not, the watchdog's message ends it instead.
    const UINT Watchdog = WM_USER + 99;
    TTestWindow wnd;
    TTestEvent cancel;
    std::thread watchdog([&] {
        if (WaitForSingleObject(cancel, Guard) == WAIT_TIMEOUT)
            PostMessage(wnd.Handle, Watchdog, 0, 0);
    });
    std::thread worker([&] {
        Sleep(20); // usually after the owner is asleep; either way it must wake
        SetTimer(wnd.Handle, 5, 10, nullptr);
    });
    // The watchdog's message ends this wait with the same result, so only the PeekMessage for it
    // below tells the two apart.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, false, INFINITE, QS_TIMER | QS_POSTMESSAGE), WAIT_OBJECT_0);
    // Set before the join, which would otherwise last until the watchdog's wait times out.
    SetEvent(cancel);
    watchdog.join();
    worker.join();
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, wnd.Handle, Watchdog, Watchdog, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, wnd.Handle, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    KillTimer(wnd.Handle, 5);
}

TEST(RealTimersTest, GetMessageSleepsUntilTheTimerIsDue)
{
    TTestWindow wnd;
    SetTimer(wnd.Handle, 3, 10, nullptr);
    MSG msg;
    ASSERT_GT(GetMessage(&msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
    KillTimer(wnd.Handle, 3);
}
