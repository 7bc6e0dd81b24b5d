#include "platform/classes/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <system_error>

IMPLEMENT_CLASS(TThread)

namespace {
struct TSyncCall {
    TThread::TThreadMethod Method;
    bool Synchronous;
    bool Done = false;
    std::exception_ptr Error;
    std::mutex Lock;
    std::condition_variable Finished;
};

struct TSyncQueue {
    std::mutex Lock;
    std::deque<std::shared_ptr<TSyncCall>> Calls;
};

// Never destroyed: workers may still queue calls while the process exits.
TSyncQueue& SyncQueue()
{
    static TSyncQueue* queue = new TSyncQueue;
    return *queue;
}

bool OnMainThread() { return GetCurrentThreadId() == MainThreadID(); }

void Enqueue(const std::shared_ptr<TSyncCall>& call)
{
    {
        std::lock_guard guard(SyncQueue().Lock);
        SyncQueue().Calls.push_back(call);
    }
    SetEvent(SyncEvent());
}

// With calls left behind the one taken, the event is set again: a wait that
// serves calls from inside this one's method (a worker it waits for may be
// waiting on one of them) sees them.
std::shared_ptr<TSyncCall> TakeCall()
{
    std::shared_ptr<TSyncCall> call;
    bool more = false;
    {
        std::lock_guard guard(SyncQueue().Lock);
        auto& calls = SyncQueue().Calls;
        if (calls.empty())
            return nullptr;
        call = std::move(calls.front());
        calls.pop_front();
        more = !calls.empty();
    }
    if (more)
        SetEvent(SyncEvent());
    return call;
}
} // namespace

DWORD GetCurrentThreadId()
{
    thread_local const DWORD id = DWORD(gettid());
    return id;
}

DWORD MainThreadID() { return DWORD(getpid()); }

HANDLE SyncEvent()
{
    static const HANDLE event = CreateEvent(true, false);
    return event;
}

bool CheckSynchronize(Integer timeout)
{
    if (!OnMainThread())
        throw EThread(u"CheckSynchronize called from a thread that is not the main thread");
    if (timeout > 0)
        WaitForSingleObject(SyncEvent(), DWORD(timeout));
    // Reset before draining: a call queued from now on sets the event again.
    ResetEvent(SyncEvent());
    bool ran = false;
    while (auto call = TakeCall()) {
        ran = true;
        if (call->Synchronous) {
            try {
                call->Method();
            } catch (...) {
                call->Error = std::current_exception();
            }
            std::lock_guard guard(call->Lock);
            call->Done = true;
            call->Finished.notify_all();
        } else {
            try {
                call->Method();
            } catch (...) {
                // The calls behind this one stay queued for the next round.
                SetEvent(SyncEvent());
                throw;
            }
        }
    }
    return ran;
}

TThread::TThread(bool createSuspended) : FHandle(CreateEvent(true, false)), FCreateSuspended(createSuspended) {}

TThread::~TThread()
{
    if (FThread.joinable()) {
        if (FThread.get_id() == std::this_thread::get_id())
            FThread.detach(); // freed by itself (FreeOnTerminate)
        else
            FThread.join();
    }
    CloseHandle(FHandle);
}

void TThread::AfterConstruction()
{
    inherited::AfterConstruction();
    if (!FCreateSuspended)
        Start();
}

void TThread::BeforeDestruction()
{
    Terminate();
    if (GetCurrentThreadId() != ThreadID()) {
        if (!FStarted.load())
            Start(); // ends at once: Execute is skipped for a terminated thread
        WaitFor();
    }
    inherited::BeforeDestruction();
}

void TThread::Start()
{
    bool expected = false;
    if (!FStarted.compare_exchange_strong(expected, true))
        throw EThread(u"Cannot call Start on a running or terminated thread");
    // The thread publishes its id, then waits for `go`: until then it cannot
    // end, so nothing here touches a thread that freed itself.
    std::promise<void> go;
    try {
        FThread = std::thread([this, started = go.get_future()]() mutable {
            FThreadID.store(GetCurrentThreadId());
            FThreadID.notify_all();
            started.get();
            Run();
        });
    } catch (const std::system_error& e) {
        FStarted.store(false);
        throw EThread(u"Thread creation error: " + Utf8ToString(e.what()));
    }
    FThreadID.wait(0);
    go.set_value();
}

void TThread::Run()
{
    try {
        if (!Terminated())
            Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    const bool freeSelf = FreeOnTerminate();
    FFinished.store(true);
    try {
        DoTerminate();
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    SetEvent(FHandle);
    if (freeSelf)
        Free(this);
}

void TThread::Terminate() { FTerminated.store(true); }

void TThread::DoTerminate()
{
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

Integer TThread::WaitFor()
{
    if (GetCurrentThreadId() == ThreadID())
        throw EThread(u"Cannot wait for the current thread");
    if (OnMainThread()) {
        const HANDLE objects[2] = {FHandle, SyncEvent()};
        TThreadSignal& signal = *CurrentThreadSignal();
        TWaitExtras extras;
        extras.Ready = [&signal] { return signal.Inbox && signal.Inbox->HasSentMessages(); };
        for (;;) {
            DWORD result = WaitForObjectsEx(2, objects, false, INFINITE, &extras);
            if (result == WAIT_OBJECT_0 + 1)
                CheckSynchronize();
            else if (result == WAIT_OBJECT_0 + 2)
                signal.Inbox->ServeSentMessages();
            else
                break;
        }
    } else {
        WaitForSingleObject(FHandle, INFINITE);
    }
    Join();
    return ReturnValue();
}

void TThread::Join()
{
    std::lock_guard guard(FJoinLock);
    if (FThread.joinable())
        FThread.join();
}

namespace {
// Runs the method at once on the main thread, else queues it there; nil when
// it ran (or there was nothing to run).
std::shared_ptr<TSyncCall> CallOnMainThread(const TThread::TThreadMethod& method, bool synchronous)
{
    if (!method)
        return nullptr;
    if (OnMainThread()) {
        method();
        return nullptr;
    }
    auto call = std::make_shared<TSyncCall>();
    call->Method = method;
    call->Synchronous = synchronous;
    Enqueue(call);
    return call;
}
} // namespace

void TThread::Synchronize(TThread*, const TThreadMethod& method)
{
    std::shared_ptr<TSyncCall> call = CallOnMainThread(method, true);
    if (!call)
        return;
    std::unique_lock lock(call->Lock);
    call->Finished.wait(lock, [&] { return call->Done; });
    if (call->Error)
        std::rethrow_exception(call->Error);
}

void TThread::Queue(TThread*, const TThreadMethod& method) { CallOnMainThread(method, false); }

void TThread::NameThreadForDebugging(const UnicodeString& name)
{
    // The process's first thread carries the program's own name, which ps,
    // pkill and the desktop's task lists show: it keeps it.
    if (gettid() == getpid())
        return;
    std::string utf8 = StringToUtf8(name);
    if (utf8.size() > 15) {
        std::size_t cut = 15;
        while (cut > 0 && (Byte(utf8[cut]) & 0xC0) == 0x80) // not inside a UTF-8 sequence
            --cut;
        utf8.resize(cut);
    }
    pthread_setname_np(pthread_self(), utf8.c_str());
}
