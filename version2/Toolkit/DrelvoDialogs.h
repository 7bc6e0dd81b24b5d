#pragma once
// The windows behind the platform's dialog stand-ins, made of Drelvo
// controls: the file dialog window (folder tree, the folder's entries, the
// name, the filter rows, OK and Cancel) over the shared file dialog model,
// the colour dialog (the colour editor with a row of custom colours), and
// the message box (text, icon kind, buttons, default button).
// DrelvoDialogsUnit installs them as the presenters at start-up.
#include "Common/Common.FileDialog.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Dialogs.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoColorCtrls.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/ORVOVirtualListView.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {

extern const TUnit DrelvoDialogsUnit;

// Centred across and a third down the monitor of the active form (the main
// form's without one), else of the first monitor.
void PlaceDialogOnActiveMonitor(TCustomForm* AForm);

class TMyFileDialogForm : public TMyForm {
    DECLARE_CLASS(TMyFileDialogForm, TMyForm)
public:
    TMyFileDialogForm(TComponent* AOwner, const TFileNameRequest& ARequest);

    // The listed folder, with a trailing "/".
    const UnicodeString& Folder() const { return FModel.Folder; }
    void SetFolder(const UnicodeString& AFolder);
    // The chosen paths after OK; the filter row (1-based).
    const std::vector<UnicodeString>& Result() const { return FResult; }
    Integer FilterIndex() const { return FFilterBox->ItemIndex() + 1; }

    TORVOVirtualTreeView* FolderTree() const { return FFolderTree; }
    TORVOVirtualListView* FileList() const { return FFileList; }
    TDrelvoEdit* NameEdit() const { return FNameEdit; }
    TDrelvoComboBox* FilterBox() const { return FFilterBox; }
    TDrelvoButton* OKButton() const { return FOKButton; }

    // Takes what the name field holds: a folder opens, accepted names close.
    void Accept();

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void FillTree();
    void FillList();
    UnicodeString NodePath(TORVOVirtualTreeViewNode* ANode) const;
    void TreeSelected(TObject*, TORVOVirtualTreeViewNode* ANode);
    void ListSelected(TObject*, TORVOVirtualLVItem*);
    void ListDblClick(TObject*);
    void FilterSelected(TObject*);
    void OKClick(TObject*) { Accept(); }
    bool IsFolderItem(TORVOVirtualLVItem* AItem) const { return AItem && AItem->Data != nullptr; }

    TFileDialogModel FModel;
    bool FShowHidden;
    std::vector<UnicodeString> FMasks; // per filter row
    std::vector<UnicodeString> FResult;
    TORVOVirtualTreeView* FFolderTree;
    TORVOVirtualListView* FFileList;
    TDrelvoEdit* FNameEdit;
    TDrelvoComboBox* FFilterBox;
    TDrelvoButton* FOKButton;
    bool FFilling = false;
};

class TMyColorDialogForm : public TMyForm {
    DECLARE_CLASS(TMyColorDialogForm, TMyForm)
public:
    TMyColorDialogForm(TComponent* AOwner, const CHOOSECOLORW& AChoice);

    TDrelvoColorEditor* Editor() const { return FEditor; }
    // The 16 custom colours; picking one takes it into the editor.
    TDrelvoColorPalette* CustomColors() const { return FCustomColors; }

protected:
    // Return presses OK, also from the editor's number fields.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void CustomColorPicked(TObject*);

    TDrelvoColorEditor* FEditor;
    TDrelvoColorPalette* FCustomColors;
    TDrelvoButton* FOKButton = nullptr;
};

class TMyMessageForm : public TMyForm {
    DECLARE_CLASS(TMyMessageForm, TMyForm)
public:
    TMyMessageForm(TComponent* AOwner, TCustomTaskDialog* ADialog);

    TDrelvoLabel* TextLabel() const { return FText; }
    // In the dialog's order.
    const std::vector<TDrelvoButton*>& Buttons() const { return FButtons; }
    TDrelvoButton* DefaultButton() const { return FDefault; }

protected:
    // Enter presses the default button: Drelvo buttons take no focus.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TDrelvoLabel* FText;
    std::vector<TDrelvoButton*> FButtons;
    TDrelvoButton* FDefault = nullptr;
};

} // namespace v2
