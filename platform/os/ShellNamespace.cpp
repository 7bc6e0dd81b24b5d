/*
 * Turns the file system into a browsable tree by converting between packed item lists and vectors
 * of UTF-8 strings, then joining those strings into a path that is looked up afresh on each call.
 * A folder object keeps nothing but its path, so there is no cache to invalidate. Lists come from
 * parsing a path or from an enumerator, which yields one-item lists; binding to a list gives the
 * folder further down, where the same steps repeat. The free functions at the end handle absolute
 * lists, either through a temporary desktop folder or by joining the items directly.
 */
#include "platform/os/ShellNamespace.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/Shell.h"
#include "platform/os/XdgDirs.h"

namespace {
using TItems = std::vector<std::string>;

// Wraps a Win32 error code in the failure form of HRESULT, so ENOENT becomes 0x80070002. Callers
// pass errno straight after the failing call, before anything else can overwrite it.
HRESULT HResultFromErrno(int error)
{
    switch (error) {
    case ENOENT: return HRESULT(0x80070000u | ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return HRESULT(0x80070000u | ERROR_PATH_NOT_FOUND);
    case EACCES: case EPERM: return HRESULT(0x80070000u | ERROR_ACCESS_DENIED);
    case EEXIST: return HRESULT(0x80070000u | ERROR_ALREADY_EXISTS);
    default: return E_FAIL;
    }
}

// A null list gives no items, just like an empty one. The sizes are read with memcpy because an
// item of odd length leaves the next size at an unaligned address.
TItems Items(const ITEMIDLIST* list)
{
    TItems items;
    auto* p = reinterpret_cast<const BYTE*>(list);
    while (p) {
        WORD cb;
        std::memcpy(&cb, p, 2);
        // A size below 2 cannot even cover its own two bytes. Stopping here handles the
        // terminating 0 and also keeps the loop from standing still on p += cb.
        if (cb < 2)
            break;
        items.emplace_back(reinterpret_cast<const char*>(p + 2), cb - 2);
        p += cb;
    }
    return items;
}

// The inverse of Items. For {"/", "etc"} it allocates 2 + (2 + 1) + (2 + 3) = 10 bytes: size 3 and
// "/", size 5 and "etc", then the two zero bytes that end the list. The text has no terminator of
// its own; its length is the size less 2.
ITEMIDLIST* MakeList(const TItems& items)
{
    size_t size = 2;
    for (const std::string& item : items)
        size += 2 + item.size();
    auto* p = static_cast<BYTE*>(SHAlloc(size));
    auto* list = reinterpret_cast<ITEMIDLIST*>(p);
    for (const std::string& item : items) {
        WORD cb = WORD(2 + item.size());
        std::memcpy(p, &cb, 2);
        std::memcpy(p + 2, item.data(), item.size());
        p += cb;
    }
    std::memset(p, 0, 2);
    return list;
}

// An empty path returns the name unchanged, which is how the desktop's absolute first item starts
// a path. The root is handled apart so that "/" and "etc" give "/etc" and not "//etc".
std::string Append(const std::string& path, const std::string& name)
{
    return path.empty() ? name : path == "/" ? "/" + name : path + "/" + name;
}

// stat follows symbolic links, so a link to a directory counts as a folder and a dangling link
// does not.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty means that there is no separate home item. That includes a home of "/", which would
// otherwise appear on the desktop twice.
std::string HomeFolder()
{
    std::string home = StringToUtf8(XdgHome());
    return home != "/" && IsFolder(home) ? home : std::string();
}

// Entries of a folder other than "." and "..", as far as `accept` wants.
template <class F>
bool ForEachEntry(const std::string& path, F accept)
{
    // False is returned only when the folder can't be opened, and errno then still holds the
    // reason for the caller.
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The type from readdir avoids a stat per entry. It is not enough when the file system
        // doesn't report one or when the entry is a link, whose target decides.
        bool folder = entry->d_type == DT_DIR ||
                      ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) && IsFolder(Append(path, name)));
        // Stopping early on the callback's request still counts as success and still closes the
        // directory.
        if (!accept(name, folder))
            break;
    }
    closedir(dir);
    return true;
}

// desktopItem marks the home folder or the root as seen from the desktop; these don't offer move,
// rename or delete. withSubFolders is passed only when the caller asked for that bit, since
// answering it means reading the directory.
DWORD Attributes(const std::string& path, bool desktopItem, bool withSubFolders)
{
    if (path.empty()) // the desktop itself
        return SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_HASSUBFOLDER;
    struct stat st;
    // lstat looks at the link itself, so a dangling link still has attributes, while a path that
    // no longer exists has none.
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    const bool folder = IsFolder(path);
    DWORD a = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    if (!desktopItem)
        a |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    if (folder)
        a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGEANCESTOR | SFGAO_STORAGE | SFGAO_DROPTARGET;
    else
        a |= SFGAO_STREAM;
    if (S_ISLNK(st.st_mode))
        a |= SFGAO_LINK;
    if (access(path.c_str(), W_OK) != 0)
        a |= SFGAO_READONLY;
    if (folder && withSubFolders) {
        bool any = false;
        // The assignment inside the lambda is intended: it records the answer and ends the listing
        // at the first subfolder. Hidden subfolders count too.
        ForEachEntry(path, [&](const std::string&, bool sub) { return !(any = sub); });
        if (any)
            a |= SFGAO_HASSUBFOLDER;
    }
    return a;
}

// Copies the terminator along with the text, so "ab" takes 3 units or 6 bytes. The receiver frees
// the copy with SHFree.
char16_t* Duplicate(const UnicodeString& text)
{
    auto* copy = static_cast<char16_t*>(SHAlloc((text.size() + 1) * sizeof(char16_t)));
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

// Works on the names collected by EnumObjects, so later changes in the folder don't show up in a
// running enumeration.
class TEnumIDList final : public TComObject<IEnumIDList> {
public:
    explicit TEnumIDList(TItems names) : FNames(std::move(names)) {}
    HRESULT Next(DWORD count, ITEMIDLIST** items, DWORD* fetched) override
    {
        DWORD n = 0;
        // FNext carries the position from call to call. With 5 names and a count of 3, the first
        // call gives 3 and S_OK, the second gives 2 and S_FALSE.
        for (; n < count && FNext < FNames.size(); ++n)
            items[n] = MakeList({FNames[FNext++]});
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }

private:
    TItems FNames;
    size_t FNext = 0;
};

// A folder of the file system, or the desktop for the empty path.
class TFolder final : public TComObject<IShellFolder> {
public:
    explicit TFolder(std::string path) : FPath(std::move(path)) {}


    // The output list stays null on every failure, which ILCreateFromPath relies on. The path must
    // exist when it is parsed.
    HRESULT ParseDisplayName(HWND, void*, const char16_t* name, DWORD* eaten, ITEMIDLIST** list,
                             DWORD* attributes) override
    {
        if (!list || !name)
            return E_INVALIDARG;
        *list = nullptr;
        TItems items;
        std::string path;
        if (Desktop()) {
            if (name[0] != u'/')
                return E_INVALIDARG;
            path = StringToUtf8(ExcludeTrailingPathDelimiter(ExpandFileName(name)));
            // Stripping the trailing delimiter may leave nothing of the root, so it is put back.
            if (path.empty())
                path = "/";
            std::string home = HomeFolder();
            // Comparing with the slash included keeps "/home/user2" out of the home folder
            // "/home/user". With that home, "/home/user/docs" becomes {"/home/user", "docs"},
            // while "/etc/fstab" becomes {"/", "etc", "fstab"}.
            bool inHome = !home.empty() && (path == home || path.compare(0, home.size() + 1, home + "/") == 0);
            items.push_back(inHome ? home : "/");
            AppendNames(items, path.substr(inHome ? home.size() : 1));
        } else {
            AppendNames(items, StringToUtf8(name));
            if (items.empty())
                return E_INVALIDARG;
            path = PathOf(items);
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return HResultFromErrno(errno);
        // The incoming bits are the question and are masked down to the answer. One item below the
        // desktop is the home folder or the root itself.
        if (attributes)
            *attributes &= Attributes(path, Desktop() && items.size() == 1, *attributes & SFGAO_HASSUBFOLDER);
        if (eaten)
            *eaten = DWORD(std::char_traits<char16_t>::length(name));
        *list = MakeList(items);
        return S_OK;
    }

    HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** list) override
    {
        if (!list)
            return E_INVALIDARG;
        *list = nullptr;
        TItems names;
        if (Desktop()) {
            if (std::string home = HomeFolder(); !home.empty())
                names.push_back(home);
            names.push_back("/");
            // Both desktop items are folders, so a request without folders gets an empty
            // enumerator and S_OK, not an error.
            if (!(flags & SHCONTF_FOLDERS))
                names.clear();
        } else {
            bool listed = ForEachEntry(FPath, [&](const std::string& name, bool folder) {
                if ((name[0] != '.' || (flags & SHCONTF_INCLUDEHIDDEN)) &&
                    (flags & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS)))
                    names.push_back(name);
                return true;
            });
            if (!listed)
                return HResultFromErrno(errno);
        }
        *list = new TEnumIDList(std::move(names));
        return S_OK;
    }

    // An empty list binds to a new object for this same folder, and a longer list descends several
    // levels at once.
    HRESULT BindToObject(const ITEMIDLIST* list, void*, const TGUID& iid, void** object) override
    {
        if (!object)
            return E_INVALIDARG;
        *object = nullptr;
        if (iid != IShellFolder::IID)
            return E_NOINTERFACE;
        TItems items = Items(list);
        std::string path = items.empty() ? FPath : PathOf(items);
        // An empty path is the desktop, which has no directory on disk to test.
        if (!path.empty() && !IsFolder(path))
            return E_INVALIDARG;
        *object = static_cast<IShellFolder*>(new TFolder(path));
        return S_OK;
    }

    // Walks both lists level by level until one differs. Both paths grow even where the items are
    // equal, because the folder test further down needs the full path.
    HRESULT CompareIDs(LPARAM, const ITEMIDLIST* list1, const ITEMIDLIST* list2) override
    {
        TItems a = Items(list1), b = Items(list2);
        std::string pathA = FPath, pathB = FPath;
        int order = 0;
        for (size_t i = 0; i < a.size() && i < b.size() && order == 0; ++i) {
            pathA = Append(pathA, a[i]);
            pathB = Append(pathB, b[i]);
            if (a[i] == b[i])
                continue;
            // The rules apply in turn: desktop position, folder before file, locale order, then
            // plain byte order. The last one separates names such as "README" and "readme" that
            // the locale comparison treats as equal, so different items don't compare as 0.
            if (Desktop() && i == 0)
                order = a[i] == "/" ? 1 : -1; // the home folder first
            else if (bool folderA = IsFolder(pathA); folderA != IsFolder(pathB))
                order = folderA ? -1 : 1;
            else if (Integer c = LocaleCompare(Utf8ToString(a[i]), Utf8ToString(b[i]), true))
                order = c;
            else
                order = a[i] < b[i] ? -1 : 1;
        }
        // When one list is the beginning of the other, the parent sorts before its descendant.
        if (order == 0 && a.size() != b.size())
            order = a.size() < b.size() ? -1 : 1;
        // Narrowing to 16 bits turns -1 into 0x0000FFFF, which callers read as a signed low word
        // and which is not a failure code.
        return HRESULT(Word(SmallInt(order < 0 ? -1 : order > 0 ? 1 : 0)));
    }

    HRESULT CreateViewObject(HWND, const TGUID&, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetAttributesOf(UINT count, const ITEMIDLIST** lists, DWORD* attributes) override
    {
        if (!attributes || (count && !lists))
            return E_INVALIDARG;
        // Starts with all bits set so that each item can only remove some. With a count of 0 the
        // requested bits come back unchanged.
        DWORD all = ~DWORD(0);
        for (UINT i = 0; i < count; ++i) {
            TItems items = Items(lists[i]); // none: the folder itself
            all &= Attributes(PathOf(items), Desktop() && items.size() == 1, *attributes & SFGAO_HASSUBFOLDER);
        }
        *attributes &= all;
        return S_OK;
    }

    HRESULT GetUIObjectOf(HWND, UINT, const ITEMIDLIST**, const TGUID&, UINT*, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetDisplayNameOf(const ITEMIDLIST* list, DWORD flags, STRRET* name) override
    {
        if (!name)
            return E_INVALIDARG;
        TItems items = Items(list);
        std::string path = items.empty() ? FPath : PathOf(items);
        std::string text;
        // For parsing, the full path is given unless only the name within the folder is wanted. An
        // item directly on the desktop keeps its absolute path even then, as that is its name
        // there. For display, "/home/user/a.txt" shows as "a.txt" and the root as "/".
        if (flags & SHGDN_FORPARSING)
            text = (flags & SHGDN_INFOLDER) && !items.empty() && !(Desktop() && items.size() == 1) ? items.back() : path;
        else if (path.empty())
            text = "Desktop";
        else
            text = path == "/" ? path : path.substr(path.rfind('/') + 1);
        name->uType = STRRET_WSTR;
        name->pOleStr = Duplicate(Utf8ToString(text));
        return S_OK;
    }

    HRESULT SetNameOf(HWND, const ITEMIDLIST* list, const char16_t* name, DWORD, ITEMIDLIST** newList) override
    {
        if (newList)
            *newList = nullptr;
        TItems items = Items(list);
        std::string newName = name ? StringToUtf8(name) : std::string();
        // Only a direct child can be renamed, and a slash in the new name is refused because it
        // would move the item to another folder.
        if (Desktop() || items.size() != 1 || newName.empty() || newName == "." || newName == ".." ||
            newName.find('/') != std::string::npos || newName.find('\0') != std::string::npos)
            return E_INVALIDARG;
        if (!RenameFile(Utf8ToString(Append(FPath, items[0])), Utf8ToString(Append(FPath, newName))))
            return HResultFromErrno(errno);
        if (newList)
            *newList = MakeList({newName});
        return S_OK;
    }

private:
    bool Desktop() const { return FPath.empty(); }
    // The desktop's first item is an absolute path, every other item a name.
    std::string PathOf(const TItems& items) const
    {
        std::string path = FPath;
        for (const std::string& item : items)
            path = Append(path, item);
        return path;
    }
    // Empty pieces are skipped, so "/a//b/" yields "a" and "b". The part of a path after the home
    // folder can therefore be passed with its leading slash.
    static void AppendNames(TItems& items, const std::string& path)
    {
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            if (end > start)
                items.push_back(path.substr(start, end - start));
            start = end + 1;
        }
    }

    std::string FPath;
};
} // namespace

// Returns zeroed memory and throws when there is none, so callers use the result unchecked. A size
// of 0 still yields a block of one byte.
void* SHAlloc(size_t size)
{
    void* memory = std::calloc(1, size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void SHFree(void* memory) { std::free(memory); }

HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder)
        return E_INVALIDARG;
    *folder = new TFolder(std::string());
    return S_OK;
}

// The result code is dropped because the null list already tells of failure, a null path included.
ITEMIDLIST* ILCreateFromPath(const char16_t* path)
{
    TFolder desktop{std::string()};
    ITEMIDLIST* list = nullptr;
    desktop.ParseDisplayName(0, nullptr, path, nullptr, &list, nullptr);
    return list;
}

void ILFree(ITEMIDLIST* list) { SHFree(list); }

// Joins the items without looking at the disk, so the path need not exist any more. The output is
// cleared even when the answer is 0.
BOOL SHGetPathFromIDList(const ITEMIDLIST* list, UnicodeString& path)
{
    TItems items = Items(list);
    path.clear();
    if (items.empty())
        return 0;
    std::string native;
    for (const std::string& item : items)
        native = Append(native, item);
    path = Utf8ToString(native);
    return 1;
}

HRESULT SHOpenFolderAndSelectItems(const ITEMIDLIST* item, UINT count, const ITEMIDLIST** items, DWORD flags)
{
    UnicodeString path;
    if (!SHGetPathFromIDList(item, path))
        return E_INVALIDARG;
    UnicodeString folder = ExtractFileDir(path);
    // ShellExecute reports success by a value above 32. As the last component was cut off, an item
    // that is itself a folder opens its parent.
    return ShellExecute(0, u"open", folder.c_str(), nullptr, nullptr) > 32 ? S_OK : E_FAIL;
}

HIMAGELIST SHGetFileInfo(const ITEMIDLIST* list, DWORD fileAttributes, SHFILEINFO* info, UINT flags)
{
    if (info && (flags & SHGFI_SYSICONINDEX)) {
        UnicodeString path;
        // A list without a path is the desktop and gets the folder index without a directory
        // check.
        info->iIcon = !SHGetPathFromIDList(list, path) || DirectoryExists(path) ? 0 : 1;
    }
    return 0;
}
