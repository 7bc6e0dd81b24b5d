/*
 * Shows the skin's custom forms in a two-column table and turns buttons, double clicks and
 * dragging into changes on the running skin. Each change is made at once through the manager or
 * TORVOSEFormsHelper; then Refresh has the main window catch up and Fill rebuilds the table from
 * the manager's list. Rows carry bare TPYXForm pointers as node data, so the table must be emptied
 * or refilled when forms go away. There is no undoing on close: the Close button merely ends the
 * modal loop.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Forms.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Placement.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"

IMPLEMENT_CLASS(TORVOSEFormsEditorDialog)

namespace {
// Copies the pointers in the manager's order, so callers can loop over them while the manager's
// own list changes. Without a running skin the result is empty.
std::vector<TPYXForm*> SkinCustomForms()
{
    std::vector<TPYXForm*> forms;
    if (TPYXManager* manager = ORVOSESkinManager())
        for (TPYXForm* form : manager->Forms())
            if (form->IsCustomForm())
                forms.push_back(form);
    return forms;
}

} // namespace

TORVOSEFormsEditorDialog::TORVOSEFormsEditorDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEFormsEditorDialog", u"Forms", 440, 320, true);
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    lvTable = New<TNUXTreeList>(this);
    lvTable->SetParent(client);
    lvTable->SetBounds(8, 8, 332, 304);
    lvTable->SetAnchors({akLeft, akTop, akRight, akBottom});
    lvTable->Columns()->Add(u"Name")->SetWidth(160);
    lvTable->Columns()->Add(u"Master")->SetWidth(160);
    lvTable->OptionsSelection()->SetMultiSelect(true);
    lvTable->OptionsBehavior()->SetDragSorting(true);
    lvTable->SetOnSelectionChanged(TNotifyEvent(this, &TORVOSEFormsEditorDialog::SelectionChanged));
    lvTable->SetOnFocusedNodeChanged(TNotifyEvent(this, &TORVOSEFormsEditorDialog::SelectionChanged));
    lvTable->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TORVOSEFormsEditorDialog::NodeDblClicked));
    lvTable->SetOnDragSorting(TNotifyEvent(this, &TORVOSEFormsEditorDialog::DragSorting));
    Integer y = 8;
    // The shared y moves down 31 per button, 25 of height and 6 of gap, giving tops of 8, 39, 70
    // and 101. A null handler leaves the button without a click event, as Close needs only its
    // modal result.
    auto button = [&](TNUXButton*& AButton, const char16_t* ACaption, void (TORVOSEFormsEditorDialog::*AHandler)(TObject*)) {
        AButton = New<TNUXButton>(this);
        AButton->SetParent(client);
        AButton->SetBounds(348, y, 84, 25);
        AButton->SetAnchors({akTop, akRight});
        AButton->SetCaption(ACaption);
        if (AHandler)
            AButton->SetOnClick(TNotifyEvent(this, AHandler));
        y += 31;
    };
    button(btnCreate, u"Create", &TORVOSEFormsEditorDialog::CreateClick);
    button(btnEdit, u"Edit", &TORVOSEFormsEditorDialog::EditClick);
    button(btnDelete, u"Delete", &TORVOSEFormsEditorDialog::DeleteClick);
    button(btnClose, u"Close", nullptr);
    btnClose->SetModalResult(mrOk);
    // Takes Close out of the column and down to the bottom edge: with a client height of 320 its
    // top is 287, which leaves 8 pixels below it.
    btnClose->SetTop(ClientHeight() - 33);
    btnClose->SetAnchors({akRight, akBottom});
    Fill();
}

void TORVOSEFormsEditorDialog::Execute(TComponent* AOwner)
{
    TPYXObjectPtr<TORVOSEFormsEditorDialog> dialog(New<TORVOSEFormsEditorDialog>(AOwner));
    dialog->ShowModal();
}

void TORVOSEFormsEditorDialog::Fill()
{
    // Read before Clear, which drops the node that holds the pointer. Afterwards it serves just as
    // the key to find the form's new row.
    TPYXForm* focused = FocusedForm();
    lvTable->BeginUpdate();
    try {
        lvTable->Clear();
        for (TPYXForm* form : SkinCustomForms()) {
            TPYXForm* master = form->MasterForm();
            lvTable->RootNode()->AddChild({form->Name(), master ? master->Name() : UnicodeString()})->SetData(form);
        }
    } catch (...) {
        // Ends the update on the error path too, or the table would stay locked.
        lvTable->EndUpdate();
        throw;
    }
    lvTable->EndUpdate();
    if (focused)
        lvTable->SetFocusedNode(lvTable->RootNode()->Find(focused, false));
    UpdateActions();
}

TPYXForm* TORVOSEFormsEditorDialog::FocusedForm() const
{
    TNUXTreeListNode* node = lvTable->FocusedNode();
    return node ? static_cast<TPYXForm*>(node->Data()) : nullptr;
}

void TORVOSEFormsEditorDialog::UpdateActions()
{
    // Edit works on the one focused row, Delete on the whole selection, so the two buttons follow
    // different states.
    btnEdit->SetEnabled(FocusedForm() != nullptr);
    btnDelete->SetEnabled(lvTable->HasSelection());
}

void TORVOSEFormsEditorDialog::Refresh()
{
    if (TORVOSEMainForm* main = ORVOSEMainForm())
        main->FullRefresh();
}

bool TORVOSEFormsEditorDialog::CreateForm()
{
    TPYXManager* manager = ORVOSESkinManager();
    UnicodeString name = ORVOSEGetUniqueName(UnicodeString(u"NewForm"));
    if (!manager || !TORVOSEEditNameForm::Execute(this, name))
        return false;
    // Drops the focus so that Fill does not bring back the old row; the new form's row gets it
    // below.
    lvTable->SetFocusedNode(nullptr);
    TPYXForm* form = TORVOSEFormsHelper::CreateForm(name);
    Refresh();
    Fill();
    lvTable->SetFocusedNode(lvTable->RootNode()->Find(form, false));
    return true;
}

bool TORVOSEFormsEditorDialog::EditForm()
{
    TPYXForm* form = FocusedForm();
    if (!form || !TORVOSEPlacementEditorForm::Execute(form->Placement()))
        return false;
    Refresh();
    Fill();
    return true;
}

bool TORVOSEFormsEditorDialog::DeleteSelected()
{
    if (!lvTable->HasSelection())
        return false;
    const UnicodeString text = ReadLocalizedMessage(13);
    // The second button, Cancel, is the default, so a stray Enter deletes nothing.
    if (NUXMessageBox(Handle(), text.empty() ? UnicodeString(u"Delete the selected forms?") : text, Caption(),
                      MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return false;
    // The pointers are copied out first because clearing the table takes the selection with it.
    // The table is then emptied before any form is deleted, so no row points to a form that is
    // gone.
    std::vector<TPYXForm*> forms;
    for (Integer i = 0; i < lvTable->SelectedCount(); ++i)
        forms.push_back(static_cast<TPYXForm*>(lvTable->Selected(i)->Data()));
    lvTable->Clear();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        TORVOSEFormsHelper::DeleteForm(*it);
    Refresh();
    Fill();
    return true;
}

void TORVOSEFormsEditorDialog::ApplyListOrder()
{
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        return;
    std::vector<TPYXForm*> ordered;
    TNUXTreeListNode* root = lvTable->RootNode();
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        ordered.push_back(static_cast<TPYXForm*>(root->Children(i)->Data()));
    // Master scenes keep their slots; the custom ones are refilled in order.
    auto next = ordered.begin();
    // The slots are references into the manager's list. With M and N as masters, the slots M, A,
    // B, N, C and a dragged order of C, A, B become M, C, A, N, B. The test against the end stops
    // the refill if the table has fewer rows than there are custom slots.
    for (TPYXForm*& slot : manager->Forms())
        if (slot->IsCustomForm() && next != ordered.end())
            slot = *next++;
    Refresh();
    Fill();
}
