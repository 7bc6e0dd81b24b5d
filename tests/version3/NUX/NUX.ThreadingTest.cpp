/*
 * Checks locking and events, sorting on the thread pool, the message window, calls into the main
 * thread, and timers. The sorter tests set a processor count that their fixture takes back
 * afterwards. The main-thread tests start the threading unit with a clock that moves only when a
 * test advances it, and the message queue is pumped after each step so that due ticks are
 * delivered. Timer results are therefore exact to the millisecond. Where a worker thread calls
 * into the main thread, the main thread has to be waiting in a way that serves such calls, or both
 * would stand still.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.Sorting.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {
namespace {

TEST(V3NUXThreadingTest, CriticalSectionIsReentrantAndOwned)
{
    TNUXCriticalSection lock;
    Integer counter = 0;
    lock.Enter();
    lock.Enter();
    // The lock is held twice here. If this Leave counted, the owner's next one would free the lock
    // and the waiter below would get in too early.
    std::thread stranger([&] { lock.Leave(); }); // not the owner: ignored
    stranger.join();
    lock.Leave();
    std::thread waiter([&] {
        lock.Enter();
        ++counter;
        lock.Leave();
    });
    // Gives the waiter time to reach Enter. Reading the plain counter afterwards is no race,
    // because this thread still holds the lock that guards it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter, 0) << "still held once";
    lock.Leave();
    waiter.join();
    EXPECT_EQ(counter, 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                lock.Enter();
                ++counter;
                lock.Leave();
            }
        });
    for (std::thread& t : threads)
        t.join();
    // 1 from the waiter plus 4 * 1000. The counter is not atomic, so a lock that let two threads
    // in could lose increments.
    EXPECT_EQ(counter, 4001);

    TNUXEvent event(true, false);
    EXPECT_FALSE(event.WaitFor(0));
    event.SetEvent();
    EXPECT_TRUE(event.WaitFor(0));
    event.ResetEvent();
    EXPECT_FALSE(event.WaitFor(10));
}

class V3NUXSorterTest : public testing::Test {
protected:
    // The processor count is global. Resetting it here also covers a test that stopped at a failed
    // assertion.
    void TearDown() override { SetCPUCountForTests(0); }
};

TEST_F(V3NUXSorterTest, SortsInChunksOnThePool)
{
    // A fixed seed gives the same items on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (Integer cpus : {1, 2, 4}) {
        SetCPUCountForTests(cpus);
        // Covers the empty and the single item as well as larger counts. With values below 1000,
        // the 5000 items must contain duplicates.
        for (size_t count : {0u, 1u, 100u, 101u, 5000u}) {
            std::vector<Integer> items(count);
            for (Integer& item : items)
                item = Integer(random() % 1000);
            std::vector<Integer> expected = items;
            std::sort(expected.begin(), expected.end());
            TNUXMultiThreadArraySorter<Integer>(items, [](Integer a, Integer b) { return a - b; }).Sort(true);
            EXPECT_EQ(items, expected) << cpus << " processors, " << count << " items";
        }
    }
    // The count still belongs to the 4 processors set in the last round of the loop.
    EXPECT_EQ(TNUXCustomMultiThreadSorter::ChunkCount(), 16);
}

TEST_F(V3NUXSorterTest, AJobsExceptionReachesTheCaller)
{
    SetCPUCountForTests(4);
    std::vector<Integer> items(1000);
    // Filling through reverse iterators makes the items descend from 999 to 0, so the input is in
    // exactly the wrong order.
    std::iota(items.rbegin(), items.rend(), 0);
    auto failing = [](Integer a, Integer b) {
        // Sorting cannot place 500 without comparing it at least once, so the exception is certain
        // to be raised whatever the chunks are.
        if (a == 500 || b == 500)
            throw EConvertError(u"cannot compare");
        return a - b;
    };
    EXPECT_THROW(TNUXMultiThreadArraySorter<Integer>(items, failing).Sort(true), EConvertError);
}

TEST_F(V3NUXSorterTest, StringListSortsInParallel)
{
    SetCPUCountForTests(4);
    TNUXStringList list;
    // 97 and 300 have no common factor, so the 300 items are the numbers 0 to 299, once each, in
    // mixed order.
    for (Integer i = 0; i < 300; ++i)
        list.AddEx(u"item" + IntToStr((i * 97) % 300));
    // Digits compare as numbers here: item2 comes before item10, which a plain text sort would
    // turn round.
    list.SortLogical();
    for (Integer i = 0; i < 300; ++i)
        ASSERT_EQ(list.GetString(i), u"item" + IntToStr(i));
}

// --- Message window, main-thread calls and waits --------------------------------

// Pumps what the main thread's message loop would.
void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// Starts at 1000 and is only ever moved forward, across tests as well, so the tests rely on
// differences and not on absolute times.
std::atomic<UInt64> gWindowTimerNow{1000};
UInt64 WindowTimerClock() { return gWindowTimerNow.load(); }

class V3NUXMainThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock is in place before the unit starts and is taken away only after the unit has
        // stopped, so the unit never sees the time jump between two clocks.
        SetTimerClock(&WindowTimerClock);
        StartUnits({&NUXThreadingUnit});
    }
    void TearDown() override
    {
        StopUnits();
        SetTimerClock(nullptr);
    }
    static void Advance(UInt64 AMs)
    {
        gWindowTimerNow += AMs;
        Pump();
    }
};

// A message handler that logs its Id when its message number comes by. It claims the message only
// if Handles is set; otherwise the window goes on to the next handler.
struct THandlerProbe {
    UINT Msg;
    bool Handles;
    std::vector<int>* Log;
    int Id;
    void Handle(TMessage& AMessage, bool& AHandled)
    {
        if (AMessage.Msg != Msg)
            return;
        Log->push_back(Id);
        if (Handles) {
            AHandled = true;
            AMessage.Result = Id;
        }
    }
    // The event points at this probe, so the probe must stay alive while it is registered. Removal
    // passes a newly made event, which works because it names the same object and method.
    TNUXMessageHandler Event() { return TNUXMessageHandler(this, &THandlerProbe::Handle); }
};

TEST_F(V3NUXMainThreadTest, MessageWindowAsksTheNewestHandlerFirst)
{
    TNUXMessageWindow* window = MessageWindow();
    ASSERT_NE(window, nullptr);
    // Numbers are given out in order from WM_USER + 1, that is 1025.
    EXPECT_EQ(window->RegisterMessage(u"First"), 1025u);
    EXPECT_EQ(window->RegisterMessage(u"Second"), 1026u);
    EXPECT_EQ(window->RegisterMessage(u"FIRST"), 1025u) << "names compare ignoring case";

    std::vector<int> log;
    THandlerProbe oldest{1025, true, &log, 1}, passing{1025, false, &log, 2}, other{1026, true, &log, 3};
    window->HandlerAdd(oldest.Event());
    window->HandlerAdd(passing.Event());
    window->HandlerAdd(other.Event());
    // The newest handler, other, ignores the number 1025. Then passing logs 2 without claiming it,
    // and oldest logs 1 and supplies the result.
    EXPECT_EQ(window->SendMessage(1025, 0, 0), 1);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    window->HandlerRemove(oldest.Event());
    EXPECT_EQ(window->SendMessage(1025, 0, 0), 0) << "unhandled: the default procedure answers";
    window->HandlerRemove(passing.Event());
    window->HandlerRemove(other.Event());

    std::unique_ptr<Exception> error;
    // The exception is caught inside the thread, since one that left the thread function would end
    // the program. Its message is carried out for the main thread to check.
    std::thread([&] {
        try {
            Free(New<TNUXMessageWindow>());
        } catch (const EInvalidOperation& e) {
            error = std::make_unique<Exception>(e.Message());
        }
    }).join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), u"Cannot create window in non-main thread");
}

TEST_F(V3NUXMainThreadTest, WaitForHandleServesCallsIntoTheMainThread)
{
    TNUXEvent done(true, false);
    EXPECT_FALSE(WaitForHandle(done.Handle(), 0));
    EXPECT_FALSE(WaitForHandle(done.Handle(), 30));

    // The worker's calls wait for the main thread, which waits for the worker.
    std::vector<DWORD> threads;
    // Neither this log nor the list of thread ids needs a lock, because the calls that fill them
    // run on the main thread.
    std::vector<int> log;
    THandlerProbe sent{WM_USER + 7, true, &log, 7};
    MessageWindow()->HandlerAdd(sent.Event());
    std::thread worker([&] {
        RunInMainThread([&] { threads.push_back(GetCurrentThreadId()); }, true);
        Synchronizer()->Run(true, [&] { threads.push_back(GetCurrentThreadId()); });
        MessageWindow()->SendMessage(WM_USER + 7, 0, 0);
        done.SetEvent();
    });
    // With no time limit, a wait that failed to serve the worker's calls would show as a hang and
    // not as a failed check.
    EXPECT_TRUE(WaitForHandle(done.Handle(), INFINITE));
    worker.join();
    MessageWindow()->HandlerRemove(sent.Event());
    EXPECT_EQ(threads, (std::vector<DWORD>{MainThreadID(), MainThreadID()}));
    EXPECT_EQ(log, (std::vector<int>{7}));

    // Calls that do not wait run from the message loop.
    int queued = 0;
    std::thread([&] {
        RunInMainThread([&] { queued += 1; }, false);
        Synchronizer()->Run(false, [&] { queued += 10; });
    }).join();
    // The thread has been joined, so both calls are already queued, yet neither may have run
    // before the main thread serves its queue.
    EXPECT_EQ(queued, 0);
    CheckSynchronize();
    Pump();
    // The weights 1 and 10 tell from the sum which call went missing or ran twice.
    EXPECT_EQ(queued, 11);
}

// --- Timers ------------------------------------------------------------------------

struct TTickCounter {
    Integer Ticks = 0;
    void Tick(TObject*) { ++Ticks; }
    TNotifyEvent Event() { return TNotifyEvent(this, &TTickCounter::Tick); }
};

TEST_F(V3NUXMainThreadTest, TimersTickInStepsOfTenMilliseconds)
{
    // Intervals round to the nearest ten, and halves go to the even multiple: 15 and 25 both give
    // 20, while 35 gives 40. Anything above 0 lasts at least one step, so 3 gives 10.
    const struct {
        Cardinal Interval;
        UInt64 Period; // 0: never ticks
    } cases[] = {{14, 10}, {15, 20}, {25, 20}, {35, 40}, {3, 10}, {1000, 1000}, {0, 0}};
    for (const auto& c : cases) {
        TTickCounter counter;
        TNUXTimer* timer = TNUXTimer::CreateEx(c.Interval, counter.Event());
        // Stops one millisecond short of the period, so that the next one must bring the first
        // tick. An interval of 0 gets a long stretch instead.
        Advance(c.Period ? c.Period - 1 : 5000);
        EXPECT_EQ(counter.Ticks, 0) << c.Interval;
        Advance(1);
        EXPECT_EQ(counter.Ticks, c.Period ? 1 : 0) << c.Interval;
        Free(timer);
        Advance(5000);
        EXPECT_EQ(counter.Ticks, c.Period ? 1 : 0) << c.Interval << ": a freed timer stops";
    }

    TTickCounter counter;
    TNUXTimer* timer = TNUXTimer::CreateEx(100, {});
    Advance(500);
    timer->SetOnTimer(counter.Event());
    Advance(50);
    // 50 ms of the old period have passed by now. Without the restart, the tick would come 150 ms
    // from here and the check for 0 below would fail.
    timer->SetInterval(200); // starts the period again
    Advance(150);
    EXPECT_EQ(counter.Ticks, 0);
    Advance(50);
    EXPECT_EQ(counter.Ticks, 1);
    timer->SetEnabled(false);
    Advance(1000);
    EXPECT_EQ(counter.Ticks, 1);
    Free(timer);
}

// Logs its negated Id when it is destroyed, so one log shows both ticks (positive) and frees
// (negative) in their order.
class TTrackedItem : public TObject {
public:
    explicit TTrackedItem(std::vector<int>* ALog, int AId) : Log(ALog), Id(AId) {}
    ~TTrackedItem() override { Log->push_back(-Id); }
    std::vector<int>* Log;
    int Id;
};

class TTestTimerList : public TNUXTimerList {
public:
    using TNUXTimerList::TNUXTimerList;
    // Must be set before an item ticks, because calling an empty std::function throws.
    std::function<void(TObject*)> OnItem;
    TObject* Refused = nullptr;

protected:
    bool CanAdd(TObject* AItem) override { return AItem != Refused; }
    void DoTimerItem(TObject* AItem) override { OnItem(AItem); }
};

TEST_F(V3NUXMainThreadTest, TimerListTicksItsItemsLastFirst)
{
    std::vector<int> log;
    // The list owns its items, so removing one also frees it.
    auto* list = New<TTestTimerList>(true);
    list->SetInterval(50);
    auto* first = New<TTrackedItem>(&log, 1);
    auto* second = New<TTrackedItem>(&log, 2);
    auto* third = New<TTrackedItem>(&log, 3);
    list->Refused = third;
    list->OnItem = [&](TObject* AItem) {
        auto* item = static_cast<TTrackedItem*>(AItem);
        log.push_back(item->Id);
        // This frees the item at once, so its Id is logged first and nothing may touch it
        // afterwards.
        if (item->Id == 2)
            list->Remove(item); // an item leaves in its own tick
    };
    Advance(100);
    EXPECT_TRUE(log.empty()) << "an empty list does not tick";
    list->Add(first);
    list->Add(second);
    list->Add(second); // twice: removed and freed once
    list->Add(third);  // refused
    // The first item plus the second one twice; the third was refused.
    EXPECT_EQ(list->Count(), 3);
    Advance(50);
    // One tick: the second item logs 2, its removal drops both of its entries but frees it once
    // (-2), and then the first item logs 1. The second entry does not tick again.
    EXPECT_EQ(log, (std::vector<int>{2, -2, 1}));
    log.clear();
    list->Remove(first);
    EXPECT_EQ(log, (std::vector<int>{-1}));
    EXPECT_FALSE(list->Enabled()) << "empty again";
    Free(list);
    // A refused item never passed to the list, so the test still has to free it.
    Free(third);
}

TEST_F(V3NUXMainThreadTest, ThreadCountsNoReferencesAndEndsWhenFreedSuspended)
{
    class TProbeThread : public TNUXThread {
    public:
        TProbeThread() : TNUXThread(true) {}

    protected:
        void Execute() override {}
    };
    auto* thread = New<TProbeThread>();
    IUnknown* unknown = nullptr;
    EXPECT_EQ(thread->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&unknown)), S_OK);
    // -1 means that references are not counted. The thread lives until Free, and the interface
    // pointer fetched above needs no release.
    EXPECT_EQ(thread->_AddRef(), -1);
    EXPECT_EQ(thread->_Release(), -1);
    Free(thread); // returns although it never started
}

} // namespace
} // namespace v3
