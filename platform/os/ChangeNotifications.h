#pragma once
// Change notifications on folders, in the manner of the Windows file API, over
// inotify. A handle is a kernel object (Sync.h), waitable with any others: it
// is signalled by the first change its filter selects and stays so until
// FindNextChangeNotification re-arms it; changes made before the re-arm that
// were not yet seen signal it again at once.
//
// One inotify instance serves the process (the per-user number of instances
// is small); the waits on a handle read it. A subtree watch keeps one inotify
// watch per folder, adds one for each folder created or moved in later and
// drops them with the folder. Symbolic links are not followed, and a folder
// reached twice (by a bind mount) is watched once. A folder that cannot be
// watched, also at the per-user watch limit, is left out of the subtree; when
// the watched folder itself cannot be, FindFirstChangeNotification fails.
// A queue overflow signals every handle, as any change may be lost in it.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

inline constexpr DWORD FILE_NOTIFY_CHANGE_FILE_NAME = 0x01;   // files created, deleted, renamed
inline constexpr DWORD FILE_NOTIFY_CHANGE_DIR_NAME = 0x02;    // folders created, deleted, renamed
inline constexpr DWORD FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x04;  // metadata (IN_ATTRIB)
inline constexpr DWORD FILE_NOTIFY_CHANGE_SIZE = 0x08;        // written (IN_MODIFY, IN_CLOSE_WRITE)
inline constexpr DWORD FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;  // written (IN_MODIFY, IN_CLOSE_WRITE)
inline constexpr DWORD FILE_NOTIFY_CHANGE_LAST_ACCESS = 0x20; // read (IN_ACCESS)

// INVALID_HANDLE_VALUE with errno set when the folder cannot be watched or
// the filter selects nothing. The deletion or move of the folder itself
// always signals.
HANDLE FindFirstChangeNotification(const UnicodeString& path, BOOL watchSubtree, DWORD filter);
// Re-arms the handle; False (errno EBADF) for a handle that is not one.
BOOL FindNextChangeNotification(HANDLE handle);
// Drops the watches and closes the handle; a wait running on it ends as
// signalled, so that a thread serving it can see that it should stop.
BOOL FindCloseChangeNotification(HANDLE handle);

// Caps the folders this process watches at once, as the per-user limit of the
// system would (for tests; 0 leaves only the system's limit).
void SetChangeNotificationWatchLimit(Integer limit);
