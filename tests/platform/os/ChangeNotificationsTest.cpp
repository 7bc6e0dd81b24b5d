/*
 * Watches real folders on Linux through change notification handles and checks which file
 * operations signal them. A typical test builds its folder, opens a handle, makes a change and
 * calls Changed, which polls without waiting and re-arms the handle. Each call to Changed
 * therefore covers only what happened since the one before, and some calls serve just to discard
 * earlier signals. The later tests deal with the kernel's event queue and with the limit on
 * watched folders, a setting shared by the whole process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/os/ChangeNotifications.h"
#include "platform/os/Sync.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestGuard.h"

namespace {
namespace fs = std::filesystem;

// Creates the file or truncates an existing one. The stream is a temporary, so the file is written
// and closed before the function returns.
void WriteTextFile(const std::string& name, const std::string& text = "x")
{
    std::ofstream(name, std::ios::binary) << text;
}

// Closes the handle when the test ends.
struct TChangeHandle {
    HANDLE Handle;
    // A constructor cannot stop the test, so a failed open is only reported and the handle stays
    // invalid.
    TChangeHandle(const TTestFolder& folder, bool subtree, DWORD filter)
        : Handle(FindFirstChangeNotification(folder.Dir(), subtree, filter))
    {
        EXPECT_NE(Handle, INVALID_HANDLE_VALUE);
    }
    ~TChangeHandle() { FindCloseChangeNotification(Handle); }
    // Whether a change is signalled now; re-arms the handle.
    bool Changed()
    {
        // Reads the state before re-arming, because re-arming clears the signal. The zero timeout
        // means a change must be visible as soon as the operation that made it returns.
        bool signalled = WaitForSingleObject(Handle, 0) == WAIT_OBJECT_0;
        FindNextChangeNotification(Handle);
        return signalled;
    }
};

// Everything a test makes before it watches.
struct TChangeTree {
    TTestFolder Folder{"orvo-change"};
    TChangeTree()
    {
        // Folders and files exist before a watch is opened on them, so making them never counts as
        // a change.
        fs::create_directories(Folder.Native("sub/deep"));
        WriteTextFile(Folder.Native("file"));
        WriteTextFile(Folder.Native("sub/deep/file"));
    }
};
} // namespace

TEST(ChangeNotificationsTest, FilterSelectsTheChangesItNames)
{
    // One operation, the filter it is watched with and whether that filter should report it.
    struct TCase {
        const char* Name;
        DWORD Filter;
        std::function<void(const TTestFolder&)> Change;
        bool Signalled;
    };
    // Many operations appear twice, once with a filter that names them and once with one that does
    // not. The "y" cases replace "x" with text of the same length, while the size case grows the
    // file from 1 byte to 6. Deleting or moving the watched folder itself signals even under a
    // size filter.
    const TCase cases[] = {
        {"file created", FILE_NOTIFY_CHANGE_FILE_NAME, [](auto& f) { WriteTextFile(f.Native("new")); }, true},
        {"file created, folders only", FILE_NOTIFY_CHANGE_DIR_NAME, [](auto& f) { WriteTextFile(f.Native("new")); }, false},
        {"folder created", FILE_NOTIFY_CHANGE_DIR_NAME, [](auto& f) { fs::create_directory(f.Native("dir")); }, true},
        {"folder created, files only", FILE_NOTIFY_CHANGE_FILE_NAME, [](auto& f) { fs::create_directory(f.Native("dir")); }, false},
        {"file renamed", FILE_NOTIFY_CHANGE_FILE_NAME, [](auto& f) { fs::rename(f.Native("file"), f.Native("moved")); }, true},
        {"file deleted", FILE_NOTIFY_CHANGE_FILE_NAME, [](auto& f) { fs::remove(f.Native("file")); }, true},
        {"file written, size", FILE_NOTIFY_CHANGE_SIZE, [](auto& f) { WriteTextFile(f.Native("file"), "longer"); }, true},
        {"file written, last write", FILE_NOTIFY_CHANGE_LAST_WRITE, [](auto& f) { WriteTextFile(f.Native("file"), "y"); }, true},
        {"file written, names only", FILE_NOTIFY_CHANGE_FILE_NAME, [](auto& f) { WriteTextFile(f.Native("file"), "y"); }, false},
        {"mode changed", FILE_NOTIFY_CHANGE_ATTRIBUTES, [](auto& f) { chmod(f.Native("file").c_str(), 0600); }, true},
        {"mode changed, size only", FILE_NOTIFY_CHANGE_SIZE, [](auto& f) { chmod(f.Native("file").c_str(), 0600); }, false},
        {"file read", FILE_NOTIFY_CHANGE_LAST_ACCESS, [](auto& f) { std::ifstream(f.Native("file")).get(); }, true},
        {"file read, last write", FILE_NOTIFY_CHANGE_LAST_WRITE, [](auto& f) { std::ifstream(f.Native("file")).get(); }, false},
        {"watched folder deleted", FILE_NOTIFY_CHANGE_SIZE, [](auto& f) { fs::remove_all(f.Native()); }, true},
        {"watched folder moved", FILE_NOTIFY_CHANGE_SIZE, [](auto& f) { fs::rename(f.Native(), f.Native() + "-moved"); }, true},
    };
    for (const TCase& c : cases) {
        // A fresh folder for each case, so no change carries over to the next.
        TTestFolder folder{"orvo-change"};
        WriteTextFile(folder.Native("file"));
        TChangeHandle watch(folder, false, c.Filter);
        // Shows that the file written just before the watch is not reported, so a later signal
        // belongs to the case's own change.
        EXPECT_FALSE(watch.Changed()) << c.Name;
        c.Change(folder);
        EXPECT_EQ(watch.Changed(), c.Signalled) << c.Name;
        // Only the case that moves the folder leaves this copy behind, out of reach of the
        // folder's own cleanup. The error code overload keeps a failed removal from throwing.
        std::error_code ignored;
        fs::remove_all(folder.Native() + "-moved", ignored);
    }
}

TEST(ChangeNotificationsTest, StaysSignalledUntilRearmed)
{
    TTestFolder folder{"orvo-change"};
    TChangeHandle watch(folder, false, FILE_NOTIFY_CHANGE_FILE_NAME);
    WriteTextFile(folder.Native("a"));
    // Waiting does not use up the signal, unlike with an auto-reset event; only
    // FindNextChangeNotification clears it.
    EXPECT_EQ(WaitForSingleObject(watch.Handle, Guard), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(watch.Handle, 0), WAIT_OBJECT_0) << "until the next call";
    EXPECT_TRUE(FindNextChangeNotification(watch.Handle));
    EXPECT_EQ(WaitForSingleObject(watch.Handle, 0), WAIT_TIMEOUT);
    WriteTextFile(folder.Native("b"));
    EXPECT_EQ(WaitForSingleObject(watch.Handle, 0), WAIT_OBJECT_0) << "a later change signals again";
}

TEST(ChangeNotificationsTest, WaitsWithOtherHandlesAndEndsAWaitWhenClosed)
{
    TTestFolder folder{"orvo-change"};
    // A manual-reset event that nobody sets, so a wait on both handles can be satisfied only by
    // the second one.
    HANDLE event = CreateEvent(true, false);
    // Held as a plain handle instead of a TChangeHandle, because the test closes it itself and the
    // destructor would close it again.
    HANDLE change = FindFirstChangeNotification(folder.Dir(), false, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(change, INVALID_HANDLE_VALUE);
    HANDLE both[] = {event, change};
    std::thread writer([&] { WriteTextFile(folder.Native("a")); });
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0, Guard), WAIT_OBJECT_0 + 1);
    writer.join();

    // Clears the signal from the first file; otherwise the second wait would return at once
    // without depending on the close.
    FindNextChangeNotification(change);
    DWORD waited = WAIT_FAILED;
    std::thread waiter([&] { waited = WaitForMultipleObjects(2, both, 0, Patience); });
    // Makes it likelier that the wait has begun, but guarantees nothing, which is why two outcomes
    // are accepted below.
    std::this_thread::yield();
    EXPECT_TRUE(FindCloseChangeNotification(change));
    waiter.join();
    // A wait that began before the close ends as signalled; one that begins
    // after it fails on the unknown handle. Neither hangs.
    EXPECT_TRUE(waited == WAIT_OBJECT_0 + 1 || waited == WAIT_FAILED) << waited;
    EXPECT_FALSE(FindNextChangeNotification(change));
    EXPECT_FALSE(FindCloseChangeNotification(change));
    CloseHandle(event);
}

TEST(ChangeNotificationsTest, SubtreeFollowsFoldersAddedMovedAndRemoved)
{
    TChangeTree tree;
    const TTestFolder& f = tree.Folder;
    TChangeHandle watch(f, true, FILE_NOTIFY_CHANGE_SIZE);
    // The same folder and filter without the subtree, as a control for the first change.
    TChangeHandle flat(f, false, FILE_NOTIFY_CHANGE_SIZE);

    WriteTextFile(f.Native("sub/deep/file"), "changed");
    EXPECT_TRUE(watch.Changed()) << "a folder that was there";
    EXPECT_FALSE(flat.Changed()) << "without the subtree";

    fs::create_directories(f.Native("later/inner"));
    EXPECT_FALSE(watch.Changed()) << "a new folder is no size change";
    // The signal needs a watch two levels down, on a folder that did not exist when the handle was
    // opened.
    WriteTextFile(f.Native("later/inner/file"));
    WriteTextFile(f.Native("later/inner/file"), "again");
    EXPECT_TRUE(watch.Changed()) << "a folder made after the watch began";

    TTestFolder outside{"orvo-change-out"};
    fs::create_directory(outside.Native("in"));
    // A rename works only within one file system, so both test folders must lie on the same one.
    fs::rename(outside.Native("in"), f.Native("sub/in"));
    // Throws away whatever the move itself signalled and re-arms, so the next result depends on
    // the write alone.
    watch.Changed();
    WriteTextFile(f.Native("sub/in/file"), "moved in");
    EXPECT_TRUE(watch.Changed()) << "a folder moved into the tree";

    fs::rename(f.Native("sub"), outside.Native("sub"));
    watch.Changed();
    // An inotify watch stays with a folder when it is moved, so the watches on sub and the folders
    // below it must be dropped, or these writes would still signal.
    WriteTextFile(outside.Native("sub/deep/file"), "gone");
    WriteTextFile(outside.Native("sub/in/file"), "gone");
    EXPECT_FALSE(watch.Changed()) << "a folder moved out of the tree";

    fs::create_directory(f.Native("later/renamed-from"));
    // The folder keeps its identity but changes its path, and it must still be watched under the
    // new name.
    fs::rename(f.Native("later/renamed-from"), f.Native("later/renamed-to"));
    watch.Changed();
    WriteTextFile(f.Native("later/renamed-to/file"));
    WriteTextFile(f.Native("later/renamed-to/file"), "again");
    EXPECT_TRUE(watch.Changed()) << "a folder renamed inside the tree";
}

TEST(ChangeNotificationsTest, SymbolicLinksAreNotFollowed)
{
    TTestFolder folder{"orvo-change"};
    TTestFolder outside{"orvo-change-out"};
    fs::create_directory_symlink(outside.Native(), folder.Native("link"));
    fs::create_directory_symlink(folder.Native(), folder.Native("loop")); // would walk forever
    TChangeHandle watch(folder, true, FILE_NOTIFY_CHANGE_FILE_NAME);
    // Changes a folder that the watched tree reaches only through a link.
    WriteTextFile(outside.Native("file"));
    EXPECT_FALSE(watch.Changed());
    // A change in the watched folder itself still signals, so the silence above does not come from
    // a dead watch.
    WriteTextFile(folder.Native("file"));
    EXPECT_TRUE(watch.Changed());
}

TEST(ChangeNotificationsTest, QueueOverflowSignalsEveryHandle)
{
    int queued = 0;
    // If the file cannot be read, queued stays 0 and the test is skipped. The upper bound limits
    // how many files the loop has to make.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    if (queued <= 0 || queued > 65536)
        GTEST_SKIP() << "queue of " << queued << " events";
    TTestFolder busy{"orvo-change"};
    TTestFolder quiet{"orvo-change"};
    TChangeHandle watchBusy(busy, false, FILE_NOTIFY_CHANGE_FILE_NAME);
    // Watches another folder for another kind of change, so only the overflow can signal it.
    TChangeHandle watchQuiet(quiet, false, FILE_NOTIFY_CHANGE_LAST_ACCESS);
    // Created and deleted names are distinct events, which the queue never folds together.
    for (int i = 0; i < queued / 2 + 16; ++i) {
        std::string name = busy.Native(std::to_string(i));
        close(open(name.c_str(), O_CREAT | O_WRONLY, 0600));
        unlink(name.c_str());
    }
    EXPECT_TRUE(watchQuiet.Changed()) << "nothing happened there, but the change may have been lost";
    EXPECT_TRUE(watchBusy.Changed());
    // The overflow must not cost the handle its watch: a change made afterwards is reported as
    // usual.
    WriteTextFile(busy.Native("after"));
    EXPECT_TRUE(watchBusy.Changed()) << "watching goes on";
}

TEST(ChangeNotificationsTest, FoldersBeyondTheWatchLimitAreSkipped)
{
    TTestFolder folder{"orvo-change"};
    for (int i = 0; i < 5; ++i)
        fs::create_directory(folder.Native("sub" + std::to_string(i)));
    SetChangeNotificationWatchLimit(3);
    // Puts the limit back however the test ends. Being declared before the handle, it is destroyed
    // after it, so the watch is closed before the limit changes.
    struct TLimitReset {
        ~TLimitReset() { SetChangeNotificationWatchLimit(0); }
    } reset;
    TChangeHandle watch(folder, true, FILE_NOTIFY_CHANGE_FILE_NAME);
    int watched = 0;
    for (int i = 0; i < 5; ++i) {
        WriteTextFile(folder.Native("sub" + std::to_string(i) + "/file"));
        // Adds 1 for each subfolder that signals. The test counts them because which two get a
        // watch is left open.
        watched += watch.Changed();
    }
    EXPECT_EQ(watched, 2) << "the folder and two subfolders";
    TTestFolder other{"orvo-change"};
    // The first handle is still open and uses up all three watches, so even a single folder is
    // refused.
    EXPECT_EQ(FindFirstChangeNotification(other.Dir(), false, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
    EXPECT_EQ(errno, ENOSPC);
}

TEST(ChangeNotificationsTest, RefusesWhatCannotBeWatched)
{
    TTestFolder folder{"orvo-change"};
    WriteTextFile(folder.Native("file"));
    // Three refusals: a path that does not exist, a file where a folder is needed, and a filter
    // that names no change.
    EXPECT_EQ(FindFirstChangeNotification(folder.Path("missing"), true, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstChangeNotification(folder.Path("file"), false, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstChangeNotification(folder.Dir(), false, 0), INVALID_HANDLE_VALUE);
}
