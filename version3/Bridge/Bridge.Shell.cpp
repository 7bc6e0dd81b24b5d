/*
 * Answers version 3 shell calls with ORVOSE's shell functions and wraps its namespace items. Plain
 * functions pass straight through, apart from the delete flags, which are translated. A folder
 * wrapper holds a version 4 item, or nil for the desktop, and its methods resolve that through
 * Item() before asking anything. Identifier lists are rebuilt in this generation's list type, with
 * their own copies of the identifiers.
 */
#include "version3/Bridge/Bridge.Shell.h"

#include "NUX/Base/NUX.Utils.Shell.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXShellFolder)

bool ShellOpenURL(const UnicodeString& AText) { return ::ShellOpenURL(AText); }

bool ShellOpen(const UnicodeString& APath) { return ::ShellOpen(APath); }

UnicodeString ShellGetMyMusic() { return ::ShellGetMyMusic(); }

// Undo keeps its bit and the other two trade places: sdAllowUndo with sdNoConfirmation, 1 + 2 = 3,
// is passed on as 1 + 4 = 5. Bits outside these three are dropped.
bool ShellDelete(const UnicodeString& APath, Integer AFlags)
{
    // ORVOSE's bits 1 and 2 are silent and no confirmation, ours the other way round.
    const Integer flags =
        (AFlags & sdAllowUndo) | ((AFlags & sdNoConfirmation) ? 4 : 0) | ((AFlags & sdSilent) ? 2 : 0);
    return ::ShellDeleteFolder(APath, flags);
}

bool ShellDeleteToRecycleBin(const UnicodeString& AFileNames) { return ::ShellDeleteToRecycleBin(AFileNames); }

bool ShellShowHiddenFiles() { return ::ShellIsHiddenFilesVisible(); }

HIMAGELIST ShellGetSystemImageList() { return ::ShellGetSystemImageList(); }

// --- Items -----------------------------------------------------------------------------

TNUXShellFolder::TNUXShellFolder(TNUXShellFolder* AParent, const ITEMIDLIST* AID)
    : FItem(New<::TNUXShellFolder>(AParent ? AParent->Item() : nullptr, AID))
{
}

// Frees just the version 4 item this wrapper made. The shared root holds nil here, so ORVOSE's
// root is left to its own unit.
TNUXShellFolder::~TNUXShellFolder() { Free(FItem); }

::TNUXShellFolder* TNUXShellFolder::Item() const { return FItem ? FItem : ::TNUXShellFolder::Root(); }

// AFolder must not be nil, as its item is looked up at once; the shared root is a valid argument.
Integer TNUXShellFolder::Compare(TNUXShellFolder* AFolder) { return Item()->Compare(AFolder->Item()); }

bool TNUXShellFolder::HasChildren() { return Item()->HasChildren(); }

UnicodeString TNUXShellFolder::DisplayName() { return Item()->DisplayName(); }

Integer TNUXShellFolder::ImageIndex() { return Item()->ImageIndex(); }

UnicodeString TNUXShellFolder::Path() { return Item()->Path(); }

TNUXShellFolderStorageCapabilities TNUXShellFolder::StorageCapabilities()
{
    // The eight names stand in the same order in both generations.
    return TNUXShellFolderStorageCapabilities::FromBits(Item()->StorageCapabilities().Bits());
}

bool TNUXShellFolder::GetUIObjectOf(HWND AOwner, const TGUID& AIID, void** AObject)
{
    return Item()->GetUIObjectOf(AOwner, AIID, AObject);
}

const ITEMIDLIST* TNUXShellFolder::ID() const { return Item()->ID(); }

const ITEMIDLIST* TNUXShellFolder::AbsoluteID() const { return Item()->AbsoluteID(); }

IShellFolder* TNUXShellFolder::ShellFolder() const { return Item()->ShellFolder(); }

// Made on the first call through the private constructor, which leaves FItem nil. The object is
// static, so callers must not free it.
TNUXShellFolder* TNUXShellFolder::Root()
{
    // Asks ORVOSE's root at each use: its unit frees and remakes it.
    static TNUXShellFolder root;
    return &root;
}

// --- Identifier lists ------------------------------------------------------------------

TNUXList* TPIDLHelper::CreatePIDLList(const ITEMIDLIST* AID)
{
    ::TNUXList<ITEMIDLIST*>* ids = ::TPIDLHelper::CreatePIDLList(AID);
    // The version 4 list is destroyed below, so the result takes a copy of each identifier, in the
    // same order, and owns it.
    auto* list = New<TNUXList>();
    for (Integer i = 0; i < ids->Count(); ++i)
        list->Add(::TPIDLHelper::CopyPIDL(ids->Items(i)));
    ::TPIDLHelper::DestroyPIDLList(ids);
    return list;
}

void TPIDLHelper::DestroyPIDLList(TNUXList*& AList)
{
    if (!AList)
        return;
    // The list stores bare pointers, so the identifiers are released one by one before the list
    // itself goes.
    for (Integer i = 0; i < AList->Count(); ++i) {
        auto* id = static_cast<ITEMIDLIST*>(AList->Items(i));
        ::TPIDLHelper::DisposePIDL(id);
    }
    // With the caller's variable set to nil, a second call ends at the check above.
    Free(AList);
    AList = nullptr;
}

ITEMIDLIST* TPIDLHelper::GetFolderPIDL(HWND AOwner, const UnicodeString& APath)
{
    return ::TPIDLHelper::GetFolderPIDL(AOwner, APath);
}

} // namespace v3
