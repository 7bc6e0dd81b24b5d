// The shell folder tree over the shell namespace; nodes own their folders.
#include "version3/Controls/NUX.ShellTreeView.h"

#include <functional>

#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

// Shows the file-system part of the shell namespace as a tree, listing one folder at a time.
// Populate makes the desktop node for the root or lists a single folder, and AddFolder turns an
// item into a node or drops it. A node marked -1 is filled when it expands, so looking for a
// folder means expanding the way down to it. FSelectedPath keeps the selection as text, which lets
// Refresh throw the nodes away and find the folder again through SetSelectedPath and SelectPIDL.
// TNUXShellTreePaths moves check marks between such a tree and a list of paths.
IMPLEMENT_CLASS(TNUXShellTreeViewNode)
IMPLEMENT_CLASS(TNUXShellTreeViewOptions)
IMPLEMENT_CLASS(TNUXShellTreeViewPainter)
IMPLEMENT_CLASS(TNUXShellTreeView)
IMPLEMENT_CLASS(TNUXShellTreePaths)

namespace {

constexpr TGUID IID_IContextMenu = TGUID::FromText("{000214E4-0000-0000-C000-000000000046}");

// "/" stays itself.
UnicodeString WithoutTrailingDelimiter(UnicodeString APath)
{
    // One delimiter is taken off, so "/home/" and "/home" compare equal as selected paths.
    if (APath.size() > 1 && APath.back() == u'/')
        APath.pop_back();
    return APath;
}

bool SameItem(const ITEMIDLIST* A, const ITEMIDLIST* B)
{
    // Both IDs must be absolute, since the desktop folder compares them. CompareIDs puts the order
    // into the low 16 bits of its result, where 0 means the same item; the upper bits are masked
    // off. Without a desktop folder nothing matches.
    IShellFolder* desktop = TNUXShellFolder::Root()->ShellFolder();
    return desktop && (desktop->CompareIDs(0, A, B) & 0xFFFF) == 0;
}

TNUXShellTreeViewNode* FindChildItem(TNUXTreeViewNode* AParent, const ITEMIDLIST* AID)
{
    // Looks at child nodes that exist already and loads none, so the caller expands AParent first.
    for (Integer i = 0; i < AParent->ChildCount(); ++i) {
        auto* child = static_cast<TNUXShellTreeViewNode*>(AParent->Children(i));
        if (child->Folder() && SameItem(child->Folder()->AbsoluteID(), AID))
            return child;
    }
    return nullptr;
}

// Pairs BeginUpdate with EndUpdate on an exception too; otherwise the tree would stay locked in
// its update. Calls nest: Refresh runs Populate inside its own update.
template <class F>
void InUpdate(TNUXTreeView* ATree, F AStep)
{
    ATree->BeginUpdate();
    try {
        AStep();
    } catch (...) {
        ATree->EndUpdate();
        throw;
    }
    ATree->EndUpdate();
}

} // namespace

// --- Nodes ------------------------------------------------------------------------------------

void TNUXShellTreeViewNode::BeforeDestruction()
{
    // Each freed child leaves the list, which is what ends the loop.
    while (ChildCount() > 0)
        Free(Children(ChildCount() - 1));
    TNUXTreeViewNode::BeforeDestruction();
}

// A folder that has not been listed has no child nodes, yet must count as a parent so that it can
// be expanded and reach Expanding.
bool TNUXShellTreeViewNode::HasChildren() const { return FNotLoaded == -1 || TNUXTreeViewNode::HasChildren(); }

TNUXShellTreeView* TNUXShellTreeViewNode::ShellTree() const { return static_cast<TNUXShellTreeView*>(TreeView()); }

void TNUXShellTreeViewNode::Expanding()
{
    TNUXShellTreeView* tree = ShellTree();
    // Only -1 asks for loading, so expanding a listed folder again costs nothing.
    if (FNotLoaded != -1 || !tree)
        return;
    InUpdate(tree, [&] {
        // CreateFolder sets -1 on a node that may have children already; they are dropped here so
        // that none appears twice.
        DeleteChildren();
        tree->Populate(this);
    });
    // Set after the listing: an exception from Populate leaves -1, and the next expansion tries
    // again. A folder that merely cannot be listed returns normally and counts as loaded and
    // empty.
    FNotLoaded = 0;
}

// --- Options ----------------------------------------------------------------------------------

void TNUXShellTreeViewOptions::Assign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXShellTreeViewOptions*>(Source)) {
        // Goes through the setter because a changed value must rebuild the tree. The context menu
        // flag affects no node and is copied directly.
        SetShowHidden(options->FShowHidden);
        FSystemContext = options->FSystemContext;
        return;
    }
    TPersistent::Assign(Source);
}

void TNUXShellTreeViewOptions::SetShowHidden(TNUXBooleanValue AValue)
{
    // Compares the settings, not their effect: going from bvDefault to bvTrue rebuilds the tree
    // even if the shell was showing hidden files.
    if (FShowHidden != AValue) {
        FShowHidden = AValue;
        FOwner->Refresh();
    }
}

bool TNUXShellTreeViewOptions::ActualShowHidden() const
{
    // The user's setting is read anew at each call, so folders listed later follow a change of it.
    return FShowHidden == bvTrue || (FShowHidden == bvDefault && ShellShowHiddenFiles());
}

// --- Painter ----------------------------------------------------------------------------------

void TNUXShellTreeViewPainter::DrawImage(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode)
{
    // Index 0 is the shell's picture of an unknown item.
    if (TCustomImageList* images = TreeView()->Images(); images && ANode->ImageIndex() > 0)
        images->Draw(ACanvas, R.Left, R.Top, ANode->ImageIndex(), dsTransparent, itImage, TreeView()->Enabled());
}

// --- The tree ---------------------------------------------------------------------------------

TNUXShellTreeView::TNUXShellTreeView(TComponent* AOwner) : TNUXTreeView(AOwner)
{
    FOptions = New<TNUXShellTreeViewOptions>(this);
    // Shared with the whole desktop: never freed here.
    FSystemImages = ShellGetSystemImageList();
}

TNUXShellTreeView::~TNUXShellTreeView()
{
    // While NodeRemoving is still ours, which frees the folders.
    Clear();
    Free(FOptions);
}

TNUXTreeViewPainter* TNUXShellTreeView::CreatePainter() { return New<TNUXShellTreeViewPainter>(this); }

void TNUXShellTreeView::CreateHandle()
{
    TNUXTreeView::CreateHandle();
    // The first filling of the tree. A path set before the window existed waits in FSelectedPath,
    // and Refresh selects it now.
    Refresh();
}

void TNUXShellTreeView::Refresh()
{
    if (!HandleAllocated() || IsDestroying(this))
        return;
    // A copy, because the member is emptied before the nodes go.
    const UnicodeString path = FSelectedPath;
    try {
        InUpdate(this, [&] {
            // Must be empty by the time SetSelectedPath runs, or it would see the same path and
            // return without selecting anything in the new nodes.
            FSelectedPath.clear();
            Clear();
            Populate(Root());
        });
    } catch (...) {
        SetSelectedPath(path);
        throw;
    }
    SetSelectedPath(path);
}

void TNUXShellTreeView::Populate(TNUXTreeViewNode* ANode)
{
    // The cursor found here is put back on both ways out. In a nested call that is the outer
    // call's hourglass, which therefore stays until the outermost one ends.
    const TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    try {
        InUpdate(this, [&] {
            if (ANode == Root()) {
                TNUXShellFolder* desktop = TNUXShellFolder::Root();
                auto* node = static_cast<TNUXShellTreeViewNode*>(GetNodeClass()(Root(), this));
                // A folder object of its own, made from the desktop's ID: NodeRemoving frees what
                // a node holds, and the shared Root() object must not go with it. This node gets
                // no path, so CreateFolder and DeleteSelected do nothing on it.
                node->SetData(New<TNUXShellFolder>(nullptr, desktop->ID()));
                node->SetCaption(desktop->DisplayName());
                node->SetImageIndex(desktop->ImageIndex());
                // Set before expanding, since Expanding loads nothing unless it finds -1. The
                // expansion then comes back to Populate with this node.
                node->SetNotLoaded(-1);
                node->SetExpanded(true);
                return;
            }
            auto* parent = static_cast<TNUXShellTreeViewNode*>(ANode);
            IShellFolder* folder = parent->Folder() ? parent->Folder()->ShellFolder() : nullptr;
            if (!folder)
                return;
            const DWORD flags = SHCONTF_FOLDERS | (FOptions->ActualShowHidden() ? SHCONTF_INCLUDEHIDDEN : 0);
            TComPtr<IEnumIDList> items;
            try {
                IEnumIDList* list = nullptr;
                const HRESULT result = folder->EnumObjects(Application->Handle(), flags, &list);
                // Attached before the result is tested, so that a list is released whatever the
                // result was. An S_FALSE result means that there is nothing to list, hence the
                // test for S_OK itself.
                items.Attach(list);
                if (result != S_OK || !items)
                    return;
            } catch (const Exception&) {
                return; // a folder that cannot be listed stays empty
            }
            ITEMIDLIST* id = nullptr;
            DWORD fetched = 0;
            // The enumerator hands over one ID at a time and this loop has to free it, also when
            // AddFolder throws.
            while (items->Next(1, &id, &fetched) == S_OK && fetched == 1) {
                try {
                    AddFolder(id, parent);
                } catch (...) {
                    SHFree(id);
                    throw;
                }
                SHFree(id);
            }
            // The comparison uses Folder() unchecked; AddFolder gives a node its folder right
            // after making it.
            parent->SortChildren(
                [](TNUXTreeViewNode* A, TNUXTreeViewNode* B) {
                    return static_cast<TNUXShellTreeViewNode*>(A)->Folder()->Compare(
                        static_cast<TNUXShellTreeViewNode*>(B)->Folder());
                },
                false);
        });
    } catch (...) {
        Screen->SetCursor(cursor);
        throw;
    }
    Screen->SetCursor(cursor);
}

void TNUXShellTreeView::AddFolder(const ITEMIDLIST* AID, TNUXShellTreeViewNode* AParent)
{
    // The folder belongs to this method until SetData hands it to the node; an item that is
    // filtered out is freed here. A plain directory with fscFileSystem and fscFolder is kept,
    // while one that has fscStream as well is dropped.
    auto* folder = New<TNUXShellFolder>(AParent->Folder(), AID);
    const TNUXShellFolderStorageCapabilities caps = folder->StorageCapabilities();
    const bool fileSystem = caps.Contains(fscFileSystemAncestor) || caps.Contains(fscFileSystem);
    // Archives that the shell shows as folders are streams as well.
    if (!fileSystem || (caps.Contains(fscStream) && caps.Contains(fscFolder))) {
        Free(folder);
        return;
    }
    auto* node = static_cast<TNUXShellTreeViewNode*>(GetNodeClass()(AParent, this));
    node->SetData(folder);
    node->SetCaption(folder->DisplayName());
    // The trailing delimiter lets CreateFolder append a name directly.
    node->SetPath(WideIncludeTrailingPathDelimiter(folder->Path()));
    node->SetImageIndex(folder->ImageIndex());
    // A check set on the parent could not reach nodes that did not exist yet, so they take it over
    // when they are loaded.
    if (OptionsBehavior()->AutoCheckChildItems())
        SetNodeChecked(node, AParent->Checked());
    node->SetNotLoaded(folder->HasChildren() ? -1 : 0);
}

void TNUXShellTreeView::NodeRemoving(TNUXTreeViewNode* ANode)
{
    // Detached before it is freed, so that Folder() gives null instead of a dead object while the
    // base class removes the node.
    TObject* folder = ANode->Data();
    ANode->SetData(nullptr);
    Free(folder);
    TNUXTreeView::NodeRemoving(ANode);
}

void TNUXShellTreeView::DoSelect(TNUXTreeViewNode* ANode)
{
    // Stored before the base class is called, so that whatever it notifies reads the new
    // SelectedPath.
    FSelectedPath = ANode ? WithoutTrailingDelimiter(static_cast<TNUXShellTreeViewNode*>(ANode)->Path()) : u"";
    TNUXTreeView::DoSelect(ANode);
}

void TNUXShellTreeView::SetSelectedPath(const UnicodeString& AValue)
{
    const UnicodeString path = WithoutTrailingDelimiter(AValue);
    // Folder names differ by case here: "Skins" and "skins" are two folders.
    if (path == FSelectedPath)
        return;
    // Kept even without a window, for CreateHandle to select later.
    FSelectedPath = path;
    if (!HandleAllocated())
        return;
    ITEMIDLIST* id = nullptr;
    try {
        id = TPIDLHelper::GetFolderPIDL(Application->Handle(), WideIncludeTrailingPathDelimiter(path));
        if (id)
            SelectPIDL(id);
    } catch (const Exception&) {
        // A path that cannot be resolved leaves the tree as it was.
    }
    SHFree(id);
}

void TNUXShellTreeView::SelectPIDL(const ITEMIDLIST* AID)
{
    if (Root()->ChildCount() == 0)
        return;
    // The list starts with the desktop, whose node is the start, so the loop begins at 1. With
    // desktop, A and B above the folder C, it expands the desktop to find A and A to find B; after
    // the loop B is expanded to find C.
    TNUXList* ancestors = TPIDLHelper::CreatePIDLList(AID);
    try {
        TNUXTreeViewNode* node = Root()->Children(0);
        // From the desktop's child down to the folder's parent.
        for (Integer i = 1; i < ancestors->Count(); ++i) {
            const auto* step = static_cast<const ITEMIDLIST*>(ancestors->Items(i));
            // The list may hold the folder itself; the walk has to stop at its parent.
            if (SameItem(step, AID))
                break;
            // Expanding loads the children that FindChildItem searches.
            node->SetExpanded(true);
            TNUXShellTreeViewNode* next = FindChildItem(node, step);
            if (!next)
                break;
            node = next;
        }
        node->SetExpanded(true);
        TNUXShellTreeViewNode* found = FindChildItem(node, AID);
        SetSelected(found);
        if (found)
            SetTopIndex(found->VisibleIndex());
    } catch (...) {
        TPIDLHelper::DestroyPIDLList(ancestors);
        throw;
    }
    TPIDLHelper::DestroyPIDLList(ancestors);
}

void TNUXShellTreeView::CreateFolder(const UnicodeString& AName)
{
    TNUXShellTreeViewNode* node = SelectedFolderNode();
    // A folder outside the file system holds no folders of ours.
    if (!node || node->Path().empty())
        return;
    UnicodeString name = AName;
    // The number is added to AName each time, so suffixes do not pile up. With "New Folder" and
    // "New Folder (1)" among the children, n = 1 gives the second, which is taken too, and n = 2
    // gives "New Folder (2)".
    for (Integer n = 1; node->FindChild(name, false); ++n)
        name = AName + u" (" + IntToStr(n) + u")";
    const UnicodeString path = node->Path() + name;
    WideForceDirectories(path); // a failure still reloads and tries the path
    // Marked as not loaded and collapsed first, because expanding an open node would not list it
    // again. The node itself survives; its children are made anew, the new folder among them.
    node->SetNotLoaded(-1);
    node->SetExpanded(false);
    node->SetExpanded(true);
    SetSelectedPath(path);
}

bool TNUXShellTreeView::DeleteSelected()
{
    TNUXShellTreeViewNode* node = SelectedFolderNode();
    const UnicodeString path = node ? WithoutTrailingDelimiter(node->Path()) : UnicodeString();
    if (path.empty())
        return false;
    // The shell here never asks, so the question is ours.
    const UnicodeString question = u"Move \"" + node->Caption() + u"\" to the trash?";
    // No is the default button, so a stray Enter deletes nothing.
    if (ShowMessageBox(Handle(), question, u"", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (!ShellDelete(path, sdAllowUndo | sdNoConfirmation))
        return false;
    // Frees the nodes, so node must not be used after this.
    Refresh();
    return true;
}

void TNUXShellTreeView::KeyDown(Word& Key, TShiftState Shift)
{
    // The base class comes first and may change Key, which is passed by reference; the tests below
    // see its result. With Shift, Alt or Ctrl held, Delete and F5 do nothing here.
    TNUXTreeView::KeyDown(Key, Shift);
    if (!(Shift & TShiftState{ssShift, ssAlt, ssCtrl}).Empty())
        return;
    if (Key == VK_DELETE)
        DeleteSelected();
    else if (Key == VK_F1 + 4)
        Refresh();
}

void TNUXShellTreeView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // With the system menu on, the base class does not see the right button's release.
    if (Button == mbRight && FOptions->SystemContext())
        ShowSystemContextMenu();
    else
        TNUXTreeView::MouseUp(Button, Shift, X, Y);
}

void TNUXShellTreeView::ShowSystemContextMenu()
{
    TNUXShellTreeViewNode* node = SelectedFolderNode();
    if (!node || !node->Folder())
        return;
    // The shell of this desktop has no folder menus to show.
    TComPtr<IUnknown> menu;
    void* object = nullptr;
    if (node->Folder()->GetUIObjectOf(Handle(), IID_IContextMenu, &object))
        menu.Attach(static_cast<IUnknown*>(object));
}

// --- Paths ------------------------------------------------------------------------------------

void TNUXShellTreePaths::Add(const UnicodeString& APath, bool AWithSubfolders)
{
    FItems.push_back({APath, AWithSubfolders});
}

bool TNUXShellTreePaths::Overlaps(const UnicodeString& APath) const
{
    // A plain comparison of text, so the paths need their trailing delimiter: "/a/b/" does not
    // overlap "/a/bc/", but "/a/b" would.
    for (const TItem& item : FItems)
        if (WideStartsText(item.Path, APath) || WideStartsText(APath, item.Path))
            return true;
    return false;
}

void TNUXShellTreePaths::Assign(TPersistent* Source)
{
    if (auto* paths = dynamic_cast<TNUXShellTreePaths*>(Source)) {
        FItems = paths->FItems;
        return;
    }
    TPersistent::Assign(Source);
}

void TNUXShellTreePaths::ApplyTo(TNUXShellTreeView* ATree)
{
    TNUXTreeViewOptionsBehavior* behavior = ATree->OptionsBehavior();
    InUpdate(ATree, [&] {
        for (const TItem& item : FItems) {
            ATree->SetSelectedPath(item.Path);
            TNUXTreeViewNode* node = ATree->Selected();
            if (!node)
                continue;
            if (!item.WithSubfolders && behavior->AutoCheckChildItems()) {
                // The order matters. AddFolder copies the parent's check while automatic checking
                // is on, so the sub-folders are loaded with it off and before this node is
                // checked. Loaded later, they would come in checked.
                behavior->SetAutoCheckChildItems(false);
                node->SetExpanded(true);
                node->SetChecked(true);
                behavior->SetAutoCheckChildItems(true);
            } else {
                node->SetChecked(true);
            }
        }
    });
}

void TNUXShellTreePaths::CollectFrom(TNUXShellTreeView* ATree)
{
    Clear();
    bool anyChecked = false;
    // A std::function, because the lambda calls itself. The walk goes through existing nodes and
    // loads nothing.
    std::function<void(TNUXTreeViewNode*)> visit = [&](TNUXTreeViewNode* AParent) {
        for (Integer i = 0; i < AParent->ChildCount(); ++i) {
            auto* node = static_cast<TNUXShellTreeViewNode*>(AParent->Children(i));
            // A checked folder without child nodes stands for its whole branch. If "/a/" is
            // checked and open, "/a/b/" below it checked but not loaded and "/a/c/" unchecked, the
            // result is "/a/" without sub-folders and "/a/b/" with them.
            const bool loaded = node->NotLoaded() == 0 && node->ChildCount() > 0;
            if (node->Checked()) {
                // Set even if the folder no longer exists on disk, so that the selected folder
                // does not stand in for checked ones that are gone.
                anyChecked = true;
                if (WideDirectoryExists(node->Path()))
                    Add(node->Path(), !loaded);
                if (!loaded)
                    continue;
            }
            visit(node);
        }
    };
    visit(ATree->Root());
    if (!anyChecked)
        if (TNUXShellTreeViewNode* node = ATree->SelectedFolderNode(); node && WideDirectoryExists(node->Path()))
            Add(node->Path(), true);
}

} // namespace v3
