/*
 * Wraps waits, events and pool work, and carries calls from any thread into the main thread. Such
 * a call becomes a record that Deliver passes on: with waiting it is sent straight to a
 * message-only window, without waiting it joins a locked queue and a posted message announces it.
 * The window procedure then runs the sent record or drains the queue. InitializeThreading has to
 * create the window first; before that, and after FinalizeThreading, calls from other threads are
 * reported and dropped.
 */
#include "NUX/Base/NUX.Threading.h"

#include <deque>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/os/DebugOutput.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TNUXCriticalSection)

void CheckIsMainThread()
{
    if (!IsMainThread())
        throw Exception(SMustBeCalledFromMainThread);
}

void TNUXCriticalSection::RaiseNotOwned() { throw EInvalidOperation(SSectionNotOwned); }

void TNUXCriticalSection::RaiseRecursionCount() { throw EInvalidOperation(SRecursionCountBelowZero); }

// --- Waits, events and threads -------------------------------------------------

IMPLEMENT_CLASS(TNUXEvent)
IMPLEMENT_CLASS(TNUXThread, [](TClassBuilder<TNUXThread>& c) { c.Implements<IUnknown>(); })
IMPLEMENT_CLASS(TNUXPauseableThread)

TWaitResult WaitForSyncObject(HANDLE handle, DWORD timeout)
{
    switch (WaitForHandleServingCalls(handle, timeout)) {
    case WAIT_OBJECT_0: return wrSignaled;
    case WAIT_ABANDONED: return wrAbandoned;
    case WAIT_TIMEOUT: return wrTimeout;
    default: return wrError;
    }
}

void RunInMainThread(const TNUXThreadMethod& method, TNUXThreadMethodCallMode mode)
{
    if (!method)
        return;
    switch (mode) {
    // Async means no switch of threads: the method runs at once in the calling thread. Only the
    // other two modes go through TNUXMainThread, and the postponed one queues even when called on
    // the main thread.
    case tmcmAsync: method(); break;
    case tmcmSync: TNUXMainThread::Run(method, true, nullptr); break;
    case tmcmSyncPostponed: TNUXMainThread::Run(method, false, nullptr); break;
    }
}

void RunInMainThread(const TNUXThreadMethod& method, bool waitFor)
{
    RunInMainThread(method, waitFor ? tmcmSync : tmcmAsync);
}

void RunInThread(LPTHREAD_START_ROUTINE routine, void* context)
{
    // The flag tells the pool that the routine may run long. A refusal raises here, and the caller
    // can then count on the routine not running.
    if (!QueueUserWorkItem(routine, context, WT_EXECUTELONGFUNCTION))
        RaiseLastOSError();
}

TNUXEvent::TNUXEvent(bool manualReset, bool initialState) : FHandle(CreateEvent(manualReset, initialState)) {}

TNUXEvent::~TNUXEvent() { CloseHandle(FHandle); }

bool TNUXEvent::WaitFor(DWORD timeout) { return WaitForSyncObject(FHandle, timeout) == wrSignaled; }

// Blocks without serving calls into the main thread. If the main thread waits like this for a
// worker that itself makes a waited call into it, neither gets any further.
bool TNUXEvent::WaitForNoSynchronize(DWORD timeout) { return WaitForSingleObject(FHandle, timeout) == WAIT_OBJECT_0; }

void TNUXEvent::Signal() { SetEvent(FHandle); }

void TNUXEvent::Reset() { ResetEvent(FHandle); }

HRESULT TNUXThread::QueryInterface(const TGUID& iid, void** obj) { return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE; }

void TNUXThread::Terminate()
{
    if (Terminated())
        return;
    // A suspended thread has to run before it can notice the termination and end.
    if (Suspended())
        Start();
    inherited::Terminate();
}

bool TNUXThread::WaitFor(DWORD timeout) { return WaitForSyncObject(Handle(), timeout) == wrSignaled; }

void TNUXPauseableThread::BeforeDestruction()
{
    // Releases a thread blocked in WaitForUnpause before the inherited step begins.
    SetPaused(false);
    inherited::BeforeDestruction();
}

void TNUXPauseableThread::SetPaused(bool value)
{
    if (value)
        FPauseEvent.Reset();
    else
        FPauseEvent.Signal();
}

// A terminated thread gets false at once, without waiting; a time-out while still paused gives
// false too.
bool TNUXPauseableThread::WaitForUnpause(DWORD timeout) { return !Terminated() && FPauseEvent.WaitFor(timeout); }

// --- Calls into the main thread ------------------------------------------------

namespace {
using TRecord = TNUXMainThread::TSynchronizeRecord;

struct TCallQueue {
    TNUXCriticalSection Lock{nullptr, u"TNUXMainThread"};
    std::deque<std::unique_ptr<TRecord>> Records; // guarded by Lock
    std::atomic<HWND> Window{0};                  // 0 while the service is not running; set under Lock
};

// Never destroyed: workers may still call in while the process exits.
TCallQueue& CallQueue()
{
    static TCallQueue* queue = new TCallQueue;
    return *queue;
}

void ReportDropped(std::size_t count, const char16_t* when)
{
    OutputDebugString(u"TNUXMainThread: " + IntToStr(Int64(count)) + u" call(s) dropped " + when);
}

// The call is released on the main thread, also when it raises, so that what
// a closure holds is freed where it was meant to be used.
void RunRecord(TRecord& record)
{
    struct TRelease {
        TRecord& Record;
        ~TRelease()
        {
            // The emptied members also tell a waiting Deliver that the call was run.
            Record.Method = nullptr;
            Record.Proc = nullptr;
        }
    } release{record};
    if (record.Method)
        record.Method();
    if (record.Proc)
        record.Proc();
}

void DrainQueue()
{
    TCallQueue& queue = CallQueue();
    // Runs until the queue is empty, including calls added meanwhile, so one message may serve
    // several calls and the later messages find nothing to do.
    for (;;) {
        std::unique_ptr<TRecord> record;
        {
            // The lock covers only the removal. The call runs outside it, so it can hold up no
            // thread that wants to queue a call.
            std::lock_guard lock(CallQueue().Lock);
            if (queue.Records.empty())
                return;
            record = std::move(queue.Records.front());
            queue.Records.pop_front();
        }
        try {
            RunRecord(*record);
        } catch (...) {
            // The calls behind the failed one get the next turn of the loop.
            std::lock_guard lock(CallQueue().Lock);
            if (!queue.Records.empty())
                PostMessage(queue.Window.load(), WM_USER, 0, 0);
            throw;
        }
    }
}

// Removes the queued records that `match` picks; they are freed after the
// lock is left, since what their closures hold may call in again.
template <class Match>
void RemoveRecords(Match match)
{
    std::vector<std::unique_ptr<TRecord>> removed;
    {
        // Only calls still queued can be picked; one already taken out by DrainQueue, or sent with
        // waiting, runs regardless.
        std::lock_guard lock(CallQueue().Lock);
        auto& records = CallQueue().Records;
        for (auto it = records.begin(); it != records.end();)
            if (match(**it)) {
                removed.push_back(std::move(*it));
                it = records.erase(it);
            } else
                ++it;
    }
}

void Deliver(std::unique_ptr<TRecord> record, bool waitFor)
{
    TCallQueue& queue = CallQueue();
    if (waitFor) {
        if (IsMainThread()) {
            RunRecord(*record);
            return;
        }
        // The record stays ours: the main thread runs it and releases the
        // call (also when it raises there), and we free it in any case.
        LRESULT result = 0;
        // The lock is not held while sending, since the main thread may need it to finish a drain
        // before it serves this call. A sent call bypasses Records and may overtake calls queued
        // earlier.
        HWND wnd = queue.Window.load();
        if (!(wnd && SendMessageTimeout(wnd, WM_USER, 0, LPARAM(record.get()), SMTO_NORMAL, INFINITE, &result)) &&
            (record->Method || record->Proc))
            ReportDropped(1, u"(the service is not running)");
        return;
    }
    {
        // Testing the window and adding the record under one lock keeps a call from slipping into
        // the queue after FinalizeThreading has emptied it.
        std::lock_guard lock(CallQueue().Lock);
        if (queue.Window.load()) {
            queue.Records.push_back(std::move(record));
            PostMessage(queue.Window.load(), WM_USER, 0, 0);
            return;
        }
    }
    ReportDropped(1, u"(the service is not running)");
}

void MainThreadWndProc(TMessage& message)
{
    if (message.Msg == WM_USER) {
        // A record in LParam belongs to the worker blocked in Deliver, which keeps it alive; zero
        // means that the queue has work.
        if (message.LParam)
            RunRecord(*reinterpret_cast<TRecord*>(message.LParam));
        else
            DrainQueue();
    }
    WndDefaultProc(CallQueue().Window.load(), message);
}

void InitializeThreading()
{
    // A window's messages are handled by the thread that created it, so this must run on the main
    // thread.
    HWND wnd = WndCreateMessageOnly(u"TNUXMainThread", &MainThreadWndProc);
    if (!wnd)
        RaiseLastOSError(0, u"Creating the window of TNUXMainThread");
    {
        std::lock_guard lock(CallQueue().Lock);
        CallQueue().Window.store(wnd);
    }
    TThread::NameThreadForDebugging(u"Main");
}

// Calls still queued now would run nowhere: they are dropped, and the task
// that queued one as it ended does not bring the program down.
void FinalizeThreading()
{
    // Declared outside the lock's scope, so the dropped closures are freed after the lock is left.
    std::deque<std::unique_ptr<TRecord>> pending;
    HWND wnd;
    {
        std::lock_guard lock(CallQueue().Lock);
        wnd = CallQueue().Window.exchange(0);
        pending.swap(CallQueue().Records);
    }
    WndFree(wnd);
    if (!pending.empty())
        ReportDropped(pending.size(), u"at shutdown");
}
} // namespace

const TUnit NUXThreadingUnit{"NUX.Threading", &InitializeThreading, &FinalizeThreading};

void TNUXMainThread::Run(const TNUXThreadProc& proc, bool waitFor, const void* receiver)
{
    Deliver(std::make_unique<TRecord>(TRecord{nullptr, proc, receiver}), waitFor);
}

void TNUXMainThread::Run(const TNUXThreadMethod& method, bool waitFor, const void* receiver)
{
    Deliver(std::make_unique<TRecord>(TRecord{method, nullptr, receiver}), waitFor);
}

void TNUXMainThread::Unsubscribe(const TNUXThreadMethod& method)
{
    RemoveRecords([&](const TRecord& record) { return record.Method == method; });
}

void TNUXMainThread::Unsubscribe(const void* receiver)
{
    // The receiver serves only as a key here. A null one matches the calls queued without a
    // receiver, such as those from RunInMainThread.
    RemoveRecords([&](const TRecord& record) { return record.Receiver == receiver; });
}

void TNUXMainThread::CheckSynchronize()
{
    if (!IsMainThread())
        throw EArgumentException(u"TNUXMainThread");
    ::CheckSynchronize(0);
    // Queued calls run now instead of waiting for their posted message; an error from one of them
    // reaches the caller.
    DrainQueue();
}
