/*
 * Checks the file system watcher against real files in a temporary folder: which changes lead to a
 * callback, when it comes, and that none follows a removal. Changes are noticed in real time by
 * the watcher's threads, while the delay that combines a burst runs on a fake clock. A test
 * therefore waits for an event to learn that a change has been taken, and only then moves the
 * clock and pumps messages to let timers fire.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/NUX.Utils.FileSystem.Watcher.h"
#include "platform/win/Windows.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestGuard.h"

namespace {
namespace fs = std::filesystem;

// Moves only when Advance() adds to it and isn't set back between tests, so time never runs
// backwards.
std::atomic<UInt64> gWatcherNow{5000000};
UInt64 WatcherTestClock() { return gWatcherNow.load(); }

// Creates an empty file: one name change and nothing else.
void TouchNewFile(const std::string& name) { close(open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)); }

// Counts the callbacks and remembers the last task named.
struct TWatchCalls {
    Integer Count = 0;
    INUXFileSystemWatcherTask* Last = nullptr;
    TNUXEvent Called{false, false};
    void Changed(INUXFileSystemWatcherTask* ATask)
    {
        ++Count;
        Last = ATask;
        // Signalled last, so whoever waits on it finds Count and Last up to date.
        Called.Signal();
    }
    // The event is bound to this object, which must therefore outlive the task. The tests remove
    // their tasks before the object goes out of scope.
    TNUXFileSystemWatcherNotifyEvent Event() { return TNUXFileSystemWatcherNotifyEvent(this, &TWatchCalls::Changed); }
};

// A folder task that tells when the main thread has taken a change.
class TProbedWatchTask : public TNUXFileSystemWatcherTask {
    DECLARE_CLASS(TProbedWatchTask, TNUXFileSystemWatcherTask)
public:
    using TNUXFileSystemWatcherTask::TNUXFileSystemWatcherTask;
    // The signal comes after the base has dealt with the change. Once a test's wait returns, a
    // combining task has its delay running and the clock may be moved.
    void HandleChange() override
    {
        TNUXFileSystemWatcherTask::HandleChange();
        Handled.Signal();
    }
    TNUXEvent Handled{false, false};
};
IMPLEMENT_CLASS(TProbedWatchTask)

class FileSystemWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock is in place before the timer unit starts and is taken away only after the
        // units have stopped, so no timer sees both clocks.
        SetTimerClock(&WatcherTestClock);
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                    &NUXUtilsFileSystemWatcherUnit});
    }
    void TearDown() override
    {
        StopUnits();
        SetTimerClock(nullptr);
    }
    // Runs until the queue is empty, so that a count read afterwards includes everything that was
    // already posted.
    static void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    static void Advance(UInt64 ms)
    {
        // The clock moves first; timers that became due by the new time then fire while the
        // messages are pumped.
        gWatcherNow += ms;
        Pump();
    }
    // A probed task over one folder; `probe` names it for the test.
    TComPtr<INUXFileSystemWatcherTask> AddProbed(const UnicodeString& APath, TWatchCalls& ACalls, bool ARecursive,
                                                 TNUXFileSystemChanges AChanges, bool ACombine, TProbedWatchTask*& AProbe)
    {
        // The raw pointer in AProbe is good only as long as the task is registered or the returned
        // reference is held. The folder is added before registration, so the watcher gets a
        // complete task.
        AProbe = New<TProbedWatchTask>(ACalls.Event(), AChanges, ACombine);
        AProbe->AddFolder(APath, ARecursive);
        return FileSystemWatcher()->Register(AProbe);
    }
    TTestFolder Folder{"orvo-watch"};
};
} // namespace

TEST_F(FileSystemWatcherTest, BurstOfChangesGivesOneCallbackTwoSecondsAfterItsLast)
{
    fs::create_directories(Folder.Native("sub/deep"));
    TWatchCalls calls;
    TProbedWatchTask* probe;
    // Recursive, since the files are made two levels below the watched folder.
    auto task = AddProbed(Folder.Dir(), calls, true, {fscFiles}, true, probe);
    for (int i = 0; i < 10; ++i) {
        TouchNewFile(Folder.Native("sub/deep/" + std::to_string(i)));
        // Each change must be taken before the clock moves on; otherwise several could fall
        // together and the time of the last one would be uncertain.
        ASSERT_TRUE(probe->Handled.WaitFor(Guard)) << i;
        Advance(100);
    }
    EXPECT_EQ(calls.Count, 0);
    Advance(1890); // 1990 ms after the tenth
    EXPECT_EQ(calls.Count, 0);
    // Brings the total to 100 + 1890 + 20 = 2010 ms after the tenth change, just past the two
    // seconds.
    Advance(20);
    EXPECT_EQ(calls.Count, 1);
    EXPECT_EQ(calls.Last, task.Get());
    Advance(5000);
    EXPECT_EQ(calls.Count, 1) << "the timer stops after its tick";
    FileSystemWatcher()->Remove(task);
    // Remove also clears the reference passed to it.
    EXPECT_FALSE(task);
}

TEST_F(FileSystemWatcherTest, HundredThirtyFoldersRunOnThreeThreads)
{
    // Folders 1 to 99, the 100th alone, and 101 to 130, as three tasks.
    TWatchCalls calls;
    // The lists take 99 and 30 folders; with the single one in between that makes 130 handles.
    TNUXStringList before, after;
    for (int i = 1; i <= 130; ++i) {
        fs::create_directory(Folder.Native(std::to_string(i)));
        if (i != 100)
            (i < 100 ? before : after).Add(Folder.Path(std::to_string(i)));
    }
    std::vector<TComPtr<INUXFileSystemWatcherTask>> tasks;
    tasks.push_back(FileSystemWatcher()->Add(&before, calls.Event(), false, {fscFiles}, false));
    tasks.push_back(FileSystemWatcher()->Add(Folder.Path("100"), calls.Event(), false, {fscFiles}, false));
    tasks.push_back(FileSystemWatcher()->Add(&after, calls.Event(), false, {fscFiles}, false));
    // A Windows wait covers at most 64 handles, so two threads could serve no more than 128 of the
    // 130 folders and a third is needed.
    EXPECT_EQ(FileSystemWatcher()->ThreadCount(), 3);
    EXPECT_EQ(FileSystemWatcher()->ActiveHandleCount(), 130);
    TouchNewFile(Folder.Native("100/file"));
    ASSERT_TRUE(calls.Called.WaitFor(Guard));
    // A new empty file is a single name change and the task doesn't combine, so exactly one
    // callback is due.
    EXPECT_EQ(calls.Count, 1);
    EXPECT_EQ(calls.Last, tasks[1].Get());
    TouchNewFile(Folder.Native("130/file"));
    ASSERT_TRUE(calls.Called.WaitFor(Guard));
    EXPECT_EQ(calls.Last, tasks[2].Get()) << "on the third thread";
    for (auto& task : tasks)
        FileSystemWatcher()->Remove(task);
    // Threads end once their handles are gone, so none is left when the last task is removed.
    EXPECT_EQ(FileSystemWatcher()->ThreadCount(), 0);
}

TEST_F(FileSystemWatcherTest, FlatFolderTaskIsNotToldOfSubfolders)
{
    fs::create_directory(Folder.Native("old"));
    TWatchCalls calls;
    // fscFolders is asked for as well, so it is the flat watch and not the filter that keeps the
    // subfolder changes out.
    auto task = FileSystemWatcher()->Add(Folder.Dir(), calls.Event(), false, {fscFiles, fscFolders}, false);
    fs::create_directory(Folder.Native("new"));
    fs::rename(Folder.Native("old"), Folder.Native("renamed"));
    fs::remove(Folder.Native("renamed"));
    TouchNewFile(Folder.Native("file")); // comes after the folder changes, which are not told
    ASSERT_TRUE(calls.Called.WaitFor(Guard));
    // Lets any further queued callback arrive before the count is checked.
    Pump();
    EXPECT_EQ(calls.Count, 1);
    FileSystemWatcher()->Remove(task);
}

TEST_F(FileSystemWatcherTest, FileTaskCallsBackForItsOwnFileOnly)
{
    std::ofstream(Folder.Native("watched")) << "data";
    TWatchCalls calls, probeCalls;
    auto fileTask = FileSystemWatcher()->AddFile(Folder.Path("watched"), calls.Event());
    TProbedWatchTask* probe; // served after the file task, by the same thread
    // Its filter includes size and write time, so it is woken by the kinds of change that matter
    // to the file task. When the probe has been served, the file task has had its turn.
    auto probeTask = AddProbed(Folder.Dir(), probeCalls, false, {fscFiles, fscSize, fscLastWriteTime}, false, probe);

    std::ofstream(Folder.Native("other")) << "other";
    ASSERT_TRUE(probe->Handled.WaitFor(Guard));
    // Longer than the two-second delay, so a callback wrongly set going by the other file would
    // have come by now.
    Advance(2100);
    EXPECT_EQ(calls.Count, 0) << "another file of the folder";

    // A missing file counts as one of size and time 0, which differs from what was noted when the
    // task was added.
    fs::remove(Folder.Native("watched"));
    ASSERT_TRUE(probe->Handled.WaitFor(Guard));
    Advance(2100);
    EXPECT_EQ(calls.Count, 1) << "size and time became 0";
    EXPECT_EQ(calls.Last, fileTask.Get());
    FileSystemWatcher()->Remove(probeTask);
    FileSystemWatcher()->Remove(fileTask);
}

TEST_F(FileSystemWatcherTest, RemovedTaskGetsNoCallbackNotEvenAPendingOne)
{
    TWatchCalls calls;
    TProbedWatchTask* probe;
    auto task = AddProbed(Folder.Dir(), calls, false, {fscFiles}, true, probe);
    TouchNewFile(Folder.Native("file"));
    ASSERT_TRUE(probe->Handled.WaitFor(Guard));
    // The change has been taken but its two-second delay is still running, so a callback is
    // pending at this moment. The 3000 ms below would be enough for it to fire.
    FileSystemWatcher()->Remove(task);
    EXPECT_FALSE(task);
    Advance(3000);
    EXPECT_EQ(calls.Count, 0);
}

TEST_F(FileSystemWatcherTest, RemoveDuringABurstEndsTheCallbacksAtOnce)
{
    TWatchCalls calls, otherCalls;
    // Neither task combines its changes, so callbacks keep coming for as long as the writer runs.
    auto task = FileSystemWatcher()->Add(Folder.Dir(), calls.Event(), false, {fscFiles}, false);
    auto other = FileSystemWatcher()->Add(Folder.Dir(), otherCalls.Event(), false, {fscFiles}, false);
    // Names come and go all the time while the task is removed.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            std::string name = Folder.Native(std::to_string(i % 100));
            TouchNewFile(name);
            unlink(name.c_str());
        }
    });
    // Stops and joins the writer on every way out, including the early return of a failed ASSERT;
    // destroying a std::thread that is still joinable would end the program. Declared after the
    // flag and the thread, it is destroyed before them.
    struct TWriterStop {
        std::atomic<bool>& Stop;
        std::thread& Writer;
        ~TWriterStop()
        {
            Stop = true;
            Writer.join();
        }
    } writerStop{stop, writer};
    // Five callbacks make sure that the burst is well under way when the task is removed.
    while (calls.Count < 5)
        ASSERT_TRUE(calls.Called.WaitFor(Guard));
    FileSystemWatcher()->Remove(task);
    const Integer atRemove = calls.Count;
    // Calls queued or handed over meanwhile go nowhere; the other task's go on.
    const Integer otherAtRemove = otherCalls.Count;
    // Five more calls to the second task show that changes are still being delivered, so the
    // unchanged count of the first is due to its removal and not to silence.
    while (otherCalls.Count < otherAtRemove + 5) {
        ASSERT_TRUE(otherCalls.Called.WaitFor(Guard));
        Pump();
    }
    EXPECT_EQ(calls.Count, atRemove);
    FileSystemWatcher()->Remove(other);
}

TEST_F(FileSystemWatcherTest, FolderThatCannotBeWatchedIsSkipped)
{
    TWatchCalls calls;
    TNUXSearchPaths paths;
    paths.Add(Folder.Path("missing"), true);
    paths.Add(Folder.Dir(), false);
    // Each search path brings its own recursion flag, so this overload takes none.
    auto task = FileSystemWatcher()->Add(&paths, calls.Event(), {fscFiles}, false);
    // Two paths were given but only the existing folder gets a handle; the missing one neither
    // fails the call nor keeps the other from being watched.
    EXPECT_EQ(FileSystemWatcher()->ActiveHandleCount(), 1);
    TouchNewFile(Folder.Native("file"));
    ASSERT_TRUE(calls.Called.WaitFor(Guard));
    FileSystemWatcher()->Remove(task);
}
