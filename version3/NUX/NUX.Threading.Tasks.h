#pragma once
// ORVO3SE's background work: tasks queued by priority in the global task
// dispatcher and run on the process's thread pool, a limited number at once.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/os/ThreadPool.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

// Frees the global dispatcher at shutdown, after its running tasks ended;
// started after NUXThreadingUnit.
extern const TUnit NUXThreadingTasksUnit;

// A pool lane each: atpLow runs at the lowest scheduling priority.
enum TNUXTaskPriority : Byte { atpLow, atpNormal, atpHigh };

class TNUXTaskWorkItem;

// One piece of background work. The dispatcher owns it from Run until it has
// completed, and frees it; callers keep the pointer only to cancel it.
class TNUXTask : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTask, TNUXUnknownObject)
public:
    // Runs after Execute in every case, and for a task cancelled while it was
    // still pending.
    virtual void Complete() {}
    virtual TNUXTaskPriority GetPriority() { return atpNormal; }
    // Long loops of Execute test it on each step and stop when it is set.
    bool IsCanceled() const { return FCanceled.load() != 0; }

protected:
    virtual void Execute() = 0;

private:
    friend class TNUXTaskDispatcher;

    std::atomic<Integer> FCanceled{0};
    DWORD FQueuedTick = 0;
};

using TNUXTaskProc = std::function<void(TNUXStringList* AList)>;

// Calls its procedure with its list, which it owns.
class TNUXSimpleTask : public TNUXTask {
    DECLARE_CLASS(TNUXSimpleTask, TNUXTask)
public:
    TNUXSimpleTask(TNUXTaskProc AProc, TNUXStringList* AList) : FProc(std::move(AProc)), FList(AList) {}
    ~TNUXSimpleTask() override;

protected:
    void Execute() override;

private:
    TNUXTaskProc FProc;
    TNUXStringList* FList;
};

class TNUXTaskDispatcher;

// A task on its way through the pool. Whoever waits for it holds it, so its
// done event outlives the pool thread's part.
class TNUXTaskWorkItem : public TObject {
    DECLARE_CLASS(TNUXTaskWorkItem, TObject)
public:
    TNUXTaskWorkItem(TNUXTaskDispatcher* ADispatcher, TNUXTask* ATask) : FDispatcher(ADispatcher), FTask(ATask) {}

private:
    friend class TNUXTaskDispatcher;

    TNUXTaskDispatcher* FDispatcher;
    TNUXEvent FDone{true, false};
    TNUXTask* FTask; // nil once the task is freed; changed under the running lock
};

class TNUXTaskDispatcher : public TObject {
    DECLARE_CLASS(TNUXTaskDispatcher, TObject)
public:
    // Four running tasks per processor.
    TNUXTaskDispatcher();
    // Starts nothing more, cancels the running tasks and waits for each; the
    // pending ones are freed without running.
    ~TNUXTaskDispatcher() override;

    // Queues the task by priority (the highest first) and answers it. A task
    // that has waited more than 2 s is pushed through, whatever the limit,
    // by a 500 ms timer. The pool's refusal raises EOSError here; the task
    // it was for is then cancelled (Complete runs) and freed.
    TNUXTask* Run(TNUXTask* ATask);
    // A TNUXSimpleTask, which takes the list.
    TNUXTask* Run(const TNUXTaskProc& AProc, TNUXStringList* AList);
    // A pending task is completed and freed; a running one is flagged and,
    // with AWaitFor, waited for (WaitForHandle). True when the task was
    // found pending or running.
    bool Cancel(TNUXTask* ATask, bool AWaitFor);

    Integer MaxRunning() const { return FMaxRunning; }

protected:
    // The tick count tasks are timed by.
    virtual DWORD CurrentTick();
    // Hands the work item to the pool; false with errno set when it cannot.
    virtual bool QueueWorkItem(LPTHREAD_START_ROUTINE ARoutine, void* AContext, TThreadLane ALane);

private:
    using TWorkItemRef = std::shared_ptr<TNUXTaskWorkItem>;

    static DWORD RunWorkItem(void* AContext);
    void ExecuteWorkItem(const TWorkItemRef& AItem);
    // Sets Canceled, runs Complete and frees the task.
    static void CompleteCanceled(TNUXTask* ATask);
    // A task the pool would not take goes as if it was cancelled while
    // pending; then the pool's error is raised.
    [[noreturn]] static void DropRefusedTask(TNUXTask* ATask, int AError);
    // Under both locks: takes the head of the pending list into a new work
    // item on the pool. Answers the task the pool refused, with AError set.
    TNUXTask* StartHead(int& AError);
    // StartHead when fewer than the maximum run.
    TNUXTask* TakeNext(int& AError);
    void StartNext();
    void TimerTick(TObject* ASender);
    // Main thread: the timer runs while tasks are pending.
    void UpdateTimer();

    std::vector<TWorkItemRef> FRunning;
    TNUXCriticalSection FRunningLock;
    std::atomic<Integer> FMaxRunning;
    std::vector<TNUXTask*> FPending; // owned, highest priority first
    TNUXCriticalSection FPendingLock;
    TNUXTimer* FTimer;
};

// The global dispatcher, made on first use (from any thread).
TNUXTaskDispatcher* TaskDispatcher();

} // namespace v3
