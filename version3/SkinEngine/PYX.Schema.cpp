/*
 * Turns objects into XML and back by walking their declared property information, so most classes
 * need no load or save code of their own. Loading runs from LoadObject through
 * LoadObjectProperties to LoadObjectProperty, which picks a treatment by the property's type and
 * recurses into nested objects; saving mirrors that path and ends in SaveSubObject. Component
 * references are only queued while loading, and the caller runs FixupReferences afterwards to set
 * them. Between calls a schema also remembers the numbers given to unnamed objects and the classes
 * it has looked up.
 */
#include "version3/SkinEngine/PYX.Schema.h"

#include <algorithm>
#include <span>

#include "platform/rtl/Guid.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXSchema)

namespace {
constexpr char SProperties[] = "properties";
constexpr char SName[] = "name";
constexpr char SValue[] = "value";

// Judges the declared type, not the current value, so a reference that is still nil is recognised
// too. A read-only component property does not count: it cannot be pointed elsewhere and is loaded
// as a nested object.
bool IsComponentReference(const TPropInfo* AProperty)
{
    const TClass cls = AProperty->PropType->ClassType;
    return AProperty->IsWritable() && cls && cls->InheritsFrom(TComponent::StaticClass());
}

UnicodeString ValueOf(TNUXXMLNode* ANode)
{
    return ANode->Attributes()->GetValue(SValue);
}

// The property a child's "name" names, read from its bytes where it can be.
const TPropInfo* NamedProperty(TObject* AObject, TNUXXMLNode* AChild)
{
    std::string_view ascii;
    char16_t name[64];
    // ASCII bytes widen one to one, so the name can be looked up from the stack without building a
    // string. Names over 64 characters or not available as ASCII take the slower lookup below.
    if (AChild->Attributes()->GetAsciiValue(SName, ascii) && ascii.size() <= std::size(name)) {
        std::copy(ascii.begin(), ascii.end(), name);
        return GetPropInfo(AObject, std::u16string_view(name, ascii.size()));
    }
    return GetPropInfo(AObject, AChild->Attributes()->GetValue(SName));
}
} // namespace

TPYXSchema::TPYXSchema(TPYXSkinResources* AResources) : FResources(AResources) {}

// Without a "properties" child nothing happens at all, not even BeforeSchemaLoad.
void TPYXSchema::LoadObject(TObject* AObject, TNUXXMLNode* ANode)
{
    if (TNUXXMLNode* properties = ANode->FindNode(SProperties))
        LoadObjectProperties(AObject, properties);
}

void TPYXSchema::LoadObjectProperties(TObject* AObject, TNUXXMLNode* ANode)
{
    TComPtr<IPYXSchemaNotify> notify;
    // Comes before the early return, so the object is told even when the node turns out to have no
    // children.
    if (SupportsObjectEx(AObject, notify))
        notify->BeforeSchemaLoad();
    const std::span<const TPropInfo* const> properties = GetPropList(AObject);
    if (ANode->Count() == 0 || properties.empty())
        return;
    // A node has a few children and its object many properties: each child
    // finds its property through the class's name index (case ignored), the
    // first child of a name counts, and they load in declaration order.
    using TFound = std::pair<size_t, TNUXXMLNode*>; // declaration index, node; kept in that order
    TFound few[16]; // most nodes: no allocation
    std::vector<TFound> many;
    std::span<TFound> room(few);
    // Room for one entry per child is the most that can be needed, so the insertion below cannot
    // run past the end. A node with 17 children is the first to use the vector.
    if (size_t(ANode->Count()) > room.size()) {
        many.resize(size_t(ANode->Count()));
        room = many;
    }
    size_t count = 0;
    for (Integer i = 0; i < ANode->Count(); ++i) {
        TNUXXMLNode* child = ANode->Nodes(i);
        const TPropInfo* property = NamedProperty(AObject, child);
        const auto declared = std::find(properties.begin(), properties.end(), property);
        if (!property || declared == properties.end() || IsPropertyExcluded(property))
            continue;
        const size_t index = size_t(declared - properties.begin());
        const auto found = room.first(count);
        // Keeps the entries sorted by declaration index as they arrive. Children with indexes 5,
        // 2, 5 give [5], then [2, 5]; the third finds its index taken and is skipped.
        const auto at = std::ranges::lower_bound(found, index, {}, &TFound::first);
        if (at != found.end() && at->first == index)
            continue;
        // Shifts the later entries one place right to open a gap at the insertion point. The
        // ranges overlap, so the move has to run from the back.
        std::move_backward(at, found.end(), room.begin() + Integer(count) + 1);
        *at = {index, child};
        ++count;
    }
    for (const auto& [index, child] : room.first(count))
        LoadObjectProperty(AObject, child, properties[index]);
}

// The order of the tests matters. An object with its own Load comes first, then the known graphic
// types, then references, and only what is left is read as nested properties. Fonts, images and
// bitmaps are coloured after their content is read, since reading would replace the coloured
// result. Colour text that is not a number becomes 0, and alpha colours are parsed as 64 bits
// because a value such as 4278190080 exceeds a signed 32-bit integer.
void TPYXSchema::LoadObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const TPropInfo* AProperty)
{
    if (AProperty->PropType->Kind == tkClass) {
        TObject* value = GetObjectProp(AObject, AProperty);
        TComPtr<IPYXSchemaComplexProperty> complex;
        if (SupportsObjectEx(value, complex))
            complex->Load(ANode, this);
        else if (auto* font = dynamic_cast<TFont*>(value)) {
            StringToFont(ValueOf(ANode), font);
            ColorizeFont(Coloration, font);
        } else if (auto* image = dynamic_cast<TNUXSkinImage*>(value)) {
            if (FResources)
                FResources->LoadImage(ValueOf(ANode), image);
            ColorizeImage(Coloration, image);
        } else if (auto* bitmap = dynamic_cast<TBitmap*>(value)) {
            if (FResources)
                FResources->LoadBitmap(ValueOf(ANode), bitmap);
            ColorizeBitmap(Coloration, bitmap);
        } else if (IsComponentReference(AProperty))
            AddReference(AObject, UnicodeString(AProperty->Name), ValueOf(ANode));
        else if (value)
            LoadObjectProperties(value, ANode);
    } else if (TRTTIHelper::IsAlphaColor(AProperty))
        SetOrdProp(AObject, AProperty, ColorizeAlphaColor(Coloration, TGpColor(StrToInt64Def(ValueOf(ANode), 0))));
    else if (TRTTIHelper::IsColor(AProperty))
        SetOrdProp(AObject, AProperty, ColorizeColor(Coloration, StrToIntDef(ValueOf(ANode), 0)));
    else if (std::string_view ascii; ANode->Attributes()->GetAsciiValue(SValue, ascii))
        TRTTIHelper::SetPropValueFromAscii(AObject, AProperty, ascii);
    else
        TRTTIHelper::SetPropValue(AObject, AProperty, ValueOf(ANode));
}

void TPYXSchema::SaveObject(TObject* AObject, TNUXXMLNode* ANode)
{
    TNUXXMLNode* properties = ANode->Add(SProperties);
    // The path prefixes the resource names: an object named Button1 stores its Glyph image as
    // "Button1.Glyph".
    SaveObjectProperties(AObject, properties, GetObjectPath(AObject) + u".");
    SchemaRemoveEmptyElement(properties, true);
}

void TPYXSchema::SaveObjectProperties(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APath)
{
    std::vector<const TPropInfo*> properties;
    Integer count;
    if (!TRTTIHelper::GetPropList(AObject, properties, count))
        return;
    // Written in name order; loading follows the declaration order.
    std::ranges::stable_sort(properties, [](const TPropInfo* A, const TPropInfo* B) {
        return WideCompare(A->Name, B->Name, true) < 0;
    });
    for (const TPropInfo* property : properties)
        if (IsStoredProp(AObject, property) && !IsPropertyExcluded(property))
            SaveObjectProperty(AObject, ANode, APath, property);
}

// Goes straight to the writing step, so neither ExcludedProperties nor IsStoredProp is consulted.
// With an empty path, an image is saved under the bare property name.
void TPYXSchema::SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, std::u16string_view AName)
{
    if (const TPropInfo* property = AObject ? GetPropInfo(AObject, AName) : nullptr)
        SaveObjectProperty(AObject, ANode, UnicodeString(), property);
}

void TPYXSchema::SaveObjectProperty(TObject* AObject, TNUXXMLNode* ANode, const UnicodeString& APath,
                                    const TPropInfo* AProperty)
{
    if (AProperty->PropType->Kind == tkClass) {
        // A nil object leaves no element, so loading later keeps whatever the property holds then.
        if (TObject* value = GetObjectProp(AObject, AProperty))
            SaveSubObject(value, ANode, APath, AProperty);
        return;
    }
    UnicodeString text;
    // Default values are left out. Loading does not reset missing properties, so a faithful round
    // trip needs an object that starts with its defaults.
    if (TRTTIHelper::GetPropValue(AObject, AProperty, text) && !TRTTIHelper::IsDefaultValue(AObject, AProperty))
        SchemaAddProperty(ANode, UnicodeString(AProperty->Name), text);
}

// Tests the kinds in the same order as LoadObjectProperty, so that what one branch writes is read
// back by its counterpart. A new kind has to be added in both places.
void TPYXSchema::SaveSubObject(TObject* AValue, TNUXXMLNode* ANode, const UnicodeString& APath,
                               const TPropInfo* AProperty)
{
    const UnicodeString name(AProperty->Name);
    TComPtr<IPYXSchemaComplexProperty> complex;
    if (SupportsObjectEx(AValue, complex)) {
        // The element is created only once IsStored agrees, so no empty one needs removing.
        if (complex->IsStored())
            complex->Save(SchemaAddProperty(ANode, name), this);
    } else if (auto* font = dynamic_cast<TFont*>(AValue))
        SchemaAddProperty(ANode, name, FontToString(font));
    else if (auto* image = dynamic_cast<TNUXSkinImage*>(AValue)) {
        if (FResources)
            FResources->SaveImage(APath + name, image);
        // The value is the very name the image was saved under, which loading hands back to
        // LoadImage.
        SchemaAddProperty(ANode, name, APath + name);
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(AValue)) {
        if (FResources)
            FResources->SaveBitmap(APath + name, bitmap);
        SchemaAddProperty(ANode, name, APath + name);
    } else if (auto* component = dynamic_cast<TComponent*>(AValue); component && AProperty->IsWritable()) {
        // FixupReferences finds components by name, so a reference to an unnamed one could not be
        // resolved and is not written.
        if (!component->Name().empty())
            SchemaAddProperty(ANode, name, UnicodeString(component->Name()));
    } else {
        TNUXXMLNode* node = SchemaAddProperty(ANode, name);
        SaveObjectProperties(AValue, node, APath + name + u".");
        // The node already carries its "name" attribute, so passing true here would keep every
        // empty one.
        SchemaRemoveEmptyElement(node, false);
    }
}

UnicodeString TPYXSchema::GetObjectPath(TObject* AObject)
{
    const TPropInfo* property = AObject ? GetPropInfo(AObject, u"Name") : nullptr;
    if (property) {
        UnicodeString name = TRTTIHelper::GetPropValue(AObject, property);
        if (!name.empty())
            return name;
    }
    // An object already numbered keeps its number, because emplace does not replace an entry. The
    // size is read before the insertion, so the first object gets 1; digits are hexadecimal,
    // making the tenth 0000000A.
    auto [it, added] = FUnnamed.emplace(AObject, Integer(FUnnamed.size()) + 1);
    return IntToHex(UInt64(it->second), 8);
}

void TPYXSchema::AddReference(TObject* AObject, const UnicodeString& APropertyName,
                              const UnicodeString& AComponentName, std::weak_ptr<const void> ALifetime)
{
    if (AComponentName.empty())
        return;
    // Recorded now, because an absent token and one that has since gone both look expired later.
    // It must also be read before the move below empties ALifetime. A token has to be alive at
    // this point to guard anything.
    const bool guarded = !ALifetime.expired();
    FReferences.push_back({AObject, APropertyName, AComponentName, std::move(ALifetime), guarded});
}

void TPYXSchema::FixupReferences(const TPYXSchemaComponentFinder& AFinder)
{
    // Works on a local list, so a reference queued by a property setter meanwhile cannot disturb
    // the loop; it waits for the next call.
    std::vector<TReference> references = std::move(FReferences);
    FReferences.clear();
    // If one property was queued twice, the entry queued first is set last and wins.
    for (auto it = references.rbegin(); it != references.rend(); ++it) {
        // The object may be freed once its token has gone, so this check has to precede any use of
        // the pointer.
        if (it->Guarded && it->Lifetime.expired())
            continue;
        TComponent* component = AFinder(it->ComponentName);
        if (const TPropInfo* property = GetPropInfo(it->Object, it->PropertyName))
            SetObjectProp(it->Object, property, component);
        if (!component)
            TPYXDesignHelper::NotifyReferenceNotFound(it->Object, it->PropertyName, it->ComponentName);
    }
}

bool TPYXSchema::IsPropertyExcluded(const TPropInfo* AProperty) const
{
    return std::ranges::any_of(ExcludedProperties,
                               [&](const UnicodeString& AName) { return WideSameText(AName, AProperty->Name); });
}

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

// May destroy ANode, so the caller must not use the pointer afterwards.
void SchemaRemoveEmptyElement(TNUXXMLNode* ANode, bool AKeepWithAttributes)
{
    if (ANode->Count() == 0 && !(AKeepWithAttributes && ANode->Attributes()->Count() > 0))
        Free(ANode);
}

namespace {
constexpr std::u16string_view ClassPrefix = u"TPYX";
constexpr std::u16string_view LayoutClassPrefix = u"TPYXLayout";

// "Button" tries TPYXButton, then TPYXLayoutButton. An empty name stops early, or the bare
// prefixes would be looked up as class names.
TClass ClassNamed(const UnicodeString& AName)
{
    if (AName.empty())
        return nullptr;
    const TClass cls = GetClass(UnicodeString(ClassPrefix) + AName);
    return cls ? cls : GetClass(UnicodeString(LayoutClassPrefix) + AName);
}

// AClass is overwritten in either case and is nil when the result is false.
bool FoundClass(TClass AFound, TClass ABaseClass, TClass& AClass)
{
    AClass = AFound && (!ABaseClass || AFound->InheritsFrom(ABaseClass)) ? AFound : nullptr;
    return AClass != nullptr;
}
} // namespace

bool TPYXSchema::FindClass(TNUXXMLNode* ANode, TClass ABaseClass, TClass& AClass)
{
    std::string_view name;
    if (!ANode->Attributes()->GetAsciiValue("class", name))
        return SchemaFindClass(ANode, ABaseClass, AClass);
    // The map compares string views directly, so a repeated name is found without building a
    // string.
    auto known = FClasses.find(name);
    // Stored before the base class is checked, so one entry serves callers with different bases.
    // Failures are stored too: a class registered after a failed lookup stays unknown to this
    // schema.
    if (known == FClasses.end())
        known = FClasses.emplace(name, ClassNamed(UnicodeString(name.begin(), name.end()))).first;
    return FoundClass(known->second, ABaseClass, AClass);
}

bool SchemaFindClass(TNUXXMLNode* ANode, TClass ABaseClass, TClass& AClass)
{
    return FoundClass(ClassNamed(ANode->Attributes()->GetValue("class")), ABaseClass, AClass);
}

// Only "TPYX" is cut, so TPYXLayoutGroup yields "LayoutGroup", which ClassNamed finds at its first
// try.
UnicodeString SchemaGetClassName(TObject* AObject)
{
    UnicodeString name(AObject->ClassName());
    if (WideStartsText(name, ClassPrefix))
        name.erase(0, ClassPrefix.size());
    return name;
}

// The replacements leave only letters and digits after a leading letter, so the ID can serve as an
// identifier.
UnicodeString GenerateComponentID()
{
    UnicodeString id = u"D" + GUIDToString(CreateGUID());
    for (char16_t& c : id)
        if (c == u'{' || c == u'-' || c == u'}')
            c = u'Q';
    return id;
}

} // namespace v3
