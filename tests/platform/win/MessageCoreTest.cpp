/*
 * Exercises the per-thread message queue through Win32-style calls: posting, filtered peeking,
 * sending between threads, quitting, synchronized calls and input from a back end. Where two
 * threads take part, one owns a window and the other posts or sends to it, while events,
 * WaitForSentMessage or a blocking call fix which step comes first. TTestWindow records the
 * messages that reach its window, and the tests compare that record with the expected order.
 * Locals shared with a worker are plain variables, so the events and joins are what make it valid
 * to read them.
 */
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <thread>

#include "tests/platform/win/WinTestSupport.h"

namespace {
// The tests share the main thread's queue, so it is pumped empty on both sides of each test to
// keep leftovers out of the next one.
class MessageCoreTest : public testing::Test {
protected:
    void SetUp() override { PumpPending(); }
    void TearDown() override { PumpPending(); }
};

// As the main thread waits for a handle while it stays responsive: sent
// messages are served (by a PeekMessage that removes nothing), posted ones
// stay queued.
DWORD WaitServingSends(HANDLE handle)
{
    // Bounded so that a lost wake-up fails the test instead of hanging it: 100 rounds of at most
    // 100 ms, about 10 seconds when nothing happens. A round that serves a send counts too.
    for (int rounds = 0; rounds < 100; ++rounds) {
        DWORD result = MsgWaitForMultipleObjects(1, &handle, false, 100, QS_SENDMESSAGE);
        // With one handle, index 0 stands for the handle itself and index 1 for message input,
        // here a pending send.
        if (result == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
        } else if (result != WAIT_TIMEOUT) {
            // The signalled handle and a failed wait both end up here, so the caller has to
            // compare the result with WAIT_OBJECT_0.
            return result;
        }
    }
    return WAIT_TIMEOUT;
}

// Waits (bounded) until a message sent from another thread is waiting.
bool WaitForSentMessage() { return MsgWaitForMultipleObjects(0, nullptr, false, Guard, QS_SENDMESSAGE) == WAIT_OBJECT_0; }
} // namespace

TEST_F(MessageCoreTest, PostedMessagesComeInOrderAndFilteredByRangeAndWindow)
{
    TTestWindow a, b;
    PostMessage(a.Handle, WM_USER + 1, 1, 0);
    PostMessage(b.Handle, WM_USER + 2, 2, 0);
    PostMessage(a.Handle, WM_USER + 3, 3, 0);
    PostMessage(a.Handle, WM_USER + 5, 5, 0);
    MSG msg;
    // Without a window filter the range alone decides: message 1 is skipped and b's message 2 is
    // found ahead of a's message 3. It stays queued.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    EXPECT_EQ(msg.hwnd, b.Handle);
    // Now both filters apply: 1 is out of range and 2 belongs to b, so 3 is taken although 5 would
    // match as well.
    ASSERT_TRUE(PeekMessage(&msg, a.Handle, WM_USER + 2, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u) << "the first of a's messages in the range";
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_USER + 6, WM_USER + 9, PM_REMOVE));

    std::vector<WPARAM> rest;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        rest.push_back(msg.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM>{1, 2, 5})) << "NOREMOVE left message 2 in its place";
}

TEST_F(MessageCoreTest, ThreadMessagesAndQuit)
{
    TTestWindow wnd;
    PostMessage(wnd.Handle, WM_USER, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    PostMessage(0, WM_USER + 2, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    // The filter HWND(-1) matches only messages that have no window, so the older WM_USER for wnd
    // is passed over and the thread message behind it is taken.
    ASSERT_TRUE(PeekMessage(&msg, HWND(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_EQ(msg.hwnd, 0u);
    EXPECT_FALSE(PeekMessage(&msg, wnd.Handle, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "no WM_QUIT for a window filter";

    std::vector<UINT> order;
    // GetMessage returns 0 for WM_QUIT, which ends the loop and leaves the exit code 3 in
    // msg.wParam. The message posted to window 0 comes out here as a thread message.
    while (GetMessage(&msg, 0, 0, 0))
        order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 2}));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << "the quit message is taken once";
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFFF, WM_USER, 0, 0));
}

TEST_F(MessageCoreTest, SentMessagesAreServedBeforePostedOnes)
{
    TTestWindow wnd;
    // SendMessage blocks the worker until the main thread serves it. Once the send is seen
    // waiting, both posts are therefore already queued, and message 3 can come first only by
    // overtaking them.
    std::thread worker([&] {
        PostMessage(wnd.Handle, WM_USER + 1, 0, 0);
        PostMessage(wnd.Handle, WM_USER + 2, 0, 0);
        EXPECT_EQ(SendMessage(wnd.Handle, WM_USER + 3, 0, 0), 0);
    });
    ASSERT_TRUE(WaitForSentMessage());
    PumpPending();
    worker.join();
    EXPECT_EQ(wnd.Messages(), (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
}

TEST_F(MessageCoreTest, AWorkersSendIsServedWhileTheMainThreadWaits)
{
    std::string received;
    TTestWindow wnd([&](TMessage& m) {
        if (m.Msg != WM_COPYDATA)
            return false;
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        // The bytes are copied during the call because lpData points into a string local to the
        // worker, which is guaranteed to exist only until SendMessage returns.
        received.assign(static_cast<const char*>(data->lpData), data->cbData);
        m.Result = LRESULT(data->dwData);
        return true;
    });
    TTestEvent done;
    LRESULT answer = 0;
    std::thread worker([&] {
        PostMessage(wnd.Handle, WM_USER, 0, 0);
        const std::string text = "copied";
        COPYDATASTRUCT data{77, DWORD(text.size()), text.data()};
        answer = SendMessage(wnd.Handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        SetEvent(done);
    });
    // The worker sets the event after its send has returned, so this wait can succeed only if it
    // serves that send itself.
    const DWORD waited = WaitServingSends(done);
    // Copied before the queue is pumped, so that it holds just what arrived during the wait.
    const std::vector<UINT> seen = wnd.Messages();
    MSG msg;
    const bool postedWaits = PeekMessage(&msg, wnd.Handle, WM_USER, WM_USER, PM_REMOVE);
    PumpPending(); // releases the worker should the wait have failed
    worker.join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(answer, 77);
    EXPECT_EQ(received, "copied");
    EXPECT_EQ(seen, (std::vector<UINT>{WM_COPYDATA}));
    EXPECT_TRUE(postedWaits) << "the posted message waits for the loop";
}

TEST_F(MessageCoreTest, ASendReachesAThreadInANestedFilteredPump)
{
    const UINT Enter = WM_USER + 1, Outside = WM_USER + 2, Sent = WM_USER + 3, Leave = WM_USER + 4;
    TTestEvent inNested;
    std::vector<UINT> log;
    // Dispatching Enter starts a second loop inside the window procedure that accepts nothing but
    // Leave. Outside has to stay queued meanwhile, while Sent has to get through, since a filter
    // holds back posted messages and not sent ones.
    TTestWindow wnd([&](TMessage& m) {
        log.push_back(m.Msg);
        if (m.Msg == Enter) {
            SetEvent(inNested);
            MSG msg;
            while (GetMessage(&msg, 0, Leave, Leave) > 0 && msg.message != Leave) {
            }
            // The nested loop takes Leave off the queue without dispatching it, so the handler
            // never sees it and it is logged by hand.
            log.push_back(Leave);
        }
        return false;
    });
    std::thread worker([&] {
        // Holds the worker back until the main thread is inside the Enter handler; otherwise the
        // outer loop could deal with these messages.
        WaitForSingleObject(inNested, Guard);
        PostMessage(wnd.Handle, Outside, 0, 0);
        SendMessage(wnd.Handle, Sent, 0, 0);
        PostMessage(wnd.Handle, Leave, 0, 0);
    });
    PostMessage(wnd.Handle, Enter, 0, 0);
    MSG msg;
    // Dispatching Enter logs three entries, Enter, Sent and Leave; Outside is the fourth. The size
    // is tested first so that GetMessage is not left waiting on an empty queue afterwards.
    while (log.size() < 4 && GetMessage(&msg, 0, 0, 0) > 0)
        DispatchMessage(&msg);
    worker.join();
    EXPECT_EQ(log, (std::vector<UINT>{Enter, Sent, Leave, Outside}));
}

TEST_F(MessageCoreTest, SendMessageTimeoutGivesUpOnABusyThreadAndWithdrawsTheMessage)
{
    TTestEvent created, release, served;
    HWND target = 0;
    std::vector<UINT> seen;
    std::thread worker([&] {
        // Created on the worker so that messages for it go to the worker's queue, which nobody
        // serves until release is set.
        TTestWindow wnd;
        target = wnd.Handle;
        SetEvent(created);
        WaitForSingleObject(release, Guard); // busy: not pumping
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0) > 0)
            DispatchMessage(&msg);
        seen = wnd.Messages();
    });
    ASSERT_EQ(WaitForSingleObject(created, Guard), WAIT_OBJECT_0);
    LRESULT result = -1;
    // The worker is still blocked on release, so the 20 ms run out. The result going from -1 to 0
    // shows that it is written on failure too.
    EXPECT_EQ(SendMessageTimeout(target, WM_USER + 1, 0, 0, SMTO_NORMAL, 20, &result), 0);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_EQ(result, 0);
    SetEvent(release);
    // Once released, the worker's GetMessage serves this send. Had the first message still been
    // queued, it would be in the record ahead of this one.
    EXPECT_NE(SendMessageTimeout(target, WM_USER + 2, 0, 0, SMTO_NORMAL, Guard, &result), 0);
    // Posted to the thread rather than the window: it ends the worker's loop, after which the
    // record is copied while the window still exists.
    PostThreadMessage(GetWindowThreadProcessId(target, nullptr), WM_QUIT, 0, 0);
    worker.join();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 2})) << "the timed-out message was withdrawn";
}

TEST_F(MessageCoreTest, SendToAThreadThatEndsWithoutServingFails)
{
    TTestEvent created;
    HWND target = 0;
    std::thread worker([&] {
        // A bare handle with no owner object, so nothing destroys the window before the thread
        // ends.
        HWND wnd = CreateWindowEx(0, TestClassName(), u"", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        target = wnd;
        SetEvent(created);
        WaitForSentMessage(); // and end without serving it
    });
    ASSERT_EQ(WaitForSingleObject(created, Guard), WAIT_OBJECT_0);
    LRESULT result = -1;
    // The wait in the worker returns as soon as this send is pending, and the thread then ends.
    // The sender has to be woken by that, long before Guard runs out, which is why errno tells the
    // two failures apart.
    EXPECT_EQ(SendMessageTimeout(target, WM_USER, 0, 0, SMTO_NORMAL, Guard, &result), 0);
    EXPECT_EQ(errno, EINVAL) << "failed when the thread ended, not timed out";
    worker.join();
    EXPECT_FALSE(IsWindow(target)) << "a thread's windows end with it";
}

TEST_F(MessageCoreTest, ThreadsSendingToEachOtherDoNotDeadlock)
{
    TTestWindow mainWnd([](TMessage& m) {
        m.Result = 5;
        return m.Msg == WM_USER + 1;
    });
    TTestEvent created;
    HWND workerWnd = 0;
    std::thread worker([&] {
        TTestWindow wnd([&](TMessage& m) {
            if (m.Msg != WM_USER)
                return false;
            // The main thread is itself blocked in SendMessage to this window, so its wait has to
            // serve this call. It answers 5, and 5 * 10 gives the 50 expected below.
            m.Result = SendMessage(mainWnd.Handle, WM_USER + 1, 0, 0) * 10; // while main waits for us
            // Goes to the worker's own queue and ends its loop once this message has been
            // answered.
            PostQuitMessage(0);
            return true;
        });
        workerWnd = wnd.Handle;
        SetEvent(created);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0) > 0)
            DispatchMessage(&msg);
    });
    ASSERT_EQ(WaitForSingleObject(created, Guard), WAIT_OBJECT_0);
    EXPECT_EQ(SendMessage(workerWnd, WM_USER, 0, 0), 50);
    worker.join();
}

TEST_F(MessageCoreTest, TheMainMessageLoopServesSynchronizedCalls)
{
    std::vector<int> order;
    TTestWindow wnd([&](TMessage& m) {
        if (m.Msg == WM_USER)
            order.push_back(2);
        return false;
    });
    std::thread worker([&] {
        // Synchronize returns only after the main thread has run the call, so 1 is stored before
        // WM_USER is even posted. The call runs inside the GetMessage of the loop below.
        TThread::Synchronize(nullptr, [&] { order.push_back(1); });
        PostMessage(wnd.Handle, WM_USER, 0, 0);
    });
    MSG msg;
    while (order.size() < 2 && GetMessage(&msg, 0, 0, 0) > 0)
        DispatchMessage(&msg);
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A call that waits, serving calls, for what a call queued behind it does:
// the nested wait serves that one rather than leaving it to the round that
// is busy running the first.
TEST_F(MessageCoreTest, AWaitInsideASynchronizedCallServesTheCallsQueuedBehindIt)
{
    const HANDLE second = CreateEvent(true, false);
    DWORD waited = WAIT_FAILED;
    std::thread worker([&] {
        // Queue does not wait for the call to run, so the worker can finish with both calls still
        // pending. The first then waits up to 2000 ms for an event that only the second one sets.
        TThread::Queue(nullptr, [&] { waited = WaitForHandleServingCalls(second, 2000); });
        TThread::Queue(nullptr, [&] { SetEvent(second); });
    });
    // Joined first so that both calls are queued before CheckSynchronize starts on them.
    worker.join();
    CheckSynchronize();
    EXPECT_EQ(waited, DWORD(WAIT_OBJECT_0));
    CloseHandle(second);
}

TEST_F(MessageCoreTest, RegisteredMessagesShareNumbersByName)
{
    // Names are compared without regard to case, so the second spelling gives the same number. An
    // empty name is refused with 0.
    const UINT hello = RegisterWindowMessage(u"OrvoTest:Hello");
    EXPECT_GE(hello, MinRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(u"orvotest:hello"), hello);
    EXPECT_NE(RegisterWindowMessage(u"OrvoTest:Bye"), hello);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

namespace {
// A back end whose descriptor becomes readable when input arrives.
class TFakeSource : public IMessageSource {
public:
    // Non-blocking, because Read keeps reading until a read fails; a blocking descriptor would
    // hang it there.
    TFakeSource() : FFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~TFakeSource() override { close(FFd); }
    void Arrive() // any thread
    {
        // The value is added to the descriptor's counter, so arrivals add up until they are read.
        // This touches nothing but the descriptor, while FInput and Reads have no lock and belong
        // to the thread that pumps.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(FFd, &one, sizeof one);
    }
    HWND Target = 0;
    int Reads = 0;

    int PollFd() override { return FFd; }
    void Read() override
    {
        std::uint64_t count;
        // One read returns the whole counter and resets it: three arrivals give a count of 3 and
        // so three messages. The next read fails and ends the loop.
        while (read(FFd, &count, sizeof count) > 0)
            for (std::uint64_t i = 0; i < count; ++i)
                FInput.push_back(MSG{Target, WM_USER + 9, 0, 0, 0, {}});
        ++Reads;
    }
    bool PeekInput(MSG& msg, HWND, UINT first, UINT last, bool remove) override
    {
        // A range of 0 to 0 means no filter; otherwise WM_USER + 9 has to lie inside it. The
        // window argument is ignored.
        if (FInput.empty() || (!(first == 0 && last == 0) && (WM_USER + 9 < first || WM_USER + 9 > last)))
            return false;
        msg = FInput.front();
        if (remove)
            FInput.pop_front();
        return true;
    }

private:
    int FFd;
    std::deque<MSG> FInput;
};
} // namespace

TEST_F(MessageCoreTest, ABackEndFeedsInputThroughItsDescriptor)
{
    TTestWindow wnd;
    TFakeSource source;
    source.Target = wnd.Handle;
    SetMessageSource(&source);
    std::thread worker([&] { source.Arrive(); });
    MSG msg;
    // No message is posted, so GetMessage can return only by noticing the descriptor, calling Read
    // and then taking the input. Reads being 1 shows that this took a single pass.
    ASSERT_GT(GetMessage(&msg, 0, 0, 0), 0) << "woken by the descriptor";
    worker.join();
    EXPECT_EQ(msg.message, WM_USER + 9u);
    EXPECT_EQ(source.Reads, 1);

    // Read is called by hand so that the input is already in FInput before the post. The posted
    // message is thus the newer one and still has to come first.
    source.Arrive();
    source.Read();
    PostMessage(wnd.Handle, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER) << "posted messages come before input";
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 9u);
    // The source is a local, so it is detached before it goes out of scope.
    SetMessageSource(nullptr);
}
