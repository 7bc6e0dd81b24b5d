#pragma once
// The class library's task dialog: a caption, a text, an icon kind and
// buttons with their modal results, one of them the default. There is no
// system task dialog here; the toolkit that shows it installs a presenter at
// its start-up, and without one Execute fails. The message box is a task
// dialog made from the message box's flags.
#include <array>
#include <functional>

#include "platform/classes/Persistent.h"
#include "platform/classes/TypeInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/WinTypes.h"

enum TTaskDialogIcon : Byte { tdiNone, tdiWarning, tdiError, tdiInformation, tdiShield };

class TTaskDialogButtonItem : public TCollectionItem {
    DECLARE_CLASS(TTaskDialogButtonItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue) { FCaption = AValue; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    // Setting it clears the flag of the other buttons.
    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);

private:
    UnicodeString FCaption;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
};

class TTaskDialogButtons : public TCollection {
    DECLARE_CLASS(TTaskDialogButtons, TCollection)
public:
    TTaskDialogButtons() : TCollection(TTaskDialogButtonItem::StaticClass()) {}

    TTaskDialogButtonItem* Add() { return static_cast<TTaskDialogButtonItem*>(TCollection::Add()); }
    TTaskDialogButtonItem* GetItem(Integer Index) const { return static_cast<TTaskDialogButtonItem*>(Items(Index)); }
    // The default button, else nil.
    TTaskDialogButtonItem* DefaultButton() const;
};

class TCustomTaskDialog;
// Shows the dialog modally over the owner window and stores the pressed
// button's result in ModalResult; false when it could not be shown.
using TTaskDialogPresenter = std::function<bool(TCustomTaskDialog* ADialog, HWND AParent)>;

class TCustomTaskDialog : public TComponent {
    DECLARE_CLASS(TCustomTaskDialog, TComponent)
public:
    explicit TCustomTaskDialog(TComponent* AOwner);
    ~TCustomTaskDialog() override;

    // Through the installed presenter; false without one.
    virtual bool Execute(HWND AParent);

    TTaskDialogButtons* Buttons() const { return FButtons; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue) { FCaption = AValue; }
    TTaskDialogIcon MainIcon() const { return FMainIcon; }
    void SetMainIcon(TTaskDialogIcon AValue) { FMainIcon = AValue; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue) { FText = AValue; }

    static void SetPresenter(TTaskDialogPresenter APresenter);
    static bool HasPresenter();

private:
    TTaskDialogButtons* FButtons;
    UnicodeString FCaption;
    TTaskDialogIcon FMainIcon = tdiNone;
    TModalResult FModalResult = mrNone;
    UnicodeString FText;
};

class TTaskDialog : public TCustomTaskDialog {
    DECLARE_CLASS(TTaskDialog, TCustomTaskDialog)
public:
    using TCustomTaskDialog::TCustomTaskDialog;
};

DECLARE_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
DECLARE_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
             mbHelp, mbClose)

// The texts of a message box: its buttons' captions in TMsgDlgBtn order, and
// in TMsgDlgType order the caption of a box that names none.
struct TMessageBoxCaptions {
    std::array<UnicodeString, 12> Buttons;
    std::array<UnicodeString, 5> Kinds;
};
// The English ones.
const TMessageBoxCaptions& DefaultMessageBoxCaptions();

// Gives the dialog the kind's icon and caption (ACaption unless it is empty),
// the text, the buttons of the flags' button set and their default button;
// returns the kind.
TMsgDlgType SetupMessageBoxDialog(TCustomTaskDialog* ADialog, const UnicodeString& AText,
                                  const UnicodeString& ACaption, UINT AFlags, const TMessageBoxCaptions& ACaptions);

// Shows such a dialog over hWnd: the pressed button's identifier (IDOK..IDNO),
// 0 when it could not be shown (no presenter).
int MessageBoxW(HWND hWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT uType,
                const TMessageBoxCaptions& ACaptions = DefaultMessageBoxCaptions());
