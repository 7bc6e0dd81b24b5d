#pragma once
// Property editors: what the object inspector shows and edits for one
// published property, and the registry that picks the editor class for a
// property from its type, its owner's class and its name.
//
// Every write builds the new value, asks the designer (CanModify), writes and
// then tells the designer (Modified). An editor without a designer never
// writes.
#include <functional>
#include <span>
#include <vector>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Variant.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "platform/vcl/Graphics.h"

class TNUXPropertyEditor;

// The designer side, implemented by the inspector.
struct INUXObjectInspector : virtual IUnknown {
    DECLARE_INTERFACE(INUXObjectInspector, IUnknown, "{2C707A58-8C1D-4277-BACB-2DA06C42FF78}")
    // May the new value be written?
    virtual bool PropertyChanging(TNUXPropertyEditor* AProperty, const Variant& AValue) = 0;
    // The property was written.
    virtual void PropertyChanged(TNUXPropertyEditor* AProperty) = 0;
};

// Receives one new child editor; whoever it hands the editor to owns it.
using TNUXPropertyEditorSubPropertiesProc = std::function<void(TNUXPropertyEditor* AEditor)>;

struct INUXPropertyEditorSubProperties : virtual IUnknown {
    DECLARE_INTERFACE(INUXPropertyEditorSubProperties, IUnknown, "{0862CA49-CFB8-4905-B019-8292EB35DC79}")
    virtual void GetProperties(const TNUXPropertyEditorSubPropertiesProc& AProc) = 0;
};

// Draws the value cell itself: R is the whole cell, ATextBounds the cell less
// its text margins.
struct INUXPropertyEditorCustomDraw : virtual IUnknown {
    DECLARE_INTERFACE(INUXPropertyEditorCustomDraw, IUnknown, "{76AF59AE-7234-4099-83D0-EBB0DB51E80A}")
    virtual void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) = 0;
};

struct INUXPropertyEditorCustomEditBox : virtual IUnknown {
    DECLARE_INTERFACE(INUXPropertyEditorCustomEditBox, IUnknown, "{7453B704-F554-4F63-9210-0977A50609F1}")
    virtual TWinControl* CreateEditBox(const TNUXInplaceInfo& AParams) = 0;
};

// A modal editor; writes only what the user confirmed.
struct INUXPropertyEditorDialog : virtual IUnknown {
    DECLARE_INTERFACE(INUXPropertyEditorDialog, IUnknown, "{8D7596A9-B4F8-4699-9D6B-F1BC0FEE5CF1}")
    virtual void Edit() = 0;
};

struct INUXPropertyEditorValueList : virtual IUnknown {
    DECLARE_INTERFACE(INUXPropertyEditorValueList, IUnknown, "{09C17EC0-72A9-468F-AB6F-701E8DF2653A}")
    // Appends the allowed value texts, each with an object payload.
    virtual void GetValues(TNUXStringList* AValues) = 0;
};

DECLARE_ENUM(TNUXPropertyEditorAttribute, peaEditBox)
using TNUXPropertyEditorAttributes = TSet<TNUXPropertyEditorAttribute>;

// A class reference of editors: makes an editor of that class.
using TNUXPropertyEditorClass = TNUXPropertyEditor* (*)(const TPropInfo* AInfo, TObject* AOwner,
                                                        INUXObjectInspector* ADesigner);
template <class T>
TNUXPropertyEditorClass PropertyEditorClassOf()
{
    return [](const TPropInfo* AInfo, TObject* AOwner, INUXObjectInspector* ADesigner) -> TNUXPropertyEditor* {
        return New<T>(AInfo, AOwner, ADesigner);
    };
}

class TNUXPropertyEditor : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXPropertyEditor, TNUXUnknownObject)
public:
    TNUXPropertyEditor(const TPropInfo* AInfo, TObject* AOwner, INUXObjectInspector* ADesigner);

    INUXObjectInspector* Designer() const { return FDesigner; }
    const TPropInfo* Info() const { return FInfo; }
    TObject* Owner() const { return FOwner; }

    virtual UnicodeString FullName() const { return FFullName; }
    void SetFullName(const UnicodeString& AValue) { FFullName = AValue; }
    virtual UnicodeString Name() const { return UnicodeString(FInfo->Name); }
    // The invariant text of the value; empty when it cannot be read.
    virtual UnicodeString Value();
    virtual void SetValue(const UnicodeString& AValue);
    virtual TNUXPropertyEditorAttributes Attributes() { return {peaEditBox}; }
    // False draws the value grey.
    virtual bool HasData() { return true; }

    // Declared as never stored (a field or method rule counts as storable).
    bool IsNonStorable() const { return FInfo->Stored == TStoredKind::Never; }
    bool IsReadOnly() const { return !FInfo->IsWritable() && FInfo->PropType->Kind != tkClass; }

protected:
    // True only when a designer accepts the new value.
    bool CanModify(const Variant& AValue);
    void Modified();
    // The ordinal value of the property.
    Int64 OrdValue() const { return GetOrdProp(FOwner, FInfo); }

private:
    INUXObjectInspector* FDesigner;
    const TPropInfo* FInfo;
    TObject* FOwner;
    UnicodeString FFullName;
};

class TNUXEnumPropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorValueList {
    DECLARE_CLASS(TNUXEnumPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    // Every value name, lowest ordinal first, with the ordinal as object.
    void GetValues(TNUXStringList* AValues) override;
};

class TNUXBooleanPropertyEditor : public TNUXPropertyEditor,
                                  public INUXPropertyEditorCustomEditBox,
                                  public INUXPropertyEditorCustomDraw {
    DECLARE_CLASS(TNUXBooleanPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    // An in-place check box.
    TWinControl* CreateEditBox(const TNUXInplaceInfo& AParams) override;
    // A check box from the text bounds' left edge to the cell's right.
    void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) override;
};

// One element of a set, as a Boolean.
class TNUXSetSubPropertyEditor : public TNUXBooleanPropertyEditor {
    DECLARE_CLASS(TNUXSetSubPropertyEditor, TNUXBooleanPropertyEditor)
public:
    TNUXSetSubPropertyEditor(const TPropInfo* AInfo, const UnicodeString& AName, TObject* AOwner, Integer AIndex,
                             INUXObjectInspector* ADesigner);

    Integer Index() const { return FIndex; }
    // The full name of the set property itself.
    UnicodeString FullName() const override;
    UnicodeString Name() const override { return FName; }
    UnicodeString Value() override;
    // "True" sets the bit, any other text clears it.
    void SetValue(const UnicodeString& AValue) override;

private:
    Integer FIndex;
    UnicodeString FName;
};

class TNUXSetPropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorSubProperties {
    DECLARE_CLASS(TNUXSetPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    TNUXPropertyEditorAttributes Attributes() override { return {}; }
    UnicodeString Value() override;
    // One child per element of the set's element type, lowest first.
    void GetProperties(const TNUXPropertyEditorSubPropertiesProc& AProc) override;
};

class TNUXObjectPropertyEditor : public TNUXPropertyEditor {
    DECLARE_CLASS(TNUXObjectPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    TNUXPropertyEditorAttributes Attributes() override { return {}; }
    // The object's text, or the declared class's name, in parentheses.
    UnicodeString Value() override;
};

// A 32-bit AARRGGBB colour with the None and Default sentinels.
class TNUXAlphaColorPropertyEditor : public TNUXPropertyEditor,
                                     public INUXPropertyEditorDialog,
                                     public INUXPropertyEditorCustomDraw {
    DECLARE_CLASS(TNUXAlphaColorPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    // The colour dialog; writes the chosen colour only on OK.
    void Edit() override;
    // A swatch at the left, the text beside it.
    void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) override;
    TNUXPropertyEditorAttributes Attributes() override { return {}; }
    virtual TAlphaColor ValueAsColor();
    // Written even when the colour is unchanged.
    virtual void SetValueAsColor(TAlphaColor AValue);
    // "None", "Default" or AARRGGBB.
    UnicodeString Value() override;
    void SetValue(const UnicodeString& AValue) override;
    virtual bool AllowEditAlpha() { return true; }
};

// A VCL colour shown and edited as an opaque alpha colour.
class TNUXColorPropertyEditor : public TNUXAlphaColorPropertyEditor {
    DECLARE_CLASS(TNUXColorPropertyEditor, TNUXAlphaColorPropertyEditor)
public:
    using TNUXAlphaColorPropertyEditor::TNUXAlphaColorPropertyEditor;
    TAlphaColor ValueAsColor() override;
    // Written only when the colour changes.
    void SetValueAsColor(TAlphaColor AValue) override;
    bool AllowEditAlpha() override { return false; }
};

class TNUXCustomFontPropertyEditor : public TNUXPropertyEditor,
                                     public INUXPropertyEditorDialog,
                                     public INUXPropertyEditorCustomDraw {
    DECLARE_CLASS(TNUXCustomFontPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    TPersistent* Font();
    TNUXPropertyEditorAttributes Attributes() override { return {}; }
    void SetValue(const UnicodeString&) override {}
    // The text in the font's face, a swatch of its colour.
    void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) override;

protected:
    void DrawFontColor(TCanvas* ACanvas, const TRect& R);
};

class TNUXFontPropertyEditor : public TNUXCustomFontPropertyEditor {
    DECLARE_CLASS(TNUXFontPropertyEditor, TNUXCustomFontPropertyEditor)
public:
    using TNUXCustomFontPropertyEditor::TNUXCustomFontPropertyEditor;
    // "<face>, <size>pt" with the size's absolute value.
    UnicodeString Value() override;
    // The font dialog; on OK the designer is asked with the dialog's font.
    void Edit() override;
};

class TNUXCustomComponentPropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorValueList {
    DECLARE_CLASS(TNUXCustomComponentPropertyEditor, TNUXPropertyEditor)
public:
    TNUXCustomComponentPropertyEditor(const TPropInfo* AInfo, TObject* AOwner, INUXObjectInspector* ADesigner);

    TComponent* ValueAsComponent();
    void SetValueAsComponent(TComponent* AValue);
    // Empty for nil, else the name or "<Components[index]>".
    static UnicodeString GetComponentName(TComponent* AComponent);
    UnicodeString Value() override;
    // Empty writes nil; a text not among the values changes nothing.
    void SetValue(const UnicodeString& AValue) override;
    // Sorted naturally with an empty entry first; the current value, when it
    // is not a candidate, second and without a component.
    void GetValues(TNUXStringList* AValues) override;

protected:
    virtual void PopulateValues(TNUXStringList* AValues) = 0;
    // Offers a candidate: taken when it is of the property's class.
    void AddValue(TComponent* AComponent, TNUXStringList* AValues);

private:
    TClass FComponentClass;
};

// Candidates: the components owned by the top of Owner's owner chain.
class TNUXComponentPropertyEditor : public TNUXCustomComponentPropertyEditor {
    DECLARE_CLASS(TNUXComponentPropertyEditor, TNUXCustomComponentPropertyEditor)
public:
    using TNUXCustomComponentPropertyEditor::TNUXCustomComponentPropertyEditor;

protected:
    void PopulateValues(TNUXStringList* AValues) override;
};

// The registry. Records are matched by type, owner class and property name;
// the most specific wins, the newest at equal specificity; without a record
// the kind's default editor applies. A nil editor class hides the property.
class TNUXPropertyEditors {
public:
    TNUXPropertyEditors() = delete;

    struct TPropertyInfo {
        TClass ComponentClass = nullptr;
        TNUXPropertyEditorClass EditorClass = nullptr;
        UnicodeString PropertyName;
        const TTypeInfo* PropertyType = nullptr;
    };

    static void Register(TTypeKind AKind, TNUXPropertyEditorClass AEditorClass);
    // The name counts only with a component class.
    static void Register(const TTypeInfo* APropertyType, TClass AComponentClass, const UnicodeString& APropertyName,
                         TNUXPropertyEditorClass AEditorClass);
    // AClass must publish the property; raises EPropertyError otherwise.
    static void Hide(TClass AClass, const UnicodeString& APropertyName);
    static void Hide(TClass AClass, std::span<const UnicodeString> APropertyNames);

    static TNUXPropertyEditorClass GetEditorClass(const TTypeInfo* ATypeInfo, TObject* AObj,
                                                  std::u16string_view APropName);
    static TNUXPropertyEditorClass GetEditorClass(const TPropInfo* APropInfo, TObject* AObj);
};
