#pragma once
// The converters of skins that keep their forms in XML documents ("Schema"
// and one document per form): a base that walks the menu, the forms, their
// layouts, controls, properties and binding links with a hook at each kind
// of node, and the last step of the chain, 400.0 to 450.0.
#include <functional>
#include <map>

#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Document/PYX.Skins.h"

class TPYXSkinConverter400 : public TPYXSkinConverter {
    DECLARE_CLASS(TPYXSkinConverter400, TPYXSkinConverter)
public:
    // Renames the old image extensions ".raviv" and ".myimgset" at once.
    explicit TPYXSkinConverter400(TPYXSkin* skin);
    // "Schema" is saved back also when the pass raises.
    void Convert() override;

    // The colour in the property's "value" (0 when missing) as an opaque
    // alpha colour.
    static void ConvertColor(TNUXXMLNode* property);
    // A "link" node moved to the first place of the "Bindings" property.
    static TNUXXMLNode* InsertLink(TNUXXMLNode* bindings, const UnicodeString& source, const UnicodeString& sourcePin,
                                   const UnicodeString& targetPin);
    static TNUXXMLNode* AppendLink(TNUXXMLNode* bindings, const UnicodeString& source, const UnicodeString& sourcePin,
                                   const UnicodeString& targetPin);

protected:
    using TControlConvertProc = std::function<void(TNUXXMLNode* control)>;

    virtual void ConvertBindingLink(TNUXXMLNode* link) {}
    virtual void ConvertMenu(TNUXXMLNode* menu) {}
    virtual void ConvertControl(TNUXXMLNode* control);
    virtual void ConvertControlProperty(TNUXXMLNode* control, TNUXXMLNode* property);
    virtual void ConvertForm(TNUXXMLNode* form);
    virtual void ConvertLayoutItem(TNUXXMLNode* item);
    virtual void ConvertLayoutProperties(TNUXXMLNode* item, TNUXXMLNode* properties);
    virtual void ConvertLayoutProperty(TNUXXMLNode* item, TNUXXMLNode* property);
    virtual void ConvertSchema();
    // Once per skin: nothing when "forms" already lists a "LyricsFrame".
    virtual void AddLyricsForm();

    // By the exact class name; a later one replaces an earlier one.
    void RegisterControlConverter(const UnicodeString& className, TControlConvertProc proc);
    // The children of a "Bindings" property to ConvertBindingLink.
    void ConvertBindings(TNUXXMLNode* property);
    // Adds the text under the first free key of "SkinCustoms" in the
    // language file (made when missing) and returns that key.
    Integer AddSkinCustomsString(const UnicodeString& fileName, const UnicodeString& text);
    // The lyrics form's texts in Russian and English: the larger key.
    Integer AddLyricsStrings();
    // The "form" of "skin"/"forms" with that name, or nil.
    TNUXXMLNode* FindForm(const UnicodeString& name);

    // The image named by a property's value; empty when it names none.
    void LoadImage(TNUXXMLNode* property, TNUXSkinImage* image);
    TPYXSkinResources* Resources() const { return FSkin->Resources(); }
    TNUXXMLDocument* Schema() const { return FSchema; }

private:
    TNUXXMLDocument* FSchema = nullptr;
    std::map<UnicodeString, TControlConvertProc> FControlConverters;
};

class TPYXSkinConverter400To450 : public TPYXSkinConverter400 {
    DECLARE_CLASS(TPYXSkinConverter400To450, TPYXSkinConverter400)
public:
    explicit TPYXSkinConverter400To450(TPYXSkin* skin);
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(400, 0); }
    static TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Create(450, 0); }
    // Then "TrayIcons" and "MenuImages" framed side by side.
    void Convert() override;

protected:
    void ConvertControl(TNUXXMLNode* control) override;
    // A form with a linked control is registered in the menu.
    void ConvertForm(TNUXXMLNode* form) override;

private:
    void ConvertScrollBar(TNUXXMLNode* control);
    void ConvertSearchEdit(TNUXXMLNode* control);
    void ConvertSpectrumDisplay(TNUXXMLNode* control);

    bool FHasLinkedControl = false;
};

// Text of a property's "value".
UnicodeString SchemaPropertyValue(TNUXXMLNode* property);
// The named property's "value"; "" when there is none.
UnicodeString SchemaPropertyValue(TNUXXMLNode* properties, std::u16string_view name);

extern const TUnit PYXSkinsV400Unit;
