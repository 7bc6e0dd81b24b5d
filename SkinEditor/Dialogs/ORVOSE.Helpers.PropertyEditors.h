#pragma once
// The object inspector's editors of skin objects: which editor serves which
// property (by type, class and name), the properties designers never see,
// and the editors that open the editor's own dialogs.
#include "NUX/Controls/NUX.UI.ObjectInspector.PropertyEditors.h"
#include "NUX/UI/NUX.UI.Resources.h"

// Once per run, at start-up; a second call does nothing.
void ORVOSERegisterPropertyEditors();

// The object's bindings, edited in the bindings editor.
class TORVOSEBindingPropertyEditor : public TNUXObjectPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSEBindingPropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    // Whether the bindings hold a link.
    bool HasData() override;
    void Edit() override;
};

class TORVOSENamePropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSENamePropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    // Only the dialog renames.
    TNUXPropertyEditorAttributes Attributes() override;
    void Edit() override;
};

class TORVOSEPlacementPropertyEditor : public TNUXObjectPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSEPlacementPropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    void Edit() override;
};

class TORVOSEPlaceInfoPropertyEditor : public TNUXObjectPropertyEditor,
                                       public INUXPropertyEditorSubProperties,
                                       public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSEPlaceInfoPropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    // No child rows: the dialog edits the place as a whole.
    void GetProperties(const TNUXPropertyEditorSubPropertiesProc&) override {}
    // A skin control only (EInvalidCast otherwise), and only with a parent.
    void Edit() override;
};

// Candidates: the skin's custom providers that are event handlers.
class TORVOSEEventHandlerPropertyEditor : public TNUXCustomComponentPropertyEditor {
    DECLARE_CLASS(TORVOSEEventHandlerPropertyEditor, TNUXCustomComponentPropertyEditor)
public:
    using TNUXCustomComponentPropertyEditor::TNUXCustomComponentPropertyEditor;

protected:
    void PopulateValues(TNUXStringList* AValues) override;
};

// Candidates: the menus of the skin's "ORVOMainForm", then the custom
// providers that are menus.
class TORVOSEPopupMenuPropertyEditor : public TNUXCustomComponentPropertyEditor {
    DECLARE_CLASS(TORVOSEPopupMenuPropertyEditor, TNUXCustomComponentPropertyEditor)
public:
    using TNUXCustomComponentPropertyEditor::TNUXCustomComponentPropertyEditor;

protected:
    void PopulateValues(TNUXStringList* AValues) override;
};

// A resource's link: an empty entry, then the theme's IDs of its class.
class TORVOSEResourceIDPropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorValueList {
    DECLARE_CLASS(TORVOSEResourceIDPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    void GetValues(TNUXStringList* AValues) override;
};

class TORVOSEResourceColorPropertyEditor : public TNUXAlphaColorPropertyEditor {
    DECLARE_CLASS(TORVOSEResourceColorPropertyEditor, TNUXAlphaColorPropertyEditor)
public:
    using TNUXAlphaColorPropertyEditor::TNUXAlphaColorPropertyEditor;
    TNUXResourceColor* Resource() const;
    TAlphaColor ValueAsColor() override;
    void SetValueAsColor(TAlphaColor AValue) override;
    bool AllowEditAlpha() override;
    // "ID - colour" for a linked colour.
    UnicodeString Value() override;
    // The colour picker, which edits the resource itself.
    void Edit() override;
};

class TORVOSEResourceFontPropertyEditor : public TNUXCustomFontPropertyEditor {
    DECLARE_CLASS(TORVOSEResourceFontPropertyEditor, TNUXCustomFontPropertyEditor)
public:
    using TNUXCustomFontPropertyEditor::TNUXCustomFontPropertyEditor;
    TNUXResourceFont* Resource() const;
    UnicodeString Value() override;
    // The resource's own preview, then the text.
    void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) override;
    void Edit() override;
};

// A texture's three-state "Scalable", named without the "nux" prefix.
class TORVOSEResourceScalablePropertyEditor : public TNUXEnumPropertyEditor, public INUXPropertyEditorCustomDraw {
    DECLARE_CLASS(TORVOSEResourceScalablePropertyEditor, TNUXEnumPropertyEditor)
public:
    using TNUXEnumPropertyEditor::TNUXEnumPropertyEditor;
    UnicodeString Value() override;
    void SetValue(const UnicodeString& AValue) override;
    void GetValues(TNUXStringList* AValues) override;
    // "Default (True)" or "Default (False)" by the texture's actual state.
    UnicodeString DisplayText();
    void Draw(TCanvas* ACanvas, TRect& R, TRect& ATextBounds) override;
};

class TORVOSETexturePropertyEditor : public TNUXObjectPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSETexturePropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    UnicodeString Value() override;
    // The texture dialog; reported as a change whatever it did.
    void Edit() override;
};

// A text in the text-field editor (and in the inline edit box).
class TORVOSETextPropertyEditor : public TNUXPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSETextPropertyEditor, TNUXPropertyEditor)
public:
    using TNUXPropertyEditor::TNUXPropertyEditor;
    // Whether the text takes tag codes.
    virtual bool IsFormattingSupported() { return false; }
    void Edit() override;
};

// A text that takes tag codes.
class TORVOSETextExPropertyEditor : public TORVOSETextPropertyEditor {
    DECLARE_CLASS(TORVOSETextExPropertyEditor, TORVOSETextPropertyEditor)
public:
    using TORVOSETextPropertyEditor::TORVOSETextPropertyEditor;
    bool IsFormattingSupported() override { return true; }
};

// A skin script in the script editor.
class TORVOSEScriptPropertyEditor : public TNUXObjectPropertyEditor, public INUXPropertyEditorDialog {
    DECLARE_CLASS(TORVOSEScriptPropertyEditor, TNUXObjectPropertyEditor)
public:
    using TNUXObjectPropertyEditor::TNUXObjectPropertyEditor;
    void Edit() override;
};
