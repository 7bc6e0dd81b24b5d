/*
 * Runs tasks on pool threads from a queue sorted by priority, with a second list for those
 * running; FLock guards both. Run queues a task and starts the head of the queue if the limit
 * allows; each task that ends gives its place to the next head. The processor monitor and WaitFor
 * may start a task beyond the limit. Completions and frees happen outside the lock, which is why a
 * task the pool refuses is handed back to the caller of StartTask or TryStartNext and finished
 * there. Callers keep handles, since the dispatcher frees the tasks.
 */
#include "NUX/Base/NUX.Threading.Pool.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/os/DebugOutput.h"
#include "platform/os/SystemInfo.h"

IMPLEMENT_CLASS(TNUXTaskEvent, [](TClassBuilder<TNUXTaskEvent>& c) { c.Implements<INUXTaskEvent>(); })
IMPLEMENT_CLASS(TNUXTask)
IMPLEMENT_CLASS(TNUXSimpleTask)
IMPLEMENT_CLASS(TNUXTaskDispatcher)

namespace {
constexpr Integer CpuMonitorSamples = 10;
constexpr Integer CpuMonitorMaxAverage = 80;

// Incremented before use, so the first handle is 1 and 0 stays free to mean no task.
std::atomic<UInt64> gLastTaskHandle{0};

UnicodeString ExceptionMessage(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Utf8ToString(e.what());
    } catch (...) {
        return u"Unknown error";
    }
}

// Errors of background work have no caller to go to: they are kept by the
// task and written to the diagnostics.
void ReportTaskError(TNUXTask* task, const char16_t* what, const std::exception_ptr& error)
{
    OutputDebugString(u"TNUXTaskDispatcher: " + task->ClassName() + u" " + what + u": " + ExceptionMessage(error));
}

// Keeps a failing completion from leaving the caller early, which would skip the list updates, the
// free and the signal that follow.
void CompleteQuietly(TNUXTask* task)
{
    try {
        task->Complete();
    } catch (...) {
        ReportTaskError(task, u"completion failed", std::current_exception());
    }
}

// The caller holds FLock, and the result may be used only while it does: once the lock is left, a
// running task can end and be freed.
TNUXTask* FindTask(const TNUXList<TNUXTask*>& list, TNUXTaskHandle handle)
{
    for (TNUXTask* task : list)
        if (task->Handle() == handle)
            return task;
    return nullptr;
}

TUnitGlobal<TNUXTaskDispatcher> gDispatcher;
// The task this thread runs: fetch loops ask after every row whether it was
// canceled, so the answer takes no lock.
thread_local TNUXTask* gCurrentTask = nullptr;

void FinalizePool() { gDispatcher.Free(); }
} // namespace

const TUnit NUXThreadingPoolUnit{"NUX.Threading.Pool", nullptr, &FinalizePool};

TNUXTaskDispatcher* TaskDispatcher() { return gDispatcher.Get(); }

// --- Events and tasks ------------------------------------------------------------

TNUXTaskEvent::TNUXTaskEvent() : FHandle(CreateEvent(true, false)) {}

TNUXTaskEvent::~TNUXTaskEvent() { CloseHandle(FHandle); }

bool TNUXTaskEvent::Signal() { return SetEvent(FHandle) != 0; }

TWaitResult TNUXTaskEvent::WaitFor(DWORD timeOut) { return WaitForSyncObject(FHandle, timeOut); }

TNUXTask::TNUXTask() : FHandle(++gLastTaskHandle) {}

UnicodeString TNUXTask::FatalErrorMessage() const { return ExceptionMessage(FFatalException); }

void TNUXTask::Complete() { RunInMainThread(FOnComplete, FOnCompleteMode); }

void TNUXSimpleTask::Execute()
{
    if (FProc)
        FProc(TNUXTaskCancelCallback(this, &TNUXTask::Canceled));
}

// Negative when left has the higher priority, so higher values sort first: priorities 3 and 1 give
// -2.
Integer TNUXTaskComparer(TNUXTask* const& left, TNUXTask* const& right)
{
    return Integer(right->GetPriority()) - Integer(left->GetPriority());
}

// --- Dispatcher ------------------------------------------------------------------

TNUXTaskDispatcher::TNUXTaskDispatcher() : FTasks(true), FMaxActiveTasks(CPUCount() * 4)
{
    GetCpuTimes(FPrevSystemTimes);
    FCpuUsageMonitor =
        TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXTaskDispatcher::CpuUsageMonitorTick), 1000, true, false);
}

void TNUXTaskDispatcher::BeforeDestruction()
{
    {
        std::lock_guard lock(FLock);
        // With a limit of 0 TryStartNext starts nothing more, so the running tasks that end during
        // CancelAll do not bring up queued ones.
        FMaxActiveTasks = 0;
    }
    FCpuUsageMonitor->SetEnabled(false);
    CancelAll();
    inherited::BeforeDestruction();
}

TNUXTaskDispatcher::~TNUXTaskDispatcher() { Free(FCpuUsageMonitor); }

TNUXTaskHandle TNUXTaskDispatcher::Run(TNUXTask* task, const TNUXThreadMethod& completeEvent,
                                       TNUXThreadMethodCallMode completeEventCallMode)
{
    if (!task)
        return 0;
    // Read before the task is queued: it may have run and been freed by the time this method
    // returns.
    const TNUXTaskHandle handle = task->FHandle;
    TNUXTask* refused;
    {
        std::lock_guard lock(FLock);
        task->FOnComplete = completeEvent;
        task->FOnCompleteMode = completeEventCallMode;
        Enqueue(task);
        refused = TryStartNext();
    }
    if (refused) {
        // Copied first, since FinishRefused frees the task that holds it.
        const std::exception_ptr error = refused->FFatalException;
        FinishRefused(refused);
        std::rethrow_exception(error);
    }
    return handle;
}

TNUXTaskHandle TNUXTaskDispatcher::Run(const TNUXTaskProc& proc, const TNUXThreadMethod& completeEvent,
                                       TNUXThreadMethodCallMode completeEventCallMode)
{
    return Run(New<TNUXSimpleTask>(proc), completeEvent, completeEventCallMode);
}

// Bypasses the queue, the limit and gCurrentTask, so IsCurrentTaskCanceled does not answer for
// this task. An error of Execute is held back until the completion has run and the task is freed;
// an exception from the completion takes its place.
TNUXTaskHandle TNUXTaskDispatcher::RunInCurrentThread(TNUXTask* task)
{
    if (!task)
        return 0;
    try {
        task->Execute();
    } catch (...) {
        task->FFatalException = std::current_exception();
    }
    const std::exception_ptr error = task->FFatalException;
    try {
        task->Complete();
    } catch (...) {
        Free(task);
        throw;
    }
    Free(task);
    if (error)
        std::rethrow_exception(error);
    return 0;
}

// A queued task is taken out, completed and freed on the calling thread. A running one is only
// flagged and has to notice that itself; an unknown handle gives wrAbandoned.
TWaitResult TNUXTaskDispatcher::Cancel(TNUXTaskHandle handle, DWORD waitTimeOut)
{
    if (!handle)
        return wrAbandoned;
    TNUXTask* queued;
    TComPtr<INUXTaskEvent> event;
    {
        std::lock_guard lock(FLock);
        queued = FindTask(FTasks, handle);
        if (queued) {
            queued->FCanceled.store(1);
            FTasks.Extract(queued);
        } else if (TNUXTask* running = FindTask(FActiveTasks, handle)) {
            running->FCanceled.exchange(1);
            // This reference keeps the event alive after the task is freed.
            event = running->FEvent;
        }
    }
    // The completion runs outside the lock: a synchronous completion waits for
    // the main thread, which may itself be waiting for the lock.
    if (queued) {
        CompleteQuietly(queued);
        Free(queued);
        return wrSignaled;
    }
    // The event is signalled only after the task has ended, so a task that waits here for its own
    // handle without a time limit never returns.
    return event ? event->WaitFor(waitTimeOut) : wrAbandoned;
}

TWaitResult TNUXTaskDispatcher::WaitFor(TNUXTaskHandle handle, DWORD waitTimeOut)
{
    TComPtr<INUXTaskEvent> event;
    TNUXTask* refused = nullptr;
    {
        std::lock_guard lock(FLock);
        TNUXTask* task = FindTask(FTasks, handle);
        // A queued task is started at once, whatever the limit: otherwise a task waiting for it
        // might hold the very place it needs. If the pool refuses it, FinishRefused signals the
        // event and the wait below returns.
        if (task)
            refused = StartTask(task);
        else
            task = FindTask(FActiveTasks, handle);
        if (task)
            event = task->FEvent;
    }
    FinishRefused(refused);
    return event ? event->WaitFor(waitTimeOut) : wrAbandoned;
}

bool TNUXTaskDispatcher::WaitFor(TNUXTaskHandle handle)
{
    const TWaitResult result = WaitFor(handle, INFINITE);
    // wrAbandoned counts as done, because a task that has ended is no longer found in either list.
    return result == wrSignaled || result == wrAbandoned;
}

bool TNUXTaskDispatcher::IsCurrentTaskCanceled()
{
    const TNUXTask* task = gCurrentTask;
    // False on threads that run no pool task, and for a task of another dispatcher.
    return task && task->FOwner == this && task->Canceled();
}

void TNUXTaskDispatcher::SetMaxActiveTasks(Integer value)
{
    TNUXTask* refused;
    {
        std::lock_guard lock(FLock);
        // At least 1, since 0 is the shutdown value that stops TryStartNext.
        FMaxActiveTasks = std::max(value, 1);
        refused = TryStartNext();
    }
    FinishRefused(refused);
}

bool TNUXTaskDispatcher::UseCpuUsageMonitor() const { return FCpuUsageMonitor->Enabled(); }

void TNUXTaskDispatcher::SetUseCpuUsageMonitor(bool value)
{
    if (!IsMainThread())
        throw EArgumentException(u"");
    FCpuUsageMonitor->SetEnabled(value);
}

void TNUXTaskDispatcher::CpuUsageMonitorTick(TObject* sender)
{
    // Moves the samples up by one from the back, as the ranges overlap; the oldest falls off and
    // slot 0 is free for the newest.
    std::move_backward(FCpuUsageLog, FCpuUsageLog + CpuMonitorSamples - 1, FCpuUsageLog + CpuMonitorSamples);
    FCpuUsageLog[0] = ReadCpuUsage();
    TNUXTask* refused = nullptr;
    {
        std::lock_guard lock(FLock);
        // Ten ticks must pass after a start made here before the next one, so the average then
        // holds only samples taken since.
        FCpuUsageMonitorCounter = std::min(FCpuUsageMonitorCounter + 1, CpuMonitorSamples);
        if (FCpuUsageMonitorCounter < CpuMonitorSamples)
            return;
        Integer sum = 0;
        for (Integer sample : FCpuUsageLog)
            sum += sample;
        // Integer division: a sum of 809 gives 80 and lets a task start, 810 gives 81 and does
        // not.
        if (sum / CpuMonitorSamples > CpuMonitorMaxAverage)
            return;
        if (FTasks.Count() > 0) {
            // Started without a look at FMaxActiveTasks, so waiting work gets through when the
            // running tasks leave the processor idle enough.
            refused = StartTask(FTasks[0]);
            FCpuUsageMonitorCounter = 0;
        }
    }
    FinishRefused(refused);
}

Integer TNUXTaskDispatcher::ReadCpuUsage() { return CpuUsageSince(FPrevSystemTimes); }

bool TNUXTaskDispatcher::QueueWorkItem(LPTHREAD_START_ROUTINE routine, void* context, TThreadLane lane)
{
    return QueueUserWorkItem(routine, context, WT_EXECUTELONGFUNCTION, lane) != 0;
}

DWORD TNUXTaskDispatcher::TaskPoolWorkItem(void* context)
{
    auto* task = static_cast<TNUXTask*>(context);
    // Read now, because ExecuteTask frees the task.
    TNUXTaskDispatcher* owner = task->FOwner;
    TThread::NameThreadForDebugging(u"ThreadPool - " + task->ClassName());
    owner->ExecuteTask(task);
    TThread::NameThreadForDebugging(u"ThreadPool - Idle");
    owner->FLiveTasks.fetch_sub(1); // the last touch: the dispatcher may go now
    return 0;
}

void TNUXTaskDispatcher::ExecuteTask(TNUXTask* task)
{
    task->FThreadID.store(GetCurrentThreadId());
    gCurrentTask = task;
    try {
        task->Execute();
    } catch (...) {
        task->FFatalException = std::current_exception();
        ReportTaskError(task, u"failed", task->FFatalException);
    }
    // Completed while still in FActiveTasks, so Cancel and WaitFor can find it and its place is
    // not given away yet.
    CompleteQuietly(task);
    TNUXTask* refused;
    {
        std::lock_guard lock(FLock);
        FActiveTasks.Remove(task);
        // Cleared before the task is freed, as the completion of a refused task may run on this
        // thread next.
        gCurrentTask = nullptr;
        refused = TryStartNext();
    }
    FinishRefused(refused);
    SignalFreed(task);
}

void TNUXTaskDispatcher::Enqueue(TNUXTask* task)
{
    // Walks back past lower priorities only, so equal ones keep their order of arrival: 2 added to
    // 3, 2, 2, 1 goes in at index 3, before the 1.
    Integer index = FTasks.Count();
    while (index > 0 && TNUXTaskComparer(FTasks[index - 1], task) > 0)
        --index;
    FTasks.Insert(index, task);
}

// Needs FLock held and the task in FTasks. Returns null when the pool took it; otherwise the task
// itself, now in neither list and with its error stored, for the caller to pass to FinishRefused
// after leaving the lock.
TNUXTask* TNUXTaskDispatcher::StartTask(TNUXTask* task)
{
    task->FOwner = this;
    task->FEvent = TComPtr<INUXTaskEvent>(New<TNUXTaskEvent>());
    FTasks.Extract(task);
    FActiveTasks.Add(task);
    // Counted before the work item is queued, since that may run at once and counts itself out
    // without taking the lock.
    FLiveTasks.fetch_add(1);
    if (QueueWorkItem(&TaskPoolWorkItem, task, ThreadLaneOfPriority(task->GetPriority())))
        return nullptr;
    // Saved at once, before the calls below can overwrite errno.
    const int error = errno;
    FLiveTasks.fetch_sub(1);
    FActiveTasks.Remove(task);
    // Thrown and caught on the spot to turn the error code into an exception that the task can
    // keep.
    try {
        RaiseLastOSError(error, u"Starting " + task->ClassName());
    } catch (...) {
        task->FFatalException = std::current_exception();
    }
    return task;
}

TNUXTask* TNUXTaskDispatcher::TryStartNext()
{
    if (FActiveTasks.Count() < FMaxActiveTasks && FTasks.Count() > 0)
        return StartTask(FTasks[0]);
    return nullptr;
}

// Accepts null, so callers can pass on what a start returned. Call it without FLock, because the
// completion may wait for the main thread.
void TNUXTaskDispatcher::FinishRefused(TNUXTask* task)
{
    if (!task)
        return;
    ReportTaskError(task, u"could not start", task->FFatalException);
    CompleteQuietly(task);
    SignalFreed(task);
}

// The task goes before its event is signalled: whoever waited for it finds
// nothing of it left running.
void TNUXTaskDispatcher::SignalFreed(TNUXTask* task)
{
    const TComPtr<INUXTaskEvent> event = task->FEvent;
    Free(task);
    event->Signal();
}

void TNUXTaskDispatcher::CancelAll()
{
    {
        std::lock_guard lock(FLock);
        // Flags them all before waiting for the first, so that they wind down side by side.
        for (TNUXTask* task : FActiveTasks)
            task->FCanceled.exchange(1);
    }
    for (;;) {
        TNUXTaskHandle handle;
        {
            std::lock_guard lock(FLock);
            if (FActiveTasks.Count() == 0)
                break;
            // The list changes while the lock is open, so each round takes its head anew; if that
            // task ends before Cancel looks for it, the loop simply goes on.
            handle = FActiveTasks[0]->FHandle;
        }
        Cancel(handle, INFINITE);
    }
    // Tasks that left the list just before are still being freed.
    while (FLiveTasks.load() > 0)
        Sleep(1);
}
