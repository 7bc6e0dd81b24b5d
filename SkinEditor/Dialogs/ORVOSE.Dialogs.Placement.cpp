/*
 * Edits which form a custom skin form is attached to and how it is pinned there. Execute drives
 * the whole sequence: Load fills the controls from the placement, the dialog runs modally, and
 * Save writes back only after mrOk. The master belongs to the form itself, while side, indents and
 * the screen limit belong to the placement's pin object. Edits live only in the controls until
 * Save, so cancelling needs no undo.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Placement.h"

#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Runtime/PYX.Manager.h"

IMPLEMENT_CLASS(TORVOSEPlacementEditorForm)

namespace {
Integer PlacementSpinValue(TNUXSpinEdit* AEdit) { return AEdit->Value().AsInteger(); }
} // namespace

TORVOSEPlacementEditorForm::TORVOSEPlacementEditorForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEPlacementEditorForm", u"Placement Property", 300, 290);
    CreateControls();
}

void TORVOSEPlacementEditorForm::CreateControls()
{
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    gbMaster = New<TNUXGroupBox>(this);
    gbMaster->SetCaption(u"Master");
    ORVOSEPlaceControl(gbMaster, client, 8, 8, 284, 56);
    cbMaster = New<TNUXComboBox>(this);
    cbMaster->SetMode(cbmList);
    ORVOSEPlaceControl(cbMaster, gbMaster, 8, 24, 268, 22);

    gbPinToMaster = New<TNUXGroupBox>(this);
    gbPinToMaster->SetCaption(u"Pin to master");
    // The check box in the group's caption is the pinned flag itself; Load sets it and Save reads
    // it.
    gbPinToMaster->SetCheckBoxMode(msgcbNormal);
    gbPinToMaster->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSEPlacementEditorForm::PinChanged));
    ORVOSEPlaceControl(gbPinToMaster, client, 8, 72, 284, 150);
    cbPosition = New<TNUXComboBox>(this);
    cbPosition->SetMode(cbmList);
    // The order matters: the item index is stored directly as the default port, so Left is 0, Top
    // 1, Right 2 and Bottom 3. Reordering the list would change the meaning of saved placements.
    for (const char16_t* side : {u"Left", u"Top", u"Right", u"Bottom"})
        cbPosition->Items()->Add(side);
    ORVOSEPlaceControl(cbPosition, gbPinToMaster, 8, 24, 268, 22);
    gbIndents = New<TNUXGroupBox>(this);
    gbIndents->SetCaption(u"Indents");
    ORVOSEPlaceControl(gbIndents, gbPinToMaster, 8, 52, 268, 90);
    auto spin = [&](TNUXSpinEdit*& AEdit, Integer X, Integer Y) {
        AEdit = New<TNUXSpinEdit>(this);
        AEdit->OptionsValue()->SetMinValue(-32767);
        AEdit->OptionsValue()->SetMaxValue(32767);
        ORVOSEPlaceControl(AEdit, gbIndents, X, Y, 80, 22);
    };
    spin(seIndentLeft, 8, 24);
    spin(seIndentTop, 96, 24);
    spin(seIndentRight, 8, 56);
    spin(seIndentBottom, 96, 56);
    btnReset = New<TNUXButton>(this);
    btnReset->SetCaption(u"Reset");
    ORVOSEPlaceControl(btnReset, gbIndents, 184, 56, 76, 22);
    btnReset->SetOnClick(TNotifyEvent(this, &TORVOSEPlacementEditorForm::ResetClick));

    cbAutoPosition = New<TNUXCheckBox>(this);
    cbAutoPosition->SetCaption(u"Keep inside the screen");
    ORVOSEPlaceControl(cbAutoPosition, client, 8, 230, 284, 20);
    // Although captioned Apply, this button returns mrOk, so it closes the dialog and lets Execute
    // save.
    btnOk = ORVOSECreateDialogButton(this, client, u"Apply", 130, 258, mrOk);
    btnOk->SetDefault(true);
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 214, 258, mrCancel);
}

bool TORVOSEPlacementEditorForm::Execute(TPYXFormPlacement* APlacement)
{
    TPYXObjectPtr<TORVOSEPlacementEditorForm> dialog(New<TORVOSEPlacementEditorForm>(nullptr));
    dialog->Load(APlacement);
    if (dialog->ShowModal() != mrOk)
        return false;
    dialog->Save(APlacement);
    return true;
}

void TORVOSEPlacementEditorForm::Load(TPYXFormPlacement* APlacement)
{
    TPYXForm* form = APlacement->Form();
    // Lists the forms that may become the master, leaving out the form itself and those it
    // refuses. Each item carries its form as data, which Save reads back. Without a manager the
    // list stays empty.
    cbMaster->Items()->Clear();
    if (TPYXManager* manager = ORVOSESkinManager())
        for (TPYXForm* candidate : manager->Forms())
            if (candidate != form && form->CanBeMasterForm(candidate))
                cbMaster->AddItem(candidate->Name(), candidate);
    // Looked up by object rather than by name, so forms with equal names are not confused.
    cbMaster->SetItemIndexWithNotify(cbMaster->IndexOfObject(form->MasterForm()), true);
    TPYXFormPlacementPinnedToMaster* pin = APlacement->PinnedToMaster();
    gbPinToMaster->SetCheckBoxState(pin->Pinned());
    cbPosition->SetItemIndex(pin->DefaultPort());
    cbAutoPosition->SetChecked(pin->PreventExceedScreenEdges());
    const TRect indents = pin->PortsExtend();
    seIndentLeft->SetValue(indents.Left);
    seIndentTop->SetValue(indents.Top);
    seIndentRight->SetValue(indents.Right);
    seIndentBottom->SetValue(indents.Bottom);
    // Called directly so that the indent controls match the pinned flag even if setting the check
    // box raised no change event.
    PinChanged(nullptr);
}

void TORVOSEPlacementEditorForm::Save(TPYXFormPlacement* APlacement)
{
    // The cast holds because Load is the only place that adds items, and it attaches a TPYXForm to
    // each.
    APlacement->Form()->SetMasterForm(static_cast<TPYXForm*>(cbMaster->SelectedObject()));
    TPYXFormPlacementPinnedToMaster* pin = APlacement->PinnedToMaster();
    pin->SetPinned(gbPinToMaster->CheckBoxState());
    // With nothing selected the index is -1, which as a Byte would become 255; the lower bound
    // turns it into 0, the Left side.
    pin->SetDefaultPort(Byte(std::max(cbPosition->ItemIndex(), 0)));
    pin->SetPortsExtend(TRect{PlacementSpinValue(seIndentLeft), PlacementSpinValue(seIndentTop),
                              PlacementSpinValue(seIndentRight), PlacementSpinValue(seIndentBottom)});
    pin->SetPreventExceedScreenEdges(cbAutoPosition->Checked());
}

// Switches everything inside the indents group, the Reset button included. The side list sits
// outside that group and stays enabled.
void TORVOSEPlacementEditorForm::PinChanged(TObject*)
{
    const bool pinned = gbPinToMaster->CheckBoxState();
    for (Integer i = 0; i < gbIndents->ControlCount(); ++i)
        gbIndents->Controls(i)->SetEnabled(pinned);
}

// Clears the four indents only; master, side and pinned flag keep their values, and the placement
// changes only on Save.
void TORVOSEPlacementEditorForm::ResetClick(TObject*)
{
    for (TNUXSpinEdit* edit : {seIndentLeft, seIndentTop, seIndentRight, seIndentBottom})
        edit->SetValue(0);
}
