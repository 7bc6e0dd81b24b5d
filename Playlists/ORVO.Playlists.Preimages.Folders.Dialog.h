#pragma once
// The folders preimage's settings: the folder list with a recursive check
// mark per folder (TORVOSearchPathList), the auto-sync flags, the sort
// template and the ignored extensions.
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/vcl/ActnList.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXCheckComboBox;
class TNUXEdit;
class TNUXLabel;
class TNUXPageControl;
class TNUXPageControlPage;
class TNUXPanel;
class TNUXPopupMenu;
class TMenuItem;
class TORVOPlaylistFoldersPreimage;

// One root node per folder; the second column shows the node's tag (0 or 1,
// the recursive flag) as a check box that a click toggles.
class TORVOSearchPathList : public TNUXCustomTreeList {
    DECLARE_CLASS(TORVOSearchPathList, TNUXCustomTreeList)
public:
    explicit TORVOSearchPathList(TComponent* AOwner);
    // The columns, once the engine exists.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Nothing when a node shows that path already (ignoring case).
    void Add(const UnicodeString& APath, bool ARecursive);
    void Load(TNUXSearchPaths* AList);
    void Save(TNUXSearchPaths* AList);
    // The folder browser from ALastFolder; the chosen folders are added and
    // ALastFolder becomes the last of them.
    void ExecuteDialog(HWND AOwnerWndHandle, UnicodeString& ALastFolder);
    // What a drop brings: every existing folder among the names, recursive.
    void DropFiles(TNUXStringList* AFiles);
    void ToggleRecursive(TNUXTreeListNode* ANode);

    bool ShowColumns() const;
    void SetShowColumns(bool AValue);
    const TNotifyEvent& OnModified() const { return FOnModified; }
    void SetOnModified(const TNotifyEvent& AValue) { FOnModified = AValue; }

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void DoModified();
    void UpdateRecursiveColumnWidth();
    void DrawNodeCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn,
                      bool& AHandled);
    void NodeDeleted(TObject*, TNUXTreeListNode*);
    void ListDrop(TObject*, TNUXDropTarget* AData, TNUXDropAction, TNUXTreeListNode*, TNUXTreeListDropTargetInsertMode);

    bool FDestroying = false;
    TNotifyEvent FOnModified;
};

class TORVOPlaylistFoldersPreimageDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOPlaylistFoldersPreimageDialog, TNUXLocalizableForm)
public:
    explicit TORVOPlaylistFoldersPreimageDialog(TComponent* AOwner);

    // Shows the preimage's settings modally; on OK they become its own.
    static bool Execute(TORVOPlaylistFoldersPreimage* APreimage);

    void Load(TNUXShellTreePaths* AList, const UnicodeString& ASortingTemplate);
    void Save(TNUXShellTreePaths* AList, UnicodeString& ASortingTemplate);

    void FormCreate(TObject* Sender);
    void acAddExecute(TObject* Sender);
    void acDeleteSelectedExecute(TObject* Sender);
    void acDeleteSelectedUpdate(TObject* Sender);
    void acDeleteAllExecute(TObject* Sender);
    void acDeleteAllUpdate(TObject* Sender);
    void cbSortTemplateClick(TObject* Sender);
    void edSortTemplateButtons0Click(TObject* Sender);
    void ModifiedEvent(TObject* Sender);

    TNUXPageControl* pcMain = nullptr;
    TNUXPageControlPage* pcpFolders = nullptr;
    TNUXPageControlPage* pcpSettings = nullptr;
    TORVOSearchPathList* tlPaths = nullptr;
    TNUXPanel* pnlButtons = nullptr;
    TNUXButton* btnAdd = nullptr;
    TNUXButton* btnDeleteSelected = nullptr;
    TNUXButton* btnDeleteAll = nullptr;
    TNUXPopupMenu* pmMenu = nullptr;
    TMenuItem* miAdd = nullptr;
    TMenuItem* miDeleteSelected = nullptr;
    TMenuItem* miDeleteAll = nullptr;
    TActionList* alActions = nullptr;
    TAction* acAdd = nullptr;
    TAction* acDeleteSelected = nullptr;
    TAction* acDeleteAll = nullptr;
    TNUXCheckBox* cbSyncOnStartup = nullptr;
    TNUXCheckBox* cbSyncOnChanges = nullptr;
    TNUXCheckBox* cbSortTemplate = nullptr;
    TNUXEdit* edSortTemplate = nullptr;
    TNUXCheckComboBox* edIgnoredExts = nullptr;
    TNUXLabel* L1 = nullptr;
    TNUXLabel* L2 = nullptr;
    TNUXButton* btnOk = nullptr;
    TNUXButton* btnCancel = nullptr;

protected:
    void Localize() override;
    UnicodeString GetLangSection() override { return u"TORVOPlaylistFoldersPreimageDialog"; }
};

// The last folder chosen in any folders dialog during this run.
UnicodeString& SearchPathListLastFolder();

class TNUXBasicScalableForm;
// The sort-template edits of the preimage dialogs: one button that pops up
// the playlist entries' macros (its click goes to PopupPlaylistItemMacros).
// The borderless panel that fills a dialog and carries its controls.
TNUXPanel* NewDialogClientPanel(TWinControl* AForm);
void PrepareSortTemplateEdit(TNUXEdit* AEdit, TNUXBasicScalableForm* AForm, const TNotifyEvent& AClick);
void PopupPlaylistItemMacros(TObject* AButton);
