#pragma once
// Values of the script language beyond the Variant's scalars: records and
// arrays (one aggregate of elements; its element vector never changes size,
// so a reference into it stays valid while the aggregate lives), and sets of
// ordinals 0..255. Stores into typed places go through ScriptCoerce.
#include <bitset>
#include <utility>

#include "platform/rtl/Unknown.h"
#include "platform/rtl/Variant.h"
#include "platform/script/ScriptTypes.h"

class TScriptEngine;

struct IScriptAggregate : virtual IUnknown {
    DECLARE_INTERFACE(IScriptAggregate, IUnknown, "{5B0C2E61-0F3A-4C47-9E0B-3A1D2C7F4E11}")
};

class TScriptAggregate : public TComObject<IScriptAggregate> {
public:
    TScriptAggregate(const TScriptType* type, size_t count) : Type(type), Items(count) {}
    const TScriptType* Type;
    std::vector<Variant> Items;
    // A record or a static array (value types) is copied as a whole.
    Variant Clone(const TScriptEngine* engine) const;
};

class TScriptSet : public TComObject<IScriptAggregate> {
public:
    std::bitset<256> Bits;
};

// The aggregate a value holds, or nil.
TScriptAggregate* ScriptAggregateOf(const Variant& value);
TScriptSet* ScriptSetOf(const Variant& value);
Variant ScriptMakeAggregate(const TScriptType* type, size_t count);
Variant ScriptMakeSet(const std::bitset<256>& bits);

// The initial value of a place of the type: 0, '', False, nil, Empty, or a
// record or static array of initial values.
Variant ScriptDefaultValue(const TScriptType& type);
// The value as it is stored into a place of the type; raises
// EVariantTypeCastError or EInvalidCast when it cannot be. An object the
// engine's script freed raises EInvalidPointer before its class is asked.
Variant ScriptCoerce(const TScriptType& type, const Variant& value, const TScriptEngine* engine);
// The same in place, for stores, which run on every step: a value that
// already holds the type's scalar is left as it is.
inline void ScriptCoerceInPlace(const TScriptType& type, Variant& value, const TScriptEngine* engine)
{
    const TVarType held = value.VarType();
    bool same;
    switch (type.Kind) {
    case TScriptKind::Variant: same = held != varUnknown; break; // aggregates may need their copy
    case TScriptKind::Integer: same = held == varInteger; break;
    case TScriptKind::Int64: same = held == varInt64; break;
    case TScriptKind::Cardinal: same = held == varUInt32; break;
    case TScriptKind::Double: same = held == varDouble; break;
    case TScriptKind::Boolean: same = held == varBoolean; break;
    case TScriptKind::String: same = held == varUString; break;
    default: same = false; break;
    }
    if (!same)
        value = ScriptCoerce(type, std::as_const(value), engine);
}

inline Variant ScriptCoerce(const TScriptType& type, Variant&& value, const TScriptEngine* engine)
{
    ScriptCoerceInPlace(type, value, engine);
    return std::move(value);
}

// Beyond any engine's MaxLength: no aggregate is made longer.
inline constexpr size_t ScriptMaxLength = size_t(1) << 26;
