#pragma once
// The class library's task dialog: a caption, a text, an icon kind and
// buttons with their modal results, one of them the default. There is no
// system task dialog here; the toolkit that shows it installs a presenter at
// its start-up, and without one Execute fails.
#include <functional>

#include "platform/classes/Persistent.h"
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
