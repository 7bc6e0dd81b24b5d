/*
 * Implements modal dialogs that edit one property each, and the property infos that offer them in
 * the object inspector. IsSupported judges a property by its type, name or value; Execute reads
 * the property, runs the dialog and writes back after a confirmed result, so cancelling changes
 * nothing. The popup menu info fills a list of menus instead of opening a dialog. The dialogs
 * share a base class for font, size, naming and the Enter key, and TDialogRun holds each run and
 * frees the dialog. The unit objects at the bottom carry the functions that register the property
 * infos.
 */
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEditor/ORVOSE.ComponentNames.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.MenuImages.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEPropertyDialog)
IMPLEMENT_CLASS(TORVOSENamePropertyEditor)
IMPLEMENT_CLASS(TORVOSENamePropertyInfo)
IMPLEMENT_CLASS(TORVOSEPlacementPropertyEditor)
IMPLEMENT_CLASS(TORVOSEPlacementPropertyInfo)
IMPLEMENT_CLASS(TORVORectPropertyEditor)
IMPLEMENT_CLASS(TORVOSEMarginsPropertyInfo)
IMPLEMENT_CLASS(TORVOSERectPropertyInfo)
IMPLEMENT_CLASS(TORVOSESizePropertyInfo)
IMPLEMENT_CLASS(TORVOSEPopupMenuPropertyInfo)
IMPLEMENT_CLASS(TORVOSEGuidelineEditorDialog)

namespace {

// Created for one run and freed, whatever happens in between.
template <class TDialog>
struct TDialogRun {
    // Each return and an exception from the dialog pass through the destructor, so the Execute
    // functions need no cleanup of their own. Results must be read from the controls while the run
    // is still in scope.
    TDialog* Dialog;
    ~TDialogRun() { Free(Dialog); }
    bool ShowModal() { return Dialog->ShowModal() == mrOk; }
};

// The form owns the control and so frees it; the parent decides where it sits. The bounds count
// from the parent, so a spin at 10, 40 in a group box moves along with that box.
template <class T, class... A>
T* MakeOn(TForm* AForm, TWinControl* AParent, A... ABounds)
{
    auto* control = New<T>(AForm);
    control->SetParent(AParent);
    control->SetBounds(ABounds...);
    return control;
}

TNUXSpinEdit* MakeSpin(TForm* AForm, TWinControl* AParent, Integer ALeft, Integer ATop)
{
    auto* edit = MakeOn<TNUXSpinEdit>(AForm, AParent, ALeft, ATop, 60, 21);
    return edit;
}

// The kind is tested first because only a class property can be read as an object. Callers can put
// the result straight into a dynamic_cast, which gives null for null, so a placement or margins
// property that holds nil counts as unsupported.
TObject* PropertyObject(const TPropInfo* APropInfo, TObject* AInstance)
{
    return APropInfo->PropType->Kind == tkClass ? GetObjectProp(AInstance, APropInfo) : nullptr;
}

void InitializePropertyEditors()
{
    TORVOSEPropertyInfoManager* registry = PropertyInfoRegistry();
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEMenuImageListPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSENamePropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEPlacementPropertyInfo>());
}

void InitializeRectPropertyEditors()
{
    TORVOSEPropertyInfoManager* registry = PropertyInfoRegistry();
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSEMarginsPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSERectPropertyInfo>());
    registry->Register(TORVOSEPropertyInfoClass::Of<TORVOSESizePropertyInfo>());
}

void InitializePopupMenuPropertyEditor()
{
    PropertyInfoRegistry()->Register(TORVOSEPropertyInfoClass::Of<TORVOSEPopupMenuPropertyInfo>());
}

} // namespace

// Converted with invariant settings, so the result does not depend on the user's regional number
// format.
Integer SpinValue(TNUXSpinEdit* AEdit) { return Integer(AEdit->Value().AsInt64(InvariantFormatSettings())); }

// The constructors call this, so the names are in place before AfterConstruction starts the first
// localization.
void NameComponents(std::initializer_list<std::pair<TComponent*, const char16_t*>> AComponents)
{
    for (const auto& [component, name] : AComponents)
        component->SetName(name);
}

// --- Dialog base ---------------------------------------------------------------------------------

TORVOSEPropertyDialog::TORVOSEPropertyDialog(TComponent* AOwner, const UnicodeString& ACaption, Integer AClientWidth,
                                             Integer AClientHeight)
    : TNUXLocalizableForm(AOwner, 0)
{
    SetCaption(ACaption);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    // A negative height is the character height in pixels without the internal leading; 11 pixels
    // are about 8 points at 96 dpi (11 * 72 / 96 = 8.25).
    Font()->SetHeight(-11);
    SetClientWidth(AClientWidth);
    SetClientHeight(AClientHeight);
}

// The first letter of the class name is cut off: TORVOSENamePropertyEditor is named
// ORVOSENamePropertyEditor.
void TORVOSEPropertyDialog::AfterConstruction()
{
    // The constructor knows only this base class; the section is the
    // dialog's own, named before the first localization.
    SetName(UnicodeString(ClassName()).substr(1));
    TNUXLocalizableForm::AfterConstruction();
}

// A button with mrNone leaves the dialog open and does its work in OnClick, as Reset does; with
// another result a click ends ShowModal.
TNUXButton* TORVOSEPropertyDialog::AddButton(const UnicodeString& ACaption, TModalResult AResult, Integer ALeft,
                                             Integer ATop, Integer AWidth)
{
    auto* button = New<TNUXButton>(this);
    button->SetParent(this);
    button->SetBounds(ALeft, ATop, AWidth, 25);
    button->SetCaption(ACaption);
    button->SetModalResult(AResult);
    return button;
}

void TORVOSEPropertyDialog::SetDefaultButton(TNUXButton* AButton)
{
    FDefaultButton = AButton;
    AButton->SetDefault(true);
}

void TORVOSEPropertyDialog::CMDialogKey(TMessage& Message)
{
    // Only a plain Enter is taken: with Shift, Alt or Ctrl held, or without a default button, the
    // message goes on to the base class.
    const TShiftState shift = KeyboardStateToShiftState() & TShiftState{ssShift, ssAlt, ssCtrl};
    if (Message.WParam == VK_RETURN && shift.Empty() && FDefaultButton) {
        // A disabled default button swallows Enter: the message is still marked as handled and
        // does not reach the base class.
        if (FDefaultButton->Enabled())
            FDefaultButton->Click();
        Message.Result = 1;
        return;
    }
    TNUXLocalizableForm::CMDialogKey(Message);
}

// --- Name ----------------------------------------------------------------------------------------

TORVOSENamePropertyEditor::TORVOSENamePropertyEditor(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Name Property", 300, 110)
{
    lbPrompt = MakeOn<TNUXLabel>(this, this, 8, 8, 284, 15);
    edName = MakeOn<TNUXEdit>(this, this, 8, 26, 284, 21);
    edName->SetOnChange(TNotifyEvent(this, &TORVOSENamePropertyEditor::NameChanged));
    lbWarning = MakeOn<TNUXLabel>(this, this, 8, 52, 284, 15);
    lbWarning->Font()->SetColor(clRed);
    lbWarning->SetVisible(false);
    bOk = AddButton(u"OK", mrOk, 126, 78);
    SetDefaultButton(bOk);
    bCancel = AddButton(u"Cancel", mrCancel, 212, 78);
    NameComponents({{bOk, u"bOk"}, {bCancel, u"bCancel"}});
    SetActiveControl(edName);
}

bool TORVOSENamePropertyEditor::Execute(UnicodeString& AName)
{
    TDialogRun<TORVOSENamePropertyEditor> run{New<TORVOSENamePropertyEditor>(nullptr)};
    // The original name goes in before Validate, which exempts it from the test for used names.
    // Validate then runs once so that the label and OK fit the starting text; an invalid starting
    // name opens with OK disabled.
    run.Dialog->FOriginalName = AName;
    run.Dialog->edName->SetText(AName);
    run.Dialog->Validate();
    if (!run.ShowModal())
        return false;
    AName = run.Dialog->edName->Text();
    return true;
}

void TORVOSENamePropertyEditor::Localize()
{
    TORVOSEPropertyDialog::Localize();
    lbPrompt->SetCaption(ReadLocalizedString(u"MSG", u"17", u"Enter the name:"));
}

// Syntax is tested first, then uniqueness, so at most one warning shows. A name counts as used
// when GetUniqueName returns something other than what it was given. The original name is exempt
// without regard to case, so Logo may become LOGO although the component itself holds that name.
// An empty warning hides the label and enables OK.
void TORVOSENamePropertyEditor::Validate()
{
    const UnicodeString name = edName->Text();
    UnicodeString warning;
    if (!IsValidComponentName(name))
        warning = Format(ReadLocalizedString(u"MSG", u"16", u"\"%s\" is not a valid name"), {name});
    else if (!SameText(name, FOriginalName) && SkinEngineManager()->GetUniqueName(name) != name)
        warning = Format(ReadLocalizedString(u"MSG", u"15", u"The name \"%s\" is already used"), {name});
    lbWarning->SetCaption(warning);
    lbWarning->SetVisible(!warning.empty());
    bOk->SetEnabled(warning.empty());
}

// Stops a modal result of mrOk that was set without a click on OK, since a disabled button cannot
// be clicked. Any other result is left to the base class.
bool TORVOSENamePropertyEditor::CloseQuery()
{
    if (ModalResult() == mrOk && !bOk->Enabled())
        return false;
    return TORVOSEPropertyDialog::CloseQuery();
}

bool TORVOSENamePropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    return dynamic_cast<TComponent*>(AInstance) && SameText(APropInfo->Name, u"Name");
}

bool TORVOSENamePropertyInfo::Execute()
{
    UnicodeString name = GetValue();
    if (!TORVOSENamePropertyEditor::Execute(name))
        return false;
    SetValue(name);
    return true;
}

// --- Placement -----------------------------------------------------------------------------------

TORVOSEPlacementPropertyEditor::TORVOSEPlacementPropertyEditor(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Placement Property", 300, 268)
{
    gbMaster = MakeOn<TNUXGroupBox>(this, this, 8, 8, 284, 56);
    gbMaster->SetCaption(u"Master");
    cbMaster = MakeOn<TNUXComboBox>(this, gbMaster, 10, 22, 264, 21);
    cbMaster->SetMode(cbmList);
    gbPinToMaster = MakeOn<TNUXGroupBox>(this, this, 8, 72, 284, 154);
    gbPinToMaster->SetCaption(u"Pin to Master");
    gbPinToMaster->SetCheckBoxMode(msgcbToggleEnableState);
    gbPinToMaster->SetOnCheckBoxStateChanged(TNotifyEvent(this, &TORVOSEPlacementPropertyEditor::PinChanged));
    lbPosition = MakeOn<TNUXLabel>(this, gbPinToMaster, 10, 26, 60, 15);
    lbPosition->SetCaption(u"Position:");
    cbPosition = MakeOn<TNUXComboBox>(this, gbPinToMaster, 76, 22, 198, 21);
    cbPosition->SetMode(cbmList);
    // The order of the items is the numbering of the sides: Load uses Side as the item index and
    // Save writes the index back. Side 2 is Right; moving an item would change what stored
    // placements mean.
    for (const char16_t* side : {u"Left", u"Top", u"Right", u"Bottom"})
        cbPosition->AddItem(side, nullptr);
    gbIndents = MakeOn<TNUXGroupBox>(this, gbPinToMaster, 10, 52, 264, 92);
    gbIndents->SetCaption(u"Indents");
    seIndentLeft = MakeSpin(this, gbIndents, 10, 40);
    seIndentTop = MakeSpin(this, gbIndents, 102, 16);
    seIndentRight = MakeSpin(this, gbIndents, 194, 40);
    seIndentBottom = MakeSpin(this, gbIndents, 102, 64);
    btnReset = MakeOn<TNUXButton>(this, gbIndents, 102, 40, 60, 21);
    btnReset->SetCaption(u"Reset");
    btnReset->SetOnClick(TNotifyEvent(this, &TORVOSEPlacementPropertyEditor::ResetClick));
    btnOk = AddButton(u"Apply", mrOk, 126, 236);
    SetDefaultButton(btnOk);
    btnCancel = AddButton(u"Cancel", mrCancel, 212, 236);
    NameComponents({{gbMaster, u"gbMaster"}, {gbPinToMaster, u"gbPinToMaster"}, {lbPosition, u"lbPosition"},
                    {cbPosition, u"cbPosition"}, {gbIndents, u"gbIndents"}, {btnReset, u"btnReset"},
                    {btnOk, u"btnOk"}, {btnCancel, u"btnCancel"}});
}

bool TORVOSEPlacementPropertyEditor::Execute(TPYXScenePlacement* APlacement)
{
    TDialogRun<TORVOSEPlacementPropertyEditor> run{New<TORVOSEPlacementPropertyEditor>(nullptr)};
    run.Dialog->Load(APlacement);
    if (!run.ShowModal())
        return false;
    run.Dialog->Save(APlacement);
    return true;
}

void TORVOSEPlacementPropertyEditor::Load(TPYXScenePlacement* APlacement)
{
    TPYXForm* form = APlacement->Form();
    TPYXFormList* forms = SkinEngineManager()->Forms();
    // Only forms that CanBeMasterForm accepts are offered. Each item carries its form as the
    // object, which is how the current master is found below and how Save gets the chosen form
    // without a search by name.
    for (Integer i = 0; i < forms->Count(); ++i)
        if (TPYXForm* candidate = forms->GetItem(i); form->CanBeMasterForm(candidate))
            cbMaster->AddItem(candidate->Name(), candidate);
    cbMaster->SetItemIndex(form->MasterForm() ? cbMaster->IndexOfObject(form->MasterForm()) : -1);
    TPYXFormPlacementPinnedToMaster* pin = APlacement->PinnedToMaster();
    gbPinToMaster->SetCheckBoxState(pin->Pinned());
    cbPosition->SetItemIndex(pin->Side());
    seIndentLeft->SetValue(pin->Offsets().Left);
    seIndentTop->SetValue(pin->Offsets().Top);
    seIndentRight->SetValue(pin->Offsets().Right);
    seIndentBottom->SetValue(pin->Offsets().Bottom);
    // Called by hand so that the indents match the pinned state from the start, whether or not
    // setting the check box raises the event.
    PinChanged(nullptr);
}

void TORVOSEPlacementPropertyEditor::Save(TPYXScenePlacement* APlacement)
{
    APlacement->Form()->SetMasterForm(static_cast<TPYXForm*>(cbMaster->SelectedObject()));
    TPYXFormPlacementPinnedToMaster* pin = APlacement->PinnedToMaster();
    pin->SetPinned(gbPinToMaster->CheckBoxState());
    // Without a selection the index is -1, which as a Byte would be 255; the side then stays as it
    // was.
    if (cbPosition->ItemIndex() >= 0)
        pin->SetSide(Byte(cbPosition->ItemIndex()));
    // The offsets are written even when the form is not pinned, so the disabled indents are kept
    // for the next time it is pinned.
    pin->SetOffsets(
        {SpinValue(seIndentLeft), SpinValue(seIndentTop), SpinValue(seIndentRight), SpinValue(seIndentBottom)});
}

// Goes through the children of the group, so Reset is disabled together with the four spins. Their
// values stay in place.
void TORVOSEPlacementPropertyEditor::PinChanged(TObject*)
{
    for (Integer i = 0; i < gbIndents->ControlCount(); ++i)
        gbIndents->Controls(i)->SetEnabled(gbPinToMaster->CheckBoxState());
}

void TORVOSEPlacementPropertyEditor::ResetClick(TObject*)
{
    for (TNUXSpinEdit* edit : {seIndentLeft, seIndentTop, seIndentRight, seIndentBottom})
        edit->SetValue(0);
}

bool TORVOSEPlacementPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    return dynamic_cast<TPYXScenePlacement*>(PropertyObject(APropInfo, AInstance)) != nullptr;
}

bool TORVOSEPlacementPropertyInfo::Execute()
{
    return TORVOSEPlacementPropertyEditor::Execute(
        static_cast<TPYXScenePlacement*>(GetObjectProp(Instance(), PropInfo())));
}

// --- Rect, margins and size ----------------------------------------------------------------------

TORVORectPropertyEditor::TORVORectPropertyEditor(TComponent* AOwner, bool ASizeMode)
    : TORVOSEPropertyDialog(AOwner, u"Rect Property", 260, 186)
{
    pnlPreview = MakeOn<TNUXPanel>(this, this, 80, 40, 100, 70);
    pnlPreview->Style()->SetColor(0, clGray);
    pnlPreview->Style()->SetColor(1, clWhite);
    seLeft = MakeSpin(this, this, 12, 64);
    seTop = MakeSpin(this, this, 100, 12);
    seRight = MakeSpin(this, this, 188, 64);
    seBottom = MakeSpin(this, this, 100, 116);
    for (TNUXSpinEdit* edit : {seLeft, seTop, seRight, seBottom})
        edit->SetOnKeyUp(TKeyEvent(this, &TORVORectPropertyEditor::SpinKeyUp));
    // A size has only two numbers, so the left and top spins are hidden. They still exist, which
    // lets ResetClick run over all four in both modes.
    seLeft->SetVisible(!ASizeMode);
    seTop->SetVisible(!ASizeMode);
    bReset = AddButton(u"Reset", mrNone, 8, 152);
    bReset->SetOnClick(TNotifyEvent(this, &TORVORectPropertyEditor::ResetClick));
    bOk = AddButton(u"Apply", mrOk, 92, 152);
    SetDefaultButton(bOk);
    bCancel = AddButton(u"Cancel", mrCancel, 176, 152);
    NameComponents({{bReset, u"bReset"}, {bOk, u"bOk"}, {bCancel, u"bCancel"}});
}

bool TORVORectPropertyEditor::Execute(TRect& ARect)
{
    TDialogRun<TORVORectPropertyEditor> run{New<TORVORectPropertyEditor>(nullptr, false)};
    run.Dialog->seLeft->SetValue(ARect.Left);
    run.Dialog->seTop->SetValue(ARect.Top);
    run.Dialog->seRight->SetValue(ARect.Right);
    run.Dialog->seBottom->SetValue(ARect.Bottom);
    if (!run.ShowModal())
        return false;
    ARect = {SpinValue(run.Dialog->seLeft), SpinValue(run.Dialog->seTop), SpinValue(run.Dialog->seRight),
             SpinValue(run.Dialog->seBottom)};
    return true;
}

bool TORVORectPropertyEditor::Execute(TSize& ASize)
{
    TDialogRun<TORVORectPropertyEditor> run{New<TORVORectPropertyEditor>(nullptr, true)};
    run.Dialog->seBottom->SetValue(ASize.cx);
    run.Dialog->seRight->SetValue(ASize.cy);
    if (!run.ShowModal())
        return false;
    ASize = {SpinValue(run.Dialog->seBottom), SpinValue(run.Dialog->seRight)};
    return true;
}

void TORVORectPropertyEditor::ResetClick(TObject*)
{
    for (TNUXSpinEdit* edit : {seLeft, seTop, seRight, seBottom})
        edit->SetValue(0);
}

// Releasing Enter in a spin ends the dialog as Apply does, by setting the modal result directly.
void TORVORectPropertyEditor::SpinKeyUp(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_RETURN)
        SetModalResult(mrOk);
}

bool TORVOSEMarginsPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject* AInstance)
{
    return dynamic_cast<TNUXMargins*>(PropertyObject(APropInfo, AInstance)) != nullptr;
}

UnicodeString TORVOSEMarginsPropertyInfo::GetValue()
{
    return RectToString(static_cast<TNUXMargins*>(GetObjectProp(Instance(), PropInfo()))->MarginsToRect());
}

bool TORVOSEMarginsPropertyInfo::Execute()
{
    auto* margins = static_cast<TNUXMargins*>(GetObjectProp(Instance(), PropInfo()));
    TRect r = margins->MarginsToRect();
    if (!TORVORectPropertyEditor::Execute(r))
        return false;
    margins->SetRect(r);
    return true;
}

bool TORVOSERectPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    // A record has no class to cast to, so the type is recognized by its name, compared exactly.
    return APropInfo->PropType->Kind == tkRecord && APropInfo->PropType->Name == u"TRect";
}

bool TORVOSERectPropertyInfo::Execute()
{
    // The value travels as text: the string is parsed, edited as numbers and turned back into a
    // string, so StringToRect and RectToString must agree on the format.
    TRect r = StringToRect(GetValue());
    if (!TORVORectPropertyEditor::Execute(r))
        return false;
    SetValue(RectToString(r));
    return true;
}

bool TORVOSESizePropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    return APropInfo->PropType->Kind == tkRecord &&
           (APropInfo->PropType->Name == u"TSize" || APropInfo->PropType->Name == u"tagSIZE");
}

bool TORVOSESizePropertyInfo::Execute()
{
    TSize size = StringToSize(GetValue());
    if (!TORVORectPropertyEditor::Execute(size))
        return false;
    SetValue(SizeToString(size));
    return true;
}

// --- Popup menu ----------------------------------------------------------------------------------

bool TORVOSEPopupMenuPropertyInfo::IsSupported(const TPropInfo* APropInfo, TObject*)
{
    // Judges the declared class and not the value, so a property that holds nil is still supported
    // and can be given a menu. ClassType is tested before use, and descendants of TPopupMenu are
    // accepted.
    const TTypeInfo* type = APropInfo->PropType;
    return type->Kind == tkClass && type->ClassType && type->ClassType->InheritsFrom(TPopupMenu::StaticClass());
}

void TORVOSEPopupMenuPropertyInfo::EnumComponents(TStrings* AList)
{
    // The menus come from the form with this name, not from the skin being edited. Without an
    // application or that form, the list stays as it was passed in.
    TComponent* mainForm = Application ? Application->FindComponent(u"ORVOMainForm") : nullptr;
    if (!mainForm)
        return;
    for (Integer i = 0; i < mainForm->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TPopupMenu*>(mainForm->Components(i)))
            AList->AddObject(menu->Name(), menu);
}

// --- Guideline -----------------------------------------------------------------------------------

TORVOSEGuidelineEditorDialog::TORVOSEGuidelineEditorDialog(TComponent* AOwner)
    : TORVOSEPropertyDialog(AOwner, u"Guideline", 236, 150)
{
    G2 = MakeOn<TNUXGroupBox>(this, this, 8, 8, 220, 52);
    G2->SetCaption(u"Offset");
    seOffset = MakeSpin(this, G2, 10, 22);
    L1 = MakeOn<TNUXLabel>(this, G2, 78, 25, 130, 15);
    L1->SetCaption(u"pixels");
    G1 = MakeOn<TNUXGroupBox>(this, this, 8, 66, 220, 46);
    G1->SetCaption(u"Orientation");
    R1 = MakeOn<TNUXRadioBox>(this, G1, 10, 20, 95, 19);
    R1->SetCaption(u"Horizontal");
    R2 = MakeOn<TNUXRadioBox>(this, G1, 112, 20, 95, 19);
    R2->SetCaption(u"Vertical");
    btnOk = AddButton(u"OK", mrOk, 152, 118);
    SetDefaultButton(btnOk);
    NameComponents({{G1, u"G1"}, {G2, u"G2"}, {L1, u"L1"}, {R1, u"R1"}, {R2, u"R2"}, {btnOk, u"btnOk"}});
    SetActiveControl(seOffset);
}

bool GuidelineDialogExecute(TComponent* AOwner, Integer& AOffset, bool AOrientationLocked, Integer& AOrientation)
{
    TDialogRun<TORVOSEGuidelineEditorDialog> run{New<TORVOSEGuidelineEditorDialog>(AOwner)};
    // A locked orientation disables the group but still shows the current value.
    run.Dialog->G1->SetEnabled(!AOrientationLocked);
    run.Dialog->R1->SetChecked(AOrientation == 0);
    run.Dialog->R2->SetChecked(AOrientation == 1);
    run.Dialog->seOffset->SetValue(AOffset);
    if (!run.ShowModal())
        return false;
    AOffset = SpinValue(run.Dialog->seOffset);
    // 0 is horizontal and 1 vertical. Reading R1 alone is enough, since an unchecked Horizontal
    // gives 1; a locked dialog thus returns the 0 or 1 it was given.
    AOrientation = run.Dialog->R1->Checked() ? 0 : 1;
    return true;
}

// The registering functions are reached only through these three objects; nothing else here calls
// them. A new property info has to be added to one of the functions, or to a new unit object, to
// get into the registry from here.
const TUnit ORVOSEPropertyEditorsUnit{"ORVOSE.PropertyEditors", InitializePropertyEditors, nullptr};
const TUnit ORVOSERectPropertyEditorsUnit{"ORVOSE.PropertyEditors.Rect", InitializeRectPropertyEditors, nullptr};
const TUnit ORVOSEPopupMenuPropertyEditorUnit{"ORVOSE.PropertyEditors.PopupMenu", InitializePopupMenuPropertyEditor,
                                              nullptr};

} // namespace v3
