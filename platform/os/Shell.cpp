/*
 * Starts other programs for the rest of the application and maps known-folder ids to existing
 * folders. Opening, running and session requests all end in one spawn helper, which is given an
 * argument vector, so no shell interprets names or parameters. Opening does not wait for the
 * program, so its answer tells only whether the start worked; running a program to its end and the
 * session tools wait and look at the exit status. Helpers in the unnamed namespace decide whether
 * a target is a program, an existing document or a URL, and turn errno values into the SE_ERR
 * codes.
 */
#include "platform/os/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Interrupted.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/StringUtils.h"

extern char** environ;

namespace {
// Starts a program found on PATH with an argument vector and stdin from
// /dev/null. Without waiting, a detached thread reaps it. Answers 0 or an
// errno value; `exitCode` gets the program's status when waited for.
int Spawn(const std::vector<std::string>& args, const std::string& directory, bool wait, int* exitCode = nullptr)
{
    // These pointers refer to the strings in `args`, which must stay unchanged until the spawn
    // call returns; the closing nullptr ends the vector.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid;
    // posix_spawnp returns the error number instead of setting errno, and searches PATH only when
    // argv[0] holds no slash.
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        return error;
    if (!wait) {
        // Without this waitpid an ended child would stay a zombie as long as this process runs.
        // The pid is captured by value because the thread outlives this call.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return 0;
    }
    int status = 0;
    if (RetryInterrupted([&] { return waitpid(pid, &status, 0); }) < 0)
        return errno;
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return 0;
}

BOOL RunTool(const std::vector<std::string>& args)
{
    int exitCode = -1;
    // True needs both a successful start and exit status 0; a tool ended by a signal gives -1 and
    // so counts as failed.
    return Spawn(args, {}, true, &exitCode) == 0 && exitCode == 0;
}

// Blanks separate arguments; double quotes group blanks into one and are
// dropped.
std::vector<std::string> SplitParameters(std::u16string_view text)
{
    std::vector<std::string> args;
    UnicodeString arg;
    // `any` records that an argument has begun even if it is still empty, so `-o "my file" ""`
    // gives three arguments: -o, my file and an empty one. Runs of blanks add none.
    bool quoted = false, any = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (any)
                args.push_back(StringToUtf8(arg));
            arg.clear();
            any = false;
        } else {
            arg += c;
            any = true;
        }
    }
    if (any)
        args.push_back(StringToUtf8(arg));
    return args;
}

// "scheme:" of two or more characters (one letter would be a drive).
bool IsURL(std::u16string_view text)
{
    size_t colon = text.find(u':');
    // "C:\x" has its colon at index 1 and is refused; "mailto:x" has it at 6 and goes on to the
    // character check.
    if (colon == std::u16string_view::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = text[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')))
            return false;
    }
    return true;
}

// ENOENT means a missing file when the program itself was started, but a missing opener otherwise,
// hence `program`. Success is 33, the first value above the error range.
HINSTANCE SpawnResult(int error, bool program)
{
    switch (error) {
    case 0: return 33;
    case ENOENT: return program ? SE_ERR_FNF : SE_ERR_NOASSOC;
    case EACCES: case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM: return SE_ERR_OOM;
    default: return SE_ERR_NOASSOC;
    }
}

UnicodeString Text(const char16_t* s) { return s ? UnicodeString(s) : UnicodeString(); }

// An executable binary or script. Documents on file systems that mark every
// file executable are opened, never run.
bool IsProgram(const std::string& path)
{
    if (access(path.c_str(), X_OK) != 0)
        return false;
    char magic[4] = {};
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n = read(fd, magic, sizeof magic);
    close(fd);
    return (n == 4 && std::string_view(magic, 4) == "\x7f" "ELF") || (n >= 2 && magic[0] == '#' && magic[1] == '!');
}
} // namespace

HINSTANCE ShellExecute(HWND owner, const char16_t* operation, const char16_t* file, const char16_t* parameters,
                       const char16_t* directory, int showCmd)
{
    UnicodeString verb = Text(operation), target = Text(file);
    if (!verb.empty() && !SameText(verb, u"open") && !SameText(verb, u"explore"))
        return SE_ERR_NOASSOC;
    if (target.empty() || target.find(u'\0') != UnicodeString::npos)
        return SE_ERR_FNF;
    // The file system is asked before the URL test, so an existing file whose name looks like
    // "ab:c" is opened as a file.
    Integer attr = FileGetAttr(target);
    if (attr == faInvalid) {
        if (!IsURL(target))
            return SE_ERR_FNF;
    } else {
        // Absolute, so that a name never reads as an option of the opener.
        target = ExpandFileName(target);
        std::string native = StringToUtf8(target);
        if (!(attr & faDirectory) && IsProgram(native)) {
            std::vector<std::string> args{native};
            for (std::string& arg : SplitParameters(Text(parameters)))
                args.push_back(std::move(arg));
            return SpawnResult(Spawn(args, StringToUtf8(Text(directory)), false), true);
        }
    }
    UnicodeString opener = GetEnvironmentVariable(u"ORVO_OPEN_COMMAND");
    if (opener.empty())
        opener = u"xdg-open";
    // The opener's name is passed as one argument and never split, so a value with options in it
    // would be looked up as a single program name.
    return SpawnResult(Spawn({StringToUtf8(opener), StringToUtf8(target)}, {}, false), false);
}

int ExecuteProgramAndWait(const UnicodeString& program, const std::vector<UnicodeString>& arguments, int& exitCode)
{
    // Set before any check, so every early return leaves -1 behind.
    exitCode = -1;
    if (program.empty() || program[0] != u'/' || program.find(u'\0') != UnicodeString::npos)
        return ENOENT;
    std::vector<std::string> args{StringToUtf8(program)};
    for (const UnicodeString& argument : arguments) {
        // Arguments reach the program as C strings, so an embedded NUL would silently cut one
        // short; it is refused instead.
        if (argument.find(u'\0') != UnicodeString::npos)
            return EINVAL;
        args.push_back(StringToUtf8(argument));
    }
    return Spawn(args, {}, true, &exitCode);
}

BOOL SHGetSpecialFolderPath(HWND owner, UnicodeString& path, int csidl, BOOL create)
{
    switch (csidl) {
    case CSIDL_PERSONAL: path = XdgUserDir(u"DOCUMENTS"); break;
    case CSIDL_MYMUSIC: path = XdgUserDir(u"MUSIC"); break;
    case CSIDL_MYVIDEO: path = XdgUserDir(u"VIDEOS"); break;
    case CSIDL_DESKTOPDIRECTORY: path = XdgUserDir(u"DESKTOP"); break;
    case CSIDL_APPDATA: path = XdgConfigHome(); break;
    case CSIDL_LOCAL_APPDATA: path = XdgDataHome(); break;
    case CSIDL_MYPICTURES: path = XdgUserDir(u"PICTURES"); break;
    case CSIDL_PROFILE: path = XdgHome(); break;
    default: path.clear();
    }
    // ForceDirectories runs only when the folder is missing and `create` is set. On failure the
    // path is cleared, so the caller never gets a folder that is not there.
    if (!path.empty() && (DirectoryExists(path) || (create && ForceDirectories(path))))
        return 1;
    path.clear();
    return 0;
}

BOOL ExitWindowsEx(UINT flags, DWORD reason)
{
    // The mask drops the force flags before the choice: EWX_REBOOT | EWX_FORCE is 6, masked to 2,
    // and reboots. EWX_LOGOFF is 0, so it is chosen when none of the three bits is set.
    switch (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) {
    case EWX_LOGOFF: {
        UnicodeString session = GetEnvironmentVariable(u"XDG_SESSION_ID");
        return !session.empty() && RunTool({"loginctl", "terminate-session", StringToUtf8(session)});
    }
    case EWX_REBOOT: return RunTool({"systemctl", "reboot"});
    default: return RunTool({"systemctl", "poweroff"});
    }
}

BOOL SetSuspendState(BOOL hibernate, BOOL force, BOOL disableWakeEvent)
{
    return RunTool({"systemctl", hibernate ? "hibernate" : "suspend"});
}
