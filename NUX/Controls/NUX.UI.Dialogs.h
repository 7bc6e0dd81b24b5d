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

DECLARE_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
DECLARE_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
             mbHelp, mbClose)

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
    using TMsgDlgBtns = std::vector<TMsgDlgBtn>;

    // Kind, icon, caption, buttons and default button from the flags of a
    // message box.
    TNUXMessageTaskDialog(const UnicodeString& AMessage, const UnicodeString& ACaption, Integer AFlags);

    TMsgDlgType Kind() const { return FKind; }

private:
    TMsgDlgType FKind = mtCustom;
};

// The pressed button's identifier (IDOK..IDNO), 0 when the dialog could not
// be shown.
Integer NUXMessageBox(HWND AOwner, const UnicodeString& AMessage, const UnicodeString& ACaption, Integer AFlags);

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
class TNUXLabel;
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
