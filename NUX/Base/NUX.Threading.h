#pragma once
// Threading of the base library: the re-entrant spin lock that guards shared
// data everywhere, the main-thread tests, events, threads, waits that keep
// the main thread responsive, thread-pool work items, and the calls through
// which other threads hand work to the main thread, which owns every window.
#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/classes/Object.h"
#include "platform/classes/Threads.h" // GetCurrentThreadId, MainThreadID, TThread
#include "platform/classes/Units.h"
#include "platform/os/Sync.h"       // InterlockedCompareExchange8, Sleep
#include "platform/os/ThreadPool.h"
#include "platform/rtl/Event.h"

inline constexpr const char16_t* SSectionNotOwned = u"Section is not owned";
inline constexpr const char16_t* SRecursionCountBelowZero = u"RecursionCount < 0";
inline constexpr const char16_t* SMustBeCalledFromMainThread = u"Must be called from main thread only";

// True on the process's first thread, which owns every window.
inline bool IsMainThread() { return GetCurrentThreadId() == MainThreadID(); }
// Raises Exception "Must be called from main thread only" on any other thread.
void CheckIsMainThread();

// A re-entrant spin lock without a kernel object, for short sections. The
// owner may enter again and must leave as often; waiters yield, then sleep
// 1 ms per failed round. Not fair.
class TNUXCriticalSection : public TObject {
    DECLARE_CLASS(TNUXCriticalSection, TObject)
public:
    // Owner and name only label the lock for its creator; neither is kept.
    explicit TNUXCriticalSection(TObject* /*owner*/ = nullptr, std::u16string_view /*name*/ = {}) {}

    void Enter()
    {
        DWORD id = GetCurrentThreadId();
        if (id != FOwningThreadID.load(std::memory_order_relaxed)) {
            while (!TryLock()) {
                Sleep(0);
                if (TryLock())
                    break;
                Sleep(1);
            }
            FOwningThreadID.store(id, std::memory_order_relaxed);
        }
        ++FRecursionCount;
    }

    // As Enter, but gives up after `maxTryCount` further tries, 1 ms apart;
    // 0 tries once and never sleeps.
    bool TryEnter(Integer maxTryCount)
    {
        DWORD id = GetCurrentThreadId();
        if (id != FOwningThreadID.load(std::memory_order_relaxed)) {
            while (!TryLock()) {
                if (maxTryCount <= 0)
                    return false;
                --maxTryCount;
                Sleep(1);
            }
            FOwningThreadID.store(id, std::memory_order_relaxed);
        }
        ++FRecursionCount;
        return true;
    }

    // Raises EInvalidOperation "Section is not owned" on a thread that does not
    // hold the lock.
    // Standard lockable names, for std::lock_guard and std::unique_lock.
    void lock() { Enter(); }
    void unlock() { Leave(); }

    void Leave()
    {
        if (GetCurrentThreadId() != FOwningThreadID.load(std::memory_order_relaxed))
            RaiseNotOwned();
        if (--FRecursionCount < 0)
            RaiseRecursionCount();
        if (FRecursionCount == 0) {
            // The id is cleared before the flag frees the lock for the next owner.
            FOwningThreadID.store(0, std::memory_order_relaxed);
            FLocked.store(0, std::memory_order_release);
        }
    }

private:
    // The one-byte compare-exchange of InterlockedCompareExchange8, inlined.
    bool TryLock()
    {
        Byte expected = 0;
        return FLocked.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    [[noreturn]] static void RaiseNotOwned();
    [[noreturn]] static void RaiseRecursionCount();

    std::atomic<Byte> FLocked{0}; // 1 while taken
    // Read by every thread that enters, written by the owner only.
    std::atomic<DWORD> FOwningThreadID{0};
    Integer FRecursionCount = 0;
};

// --- Waits, events and threads -------------------------------------------------

// Starts the main-thread call service and names the main thread "Main".
extern const TUnit NUXThreadingUnit;

// In the class library's order.
enum TWaitResult : Byte { wrSignaled, wrTimeout, wrAbandoned, wrError };

// Waits for `handle` at most `timeout` ms (INFINITE: no limit). Off the main
// thread a plain wait. On the main thread it serves, while it waits, the calls
// that other threads make into it and wait for (messages sent to its windows,
// TThread::Synchronize), so a worker that does so cannot dead-lock against a
// main thread waiting for it; queued calls are left to the message loop. It
// never sleeps more than 100 ms at a time, and looks at the handle at least
// once, also for a time-out of 0.
TWaitResult WaitForSyncObject(HANDLE handle, DWORD timeout);

// A method to call in another thread (compared by object and code), and a
// closure.
using TNUXThreadMethod = TEvent<void()>;
using TNUXThreadProc = std::function<void()>;

enum TNUXThreadMethodCallMode : Byte {
    tmcmAsync,        // run in the calling thread
    tmcmSync,         // run in the main thread and wait
    tmcmSyncPostponed // queue for the main thread's message loop
};

// Nothing for an unassigned method.
void RunInMainThread(const TNUXThreadMethod& method, TNUXThreadMethodCallMode mode);
// True waits for the main thread (tmcmSync); False calls directly (tmcmAsync).
void RunInMainThread(const TNUXThreadMethod& method, bool waitFor);
// Starts `routine(context)` as a long-running work item of the thread pool;
// raises EOSError when the pool refuses it.
void RunInThread(LPTHREAD_START_ROUTINE routine, void* context);

// A system event, closed with the object.
class TNUXEvent : public TObject {
    DECLARE_CLASS(TNUXEvent, TObject)
public:
    // Manual-reset, not signalled.
    TNUXEvent() : TNUXEvent(true, false) {}
    TNUXEvent(bool manualReset, bool initialState);
    ~TNUXEvent() override;

    HANDLE Handle() const { return FHandle; }
    // WaitForSyncObject: on the main thread, calls from other threads are served.
    bool WaitFor(DWORD timeout);
    // A plain wait that serves nothing.
    bool WaitForNoSynchronize(DWORD timeout);
    void Signal();
    void Reset();

private:
    HANDLE FHandle;
};

// The base of the program's threads. It answers interface queries without
// counting: its lifetime is its owner's business.
class TNUXThread : public TThread, public virtual IUnknown {
    DECLARE_CLASS(TNUXThread, TThread)
public:
    using TThread::TThread;

    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // A suspended thread is started first, so that freeing it (which
    // terminates and then waits) never waits for a thread that cannot end.
    void Terminate() override;
    using TThread::WaitFor;
    // True when the thread ended within `timeout` ms (WaitForSyncObject).
    bool WaitFor(DWORD timeout);
};

// A thread whose loop stops at a gate while paused. Freeing it opens the gate,
// so that a paused loop can see Terminated and end.
class TNUXPauseableThread : public TNUXThread {
    DECLARE_CLASS(TNUXPauseableThread, TNUXThread)
public:
    explicit TNUXPauseableThread(bool createSuspended = false) : TNUXThread(createSuspended) {}
    void BeforeDestruction() override;

    virtual void SetPaused(bool value);

protected:
    // For the thread's own loop: false at once when terminated, else whether
    // the gate opened within `timeout` ms.
    bool WaitForUnpause(DWORD timeout);

private:
    TNUXEvent FPauseEvent{true, true}; // signalled: running
};

// --- Calls into the main thread ------------------------------------------------

// Other threads hand work to the main thread through one hidden window.
// Calls that wait are sent to it and served in every message pump and in
// WaitForSyncObject; queued calls run in order from the message loop. An
// object on whose behalf calls are queued removes them with Unsubscribe
// before it is freed. While the service is not running (before the unit's
// start-up, after its shutdown) calls from other threads are dropped with a
// diagnostic line.
class TNUXMainThread {
public:
    TNUXMainThread() = delete;

    // One call; the receiver is only compared, never used.
    struct TSynchronizeRecord {
        TNUXThreadMethod Method;
        TNUXThreadProc Proc;
        const void* Receiver = nullptr;
    };

    // With waitFor the call runs on the main thread before Run returns (at
    // once on the main thread itself); without, it is queued, also from the
    // main thread. What a call raises propagates on the main thread, from the
    // pump that ran it.
    static void Run(const TNUXThreadProc& proc, bool waitFor, const void* receiver);
    static void Run(const TNUXThreadMethod& method, bool waitFor, const void* receiver);
    static void RunImmediately(const TNUXThreadProc& proc) { Run(proc, true, nullptr); }
    static void RunImmediately(const TNUXThreadMethod& method) { Run(method, true, nullptr); }
    static void RunPostponed(const TNUXThreadProc& proc, const void* receiver = nullptr) { Run(proc, false, receiver); }
    static void RunPostponed(const TNUXThreadMethod& method, const void* receiver = nullptr)
    {
        Run(method, false, receiver);
    }

    // Drops the queued calls of this method of this object.
    static void Unsubscribe(const TNUXThreadMethod& method);
    // Drops the queued calls made on behalf of `receiver`.
    static void Unsubscribe(const void* receiver);

    // Main thread only (else EArgumentException "TNUXMainThread"): runs the
    // class library's pending Synchronize/Queue calls, then the queued calls.
    static void CheckSynchronize();
};
