#pragma once
// Skin objects as XML through their published properties: each stored
// property becomes a "property" node with a "name" and usually a "value".
// Objects that do not fit one value (rectangles, sizes, bitmaps, style
// resources) go through a class adapter looked up by class; component
// references are stored by name and resolved once every object exists.
#include <map>
#include <string_view>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/classes/TypeInfo.h"

class TPYXSchema;

// The attribute of a property node that holds its value.
inline constexpr std::string_view SPropertyValue = "value";

struct IPYXSchemaStoring : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSchemaStoring, IUnknown, "{EB7C6581-33BF-42CD-A54B-15BB3A90F6B6}")
};

// An object that writes and reads its own node.
struct IPYXSchemaStoringCustomHandler : virtual IPYXSchemaStoring {
    DECLARE_INTERFACE(IPYXSchemaStoringCustomHandler, IPYXSchemaStoring, "{8F293B47-9619-41F3-B651-4550206C76EB}")
    virtual void LoadFromNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) = 0;
    virtual void SaveToNode(TNUXXMLNode* ANode, TPYXSchema* ASchema) = 0;
    virtual bool IsStored() = 0;
};

// Stage 0 before the object's properties are loaded, 1 after.
struct IPYXSchemaNotify : virtual IUnknown {
    DECLARE_INTERFACE(IPYXSchemaNotify, IUnknown, "{F1BBD9B9-AA6F-4452-9473-2F4E66172D7C}")
    virtual void SchemaNotify(Integer AStage) = 0;
};

// Writes and reads the property node of objects of one class and its
// descendants. Adapters are stateless and live for the whole process.
class TPYXSchemaClassAdapter {
public:
    virtual ~TPYXSchemaClassAdapter() = default;
    virtual TClass AdaptedClass() const = 0;
    virtual bool IsStored(TObject* AObject) const { return true; }
    virtual void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const {}
    virtual void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema,
                      const UnicodeString& APropertyPath) const
    {
    }
};

// Enters the adapter under its class, replacing an earlier one.
void RegisterSchemaAdapter(const TPYXSchemaClassAdapter* AAdapter);
// The adapter of the object's class or its nearest ancestor with one.
const TPYXSchemaClassAdapter* FindSchemaAdapter(TObject* AObject);

class TPYXSchema : public TObject {
    DECLARE_CLASS(TPYXSchema, TObject)
public:
    explicit TPYXSchema(TPYXSkinResources* AResources);

    void LoadObject(TObject* AObject, TNUXXMLNode* ANode);
    void LoadObjectProperties(TObject* AObject, TNUXXMLNode* ANode);
    void LoadObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty);

    void SaveObject(TObject* AObject, TNUXXMLNode* ANode);
    void SaveObjectProperties(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APropertyPath);
    void SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty,
                            const UnicodeString& APropertyPath);
    // Nothing for a name the object does not publish.
    void SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, std::u16string_view APropName,
                            const UnicodeString& APropertyPath);

    // An empty reference name queues nothing.
    void AddReference(TObject* AObject, const UnicodeString& APropName, const UnicodeString& AReference);
    // Last queued first; a name the procedure does not know sets nil and goes
    // to ErrorHandler. The queue stays.
    void FixupReferences(const TPYXFixupReferenceProc& AProc);

    // The non-empty "Name", else 8 hexadecimal digits numbering the object
    // among the unnamed ones of this schema in the order they were asked for,
    // so saves are repeatable and two objects never share a file name.
    UnicodeString GetObjectName(TObject* AObject);

    const TNUXColorSchema& ColorSchema() const { return FColorSchema; }
    void SetColorSchema(const TNUXColorSchema& AValue) { FColorSchema = AValue; }
    TPYXSkinResources* Resources() const { return FResources; }
    const TPYXSkinVersion& SkinVersion() const { return FSkinVersion; }
    void SetSkinVersion(const TPYXSkinVersion& AValue) { FSkinVersion = AValue; }
    bool StoreAllProperties() const { return FStoreAllProperties; }
    void SetStoreAllProperties(bool AValue) { FStoreAllProperties = AValue; }

private:
    struct TReference {
        TObject* Object;
        UnicodeString PropName;
        UnicodeString Reference;
    };

    // Whether asking the object for the custom handler or the notify
    // answers nothing, without asking.
    bool AnswersNoLoadInterface(TObject* AObject);
    // Asks for the memory the loads of the next few siblings of ANode read.
    void PrefetchSiblingsAhead(const TNUXXMLNode* ANode);

    TNUXColorSchema FColorSchema;
    std::vector<TReference> FReferences;
    TPYXSkinResources* FResources;
    TPYXSkinVersion FSkinVersion;
    bool FStoreAllProperties = false;
    std::map<TObject*, Integer> FUnnamed;
    // The "Name" property of the class named last: a save names many objects
    // of a few classes.
    TClass FNamedClass = nullptr;
    const TPropInfo* FNameProperty = nullptr;
    // The class last asked for the load's interfaces, and its answer.
    TClass FQueriedClass = nullptr;
    bool FQueriedClassAnswersNothing = false;
    // Where the object loaded last stands among its siblings.
    struct TLoadedPlace {
        const TNUXXMLNode* Parent = nullptr;
        size_t Index = 0;
    };
    TLoadedPlace FLoaded;
    // A value's text, saved or loaded, its room kept from one property to the next.
    UnicodeString FValueText;
};

// The class name without a leading "TPYX" (ignoring case), else whole.
UnicodeString SchemaClassName(TClass AClass);
// The registered class "TPYX" + "class", else "TPYXLayout" + "class", that
// inherits from ABaseClass (any class for nil).
bool SchemaClassFromNode(TNUXXMLNode* ANode, TClass& AClass, TClass ABaseClass = nullptr);

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName);
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, UnicodeString AValue);
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, bool AValue);
TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, Integer AValue);
bool SchemaFindProperty(TNUXXMLNode* ANode, std::u16string_view AName, TNUXXMLNode*& AChild);
TNUXXMLNode* SchemaFindOrAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName);
bool SchemaRenameProperty(TNUXXMLNode* ANode, std::u16string_view AOldName, const UnicodeString& ANewName);
// Frees a childless node (that also has no attributes, when asked).
void SchemaDropEmptyNode(TNUXXMLNode* ANode, bool AAttributesCount);
// "D" and a new GUID with "{", "-" and "}" replaced by "Q".
UnicodeString SchemaNewIdentifier();
