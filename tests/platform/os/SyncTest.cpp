/*
 * Checks events, waits on one or several of them, and the byte-wide compare and exchange. Threads
 * are held back and released only through events, never by sleeping, and waits that should succeed
 * use the shared Guard time limit so that a fault ends in a failure and not in a hang. A wait with
 * time 0 serves as a probe, but it also takes the signal of an auto-reset event, so the order of
 * the probes matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/Sync.h"
#include "tests/support/TestGuard.h"

namespace {
// Owns one event and closes it at the end of the scope; the conversion lets it be passed wherever
// a handle is wanted.
struct TEventGuard {
    HANDLE Handle;
    explicit TEventGuard(bool manualReset, bool initialState = false) : Handle(CreateEvent(manualReset, initialState)) {}
    ~TEventGuard() { CloseHandle(Handle); }
    operator HANDLE() const { return Handle; }
};
} // namespace

TEST(SyncTest, ManualResetEventReleasesEveryWaiterUntilReset)
{
    TEventGuard event(true);
    TEventGuard done(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // Only the waiter that raises the count to 3 sets done, so the main thread goes on
            // once all three are through.
            if (WaitForSingleObject(event, Guard) == WAIT_OBJECT_0 && ++released == 3)
                SetEvent(done);
        });
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(done, Guard), WAIT_OBJECT_0);
    // The threads use the events and the counter by reference, so they must end before these go
    // out of scope.
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "stays signalled";
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, AutoResetEventReleasesOneWaiterPerSignal)
{
    TEventGuard event(false);
    TEventGuard passed(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            // Inside the lambda a failed assert leaves only this thread's function, not the test.
            ASSERT_EQ(WaitForSingleObject(event, Guard), WAIT_OBJECT_0);
            ++released;
            SetEvent(passed);
        });
    SetEvent(event);
    // This event is auto-reset too, so each wait here accounts for exactly one waiter that got
    // through.
    ASSERT_EQ(WaitForSingleObject(passed, Guard), WAIT_OBJECT_0);
    EXPECT_EQ(released.load(), 1);
    // The waiter took the signal: the event is reset and the other still waits.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    ASSERT_EQ(WaitForSingleObject(passed, Guard), WAIT_OBJECT_0);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(SyncTest, WaitAllTakesAllObjectsTogetherOrNone)
{
    TEventGuard a(false), b(false);
    const HANDLE both[2] = {a, b};
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, true, 0), WAIT_TIMEOUT);
    // This probe takes a's signal, so a has to be set again for the next part.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a partial wait-all consumes nothing";

    SetEvent(a);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForMultipleObjects(2, both, true, Guard); });
    // With a already set, b completes the pair, whether or not the waiter has begun to wait by
    // now.
    SetEvent(b);
    waiter.join();
    // Read only after the join, which makes the thread's write to the plain variable visible here.
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "both auto-reset events were taken";
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, WaitAnyAnswersTheFirstSignalledIndex)
{
    TEventGuard a(true), b(true), c(true);
    const HANDLE all[3] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, all, false, 0), WAIT_TIMEOUT);
    SetEvent(c);
    SetEvent(b);
    // The lowest index wins, not the earliest signal: c (index 2) was set first, yet b (index 1)
    // is answered.
    EXPECT_EQ(WaitForMultipleObjects(3, all, false, 0), WAIT_OBJECT_0 + 1);
}

TEST(SyncTest, BadHandlesAndCountsFail)
{
    HANDLE event = CreateEvent(true, true);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED) << "a closed handle is unknown, never reused";
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, false, 0), WAIT_FAILED);
    // One more than the allowed number of objects.
    HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many, false, 0), WAIT_FAILED);
    TEventGuard next(false);
    // Handle numbers only grow, so a closed one cannot come to mean a newer event.
    EXPECT_GT(next.Handle, event);
}

TEST(SyncTest, ByteCompareExchange)
{
    struct TCase {
        Byte Initial, Exchange, Comparand, Previous, After;
    };
    const TCase cases[] = {
        {0, 1, 0, 0, 1},       // free lock taken
        {1, 1, 0, 1, 1},       // taken lock stays
        {0xFF, 7, 0xFF, 0xFF, 7},
    };
    // The call answers the old value in either case and writes only when it equals the comparand.
    for (const TCase& c : cases) {
        volatile Byte target = c.Initial;
        EXPECT_EQ(InterlockedCompareExchange8(&target, c.Exchange, c.Comparand), c.Previous);
        EXPECT_EQ(target, c.After);
    }
}
