/*
 * Turns inotify events into signalled event handles. FindFirstChangeNotification has the single
 * TInotify add the watches and create the event; Drain later reads the queue, and Dispatch finds
 * the handles that share a watch descriptor, updates their subtrees and signals those whose filter
 * selects the event. FHandles owns the notifications, while FSubscribers points into them and must
 * match their Folders. Both are guarded by FLock, which the private methods expect to be held
 * already.
 */
#include "platform/os/ChangeNotifications.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/SyncFeeds.h"

namespace {
constexpr uint32_t SelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t NameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t WriteEvents = IN_MODIFY | IN_CLOSE_WRITE;
constexpr DWORD AllFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                             FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                             FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS;

// One change-notification handle: its folders by watch descriptor.
struct TNotification {
    HANDLE Handle;
    bool Subtree;
    DWORD Filter;
    int RootWd;
    // The path is kept because events carry only the name within the folder; Dispatch joins the
    // two to find the subfolder meant.
    std::map<int, std::string> Folders;
};

// What the kernel is asked for can exceed the filter: FILE_NOTIFY_CHANGE_SIZE on a subtree gives
// SelfEvents, WriteEvents and also NameEvents. Selects drops the surplus again.
uint32_t InotifyMask(const TNotification& n)
{
    uint32_t mask = SelfEvents;
    if (n.Filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME) || n.Subtree)
        mask |= NameEvents; // a subtree follows its folders whatever the filter
    if (n.Filter & FILE_NOTIFY_CHANGE_ATTRIBUTES)
        mask |= IN_ATTRIB;
    if (n.Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= WriteEvents;
    if (n.Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS)
        mask |= IN_ACCESS;
    return mask;
}

bool Selects(const TNotification& n, int wd, uint32_t mask)
{
    // A subfolder's own deletion or move selects nothing here; the watch on its parent reports it
    // as a name event with IN_ISDIR.
    if (wd == n.RootWd && (mask & SelfEvents))
        return true;
    // Creating a folder under a filter of FILE_NOTIFY_CHANGE_FILE_NAME alone compares 0x01 with
    // 0x02 and does not signal, though a subtree still follows the new folder.
    if (mask & NameEvents)
        return n.Filter & (mask & IN_ISDIR ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME);
    if (mask & IN_ATTRIB)
        return n.Filter & FILE_NOTIFY_CHANGE_ATTRIBUTES;
    if (mask & WriteEvents)
        return n.Filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (mask & IN_ACCESS)
        return n.Filter & FILE_NOTIFY_CHANGE_LAST_ACCESS;
    return false;
}

// The process's inotify instance and the handles it serves.
class TInotify final : public IKernelFeed, public std::enable_shared_from_this<TInotify> {
public:
    // Non-blocking, so that Drain stops at an empty queue instead of hanging with FLock held.
    TInotify() : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

    int Fd() const override { return FFd; }

    HANDLE Open(const std::string& path, bool subtree, DWORD filter)
    {
        std::lock_guard guard(FLock);
        // Allocated on its own because FSubscribers stores its address; moving the pointer into
        // FHandles later leaves the object where it is.
        auto n = std::make_unique<TNotification>(TNotification{0, subtree, filter, -1, {}});
        n->RootWd = Watch(*n, path, true);
        if (n->RootWd < 0)
            return INVALID_HANDLE_VALUE;
        if (subtree)
            WatchSubfolders(*n, path);
        // Changes made since the watches were added wait in the inotify queue, as Drain needs
        // FLock too, so they are dispatched once the handle is registered.
        n->Handle = CreateFedEvent(shared_from_this());
        HANDLE handle = n->Handle;
        FHandles.emplace(handle, std::move(n));
        return handle;
    }

    bool Close(HANDLE handle)
    {
        std::lock_guard guard(FLock);
        auto it = FHandles.find(handle);
        if (it == FHandles.end())
            return false;
        // Unwatch removes the entry it is given, so the first one is taken until none is left.
        // This must precede the erase below, or FSubscribers would keep pointers to a destroyed
        // notification.
        while (!it->second->Folders.empty())
            Unwatch(*it->second, it->second->Folders.begin()->first);
        FHandles.erase(it);
        SetEvent(handle); // ends the waits on it
        CloseHandle(handle);
        return true;
    }

    bool Knows(HANDLE handle)
    {
        std::lock_guard guard(FLock);
        return FHandles.count(handle) != 0;
    }

    void Drain() override
    {
        std::lock_guard guard(FLock);
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            ssize_t size = read(FFd, buffer, sizeof buffer);
            if (size <= 0)
                break;
            // Events vary in length: a 16-byte header followed by len bytes of padded name, so one
            // with len 16 advances by 32.
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                Dispatch(*event);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    void SetWatchLimit(Integer limit)
    {
        std::lock_guard guard(FLock);
        FWatchLimit = limit;
    }

private:
    // The descriptor, or -1 when the folder cannot be watched (or is watched
    // by this handle already). A symbolic link is followed for the folder the
    // caller names only.
    int Watch(TNotification& n, const std::string& path, bool root)
    {
        // Counts watched folders, not handles: two handles on one folder use one place. The test
        // comes before inotify is asked, so at the limit even a folder that another handle watches
        // is refused.
        if (FWatchLimit > 0 && FSubscribers.size() >= size_t(FWatchLimit)) {
            errno = ENOSPC;
            return -1;
        }
        // inotify keeps one watch per folder, so IN_MASK_ADD adds to the events that other handles
        // asked for; without it the new mask would replace theirs. Handles thus see events they
        // did not request, and Selects filters them.
        uint32_t flags = InotifyMask(n) | IN_ONLYDIR | IN_EXCL_UNLINK | IN_MASK_ADD | (root ? 0 : IN_DONT_FOLLOW);
        int wd = inotify_add_watch(FFd, path.c_str(), flags);
        if (wd < 0)
            return -1;
        if (!n.Folders.emplace(wd, path).second)
            return -1; // one inotify watch per folder: a folder met again is not walked again
        FSubscribers[wd].push_back(&n);
        return wd;
    }

    void WatchSubfolders(TNotification& n, const std::string& path)
    {
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return;
        // The children are gathered first so that the directory is closed before the recursion;
        // one stream is open at a time, however deep the tree.
        std::vector<std::string> children;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            struct stat st;
            // Some file systems do not report the type. lstat then decides, and does not follow a
            // symbolic link to a folder.
            bool isDir = entry->d_type == DT_DIR ||
                         (entry->d_type == DT_UNKNOWN && lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
            if (isDir)
                children.push_back(std::move(child));
        }
        closedir(dir);
        // Each child is watched before it is listed, so a folder created in between is either
        // listed or reported. If both happen, Watch refuses the second meeting.
        for (const std::string& child : children)
            if (Watch(n, child, false) >= 0)
                WatchSubfolders(n, child);
    }

    void Unwatch(TNotification& n, int wd)
    {
        n.Folders.erase(wd);
        auto it = FSubscribers.find(wd);
        if (it == FSubscribers.end())
            return;
        std::erase(it->second, &n);
        // The kernel watch goes only with its last subscriber, since other handles may still
        // depend on it.
        if (it->second.empty()) {
            inotify_rm_watch(FFd, wd);
            FSubscribers.erase(it);
        }
    }

    // The folder and everything under it leave the handle.
    void UnwatchTree(TNotification& n, const std::string& path)
    {
        // Collected first, as Unwatch erases from the map being walked. The added slash keeps
        // "/a/bc" from counting as a part of "/a/b".
        std::vector<int> gone;
        for (const auto& [wd, folder] : n.Folders)
            if (folder == path || folder.starts_with(path + "/"))
                gone.push_back(wd);
        for (int wd : gone)
            Unwatch(n, wd);
    }

    void Dispatch(const inotify_event& event)
    {
        // An overflow event belongs to no watch (its descriptor is -1), so it must be handled
        // before the lookup.
        if (event.mask & IN_Q_OVERFLOW) {
            for (auto& [handle, n] : FHandles)
                SetEvent(handle);
            return;
        }
        auto it = FSubscribers.find(event.wd);
        if (it == FSubscribers.end())
            return;
        // The kernel has already dropped this watch, so only the records are cleared and
        // inotify_rm_watch is not called.
        if (event.mask & IN_IGNORED) {
            for (TNotification* n : std::vector<TNotification*>(it->second))
                n->Folders.erase(event.wd);
            FSubscribers.erase(it);
            return;
        }
        // Loops over a copy because Watch and UnwatchTree can change FSubscribers, which may
        // invalidate the iterator. The notifications themselves stay alive while FLock is held.
        for (TNotification* n : std::vector<TNotification*>(it->second)) {
            auto folder = n->Folders.find(event.wd);
            if (folder == n->Folders.end())
                continue;
            // Done before the filter is consulted, so the subtree stays current for changes that
            // signal nothing. A folder renamed within the tree leaves under its old path with
            // IN_MOVED_FROM and joins under the new one with IN_MOVED_TO.
            if (n->Subtree && (event.mask & IN_ISDIR) && event.len) {
                std::string child = folder->second + "/" + event.name;
                if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                    UnwatchTree(*n, child);
                else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
                    if (Watch(*n, child, false) >= 0)
                        WatchSubfolders(*n, child);
                }
            }
            if (Selects(*n, event.wd, event.mask))
                SetEvent(n->Handle);
        }
    }

    const int FFd;
    std::mutex FLock;
    std::unordered_map<HANDLE, std::unique_ptr<TNotification>> FHandles;
    // The handles that share each inotify watch (one per folder inode).
    std::unordered_map<int, std::vector<TNotification*>> FSubscribers;
    Integer FWatchLimit = 0;
};

// Never destroyed: waits of detached threads may still poll it at exit.
const std::shared_ptr<TInotify>& Inotify()
{
    static auto* instance = new std::shared_ptr<TInotify>(std::make_shared<TInotify>());
    return *instance;
}
} // namespace

HANDLE FindFirstChangeNotification(const UnicodeString& path, BOOL watchSubtree, DWORD filter)
{
    std::string native;
    if (!detail::ToNative(path, native))
        return INVALID_HANDLE_VALUE;
    if (!(filter & AllFilters)) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    if (Inotify()->Fd() < 0)
        return INVALID_HANDLE_VALUE;
    // "/srv/data//" becomes "/srv/data", so that child paths join with one slash; the root "/" is
    // kept as it is.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return Inotify()->Open(native, watchSubtree != 0, filter);
}

BOOL FindNextChangeNotification(HANDLE handle)
{
    // Tested first so that an event handle from elsewhere is not reset by mistake.
    if (!Inotify()->Knows(handle)) {
        errno = EBADF;
        return 0;
    }
    // Only the event is reset. Changes still in the inotify queue stay there and signal it again
    // when they are drained.
    return ResetEvent(handle);
}

BOOL FindCloseChangeNotification(HANDLE handle)
{
    if (Inotify()->Close(handle))
        return 1;
    errno = EBADF;
    return 0;
}

void SetChangeNotificationWatchLimit(Integer limit) { Inotify()->SetWatchLimit(limit); }
