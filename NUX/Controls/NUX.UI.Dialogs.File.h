#pragma once
// The file dialog: one file to open, several, or a name to save under, in a
// window of our own (the folder tree, the folder's entries, the name, the
// filter rows, OK and Cancel).
//
// Filters are rows of a display name and a mask list, all separated by "|"
// ("Pictures|*.bmp;*.png;|All files|*.*;"); masks match ignoring case.
// A typed name is taken in the listed folder unless it is absolute or starts
// with "~", the home folder.
#include "Common/Common.FileDialog.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/classes/Component.h"

DECLARE_ENUM(TNUXFileDialogOption, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofNoValidate, ofAllowMultiSelect,
             ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
             ofNoNetworkButton, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
             ofForceShowHidden)
using TNUXFileDialogOptions = TSet<TNUXFileDialogOption>;

class TNUXStringList;
class TNUXFileDialog;

// The shared rules (Common/Common.FileDialog.h) under this unit's names.
inline UnicodeString NUXFileDialogApplyExtension(const UnicodeString& AFilter, Integer AFilterIndex,
                                                 const UnicodeString& AFileName)
{
    return FileDialogApplyExtension(AFilter, AFilterIndex, AFileName);
}
inline bool NUXFileDialogMatchesMasks(std::u16string_view AName, std::u16string_view AMasks)
{
    return FileDialogMatchesMasks(AName, AMasks);
}

// One per Execute.
class TNUXFileDialogCustomWrapper : public TObject {
    DECLARE_CLASS(TNUXFileDialogCustomWrapper, TObject)
public:
    // The owner window is the application's without one; save dialogs
    // compute the default extensions ("bmp;png").
    TNUXFileDialogCustomWrapper(HWND AParent, bool ASaveDialog, TNUXFileDialog* ADialog);
    virtual bool Execute() = 0;

    const UnicodeString& DefaultExts() const { return FDefaultExts; }

protected:
    TNUXFileDialog* FDialog;
    bool FSaveDialog;
    UnicodeString FDefaultExts;
    HWND FParent;
};

// The item-based dialog, here our own window.
class TNUXFileDialogVistaStyleWrapper : public TNUXFileDialogCustomWrapper {
    DECLARE_CLASS(TNUXFileDialogVistaStyleWrapper, TNUXFileDialogCustomWrapper)
public:
    using TNUXFileDialogCustomWrapper::TNUXFileDialogCustomWrapper;
    bool Execute() override;
};

// Not one with version 3's: InitialDir here clears FileName, version 3's keeps it.
class TNUXFileDialog : public TComponent {
    DECLARE_CLASS(TNUXFileDialog, TComponent)
public:
    explicit TNUXFileDialog(TComponent* AOwner);
    ~TNUXFileDialog() override;

    // True when the user chose: FileName is the first path, Files all of
    // them (a save dialog's with the extension rule applied before the
    // overwrite question), FilterIndex the row the user ended on. False
    // leaves FileName and empties Files.
    virtual bool Execute(bool ASaveDialog, HWND AOwner = 0);

    const UnicodeString& FileName() const { return FFileName; }
    // Clears InitialDir.
    void SetFileName(const UnicodeString& AValue);
    TNUXStringList* Files() const { return FFiles; }
    const UnicodeString& Filter() const { return FFilter; }
    void SetFilter(const UnicodeString& AValue) { FFilter = AValue; }
    Integer FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer AValue) { FFilterIndex = AValue; }
    const UnicodeString& InitialDir() const { return FInitialDir; }
    // Clears FileName.
    void SetInitialDir(const UnicodeString& AValue);
    TNUXFileDialogOptions Options() const { return FOptions; }
    void SetOptions(TNUXFileDialogOptions AValue) { FOptions = AValue; }
    bool SaveDialogAutoExt() const { return FSaveDialogAutoExt; }
    void SetSaveDialogAutoExt(bool AValue) { FSaveDialogAutoExt = AValue; }
    // A save dialog's default extensions, ";"-separated ("bmp;png"): a name
    // typed without an extension takes the filter row's, else the first.
    const UnicodeString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const UnicodeString& AValue) { FDefaultExt = AValue; }
    const UnicodeString& Title() const { return FTitle; }
    void SetTitle(const UnicodeString& AValue) { FTitle = AValue; }

protected:
    virtual TNUXFileDialogCustomWrapper* CreateWrapper(HWND AOwner, bool ASaveDialog);

private:
    UnicodeString FDefaultExt;
    UnicodeString FFileName;
    TNUXStringList* FFiles;
    UnicodeString FFilter;
    Integer FFilterIndex = 0;
    UnicodeString FInitialDir;
    TNUXFileDialogOptions FOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    bool FSaveDialogAutoExt = false;
    UnicodeString FTitle;
};

class TNUXComboBox;
class TNUXShellTreeView;
class TNUXTreeList;
class TNUXTreeListNode;

// The dialog's window; it lives for one Execute.
class TNUXFileDialogForm : public TNUXCustomDialog {
    DECLARE_CLASS(TNUXFileDialogForm, TNUXCustomDialog)
public:
    TNUXFileDialogForm(TComponent* AOwner, TNUXFileDialog* ADialog, bool ASaveDialog);

    // The folder whose entries are listed, with a trailing "/".
    const UnicodeString& Folder() const { return FModel.Folder; }
    void SetFolder(const UnicodeString& AFolder);
    // The chosen paths after OK.
    const std::vector<UnicodeString>& Result() const { return FResult; }

    TNUXShellTreeView* FolderTree() const { return FFolderTree; }
    TNUXTreeList* FileList() const { return FFileList; }
    TNUXEdit* NameEdit() const { return FNameEdit; }
    TNUXComboBox* FilterBox() const { return FFilterBox; }

protected:
    // Checks the typed names; a folder is opened instead.
    bool CanApply() override;
    void CMDialogKey(TMessage& Message) override;

private:
    void FillList();
    void FileListChanged(TObject*);
    void FileListDblClicked(TObject*, TNUXTreeListNode* ANode);
    void FilterSelected(TObject*);
    void OKClick(TObject*);
    void TreeFocusChanged(TObject*);

    TNUXFileDialog* FDialog;
    bool FSaveDialog;
    TFileDialogModel FModel;
    TMessageBoxCaptions FCaptions;
    std::vector<UnicodeString> FMasks; // per filter row
    std::vector<UnicodeString> FResult;
    TNUXShellTreeView* FFolderTree;
    TNUXTreeList* FFileList;
    TNUXEdit* FNameEdit;
    TNUXComboBox* FFilterBox;
    bool FFilling = false;
};
