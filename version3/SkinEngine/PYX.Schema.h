#pragma once
// The skin schema, which stores skin objects as XML and reads them back: the
// loading context self-storing properties see, and the helpers of its
// "property" elements.
#include "platform/classes/Object.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.XML.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

class TPYXSchema : public TObject {
    DECLARE_CLASS(TPYXSchema, TObject)
public:
    // Set by the creator before loading; applied to every colour read.
    TPYXColorationParams Coloration;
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
// "D" and a new GUID's text with each "{", "-" and "}" made "Q".
UnicodeString GenerateComponentID();

} // namespace v3
