#pragma once
// The guideline dialog: the offset of a new or moved guideline of the design
// desktop and, for a new one, its orientation (0 horizontal, 1 vertical).
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXGroupBox;
class TNUXRadioBox;
class TNUXSpinEdit;

class TORVOSEGuidelineEditorDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEGuidelineEditorDialog, TNUXLocalizableForm)
public:
    explicit TORVOSEGuidelineEditorDialog(TComponent* AOwner);

    // Moving an existing guideline (AEditMode) keeps its orientation.
    static bool Execute(TComponent* AOwner, Integer& AOffset, bool AEditMode, Integer& AOrientation);

    void Load(Integer AOffset, bool AEditMode, Integer AOrientation);
    Integer Offset() const;
    Integer Orientation() const;

    TNUXGroupBox* G1;
    TNUXRadioBox* R1;
    TNUXRadioBox* R2;
    TNUXGroupBox* G2;
    TNUXSpinEdit* seOffset;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;
};
