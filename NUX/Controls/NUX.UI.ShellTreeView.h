#pragma once
// The shell folder tree: the desktop at the top, the file-system folders
// below it loaded as they are expanded, optional check boxes, folder
// creation, moving a folder to the trash after the user agreed, refresh.
//
// File names that are not valid UTF-8 are shown with U+FFFD but name no
// folder that could be opened again: their paths are empty.
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

class TNUXImageList;
class TNUXShellTreeViewSubClass;

// Fronts one of the tree list's option groups.
class TNUXShellTreeViewCustomOptions : public TNUXCustomOptionsPersistent {
    DECLARE_CLASS(TNUXShellTreeViewCustomOptions, TNUXCustomOptionsPersistent)
public:
    explicit TNUXShellTreeViewCustomOptions(TNUXTreeListCustomOptions* ASource) : FSource(ASource) {}
    void BeginUpdate() override { FSource->BeginUpdate(); }
    void EndUpdate() override { FSource->EndUpdate(); }

protected:
    void DoAssign(TPersistent* Source) override;
    void DoChanged(TNUXPersistentChanges AChanges) override;

    TNUXTreeListCustomOptions* FSource;
};

class TNUXShellTreeViewOptionsBehavior : public TNUXShellTreeViewCustomOptions {
    DECLARE_CLASS(TNUXShellTreeViewOptionsBehavior, TNUXShellTreeViewCustomOptions)
public:
    using TNUXShellTreeViewCustomOptions::TNUXShellTreeViewCustomOptions;

    bool AllowLibraryPaths() const { return FAllowLibraryPaths; }
    void SetAllowLibraryPaths(bool AValue) { FAllowLibraryPaths = AValue; }
    bool AutoCheckParents() const { return Source()->AutoCheckParents(); }
    void SetAutoCheckParents(bool AValue) { Source()->SetAutoCheckParents(AValue); }
    bool AutoCheckChildren() const { return Source()->AutoCheckChildren(); }
    void SetAutoCheckChildren(bool AValue) { Source()->SetAutoCheckChildren(AValue); }
    // Our own menu on a folder: open, open in the file manager, new folder,
    // move to the trash, refresh.
    bool SystemContext() const { return FSystemContext; }
    void SetSystemContext(bool AValue) { FSystemContext = AValue; }

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TNUXTreeListOptionsBehavior* Source() const { return static_cast<TNUXTreeListOptionsBehavior*>(FSource); }

    bool FAllowLibraryPaths = false;
    bool FSystemContext = false;
};

class TNUXShellTreeViewOptionsView : public TNUXShellTreeViewCustomOptions {
    DECLARE_CLASS(TNUXShellTreeViewOptionsView, TNUXShellTreeViewCustomOptions)
public:
    // Hides the column bar and the grid lines of the source.
    explicit TNUXShellTreeViewOptionsView(TNUXTreeListOptionsView* ASource);

    TNUXBorders Borders() const { return Source()->Borders(); }
    void SetBorders(TNUXBorders AValue) { Source()->SetBorders(AValue); }
    bool CheckBoxes() const { return Source()->CheckBoxes(); }
    void SetCheckBoxes(bool AValue) { Source()->SetCheckBoxes(AValue); }
    TNUXBoolean ShowHidden() const { return FShowHidden; }
    // Reloads the tree.
    void SetShowHidden(TNUXBoolean AValue);
    // nuxDefault follows the user's "Hidden" setting at each reading.
    bool ActualShowHidden() const;

protected:
    void DoAssign(TPersistent* Source) override;

private:
    TNUXTreeListOptionsView* Source() const { return static_cast<TNUXTreeListOptionsView*>(FSource); }

    TNUXBoolean FShowHidden = nuxDefault;
};

class TNUXShellTreeViewSubClass : public TNUXTreeListSubClass {
    DECLARE_CLASS(TNUXShellTreeViewSubClass, TNUXTreeListSubClass)
public:
    using TNUXTreeListSubClass::TNUXTreeListSubClass;
    void AfterConstruction() override;
    ~TNUXShellTreeViewSubClass() override;

    // Asks for a name (AFolder at first) and makes that folder under the
    // focused one, numbering the name when a child has it already.
    void CreateDirectory(const UnicodeString& AFolder);
    // Asks first (No is the default) and moves the focused folder to the
    // trash, never deleting it for good; true when it went.
    bool DeleteFocusedToTrash();
    // With a trailing "/"; empty for nil, a node without folder and a name
    // that cannot be opened again.
    UnicodeString GetFullPath(TNUXTreeListNode* ANode);
    TNUXShellFolder* SelectedShellFolder();
    const UnicodeString& SelectedPath() const { return FSelectedPath; }
    // Expands the folders down to the path and focuses it; a path that is not
    // found leaves the tree as it was.
    void SetSelectedPath(UnicodeString AValue);
    TNUXShellFolder* NodeFolder(TNUXTreeListNode* ANode) const;
    // The folder pictures (folder, file).
    TNUXImageList* Images() const { return FImages; }

    TNUXShellTreeViewOptionsBehavior* ShellOptionsBehavior() const { return FOptionsBehavior; }
    TNUXShellTreeViewOptionsView* ShellOptionsView() const { return FOptionsView; }

protected:
    virtual TNUXShellTreeViewOptionsBehavior* CreateShellOptionsBehavior();
    virtual TNUXShellTreeViewOptionsView* CreateShellOptionsView();

    TNUXCompoundControlSubClassController* CreateController() override;
    void DoFocusedNodeChanged() override;
    void DoGetNodeChildren(TNUXTreeListNode* ANode) override;
    void NodeRemoving(TNUXTreeListNode* ANode) override;

private:
    void LoadChildren(TNUXTreeListNode* ANode);
    void ReloadChildren(TNUXTreeListNode* ANode);

    TNUXImageList* FImages = nullptr;
    TNUXShellTreeViewOptionsBehavior* FOptionsBehavior = nullptr;
    TNUXShellTreeViewOptionsView* FOptionsView = nullptr;
    UnicodeString FSelectedPath;
};

// The folder menu and the Delete and F5 keys.
class TNUXShellTreeViewSubClassController : public TNUXTreeListSubClassController {
    DECLARE_CLASS(TNUXShellTreeViewSubClassController, TNUXTreeListSubClassController)
public:
    using TNUXTreeListSubClassController::TNUXTreeListSubClassController;
    ~TNUXShellTreeViewSubClassController() override;

    TNUXShellTreeViewSubClass* SubClass() const
    {
        return static_cast<TNUXShellTreeViewSubClass*>(TNUXTreeListSubClassController::SubClass());
    }
    // The menu of the last folder menu shown (nil before).
    TNUXPopupMenu* FolderMenu() const { return FFolderMenu; }

protected:
    void ProcessContextPopup(bool& AHandled) override;
    void ProcessKeyDown(Word Key, TShiftState Shift) override;

private:
    void MenuClick(TObject* Sender);

    TNUXPopupMenu* FFolderMenu = nullptr;
};

class TNUXShellTreeView : public TNUXCustomTreeList {
    DECLARE_CLASS(TNUXShellTreeView, TNUXCustomTreeList)
public:
    using TNUXCustomTreeList::TNUXCustomTreeList;

    void CreateDirectory(const UnicodeString& AFolder) { SubClass()->CreateDirectory(AFolder); }
    UnicodeString GetFullPath(TNUXTreeListNode* ANode) { return SubClass()->GetFullPath(ANode); }
    UnicodeString SelectedPath() const { return SubClass()->SelectedPath(); }
    void SetSelectedPath(const UnicodeString& AValue) { SubClass()->SetSelectedPath(AValue); }
    TNUXShellTreeViewSubClass* SubClass() const
    {
        return static_cast<TNUXShellTreeViewSubClass*>(TNUXCustomTreeList::SubClass());
    }
    TNUXShellTreeViewOptionsBehavior* OptionsBehavior() const { return SubClass()->ShellOptionsBehavior(); }
    TNUXShellTreeViewOptionsView* OptionsView() const { return SubClass()->ShellOptionsView(); }

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override;
};

// The chosen folders and whether each counts with its sub-folders.
class TNUXShellTreePaths : public TNUXShellSearchPaths {
    DECLARE_CLASS(TNUXShellTreePaths, TNUXShellSearchPaths)
public:
    using TNUXShellSearchPaths::TNUXShellSearchPaths;
    // Selects and checks each folder; a folder without its sub-folders keeps
    // them unchecked.
    void RestoreTo(TNUXShellTreeView* AView);
    // The checked folders (with their sub-folders when none of these were
    // loaded), else the focused one.
    void StoreFrom(TNUXShellTreeView* AView);
};
