#pragma once
// The "Place Property" dialog: how a skin control lies in its parent
// (anchors, margins, size, Z-order) with a preview of the rectangle the
// place helper makes of it. Apply and OK write into the control; the edits
// stay in the dialog until then.
#include "NUX/UI/NUX.UI.Forms.h"
#include "SkinEngine/Controls/PYX.Controls.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXLabel;
class TNUXPanel;
class TNUXSpinEdit;

class TORVOSEPlaceInfoEditorForm : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEPlaceInfoEditorForm, TNUXLocalizableForm)
public:
    explicit TORVOSEPlaceInfoEditorForm(TComponent* AOwner);
    ~TORVOSEPlaceInfoEditorForm() override;

    // The control needs a parent.
    void Load(TPYXControl* AControl);
    void Save(TPYXControl* AControl);
    // Anchors left and top; the size of the skin's frame where it may change.
    void Reset();
    // The control's rectangle in the preview's coordinates.
    TRect PreviewRect();

    bool CanResizeByWidth() const { return FCanResizeByWidth; }
    bool CanResizeByHeight() const { return FCanResizeByHeight; }
    bool Modified() const { return FModified; }

    // Each generation's own form of its place editor, over its own control set.
    TNUXCheckBox* cbAnchorLeft;
    TNUXCheckBox* cbAnchorTop;
    TNUXCheckBox* cbAnchorRight;
    TNUXCheckBox* cbAnchorBottom;
    TNUXSpinEdit* seAnchorLeft;
    TNUXSpinEdit* seAnchorTop;
    TNUXSpinEdit* seAnchorRight;
    TNUXSpinEdit* seAnchorBottom;
    TNUXSpinEdit* seWidth;
    TNUXSpinEdit* seHeight;
    TNUXSpinEdit* seZOrder;
    TNUXLabel* W1;
    TNUXPanel* pbPreview;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;
    TNUXButton* btnApply;
    TNUXButton* btnReset;

private:
    void CreateControls();
    void UpdateStates();
    TAnchors EditedAnchors() const;
    void ValueChanged(TObject* Sender);
    void ApplyClick(TObject*);
    void ResetClick(TObject*) { Reset(); }
    void PreviewPaint(TObject*);

    TPYXControl* FControl = nullptr;
    TRect FParentBounds{};
    TSize FSkinSize{};
    bool FCanResizeByWidth = true;
    bool FCanResizeByHeight = true;
    bool FModified = false;
    Integer FLoading = 0;
    TPYXPlaceInfo* FPreviewPlaceInfo;
};
