#pragma once
// Shell routines: opening documents, folders and web addresses, file
// operations with the trash, known folders, shortcuts, ending the session,
// and shell namespace items for folder trees. None raises for an ordinary
// failure.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.FileSystem.SearchPaths.h"
#include "platform/classes/Units.h"
#include "platform/os/Shell.h"
#include "platform/os/ShellNamespace.h"

// Frees the shared root item at shutdown.
extern const TUnit NUXUtilsShellUnit;

// The result code of the calling thread's last ShellFileOperation.
extern thread_local Integer ShellFileOperationResult;

// --- Files -----------------------------------------------------------------------

// Operation 0 move, 1 copy, 2 delete, 3 rename. Flags: bit 0 allows undo
// (delete to the trash), bit 1 is silent, bit 2 answers every confirmation
// with yes. Source and target hold one name per line.
bool ShellFileOperation(const UnicodeString& source, const UnicodeString& target, Integer operation, Integer flags);
bool ShellDeleteFolder(const UnicodeString& path, Integer flags);
// To the trash, silently; the files stay when no trash can take them.
bool ShellDeleteToRecycleBin(const UnicodeString& files);

// --- Opening -----------------------------------------------------------------------

bool ShellOpen(const UnicodeString& fileName);
bool ShellOpenEx(const UnicodeString& fileName, const UnicodeString& params);
// Opens a web or mail address, or an existing folder. Addresses reach this
// from skins, so only http, https and mailto are opened; a text without a
// scheme gets "http://" in front; any other scheme answers False.
bool ShellOpenURL(const UnicodeString& text);
// A URL goes to ShellOpenURL; otherwise the file manager opens the item's
// folder. False when the item does not exist.
bool ShellShowInFolder(const UnicodeString& fileName);

// --- Folders and links ---------------------------------------------------------------

// With a trailing delimiter; the temporary folder when there is none.
UnicodeString ShellGetSpecialFolder(Integer csidl);
UnicodeString ShellGetAppData();
UnicodeString ShellGetMyMusic();
// Shell libraries are parsing names beginning with "::". This system has
// none, so a library yields no folders.
bool ShellIsLibraryPath(std::u16string_view path);
bool ShellGetLibraryFolders(const UnicodeString& path, IStringReceiver* receiver);
// A library adds its folders, any other non-empty path itself.
void ShellExpandLibrary(const UnicodeString& path, IStringReceiver* receiver);
// Shortcuts are symbolic links: the absolute path they point to.
bool ShellResolveLink(const UnicodeString& linkFile, UnicodeString& target);

// --- System ------------------------------------------------------------------------

DECLARE_ENUM(TShellShutdownMode, sdPowerOff, sdLogOff, sdHibernate, sdSleep, sdReboot)
bool ShellShutdown(TShellShutdownMode mode);
HIMAGELIST ShellGetSystemImageList();
// The user's "Hidden" setting (1) in the registry.
bool ShellIsHiddenFilesVisible();

// --- Item identifier lists -------------------------------------------------------------

class TPIDLHelper {
public:
    TPIDLHelper() = delete;

    // Bytes including the 2-byte terminator; 0 for none.
    static Integer GetPIDLSize(const ITEMIDLIST* list);
    static ITEMIDLIST* GetNextPIDL(const ITEMIDLIST* list);
    // Cuts the last item off; answers the list.
    static ITEMIDLIST* StripLastID(ITEMIDLIST* list);
    // Zero-filled.
    static ITEMIDLIST* CreatePIDL(Integer size);
    static ITEMIDLIST* CopyPIDL(const ITEMIDLIST* list);
    // Either list may be none.
    static ITEMIDLIST* ConcatPIDLs(const ITEMIDLIST* list1, const ITEMIDLIST* list2);
    static void DisposePIDL(ITEMIDLIST*& list);
    static ITEMIDLIST* GetDesktopPIDL();
    // The path parsed by the desktop; none on failure.
    static ITEMIDLIST* GetFolderPIDL(HWND owner, const UnicodeString& path);
    // Copies of the list and of each of its ancestors, the desktop first.
    static TNUXList<ITEMIDLIST*>* CreatePIDLList(const ITEMIDLIST* id);
    static void DestroyPIDLList(TNUXList<ITEMIDLIST*>*& list);
    // A name that starts with "?" and a digit loses every "?".
    static UnicodeString GetDisplayName(IShellFolder* parentFolder, const ITEMIDLIST* list, DWORD flags);
    // Frees a wide-string STRRET.
    static UnicodeString StrRetToString(const ITEMIDLIST* list, STRRET& strRet);
    static bool GetHasChildren(IShellFolder* parentFolder, const ITEMIDLIST* list);
};

// --- Shell items -----------------------------------------------------------------------

DECLARE_ENUM(TNUXShellFolderCapability, fcCanCopy, fcCanDelete, fcCanLink, fcCanMove, fcCanRename, fcDropTarget,
             fcHasPropSheet)
using TNUXShellFolderCapabilities = TSet<TNUXShellFolderCapability>;
DECLARE_ENUM(TNUXShellFolderStorageCapability, fscStorage, fscLink, fscReadOnly, fscStream, fscStorageAncestor,
             fscFileSystemAncestor, fscFolder, fscFileSystem)
using TNUXShellFolderStorageCapabilities = TSet<TNUXShellFolderStorageCapability>;

// One item of the shell namespace. Items do not own their parents; a tree of
// them is freed child first.
// version3/Bridge wraps it, so that version 3 code never holds a version 4 object.
class TNUXShellFolder : public TObject {
    DECLARE_CLASS(TNUXShellFolder, TObject)
public:
    // `id` is relative to the parent (to the desktop without one) and copied.
    TNUXShellFolder(TNUXShellFolder* parent, const ITEMIDLIST* id);
    ~TNUXShellFolder() override;

    // The shell's order of two items of one parent.
    Integer Compare(TNUXShellFolder* folder);
    bool HasChildren();
    UnicodeString DisplayName();
    TNUXShellFolderCapabilities Capabilities();
    TNUXShellFolderStorageCapabilities StorageCapabilities();
    bool GetUIObjectOf(HWND owner, const TGUID& iid, void** object);
    // Only when the item may be renamed; the identifiers follow the new name.
    bool Rename(const UnicodeString& newName);

    UnicodeString PathForParsing();
    // The path of file-system items, else "".
    UnicodeString Path();
    Integer ImageIndex();
    bool IsLibrary() { return LibrarySources()->Count() > 0; }
    TNUXStringList* LibrarySources();

    const ITEMIDLIST* ID() const { return FPIDL; }
    const ITEMIDLIST* AbsoluteID() const { return FFullPIDL; }
    TNUXShellFolder* Parent() const { return FParent; }
    IShellFolder* ShellFolder() const { return FShellFolder.Get(); }

    // The desktop, shared; freed by the unit's shutdown.
    static TNUXShellFolder* Root();

private:
    IShellFolder* ParentShellFolder() const;
    DWORD Attributes(DWORD mask);
    void Bind();

    ITEMIDLIST* FFullPIDL = nullptr;
    TNUXStringList* FLibrarySources = nullptr;
    TNUXShellFolder* FParent;
    ITEMIDLIST* FPIDL = nullptr;
    TComPtr<IShellFolder> FShellFolder;
};

// Search paths whose entries may be shell libraries.
class TNUXShellSearchPaths : public TNUXSearchPaths {
    DECLARE_CLASS(TNUXShellSearchPaths, TNUXSearchPaths)
public:
    using TNUXSearchPaths::TNUXSearchPaths;
    // Library entries give their folders.
    TNUXStringList* CreatePathList() const override;
};
