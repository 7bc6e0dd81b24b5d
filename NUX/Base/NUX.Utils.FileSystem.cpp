// Path text, file-system queries and operations, enumeration and file dates
// of NUX.Utils.FileSystem.h; the streams are in NUX.Utils.FileSystem.Streams.cpp.
#include "NUX/Base/NUX.Utils.FileSystem.h"

#include <emmintrin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXFindFileInfo)

namespace {

constexpr size_t NotFound = std::u16string_view::npos;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiAlnum(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9'); }

// The size is tested first, so empty and one-character texts never reach the indexing.
bool HasDrivePrefix(std::u16string_view s) { return s.size() >= 2 && s[1] == u':' && IsAsciiLetter(s[0]); }

// The last "/", or the colon of a drive prefix; NotFound when neither.
size_t LastPathDelimiter(std::u16string_view s)
{
    // A slash wins over the colon: "C:/a" gives 2, "C:a" gives 1 and "a" gives NotFound.
    size_t i = s.rfind(PathDelim);
    if (i == NotFound && HasDrivePrefix(s))
        return 1;
    return i;
}

bool IsPathDelimiterAt(std::u16string_view s, size_t i) { return s[i] == PathDelim || (i == 1 && HasDrivePrefix(s)); }

// Where the (double) extension starts: the last "." with no blank or
// delimiter after it, and with `doubleExt` the one before it on the same
// terms; NotFound when there is none.
size_t ExtensionStart(std::u16string_view s, bool doubleExt)
{
    // With `doubleExt`, "a.tar.gz" first notes the dot at 5 and then returns the one at 1. In
    // "Song 1.5 mix.mp3" the blank before "mix" ends the search, so the noted dot of ".mp3" is the
    // answer.
    size_t found = NotFound;
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] == u' ' || IsPathDelimiterAt(s, i))
            break;
        if (s[i] == u'.') {
            if (found != NotFound || !doubleExt)
                return i;
            found = i;
        }
    }
    return found;
}

UnicodeString ExcludeTrailingDelimiter(std::u16string_view path)
{
    // One delimiter goes, not a run of them; "/" becomes empty.
    if (!path.empty() && path.back() == PathDelim)
        path.remove_suffix(1);
    return UnicodeString(path);
}

TWin32FindData ToFindData(const TSearchRec& rec)
{
    TWin32FindData data;
    data.Attributes = rec.Attr;
    data.CreationTime = rec.CreationTime;
    data.LastAccessTime = rec.LastAccessTime;
    data.LastWriteTime = rec.TimeStamp;
    data.Size = rec.Size;
    data.FileName = rec.Name;
    return data;
}

// The entry of exactly this name, if the attribute filter of FindFirst
// reports it. A name holding wildcards is searched as a mask, so the exact
// one is picked from the matches.
bool FindExact(const UnicodeString& fileName, Integer filter, TWin32FindData& data)
{
    // Search records hold the bare name, so the folder part must be off before the comparison.
    UnicodeString name = WideExtractFileName(fileName);
    TSearchRec rec;
    for (Integer found = FindFirst(fileName, filter, rec); found == 0; found = FindNext(rec))
        if (rec.Name == name) {
            data = ToFindData(rec);
            return true;
        }
    return false;
}

} // namespace

// --- Path text -----------------------------------------------------------

UnicodeString WideExtractFilePath(std::u16string_view fileName)
{
    size_t i = LastPathDelimiter(fileName);
    // The delimiter stays in the result, so path and file name joined again give the original
    // text.
    return i == NotFound ? UnicodeString() : UnicodeString(fileName.substr(0, i + 1));
}

UnicodeString WideExtractFileName(std::u16string_view fileName)
{
    size_t i = LastPathDelimiter(fileName);
    return UnicodeString(i == NotFound ? fileName : fileName.substr(i + 1));
}

UnicodeString WideExtractFileNameWithoutExt(std::u16string_view fileName)
{
    // The folder is cut off first. A name whose only dot is its first character, such as ".cfg",
    // is all extension and gives an empty result.
    UnicodeString name = WideExtractFileName(fileName);
    size_t i = ExtensionStart(name, false);
    return i == NotFound ? name : name.substr(0, i);
}

UnicodeString WideExtractFileExt(std::u16string_view fileName, bool doubleExt)
{
    size_t i = ExtensionStart(fileName, doubleExt);
    return i == NotFound ? UnicodeString() : UnicodeString(fileName.substr(i));
}

UnicodeString WideExtractFileFormat(std::u16string_view fileName)
{
    UnicodeString ext = WideExtractFileExt(fileName);
    // The dot is dropped: "a.mp3" gives "MP3". The empty case must return early, as substr(1) of
    // an empty text throws.
    return ext.empty() ? ext : WideUpperCase(std::u16string_view(ext).substr(1));
}

UnicodeString WideChangeFileExt(std::u16string_view fileName, std::u16string_view newExt, bool doubleExt)
{
    // The double extension is tried only on request; when ExtensionStart finds none, the plain
    // search below decides. That search does not stop at blanks, so it can find a dot that
    // ExtensionStart rejects. `newExt` is appended as it is: it brings its own dot, and an empty
    // one just removes the old extension.
    size_t i = doubleExt ? ExtensionStart(fileName, true) : NotFound;
    if (i == NotFound) {
        // The last "." or delimiter; only a "." starts what is replaced.
        for (i = fileName.size(); i-- > 0;)
            if (fileName[i] == u'.' || IsPathDelimiterAt(fileName, i))
                break;
        // A loop that runs out leaves i wrapped round to the largest size_t, which equals
        // NotFound. In that case, and when a delimiter came first, nothing is replaced and
        // `newExt` goes at the end.
        if (i == NotFound || fileName[i] != u'.')
            i = fileName.size();
    }
    UnicodeString result(fileName.substr(0, i));
    return result.append(newExt);
}

UnicodeString WideExtractFileDir(std::u16string_view fileName)
{
    // "/a/b" gives "/a", while "/a" gives "/", "C:/x" gives "C:/" and "C:x" gives "C:".
    size_t i = LastPathDelimiter(fileName);
    if (i == NotFound)
        return {};
    // The delimiter of a root or of a drive stays, and one behind another.
    bool keep = fileName[i] != PathDelim || i == 0 || IsPathDelimiterAt(fileName, i - 1);
    return UnicodeString(fileName.substr(0, keep ? i + 1 : i));
}

UnicodeString WideExtractLastPathPart(std::u16string_view path)
{
    // Without its trailing delimiter a folder is read like a file name: "/a/b/" gives "b".
    return WideExtractFileName(ExcludeTrailingDelimiter(path));
}

UnicodeString WideExtractFileDirName(std::u16string_view fileName)
{
    // The name of the folder that holds the file: "/a/b/c.mp3" gives "/a/b" and then "b"; a file
    // in the root gives an empty text.
    return WideExtractFileName(WideExtractFileDir(fileName));
}

UnicodeString WideExtractFileDrive(std::u16string_view fileName)
{
    return HasDrivePrefix(fileName) ? UnicodeString(fileName.substr(0, 2)) : UnicodeString();
}

namespace {

// The length of the scheme before "://" (or ":\\"), 0 when there is none.
size_t URLSchemeLength(std::u16string_view path)
{
    size_t i = 0;
    while (i < path.size() && IsAsciiAlnum(path[i]))
        ++i;
    if (i == 0 || i + 2 >= path.size() || path[i] != u':')
        return 0;
    char16_t slash = path[i + 1];
    if ((slash != u'/' && slash != u'\\') || path[i + 2] != slash)
        return 0;
    return i;
}

} // namespace

UnicodeString WideExtractURLScheme(std::u16string_view path) { return UnicodeString(path.substr(0, URLSchemeLength(path))); }

bool WideIsURL(std::u16string_view path) { return URLSchemeLength(path) != 0; }

bool WideHasDoubleExt(std::u16string_view fileName)
{
    // With one extension or none both searches end at the same place; "a.tar.gz" gives 5 and 1.
    return ExtensionStart(fileName, false) != ExtensionStart(fileName, true);
}

bool WideIsMaskListContainsExt(std::u16string_view maskList, std::u16string_view ext)
{
    if (maskList.size() < 3)
        return false;
    // The star and the semicolon make the match cover a whole entry: ".mp" becomes "*.mp;", which
    // is not in "*.mp3;". For the same reason the last entry of a list needs its semicolon too.
    UnicodeString entry = u"*";
    entry.append(ext).push_back(u';');
    // The same case, as lists mostly are, needs no folding.
    return maskList.find(entry) != std::u16string_view::npos || WidePos(entry, maskList, true) > 0;
}

UnicodeString WideIncludeTrailingPathDelimiter(const UnicodeString& path) { return IncludeTrailingPathDelimiter(path); }

Integer WideLastDelimiter(std::u16string_view delimiters, std::u16string_view s)
{
    // The answer counts from 1, with 0 for none: "/" in "a/b/c" gives 4.
    size_t i = s.find_last_of(delimiters);
    return i == NotFound ? 0 : Integer(i + 1);
}

UnicodeString WideValidateFileName(std::u16string_view s, char16_t replaceChar)
{
    // The characters are replaced before the test for "." and "..", since the replacement itself
    // can produce these names: ":?" with "." as `replaceChar` becomes ".." and then "__".
    UnicodeString result(s);
    for (char16_t& c : result) {
        if (c == u'"')
            c = u'\'';
        else if (std::u16string_view(u"<>*:?|\\/").find(c) != NotFound)
            c = replaceChar;
    }
    // "." and ".." name folders: joined to a path they would lead out of it.
    if (result == u"." || result == u"..")
        for (char16_t& c : result)
            c = replaceChar == u'.' ? u'_' : replaceChar;
    return result;
}

Integer WideCompareFileNames(std::u16string_view a, std::u16string_view b)
{
    // The folder decides first, so files of one folder stay together; names count only within
    // equal folders.
    Integer result = WideCompareLogical(WideExtractFilePath(a), WideExtractFilePath(b), false);
    return result != 0 ? result : WideCompareLogical(WideExtractFileName(a), WideExtractFileName(b), false);
}

bool WideReduceToCommonPath(UnicodeString& path, std::u16string_view other)
{
    // Shortens `path` one folder at a time until `other` starts with it: "/a/b/c/" against
    // "/a/b/d/x" becomes "/a/b/". The comparison is one of plain text, so a folder is passed with
    // its trailing delimiter.
    while (!path.empty()) {
        if (other.starts_with(path))
            return true;
        UnicodeString parent = WideExtractFilePath(ExcludeTrailingDelimiter(path));
        // A bare drive such as "C:" is its own parent; without this test the loop would not end.
        if (parent.size() >= path.size())
            break;
        path = std::move(parent);
    }
    path.clear();
    return false;
}

// --- File system ---------------------------------------------------------

Integer WideFileGetAttr(const UnicodeString& fileName) { return FileGetAttr(fileName); }

bool WideFileGetAttr(const UnicodeString& fileName, Integer& attrs)
{
    // On failure `attrs` is left as faInvalid.
    attrs = FileGetAttr(fileName);
    return attrs != faInvalid;
}

bool WideFileSetAttr(const UnicodeString& fileName, Integer attrs) { return FileSetAttr(fileName, attrs); }

bool WideFileExists(const UnicodeString& fileName) { return FileExists(fileName); }

bool WideDirectoryExists(const UnicodeString& path) { return DirectoryExists(path); }

Int64 WideFileSize(const UnicodeString& fileName)
{
    // A negative answer becomes 0, so the result alone does not tell a failure from an empty file.
    Int64 size = GetFileSize(fileName);
    return size > 0 ? size : 0;
}

bool WideGetFileInfo(const UnicodeString& fileName, UnicodeString* realName, Int64* size)
{
    TWin32FindData data;
    // An entry of exactly this name comes first. Failing that, the first file or folder whose name
    // begins with the given text is taken, so "song" can find "song.mp3"; `realName` then tells
    // which one it was. Both outputs are optional and stay untouched when nothing is found.
    bool found = FindExact(fileName, faHidden | faDirectory, data);
    if (!found) {
        TNUXFindFileInfo info(WideExtractFilePath(fileName), {}, {ffoFile, ffoFolder});
        if ((found = info.First(WideExtractFileName(fileName) + u"*")))
            data = info.FindData();
    }
    if (found) {
        if (realName)
            *realName = data.FileName;
        if (size)
            *size = data.Size;
    }
    return found;
}

// The temporary copy selects the overload for rvalues below, so this is no recursion.
UnicodeString WideExpandFileName(const UnicodeString& fileName) { return WideExpandFileName(UnicodeString(fileName)); }

namespace {

// Names are long and seldom hold one: eight pairs are looked at a step, the
// dots among the units before each place and the slashes at it.
bool HoldsDotSlash(std::u16string_view fileName)
{
    const char16_t* const units = fileName.data();
    // Compares eight UTF-16 units from `AFrom` on with one character. The load is the unaligned
    // one, as these places follow no 16-byte boundary.
    auto at = [units](size_t AFrom, char16_t AUnit) {
        return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + AFrom)),
                               _mm_set1_epi16(short(AUnit)));
    };
    // Each place is tested together with the one before it, so the search starts at 1. The bound i
    // + 8 keeps both loads inside the text: with 10 units one step covers places 1 to 8 and the
    // loop below takes place 9. Texts of fewer than two units pass through both loops untouched.
    size_t i = 1;
    for (; i + 8 <= fileName.size(); i += 8)
        if (_mm_movemask_epi8(_mm_and_si128(at(i - 1, u'.'), at(i, u'/'))))
            return true;
    for (; i < fileName.size(); ++i)
        if (units[i - 1] == u'.' && units[i] == u'/')
            return true;
    return false;
}

} // namespace

UnicodeString WideExpandFileName(UnicodeString&& fileName)
{
    // The test for "./" also catches "../". A name without either is handed back unchanged, even a
    // relative one, which saves the expansion.
    return HoldsDotSlash(fileName) ? ExpandFileName(fileName) : std::move(fileName);
}

bool WideDeleteFile(const UnicodeString& fileName) { return DeleteFile(fileName); }

bool WideRenameFile(const UnicodeString& oldName, const UnicodeString& newName) { return MoveFile(oldName, newName); }

bool WideCopyFile(const UnicodeString& source, const UnicodeString& target, bool failIfExists)
{
    return CopyFile(source, target, failIfExists);
}

// An empty path is answered with False before any folder is made.
bool WideForceDirectories(const UnicodeString& path) { return !path.empty() && ForceDirectories(path); }

UnicodeString WideGetCurrentDir() { return IncludeTrailingPathDelimiter(GetCurrentDir()); }

bool WideSetCurrentDir(const UnicodeString& path) { return SetCurrentDir(path); }

UnicodeString WideGetTempPath() { return GetTempPath(); }

UnicodeString WideGetPrivateTempPath(const UnicodeString& name) { return GetPrivateTempPath(name); }

int WideCreateFileExclusive(const UnicodeString& fileName) { return CreateFileExclusive(fileName); }

UnicodeString WideGetTempFileName(const UnicodeString& prefix) { return GetTempFileName(GetTempPath(), prefix); }

UnicodeString WideGetUniqueFileName(const UnicodeString& fileName)
{
    // Any entry counts, a folder or a broken link too: the name must be free.
    if (FileGetAttr(fileName) == faInvalid)
        return fileName;
    // The number goes in front of the extension: when "song.mp3" is taken, "song (2).mp3" is
    // tried, then "song (3).mp3". Without an extension it goes at the end. The name is only looked
    // up and not created, so it is free just at the moment of the test.
    size_t i = ExtensionStart(fileName, false);
    if (i == NotFound)
        i = fileName.size();
    UnicodeString stem = fileName.substr(0, i), ext = fileName.substr(i);
    for (Integer n = 2;; ++n) {
        UnicodeString candidate = stem + u" (" + AsciiToString(std::to_string(n)) + u")" + ext;
        if (FileGetAttr(candidate) == faInvalid)
            return candidate;
    }
}

UnicodeString WideGetApplicationFileName()
{
    std::string buffer(256, '\0');
    for (;;) {
        // readlink neither ends the text with a zero nor reports that it was cut. A result that
        // fills the buffer may be incomplete, so it is read again into one of twice the size, 256
        // bytes and then 512; only a shorter one is accepted.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (size_t(n) < buffer.size())
            return Utf8ToString(std::string_view(buffer.data(), size_t(n)));
        buffer.resize(buffer.size() * 2);
    }
}

UnicodeString WideGetApplicationPath() { return WideExtractFilePath(WideGetApplicationFileName()); }

// --- Enumeration ---------------------------------------------------------

TNUXFindFileInfo::TNUXFindFileInfo(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects)
    : FFilePath(path), FFindExts(exts), FFindObjects(objects)
{
}

bool TNUXFindFileInfo::First(const UnicodeString& mask)
{
    // With no kinds asked for, nothing could match, and the folder is not searched at all.
    if (FFindObjects.Empty())
        return false;
    // System entries stay out: FindFirst reports them only when asked.
    Integer filter = faHidden | (FFindObjects.Contains(ffoFolder) ? faDirectory : 0);
    // Path and mask are joined as they are, so FFilePath needs its trailing delimiter unless it is
    // empty.
    return Accept(FindFirst(FFilePath + mask, filter, FFindHandle));
}

bool TNUXFindFileInfo::Next() { return Accept(FindNext(FFindHandle)); }

namespace {

// Folders are never filtered by extension.
bool IsWanted(const UnicodeString& name, TNUXFindFileObject kind, const UnicodeString& exts,
              TNUXFindFileObjects objects)
{
    return objects.Contains(kind) &&
           (kind == ffoFolder || exts.empty() || WideIsMaskListContainsExt(exts, WideExtractFileExt(name)));
}

} // namespace

bool TNUXFindFileInfo::Accept(Integer found)
{
    // `found` is the result of FindFirst or FindNext, 0 for an entry. Unwanted entries are passed
    // over here, so First and Next stop only at a match or at the end.
    for (; found == 0; found = FindNext(FFindHandle)) {
        const TSearchRec& rec = FFindHandle;
        if (rec.Name == u"." || rec.Name == u"..")
            continue;
        // Whatever is not a folder counts as a file.
        TNUXFindFileObject kind = rec.Attr & faDirectory ? ffoFolder : ffoFile;
        if (!IsWanted(rec.Name, kind, FFindExts, FFindObjects))
            continue;
        FFileObject = kind;
        FFindData = ToFindData(rec);
        return true;
    }
    // The search is closed as soon as it runs out. FFileObject and FFindData keep the last match.
    FindClose(FFindHandle);
    return false;
}

bool WideFindFirst(const UnicodeString& path, const UnicodeString& exts, const UnicodeString& mask,
                   TNUXFindFileInfo*& info, TNUXFindFileObjects objects)
{
    // The search object is released to the caller only after a first match; without one, or on an
    // exception, it is freed here. With True the caller owns `info` until WideFindNext answers
    // False or WideFindClose is called; with False it is nil.
    auto search = std::make_unique<TNUXFindFileInfo>(path, exts, objects);
    info = search->First(mask) ? search.release() : nullptr;
    return info != nullptr;
}

bool WideFindFirst(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects,
                   TNUXFindFileInfo*& info)
{
    return WideFindFirst(path, exts, u"*", info, objects);
}

bool WideFindFirst(const UnicodeString& path, TNUXFindFileObjects objects, TNUXFindFileInfo*& info)
{
    return WideFindFirst(path, {}, u"*", info, objects);
}

bool WideFindNext(TNUXFindFileInfo*& info)
{
    // At the end the object is freed and `info` set to nil, so a loop that runs to its end needs
    // no WideFindClose, while one that stops early does. A nil `info` simply answers False.
    if (info && info->Next())
        return true;
    WideFindClose(info);
    return false;
}

void WideFindClose(TNUXFindFileInfo*& info) { FreeAndNil(info); }

bool WideListFolder(const UnicodeString& path, const UnicodeString& exts, TNUXFindFileObjects objects,
                    const TNUXListFolderProc& proc)
{
    // An empty path means the current folder. System entries are left out and the others pass the
    // same filter as in a search, so both ways of listing agree on kinds and extensions.
    return ListFolder(path.empty() ? UnicodeString(u".") : path, [&](UnicodeString&& name, TFolderEntryKind kind) {
        if (kind == fekSystem)
            return;
        const TNUXFindFileObject object = kind == fekFolder ? ffoFolder : ffoFile;
        if (IsWanted(name, object, exts, objects))
            proc(name, object);
    });
}

namespace {

// Device and inode name a folder whatever path or link leads to it. The ordering is what std::set
// needs.
struct TFolderId {
    dev_t Device;
    ino_t Inode;
    auto operator<=>(const TFolderId&) const = default;
};

bool GetFolderId(const UnicodeString& path, TFolderId& id)
{
    std::string native;
    struct stat st;
    // stat follows links, so a link to a folder gets the identity of its target.
    if (!detail::ToNative(path, native) || stat(native.c_str(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// The sub-folders are listed before they are entered, so one folder handle
// is open at a time however deep the tree.
void EnumFolder(const UnicodeString& path, const UnicodeString& exts, bool recursive, TNUXFindFileObjects objects,
                const TNUXEnumFilesProc& proc, std::set<TFolderId>& visited)
{
    if (recursive) {
        std::vector<UnicodeString> folders;
        TNUXFindFileInfo search(path, {}, {ffoFolder});
        // This loop must reach its end before any folder is entered, since that is what closes the
        // search. The delimiter is added because the next level joins its mask directly to the
        // path.
        for (bool found = search.First(u"*"); found; found = search.Next())
            folders.push_back(search.FullFileName() + PathDelim);
        for (const UnicodeString& folder : folders) {
            TFolderId id;
            // A folder already in the set is not entered again, which ends the cycle when a link
            // leads back to a folder above. One that cannot be identified is not entered either.
            if (GetFolderId(folder, id) && visited.insert(id).second)
                EnumFolder(folder, exts, true, objects, proc, visited);
        }
    }
    // The folder's own entries come after everything below its sub-folders. When folders are asked
    // for, each is therefore reported after its contents. The object passed to `proc` is this
    // local search, valid only during the call and moved on by the next step.
    TNUXFindFileInfo search(path, exts, objects);
    for (bool found = search.First(u"*"); found; found = search.Next())
        proc(&search);
}

} // namespace

void WideEnumFiles(const UnicodeString& path, const UnicodeString& exts, bool recursive, TNUXFindFileObjects objects,
                   const TNUXEnumFilesProc& proc)
{
    std::set<TFolderId> visited;
    TFolderId id;
    // The start folder is noted too, so that a link back to it is not followed. The "." serves
    // only to identify the current folder; the enumeration keeps the empty path, and the reported
    // names get no "./" in front.
    if (GetFolderId(path.empty() ? UnicodeString(u".") : path, id))
        visited.insert(id);
    EnumFolder(path, exts, recursive, objects, proc, visited);
}

// --- File dates ----------------------------------------------------------

bool TNUXFileDateTimeHelper::GetFileData(const UnicodeString& fileName, TWin32FindData& data)
{
    // Hidden and system files are included; faDirectory is not asked for, so a folder has no dates
    // here and the getters below answer 0 for it.
    return FindExact(fileName, faHidden | faSysFile, data);
}

TDateTime TNUXFileDateTimeHelper::GetCreationTime(const UnicodeString& fileName)
{
    TWin32FindData data;
    return GetFileData(fileName, data) ? DecodeTime(data.CreationTime) : 0;
}

TDateTime TNUXFileDateTimeHelper::GetLastAccessTime(const UnicodeString& fileName)
{
    TWin32FindData data;
    return GetFileData(fileName, data) ? DecodeTime(data.LastAccessTime) : 0;
}

TDateTime TNUXFileDateTimeHelper::GetLastEditingTime(const UnicodeString& fileName)
{
    TWin32FindData data;
    return GetFileData(fileName, data) ? DecodeTime(data.LastWriteTime) : 0;
}

TDateTime TNUXFileDateTimeHelper::DecodeTime(TDateTime time)
{
    // Written as a negation so that a NaN gives 0 as well.
    if (!(time > 0))
        return 0;
    Word year, month, day, hour, minute, second, milliSecond;
    DecodeDateTime(time, year, month, day, hour, minute, second, milliSecond);
    // The years a DOS file date can hold: seven bits counted from 1980.
    if (year < 1980 || year > 2107)
        return 0;
    // DOS times have steps of two seconds, so an odd second is rounded down and the milliseconds
    // are dropped: 13:05:59.900 becomes 13:05:58.
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, Word(second & ~1), 0);
}
