// Copying, moving, temporary files and saving of Files.h.
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/os/Files.h"
#include "platform/os/Interrupted.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"

namespace {

using detail::ToNative;

// Eight hex digits of a 32-bit value, padded with zeros: 0x1A2B becomes "00001A2B". Chance alone
// need not make the result unique, as CreateUniqueFile tries again when a name is taken.
UnicodeString RandomHex()
{
    Cardinal value = 0;
    // When the system gives no random bytes, process id, time and a counter are mixed instead. The
    // counter keeps two calls of one process within the same second apart, and being atomic it
    // does so across threads too.
    if (getrandom(&value, sizeof value, 0) != Integer(sizeof value)) {
        static std::atomic<Cardinal> counter{0};
        value = Cardinal(getpid()) * 2654435761u ^ Cardinal(time(nullptr)) ^ counter.fetch_add(0x9E3779B9u);
    }
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    UnicodeString hex(8, u'0');
    // Filled from the right, because `value & 15` is the lowest digit still left.
    for (int i = 7; i >= 0; --i, value >>= 4)
        hex[i] = kDigits[value & 15];
    return hex;
}

// Creates a new file `folder` + `prefix` + random part + `suffix` (O_EXCL);
// returns its descriptor, or -1 with errno set.
int CreateUniqueFile(const UnicodeString& folder, const UnicodeString& prefix, const UnicodeString& suffix,
                     mode_t mode, UnicodeString& name)
{
    // Only a name already taken (EEXIST) is worth another try; a missing folder or a denied write
    // ends the loop at once. After 100 clashes errno is still EEXIST for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + prefix + RandomHex() + suffix;
        std::string native;
        if (!ToNative(name, native))
            return -1;
        int fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A temporary file beside `target`, hidden by its leading dot.
int CreateTempBeside(const UnicodeString& target, mode_t mode, UnicodeString& name)
{
    // Same folder as the target, because a rename cannot cross file systems. The cut to 32 units
    // keeps a long name within the usual limit of 255 bytes once dots, digits and ".tmp" are
    // added. "/a/song.mp3" gives a name like "/a/.song.mp3.1A2B3C4D.tmp".
    UnicodeString base = ExtractFileName(target).substr(0, 32);
    return CreateUniqueFile(ExtractFilePath(target), u"." + base + u".", u".tmp", mode, name);
}

void RemoveQuietly(const UnicodeString& name)
{
    // Runs on failure paths, so the errno of the first failure must outlive the unlink.
    int saved = errno;
    std::string native;
    if (ToNative(name, native))
        unlink(native.c_str());
    errno = saved;
}

// Flushes a folder's entries (a rename in it) to disk; errors are ignored, as
// some file systems cannot flush folders.
void SyncFolderOf(const UnicodeString& fileName)
{
    UnicodeString folder = ExtractFileDir(fileName);
    // A bare name has no folder part and lies in the current folder.
    std::string native = folder.empty() ? "." : StringToUtf8(folder);
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. A size of 0
        // succeeds without a call.
        ssize_t n = RetryInterrupted([&] { return write(fd, data, size); });
        // Zero counts as failure too; otherwise a descriptor that takes nothing would keep the
        // loop running forever.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool CopyContents(int from, int to)
{
    std::string buffer(256 * 1024, '\0');
    for (;;) {
        ssize_t n = RetryInterrupted([&] { return read(from, buffer.data(), buffer.size()); });
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer.data(), size_t(n)))
            return false;
    }
}

bool RenameNative(const std::string& from, const std::string& to, bool replace)
{
    if (replace)
        return rename(from.c_str(), to.c_str()) == 0;
    // The kernel checks and renames in one step, so nothing created meanwhile can be replaced.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot rename without replacing: look first.
    struct stat st;
    // lstat, so that a broken link at `to` also counts as existing.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Despite its name it replaces an existing `to` when `replace` is true. Both names are converted
// before anything is renamed, and errno tells the reason on failure.
bool RenameNoReplace(const UnicodeString& from, const UnicodeString& to, bool replace = false)
{
    std::string nativeFrom, nativeTo;
    return ToNative(from, nativeFrom) && ToNative(to, nativeTo) && RenameNative(nativeFrom, nativeTo, replace);
}
} // namespace

bool RenameFile(const UnicodeString& oldName, const UnicodeString& newName)
{
    return RenameNoReplace(oldName, newName);
}

bool MoveFile(const UnicodeString& source, const UnicodeString& target)
{
    if (RenameNoReplace(source, target))
        return true;
    // EXDEV means the two names lie on different file systems. The copy keeps the rule of never
    // replacing, and the source is deleted only once the copy is complete under its final name.
    // Folders cannot go this way: CopyFile refuses them with EISDIR.
    if (errno != EXDEV || !CopyFile(source, target, true))
        return false;
    return DeleteFile(source);
}

bool CopyFile(const UnicodeString& source, const UnicodeString& target, bool failIfExists)
{
    std::string nativeSource, nativeTarget;
    if (!ToNative(source, nativeSource) || !ToNative(target, nativeTarget))
        return false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int from = open(nativeSource.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat st;
    // Asked of the open descriptor, so the type, permissions and times belong to the very file
    // being read.
    bool ok = fstat(from, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    // An early look that spares a useless copy; the rename below applies the same rule again when
    // the target appears during the copy.
    if (ok && failIfExists && FileGetAttr(target) != faInvalid) {
        errno = EEXIST;
        ok = false;
    }
    UnicodeString tempName;
    // Mode 0600 keeps others from reading the contents before the source's permissions are set.
    int to = ok ? CreateTempBeside(target, 0600, tempName) : -1;
    if (to >= 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // The order matters: writing changes the last write time, so the times are set after the
        // contents, and fsync comes last so that data and attributes are on disk before the rename
        // makes them visible.
        ok = CopyContents(from, to) && fchmod(to, st.st_mode & 07777) == 0 &&
             futimens(to, times) == 0 && fsync(to) == 0;
        // close stands first so that it runs even after a failure; its own error counts as a
        // failed copy.
        ok = close(to) == 0 && ok;
        ok = ok && RenameNoReplace(tempName, target, !failIfExists);
        if (!ok)
            RemoveQuietly(tempName);
        else
            SyncFolderOf(target);
    } else {
        ok = false;
    }
    // Closing the source must not hide the errno that the caller will read.
    int saved = errno;
    close(from);
    errno = saved;
    return ok;
}

UnicodeString GetTempPath()
{
    const char* dir = std::getenv("TMPDIR");
    UnicodeString path = dir && *dir ? Utf8ToString(dir) : UnicodeString(u"/tmp");
    // A relative TMPDIR is made absolute, so a later change of the current folder does not move
    // the result.
    return IncludeTrailingPathDelimiter(ExpandFileName(path));
}

UnicodeString GetTempFileName(const UnicodeString& directory, const UnicodeString& prefix)
{
    UnicodeString name;
    int fd = CreateUniqueFile(IncludeTrailingPathDelimiter(directory), prefix.substr(0, 3), u".tmp", 0600, name);
    if (fd < 0)
        RaiseLastOSError(errno, u"Creating a temporary file in " + directory);
    // The empty file stays behind and keeps the name reserved for the caller.
    close(fd);
    return name;
}

UnicodeString GetPrivateTempPath(const UnicodeString& name)
{
    // For name "app" and user id 1000 under /tmp this is "/tmp/app-1000".
    const UnicodeString folder = GetTempPath() + name + u"-" + IntToStr(Int64(geteuid()));
    const std::string native = StringToUtf8(folder);
    // The result is not looked at, since the folder usually exists from an earlier run; the checks
    // below decide.
    mkdir(native.c_str(), 0700);
    struct stat info;
    // lstat shows a link as a link, so it fails the folder test. Mode 0750 fails as well: 0750 &
    // 077 is 050.
    if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        throw EInOutError(u"The temporary folder \"" + folder + u"\" is not private");
    return folder + u"/";
}

int CreateFileExclusive(const UnicodeString& fileName)
{
    std::string native;
    if (!ToNative(fileName, native))
        RaiseLastOSError(errno, u"Creating " + fileName);
    // A missing file is normal here. If something still has the name afterwards, such as a folder,
    // O_EXCL makes the open fail.
    unlink(native.c_str());
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        RaiseLastOSError(errno, u"Creating " + fileName);
    return fd;
}

namespace {

// The file that saving replaces: the target of a link, else the name itself.
UnicodeString SaveTarget(const UnicodeString& fileName)
{
    std::string native;
    struct stat st;
    // Renaming over a link would replace the link and leave the file behind it unchanged, so links
    // are resolved first.
    if (!ToNative(fileName, native) || lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return fileName;
    // Follows a chain of links to its end and returns memory from malloc, hence the free. It fails
    // for a broken link, and then the name itself is used.
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved)
        return fileName;
    UnicodeString target = Utf8ToString(resolved);
    std::free(resolved);
    return target;
}

// The common path of both SaveFileAtomically forms. The writer must fill the temporary file itself
// and not put another in its place, because permissions and fsync are applied through `fd`, which
// stays open meanwhile.
void SaveThrough(const UnicodeString& fileName, const std::function<void(int fd, const UnicodeString& tempName)>& writer)
{
    UnicodeString target = SaveTarget(fileName);
    std::string nativeTarget;
    if (!ToNative(target, nativeTarget))
        RaiseLastOSError(errno, u"Saving " + fileName);
    struct stat old;
    bool exists = stat(nativeTarget.c_str(), &old) == 0;
    // The rename would put a regular file in place of a FIFO or device, so these are refused
    // before anything is created.
    if (exists && !S_ISREG(old.st_mode))
        RaiseLastOSError(S_ISDIR(old.st_mode) ? EISDIR : EINVAL, u"Saving " + fileName);
    UnicodeString tempName;
    // 0666 less the umask gives a new file the usual permissions; an existing file's are copied
    // below.
    int fd = CreateTempBeside(target, 0666, tempName);
    if (fd < 0)
        RaiseLastOSError(errno, u"Saving " + fileName);
    try {
        writer(fd, tempName);
    } catch (...) {
        close(fd);
        RemoveQuietly(tempName);
        throw;
    }
    bool ok = (!exists || fchmod(fd, old.st_mode & 07777) == 0) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && RenameNoReplace(tempName, target, true);
    if (!ok) {
        int error = errno;
        RemoveQuietly(tempName);
        RaiseLastOSError(error, u"Saving " + fileName);
    }
    SyncFolderOf(target);
}

} // namespace

void SaveFileAtomically(const UnicodeString& fileName, const std::function<void(const UnicodeString& tempName)>& writer)
{
    SaveThrough(fileName, [&](int, const UnicodeString& tempName) { writer(tempName); });
}

void SaveFileAtomically(const UnicodeString& fileName, std::string_view bytes)
{
    SaveThrough(fileName, [&](int fd, const UnicodeString& tempName) {
        // Raised inside the writer, so SaveThrough removes the temporary file and passes the error
        // on.
        if (!WriteAll(fd, bytes.data(), bytes.size()))
            RaiseLastOSError(errno, u"Writing " + tempName);
    });
}

bool BackupFile(const UnicodeString& fileName, const UnicodeString& backupName)
{
    // "/a/song.dat" is copied to "/a/song.bak" by default, replacing an older backup.
    return CopyFile(fileName, backupName.empty() ? ChangeFileExt(fileName, u".bak") : backupName, false);
}
