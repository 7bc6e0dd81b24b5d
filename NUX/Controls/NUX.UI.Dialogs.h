#pragma once
// The small standard dialogs: the message box on the task dialog, the dialog
// key handling of code-built dialogs, the progress dialog's percentage and
// the localizable captions they share with the file dialog and the folder
// browser.
#include <array>

#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/MessageBoxFlags.h"

extern const TUnit NUXUIDialogsUnit;

// Our own pictures (BITMAP resources drawn by tools/dialog-pictures): the
// message box's warning, error and information (32 x 32), and the folder and
// file of the shell views (16 x 16).
inline constexpr const char16_t* MessageIconsResourceName = u"NUXMSGICONS";
inline constexpr const char16_t* ShellIconsResourceName = u"NUXSHELLICONS";

// One set per process; replaced when the language changes.
class TNUXDialogsStrs {
public:
    TNUXDialogsStrs() = delete;

    static void ResetLocalization();
    // Section "CommonDialogs" of the current language; an absent key or an
    // empty "|" part keeps the current text.
    static void ApplyLocalization();

    static UnicodeString FolderBrowserCaption;
    static UnicodeString SubFoldersCaption;
    static UnicodeString NewFolderCaption;
    static std::array<UnicodeString, 12> ButtonCaptions;
    static std::array<UnicodeString, 5> MsgBoxCaptions;
};

class TNUXMessageTaskDialog : public TTaskDialog {
    DECLARE_CLASS(TNUXMessageTaskDialog, TTaskDialog)
public:
    // Kind, icon, caption, buttons and default button from the flags of a
    // message box (SetupMessageBoxDialog), with the shared captions.
    TNUXMessageTaskDialog(const UnicodeString& AMessage, const UnicodeString& ACaption, Integer AFlags);

    TMsgDlgType Kind() const { return FKind; }

private:
    TMsgDlgType FKind = mtCustom;
};

// The pressed button's identifier (IDOK..IDNO), 0 when the dialog could not
// be shown.
Integer NUXMessageBox(HWND AOwner, const UnicodeString& AMessage, const UnicodeString& ACaption, Integer AFlags);

// The application's exception display: the innermost message in a message
// box with the error icon.
class TNUXExceptionMessageDialog {
public:
    TNUXExceptionMessageDialog() = delete;
    // Installs the application's show-exception hook; the unit's shutdown
    // removes it.
    static void Register();
    // The message of the innermost exception nested in E that has one.
    static UnicodeString InnermostMessage(const Exception& E);
};

// Enter applies when CanApply holds, Esc cancels.
class TNUXCustomDialog : public TNUXForm {
    DECLARE_CLASS(TNUXCustomDialog, TNUXForm)
public:
    using TNUXForm::TNUXForm;
    bool IsShortCut(TMessage& Message) override;

protected:
    virtual bool CanApply() { return true; }
    void CMDialogKey(TMessage& Message) override;
    void CreateParams(TCreateParams& Params) override;
};

class TNUXAeroPeek;
class TNUXButton;
class TNUXComboBox;
class TNUXEdit;
class TNUXLabel;
class TNUXStringList;

// OK and Cancel centred below what the dialog holds; OK is enabled exactly
// when CanApply holds.
class TNUXCustomInputDialog : public TNUXCustomDialog {
    DECLARE_CLASS(TNUXCustomInputDialog, TNUXCustomDialog)
public:
    // Empty, centred on the owner form, 335 wide inside a padding of 7.
    explicit TNUXCustomInputDialog(TComponent* AOwner);

    TNUXButton* ButtonOK() const { return FButtonOK; }
    TNUXButton* ButtonCancel() const { return FButtonCancel; }

protected:
    virtual void CreateControls();
    virtual void PlaceControls(TRect& R);

    void UpdateOKState();
    void EditorChanged(TObject*) { UpdateOKState(); }
    void DoShow() override;
    void Resize() override;

    TNUXButton* FButtonCancel = nullptr;
    TNUXButton* FButtonOK = nullptr;
};

// One prompt and one editor per value, stacked in order above the buttons.
class TNUXCustomInputQueryDialog : public TNUXCustomInputDialog {
    DECLARE_CLASS(TNUXCustomInputQueryDialog, TNUXCustomInputDialog)
public:
    using TNUXCustomInputDialog::TNUXCustomInputDialog;

    // The editors and labels, the buttons; the first editor is focused.
    void InitializeControls(Integer ACount);
    void SetPrompt(Integer AIndex, const UnicodeString& APrompt);

protected:
    virtual void CreateEditors(Integer ACount);
    virtual TClass GetEditorClass() = 0;
    virtual void InitializeEditor(TWinControl* AEditor) = 0;

    void PlaceControls(TRect& R) override;

    std::vector<TWinControl*> FEditors;
    std::vector<TNUXLabel*> FLabels;
};

// (dialog, value index, value text, var valid).
using TNUXInputQueryValidateEvent =
    std::function<void(TObject* Sender, Integer AIndex, const UnicodeString& AText, bool& AValid)>;

class TNUXInputQueryDialog : public TNUXCustomInputQueryDialog {
    DECLARE_CLASS(TNUXInputQueryDialog, TNUXCustomInputQueryDialog)
public:
    using TNUXCustomInputQueryDialog::TNUXCustomInputQueryDialog;

    // True when confirmed with OK; the whole text is selected at first.
    static bool Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AStr,
                        TComponent* AOwner = nullptr, TNUXInputQueryValidateEvent AValidateEvent = {});
    static bool Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, UnicodeString& AStr,
                        Integer ASelStart, Integer ASelLength, TComponent* AOwner = nullptr,
                        TNUXInputQueryValidateEvent AValidateEvent = {});
    static bool Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, Variant& AValue,
                        TComponent* AOwner = nullptr, TNUXInputQueryValidateEvent AValidateEvent = {});
    // EArgumentException with the class name when the counts differ.
    static bool Execute(const UnicodeString& ACaption, const std::vector<UnicodeString>& APrompts,
                        std::vector<Variant>& AValues, TComponent* AOwner = nullptr,
                        TNUXInputQueryValidateEvent AValidateEvent = {});

    void SetValue(Integer AIndex, const UnicodeString& APrompt, const Variant& AValue, Integer ASelStart = 0,
                  Integer ASelLength = 2147483647);
    TNUXEdit* Editor(Integer AIndex) const;

protected:
    bool CanApply() override;
    TClass GetEditorClass() override;
    void InitializeEditor(TWinControl* AEditor) override;

private:
    // The dialog with its values, not yet shown.
    static TNUXInputQueryDialog* Make(const UnicodeString& ACaption, const std::vector<UnicodeString>& APrompts,
                                      const std::vector<Variant>& AValues, TComponent* AOwner,
                                      TNUXInputQueryValidateEvent AValidateEvent);

    TNUXInputQueryValidateEvent FOnValidate;
};

// A list-only combo box of the given lines; OK needs a chosen line.
class TNUXSelectQueryDialog : public TNUXCustomInputQueryDialog {
    DECLARE_CLASS(TNUXSelectQueryDialog, TNUXCustomInputQueryDialog)
public:
    using TNUXCustomInputQueryDialog::TNUXCustomInputQueryDialog;

    static bool Execute(const UnicodeString& ACaption, const UnicodeString& APrompt, TNUXStringList* AValues,
                        Integer& AItemIndex, TComponent* AOwner = nullptr);
    TNUXComboBox* GetComboBox() const;

protected:
    bool CanApply() override;
    TClass GetEditorClass() override;
    void InitializeEditor(TWinControl* AEditor) override;
};

class TNUXProgressBar;

// Shown by its owner; Cancel (button, Esc, the window's close button) only
// disables itself and tells OnCancel: the owner closes the dialog.
class TNUXProgressDialog : public TNUXForm {
    DECLARE_CLASS(TNUXProgressDialog, TNUXForm)
public:
    explicit TNUXProgressDialog(TComponent* AOwner);
    ~TNUXProgressDialog() override;

    virtual void Progress(Int64 APosition, Int64 ATotal, const UnicodeString& AText);

    bool ShowProgressInCaption() const { return FShowProgressInCaption; }
    void SetShowProgressInCaption(bool AValue) { FShowProgressInCaption = AValue; }
    const UnicodeString& TextCaption() const { return FTextCaption; }
    void SetTextCaption(const UnicodeString& AValue) { FTextCaption = AValue; }
    const UnicodeString& TextProgress() const { return FTextProgress; }
    void SetTextProgress(const UnicodeString& AValue) { FTextProgress = AValue; }
    const TNotifyEvent& OnCancel() const { return FOnCancel; }
    void SetOnCancel(const TNotifyEvent& e) { FOnCancel = e; }
    TNUXButton* CancelButton() const { return FCancelButton; }
    TNUXProgressBar* ProgressBar() const { return FProgressBar; }
    TNUXLabel* TextLabel() const { return FTextLabel; }

protected:
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void CancelClick(TObject*);

    TNUXAeroPeek* FAeroPeak = nullptr;
    bool FShowProgressInCaption = false;
    UnicodeString FTextCaption;
    UnicodeString FTextProgress;
    TNotifyEvent FOnCancel;
    TNUXButton* FCancelButton;
    TNUXProgressBar* FProgressBar;
    TNUXLabel* FTextLabel;
};

// 100 x position / total in 64 bits, a total below 1 counting as 1, clamped
// to 0..100.
Integer NUXProgressPercent(Int64 APosition, Int64 ATotal);

class TNUXImageComboBox;
class TNUXIniFile;
class TNUXImageList;

// Chooses the program's language among the language files: each listed by
// its name with its icon, sorted by name; a file whose header or icon cannot
// be read is listed without an image.
class TNUXCustomLanguageDialog : public TNUXForm {
    DECLARE_CLASS(TNUXCustomLanguageDialog, TNUXForm)
public:
    explicit TNUXCustomLanguageDialog(TComponent* AOwner);
    void AfterConstruction() override;

    TNUXImageComboBox* Editor() const { return FEditor; }
    TNUXImageList* Images() const { return FImages; }

protected:
    using TLanguageProc = std::function<void(Integer AIndex)>;
    // Loads each language into ALangInfo and then calls AProc with its index.
    virtual void EnumLanguages(TNUXIniFile* ALangInfo, const TLanguageProc& AProc) = 0;
    // The user's interface language, else English (0x409), else the first.
    virtual void SelectDefault();

private:
    void Populate();

    TNUXImageComboBox* FEditor;
    TNUXImageList* FImages;
};

class TNUXLanguageDialog : public TNUXCustomLanguageDialog {
    DECLARE_CLASS(TNUXLanguageDialog, TNUXCustomLanguageDialog)
public:
    // The *.lng files of the languages folder; always without form resource.
    explicit TNUXLanguageDialog(TComponent* AOwner, Integer ADummy = 0);
    ~TNUXLanguageDialog() override;

    // Modal; the chosen language becomes the current localization whatever
    // the dialog's result.
    static void Execute(HWND AParentWnd);

    TNUXStringList* LangFiles() const { return FLangFiles; }

protected:
    void EnumLanguages(TNUXIniFile* ALangInfo, const TLanguageProc& AProc) override;

private:
    TNUXStringList* FLangFiles;
};
