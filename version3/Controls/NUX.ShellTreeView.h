#pragma once
// The shell folder tree: the desktop at the top, the file-system folders
// below it loaded when their parent expands, optional check boxes, folder
// creation, Delete to the trash and F5 to refresh.
#include <vector>

#include "version3/Bridge/Bridge.Shell.h"
#include "version3/Controls/NUX.TreeView.h"

namespace v3 {

class TNUXShellTreeView;

class TNUXShellTreeViewNode : public TNUXTreeViewNode {
    DECLARE_CLASS(TNUXShellTreeViewNode, TNUXTreeViewNode)
public:
    using TNUXTreeViewNode::TNUXTreeViewNode;
    // The children go first: a shell folder needs its parent's while it lives.
    void BeforeDestruction() override;

    // Also while the shell reported sub-folders that are not loaded yet.
    bool HasChildren() const override;
    // Loads the sub-folders the first time.
    void Expanding() override;

    TNUXShellFolder* Folder() const { return static_cast<TNUXShellFolder*>(Data()); }
    // With a trailing delimiter; "" for items outside the file system.
    const UnicodeString& Path() const { return FPath; }
    void SetPath(const UnicodeString& AValue) { FPath = AValue; }
    // -1 while reported sub-folders are not loaded, else 0.
    Integer NotLoaded() const { return FNotLoaded; }
    void SetNotLoaded(Integer AValue) { FNotLoaded = AValue; }

private:
    TNUXShellTreeView* ShellTree() const;

    UnicodeString FPath;
    Integer FNotLoaded = 0;
};

class TNUXShellTreeViewOptions : public TPersistent {
    DECLARE_CLASS(TNUXShellTreeViewOptions, TPersistent)
public:
    explicit TNUXShellTreeViewOptions(TNUXShellTreeView* AOwner) : FOwner(AOwner) {}
    void Assign(TPersistent* Source) override;

    // bvDefault follows the user's "Hidden" setting. A change refreshes the tree.
    TNUXBooleanValue ShowHidden() const { return FShowHidden; }
    void SetShowHidden(TNUXBooleanValue AValue);
    bool ActualShowHidden() const;
    // The right button asks the shell for the folder's own menu.
    bool SystemContext() const { return FSystemContext; }
    void SetSystemContext(bool AValue) { FSystemContext = AValue; }

private:
    TNUXShellTreeView* FOwner;
    TNUXBooleanValue FShowHidden = bvDefault;
    bool FSystemContext = false;
};

// Icons drawn transparently, none for index 0.
class TNUXShellTreeViewPainter : public TNUXTreeViewPainter {
    DECLARE_CLASS(TNUXShellTreeViewPainter, TNUXTreeViewPainter)
public:
    using TNUXTreeViewPainter::TNUXTreeViewPainter;
    void DrawImage(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode) override;
};

class TNUXShellTreeView : public TNUXTreeView {
    DECLARE_CLASS(TNUXShellTreeView, TNUXTreeView)
public:
    explicit TNUXShellTreeView(TComponent* AOwner);
    ~TNUXShellTreeView() override;

    // Only with a window: rebuilds every node and selects the same path again.
    void Refresh();
    // Loads the node's sub-folders (the root: the desktop, expanded).
    void Populate(TNUXTreeViewNode* ANode);
    // Under the selected folder: the name, else the first free "name (n)";
    // the new folder is selected. Nothing without a selection.
    void CreateFolder(const UnicodeString& AName);
    // Asks first; true when the selected folder went to the trash.
    bool DeleteSelected();

    // Without a trailing delimiter.
    const UnicodeString& SelectedPath() const { return FSelectedPath; }
    // Expands the folders on the way; a path that cannot be found leaves the
    // tree as it was.
    void SetSelectedPath(const UnicodeString& AValue);
    TNUXShellTreeViewNode* SelectedFolderNode() const { return static_cast<TNUXShellTreeViewNode*>(Selected()); }

    TNUXShellTreeViewOptions* Options() const { return FOptions; }
    void SetOptions(TNUXShellTreeViewOptions* AValue) { FOptions->Assign(AValue); }
    // The shell's small icons; 0 where the desktop has none.
    HIMAGELIST SystemImages() const { return FSystemImages; }

protected:
    TNUXTreeViewNodeClass GetNodeClass() override { return &NewTreeViewNode<TNUXShellTreeViewNode>; }
    TNUXTreeViewPainter* CreatePainter() override;
    void NodeRemoving(TNUXTreeViewNode* ANode) override;
    void DoSelect(TNUXTreeViewNode* ANode) override;

    void CreateHandle() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void AddFolder(const ITEMIDLIST* AID, TNUXShellTreeViewNode* AParent);
    void SelectPIDL(const ITEMIDLIST* AID);
    void ShowSystemContextMenu();

    TNUXShellTreeViewOptions* FOptions = nullptr;
    UnicodeString FSelectedPath;
    HIMAGELIST FSystemImages = 0;
};

// Chosen folders, each with whether its sub-folders count.
class TNUXShellTreePaths : public TPersistent {
    DECLARE_CLASS(TNUXShellTreePaths, TPersistent)
public:
    void Add(const UnicodeString& APath, bool AWithSubfolders);
    Integer Count() const { return Integer(FItems.size()); }
    const UnicodeString& Paths(Integer AIndex) const { return FItems.at(size_t(AIndex)).Path; }
    bool WithSubfolders(Integer AIndex) const { return FItems.at(size_t(AIndex)).WithSubfolders; }
    // A stored path starts with APath or APath with a stored one (ignoring case).
    bool Overlaps(const UnicodeString& APath) const;
    void Assign(TPersistent* Source) override;
    void Clear() { FItems.clear(); }

    // Selects and checks each folder; one without its sub-folders leaves
    // them unchecked.
    void ApplyTo(TNUXShellTreeView* ATree);
    // The checked existing folders (with their sub-folders when none were
    // loaded), else the selected one.
    void CollectFrom(TNUXShellTreeView* ATree);

private:
    struct TItem {
        UnicodeString Path;
        bool WithSubfolders = false;
    };
    std::vector<TItem> FItems;
};

} // namespace v3
