// The task dialog's data and its presenter hook.
#include "platform/vcl/Dialogs.h"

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
