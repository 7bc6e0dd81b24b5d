/*
 * Decides by text, and where needed by a look at the disk, whether a name means a file, a part
 * inside a container file or a playlist-relative path, and takes such names apart or joins them.
 * The virtual-name functions all rest on one search for the separating colon, so they agree on
 * where a name splits. Two helpers keep extension lists in the "*.a;*.b;" form.
 */
#include "version3/Services/Files/ORVO.FileManager.FileNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "version3/Bridge/Bridge.FileManager.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

namespace {

bool IsNameDelimiter(char16_t C) { return C == u'/' || C == u':' || C == u'\\'; }

// 1-based position of the last ":" of a virtual name, 0 for any other name.
size_t VirtualColon(std::u16string_view AName)
{
    if (WideIsURL(AName))
        return 0;
    // In "/m/a.cue:2" the colon is at index 8 and the result is 9: the container is the first 8
    // characters and the part starts at 9.
    const size_t colon = AName.rfind(u':');
    if (colon == std::u16string_view::npos || colon == 0 || colon + 1 == AName.size())
        return 0;
    // Rules out drive paths such as "C:\x", whose colon is followed by a delimiter.
    if (IsNameDelimiter(AName[colon - 1]) || IsNameDelimiter(AName[colon + 1]))
        return 0;
    return colon + 1;
}

bool IsWindowsText(std::u16string_view AName)
{
    return (AName.size() >= 2 && AName[1] == u':') || AName.starts_with(u"\\\\");
}

enum class TEntryKind { None, Regular, Other };

TEntryKind EntryKind(std::u16string_view AName)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as Regular; any failure
    // counts as None.
    if (stat(StringToUtf8(UnicodeString(AName)).c_str(), &st) != 0)
        return TEntryKind::None;
    return S_ISREG(st.st_mode) ? TEntryKind::Regular : TEntryKind::Other;
}

} // namespace

bool IsVirtualFile(std::u16string_view AName) { return VirtualColon(AName) != 0; }

bool SplitVirtualFile(std::u16string_view AName, UnicodeString& AContainerName, UnicodeString& APartName)
{
    const size_t colon = VirtualColon(AName);
    if (!colon)
        return false;
    AContainerName = UnicodeString(AName.substr(0, colon - 1));
    APartName = UnicodeString(AName.substr(colon));
    return true;
}

UnicodeString GetContainerFileName(std::u16string_view AName)
{
    const size_t colon = VirtualColon(AName);
    return UnicodeString(colon ? AName.substr(0, colon - 1) : AName);
}

bool IsVirtualFileOnDisk(std::u16string_view AName)
{
    const size_t colon = VirtualColon(AName);
    // The text test comes first, so a name without a separating colon costs no disk access.
    return colon && EntryKind(AName) == TEntryKind::None && EntryKind(AName.substr(0, colon - 1)) == TEntryKind::Regular;
}

bool IsRelativeFileName(std::u16string_view AName)
{
    return AName.size() >= 2 && AName[0] != u'/' && AName[0] != u'\\' && AName[1] != u':' &&
           AName.find(u"\\\\") == std::u16string_view::npos && AName.find(u"//") == std::u16string_view::npos;
}

UnicodeString ExpandRelativeFileName(const UnicodeString& ABaseFileName, const UnicodeString& AName)
{
    if (IsWindowsText(AName))
        return AName;
    UnicodeString name = AName;
    std::replace(name.begin(), name.end(), u'\\', u'/');
    // With the base "/m/list.m3u", "sub\a.mp3" becomes "/m/sub/a.mp3"; an absolute name gets only
    // its slashes changed.
    return IsRelativeFileName(AName) ? WideExtractFilePath(ABaseFileName) + name : name;
}

UnicodeString MakeRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath)
{
    return FileManagerRelativeFileName(AFileName, ABasePath);
}

UnicodeString NormalizeExtList(std::u16string_view AList)
{
    UnicodeString result;
    std::set<UnicodeString> seen;
    size_t start = 0;
    // The last mask ends at the text's end, which puts start one past the size and stops the loop.
    // "*.mp3;*.MP3;;*.ogg" gives "*.mp3;*.ogg;".
    while (start <= AList.size()) {
        size_t end = AList.find(u';', start);
        if (end == std::u16string_view::npos)
            end = AList.size();
        const std::u16string_view mask = AList.substr(start, end - start);
        if (!mask.empty() && seen.insert(WideLowerCase(mask)).second)
            result += UnicodeString(mask) + u";";
        start = end + 1;
    }
    return result;
}

UnicodeString EnsureTrailingSemicolon(const UnicodeString& AText)
{
    // An empty text becomes ";", an empty mask that NormalizeExtList skips.
    return AText.ends_with(u';') ? AText : AText + u";";
}

} // namespace v3
