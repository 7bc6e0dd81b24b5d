#include "version3/SkinEngine/PYX.Schema.h"

#include "platform/rtl/Guid.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSchema)

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName)
{
    TNUXXMLNode* child = ANode->Add("property");
    child->Attributes()->Add("name", AName);
    return child;
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, const UnicodeString& AValue)
{
    TNUXXMLNode* child = SchemaAddProperty(ANode, AName);
    child->Attributes()->Add("value", AValue);
    return child;
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, bool AValue)
{
    return SchemaAddProperty(ANode, AName, UnicodeString(AValue ? u"True" : u"False"));
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, Integer AValue)
{
    TNUXXMLNode* child = SchemaAddProperty(ANode, AName);
    child->Attributes()->Add("value", AValue);
    return child;
}

bool SchemaFindProperty(TNUXXMLNode* ANode, const UnicodeString& AName, TNUXXMLNode*& AChild)
{
    for (Integer i = 0; i < ANode->Count(); ++i)
        if (WideSameText(ANode->Nodes(i)->Attributes()->GetValue("name"), AName)) {
            AChild = ANode->Nodes(i);
            return true;
        }
    AChild = nullptr;
    return false;
}

void SchemaRemoveEmptyElement(TNUXXMLNode* ANode, bool AKeepWithAttributes)
{
    if (ANode->Count() == 0 && !(AKeepWithAttributes && ANode->Attributes()->Count() > 0))
        Free(ANode);
}

UnicodeString GenerateComponentID()
{
    UnicodeString id = u"D" + GUIDToString(CreateGUID());
    for (char16_t& c : id)
        if (c == u'{' || c == u'-' || c == u'}')
            c = u'Q';
    return id;
}

} // namespace v3
