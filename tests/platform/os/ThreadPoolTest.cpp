#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "platform/os/CpuUsage.h"
#include "platform/os/Sync.h"
#include "platform/os/ThreadPool.h"
#include "tests/support/TestGuard.h"

namespace {
int CurrentNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }
} // namespace

TEST(ThreadPoolTest, GrowsWhileEveryThreadWaits)
{
    // Each item waits until all of them run: a pool that does not grow when
    // all its threads are blocked never gets there.
    constexpr int Items = 12;
    struct TShared {
        std::atomic<int> Running{0};
        std::atomic<int> Finished{0};
        HANDLE AllRunning = CreateEvent(true, false);
        HANDLE AllFinished = CreateEvent(true, false);
    } shared;
    auto item = [](void* context) -> DWORD {
        auto& s = *static_cast<TShared*>(context);
        if (++s.Running == Items)
            SetEvent(s.AllRunning);
        WaitForSingleObject(s.AllRunning, Guard);
        if (++s.Finished == Items)
            SetEvent(s.AllFinished);
        return 0;
    };
    for (int i = 0; i < Items; ++i)
        ASSERT_TRUE(QueueUserWorkItem(item, &shared, WT_EXECUTELONGFUNCTION));
    EXPECT_EQ(WaitForSingleObject(shared.AllFinished, Guard), WAIT_OBJECT_0);
    EXPECT_EQ(shared.Running.load(), Items);
    CloseHandle(shared.AllRunning);
    CloseHandle(shared.AllFinished);
}

TEST(ThreadPoolTest, LanesKeepTheirPriorities)
{
    // Work queued from an idle-lane thread for the high lane (which has no
    // thread yet) still runs at the normal priority: lane threads never
    // inherit a lowered one.
    struct TShared {
        int IdleNice = 0;
        int HighNice = 0;
        HANDLE Done = CreateEvent(true, false);
    } shared;
    auto high = [](void* context) -> DWORD {
        auto& s = *static_cast<TShared*>(context);
        s.HighNice = CurrentNice();
        SetEvent(s.Done);
        return 0;
    };
    static LPTHREAD_START_ROUTINE highItem = high;
    auto idle = [](void* context) -> DWORD {
        auto& s = *static_cast<TShared*>(context);
        s.IdleNice = CurrentNice();
        QueueUserWorkItem(highItem, context, 0, TThreadLane::High);
        return 0;
    };
    const int base = CurrentNice();
    ASSERT_TRUE(QueueUserWorkItem(idle, &shared, 0, TThreadLane::Idle));
    ASSERT_EQ(WaitForSingleObject(shared.Done, Guard), WAIT_OBJECT_0);
    EXPECT_EQ(shared.IdleNice, std::min(19, base + 19));
    EXPECT_EQ(shared.HighNice, base);
    CloseHandle(shared.Done);
}

TEST(ThreadPoolTest, RefusesANullRoutine)
{
    EXPECT_FALSE(QueueUserWorkItem(nullptr, nullptr, 0));
    EXPECT_EQ(errno, EINVAL);
}

TEST(CpuUsageTest, ReadsProcStat)
{
    TCpuTimes times;
    ASSERT_TRUE(GetCpuTimes(times));
    EXPECT_GT(times.Total, 0u);
    EXPECT_LE(times.Idle, times.Total);
    const Integer usage = CpuUsageSince(times);
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
}
