/*
 * Answers questions about files, opens them, lists and creates folders and converts file times,
 * all on Linux system calls. Names pass through ToNative before they reach the system. Attribute
 * queries, sizes, ages and searches share one path: QueryEntry fills a TEntryInfo with statx, and
 * AttributesOf turns that into attribute bits. A wildcard search keeps its open folder in
 * TSearchRec::FindHandle between FindFirst and FindNext until FindClose or the destructor releases
 * it. ListFolder avoids that path and asks the system only about entries whose kind the listing
 * leaves open.
 */
#include "platform/os/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace detail {

bool ToNative(const UnicodeString& name, std::string& native)
{
    // A U+0000 must be refused, because the system would stop reading there and act on a shorter
    // name.
    if (name.empty() || name.find(u'\0') != UnicodeString::npos) {
        errno = name.empty() ? ENOENT : EINVAL;
        return false;
    }
    native = StringToUtf8(name);
    return true;
}

} // namespace detail

namespace {

using detail::ToNative;

// What a name's attributes are made of: the entry itself and, for a link,
// what it points to.
struct TEntryInfo {
    bool IsLink = false;
    // True for everything that is not a link; false only for a broken link.
    bool TargetExists = false;
    // Data of what the link points to, or of the entry itself when it is no link or a broken one.
    struct statx Target {};
};

// Looks at `name` (relative to `dirFd`) without opening it.
bool QueryEntry(int dirFd, const char* name, TEntryInfo& info)
{
    // The creation time is only a request: stx_mask tells whether the file system supplied it,
    // which Accept checks.
    constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx own {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kMask, &own) != 0)
        return false;
    info.IsLink = S_ISLNK(own.stx_mode);
    info.Target = own;
    struct statx target {};
    // Without AT_SYMLINK_NOFOLLOW the second call looks through the link. Its failure is no error
    // of the query; it marks the link as broken.
    if (info.IsLink && (info.TargetExists = statx(dirFd, name, AT_NO_AUTOMOUNT, kMask, &target) == 0))
        info.Target = target;
    else
        info.TargetExists = !info.IsLink;
    return true;
}

bool IsHiddenName(std::u16string_view name)
{
    return name.size() > 1 && name[0] == u'.' && name != u"..";
}

// A link combines its own bit with those of its target: a link to a writable folder gives
// faSymLink | faDirectory, 0x410. A writable regular file named ".x" gives faArchive | faHidden,
// 0x22.
Integer AttributesOf(const TEntryInfo& info, std::u16string_view name)
{
    Integer attr = info.IsLink ? faSymLink : 0;
    mode_t mode = info.Target.stx_mode;
    if (!info.TargetExists)
        attr |= faSysFile;
    else if (S_ISDIR(mode))
        attr |= faDirectory;
    else if (S_ISREG(mode))
        attr |= faArchive;
    else
        attr |= faSysFile;
    // Looks at the owner's write bit alone, not at whether the current user may write.
    if (info.TargetExists && !(mode & S_IWUSR))
        attr |= faReadOnly;
    if (IsHiddenName(name))
        attr |= faHidden;
    return attr;
}

TDateTime ToDateTime(const struct statx_timestamp& t)
{
    return UnixTimeToLocalDateTime(t.tv_sec, Integer(t.tv_nsec));
}

// Last write time as a DOS date: local time in 2-second steps from 1980.
Integer DosFileDate(Int64 seconds)
{
    time_t t = time_t(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local) || local.tm_year < 80)
        return 0;
    // Packed from the top as year since 1980, month, day, hour, minute and half seconds. tm_mon
    // counts from 0, hence the 1 added. Midnight on the first day of 1980 gives 1 << 21 | 1 << 16,
    // or 0x00210000. Years before 1980 do not fit and gave 0 above.
    return Integer(Cardinal(local.tm_year - 80) << 25 | Cardinal(local.tm_mon + 1) << 21 | Cardinal(local.tm_mday) << 16 |
                   Cardinal(local.tm_hour) << 11 | Cardinal(local.tm_min) << 5 | Cardinal(local.tm_sec / 2));
}

bool QueryName(const UnicodeString& fileName, TEntryInfo& info)
{
    std::string native;
    return ToNative(fileName, native) && QueryEntry(AT_FDCWD, native.c_str(), info);
}

} // namespace

namespace detail {
// State of one wildcard search. It owns the open folder, so destroying it through FindHandle is
// what closes the folder.
struct TSearchState {
    DIR* Dir = nullptr;
    UnicodeString Mask;
    Integer Attr = 0;
    ~TSearchState()
    {
        if (Dir)
            closedir(Dir);
    }
};
} // namespace detail

// Defaulted here and not in the header, because destroying the unique_ptr member needs the
// complete TSearchState.
TSearchRec::TSearchRec() = default;
TSearchRec::TSearchRec(TSearchRec&&) noexcept = default;
TSearchRec& TSearchRec::operator=(TSearchRec&&) noexcept = default;
TSearchRec::~TSearchRec() = default;

Integer FileGetAttr(const UnicodeString& fileName)
{
    TEntryInfo info;
    if (!QueryName(fileName, info))
        return faInvalid;
    // Without its trailing delimiter "/a/.b/" is judged by ".b"; otherwise the name part would be
    // empty and never hidden.
    return AttributesOf(info, ExtractFileName(ExcludeTrailingPathDelimiter(fileName)));
}

bool FileSetAttr(const UnicodeString& fileName, Integer attr)
{
    std::string native;
    struct stat st;
    if (!ToNative(fileName, native) || stat(native.c_str(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only turns 0666 into 0444, but clearing it gives 0644: the write permissions of
    // group and others do not come back.
    mode = attr & faReadOnly ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    // An unchanged mode needs no chmod, so the call then succeeds even on a file the user does not
    // own.
    return mode == (st.st_mode & 07777) || chmod(native.c_str(), mode) == 0;
}

namespace {

// Common open of FileOpen and FileCreate. The type is checked on the open descriptor, and a
// refused one is closed before returning.
int OpenFile(const UnicodeString& fileName, int access, Cardinal rights)
{
    std::string native;
    if (!detail::ToNative(fileName, native))
        return -1;
    // O_NONBLOCK keeps a FIFO from holding the open until a peer appears;
    // a regular file's reads and writes never wait either way.
    int handle;
    do
        handle = ::open(native.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode_t(rights));
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (::fstat(handle, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode) && ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (!error)
        return handle;
    ::close(handle);
    // Restores the real reason, which close may have overwritten.
    errno = error;
    return -1;
}

} // namespace

int FileOpen(const UnicodeString& fileName, Word mode)
{
    // The mask drops the sharing bits: mode 0x42 opens for reading and writing.
    switch (mode & 3) {
    case 0:
        return OpenFile(fileName, O_RDONLY, 0);
    case 1:
        return OpenFile(fileName, O_WRONLY, 0);
    case 2:
        return OpenFile(fileName, O_RDWR, 0);
    default:
        errno = EINVAL;
        return -1;
    }
}

int FileCreate(const UnicodeString& fileName, Cardinal rights)
{
    return OpenFile(fileName, O_RDWR | O_CREAT | O_TRUNC, rights);
}

bool FileExists(const UnicodeString& fileName)
{
    Integer attr = FileGetAttr(fileName);
    // A broken link counts as an existing file here, since its own entry is found, while
    // GetFileSize returns -1 for it.
    return attr != faInvalid && !(attr & faDirectory);
}

bool DirectoryExists(const UnicodeString& directory)
{
    Integer attr = FileGetAttr(directory);
    return attr != faInvalid && (attr & faDirectory);
}

Int64 GetFileSize(const UnicodeString& fileName)
{
    TEntryInfo info;
    if (!QueryName(fileName, info) || !info.TargetExists)
        return -1;
    // For a link this is the size of the target. Folders report 0, not the size of their listing.
    return S_ISDIR(info.Target.stx_mode) ? 0 : Int64(info.Target.stx_size);
}

// With mask "a*b" and name "abcb", "*" first matches nothing and "b" the first b. As the mask is
// then used up too early, the "*" takes one more character at a time until the last b fits.
bool FileNameMatchesMask(std::u16string_view name, std::u16string_view mask)
{
    if (mask == u"*.*")
        return true;
    // Greedy matching with one backtrack point: the last "*" seen.
    size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::u16string_view::npos) {
            // Lets the last "*" take one more character and tries the rest of the mask again.
            // Earlier stars need no second try, as the last one can absorb whatever they would.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty rest of the name.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

namespace {

// Fills `rec` from the entry `nativeName` (relative to `dirFd`), reported as
// `name`, when it passes the attribute filter.
bool Accept(int dirFd, const char* nativeName, UnicodeString name, Integer filter, TSearchRec& rec)
{
    TEntryInfo info;
    if (!QueryEntry(dirFd, nativeName, info))
        return false;
    Integer attr = AttributesOf(info, name);
    // Only these three bits can keep an entry out. A filter of faDirectory leaves faHidden |
    // faSysFile excluded; read-only, archive and link bits never matter.
    Integer excluded = ~filter & (faHidden | faSysFile | faDirectory);
    if (attr & excluded)
        return false;
    const struct statx& st = info.Target;
    bool hasBirth = info.TargetExists && (st.stx_mask & STATX_BTIME);
    rec.Name = std::move(name);
    rec.Attr = attr;
    rec.Size = info.TargetExists && S_ISREG(st.stx_mode) ? Int64(st.stx_size) : 0;
    rec.Time = DosFileDate(st.stx_mtime.tv_sec);
    rec.TimeStamp = ToDateTime(st.stx_mtime);
    rec.LastAccessTime = ToDateTime(st.stx_atime);
    // Falls back to the last write time where the file system gave no creation time or the link is
    // broken.
    rec.CreationTime = hasBirth ? ToDateTime(st.stx_btime) : rec.TimeStamp;
    return true;
}

bool HasWildcards(std::u16string_view mask)
{
    return mask.find_first_of(u"*?") != std::u16string_view::npos;
}

} // namespace

Integer FindFirst(const UnicodeString& path, Integer attr, TSearchRec& rec)
{
    // Ends a search still held by `rec`, so a record can be reused without closing it first.
    FindClose(rec);
    UnicodeString folder = ExtractFilePath(path);
    UnicodeString mask = ExtractFileName(path);
    std::string nativeFolder;
    // The mask is empty when the path ends with "/"; that names a folder but asks for nothing in
    // it.
    if (mask.empty() || !ToNative(folder.empty() ? UnicodeString(u".") : folder, nativeFolder))
        return ENOENT;
    if (!HasWildcards(mask)) {
        // One name: look at it directly, no listing needed.
        std::string nativePath;
        if (!ToNative(path, nativePath))
            return ENOENT;
        // No FindHandle is set on this path, so a following FindNext returns ENOENT at once.
        return Accept(AT_FDCWD, nativePath.c_str(), mask, attr, rec) ? 0 : ENOENT;
    }
    auto state = std::make_unique<detail::TSearchState>();
    state->Dir = opendir(nativeFolder.c_str());
    if (!state->Dir)
        return errno;
    state->Mask = std::move(mask);
    state->Attr = attr;
    // FindNext reads its state from `rec`, so the handle must be stored before the first entry is
    // fetched.
    rec.FindHandle = std::move(state);
    Integer result = FindNext(rec);
    if (result != 0)
        FindClose(rec);
    return result;
}

Integer FindNext(TSearchRec& rec)
{
    detail::TSearchState* state = rec.FindHandle.get();
    if (!state)
        return ENOENT;
    // This descriptor belongs to the DIR and must not be closed on its own.
    int dirFd = dirfd(state->Dir);
    while (dirent* entry = readdir(state->Dir)) {
        UnicodeString name = Utf8ToString(entry->d_name);
        // The name is moved only after the mask has matched, as && works from left to right. The
        // entry is looked up by its raw d_name, so converting the text cannot change which file is
        // meant.
        if (FileNameMatchesMask(name, state->Mask) && Accept(dirFd, entry->d_name, std::move(name), state->Attr, rec))
            return 0;
    }
    return ENOENT;
}

void FindClose(TSearchRec& rec)
{
    rec.FindHandle.reset();
}

namespace {

TFolderEntryKind KindOf(mode_t mode)
{
    return S_ISREG(mode) ? fekFile : S_ISDIR(mode) ? fekFolder : fekSystem;
}

TFolderEntryKind KindOf(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return fekFile;
    case DT_DIR:
        return fekFolder;
    case DT_LNK:
    // d_type describes the link itself or nothing at all, so statx follows the entry to its real
    // type. A broken link fails and counts as fekSystem.
    case DT_UNKNOWN: {
        struct statx st {};
        return statx(dirFd, entry.d_name, AT_NO_AUTOMOUNT, STATX_TYPE, &st) == 0 ? KindOf(st.stx_mode) : fekSystem;
    }
    default:
        return fekSystem;
    }
}

} // namespace

bool ListFolder(const UnicodeString& folder, const TFolderEntryProc& proc)
{
    std::string native;
    if (!ToNative(folder, native))
        return false;
    // Closes the folder on every way out, also when `proc` throws.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native.c_str()), &closedir);
    if (!dir)
        return false;
    const int dirFd = dirfd(dir.get());
    while (dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            proc(Utf8ToString(name), KindOf(dirFd, *entry));
    }
    return true;
}

bool CreateDir(const UnicodeString& directory)
{
    std::string native;
    return ToNative(directory, native) && mkdir(native.c_str(), 0777) == 0;
}

bool ForceDirectories(const UnicodeString& directory)
{
    UnicodeString path = ExcludeTrailingPathDelimiter(directory);
    if (path.empty() || path.find(u'\0') != UnicodeString::npos)
        return DirectoryExists(directory); // "/" exists, "" is no folder
    // Starts at 1 to skip a leading "/". For "/a/b" it makes sure of "/a", then of "/a/b", where
    // `end` is npos and the walk stops. Folders already made stay when a later one fails.
    for (size_t end = path.find(PathDelim, 1);; end = path.find(PathDelim, end + 1)) {
        UnicodeString part = path.substr(0, end);
        // The second look accepts a folder that another process made between the first look and
        // the mkdir.
        if (!DirectoryExists(part) && !CreateDir(part) && !DirectoryExists(part))
            return false;
        if (end == UnicodeString::npos)
            return true;
    }
}

bool RemoveDir(const UnicodeString& directory)
{
    std::string native;
    return ToNative(directory, native) && rmdir(native.c_str()) == 0;
}

bool DeleteFile(const UnicodeString& fileName)
{
    std::string native;
    return ToNative(fileName, native) && unlink(native.c_str()) == 0;
}

namespace {

constexpr double kUnixEpoch = 25569.0; // 1970-01-01 as a TDateTime

// Seconds to add to UTC for local time at that moment, daylight saving included; 0 when the moment
// cannot be converted.
Int64 UtcOffsetAt(Int64 seconds)
{
    time_t t = time_t(seconds);
    struct tm local {};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

// Local seconds since 1970 to UTC ones. The offset depends on the moment
// itself; a second look settles it except inside a daylight-saving change.
Int64 LocalSecondsToUnix(Int64 local)
{
    return local - UtcOffsetAt(local - UtcOffsetAt(local));
}

} // namespace

TDateTime UnixTimeToLocalDateTime(Int64 seconds, Integer nanoseconds)
{
    // Days since the TDateTime epoch: in a zone one hour ahead, second 0 gives 25569 + 3600 /
    // 86400, about 25569.0417.
    return kUnixEpoch + (double(seconds + UtcOffsetAt(seconds)) + nanoseconds / 1e9) / 86400.0;
}

Int64 LocalDateTimeToUnixTime(TDateTime dateTime)
{
    // Adding 0.5 before floor rounds to the nearest second, also before 1970. A double seldom
    // holds a second exactly, and cutting off 86399.9999 would lose one.
    return LocalSecondsToUnix(Int64(std::floor((dateTime - kUnixEpoch) * 86400.0 + 0.5)));
}

bool FileAge(const UnicodeString& fileName, TDateTime& dateTime)
{
    TEntryInfo info;
    // A broken link has only its own time, not a file's, so it fails like a missing name.
    if (!QueryName(fileName, info) || !info.TargetExists || S_ISDIR(info.Target.stx_mode))
        return false;
    dateTime = ToDateTime(info.Target.stx_mtime);
    return true;
}

bool FileSetDate(const UnicodeString& fileName, TDateTime dateTime)
{
    std::string native;
    if (!ToNative(fileName, native))
        return false;
    double local = (dateTime - kUnixEpoch) * 86400.0;
    // floor keeps the fraction from going negative before 1970: -0.25 becomes -1 and 0.75, as a
    // timespec needs.
    double whole = std::floor(local);
    // Rounded to whole microseconds. A fraction of 0.9999996 rounds up to a full second, which
    // utimensat would reject, so it is clamped to 999999999.
    long nanoseconds = std::clamp(long(std::lround((local - whole) * 1e6)) * 1000, 0L, 999999999L);
    // UTIME_OMIT leaves the access time as it is; only the last write time changes.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(LocalSecondsToUnix(Int64(whole))), nanoseconds}};
    return utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}
