/*
 * Offers the named binding providers in a searchable, grouped list and returns the one the user
 * picks. Each row keeps a pointer to its provider and a hidden sort key that starts with the group
 * number, so sorting by the key also orders the groups. The same group number selects the caption
 * from a text separated by bars. The list is filled before the dialog is shown. Key presses in the
 * search box and in the list share one handler, so the selection can be moved while typing.
 */
#include "version3/SkinEditor/ORVOSE.BindingsEditor.AddProvider.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/StringUtils.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEBindingPropertyEditorAdd)

namespace {
// Without a language: other, layout items, skin providers.
constexpr char16_t SDefaultGroups[] = u"Other|Layout Items|Skin Providers";
// The second cell of a row. The list has only one column, so this cell is used for sorting and is
// not displayed.
constexpr Integer SortKeyColumn = 1;
} // namespace

TORVOSEBindingPropertyEditorAdd::TORVOSEBindingPropertyEditorAdd(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"ORVOSEBindingPropertyEditorAdd");
    SetCaption(u"Add Provider");
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetClientWidth(300);
    SetClientHeight(400);
    constexpr Integer pad = 8;

    edSearch = New<TNUXEdit>(this);
    edSearch->SetName(u"edSearch");
    edSearch->SetParent(this);
    edSearch->SetBounds(pad, pad, ClientWidth() - 2 * pad, 21);
    edSearch->SetAnchors({akLeft, akTop, akRight});
    edSearch->SetText(u"");
    edSearch->SearchMode()->SetActive(true);
    edSearch->SearchMode()->SetDelay(SearchDelay);
    edSearch->SetOnSearch(TNotifyEvent(this, &TORVOSEBindingPropertyEditorAdd::SearchChanged));
    edSearch->SetOnKeyDown(TKeyEvent(this, &TORVOSEBindingPropertyEditorAdd::NavigationKeyDown));

    btnOk = New<TNUXButton>(this);
    btnOk->SetName(u"btnOk");
    btnOk->SetParent(this);
    btnOk->SetBounds(ClientWidth() - 80 - pad, ClientHeight() - 25 - pad, 80, 25);
    btnOk->SetAnchors({akRight, akBottom});
    btnOk->SetCaption(u"OK");
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);

    lvProviders = New<TNUXListView>(this);
    lvProviders->SetName(u"lvProviders");
    lvProviders->SetParent(this);
    // The list starts at 37, below the search box, and ends one pad above the button. With the
    // button at 367 the height is 367 - 24 - 21 = 322, so the bottom is at 359.
    lvProviders->SetBounds(pad, 2 * pad + 21, ClientWidth() - 2 * pad, btnOk->Top() - 3 * pad - 21);
    lvProviders->SetAnchors({akLeft, akTop, akRight, akBottom});
    lvProviders->Columns()->Add();
    lvProviders->OptionsColumns()->SetVisible(false);
    lvProviders->OptionsColumns()->SetAutoWidth(true);
    lvProviders->OptionsView()->SetCells({});
    lvProviders->OptionsBehavior()->SetIncrementalSearch(true);
    lvProviders->OptionsSelection()->SetFocus(lvsfRow);
    lvProviders->OnGetItemGroupName =
        TNUXListViewGetItemGroupNameEvent(this, &TORVOSEBindingPropertyEditorAdd::ItemGroupName);
    lvProviders->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOSEBindingPropertyEditorAdd::ListSelect);
    lvProviders->SetOnKeyDown(TKeyEvent(this, &TORVOSEBindingPropertyEditorAdd::NavigationKeyDown));
    lvProviders->SetOnDblClick(TNotifyEvent(this, &TORVOSEBindingPropertyEditorAdd::ListDblClick));

    FGroups = SDefaultGroups;
    SetActiveControl(edSearch);
}

bool TORVOSEBindingPropertyEditorAdd::Execute(TComponent* AOwner, TComponent*& AComponent)
{
    std::unique_ptr<TORVOSEBindingPropertyEditorAdd, void (*)(TObject*)> dialog(
        New<TORVOSEBindingPropertyEditorAdd>(AOwner), [](TObject* AObject) { Free(AObject); });
    dialog->Refill();
    // OK without a focused row counts as a cancel. AComponent is left untouched in both cases.
    if (dialog->ShowModal() != mrOk || !dialog->FocusedProvider())
        return false;
    AComponent = dialog->FocusedProvider();
    return true;
}

void TORVOSEBindingPropertyEditorAdd::Localize()
{
    TNUXLocalizableForm::Localize();
    // The parts of a translated text must keep the order of the default, since GroupOf's number is
    // used as the index into them.
    FGroups = ReadLocalizedString(Name(), u"Group", SDefaultGroups);
}

Integer TORVOSEBindingPropertyEditorAdd::GroupOf(TComponent* AComponent)
{
    // Tested first, so a layout item that is also among the custom providers is grouped as a skin
    // provider.
    if (SkinEngineManager()->CustomProviders()->IndexOf(AComponent) >= 0)
        return 2;
    return dynamic_cast<TPYXLayoutCustomItem*>(AComponent) ? 1 : 0;
}

UnicodeString TORVOSEBindingPropertyEditorAdd::GroupCaption(Integer AGroup) const
{
    const std::vector<UnicodeString> parts = SplitString(FGroups, u"|");
    // Group 1 of the default text gives "Layout Items". A translation with too few parts gives an
    // empty caption instead of reading past the end.
    return AGroup < Integer(parts.size()) ? parts[size_t(AGroup)] : UnicodeString();
}

void TORVOSEBindingPropertyEditorAdd::Refill()
{
    const UnicodeString search = edSearch->Text();
    TNUXComponentList* providers = BindingProviders();
    lvProviders->BeginUpdate();
    try {
        lvProviders->Clear();
        for (Integer i = 0; i < providers->Count(); ++i) {
            TComponent* provider = providers->Items(i);
            const UnicodeString name = provider->Name();
            // A provider without a name is never listed, even with an empty search. Otherwise the
            // name only has to contain the search text, in upper or lower case.
            if (name.empty() || (!search.empty() && !ContainsText(name, search)))
                continue;
            TNUXListViewItem* row = lvProviders->AddItem();
            row->Add(name);
            // The group digit comes before the name: a layout item "Clock" gets "1Clock" and sorts
            // after each "0" key and before each "2" key. Text order matches group order only
            // while the group number has a single digit.
            row->Add(IntToStr(GroupOf(provider)) + name);
            // Only the pointer is kept. The row does not own the provider, so the provider must
            // exist as long as the row does.
            row->SetData(provider);
        }
    } catch (...) {
        // BeginUpdate must be matched by EndUpdate on this path too, or the list would stay in its
        // updating state after an exception.
        lvProviders->EndUpdate();
        throw;
    }
    lvProviders->EndUpdate();
    lvProviders->SortManual(SortKeyColumn, 1, vlstString);
    lvProviders->Regroup();
    // The row found for the search text is preferred, and the first row is the fallback. OK is
    // updated last because it depends on which row has the focus.
    TNUXListViewItem* focus = lvProviders->Items()->FindItem(search, 0);
    lvProviders->SelectOnly(focus ? focus : lvProviders->Items()->GetItem(0));
    UpdateOk();
}

bool TORVOSEBindingPropertyEditorAdd::ItemGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName)
{
    AName = GroupCaption(GroupOf(static_cast<TComponent*>(AItem->Data())));
    return true;
}

TComponent* TORVOSEBindingPropertyEditorAdd::FocusedProvider() const
{
    TNUXListViewItem* row = lvProviders->FocusedItem();
    return row ? static_cast<TComponent*>(row->Data()) : nullptr;
}

void TORVOSEBindingPropertyEditorAdd::UpdateOk() { btnOk->SetEnabled(lvProviders->FocusedItem() != nullptr); }

void TORVOSEBindingPropertyEditorAdd::NavigationKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // Combinations with Shift, Ctrl or Alt are left to the control that has the focus.
    if (!Shift.Empty())
        return;
    if (Key == VK_RETURN) {
        if (btnOk->Enabled())
            btnOk->Click();
        // Enter is consumed even when OK is disabled, so it has no other effect in the edit or the
        // list.
        Key = 0;
    } else if (Key == VK_UP || Key == VK_DOWN) {
        TNUXListViewItem* row = lvProviders->FocusedItem();
        const Integer last = lvProviders->GetItemCount() - 1;
        if (last >= 0) {
            // Without a focused row either arrow goes to the first one. At the ends the index is
            // clamped: Up on row 0 gives -1 and stays at 0, and Down on the last row stays there.
            const Integer index = row ? row->Index() + (Key == VK_UP ? -1 : 1) : 0;
            lvProviders->SelectOnly(lvProviders->Items()->GetItem(std::clamp(index, 0, last)));
        }
        UpdateOk();
        Key = 0;
    }
}

void TORVOSEBindingPropertyEditorAdd::ListDblClick(TObject*)
{
    // Follows the button's state, so a double click cannot accept the dialog while no row is
    // focused.
    if (btnOk->Enabled())
        SetModalResult(mrOk);
}

} // namespace v3
