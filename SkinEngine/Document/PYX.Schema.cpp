#include "SkinEngine/Document/PYX.Schema.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Classes.Maps.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.RTTI.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "platform/classes/Component.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TPYXSchema)

// The rectangle, size, bitmap and style resource adapters, in registration order.
std::span<const TPYXSchemaClassAdapter* const> BuiltinSchemaAdapters();

namespace {
constexpr std::string_view SName = "name";
constexpr std::string_view SProperty = "property";
constexpr std::string_view SProperties = "properties";

// The names of every object's and property's node, looked up once.
const TNUXXMLName PropertyName{SProperty};
const TNUXXMLName PropertiesName{SProperties};
const TNUXXMLName NameName{SName};
const TNUXXMLName ValueName{SPropertyValue};

// A property's node; its name and value are copied where its attributes
// keep them.
TNUXXMLNode* AddPropertyNode(TNUXXMLNode* ANode, std::u16string_view AName)
{
    return ANode->Add(PropertyName, {{NameName, AName}});
}

TNUXXMLNode* AddValueProperty(TNUXXMLNode* ANode, std::u16string_view AName, std::u16string_view AValue)
{
    return ANode->Add(PropertyName, {{NameName, AName}, {ValueName, AValue}});
}

TNUXClassMap<const TPYXSchemaClassAdapter*>& Adapters()
{
    static TNUXClassMap<const TPYXSchemaClassAdapter*>& map = *[] {
        static TNUXClassMap<const TPYXSchemaClassAdapter*> builtins;
        for (const TPYXSchemaClassAdapter* adapter : BuiltinSchemaAdapters())
            builtins.AddOrSetValue(adapter->AdaptedClass(), adapter);
        return &builtins;
    }();
    return map;
}

bool IsEvent(const TPropInfo* AProperty)
{
    return AProperty->PropType->Kind == tkMethod;
}

bool IsObject(const TPropInfo* AProperty)
{
    return AProperty->PropType->Kind == tkClass;
}

bool IsComponentProperty(const TPropInfo* AProperty)
{
    TClass cls = AProperty->PropType->ClassType;
    return AProperty->IsWritable() && cls && cls->InheritsFrom(TComponent::StaticClass());
}

// `room`: where a waiting value is made, kept from one value and object to the
// next. A string property takes the value made there over, and may leave the
// room of its old string for the next.
void LoadValue(const TRTTIObjectWriter& AWriter, size_t AProperty, const TNUXXMLAttributeValue& AValue,
               UnicodeString& room)
{
    // A number is read from its bytes.
    std::string_view ascii;
    if (AWriter.Properties()[AProperty]->PropType->Kind == tkInteger && AValue.WaitsAsAscii(ascii)) {
        AWriter.SetFromAscii(AProperty, ascii);
        return;
    }
    const UnicodeString& value = AValue.Get(room);
    if (&value == &room)
        AWriter.Take(AProperty, room);
    else
        TRTTI::SetPropValue(AWriter.Object(), AWriter.Properties()[AProperty], value);
}

// An object's load reads its node's memory in a chain, each read needing the
// one before: the node, its list of children and the list's items, then the
// same of its "properties" node (mostly the first child), then the property
// nodes and the attributes that wait in each. Long out of the caches after
// the read, each would stall in turn: the chain is asked for a step at a time,
// a step at each load of a sibling before, so that each step finds near what
// the one before asked for.
constexpr size_t ObjectChainSteps = 8;

// Step `step` of the chain of the object at `object`: the reads of the steps
// before it, then its prefetches. Inline, as the prefetches are (see
// TNUXXMLNode::PrefetchAttributeValues).
[[gnu::always_inline]] inline void PrefetchObjectStep(const TNUXXMLNode* object, size_t step)
{
    const TNUXXMLNode* node = object;
    if (step >= 3) {
        const auto children = object->Children();
        if (children.empty())
            return;
        node = children[0];
        step -= 3;
    }
    switch (step) {
    case 0:
        return node->PrefetchNode();
    case 1:
        return node->PrefetchChildList();
    case 2:
        return node->PrefetchChildren();
    }
    for (const TNUXXMLNode* property : node->Children()) {
        if (step == 3)
            property->PrefetchAttributeValues();
        else
            property->PrefetchWaitingAttributes();
    }
}

void ApplyColorSchemaTo(TObject* AObject, const TNUXColorSchema& ASchema)
{
    TComPtr<INUXColorSchema> target;
    if (AObject && Supports(AObject, target))
        target->ApplyColorSchema(ASchema);
}
} // namespace

void RegisterSchemaAdapter(const TPYXSchemaClassAdapter* AAdapter)
{
    Adapters().AddOrSetValue(AAdapter->AdaptedClass(), AAdapter);
}

const TPYXSchemaClassAdapter* FindSchemaAdapter(TObject* AObject)
{
    const TPYXSchemaClassAdapter* adapter = nullptr;
    return Adapters().TryGetValue(AObject, adapter) ? adapter : nullptr;
}

// --- TPYXSchema ------------------------------------------------------------------

TPYXSchema::TPYXSchema(TPYXSkinResources* AResources)
    : FResources(AResources), FSkinVersion(TPYXSkinVersion::Create(450, 0))
{
}

void TPYXSchema::LoadObject(TObject* AObject, TNUXXMLNode* ANode)
{
    PrefetchSiblingsAhead(ANode);
    // The loads of its nested objects move the place; the next sibling is
    // found behind this one again rather than by a look over them all.
    const TLoadedPlace place = FLoaded;
    TComPtr<IPYXSchemaStoringCustomHandler> handler;
    if (AObject && !AnswersNoLoadInterface(AObject) && Supports(AObject, handler))
        handler->LoadFromNode(ANode, this);
    else if (TNUXXMLNode* properties = ANode->FindNode(SProperties))
        LoadObjectProperties(AObject, properties);
    FLoaded = place;
}

void TPYXSchema::LoadObjectProperties(TObject* AObject, TNUXXMLNode* ANode)
{
    TComPtr<IPYXSchemaNotify> notify;
    if (AObject && !AnswersNoLoadInterface(AObject))
        Supports(AObject, notify);
    if (notify)
        notify->SchemaNotify(0);
    const TRTTIObjectWriter writer(AObject);
    const auto properties = writer.Properties();
    if (!properties.empty()) {
        // Each property takes the first child of its name in any case; the
        // properties load in their own order. An object stores a few of its
        // properties, so matching by scan costs less than a map of lowered names.
        // A class's property names differ in any case, so a child names one
        // property at most; children come mostly in the properties' order,
        // so the scan starts behind the property the last child named.
        // A node's "name" and "value" are looked at where they wait, in one
        // look: its attributes are only made when asked for.
        // Only the nodes are cleared for each object: a value is made with
        // its node.
        struct TStored {
            TStored() {}
            TNUXXMLNode* Node;
            union {
                TNUXXMLAttributeValue Value;
            };
        };
        static constexpr std::string_view names[] = {SName, SPropertyValue};
        // A list of up to 32 properties is kept on the stack: for those, a
        // heap block and its clear each object cost more than the array's.
        std::array<TStored, 32> onStack;
        std::vector<TStored> more;
        const std::span<TStored> stored = properties.size() <= onStack.size()
                                              ? std::span(onStack).first(properties.size())
                                              : (more.resize(properties.size()), std::span(more));
        for (TStored& slot : stored)
            slot.Node = nullptr;
        size_t next = 0;
        // The look stalls on each node's memory in turn, long out of the
        // caches after the read: the nodes, then their bytes, are asked for
        // a few children ahead.
        constexpr size_t nodesAhead = 8, bytesAhead = 4;
        const auto children = ANode->Children();
        for (size_t i = 0; i < std::min(nodesAhead, children.size()); ++i)
            children[i]->PrefetchAttributeValues();
        for (size_t i = 0; i < children.size(); ++i) {
            TNUXXMLNode* child = children[i];
            if (i + bytesAhead < children.size())
                children[i + bytesAhead]->PrefetchWaitingAttributes();
            if (i + nodesAhead < children.size())
                children[i + nodesAhead]->PrefetchAttributeValues();
            TNUXXMLAttributeValue found[std::size(names)];
            child->AttributeValues(names, found);
            const TNUXXMLAttributeValue& name = found[0];
            const size_t count = properties.size();
            for (size_t k = 0, p = next; k < count; ++k, p = p + 1 < count ? p + 1 : 0) {
                const std::u16string_view propertyName = properties[p]->Name;
                if (name ? name.SameText(propertyName) : propertyName.empty()) {
                    if (!stored[p].Node) {
                        stored[p].Node = child;
                        std::construct_at(&stored[p].Value, found[1]);
                    }
                    next = p + 1 < count ? p + 1 : 0;
                    break;
                }
            }
        }
        for (size_t p = 0; p < properties.size(); ++p) {
            if (!stored[p].Node || IsEvent(properties[p]))
                continue;
            if (IsObject(properties[p]))
                LoadObjectProperty(AObject, stored[p].Node, properties[p]);
            else
                LoadValue(writer, p, stored[p].Value, FValueText);
        }
    }
    if (notify)
        notify->SchemaNotify(1);
}

void TPYXSchema::PrefetchSiblingsAhead(const TNUXXMLNode* ANode)
{
    // Objects mostly load in the order of their nodes, each found behind the
    // one before: the farthest of the next siblings takes the chain's first
    // step, the next one its last.
    const TNUXXMLNode* parent = ANode->Parent();
    if (!parent)
        return;
    const auto siblings = parent->Children();
    size_t index = FLoaded.Index + 1;
    if (parent != FLoaded.Parent || index >= siblings.size() || siblings[index] != ANode) {
        const auto found = std::find(siblings.begin(), siblings.end(), ANode);
        if (found == siblings.end())
            return;
        index = size_t(found - siblings.begin());
    }
    FLoaded = {parent, index};
    for (size_t step = 0; step < ObjectChainSteps; ++step)
        if (const size_t ahead = index + ObjectChainSteps - step; ahead < siblings.size())
            PrefetchObjectStep(siblings[ahead], step);
}

bool TPYXSchema::AnswersNoLoadInterface(TObject* AObject)
{
    // An object whose class's table holds neither interface nor IUnknown
    // answers both queries with nothing. A class's table never changes once
    // built, so the answer is kept for the class loaded last.
    const TClass cls = AObject->ClassType();
    if (cls != FQueriedClass) {
        FQueriedClass = cls;
        FQueriedClassAnswersNothing = !Supports(cls, IUnknown::IID) &&
                                      !Supports(cls, IPYXSchemaStoringCustomHandler::IID) &&
                                      !Supports(cls, IPYXSchemaNotify::IID);
    }
    return FQueriedClassAnswersNothing;
}

void TPYXSchema::LoadObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty)
{
    if (!IsObject(AProperty)) {
        UnicodeString room;
        TRTTI::SetPropValue(AObject, AProperty, ANode->AttributeValue(SPropertyValue).Get(room));
        return;
    }
    TObject* value = GetObjectProp(AObject, AProperty);
    if (const TPYXSchemaClassAdapter* adapter = FindSchemaAdapter(value))
        adapter->Load(value, ANode, this);
    else if (IsComponentProperty(AProperty))
        AddReference(AObject, UnicodeString(AProperty->Name), ANode->Attributes()->GetValue(SPropertyValue));
    else
        LoadObjectProperties(value, ANode);
    if (FColorSchema.IsAssigned())
        ApplyColorSchemaTo(GetObjectProp(AObject, AProperty), FColorSchema);
}

void TPYXSchema::SaveObject(TObject* AObject, TNUXXMLNode* ANode)
{
    // An object's nodes are made in blocks of the document's own.
    TNUXXMLBuildScope scope(ANode);
    TComPtr<IPYXSchemaStoringCustomHandler> handler;
    if (AObject && Supports(AObject, handler)) {
        if (FStoreAllProperties || handler->IsStored())
            handler->SaveToNode(ANode, this);
        return;
    }
    TNUXXMLNode* properties = ANode->Add(PropertiesName);
    SaveObjectProperties(AObject, properties, GetObjectName(AObject) + u".");
    SchemaDropEmptyNode(properties, true);
}

void TPYXSchema::SaveObjectProperties(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APropertyPath)
{
    if (!AObject)
        return;
    // A value's stored check is made where the value is read.
    for (const TPropInfo* property : GetPropList(AObject)) {
        if (!IsEvent(property) && (FStoreAllProperties || !IsObject(property) || IsStoredProp(AObject, property)))
            SaveObjectProperty(AObject, ANode, property, APropertyPath);
    }
}

void TPYXSchema::SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty,
                                    const UnicodeString& APropertyPath)
{
    if (!IsObject(AProperty)) {
        if (FStoreAllProperties ? TRTTI::GetPropValue(AObject, AProperty, FValueText)
                                : TRTTI::GetStoredPropValue(AObject, AProperty, FValueText))
            AddValueProperty(ANode, AProperty->Name, FValueText);
        return;
    }
    const UnicodeString name(AProperty->Name);
    TObject* value = GetObjectProp(AObject, AProperty);
    if (!value)
        return;
    if (const TPYXSchemaClassAdapter* adapter = FindSchemaAdapter(value)) {
        if (adapter->IsStored(value)) {
            TNUXXMLNode* node = SchemaAddProperty(ANode, name);
            adapter->Save(value, node, this, APropertyPath + name);
            // A resource at its defaults leaves the bare name, which loads as nothing.
            if (node->Count() == 0 && node->Attributes()->Count() == 1)
                Free(node);
        }
    } else if (auto* component = dynamic_cast<TComponent*>(value); component && AProperty->IsWritable()) {
        if (!component->Name().empty())
            SchemaAddProperty(ANode, name, UnicodeString(component->Name()));
    } else {
        TNUXXMLNode* node = SchemaAddProperty(ANode, name);
        SaveObjectProperties(value, node, APropertyPath + name + u".");
        SchemaDropEmptyNode(node, false);
    }
}

void TPYXSchema::SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, std::u16string_view APropName,
                                    const UnicodeString& APropertyPath)
{
    if (const TPropInfo* property = AObject ? GetPropInfo(AObject, APropName) : nullptr)
        SaveObjectProperty(AObject, ANode, property, APropertyPath);
}

void TPYXSchema::AddReference(TObject* AObject, const UnicodeString& APropName, const UnicodeString& AReference)
{
    if (!AReference.empty())
        FReferences.push_back({AObject, APropName, AReference});
}

void TPYXSchema::FixupReferences(const TPYXFixupReferenceProc& AProc)
{
    for (auto it = FReferences.rbegin(); it != FReferences.rend(); ++it) {
        TComponent* component = AProc(it->Reference);
        if (const TPropInfo* property = GetPropInfo(it->Object, it->PropName))
            SetObjectProp(it->Object, property, component);
        if (!component && ErrorHandler)
            ErrorHandler->NotifyReferenceNotFound(it->Object, it->PropName, it->Reference);
    }
}

UnicodeString TPYXSchema::GetObjectName(TObject* AObject)
{
    if (AObject && AObject->ClassType() != FNamedClass) {
        FNamedClass = AObject->ClassType();
        FNameProperty = GetPropInfo(FNamedClass, u"Name");
    }
    UnicodeString name = AObject ? TRTTI::GetPropValue(AObject, FNameProperty) : UnicodeString();
    if (!name.empty())
        return name;
    auto [it, added] = FUnnamed.emplace(AObject, Integer(FUnnamed.size()) + 1);
    return IntToHex(it->second, 8);
}

// --- Routines --------------------------------------------------------------------

namespace {
constexpr std::u16string_view ClassPrefixes[] = {u"TPYX", u"TPYXLayout"};
}

UnicodeString SchemaClassName(TClass AClass)
{
    UnicodeString name(AClass->ClassName());
    for (std::u16string_view prefix : ClassPrefixes) {
        if (name.size() >= prefix.size() && SameText(std::u16string_view(name).substr(0, prefix.size()), prefix))
            return name.substr(prefix.size());
    }
    return name;
}

bool SchemaClassFromNode(TNUXXMLNode* ANode, TClass& AClass, TClass ABaseClass)
{
    // Looked at where it waits: a node read keeps its attributes unmade.
    UnicodeString room;
    const UnicodeString& name = ANode->AttributeValue("class").Get(room);
    if (name.empty())
        return false;
    for (std::u16string_view prefix : ClassPrefixes) {
        TClass cls = GetClass(UnicodeString(prefix) + name);
        if (cls && (!ABaseClass || cls->InheritsFrom(ABaseClass))) {
            AClass = cls;
            return true;
        }
    }
    return false;
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName)
{
    return AddPropertyNode(ANode, AName);
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, UnicodeString AValue)
{
    return AddValueProperty(ANode, AName, AValue);
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, bool AValue)
{
    return SchemaAddProperty(ANode, AName, UnicodeString(AValue ? u"True" : u"False"));
}

TNUXXMLNode* SchemaAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName, Integer AValue)
{
    return SchemaAddProperty(ANode, AName, IntToStr(AValue));
}

bool SchemaFindProperty(TNUXXMLNode* ANode, std::u16string_view AName, TNUXXMLNode*& AChild)
{
    for (Integer i = 0; i < ANode->Count(); ++i) {
        TNUXXMLNode* child = ANode->Nodes(i);
        if (SameText(child->Attributes()->GetValue(SName), AName)) {
            AChild = child;
            return true;
        }
    }
    return false;
}

TNUXXMLNode* SchemaFindOrAddProperty(TNUXXMLNode* ANode, const UnicodeString& AName)
{
    TNUXXMLNode* child;
    return SchemaFindProperty(ANode, AName, child) ? child : SchemaAddProperty(ANode, AName);
}

bool SchemaRenameProperty(TNUXXMLNode* ANode, std::u16string_view AOldName, const UnicodeString& ANewName)
{
    TNUXXMLNode* child;
    if (!SchemaFindProperty(ANode, AOldName, child))
        return false;
    child->Attributes()->SetValue(SName, ANewName);
    return true;
}

void SchemaDropEmptyNode(TNUXXMLNode* ANode, bool AAttributesCount)
{
    if (ANode->Count() == 0 && (!AAttributesCount || ANode->Attributes()->Count() == 0))
        Free(ANode);
}

UnicodeString SchemaNewIdentifier()
{
    UnicodeString id = u"D" + CreateGUIDString();
    for (char16_t& c : id) {
        if (c == u'{' || c == u'-' || c == u'}')
            c = u'Q';
    }
    return id;
}
