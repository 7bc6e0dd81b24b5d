/*
 * Watches folders through change-notification handles on background threads and carries each
 * change to the main thread as a task's event. Registering or removing a task rebuilds the whole
 * set of handles and threads under FLock. A thread that sees a change calls HandleChange, which
 * crosses to the main thread, checks that the task is still registered, and fires the event at
 * once or through the task's delay timer. FileSystemWatcher makes the one watcher on first use,
 * and the unit's finalizer frees it.
 */
#include "Playlists/NUX.Utils.FileSystem.Watcher.h"

#include <algorithm>
#include <mutex>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/ChangeNotifications.h"
#include "platform/os/ErrorMode.h"
#include "platform/os/Files.h"

IMPLEMENT_CLASS(TNUXFileSystemWatcherCustomTask, [](TClassBuilder<TNUXFileSystemWatcherCustomTask>& c) {
    c.Implements<INUXFileSystemWatcherTask>();
})
IMPLEMENT_CLASS(TNUXFileSystemWatcherTask)
IMPLEMENT_CLASS(TNUXFileSystemWatcherFileTask)
IMPLEMENT_CLASS(TNUXFileSystemWatcher)

namespace {
constexpr Cardinal CombineDelay = 2000; // ms after the last change of a burst

// Turns a set of changes into the system's bit mask. The set {fscFiles, fscSize, fscLastWriteTime}
// gives 0x1 | 0x8 | 0x10 = 0x19.
DWORD NotifyFilter(TNUXFileSystemChanges AChanges)
{
    // Indexed by TNUXFileSystemChange, so the order must follow that enum's; a value added there
    // needs its flag here at the same position.
    static constexpr DWORD Flags[] = {FILE_NOTIFY_CHANGE_FILE_NAME, FILE_NOTIFY_CHANGE_DIR_NAME,
                                      FILE_NOTIFY_CHANGE_ATTRIBUTES, FILE_NOTIFY_CHANGE_SIZE,
                                      FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_LAST_ACCESS};
    DWORD filter = 0;
    for (TNUXFileSystemChange change : AChanges)
        filter |= Flags[change];
    return filter;
}
} // namespace

// --- Tasks ---------------------------------------------------------------------

TNUXFileSystemWatcherCustomTask::TNUXFileSystemWatcherCustomTask(const TNUXFileSystemWatcherNotifyEvent& AEvent,
                                                                 TNUXFileSystemChanges AChanges,
                                                                 bool ACombineSerialChanges)
    : FChanges(AChanges), FCombineSerialChanges(ACombineSerialChanges), FEvent(AEvent), FPaths(New<TNUXSearchPaths>())
{
}

TNUXFileSystemWatcherCustomTask::~TNUXFileSystemWatcherCustomTask()
{
    Free(FDelayTimer);
    Free(FPaths);
}

void TNUXFileSystemWatcherCustomTask::HandleChange()
{
    // The closure can hold a bare this because the call blocks until it has run, and the calling
    // thread's own task list keeps the task alive meanwhile.
    TNUXMainThread::RunImmediately([this] { ChangedInMainThread(); });
}

// Runs on the main thread for each change. The order of the checks matters: registration first,
// then a rebuild in progress, and only then the event or the timer.
void TNUXFileSystemWatcherCustomTask::ChangedInMainThread()
{
    // A change that was on its way when Remove ran goes nowhere.
    TNUXFileSystemWatcher* watcher = FileSystemWatcher();
    if (!watcher || !watcher->IsRegistered(this))
        return;
    // Served while the watcher stops its threads: run it once that is done.
    if (watcher->FRebuilding) {
        // The postponed call outlives the thread that reported the change, and with it that
        // thread's reference, so the closure takes a counted one. The registration check runs
        // again then, which drops the change if the task was removed in between.
        TComPtr<TNUXFileSystemWatcherCustomTask> self(this);
        TNUXMainThread::RunPostponed([self] { self->ChangedInMainThread(); });
        return;
    }
    if (!FCombineSerialChanges)
        DoChanged();
    else if (!FDelayTimer)
        FDelayTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXFileSystemWatcherCustomTask::DelayTimerTick), CombineDelay);
    else {
        // A further change pushes the call back by the full delay: changes at 0, 500 and 1500 ms
        // give one call at about 3500 ms. The timer must be enabled again here because the tick of
        // an earlier burst switched it off.
        FDelayTimer->SetEnabled(true);
        FDelayTimer->Restart();
    }
}

void TNUXFileSystemWatcherCustomTask::DelayTimerTick(TObject*)
{
    // Makes the timer fire once per burst. It is stopped before the event runs, so a handler that
    // takes long does not meet a second tick.
    FDelayTimer->SetEnabled(false);
    DoChanged();
}

// Last step of both paths, immediate and combined. A derived task overrides it to decide whether
// the change concerns it, and calls this one to fire the event.
void TNUXFileSystemWatcherCustomTask::DoChanged()
{
    if (FEvent)
        FEvent(this);
}

void TNUXFileSystemWatcherTask::AddFolder(const UnicodeString& APath, bool ARecursive)
{
    GetPaths()->Add(WideIncludeTrailingPathDelimiter(APath), ARecursive);
}

TNUXFileSystemWatcherFileTask::TNUXFileSystemWatcherFileTask(const UnicodeString& AFileName,
                                                             const TNUXFileSystemWatcherNotifyEvent& AEvent)
    : TNUXFileSystemWatcherCustomTask(AEvent, {fscFiles, fscSize, fscLastWriteTime}, true), FFileName(AFileName)
{
    // Takes the baseline that DoChanged compares with, so the first event needs a real difference
    // from the file's state at creation.
    ReadFileState(FFileLastWriteTime, FFileSize);
    // The system watches folders, not files, so the file's own folder is watched without its
    // subfolders.
    GetPaths()->Add(WideIncludeTrailingPathDelimiter(WideExtractFilePath(AFileName)), false);
}

// Gives the pair 0 and 0 for a missing file, so deleting or creating a file that has a time shows
// up as a difference like any other edit.
void TNUXFileSystemWatcherFileTask::ReadFileState(TDateTime& ALastWriteTime, Int64& ASize) const
{
    if (!FileAge(FFileName, ALastWriteTime))
        ALastWriteTime = 0;
    // A negative size is raised to 0, the same value a missing file has.
    ASize = std::max<Int64>(GetFileSize(FFileName), 0);
}

// Runs when the folder has been quiet for the combining delay, as this task is always created with
// combining on. Several writes to the file within one burst therefore give one comparison and at
// most one event.
void TNUXFileSystemWatcherFileTask::DoChanged()
{
    TDateTime lastWriteTime;
    Int64 size;
    ReadFileState(lastWriteTime, size);
    if (lastWriteTime == FFileLastWriteTime && size == FFileSize)
        return; // another file of the folder
    // Stored before the event fires, so the next comparison starts from the state now being
    // reported.
    FFileLastWriteTime = lastWriteTime;
    FFileSize = size;
    TNUXFileSystemWatcherCustomTask::DoChanged();
}

// --- Threads -------------------------------------------------------------------

// Waits for up to 64 handles and hands each change to its task.
class TNUXFileSystemWatcherThread : public TNUXThread {
    DECLARE_CLASS(TNUXFileSystemWatcherThread, TNUXThread)
public:
    // Created suspended: Rebuild fills in the handles first and calls Start last, so the arrays do
    // not change while Execute reads them.
    TNUXFileSystemWatcherThread() : TNUXThread(true) {}
    ~TNUXFileSystemWatcherThread() override { CloseHandles(); }

    bool IsFull() const { return FHandleCount == Integer(MAXIMUM_WAIT_OBJECTS); }
    Integer HandleCount() const { return FHandleCount; }
    // Handle and task are added as a pair, so one index serves both lists. There is no bounds
    // check: the caller must stop once IsFull returns true, as Rebuild does by moving on to a new
    // thread.
    void AddHandle(HANDLE AHandle, TNUXFileSystemWatcherCustomTask* ATask)
    {
        FHandles[FHandleCount++] = AHandle;
        FTasks.emplace_back(ATask);
    }

    // Closing the handles ends the wait.
    void Terminate() override
    {
        // The flag is set before the handles close, so Execute finds Terminated() true when its
        // wait returns and does not take the return for a change.
        TNUXThread::Terminate();
        CloseHandles();
    }

protected:
    void Execute() override
    {
        NameThreadForDebugging(u"FileSystemWatcher");
        while (!Terminated()) {
            DWORD result = WaitForMultipleObjects(DWORD(FHandleCount), FHandles, 0, INFINITE);
            // A failed wait returns 0xFFFFFFFF, which is above every valid index, so it ends the
            // thread too instead of indexing past the tasks.
            if (Terminated() || result >= WAIT_OBJECT_0 + DWORD(FHandleCount))
                break;
            const DWORD index = result - WAIT_OBJECT_0;
            // Blocks until the main thread has taken the change. This thread's other handles wait
            // meanwhile, but they stay signalled, so their changes are seen on a later round.
            FTasks[index]->HandleChange();
            // Arms the handle for the next change. Without this call it would stay signalled and
            // the loop would report the same change without end.
            FindNextChangeNotification(FHandles[index]);
        }
    }

private:
    void CloseHandles()
    {
        // Reached from Terminate and again from the destructor. FClosed lets only the first call
        // close the handles; by the second, the system may have given the same handle values to
        // something else.
        std::lock_guard guard(FCloseLock);
        for (Integer i = 0; i < FHandleCount && !FClosed; ++i)
            FindCloseChangeNotification(FHandles[i]);
        FClosed = true;
    }

    Integer FHandleCount = 0;
    HANDLE FHandles[MAXIMUM_WAIT_OBJECTS] = {};
    // The tasks of the handles, in handle order; the thread reads them without the watcher's lock.
    std::vector<TComPtr<TNUXFileSystemWatcherCustomTask>> FTasks;
    std::mutex FCloseLock;
    bool FClosed = false;
};

IMPLEMENT_CLASS(TNUXFileSystemWatcherThread)

// --- Watcher -------------------------------------------------------------------

TNUXFileSystemWatcher::~TNUXFileSystemWatcher()
{
    // The list is emptied before the threads are stopped, so the watcher no longer refers to
    // threads that are being freed.
    StopThreads(std::exchange(FActiveThreads, {}));
    // Callers may still hold references to their tasks, so a task can outlive the watcher; its
    // pending timer must not fire after that.
    for (auto& task : FTasks)
        if (task->FDelayTimer)
            task->FDelayTimer->SetEnabled(false);
}

TComPtr<INUXFileSystemWatcherTask> TNUXFileSystemWatcher::Add(const UnicodeString& APath,
                                                              const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                                              bool ARecursive, TNUXFileSystemChanges AChanges,
                                                              bool ACombineSerialChanges)
{
    auto* task = New<TNUXFileSystemWatcherTask>(AChangeEvent, AChanges, ACombineSerialChanges);
    task->AddFolder(APath, ARecursive);
    return Register(task);
}

TComPtr<INUXFileSystemWatcherTask> TNUXFileSystemWatcher::Add(TNUXSearchPaths* APaths,
                                                              const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                                              TNUXFileSystemChanges AChanges, bool ACombineSerialChanges)
{
    auto* task = New<TNUXFileSystemWatcherTask>(AChangeEvent, AChanges, ACombineSerialChanges);
    // All the folders go into one task, so they share one event and one combining timer.
    for (Integer i = 0; i < APaths->Count(); ++i)
        task->AddFolder(APaths->Paths(i), APaths->Recursive(i));
    return Register(task);
}

TComPtr<INUXFileSystemWatcherTask> TNUXFileSystemWatcher::Add(TNUXStringList* APaths,
                                                              const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                                              bool ARecursive, TNUXFileSystemChanges AChanges,
                                                              bool ACombineSerialChanges)
{
    auto* task = New<TNUXFileSystemWatcherTask>(AChangeEvent, AChanges, ACombineSerialChanges);
    for (Integer i = 0; i < APaths->Count(); ++i)
        task->AddFolder(APaths->Strings(i), ARecursive);
    return Register(task);
}

TComPtr<INUXFileSystemWatcherTask> TNUXFileSystemWatcher::AddFile(const UnicodeString& AFileName,
                                                                  const TNUXFileSystemWatcherNotifyEvent& AChangeEvent)
{
    return Register(New<TNUXFileSystemWatcherFileTask>(AFileName, AChangeEvent));
}

// Takes a counted reference to the task and rebuilds all handles, not only those of the new task.
// The cost of a call therefore grows with the number of folders already watched.
TComPtr<INUXFileSystemWatcherTask> TNUXFileSystemWatcher::Register(TNUXFileSystemWatcherCustomTask* ATask)
{
    TComPtr<TNUXFileSystemWatcherCustomTask> task(ATask);
    std::lock_guard guard(FLock);
    FTasks.push_back(task);
    Rebuild();
    return TComPtr<INUXFileSystemWatcherTask>(task.Get());
}

void TNUXFileSystemWatcher::Remove(TComPtr<INUXFileSystemWatcherTask>& ATask)
{
    // Clears the caller's pointer even when the task turns out not to be registered. Being
    // declared before the guard, this reference is dropped after the lock is released, so a last
    // release does not destroy the task under FLock.
    TComPtr<INUXFileSystemWatcherTask> removed = std::move(ATask);
    if (!removed)
        return;
    std::lock_guard guard(FLock);
    auto it = std::find_if(FTasks.begin(), FTasks.end(),
                           [&](auto& task) { return static_cast<INUXFileSystemWatcherTask*>(task.Get()) == removed.Get(); });
    if (it == FTasks.end())
        return;
    // Unregistered first: a change that a stopping thread hands over now is dropped.
    TComPtr<TNUXFileSystemWatcherCustomTask> task = std::move(*it);
    FTasks.erase(it);
    if (task->FDelayTimer)
        task->FDelayTimer->SetEnabled(false);
    Rebuild();
}

// Called from ChangedInMainThread, also while Remove or Register holds FLock on the main thread
// and waits for old threads there. The lock must therefore let its own thread enter again.
bool TNUXFileSystemWatcher::IsRegistered(INUXFileSystemWatcherTask* ATask)
{
    std::lock_guard guard(FLock);
    return std::any_of(FTasks.begin(), FTasks.end(),
                       [&](auto& task) { return static_cast<INUXFileSystemWatcherTask*>(task.Get()) == ATask; });
}

Integer TNUXFileSystemWatcher::ThreadCount()
{
    std::lock_guard guard(FLock);
    return Integer(FActiveThreads.size());
}

Integer TNUXFileSystemWatcher::ActiveHandleCount()
{
    std::lock_guard guard(FLock);
    return Integer(FActiveTasks.size());
}

void TNUXFileSystemWatcher::StopThreads(const std::vector<TNUXFileSystemWatcherThread*>& AThreads)
{
    // The waits for the threads serve the calls they make into the main
    // thread meanwhile; FRebuilding sends those calls round again.
    FRebuilding = true;
    // All threads are told to stop before the first wait, so they wind down side by side instead
    // of one after another.
    for (TNUXFileSystemWatcherThread* thread : AThreads)
        thread->Terminate();
    for (TNUXFileSystemWatcherThread* thread : AThreads) {
        thread->WaitFor();
        Free(thread);
    }
    FRebuilding = false;
}

// Called with FLock held. It opens handles for every path of every task, fills threads with up to
// 64 each, stops the old threads and starts the new ones last. With 130 watchable paths there are
// threads of 64, 64 and 2 handles, so ThreadCount gives 3 and ActiveHandleCount 130.
void TNUXFileSystemWatcher::Rebuild()
{
    // The new handles open before the old ones close, so that the folders
    // both watch keep their system watches (dropping one is slow).
    std::vector<TNUXFileSystemWatcherThread*> oldThreads = std::exchange(FActiveThreads, {});
    FActiveTasks.clear();
    DWORD oldMode = 0;
    // Keeps the system from showing an error box for a drive without a medium; the open simply
    // fails. The thread's former mode is put back after the loop.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    TNUXFileSystemWatcherThread* thread = nullptr;
    for (auto& task : FTasks) {
        TNUXSearchPaths* paths = task->GetPaths();
        for (Integer i = 0; i < paths->Count(); ++i) {
            // Read afresh for each path, so leaving out fscFolders for a non-recursive path does
            // not carry over to the next one.
            TNUXFileSystemChanges changes = task->GetChanges();
            if (!paths->Recursive(i))
                changes.Exclude(fscFolders);
            HANDLE handle = FindFirstChangeNotification(paths->Paths(i), paths->Recursive(i), NotifyFilter(changes));
            if (handle == INVALID_HANDLE_VALUE)
                continue; // cannot be watched: no events for it
            if (!thread)
                thread = New<TNUXFileSystemWatcherThread>();
            thread->AddHandle(handle, task.Get());
            FActiveTasks.push_back(task.Get());
            if (thread->IsFull()) {
                FActiveThreads.push_back(thread);
                thread = nullptr;
            }
        }
    }
    // The last thread is usually only partly filled and has not been stored by the loop. With no
    // handle at all, no thread exists.
    if (thread)
        FActiveThreads.push_back(thread);
    SetThreadErrorMode(oldMode, nullptr);
    StopThreads(oldThreads);
    // Started only after the old threads are gone. A change that came since the new handles were
    // opened keeps them signalled, so the first wait picks it up.
    for (TNUXFileSystemWatcherThread* started : FActiveThreads)
        started->Start();
}

// --- The one watcher -----------------------------------------------------------

namespace {
std::mutex WatcherLock;
TNUXFileSystemWatcher* Watcher = nullptr;
bool WatcherShutDown = false;
} // namespace

// Callers must handle a null result, which ChangedInMainThread takes as a reason to drop the
// change.
TNUXFileSystemWatcher* FileSystemWatcher()
{
    std::lock_guard guard(WatcherLock);
    if (!Watcher && !WatcherShutDown)
        Watcher = New<TNUXFileSystemWatcher>();
    return Watcher;
}

const TUnit NUXUtilsFileSystemWatcherUnit{"NUX.Utils.FileSystem.Watcher", [] { WatcherShutDown = false; }, [] {
                                              TNUXFileSystemWatcher* watcher;
                                              {
                                                  std::lock_guard guard(WatcherLock);
                                                  WatcherShutDown = true;
                                                  watcher = std::exchange(Watcher, nullptr);
                                              }
                                              // Freed outside the lock: stopping the threads
                                              // serves their pending main-thread calls, and those
                                              // call FileSystemWatcher, which would lock the same
                                              // non-recursive mutex again. They get null there and
                                              // give up.
                                              Free(watcher);
                                          }};
