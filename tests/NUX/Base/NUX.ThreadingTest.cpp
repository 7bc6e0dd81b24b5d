/*
 * Exercises the owner-tracking critical section first, then events, thread classes and calls
 * handed to the main thread. The section tests need no units started; the later ones run in a
 * fixture that starts two units and empties the message queue before stopping them. A call for the
 * main thread is run at once, served while the main thread waits, or left for a turn of the
 * message loop, and the tests tell these apart by the order of log entries or by a recorded thread
 * id. Results written by a worker are read after a join or a signalled event, so plain locals do
 * without a lock.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "NUX/Base/NUX.Threading.h"
#include "tests/support/TestGuard.h"

namespace {

// Runs `body` on a second thread and waits for it.
template <class F>
void OnOtherThread(F body)
{
    // Joining before the return keeps the caller's locals alive for a body that captures them by
    // reference, and makes its writes visible to the caller.
    std::thread thread(body);
    thread.join();
}

// Calls Leave on the current thread, so the caller decides whose ownership is tested. Only
// EInvalidOperation is caught: another exception type passes through, and on a std::thread that
// would end the process.
void ExpectLeaveRaises(TNUXCriticalSection& section, const char16_t* message)
{
    try {
        section.Leave();
        ADD_FAILURE() << "Leave did not raise";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(NUXThreadingTest, MainThreadIsTheProcessFirstThread)
{
    EXPECT_TRUE(IsMainThread());
    EXPECT_NO_THROW(CheckIsMainThread());
    // Starts as true, so the false expected below also proves that the lambda ran and stored its
    // answer.
    bool other = true;
    UnicodeString message;
    OnOtherThread([&] {
        other = IsMainThread();
        try {
            CheckIsMainThread();
        } catch (const Exception& e) {
            message = e.Message();
        }
    });
    EXPECT_FALSE(other);
    EXPECT_EQ(message, u"Must be called from main thread only");
}

TEST(NUXThreadingTest, ReentryCountsAndTheOwnerIsClearedOnTheLastLeave)
{
    TNUXCriticalSection section(nullptr, u"TaskLock");
    section.Enter();
    section.Enter();
    section.Leave();
    // Two Enters and one Leave leave a count of 1, so the attempt from the other thread must turn
    // this to false.
    bool taken = true;
    OnOtherThread([&] { taken = section.TryEnter(0); });
    EXPECT_FALSE(taken) << "still held once";
    section.Leave();
    // The owner was cleared, so a further Leave finds no owner, not a count.
    ExpectLeaveRaises(section, u"Section is not owned");
    // Ownership belongs to a thread, so the thread that takes the section here must also be the
    // one to leave it.
    OnOtherThread([&] {
        taken = section.TryEnter(0);
        section.Leave();
    });
    EXPECT_TRUE(taken);
}

TEST(NUXThreadingTest, OnlyTheOwnerMayLeave)
{
    TNUXCriticalSection section;
    section.Enter();
    // A foreign thread gets the same message as a Leave on a free section; the section stays with
    // its owner.
    OnOtherThread([&] { ExpectLeaveRaises(section, u"Section is not owned"); });
    EXPECT_NO_THROW(section.Leave()) << "the failed Leave changed nothing";
}

TEST(NUXThreadingTest, TryEnterByTheOwnerCountsUp)
{
    TNUXCriticalSection section;
    ASSERT_TRUE(section.TryEnter(0));
    ASSERT_TRUE(section.TryEnter(0));
    section.Leave();
    section.Leave();
    // Two successful tries need exactly two Leaves. The third one raising shows that the second
    // try added one to the count, no more and no less.
    ExpectLeaveRaises(section, u"Section is not owned");
}

TEST(NUXThreadingTest, TryEnterGivesUpAfterItsTries)
{
    TNUXCriticalSection section;
    section.Enter();
    bool taken = true;
    // The main thread holds the section until after the join, so no try can succeed. The call has
    // to come back with false; if it blocked, the join would never return.
    OnOtherThread([&] { taken = section.TryEnter(2); });
    EXPECT_FALSE(taken);
    section.Leave();
}

TEST(NUXThreadingTest, ExcludesOtherThreads)
{
    TNUXCriticalSection section;
    Integer counter = 0; // guarded by the section alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads adding 2000 each make 8000. If two threads were let in together,
            // increments could be lost and the total would fall short.
            for (int i = 0; i < 2000; ++i) {
                section.Enter();
                // The nested Enter takes the owner's re-entry path under contention: the first
                // Leave lowers the count, and the second one lets another thread in.
                section.Enter();
                ++counter;
                section.Leave();
                section.Leave();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8000);
}

} // namespace

// --- Events, threads and calls into the main thread ------------------------------

#include <memory>
#include <stdexcept>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/Windows.h"

namespace {

class NUXMainThreadTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit}); }
    void TearDown() override
    {
        // Calls still waiting are dispatched while the units run, so they do not reach the next
        // test.
        Pump();
        StopUnits();
    }
    // One turn of the message loop: everything waiting is dispatched.
    static void Pump()
    {
        MSG msg;
        // No window or message filter is given, so the loop ends when the queue of this thread is
        // empty. An exception from a dispatched call leaves the loop at once, with later messages
        // still queued; the test of the failing call relies on that.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
};

// Has no lock, because the tests let Add run on the main thread alone. The order of the ids is the
// order in which the calls were made.
struct TCallLog {
    std::vector<int> Calls;
    void Add(int id) { Calls.push_back(id); }
};

// Two methods on one object let a test tell a match by object from a match by object and method:
// with Id 1, First logs 1 and Second logs 10.
struct TCaller {
    TCallLog* Log;
    int Id;
    void First() { Log->Add(Id); }
    void Second() { Log->Add(Id * 10); }
};

TEST_F(NUXMainThreadTest, OnTheMainThreadImmediateCallsRunAtOncePostponedOnesInTheLoop)
{
    TCallLog log;
    // Queued before the immediate call, yet logged after it, because nothing runs it until the
    // queue is pumped.
    TNUXMainThread::RunPostponed([&] { log.Add(2); });
    TNUXMainThread::RunImmediately([&] { log.Add(1); });
    EXPECT_EQ(log.Calls, (std::vector<int>{1}));
    Pump();
    EXPECT_EQ(log.Calls, (std::vector<int>{1, 2}));
}

// The worker blocks in RunImmediately until the main thread serves it, and the main thread is
// itself blocked in WaitFor. Only a wait that serves such calls lets the worker reach Signal;
// otherwise the wait would run out of time.
TEST_F(NUXMainThreadTest, WaitsServeCallsThatWaitButNotQueuedOnes)
{
    TNUXEvent done;
    bool ranOnMain = false, postponedRan = false;
    std::thread worker([&] {
        TNUXMainThread::RunPostponed([&] { postponedRan = true; });
        TNUXMainThread::RunImmediately([&] { ranOnMain = IsMainThread(); });
        done.Signal();
    });
    EXPECT_TRUE(done.WaitFor(Patience));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(postponedRan) << "queued calls wait for the message loop";
    Pump();
    EXPECT_TRUE(postponedRan);
}

TEST_F(NUXMainThreadTest, CallModes)
{
    struct TProbe {
        // 0 stands for "not run yet"; the id stored later tells which thread ran the method.
        DWORD Thread = 0;
        void Record() { Thread = GetCurrentThreadId(); }
    } async, sync, postponed;
    DWORD workerId = 0;
    TNUXEvent done;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        // The async mode runs the method on the calling thread, hence the comparison with workerId
        // below.
        RunInMainThread(TNUXThreadMethod(&async, &TProbe::Record), tmcmAsync);
        // This overload takes a bool; true makes the worker wait for the main thread, which serves
        // the call inside done.WaitFor.
        RunInMainThread(TNUXThreadMethod(&sync, &TProbe::Record), true);
        RunInMainThread(TNUXThreadMethod(&postponed, &TProbe::Record), tmcmSyncPostponed);
        // An empty method must return at once in each mode. If one of them waited, done would not
        // be signalled in time.
        for (auto mode : {tmcmAsync, tmcmSync, tmcmSyncPostponed})
            RunInMainThread(TNUXThreadMethod(), mode); // nothing to run
        done.Signal();
    });
    EXPECT_TRUE(done.WaitFor(Patience));
    worker.join();
    // The postponed call is run here at the latest, so its thread id is compared after this.
    Pump();
    EXPECT_EQ(async.Thread, workerId);
    EXPECT_EQ(sync.Thread, MainThreadID());
    EXPECT_EQ(postponed.Thread, MainThreadID());
}

TEST_F(NUXMainThreadTest, UnsubscribeByMethodDropsOnlyThatObjectsCalls)
{
    TCallLog log;
    TCaller a{&log, 1}, b{&log, 2};
    TNUXMainThread::RunPostponed(TNUXThreadMethod(&a, &TCaller::First));
    TNUXMainThread::RunPostponed(TNUXThreadMethod(&b, &TCaller::First));
    TNUXMainThread::RunPostponed(TNUXThreadMethod(&a, &TCaller::Second));
    // Both object and method have to match: a.First (1) is dropped, while b.First (2) and a.Second
    // (10) stay, in their old order.
    TNUXMainThread::Unsubscribe(TNUXThreadMethod(&a, &TCaller::First));
    Pump();
    EXPECT_EQ(log.Calls, (std::vector<int>{2, 10}));
}

TEST_F(NUXMainThreadTest, UnsubscribeByReceiverReleasesTheCalls)
{
    TCallLog log;
    // The addresses of these two serve as the identity of a receiver; their values do not matter.
    int receiver = 0, other = 0;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    TNUXMainThread::RunPostponed([&log, held] { log.Add(1); }, &receiver);
    TNUXMainThread::RunPostponed([&log] { log.Add(2); }, &other);
    // From here the copy inside the queued closure is the last owner, so an expired watch proves
    // that Unsubscribe destroyed the closure and did not merely skip it.
    held.reset();
    TNUXMainThread::Unsubscribe(&receiver);
    EXPECT_TRUE(watch.expired()) << "the closure is released";
    Pump();
    EXPECT_EQ(log.Calls, (std::vector<int>{2}));
}

TEST_F(NUXMainThreadTest, AFailingCallLeavesTheRestToTheNextTurn)
{
    TCallLog log;
    TNUXMainThread::RunPostponed([&] { log.Add(1); });
    TNUXMainThread::RunPostponed([] { throw std::runtime_error("failed"); });
    TNUXMainThread::RunPostponed([&] { log.Add(3); });
    // Call 1 runs, the second throws out of the loop and call 3 stays queued. The failed call is
    // gone by then, as the next Pump logs 3 without raising again.
    EXPECT_THROW(Pump(), std::runtime_error);
    EXPECT_EQ(log.Calls, (std::vector<int>{1}));
    Pump();
    EXPECT_EQ(log.Calls, (std::vector<int>{1, 3})) << "woken again without a new call";
}

TEST_F(NUXMainThreadTest, CallsQueuedAtShutdownAreDropped)
{
    bool ran = false;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    TNUXMainThread::RunPostponed([&ran, held] { ran = true; });
    held.reset();
    // Stopping must drop the call without running it and release what it captured. TearDown stops
    // the units once more, so a repeated stop has to be accepted.
    EXPECT_NO_THROW(StopUnits());
    EXPECT_TRUE(watch.expired());
    TNUXMainThread::RunPostponed([&] { ran = true; }); // not running: dropped too
    Pump();
    EXPECT_FALSE(ran);
}

TEST_F(NUXMainThreadTest, CheckSynchronizeServesBothQueues)
{
    TCallLog log;
    TNUXMainThread::RunPostponed([&] { log.Add(2); });
    // The thread is joined at once, so its call is surely queued before CheckSynchronize. It is
    // served ahead of the postponed call although that one was queued first.
    std::thread([&] { TThread::Queue(nullptr, [&] { log.Add(1); }); }).join();
    TNUXMainThread::CheckSynchronize();
    EXPECT_EQ(log.Calls, (std::vector<int>{1, 2}));

    UnicodeString message;
    // Calling from a worker raises. The exception is caught inside the thread, since one that left
    // a thread function would terminate the process.
    std::thread([&] {
        try {
            TNUXMainThread::CheckSynchronize();
        } catch (const EArgumentException& e) {
            message = e.Message();
        }
    }).join();
    EXPECT_EQ(message, u"TNUXMainThread");
}

TEST_F(NUXMainThreadTest, WaitForSyncObjectResults)
{
    // The first argument asks for manual reset, the second for an event that starts signalled; the
    // default is manual and not signalled.
    TNUXEvent set(true, true), unset;
    EXPECT_EQ(WaitForSyncObject(set.Handle(), 0), wrSignaled) << "a time-out of 0 still looks";
    EXPECT_EQ(WaitForSyncObject(unset.Handle(), 0), wrTimeout);
    EXPECT_EQ(WaitForSyncObject(unset.Handle(), 30), wrTimeout);
    // A handle that names no object gives an error, which callers can tell from a time-out.
    EXPECT_EQ(WaitForSyncObject(HANDLE(0x7FFFFFFF00), 0), wrError);
    TWaitResult onWorker[3];
    // The same questions asked from a worker must get the same answers, and a handle of 0 is an
    // error there.
    std::thread([&] {
        onWorker[0] = WaitForSyncObject(set.Handle(), 0);
        onWorker[1] = WaitForSyncObject(unset.Handle(), 0);
        onWorker[2] = WaitForSyncObject(0, 0);
    }).join();
    EXPECT_EQ(onWorker[0], wrSignaled);
    EXPECT_EQ(onWorker[1], wrTimeout);
    EXPECT_EQ(onWorker[2], wrError);
}

TEST_F(NUXMainThreadTest, EventsResetAsAsked)
{
    TNUXEvent manual;
    bool released[2] = {};
    std::thread waiters[2];
    // Signal may come before or after a waiter starts waiting. The event stays set until Reset, so
    // both get through in either case. The index is captured by value because the loop goes on
    // changing it.
    for (int i = 0; i < 2; ++i)
        waiters[i] = std::thread([&, i] { released[i] = manual.WaitForNoSynchronize(Patience); });
    manual.Signal();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_TRUE(released[0] && released[1]) << "one Signal releases every waiter";
    EXPECT_TRUE(manual.WaitFor(0));
    manual.Reset();
    EXPECT_FALSE(manual.WaitFor(0));

    // An automatic event is used up by the first successful wait, so the second one, with a
    // time-out of 0, fails.
    TNUXEvent automatic(false, true);
    EXPECT_TRUE(automatic.WaitForNoSynchronize(0));
    EXPECT_FALSE(automatic.WaitForNoSynchronize(0));
}

TEST_F(NUXMainThreadTest, RunInThreadUsesThePool)
{
    // The thread function takes one untyped pointer, so everything it reads or writes travels in
    // this struct.
    struct TContext {
        TNUXEvent Done;
        DWORD Thread = 0;
    } context;
    RunInThread(
        [](void* p) -> DWORD {
            auto* c = static_cast<TContext*>(p);
            // Stored before Signal, so the id is complete when the main thread's wait returns.
            c->Thread = GetCurrentThreadId();
            c->Done.Signal();
            return 0;
        },
        &context);
    ASSERT_TRUE(context.Done.WaitFor(Patience));
    EXPECT_NE(context.Thread, MainThreadID());
}

// Runs until terminated, and stops at the pause gate on each round. The constructor's true leaves
// it suspended, so a test can close the gate before Start.
class TGateThread : public TNUXPauseableThread {
public:
    explicit TGateThread(std::atomic<bool>* ended) : TNUXPauseableThread(true), FEnded(ended) {}
    TNUXEvent AtGate;

protected:
    void Execute() override
    {
        while (!Terminated()) {
            AtGate.Signal();
            // Blocks without a time limit while paused; the Terminated test is reached again only
            // after the gate opens.
            WaitForUnpause(INFINITE);
        }
        *FEnded = true;
    }

private:
    // Points outside the object, because the test reads it after Free has destroyed the thread.
    std::atomic<bool>* FEnded;
};

// Stays in Execute until Go is signalled, which gives a test full control over when the thread may
// end. Ran is atomic because another thread reads it.
class TBlockedThread : public TNUXThread {
public:
    using TNUXThread::TNUXThread;
    TNUXEvent Go;
    std::atomic<bool> Ran{false};

protected:
    void Execute() override
    {
        Ran = true;
        Go.WaitForNoSynchronize(INFINITE);
    }
};

TEST_F(NUXMainThreadTest, FreeingAPausedThreadOpensTheGate)
{
    std::atomic<bool> ended{false};
    auto* thread = New<TGateThread>(&ended);
    // Paused before Start, so the first round is bound to meet a closed gate.
    thread->SetPaused(true);
    thread->Start();
    ASSERT_TRUE(thread->AtGate.WaitFor(Patience));
    Free(thread); // would hang if the gate stayed closed
    EXPECT_TRUE(ended);
}

TEST_F(NUXMainThreadTest, ThreadsWaitWithATimeOutAndAnswerAsUnknown)
{
    auto* thread = New<TBlockedThread>();
    // The thread cannot finish before Go is signalled, so a wait of 0 must report false.
    EXPECT_FALSE(thread->WaitFor(DWORD(0)));
    thread->Go.Signal();
    EXPECT_TRUE(thread->WaitFor(Patience));
    EXPECT_TRUE(thread->Ran);
    void* unknown = nullptr;
    EXPECT_EQ(thread->QueryInterface(IUnknown::IID, &unknown), S_OK);
    // The -1 means that references are not counted: the interface obtained above does not keep the
    // thread alive, and Free ends its life.
    EXPECT_EQ(thread->_AddRef(), -1);
    Free(thread);

    auto* suspended = New<TBlockedThread>(true);
    // Signalled in advance, so that Execute cannot block if Terminate lets it run.
    suspended->Go.Signal();
    suspended->Terminate(); // starts it, so that it can end
    EXPECT_TRUE(suspended->WaitFor(Patience));
    Free(suspended);
}

} // namespace
