/*
 * Shows a modal list of the skin manager's custom providers and acts on them directly. Each row
 * carries its provider as data, so the commands find their target through the focused or selected
 * rows. After a create, rename or delete the list is cleared and refilled from the manager, not
 * patched. Execute keeps the order the dialog needs: construct, build the create menu, fill the
 * list, show. UpdateActions ties the four actions to the size of the selection and runs on each
 * selection event and after each refill.
 */
#include "version3/SkinEditor/ORVOSE.CustomProvidersEditor.h"

#include <memory>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSECustomProvidersEditorDialog)

TORVOSECustomProvidersEditorDialog::TORVOSECustomProvidersEditorDialog(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSECustomProvidersEditorDialog");
    SetCaption(u"Custom Providers");
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(420);
    SetClientHeight(360);
    constexpr Integer pad = 8, bw = 96, bh = 25;
    // With the client width of 420 the button column starts at 420 - 96 - 8 = 316; the list then
    // takes 316 - 16 = 300 pixels, leaving one pad between the two.
    const Integer buttonsLeft = ClientWidth() - bw - pad;

    alActions = New<TActionList>(this);
    const auto action = [this](const char16_t* AName, const char16_t* ACaption, TShortCut AShortCut,
                               void (TORVOSECustomProvidersEditorDialog::*AExecute)(TObject*)) {
        return AddDialogAction(alActions, AName, ACaption, AShortCut, TNotifyEvent(this, AExecute));
    };
    // VK_F1 + 1 is the F2 key; the sum is an int, hence the cast to Word.
    acRename = action(u"acRename", u"Rename...", ShortCut(Word(VK_F1 + 1), {}), &TORVOSECustomProvidersEditorDialog::RenameExecute);
    acParameters = action(u"acParameters", u"Parameters...", ShortCut(VK_F4, {}),
                          &TORVOSECustomProvidersEditorDialog::ParametersExecute);
    acLinks = action(u"acLinks", u"Links...", 0, &TORVOSECustomProvidersEditorDialog::LinksExecute);
    acDelete = action(u"acDelete", u"Delete", ShortCut(VK_DELETE, {}), &TORVOSECustomProvidersEditorDialog::DeleteExecute);

    pmAdd = New<TNUXPopup>(this);
    pmAdd->SetName(u"pmAdd");

    Integer top = pad;
    // Stacks the buttons through the captured top: Create stands at 8 and moves top to 39, the
    // extra 6 below it puts Rename at 45, and the following ones come 31 pixels apart.
    const auto button = [this, buttonsLeft, &top](const char16_t* AName, TAction* AAction) {
        auto* result = New<TNUXButton>(this);
        result->SetName(AName);
        result->SetParent(this);
        result->SetBounds(buttonsLeft, top, bw, bh);
        result->SetAnchors({akTop, akRight});
        if (AAction)
            result->SetAction(AAction);
        top += bh + 6;
        return result;
    };
    // Has no action, so UpdateActions never disables it: creating must work with an empty list
    // too.
    btnCreate = button(u"btnCreate", nullptr);
    btnCreate->SetCaption(u"Create");
    btnCreate->SetKind(sbkDropDown);
    btnCreate->SetDropDownMenu(pmAdd);
    top += 6;
    btnRename = button(u"btnRename", acRename);
    btnEdit = button(u"btnEdit", acParameters);
    btnLinks = button(u"btnLinks", acLinks);
    btnDelete = button(u"btnDelete", acDelete);
    btnClose = New<TNUXButton>(this);
    btnClose->SetName(u"btnClose");
    btnClose->SetParent(this);
    btnClose->SetBounds(buttonsLeft, ClientHeight() - bh - pad, bw, bh);
    btnClose->SetAnchors({akRight, akBottom});
    btnClose->SetCaption(u"Close");
    btnClose->SetModalResult(mrOk);

    lvTable = New<TNUXListView>(this);
    lvTable->SetName(u"lvTable");
    lvTable->SetParent(this);
    lvTable->SetBounds(pad, pad, buttonsLeft - 2 * pad, ClientHeight() - 2 * pad);
    lvTable->SetAnchors({akLeft, akTop, akRight, akBottom});
    lvTable->Columns()->Add();
    lvTable->OptionsColumns()->SetVisible(false);
    lvTable->OptionsColumns()->SetAutoWidth(true);
    lvTable->OptionsView()->SetCells({});
    lvTable->OptionsSelection()->SetFocus(lvsfRow);
    lvTable->OptionsSelection()->SetMultiSelect(true);
    // The handlers must be set before Refill runs, since its Regroup needs the group names.
    lvTable->OnGetItemGroupName =
        TNUXListViewGetItemGroupNameEvent(this, &TORVOSECustomProvidersEditorDialog::ItemGroupName);
    lvTable->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOSECustomProvidersEditorDialog::ListSelect);
    lvTable->SetOnDblClick(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::ListDblClick));
    SetActiveControl(lvTable);
    UpdateActions();
}

void TORVOSECustomProvidersEditorDialog::Execute(TComponent* AOwner)
{
    // The deleter goes through Free, so the dialog is destroyed even when filling or showing it
    // throws.
    std::unique_ptr<TORVOSECustomProvidersEditorDialog, void (*)(TObject*)> dialog(
        New<TORVOSECustomProvidersEditorDialog>(AOwner), [](TObject* AObject) { Free(AObject); });
    dialog->BuildCreateMenu();
    dialog->Refill();
    dialog->ShowModal();
}

void TORVOSECustomProvidersEditorDialog::BuildCreateMenu()
{
    // Cleared first, so that a second call does not list the kinds twice.
    pmAdd->Items()->Clear();
    const std::vector<TORVOSECustomProviderInfoClass>& kinds = CustomProvidersRepository().Items();
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto* item = New<TMenuItem>(this);
        item->SetCaption(ClassDisplayName(kinds[i]->ProviderClass()));
        // The tag is the kind's index in the repository; CreateProvider looks it up there again,
        // so the repository's order must not change between building the menu and the click.
        item->SetTag(Integer(i));
        item->SetOnClick(TNotifyEvent(this, &TORVOSECustomProvidersEditorDialog::CreateClick));
        pmAdd->Items()->Add(item);
    }
}

void TORVOSECustomProvidersEditorDialog::Refill()
{
    // Read before the rows go: afterwards only the provider's pointer can tell which new row was
    // the focused one.
    TComponent* focused = FocusedProvider();
    TNUXComponentList* providers = SkinEngineManager()->CustomProviders();
    lvTable->BeginUpdate();
    try {
        lvTable->Clear();
        for (Integer i = 0; i < providers->Count(); ++i) {
            TNUXListViewItem* row = lvTable->AddItem();
            row->Add(providers->Items(i)->Name());
            row->SetData(providers->Items(i));
        }
    } catch (...) {
        // EndUpdate must match BeginUpdate on the failing path as well, or the list would stay
        // locked.
        lvTable->EndUpdate();
        throw;
    }
    lvTable->EndUpdate();
    lvTable->Regroup();
    // Finds the row by its provider, not by its index, so the focus survives a change of order.
    Focus(focused);
    UpdateActions();
}

void TORVOSECustomProvidersEditorDialog::Focus(TComponent* AProvider)
{
    // A null provider, or one no longer listed, gives -1 and leaves the selection as it is.
    const Integer index = AProvider ? lvTable->Items()->IndexOfData(AProvider) : -1;
    if (index >= 0)
        lvTable->SelectOnly(lvTable->Items()->GetItem(index));
}

bool TORVOSECustomProvidersEditorDialog::ItemGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName)
{
    // The class alone makes the group, so providers of one class fall under one heading.
    AName = ClassDisplayName(AItem->Data()->ClassType());
    return true;
}

TComponent* TORVOSECustomProvidersEditorDialog::FocusedProvider() const
{
    // The cast holds because Refill stores nothing but the manager's components as row data.
    TNUXListViewItem* row = lvTable->FocusedItem();
    return row ? static_cast<TComponent*>(row->Data()) : nullptr;
}

void TORVOSECustomProvidersEditorDialog::UpdateActions()
{
    // With three rows selected only Delete is enabled, as the other commands work on a single
    // provider.
    const Integer selected = lvTable->Selection()->Count();
    acRename->SetEnabled(selected == 1);
    acParameters->SetEnabled(selected == 1);
    acLinks->SetEnabled(selected == 1);
    acDelete->SetEnabled(selected >= 1);
}

TComponent* TORVOSECustomProvidersEditorDialog::CreateProvider(Integer AIndex)
{
    const std::vector<TORVOSECustomProviderInfoClass>& kinds = CustomProvidersRepository().Items();
    // The index comes from a menu tag or an outside caller, so both ends are checked before the
    // name is asked.
    if (AIndex < 0 || AIndex >= Integer(kinds.size()))
        return nullptr;
    UnicodeString name = SkinEngineManager()->GetUniqueName(UnicodeString(SNewProviderName));
    if (!TORVOSENamePropertyEditor::Execute(name))
        return nullptr;
    TComponent* provider = SkinEngineManager()->AddCustomProvider(name, kinds[size_t(AIndex)]->ProviderClass());
    // Refill brings back the focus of the old row; the new provider must therefore be focused
    // after it.
    Refill();
    Focus(provider);
    UpdateActions();
    return provider;
}

void TORVOSECustomProvidersEditorDialog::CreateClick(TObject* Sender)
{
    CreateProvider(static_cast<TMenuItem*>(Sender)->Tag());
}

void TORVOSECustomProvidersEditorDialog::RenameExecute(TObject*)
{
    TComponent* provider = FocusedProvider();
    if (!provider)
        return;
    UnicodeString name = provider->Name();
    if (!TORVOSENamePropertyEditor::Execute(name))
        return;
    // The row shows a text taken at the last refill, so the list has to be filled again to show
    // the new name.
    provider->SetName(name);
    Refill();
}

void TORVOSECustomProvidersEditorDialog::ParametersExecute(TObject*)
{
    TComponent* provider = FocusedProvider();
    // Does nothing without a focused row or when the provider's class has no editor info. Edit's
    // result can be dropped, since the rows show only names and classes.
    if (TORVOSECustomProviderInfoClass info = provider ? FindCustomProviderInfo(provider->ClassType()) : nullptr)
        info->Edit(provider);
}

void TORVOSECustomProvidersEditorDialog::LinksExecute(TObject*)
{
    TComponent* provider = FocusedProvider();
    TPYXBindings* bindings = nullptr;
    // The link editor opens only if the provider hands out a bindings object; otherwise the
    // command ends silently.
    if (provider && GetBindings(provider, bindings) && bindings)
        TORVOSEBindingPropertyEditor::Execute(bindings);
}

void TORVOSECustomProvidersEditorDialog::DeleteExecute(TObject*)
{
    const UnicodeString question =
        ReadLocalizedString(u"MSG", u"14", u"Are you sure you want to delete the selected items?");
    // MB_DEFBUTTON2 makes Cancel the default, so a stray Enter deletes nothing. The focused row is
    // looked at only after the user has confirmed.
    if (ShowMessageBox(Handle(), question, Caption(), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK ||
        !lvTable->FocusedItem())
        return;
    // Taken first: freeing a provider changes the rows.
    std::vector<TComponent*> selected;
    for (Integer i = 0; i < lvTable->Selection()->Count(); ++i)
        selected.push_back(static_cast<TComponent*>(lvTable->Selection()->GetItem(i)->Data()));
    // No row may hold a freed provider.
    lvTable->Clear();
    // Freed from the last selected to the first: A, B, C go as C, B, A. The pointers in the vector
    // are dead after this loop.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        Free(*it);
    Refill();
}

// Runs the same action as the button and F4, so a double click edits the focused provider.
void TORVOSECustomProvidersEditorDialog::ListDblClick(TObject*) { acParameters->Execute(); }

} // namespace v3
