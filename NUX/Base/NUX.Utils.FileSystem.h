#pragma once
// File names, file-system queries and operations, folder enumeration, file
// dates, and the file streams through which the program opens files.
//
// Paths are native: "/" is the delimiter; ":" separates only a leading drive
// prefix "X:" that stored paths may carry; "\" is an ordinary name character.
// A trailing delimiter is "/". File names compare exactly (case-sensitively);
// extension filters ignore case. Routines that answer a question return
// False, "" or 0 instead of raising; WideGetTempFileName raises EOSError.
#include <functional>
#include <memory>

#include "NUX/Base/NUX.Classes.ByteBuffer.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"

// --- Path text -----------------------------------------------------------

// Up to and including the last delimiter.
UnicodeString WideExtractFilePath(std::u16string_view fileName);
// After the last delimiter.
UnicodeString WideExtractFileName(std::u16string_view fileName);
UnicodeString WideExtractFileNameWithoutExt(std::u16string_view fileName);
// From the last "." with no " " or delimiter after it, dot included; with
// `doubleExt` one more such extension in front of it (".tar.gz").
UnicodeString WideExtractFileExt(std::u16string_view fileName, bool doubleExt = false);
// The extension without its dot, upper-cased in the user's locale.
UnicodeString WideExtractFileFormat(std::u16string_view fileName);
// `newExt` carries its dot. Without a (double) extension the last "." of the
// name is replaced, else `newExt` is appended.
UnicodeString WideChangeFileExt(std::u16string_view fileName, std::u16string_view newExt, bool doubleExt = false);
// Up to the last delimiter, which stays for the root ("/", "X:/") and after
// another delimiter.
UnicodeString WideExtractFileDir(std::u16string_view fileName);
// The last component after cutting one trailing delimiter.
UnicodeString WideExtractLastPathPart(std::u16string_view path);
// The name of the folder that holds the file.
UnicodeString WideExtractFileDirName(std::u16string_view fileName);
// "X:" of a drive prefix, else "".
UnicodeString WideExtractFileDrive(std::u16string_view fileName);
// The leading letters and digits when ":" and two equal slashes ("//" or
// "\\") follow them, else "".
UnicodeString WideExtractURLScheme(std::u16string_view path);
bool WideIsURL(std::u16string_view path);
bool WideHasDoubleExt(std::u16string_view fileName);
// Whether the list ("*.mp3;*.ogg;", every entry closed by ";") holds the
// extension, ignoring case.
bool WideIsMaskListContainsExt(std::u16string_view maskList, std::u16string_view ext);
UnicodeString WideIncludeTrailingPathDelimiter(const UnicodeString& path); // "" stays ""
// 1-based position of the last char of `s` that is one of `delimiters`; 0 for none.
Integer WideLastDelimiter(std::u16string_view delimiters, std::u16string_view s);
// A text usable as one file name: '"' becomes "'", each of < > * : ? | \ /
// becomes `replaceChar`, and "." or ".." never stays a name of its own.
UnicodeString WideValidateFileName(std::u16string_view s, char16_t replaceChar = u'_');
// Folder parts, then names, in logical order (digit runs by value).
Integer WideCompareFileNames(std::u16string_view a, std::u16string_view b);
// Cuts `path` back folder by folder until it is a prefix of `other`; False
// (and `path` empty) when nothing is common.
bool WideReduceToCommonPath(UnicodeString& path, std::u16string_view other);

// --- File system ---------------------------------------------------------

// The attributes of Files.h, faInvalid when the name does not exist.
Integer WideFileGetAttr(const UnicodeString& fileName);
bool WideFileGetAttr(const UnicodeString& fileName, Integer& attrs);
bool WideFileSetAttr(const UnicodeString& fileName, Integer attrs);
bool WideFileExists(const UnicodeString& fileName); // and is not a folder
bool WideDirectoryExists(const UnicodeString& path);
Int64 WideFileSize(const UnicodeString& fileName); // 0 when unknown
// The file `fileName`, else the first entry whose name begins with it: its
// name as stored (without folder) and its size; either may be omitted.
bool WideGetFileInfo(const UnicodeString& fileName, UnicodeString* realName, Int64* size = nullptr);
// The absolute form of a name holding "./" or "../"; other names unchanged.
UnicodeString WideExpandFileName(const UnicodeString& fileName);
// The same, taking the name when it stays unchanged.
UnicodeString WideExpandFileName(UnicodeString&& fileName);
bool WideDeleteFile(const UnicodeString& fileName);
// Moves a file or folder, across file systems too; never replaces `newName`.
bool WideRenameFile(const UnicodeString& oldName, const UnicodeString& newName);
bool WideCopyFile(const UnicodeString& source, const UnicodeString& target, bool failIfExists);
bool WideForceDirectories(const UnicodeString& path);
UnicodeString WideGetCurrentDir(); // with trailing delimiter
bool WideSetCurrentDir(const UnicodeString& path);
UnicodeString WideGetTempPath(); // with trailing delimiter
// The temporary folder + `name` + "-" + the user's ID, made mode 0700 when
// missing, with trailing delimiter. Raises EInOutError when it is a link,
// not a folder, someone else's or open to others: files written there by
// name cannot be redirected by another local user.
UnicodeString WideGetPrivateTempPath(const UnicodeString& name);
// CreateFileExclusive of platform/os/Files.h.
int WideCreateFileExclusive(const UnicodeString& fileName);
// Creates an empty file in the temporary folder named after the first three
// chars of `prefix`, ending in ".tmp", and returns its full name.
UnicodeString WideGetTempFileName(const UnicodeString& prefix);
// `fileName`, or the first of "name (2).ext", "name (3).ext", ... that no
// entry of the folder has.
UnicodeString WideGetUniqueFileName(const UnicodeString& fileName);
UnicodeString WideGetApplicationFileName();
UnicodeString WideGetApplicationPath(); // with trailing delimiter

// --- Enumeration ---------------------------------------------------------

enum TNUXFindFileObject { ffoFile, ffoFolder };
using TNUXFindFileObjects = TSet<TNUXFindFileObject>;

// One entry as a search finds it; file times are local.
struct TWin32FindData {
    Integer Attributes = 0;
    TDateTime CreationTime = 0;
    TDateTime LastAccessTime = 0;
    TDateTime LastWriteTime = 0;
    Int64 Size = 0;
    UnicodeString FileName;
    bool operator==(const TWin32FindData&) const = default;
};

// One step of a folder search. Entries "." and "..", system entries (neither
// regular file nor folder: FIFOs, sockets, devices, broken links) and kinds
// not asked for are skipped, and so are files whose extension is not in the
// mask list when one is given; hidden (dot) entries are reported.
class TNUXFindFileInfo : public TObject {
    DECLARE_CLASS(TNUXFindFileInfo, TObject)
public:
    TNUXFindFileInfo(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects);

    Integer FileAttrs() const { return FFindData.Attributes; }
    const UnicodeString& FileName() const { return FFindData.FileName; }
    TNUXFindFileObject FileObject() const { return FFileObject; }
    Int64 FileSize() const { return FFindData.Size; }
    UnicodeString FullFileName() const { return FFilePath + FFindData.FileName; }
    TDateTime FileCreationTime() const { return FFindData.CreationTime; }
    TDateTime FileLastAccessTime() const { return FFindData.LastAccessTime; }
    TDateTime FileLastWriteTime() const { return FFindData.LastWriteTime; }
    const TWin32FindData& FindData() const { return FFindData; }

    // Starts the search of the folder for `mask`, or moves on: True at an
    // acceptable entry, False at the end.
    bool First(const UnicodeString& mask);
    bool Next();

private:
    bool Accept(Integer found);

    UnicodeString FFilePath;
    UnicodeString FFindExts;
    TNUXFindFileObjects FFindObjects;
    TNUXFindFileObject FFileObject = ffoFile;
    TWin32FindData FFindData;
    TSearchRec FFindHandle;
};

// `path` ends in a delimiter; `mask` is "*" in this program. Without an
// acceptable entry the result is False and `info` nil; else `info` belongs to
// the caller until WideFindNext returns False or WideFindClose frees it.
bool WideFindFirst(const UnicodeString& path, const UnicodeString& exts, const UnicodeString& mask,
                   TNUXFindFileInfo*& info, TNUXFindFileObjects objects);
bool WideFindFirst(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects,
                   TNUXFindFileInfo*& info);
bool WideFindFirst(const UnicodeString& path, TNUXFindFileObjects objects, TNUXFindFileInfo*& info);
bool WideFindNext(TNUXFindFileInfo*& info);
void WideFindClose(TNUXFindFileInfo*& info);

// The names and kinds of the entries WideFindFirst accepts in `path` (ending
// in a delimiter), told by the listing without each entry's attributes. False
// when the folder cannot be read.
using TNUXListFolderProc = std::function<void(const UnicodeString& name, TNUXFindFileObject kind)>;
bool WideListFolder(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects,
                    const TNUXListFolderProc& proc);

// Calls `proc` for each acceptable entry of `path`; when `recursive`, every
// sub-folder is enumerated first, depth first. A folder reached a second time
// (through a symbolic link) is not entered again. Errors of `proc` pass.
using TNUXEnumFilesProc = std::function<void(TNUXFindFileInfo* info)>;
void WideEnumFiles(const UnicodeString& path, const UnicodeString& exts, bool recursive, TNUXFindFileObjects objects,
                   const TNUXEnumFilesProc& proc);

class TNUXFileDateTimeHelper {
public:
    TNUXFileDateTimeHelper() = delete;
    // True only for an existing name that is not a folder.
    static bool GetFileData(const UnicodeString& fileName, TWin32FindData& data);
    // Local times in 2-second steps; 0 for a missing file or a folder.
    static TDateTime GetCreationTime(const UnicodeString& fileName);
    static TDateTime GetLastAccessTime(const UnicodeString& fileName);
    static TDateTime GetLastEditingTime(const UnicodeString& fileName);
    // A file time cut to the 2-second steps of DOS dates; 0 outside their
    // years 1980 to 2107.
    static TDateTime DecodeTime(TDateTime time);
};

// --- File streams --------------------------------------------------------

// The window of the buffered file streams that the program opens.
inline constexpr Integer BufferedFileWindowSize = 256 * 1024;

// Opens by a file mode of Stream.h: 0xFF00 and above create or truncate for
// reading and writing; otherwise bits 0-1 give the access (0 read, 1 write, 2
// both) of an existing file. Sharing bits are accepted and have no effect.
// `rights` are the permission bits of a created file (0: 0666), before the
// umask. Folders are refused and opening never waits on a FIFO. Returns the
// handle, or -1 with errno set.
THandle WideFileOpen(const UnicodeString& fileName, Word mode, Cardinal rights = 0);

// A stream that owns its file handle. Failing to open raises EFOpenError
// "Cannot open file "%s". %s" with the name and the system's message.
class TNUXFileStream : public THandleStream {
    DECLARE_CLASS(TNUXFileStream, THandleStream)
public:
    explicit TNUXFileStream(THandle handle);
    TNUXFileStream(const UnicodeString& fileName, Word mode, Cardinal rights = 0);
    ~TNUXFileStream() override;
    const UnicodeString& FileName() const { return FFileName; }

protected:
    struct TOpened {
        THandle Handle;
        int Error;
    };
    static TOpened Open(const UnicodeString& fileName, Word mode, Cardinal rights);
    TNUXFileStream(const UnicodeString& fileName, TOpened opened);

    UnicodeString FFileName;
};

// The base of streams that move through a window of the file in memory. The
// position is logical and stays within 0 and the size; the file's size is
// asked once and again only after the stream changed it.
class TNUXCustomBufferedFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXCustomBufferedFileStream, TNUXFileStream)
public:
    TNUXCustomBufferedFileStream(const UnicodeString& fileName, Word mode);
    // Raise ENotSupportedException: the window is the descendants'.
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override;
    // Sets the file's size; the position moves to the new end.
    void SetSize(Int64 newSize) override;

protected:
    // Writes back and frees the window / makes one of at least 1 KiB at the
    // position. A descendant's constructor allocates its window and its
    // destructor frees it, since neither may be virtual calls in C++.
    virtual void FreeCache() = 0;
    virtual void AllocateCache(Integer windowSize) = 0;
    Int64 NativeSize();

    Int64 FNativeSize = -1; // -1: not asked yet
    Int64 FCacheAllocationBase = 0;
    Int64 FCachePosition = 0;
};

// The buffered file stream of every INI, XML, text and playlist file. Writes
// stay in the window until it moves, Flush is called or the stream is freed.
// Transfers of a window or more bypass it. A fill away from the window reads
// a small part of it; each fill that reads on (or skips ahead by less than a
// fill) doubles that, up to the window.
class TNUXBufferedFileStream : public TNUXCustomBufferedFileStream {
    DECLARE_CLASS(TNUXBufferedFileStream, TNUXCustomBufferedFileStream)
public:
    TNUXBufferedFileStream(const UnicodeString& fileName, Word mode, Integer windowSize = BufferedFileWindowSize);
    // Writes the window back; an error here is lost, so savers call Flush.
    ~TNUXBufferedFileStream() override;
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 GetSize() override;
    void SetSize(Int64 newSize) override;
    // Writes the window's changes to the file; raises EWriteError when they
    // do not all reach it.
    void Flush();

protected:
    void FreeCache() override;
    void AllocateCache(Integer windowSize) override;

private:
    // Grows the window's memory to hold at least `size` bytes.
    void ReserveCache(Integer size);
    void FillCache();
    void WriteBack();
    // Transfers between the file at the position and the caller's buffer,
    // after writing the window back.
    Int64 DirectRead(void* buffer, Int64 count);
    Int64 DirectWrite(const void* buffer, Int64 count);

    std::unique_ptr<TNUXByteBuffer> FCache; // the part of the window in memory
    Integer FWindowSize = 0;
    // The window's changed bytes, the only ones written back; none when equal.
    Integer FChangedFrom = 0;
    Integer FChangedTo = 0;
    Integer FFillSize = 0; // what the last fill asked for
};

// A read-only window [offset, offset + size) of a file as a whole stream:
// files inside containers. Offset and size are cut to the file.
// Not one with version 3's: Seek here may go past the window, version 3 clamps to it.
class TNUXClippedFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXClippedFileStream, TNUXFileStream)
public:
    TNUXClippedFileStream(const UnicodeString& fileName, Int64 offset, Int64 size);
    // Nothing outside the window, also before its start.
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override { return 0; }
    // In window positions, not limited to the window.
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }
    void SetSize(Int64 newSize) override {}
    Int64 Offset() const { return FOffset; }

private:
    Int64 FOffset = 0;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A new file in the temporary folder, open for reading and writing, deleted
// when the stream is freed.
class TNUXTemporaryFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXTemporaryFileStream, TNUXFileStream)
public:
    explicit TNUXTemporaryFileStream(const UnicodeString& prefix);
    ~TNUXTemporaryFileStream() override;

private:
    struct TCreated {
        UnicodeString FileName;
        TOpened Opened;
    };
    // A file that cannot be opened is deleted again.
    static TCreated CreateTemporary(const UnicodeString& prefix);
    explicit TNUXTemporaryFileStream(const TCreated& created);
};
