/*
 * Gives access to the Windows shell: file operations, opening files and links, special folders,
 * shutdown, and the shell's namespace of folders. TPIDLHelper handles item ID lists, which are
 * runs of items that each start with a 16-bit size and end with a size of 0. TNUXShellFolder
 * builds on it: each object keeps its list relative to the parent, its full list from the desktop,
 * and the folder interface bound from them. Questions about an item go to the parent's interface,
 * so a parent has to outlive its children. The desktop object is shared, made on first use under a
 * lock and freed by the unit's stop routine.
 */
#include "NUX/Base/NUX.Utils.Shell.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Registry.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/StringUtils.h"

// Kept per thread, so the code read after a failed ShellFileOperation is that of the same thread's
// last call. It can be 0 after a False result, when the operation was aborted.
thread_local Integer ShellFileOperationResult = 0;

IMPLEMENT_CLASS(TNUXShellFolder)
IMPLEMENT_CLASS(TNUXShellSearchPaths)

namespace {
// Guards both the making and the freeing of gRoot.
std::mutex gRootLock;
TNUXShellFolder* gRoot = nullptr;

void StopShell()
{
    std::lock_guard guard(gRootLock);
    FreeAndNil(gRoot);
}

// The lines as a list of names, each closed by a NUL, the list by another.
UnicodeString NameList(const UnicodeString& lines)
{
    TNUXStringList list(lines, true);
    UnicodeString names;
    // Empty lines are skipped because an empty name would end the list early. The lines "a" and
    // "b" become a, NUL, b, NUL, NUL.
    for (Integer i = 0; i < list.Count(); ++i)
        if (!list.Strings(i).empty())
            names += list.Strings(i) + u'\0';
    return names + u'\0';
}

TComPtr<IShellFolder> Desktop()
{
    IShellFolder* folder = nullptr;
    TComPtr<IShellFolder> result;
    if (Succeeded(SHGetDesktopFolder(&folder)))
        result.Attach(folder);
    return result;
}

// The place of a bit in these tables is the ordinal of the enumeration value it turns into (see
// FromBits), so a table and its enumeration must keep the same order.
constexpr DWORD CapabilityBits[] = {SFGAO_CANCOPY,   SFGAO_CANDELETE,  SFGAO_CANLINK,     SFGAO_CANMOVE,
                                    SFGAO_CANRENAME, SFGAO_DROPTARGET, SFGAO_HASPROPSHEET};
constexpr DWORD StorageBits[] = {SFGAO_STORAGE,         SFGAO_LINK,   SFGAO_READONLY,  SFGAO_STREAM,
                                 SFGAO_STORAGEANCESTOR, SFGAO_FILESYSANCESTOR, SFGAO_FOLDER, SFGAO_FILESYSTEM};

template <class E, size_t N>
TSet<E> FromBits(DWORD attributes, const DWORD (&bits)[N])
{
    TSet<E> set;
    // With CapabilityBits, SFGAO_CANDELETE | SFGAO_CANMOVE gives the values with ordinals 1 and 3.
    for (size_t i = 0; i < N; ++i)
        if (attributes & bits[i])
            set.Include(static_cast<E>(i));
    return set;
}

template <size_t N>
DWORD Mask(const DWORD (&bits)[N])
{
    DWORD mask = 0;
    for (DWORD bit : bits)
        mask |= bit;
    return mask;
}
} // namespace

const TUnit NUXUtilsShellUnit{"NUX.Utils.Shell", nullptr, &StopShell};

// --- Files -----------------------------------------------------------------------

bool ShellFileOperation(const UnicodeString& source, const UnicodeString& target, Integer operation, Integer flags)
{
    if (operation < 0 || operation > 3) {
        ShellFileOperationResult = ERROR_INVALID_PARAMETER;
        return false;
    }
    const UnicodeString from = NameList(source), to = NameList(target);
    SHFILEOPSTRUCT op;
    // The FO_ codes run from FO_MOVE = 1, so 0 to 3 mean move, copy, delete and rename; operation
    // 2 gives 3, FO_DELETE.
    op.wFunc = FO_MOVE + UINT(operation);
    op.pFrom = from.c_str();
    op.pTo = target.empty() ? nullptr : to.c_str();
    // Flag 1 keeps undo information, 2 hides progress and error windows, 4 answers confirmations
    // with yes; they can be added together.
    op.fFlags = WORD(((flags & 1) ? FOF_ALLOWUNDO : 0) | ((flags & 2) ? FOF_SILENT | FOF_NOERRORUI : 0) |
                     ((flags & 4) ? FOF_NOCONFIRMATION : 0));
    ShellFileOperationResult = SHFileOperation(&op);
    // An operation the user cancels may still return 0, so the abort mark is tested as well.
    return ShellFileOperationResult == 0 && !op.fAnyOperationsAborted;
}

bool ShellDeleteFolder(const UnicodeString& path, Integer flags)
{
    // Operation 2 deletes. Without flag 1 the folder does not go to the Recycle Bin.
    return ShellFileOperation(ExcludeTrailingPathDelimiter(path), {}, 2, flags);
}

// 7 is 1 + 2 + 4: undo, which sends the files to the Recycle Bin, with no windows and no
// questions. Several files can be given, one a line.
bool ShellDeleteToRecycleBin(const UnicodeString& files) { return ShellFileOperation(files, {}, 2, 7); }

// --- Opening -----------------------------------------------------------------------

bool ShellOpen(const UnicodeString& fileName) { return ShellOpenEx(fileName, {}); }

bool ShellOpenEx(const UnicodeString& fileName, const UnicodeString& params)
{
    return ShellExecute(0, u"open", fileName.c_str(), params.c_str(), nullptr) > 31;
}

bool ShellOpenURL(const UnicodeString& text)
{
    if (text.empty())
        return false;
    // Existing folders come first, before the text is judged as a link and could be refused or
    // given a prefix.
    if (WideDirectoryExists(text))
        return ShellOpen(text);
    // Has to come before the scheme test, which lets only http and https through.
    if (StartsText(u"mailto:", text))
        return ShellOpen(text);
    UnicodeString scheme = WideExtractURLScheme(text);
    if (scheme.empty())
        return ShellOpen(u"http://" + text);
    // Any other handler (file:, custom schemes) could run what a skin names.
    return (SameText(scheme, u"http") || SameText(scheme, u"https")) && ShellOpen(text);
}

bool ShellShowInFolder(const UnicodeString& fileName)
{
    if (WideIsURL(fileName))
        return ShellOpenURL(fileName);
    // The path is made absolute first, since an item list is built from a full path.
    ITEMIDLIST* item = fileName.empty() ? nullptr : ILCreateFromPath(ExpandFileName(fileName).c_str());
    if (!item)
        return false;
    // With no child items given, the call opens the parent folder of the item and selects the item
    // in it.
    bool shown = Succeeded(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
    ILFree(item);
    return shown;
}

// --- Folders and links ---------------------------------------------------------------

UnicodeString ShellGetSpecialFolder(Integer csidl)
{
    UnicodeString path;
    // A folder the system cannot name is replaced by the temporary folder, so callers get a path
    // to work with instead of an empty one.
    return SHGetSpecialFolderPath(0, path, csidl, 0) ? WideIncludeTrailingPathDelimiter(path) : WideGetTempPath();
}

UnicodeString ShellGetAppData() { return ShellGetSpecialFolder(CSIDL_APPDATA); }

UnicodeString ShellGetMyMusic() { return ShellGetSpecialFolder(CSIDL_MYMUSIC); }

bool ShellIsLibraryPath(std::u16string_view path) { return path.starts_with(u"::"); }

bool ShellGetLibraryFolders(const UnicodeString& path, IStringReceiver* receiver) { return false; }

void ShellExpandLibrary(const UnicodeString& path, IStringReceiver* receiver)
{
    if (ShellIsLibraryPath(path))
        ShellGetLibraryFolders(path, receiver);
    else if (!path.empty())
        receiver->Add(path);
}

bool ShellResolveLink(const UnicodeString& linkFile, UnicodeString& target)
{
    namespace fs = std::filesystem;
    target.clear();
    std::error_code error;
    fs::path link = StringToUtf8(linkFile);
    // Reads one level only: a link to another link gives that second link.
    fs::path pointed = fs::read_symlink(link, error);
    if (error || pointed.empty())
        return false;
    // A relative target counts from the folder of the link, not from the current directory:
    // /a/b/link to ../c gives /a/b/../c, which is then normalised to /a/c. That step works on the
    // text alone, so the target need not exist.
    if (pointed.is_relative())
        pointed = fs::absolute(link, error).parent_path() / pointed;
    target = Utf8ToString(pointed.lexically_normal().string());
    return !error;
}

// --- System ------------------------------------------------------------------------

bool ShellShutdown(TShellShutdownMode mode)
{
    switch (mode) {
    // EWX_FORCEIFHUNG ends only programs that do not respond; others can still hold up the
    // shutdown.
    case sdPowerOff: return ExitWindowsEx(EWX_POWEROFF | EWX_FORCEIFHUNG, 0);
    case sdLogOff: return ExitWindowsEx(EWX_LOGOFF | EWX_FORCEIFHUNG, 0);
    case sdReboot: return ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0);
    // The first argument chooses hibernation (1) or sleep (0).
    case sdHibernate: return SetSuspendState(1, 0, 0);
    case sdSleep: return SetSuspendState(0, 0, 0);
    }
    return false;
}

HIMAGELIST ShellGetSystemImageList()
{
    ITEMIDLIST* desktop = TPIDLHelper::GetDesktopPIDL();
    SHFILEINFO info;
    // With SHGFI_SYSICONINDEX the return value is the system's own image list. It is shared by the
    // whole process, so callers must not destroy it.
    HIMAGELIST list = SHGetFileInfo(desktop, 0, &info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    TPIDLHelper::DisposePIDL(desktop);
    return list;
}

bool ShellIsHiddenFilesVisible()
{
    HKEY key;
    if (!RegKeyOpenRead(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", key))
        return false;
    // A missing value, or one that is not a 32-bit number, reads as 0 and counts as not visible.
    bool visible = RegReadInt(key, u"Hidden", 0) == 1;
    RegKeyClose(key);
    return visible;
}

// --- TPIDLHelper -------------------------------------------------------------------------

namespace {
WORD ItemSize(const ITEMIDLIST* item)
{
    // Items follow each other at any byte offset, so the size is copied out rather than read
    // through a pointer that may be unaligned.
    WORD cb;
    std::memcpy(&cb, item, 2);
    return cb;
}

const ITEMIDLIST* Advance(const ITEMIDLIST* item, WORD cb)
{
    return reinterpret_cast<const ITEMIDLIST*>(reinterpret_cast<const BYTE*>(item) + cb);
}
} // namespace

Integer TPIDLHelper::GetPIDLSize(const ITEMIDLIST* list)
{
    if (!list)
        return 0;
    // Starts at 2 for the closing zero size: items of 20 and 30 bytes give 52, an empty list gives
    // 2, and only a null list gives 0.
    Integer size = 2;
    for (WORD cb; (cb = ItemSize(list)) != 0; list = Advance(list, cb))
        size += cb;
    return size;
}

ITEMIDLIST* TPIDLHelper::GetNextPIDL(const ITEMIDLIST* list)
{
    WORD cb = list ? ItemSize(list) : 0;
    // Points into the same list, so the result must not be freed. After the last item it is the
    // terminator, not null; null comes only when called on the terminator or on null.
    return cb ? const_cast<ITEMIDLIST*>(Advance(list, cb)) : nullptr;
}

ITEMIDLIST* TPIDLHelper::StripLastID(ITEMIDLIST* list)
{
    ITEMIDLIST* last = nullptr;
    for (ITEMIDLIST* item = list; item && ItemSize(item) != 0; item = GetNextPIDL(item))
        last = item;
    // Writing a zero size over the last item makes it the new terminator. The list is shortened in
    // place, its memory block stays as large as it was, and an empty list is left alone.
    if (last)
        std::memset(last, 0, 2);
    return list;
}

// Allocated with SHAlloc, so lists made here are released with SHFree, as are those the shell
// returns.
ITEMIDLIST* TPIDLHelper::CreatePIDL(Integer size) { return static_cast<ITEMIDLIST*>(SHAlloc(size_t(std::max(size, 0)))); }

ITEMIDLIST* TPIDLHelper::CopyPIDL(const ITEMIDLIST* list)
{
    Integer size = GetPIDLSize(list);
    if (size == 0)
        return nullptr;
    ITEMIDLIST* copy = CreatePIDL(size);
    std::memcpy(copy, list, size_t(size));
    return copy;
}

ITEMIDLIST* TPIDLHelper::ConcatPIDLs(const ITEMIDLIST* list1, const ITEMIDLIST* list2)
{
    // Without a second list the terminator still has to be there.
    const Integer size1 = list1 ? GetPIDLSize(list1) - 2 : 0, size2 = list2 ? GetPIDLSize(list2) : 2;
    ITEMIDLIST* result = CreatePIDL(size1 + size2);
    if (list1)
        std::memcpy(result, list1, size_t(size1));
    if (list2)
        std::memcpy(reinterpret_cast<BYTE*>(result) + size1, list2, size_t(size2));
    return result;
}

void TPIDLHelper::DisposePIDL(ITEMIDLIST*& list)
{
    SHFree(list);
    list = nullptr;
}

ITEMIDLIST* TPIDLHelper::GetDesktopPIDL() { return CreatePIDL(2); }

ITEMIDLIST* TPIDLHelper::GetFolderPIDL(HWND owner, const UnicodeString& path)
{
    TComPtr<IShellFolder> desktop = Desktop();
    ITEMIDLIST* list = nullptr;
    // On success the caller owns the list and releases it with DisposePIDL.
    if (!desktop || Failed(desktop->ParseDisplayName(owner, nullptr, path.c_str(), nullptr, &list, nullptr)))
        return nullptr;
    return list;
}

TNUXList<ITEMIDLIST*>* TPIDLHelper::CreatePIDLList(const ITEMIDLIST* id)
{
    auto* list = New<TNUXList<ITEMIDLIST*>>();
    // Builds the chain from the desktop down to the item. For A\B the copies are A\B, A and the
    // empty list; each goes in at the front, so the order ends up as empty, A, A\B. The loop stops
    // after the empty list, whose size is 2. Each entry is a separate copy.
    for (ITEMIDLIST* copy = CopyPIDL(id); copy; copy = GetPIDLSize(copy) > 2 ? StripLastID(CopyPIDL(copy)) : nullptr)
        list->Insert(0, copy);
    return list;
}

void TPIDLHelper::DestroyPIDLList(TNUXList<ITEMIDLIST*>*& list)
{
    if (!list)
        return;
    // The list holds plain pointers, so the entries are released before the list itself.
    for (ITEMIDLIST* item : *list)
        SHFree(item);
    FreeAndNil(list);
}

UnicodeString TPIDLHelper::GetDisplayName(IShellFolder* parentFolder, const ITEMIDLIST* list, DWORD flags)
{
    STRRET strRet;
    if (!parentFolder || Failed(parentFolder->GetDisplayNameOf(list, flags, &strRet)))
        return {};
    UnicodeString name = StrRetToString(list, strRet);
    // Marks that came out as "?" before a leading digit.
    if (name.size() >= 2 && name[0] == u'?' && name[1] >= u'0' && name[1] <= u'9')
        std::erase(name, u'?');
    return name;
}

UnicodeString TPIDLHelper::StrRetToString(const ITEMIDLIST* list, STRRET& strRet)
{
    switch (strRet.uType) {
    case STRRET_WSTR: {
        UnicodeString text = strRet.pOleStr ? UnicodeString(strRet.pOleStr) : UnicodeString();
        // The shell allocated this text and leaves it to the receiver to free. Clearing the
        // pointer keeps a second call on the same structure from freeing it again.
        SHFree(strRet.pOleStr);
        strRet.pOleStr = nullptr;
        return text;
    }
    case STRRET_OFFSET:
        // The text lies inside the item itself, uOffset bytes from its start, so it cannot be
        // found without the list.
        return list ? AnsiToWideString(reinterpret_cast<const char*>(list) + strRet.uOffset) : UnicodeString();
    // The text sits in the structure's fixed array; strnlen stops at its end if no NUL is found.
    case STRRET_CSTR: return AnsiToWideString(std::string_view(strRet.cStr, strnlen(strRet.cStr, sizeof strRet.cStr)));
    default: return {};
    }
}

bool TPIDLHelper::GetHasChildren(IShellFolder* parentFolder, const ITEMIDLIST* list)
{
    // Goes in as the question and comes back as the answer, so the bit is tested again after the
    // call.
    DWORD attributes = SFGAO_HASSUBFOLDER;
    return parentFolder && Succeeded(parentFolder->GetAttributesOf(1, &list, &attributes)) &&
           (attributes & SFGAO_HASSUBFOLDER);
}

// --- TNUXShellFolder -----------------------------------------------------------------------

TNUXShellFolder::TNUXShellFolder(TNUXShellFolder* parent, const ITEMIDLIST* id) : FParent(parent)
{
    // The object keeps its own copy, so the caller still owns `id`. Bind comes last because it
    // uses both lists.
    FPIDL = TPIDLHelper::CopyPIDL(id);
    FFullPIDL = TPIDLHelper::ConcatPIDLs(parent ? parent->FFullPIDL : nullptr, FPIDL);
    Bind();
}

TNUXShellFolder::~TNUXShellFolder()
{
    TPIDLHelper::DisposePIDL(FPIDL);
    TPIDLHelper::DisposePIDL(FFullPIDL);
    Free(FLibrarySources);
}

void TNUXShellFolder::Bind()
{
    // Cleared first, so an item that cannot be bound as a folder ends up with no interface instead
    // of an old one.
    FShellFolder.Reset();
    TComPtr<IShellFolder> desktop = Desktop();
    if (!FParent) {
        FShellFolder = desktop;
        return;
    }
    void* object = nullptr;
    IShellFolder* parent = FParent->ShellFolder();
    // The parent's interface takes the relative list; if there is none or it refuses, the desktop
    // is asked with the full list.
    if ((parent && Succeeded(parent->BindToObject(FPIDL, nullptr, IShellFolder::IID, &object))) ||
        (desktop && Succeeded(desktop->BindToObject(FFullPIDL, nullptr, IShellFolder::IID, &object))))
        FShellFolder.Attach(static_cast<IShellFolder*>(object));
}

// Items without a parent are the desktop's, whose folder they hold.
IShellFolder* TNUXShellFolder::ParentShellFolder() const
{
    return FParent ? FParent->ShellFolder() : FShellFolder.Get();
}

DWORD TNUXShellFolder::Attributes(DWORD mask)
{
    IShellFolder* parent = ParentShellFolder();
    const ITEMIDLIST* item = FPIDL;
    // The mask carries the wanted bits in and the held bits out. A failure gives 0, which reads as
    // having none of them.
    return parent && Succeeded(parent->GetAttributesOf(1, &item, &mask)) ? mask : 0;
}

Integer TNUXShellFolder::Compare(TNUXShellFolder* folder)
{
    IShellFolder* parent = ParentShellFolder();
    // The order is a signed 16-bit number in the low word of the result: 0xFFFF becomes -1. Both
    // lists are read relative to this item's parent, so the folders compared must be siblings.
    return parent ? SmallInt(Word(parent->CompareIDs(0, FPIDL, folder->FPIDL) & 0xFFFF)) : 0;
}

bool TNUXShellFolder::HasChildren() { return TPIDLHelper::GetHasChildren(ParentShellFolder(), FPIDL); }

UnicodeString TNUXShellFolder::DisplayName()
{
    return TPIDLHelper::GetDisplayName(ParentShellFolder(), FPIDL, SHGDN_NORMAL);
}

TNUXShellFolderCapabilities TNUXShellFolder::Capabilities()
{
    // The same table makes the mask and decodes the answer, so only bits that have a value in the
    // set are asked for.
    return FromBits<TNUXShellFolderCapability>(Attributes(Mask(CapabilityBits)), CapabilityBits);
}

TNUXShellFolderStorageCapabilities TNUXShellFolder::StorageCapabilities()
{
    return FromBits<TNUXShellFolderStorageCapability>(Attributes(Mask(StorageBits)), StorageBits);
}

bool TNUXShellFolder::GetUIObjectOf(HWND owner, const TGUID& iid, void** object)
{
    IShellFolder* parent = ParentShellFolder();
    const ITEMIDLIST* item = FPIDL;
    return parent && Succeeded(parent->GetUIObjectOf(owner, 1, &item, iid, nullptr, object));
}

bool TNUXShellFolder::Rename(const UnicodeString& newName)
{
    IShellFolder* parent = ParentShellFolder();
    ITEMIDLIST* renamed = nullptr;
    if (!Capabilities().Contains(fcCanRename) || !parent ||
        Failed(parent->SetNameOf(0, FPIDL, newName.c_str(), SHGDN_NORMAL, &renamed)))
        return false;
    // The old lists are dropped only after the shell has accepted the name, so a failed rename
    // leaves the object unchanged. The list it returned now belongs to this object.
    TPIDLHelper::DisposePIDL(FPIDL);
    TPIDLHelper::DisposePIDL(FFullPIDL);
    FPIDL = renamed;
    FFullPIDL = FParent ? TPIDLHelper::ConcatPIDLs(FParent->FFullPIDL, FPIDL) : TPIDLHelper::CopyPIDL(FPIDL);
    Bind(); // the folder interface of the old name would list nothing
    return true;
}

UnicodeString TNUXShellFolder::PathForParsing()
{
    // The full list starts at the desktop, so the desktop's folder has to read it and not the
    // parent's.
    return TPIDLHelper::GetDisplayName(Desktop().Get(), FFullPIDL, SHGDN_FORPARSING);
}

UnicodeString TNUXShellFolder::Path()
{
    // Items outside the file system have a parsing name too, but it is no path that file routines
    // could use.
    return StorageCapabilities().Contains(fscFileSystem) ? PathForParsing() : UnicodeString();
}

Integer TNUXShellFolder::ImageIndex()
{
    SHFILEINFO info;
    // The index is a place in the list from ShellGetSystemImageList, which asks with the same
    // small-icon flags.
    SHGetFileInfo(FFullPIDL, 0, &info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon;
}

TNUXStringList* TNUXShellFolder::LibrarySources()
{
    // Made on the first call and kept, even when empty, so the shell is asked once. The list
    // belongs to this object and is freed with it.
    if (!FLibrarySources) {
        FLibrarySources = New<TNUXStringList>();
        if (FParent) {
            TNUXShellFolderStorageCapabilities storage = StorageCapabilities();
            // Asks only for items that lead to files without being a file system folder
            // themselves.
            if (storage.Contains(fscFileSystemAncestor) && !storage.Contains(fscFileSystem))
                ShellGetLibraryFolders(PathForParsing(), FLibrarySources);
        }
    }
    return FLibrarySources;
}

TNUXShellFolder* TNUXShellFolder::Root()
{
    // The lock keeps two threads from each making a root. Callers share the object and must not
    // free it; StopShell does.
    std::lock_guard guard(gRootLock);
    if (!gRoot) {
        ITEMIDLIST* desktop = TPIDLHelper::GetDesktopPIDL();
        gRoot = New<TNUXShellFolder>(nullptr, desktop);
        // The constructor made its own copies, so this list can go.
        TPIDLHelper::DisposePIDL(desktop);
    }
    return gRoot;
}

// --- TNUXShellSearchPaths ----------------------------------------------------------------

TNUXStringList* TNUXShellSearchPaths::CreatePathList() const
{
    // The caller owns the new list.
    auto* list = New<TNUXStringList>();
    for (Integer i = 0; i < Count(); ++i)
        ShellExpandLibrary(Paths(i), list);
    return list;
}
