/*
 * Gives each thread that needs one a message queue and builds posting, sending, waiting and
 * dispatching on it. A posted message is stored in the queue of the window's thread and taken
 * there by PeekMessage; a message sent to another thread is queued apart, and the sender sleeps
 * until the owner has run the window procedure. The queue's lists are guarded by FLock, and a push
 * wakes the owner through its Signal. Queues are found by thread id in a registry and leave it
 * when their thread ends, which also releases senders still waiting.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unordered_map>

#include "platform/os/Clock.h"
#include "platform/classes/Threads.h"
#include "platform/win/Input.h"
#include "platform/win/ThreadQueue.h"

namespace {
constexpr UInt64 HungAfterMs = 5000;

// Lock guards the map only, not the queues. The shared pointers let another thread go on using a
// queue that has just been removed.
struct TQueueRegistry {
    std::mutex Lock;
    std::unordered_map<DWORD, std::shared_ptr<TThreadQueue>> Queues;
};

// Never destroyed: other threads may post while the process exits.
TQueueRegistry& Registry()
{
    static TQueueRegistry* registry = new TQueueRegistry;
    return *registry;
}

// Ends the queue with its thread.
struct TQueueHolder {
    std::shared_ptr<TThreadQueue> Queue;
    ~TQueueHolder()
    {
        if (Queue)
            Queue->Shutdown();
    }
};
thread_local TQueueHolder tQueue;
// Set by PeekMessage only when it removes a message, so a mere look does not change it; all zero
// before the first one.
thread_local MSG tLastTaken{}; // GetMessagePos, GetMessageTime

BOOL Fail(int error)
{
    errno = error;
    return 0;
}

// Milliseconds left of a time-out that started at `start`.
DWORD Remaining(DWORD timeout, std::chrono::steady_clock::time_point start)
{
    if (timeout == INFINITE)
        return INFINITE;
    // With timeout 200, 150 ms after start leave 50, and 250 ms leave 0 rather than a wrapped
    // negative number.
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return elapsed.count() >= timeout ? 0 : DWORD(timeout - elapsed.count());
}

// Sleeps until a pump with this filter can take something. On the main thread
// it also serves the calls of other threads (TThread::Synchronize/Queue).
void WaitForInput(TThreadQueue& queue, const TMessageFilter& filter)
{
    const bool mainThread = queue.ThreadId == MainThreadID();
    const HANDLE sync = mainThread ? SyncEvent() : 0;
    const DWORD objects = mainThread ? 1 : 0;
    IMessageSource* source = queue.Source;
    TWaitExtras extras;
    extras.Fd = source ? source->PollFd() : -1;
    // Read before the time to the next timer is worked out. A timer set or killed after this point
    // makes Ready true, so the wait cannot go on with an outdated deadline.
    const UInt64 timerChanges = queue.TimerChanges.load();
    extras.Ready = [&] { return queue.HasMessages(filter) || queue.TimerChanges.load() != timerChanges; };
    // Keeps IsHung from reporting a thread that is merely idle here.
    queue.WaitingForMessages.store(true);
    DWORD result = WaitForObjectsEx(objects, &sync, false, queue.TimeToNextTimer(filter), &extras);
    queue.WaitingForMessages.store(false);
    // The results count on from the handles: WAIT_OBJECT_0 + objects means Ready, the one after it
    // that the source's descriptor has data. With the sync event as the only handle these are 1
    // and 2.
    if (mainThread && result == WAIT_OBJECT_0)
        CheckSynchronize();
    else if (result == WAIT_OBJECT_0 + objects + 1)
        source->Read();
}

bool Send(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout, LRESULT& result)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail(EINVAL);
    // Within one thread the procedure is called directly, ahead of whatever is queued; flags and
    // timeout play no part.
    if (wnd->ThreadId == GetCurrentThreadId()) {
        RunCallWndProcHooks(handle, msg, wParam, lParam, true);
        result = CallWnd(*wnd, msg, wParam, lParam);
        return true;
    }
    TThreadQueue& target = *wnd->Queue;
    if ((flags & SMTO_ABORTIFHUNG) && target.IsHung())
        return Fail(ETIMEDOUT);
    // Shared by both threads: a sender that times out may return while the owner is still working
    // on the message.
    auto sent = std::make_shared<TSentMessage>();
    sent->Wnd = handle;
    sent->Msg = msg;
    sent->WParam = wParam;
    sent->LParam = lParam;
    sent->Sender = CurrentThreadSignal();
    if (!target.PushSent(sent))
        return Fail(EINVAL);
    // Serving what is sent to us meanwhile keeps two threads that send to
    // each other from dead-locking.
    TThreadQueue* own = (flags & SMTO_BLOCK) ? nullptr : CurrentQueueIfAny();
    TWaitExtras extras;
    extras.Ready = [&] { return sent->Done.load() || (own && own->HasSentMessages()); };
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        DWORD wait = WaitForObjectsEx(0, nullptr, false, Remaining(timeout, start), &extras);
        // Tested before the wait result, so an answer that arrives just as the time runs out still
        // counts. Delivered and Result are written before Done and may be read once it is set.
        if (sent->Done.load()) {
            if (!sent->Delivered)
                return Fail(EINVAL); // the window or its thread went away
            result = sent->Result;
            return true;
        }
        // Not done but ready means that own has messages to serve. The time spent on them counts
        // against timeout, as Remaining measures from start.
        if (wait == WAIT_OBJECT_0) {
            own->ServeSentMessages();
            continue;
        }
        // Timed out: withdrawn if the owner has not taken it yet; if it has,
        // its result is simply not waited for.
        target.WithdrawSent(sent);
        return Fail(ETIMEDOUT);
    }
}
} // namespace

// Must run on the thread that will own the queue, because it takes that thread's signal. LastPump
// starts at now so that a new thread does not count as hung.
TThreadQueue::TThreadQueue(DWORD threadId)
    : ThreadId(threadId), Signal(CurrentThreadSignal()), LastPump(GetTickCount64())
{
}

// Creates the queue on first use. Until then QueueOfThread does not find the thread, and
// PostThreadMessage to it fails with EINVAL.
const std::shared_ptr<TThreadQueue>& CurrentQueue()
{
    if (!tQueue.Queue) {
        auto queue = std::make_shared<TThreadQueue>(GetCurrentThreadId());
        queue->Signal->Inbox = queue.get();
        {
            std::lock_guard guard(Registry().Lock);
            Registry().Queues[queue->ThreadId] = queue;
        }
        tQueue.Queue = std::move(queue);
    }
    return tQueue.Queue;
}

// Creates nothing, so sending from a thread without a queue does not give it one.
TThreadQueue* CurrentQueueIfAny() { return tQueue.Queue.get(); }

std::shared_ptr<TThreadQueue> QueueOfThread(DWORD threadId)
{
    std::lock_guard guard(Registry().Lock);
    auto it = Registry().Queues.find(threadId);
    return it == Registry().Queues.end() ? nullptr : it->second;
}

bool TThreadQueue::Post(const MSG& msg)
{
    {
        std::lock_guard guard(FLock);
        if (FDead)
            return false;
        // Done before the push: if a new window has the handle value of a dropped one, a later
        // purge would otherwise remove the new message along with the old ones.
        PurgeDroppedLocked();
        FPosted.push_back(msg);
    }
    // Woken after FLock is released, so the owner does not wake only to wait for the lock.
    Signal->Wake();
    return true;
}

// Kept as a flag, not as a queued message, so PeekMessage can hold WM_QUIT back until nothing else
// posted is left. A second call before it is taken replaces the exit code. No wake is needed,
// since PostQuitMessage calls it for the current thread.
void TThreadQueue::PostQuit(int exitCode)
{
    std::lock_guard guard(FLock);
    FQuitPosted = true;
    FExitCode = exitCode;
}

bool TThreadQueue::PushSent(const std::shared_ptr<TSentMessage>& sent)
{
    {
        std::lock_guard guard(FLock);
        // Checked under the lock that Shutdown holds while it sets FDead and empties FSent. A
        // message is therefore either refused here or completed there, and its sender is not left
        // waiting.
        if (FDead)
            return false;
        FSent.push_back(sent);
    }
    Signal->Wake();
    return true;
}

// False means that the owner has already taken the message and may be running it.
bool TThreadQueue::WithdrawSent(const std::shared_ptr<TSentMessage>& sent)
{
    std::lock_guard guard(FLock);
    auto it = std::find(FSent.begin(), FSent.end(), sent);
    if (it == FSent.end())
        return false;
    FSent.erase(it);
    return true;
}

bool TThreadQueue::HasSentMessages()
{
    std::lock_guard guard(FLock);
    return !FSent.empty();
}

void TThreadQueue::ServeSentMessages()
{
    LastPump.store(GetTickCount64());
    for (;;) {
        std::shared_ptr<TSentMessage> sent;
        {
            // Held only while one message is taken out. The procedure runs without it and may
            // itself send, post or serve further messages.
            std::lock_guard guard(FLock);
            if (FSent.empty())
                return;
            sent = std::move(FSent.front());
            FSent.pop_front();
        }
        // The sender is released whatever happens, also when the procedure
        // raises; the error goes on in this thread.
        struct TCompletion {
            TSentMessage& Sent;
            ~TCompletion()
            {
                Sent.Done.store(true);
                Sent.Sender->Wake();
            }
        } completion{*sent};
        // Looked up again because the window may have been destroyed since the send. Delivered
        // then stays false and the sender gets EINVAL instead of a result.
        std::shared_ptr<TWnd> wnd = FindWnd(sent->Wnd);
        if (wnd && wnd->ThreadId == ThreadId) {
            RunCallWndProcHooks(sent->Wnd, sent->Msg, sent->WParam, sent->LParam, false);
            sent->Result = CallWnd(*wnd, sent->Msg, sent->WParam, sent->LParam);
            sent->Delivered = true;
        }
    }
}

bool TThreadQueue::TakePosted(MSG& msg, const TMessageFilter& filter, bool remove)
{
    std::lock_guard guard(FLock);
    // Without this, messages for windows that are already destroyed could still be handed out.
    PurgeDroppedLocked();
    auto it = std::find_if(FPosted.begin(), FPosted.end(),
                           [&](const MSG& m) { return filter.Matches(m.hwnd, m.message); });
    if (it == FPosted.end())
        return false;
    msg = *it;
    if (remove)
        FPosted.erase(it);
    return true;
}

bool TThreadQueue::TakeQuit(MSG& msg, const TMessageFilter& filter, bool remove)
{
    std::lock_guard guard(FLock);
    // WM_QUIT belongs to no window: a filter for a particular window, or a range without WM_QUIT,
    // leaves it pending.
    if (!FQuitPosted || (filter.Wnd != 0 && filter.Wnd != HWND(-1)) || !filter.InRange(WM_QUIT))
        return false;
    msg = MSG{0, WM_QUIT, WPARAM(FExitCode), 0, GetTickCount(), {}};
    if (remove)
        FQuitPosted = false;
    return true;
}

// Looks at the same sources as PeekMessage without removing anything. Sent messages count whatever
// the filter says, because PeekMessage serves them regardless of it.
bool TThreadQueue::HasMessages(const TMessageFilter& filter)
{
    {
        std::lock_guard guard(FLock);
        PurgeDroppedLocked();
        if (!FSent.empty() ||
            std::any_of(FPosted.begin(), FPosted.end(),
                        [&](const MSG& m) { return filter.Matches(m.hwnd, m.message); }))
            return true;
    }
    MSG msg;
    return TakeQuit(msg, filter, false) || HasDueTimer(filter) ||
           (Source && Source->PeekInput(msg, filter.Wnd, filter.First, filter.Last, false)) ||
           HasWindowSystemMessages(*this, filter);
}

// Like HasMessages, but chosen by QS_* bits and without a window filter. A pending quit counts as
// a posted message.
bool TThreadQueue::HasWakeContents(DWORD mask)
{
    {
        std::lock_guard guard(FLock);
        PurgeDroppedLocked();
        if ((mask & QS_SENDMESSAGE) && !FSent.empty())
            return true;
        if ((mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!FPosted.empty() || FQuitPosted))
            return true;
    }
    MSG msg;
    return ((mask & QS_TIMER) && HasDueTimer(TMessageFilter{})) ||
           ((mask & QS_INPUT) && Source && Source->PeekInput(msg, 0, 0, 0, false)) ||
           HasWindowSystemContents(*this, mask);
}

bool TThreadQueue::IsHung() const
{
    // A thread that last pumped 6 seconds ago is hung if it is busy, but not if it is waiting for
    // messages, however long that lasts.
    return !WaitingForMessages.load() && GetTickCount64() - LastPump.load() > HungAfterMs;
}

void TThreadQueue::DropWindow(HWND wnd)
{
    std::lock_guard guard(FLock);
    // Posted messages are only marked here and removed in one pass by the next purge, so
    // destroying many windows does not scan the queue for each. With nothing posted there is
    // nothing to mark. Timers go at once.
    if (!FPosted.empty())
        FDropped.insert(wnd);
    std::erase_if(FTimers, [wnd](const TWindowTimer& t) { return t.Wnd == wnd; });
}

// The caller must hold FLock.
void TThreadQueue::PurgeDroppedLocked()
{
    if (FDropped.empty())
        return;
    std::erase_if(FPosted, [this](const MSG& m) { return FDropped.count(m.hwnd) > 0; });
    FDropped.clear();
}

void TThreadQueue::Shutdown()
{
    {
        // Leaves the registry first so that no new lookup finds the queue. Threads that already
        // hold a pointer to it are turned away by FDead.
        std::lock_guard guard(Registry().Lock);
        Registry().Queues.erase(ThreadId);
    }
    Signal->Inbox = nullptr;
    std::deque<std::shared_ptr<TSentMessage>> pending;
    {
        std::lock_guard guard(FLock);
        FDead = true;
        pending.swap(FSent);
        FPosted.clear();
        FDropped.clear();
        FTimers.clear();
    }
    // Delivered is still false, so these senders wake up and fail with EINVAL.
    for (auto& sent : pending) {
        sent->Done.store(true);
        sent->Sender->Wake();
    }
    DropThreadWindows(ThreadId);
}

BOOL PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Time and pointer position are those of posting, not of taking; GetMessageTime and
    // GetMessagePos later report them.
    const MSG posted{wnd, msg, wParam, lParam, GetTickCount(), LastPointerPos()};
    // Without a window the message goes to the calling thread's own queue, which is created if
    // need be.
    if (!wnd)
        return CurrentQueue()->Post(posted) ? 1 : Fail(EINVAL);
    std::shared_ptr<TWnd> target = FindWnd(wnd);
    return target && target->Queue->Post(posted) ? 1 : Fail(EINVAL);
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<TThreadQueue> queue = QueueOfThread(threadId);
    // No pointer position is recorded: after such a message is taken, GetMessagePos gives 0.
    return queue && queue->Post(MSG{0, msg, wParam, lParam, GetTickCount(), {}}) ? 1 : Fail(EINVAL);
}

void PostQuitMessage(int exitCode) { CurrentQueue()->PostQuit(exitCode); }

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // 0 may be the procedure's answer or a failure; only the failure sets errno here.
    return Send(wnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, result) ? result : 0;
}

LRESULT SendMessageTimeout(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           LRESULT* result)
{
    LRESULT value = 0;
    const bool ok = Send(wnd, msg, wParam, lParam, flags, timeout, value);
    // Written on failure as well, then as 0.
    if (result)
        *result = value;
    return ok ? 1 : 0;
}

BOOL PeekMessage(MSG* msg, HWND wnd, UINT first, UINT last, UINT removeFlags)
{
    TThreadQueue& queue = *CurrentQueue();
    queue.LastPump.store(GetTickCount64());
    // Sent messages are run here, before anything is picked, and even when the call then finds
    // nothing to return.
    queue.ServeSentMessages();
    const TMessageFilter filter{wnd, first, last};
    const bool remove = removeFlags & PM_REMOVE;
    bool taken, again;
    do {
        again = false;
        // The order is posted messages, then input, then what the window system makes; the first
        // match wins.
        taken = queue.TakePosted(*msg, filter, remove) ||
                (queue.Source && queue.Source->PeekInput(*msg, wnd, first, last, remove)) ||
                PeekWindowSystem(queue, *msg, filter, remove, again);
        // A dropped key or mouse message makes way for the next one.
        if (taken && RunInputHooks(*msg, remove)) {
            taken = false;
            again = true;
        }
    } while (!taken && again);
    // Quit and timers come last, only when the loop found nothing: with three messages posted
    // before PostQuitMessage, all three are taken before WM_QUIT.
    taken = taken || queue.TakeQuit(*msg, filter, remove) || queue.TakeTimer(*msg, filter, remove);
    if (taken && remove)
        tLastTaken = *msg;
    return taken;
}

// Each half is a signed 16-bit value: x = -5, y = 20 gives 0x0014FFFB, so a reader must
// sign-extend the low word to get -5 back.
DWORD GetMessagePos() { return DWORD(MAKELONG(WORD(tLastTaken.pt.x), WORD(tLastTaken.pt.y))); }

LONG GetMessageTime() { return LONG(tLastTaken.time); }

// Answers -1 for a window that does not exist, 0 for WM_QUIT and 1 otherwise, so a loop that tests
// only for non-zero also runs on after an error.
BOOL GetMessage(MSG* msg, HWND wnd, UINT first, UINT last)
{
    if (wnd && wnd != HWND(-1) && !IsWindow(wnd)) {
        errno = EINVAL;
        return -1;
    }
    TThreadQueue& queue = *CurrentQueue();
    const TMessageFilter filter{wnd, first, last};
    // A wake does not promise a message: a timer change or a served Synchronize call ends the wait
    // too, so it looks again each time.
    while (!PeekMessage(msg, wnd, first, last, PM_REMOVE))
        WaitForInput(queue, filter);
    return msg->message == WM_QUIT ? 0 : 1;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure that this thread really set for the timer is called.
        TIMERPROC proc = CurrentQueue()->TimerProc(msg->hwnd, msg->wParam);
        if (proc && reinterpret_cast<LPARAM>(proc) == msg->lParam)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    std::shared_ptr<TWnd> wnd = FindWnd(msg->hwnd);
    // Window procedures run only on the thread that owns the window; a message for another
    // thread's window is ignored.
    if (!wnd || wnd->ThreadId != GetCurrentThreadId())
        return 0;
    return CallWnd(*wnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage()
{
    TThreadQueue& queue = *CurrentQueue();
    const TMessageFilter all;
    // Waits once at most, so it can return with nothing to take, for instance after a timer
    // change.
    if (!queue.HasMessages(all))
        WaitForInput(queue, all);
    return 1;
}

// Answers the index of a signalled handle, or WAIT_OBJECT_0 + count when something in wakeMask has
// arrived. It takes no message; the caller must pump.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
    TThreadQueue& queue = *CurrentQueue();
    IMessageSource* source = (wakeMask & QS_INPUT) ? queue.Source : nullptr;
    TWaitExtras extras;
    extras.Fd = source ? source->PollFd() : -1;
    UInt64 timerChanges;
    // Holds timerChanges by reference, so in each round Ready compares with the value read at the
    // start of that round.
    extras.Ready = [&] {
        return queue.HasWakeContents(wakeMask) ||
               ((wakeMask & QS_TIMER) && queue.TimerChanges.load() != timerChanges);
    };
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        timerChanges = queue.TimerChanges.load();
        const DWORD left = Remaining(milliseconds, start);
        const DWORD timers = (wakeMask & QS_TIMER) ? queue.TimeToNextTimer(TMessageFilter{}) : INFINITE;
        // A thread that waits here for sent messages is responsive, not hung.
        queue.WaitingForMessages.store(wakeMask & QS_SENDMESSAGE);
        // With 1000 ms left and a timer due in 200, this sleeps 200 ms and times out. Some 800 ms
        // remain, so the loop goes round again and Ready finds the due timer.
        DWORD result = WaitForObjectsEx(count, handles, waitAll != 0, std::min(left, timers), &extras);
        queue.WaitingForMessages.store(false);
        if (result == WAIT_OBJECT_0 + count + 1) {
            source->Read();
            return WAIT_OBJECT_0 + count;
        }
        if (result == WAIT_OBJECT_0 + count && !queue.HasWakeContents(wakeMask))
            continue; // only the timers changed: wait again with the new deadline
        if (result != WAIT_TIMEOUT || Remaining(milliseconds, start) == 0)
            return result;
        // A timer fell due: the next round's Ready reports it.
    }
}

// On the main thread a plain wait could dead-lock: the awaited thread may itself be waiting for
// the main thread to run a Synchronize call or answer a sent message.
DWORD WaitForHandleServingCalls(HANDLE handle, DWORD timeout)
{
    if (GetCurrentThreadId() != MainThreadID())
        return WaitForSingleObject(handle, timeout);
    const HANDLE handles[2] = {handle, SyncEvent()};
    const UInt64 start = GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeout != INFINITE) {
            const UInt64 elapsed = GetTickCount64() - start;
            remaining = elapsed >= timeout ? 0 : DWORD(timeout - elapsed);
        }
        // Waits in slices of at most 100 ms. remaining is worked out before the wait, so a timeout
        // of 250 gives slices of about 100, 100 and 50, then one poll with 0 before WAIT_TIMEOUT;
        // a handle signalled at the last moment is still seen.
        switch (MsgWaitForMultipleObjects(2, handles, false, std::min<DWORD>(remaining, 100), QS_SENDMESSAGE)) {
        case WAIT_OBJECT_0: return WAIT_OBJECT_0;
        case WAIT_FAILED: return WAIT_FAILED;
        case WAIT_OBJECT_0 + 1: CheckSynchronize(); break;
        case WAIT_OBJECT_0 + 2: {
            // Serves the messages sent to the thread's windows; takes nothing posted.
            MSG msg;
            PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);
            break;
        }
        default: break;
        }
        if (remaining == 0)
            return WAIT_TIMEOUT;
    }
}

// Equal names, ignoring ASCII case, get the same number for as long as the process runs. 0 means
// failure: an empty or null name, or no numbers left.
UINT RegisterWindowMessage(const char16_t* name)
{
    struct TNames {
        std::mutex Lock;
        std::unordered_map<UnicodeString, UINT> Numbers;
        UINT Next = MinRegisteredMessage;
    };
    static TNames* names = new TNames;
    if (!name || !*name)
        return Fail(EINVAL);
    std::lock_guard guard(names->Lock);
    // emplace keeps an existing entry, so Next is used up only for a new name.
    auto [it, added] = names->Numbers.emplace(FoldAscii(name), names->Next);
    if (added) {
        if (names->Next > MaxRegisteredMessage) {
            // Taken out again, or the next call with this name would find the entry and return a
            // number outside the range.
            names->Numbers.erase(it);
            return Fail(ENOSPC);
        }
        ++names->Next;
    }
    return it->second;
}

// Sets the source for the calling thread's queue only. The queue keeps a plain pointer, so the
// source must outlive its use there or be replaced with null first.
void SetMessageSource(IMessageSource* source) { CurrentQueue()->Source = source; }
