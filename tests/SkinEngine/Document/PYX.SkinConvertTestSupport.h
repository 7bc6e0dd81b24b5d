#pragma once
// Skins for the converter tests: XML documents from text, small pictures
// whose pixels tell where they came from, and readers of the results.
#include <functional>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Document/PYX.Skins.v350.Converters.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"

// Pixel (x, y) of a test picture: blue x, green y, red 7, opaque.
inline TRGBQuad ConvertTestPixel(Integer x, Integer y)
{
    return {Byte(x), Byte(y), 7, 255};
}

// A skin image "<name>.img" of that size whose pixels are ConvertTestPixel.
inline void AddConvertTestImage(TPYXSkin* skin, const UnicodeString& name, Integer width, Integer height,
                                const std::function<void(TNUXSkinImage&)>& setup = {})
{
    std::vector<TRGBQuad> bits;
    for (Integer y = 0; y < height; ++y)
        for (Integer x = 0; x < width; ++x)
            bits.push_back(ConvertTestPixel(x, y));
    TNUXSkinImage image;
    image.LoadFromBits(bits.data(), width, height);
    if (setup)
        setup(image);
    skin->Resources()->SaveImage(name, &image);
}

inline std::unique_ptr<TNUXSkinImage> ConvertTestImage(TPYXSkin* skin, const UnicodeString& name)
{
    auto image = std::make_unique<TNUXSkinImage>();
    skin->Resources()->LoadImage(name, image.get());
    return image;
}

inline std::unique_ptr<TNUXXMLDocument> ConvertTestDocument(TPYXSkin* skin, const UnicodeString& name)
{
    auto document = std::make_unique<TNUXXMLDocument>();
    skin->Resources()->LoadSchema(name, document.get());
    return document;
}

// The property of that name under the node; fails the test when missing.
inline TNUXXMLNode* ConvertTestProperty(TNUXXMLNode* node, std::u16string_view name)
{
    TNUXXMLNode* property = nullptr;
    if (!node || !SchemaFindProperty(node, name, property))
        ADD_FAILURE() << "no property " << StringToUtf8(UnicodeString(name));
    return property;
}

inline UnicodeString ConvertTestValue(TNUXXMLNode* node, std::u16string_view name)
{
    TNUXXMLNode* property = ConvertTestProperty(node, name);
    return property ? property->Attributes()->GetValue("value") : UnicodeString(u"<missing>");
}

inline bool ConvertTestHasProperty(TNUXXMLNode* node, std::u16string_view name)
{
    TNUXXMLNode* property;
    return node && SchemaFindProperty(node, name, property);
}

// The "SkinCustoms" text of the key in the skin's language file.
inline UnicodeString ConvertTestCustomText(TPYXSkin* skin, const UnicodeString& fileName, Integer key)
{
    TMemoryStream* stream;
    if (!skin->Files()->Find(fileName, stream))
        return u"<no file>";
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    ini->LoadFromStream(stream);
    return ini->ReadString(u"SkinCustoms", IntToStr(key), u"<none>");
}

inline Integer ConvertTestCustomCount(TPYXSkin* skin, const UnicodeString& fileName)
{
    TMemoryStream* stream;
    if (!skin->Files()->Find(fileName, stream))
        return 0;
    TPYXObjectPtr<TNUXIniFile> ini(New<TNUXIniFile>());
    ini->LoadFromStream(stream);
    TPYXObjectPtr<TNUXStringList> keys(New<TNUXStringList>());
    ini->ReadKeys(u"SkinCustoms", keys.get());
    return keys->Count();
}

// The "form" nodes of "skin"/"forms" with that name.
inline Integer ConvertTestFormCount(TNUXXMLDocument* schema, const UnicodeString& name)
{
    Integer count = 0;
    if (TNUXXMLNode* forms = schema->FindNode({"skin", "forms"}, false))
        for (Integer i = 0; i < forms->Count(); ++i)
            count += SameText(forms->Nodes(i)->Attributes()->GetValue("name"), name) ? 1 : 0;
    return count;
}

inline TNUXXMLNode* ConvertTestForm(TNUXXMLDocument* schema, const UnicodeString& name)
{
    if (TNUXXMLNode* forms = schema->FindNode({"skin", "forms"}, false))
        for (Integer i = 0; i < forms->Count(); ++i)
            if (SameText(forms->Nodes(i)->Attributes()->GetValue("name"), name))
                return forms->Nodes(i);
    return nullptr;
}

// The first item of a form's document whose "name" property is that name.
inline TNUXXMLNode* ConvertTestItem(TNUXXMLDocument* form, const UnicodeString& item)
{
    TNUXXMLNode* found = nullptr;
    form->FindNodeByData(
        found,
        [&](TNUXXMLNode* node) {
            return node->NodeName() == "item" && SchemaPropertyValue(node->FindNode("properties"), u"name") == item;
        },
        true);
    return found;
}

// The first node below (depth-first) whose "name" attribute is that name.
inline TNUXXMLNode* ConvertTestNamed(TNUXXMLNode* root, const UnicodeString& name)
{
    TNUXXMLNode* found = nullptr;
    root->FindNodeByData(
        found, [&](TNUXXMLNode* node) { return node->Attributes()->GetValue("name") == name; }, true);
    return found;
}

inline bool ConvertTestHasFile(TPYXSkin* skin, const UnicodeString& name)
{
    Integer index;
    return skin->Files()->Find(name, index);
}
