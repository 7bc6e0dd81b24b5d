#pragma once
// Watch tasks over folders (or one file) that call back on the main thread
// when something changes there. One watcher serves them all with
// change-notification handles, at most 64 to a background thread; a burst of
// changes can be combined into one call 2000 ms after its last change.
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.FileSystem.SearchPaths.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Set.h"

DECLARE_ENUM(TNUXFileSystemChange, fscFiles, fscFolders, fscAttributes, fscSize, fscLastWriteTime, fscLastAccessTime)
using TNUXFileSystemChanges = TSet<TNUXFileSystemChange>;

struct INUXFileSystemWatcherTask;
using TNUXFileSystemWatcherNotifyEvent = TEvent<void(INUXFileSystemWatcherTask* ATask)>;

struct INUXFileSystemWatcherTask : virtual IUnknown {
    DECLARE_INTERFACE(INUXFileSystemWatcherTask, IUnknown, "{06030675-6000-49BA-9435-55FD5326ADE5}")
    // From a watcher thread, when one of the task's folders changed.
    virtual void HandleChange() = 0;
    virtual TNUXFileSystemChanges GetChanges() = 0;
    virtual TNUXSearchPaths* GetPaths() = 0;
};

class TNUXFileSystemWatcherCustomTask : public TNUXInterfacedObject, public virtual INUXFileSystemWatcherTask {
    DECLARE_CLASS(TNUXFileSystemWatcherCustomTask, TNUXInterfacedObject)
public:
    TNUXFileSystemWatcherCustomTask(const TNUXFileSystemWatcherNotifyEvent& AEvent, TNUXFileSystemChanges AChanges,
                                    bool ACombineSerialChanges);
    ~TNUXFileSystemWatcherCustomTask() override;

    // Waits until the main thread has taken the change: at once, or by
    // restarting the combining timer.
    void HandleChange() override;
    TNUXFileSystemChanges GetChanges() override { return FChanges; }
    TNUXSearchPaths* GetPaths() override { return FPaths; }

protected:
    virtual void DoChanged();

private:
    friend class TNUXFileSystemWatcher;
    void ChangedInMainThread();
    void DelayTimerTick(TObject* ASender);

    TNUXFileSystemChanges FChanges;
    bool FCombineSerialChanges;
    TNUXTimer* FDelayTimer = nullptr;
    TNUXFileSystemWatcherNotifyEvent FEvent;
    TNUXSearchPaths* FPaths;
};

// Folders, each with a trailing delimiter.
class TNUXFileSystemWatcherTask : public TNUXFileSystemWatcherCustomTask {
    DECLARE_CLASS(TNUXFileSystemWatcherTask, TNUXFileSystemWatcherCustomTask)
public:
    using TNUXFileSystemWatcherCustomTask::TNUXFileSystemWatcherCustomTask;
    void AddFolder(const UnicodeString& APath, bool ARecursive);
};

// One file, through its folder: calls back only when the file's size or
// last-write time differs from what was last seen (both 0 while it is missing).
class TNUXFileSystemWatcherFileTask : public TNUXFileSystemWatcherCustomTask {
    DECLARE_CLASS(TNUXFileSystemWatcherFileTask, TNUXFileSystemWatcherCustomTask)
public:
    TNUXFileSystemWatcherFileTask(const UnicodeString& AFileName, const TNUXFileSystemWatcherNotifyEvent& AEvent);

protected:
    void DoChanged() override;

private:
    void ReadFileState(TDateTime& ALastWriteTime, Int64& ASize) const;

    TDateTime FFileLastWriteTime = 0;
    UnicodeString FFileName;
    Int64 FFileSize = 0;
};

class TNUXFileSystemWatcherThread;

class TNUXFileSystemWatcher : public TObject {
    DECLARE_CLASS(TNUXFileSystemWatcher, TObject)
public:
    TNUXFileSystemWatcher() = default;
    ~TNUXFileSystemWatcher() override;

    TComPtr<INUXFileSystemWatcherTask> Add(const UnicodeString& APath, const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                           bool ARecursive, TNUXFileSystemChanges AChanges, bool ACombineSerialChanges);
    TComPtr<INUXFileSystemWatcherTask> Add(TNUXSearchPaths* APaths, const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                           TNUXFileSystemChanges AChanges, bool ACombineSerialChanges);
    TComPtr<INUXFileSystemWatcherTask> Add(TNUXStringList* APaths, const TNUXFileSystemWatcherNotifyEvent& AChangeEvent,
                                           bool ARecursive, TNUXFileSystemChanges AChanges, bool ACombineSerialChanges);
    TComPtr<INUXFileSystemWatcherTask> AddFile(const UnicodeString& AFileName,
                                               const TNUXFileSystemWatcherNotifyEvent& AChangeEvent);
    // Registers a task the caller made (a kind of its own).
    TComPtr<INUXFileSystemWatcherTask> Register(TNUXFileSystemWatcherCustomTask* ATask);
    // No event of the task comes once this has returned; clears ATask.
    void Remove(TComPtr<INUXFileSystemWatcherTask>& ATask);

    bool IsRegistered(INUXFileSystemWatcherTask* ATask);
    // The threads serving handles now, and the tasks of their handles in order.
    Integer ThreadCount();
    Integer ActiveHandleCount();

private:
    friend class TNUXFileSystemWatcherCustomTask;
    void StopThreads(const std::vector<TNUXFileSystemWatcherThread*>& AThreads);
    // Serves the registered tasks with new threads in place of the old ones.
    void Rebuild();

    std::vector<TNUXFileSystemWatcherCustomTask*> FActiveTasks;
    std::vector<TNUXFileSystemWatcherThread*> FActiveThreads;
    TNUXCriticalSection FLock;
    std::vector<TComPtr<TNUXFileSystemWatcherCustomTask>> FTasks;
    bool FRebuilding = false; // calls served while threads stop come back later
};

// The process's watcher, made on first use; nil once shutdown has begun.
TNUXFileSystemWatcher* FileSystemWatcher();

// Frees the watcher at shutdown (after the timers' and threading units start).
extern const TUnit NUXUtilsFileSystemWatcherUnit;
