#pragma once
// ORVO3SE's concurrency base: the re-entrant spin lock, the event, the wait
// that keeps the main thread serving calls into it, the thread base class,
// the hidden message window that timers and main-thread calls go through,
// and the calls into the main thread.
#include <atomic>
#include <functional>
#include <thread>

#include "Common/Common.MessageHandlers.h"
#include "platform/classes/Object.h"
#include "platform/classes/Threads.h"
#include "platform/classes/Units.h"
#include "platform/os/Sync.h"
#include "platform/rtl/WinTypes.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

// Creates the message window; started on the main thread. Its shutdown frees
// the synchronizer, then the window.
extern const TUnit NUXThreadingUnit;

// Re-entrant for its owner; Leave from another thread is ignored.
class TNUXCriticalSection : public TObject {
    DECLARE_CLASS(TNUXCriticalSection, TObject)
public:
    void Enter();
    void Leave();
    // For std::lock_guard.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::atomic<Byte> FLock{0};
    std::atomic<std::thread::id> FOwner{};
    Cardinal FRecursion = 0;
};

// True when AHandle was signalled within ATimeout milliseconds (INFINITE: no
// limit). On the main thread, calls that other threads make into it and wait
// for are served meanwhile, so a task reporting to the main thread cannot
// dead-lock against it.
bool WaitForHandle(HANDLE AHandle, DWORD ATimeout);

class TNUXEvent : public TObject {
    DECLARE_CLASS(TNUXEvent, TObject)
public:
    TNUXEvent(bool AManualReset, bool AInitialState);
    ~TNUXEvent() override;

    // WaitForHandle.
    bool WaitFor(DWORD ATimeout);
    void SetEvent();
    void ResetEvent();
    HANDLE Handle() const { return FHandle; }

private:
    HANDLE FHandle;
};

// Answers interface queries without counting: its owner frees it. Freeing it
// terminates it and starts it first when it was created suspended, so that
// the wait for its end returns.
class TNUXThread : public TThread, public virtual IUnknown {
    DECLARE_CLASS(TNUXThread, TThread)
    NUX3_NONCOUNTED_UNKNOWN
public:
    using TThread::TThread;
};

using TNUXMessageHandler = TMessageWindowHandler;

// The hidden window of the library. Handlers run on the main thread, under
// the window's lock, from the most recently added to the first, until one
// sets its handled flag; what none handles goes to the default procedure.
class TNUXMessageWindow : public TObject {
    DECLARE_CLASS(TNUXMessageWindow, TObject)
public:
    // On the main thread only, else EInvalidOperation.
    TNUXMessageWindow();
    ~TNUXMessageWindow() override;

    HWND Handle() const { return FHandle; }
    // From any thread.
    void HandlerAdd(const TNUXMessageHandler& AHandler);
    void HandlerRemove(const TNUXMessageHandler& AHandler);
    BOOL PostMessage(UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    LRESULT SendMessage(UINT AMsg, WPARAM AWParam, LPARAM ALParam);
    // 1025 for the first name, one more for each new one; a known name
    // (ignoring case) keeps its number.
    UINT RegisterMessage(const UnicodeString& AName);

private:
    void WndProc(TMessage& AMessage);

    HWND FHandle = 0;
    TMessageHandlerChain FHandlers; // guarded by FLock
    TNUXCriticalSection FLock;
};

// The global window; nil before the unit's start-up and after its shutdown.
TNUXMessageWindow* MessageWindow();

using TNUXThreadMethod = std::function<void()>;

// Runs AMethod on the main thread: AWait waits for it to end, otherwise it
// is queued (on the main thread itself both run it at once). Nothing for an
// empty method.
void RunInMainThread(const TNUXThreadMethod& AMethod, bool AWait);

// Main-thread calls through a private message of the message window: the
// path of a library that has no message loop of its own to serve the
// platform's thread queue.
class TNUXSynchronizer : public TObject {
    DECLARE_CLASS(TNUXSynchronizer, TObject)
public:
    TNUXSynchronizer();
    ~TNUXSynchronizer() override;

    // Sent (AWait) or posted to the message window; the call runs in its
    // handler. A call that the window no longer takes is dropped.
    void Run(bool AWait, const TNUXThreadMethod& AMethod);
    UINT Message() const { return FMessage; }

private:
    void HandleMessage(TMessage& AMessage, bool& AHandled);

    UINT FMessage;
};

// Made on first use (the message window must exist), freed at shutdown.
TNUXSynchronizer* Synchronizer();

} // namespace v3
