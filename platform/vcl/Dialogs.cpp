// The task dialog's data, its presenter hook and the message box on it.
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TTaskDialogButtonItem)
IMPLEMENT_CLASS(TTaskDialogButtons)
IMPLEMENT_CLASS(TCustomTaskDialog)
IMPLEMENT_CLASS(TTaskDialog)

namespace {

TTaskDialogPresenter& Presenter()
{
    static TTaskDialogPresenter presenter;
    return presenter;
}

} // namespace

void TTaskDialogButtonItem::SetDefault(bool AValue)
{
    if (AValue)
        if (auto* buttons = dynamic_cast<TTaskDialogButtons*>(Collection()))
            for (Integer i = 0; i < buttons->Count(); ++i)
                buttons->GetItem(i)->FDefault = false;
    FDefault = AValue;
}

TTaskDialogButtonItem* TTaskDialogButtons::DefaultButton() const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Default())
            return GetItem(i);
    return nullptr;
}

TCustomTaskDialog::TCustomTaskDialog(TComponent* AOwner) : TComponent(AOwner), FButtons(New<TTaskDialogButtons>()) {}

TCustomTaskDialog::~TCustomTaskDialog() { Free(FButtons); }

bool TCustomTaskDialog::Execute(HWND AParent)
{
    FModalResult = mrNone;
    const TTaskDialogPresenter& presenter = Presenter();
    return presenter && presenter(this, AParent);
}

void TCustomTaskDialog::SetPresenter(TTaskDialogPresenter APresenter) { Presenter() = std::move(APresenter); }

bool TCustomTaskDialog::HasPresenter() { return bool(Presenter()); }

// --- Message box -------------------------------------------------------------------------

namespace {

constexpr TModalResult ButtonResults[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                          12,    13,   14,   -1,       mrClose};

bool HasAll(UINT AFlags, UINT AMask) { return (AFlags & AMask) == AMask; }

TMsgDlgType KindOf(UINT AFlags)
{
    if (HasAll(AFlags, MB_ICONWARNING))
        return mtWarning;
    if (HasAll(AFlags, MB_ICONERROR))
        return mtError;
    if (HasAll(AFlags, MB_ICONINFORMATION))
        return mtInformation;
    if (HasAll(AFlags, MB_ICONQUESTION))
        return mtConfirmation;
    return mtCustom;
}

std::vector<TMsgDlgBtn> ButtonsOf(UINT AFlags)
{
    if (HasAll(AFlags, MB_RETRYCANCEL))
        return {mbRetry, mbCancel};
    if (HasAll(AFlags, MB_YESNO))
        return {mbYes, mbNo};
    if (HasAll(AFlags, MB_YESNOCANCEL))
        return {mbYes, mbNo, mbCancel};
    if (HasAll(AFlags, MB_ABORTRETRYIGNORE))
        return {mbAbort, mbRetry, mbIgnore};
    if (HasAll(AFlags, MB_OKCANCEL))
        return {mbOK, mbCancel};
    return {mbOK};
}

} // namespace

const TMessageBoxCaptions& DefaultMessageBoxCaptions()
{
    static const TMessageBoxCaptions captions{
        {u"&Yes", u"&No", u"OK", u"Cancel", u"&Abort", u"&Retry", u"&Ignore", u"&All", u"N&o to All",
         u"Yes to &All", u"&Help", u"&Close"},
        {u"Warning", u"Error", u"Information", u"Confirm", u""}};
    return captions;
}

TMsgDlgType SetupMessageBoxDialog(TCustomTaskDialog* ADialog, const UnicodeString& AText,
                                  const UnicodeString& ACaption, UINT AFlags, const TMessageBoxCaptions& ACaptions)
{
    const TMsgDlgType kind = KindOf(AFlags);
    static constexpr TTaskDialogIcon icons[] = {tdiWarning, tdiError, tdiInformation, tdiInformation, tdiNone};
    ADialog->SetMainIcon(icons[kind]);
    ADialog->SetCaption(!ACaption.empty() ? ACaption : ACaptions.Kinds[kind]);
    ADialog->SetText(AText);

    const std::vector<TMsgDlgBtn> buttons = ButtonsOf(AFlags);
    for (TMsgDlgBtn button : buttons) {
        TTaskDialogButtonItem* item = ADialog->Buttons()->Add();
        item->SetCaption(ACaptions.Buttons[button]);
        item->SetModalResult(ButtonResults[button]);
    }
    static constexpr UINT defaultMasks[] = {0, MB_DEFBUTTON2, MB_DEFBUTTON3, MB_DEFBUTTON4};
    Integer chosen = 0;
    for (Integer p = std::min(Integer(buttons.size()) - 1, 3); p >= 0; --p)
        if (defaultMasks[p] & AFlags) {
            chosen = p;
            break;
        }
    ADialog->Buttons()->GetItem(chosen)->SetDefault(true);
    return kind;
}

int MessageBoxW(HWND hWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT uType,
                const TMessageBoxCaptions& ACaptions)
{
    std::unique_ptr<TTaskDialog, void (*)(TTaskDialog*)> dialog(New<TTaskDialog>(nullptr),
                                                               [](TTaskDialog* d) { Free(d); });
    SetupMessageBoxDialog(dialog.get(), AText, ACaption, uType, ACaptions);
    return dialog->Execute(hWnd) ? dialog->ModalResult() : 0;
}
