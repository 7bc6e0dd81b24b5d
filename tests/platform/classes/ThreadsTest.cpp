/*
 * Checks threads from creation to release and the calls they hand to the main thread. TTestThread
 * runs a closure as Execute, so each test states its thread's work in place. Results come back
 * through captured variables, which the tests read after a wait, a join or Free. The tests run on
 * the main thread, so they must serve handed-over calls themselves: WaitFor does so while it
 * waits, and CheckSynchronize does so on request. A plain wait on an event serves none.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/classes/Threads.h"
#include "tests/support/TestEvents.h"
#include "tests/support/TestGuard.h"

namespace {

// A thread whose Execute is a closure.
class TTestThread : public TThread {
public:
    TTestThread(bool suspended, std::function<void(TTestThread&)> body) : TThread(suspended), FBody(std::move(body)) {}
    using TThread::SetReturnValue;

protected:
    // Passes the thread itself, so that a closure can poll Terminated, set the return value or
    // call Synchronize.
    void Execute() override { FBody(*this); }

private:
    std::function<void(TTestThread&)> FBody;
};
} // namespace

TEST(ThreadsTest, MainThreadIdentity)
{
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID());
    DWORD worker = 0;
    std::thread([&] { worker = GetCurrentThreadId(); }).join();
    EXPECT_NE(worker, 0u);
    EXPECT_NE(worker, MainThreadID());
}

namespace {
// On Linux this file gives the name of the process's first thread, which is what a rename of the
// main thread would change.
std::string ProcessName()
{
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    return name;
}
} // namespace

// Naming the first thread would rename the program for ps and pkill.
TEST(ThreadsTest, NamingForDebuggingLeavesTheProgramsNameAndNamesOtherThreads)
{
    const std::string program = ProcessName();
    TThread::NameThreadForDebugging(u"Main");
    EXPECT_EQ(ProcessName(), program);
    std::string worker;
    std::thread([&] {
        TThread::NameThreadForDebugging(u"A worker with a long name");
        // Linux keeps thread names to 15 bytes and a zero, so the long name must arrive cut to "A
        // worker with a", exactly 15.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        worker = name;
    }).join();
    EXPECT_EQ(worker, "A worker with a");
}

TEST(ThreadsTest, SuspendedThreadRunsOnStartAndAnswersItsReturnValue)
{
    std::atomic<DWORD> ranOn{0};
    auto* thread = New<TTestThread>(true, [&](TTestThread& self) {
        ranOn = GetCurrentThreadId();
        self.SetReturnValue(42);
    });
    EXPECT_TRUE(thread->Suspended());
    EXPECT_EQ(thread->ThreadID(), 0u);
    thread->Start();
    EXPECT_NE(thread->ThreadID(), 0u);
    EXPECT_EQ(thread->WaitFor(), 42);
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(ranOn.load(), thread->ThreadID());
    // WaitFor must leave the handle signaled, so a later wait with no timeout still succeeds.
    EXPECT_EQ(WaitForSingleObject(thread->Handle(), 0), WAIT_OBJECT_0);
    // A finished thread can't be started again.
    EXPECT_THROW(thread->Start(), EThread);
    Free(thread);
}

TEST(ThreadsTest, FreeTerminatesAndWaits)
{
    std::atomic<bool> looping{false};
    std::atomic<bool> ended{false};
    auto* thread = New<TTestThread>(false, [&](TTestThread& self) {
        while (!self.Terminated()) {
            looping = true;
            Sleep(1);
        }
        ended = true;
    });
    // Makes sure that Execute is inside its loop, so that Free meets a running thread and not one
    // that has yet to begin.
    while (!looping)
        Sleep(1);
    // Has to set Terminated, or the loop wouldn't end, and then wait for Execute to return,
    // because the closure still writes to the local variable ended.
    Free(thread);
    EXPECT_TRUE(ended.load());
}

TEST(ThreadsTest, FreeingANeverStartedThreadSkipsExecute)
{
    bool ran = false;
    Free(New<TTestThread>(true, [&](TTestThread&) { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(ThreadsTest, FatalExceptionAndOnTerminateOnTheMainThread)
{
    DWORD calledOn = 0;
    TObject* sender = nullptr;
    TEventFunction<TNotifyEvent> listener([&](TObject* s) {
        calledOn = GetCurrentThreadId();
        sender = s;
    });
    // Created suspended so that OnTerminate is in place before the thread can end.
    auto* thread = New<TTestThread>(true, [](TTestThread&) { throw EAbort(u"stop"); });
    thread->OnTerminate = listener.Event();
    thread->Start();
    // OnTerminate goes through Synchronize: WaitFor on the main thread serves it.
    thread->WaitFor();
    EXPECT_EQ(calledOn, MainThreadID());
    EXPECT_EQ(sender, thread);
    ASSERT_TRUE(thread->FatalException());
    // The thread keeps the exception, so it is examined before Free.
    EXPECT_THROW(std::rethrow_exception(thread->FatalException()), EAbort);
    Free(thread);
}

TEST(ThreadsTest, FreeOnTerminateFreesItself)
{
    HANDLE freed = CreateEvent(true, false);
    struct TSelfFreeing : TTestThread {
        HANDLE Freed;
        TSelfFreeing(HANDLE freed) : TTestThread(true, [](TTestThread&) {}), Freed(freed) {}
        // Signals that the object really was destroyed, which the test can't ask the object
        // itself.
        ~TSelfFreeing() override { SetEvent(Freed); }
    };
    auto* thread = New<TSelfFreeing>(freed);
    thread->SetFreeOnTerminate(true);
    // After this the thread may free itself at once, so the pointer must not be used again.
    thread->Start();
    EXPECT_EQ(WaitForSingleObject(freed, Guard), WAIT_OBJECT_0);
    CloseHandle(freed);
}

TEST(ThreadsTest, SynchronizeRunsOnTheMainThreadAndPassesErrorsBack)
{
    DWORD ranOn = 0;
    bool errorCame = false;
    auto* thread = New<TTestThread>(false, [&](TTestThread& self) {
        self.Synchronize([&] { ranOn = GetCurrentThreadId(); });
        try {
            // The exception is thrown on the main thread but must surface here, in the thread that
            // called Synchronize.
            self.Synchronize([] { throw EAbort(u"in main"); });
        } catch (const EAbort&) {
            errorCame = true;
        }
    });
    thread->WaitFor();
    Free(thread);
    EXPECT_EQ(ranOn, MainThreadID());
    EXPECT_TRUE(errorCame);
}

TEST(ThreadsTest, QueuedCallsRunOnlyWhenTheMainThreadChecks)
{
    HANDLE queued = CreateEvent(true, false);
    int order = 0, first = 0, second = 0;
    std::thread worker([&] {
        // Queue returns without waiting for the call to run, so the worker can finish while both
        // calls are still pending.
        TThread::Queue(nullptr, [&] { first = ++order; });
        TThread::Queue(nullptr, [&] { second = ++order; });
        SetEvent(queued);
    });
    ASSERT_EQ(WaitForSingleObject(queued, Guard), WAIT_OBJECT_0);
    worker.join();
    EXPECT_EQ(order, 0) << "a plain wait serves nothing";
    // The event stays signaled while calls are pending, which lets a main loop wait on it and then
    // call CheckSynchronize.
    EXPECT_EQ(WaitForSingleObject(SyncEvent(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The first check ran both calls in the order queued, so the second finds none and answers
    // false.
    EXPECT_FALSE(CheckSynchronize());
    CloseHandle(queued);
}

TEST(ThreadsTest, CheckSynchronizeOffTheMainThreadRaises)
{
    bool raised = false;
    std::thread([&] {
        // Caught inside the thread, because an exception that leaves a std::thread function ends
        // the program.
        try {
            CheckSynchronize();
        } catch (const EThread&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
}
