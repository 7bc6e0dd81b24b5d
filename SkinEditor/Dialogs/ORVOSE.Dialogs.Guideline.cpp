/*
 * Asks for a guideline's offset and orientation in a small modal dialog. Execute creates the form,
 * Load puts the caller's values into the controls, and after OK Offset and Orientation read them
 * back. The dialog object lives for one call of Execute.
 */
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Guideline.h"

#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEngine/Document/PYX.Skins.h"

IMPLEMENT_CLASS(TORVOSEGuidelineEditorDialog)

TORVOSEGuidelineEditorDialog::TORVOSEGuidelineEditorDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    ORVOSESetUpDialog(this, u"ORVOSEGuidelineEditorDialog", u"Guideline", 240, 186);
    TNUXPanel* client = ORVOSECreateDialogClientPanel(this);
    G1 = New<TNUXGroupBox>(this);
    G1->SetCaption(u"Orientation");
    ORVOSEPlaceControl(G1, client, 8, 8, 224, 76);
    R1 = New<TNUXRadioBox>(this);
    R1->SetCaption(u"Horizontal");
    ORVOSEPlaceControl(R1, G1, 8, 24, 200, 20);
    R2 = New<TNUXRadioBox>(this);
    R2->SetCaption(u"Vertical");
    ORVOSEPlaceControl(R2, G1, 8, 48, 200, 20);
    G2 = New<TNUXGroupBox>(this);
    G2->SetCaption(u"Offset");
    ORVOSEPlaceControl(G2, client, 8, 92, 224, 56);
    seOffset = New<TNUXSpinEdit>(this);
    seOffset->OptionsValue()->SetMinValue(0);
    seOffset->OptionsValue()->SetMaxValue(32767);
    ORVOSEPlaceControl(seOffset, G2, 8, 24, 100, 22);
    btnOk = ORVOSECreateDialogButton(this, client, u"OK", 70, 154, mrOk);
    btnOk->SetDefault(true);
    btnCancel = ORVOSECreateDialogButton(this, client, u"Cancel", 154, 154, mrCancel);
}

bool TORVOSEGuidelineEditorDialog::Execute(TComponent* AOwner, Integer& AOffset, bool AEditMode,
                                           Integer& AOrientation)
{
    TPYXObjectPtr<TORVOSEGuidelineEditorDialog> dialog(New<TORVOSEGuidelineEditorDialog>(AOwner));
    dialog->Load(AOffset, AEditMode, AOrientation);
    // Any result but OK returns before the assignments, so the caller's offset and orientation
    // keep their values.
    if (dialog->ShowModal() != mrOk)
        return false;
    AOffset = dialog->Offset();
    AOrientation = dialog->Orientation();
    return true;
}

void TORVOSEGuidelineEditorDialog::Load(Integer AOffset, bool AEditMode, Integer AOrientation)
{
    R1->SetChecked(AOrientation == 0);
    R2->SetChecked(AOrientation == 1);
    // In edit mode the disabled group keeps the loaded choice, so an orientation of 0 or 1 comes
    // back from Execute unchanged.
    G1->SetEnabled(!AEditMode);
    seOffset->SetValue(AOffset);
}

Integer TORVOSEGuidelineEditorDialog::Offset() const { return seOffset->Value().AsInteger(); }

// Only R1 is asked: everything but a checked Horizontal reads as 1, including the case where
// neither button is checked.
Integer TORVOSEGuidelineEditorDialog::Orientation() const { return R1->Checked() ? 0 : 1; }
