#pragma once
// Files, folders and paths in the manner of the Windows file API and the
// run-time's file routines, over Linux.
//
// Names are UTF-16 and go to the system as UTF-8. Paths are native: "/" is the
// only delimiter; ":" and "\" are ordinary name characters (NativePath turns
// stored "\" into "/"). Names are case-sensitive. A name holding U+0000 names
// no file. Routines that answer a question return False, -1 or "" on failure
// and leave errno set; GetTempFileName and SaveFileAtomically raise EOSError.
#include <functional>
#include <memory>

#include "platform/rtl/System.h"

inline constexpr char16_t PathDelim = u'/';

// File attributes. Linux has no attribute bits, so they are derived:
// faReadOnly when the owner may not write, faHidden for names that start with
// "." (not "." and ".."), faDirectory for folders, faArchive for regular files,
// faSysFile for everything else (FIFOs, sockets, devices, broken links) and
// faSymLink in addition for symbolic links, which otherwise report what they
// point to. faNormal only means "no attributes" when setting them.
inline constexpr Integer faReadOnly = 0x00000001;
inline constexpr Integer faHidden = 0x00000002;
inline constexpr Integer faSysFile = 0x00000004;
inline constexpr Integer faDirectory = 0x00000010;
inline constexpr Integer faArchive = 0x00000020;
inline constexpr Integer faNormal = 0x00000080;
inline constexpr Integer faSymLink = 0x00000400;
inline constexpr Integer faAnyFile = 0x000001FF;
inline constexpr Integer faInvalid = -1;

// A file opened as the run-time's FileOpen does: its descriptor, or -1 with
// errno set. The low two bits of `mode` pick read (0), write (1) or
// read-write (2) access; the sharing bits are not enforced here. Folders are
// refused (EISDIR) and a FIFO without a peer never blocks the open.
int FileOpen(const UnicodeString& fileName, Word mode);
// Created or truncated for reading and writing; `rights` are the permission
// bits of a new file (before the umask).
int FileCreate(const UnicodeString& fileName, Cardinal rights = 0666);

// The attributes, or faInvalid when the name does not exist.
Integer FileGetAttr(const UnicodeString& fileName);
// Only faReadOnly has an effect: set, it removes every write permission; clear,
// it gives the owner write permission.
bool FileSetAttr(const UnicodeString& fileName, Integer attr);
bool FileExists(const UnicodeString& fileName); // exists and is not a folder
bool DirectoryExists(const UnicodeString& directory);
Int64 GetFileSize(const UnicodeString& fileName); // -1 when it does not exist

// Folder enumeration. `path` is a folder and a mask ("/music/*.mp3"); in the
// mask "*" matches any run of characters and "?" one character, exactly and
// case-sensitively, and "*.*" matches every name. Regular files are always
// reported; hidden, system and folder entries ("." and ".." included) only
// when `attr` holds faHidden, faSysFile or faDirectory. Nothing is opened, so a
// FIFO never blocks; links are reported with faSymLink and never followed into.
// FindFirst and FindNext return 0 for an entry, else an errno value; FindClose
// (also run by the destructor) ends the search.
namespace detail {
struct TSearchState;
// The UTF-8 name for the system; False (errno ENOENT or EINVAL) for "" and for
// names holding U+0000.
bool ToNative(const UnicodeString& name, std::string& native);
} // namespace detail
struct TSearchRec {
    UnicodeString Name;
    Int64 Size = 0;
    Integer Attr = 0;
    Integer Time = 0;            // last write as a DOS file date (local, 2 s)
    TDateTime TimeStamp = 0;     // last write, local
    TDateTime CreationTime = 0;  // the last write time where the system keeps none
    TDateTime LastAccessTime = 0;
    std::unique_ptr<detail::TSearchState> FindHandle;

    TSearchRec();
    TSearchRec(TSearchRec&&) noexcept;
    TSearchRec& operator=(TSearchRec&&) noexcept;
    ~TSearchRec();
};
Integer FindFirst(const UnicodeString& path, Integer attr, TSearchRec& rec);
Integer FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// The matcher of FindFirst.
bool FileNameMatchesMask(std::u16string_view name, std::u16string_view mask);

// Folder listing by name and kind alone, for walks that need nothing more: the
// kinds come from the listing itself, so only links (which count as what they
// point to) and entries whose kind the file system does not tell are looked
// at. "." and ".." are left out. False, with errno set, when `folder` cannot
// be read.
enum TFolderEntryKind { fekFile, fekFolder, fekSystem }; // fekSystem: as faSysFile
using TFolderEntryProc = std::function<void(UnicodeString&& name, TFolderEntryKind kind)>;
bool ListFolder(const UnicodeString& folder, const TFolderEntryProc& proc);

bool CreateDir(const UnicodeString& directory);
bool ForceDirectories(const UnicodeString& directory); // False for ""
bool RemoveDir(const UnicodeString& directory);        // empty folders only
bool DeleteFile(const UnicodeString& fileName);        // not folders; a link itself
// Renames a file or folder; fails when `newName` exists (never replaces).
bool RenameFile(const UnicodeString& oldName, const UnicodeString& newName);
// RenameFile that also moves a file to another file system (copy, then delete).
bool MoveFile(const UnicodeString& source, const UnicodeString& target);
// Copies a regular file with its permissions and last write time, through a
// temporary file beside the target that is renamed over it, so the target is
// either untouched or complete.
bool CopyFile(const UnicodeString& source, const UnicodeString& target, bool failIfExists);

// Local date and time of the last write; False for missing names and folders.
bool FileAge(const UnicodeString& fileName, TDateTime& dateTime);
bool FileSetDate(const UnicodeString& fileName, TDateTime dateTime);
// Seconds since 1970 (UTC) and the local TDateTime of the same moment.
TDateTime UnixTimeToLocalDateTime(Int64 seconds, Integer nanoseconds = 0);
Int64 LocalDateTimeToUnixTime(TDateTime dateTime);

// TMPDIR, or /tmp, with a trailing "/".
UnicodeString GetTempPath();
// Creates a new empty file, readable by its owner only, named `directory` +
// the first 3 characters of `prefix` + a unique part + ".tmp", and returns its
// name; raises EOSError when none can be created.
UnicodeString GetTempFileName(const UnicodeString& directory, const UnicodeString& prefix);
// The user's own folder under GetTempPath() for `name` (name + "-" + the
// user id, with a trailing "/"), made mode 0700 when missing. Raises
// EInOutError when it is not a folder of this user that only they can reach
// (a link, someone else's, open to others): another user could swap files.
UnicodeString GetPrivateTempPath(const UnicodeString& name);
// Creates `fileName` anew for writing, mode 0600, removing what had that
// name first (a link itself, never its target); the create never follows a
// link, so one planted between the two steps fails it. Raises EOSError on
// failure; the caller closes the descriptor.
int CreateFileExclusive(const UnicodeString& fileName);

UnicodeString GetCurrentDir(); // without trailing "/"
bool SetCurrentDir(const UnicodeString& directory);
// The absolute form, with "." and ".." resolved as text (links are not looked
// at); a trailing "/" stays.
UnicodeString ExpandFileName(const UnicodeString& fileName);

// Path text; no file-system access.
UnicodeString ExtractFilePath(const UnicodeString& fileName); // up to and including the last "/"
UnicodeString ExtractFileDir(const UnicodeString& fileName);  // without that "/", except for the root
UnicodeString ExtractFileName(const UnicodeString& fileName);
UnicodeString ExtractFileExt(const UnicodeString& fileName); // from the last "." of the name part
UnicodeString ExtractFileDrive(const UnicodeString& fileName); // always "" here
UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension);
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path); // "" stays ""
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path);
UnicodeString NativePath(const UnicodeString& text); // "\" becomes "/"
// Whether a name taken from a file (a skin's, an archive's) names a file
// directly inside the folder it is joined to: not empty, not "." or "..",
// without "/" or "\" and without a drive ("C:"), so it never escapes.
bool IsPlainFileName(const UnicodeString& name);

// Saving that never loses the old file: a temporary file in the same folder
// is written, flushed to disk and renamed over `fileName`, and the folder is
// flushed. The writer gets the temporary file's name (created, empty) and
// writes it completely. When anything fails (the writer throws, the disk is
// full) the temporary file is removed, the old file stays as it was and the
// error passes to the caller. An existing file keeps its permissions; a name
// that is a symbolic link saves into the file that the link points to.
void SaveFileAtomically(const UnicodeString& fileName, const std::function<void(const UnicodeString& tempName)>& writer);
void SaveFileAtomically(const UnicodeString& fileName, std::string_view bytes);
// Copies `fileName` to `backupName` (default: its extension changed to
// ".bak") with CopyFile; False when there is nothing to copy or it fails.
bool BackupFile(const UnicodeString& fileName, const UnicodeString& backupName = {});
