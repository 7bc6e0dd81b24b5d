#pragma once
// The modal folder browser on the shell folder tree: one or several folders,
// optionally with their sub-folders or a typed path. One browser at a time.
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXEdit;

DECLARE_ENUM(TNUXShellSelectOption, ssoRecursive, ssoMultiPath, ssoCustomPath, ssoLibraryPaths)
using TNUXShellSelectOptions = TSet<TNUXShellSelectOption>;

class TNUXShellFolderBrowser : public TNUXForm {
    DECLARE_CLASS(TNUXShellFolderBrowser, TNUXForm)
public:
    TNUXShellFolderBrowser(HWND AOwner, TNUXShellSelectOptions AOptions);
    ~TNUXShellFolderBrowser() override;

    // Modal; true for OK. The bounds are kept for the next browser.
    bool Execute();
    // The tree's choice, else the typed path.
    void StoreTo(TNUXShellTreePaths* APaths);

    bool Recurse() const;
    void SetRecurse(bool AValue);
    TNUXShellTreeView* ShellTree() const { return FControlShellTree; }
    TNUXButton* CreateNewButton() const { return FControlCreateNew; }
    TNUXEdit* CustomPathEdit() const { return FControlCustomPath; }
    TNUXCheckBox* RecursiveCheckBox() const { return FControlRecursive; }

    static bool IsOpen();

protected:
    void CMDialogKey(TMessage& Message) override;
    void DoShow() override;

private:
    void CreateNewClick(TObject*);
    void CustomPathChange(TObject*);
    void RecursiveClick(TObject*);
    void TreeFocusedNodeChanged(TObject*);

    TNUXButton* FControlApply;
    TNUXButton* FControlCancel;
    TNUXButton* FControlCreateNew;
    TNUXEdit* FControlCustomPath = nullptr;
    TNUXCheckBox* FControlRecursive = nullptr;
    TNUXShellTreeView* FControlShellTree;
    bool FCustomPathSynchronizing = false;
    TRect FDefaultBounds;
    TNUXShellSelectOptions FOptions;
};

// False at once while another browser is open; true on OK with at least one
// folder in APaths.
bool ShellBrowseFolders(const UnicodeString& APath, TNUXShellTreePaths* APaths, bool& ARecursive, HWND AOwner,
                        TNUXShellSelectOptions AOptions);
// One folder, or a typed path; APath becomes it on OK.
bool ShellBrowseFolder(UnicodeString& APath, HWND AOwner);
