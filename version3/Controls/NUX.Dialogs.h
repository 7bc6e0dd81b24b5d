#pragma once
// The common dialogs: the open/save file dialog component, the modal dialog
// frame with its text input (InputQuery, InputQueryInteger), and the
// captions they share.
#include "platform/classes/Units.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

// Start-up sets the English captions, shutdown clears them.
extern const TUnit NUXDialogsUnit;

// The application replaces them with its language's.
extern UnicodeString NUXDialogCancelCaption;        // "Cancel"
extern UnicodeString NUXDialogOKCaption;            // "OK"
extern UnicodeString NUXBrowseFolderCaption;        // "Browse Folder"
extern UnicodeString NUXBrowseFolderSubFoldersCaption; // "With SubFolders"

// --- File dialog ---------------------------------------------------------------------------------

DECLARE_ENUM(TNUXFileDialogOption, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofNoValidate, ofAllowMultiSelect,
             ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
             ofNoNetworkButton, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
             ofForceShowHidden)
using TNUXFileDialogOptions = TSet<TNUXFileDialogOption>;

// The name with the extension of the filter pair AFilterIndex (1-based): its
// first mask from the second character on ("*.png" gives ".png") replaces an
// extension that a mask of the filter lists (ignoring case), or is appended.
// The name stays for a pair that does not exist and for a mask whose
// extension is a wildcard ("*.*").
UnicodeString FileDialogAutoExt(const UnicodeString& AFilter, Integer AFilterIndex, const UnicodeString& AFileName);

class TNUXFileDialog;

// One per Execute.
class TNUXFileDialogCustomWrapper : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXFileDialogCustomWrapper, TNUXUnknownObject)
public:
    // Without an owner window, the application's; a save dialog knows the
    // filter's extensions ("bmp;png").
    TNUXFileDialogCustomWrapper(TNUXFileDialog* ADialog, HWND AOwner, bool ASaveDialog);
    virtual bool Execute() = 0;

    const UnicodeString& DefaultExt() const { return FDefaultExt; }
    HWND Owner() const { return FOwner; }

protected:
    TNUXFileDialog* FDialog;
    HWND FOwner;
    bool FSaveDialog;
    UnicodeString FDefaultExt;
};

// The item-based dialog: the file dialog window ORVO3SE shares with ORVOSE.
class TNUXFileDialogVistaStyleWrapper : public TNUXFileDialogCustomWrapper {
    DECLARE_CLASS(TNUXFileDialogVistaStyleWrapper, TNUXFileDialogCustomWrapper)
public:
    using TNUXFileDialogCustomWrapper::TNUXFileDialogCustomWrapper;
    bool Execute() override;
};

// Not one with version 4's: InitialDir here keeps FileName.
class TNUXFileDialog : public TComponent {
    DECLARE_CLASS(TNUXFileDialog, TComponent)
public:
    explicit TNUXFileDialog(TComponent* AOwner);
    ~TNUXFileDialog() override;

    // True when the user chose: Files holds the chosen paths, FileName the
    // first (with the filter's extension for a save dialog with
    // SaveDialogAutoExt), FilterIndex the filter the dialog ended on. False
    // leaves FileName as it was.
    virtual bool Execute(bool ASaveDialog, HWND AOwner = 0);

    const UnicodeString& FileName() const { return FFileName; }
    // Clears InitialDir: the folder then comes from the file name.
    void SetFileName(const UnicodeString& AValue);
    TNUXStringList* Files() const { return FFiles; }
    // Pairs of a description and ";"-separated masks, all separated by "|".
    const UnicodeString& Filter() const { return FFilter; }
    void SetFilter(const UnicodeString& AValue) { FFilter = AValue; }
    Integer FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(Integer AValue) { FFilterIndex = AValue; }
    const UnicodeString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const UnicodeString& AValue) { FInitialDir = AValue; }
    TNUXFileDialogOptions Options() const { return FOptions; }
    void SetOptions(TNUXFileDialogOptions AValue) { FOptions = AValue; }
    bool SaveDialogAutoExt() const { return FSaveDialogAutoExt; }
    void SetSaveDialogAutoExt(bool AValue) { FSaveDialogAutoExt = AValue; }
    const UnicodeString& Title() const { return FTitle; }
    void SetTitle(const UnicodeString& AValue) { FTitle = AValue; }

protected:
    virtual TNUXFileDialogCustomWrapper* CreateWrapper(HWND AOwner, bool ASaveDialog);

private:
    UnicodeString FFileName;
    TNUXStringList* FFiles;
    UnicodeString FFilter;
    Integer FFilterIndex = 0;
    UnicodeString FInitialDir;
    TNUXFileDialogOptions FOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    bool FSaveDialogAutoExt = false;
    UnicodeString FTitle;
};

// --- Dialog frame and input ----------------------------------------------------------------------

// A modal dialog: Enter confirms, Esc cancels, Ctrl+Enter confirms too. Owned
// by a control, it stands over that control's form.
class TNUXDialogFrame : public TNUXForm {
    DECLARE_CLASS(TNUXDialogFrame, TNUXForm)
public:
    using TNUXForm::TNUXForm;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CMDialogKey(TMessage& Message) override;
};

class TNUXInputQueryDialog : public TNUXDialogFrame {
    DECLARE_CLASS(TNUXInputQueryDialog, TNUXDialogFrame)
public:
    // CreateNew.
    explicit TNUXInputQueryDialog(TComponent* AOwner);

    TNUXEdit* Edit() const { return FEdit; }
    TNUXLabel* Prompt() const { return FPrompt; }
    TNUXButton* ButtonOK() const { return FButtonOK; }
    TNUXButton* ButtonCancel() const { return FButtonCancel; }

protected:
    void Initialize() override;

private:
    TNUXEdit* FEdit = nullptr;
    TNUXLabel* FPrompt = nullptr;
    TNUXButton* FButtonOK = nullptr;
    TNUXButton* FButtonCancel = nullptr;
};

// Shows the input dialog with AValue, all of it selected; on OK writes the
// edited text back and returns True.
bool InputQuery(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AValue,
                TComponent* AOwner = nullptr);
// The same with the given selection.
bool InputQuery(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AValue, Integer ASelStart,
                Integer ASelLength, TComponent* AOwner = nullptr);
// The number's text in a numbers-only edit; on OK the text read as an
// integer, 0 when it is not one.
bool InputQueryInteger(const UnicodeString& ACaption, const UnicodeString& APrompt, Integer& AValue,
                       TComponent* AOwner = nullptr);

} // namespace v3
