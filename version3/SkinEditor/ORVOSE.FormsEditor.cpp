/*
 * Builds the modal dialog that lists a skin's custom forms and turns its buttons, menu items and
 * keys into calls to TORVOSEFormsHelper. The constructor makes the controls and actions; the
 * static Execute then stores the caller's callback, fills the list and shows the dialog. A list
 * row carries the pointer of its form, so a command finds its target through the row and not
 * through the displayed name. Creating and editing end in FormsChanged, which runs the callback
 * and refills the list, while deleting refills the list without it. Since the rows hold bare
 * pointers, the list has to be emptied before a listed form is destroyed.
 */
#include "version3/SkinEditor/ORVOSE.FormsEditor.h"

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEFormsEditorDialog)

namespace {

constexpr Integer DeleteQuestionMessage = 13;
constexpr Integer ButtonsWidth = 125;
constexpr Integer Pad = 8;

// ABounds holds edges, not a size, and is turned into left, top, width and height here. AForm
// becomes both owner and parent, so the control is freed together with the dialog.
template <class T>
T* Place(TORVOSEFormsEditorDialog* AForm, const char16_t* AName, TRect ABounds)
{
    auto* control = New<T>(AForm);
    control->SetName(AName);
    control->SetParent(AForm);
    control->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    return control;
}

TMenuItem* AddItem(TMenuItem* AParent, const char16_t* AName, const char16_t* ACaption, const TNotifyEvent& AOnClick)
{
    TMenuItem* item = AddMenuItem(AParent, ACaption, 0, AOnClick);
    item->SetName(AName);
    return item;
}

// The cast is unchecked: it relies on PopulateList having stored a TPYXForm pointer in the row. No
// row gives null, which is how "nothing selected" reaches the callers.
TPYXForm* FormOf(TNUXListViewItem* AItem) { return AItem ? static_cast<TPYXForm*>(AItem->Data()) : nullptr; }

} // namespace

TORVOSEFormsEditorDialog::TORVOSEFormsEditorDialog(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Forms", 545, 366)
{
    const Integer W = ClientWidth(), H = ClientHeight();
    // With a client width of 545 the buttons start at 428 and are 109 wide, so they end at 537,
    // one Pad from the edge. The list ends at 420, which leaves one Pad between the two.
    const Integer buttonLeft = W - ButtonsWidth + Pad, buttonWidth = ButtonsWidth - 2 * Pad;

    alActions = New<TActionList>(this);
    alActions->SetName(u"alActions");
    // Makes an action of this dialog with a plain key, without Ctrl, Shift or Alt. The list has to
    // exist already, because the action is put into it here.
    auto action = [this](const char16_t* AName, const char16_t* ACaption, UINT AKey,
                         void (TORVOSEFormsEditorDialog::*AExecute)(TObject*)) {
        auto* result = New<TAction>(this);
        result->SetName(AName);
        result->SetCaption(ACaption);
        result->SetShortCut(ShortCut(Word(AKey), {}));
        result->SetActionList(alActions);
        result->SetOnExecute(TNotifyEvent(this, AExecute));
        return result;
    };
    // The function keys have consecutive codes, so this is F2.
    acEdit = action(u"acEdit", u"&Edit...", VK_F1 + 1, &TORVOSEFormsEditorDialog::acEditExecute);
    acDelete = action(u"acDelete", u"&Delete", VK_DELETE, &TORVOSEFormsEditorDialog::acDeleteExecute);

    pmAdd = New<TNUXPopup>(this);
    pmAdd->SetName(u"pmAdd");
    // The frame items are enabled or disabled afresh each time the menu opens, through
    // UpdateCreateItems.
    pmAdd->SetOnPopup(TNotifyEvent(this, &TORVOSEFormsEditorDialog::pmAddPopup));
    miCreateNew = AddItem(pmAdd->Items(), u"miCreateNew", u"&New Form...",
                          TNotifyEvent(this, &TORVOSEFormsEditorDialog::miCreateNewClick));
    miCreateNew->SetDefault(true);
    AddMenuSeparator(pmAdd->Items());
    miCreatePlaylist = AddItem(pmAdd->Items(), u"miCreatePlaylist", u"&Playlist Frame",
                               TNotifyEvent(this, &TORVOSEFormsEditorDialog::miCreatePlaylistClick));
    miCreateEqualizer = AddItem(pmAdd->Items(), u"miCreateEqualizer", u"&Equalizer Frame",
                                TNotifyEvent(this, &TORVOSEFormsEditorDialog::miCreateEqualizerClick));

    lvTable = Place<TNUXListView>(this, u"lvTable", {Pad, Pad, W - ButtonsWidth, H - Pad});
    lvTable->SetAnchors({akLeft, akTop, akRight, akBottom});
    lvTable->Columns()->Add()->SetWidth(200);
    lvTable->Columns()->Add()->SetWidth(150);
    lvTable->Columns()->Items(0)->SetCaption(u"Name");
    lvTable->Columns()->Items(1)->SetCaption(u"Master");
    lvTable->OptionsSelection()->SetMultiSelect(true);
    lvTable->OnSelectItem = TNUXListViewSelectItemEvent(this, &TORVOSEFormsEditorDialog::lvTableSelectItem);
    // The double click calls the handler directly and not through acEdit, so the action's disabled
    // state does not stop it; acEditExecute checks the selection itself.
    lvTable->SetOnDblClick(TNotifyEvent(this, &TORVOSEFormsEditorDialog::acEditExecute));

    Integer y = Pad;
    // ATop is passed by value, so raising y afterwards moves just the next button. With a height
    // of 25 and a step of 31 the tops are 8, 39 and 70. The Close button passes its own top,
    // counted from the bottom.
    auto button = [&](const char16_t* AName, Integer ATop) {
        auto* result = Place<TNUXButton>(this, AName, {buttonLeft, ATop, buttonLeft + buttonWidth, ATop + 25});
        result->SetAnchors({akTop, akRight});
        y += 31;
        return result;
    };
    btnCreate = button(u"btnCreate", y);
    btnCreate->SetCaption(u"Create");
    btnCreate->SetKind(sbkDropDown);
    btnCreate->SetDropDownMenu(pmAdd);
    btnEdit = button(u"btnEdit", y);
    btnEdit->SetAction(acEdit);
    btnDelete = button(u"btnDelete", y);
    btnDelete->SetAction(acDelete);
    btnClose = button(u"btnClose", H - Pad - 25);
    // Replaces the top anchor set by the helper, so that Close stays at the bottom when the dialog
    // is resized.
    btnClose->SetAnchors({akRight, akBottom});
    btnClose->SetCaption(u"Close");
    btnClose->SetModalResult(mrOk);
    SetActiveControl(lvTable);
    // Comes last because it reads lvTable and sets both actions, which must all exist by now.
    UpdateActions();
}

void TORVOSEFormsEditorDialog::Execute(TComponent* AOwner, const std::function<void()>& ARebuildAll)
{
    // The dialog is freed on both ways out, after a normal close and before an exception is passed
    // on.
    auto* dialog = New<TORVOSEFormsEditorDialog>(AOwner);
    try {
        dialog->FRebuildAll = ARebuildAll;
        dialog->PopulateList();
        dialog->UpdateCreateItems();
        dialog->ShowModal();
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
}

TPYXForm* TORVOSEFormsEditorDialog::SelectedForm() const { return FormOf(lvTable->GetActiveItem()); }

void TORVOSEFormsEditorDialog::PopulateList()
{
    lvTable->BeginUpdate();
    try {
        // Has to be read before Clear, which removes the row it comes from. Afterwards the pointer
        // is just compared with the manager's forms and not followed, so a form that is gone
        // simply matches nothing.
        TPYXForm* selected = SelectedForm();
        lvTable->Clear();
        TNUXListViewItem* reselect = nullptr;
        TPYXManager* manager = SkinEngineManager();
        TPYXFormList* forms = manager->Forms();
        for (Integer i = 0; i < forms->Count(); ++i) {
            TPYXForm* form = forms->GetItem(i);
            if (!manager->IsCustomForm(form))
                continue;
            TNUXListViewItem* row = lvTable->AddItem();
            row->Add(form->Name());
            // A form without a master still gets its second cell, as an empty text.
            row->Add(form->MasterForm() ? form->MasterForm()->Name() : UnicodeString());
            row->SetData(form);
            if (form == selected)
                reselect = row;
        }
        if (reselect)
            lvTable->SelectOnly(reselect);
    } catch (...) {
        // EndUpdate runs on both ways out, otherwise an exception would leave the list locked in
        // its update state.
        lvTable->EndUpdate();
        throw;
    }
    lvTable->EndUpdate();
    UpdateActions();
}

void TORVOSEFormsEditorDialog::UpdateCreateItems()
{
    miCreatePlaylist->SetEnabled(TORVOSEFormsHelper::CanCreatePlaylist());
    miCreateEqualizer->SetEnabled(TORVOSEFormsHelper::CanCreateEqualizer());
}

void TORVOSEFormsEditorDialog::UpdateActions()
{
    // Delete works on the whole selection, Edit on the one form SelectedForm returns, so the two
    // can differ when several rows are selected.
    acDelete->SetEnabled(lvTable->HasSelection());
    acEdit->SetEnabled(TORVOSEFormsHelper::CanEditPlacement(SelectedForm()));
}

void TORVOSEFormsEditorDialog::FormsChanged()
{
    // Calling an empty std::function throws, so a caller may pass none. The main window is rebuilt
    // before the list here is refilled.
    if (FRebuildAll)
        FRebuildAll();
    PopulateList();
}

void TORVOSEFormsEditorDialog::miCreateNewClick(TObject*)
{
    UnicodeString name = SkinEngineManager()->GetUniqueName(UnicodeString(u"NewForm"));
    // A cancelled name dialog leaves before anything is created, so neither the callback nor the
    // list runs.
    if (!TORVOSENamePropertyEditor::Execute(name))
        return;
    TORVOSEFormsHelper::CreateForm(name);
    FormsChanged();
}

void TORVOSEFormsEditorDialog::miCreatePlaylistClick(TObject*)
{
    TORVOSEFormsHelper::CreatePlaylist();
    FormsChanged();
}

void TORVOSEFormsEditorDialog::miCreateEqualizerClick(TObject*)
{
    TORVOSEFormsHelper::CreateEqualizer();
    FormsChanged();
}

void TORVOSEFormsEditorDialog::acEditExecute(TObject*)
{
    // The cast gives null for an empty selection as well as for a form that is not a scene, so one
    // test covers both.
    auto* scene = dynamic_cast<TPYXScene*>(SelectedForm());
    if (!scene || !TORVOSEFormsHelper::CanEditPlacement(scene))
        return;
    if (TORVOSEPlacementPropertyEditor::Execute(scene->GetPlacement()))
        FormsChanged();
}

void TORVOSEFormsEditorDialog::acDeleteExecute(TObject*)
{
    // The second button, Cancel, is the default, so pressing Enter at once deletes nothing.
    if (ShowMessageBox(Handle(), ReadLocalizedMessage(DeleteQuestionMessage), Caption(),
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    // The rows go first: they would name freed forms meanwhile.
    std::vector<TPYXForm*> forms;
    // The pointers are copied out while the rows still exist; after Clear the selection could no
    // longer supply them. The loop runs backwards, so the forms are deleted in the reverse of the
    // selection's order.
    TNUXListViewItems* selection = lvTable->Selection();
    for (Integer i = selection->Count() - 1; i >= 0; --i)
        forms.push_back(FormOf(selection->GetItem(i)));
    lvTable->Clear();
    for (TPYXForm* form : forms)
        TORVOSEFormsHelper::DeleteForm(form);
    PopulateList();
    // Deleting a frame can make it possible to create that frame again.
    UpdateCreateItems();
}

} // namespace v3
