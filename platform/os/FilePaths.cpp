// The path text routines of Files.h.
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os/Files.h"

UnicodeString GetCurrentDir()
{
    std::string buffer(256, '\0');
    // ERANGE means the buffer is too small: it grows from 256 to 512, 1024 and so on. Any other
    // error, such as a current folder that was removed, gives "".
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // Cuts the unused rest of the buffer at getcwd's terminator.
    buffer.resize(buffer.find('\0'));
    return Utf8ToString(buffer);
}

bool SetCurrentDir(const UnicodeString& directory)
{
    // A U+0000 would end the C string early and select a different folder.
    if (directory.empty() || directory.find(u'\0') != UnicodeString::npos)
        return false;
    return chdir(StringToUtf8(directory).c_str()) == 0;
}

// Splits the path at each delimiter, keeps the real parts on a stack and joins them again:
// "/a/./b/../c/" leaves "a" and "c" and gives "/a/c/".
UnicodeString ExpandFileName(const UnicodeString& fileName)
{
    if (fileName.empty())
        return {};
    UnicodeString full = fileName;
    if (fileName.front() != PathDelim) {
        UnicodeString current = GetCurrentDir();
        if (current.empty())
            return fileName; // no folder to resolve against
        full = IncludeTrailingPathDelimiter(current) + fileName;
    }
    // The parts are views into `full`, which must stay unchanged until `result` is built.
    std::vector<std::u16string_view> parts;
    std::u16string_view rest = full;
    while (!rest.empty()) {
        size_t end = rest.find(PathDelim);
        std::u16string_view part = rest.substr(0, end);
        rest = end == rest.npos ? std::u16string_view() : rest.substr(end + 1);
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            // ".." at the root has nothing to remove and is dropped: "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    UnicodeString result;
    for (std::u16string_view part : parts) {
        result += PathDelim;
        result += part;
    }
    if (result.empty() || fileName.back() == PathDelim)
        result += PathDelim; // the root, or a folder named with its delimiter
    return result;
}

UnicodeString ExtractFilePath(const UnicodeString& fileName)
{
    size_t i = fileName.rfind(PathDelim);
    return i == UnicodeString::npos ? UnicodeString() : fileName.substr(0, i + 1);
}

// "/a/b" gives "/a", "/b" gives "/", and "a//b" gives "a//". A name without a delimiter gives "".
UnicodeString ExtractFileDir(const UnicodeString& fileName)
{
    size_t i = fileName.rfind(PathDelim);
    if (i == UnicodeString::npos)
        return {};
    // The delimiter stays when it is the first one or follows another.
    if (i > 0 && fileName[i - 1] != PathDelim)
        return fileName.substr(0, i);
    return fileName.substr(0, i + 1);
}

UnicodeString ExtractFileName(const UnicodeString& fileName)
{
    size_t i = fileName.rfind(PathDelim);
    return i == UnicodeString::npos ? fileName : fileName.substr(i + 1);
}

UnicodeString ExtractFileExt(const UnicodeString& fileName)
{
    // Looking for "." and "/" together keeps a dot in a folder name from counting: "/a.b/c" has no
    // extension. A name such as ".profile" is all extension.
    size_t i = fileName.find_last_of(u"./");
    return i != UnicodeString::npos && fileName[i] == u'.' ? fileName.substr(i) : UnicodeString();
}

UnicodeString ExtractFileDrive(const UnicodeString&)
{
    return {};
}

// `extension` brings its own dot: "/a/x.mp3" with ".bak" gives "/a/x.bak", and "" removes the
// extension. A name without one gets it appended.
UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension)
{
    size_t i = fileName.find_last_of(u"./");
    if (i == UnicodeString::npos || fileName[i] != u'.')
        return fileName + extension;
    return fileName.substr(0, i) + extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path)
{
    // An empty path stays empty rather than becoming the root folder.
    if (path.empty() || path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path)
{
    // Removes a single delimiter, so "/" becomes ""; ForceDirectories and FileGetAttr have to cope
    // with that.
    if (!path.empty() && path.back() == PathDelim)
        return path.substr(0, path.size() - 1);
    return path;
}

bool IsPlainFileName(const UnicodeString& name)
{
    // Any name with a colon in second place is refused, so "a:b" fails as "C:" does.
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == UnicodeString::npos &&
           !(name.size() >= 2 && name[1] == u':');
}

UnicodeString NativePath(const UnicodeString& text)
{
    UnicodeString result = text;
    for (char16_t& c : result)
        if (c == u'\\')
            c = PathDelim;
    return result;
}
