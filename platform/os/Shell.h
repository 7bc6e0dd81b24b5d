#pragma once
// Shell services over the freedesktop conventions: opening documents, folders
// and web addresses, file operations with the trash, the user's known
// folders, and ending the session.
//
// Opening runs the opener (xdg-open, or the program that ORVO_OPEN_COMMAND
// names) with the target as its one argument: an argument vector, never a
// shell command line. A program file that may be executed is started itself,
// with its parameters split into arguments: an executable file that is a
// binary or starts with "#!". Neither is waited for.
#include <vector>

#include "platform/os/WinErrors.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using HINSTANCE = std::uintptr_t;

// ShellExecute's answers up to 32 are errors.
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_PNF = 3;
inline constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
inline constexpr HINSTANCE SE_ERR_OOM = 8;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// The verbs "open" (also nullptr and "") and "explore". `file` is an
// existing file or folder, or a URL ("scheme:..."), which goes to the opener
// unchanged; other files and folders go to it as absolute paths. Parameters
// (blanks separate, double quotes group) reach programs only; `directory` is
// a program's working folder. Above 32 when the program was started.
HINSTANCE ShellExecute(HWND owner, const char16_t* operation, const char16_t* file, const char16_t* parameters,
                       const char16_t* directory, int showCmd = 1);

// Starts the program file itself (an absolute path; neither a shell nor the
// search path is asked) with `arguments` as its argument vector after its
// own name, stdin from /dev/null, and waits for it to end. 0 and the
// program's exit code (-1 when a signal ended it), else the errno value of
// the failure to start or wait.
int ExecuteProgramAndWait(const UnicodeString& program, const std::vector<UnicodeString>& arguments, int& exitCode);

// --- File operations -----------------------------------------------------------

inline constexpr UINT FO_MOVE = 1;
inline constexpr UINT FO_COPY = 2;
inline constexpr UINT FO_DELETE = 3;
inline constexpr UINT FO_RENAME = 4;

inline constexpr WORD FOF_MULTIDESTFILES = 0x0001;
inline constexpr WORD FOF_SILENT = 0x0004;
inline constexpr WORD FOF_NOCONFIRMATION = 0x0010;
inline constexpr WORD FOF_ALLOWUNDO = 0x0040;
inline constexpr WORD FOF_NOERRORUI = 0x0400;

// pFrom and pTo are lists of names, each ended by a NUL, the list by a second
// NUL. There are no dialogs: every confirmation is answered yes and nothing
// is ever aborted by the user.
struct SHFILEOPSTRUCT {
    HWND hwnd = 0;
    UINT wFunc = 0;
    const char16_t* pFrom = nullptr;
    const char16_t* pTo = nullptr;
    WORD fFlags = 0;
    BOOL fAnyOperationsAborted = 0;
};

// 0 on success, else the error code of the first item that failed (the ones
// before it stay done). FO_DELETE with FOF_ALLOWUNDO moves the items to the
// freedesktop trash (the home trash, or the trash at the top of the item's
// file system); when no trash can take an item, the operation fails and the
// item stays: it is never deleted for good instead. Without FOF_ALLOWUNDO,
// folders are deleted with their contents; links are deleted, never what they
// point to. FO_COPY and FO_MOVE put the items into pTo when it is a folder
// (or several items, for which it is created), else at pTo, or with
// FOF_MULTIDESTFILES at the matching pTo entry; existing files are replaced.
// FO_RENAME never replaces.
int SHFileOperation(SHFILEOPSTRUCT* operation);

// --- Known folders ---------------------------------------------------------------

inline constexpr int CSIDL_PERSONAL = 0x0005;         // XDG documents folder
inline constexpr int CSIDL_MYMUSIC = 0x000D;          // XDG music folder
inline constexpr int CSIDL_MYVIDEO = 0x000E;          // XDG videos folder
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010; // XDG desktop folder
inline constexpr int CSIDL_APPDATA = 0x001A;          // XDG config home
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;    // XDG data home
inline constexpr int CSIDL_MYPICTURES = 0x0027;       // XDG pictures folder
inline constexpr int CSIDL_PROFILE = 0x0028;          // the home folder

// The folder's path without a trailing "/"; False for other ids and for a
// folder that does not exist (unless `create` makes it).
BOOL SHGetSpecialFolderPath(HWND owner, UnicodeString& path, int csidl, BOOL create);

// --- Ending the session ------------------------------------------------------------

inline constexpr UINT EWX_LOGOFF = 0x0000;
inline constexpr UINT EWX_SHUTDOWN = 0x0001;
inline constexpr UINT EWX_REBOOT = 0x0002;
inline constexpr UINT EWX_FORCE = 0x0004;
inline constexpr UINT EWX_POWEROFF = 0x0008;
inline constexpr UINT EWX_FORCEIFHUNG = 0x0010;

// Asks the session manager (systemctl poweroff or reboot; loginctl
// terminate-session for logging off) and answers whether it agreed; the
// force flags are left to it.
BOOL ExitWindowsEx(UINT flags, DWORD reason);
// systemctl suspend or hibernate.
BOOL SetSuspendState(BOOL hibernate, BOOL force, BOOL disableWakeEvent);
