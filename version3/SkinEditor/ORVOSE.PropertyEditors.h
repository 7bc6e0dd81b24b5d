#pragma once
// The inspector's small property dialogs: the component name, a form's
// placement beside its master, rectangles, margins and sizes, and the
// popup-menu reference. Each dialog is made, filled, shown modally and
// freed by one Execute, and writes back only when closed with OK.
#include <initializer_list>
#include <utility>

#include "platform/classes/Units.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Editors.DropDown.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"

namespace v3 {

class TPYXScenePlacement;

// The spin edit's value as an integer.
Integer SpinValue(TNUXSpinEdit* AEdit);
// Each component takes its name: the key of its texts in the language files.
void NameComponents(std::initializer_list<std::pair<TComponent*, const char16_t*>> AComponents);

// The editor's dialogs: made without a form resource; Enter clicks the
// default button while it is enabled, Ctrl+Enter gives OK, Escape cancels.
class TORVOSEPropertyDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOSEPropertyDialog, TNUXLocalizableForm)
public:
    // Named after its class without the "T" (its language section).
    TORVOSEPropertyDialog(TComponent* AOwner, const UnicodeString& ACaption, Integer AClientWidth,
                          Integer AClientHeight);
    // Names the dialog, then localizes it.
    void AfterConstruction() override;

    // A button on the form with its modal result.
    TNUXButton* AddButton(const UnicodeString& ACaption, TModalResult AResult, Integer ALeft, Integer ATop,
                          Integer AWidth = 80);
    TNUXButton* DefaultButton() const { return FDefaultButton; }
    void SetDefaultButton(TNUXButton* AButton);

protected:
    void CMDialogKey(TMessage& Message) override;

private:
    TNUXButton* FDefaultButton = nullptr;
};

// --- Name ----------------------------------------------------------------------------------------

class TORVOSENamePropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSENamePropertyEditor, TORVOSEPropertyDialog)
public:
    explicit TORVOSENamePropertyEditor(TComponent* AOwner);
    // True with the new name in AName when closed with OK.
    static bool Execute(UnicodeString& AName);

    // Message 17 as the prompt.
    void Localize() override;
    // Message 16 for a name that is no identifier, 15 for one the skin
    // uses already (the opened name in any letter case is free); OK only
    // without a warning.
    void Validate();

    TNUXLabel* lbPrompt;
    TNUXEdit* edName;
    TNUXLabel* lbWarning;
    TNUXButton* bOk;
    TNUXButton* bCancel;

protected:
    // Ctrl+Enter never confirms a refused name.
    bool CloseQuery() override;

private:
    void NameChanged(TObject*) { Validate(); }
    UnicodeString FOriginalName;
};

class TORVOSENamePropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSENamePropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    // "Name" (any letter case) of a component.
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    bool Execute() override;
};

// --- Placement -----------------------------------------------------------------------------------

// Not one with version 4's: a property dialog here, with a label for the side, over this generation's scene placement.
class TORVOSEPlacementPropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEPlacementPropertyEditor, TORVOSEPropertyDialog)
public:
    explicit TORVOSEPlacementPropertyEditor(TComponent* AOwner);
    static bool Execute(TPYXScenePlacement* APlacement);

    // The masters the placement's form accepts, in the manager's order,
    // and the placement's pin.
    void Load(TPYXScenePlacement* APlacement);
    // Master, pinned flag, side, indents: in that order.
    void Save(TPYXScenePlacement* APlacement);

    TNUXGroupBox* gbMaster;
    TNUXComboBox* cbMaster;
    TNUXGroupBox* gbPinToMaster;
    TNUXLabel* lbPosition;
    TNUXComboBox* cbPosition;
    TNUXGroupBox* gbIndents;
    TNUXSpinEdit* seIndentLeft;
    TNUXSpinEdit* seIndentTop;
    TNUXSpinEdit* seIndentRight;
    TNUXSpinEdit* seIndentBottom;
    TNUXButton* btnReset;
    TNUXButton* btnOk;
    TNUXButton* btnCancel;

private:
    void PinChanged(TObject*);
    void ResetClick(TObject*);
};

class TORVOSEPlacementPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSEPlacementPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TPYXFormPlacement)"; }
    bool Execute() override;
};

// --- Rect, margins and size ----------------------------------------------------------------------

// Four spin edits around a preview; in size mode the left and top ones are
// hidden and the width stands in the bottom edit, the height in the right.
class TORVORectPropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVORectPropertyEditor, TORVOSEPropertyDialog)
public:
    TORVORectPropertyEditor(TComponent* AOwner, bool ASizeMode);
    static bool Execute(TRect& ARect);
    static bool Execute(TSize& ASize);

    TNUXSpinEdit* seLeft;
    TNUXSpinEdit* seTop;
    TNUXSpinEdit* seRight;
    TNUXSpinEdit* seBottom;
    TNUXPanel* pnlPreview;
    TNUXButton* bOk;
    TNUXButton* bCancel;
    TNUXButton* bReset;

private:
    void ResetClick(TObject*);
    void SpinKeyUp(TObject*, Word& Key, TShiftState);
};

class TORVOSEMarginsPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSEMarginsPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override;
    bool Execute() override;
};

class TORVOSERectPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSERectPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    bool Execute() override;
};

class TORVOSESizePropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSESizePropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    bool Execute() override;
};

// --- Popup menu ----------------------------------------------------------------------------------

// The popup menus that the main form "ORVOMainForm" owns directly.
class TORVOSEPopupMenuPropertyInfo : public TORVOSEComponentPropertyInfo {
    DECLARE_CLASS(TORVOSEPopupMenuPropertyInfo, TORVOSEComponentPropertyInfo)
public:
    using TORVOSEComponentPropertyInfo::TORVOSEComponentPropertyInfo;
    // A property declared as TPopupMenu or a descendant.
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    void EnumComponents(TStrings* AList) override;
};

// --- Guideline -----------------------------------------------------------------------------------

// Where a guideline of the design desktop goes: its offset and, unless
// locked, its orientation (0 for R1, 1 for R2).
class TORVOSEGuidelineEditorDialog : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOSEGuidelineEditorDialog, TORVOSEPropertyDialog)
public:
    explicit TORVOSEGuidelineEditorDialog(TComponent* AOwner);

    TNUXGroupBox* G1;
    TNUXGroupBox* G2;
    TNUXSpinEdit* seOffset;
    TNUXLabel* L1;
    TNUXRadioBox* R1;
    TNUXRadioBox* R2;
    TNUXButton* btnOk;
};

// True when closed with OK; AOffset and AOrientation then hold the choice.
bool GuidelineDialogExecute(TComponent* AOwner, Integer& AOffset, bool AOrientationLocked, Integer& AOrientation);

// The inspector's editors register in the order their units start:
// ORVOSEObjectInspectorUnit, ORVOSEPropertyEditorsUnit (menu image list,
// name, placement), the binding unit, the font editor's (font, colour),
// ORVOSERectPropertyEditorsUnit (margins, rect, size), the skin image and
// texture units, ORVOSEPlaceEditorsUnit (place info), then
// ORVOSEPopupMenuPropertyEditorUnit.
extern const TUnit ORVOSEPropertyEditorsUnit;
extern const TUnit ORVOSERectPropertyEditorsUnit;
extern const TUnit ORVOSEPopupMenuPropertyEditorUnit;

} // namespace v3
