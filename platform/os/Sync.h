#pragma once
// Kernel objects and waits: events, waitable handles, waits for one or many
// objects, and the per-thread signal on which every wait of a thread sleeps.
//
// A thread sleeps in one poll() on its own eventfd (TThreadSignal). Setting an
// event wakes the threads registered as its waiters; the message core wakes a
// thread the same way for posted and sent messages, and adds the display's
// descriptor, so one poll() serves kernel objects, messages and input alike.
// Failures return 0/FALSE or WAIT_FAILED with errno set.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80; // no object kind here is abandoned; kept for callers' results
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// A handle value of any kind (kernel object or window): values only count up,
// so a closed handle never comes to name another object.
UInt64 NewHandleValue();

// Events: a manual-reset event stays signalled until reset and releases every
// waiter; an auto-reset event releases exactly one waiter and resets itself.
HANDLE CreateEvent(bool manualReset, bool initialState);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Closes a kernel-object handle; waits already running on it are unaffected.
BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 + index of the signalled object (for waitAll: WAIT_OBJECT_0
// once all are signalled together), WAIT_TIMEOUT, or WAIT_FAILED for an unknown
// handle or a count of 0 or above MAXIMUM_WAIT_OBJECTS. Plain waits serve
// nothing while they wait.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Sleep(0) yields the processor.
void Sleep(DWORD milliseconds);

// Atomic one-byte compare-exchange: stores `exchange` when *target equals
// `comparand`; returns the previous byte.
Byte InterlockedCompareExchange8(volatile Byte* target, Byte exchange, Byte comparand);

// What a thread's message queue offers the waits of its thread (set by the
// message core when it creates the queue).
class IThreadInbox {
public:
    virtual bool HasSentMessages() = 0;
    virtual void ServeSentMessages() = 0;

protected:
    ~IThreadInbox() = default;
};

struct TWaitExtras;

// One per thread: the eventfd that all waits of the thread sleep on.
class TThreadSignal {
public:
    TThreadSignal();
    ~TThreadSignal();
    TThreadSignal(const TThreadSignal&) = delete;
    TThreadSignal& operator=(const TThreadSignal&) = delete;

    // Wakes the owning thread when it is in a wait (from any thread); cheap
    // when it is not.
    void Wake();

    // The owning thread's message queue; touched only by that thread.
    IThreadInbox* Inbox = nullptr;

private:
    friend DWORD WaitForObjectsEx(DWORD, const HANDLE*, bool, DWORD, const TWaitExtras*);
    std::atomic<bool> FArmed{false};
    int FFd;
};

// The calling thread's signal (made on first use).
const std::shared_ptr<TThreadSignal>& CurrentThreadSignal();

// What a wait adds to its objects: a descriptor whose readiness ends it (the
// display), and a condition checked after every wake-up (new messages).
// Whoever changes what Ready reads must Wake the waiting thread afterwards.
struct TWaitExtras {
    int Fd = -1;
    std::function<bool()> Ready;
};

// The wait beneath all others: as WaitForMultipleObjects (count may be 0), but
// answers WAIT_OBJECT_0 + count when Ready ends it and WAIT_OBJECT_0 + count + 1
// when the descriptor became readable.
DWORD WaitForObjectsEx(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const TWaitExtras* extras);
