/*
 * Runs tasks on the thread pool, highest priority first, with a limit on how many run at once. A
 * task waits in a sorted pending list, moves to the running list inside a reference-counted work
 * item, and is executed, completed and freed by the pool thread, which then starts the next one. A
 * timer pushes the queue on when tasks have waited too long. Two locks guard the two lists; where
 * both are needed, the running lock is taken first. The dispatcher owns each task handed to it and
 * frees it on every path, cancelled and refused ones included.
 */
#include "version3/NUX/NUX.Threading.Tasks.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "platform/os/Clock.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXTask)
IMPLEMENT_CLASS(TNUXSimpleTask)
IMPLEMENT_CLASS(TNUXTaskWorkItem)
IMPLEMENT_CLASS(TNUXTaskDispatcher)

namespace {

constexpr Cardinal TimerInterval = 500;
// In milliseconds, as are the ticks it is compared with.
constexpr DWORD StarvingAfter = 2000;
constexpr Integer StartsPerTick = 2;

TUnitGlobal<TNUXTaskDispatcher> gDispatcher;

void FinalizeTasks() { gDispatcher.Free(); }

// Called in a catch block on the main thread.
void ShowCurrentException()
{
    // Without an application object there is nobody to show the error, so it goes to the debug
    // output instead.
    if (Application) {
        Application->HandleException(nullptr);
        return;
    }
    try {
        // Raises the exception being handled once more, just to sort it by type below.
        throw;
    } catch (const Exception& e) {
        OutputDebugString(u"Task failed: " + e.Message());
    } catch (const std::exception& e) {
        OutputDebugString(u"Task failed: " + Utf8ToString(e.what()));
    } catch (...) {
        OutputDebugString(u"Task failed");
    }
}

// What a task raised never reaches the pool thread: it is shown on the main
// thread, which the pool thread waits for.
void ShowTaskError(const std::exception_ptr& AError)
{
    TThread::Synchronize(nullptr, [&] {
        try {
            // Raised again on the main thread so that the handler finds it as its current
            // exception.
            std::rethrow_exception(AError);
        } catch (...) {
            ShowCurrentException();
        }
    });
}

} // namespace

const TUnit NUXThreadingTasksUnit{"v3.NUX.Threading.Tasks", nullptr, &FinalizeTasks};

TNUXTaskDispatcher* TaskDispatcher() { return gDispatcher.Get(); }

// The list belongs to the task and goes with it.
TNUXSimpleTask::~TNUXSimpleTask() { Free(FList); }

void TNUXSimpleTask::Execute()
{
    if (FProc)
        FProc(FList);
}

// --- Dispatcher ------------------------------------------------------------------

TNUXTaskDispatcher::TNUXTaskDispatcher()
    : FMaxRunning(CPUCount() * 4),
      FTimer(TNUXTimer::CreateEx(TimerInterval, TNotifyEvent(this, &TNUXTaskDispatcher::TimerTick), false))
{
}

TNUXTaskDispatcher::~TNUXTaskDispatcher()
{
    // With a limit of 0 TakeNext starts nothing more and the timer tick returns at once, so the
    // running list can only shrink.
    FMaxRunning = 0;
    for (;;) {
        TWorkItemRef item;
        {
            std::lock_guard lock(FRunningLock);
            if (FRunning.empty())
                break;
            item = FRunning.front();
            // FTask is already null when the task has ended but its item is still listed.
            if (item->FTask)
                item->FTask->FCanceled.exchange(1);
        }
        // Waits without the lock, because the pool thread needs it to take its item off the list.
        // The done event comes just before that removal, so the loop may meet the same item again;
        // the short sleep gives the thread time.
        WaitForHandle(item->FDone.Handle(), INFINITE);
        Sleep(1);
    }
    Free(FTimer);
    // Tasks that never started are freed without a call to Complete.
    for (TNUXTask* task : FPending)
        Free(task);
}

DWORD TNUXTaskDispatcher::CurrentTick() { return GetTickCount(); }

bool TNUXTaskDispatcher::QueueWorkItem(LPTHREAD_START_ROUTINE ARoutine, void* AContext, TThreadLane ALane)
{
    return QueueUserWorkItem(ARoutine, AContext, WT_EXECUTEDEFAULT, ALane) != 0;
}

TNUXTask* TNUXTaskDispatcher::Run(TNUXTask* ATask)
{
    if (!ATask)
        return nullptr;
    {
        std::lock_guard lock(FPendingLock);
        ATask->FQueuedTick = CurrentTick();
        // After the tasks of its own priority: equal ones keep their order.
        const auto place = std::upper_bound(FPending.begin(), FPending.end(), ATask, [](TNUXTask* a, TNUXTask* b) {
            return a->GetPriority() > b->GetPriority();
        });
        FPending.insert(place, ATask);
    }
    StartNext();
    RunInMainThread([this] { UpdateTimer(); }, true);
    return ATask;
}

TNUXTask* TNUXTaskDispatcher::Run(const TNUXTaskProc& AProc, TNUXStringList* AList)
{
    return Run(New<TNUXSimpleTask>(AProc, AList));
}

// True when the task was found waiting or running. A waiting task is completed and freed here
// without having been executed. A running one is only flagged, and its Execute has to notice that
// itself. After a wait the task has been freed, so the caller must not use it again.
bool TNUXTaskDispatcher::Cancel(TNUXTask* ATask, bool AWaitFor)
{
    if (!ATask)
        return false;
    bool pending = false;
    {
        std::lock_guard lock(FPendingLock);
        const auto found = std::find(FPending.begin(), FPending.end(), ATask);
        if (found != FPending.end()) {
            FPending.erase(found);
            pending = true;
        }
    }
    // Completed outside the lock: a completion may wait for the main thread.
    if (pending) {
        CompleteCanceled(ATask);
        return true;
    }
    // The waiter holds the work item, whose done event the pool thread sets
    // just before it lets go of the item.
    TWorkItemRef running;
    {
        std::lock_guard lock(FRunningLock);
        const auto found = std::find_if(FRunning.begin(), FRunning.end(),
                                        [&](const TWorkItemRef& item) { return item->FTask == ATask; });
        if (found == FRunning.end())
            return false;
        ATask->FCanceled.exchange(1);
        running = *found;
    }
    if (AWaitFor)
        WaitForHandle(running->FDone.Handle(), INFINITE);
    return true;
}

void TNUXTaskDispatcher::CompleteCanceled(TNUXTask* ATask)
{
    ATask->FCanceled.exchange(1);
    // Frees the task even if Complete raises.
    const std::unique_ptr<TNUXTask, void (*)(TObject*)> owned(ATask, &Free);
    ATask->Complete();
}

// Must be called without the locks: it runs the task's Complete and always ends by raising the
// queueing error.
void TNUXTaskDispatcher::DropRefusedTask(TNUXTask* ATask, int AError)
{
    CompleteCanceled(ATask);
    RaiseLastOSError(AError, u"Starting a task");
}

// The caller holds both locks and has checked that a task is waiting. Returns null on success,
// else the refused task, which is then in neither list and is the caller's to drop.
TNUXTask* TNUXTaskDispatcher::StartHead(int& AError)
{
    TNUXTask* task = FPending.front();
    FPending.erase(FPending.begin());
    TWorkItemRef item(New<TNUXTaskWorkItem>(this, task), &Free);
    FRunning.push_back(item);
    // The pool takes one plain pointer, so a counted reference travels on the heap; RunWorkItem
    // deletes it.
    auto* context = new TWorkItemRef(item);
    if (QueueWorkItem(&RunWorkItem, context, ThreadLaneOfPriority(task->GetPriority())))
        return nullptr;
    // Saved before the delete, which could change errno.
    AError = errno;
    delete context;
    // The running lock is still held, so the last item is the one added above.
    FRunning.pop_back();
    return task;
}

TNUXTask* TNUXTaskDispatcher::TakeNext(int& AError)
{
    std::lock_guard running(FRunningLock);
    if (Integer(FRunning.size()) >= FMaxRunning)
        return nullptr;
    std::lock_guard pending(FPendingLock);
    return FPending.empty() ? nullptr : StartHead(AError);
}

void TNUXTaskDispatcher::StartNext()
{
    int error = 0;
    if (TNUXTask* refused = TakeNext(error))
        DropRefusedTask(refused, error);
}

DWORD TNUXTaskDispatcher::RunWorkItem(void* AContext)
{
    auto* context = static_cast<TWorkItemRef*>(AContext);
    // This reference keeps the item and its event alive until the pool thread is through, even
    // after the list has let go of it.
    const TWorkItemRef item = std::move(*context);
    delete context;
    item->FDispatcher->ExecuteWorkItem(item);
    return 0;
}

void TNUXTaskDispatcher::ExecuteWorkItem(const TWorkItemRef& AItem)
{
    TNUXTask* task = AItem->FTask;
    std::exception_ptr error;
    try {
        task->Execute();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        // Complete is called even after a failed Execute; of two exceptions the first is the one
        // shown.
        task->Complete();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    {
        // Cancel finds the task only while it lives.
        std::lock_guard lock(FRunningLock);
        // Cleared under the lock before the task is freed, so Cancel can no longer match or flag
        // it.
        AItem->FTask = nullptr;
    }
    Free(task);
    if (error)
        ShowTaskError(error);
    AItem->FDone.SetEvent();
    TNUXTask* refused;
    int queueError = 0;
    {
        // One hold for both, so that the dispatcher may go as soon as the
        // item has left the list: nothing of it is touched after this.
        std::lock_guard lock(FRunningLock);
        std::erase(FRunning, AItem);
        // TakeNext locks FRunningLock again on this thread, so that lock has to be re-entrant.
        refused = TakeNext(queueError);
    }
    if (refused) {
        try {
            // Caught here because the error it raises must not reach the pool.
            DropRefusedTask(refused, queueError);
        } catch (...) {
            ShowTaskError(std::current_exception());
        }
    }
}

// Starts waiting tasks even when the running limit is reached, at most two a tick, so long-running
// tasks cannot block the queue for good.
void TNUXTaskDispatcher::TimerTick(TObject*)
{
    TNUXTask* refused = nullptr;
    int error = 0;
    {
        std::lock_guard running(FRunningLock);
        if (FMaxRunning == 0)
            return;
        std::lock_guard pending(FPendingLock);
        const DWORD now = CurrentTick();
        // A starving task pushes the queue on from its head; the walk stays
        // at its index, which the next task has moved into.
        Integer started = 0;
        // Stops at the first refusal, since only one refused task can be carried out of the locks.
        for (size_t i = 0; i < FPending.size() && started < StartsPerTick && !refused;) {
            // The unsigned difference stays right when the tick counter wraps around to 0.
            if (DWORD(now - FPending[i]->FQueuedTick) > StarvingAfter) {
                refused = StartHead(error);
                ++started;
            } else {
                ++i;
            }
        }
    }
    UpdateTimer();
    if (refused)
        DropRefusedTask(refused, error);
}

void TNUXTaskDispatcher::UpdateTimer()
{
    bool pending;
    {
        std::lock_guard lock(FPendingLock);
        pending = !FPending.empty();
    }
    // The timer ticks only while something is waiting.
    FTimer->SetEnabled(pending);
}

} // namespace v3
