#pragma once
// The "Placement Property" dialog: a custom form's master, whether and
// where it is pinned to it, the pin's indents and whether it stays inside
// the screen. Only OK writes into the placement.
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXGroupBox;
class TNUXSpinEdit;

// This generation's form over its own control set; version 3's is a property dialog of its own.
class TORVOSEPlacementEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEPlacementEditorForm, TNUXLocalizableForm)
public:
    explicit TORVOSEPlacementEditorForm(TComponent* AOwner);

    // True when closed with OK (and then saved).
    static bool Execute(TPYXFormPlacement* APlacement);

    void Load(TPYXFormPlacement* APlacement);
    void Save(TPYXFormPlacement* APlacement);

    TNUXGroupBox* gbMaster;
    TNUXComboBox* cbMaster;
    TNUXGroupBox* gbPinToMaster;
    TNUXComboBox* cbPosition;
    TNUXGroupBox* gbIndents;
    TNUXSpinEdit* seIndentLeft;
    TNUXSpinEdit* seIndentTop;
    TNUXSpinEdit* seIndentRight;
    TNUXSpinEdit* seIndentBottom;
    TNUXButton* btnReset;
    TNUXCheckBox* cbAutoPosition;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;

private:
    void CreateControls();
    void PinChanged(TObject*);
    void ResetClick(TObject*);
};
