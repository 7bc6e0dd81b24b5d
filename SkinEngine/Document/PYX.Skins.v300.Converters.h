#pragma once
// The INI skins of 3.00 (objects in "Main.ini", one layout XML file per
// window) converted to the XML documents of 3.50: "Schema" with the forms,
// menu, hint and blur settings, and a document per form whose items hold
// the objects as controls. The converters of older INI skins first rewrite
// "Main.ini" and the skin files into the 300.5 form (PrepareConfig).
#include <memory>
#include <vector>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Document/PYX.Skins.h"

class TPYXSkinFormatOVK3v2Converter : public TPYXSkinConverter {
    DECLARE_CLASS(TPYXSkinFormatOVK3v2Converter, TPYXSkinConverter)
public:
    // Renames the old image extensions ".raviv" and ".myimgset" at once.
    explicit TPYXSkinFormatOVK3v2Converter(TPYXSkin* skin);
    ~TPYXSkinFormatOVK3v2Converter() override;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(300, 5); }
    static TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Create(350, 0); }
    void Convert() override;

protected:
    virtual void PrepareConfig();
    virtual void ConvertObject(TNUXXMLNode* controls, const UnicodeString& name);
    // The objects that "Parents" places in `parent`, by their "ZOrder";
    // objects of equal "ZOrder" keep their "Parents" order.
    virtual void ConvertObjects(TNUXXMLNode* controls, const UnicodeString& parent);
    virtual void BuildSchema();
    virtual void ConvertHintStyle(TNUXXMLNode* hint);
    virtual void ConvertMenuStyle(TNUXXMLNode* menu);
    // A name for a layout item whose old name is no identifier.
    virtual UnicodeString NewIdentifier() { return SchemaNewIdentifier(); }

    TNUXIniFile* Config() const { return FConfig.get(); }
    bool AllInOneMode() { return FConfig->ReadBool(u"FILE", u"AllInOneMode", false); }

private:
    void AddForm(TNUXXMLNode* forms, const UnicodeString& name, const UnicodeString& master = {});
    void AddEqualizerPlacement(TNUXXMLNode* properties);
    void AddTrayPlacement(TNUXXMLNode* properties);
    void ConvertLayout(const UnicodeString& oldName, const UnicodeString& formName);
    void ConvertLayoutNode(TNUXXMLNode* node, TNUXXMLNode* item);
    void ConvertLayoutNodeProperties(TNUXXMLNode* node, TNUXXMLNode* properties);
    void ForgetChildren();
    void AddPlaylistTabs(TNUXXMLNode* controls);
    void AddPlaylistSite(TNUXXMLNode* items);
    void AddPlaylistResources(TNUXXMLNode* properties);
    // A border taller than 300 rows keeps its top 300.
    void CropPlaylistBorder(const UnicodeString& name);
    // The colour of the font of the key; 0 when there is none.
    Integer FontColor(const UnicodeString& section, const UnicodeString& key);
    void WrapLayoutRoot(TNUXXMLNode* root, bool mainForm);
    // Key `key` of the section as property `property`; nothing when missing.
    void CopyKey(TNUXXMLNode* node, const UnicodeString& section, const UnicodeString& key,
                 const UnicodeString& property);
    void CopyKey(TNUXXMLNode* node, const UnicodeString& section, const UnicodeString& key)
    {
        CopyKey(node, section, key, key);
    }
    // The skin file from + ".img" renamed to + ".img", and property = to.
    void RenameImage(TNUXXMLNode* node, const UnicodeString& property, const UnicodeString& from,
                     const UnicodeString& to);
    TSize ImageFrameSize(const UnicodeString& name);
    void ApplyStarsImage(const UnicodeString& name);
    // The layout file as the old editor wrote it: code page 1251 unless it
    // declares its encoding; nil when missing.
    std::unique_ptr<TNUXXMLDocument> LoadOldLayout(const UnicodeString& name);

    TPYXObjectPtr<TNUXIniFile> FConfig;
    // Keys of "Parents" not yet placed; filled on first use.
    std::vector<UnicodeString> FChildren;
    bool FChildrenLoaded = false;
    std::unique_ptr<TNUXXMLDocument> FSchema;
};


// 300.4: the object bitmaps become skin images with their INI parameters.
class TPYXSkinFormatOVK3v1Converter : public TPYXSkinFormatOVK3v2Converter {
    DECLARE_CLASS(TPYXSkinFormatOVK3v1Converter, TPYXSkinFormatOVK3v2Converter)
public:
    using TPYXSkinFormatOVK3v2Converter::TPYXSkinFormatOVK3v2Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(300, 4); }

protected:
    void PrepareConfig() override;
    virtual void ConvertBitmaps();
    // The bitmap name + ".bmp" as an image with the layout, frames, tiling,
    // margins, stretching and hit test of its section; false when missing.
    bool LoadObjectImage(const UnicodeString& name, Integer defaultFrames, TNUXSkinImage* image);
};

// 300.3: the drop wheel's cancel button and the tab's hit test.
class TPYXSkinFormatOVKPv33Converter : public TPYXSkinFormatOVK3v1Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv33Converter, TPYXSkinFormatOVK3v1Converter)
public:
    using TPYXSkinFormatOVK3v1Converter::TPYXSkinFormatOVK3v1Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(300, 3); }

protected:
    void PrepareConfig() override;
};

// 300.2: placement by alignment and bounds becomes anchors and a size.
class TPYXSkinFormatOVKPv32Converter : public TPYXSkinFormatOVKPv33Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv32Converter, TPYXSkinFormatOVKPv33Converter)
public:
    using TPYXSkinFormatOVKPv33Converter::TPYXSkinFormatOVKPv33Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(300, 2); }

protected:
    void PrepareConfig() override;
};

// 300.0: object aliases, the drop wheel, parents, the layout files made from
// the main and playlist layouts, quick file information templates, renamed
// objects and the running lines' edge masks.
class TPYXSkinFormatOVKPv30Converter : public TPYXSkinFormatOVKPv32Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv30Converter, TPYXSkinFormatOVKPv32Converter)
public:
    using TPYXSkinFormatOVKPv32Converter::TPYXSkinFormatOVKPv32Converter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(300, 0); }

protected:
    void PrepareConfig() override;

private:
    void AddObjectAliases();
    void AddDropWheel();
    void RewriteParents();
    void RewriteLayouts();
    void RewriteLayout(const UnicodeString& source, const UnicodeString& target, bool playlist);
    void ConvertLayoutNodeTree(TNUXXMLNode* node);
    void ConvertTabControlNode(TNUXXMLNode* node);
    void AddQuickInfoTemplates();
    void RenameObjects();
    void AddRunningLineMask(const UnicodeString& name);
};
