/*
 * Runs tasks through a dispatcher and checks when they start, on which thread they complete and
 * when they are freed. A TProbeTask reports into a TProbe that outlives it, since the task itself
 * may be gone by the time a test looks. TTestDispatcher stands between the dispatcher and the
 * thread pool to count work items, refuse them or feed in CPU figures. Many tests first call
 * Block, which fills the only slot so that later tasks stay queued, and then cancel, wait or open
 * the gate.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/Windows.h"
#include "tests/support/TestGuard.h"

namespace {

// What the tasks of a test did; they are freed by the dispatcher, this stays.
struct TProbe {
    // Signalled from inside Execute, after the counters and Nice are set, so a test that has
    // waited for it can rely on those values.
    TNUXEvent Started;
    TNUXEvent Gate; // tasks that wait for it run until it opens or they are cancelled
    std::mutex Lock;
    std::vector<int> Order; // ids in the order Execute ran
    std::atomic<int> Executed{0};
    std::atomic<int> Wanted{0}; // Enough is set when this many have run
    TNUXEvent Enough;
    std::atomic<int> Completed{0};
    std::atomic<int> Destroyed{0};
    // Written at the normal end of Execute, so a task that raises leaves it unchanged.
    std::atomic<bool> SawCanceled{false};
    std::atomic<DWORD> CompleteThread{0};
    std::atomic<int> Nice{0};
    UnicodeString CompleteError; // FatalErrorMessage as Complete saw it

    void Record() { CompleteThread = GetCurrentThreadId(); } // a completion event
};

enum class TBehaviour { Return, WaitForGate, Raise };

class TProbeTask : public TNUXTask {
public:
    // Keeps a reference to the probe, which must live until the task is destroyed. Tests with a
    // local probe therefore have to see the task finished or freed before they return.
    TProbeTask(TProbe& probe, int id = 0, TBehaviour behaviour = TBehaviour::Return,
               TNUXTaskPriority priority = atpNormal)
        : FProbe(probe), FId(id), FBehaviour(behaviour), FPriority(priority)
    {
    }
    ~TProbeTask() override { ++FProbe.Destroyed; }
    TNUXTaskPriority GetPriority() override { return FPriority; }
    void Complete() override
    {
        // Taken before the inherited call, so the message is on record before anything that call
        // sets off.
        FProbe.CompleteError = FatalErrorMessage();
        ++FProbe.Completed;
        inherited::Complete();
    }

protected:
    void Execute() override
    {
        {
            // Tasks may run on several threads at once, and the vector, unlike the atomic
            // counters, needs a lock.
            std::lock_guard guard(FProbe.Lock);
            FProbe.Order.push_back(FId);
        }
        // On Linux the nice value belongs to a thread, so the thread id is passed to read the
        // worker's own value.
        FProbe.Nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        // The atomic increment lets just one task hit the wanted number. A Wanted of 0 never
        // matches, because the count is at least 1 here. The id is already in Order, so whoever
        // waits for Enough finds all the ids up to that count.
        if (++FProbe.Executed == FProbe.Wanted)
            FProbe.Enough.Signal();
        FProbe.Started.Signal();
        if (FBehaviour == TBehaviour::Raise)
            throw Exception(u"boom");
        // Waits in short slices instead of once without limit, so that a cancellation is noticed
        // even if the gate never opens.
        if (FBehaviour == TBehaviour::WaitForGate)
            while (!Canceled() && !FProbe.Gate.WaitForNoSynchronize(5)) {
            }
        FProbe.SawCanceled = Canceled();
    }

private:
    using inherited = TNUXTask;
    TProbe& FProbe;
    int FId;
    TBehaviour FBehaviour;
    TNUXTaskPriority FPriority;
};

// Samples the CPU figure it is given, counts what goes to the pool, and can
// play a pool that refuses work.
class TTestDispatcher : public TNUXTaskDispatcher {
public:
    // Takes one CPU sample on the calling thread, which lets a test decide exactly how many
    // samples there are.
    void Tick() { CpuUsageMonitorTick(nullptr); }
    std::atomic<Integer> CpuUsage{0};
    std::atomic<bool> Refuse{false};
    std::atomic<int> Queued{0};

protected:
    Integer ReadCpuUsage() override { return CpuUsage; }
    bool QueueWorkItem(LPTHREAD_START_ROUTINE routine, void* context, TThreadLane lane) override
    {
        if (Refuse) {
            // A refusal sets errno as a failing system call would; the test of refused tasks
            // expects Run to turn it into an EOSError.
            errno = EAGAIN;
            return false;
        }
        // Counts accepted work only, before the real pool gets it.
        ++Queued;
        return TNUXTaskDispatcher::QueueWorkItem(routine, context, lane);
    }
};

class NUXTaskDispatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The units are started before the dispatcher is created, and TearDown stops them only
        // after it is freed.
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit});
        Dispatcher = New<TTestDispatcher>();
    }
    void TearDown() override
    {
        // Opens the gate first, because freeing the dispatcher waits for a running task. The
        // fixture's Probe outlives that wait, so tasks that use it may still be running when a
        // test ends.
        Probe.Gate.Signal();
        Free(Dispatcher);
        StopUnits();
    }
    // A running task that holds the only slot until the gate opens.
    TNUXTaskHandle Block(TProbe& probe)
    {
        // The limit is set before the task is run, and the wait for Started makes sure that the
        // slot is really taken. Without that wait a test could go on before its blocker runs.
        Dispatcher->SetMaxActiveTasks(1);
        TNUXTaskHandle handle = Dispatcher->Run(New<TProbeTask>(probe, 0, TBehaviour::WaitForGate));
        EXPECT_TRUE(probe.Started.WaitForNoSynchronize(Patience));
        return handle;
    }

    TProbe Probe;
    TTestDispatcher* Dispatcher = nullptr;
};

TEST_F(NUXTaskDispatcherTest, CompletionRunsInItsCallMode)
{
    const struct {
        TNUXThreadMethodCallMode Mode;
        bool OnMainThread;
    } cases[] = {{tmcmAsync, false}, {tmcmSync, true}, {tmcmSyncPostponed, true}};
    // Each mode gets its own probe, so a thread id recorded by the previous case cannot pass for
    // this one's.
    for (const auto& c : cases) {
        TProbe probe;
        TNUXTaskHandle handle =
            Dispatcher->Run(New<TProbeTask>(probe), TNUXThreadMethod(&probe, &TProbe::Record), c.Mode);
        // The main thread serves the synchronous completion while it waits.
        EXPECT_TRUE(Dispatcher->WaitFor(handle));
        TNUXMainThread::CheckSynchronize(); // the queued one
        // An asynchronous completion stays off the main thread; the other two modes must end up on
        // it.
        EXPECT_EQ(probe.CompleteThread == MainThreadID(), c.OnMainThread) << int(c.Mode);
        EXPECT_EQ(probe.Destroyed, 1);
    }
}

TEST_F(NUXTaskDispatcherTest, HigherPrioritiesStartFirstAndEqualOnesInTurn)
{
    Block(Probe);
    for (int id = 1; id <= 10; ++id)
        Dispatcher->Run(New<TProbeTask>(Probe, id));
    Dispatcher->Run(New<TProbeTask>(Probe, 11, TBehaviour::Return, atpHigh));
    // The blocking task has already counted itself, so 12 is that one, the ten normal tasks and
    // the high one. Setting it before the gate opens keeps the target from being passed unseen.
    Probe.Wanted = 12;
    Probe.Gate.Signal(); // (waiting for a queued task would start it out of turn)
    ASSERT_TRUE(Probe.Enough.WaitForNoSynchronize(Patience));
    // The blocker ran first, then the high-priority task overtook the ten queued before it, which
    // follow in the order they were added.
    EXPECT_EQ(Probe.Order, (std::vector<int>{0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(NUXTaskDispatcherTest, WaitForStartsAQueuedTaskBeyondTheLimit)
{
    Block(Probe);
    TProbe other;
    TNUXTaskHandle handle = Dispatcher->Run(New<TProbeTask>(other));
    // The limit is 1 and the blocker does not end, so this wait could only time out if WaitFor did
    // not start the task itself.
    EXPECT_EQ(Dispatcher->WaitFor(handle, Patience), wrSignaled);
    EXPECT_EQ(other.Executed, 1);
    EXPECT_EQ(Probe.Destroyed, 0) << "the first task still holds its slot";
}

TEST_F(NUXTaskDispatcherTest, CancellingAQueuedTaskCompletesAndFreesItAtOnce)
{
    Block(Probe);
    TProbe queued;
    TNUXTaskHandle handle =
        Dispatcher->Run(New<TProbeTask>(queued), TNUXThreadMethod(&queued, &TProbe::Record), tmcmAsync);
    // The task never ran, so its completion runs inside Cancel on the calling thread. That is why
    // even an asynchronous completion reports the main thread here.
    EXPECT_TRUE(Dispatcher->Cancel(handle, false));
    EXPECT_EQ(queued.Executed, 0);
    EXPECT_EQ(queued.Completed, 1);
    EXPECT_EQ(queued.CompleteThread, MainThreadID());
    EXPECT_EQ(queued.Destroyed, 1);
    // Its handle is stale now, like one never handed out: harmless.
    EXPECT_EQ(Dispatcher->Cancel(handle, DWORD(0)), wrAbandoned);
    EXPECT_TRUE(Dispatcher->Cancel(handle, true));
    EXPECT_TRUE(Dispatcher->WaitFor(handle));
    EXPECT_EQ(Dispatcher->WaitFor(0, 0), wrAbandoned);
}

// The completion of a cancelled queued task runs without the task lock, so a
// synchronous completion cannot dead-lock against a main thread that wants
// the lock meanwhile.
class TCompletionGate : public TProbeTask {
public:
    TCompletionGate(TProbe& probe, TNUXEvent& inComplete) : TProbeTask(probe), FInComplete(inComplete) {}
    void Complete() override
    {
        // Signals before the inherited completion, which then blocks the cancelling thread until
        // the main thread serves it.
        FInComplete.Signal();
        TProbeTask::Complete();
    }

private:
    TNUXEvent& FInComplete;
};

TEST_F(NUXTaskDispatcherTest, ASynchronousCompletionOfACancelledTaskDoesNotHoldTheLock)
{
    Block(Probe);
    TProbe queued;
    TNUXEvent inComplete, done;
    TNUXTaskHandle handle = Dispatcher->Run(New<TCompletionGate>(queued, inComplete),
                                            TNUXThreadMethod(&queued, &TProbe::Record), tmcmSync);
    // Cancel needs a thread of its own: the completion has to wait for the main thread, which must
    // be free to try the lock meanwhile.
    std::thread canceller([&] {
        Dispatcher->Cancel(handle, false);
        done.Signal();
    });
    // Waits without serving synchronized calls; otherwise the completion could finish here and the
    // next line would prove nothing.
    ASSERT_TRUE(inComplete.WaitForNoSynchronize(Patience));
    EXPECT_EQ(Dispatcher->WaitFor(0, 0), wrAbandoned); // takes the lock
    EXPECT_TRUE(done.WaitFor(Patience));               // serves the completion
    canceller.join();
    EXPECT_EQ(queued.CompleteThread, MainThreadID());
}

TEST_F(NUXTaskDispatcherTest, CancellingARunningTaskFlagsItAndWaits)
{
    std::atomic<bool> sawFlag{false};
    TNUXTaskHandle handle = Dispatcher->Run([&](const TNUXTaskCancelCallback& canceled) {
        Probe.Started.Signal();
        while (!canceled())
            Sleep(1);
        // Asks the dispatcher from within the task, which must agree with the callback that ended
        // the loop.
        sawFlag = Dispatcher->IsCurrentTaskCanceled();
    });
    ASSERT_TRUE(Probe.Started.WaitForNoSynchronize(Patience));
    EXPECT_FALSE(Dispatcher->IsCurrentTaskCanceled()) << "the main thread runs no task";
    // Returns wrSignaled only after the task has ended, so sawFlag is final when it is checked.
    EXPECT_EQ(Dispatcher->Cancel(handle, Patience), wrSignaled);
    EXPECT_TRUE(sawFlag);
}

TEST_F(NUXTaskDispatcherTest, AFailingTaskKeepsItsErrorAndStillEnds)
{
    TNUXTaskHandle handle = Dispatcher->Run(New<TProbeTask>(Probe, 0, TBehaviour::Raise));
    // A task that raised still counts as ended: the wait succeeds and the task is freed.
    EXPECT_TRUE(Dispatcher->WaitFor(handle));
    EXPECT_EQ(Probe.CompleteError, u"boom") << "Complete can report the failure";
    EXPECT_EQ(Probe.Destroyed, 1);

    TProbe local;
    // Run in the caller's thread, the exception reaches the caller, but only after the task has
    // been completed and freed.
    EXPECT_THROW(Dispatcher->RunInCurrentThread(New<TProbeTask>(local, 0, TBehaviour::Raise)), Exception);
    EXPECT_EQ(local.Completed, 1);
    EXPECT_EQ(local.Destroyed, 1);
    EXPECT_EQ(Dispatcher->RunInCurrentThread(New<TProbeTask>(local)), 0u);
    // Both tasks report to the same probe, so the count goes on from 1 to 2.
    EXPECT_EQ(local.Destroyed, 2);
}

TEST_F(NUXTaskDispatcherTest, ATaskThePoolRefusesEndsAndIsReported)
{
    Dispatcher->Refuse = true;
    TProbe refused;
    // Run throws, yet it has taken over the task: Complete is called with an error message and the
    // task is freed, so the caller must not free it.
    EXPECT_THROW(Dispatcher->Run(New<TProbeTask>(refused)), EOSError);
    EXPECT_EQ(refused.Executed, 0);
    EXPECT_EQ(refused.Completed, 1);
    EXPECT_FALSE(refused.CompleteError.empty());
    EXPECT_EQ(refused.Destroyed, 1);

    // A queued task that WaitFor starts: the wait ends instead of hanging.
    Dispatcher->Refuse = false;
    Block(Probe);
    TProbe queued;
    TNUXTaskHandle handle = Dispatcher->Run(New<TProbeTask>(queued));
    // Refusal is switched on only after the task is queued, so the failure happens when WaitFor
    // tries to start it.
    Dispatcher->Refuse = true;
    EXPECT_EQ(Dispatcher->WaitFor(handle, Patience), wrSignaled);
    EXPECT_EQ(queued.Completed, 1);
    EXPECT_EQ(queued.Destroyed, 1);
    Dispatcher->Refuse = false;
    // Freeing (TearDown) waits only for the blocking task.
}

TEST_F(NUXTaskDispatcherTest, CpuMonitorStartsOneExtraTaskAfterTenQuietSamples)
{
    // The average of ten samples, in whole numbers, must be at most 80. Five times 85 and five
    // times 76 make 805, which divides to 80 and still starts a task, while ten times 81 does not.
    const struct {
        std::vector<Integer> Samples;
        bool Starts;
    } cases[] = {
        {std::vector<Integer>(10, 80), true},
        {std::vector<Integer>(10, 81), false},
        {{85, 85, 85, 85, 85, 76, 76, 76, 76, 76}, true}, // 805 div 10 = 80
        {std::vector<Integer>(9, 0), false},               // no decision before ten samples
    };
    for (const auto& c : cases) {
        // A new dispatcher for each case begins without samples from the case before.
        TTestDispatcher* dispatcher = New<TTestDispatcher>();
        dispatcher->SetMaxActiveTasks(1);
        TProbe probe;
        dispatcher->Run(New<TProbeTask>(probe, 0, TBehaviour::WaitForGate));
        dispatcher->Run(New<TProbeTask>(probe, 1));
        // Taken after both Run calls, so the difference below counts only what the samples start.
        // The second task is still held back by the limit of one.
        const int queued = dispatcher->Queued;
        for (Integer sample : c.Samples) {
            dispatcher->CpuUsage = sample;
            dispatcher->Tick();
        }
        EXPECT_EQ(dispatcher->Queued - queued, c.Starts ? 1 : 0) << c.Samples[0];
        probe.Gate.Signal();
        // Freed while probe is still in scope, because the tasks refer to it.
        Free(dispatcher);
    }
}

TEST_F(NUXTaskDispatcherTest, SettingsAreKeptWithinTheirRules)
{
    Dispatcher->SetMaxActiveTasks(0);
    // A limit below one is raised to one, since with none no task could start.
    EXPECT_EQ(Dispatcher->MaxActiveTasks(), 1);
    EXPECT_TRUE(Dispatcher->UseCpuUsageMonitor());
    Dispatcher->SetUseCpuUsageMonitor(false);
    EXPECT_FALSE(Dispatcher->UseCpuUsageMonitor());
    // This text stays in place if the setter does not throw, and the comparison then fails. The
    // setter is refused with an EArgumentException outside the main thread.
    UnicodeString message = u"none";
    std::thread([&] {
        try {
            Dispatcher->SetUseCpuUsageMonitor(true);
        } catch (const EArgumentException& e) {
            message = e.Message();
        }
    }).join();
    EXPECT_EQ(message, u"");
}

TEST_F(NUXTaskDispatcherTest, LowPriorityTasksRunAtTheLowestSchedulingPriority)
{
    // The expected values are relative to the test's own nice value, which need not be 0. Nice
    // ends at 19, so a start of 0 or 5 gives 19 for the low task, and -5 gives 14.
    const int own = getpriority(PRIO_PROCESS, 0);
    const struct {
        TNUXTaskPriority Priority;
        int Nice;
    } cases[] = {{atpLow, std::min(own + 19, 19)}, {atpNormal, own}, {atpHigh, own}, {atpNormal, own}};
    // The cases run one after another, so a low priority left behind on a reused thread would show
    // in the normal task that follows.
    for (const auto& c : cases) {
        TProbe probe;
        EXPECT_TRUE(Dispatcher->WaitFor(Dispatcher->Run(New<TProbeTask>(probe, 0, TBehaviour::Return, c.Priority))));
        EXPECT_EQ(probe.Nice, c.Nice) << int(c.Priority);
    }
}

TEST_F(NUXTaskDispatcherTest, FreeingCancelsRunningTasksAndDropsQueuedOnes)
{
    Block(Probe);
    TProbe queued;
    Dispatcher->Run(New<TProbeTask>(queued));
    // The gate is still closed, so the running task can end only through its cancel flag. The
    // pointer becomes null, which keeps TearDown from freeing the dispatcher twice.
    FreeAndNil(Dispatcher);
    EXPECT_TRUE(Probe.SawCanceled);
    EXPECT_EQ(Probe.Destroyed, 1);
    // A queued task is dropped without Execute or Complete, unlike one cancelled by its handle,
    // which is completed.
    EXPECT_EQ(queued.Executed + queued.Completed, 0);
    EXPECT_EQ(queued.Destroyed, 1);
}

TEST_F(NUXTaskDispatcherTest, TheGlobalDispatcherLivesUntilTheUnitStops)
{
    // Started here, not in SetUp, because the other tests use a dispatcher of their own. TearDown
    // stops it with the rest.
    StartUnits({&NUXThreadingPoolUnit});
    TNUXTaskDispatcher* global = TaskDispatcher();
    EXPECT_EQ(TaskDispatcher(), global);
    TProbe probe;
    EXPECT_TRUE(global->WaitFor(global->Run(New<TProbeTask>(probe))));
    EXPECT_EQ(probe.Executed, 1);
}

} // namespace
