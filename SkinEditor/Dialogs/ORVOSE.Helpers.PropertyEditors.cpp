/*
 * Binds property types, owner classes and property names to the editors that the object inspector
 * uses for skin objects, and implements those editors. ORVOSERegisterPropertyEditors fills the
 * shared TNUXPropertyEditors registry, first with the hidden properties and then with the editors.
 * An object editor reads its target anew through GetObjectProp(Owner(), Info()), casts it, hands
 * it to a dialog that works on the object itself, and reports the change through Modified. Text
 * and name editors instead pass a string copy to the dialog and store it with SetValue. The list
 * editors draw their candidates from the skin manager or the active theme.
 */
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ColorPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Common.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.MenuImages.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Placement.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ScriptEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextFieldEditor.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.TextureEditor.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

IMPLEMENT_CLASS(TORVOSENamePropertyEditor, [](TClassBuilder<TORVOSENamePropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSEBindingPropertyEditor, [](TClassBuilder<TORVOSEBindingPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSEPlacementPropertyEditor, [](TClassBuilder<TORVOSEPlacementPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSEPlaceInfoPropertyEditor, [](TClassBuilder<TORVOSEPlaceInfoPropertyEditor>& c) {
    // Sub-properties are declared although GetProperties is an empty override: the row offers the
    // dialog and supplies no children.
    c.Implements<INUXPropertyEditorSubProperties>();
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSEEventHandlerPropertyEditor)
IMPLEMENT_CLASS(TORVOSEPopupMenuPropertyEditor)
IMPLEMENT_CLASS(TORVOSEResourceIDPropertyEditor, [](TClassBuilder<TORVOSEResourceIDPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorValueList>();
})
IMPLEMENT_CLASS(TORVOSEResourceColorPropertyEditor)
IMPLEMENT_CLASS(TORVOSEResourceFontPropertyEditor)
IMPLEMENT_CLASS(TORVOSEResourceScalablePropertyEditor, [](TClassBuilder<TORVOSEResourceScalablePropertyEditor>& c) {
    c.Implements<INUXPropertyEditorCustomDraw>();
})
IMPLEMENT_CLASS(TORVOSETexturePropertyEditor, [](TClassBuilder<TORVOSETexturePropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSETextPropertyEditor, [](TClassBuilder<TORVOSETextPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})
IMPLEMENT_CLASS(TORVOSETextExPropertyEditor)
IMPLEMENT_CLASS(TORVOSEScriptPropertyEditor, [](TClassBuilder<TORVOSEScriptPropertyEditor>& c) {
    c.Implements<INUXPropertyEditorDialog>();
})

namespace {
const TTypeInfo* ClassTypeInfo(TClass AClass) { return AClass->ClassInfo(); }

// The enumeration names carry a three-letter prefix ("nux").
constexpr size_t ScalablePrefixLength = 3;

// Shared by the font and Scalable rows. The transparent background mode keeps what is already
// painted behind the text, and text too long for R ends in an ellipsis instead of running past it.
void DrawEditorText(TCanvas* ACanvas, const TRect& R, const UnicodeString& AText)
{
    RECT r = ToRECT(R);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawText(ACanvas->Handle(), AText.c_str(), Integer(AText.size()), &r,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void HideSkinProperties()
{
    // A null editor class, with neither an owner class nor a name, covers resource collections
    // wherever they are published. The Hide calls below each name one property of one class
    // instead.
    TNUXPropertyEditors::Register(ClassTypeInfo(TNUXResourceCollection::StaticClass()), nullptr, {}, nullptr);
    TNUXPropertyEditors::Hide(TNUXResourceColor::StaticClass(), u"Value");
    TNUXPropertyEditors::Hide(TNUXResourceTexture::StaticClass(), u"Overriden");
    TNUXPropertyEditors::Hide(TNUXResourceMargins::StaticClass(), u"ID");
    TNUXPropertyEditors::Hide(TPYXCustomVisualItem::StaticClass(), u"Visible");
    TNUXPropertyEditors::Hide(TPYXLayoutDockSite::StaticClass(), u"ControlName");
    TNUXPropertyEditors::Hide(TPYXLayoutTabbedGroup::StaticClass(), u"PageIndex");
    TNUXPropertyEditors::Hide(TPYXPanel::StaticClass(), u"OnClick");
    TNUXPropertyEditors::Hide(TComponent::StaticClass(), u"Tag");
}

void RegisterSkinEditors()
{
    using E = TNUXPropertyEditors;
    const TTypeInfo* string = TypeInfo<UnicodeString>();
    // Without a class the names are not kept: every string property that
    // nothing more specific serves gets the text editor.
    E::Register(string, nullptr, u"Hint", PropertyEditorClassOf<TORVOSETextPropertyEditor>());
    E::Register(string, nullptr, u"Template", PropertyEditorClassOf<TORVOSETextPropertyEditor>());
    // The same property name as the line above, narrowed to one class. The Ex editor differs only
    // in answering true to IsFormattingSupported.
    E::Register(string, TPYXTextDisplayEx::StaticClass(), u"Template",
                PropertyEditorClassOf<TORVOSETextExPropertyEditor>());
    E::Register(string, TNUXResource::StaticClass(), u"ID", PropertyEditorClassOf<TORVOSEResourceIDPropertyEditor>());
    E::Register(TypeInfo<TNUXBoolean>(), TNUXResourceTexture::StaticClass(), u"Scalable",
                PropertyEditorClassOf<TORVOSEResourceScalablePropertyEditor>());
    E::Register(ClassTypeInfo(TNUXResourceColor::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEResourceColorPropertyEditor>());
    E::Register(ClassTypeInfo(TNUXResourceFont::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEResourceFontPropertyEditor>());
    // Resource textures and image sets share one editor, which works because
    // TORVOSETexturePropertyEditor asks no more of its value than TPersistent.
    for (TClass texture : {TNUXResourceTexture::StaticClass(), TNUXSkinImageSet::StaticClass()})
        E::Register(ClassTypeInfo(texture), nullptr, {}, PropertyEditorClassOf<TORVOSETexturePropertyEditor>());
    // Image sets owned by a TORVOSEContextMenu get their own editor; the entry without a class,
    // made by the loop above, is for the other owners.
    E::Register(ClassTypeInfo(TNUXSkinImageSet::StaticClass()), TORVOSEContextMenu::StaticClass(), {},
                PropertyEditorClassOf<TORVOSEMenuImageListPropertyEditor>());
    E::Register(ClassTypeInfo(TPYXBindings::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEBindingPropertyEditor>());
    // Event handlers and popup menus are references to other components, so their editors offer a
    // list of candidates rather than a dialog on the value.
    E::Register(ClassTypeInfo(TPYXEventHandler::StaticClass()), TComponent::StaticClass(), {},
                PropertyEditorClassOf<TORVOSEEventHandlerPropertyEditor>());
    E::Register(ClassTypeInfo(TPYXFormPlacement::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEPlacementPropertyEditor>());
    E::Register(ClassTypeInfo(TPYXPlaceInfo::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEPlaceInfoPropertyEditor>());
    E::Register(ClassTypeInfo(TPYXScript::StaticClass()), nullptr, {},
                PropertyEditorClassOf<TORVOSEScriptPropertyEditor>());
    for (TClass texture : {TPYXTexture::StaticClass(), TBitmap::StaticClass()})
        E::Register(ClassTypeInfo(texture), nullptr, {}, PropertyEditorClassOf<TORVOSETexturePropertyEditor>());
    E::Register(string, TComponent::StaticClass(), u"Name", PropertyEditorClassOf<TORVOSENamePropertyEditor>());
    E::Register(ClassTypeInfo(TPopupMenu::StaticClass()), TComponent::StaticClass(), {},
                PropertyEditorClassOf<TORVOSEPopupMenuPropertyEditor>());
}
} // namespace

void ORVOSERegisterPropertyEditors()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the two calls, so a call that came back here during registration would return at
    // once instead of registering twice.
    registered = true;
    HideSkinProperties();
    RegisterSkinEditors();
}

// --- Bindings, name, placement and place ---------------------------------------------------

bool TORVOSEBindingPropertyEditor::HasData()
{
    // dynamic_cast yields null both for an unset property and for an object of another class, so
    // either case counts as having no data. The object editors below rely on the same behaviour.
    auto* bindings = dynamic_cast<TPYXBindings*>(GetObjectProp(Owner(), Info()));
    return bindings && bindings->LinkCount() > 0;
}

void TORVOSEBindingPropertyEditor::Edit()
{
    // The dialog receives the live bindings object, not a copy, so there is nothing to assign
    // back; Modified is reported only when Execute returns true.
    if (auto* bindings = dynamic_cast<TPYXBindings*>(GetObjectProp(Owner(), Info())))
        if (TORVOSEBindingsEditorForm::Execute(bindings))
            Modified();
}

TNUXPropertyEditorAttributes TORVOSENamePropertyEditor::Attributes()
{
    // Without peaEditBox the name cannot be typed in the row, which leaves Edit as the way to
    // change it. The other inherited attributes stay as they are.
    return TNUXPropertyEditor::Attributes().Exclude(peaEditBox);
}

void TORVOSENamePropertyEditor::Edit()
{
    // A local copy that the dialog changes by reference. It reaches the component only through
    // SetValue, and only if Execute returns true.
    UnicodeString name = Value();
    if (TORVOSEEditNameForm::Execute(nullptr, name))
        SetValue(name);
}

void TORVOSEPlacementPropertyEditor::Edit()
{
    if (auto* placement = dynamic_cast<TPYXFormPlacement*>(GetObjectProp(Owner(), Info())))
        if (TORVOSEPlacementEditorForm::Execute(placement))
            Modified();
}

void TORVOSEPlaceInfoPropertyEditor::Edit()
{
    // The dialog works on the control that owns the property, not on the TPYXPlaceInfo value,
    // hence the cast of Owner(). A wrong owner raises an exception here, whereas a wrong value in
    // the other editors is silently ignored.
    auto* control = dynamic_cast<TPYXControl*>(Owner());
    if (!control)
        throw EInvalidCast(u"Invalid class typecast");
    // A control that has no parent has no place to edit, so the request ends without a dialog or a
    // message.
    if (!control->Parent())
        return;
    TPYXObjectPtr<TORVOSEPlaceInfoEditorForm> dialog(New<TORVOSEPlaceInfoEditorForm>(nullptr));
    // Load must come before ShowModal so that the form opens with the control's current place.
    // Save and Modified follow only on mrOk; any other result skips both.
    dialog->Load(control);
    if (dialog->ShowModal() == mrOk) {
        dialog->Save(control);
        Modified();
    }
}

// --- Component references -------------------------------------------------------------------

void TORVOSEEventHandlerPropertyEditor::PopulateValues(TNUXStringList* AValues)
{
    // Without a manager the method adds no candidates. The cast filters the provider list, which
    // also holds providers of other kinds.
    if (TPYXManager* manager = ORVOSESkinManager()) {
        TPYXCustomProviders* providers = manager->CustomProviders();
        for (Integer i = 0; i < providers->Count(); ++i)
            if (auto* handler = dynamic_cast<TPYXEventHandler*>(providers->Items(i)))
                AddValue(handler, AValues);
    }
}

void TORVOSEPopupMenuPropertyEditor::PopulateValues(TNUXStringList* AValues)
{
    TPYXManager* manager = ORVOSESkinManager();
    if (!manager)
        return;
    // A missing form skips only this first source; the custom providers below are still searched.
    // Only the form's direct components are looked at, not components owned by those in turn.
    if (TComponent* mainForm = manager->FindComponent(u"ORVOMainForm"))
        for (Integer i = 0; i < mainForm->ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<TPopupMenu*>(mainForm->Components(i)))
                AddValue(menu, AValues);
    TPYXCustomProviders* providers = manager->CustomProviders();
    for (Integer i = 0; i < providers->Count(); ++i)
        if (auto* menu = dynamic_cast<TPopupMenu*>(providers->Items(i)))
            AddValue(menu, AValues);
}

// --- Resources -------------------------------------------------------------------------------

void TORVOSEResourceIDPropertyEditor::GetValues(TNUXStringList* AValues)
{
    // Added before the checks below, so the choice of no link is offered even when there is no
    // active theme or no owner.
    AValues->Add(UnicodeString());
    TPYXSkinTheme* theme = ActiveSkinTheme();
    if (!theme || !Owner())
        return;
    // The IDs are gathered in a list of their own and then appended, so the blank entry stays
    // first whatever EnumResources does to the list it is given. Strings and their attached
    // objects are carried over in pairs.
    TNUXStringList ids;
    theme->EnumResources(Owner()->ClassType(), &ids);
    for (Integer i = 0; i < ids.Count(); ++i)
        AValues->Add(ids.Strings(i), ids.Objects(i));
}

// Null when the property is unset or holds another class; each caller below checks for that. The
// resource is looked up on every call and not kept, so a replaced object is picked up.
TNUXResourceColor* TORVOSEResourceColorPropertyEditor::Resource() const
{
    return dynamic_cast<TNUXResourceColor*>(GetObjectProp(Owner(), Info()));
}

TAlphaColor TORVOSEResourceColorPropertyEditor::ValueAsColor()
{
    TNUXResourceColor* resource = Resource();
    // A missing resource reads as TAlphaColorDefault, so callers get a usable colour rather than a
    // failure.
    return resource ? resource->Value() : TAlphaColorDefault;
}

void TORVOSEResourceColorPropertyEditor::SetValueAsColor(TAlphaColor AValue)
{
    TNUXResourceColor* resource = Resource();
    // CanModify is asked with the new colour before anything is written. If it refuses, the
    // resource keeps its old colour and no change is reported.
    if (resource && CanModify(Cardinal(AValue))) {
        resource->SetValue(AValue);
        Modified();
    }
}

bool TORVOSEResourceColorPropertyEditor::AllowEditAlpha()
{
    TNUXResourceColor* resource = Resource();
    return resource && resource->IsAlphaSupported();
}

UnicodeString TORVOSEResourceColorPropertyEditor::Value()
{
    TNUXResourceColor* resource = Resource();
    const UnicodeString color = TNUXAlphaColorPropertyEditor::Value();
    // A resource with the ID "Frame" shows as "Frame - " followed by the inherited colour text.
    // With an empty ID, or no resource, the colour text stands alone.
    return resource && !resource->ID().empty() ? resource->ID() + u" - " + color : color;
}

void TORVOSEResourceColorPropertyEditor::Edit()
{
    if (TNUXResourceColor* resource = Resource())
        TORVOSEColorPickerForm::Execute(resource);
}

TNUXResourceFont* TORVOSEResourceFontPropertyEditor::Resource() const
{
    return dynamic_cast<TNUXResourceFont*>(GetObjectProp(Owner(), Info()));
}

UnicodeString TORVOSEResourceFontPropertyEditor::Value()
{
    TNUXResourceFont* resource = Resource();
    return resource ? resource->ToString() : UnicodeString();
}

void TORVOSEResourceFontPropertyEditor::Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds)
{
    TNUXResourceFont* resource = Resource();
    if (!resource)
        return;
    // The preview is a square inset by 2 pixels. In a row from 0 to 20 it spans 2 to 18 both ways,
    // and the text then starts at 22, which is preview.Right + 4. Its width comes from the row
    // height, so the text moves right as rows grow taller.
    const TRect preview{R.Left + 2, R.Top + 2, R.Left + R.Height() - 2, R.Bottom - 2};
    resource->DrawPreview(ACanvas, preview);
    DrawEditorText(ACanvas, TRect{preview.Right + 4, R.Top, R.Right, R.Bottom}, Value());
}

void TORVOSEResourceFontPropertyEditor::Edit()
{
    // The null test comes first and guards Execute; a dialog that returns false leaves the change
    // unreported.
    if (TNUXResourceFont* resource = Resource(); resource && TORVOFontPickerForm::Execute(resource))
        Modified();
}

UnicodeString TORVOSEResourceScalablePropertyEditor::Value()
{
    // Cuts the prefix by length without checking it, so "nuxDefault" becomes "Default". It depends
    // on every name of the enumeration starting with exactly three such letters.
    return GetEnumName(Info()->PropType, OrdValue()).substr(ScalablePrefixLength);
}

void TORVOSEResourceScalablePropertyEditor::SetValue(const UnicodeString& AValue)
{
    // The inverse of Value(): "Default" typed or picked goes back as "nuxDefault", the name the
    // inherited enum editor knows. Text that already has the prefix would get it twice.
    TNUXEnumPropertyEditor::SetValue(u"nux" + AValue);
}

void TORVOSEResourceScalablePropertyEditor::GetValues(TNUXStringList* AValues)
{
    const TTypeInfo* type = Info()->PropType;
    // MaxValue is inclusive. Each entry carries its ordinal in the object slot as a plain number,
    // not a pointer, so it must never be dereferenced or freed.
    for (Int64 i = type->MinValue; i <= type->MaxValue; ++i)
        AValues->Add(GetEnumName(type, i).substr(ScalablePrefixLength), reinterpret_cast<TObject*>(NativeInt(i)));
}

UnicodeString TORVOSEResourceScalablePropertyEditor::DisplayText()
{
    // Only the default state needs explaining, because its effect depends on the texture; the
    // other states show their own names.
    if (OrdValue() != nuxDefault)
        return Value();
    auto* texture = dynamic_cast<TNUXResourceTexture*>(Owner());
    // ActualScalable gives the state in force. An owner that is not a resource texture falls into
    // the "False" branch.
    return Format(u"Default (%s)", {texture && texture->ActualScalable() ? u"True" : u"False"});
}

void TORVOSEResourceScalablePropertyEditor::Draw(TCanvas* ACanvas, TRect&, TRect& ATextBounds)
{
    // Paints DisplayText and not Value, so the row can show the effective state while the
    // drop-down list and the stored value keep the bare enumeration name.
    DrawEditorText(ACanvas, ATextBounds, DisplayText());
}

// --- Textures --------------------------------------------------------------------------------

UnicodeString TORVOSETexturePropertyEditor::Value()
{
    TObject* object = GetObjectProp(Owner(), Info());
    // The row text is whatever the object says of itself through ToString; an unset property shows
    // as empty.
    return object ? object->ToString() : UnicodeString();
}

void TORVOSETexturePropertyEditor::Edit()
{
    // The editor is registered for resource textures, image sets, TPYXTexture and TBitmap alike,
    // so it casts to TPersistent rather than to one texture class. An unset property opens no
    // dialog.
    if (auto* value = dynamic_cast<TPersistent*>(GetObjectProp(Owner(), Info()))) {
        TORVOSETextureEditorForm::Execute(value);
        Modified();
    }
}

// --- Texts and scripts -----------------------------------------------------------------------

namespace {
// Window handle passed to the text and script dialogs. It is a null handle while the application
// has no main form.
HWND PropertyEditorsMainWnd() { return Application->MainForm() ? Application->MainForm()->Handle() : HWND(0); }
} // namespace

void TORVOSETextPropertyEditor::Edit()
{
    UnicodeString text = Value();
    // IsFormattingSupported is virtual, so TORVOSETextExPropertyEditor reuses this method
    // unchanged and only switches the dialog's mode. The text is stored only when Execute returns
    // true.
    if (TORVOSETextFieldEditorDialog::Execute(PropertyEditorsMainWnd(), Name(), IsFormattingSupported(), text))
        SetValue(text);
}

void TORVOSEScriptPropertyEditor::Edit()
{
    // The script object is edited in place and the property name goes along as an argument.
    // Modified is reported only when the editor returns true.
    if (auto* script = dynamic_cast<TPYXScript*>(GetObjectProp(Owner(), Info())))
        if (TORVOSEScriptEditorForm::Edit(PropertyEditorsMainWnd(), script, Name()))
            Modified();
}
