#pragma once
// ORVO3SE's file names, file-system helpers, file streams (plain, clipped,
// read through a window, temporary) and file dates, on Linux: paths are
// native ("/" is the delimiter), there is no long-path prefix and sharing
// modes are not enforced.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "platform/rtl/System.h"

class TCanvas;

namespace v3 {

// --- File names --------------------------------------------------------------------------

UnicodeString WideExtractFileName(std::u16string_view APath);
UnicodeString WideExtractFilePath(std::u16string_view APath);
// Without the last delimiter, unless it is the root's.
UnicodeString WideExtractFileDir(std::u16string_view APath);
// From the last "." after the last space and delimiter, dot included; with
// ADouble the extension before it too (".tar.gz").
UnicodeString WideExtractFileExt(std::u16string_view APath, bool ADouble = false);
UnicodeString WideExtractFileExtUpperNoDot(std::u16string_view APath);
bool WideHasDoubleExt(std::u16string_view APath);
// A name without extension gets AExt appended.
UnicodeString WideChangeFileExt(std::u16string_view APath, std::u16string_view AExt, bool ADouble = false);
UnicodeString WideExtractFileNameWithoutExt(std::u16string_view APath);
// The last folder of a folder path (a trailing delimiter ignored).
UnicodeString WideExtractFolderName(std::u16string_view APath);
// The name of the folder that holds a file.
UnicodeString WideExtractParentFolderName(std::u16string_view APath);
UnicodeString WideIncludeTrailingPathDelimiter(std::u16string_view APath); // "" stays ""
// Each double quote and each of < > * : ? | / \ becomes "_".
UnicodeString WideValidateFileName(std::u16string_view AName);
Integer WideLastDelimiter(std::u16string_view ADelimiters, std::u16string_view S);
// Whether a list of "*.ext;" entries holds AExt (with its dot), ignoring case.
bool WideIsMaskListContainsExt(std::u16string_view AMaskList, std::u16string_view AExt);
// ASCII letters, then "://".
bool WideIsURL(std::u16string_view S);
// A path holding "./" made absolute; "~" is no home folder here (it marked
// short names), so such paths stay as they are.
UnicodeString WideExpandFileName(const UnicodeString& APath);
// APath, or the first free "name (2).ext", "name (3).ext", ...
UnicodeString WideMakeUniqueFileName(const UnicodeString& APath);
// Cuts folder levels off AFolder until APath starts with it (ignoring case).
bool WideShrinkPathTo(UnicodeString& AFolder, std::u16string_view APath);
// While the path is wider than AMaxWidth on the canvas, one more folder name
// after the first delimiter becomes "...".
void WideShortenPathForDisplay(TCanvas* ACanvas, Integer AMaxWidth, UnicodeString& APath);

// --- File system --------------------------------------------------------------------------

bool WideFileExists(const UnicodeString& APath);
bool WideDirectoryExists(const UnicodeString& APath);
Integer WideGetFileAttributes(const UnicodeString& APath); // -1 on failure
bool WideSetFileAttributes(const UnicodeString& APath, Integer AAttrs);
bool WideDeleteFile(const UnicodeString& APath);
bool WideRenameFile(const UnicodeString& AOldName, const UnicodeString& ANewName);
bool WideForceDirectories(const UnicodeString& APath);
Int64 WideGetFileSize(const UnicodeString& APath); // 0 when unknown
UnicodeString WideGetCurrentDir();                  // with trailing delimiter
bool WideSetCurrentDir(const UnicodeString& APath);
UnicodeString WideGetTempPath(); // with trailing delimiter
// A new empty file in the temporary folder; raises EOSError on failure.
UnicodeString WideGetTempFileName(const UnicodeString& APrefix);
UnicodeString ApplicationFileName();
UnicodeString WideGetApplicationPath(); // with trailing delimiter
// The program's arguments after its path, joined with CR LF.
UnicodeString GetCommandLineParams();
// Linux has no volume labels: always false.
bool WideGetVolumeLabel(char16_t ADrive, Cardinal& ASerial, UnicodeString& ALabel);
// "label (path)", the label of the drive named by the path's first
// character, or ADefault without one.
UnicodeString WideGetDriveDisplayName(const UnicodeString& APath, const UnicodeString& ADefault);

// --- File search --------------------------------------------------------------------------

// Kinds of entries a search reports.
inline constexpr Integer NUXFindFiles = 1;
inline constexpr Integer NUXFindFolders = 2;

// One folder's search. "." and "..", system entries (neither regular file nor
// folder) and kinds not asked for are skipped, and so are files whose
// extension is not in the mask list when one is given.
struct TNUXFindFileInfo {
    UnicodeString Folder; // with trailing delimiter
    UnicodeString ExtMaskList;
    Integer Kinds = 0;
    TSearchRec Search;

    UnicodeString FullFileName() const { return Folder + Search.Name; }
    Int64 Size() const { return Search.Size; }
};
// False, and AInfo empty, without an acceptable entry; WideFindNext frees the
// search at the end.
bool WideFindFirst(const UnicodeString& AFolder, const UnicodeString& AExtMaskList, Integer AKinds,
                   std::unique_ptr<TNUXFindFileInfo>& AInfo);
bool WideFindNext(std::unique_ptr<TNUXFindFileInfo>& AInfo);
void WideFindClose(std::unique_ptr<TNUXFindFileInfo>& AInfo);
// The full name of every match in the folder (no subfolders).
void WideEnumFiles(const UnicodeString& AFolder, const UnicodeString& AExtMaskList, Integer AKinds,
                   const std::function<void(const UnicodeString&)>& AProc);
// Exactly APath (no wildcards): its name as stored, with its folder, and size.
bool WideFindFile(const UnicodeString& APath, UnicodeString& ALongName, Int64& ASize);

// --- Streams ------------------------------------------------------------------------------

// File modes: 0xFF00 creates; below it the low two bits pick read (0), write
// (1) or read-write (2) access on an existing file.
inline constexpr Word NUXFileModeRead = 64;
inline constexpr Word NUXFileModeCreate = 0xFF00;

// A stream that failed to open is still an object: IsOpened is false, its
// size 0, and reads and writes do nothing.
class TNUXFileStream : public THandleStream {
    DECLARE_CLASS(TNUXFileStream, THandleStream)
public:
    TNUXFileStream(const UnicodeString& AFileName, Word AMode);
    ~TNUXFileStream() override;

    bool IsOpened() const { return FHandle >= 0; }
    const UnicodeString& FileName() const { return FFileName; }
    Int64 GetSize() override;

private:
    UnicodeString FFileName;
};

// Opened with mode 64, or nil.
TNUXFileStream* OpenFileForRead(const UnicodeString& AFileName);

// A read-only window of a file; positions are relative to it.
// Not one with version 4's: Seek here stays within the window.
class TNUXClippedFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXClippedFileStream, TNUXFileStream)
public:
    TNUXClippedFileStream(const UnicodeString& AFileName, Int64 AOffset, Int64 ASize);

    Int64 Read(void* ABuffer, Int64 ACount) override;
    Int64 Write(const void* ABuffer, Int64 ACount) override { return 0; }
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
    Int64 GetSize() override { return FSize; }
    void SetSize(Int64 ANewSize) override {}
    // Where the window starts in the file.
    Int64 Offset() const { return FOffset; }

private:
    Int64 FOffset = 0, FSize = 0, FPosition = 0;
};

// A read-only stream that reads the file through a view of at most 1 MiB.
// A view holds only the pages a read asks for (and a short read-ahead), so a
// seek to a new region costs what is read there, not a whole view; reads of
// a view's size or more go straight into the caller's buffer. The size is
// taken once; a file cut short meanwhile reads short instead of failing the
// process, which is why the file is read, not mapped.
class TNUXMappedFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXMappedFileStream, TNUXFileStream)
public:
    explicit TNUXMappedFileStream(const UnicodeString& AFileName);

    // 0 at the end and for 0 bytes; an Exception when bytes before the end
    // cannot be read.
    Int64 Read(void* ABuffer, Int64 ACount) override;
    // An Exception: the stream is read-only.
    Int64 Write(const void* ABuffer, Int64 ACount) override;
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
    Int64 GetSize() override { return FFileSize; }

private:
    bool InView() const { return FPosition >= FViewOffset && FPosition < FViewOffset + FViewLength; }
    // A new view for ACount bytes from the position; false when none of them
    // could be read.
    bool LoadView(Int64 ACount);

    Int64 FFileSize = 0, FPosition = 0;
    Int64 FViewOffset = 0, FViewLength = 0;
    // Left uninitialised: only the bytes read into it are ever copied out.
    std::unique_ptr<Byte[]> FView;
    Int64 FViewCapacity = 0;
};

// A new temporary file (mode 0xFF00), deleted when the stream is freed.
class TNUXTemporaryFileStream : public TNUXFileStream {
    DECLARE_CLASS(TNUXTemporaryFileStream, TNUXFileStream)
public:
    explicit TNUXTemporaryFileStream(const UnicodeString& APrefix);
    ~TNUXTemporaryFileStream() override;
};

// --- File dates ---------------------------------------------------------------------------

// Local times; 0 for a missing path or a folder. Times from 1980 on have
// 2-second resolution (the DOS form); earlier ones, which it cannot hold,
// are given as they are.
class TNUXFileDateTimeHelper {
public:
    TNUXFileDateTimeHelper() = delete;
    static TDateTime GetCreationTime(const UnicodeString& APath);
    static TDateTime GetLastWriteTime(const UnicodeString& APath);
};

} // namespace v3
