#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "version3/NUX/NUX.Threading.Tasks.h"

namespace v3 {
namespace {

std::atomic<UInt64> gTimerNow{1000};
UInt64 TestTimerClock() { return gTimerNow.load(); }

// What the tasks of a test did; the dispatcher frees the tasks, this stays.
struct TProbe {
    TNUXEvent Gate{true, false}; // gated tasks run until it opens or they are cancelled
    std::mutex Lock;
    std::vector<int> Started; // ids in the order Execute began
    std::atomic<int> Completed{0};
    std::atomic<int> Destroyed{0};
    std::atomic<int> SawCanceled{0};

    size_t StartedCount()
    {
        std::lock_guard guard(Lock);
        return Started.size();
    }
};

enum class TBehaviour { Return, WaitForGate, SpinUntilCanceled, Raise };

class TProbeTask : public TNUXTask {
public:
    TProbeTask(TProbe& AProbe, int AId, TBehaviour ABehaviour = TBehaviour::Return,
               TNUXTaskPriority APriority = atpNormal)
        : FProbe(AProbe), FId(AId), FBehaviour(ABehaviour), FPriority(APriority)
    {
    }
    ~TProbeTask() override { ++FProbe.Destroyed; }
    TNUXTaskPriority GetPriority() override { return FPriority; }
    void Complete() override
    {
        FProbe.SawCanceled += IsCanceled();
        ++FProbe.Completed;
    }

protected:
    void Execute() override
    {
        {
            std::lock_guard guard(FProbe.Lock);
            FProbe.Started.push_back(FId);
        }
        switch (FBehaviour) {
        case TBehaviour::Return: break;
        case TBehaviour::WaitForGate:
            while (!IsCanceled() && !FProbe.Gate.WaitFor(2)) {
            }
            break;
        case TBehaviour::SpinUntilCanceled:
            while (!IsCanceled()) {
            }
            break;
        case TBehaviour::Raise: throw EConvertError(u"bad tag");
        }
    }

private:
    TProbe& FProbe;
    int FId;
    TBehaviour FBehaviour;
    TNUXTaskPriority FPriority;
};

// Its own clock for the tasks' waiting time, and a pool that may refuse.
class TTestDispatcher : public TNUXTaskDispatcher {
public:
    std::atomic<DWORD> Now{50000};
    std::atomic<bool> Refuse{false};

protected:
    DWORD CurrentTick() override { return Now; }
    bool QueueWorkItem(LPTHREAD_START_ROUTINE ARoutine, void* AContext, TThreadLane ALane) override
    {
        if (Refuse) {
            errno = EAGAIN;
            return false;
        }
        return TNUXTaskDispatcher::QueueWorkItem(ARoutine, AContext, ALane);
    }
};

class V3NUXTaskDispatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTimerClock(&TestTimerClock);
        SetCPUCountForTests(1); // four tasks at once
        StartUnits({&FormsUnit, &NUXThreadingUnit, &NUXThreadingTasksUnit});
        Dispatcher = New<TTestDispatcher>();
    }
    void TearDown() override
    {
        Probe.Gate.SetEvent();
        Free(Dispatcher);
        StopUnits();
        SetCPUCountForTests(0);
        SetTimerClock(nullptr);
    }
    // The main thread waits as a user's would: serving calls into it.
    void WaitUntil(const std::function<bool()>& ADone)
    {
        for (int i = 0; i < 5000 && !ADone(); ++i) {
            WaitForHandle(Probe.Gate.Handle(), 1);
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
        }
        ASSERT_TRUE(ADone());
    }
    // Fills every running place with gated tasks.
    std::vector<TNUXTask*> Block()
    {
        std::vector<TNUXTask*> blockers;
        for (int i = 0; i < Dispatcher->MaxRunning(); ++i)
            blockers.push_back(Dispatcher->Run(New<TProbeTask>(Probe, 100 + i, TBehaviour::WaitForGate)));
        WaitUntil([&] { return Probe.StartedCount() == blockers.size(); });
        return blockers;
    }
    // The start order behind the blockers, which start together.
    std::vector<int> QueuedStarts()
    {
        std::lock_guard guard(Probe.Lock);
        return std::vector<int>(Probe.Started.begin() + Dispatcher->MaxRunning(), Probe.Started.end());
    }
    // Moves both clocks on and lets the dispatcher's timer tick.
    void Advance(DWORD AMs)
    {
        Dispatcher->Now += AMs;
        gTimerNow += AMs;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    TProbe Probe;
    TTestDispatcher* Dispatcher = nullptr;
};

TEST_F(V3NUXTaskDispatcherTest, PendingTasksStartByPriority)
{
    EXPECT_EQ(Dispatcher->MaxRunning(), 4);
    const std::vector<TNUXTask*> blockers = Block();
    Dispatcher->Run(New<TProbeTask>(Probe, 1, TBehaviour::Return, atpLow));
    Dispatcher->Run(New<TProbeTask>(Probe, 2, TBehaviour::Return, atpNormal));
    Dispatcher->Run(New<TProbeTask>(Probe, 3, TBehaviour::Return, atpHigh));
    Dispatcher->Run(New<TProbeTask>(Probe, 4, TBehaviour::Return, atpHigh));
    EXPECT_EQ(Probe.StartedCount(), 4u) << "a fifth task waits";
    // The one place that frees runs the pending tasks one by one, each time
    // the head of the list.
    EXPECT_TRUE(Dispatcher->Cancel(blockers[0], true));
    WaitUntil([&] { return Probe.Destroyed == 5; });
    EXPECT_EQ(QueuedStarts(), (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(Probe.Completed, 5);
    EXPECT_EQ(Probe.SawCanceled, 1);
}

TEST_F(V3NUXTaskDispatcherTest, CancelledPendingTaskCompletesAndIsFreed)
{
    const std::vector<TNUXTask*> blockers = Block();
    TNUXTask* pending = Dispatcher->Run(New<TProbeTask>(Probe, 1));
    EXPECT_TRUE(Dispatcher->Cancel(pending, false));
    EXPECT_EQ(Probe.Completed, 1);
    EXPECT_EQ(Probe.SawCanceled, 1);
    EXPECT_EQ(Probe.Destroyed, 1);
    EXPECT_FALSE(Dispatcher->Cancel(pending, true)) << "gone";

    // A running one is flagged; the waiting cancel returns once it has ended.
    EXPECT_TRUE(Dispatcher->Cancel(blockers[0], true));
    EXPECT_EQ(Probe.Destroyed, 2);
    EXPECT_EQ(Probe.SawCanceled, 2);
    EXPECT_TRUE(Dispatcher->Cancel(blockers[1], false));
    WaitUntil([&] { return Probe.Destroyed == 3; });
}

// The pool thread lets go of the work item right after it sets the done
// event that the cancelling threads wait on.
TEST_F(V3NUXTaskDispatcherTest, WaitingCancelsOutliveTheWorkItem)
{
    for (int round = 0; round < 300; ++round) {
        TNUXTask* task = Dispatcher->Run(New<TProbeTask>(Probe, round, TBehaviour::SpinUntilCanceled));
        WaitUntil([&] { return Probe.StartedCount() == size_t(round + 1); });
        std::thread other([&] { Dispatcher->Cancel(task, true); });
        Dispatcher->Cancel(task, true);
        other.join();
        ASSERT_EQ(Probe.Destroyed, round + 1);
    }
    // Freeing the dispatcher waits in the same way for what still runs.
    for (int i = 0; i < 4; ++i)
        Dispatcher->Run(New<TProbeTask>(Probe, 1000 + i, TBehaviour::SpinUntilCanceled));
    Dispatcher->Run(New<TProbeTask>(Probe, 2000)); // pending: freed without running
    FreeAndNil(Dispatcher);
    EXPECT_EQ(Probe.Destroyed, 305);
    EXPECT_EQ(size_t(Probe.Completed), Probe.StartedCount()) << "what ran completed, the rest never ran";
    EXPECT_LE(Probe.StartedCount(), 304u);
}

// After a failure the pool thread frees the task and waits for the main
// thread to show the error before its work item leaves the running list.
TEST_F(V3NUXTaskDispatcherTest, CancelOfAFinishedTaskTouchesNothingOfIt)
{
    std::vector<UnicodeString> shown;
    TApplication::SetShowExceptionHook([&](const Exception& e) { shown.push_back(e.Message()); });
    TNUXTask* task = Dispatcher->Run(New<TProbeTask>(Probe, 1, TBehaviour::Raise));
    // Not serving calls meanwhile, as a busy main thread would.
    for (int i = 0; i < 5000 && Probe.Destroyed == 0; ++i)
        Sleep(1);
    ASSERT_EQ(Probe.Destroyed, 1);
    EXPECT_FALSE(Dispatcher->Cancel(task, true)) << "no longer running";
    WaitUntil([&] { return !shown.empty(); });
    TApplication::SetShowExceptionHook({});
    EXPECT_EQ(shown, (std::vector<UnicodeString>{u"bad tag"}));
}

TEST_F(V3NUXTaskDispatcherTest, StarvingTaskIsPushedThroughByTheTimer)
{
    Block();
    Dispatcher->Run(New<TProbeTask>(Probe, 1, TBehaviour::WaitForGate, atpLow));
    Advance(1000);
    for (int id = 2; id <= 5; ++id)
        Dispatcher->Run(New<TProbeTask>(Probe, id, TBehaviour::WaitForGate, atpHigh));
    Advance(500);
    EXPECT_EQ(Probe.StartedCount(), 4u) << "nobody has waited more than 2 s";
    // Task 1 starves and pushes the queue on from its head, one task a tick
    // until those ahead of it starve too, and at most two a tick.
    const struct {
        DWORD After;
        std::vector<int> Starts; // tasks started together come in any order
        const char* When;
    } ticks[] = {{1000, {2}, "1 starves"},
                 {500, {3}, "2 s is not more than 2 s"},
                 {500, {4, 5}, "4 and 5 starve too"},
                 {500, {1}, "1 is the head"}};
    size_t seen = 0;
    for (const auto& tick : ticks) {
        Advance(tick.After);
        WaitUntil([&] { return QueuedStarts().size() >= seen + tick.Starts.size(); });
        std::vector<int> started = QueuedStarts();
        started.erase(started.begin(), started.begin() + Integer(seen));
        std::sort(started.begin(), started.end());
        EXPECT_EQ(started, tick.Starts) << tick.When;
        seen += tick.Starts.size();
    }
}

TEST_F(V3NUXTaskDispatcherTest, FailuresReachTheUser)
{
    Dispatcher->Refuse = true;
    EXPECT_THROW(Dispatcher->Run(New<TProbeTask>(Probe, 1)), EOSError);
    EXPECT_EQ(Probe.Completed, 1) << "cancelled as if it were pending";
    EXPECT_EQ(Probe.SawCanceled, 1);
    EXPECT_EQ(Probe.Destroyed, 1);
    Dispatcher->Refuse = false;

    std::vector<UnicodeString> shown;
    TApplication::SetShowExceptionHook([&](const Exception& e) { shown.push_back(e.Message()); });
    Dispatcher->Run(New<TProbeTask>(Probe, 2, TBehaviour::Raise));
    WaitUntil([&] { return !shown.empty() && Probe.Destroyed == 2; });
    TApplication::SetShowExceptionHook({});
    EXPECT_EQ(shown, (std::vector<UnicodeString>{u"bad tag"}));
    EXPECT_EQ(Probe.Completed, 2) << "Complete runs after a failed Execute";
}

TEST_F(V3NUXTaskDispatcherTest, SimpleTaskCallsItsProcedureWithItsList)
{
    auto* list = New<TNUXStringList>();
    list->AddEx(u"a.mp3");
    std::atomic<int> seen{0};
    TNUXEvent done(true, false);
    TaskDispatcher()->Run(
        [&](TNUXStringList* AList) {
            seen = AList->Count();
            done.SetEvent();
        },
        list);
    EXPECT_TRUE(done.WaitFor(INFINITE));
    EXPECT_EQ(seen, 1);
}

} // namespace
} // namespace v3
