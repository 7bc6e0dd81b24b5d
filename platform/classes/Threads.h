#pragma once
// Thread identity, the class library's thread class, and the main thread's
// synchronisation queue (Synchronize/Queue, served by CheckSynchronize).
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/classes/Object.h"
#include "platform/rtl/Event.h"
#include "platform/os/Sync.h"

// Kernel thread ids. The main thread is the process's first thread, whose id
// is the process id, so it needs no capturing at start-up.
DWORD GetCurrentThreadId();
DWORD MainThreadID();

// The main thread's queue of calls from other threads. SyncEvent is signalled
// while calls wait; the message loop and main-thread waits watch it and run
// CheckSynchronize, which serves them. CheckSynchronize raises EThread off the
// main thread; with a time-out it first waits that long for a call; it returns
// whether any call ran.
HANDLE SyncEvent();
bool CheckSynchronize(Integer timeout = 0);

class TThread : public TObject {
    DECLARE_CLASS(TThread, TObject)
public:
    using TThreadMethod = std::function<void()>;

    // The thread starts after construction (AfterConstruction) unless it is
    // created suspended; then Start runs it.
    explicit TThread(bool createSuspended = false);
    ~TThread() override;
    void AfterConstruction() override;
    // Terminates, starts a thread that never ran, and waits for its end.
    void BeforeDestruction() override;

    void Start();
    // Sets Terminated; Execute decides when to stop.
    virtual void Terminate();
    // Waits for the end and answers ReturnValue. On the main thread the wait
    // keeps serving Synchronize calls and sent messages, so a thread that calls
    // into the main thread while it is waited for cannot dead-lock.
    Integer WaitFor();

    bool Terminated() const { return FTerminated.load(); }
    bool Suspended() const { return !FStarted.load(); }
    bool Finished() const { return FFinished.load(); }
    // Signalled when the thread has ended.
    HANDLE Handle() const { return FHandle; }
    // 0 until started.
    DWORD ThreadID() const { return FThreadID.load(); }
    Integer ReturnValue() const { return FReturnValue.load(); }
    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate.store(value); }
    // What escaped Execute; empty when it ended normally.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs on the main thread after Execute has ended (through Synchronize).
    TNotifyEvent OnTerminate;

    // Runs `method` on the main thread and waits for it; an exception it raises
    // is raised again here. On the main thread it runs at once.
    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
    static void Synchronize(TThread* thread, const TThreadMethod& method);
    // Queues `method` for the main thread without waiting; on the main thread
    // it runs at once.
    void Queue(const TThreadMethod& method) { Queue(this, method); }
    static void Queue(TThread* thread, const TThreadMethod& method);

    // Names the calling thread for debuggers and process listings (Linux keeps
    // the first 15 bytes of its UTF-8 form).
    static void NameThreadForDebugging(const UnicodeString& name);

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate on the main thread when it is assigned.
    virtual void DoTerminate();
    void SetReturnValue(Integer value) { FReturnValue.store(value); }

private:
    void Run();
    void Join();

    std::thread FThread;
    std::mutex FJoinLock;
    HANDLE FHandle;
    const bool FCreateSuspended;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<DWORD> FThreadID{0};
    std::atomic<Integer> FReturnValue{0};
    std::exception_ptr FFatalException;
};
