/*
 * Reads and writes object properties through run-time type information, as text for the
 * inspector's rows or as colours, fonts and components for dialogs and lists. Writes share one
 * path: CanModify asks the designer, the property is set, and Modified reports the change. Editors
 * for enumerations, sets, colours, fonts and components replace the parts where plain text is not
 * enough. The registry at the end picks the editor class for a property: the best fitting record
 * wins, and the default for the type's kind applies when no record fits.
 */
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"

#include "NUX/Base/NUX.Utils.RTTI.h"
#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"
#include "NUX/Controls/NUX.UI.FontDialog.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/gfx/DrawText.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringUtils.h"

// The interfaces declared in this block are what the inspector asks an editor for: a value list
// brings a combo box, a dialog the "..." button, and custom drawing replaces the text of the value
// cell.
IMPLEMENT_CLASS(TNUXPropertyEditor)
IMPLEMENT_CLASS(TNUXEnumPropertyEditor, [](TClassBuilder<TNUXEnumPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorValueList>();
})
IMPLEMENT_CLASS(TNUXBooleanPropertyEditor, [](TClassBuilder<TNUXBooleanPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorCustomEditBox>();
    c.Implements<INUXPropertyEditorCustomDraw>();
})
IMPLEMENT_CLASS(TNUXSetSubPropertyEditor)
IMPLEMENT_CLASS(TNUXSetPropertyEditor, [](TClassBuilder<TNUXSetPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorSubProperties>();
})
IMPLEMENT_CLASS(TNUXObjectPropertyEditor)
IMPLEMENT_CLASS(TNUXAlphaColorPropertyEditor, [](TClassBuilder<TNUXAlphaColorPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
    c.Implements<INUXPropertyEditorCustomDraw>();
})
IMPLEMENT_CLASS(TNUXColorPropertyEditor)
IMPLEMENT_CLASS(TNUXCustomFontPropertyEditor, [](TClassBuilder<TNUXCustomFontPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
    c.Implements<INUXPropertyEditorCustomDraw>();
})
IMPLEMENT_CLASS(TNUXFontPropertyEditor)
IMPLEMENT_CLASS(TNUXCustomComponentPropertyEditor, [](TClassBuilder<TNUXCustomComponentPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorValueList>();
})
IMPLEMENT_CLASS(TNUXComponentPropertyEditor)

// --- TNUXPropertyEditor ------------------------------------------------------

TNUXPropertyEditor::TNUXPropertyEditor(const TPropInfo* AInfo, TObject* AOwner, INUXObjectInspector* ADesigner)
    : FDesigner(ADesigner), FInfo(AInfo), FOwner(AOwner)
{
}

// A property that cannot be read as text shows as empty, so one failing getter does not stop the
// inspector from drawing.
UnicodeString TNUXPropertyEditor::Value()
{
    UnicodeString text;
    try {
        TRTTI::GetPropValue(FOwner, FInfo, text);
    } catch (const Exception&) {
        return {};
    }
    return text;
}

void TNUXPropertyEditor::SetValue(const UnicodeString& AValue)
{
    // Asked before the write, so a refusal leaves the property untouched and sends no change
    // notice.
    if (CanModify(AValue)) {
        TRTTI::SetPropValue(FOwner, FInfo, AValue);
        Modified();
    }
}

bool TNUXPropertyEditor::CanModify(const Variant& AValue)
{
    // Without a designer the answer is no, so an editor created without one can show its value but
    // not change it.
    return FDesigner && FDesigner->PropertyChanging(this, AValue);
}

void TNUXPropertyEditor::Modified()
{
    if (FDesigner)
        FDesigner->PropertyChanged(this);
}

// --- Enumerations and sets ---------------------------------------------------

void TNUXEnumPropertyEditor::GetValues(TNUXStringList* AValues)
{
    const TTypeInfo* type = Info()->PropType;
    // The ordinal travels in the list's object slot, cast to a pointer. It is a number and must
    // not be dereferenced.
    for (Int64 i = type->MinValue; i <= type->MaxValue; ++i)
        AValues->Add(GetEnumName(type, i), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
}

// --- Booleans ----------------------------------------------------------------

TWinControl* TNUXBooleanPropertyEditor::CreateEditBox(const TNUXInplaceInfo& AParams)
{
    return TNUXInplaceCheckBox::CreateInplace(AParams);
}

void TNUXBooleanPropertyEditor::Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds)
{
    // A temporary check box without an owner paints the cell, so it has to be freed on both ways
    // out.
    auto* box = New<TNUXCheckBox>(nullptr);
    try {
        box->SetChecked(Value() == u"True");
        // The box starts where the text would but uses the full height of the cell.
        const TRect bounds{ATextBounds.Left, R.Top, R.Right, R.Bottom};
        box->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        box->SubControl()->Calculate(bounds, true);
        box->SubControl()->Draw(ACanvas);
    } catch (...) {
        Free(box);
        throw;
    }
    Free(box);
}

// --- Sets --------------------------------------------------------------------

UnicodeString TNUXSetPropertyEditor::Value()
{
    // The brackets are added for display: a base text of "akLeft,akTop" shows as "[akLeft,akTop]".
    return u"[" + TNUXPropertyEditor::Value() + u"]";
}

void TNUXSetPropertyEditor::GetProperties(const TNUXPropertyEditorSubPropertiesProc& AProc)
{
    const TTypeInfo* element = Info()->PropType->CompType;
    // Makes one sub-editor per element and hands it to AProc, keeping no reference. The bit number
    // passed is the element's ordinal itself, not its distance from MinValue. The sub-editors
    // share this editor's property and owner, so they read and write the whole set.
    for (Int64 i = element->MinValue; i <= element->MaxValue; ++i)
        AProc(New<TNUXSetSubPropertyEditor>(Info(), GetEnumName(element, i), Owner(), Integer(i), Designer()));
}

TNUXSetSubPropertyEditor::TNUXSetSubPropertyEditor(const TPropInfo* AInfo, const UnicodeString& AName,
                                                   TObject* AOwner, Integer AIndex, INUXObjectInspector* ADesigner)
    : TNUXBooleanPropertyEditor(AInfo, AOwner, ADesigner), FIndex(AIndex), FName(AName)
{
}

UnicodeString TNUXSetSubPropertyEditor::FullName() const
{
    UnicodeString name = TNUXBooleanPropertyEditor::FullName();
    // Drops the last part of the name, so an element reports the set it belongs to:
    // "Anchors.akLeft" becomes "Anchors". A name without a dot gives an empty string.
    auto dot = std::u16string_view(name).rfind(u'.');
    return dot == std::u16string_view::npos ? UnicodeString() : UnicodeString(std::u16string_view(name).substr(0, dot));
}

// The set value holds 32 bits.
static bool IsSetIndex(Integer AIndex)
{
    return AIndex >= 0 && AIndex < 32;
}

UnicodeString TNUXSetSubPropertyEditor::Value()
{
    // The shift binds tighter than the mask. With a set value of 5, binary 101, index 2 gives
    // "True" and index 1 gives "False". An index outside the 32 bits reads as "False".
    return IsSetIndex(FIndex) && (OrdValue() >> FIndex & 1) ? u"True" : u"False";
}

void TNUXSetSubPropertyEditor::SetValue(const UnicodeString& AValue)
{
    if (!IsSetIndex(FIndex))
        return;
    Int64 current = OrdValue();
    Int64 bit = Int64(1) << FIndex;
    // Text other than "True" clears the bit. From 5, setting index 1 gives 7 and clearing index 0
    // gives 4.
    Int64 value = AValue == u"True" ? current | bit : current & ~bit;
    // The designer is asked about the whole new set, not the single element. An unchanged set is
    // neither asked about nor written.
    if (value != current && CanModify(Integer(value))) {
        SetOrdProp(Owner(), Info(), value);
        Modified();
    }
}

// --- Objects -----------------------------------------------------------------

UnicodeString TNUXObjectPropertyEditor::Value()
{
    TObject* obj = GetObjectProp(Owner(), Info());
    UnicodeString text = obj ? obj->ToString() : UnicodeString();
    // A null object, or one whose text is empty, shows the declared class instead, or the type's
    // name when no class is attached. An empty TFont property thus reads "(TFont)".
    if (text.empty())
        text = Info()->PropType->ClassType ? Info()->PropType->ClassType->ClassName() : UnicodeString(Info()->PropType->Name);
    return u"(" + text + u")";
}

// --- Colours -----------------------------------------------------------------

TAlphaColor TNUXAlphaColorPropertyEditor::ValueAsColor()
{
    return TAlphaColor(OrdValue());
}

void TNUXAlphaColorPropertyEditor::SetValueAsColor(TAlphaColor AValue)
{
    // The colour is offered to the designer as an unsigned 32-bit number, so a high alpha byte
    // does not make it negative.
    if (CanModify(Cardinal(AValue))) {
        SetOrdProp(Owner(), Info(), Int64(AValue));
        Modified();
    }
}

UnicodeString TNUXAlphaColorPropertyEditor::Value()
{
    return AlphaColorToString(ValueAsColor());
}

void TNUXAlphaColorPropertyEditor::SetValue(const UnicodeString& AValue)
{
    // Typed text takes the same way as the dialog's result, so the check and the change notice
    // stay in one place.
    SetValueAsColor(AlphaColorFromString(AValue));
}

void TNUXAlphaColorPropertyEditor::Edit()
{
    // A cancelled dialog writes nothing.
    TAlphaColor color = ValueAsColor();
    if (TNUXColorPickerDialog::Execute(color, AllowEditAlpha()))
        SetValueAsColor(color);
}

namespace {

// The square at the left of R.
TRect SwatchRect(const TRect& R)
{
    // The side equals the height: a rectangle from 10 to 110 across and 20 high gives a square
    // from 10 to 30, and DrawValueText then starts its text at 32.
    return {R.Left, R.Top, R.Left + R.Height(), R.Bottom};
}

void DrawValueText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    RECT r = ToRECT(TRect{SwatchRect(R).Right + 2, R.Top, R.Right, R.Bottom});
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in a value as a character instead of turning it into an
    // underline.
    DrawText(ACanvas->Handle(), AText.c_str(), Integer(AText.size()), &r,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace

void TNUXAlphaColorPropertyEditor::Draw(TCanvas* ACanvas, TRect& R, TRect&)
{
    DrawColorSwatch(ACanvas, SwatchRect(R), ValueAsColor());
    DrawValueText(ACanvas, R, Value());
}

TAlphaColor TNUXColorPropertyEditor::ValueAsColor()
{
    // A TColor carries no alpha, so the colour is shown as fully opaque.
    return AlphaColorFromColor(TColor(OrdValue()), 255);
}

void TNUXColorPropertyEditor::SetValueAsColor(TAlphaColor AValue)
{
    // Compared in converted form, so choosing the colour already shown leaves the stored TColor
    // exactly as it is.
    if (AValue == ValueAsColor())
        return;
    // The alpha is lost in this conversion, because the property has no room for it.
    TColor color = AlphaColorToColor(AValue);
    if (CanModify(Integer(color))) {
        SetOrdProp(Owner(), Info(), Int64(color));
        Modified();
    }
}

// --- Fonts -------------------------------------------------------------------

TPersistent* TNUXCustomFontPropertyEditor::Font()
{
    // Cast to TPersistent and not to TFont, so that a font-like class can be used as well. Null
    // when there is no object or it is of another kind.
    return dynamic_cast<TPersistent*>(GetObjectProp(Owner(), Info()));
}

void TNUXCustomFontPropertyEditor::Draw(TCanvas* ACanvas, TRect& R, TRect&)
{
    auto* font = New<TFont>();
    try {
        // Working on a copy gives one TFont to read from, whatever class the source has. Without a
        // source the new font's defaults are drawn.
        if (TPersistent* source = Font())
            font->Assign(source);
        ACanvas->Font()->SetName(font->Name());
        DrawValueText(ACanvas, R, Value());
        // Set after the text, which therefore keeps the cell's own colour. DrawFontColor reads its
        // colour from the canvas font, so this has to come before it.
        ACanvas->Font()->SetColor(font->Color());
        DrawFontColor(ACanvas, SwatchRect(R));
    } catch (...) {
        Free(font);
        throw;
    }
    Free(font);
}

void TNUXCustomFontPropertyEditor::DrawFontColor(TCanvas* ACanvas, const TRect& R)
{
    DrawColorSwatch(ACanvas, R, AlphaColorFromColor(ACanvas->Font()->Color(), 255));
}

void TNUXFontPropertyEditor::Edit()
{
    auto* font = dynamic_cast<TFont*>(Font());
    // The dialog works on a TFont, so another class of font object or a null reference opens
    // nothing.
    if (!font)
        return;
    auto* dialog = New<TNUXFontDialog>(0);
    try {
        dialog->Font()->Assign(font);
        // The designer gets the dialog's font itself: a pointer fits no 32-bit number.
        if (dialog->Execute() && CanModify(Variant(static_cast<TObject*>(dialog->Font())))) {
            // The existing font object is changed in place and the reference in the property stays
            // the same.
            font->Assign(dialog->Font());
            Modified();
        }
    } catch (...) {
        Free(dialog);
        throw;
    }
    Free(dialog);
}

UnicodeString TNUXFontPropertyEditor::Value()
{
    auto* font = dynamic_cast<TFont*>(Font());
    if (!font)
        return {};
    // Size can be negative in a TFont, so the sign is dropped for display: -9 shows as "9pt".
    return Format(u"%s, %dpt", {font->Name(), std::abs(font->Size())});
}

// --- Components --------------------------------------------------------------

TNUXCustomComponentPropertyEditor::TNUXCustomComponentPropertyEditor(const TPropInfo* AInfo, TObject* AOwner,
                                                                     INUXObjectInspector* ADesigner)
    : TNUXPropertyEditor(AInfo, AOwner, ADesigner), FComponentClass(AInfo->PropType->ClassType)
{
}

TComponent* TNUXCustomComponentPropertyEditor::ValueAsComponent()
{
    return dynamic_cast<TComponent*>(GetObjectProp(Owner(), Info()));
}

// Null is a valid value here and clears the reference, still subject to the designer's consent.
void TNUXCustomComponentPropertyEditor::SetValueAsComponent(TComponent* AValue)
{
    if (CanModify(Variant(AValue))) {
        SetObjectProp(Owner(), Info(), AValue);
        Modified();
    }
}

UnicodeString TNUXCustomComponentPropertyEditor::GetComponentName(TComponent* AComponent)
{
    if (!AComponent)
        return {};
    if (!AComponent->Name().empty())
        return AComponent->Name();
    // A component without a name still needs a text by which SetValue can find it again, so its
    // index among its owner's components stands in, as in "<Components[3]>".
    return Format(u"<Components[%d]>", {AComponent->ComponentIndex()});
}

UnicodeString TNUXCustomComponentPropertyEditor::Value()
{
    return GetComponentName(ValueAsComponent());
}

void TNUXCustomComponentPropertyEditor::GetValues(TNUXStringList* AValues)
{
    AValues->BeginUpdate();
    PopulateValues(AValues);
    // Sorted before the next two inserts, so the empty entry stays on top and the current value
    // right below it.
    AValues->SortLogical();
    AValues->Insert(0, UnicodeString(), nullptr, nullptr);
    UnicodeString current = Value();
    // Covers a reference to a component that PopulateValues did not list. A null reference has an
    // empty text, which matches the entry at index 0 and adds no second blank.
    if (AValues->IndexOf(current) < 0)
        AValues->Insert(1, current, nullptr, nullptr);
    AValues->EndUpdate();
}

void TNUXCustomComponentPropertyEditor::SetValue(const UnicodeString& AValue)
{
    // The empty entry at the top of the list stands for no component.
    if (AValue.empty()) {
        SetValueAsComponent(nullptr);
        return;
    }
    auto* values = New<TNUXStringList>();
    try {
        // The list is built anew to turn the text back into a component. Text that matches no
        // entry changes nothing.
        GetValues(values);
        Integer index = values->IndexOf(AValue);
        // The current value's own entry has no component: keep the reference.
        if (index >= 0 && values->Objects(index))
            SetValueAsComponent(static_cast<TComponent*>(values->Objects(index)));
    } catch (...) {
        Free(values);
        throw;
    }
    Free(values);
}

void TNUXCustomComponentPropertyEditor::AddValue(TComponent* AComponent, TNUXStringList* AValues)
{
    // Offers just the components that the property's declared class can hold.
    if (AComponent && AComponent->InheritsFrom(FComponentClass))
        AValues->Add(GetComponentName(AComponent), AComponent);
}

void TNUXComponentPropertyEditor::PopulateValues(TNUXStringList* AValues)
{
    auto* top = dynamic_cast<TPersistent*>(Owner());
    if (!top)
        return;
    // Climbs the chain of owners to the outermost one, usually the form, so a property of a nested
    // object is offered the same components as one of the form itself.
    while (TPersistent* owner = top->GetOwner())
        top = owner;
    if (auto* root = dynamic_cast<TComponent*>(top))
        for (Integer i = 0; i < root->ComponentCount(); ++i)
            AddValue(root->Components(i), AValues);
}

// --- Registry ----------------------------------------------------------------

namespace {
struct TRegistry {
    std::vector<TNUXPropertyEditors::TPropertyInfo> Records; // newest first
    // Indexed by type kind, with tkProcedure as the highest index that fits. A kind without a
    // default stays null, which means no editor.
    TNUXPropertyEditorClass Defaults[tkProcedure + 1] = {};
};

void RegisterStandardEditors(TRegistry& R);

TRegistry& Registry()
{
    // Built on first use, so other code can register editors during start-up whatever the order of
    // initialisation. The standard editors are written straight into the new registry, because
    // calling Register here would enter this function again before the static is ready.
    static TRegistry registry = [] {
        TRegistry r;
        RegisterStandardEditors(r);
        return r;
    }();
    return registry;
}

void Insert(TRegistry& R, const TTypeInfo* AType, TClass AComponentClass, const UnicodeString& AName,
            TNUXPropertyEditorClass AEditorClass)
{
    // Placing new records at the front lets a later registration win over an equal earlier one. A
    // property name given without a class is dropped, so such a record applies to the type
    // everywhere.
    R.Records.insert(R.Records.begin(),
                     {AComponentClass, AEditorClass, AComponentClass ? AName : UnicodeString(), AType});
}

void RegisterStandardEditors(TRegistry& R)
{
    R.Defaults[tkClass] = PropertyEditorClassOf<TNUXObjectPropertyEditor>();
    R.Defaults[tkEnumeration] = PropertyEditorClassOf<TNUXEnumPropertyEditor>();
    for (TTypeKind kind : {tkFloat, tkInt64, tkInteger, tkLString, tkString, tkUString, tkWString})
        R.Defaults[kind] = PropertyEditorClassOf<TNUXPropertyEditor>();
    R.Defaults[tkSet] = PropertyEditorClassOf<TNUXSetPropertyEditor>();
    // This record needs an owner that is itself a component. A component reference inside another
    // kind of object gets the default for classes instead.
    Insert(R, TComponent::StaticClass()->ClassInfo(), TComponent::StaticClass(), {},
           PropertyEditorClassOf<TNUXComponentPropertyEditor>());
    Insert(R, AlphaColorTypeInfo(), nullptr, {}, PropertyEditorClassOf<TNUXAlphaColorPropertyEditor>());
    Insert(R, TColorTypeInfo(), nullptr, {}, PropertyEditorClassOf<TNUXColorPropertyEditor>());
    Insert(R, TypeInfo<bool>(), nullptr, {}, PropertyEditorClassOf<TNUXBooleanPropertyEditor>());
    Insert(R, TFont::StaticClass()->ClassInfo(), nullptr, {}, PropertyEditorClassOf<TNUXFontPropertyEditor>());
}

// AType is AAncestor, a class inheriting from it, or an interface below it.
bool TypeInherits(const TTypeInfo* AType, const TTypeInfo* AAncestor)
{
    // Identity is tested first, so types other than classes and interfaces fit just their own
    // record.
    if (AType == AAncestor)
        return true;
    if (AType->Kind == tkClass && AAncestor->Kind == tkClass)
        return AType->ClassType && AAncestor->ClassType && AType->ClassType->InheritsFrom(AAncestor->ClassType);
    if (AType->Kind == tkInterface && AAncestor->Kind == tkInterface)
        for (const TTypeInfo* t = AType; t; t = t->IntfParent)
            if (t == AAncestor || (t->Guid && AAncestor->Guid && *t->Guid == *AAncestor->Guid))
                return true;
    return false;
}

bool ContextFits(const TNUXPropertyEditors::TPropertyInfo& ARecord, TObject* AObj, std::u16string_view APropName)
{
    // A record tied to a class does not fit when no object is given.
    if (ARecord.ComponentClass && !(AObj && AObj->InheritsFrom(ARecord.ComponentClass)))
        return false;
    // An empty name fits any property, and letter case does not matter in the comparison.
    return ARecord.PropertyName.empty() || SameText(ARecord.PropertyName, APropName);
}

// Tells whether a record should replace the best one found so far. It may be tied to a class or
// name where the other is not, match the type exactly, have a narrower type, or name a narrower
// class. Two equal records give false, so the one found first, which is the newer, stays.
bool IsMoreSpecific(const TNUXPropertyEditors::TPropertyInfo& ARecord, const TNUXPropertyEditors::TPropertyInfo& ABest,
                    const TTypeInfo* ATypeInfo)
{
    if ((ARecord.ComponentClass && !ABest.ComponentClass) ||
        (!ARecord.PropertyName.empty() && ABest.PropertyName.empty()))
        return true;
    if (ARecord.PropertyType == ATypeInfo && ABest.PropertyType != ATypeInfo)
        return true;
    if (ARecord.PropertyType != ABest.PropertyType && TypeInherits(ARecord.PropertyType, ABest.PropertyType))
        return true;
    return ARecord.ComponentClass && ABest.ComponentClass && ARecord.ComponentClass != ABest.ComponentClass &&
           ARecord.ComponentClass->InheritsFrom(ABest.ComponentClass);
}
} // namespace

void TNUXPropertyEditors::Register(TTypeKind AKind, TNUXPropertyEditorClass AEditorClass)
{
    // Replaces the fallback for a whole kind. A fitting record still takes precedence over it.
    Registry().Defaults[AKind] = AEditorClass;
}

void TNUXPropertyEditors::Register(const TTypeInfo* APropertyType, TClass AComponentClass,
                                   const UnicodeString& APropertyName, TNUXPropertyEditorClass AEditorClass)
{
    Insert(Registry(), APropertyType, AComponentClass, APropertyName, AEditorClass);
}

void TNUXPropertyEditors::Hide(TClass AClass, const UnicodeString& APropertyName)
{
    const TPropInfo* prop = ::GetPropInfo(AClass, APropertyName);
    if (!prop)
        throw EPropertyError(Format(u"Property %s does not exist", {APropertyName}));
    // A null editor class marks the property as hidden. Using the property's own type, class and
    // name makes the record as specific as possible, and a later registration with the same three
    // values brings the property back.
    Register(prop->PropType, AClass, APropertyName, nullptr);
}

void TNUXPropertyEditors::Hide(TClass AClass, std::span<const UnicodeString> APropertyNames)
{
    // Names are hidden one by one, so an unknown name throws after the ones before it have already
    // been hidden.
    for (const UnicodeString& name : APropertyNames)
        Hide(AClass, name);
}

TNUXPropertyEditorClass TNUXPropertyEditors::GetEditorClass(const TTypeInfo* ATypeInfo, TObject* AObj,
                                                            std::u16string_view APropName)
{
    TRegistry& R = Registry();
    const TPropertyInfo* best = nullptr;
    for (const TPropertyInfo& record : R.Records)
        if (TypeInherits(ATypeInfo, record.PropertyType) && ContextFits(record, AObj, APropName) &&
            (!best || IsMoreSpecific(record, *best, ATypeInfo)))
            best = &record;
    // Tests the record and not its editor class: a hidden property has a record with a null class,
    // and that null must be returned instead of the default for the kind.
    if (best)
        return best->EditorClass;
    return R.Defaults[ATypeInfo->Kind];
}

TNUXPropertyEditorClass TNUXPropertyEditors::GetEditorClass(const TPropInfo* APropInfo, TObject* AObj)
{
    return GetEditorClass(APropInfo->PropType, AObj, APropInfo->Name);
}
