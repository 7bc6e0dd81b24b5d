#pragma once
// The program's background work. Work is a TNUXTask handed to the one task
// dispatcher, which queues it by priority, runs a limited number at once on
// the process's thread pool, lets a CPU monitor start one more when the
// machine is idle enough, and runs each task's completion event in the mode
// the caller chose.
#include <atomic>
#include <concepts>
#include <exception>
#include <functional>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Units.h"
#include "platform/os/CpuUsage.h"
#include "platform/os/ThreadPool.h"

// Frees the global dispatcher at shutdown (after its running tasks ended).
extern const TUnit NUXThreadingPoolUnit;

// Each priority runs in a lane of its own: atpLow at the lowest scheduling
// priority, the others at the process's.
enum TNUXTaskPriority : Byte { atpLow, atpNormal, atpHigh };

// Names a task handed to the dispatcher; never shared with a later task, so a
// stale handle simply matches nothing. 0 is none.
using TNUXTaskHandle = UInt64;

struct INUXTaskEvent : virtual IUnknown {
    DECLARE_INTERFACE(INUXTaskEvent, IUnknown, "{3CAF68AD-4959-429F-A6BB-19DC671BD3BB}")
    virtual bool Signal() = 0;
    // WaitForSyncObject: the main thread keeps serving calls into it.
    virtual TWaitResult WaitFor(DWORD timeOut) = 0;
};

// Signalled once its task has ended; lives on while a waiter holds it.
class TNUXTaskEvent : public TNUXInterfacedObject, public virtual INUXTaskEvent {
    DECLARE_CLASS(TNUXTaskEvent, TNUXInterfacedObject)
public:
    TNUXTaskEvent();
    ~TNUXTaskEvent() override;
    bool Signal() override;
    TWaitResult WaitFor(DWORD timeOut) override;

private:
    HANDLE FHandle;
};

class TNUXTaskDispatcher;

// One piece of background work. The dispatcher owns it from the moment it is
// handed over and frees it when it has ended.
class TNUXTask : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTask, TNUXUnknownObject)
public:
    TNUXTask();

    bool Canceled() const { return FCanceled.load() != 0; }
    TNUXTaskHandle Handle() const { return FHandle; }
    // What Execute raised (or why the task could not start); empty when it
    // ended normally. Complete runs after it is set, so it can report it.
    std::exception_ptr FatalException() const { return FFatalException; }
    // Its message; empty when there is none.
    UnicodeString FatalErrorMessage() const;

    // Runs the completion event in its call mode; subclasses that deliver
    // results override it and call this one.
    virtual void Complete();
    virtual TNUXTaskPriority GetPriority() { return atpNormal; }

protected:
    // The work; long loops test Canceled and stop early.
    virtual void Execute() = 0;

private:
    friend class TNUXTaskDispatcher;

    std::atomic<Integer> FCanceled{0};
    TComPtr<INUXTaskEvent> FEvent; // from the start until the task is freed
    TNUXTaskDispatcher* FOwner = nullptr;
    std::atomic<DWORD> FThreadID{0};
    TNUXThreadMethod FOnComplete;
    TNUXThreadMethodCallMode FOnCompleteMode = tmcmAsync;
    const TNUXTaskHandle FHandle;
    std::exception_ptr FFatalException;
};

// Asks the running task whether it was cancelled.
using TNUXTaskCancelCallback = TEvent<bool()>;
using TNUXTaskProc = std::function<void(const TNUXTaskCancelCallback& canceled)>;

class TNUXSimpleTask : public TNUXTask {
    DECLARE_CLASS(TNUXSimpleTask, TNUXTask)
public:
    explicit TNUXSimpleTask(TNUXTaskProc proc) : FProc(std::move(proc)) {}

protected:
    void Execute() override;

private:
    TNUXTaskProc FProc;
};

// Higher priority first.
Integer TNUXTaskComparer(TNUXTask* const& left, TNUXTask* const& right);

class TNUXTaskDispatcher : public TObject {
    DECLARE_CLASS(TNUXTaskDispatcher, TObject)
public:
    // Four running tasks per processor; the CPU monitor ticks every second.
    TNUXTaskDispatcher();
    // Starts nothing more, cancels the running tasks and waits for them; the
    // queued ones are freed without running.
    void BeforeDestruction() override;
    ~TNUXTaskDispatcher() override;

    // Takes the task and answers its handle. The pool's refusal to start a
    // task raises EOSError here, after that task was completed and freed.
    TNUXTaskHandle Run(TNUXTask* task, const TNUXThreadMethod& completeEvent,
                       TNUXThreadMethodCallMode completeEventCallMode);
    TNUXTaskHandle Run(TNUXTask* task) { return Run(task, {}, tmcmAsync); }
    TNUXTaskHandle Run(const TNUXTaskProc& proc, const TNUXThreadMethod& completeEvent,
                       TNUXThreadMethodCallMode completeEventCallMode);
    TNUXTaskHandle Run(const TNUXTaskProc& proc) { return Run(proc, {}, tmcmAsync); }
    // Execute, Complete (also after Execute raised, whose error then passes
    // on) and Free in the calling thread; answers 0.
    TNUXTaskHandle RunInCurrentThread(TNUXTask* task);

    // A queued task is completed and freed at once (signalled); a running one
    // is flagged and waited for; an unknown handle gives abandoned.
    TWaitResult Cancel(TNUXTaskHandle handle, DWORD waitTimeOut);
    // With or without waiting; true unless the wait failed. (A template, so
    // that Cancel(handle, 1000) picks the time-out.)
    template <std::same_as<bool> B>
    bool Cancel(TNUXTaskHandle handle, B waitFor)
    {
        return Cancel(handle, waitFor ? INFINITE : DWORD(0)) != wrError;
    }
    // A queued task is started at once, whatever the limit.
    TWaitResult WaitFor(TNUXTaskHandle handle, DWORD waitTimeOut);
    // True when the task has ended (or was not known).
    bool WaitFor(TNUXTaskHandle handle);
    // Canceled of the task that the calling thread runs; false when it runs none.
    bool IsCurrentTaskCanceled();

    Integer MaxActiveTasks() const { return FMaxActiveTasks; }
    // At least 1; starts a queued task when the new limit allows it.
    void SetMaxActiveTasks(Integer value);
    bool UseCpuUsageMonitor() const;
    // Main thread only, else EArgumentException with an empty message.
    void SetUseCpuUsageMonitor(bool value);

protected:
    // Samples the CPU usage and, after ten samples averaging at most 80 %,
    // starts the first queued task beyond the limit. Main thread.
    void CpuUsageMonitorTick(TObject* sender);
    // The system's processor usage in percent since the previous call.
    virtual Integer ReadCpuUsage();
    // Hands the work item to the pool lane; false with errno set when the
    // pool cannot take it.
    virtual bool QueueWorkItem(LPTHREAD_START_ROUTINE routine, void* context, TThreadLane lane);

private:
    static DWORD TaskPoolWorkItem(void* context);
    void ExecuteTask(TNUXTask* task);
    // Under the lock. A task the pool refused is unlinked again and answered,
    // for FinishRefused once the lock is left.
    TNUXTask* StartTask(TNUXTask* task);
    TNUXTask* TryStartNext();
    // Queued tasks stay in priority order; equal priorities keep their order.
    void Enqueue(TNUXTask* task);
    // Completes, frees and signals a task the pool refused; nothing for nil.
    void FinishRefused(TNUXTask* task);
    void SignalFreed(TNUXTask* task);
    void CancelAll();

    TNUXObjectList<TNUXTask> FTasks; // queued, sorted by priority
    TNUXList<TNUXTask*> FActiveTasks;
    TNUXCriticalSection FLock{this, u"TaskLock"};
    Integer FMaxActiveTasks;
    std::atomic<Integer> FLiveTasks{0}; // handed to the pool and not yet done with the dispatcher
    TNUXTimer* FCpuUsageMonitor = nullptr;
    Integer FCpuUsageLog[10] = {}; // newest first
    Integer FCpuUsageMonitorCounter = 0;
    TCpuTimes FPrevSystemTimes;
};

// The global dispatcher, made on the first call (from any thread).
TNUXTaskDispatcher* TaskDispatcher();
