/*
 * Reads, writes and converts object properties through run-time type records, and finds and
 * invokes methods by name. Values travel in one canonical form per kind group, such as Int64 for
 * ordinals and sets or Double for floats, so accessors can take a plain untyped pointer. A typed
 * getter or setter first checks the instance, its class and the kind group, then calls the
 * property's accessor with a pointer of the matching form. The Variant functions put a conversion
 * between that canonical value and the Variant. A bad argument raises an exception before the
 * accessor runs, except that an object of the wrong class is quietly not assigned.
 */
#include "platform/classes/TypeInfo.h"

#include <cmath>

#include "platform/classes/Object.h"
#include "platform/rtl/StringUtils.h"

namespace {
UnicodeString Str(std::u16string_view s) { return UnicodeString(s); }

[[noreturn]] void RaiseInvalidType(const TPropInfo& prop)
{
    throw EPropertyError(u"Invalid property type: " + Str(prop.PropType->Name));
}

[[noreturn]] void RaiseInvalidElement(std::u16string_view name)
{
    throw EPropertyConvertError(u"Invalid property element: " + Str(name));
}

// T must be the canonical type of the group: Get writes through an untyped pointer, and the group
// check is the only guard against a mismatch.
template <class T>
T Read(TObject* instance, const TPropInfo* prop, detail::TKindGroup group)
{
    T value{};
    detail::CheckedAccess(instance, prop, group).Get(*prop, instance, &value);
    return value;
}

// Checks access but not the value. Setters whose values have a range, a class or an interface to
// satisfy call the accessor themselves, after their own check.
template <class T>
void Write(TObject* instance, const TPropInfo* prop, detail::TKindGroup group, const T& value)
{
    detail::WritableAccess(instance, prop, group).Set(*prop, instance, &value);
}

// A number for an ordinal property, truncated toward zero and range checked.
Int64 RangedValue(const Variant& value, const TTypeInfo& type, const TFormatSettings& settings)
{
    Int64 result;
    // Strings take the floating-point path too, so text with a fraction is accepted: "2.9" gives 2
    // and "-2.9" gives -2.
    if (value.VarType() == varDouble || value.VarType() == varUString) {
        Double d = std::trunc(value.AsDouble(settings));
        // The negated test also rejects NaN, for which both comparisons are false. The upper bound
        // is exclusive because 2^63 is a valid Double but one more than the largest Int64, and
        // casting it would be undefined.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw ERangeError(u"Range check error");
        result = static_cast<Int64>(d);
    } else {
        result = value.AsInt64(settings);
    }
    // Narrows from Int64 to the property's own type: 300 for a type of 0 to 255 raises here
    // instead of being cut to 44 later on.
    if (result < type.MinValue || result > type.MaxValue)
        throw ERangeError(u"Range check error");
    return result;
}

void CheckOrdinalRange(const TTypeInfo& type, Int64 value)
{
    bool inRange = true;
    switch (type.Kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration:
        inRange = value >= type.MinValue && value <= type.MaxValue;
        break;
    case tkSet: {
        // A set is checked by its bits, not by MinValue and MaxValue. With a highest element of 3,
        // the mask 8 shifted right by 4 leaves 0 and passes, while 16 leaves 1 and raises. A top
        // of 63 is tested first because shifting by 64 is undefined, and the unsigned cast keeps a
        // negative value from shifting in copies of its sign.
        const Int64 top = type.CompType->MaxValue;
        inRange = top >= 63 || (static_cast<UInt64>(value) >> (top + 1)) == 0;
        break;
    }
    default: break; // Int64 spans its type
    }
    if (!inRange)
        throw ERangeError(u"Range check error");
}

// The canonical value of any kind group, for conversions of values whose
// type is known only at run time.
struct TAnyValue {
    Int64 Ordinal = 0;
    Double Float = 0;
    UnicodeString String;
    TObject* Object = nullptr;
    Variant Var;
    TComPtr<IUnknown> Intf;

    // Gives the address of the member that holds the group's canonical form, so the pointer is
    // valid only as long as this object. Groups without a member, such as Method, give nullptr,
    // which the callers report as an invalid property type.
    void* Of(detail::TKindGroup group)
    {
        switch (group) {
        case detail::TKindGroup::Ordinal: return &Ordinal;
        case detail::TKindGroup::Float: return &Float;
        case detail::TKindGroup::String: return &String;
        case detail::TKindGroup::Object: return &Object;
        case detail::TKindGroup::Variant: return &Var;
        case detail::TKindGroup::Interface: return &Intf;
        default: return nullptr;
        }
    }
};

// The value holds the interface of the type; its reference is the object's.
void CheckInterface(const TTypeInfo& type, const TComPtr<IUnknown>& value)
{
    // Nil fits every interface type.
    if (!value)
        return;
    // The answer is of an interface type unknown here, so it is given back
    // through the value.
    void* intf = nullptr;
    if (!Supports(value.Get(), *type.Guid, &intf))
        throw EIntfCastError(u"Interface not supported");
    // Supports has handed out a counted reference in `intf`. Without this release each check would
    // leave the object one count too high, and it would never be freed.
    value->_Release();
}
} // namespace

// `canonical` must point to the form that belongs to the type's kind group, since each case casts
// it unchecked. When an exception leaves this function the slot may already hold the rejected
// value, such as -1 for an unknown enumeration name, so a caller must not use it then.
void detail::VariantToValue(const TTypeInfo& type, const Variant& value, void* canonical,
                            const TFormatSettings& settings)
{
    switch (type.Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: *static_cast<Int64*>(canonical) = RangedValue(value, type, settings); return;
    case tkEnumeration: {
        Int64& v = *static_cast<Int64*>(canonical);
        // Text is matched against the element names only, so a numeral such as "2" is not read as
        // an ordinal. Numbers go through RangedValue below.
        if (value.VarType() == varUString) {
            v = GetEnumValue(&type, value.AsString());
            if (v < 0)
                RaiseInvalidElement(value.AsString());
        } else if (value.VarType() == varBoolean) {
            v = value.AsBoolean() ? 1 : 0;
            // True becomes 1, which an enumeration with a single element does not have.
            CheckOrdinalRange(type, v);
        } else {
            v = RangedValue(value, type, settings);
        }
        return;
    }
    case tkSet: {
        Int64& v = *static_cast<Int64*>(canonical);
        // Text is parsed as element names, while any other value is taken as the bit mask itself.
        // Both end in the same check for bits above the highest element.
        v = value.VarType() == varUString ? StringToSet(&type, value.AsString()) : value.AsInt64(settings);
        CheckOrdinalRange(type, v);
        return;
    }
    case tkInt64: *static_cast<Int64*>(canonical) = value.AsInt64(settings); return;
    case tkFloat: *static_cast<Double*>(canonical) = value.AsDouble(settings); return;
    case tkUString: *static_cast<UnicodeString*>(canonical) = VarToStr(value, settings); return;
    case tkVariant: *static_cast<Variant*>(canonical) = value; return;
    case tkClass: {
        // A wrong class raises here, whereas SetObjectProp ignores it. SetVariantProp therefore
        // sends class properties there and does not reach this case.
        TObject* obj = value.AsObject();
        if (obj && !obj->InheritsFrom(type.ClassType))
            throw EInvalidCast(SInvalidCast);
        *static_cast<TObject**>(canonical) = obj;
        return;
    }
    case tkInterface: {
        auto& intf = *static_cast<TComPtr<IUnknown>*>(canonical);
        intf = value.AsInterface();
        CheckInterface(type, intf);
        return;
    }
    default: throw EPropertyError(u"Invalid property type: " + Str(type.Name));
    }
}

Variant detail::ValueToVariant(const TTypeInfo& type, const void* canonical, bool preferStrings)
{
    switch (type.Kind) {
    case tkInteger: {
        const Int64 v = *static_cast<const Int64*>(canonical);
        // The type's upper bound decides, not the value, so a property gives the same Variant type
        // for each of its values. An unsigned 3000000000 would turn negative as an Integer.
        return type.MaxValue > std::numeric_limits<Integer>::max() ? Variant(Cardinal(v)) : Variant(Integer(v));
    }
    case tkChar:
    // Characters come back as their code, a form that VariantToValue accepts again through
    // RangedValue.
    case tkWChar: return Variant(Integer(*static_cast<const Int64*>(canonical)));
    case tkEnumeration: {
        const Int64 v = *static_cast<const Int64*>(canonical);
        if (preferStrings)
            return GetEnumName(&type, v);
        // Boolean is an enumeration here as well. It is told apart by the identity of its type
        // record and gives a Boolean Variant, unless names were asked for above.
        return &type == TypeInfo<bool>() ? Variant(v != 0) : Variant(Integer(v));
    }
    case tkSet: {
        const Int64 bits = *static_cast<const Int64*>(canonical);
        return preferStrings ? Variant(SetToString(&type, bits)) : Variant(bits);
    }
    case tkInt64: return *static_cast<const Int64*>(canonical);
    case tkFloat: return *static_cast<const Double*>(canonical);
    case tkUString: return *static_cast<const UnicodeString*>(canonical);
    case tkVariant: return *static_cast<const Variant*>(canonical);
    case tkClass: return *static_cast<TObject* const*>(canonical);
    case tkInterface: return *static_cast<const TComPtr<IUnknown>*>(canonical);
    default: throw EPropertyError(u"Invalid property type: " + Str(type.Name));
    }
}

// A value without a name, or a type that is not an enumeration, gives the number as text instead
// of an error. SetToString relies on this for elements that have no name.
UnicodeString GetEnumName(const TTypeInfo* type, Int64 value)
{
    if (type->Kind == tkEnumeration && value >= 0 && value < Int64(type->EnumNames.size()))
        return Str(type->EnumNames[size_t(value)]);
    return IntToStr(value);
}

// The position in EnumNames is the ordinal, and the first match wins. Callers test for -1 before
// they use the result as a value or a shift count.
Integer GetEnumValue(const TTypeInfo* type, std::u16string_view name)
{
    for (size_t i = 0; i < type->EnumNames.size(); ++i)
        if (SameText(type->EnumNames[i], name))
            return Integer(i);
    return -1;
}

UnicodeString SetToString(const TTypeInfo* setType, Int64 bits, bool brackets)
{
    UnicodeString text;
    // Unsigned, so that the right shift brings in zeros and the loop ends once the last set bit is
    // gone. A negative Int64 would keep its sign bit and never reach 0. For bits 5 the loop adds
    // elements 0 and 2.
    auto rest = static_cast<UInt64>(bits);
    for (int i = 0; rest; ++i, rest >>= 1) {
        if (!(rest & 1))
            continue;
        if (!text.empty())
            text += u',';
        text += GetEnumName(setType->CompType, i);
    }
    return brackets ? u"[" + text + u"]" : text;
}

// For elements a, b and c the text "[a, c]" skips the bracket, reads "a" as bit 0, skips the comma
// and the space together, reads "c" as bit 2 and returns 5. The order of names does not matter,
// and a repeated one sets the same bit again.
Int64 StringToSet(const TTypeInfo* setType, std::u16string_view text)
{
    auto separator = [](char16_t c) { return c == u',' || c == u' ' || c == u']'; };
    UInt64 bits = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == u'[' || text[i] == u' '))
        ++i;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && !separator(text[i]))
            ++i;
        auto name = text.substr(start, i - start);
        while (i < text.size() && separator(text[i]))
            ++i;
        Integer value = GetEnumValue(setType->CompType, name);
        // The upper limit keeps the shift below defined: a UInt64 has bits 0 to 63 only.
        if (value < 0 || value >= 64)
            RaiseInvalidElement(name);
        bits |= UInt64(1) << value;
    }
    return static_cast<Int64>(bits);
}

void detail::RaiseRegistrationError(const TPropInfo& prop, const char16_t* what)
{
    // The class may still be unset when registration fails, in which case the message names the
    // property alone.
    UnicodeString owner = prop.Class ? UnicodeString(prop.Class->Name) + u"." : UnicodeString();
    throw EInvalidOperation(u"Property " + owner + Str(prop.Name) + u" " + what);
}

// Looks through FindProperty, not the published lookup. The result is a reference, so a name that
// is not found has to raise.
const TPropInfo& detail::InheritedProperty(TClass parent, std::u16string_view name)
{
    if (const TPropInfo* prop = parent->FindProperty(name))
        return *prop;
    throw EInvalidOperation(u"Property " + Str(name) + u" is not declared by " + parent->ClassName());
}

namespace {
// The instance is of the property's class: the accessors cast it to that class.
const TTypeInfo& CheckInstance(TObject* instance, const TPropInfo* prop)
{
    // Must come first, as the lines below read through both pointers.
    if (!instance || !prop)
        throw EArgumentNilException(u"Argument must not be nil");
    if (!instance->InheritsFrom(prop->Class))
        throw EInvalidCast(SInvalidCast);
    return *prop->PropType;
}
} // namespace

const detail::TPropAccess& detail::CheckedAccess(TObject* instance, const TPropInfo* prop, TKindGroup group)
{
    // The accessor interprets its untyped pointer by the property's kind, so a caller with another
    // group in mind would have memory read or written as the wrong type.
    if (KindGroup(CheckInstance(instance, prop).Kind) != group)
        RaiseInvalidType(*prop);
    return *prop->Access;
}

namespace {
// The checks of WritableAccess in their order, each raising; out of line, so
// that a set that passes them keeps no frame for the raises.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseUnwritable(TObject* instance, const TPropInfo* prop,
                                                            detail::TKindGroup group)
{
    detail::CheckedAccess(instance, prop, group); // nil, another class, another kind
    // CheckedAccess returned, so the instance, class and kind are right and the missing setter is
    // the one cause left.
    throw EPropReadOnly(u"The " + Str(prop->Name) + u" is read only");
}

// WritableAccess, inline for the setters here: a property of the instance's
// own class, of the kind group, with a setter passes in a few compares.
[[gnu::always_inline]] inline const detail::TPropAccess& SettableAccess(TObject* instance, const TPropInfo* prop,
                                                                        detail::TKindGroup group)
{
    if (instance && prop && detail::KindGroup(prop->PropType->Kind) == group && prop->Access->Writable) {
        // The exact comparison spares the ancestor search when the property was declared by the
        // instance's own class. A failed test of either kind falls through to the raise, which
        // works out the precise error again.
        const TClass cls = instance->ClassType();
        if (cls == prop->Class || cls->InheritsFrom(prop->Class))
            return *prop->Access;
    }
    RaiseUnwritable(instance, prop, group);
}
} // namespace

const detail::TPropAccess& detail::WritableAccess(TObject* instance, const TPropInfo* prop, TKindGroup group)
{
    return SettableAccess(instance, prop, group);
}

const TPropInfo* GetPropInfo(TClass cls, std::u16string_view name)
{
    return cls ? cls->FindPublishedProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(TObject* instance, std::u16string_view name)
{
    return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

const TPropInfo* GetPropInfo(TClass cls, std::u16string_view name, TMemberVisibilities visibility)
{
    if (!cls)
        return nullptr;
    // A wish for more than published members needs the wider lookup, with the visibility tested
    // afterwards. If the property found has a visibility outside the set, the answer is nullptr,
    // and no further property of that name is looked for.
    if (!(visibility - TMemberVisibilities{mvPublished}).Empty()) {
        const TPropInfo* prop = cls->FindProperty(name);
        return prop && visibility.Contains(prop->Visibility) ? prop : nullptr;
    }
    return visibility.Contains(mvPublished) ? cls->FindPublishedProperty(name) : nullptr;
}

const TPropInfo* FindPropInfo(TObject* instance, std::u16string_view name)
{
    // A nil instance also finds nothing, so it is reported as a missing property.
    if (const TPropInfo* prop = GetPropInfo(instance, name))
        return prop;
    throw EPropertyError(u"Property " + Str(name) + u" does not exist");
}

std::span<const TPropInfo* const> GetPropList(TClass cls)
{
    return cls ? cls->PublishedProperties() : std::span<const TPropInfo* const>();
}

std::span<const TPropInfo* const> GetPropList(TObject* instance)
{
    return instance ? GetPropList(instance->ClassType()) : std::span<const TPropInfo* const>();
}

const TMethodInfo* GetMethodInfo(TClass cls, std::u16string_view name)
{
    return cls ? cls->FindMethod(name) : nullptr;
}

std::span<const TMethodInfo* const> GetMethodList(TClass cls)
{
    return cls ? cls->Methods() : std::span<const TMethodInfo* const>();
}

Variant InvokeMethod(TObject* instance, const TMethodInfo* method, std::span<const Variant> args,
                     const TFormatSettings& settings)
{
    if (!instance || !method)
        throw EArgumentNilException(u"Argument must not be nil");
    if (!instance->InheritsFrom(method->Class))
        throw EInvalidCast(SInvalidCast);
    // The count must match exactly; no parameter can be left out.
    if (args.size() != method->ParamTypes.size())
        throw EInvalidOperation(u"Method " + Str(method->Name) + u" takes " +
                                IntToStr(Int64(method->ParamTypes.size())) + u" arguments");
    return method->Call->Invoke(instance, args, settings);
}

Variant InvokeMethod(TObject* instance, std::u16string_view name, std::span<const Variant> args,
                     const TFormatSettings& settings)
{
    // A nil instance is reported as a missing method here, not as a nil argument as in the
    // overload above.
    const TMethodInfo* method = instance ? GetMethodInfo(instance->ClassType(), name) : nullptr;
    if (!method)
        throw EInvalidOperation(u"Method " + Str(name) + u" does not exist");
    return InvokeMethod(instance, method, args, settings);
}

// Follows the object properties before the last dot. For "Font.Color" it reads Font, makes that
// object the Owner and returns with Name "Color"; this last name is not looked up, so the caller
// must do so. Name is a view into `path`, whose text must outlive the result.
TPropPathEnd WalkPropPath(TObject* instance, std::u16string_view path, TMemberVisibilities visibility,
                          std::vector<const TPropInfo*>* steps)
{
    TPropPathEnd end{instance, path};
    for (size_t dot; (dot = end.Name.find(u'.')) != end.Name.npos;) {
        const auto name = end.Name.substr(0, dot);
        const TPropInfo* prop = end.Owner ? GetPropInfo(end.Owner->ClassType(), name, visibility) : nullptr;
        TObject* next = prop && prop->PropType->Kind == tkClass ? GetObjectProp(end.Owner, prop) : nullptr;
        if (!next) {
            // On failure Name is the step that failed and Owner the object it was looked for on,
            // while `steps` keeps the properties passed before it. A nil Owner counts as Missing.
            end.Name = name;
            end.Error = !prop ? TPropPathError::Missing
                        : prop->PropType->Kind != tkClass ? TPropPathError::NotObject
                                                           : TPropPathError::Nil;
            return end;
        }
        if (steps)
            steps->push_back(prop);
        end.Owner = next;
        end.Name.remove_prefix(dot + 1);
    }
    return end;
}

using detail::TKindGroup;

Int64 GetOrdProp(TObject* instance, const TPropInfo* prop) { return Read<Int64>(instance, prop, TKindGroup::Ordinal); }

void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value)
{
    // Access comes before the range check, because that check reads the property's type and `prop`
    // may be nil until SettableAccess has passed it.
    const auto& access = SettableAccess(instance, prop, TKindGroup::Ordinal);
    CheckOrdinalRange(*prop->PropType, value);
    access.Set(*prop, instance, &value);
}

Double GetFloatProp(TObject* instance, const TPropInfo* prop) { return Read<Double>(instance, prop, TKindGroup::Float); }

void SetFloatProp(TObject* instance, const TPropInfo* prop, Double value)
{
    Write(instance, prop, TKindGroup::Float, value);
}

UnicodeString GetStrProp(TObject* instance, const TPropInfo* prop)
{
    return Read<UnicodeString>(instance, prop, TKindGroup::String);
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const UnicodeString& value)
{
    Write(instance, prop, TKindGroup::String, value);
}

void TakeStrProp(TObject* instance, const TPropInfo* prop, UnicodeString& value)
{
    // Take receives the caller's own modifiable string, where Set gets a constant one, so do not
    // count on the content of `value` after the call.
    SettableAccess(instance, prop, TKindGroup::String).Take(*prop, instance, &value);
}

TObject* GetObjectProp(TObject* instance, const TPropInfo* prop)
{
    return Read<TObject*>(instance, prop, TKindGroup::Object);
}

void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value)
{
    const auto& access = SettableAccess(instance, prop, TKindGroup::Object);
    // An object of an unsuitable class leaves the property unchanged without an error. Nil is
    // assigned, which clears the property.
    if (!value || value->InheritsFrom(prop->PropType->ClassType))
        access.Set(*prop, instance, &value);
}

TMethod GetMethodProp(TObject* instance, const TPropInfo* prop)
{
    return Read<TMethod>(instance, prop, TKindGroup::Method);
}

void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value)
{
    Write(instance, prop, TKindGroup::Method, value);
}

TComPtr<IUnknown> GetInterfaceProp(TObject* instance, const TPropInfo* prop)
{
    return Read<TComPtr<IUnknown>>(instance, prop, TKindGroup::Interface);
}

void SetInterfaceProp(TObject* instance, const TPropInfo* prop, const TComPtr<IUnknown>& value)
{
    const auto& access = SettableAccess(instance, prop, TKindGroup::Interface);
    // Raises before the setter runs, so an object without the required interface leaves the
    // property as it was.
    CheckInterface(*prop->PropType, value);
    access.Set(*prop, instance, &value);
}

UnicodeString GetEnumProp(TObject* instance, const TPropInfo* prop)
{
    // An ordinal without a matching name comes back as its number in text form.
    return GetEnumName(prop->PropType, GetOrdProp(instance, prop));
}

void SetEnumProp(TObject* instance, const TPropInfo* prop, std::u16string_view name)
{
    const auto& access = SettableAccess(instance, prop, TKindGroup::Ordinal);
    Int64 value = GetEnumValue(prop->PropType, name);
    // Only names are accepted; -1 must not reach the setter as an ordinal.
    if (value < 0)
        RaiseInvalidElement(name);
    access.Set(*prop, instance, &value);
}

UnicodeString GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets)
{
    // The Ordinal group also holds integers and enumerations, so the group check in GetOrdProp
    // would let them pass. SetToString needs the element type of a real set.
    if (CheckInstance(instance, prop).Kind != tkSet)
        RaiseInvalidType(*prop);
    return SetToString(prop->PropType, GetOrdProp(instance, prop), brackets);
}

void SetSetProp(TObject* instance, const TPropInfo* prop, std::u16string_view text)
{
    if (CheckInstance(instance, prop).Kind != tkSet)
        RaiseInvalidType(*prop);
    const auto& access = SettableAccess(instance, prop, TKindGroup::Ordinal);
    // The whole text is parsed before the setter is called, so one unknown element leaves the
    // property unchanged.
    Int64 bits = StringToSet(prop->PropType, text);
    access.Set(*prop, instance, &bits);
}

Variant GetVariantProp(TObject* instance, const TPropInfo* prop, bool preferStrings)
{
    const TTypeInfo& type = CheckInstance(instance, prop);
    TAnyValue value;
    void* slot = value.Of(detail::KindGroup(type.Kind));
    if (!slot)
        RaiseInvalidType(*prop);
    // Calls the accessor directly: CheckInstance has passed the instance, and the slot was chosen
    // by the property's own kind group.
    prop->Access->Get(*prop, instance, slot);
    return detail::ValueToVariant(type, slot, preferStrings);
}

void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value, const TFormatSettings& settings)
{
    const TTypeInfo& type = CheckInstance(instance, prop);
    if (!prop->IsWritable())
        throw EPropReadOnly(u"The " + Str(prop->Name) + u" is read only");
    // Objects of another class are ignored, as SetObjectProp does.
    if (type.Kind == tkClass)
        return SetObjectProp(instance, prop, value.AsObject());
    // The conversion goes into a local value first, so one that raises leaves the property
    // untouched.
    TAnyValue converted;
    void* slot = converted.Of(detail::KindGroup(type.Kind));
    if (!slot)
        RaiseInvalidType(*prop);
    detail::VariantToValue(type, value, slot, settings);
    prop->Access->Set(*prop, instance, slot);
}

namespace {
// The stored rule of a property whose instance is checked.
bool IsStoredChecked(TObject* instance, const TPropInfo& prop)
{
    switch (prop.Stored) {
    case TStoredKind::Always: return true;
    case TStoredKind::Never: return false;
    case TStoredKind::Conditional: break;
    }
    // Conditional properties must carry a StoredCheck, which is asked about this very instance.
    // The answer can therefore differ between objects and change over time.
    return prop.StoredCheck->IsStored(prop, instance);
}

template <class T>
bool ReadStored(TObject* instance, const TPropInfo* prop, TKindGroup group, T& value)
{
    const auto& access = detail::CheckedAccess(instance, prop, group);
    // For a property that is not stored, the getter is not run and `value` keeps what the caller
    // had in it.
    if (!IsStoredChecked(instance, *prop))
        return false;
    access.Get(*prop, instance, &value);
    return true;
}
} // namespace

bool IsStoredProp(TObject* instance, const TPropInfo* prop)
{
    CheckInstance(instance, prop);
    return IsStoredChecked(instance, *prop);
}

bool GetStoredOrdProp(TObject* instance, const TPropInfo* prop, Int64& value)
{
    return ReadStored(instance, prop, TKindGroup::Ordinal, value);
}

bool GetStoredStrProp(TObject* instance, const TPropInfo* prop, UnicodeString& value)
{
    return ReadStored(instance, prop, TKindGroup::String, value);
}

bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop)
{
    switch (detail::KindGroup(CheckInstance(instance, prop).Kind)) {
    case TKindGroup::Ordinal: {
        Int64 v = GetOrdProp(instance, prop);
        // An Int64 property without a declared default treats 0 as its default, while other
        // ordinals without one never count as default. An Integer property at 0 thus answers false
        // where an Int64 property at 0 answers true.
        if (prop->PropType->Kind == tkInt64)
            return v == (prop->HasDefault ? prop->Default : 0);
        return prop->HasDefault && v == prop->Default;
    }
    // Negative zero compares equal to 0 and counts as default; NaN does not.
    case TKindGroup::Float: return GetFloatProp(instance, prop) == 0;
    case TKindGroup::String: return GetStrProp(instance, prop).empty();
    case TKindGroup::Object: return GetObjectProp(instance, prop) == nullptr;
    case TKindGroup::Method: return !GetMethodProp(instance, prop).Assigned();
    case TKindGroup::Variant: return Read<Variant>(instance, prop, TKindGroup::Variant).IsEmpty();
    case TKindGroup::Interface: return !GetInterfaceProp(instance, prop);
    default: return false;
    }
}
