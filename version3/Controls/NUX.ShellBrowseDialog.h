#pragma once
// The modal folder browser around the shell folder tree: one folder, or
// several with check boxes, optionally with their sub-folders or a typed
// path. One browser at a time; its bounds last for the program's run.
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.ShellTreeView.h"

namespace v3 {

class TNUXButton;
class TNUXCheckBox;
class TNUXEdit;

// The application replaces it with its language's.
extern UnicodeString NUXShellNewFolderCaption; // "New Folder"

// Flags of the browser.
inline constexpr Integer sfbWithSubFolders = 1, sfbCheckBoxes = 2, sfbPathEdit = 4;

class TNUXShellFolderBrowser : public TNUXForm {
    DECLARE_CLASS(TNUXShellFolderBrowser, TNUXForm)
public:
    TNUXShellFolderBrowser(HWND AOwnerWindow, Integer AFlags);
    ~TNUXShellFolderBrowser() override;

    // Modal; true for OK.
    bool Execute();
    // The tree's folders, else the typed path.
    void StoreTo(TNUXShellTreePaths* APaths);

    TNUXShellTreeView* ShellTree() const { return FShellTree; }
    TNUXButton* ButtonOK() const { return FButtonOK; }
    TNUXButton* ButtonCancel() const { return FButtonCancel; }
    TNUXButton* ButtonNewFolder() const { return FButtonNewFolder; }
    // Nil without their flag.
    TNUXEdit* PathEdit() const { return FPathEdit; }
    TNUXCheckBox* SubFoldersCheckBox() const { return FSubFolders; }

    // While one is open no other starts.
    static bool IsOpen();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CMDialogKey(TMessage& Message) override;
    void DoShow() override;

private:
    void NewFolderClick(TObject*);
    void PathEditChange(TObject*);
    void SubFoldersClick(TObject*);
    void TreeSelect(TObject*, TNUXTreeViewNode* ANode);

    TNUXButton* FButtonOK = nullptr;
    TNUXButton* FButtonCancel = nullptr;
    TNUXButton* FButtonNewFolder = nullptr;
    TNUXEdit* FPathEdit = nullptr;
    TNUXCheckBox* FSubFolders = nullptr;
    TNUXShellTreeView* FShellTree = nullptr;
    bool FSynchronizing = false;
    TRect FShownBounds;
    bool FMultiSelect = false;
    HWND FOwnerWindow = 0;
};

// Asks for a name (ADefaultName at first) and makes that folder under the
// selected one; an empty answer is the "New Folder" text.
void CreateFolderWithPrompt(TNUXShellTreeView* ATree, const UnicodeString& ADefaultName);
// False at once while another browser is open; true on OK with at least one
// folder in AResult. AWithSubFolders is the check box's, in and out.
bool ShowFolderBrowser(const UnicodeString& AStartPath, TNUXShellTreePaths* AResult, bool& AWithSubFolders,
                       Integer AFlags, HWND AOwnerWindow);
// One folder; on OK APath becomes it.
bool BrowseForFolder(UnicodeString& APath, HWND AOwnerWindow);

} // namespace v3
