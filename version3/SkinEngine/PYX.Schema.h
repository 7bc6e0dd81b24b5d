#pragma once
// The skin schema, which stores skin objects as XML and reads them back; so
// far what self-storing properties see of it.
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

} // namespace v3
