#pragma once
// The shell services ORVO3SE shares with ORVOSE: opening documents and
// addresses, deleting to the trash, and the shell namespace items that
// folder trees are built of.
#include "platform/classes/Object.h"
#include "platform/os/ShellNamespace.h"
#include "platform/rtl/System.h"
#include "version3/NUX/NUX.Classes.h"

class TNUXShellFolder;

namespace v3 {

// Opens a web or mail address (http, https, mailto) or an existing folder;
// False for anything else. Addresses come from skins and the user.
bool ShellOpenURL(const UnicodeString& AText);
// A file, folder or address with the program the desktop associates.
bool ShellOpen(const UnicodeString& APath);
// The user's music folder, with a trailing delimiter.
UnicodeString ShellGetMyMusic();

// Flags of ShellDelete.
inline constexpr Integer sdAllowUndo = 1, sdNoConfirmation = 2, sdSilent = 4;
// With sdAllowUndo the item goes to the trash, and stays where it is when no
// trash can take it. True when it went.
bool ShellDelete(const UnicodeString& APath, Integer AFlags);
// The files of a CR LF separated list to the trash, silently; one that no
// trash takes stays. True when all went.
bool ShellDeleteToRecycleBin(const UnicodeString& AFileNames);
// The user's "Hidden" setting (1).
bool ShellShowHiddenFiles();
// Shared, not to be freed; 0 where the desktop has no icon list.
HIMAGELIST ShellGetSystemImageList();

DECLARE_ENUM(TNUXShellFolderStorageCapability, fscStorage, fscLink, fscReadOnly, fscStream, fscStorageAncestor,
             fscFileSystemAncestor, fscFolder, fscFileSystem)
using TNUXShellFolderStorageCapabilities = TSet<TNUXShellFolderStorageCapability>;

// One item of the shell namespace. An item does not own its parent, which
// must outlive it.
// A wrapper, not a copy: each call goes to the version 4 item.
class TNUXShellFolder : public TObject {
    DECLARE_CLASS(TNUXShellFolder, TObject)
public:
    // AID is relative to AParent (to the desktop without one) and copied.
    TNUXShellFolder(TNUXShellFolder* AParent, const ITEMIDLIST* AID);
    ~TNUXShellFolder() override;

    // The shell's order of two items of one parent.
    Integer Compare(TNUXShellFolder* AFolder);
    bool HasChildren();
    UnicodeString DisplayName();
    Integer ImageIndex();
    // The file-system path, else "".
    UnicodeString Path();
    // Empty when the shell cannot tell.
    TNUXShellFolderStorageCapabilities StorageCapabilities();
    // A UI object of the item from its parent folder.
    bool GetUIObjectOf(HWND AOwner, const TGUID& AIID, void** AObject);

    const ITEMIDLIST* ID() const;
    const ITEMIDLIST* AbsoluteID() const;
    // Nil when it cannot be bound.
    IShellFolder* ShellFolder() const;

    // The desktop, shared (ORVOSE's shell unit frees it).
    static TNUXShellFolder* Root();

private:
    TNUXShellFolder() = default;
    ::TNUXShellFolder* Item() const;

    ::TNUXShellFolder* FItem = nullptr; // nil for the shared root
};

class TPIDLHelper {
public:
    TPIDLHelper() = delete;
    // Copies of the identifiers of the item and of all its ancestors, the
    // desktop first; free with DestroyPIDLList.
    static TNUXList* CreatePIDLList(const ITEMIDLIST* AID);
    static void DestroyPIDLList(TNUXList*& AList);
    // The path parsed by the desktop; nil on failure. Free with SHFree.
    static ITEMIDLIST* GetFolderPIDL(HWND AOwner, const UnicodeString& APath);
};

} // namespace v3
