/*
 * Implements events and the waits on them with one process-wide table, one lock and an eventfd per
 * waiting thread. The signalled state is tested and changed under the lock, while sleeping happens
 * outside it in poll. A wait first drains the feeds of its objects, tries to take them, registers
 * its thread's signal and sleeps; SetEvent marks the object and wakes the registered threads. A
 * wake carries no result, it only makes the wait try again.
 */
#include "platform/os/Sync.h"
#include "platform/os/SyncFeeds.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {
using Clock = std::chrono::steady_clock;

// Owned jointly by the table and by the waits in progress, so closing a handle doesn't free an
// object under a sleeping thread. Signalled and Waiters need the kernel lock; Feed is set at
// creation and read without it.
struct TKernelObject {
    bool ManualReset;
    bool Signalled;
    std::vector<TThreadSignal*> Waiters; // registered while they sleep
    std::shared_ptr<IKernelFeed> Feed;   // what sets it besides SetEvent
};

struct TKernel {
    std::mutex Lock;
    std::unordered_map<HANDLE, std::shared_ptr<TKernelObject>> Objects;
};

// Never destroyed: detached pool threads may still wait while the process exits.
TKernel& Kernel()
{
    static TKernel* kernel = new TKernel;
    return *kernel;
}

// Kernel lock held.
TKernelObject* Find(HANDLE handle)
{
    auto& objects = Kernel().Objects;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second.get();
}

// Kernel lock held. Takes what the wait may take: one signalled object, or all
// of them at once; auto-reset objects are reset by the taking.
DWORD TryAcquire(const std::shared_ptr<TKernelObject>* objects, DWORD count, bool waitAll)
{
    if (waitAll) {
        // The empty case is excluded because all_of is true for no objects. A wait without objects
        // can then end only through its extras or its timeout.
        if (count == 0 || !std::all_of(objects, objects + count, [](auto& o) { return o->Signalled; }))
            return WAIT_TIMEOUT;
        // Nothing is reset until all the objects are known to be signalled, so a wait for all
        // never holds some of them while it waits for the rest.
        for (DWORD i = 0; i < count; ++i)
            if (!objects[i]->ManualReset)
                objects[i]->Signalled = false;
        return WAIT_OBJECT_0;
    }
    // The lowest index wins when several objects are signalled, and the others keep their state
    // for a later wait.
    for (DWORD i = 0; i < count; ++i)
        if (objects[i]->Signalled) {
            if (!objects[i]->ManualReset)
                objects[i]->Signalled = false;
            return WAIT_OBJECT_0 + i;
        }
    return WAIT_TIMEOUT;
}

// Returns the FALSE of a BOOL function so that callers can set errno and return in one expression.
BOOL Fail(int error)
{
    errno = error;
    return 0;
}
} // namespace

UInt64 NewHandleValue()
{
    // Above the small special values (HWND_BROADCAST is 0xFFFF).
    static std::atomic<UInt64> last{0xFFFF};
    // The increment is atomic, so threads get distinct values without a lock. The first one is
    // 0x10000.
    return ++last;
}

HANDLE CreateFedEvent(bool manualReset, bool initialState, std::shared_ptr<IKernelFeed> feed);

HANDLE CreateEvent(bool manualReset, bool initialState)
{
    return CreateFedEvent(manualReset, initialState, nullptr);
}

// An event with a feed is manual-reset and starts unsignalled: one wait that succeeds doesn't use
// up the state for the others.
HANDLE CreateFedEvent(std::shared_ptr<IKernelFeed> feed) { return CreateFedEvent(true, false, std::move(feed)); }

HANDLE CreateFedEvent(bool manualReset, bool initialState, std::shared_ptr<IKernelFeed> feed)
{
    auto object = std::make_shared<TKernelObject>(TKernelObject{manualReset, initialState, {}, std::move(feed)});
    HANDLE handle = NewHandleValue();
    std::lock_guard guard(Kernel().Lock);
    Kernel().Objects.emplace(handle, std::move(object));
    return handle;
}

BOOL SetEvent(HANDLE event)
{
    std::lock_guard guard(Kernel().Lock);
    TKernelObject* object = Find(event);
    if (!object)
        return Fail(EBADF);
    object->Signalled = true;
    // Every waiter re-checks under the lock; for an auto-reset event the first
    // one to get there takes it and the others sleep on.
    for (TThreadSignal* waiter : object->Waiters)
        waiter->Wake();
    return 1;
}

BOOL ResetEvent(HANDLE event)
{
    std::lock_guard guard(Kernel().Lock);
    TKernelObject* object = Find(event);
    if (!object)
        return Fail(EBADF);
    object->Signalled = false;
    return 1;
}

// Removes the handle only. Waits that already hold the object go on and are not woken by this.
BOOL CloseHandle(HANDLE handle)
{
    std::lock_guard guard(Kernel().Lock);
    return Kernel().Objects.erase(handle) ? 1 : Fail(EBADF);
}

TThreadSignal::TThreadSignal() : FFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FFd < 0)
        RaiseLastOSError(errno, u"Creating a thread signal");
}

TThreadSignal::~TThreadSignal() { close(FFd); }

void TThreadSignal::Wake()
{
    // Skips the system call when the thread isn't in a wait. The eventfd adds up the writes, so
    // several wakes before the thread runs cost it one read.
    if (FArmed.load()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(FFd, &one, sizeof one);
    }
}

// One signal per thread, made on first use. Handing out the shared pointer lets another thread
// keep the signal beyond the end of its owner.
const std::shared_ptr<TThreadSignal>& CurrentThreadSignal()
{
    thread_local const std::shared_ptr<TThreadSignal> signal = std::make_shared<TThreadSignal>();
    return signal;
}

// With n objects, results 0 to n - 1 above WAIT_OBJECT_0 name an object, n means that Ready
// answered true and n + 1 that the extra descriptor has an event. For 2 handles these are 2 and 3.
DWORD WaitForObjectsEx(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, const TWaitExtras* extras)
{
    if (count > MAXIMUM_WAIT_OBJECTS || (count == 0 && !extras)) {
        errno = EINVAL;
        return WAIT_FAILED;
    }
    TKernel& kernel = Kernel();
    // The handles are resolved once, and the shared pointers keep the objects alive for the whole
    // wait even if a handle is closed meanwhile.
    std::shared_ptr<TKernelObject> objects[MAXIMUM_WAIT_OBJECTS];
    {
        std::lock_guard guard(kernel.Lock);
        for (DWORD i = 0; i < count; ++i) {
            auto it = kernel.Objects.find(handles[i]);
            if (it == kernel.Objects.end()) {
                errno = EBADF;
                return WAIT_FAILED;
            }
            objects[i] = it->second;
        }
    }

    // The distinct feeds of the objects: their descriptors join the poll.
    std::vector<IKernelFeed*> feeds;
    // Objects may share a feed, which is then drained and polled once.
    for (DWORD i = 0; i < count; ++i)
        if (IKernelFeed* feed = objects[i]->Feed.get(); feed && std::find(feeds.begin(), feeds.end(), feed) == feeds.end())
            feeds.push_back(feed);
    // Input that came before the wait counts, also for a wait that does not sleep.
    for (IKernelFeed* feed : feeds)
        feed->Drain();

    TThreadSignal& signal = *CurrentThreadSignal();
    const bool infinite = milliseconds == INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    const bool watchFd = extras && extras->Fd >= 0;
    bool registered = false;
    DWORD result;
    for (;;) {
        {
            std::lock_guard guard(kernel.Lock);
            result = TryAcquire(objects, count, waitAll);
            // Registration happens under the same lock as the failed attempt, so no SetEvent can
            // fall between the two unnoticed. It is done once and lasts through all rounds of the
            // loop.
            if (result == WAIT_TIMEOUT && !registered) {
                for (DWORD i = 0; i < count; ++i)
                    objects[i]->Waiters.push_back(&signal);
                registered = true;
            }
            // Armed under the lock, so a SetEvent after it always wakes us; a
            // message posted after the Ready check below does too.
            signal.FArmed.store(true);
        }
        if (result != WAIT_TIMEOUT)
            break;
        if (extras && extras->Ready && extras->Ready()) {
            result = WAIT_OBJECT_0 + count;
            break;
        }
        int timeout = -1;
        if (!infinite) {
            auto left = deadline - Clock::now();
            // The time is checked only after an attempt to take the objects, so a timeout of 0
            // still tests them once. The result is WAIT_TIMEOUT at this point.
            if (left <= Clock::duration::zero())
                break;
            // Rounds up, since 0.4 ms cut to 0 would make poll return at once and the loop spin
            // until the deadline.
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        // poll ignores a negative descriptor, so slot 1 can stay reserved without an extra one and
        // the feeds start at index 2 either way.
        pollfd fds[2 + MAXIMUM_WAIT_OBJECTS] = {{signal.FFd, POLLIN, 0}, {watchFd ? extras->Fd : -1, POLLIN, 0}};
        for (size_t i = 0; i < feeds.size(); ++i)
            fds[2 + i] = {feeds[i]->Fd(), POLLIN, 0};
        int ready = poll(fds, nfds_t(2 + feeds.size()), timeout);
        if (ready < 0 && errno != EINTR) {
            result = WAIT_FAILED;
            break;
        }
        std::uint64_t wakes;
        // Resets the counter before the next attempt; otherwise poll would keep returning at once.
        // The descriptor doesn't block, so reading without a wake is harmless.
        [[maybe_unused]] ssize_t n = read(signal.FFd, &wakes, sizeof wakes);
        if (ready > 0 && watchFd && fds[1].revents) {
            result = WAIT_OBJECT_0 + count + 1;
            break;
        }
        // Outside the kernel lock: a feed sets its objects through SetEvent.
        for (size_t i = 0; ready > 0 && i < feeds.size(); ++i)
            if (fds[2 + i].revents)
                feeds[i]->Drain();
    }
    signal.FArmed.store(false);
    if (registered) {
        std::lock_guard guard(kernel.Lock);
        for (DWORD i = 0; i < count; ++i) {
            auto& waiters = objects[i]->Waiters;
            // Removes one entry per index, matching the one that was added, so a handle passed
            // twice is balanced too. Without this, SetEvent would later use a pointer to a signal
            // that may be gone.
            waiters.erase(std::find(waiters.begin(), waiters.end(), &signal));
        }
    }
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForObjectsEx(1, &handle, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    // WaitForObjectsEx accepts no handles when it has extras; here there are none, so such a wait
    // could never be satisfied.
    if (count == 0) {
        errno = EINVAL;
        return WAIT_FAILED;
    }
    return WaitForObjectsEx(count, handles, waitAll != 0, milliseconds, nullptr);
}

// Zero gives up the rest of the time slice instead of sleeping.
void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        sched_yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Returns the old value in both cases: on a mismatch the exchange loads it into previous, on a
// match it equals comparand. With 5 stored, comparand 5 and exchange 9 store 9 and return 5; with
// 7 stored, nothing changes and 7 is returned.
Byte InterlockedCompareExchange8(volatile Byte* target, Byte exchange, Byte comparand)
{
    Byte previous = comparand;
    std::atomic_ref<Byte>(*const_cast<Byte*>(target)).compare_exchange_strong(previous, exchange);
    return previous;
}
