// SHFileOperation and the freedesktop trash.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Interrupted.h"
#include "platform/os/Shell.h"
#include "platform/os/XdgDirs.h"

namespace fs = std::filesystem;

namespace {
// A null or empty list gives no names. Each step skips a name and its NUL, so "a\0b\0\0" yields
// two names and the second closing NUL must be present. Names become full paths here, which the
// comparisons with "/" and the prefix tests below depend on.
std::vector<std::string> SplitList(const char16_t* list)
{
    std::vector<std::string> names;
    if (!list)
        return names;
    while (*list) {
        std::u16string_view name(list);
        names.push_back(StringToUtf8(ExpandFileName(UnicodeString(name))));
        list += name.size() + 1;
    }
    return names;
}

// MoveToTrash reports "no usable trash" as EXDEV, which therefore reaches the caller as
// ERROR_ACCESS_DENIED. Codes without a case of their own become ERROR_WRITE_FAULT.
int OSError(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EXDEV: return ERROR_ACCESS_DENIED;
    case EEXIST: case ENOTEMPTY: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_WRITE_FAULT;
    }
}

// --- The trash -------------------------------------------------------------------

// A folder of our own, made when missing: not a link, owned by us.
bool OwnFolder(const std::string& path)
{
    // EEXIST is no failure yet: whatever already has the name must pass the check below, where
    // lstat makes a symbolic link fail even if it points to a folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

struct TTrash {
    std::string Dir;     // holds files/ and info/
    std::string TopDir;  // paths in the info files are relative to it; "" for absolute paths
};

// The order matters because mkdir makes one level only. Items are moved in with rename, which
// cannot cross file systems, so files/ must be on the item's device.
bool MakeTrash(const TTrash& trash, dev_t device)
{
    struct stat st;
    return OwnFolder(trash.Dir) && OwnFolder(trash.Dir + "/files") && OwnFolder(trash.Dir + "/info") &&
           stat((trash.Dir + "/files").c_str(), &st) == 0 && st.st_dev == device;
}

// The trash for an item on `device`: the home trash when it lives there, else
// the trash at the top of the item's file system (.Trash/<uid> when the
// administrator prepared .Trash as a sticky folder, else .Trash-<uid>).
bool FindTrash(const std::string& path, dev_t device, TTrash& trash)
{
    std::string data = StringToUtf8(XdgDataHome());
    std::error_code ignored;
    // The folder is made first so that stat can tell its device. A failure is ignored here: if the
    // folder is still missing, stat fails and the search goes on at the top of the item's file
    // system.
    if (!data.empty())
        fs::create_directories(data, ignored);
    struct stat st;
    if (!data.empty() && stat(data.c_str(), &st) == 0 && st.st_dev == device) {
        trash = {data + "/Trash", ""};
        // Once the data folder shares the item's device the answer is final; the per-device
        // folders are not tried if this trash cannot be made.
        return MakeTrash(trash, device);
    }
    std::string top = fs::path(path).parent_path();
    // Climbs while the parent is on the same device. For /media/usb/docs/a.txt on a drive mounted
    // at /media/usb, it starts at /media/usb/docs, moves up to /media/usb and stops there because
    // /media is on another device.
    while (top != "/") {
        std::string parent = fs::path(top).parent_path();
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    const std::string uid = std::to_string(getuid());
    const std::string shared = (top == "/" ? "" : top) + "/.Trash";
    // lstat refuses a .Trash that is a link. If the user's folder inside it cannot be made, the
    // search falls through to .Trash-<uid>.
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        trash = {shared + "/" + uid, top};
        if (MakeTrash(trash, device))
            return true;
    }
    trash = {(top == "/" ? "" : top) + "/.Trash-" + uid, top};
    return MakeTrash(trash, device);
}

// The path as the trash stores it: URL-escaped, relative to a top folder.
std::string TrashInfoPath(const std::string& path, const std::string& top)
{
    // The root is already its own slash, so 1 character is cut for it; other tops lose their
    // length plus the slash. With top "/mnt/usb", 9 characters go and "/mnt/usb/a b.txt" is stored
    // as "a%20b.txt".
    std::string relative = top.empty() ? path : path.substr(top == "/" ? 1 : top.size() + 1);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : relative) {
        if (isalnum(c) || std::string_view("/-_.!~*'()").find(char(c)) != std::string_view::npos) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop continues from `done`.
        ssize_t n = RetryInterrupted([&] { return write(fd, text.data() + done, text.size() - done); });
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int MoveToTrash(const std::string& path)
{
    struct stat st;
    // lstat, so that a link is trashed as itself and a dangling link still counts as existing.
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    TTrash trash;
    if (!FindTrash(path, st.st_dev, trash))
        return EXDEV;
    // The slash in the compared prefix keeps a neighbour such as Trash-old from matching Trash.
    if (path == trash.Dir || path.compare(0, trash.Dir.size() + 1, trash.Dir + "/") == 0)
        return EINVAL; // the trash itself or what it holds
    std::time_t now = std::time(nullptr);
    struct tm local;
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", localtime_r(&now, &local));
    const std::string info = "[Trash Info]\nPath=" + TrashInfoPath(path, trash.TopDir) + "\nDeletionDate=" + date + "\n";
    const std::string base = fs::path(path).filename();
    // A taken name gets a number: a.txt, then a.txt.2, a.txt.3 and so on up to 9999, after which
    // EEXIST is returned.
    for (int n = 1; n < 10000; ++n) {
        std::string name = n == 1 ? base : base + "." + std::to_string(n);
        std::string infoName = trash.Dir + "/info/" + name + ".trashinfo";
        // The info file reserves the name; it is written before the move.
        int fd = open(infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // O_EXCL makes creation fail if the info file exists, so two programs cannot both reserve
        // the same name.
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        bool written = WriteAll(fd, info) && fsync(fd) == 0;
        // The descriptor is closed even after a failed write, and a failing close also counts as
        // not written.
        written = close(fd) == 0 && written;
        int error = written ? 0 : errno ? errno : EIO;
        std::string target = trash.Dir + "/files/" + name;
        struct stat existing;
        // rename would silently replace a file already at the target, so that name is checked
        // first and treated as taken.
        if (!error && lstat(target.c_str(), &existing) == 0)
            error = EEXIST; // left by another program without its info file
        else if (!error && rename(path.c_str(), target.c_str()) == 0)
            return 0;
        else if (!error)
            error = errno;
        // Reached only when the item was not moved, so the info file must not stay behind
        // describing it. Only a taken name leads to another try.
        unlink(infoName.c_str());
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// --- The operations ----------------------------------------------------------------

int Remove(const std::string& path)
{
    std::error_code error;
    struct stat st;
    // remove_all reports no error for a missing path; this check turns it into ENOENT.
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    fs::remove_all(path, error); // links themselves, never their targets
    return error.value();
}

int Copy(const std::string& source, const std::string& target)
{
    struct stat st;
    if (lstat(source.c_str(), &st) != 0)
        return errno;
    if (S_ISREG(st.st_mode))
        return CopyFile(Utf8ToString(source), Utf8ToString(target), false) ? 0 : errno;
    std::error_code error;
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, error);
    return error.value();
}

int Move(const std::string& source, const std::string& target)
{
    struct stat st;
    if (lstat(source.c_str(), &st) != 0)
        return errno;
    // A plain rename is tried first. Only EXDEV leads to copying, and the source is removed only
    // after the whole copy succeeded; a failed copy leaves the source in place and may leave a
    // partial target.
    if (rename(source.c_str(), target.c_str()) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    if (int error = Copy(source, target))
        return error;
    return Remove(source);
}

// Equal paths count as inside. The added slash keeps "/ab" from counting as inside "/a", while
// "/a/b" does.
bool Inside(const std::string& path, const std::string& folder)
{
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}
} // namespace

int SHFileOperation(SHFILEOPSTRUCT* op)
{
    if (!op)
        return ERROR_INVALID_PARAMETER;
    op->fAnyOperationsAborted = 0;
    std::vector<std::string> sources = SplitList(op->pFrom), targets = SplitList(op->pTo);
    if (sources.empty())
        return ERROR_INVALID_PARAMETER;
    // All sources are checked before the first is touched, so a list containing "/" changes
    // nothing.
    for (const std::string& source : sources)
        if (source == "/")
            return ERROR_ACCESS_DENIED; // never the whole file system
    switch (op->wFunc) {
    case FO_DELETE:
        for (const std::string& source : sources)
            if (int error = (op->fFlags & FOF_ALLOWUNDO) ? MoveToTrash(source) : Remove(source))
                return OSError(error);
        return ERROR_SUCCESS;
    case FO_RENAME:
        if (sources.size() != 1 || targets.size() != 1)
            return ERROR_INVALID_PARAMETER;
        return RenameFile(Utf8ToString(sources[0]), Utf8ToString(targets[0])) ? ERROR_SUCCESS : OSError(errno);
    case FO_COPY:
    case FO_MOVE: {
        const bool multi = op->fFlags & FOF_MULTIDESTFILES;
        if (targets.empty() || (multi && targets.size() != sources.size()))
            return ERROR_INVALID_PARAMETER;
        // Decided once, before any item is handled, so that targets created in the loop cannot
        // change it. Two sources a and b with the target /t become /t/a and /t/b; a single source
        // goes to /t itself unless that is already a folder.
        const bool intoFolder = !multi && (DirectoryExists(Utf8ToString(targets[0])) || sources.size() > 1);
        if (intoFolder && !ForceDirectories(Utf8ToString(targets[0])))
            return OSError(errno);
        for (size_t i = 0; i < sources.size(); ++i) {
            std::string target =
                multi ? targets[i] : intoFolder ? targets[0] + "/" + fs::path(sources[i]).filename().string() : targets[0];
            // Stops a folder from being copied into its own tree and an item from being copied or
            // moved onto itself. The test runs per item, so earlier items are already done when it
            // fails.
            if (Inside(target, sources[i]))
                return ERROR_INVALID_PARAMETER;
            if (int error = op->wFunc == FO_COPY ? Copy(sources[i], target) : Move(sources[i], target))
                return OSError(error);
        }
        return ERROR_SUCCESS;
    }
    default: return ERROR_INVALID_PARAMETER;
    }
}
