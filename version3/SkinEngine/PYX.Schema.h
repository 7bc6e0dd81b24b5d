#pragma once
// The skin schema, which stores skin objects as XML through their declared
// properties and reads them back: one "property" element per property,
// sub-objects nested, skin images and bitmaps moved into files of the skin
// and component references stored by name, resolved once every object of
// the skin exists.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TPYXSkinResources;

// Called on an object right before its properties are read.
struct IPYXSchemaNotify : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSchemaNotify, IUnknown, "{F1BBD9B9-AA6F-4452-9473-2F4E66172D7C}")
    virtual void BeforeSchemaLoad() = 0;
};

// The component of a name among the objects loaded, or nil.
using TPYXSchemaComponentFinder = std::function<TComponent*(const UnicodeString& AName)>;

class TPYXSchema : public TObject {
    DECLARE_CLASS(TPYXSchema, TObject)
public:
    // Resources may be nil for objects without images and bitmaps.
    explicit TPYXSchema(TPYXSkinResources* AResources = nullptr);

    // Set by the creator before loading; applied to every colour, font,
    // image and bitmap read.
    TPYXColorationParams Coloration;
    // Names neither read nor written, ignoring case.
    std::vector<UnicodeString> ExcludedProperties;
    TPYXSkinResources* Resources() const { return FResources; }

    // The child "properties" of the element, when it has one.
    void LoadObject(TObject* AObject, TNUXXMLNode* ANode);
    // Children matched to the declared properties by name ignoring case, in
    // the properties' order; the first child of a name counts, unknown
    // names are skipped and properties without a child keep their values.
    void LoadObjectProperties(TObject* AObject, TNUXXMLNode* ANode);
    void LoadObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty);

    // Adds "properties" under the element, in property name order, and
    // removes it again when nothing was written.
    void SaveObject(TObject* AObject, TNUXXMLNode* ANode);
    // APath leads the names of the image and bitmap files written.
    void SaveObjectProperties(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APath);
    // One property by name, without a path; nothing for a name the object
    // does not declare.
    void SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, std::u16string_view AName);

    // The object's Name; an object without one is numbered 00000001,
    // 00000002, ... in the order first asked for, so that two unnamed
    // objects never share a file name.
    UnicodeString GetObjectPath(TObject* AObject);

    // An empty component name queues nothing. An object that a later part of
    // the same load may free (a binding's link, cleared when its owner loads
    // again) passes a token that lives as long as it does: its reference is
    // dropped once the token has gone.
    void AddReference(TObject* AObject, const UnicodeString& APropertyName, const UnicodeString& AComponentName,
                      std::weak_ptr<const void> ALifetime = {});
    // Last queued first: sets what the finder gives (nil too) and tells the
    // design desktop of each name not found. Empties the queue.
    void FixupReferences(const TPYXSchemaComponentFinder& AFinder);
    bool IsPropertyExcluded(const TPropInfo* AProperty) const;
    // SchemaFindClass, each class name looked up once while the schema lives.
    bool FindClass(TNUXXMLNode* ANode, TClass ABaseClass, TClass& AClass);

private:
    struct TReference {
        TObject* Object;
        UnicodeString PropertyName;
        UnicodeString ComponentName;
        std::weak_ptr<const void> Lifetime;
        bool Guarded;
    };

    void SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APath,
                            const TPropInfo* AProperty);
    void SaveSubObject(TObject* AValue, TNUXXMLNode* ANode, const UnicodeString& APath, const TPropInfo* AProperty);

    TPYXSkinResources* FResources;
    std::vector<TReference> FReferences;
    std::map<TObject*, Integer> FUnnamed;
    std::map<std::string, TClass, std::less<>> FClasses; // by the ASCII name; nil: none
};

// A property object that the schema stores as a node of its own.
struct IPYXSchemaComplexProperty : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSchemaComplexProperty, IUnknown, "{26D2224E-744E-4F9F-8595-66E150004BFE}")
    // Whether there is anything to write.
    virtual bool IsStored() = 0;
    virtual void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) = 0;
    virtual void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) = 0;
};

// A new child "property" with the attribute "name" (and "value").
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName);
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, const UnicodeString& AValue);
// A literal is text, not the Boolean its pointer would convert to.
inline TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, const char16_t* AValue)
{
    return SchemaAddProperty(ANode, AName, UnicodeString(AValue));
}
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, bool AValue);
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, Integer AValue);
// The first child whose "name" is AName, ignoring case.
bool SchemaFindProperty(TNUXXMLNode* ANode, const UnicodeString& AName, TNUXXMLNode*& AChild);
// Frees the node unless it has children, or attributes and AKeepWithAttributes.
void SchemaRemoveEmptyElement(TNUXXMLNode* ANode, bool AKeepWithAttributes);
// The class named by the element's "class" attribute: "TPYX" + the text if
// registered, else "TPYXLayout" + the text; with ABaseClass, only one that
// descends from it.
bool SchemaFindClass(TNUXXMLNode* ANode, TClass ABaseClass, TClass& AClass);
// The class name without its leading "TPYX" (ignoring case).
UnicodeString SchemaGetClassName(TObject* AObject);
// "D" and a new GUID's text with each "{", "-" and "}" made "Q".
UnicodeString GenerateComponentID();

} // namespace v3
