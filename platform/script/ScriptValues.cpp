/*
 * Builds, converts and copies the values that scripts store in typed places. ScriptDefaultValue
 * makes a place's first value and ScriptCoerce fits a later one to the place's type; both reach
 * nested types by recursion, ScriptCoerce by way of TScriptAggregate::Clone. Records and static
 * arrays are copied on a store, while dynamic arrays stay shared. Aggregates hold a bare pointer
 * to their TScriptType, so a type must outlive the values made from it.
 */
#include "platform/script/ScriptValues.h"

#include <array>

#include "platform/classes/Object.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptEngine.h"
#include "platform/script/ScriptNodes.h"

namespace {
struct TBuiltinType {
    TBuiltinType(const char16_t* name, TScriptKind kind) : Name(name)
    {
        Type.Kind = kind;
        Type.Name = name;
    }
    const char16_t* Name;
    TScriptType Type;
};

// Built once, with entries at fixed addresses, so pointers to the types can be kept.
// ScriptVariantType and ScriptNilType pick positions 12 and 14, so an entry inserted before them
// shifts both.
const std::array<TBuiltinType, 15>& BuiltinTypes()
{
    static const std::array<TBuiltinType, 15> types = {
        TBuiltinType(u"Integer", TScriptKind::Integer),
        TBuiltinType(u"Int64", TScriptKind::Int64),
        TBuiltinType(u"Byte", TScriptKind::Byte),
        TBuiltinType(u"Word", TScriptKind::Word),
        TBuiltinType(u"Cardinal", TScriptKind::Cardinal),
        TBuiltinType(u"Single", TScriptKind::Single),
        TBuiltinType(u"Double", TScriptKind::Double),
        TBuiltinType(u"Extended", TScriptKind::Double),
        TBuiltinType(u"Real", TScriptKind::Double),
        TBuiltinType(u"Boolean", TScriptKind::Boolean),
        TBuiltinType(u"Char", TScriptKind::Char),
        TBuiltinType(u"string", TScriptKind::String),
        TBuiltinType(u"Variant", TScriptKind::Variant),
        TBuiltinType(u"Pointer", TScriptKind::Variant),
        TBuiltinType(u"TNil", TScriptKind::Nil),
    };
    return types;
}

// Anonymous types of the same shape are the same type, so an "array of
// Integer" parameter takes any such array.
bool SameShape(const TScriptType* a, const TScriptType* b)
{
    // Also makes two absent element types equal, which ends the recursion for scalars: Double and
    // Real are separate entries of one kind and so have the same shape.
    if (a == b)
        return true;
    // The bounds themselves count, not just the length: array[0..2] and array[1..3] differ.
    // Records need the same field names in the same order, ignoring case.
    if (!a || !b || a->Kind != b->Kind || a->Low != b->Low || a->High != b->High || a->Class != b->Class ||
        a->Fields.size() != b->Fields.size())
        return false;
    for (size_t i = 0; i < a->Fields.size(); ++i)
        if (!SameText(a->Fields[i].Name, b->Fields[i].Name) || !SameShape(a->Fields[i].Type, b->Fields[i].Type))
            return false;
    return a->Kind == TScriptKind::Record || SameShape(a->Element, b->Element) ||
           (a->Element && b->Element && a->Element->Kind == b->Element->Kind && !a->Element->IsAggregate());
}

[[noreturn]] void RaiseIncompatible(const TScriptType& type)
{
    throw EInvalidCast(u"Incompatible types: a value cannot be stored as " + type.Name);
}
} // namespace

Integer TScriptType::FieldIndex(std::u16string_view name) const
{
    // The index is also the position in a record's Items, which Clone and ScriptDefaultValue fill
    // in field order.
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, name))
            return Integer(i);
    return -1;
}

const TScriptType* FindBuiltinScriptType(std::u16string_view name)
{
    // The nil type is left out, so looking up TNil by name gives nullptr.
    for (const auto& builtin : BuiltinTypes())
        if (builtin.Type.Kind != TScriptKind::Nil && SameText(builtin.Name, name))
            return &builtin.Type;
    return nullptr;
}

std::vector<UnicodeString> BuiltinScriptTypeNames()
{
    std::vector<UnicodeString> names;
    for (const auto& builtin : BuiltinTypes())
        if (builtin.Type.Kind != TScriptKind::Nil)
            names.push_back(builtin.Name);
    return names;
}

const TScriptType& ScriptVariantType() { return BuiltinTypes()[12].Type; }
const TScriptType& ScriptNilType() { return BuiltinTypes()[14].Type; }

Variant TScriptAggregate::Clone(const TScriptEngine* engine) const
{
    TComPtr<IUnknown> copy;
    auto* aggregate = new TScriptAggregate(Type, Items.size());
    // Attached before the elements are copied, so that an exception from ScriptCoerce releases the
    // half-filled copy.
    copy.Attach(static_cast<IScriptAggregate*>(aggregate));
    for (size_t i = 0; i < Items.size(); ++i) {
        const TScriptType* element = Type->Kind == TScriptKind::Record ? Type->Fields[i].Type : Type->Element;
        // Coercing each element to its own type copies nested records and static arrays too, but
        // leaves a nested dynamic array shared.
        aggregate->Items[i] = ScriptCoerce(*element, Items[i], engine);
    }
    return Variant(copy);
}

TScriptAggregate* ScriptAggregateOf(const Variant& value)
{
    if (value.VarType() != varUnknown)
        return nullptr;
    // The Variant's reference keeps the object; only its address is taken.
    return dynamic_cast<TScriptAggregate*>(value.AsInterface().Get());
}

TScriptSet* ScriptSetOf(const Variant& value)
{
    if (value.VarType() != varUnknown)
        return nullptr;
    // Sets and aggregates share one interface, so the cast tells them apart: a record or array
    // gives nullptr here.
    return dynamic_cast<TScriptSet*>(value.AsInterface().Get());
}

Variant ScriptMakeAggregate(const TScriptType* type, size_t count)
{
    // Tested before allocating. Bounds such as 0..-5 give a count of -4, which becomes a huge
    // size_t and is refused here as well.
    if (count > ScriptMaxLength)
        throw EOutOfMemory(u"Array too long");
    TComPtr<IUnknown> ptr;
    ptr.Attach(static_cast<IScriptAggregate*>(new TScriptAggregate(type, count)));
    return Variant(ptr);
}

Variant ScriptMakeSet(const std::bitset<256>& bits)
{
    auto* set = new TScriptSet;
    set->Bits = bits;
    TComPtr<IUnknown> ptr;
    ptr.Attach(static_cast<IScriptAggregate*>(set));
    return Variant(ptr);
}

Variant ScriptDefaultValue(const TScriptType& type)
{
    switch (type.Kind) {
    case TScriptKind::Integer: case TScriptKind::Byte: case TScriptKind::Word: return Integer(0);
    case TScriptKind::Int64: return Int64(0);
    case TScriptKind::Cardinal: return Cardinal(0);
    case TScriptKind::Single: case TScriptKind::Double: return Double(0);
    case TScriptKind::Boolean: return false;
    // One character of code 0, not an empty string, so that ScriptOrdinal takes its
    // single-character path and gives 0.
    case TScriptKind::Char: return UnicodeString(1, u'\0');
    case TScriptKind::String: return UnicodeString();
    case TScriptKind::Class: case TScriptKind::Nil: return Variant(static_cast<TObject*>(nullptr));
    case TScriptKind::Set: return ScriptMakeSet({});
    case TScriptKind::DynArray: return ScriptMakeAggregate(&type, 0);
    case TScriptKind::Record: {
        Variant value = ScriptMakeAggregate(&type, type.Fields.size());
        auto* record = ScriptAggregateOf(value);
        for (size_t i = 0; i < type.Fields.size(); ++i)
            record->Items[i] = ScriptDefaultValue(*type.Fields[i].Type);
        return value;
    }
    case TScriptKind::Array: {
        // Both bounds are included: 1..3 makes 3 items, and the default 0..-1 makes none.
        Variant value = ScriptMakeAggregate(&type, size_t(type.High - type.Low + 1));
        for (auto& item : ScriptAggregateOf(value)->Items)
            item = ScriptDefaultValue(*type.Element);
        return value;
    }
    case TScriptKind::Variant: break;
    }
    return Variant();
}

Variant ScriptCoerce(const TScriptType& type, const Variant& value, const TScriptEngine* engine)
{
    switch (type.Kind) {
    case TScriptKind::Variant: {
        // Records and static arrays are values also inside a Variant.
        auto* aggregate = ScriptAggregateOf(value);
        if (aggregate && aggregate->Type->Kind != TScriptKind::DynArray)
            return aggregate->Clone(engine);
        return value;
    }
    case TScriptKind::Integer: return value.VarType() == varInteger ? value : Variant(value.AsInteger());
    case TScriptKind::Int64: return value.AsInt64();
    // The cast keeps the low 8 bits, so 300 is stored as 44 and -1 as 255, held as an Integer like
    // the initial value.
    case TScriptKind::Byte: return Integer(Byte(value.AsInt64()));
    case TScriptKind::Word: return Integer(Word(value.AsInt64()));
    case TScriptKind::Cardinal: return Cardinal(value.AsInt64());
    // Rounded to single precision but held as a Double: 0.1 comes back as about 0.1000000015.
    case TScriptKind::Single: return Double(Single(value.AsDouble()));
    case TScriptKind::Double: return value.VarType() == varDouble ? value : Variant(value.AsDouble());
    case TScriptKind::Boolean: return value.VarType() == varBoolean ? value : Variant(value.AsBoolean());
    case TScriptKind::Char: {
        const TVarType vt = value.VarType();
        if (vt == varUString) {
            const UnicodeString s = value.AsString();
            // A Char place holds exactly one character: 'abc' is cut to 'a' and an empty string
            // becomes code 0. Other values are taken as a character code, so 65 gives 'A'.
            return UnicodeString(1, s.empty() ? u'\0' : s[0]);
        }
        return UnicodeString(1, char16_t(value.AsInteger()));
    }
    case TScriptKind::String: return value.VarType() == varUString ? value : Variant(value.AsString());
    case TScriptKind::Class: case TScriptKind::Nil: {
        if (value.IsEmpty() || value.IsNull())
            return Variant(static_cast<TObject*>(nullptr));
        if (value.VarType() != varObject)
            RaiseIncompatible(type);
        TObject* object = value.AsObject();
        // Must come before the class test, because ScriptObjectIsA reads the object. Without an
        // engine this check is skipped, and a nil object passes both.
        if (object && engine && engine->IsFreedObject(object))
            throw EInvalidPointer(u"Access to a freed object");
        if (object && type.Class && !ScriptObjectIsA(object, *type.Class))
            throw EInvalidCast(u"Invalid class typecast");
        return value;
    }
    case TScriptKind::Set:
        if (!ScriptSetOf(value))
            RaiseIncompatible(type);
        return value;
    case TScriptKind::Record: case TScriptKind::Array: case TScriptKind::DynArray: {
        auto* aggregate = ScriptAggregateOf(value);
        if (!aggregate || !SameShape(aggregate->Type, &type)) {
            // Empty or Null stands for a zero-length dynamic array; for a record or static array
            // it raises.
            if (type.Kind == TScriptKind::DynArray && (value.IsEmpty() || value.IsNull()))
                return ScriptDefaultValue(type);
            RaiseIncompatible(type);
        }
        // A dynamic array keeps its aggregate, so element writes through one variable show in the
        // other; records and static arrays become independent copies.
        return type.Kind == TScriptKind::DynArray ? value : aggregate->Clone(engine);
    }
    }
    return value;
}
