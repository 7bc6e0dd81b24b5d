#include "version3/NUX/NUX.FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "Common/Common.Paths.h"
#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/Modules.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXFileStream)
IMPLEMENT_CLASS(TNUXClippedFileStream)
IMPLEMENT_CLASS(TNUXMappedFileStream)
IMPLEMENT_CLASS(TNUXTemporaryFileStream)

namespace {

constexpr Int64 ViewSize = 1 << 20;
constexpr Int64 PageSize = 4096;
// What a view reads at least: the tag readers read many small records one
// after the other.
constexpr Int64 ViewReadAhead = 16384;

size_t LastDelimiterIndex(std::u16string_view S) { return S.rfind(u'/'); }

// The index of the extension's dot in the name part, npos without one.
size_t ExtensionDot(std::u16string_view APath)
{
    const size_t dot = APath.rfind(u'.');
    const size_t stop = APath.find_last_of(u" /");
    return dot != APath.npos && (stop == APath.npos || dot > stop) ? dot : APath.npos;
}

size_t DoubleExtensionDot(std::u16string_view APath)
{
    const size_t dot = ExtensionDot(APath);
    if (dot == APath.npos || dot == 0)
        return dot;
    const size_t inner = ExtensionDot(APath.substr(0, dot));
    return inner != APath.npos ? inner : dot;
}

// A local time of 1980 or later rounded down to even seconds, as the DOS
// form holds it; earlier times as they are.
TDateTime ThroughDosForm(TDateTime ATime)
{
    Word year, month, day, hour, minute, second, milliSecond;
    DecodeDateTime(ATime, year, month, day, hour, minute, second, milliSecond);
    if (year < 1980)
        return ATime;
    return EncodeDateTime(year, month, day, hour, minute, Word(second & ~1), 0);
}

TDateTime FileTime(const UnicodeString& APath, bool ACreation)
{
    std::string native;
    struct statx st {};
    if (!detail::ToNative(APath, native) || statx(AT_FDCWD, native.c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0 ||
        S_ISDIR(st.stx_mode))
        return 0;
    const statx_timestamp& t = ACreation && (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    return ThroughDosForm(UnixTimeToLocalDateTime(t.tv_sec, Integer(t.tv_nsec)));
}

} // namespace

// --- File names -------------------------------------------------------------------------------

UnicodeString WideExtractFileName(std::u16string_view APath)
{
    const size_t p = LastDelimiterIndex(APath);
    return UnicodeString(p == APath.npos ? APath : APath.substr(p + 1));
}

UnicodeString WideExtractFilePath(std::u16string_view APath)
{
    const size_t p = LastDelimiterIndex(APath);
    return p == APath.npos ? UnicodeString() : UnicodeString(APath.substr(0, p + 1));
}

UnicodeString WideExtractFileDir(std::u16string_view APath)
{
    const size_t p = LastDelimiterIndex(APath);
    if (p == APath.npos)
        return {};
    // The root keeps its delimiter, and so does one behind another.
    const bool keep = p == 0 || APath[p - 1] == u'/';
    return UnicodeString(APath.substr(0, keep ? p + 1 : p));
}

UnicodeString WideExtractFileExt(std::u16string_view APath, bool ADouble)
{
    const size_t dot = ADouble ? DoubleExtensionDot(APath) : ExtensionDot(APath);
    return dot == APath.npos ? UnicodeString() : UnicodeString(APath.substr(dot));
}

UnicodeString WideExtractFileExtUpperNoDot(std::u16string_view APath)
{
    const UnicodeString ext = WideExtractFileExt(APath);
    return ext.empty() ? ext : LinguisticUpperCase(std::u16string_view(ext).substr(1));
}

bool WideHasDoubleExt(std::u16string_view APath) { return WideExtractFileExt(APath, true) != WideExtractFileExt(APath); }

UnicodeString WideChangeFileExt(std::u16string_view APath, std::u16string_view AExt, bool ADouble)
{
    const size_t dot = ADouble ? DoubleExtensionDot(APath) : ExtensionDot(APath);
    return UnicodeString(APath.substr(0, dot == APath.npos ? APath.size() : dot)) + UnicodeString(AExt);
}

UnicodeString WideExtractFileNameWithoutExt(std::u16string_view APath)
{
    const UnicodeString name = WideExtractFileName(APath);
    return name.substr(0, name.size() - WideExtractFileExt(name).size());
}

UnicodeString WideExtractFolderName(std::u16string_view APath)
{
    if (!APath.empty() && APath.back() == u'/')
        APath.remove_suffix(1);
    return WideExtractFileName(APath);
}

UnicodeString WideExtractParentFolderName(std::u16string_view APath)
{
    return WideExtractFolderName(WideExtractFilePath(APath));
}

UnicodeString WideIncludeTrailingPathDelimiter(std::u16string_view APath)
{
    UnicodeString result(APath);
    if (!result.empty() && result.back() != u'/')
        result += u'/';
    return result;
}

UnicodeString WideValidateFileName(std::u16string_view AName)
{
    UnicodeString result(AName);
    for (char16_t& c : result)
        if (std::u16string_view(u"\"<>*:?|/\\").find(c) != std::u16string_view::npos)
            c = u'_';
    return result;
}

Integer WideLastDelimiter(std::u16string_view ADelimiters, std::u16string_view S)
{
    const size_t p = S.find_last_of(ADelimiters);
    return p == S.npos ? 0 : Integer(p + 1);
}

bool WideIsMaskListContainsExt(std::u16string_view AMaskList, std::u16string_view AExt)
{
    if (AMaskList.size() < 3 || AExt.empty())
        return false;
    const UnicodeString list = LinguisticUpperCase(AMaskList);
    const UnicodeString entry = u"*" + LinguisticUpperCase(AExt) + u";";
    for (size_t p = list.find(entry); p != UnicodeString::npos; p = list.find(entry, p + 1))
        if (p == 0 || list[p - 1] == u';' || list[p - 1] == u' ')
            return true;
    return false;
}

bool WideIsURL(std::u16string_view S)
{
    size_t letters = 0;
    while (letters < S.size() && ((S[letters] | 0x20) >= u'a' && (S[letters] | 0x20) <= u'z'))
        ++letters;
    return S.size() >= 4 && letters > 0 && S.substr(letters, 3) == u"://";
}

UnicodeString WideExpandFileName(const UnicodeString& APath)
{
    return APath.find(u"./") != UnicodeString::npos ? ExpandFileName(APath) : APath;
}

UnicodeString WideMakeUniqueFileName(const UnicodeString& APath)
{
    if (!WideFileExists(APath))
        return APath;
    const UnicodeString ext = WideExtractFileExt(APath);
    const UnicodeString stem = APath.substr(0, APath.size() - ext.size());
    for (Integer n = 2;; ++n) {
        UnicodeString candidate = stem + u" (" + IntToStr(n) + u")" + ext;
        if (!WideFileExists(candidate))
            return candidate;
    }
}

bool WideShrinkPathTo(UnicodeString& AFolder, std::u16string_view APath)
{
    for (;;) {
        if (AFolder.empty())
            return false;
        if (APath.size() >= AFolder.size() && LocaleCompare(APath.substr(0, AFolder.size()), AFolder, true) == 0)
            return true;
        // One level up: cut the last name and keep its delimiter.
        UnicodeString shorter = WideExtractFilePath(std::u16string_view(AFolder).substr(0, AFolder.size() - 1));
        if (shorter.size() >= AFolder.size())
            return false;
        AFolder = shorter;
    }
}

void WideShortenPathForDisplay(TCanvas* ACanvas, Integer AMaxWidth, UnicodeString& APath)
{
    ShortenPathToWidth(APath, AMaxWidth, [&](const UnicodeString& AText) { return ACanvas->TextWidth(AText); });
}

// --- File system ----------------------------------------------------------------------------

bool WideFileExists(const UnicodeString& APath) { return FileExists(APath); }

bool WideDirectoryExists(const UnicodeString& APath) { return DirectoryExists(APath); }

Integer WideGetFileAttributes(const UnicodeString& APath) { return FileGetAttr(APath); }

bool WideSetFileAttributes(const UnicodeString& APath, Integer AAttrs) { return FileSetAttr(APath, AAttrs); }

bool WideDeleteFile(const UnicodeString& APath) { return DeleteFile(APath); }

bool WideRenameFile(const UnicodeString& AOldName, const UnicodeString& ANewName)
{
    return MoveFile(AOldName, ANewName);
}

bool WideForceDirectories(const UnicodeString& APath) { return !APath.empty() && ForceDirectories(APath); }

Int64 WideGetFileSize(const UnicodeString& APath) { return std::max<Int64>(GetFileSize(APath), 0); }

UnicodeString WideGetCurrentDir() { return WideIncludeTrailingPathDelimiter(GetCurrentDir()); }

bool WideSetCurrentDir(const UnicodeString& APath) { return SetCurrentDir(APath); }

UnicodeString WideGetTempPath() { return WideIncludeTrailingPathDelimiter(GetTempPath()); }

UnicodeString WideGetTempFileName(const UnicodeString& APrefix) { return GetTempFileName(WideGetTempPath(), APrefix); }

UnicodeString ApplicationFileName() { return GetProcessImageFileName(DWORD(getpid())); }

UnicodeString WideGetApplicationPath() { return WideExtractFilePath(ApplicationFileName()); }

UnicodeString GetCommandLineParams()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    UnicodeString result;
    size_t start = all.find('\0');
    while (start != std::string::npos && start + 1 < all.size()) {
        const size_t end = all.find('\0', start + 1);
        if (!result.empty())
            result += u"\r\n";
        result += Utf8ToString(std::string_view(all).substr(start + 1, end - start - 1));
        start = end;
    }
    return result;
}

bool WideGetVolumeLabel(char16_t ADrive, Cardinal& ASerial, UnicodeString& ALabel) { return false; }

UnicodeString WideGetDriveDisplayName(const UnicodeString& APath, const UnicodeString& ADefault)
{
    Cardinal serial = 0;
    UnicodeString label;
    if (APath.empty() || !WideGetVolumeLabel(APath[0], serial, label) || label.empty())
        label = ADefault;
    return Format(u"%s (%s)", {label, APath});
}

// --- File search --------------------------------------------------------------------------

namespace {

bool IsAcceptable(const TNUXFindFileInfo& AInfo)
{
    const TSearchRec& rec = AInfo.Search;
    if (rec.Name == u"." || rec.Name == u".." || (rec.Attr & faSysFile))
        return false;
    if (rec.Attr & faDirectory)
        return (AInfo.Kinds & NUXFindFolders) != 0;
    return (AInfo.Kinds & NUXFindFiles) &&
           (AInfo.ExtMaskList.empty() || WideIsMaskListContainsExt(AInfo.ExtMaskList, WideExtractFileExt(rec.Name)));
}

// From the current entry on, the first acceptable one; frees the search at the end.
bool SkipToAcceptable(std::unique_ptr<TNUXFindFileInfo>& AInfo, Integer AFound)
{
    for (; AFound == 0; AFound = FindNext(AInfo->Search))
        if (IsAcceptable(*AInfo))
            return true;
    AInfo.reset();
    return false;
}

} // namespace

bool WideFindFirst(const UnicodeString& AFolder, const UnicodeString& AExtMaskList, Integer AKinds,
                   std::unique_ptr<TNUXFindFileInfo>& AInfo)
{
    AInfo = std::make_unique<TNUXFindFileInfo>();
    AInfo->Folder = WideIncludeTrailingPathDelimiter(AFolder);
    AInfo->ExtMaskList = AExtMaskList;
    AInfo->Kinds = AKinds;
    return SkipToAcceptable(AInfo, FindFirst(AInfo->Folder + u"*", faHidden | faDirectory, AInfo->Search));
}

bool WideFindNext(std::unique_ptr<TNUXFindFileInfo>& AInfo)
{
    return AInfo && SkipToAcceptable(AInfo, FindNext(AInfo->Search));
}

void WideFindClose(std::unique_ptr<TNUXFindFileInfo>& AInfo) { AInfo.reset(); }

void WideEnumFiles(const UnicodeString& AFolder, const UnicodeString& AExtMaskList, Integer AKinds,
                   const std::function<void(const UnicodeString&)>& AProc)
{
    std::unique_ptr<TNUXFindFileInfo> info;
    for (bool found = WideFindFirst(AFolder, AExtMaskList, AKinds, info); found; found = WideFindNext(info))
        AProc(info->FullFileName());
}

bool WideFindFile(const UnicodeString& APath, UnicodeString& ALongName, Int64& ASize)
{
    // The name is a mask to the search: wildcards in it must not match others.
    const UnicodeString name = WideExtractFileName(APath);
    TSearchRec rec;
    for (Integer found = FindFirst(APath, faHidden | faDirectory, rec); found == 0; found = FindNext(rec))
        if (rec.Name == name) {
            ALongName = WideExtractFilePath(APath) + rec.Name;
            ASize = rec.Size;
            return true;
        }
    return false;
}

// --- Streams --------------------------------------------------------------------------------

TNUXFileStream::TNUXFileStream(const UnicodeString& AFileName, Word AMode)
    : THandleStream(AMode >= NUXFileModeCreate ? FileCreate(AFileName) : FileOpen(AFileName, AMode)),
      FFileName(AFileName)
{
}

TNUXFileStream::~TNUXFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

Int64 TNUXFileStream::GetSize() { return IsOpened() ? THandleStream::GetSize() : 0; }

TNUXFileStream* OpenFileForRead(const UnicodeString& AFileName)
{
    auto* stream = New<TNUXFileStream>(AFileName, NUXFileModeRead);
    if (stream->IsOpened())
        return stream;
    Free(stream);
    return nullptr;
}

TNUXClippedFileStream::TNUXClippedFileStream(const UnicodeString& AFileName, Int64 AOffset, Int64 ASize)
    : TNUXFileStream(AFileName, NUXFileModeRead)
{
    const Int64 fileSize = TNUXFileStream::GetSize();
    FOffset = std::clamp<Int64>(AOffset, 0, fileSize);
    FSize = std::clamp<Int64>(ASize, 0, fileSize - FOffset);
}

Int64 TNUXClippedFileStream::Read(void* ABuffer, Int64 ACount)
{
    const Int64 count = std::clamp<Int64>(ACount, 0, FSize - FPosition);
    if (count == 0 || !IsOpened())
        return 0;
    const ssize_t read = ::pread(FHandle, ABuffer, size_t(count), FOffset + FPosition);
    if (read <= 0)
        return 0;
    FPosition += read;
    return read;
}

Int64 TNUXClippedFileStream::Seek(Int64 AOffset, TSeekOrigin AOrigin)
{
    const Int64 base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : FSize;
    FPosition = std::clamp<Int64>(base + AOffset, 0, FSize);
    return FPosition;
}

TNUXMappedFileStream::TNUXMappedFileStream(const UnicodeString& AFileName)
    : TNUXFileStream(AFileName, NUXFileModeRead), FFileSize(TNUXFileStream::GetSize())
{
}

namespace {

// Up to ACount bytes at AOffset; fewer only at the end of the file or on an
// error.
Int64 ReadFileAt(int AHandle, Byte* ABuffer, Int64 ACount, Int64 AOffset)
{
    Int64 filled = 0;
    while (filled < ACount) {
        const ssize_t read = ::pread(AHandle, ABuffer + filled, size_t(ACount - filled), AOffset + filled);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        filled += read;
    }
    return filled;
}

} // namespace

bool TNUXMappedFileStream::LoadView(Int64 ACount)
{
    FViewOffset = FPosition / PageSize * PageSize;
    const Int64 wanted = (FPosition + std::max(ACount, ViewReadAhead) + PageSize - 1) / PageSize * PageSize;
    const Int64 length = std::min({wanted - FViewOffset, ViewSize, FFileSize - FViewOffset});
    if (length > FViewCapacity) {
        FViewCapacity = std::min(std::max(length, 2 * FViewCapacity), ViewSize);
        FView.reset(new Byte[size_t(FViewCapacity)]);
    }
    FViewLength = ReadFileAt(FHandle, FView.get(), length, FViewOffset);
    return InView();
}

Int64 TNUXMappedFileStream::Read(void* ABuffer, Int64 ACount)
{
    auto* out = static_cast<Byte*>(ABuffer);
    Int64 done = 0;
    const Int64 count = std::clamp<Int64>(ACount, 0, FFileSize - FPosition);
    while (done < count) {
        const Int64 left = count - done;
        Int64 part = 0;
        if (InView()) {
            part = std::min(left, FViewOffset + FViewLength - FPosition);
            std::copy_n(FView.get() + (FPosition - FViewOffset), part, out + done);
        } else if (left >= ViewSize) {
            part = ReadFileAt(FHandle, out + done, left, FPosition);
        } else if (LoadView(left)) {
            continue;
        }
        if (part == 0)
            break;
        done += part;
        FPosition += part;
    }
    if (done == 0 && count > 0)
        throw Exception(UnicodeString(ClassName()) +
                        Format(u".BlockRead fails (%d / %d / %d)", {ACount, FPosition, FFileSize}));
    return done;
}

Int64 TNUXMappedFileStream::Write(const void* ABuffer, Int64 ACount)
{
    throw Exception(UnicodeString(ClassName()) + u": Write not supports!");
}

Int64 TNUXMappedFileStream::Seek(Int64 AOffset, TSeekOrigin AOrigin)
{
    const Int64 base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : FFileSize;
    FPosition = std::clamp<Int64>(base + AOffset, 0, FFileSize);
    return FPosition;
}

TNUXTemporaryFileStream::TNUXTemporaryFileStream(const UnicodeString& APrefix)
    : TNUXFileStream(WideGetTempFileName(APrefix), NUXFileModeCreate)
{
}

TNUXTemporaryFileStream::~TNUXTemporaryFileStream() { WideDeleteFile(FileName()); }

// --- File dates -----------------------------------------------------------------------------

TDateTime TNUXFileDateTimeHelper::GetCreationTime(const UnicodeString& APath) { return FileTime(APath, true); }

TDateTime TNUXFileDateTimeHelper::GetLastWriteTime(const UnicodeString& APath) { return FileTime(APath, false); }

} // namespace v3
