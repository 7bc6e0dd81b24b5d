// The shell folder tree over the shell namespace; nodes own their folders.
#include "NUX/Controls/NUX.UI.ShellTreeView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "platform/win/Input.h"

// Shows the shell's folders as tree nodes, loaded level by level when a node's children are asked
// for, and converts between nodes and paths. Each node carries a folder object in its Data, which
// NodeRemoving frees. SetSelectedPath walks from the desktop node down to a path, and GetFullPath
// goes the other way; the focus, the menu commands and the path list all rely on this pair. The
// option classes are fronts that pass changes on to the tree list's own groups, so they are
// created after those and freed with the sub-class.
IMPLEMENT_CLASS(TNUXShellTreeViewCustomOptions)
IMPLEMENT_CLASS(TNUXShellTreeViewOptionsBehavior)
IMPLEMENT_CLASS(TNUXShellTreeViewOptionsView)
IMPLEMENT_CLASS(TNUXShellTreeViewSubClass)
IMPLEMENT_CLASS(TNUXShellTreeViewSubClassController)
IMPLEMENT_CLASS(TNUXShellTreeView)
IMPLEMENT_CLASS(TNUXShellTreePaths)

// --- Options ----------------------------------------------------------------------------

void TNUXShellTreeViewCustomOptions::DoAssign(TPersistent* Source)
{
    // Another front is copied through the group behind it, not front to front.
    if (auto* options = dynamic_cast<TNUXShellTreeViewCustomOptions*>(Source))
        FSource->Assign(options->FSource);
    else
        TNUXCustomOptionsPersistent::DoAssign(Source);
}

// Translates the generic change flags into tree list flags. Several can be combined in one call,
// and none of the three means no notification at all.
void TNUXShellTreeViewCustomOptions::DoChanged(TNUXPersistentChanges AChanges)
{
    TNUXTreeListChanges changes = 0;
    if (AChanges.Contains(apcStruct))
        changes |= tlcStruct;
    if (AChanges.Contains(apcLayout))
        changes |= tlcLayout;
    if (AChanges.Contains(apcContent))
        changes |= tlcContent;
    if (changes)
        FSource->TreeList()->Changed(changes);
}

void TNUXShellTreeViewOptionsBehavior::DoAssign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXShellTreeViewOptionsBehavior*>(Source)) {
        SetAllowLibraryPaths(options->AllowLibraryPaths());
        SetAutoCheckParents(options->AutoCheckParents());
        SetAutoCheckChildren(options->AutoCheckChildren());
        SetSystemContext(options->SystemContext());
    } else
        TNUXShellTreeViewCustomOptions::DoAssign(Source);
}

TNUXShellTreeViewOptionsView::TNUXShellTreeViewOptionsView(TNUXTreeListOptionsView* ASource)
    : TNUXShellTreeViewCustomOptions(ASource)
{
    // A folder tree has a single column, so headers and grid lines are turned off in the group
    // behind.
    ASource->Columns()->SetVisible(false);
    ASource->Nodes()->SetGridLines({});
}

void TNUXShellTreeViewOptionsView::SetShowHidden(TNUXBoolean AValue)
{
    // The early exit matters: a change reloads the data, which rebuilds the nodes.
    if (FShowHidden == AValue)
        return;
    FShowHidden = AValue;
    FSource->TreeList()->Changed(tlcStruct);
    FSource->TreeList()->ReloadData();
}

// nuxDefault follows the system's setting, asked anew on each call; the other values override it.
bool TNUXShellTreeViewOptionsView::ActualShowHidden() const
{
    return FShowHidden == nuxDefault ? ShellIsHiddenFilesVisible() : FShowHidden == nuxTrue;
}

void TNUXShellTreeViewOptionsView::DoAssign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXShellTreeViewOptionsView*>(Source)) {
        SetBorders(options->Borders());
        SetCheckBoxes(options->CheckBoxes());
        SetShowHidden(options->ShowHidden());
    } else
        TNUXShellTreeViewCustomOptions::DoAssign(Source);
}

// --- Engine -------------------------------------------------------------------------------

namespace {

// A name that was not valid UTF-8 reads with U+FFFD and names nothing.
bool CanBeOpenedAgain(std::u16string_view APath) { return APath.find(u'\uFFFD') == std::u16string_view::npos; }

// Two IDs are equal when their sizes and all their bytes match. The size test comes first, so
// memcmp never reads past the shorter one.
bool SameID(const ITEMIDLIST* A, const ITEMIDLIST* B)
{
    const Integer size = TPIDLHelper::GetPIDLSize(A);
    return size == TPIDLHelper::GetPIDLSize(B) && std::memcmp(A, B, size_t(size)) == 0;
}

// "/a/b/" becomes "/a/b", but a lone "/" stays, since without it the root would turn into an empty
// path.
UnicodeString WithoutTrailingDelimiter(UnicodeString APath)
{
    if (APath.size() > 1 && APath.back() == u'/')
        APath.pop_back();
    return APath;
}

} // namespace

void TNUXShellTreeViewSubClass::AfterConstruction()
{
    // The fronts need the tree list's own option groups.
    TNUXTreeListSubClass::AfterConstruction();
    FOptionsBehavior = CreateShellOptionsBehavior();
    FOptionsView = CreateShellOptionsView();
    OptionsBehavior()->SetAutoBestFit(true);
    OptionsBehavior()->SetIncSearchColumnIndex(0);
    FImages = New<TNUXImageList>(this);
    FImages->SetSize(16, 16);
    FImages->LoadFromResource(HInstance, ShellIconsResourceName);
    OptionsView()->Nodes()->SetImages(FImages);
}

TNUXShellTreeViewSubClass::~TNUXShellTreeViewSubClass()
{
    // The fronts refer to the base class's option groups, so they go before the base destructor
    // runs.
    Free(FOptionsView);
    Free(FOptionsBehavior);
}

TNUXShellTreeViewOptionsBehavior* TNUXShellTreeViewSubClass::CreateShellOptionsBehavior()
{
    return New<TNUXShellTreeViewOptionsBehavior>(OptionsBehavior());
}

TNUXShellTreeViewOptionsView* TNUXShellTreeViewSubClass::CreateShellOptionsView()
{
    return New<TNUXShellTreeViewOptionsView>(OptionsView());
}

TNUXCompoundControlSubClassController* TNUXShellTreeViewSubClass::CreateController()
{
    return New<TNUXShellTreeViewSubClassController>(this);
}

// Null for a null node or one without a folder, such as the invisible root node. Callers pass
// FocusedNode() without a test and rely on this.
TNUXShellFolder* TNUXShellTreeViewSubClass::NodeFolder(TNUXTreeListNode* ANode) const
{
    return ANode ? static_cast<TNUXShellFolder*>(ANode->Data()) : nullptr;
}

TNUXShellFolder* TNUXShellTreeViewSubClass::SelectedShellFolder() { return NodeFolder(FocusedNode()); }

// The base class runs first, while the folder is still there. Data is cleared before the folder is
// freed, so the node never holds a dangling pointer.
void TNUXShellTreeViewSubClass::NodeRemoving(TNUXTreeListNode* ANode)
{
    TNUXTreeListSubClass::NodeRemoving(ANode);
    auto* folder = static_cast<TNUXShellFolder*>(ANode->Data());
    ANode->SetData(nullptr);
    Free(folder);
}

// The invisible root gets one child, the desktop, already expanded; other nodes read their
// children from the shell. The desktop node takes a folder object of its own, because NodeRemoving
// frees it and the shared Root() must survive.
void TNUXShellTreeViewSubClass::DoGetNodeChildren(TNUXTreeListNode* ANode)
{
    if (ANode == RootNode()) {
        TNUXShellFolder* root = TNUXShellFolder::Root();
        TNUXTreeListNode* desktop = ANode->AddChild({root->DisplayName()});
        desktop->SetData(New<TNUXShellFolder>(nullptr, root->ID()));
        desktop->SetImageIndex(root->ImageIndex());
        desktop->SetHasChildren(true);
        desktop->SetExpanded(true);
    } else
        LoadChildren(ANode);
    TNUXTreeListSubClass::DoGetNodeChildren(ANode);
}

void TNUXShellTreeViewSubClass::LoadChildren(TNUXTreeListNode* ANode)
{
    TNUXShellFolder* parent = NodeFolder(ANode);
    if (!parent || !parent->ShellFolder())
        return;
    // Hidden folders stay out while the view options do not exist.
    const bool hidden = FOptionsView && FOptionsView->ActualShowHidden();
    const DWORD flags = SHCONTF_FOLDERS | (hidden ? SHCONTF_INCLUDEHIDDEN : 0);
    TComPtr<IEnumIDList> items;
    try {
        IEnumIDList* list = nullptr;
        const HRESULT result = parent->ShellFolder()->EnumObjects(TNUXAppUtils::GetHandle(), flags, &list);
        // Attached before the result is checked, so the pointer is released on every way out.
        // S_FALSE means there is nothing to list and also ends here.
        items.Attach(list);
        if (result != S_OK || !items)
            return;
    } catch (const Exception&) {
        // A folder that cannot be read simply shows no children.
        return;
    }
    std::vector<TNUXShellFolder*> folders;
    ITEMIDLIST* id = nullptr;
    DWORD fetched = 0;
    while (items->Next(1, &id, &fetched) == S_OK && fetched == 1) {
        auto* folder = New<TNUXShellFolder>(parent, id);
        // The enumerator allocates each ID for its caller, who has to free it.
        SHFree(id);
        const TNUXShellFolderStorageCapabilities caps = folder->StorageCapabilities();
        // Ancestors count too: they are not in the file system themselves but lead to folders that
        // are.
        const bool fileSystem = caps.Contains(fscFileSystem) || caps.Contains(fscFileSystemAncestor);
        // Archives that the shell shows as folders are streams as well.
        if (!fileSystem || (caps.Contains(fscFolder) && caps.Contains(fscStream))) {
            Free(folder);
            continue;
        }
        folders.push_back(folder);
    }
    // Only these children take the shell's order: sorting the whole tree
    // would also scroll it back to the focused folder.
    std::stable_sort(folders.begin(), folders.end(),
                     [](TNUXShellFolder* A, TNUXShellFolder* B) { return A->Compare(B) < 0; });
    // From here on the nodes own the folders. HasChildren only shows the expand button; the next
    // level is read when it is needed.
    for (TNUXShellFolder* folder : folders) {
        TNUXTreeListNode* node = ANode->AddChild({folder->DisplayName()});
        node->SetData(folder);
        node->SetImageIndex(folder->ImageIndex());
        node->SetHasChildren(folder->HasChildren());
    }
}

// Deleting the children invalidates every node pointer below ANode. HasChildren is set again so
// that ChildrenNeeded has a reason to load, and expanding comes last, when the new children exist.
void TNUXShellTreeViewSubClass::ReloadChildren(TNUXTreeListNode* ANode)
{
    ANode->DeleteChildren();
    ANode->SetHasChildren(true);
    ANode->ChildrenNeeded();
    ANode->SetExpanded(true);
}

// Empty for no folder, for a folder without a file system path and for a name that cannot be
// opened again. Otherwise the path ends with a delimiter, so callers can append a name directly; a
// library instead gives its parsing name, and only if library paths are allowed.
UnicodeString TNUXShellTreeViewSubClass::GetFullPath(TNUXTreeListNode* ANode)
{
    TNUXShellFolder* folder = NodeFolder(ANode);
    if (!folder)
        return {};
    if (FOptionsBehavior->AllowLibraryPaths() && folder->IsLibrary())
        return folder->PathForParsing();
    const UnicodeString path = folder->Path();
    if (path.empty() || !CanBeOpenedAgain(path))
        return {};
    return WideIncludeTrailingPathDelimiter(path);
}

void TNUXShellTreeViewSubClass::DoFocusedNodeChanged()
{
    // Stored without the delimiter, the form SetSelectedPath compares with, and before the base
    // class reacts to the change.
    FSelectedPath = WithoutTrailingDelimiter(GetFullPath(FocusedNode()));
    TNUXTreeListSubClass::DoFocusedNodeChanged();
}

// Finds the target's ID, then opens one tree level for each ancestor in the ID list. For a folder
// two levels below the desktop the list has three entries: entry 0 is the desktop node, entries 1
// and 2 are searched among the children of the node before.
void TNUXShellTreeViewSubClass::SetSelectedPath(UnicodeString AValue)
{
    AValue = WithoutTrailingDelimiter(AValue);
    // Folder names are case-sensitive: "Skins" and "skins" are two folders.
    if (AValue == FSelectedPath)
        return;
    TNUXList<ITEMIDLIST*>* ancestors = nullptr;
    ITEMIDLIST* target = nullptr;
    try {
        FSelectedPath = AValue;
        // A name starting with "::" is a shell parsing name, not a directory path, so it gets no
        // delimiter.
        if (!AValue.starts_with(u"::"))
            AValue = WideIncludeTrailingPathDelimiter(AValue);
        target = TPIDLHelper::GetFolderPIDL(TNUXAppUtils::GetHandle(), AValue);
        if (target) {
            RootNode()->ChildrenNeeded();
            TNUXTreeListNode* node = RootNode()->ChildrenCount() > 0 ? RootNode()->Children(0) : nullptr;
            ancestors = TPIDLHelper::CreatePIDLList(target);
            // The list starts with the desktop, which is the first node.
            for (Integer i = 1; node && i < ancestors->Count(); ++i) {
                // Children are loaded on demand, so they must be there before Find can see them.
                node->ChildrenNeeded();
                node->SetExpanded(true);
                TNUXTreeListNode* next = nullptr;
                node->Find(
                    next, [&](TNUXTreeListNode* child) { return SameID(NodeFolder(child)->AbsoluteID(), ancestors->Items(i)); },
                    false);
                if (!next)
                    break;
                node = next;
            }
            // After an early break, node is just the deepest ancestor found. Comparing it with the
            // target keeps the focus from landing on the wrong folder. The desktop itself passes
            // without a turn of the loop.
            if (node && SameID(NodeFolder(node)->AbsoluteID(), target)) {
                SetFocusedNode(node);
                MakeTop(node);
            }
        }
    } catch (const Exception&) {
        // A path that cannot be found leaves the tree as it is.
    }
    // Reached after an exception as well, since the handler above swallows it.
    if (ancestors)
        TPIDLHelper::DestroyPIDLList(ancestors);
    TPIDLHelper::DisposePIDL(target);
}

// Asks for a name, creates the folder below the focused one and selects it. An empty answer falls
// back to the default name; cancelling, no focus or a folder without a path ends it without a
// change.
void TNUXShellTreeViewSubClass::CreateDirectory(const UnicodeString& AFolder)
{
    UnicodeString answer = AFolder;
    if (!TNUXInputQueryDialog::Execute(TNUXDialogsStrs::NewFolderCaption, u"", answer, Owner()))
        return;
    if (answer.empty())
        answer = TNUXDialogsStrs::NewFolderCaption;
    TNUXTreeListNode* node = FocusedNode();
    const UnicodeString parentPath = GetFullPath(node);
    if (!node || parentPath.empty())
        return;
    detail::TreeListUpdate(this, [&] {
        node->ChildrenNeeded();
        UnicodeString candidate = answer;
        // Tries the plain name first, then numbers from 2: with "Music" and "Music (2)" present
        // the new folder is "Music (3)".
        for (Integer n = 2; node->Find(candidate, 0, false); ++n)
            candidate = answer + u" (" + IntToStr(n) + u")";
        const UnicodeString path = parentPath + candidate;
        WideForceDirectories(path);
        // The new folder has no node until the children are read again, so this must come before
        // the selection.
        ReloadChildren(node);
        SetSelectedPath(path);
    });
}

// True only when the folder was moved. The focus then goes to the parent, because the reload has
// removed the node.
bool TNUXShellTreeViewSubClass::DeleteFocusedToTrash()
{
    TNUXTreeListNode* node = FocusedNode();
    const UnicodeString path = WithoutTrailingDelimiter(GetFullPath(node));
    // A null node gives an empty path, so this test also guards the Parent() calls. The desktop
    // node, directly under the root, cannot be deleted.
    if (path.empty() || !node->Parent() || node->Parent() == RootNode())
        return false;
    HWND owner = 0;
    if (auto* control = dynamic_cast<TWinControl*>(Owner()); control && control->HandleAllocated())
        owner = control->Handle();
    // Our file operation never asks, so the question is ours.
    const UnicodeString question = u"Move \"" + WideExtractFileName(path) + u"\" to the trash?";
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter deletes nothing.
    if (NUXMessageBox(owner, question, u"", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (!ShellDeleteToRecycleBin(path))
        return false;
    // Read before the reload, which destroys node.
    TNUXTreeListNode* parent = node->Parent();
    ReloadChildren(parent);
    SetFocusedNode(parent);
    return true;
}

// --- Controller ---------------------------------------------------------------------------

namespace {

// Stored as the Tag of the menu items and read back in MenuClick.
enum TFolderCommand : Integer { fcOpen, fcOpenInFileManager, fcNewFolder, fcTrash, fcRefresh };

} // namespace

// The menu is created without an owner, so it is freed here.
TNUXShellTreeViewSubClassController::~TNUXShellTreeViewSubClassController() { Free(FFolderMenu); }

// Steps in only if the base class left the popup unhandled, a node was hit and SystemContext is
// on.
void TNUXShellTreeViewSubClassController::ProcessContextPopup(bool& AHandled)
{
    TNUXTreeListSubClassController::ProcessContextPopup(AHandled);
    TNUXTreeListNode* node = HitTest()->Node();
    if (AHandled || !node || !SubClass()->ShellOptionsBehavior()->SystemContext())
        return;
    // The commands work on the focused node, so the node under the mouse has to become that first.
    SubClass()->SetFocusedNode(node);
    if (!FFolderMenu)
        FFolderMenu = New<TNUXPopupMenu>(nullptr);
    // The menu object is reused, but its items are rebuilt, since what is enabled depends on the
    // node.
    FFolderMenu->Items()->Clear();
    const TNotifyEvent click(this, &TNUXShellTreeViewSubClassController::MenuClick);
    const bool hasPath = !SubClass()->GetFullPath(node).empty();
    AddMenuItem(FFolderMenu->Items(), u"Open", fcOpen, 0, click);
    AddMenuItem(FFolderMenu->Items(), u"Open in File Manager", fcOpenInFileManager, 0, click)->SetEnabled(hasPath);
    AddMenuSeparator(FFolderMenu->Items());
    AddMenuItem(FFolderMenu->Items(), TNUXDialogsStrs::NewFolderCaption, fcNewFolder, 0, click)->SetEnabled(hasPath);
    // The same condition as in DeleteFocusedToTrash: the desktop node cannot go to the trash.
    AddMenuItem(FFolderMenu->Items(), u"Move to Trash", fcTrash, 0, click)
        ->SetEnabled(hasPath && node->Parent() != SubClass()->RootNode());
    AddMenuSeparator(FFolderMenu->Items());
    AddMenuItem(FFolderMenu->Items(), u"Refresh", fcRefresh, 0, click);
    FFolderMenu->Popup(SubClass()->ClientToScreen(HitTest()->HitPoint()));
    AHandled = true;
}

void TNUXShellTreeViewSubClassController::MenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TNUXTreeListNode* node = SubClass()->FocusedNode();
    if (!item || !node)
        return;
    switch (item->Tag()) {
        case fcOpen:
            node->SetExpanded(true);
            break;
        case fcOpenInFileManager:
            ShellOpen(SubClass()->GetFullPath(node));
            break;
        case fcNewFolder:
            SubClass()->CreateDirectory(TNUXDialogsStrs::NewFolderCaption);
            break;
        case fcTrash:
            SubClass()->DeleteFocusedToTrash();
            break;
        case fcRefresh:
            SubClass()->ReloadData();
            break;
    }
}

// Delete and refresh work without modifier keys only; other combinations go to the base class.
void TNUXShellTreeViewSubClassController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    if (ShiftStateEquals({}, Shift) && Key == VK_DELETE) {
        SubClass()->DeleteFocusedToTrash();
        return;
    }
    // VK_F1 is 0x70, so this is 0x74, the F5 key.
    if (ShiftStateEquals({}, Shift) && Key == VK_F1 + 4) {
        SubClass()->ReloadData();
        return;
    }
    TNUXTreeListSubClassController::ProcessKeyDown(Key, Shift);
}

// --- Control ------------------------------------------------------------------------------

TNUXCompoundControlSubClass* TNUXShellTreeView::CreateSubClass() { return New<TNUXShellTreeViewSubClass>(this); }

// --- Paths ----------------------------------------------------------------------------------

void TNUXShellTreePaths::RestoreTo(TNUXShellTreeView* AView)
{
    TNUXShellTreeViewSubClass* tree = AView->SubClass();
    // One update around the loop, as each path moves the focus and may expand several levels.
    detail::TreeListUpdate(tree, [&] {
        for (Integer i = 0; i < Count(); ++i) {
            tree->SetSelectedPath(Paths(i));
            TNUXTreeListNode* node = tree->FocusedNode();
            if (!node)
                continue;
            TNUXShellTreeViewOptionsBehavior* behavior = AView->OptionsBehavior();
            // With AutoCheckChildren on, checking a folder would check its sub-folders too, so it
            // is off for a folder stored without them. Expanding loads the children, which is how
            // StoreFrom later tells such a folder from a recursive one.
            if (!Recursive(i) && behavior->AutoCheckChildren()) {
                behavior->SetAutoCheckChildren(false);
                node->SetExpanded(true);
                node->SetChecked(true);
                behavior->SetAutoCheckChildren(true);
            } else
                node->SetChecked(true);
        }
    });
}

// Collects the checked folders in tree order, replacing the old list. Nodes without a path are
// passed over, but their children are still visited.
void TNUXShellTreePaths::StoreFrom(TNUXShellTreeView* AView)
{
    TNUXShellTreeViewSubClass* tree = AView->SubClass();
    Clear();
    std::function<void(TNUXTreeListNode*)> walk = [&](TNUXTreeListNode* ANode) {
        TNUXTreeListNodeList* children = ANode->SubNodes();
        for (Integer i = 0; children && i < children->Count(); ++i) {
            TNUXTreeListNode* node = children->Items(i);
            if (node->Checked()) {
                // Loaded children are visited on their own, so the folder stands for itself alone.
                // If none are loaded, it is stored as recursive to cover what the tree has not
                // read. A checked /a with /a/b loaded and checked gives /a without and /a/b with
                // sub-folders.
                const bool loaded = node->SubNodes() && node->SubNodes()->Count() > 0;
                if (const UnicodeString path = tree->GetFullPath(node); !path.empty())
                    Add(path, !loaded);
            }
            walk(node);
        }
    };
    walk(tree->RootNode());
    // With nothing checked, as in a tree without check boxes, the focused folder is the choice. No
    // focus leaves the list empty, which lets the folder browser use a typed path.
    if (Count() == 0)
        if (const UnicodeString path = tree->GetFullPath(tree->FocusedNode()); !path.empty())
            Add(path, true);
}
