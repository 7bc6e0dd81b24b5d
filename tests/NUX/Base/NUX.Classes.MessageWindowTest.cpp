/*
 * Checks a hidden window that passes messages to registered handlers, newest first, until one
 * reports the message as handled. The test handlers log their id and answer with a value built
 * from it, so both the order and the winner can be read off. The fixture starts the needed units
 * before it creates the window and stops them after the window is gone. The last test uses the
 * global window to bring a message from a worker thread to the main thread.
 */
#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/win/Windows.h"

namespace {

// Answers one message number, or passes when it should not handle it.
struct THandler {
    UINT Message;
    bool Handles;
    std::vector<int>* Log;
    int Id;
    void Handle(TMessage& message, bool& handled)
    {
        // The window also receives messages the tests do not send, for instance while it is
        // destroyed. They must not reach the log.
        if (message.Msg != Message)
            return;
        Log->push_back(Id);
        if (Handles) {
            handled = true;
            // The id is part of the answer, so it shows who replied: WParam 40 gives 42 from
            // handler 2 and 41 from handler 1.
            message.Result = LRESULT(Id + message.WParam);
        }
    }
    // Builds a new value on each call. Removal works with such a fresh value because handlers are
    // matched by object and method.
    TNUXMessageWindowHandler Event() { return TNUXMessageWindowHandler(this, &THandler::Handle); }
};

class NUXMessageWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit});
        FWindow = New<TNUXMessageWindow>();
    }
    void TearDown() override
    {
        // The window must go before its units are stopped.
        FreeAndNil(FWindow);
        StopUnits();
    }
    // Handlers outlive the window, which still dispatches while it is destroyed.
    THandler& Handler(UINT message, bool handles, int id)
    {
        return FHandlers.emplace_back(THandler{message, handles, &FLog, id});
    }
    TNUXMessageWindow* FWindow = nullptr;
    std::vector<int> FLog;
    // The registered events hold the addresses of these elements. Appending to a deque leaves
    // existing elements in place, where a growing vector would move them.
    std::deque<THandler> FHandlers;
};

TEST_F(NUXMessageWindowTest, PrivateMessageNumbersPerWindow)
{
    const UINT shutdown = FWindow->RegisterMessage(u"ORVO.CoreService.Shutdown.PostMsg");
    // Numbering starts at WM_USER + 1, which is 1024 + 1, and goes up by one per new name. A known
    // name gets its old number back.
    EXPECT_EQ(shutdown, 1025u);
    EXPECT_EQ(FWindow->RegisterMessage(u"Other"), 1026u);
    EXPECT_EQ(FWindow->RegisterMessage(u"ORVO.CoreService.Shutdown.PostMsg"), shutdown);
    EXPECT_EQ(FWindow->RegisterMessage(u"other"), 1026u) << "names compare ignoring case";
    EXPECT_EQ(GlobalMessageWindow()->RegisterMessage(u"Other"), 1025u) << "another window, another number";
}

TEST_F(NUXMessageWindowTest, TheLastHandlerThatHandlesWins)
{
    std::vector<int>& log = FLog;
    THandler &first = Handler(WM_USER + 5, true, 1), &second = Handler(WM_USER + 5, true, 2),
             &passing = Handler(WM_USER + 5, false, 3);
    FWindow->HandlerAdd(first.Event());
    FWindow->HandlerAdd(second.Event());
    EXPECT_EQ(SendMessage(FWindow->Handle(), WM_USER + 5, 40, 0), 42);
    EXPECT_EQ(log, (std::vector<int>{2}));

    FWindow->HandlerAdd(passing.Event());
    log.clear();
    EXPECT_EQ(SendMessage(FWindow->Handle(), WM_USER + 5, 40, 0), 42);
    // Handler 3 was added last and is asked first. It passes, so 2 is asked and handles the
    // message, and 1 is never reached.
    EXPECT_EQ(log, (std::vector<int>{3, 2}));

    FWindow->HandlerRemove(second.Event());
    THandler& never = Handler(WM_USER + 5, true, 9);
    FWindow->HandlerRemove(never.Event()); // never added: nothing changes
    log.clear();
    // Without handler 2 the message travels from 3 on to 1, which answers 1 + 40.
    EXPECT_EQ(SendMessage(FWindow->Handle(), WM_USER + 5, 40, 0), 41);
    EXPECT_EQ(log, (std::vector<int>{3, 1}));
}

TEST_F(NUXMessageWindowTest, UnhandledMessagesReachTheDefaultProcedure)
{
    std::vector<int>& log = FLog;
    // The handler joins after the window was created, so the creation message of the window itself
    // is not in the log and the count below is exactly 1.
    THandler& passing = Handler(WM_NCCREATE, false, 1);
    FWindow->HandlerAdd(passing.Event());
    EXPECT_EQ(SendMessage(FWindow->Handle(), WM_NCCREATE, 0, 0), 1) << "the default answer";
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(NUXMessageWindowTest, AHandlerAddedTwiceIsRemovedOnce)
{
    std::vector<int>& log = FLog;
    THandler& passing = Handler(WM_USER + 1, false, 1);
    FWindow->HandlerAdd(passing.Event());
    FWindow->HandlerAdd(passing.Event());
    // One removal takes out one of the two registrations. The other still receives the message,
    // hence a single log entry.
    FWindow->HandlerRemove(passing.Event());
    FWindow->SendMessage(WM_USER + 1, 0, 0);
    EXPECT_EQ(log.size(), 1u);
}

// Takes itself and the handler before it out while it runs.
struct TLeaver {
    TNUXMessageWindow* Window;
    TNUXMessageWindowHandler Other;
    int Calls = 0;
    void Handle(TMessage&, bool&)
    {
        ++Calls;
        Window->HandlerRemove(TNUXMessageWindowHandler(this, &TLeaver::Handle));
        Window->HandlerRemove(Other);
    }
};

TEST_F(NUXMessageWindowTest, HandlersMayLeaveWhileMessagesAreHandled)
{
    std::vector<int>& log = FLog;
    THandler &first = Handler(WM_USER + 1, true, 1), &second = Handler(WM_USER + 1, false, 2);
    // The leaver is added last and therefore runs first. It removes itself and second before
    // second had its turn, so both messages go straight to first.
    TLeaver leaver{FWindow, second.Event()};
    FWindow->HandlerAdd(first.Event());
    FWindow->HandlerAdd(second.Event());
    FWindow->HandlerAdd(TNUXMessageWindowHandler(&leaver, &TLeaver::Handle));
    FWindow->SendMessage(WM_USER + 1, 0, 0);
    FWindow->SendMessage(WM_USER + 1, 0, 0);
    FreeAndNil(FWindow); // before the leaver goes
    EXPECT_EQ(leaver.Calls, 1);
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
}

TEST_F(NUXMessageWindowTest, MessagesFromOtherThreadsArriveOnTheMainThread)
{
    std::vector<int>& log = FLog;
    DWORD handledOn = 0;
    // The number is not known yet. It is filled in once the name is registered, before the handler
    // can receive anything.
    THandler& handler = Handler(0, true, 1);
    TNUXMessageWindow* global = GlobalMessageWindow();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(GetWindowClassName(global->Handle()), u"TNUXMessageWindow");
    handler.Message = global->RegisterMessage(u"Test.Notify");
    global->HandlerAdd(handler.Event());
    std::thread worker([&] { global->PostMessage(handler.Message, 7, 0); });
    // Once the worker has ended, the message is surely in the queue. The loop below does not wait,
    // so it would otherwise run the risk of finding nothing.
    worker.join();
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // Posting only queues the message. The handler runs inside this call, on the thread that
        // pumps the queue.
        DispatchMessage(&msg);
        handledOn = GetCurrentThreadId();
    }
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_EQ(handledOn, MainThreadID());
    // The global window does not belong to this test, so the handler has to be taken off
    // explicitly.
    global->HandlerRemove(handler.Event());
}

} // namespace
