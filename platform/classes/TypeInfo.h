#pragma once
// Run-time type information and the property registry.
//
// TTypeInfo describes a type: its kind, its name and, by kind, its range,
// value names, element type, class or interface. TypeInfo<T>() gives the one
// TTypeInfo of a C++ type: integers, Cardinal, bool, char16_t, float and
// double, UnicodeString, Variant, enumerations declared with DECLARE_ENUM,
// TSet<E>, pointers to TObject descendants, TEvent<...>, TComPtr<I>, and any
// other type for which a TypeInfoHook is declared (records, distinct integer
// types):
//
//     inline const TTypeInfo* TypeInfoHook(TRect*)
//     {
//         static constexpr TTypeInfo info{.Kind = tkRecord, .Name = u"TRect", .RecordSize = sizeof(TRect)};
//         return &info;
//     }
//
// Properties and published methods are declared in IMPLEMENT_CLASS (see
// docs/registry.md) and used by name through the functions at the end of this
// file. Registries are built on first use, once per class,
// safely from any thread, and never change afterwards.
#include <array>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/Variant.h"

class TObject;
struct TMetaClass;
using TClass = const TMetaClass*;

// The kinds of the Delphi run-time, in its order. Strings are tkUString,
// characters tkWChar.
enum TTypeKind : Byte {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar, tkLString,
    tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray, tkUString, tkClassRef, tkPointer,
    tkProcedure
};

enum TFloatType : Byte { ftSingle, ftDouble };

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    std::u16string_view Name = {};
    // Integer, char, enumeration and Int64 kinds: the range of values.
    // Cardinal is 0..4294967295, so unsigned types are those with MaxValue
    // above the largest Integer.
    Int64 MinValue = 0;
    Int64 MaxValue = 0;
    // Enumeration: the value names in ordinal order, from 0.
    std::span<const std::u16string_view> EnumNames = {};
    // Set: the element type.
    const TTypeInfo* CompType = nullptr;
    // Class: the metaclass.
    TClass ClassType = nullptr;
    // Interface: its identifier and its parent interface (nil for IUnknown).
    const TGUID* Guid = nullptr;
    const TTypeInfo* IntfParent = nullptr;
    TFloatType FloatType = ftDouble;
    // Record: the size in bytes.
    size_t RecordSize = 0;

    constexpr bool IsOrdinal() const
    {
        return Kind == tkInteger || Kind == tkChar || Kind == tkWChar || Kind == tkEnumeration || Kind == tkSet ||
               Kind == tkInt64;
    }
    // The same type under another name, for aliases that editors must tell
    // apart (TColor from Integer); see TPropertyBuilder::Type.
    constexpr TTypeInfo WithName(std::u16string_view name) const
    {
        TTypeInfo t = *this;
        t.Name = name;
        return t;
    }
};

template <class T>
const TTypeInfo* TypeInfo();

// The geometry records, so that classes can publish them.
inline const TTypeInfo* TypeInfoHook(TRect*)
{
    static constexpr TTypeInfo info{.Kind = tkRecord, .Name = u"TRect", .RecordSize = sizeof(TRect)};
    return &info;
}
inline const TTypeInfo* TypeInfoHook(TSize*)
{
    static constexpr TTypeInfo info{.Kind = tkRecord, .Name = u"TSize", .RecordSize = sizeof(TSize)};
    return &info;
}

// Declares an enumeration and its type information with the value names:
//     DECLARE_ENUM(TNUXBoolean, nuxDefault, nuxFalse, nuxTrue)
// At namespace scope; values are numbered from 0 (no "= n"); one byte wide.
#define DECLARE_ENUM(EnumType, ...)                                                                      \
    enum EnumType : Byte { __VA_ARGS__ };                                                                \
    inline const TTypeInfo* TypeInfoHook(EnumType*)                                                      \
    {                                                                                                    \
        static constexpr auto names =                                                                    \
            detail::SplitEnumNames<detail::CountEnumNames(u"" #__VA_ARGS__)>(u"" #__VA_ARGS__);          \
        static constexpr TTypeInfo info{.Kind = tkEnumeration,                                           \
                                        .Name = u"" #EnumType,                                           \
                                        .MaxValue = Int64(names.size()) - 1,                             \
                                        .EnumNames = names};                                             \
        return &info;                                                                                    \
    }

// Enumeration value names: the name of a value (its decimal text when out of
// range or not an enumeration), and the value of a name compared without
// regard to ASCII case (-1 when unknown).
UnicodeString GetEnumName(const TTypeInfo* type, Int64 value);
Integer GetEnumValue(const TTypeInfo* type, std::u16string_view name);
template <class E>
    requires std::is_enum_v<E>
UnicodeString GetEnumName(E value)
{
    return GetEnumName(TypeInfo<E>(), static_cast<Int64>(value));
}

// Set text: member names in ordinal order joined by ",", in brackets when
// asked ("[fsBold,fsItalic]"). Reading accepts brackets and names separated by
// "," or blanks; an unknown name raises EPropertyConvertError
// "Invalid property element: %s".
UnicodeString SetToString(const TTypeInfo* setType, Int64 bits, bool brackets = false);
Int64 StringToSet(const TTypeInfo* setType, std::u16string_view text);

// Visibility of properties: published ones are found by name ignoring case
// and streamed; public ones are found by exact name only.
enum TMemberVisibility : Byte { mvPrivate, mvProtected, mvPublic, mvPublished };
using TMemberVisibilities = TSet<TMemberVisibility>;

enum class TStoredKind : Byte { Always, Never, Conditional };

inline constexpr Integer NoIndex = std::numeric_limits<Integer>::min();

class TPropInfo;

namespace detail {
// Property values pass between the registry and the accessors in one C++ type
// per kind group: Int64 for ordinals (integers, characters, enumerations,
// sets as their bits), Double, UnicodeString, TObject*, TMethod, Variant,
// TComPtr<IUnknown>, and records as themselves.
class TPropAccess {
public:
    virtual ~TPropAccess() = default;
    virtual void Get(const TPropInfo& prop, TObject* instance, void* value) const = 0;
    virtual void Set(const TPropInfo& prop, TObject* instance, const void* value) const = 0;
    // Set, with leave to move from the value (what is left of it is
    // unspecified): a string field takes it over, and may leave the room of
    // its old string there.
    virtual void Take(const TPropInfo& prop, TObject* instance, void* value) const { Set(prop, instance, value); }
    bool Writable = false;
    bool Indexed = false;
};

class TStoredCheck {
public:
    virtual ~TStoredCheck() = default;
    virtual bool IsStored(const TPropInfo& prop, TObject* instance) const = 0;
};
} // namespace detail

class TPropInfo {
public:
    std::u16string_view Name;
    const TTypeInfo* PropType = nullptr;
    // The class that declares the property.
    TClass Class = nullptr;
    TMemberVisibility Visibility = mvPublished;
    // Passed to getters, setters and stored checks that take an index.
    Integer Index = NoIndex;
    // The ordinal default; without one, an ordinal value is never the default.
    bool HasDefault = false;
    Int64 Default = 0;
    TStoredKind Stored = TStoredKind::Always;

    bool IsWritable() const { return Access->Writable; }

    const detail::TPropAccess* Access = nullptr;
    const detail::TStoredCheck* StoredCheck = nullptr;
};

class TMethodInfo;

namespace detail {
// Calls a published method with Variant arguments, and binds it to an
// instance as an event of its own signature.
class TMethodCall {
public:
    virtual ~TMethodCall() = default;
    virtual Variant Invoke(TObject* instance, std::span<const Variant> args, const TFormatSettings& settings) const = 0;
    virtual TMethod Bind(TObject* instance) const = 0;
};
} // namespace detail

// A published method: what a script engine calls by name and what a stream's
// event names.
class TMethodInfo {
public:
    std::u16string_view Name;
    // The class that declares the method.
    TClass Class = nullptr;
    // In order; the kinds that Variants convert to (no records or events).
    std::vector<const TTypeInfo*> ParamTypes;
    // Nil for a procedure.
    const TTypeInfo* ResultType = nullptr;
    // The event type whose handlers have the method's signature.
    const TTypeInfo* EventType = nullptr;

    const detail::TMethodCall* Call = nullptr;
};

// An entry of a class's interface table: the identifier and how to get the
// object as that interface, with a reference added.
struct TInterfaceEntry {
    const TGUID* IID;
    void* (*GetInterface)(TObject* obj);
};

namespace detail {
struct TClassDescription {
    TClass Class = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> Properties;
    std::vector<std::unique_ptr<const TPropAccess>> Accessors;
    std::vector<std::unique_ptr<const TStoredCheck>> StoredChecks;
    std::vector<std::unique_ptr<TMethodInfo>> Methods;
    std::vector<std::unique_ptr<const TMethodCall>> Calls;
    std::vector<TInterfaceEntry> Interfaces;
};
using TDescribeProc = void (*)(TClassDescription& description);

// The wrapper types of the platform and what they wrap.
template <class T>
struct TWrapped {
    static constexpr bool Set = false, Event = false, Intf = false;
};
template <class E>
struct TWrapped<TSet<E>> : TWrapped<void> {
    static constexpr bool Set = true;
    using Arg = E;
};
template <class Sig>
struct TWrapped<TEvent<Sig>> : TWrapped<void> {
    static constexpr bool Event = true;
    using Arg = Sig;
};
template <class I>
struct TWrapped<TComPtr<I>> : TWrapped<void> {
    static constexpr bool Intf = true;
    using Arg = I;
};
template <class T>
inline constexpr bool IsSetType = TWrapped<T>::Set;
template <class T>
inline constexpr bool IsEventType = TWrapped<T>::Event;
template <class T>
inline constexpr bool IsInterfaceRef = TWrapped<T>::Intf;
template <class T>
constexpr bool IsObjectPointer()
{
    if constexpr (std::is_pointer_v<T>)
        return std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;
    return false;
}

template <class V>
constexpr auto CanonicalTag()
{
    if constexpr (std::is_integral_v<V> || std::is_enum_v<V> || IsSetType<V>)
        return std::type_identity<Int64>{};
    else if constexpr (std::is_floating_point_v<V>)
        return std::type_identity<Double>{};
    else if constexpr (IsObjectPointer<V>())
        return std::type_identity<TObject*>{};
    else if constexpr (IsEventType<V>)
        return std::type_identity<TMethod>{};
    else if constexpr (IsInterfaceRef<V>)
        return std::type_identity<TComPtr<IUnknown>>{};
    else
        return std::type_identity<V>{};
}
template <class V>
using Canonical = typename decltype(CanonicalTag<V>())::type;

template <class V>
Canonical<V> ToCanonical(const V& v)
{
    if constexpr (std::is_same_v<V, bool>)
        return v ? 1 : 0;
    else if constexpr (IsSetType<V>)
        return static_cast<Int64>(v.Bits());
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return static_cast<Int64>(v);
    else if constexpr (IsEventType<V>)
        return v.Method();
    else if constexpr (IsObjectPointer<V>())
        return static_cast<TObject*>(v);
    else
        return v;
}

template <class V>
V FromCanonical(const Canonical<V>& c)
{
    if constexpr (std::is_same_v<V, bool>)
        return c != 0;
    else if constexpr (IsSetType<V>)
        return V::FromBits(static_cast<UInt64>(c));
    else if constexpr (std::is_enum_v<V>)
        return static_cast<V>(static_cast<std::underlying_type_t<V>>(c));
    else if constexpr (std::is_arithmetic_v<V>)
        return static_cast<V>(c);
    else if constexpr (IsEventType<V>)
        return V(c);
    else if constexpr (IsObjectPointer<V>())
        return static_cast<V>(c);
    else if constexpr (IsInterfaceRef<V>) {
        V intf;
        Supports(c, intf);
        return intf;
    } else
        return c;
}

// The kind group of a kind: the groups share one canonical type.
enum class TKindGroup { Ordinal, Float, String, Object, Method, Variant, Interface, Record, None };
constexpr TKindGroup KindGroup(TTypeKind kind)
{
    switch (kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkSet: case tkInt64: return TKindGroup::Ordinal;
    case tkFloat: return TKindGroup::Float;
    case tkUString: return TKindGroup::String;
    case tkClass: return TKindGroup::Object;
    case tkMethod: return TKindGroup::Method;
    case tkVariant: return TKindGroup::Variant;
    case tkInterface: return TKindGroup::Interface;
    case tkRecord: return TKindGroup::Record;
    default: return TKindGroup::None;
    }
}

// Splits the stringized value list of DECLARE_ENUM at compile time.
constexpr size_t CountEnumNames(std::u16string_view list)
{
    size_t n = 1;
    for (char16_t c : list)
        n += c == u',';
    return n;
}
template <size_t N>
constexpr std::array<std::u16string_view, N> SplitEnumNames(std::u16string_view list)
{
    std::array<std::u16string_view, N> names{};
    size_t count = 0, start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != u',')
            continue;
        auto name = list.substr(start, i - start);
        while (!name.empty() && name.front() == u' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == u' ')
            name.remove_suffix(1);
        if (name.empty() || name.find(u'=') != name.npos)
            throw "DECLARE_ENUM takes plain value names";
        names[count++] = name;
        start = i + 1;
    }
    return names;
}

template <class I>
constexpr std::u16string_view IntegerTypeName()
{
    if constexpr (std::is_signed_v<I>)
        return sizeof(I) == 1 ? u"ShortInt" : sizeof(I) == 2 ? u"SmallInt" : sizeof(I) == 4 ? u"Integer" : u"Int64";
    else
        return sizeof(I) == 1 ? u"Byte" : sizeof(I) == 2 ? u"Word" : u"Cardinal";
}
template <class I>
inline constexpr TTypeInfo IntegerType{.Kind = sizeof(I) == 8 ? tkInt64 : tkInteger,
                                       .Name = IntegerTypeName<I>(),
                                       .MinValue = Int64(std::numeric_limits<I>::min()),
                                       .MaxValue = Int64(std::numeric_limits<I>::max())};
inline constexpr std::u16string_view BooleanNames[] = {u"False", u"True"};
inline constexpr TTypeInfo BooleanType{.Kind = tkEnumeration, .Name = u"Boolean", .MaxValue = 1, .EnumNames = BooleanNames};
inline constexpr TTypeInfo WideCharType{.Kind = tkWChar, .Name = u"WideChar", .MaxValue = 0xFFFF};
inline constexpr TTypeInfo AnsiCharType{.Kind = tkChar, .Name = u"AnsiChar", .MaxValue = 0xFF};
inline constexpr TTypeInfo SingleType{.Kind = tkFloat, .Name = u"Single", .FloatType = ftSingle};
inline constexpr TTypeInfo DoubleType{.Kind = tkFloat, .Name = u"Double", .FloatType = ftDouble};
inline constexpr TTypeInfo StringType{.Kind = tkUString, .Name = u"string"};
inline constexpr TTypeInfo VariantType{.Kind = tkVariant, .Name = u"Variant"};
template <class Sig>
inline constexpr TTypeInfo EventType{.Kind = tkMethod,
                                     .Name = std::is_same_v<TEvent<Sig>, TNotifyEvent> ? u"TNotifyEvent" : u"TMethod"};
template <class I>
constexpr const TTypeInfo* InterfaceParentType();
template <class I>
inline constexpr TTypeInfo InterfaceType{
    .Kind = tkInterface, .Name = I::InterfaceName(), .Guid = &I::IID, .IntfParent = InterfaceParentType<I>()};
template <class I>
constexpr const TTypeInfo* InterfaceParentType()
{
    if constexpr (std::is_void_v<typename I::InterfaceParent>)
        return nullptr;
    else
        return &InterfaceType<typename I::InterfaceParent>;
}

template <class E>
const TTypeInfo* SetTypeInfo()
{
    // Appended rather than u"set of " + name: g++ 12 at -O3 reports a false
    // out-of-bounds copy for the latter.
    static const UnicodeString name = UnicodeString(u"set of ").append(TypeInfo<E>()->Name);
    static const TTypeInfo info{.Kind = tkSet, .Name = name, .CompType = TypeInfo<E>()};
    return &info;
}
} // namespace detail

template <class T>
const TTypeInfo* TypeInfo()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return &detail::BooleanType;
    else if constexpr (std::is_same_v<U, char16_t>)
        return &detail::WideCharType;
    else if constexpr (std::is_same_v<U, char>)
        return &detail::AnsiCharType;
    else if constexpr (std::is_integral_v<U>) {
        static_assert(sizeof(U) < 8 || std::is_signed_v<U>, "no type information for 64-bit unsigned values");
        return &detail::IntegerType<std::conditional_t<sizeof(U) == 8, Int64, U>>;
    } else if constexpr (std::is_same_v<U, float>)
        return &detail::SingleType;
    else if constexpr (std::is_same_v<U, double>)
        return &detail::DoubleType;
    else if constexpr (std::is_same_v<U, UnicodeString>)
        return &detail::StringType;
    else if constexpr (std::is_same_v<U, Variant>)
        return &detail::VariantType;
    else if constexpr (detail::IsSetType<U>)
        return detail::SetTypeInfo<typename detail::TWrapped<U>::Arg>();
    else if constexpr (detail::IsEventType<U>)
        return &detail::EventType<typename detail::TWrapped<U>::Arg>;
    else if constexpr (detail::IsInterfaceRef<U>)
        return &detail::InterfaceType<typename detail::TWrapped<U>::Arg>;
    else if constexpr (detail::IsObjectPointer<U>())
        return std::remove_pointer_t<U>::StaticClass()->ClassInfo();
    else
        return TypeInfoHook(static_cast<U*>(nullptr));
}

namespace detail {
// What a member pointer used as getter, setter or stored check is: its class,
// its value type and whether it takes the property's index first.
template <class F>
struct TFunctionTraits;
template <class R, class... A>
struct TFunctionTraits<R(A...)> {
    using Result = R;
    using Signature = R(A...);
    static constexpr size_t Arity = sizeof...(A);
    template <size_t I>
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;
};
template <class R, class... A>
struct TFunctionTraits<R(A...) const> : TFunctionTraits<R(A...)> {};
template <class R, class... A>
struct TFunctionTraits<R(A...) noexcept> : TFunctionTraits<R(A...)> {};
template <class R, class... A>
struct TFunctionTraits<R(A...) const noexcept> : TFunctionTraits<R(A...)> {};

template <class M>
struct TMemberTraits;
template <class F, class C>
struct TMemberTraits<F C::*> {
    using Class = C;
    using Member = F;
    static constexpr bool IsField = !std::is_function_v<F>;
    // Getters and stored checks answer the value, setters take it last; a
    // getter or stored check may take (Index), a setter (Index, Value).
    static constexpr auto Describe()
    {
        if constexpr (IsField) {
            return std::pair<std::type_identity<F>, bool>{{}, false};
        } else {
            using Fn = TFunctionTraits<F>;
            if constexpr (std::is_void_v<typename Fn::Result>)
                return std::pair<std::type_identity<std::decay_t<typename Fn::template Arg<Fn::Arity - 1>>>, bool>{
                    {}, Fn::Arity == 2};
            else
                return std::pair<std::type_identity<std::decay_t<typename Fn::Result>>, bool>{{}, Fn::Arity == 1};
        }
    }
    using Value = typename decltype(Describe().first)::type;
    static constexpr bool Indexed = Describe().second;
};

template <class C, class V, class G, class S>
class TPropAccessImpl final : public TPropAccess {
public:
    TPropAccessImpl(G getter, S setter) : FGetter(getter), FSetter(setter)
    {
        Writable = !std::is_null_pointer_v<S>;
        Indexed = TMemberTraits<G>::Indexed;
    }
    void Get(const TPropInfo& prop, TObject* instance, void* value) const override
    {
        C& obj = *static_cast<C*>(instance);
        if constexpr (TMemberTraits<G>::IsField)
            Store(value, obj.*FGetter);
        else if constexpr (TMemberTraits<G>::Indexed)
            Store(value, (obj.*FGetter)(prop.Index));
        else
            Store(value, (obj.*FGetter)());
    }
    void Set(const TPropInfo& prop, TObject* instance, const void* value) const override
    {
        if constexpr (!std::is_null_pointer_v<S>)
            Assign(prop, *static_cast<C*>(instance), FromCanonical<V>(*static_cast<const Canonical<V>*>(value)));
    }
    void Take(const TPropInfo& prop, TObject* instance, void* value) const override
    {
        if constexpr (std::is_null_pointer_v<S> || !std::is_same_v<Canonical<V>, V>)
            Set(prop, instance, value);
        else
            Assign(prop, *static_cast<C*>(instance), std::move(*static_cast<V*>(value)));
    }

private:
    // A value of its canonical type is assigned as it is, so that a string
    // read keeps the room of the one it replaces instead of making a copy.
    template <class T>
    static void Store(void* value, T&& v)
    {
        if constexpr (std::is_same_v<Canonical<V>, V>)
            *static_cast<V*>(value) = std::forward<T>(v);
        else
            *static_cast<Canonical<V>*>(value) = ToCanonical<V>(v);
    }

    template <class T>
    void Assign(const TPropInfo& prop, C& obj, T&& v) const
    {
        if constexpr (TMemberTraits<S>::IsField)
            obj.*FSetter = std::forward<T>(v);
        else if constexpr (TMemberTraits<S>::Indexed)
            (obj.*FSetter)(prop.Index, std::forward<T>(v));
        else
            (obj.*FSetter)(std::forward<T>(v));
    }

    G FGetter;
    S FSetter;
};

template <class C, class M>
class TStoredCheckImpl final : public TStoredCheck {
public:
    explicit TStoredCheckImpl(M member) : FMember(member) {}
    bool IsStored(const TPropInfo& prop, TObject* instance) const override
    {
        C& obj = *static_cast<C*>(instance);
        if constexpr (TMemberTraits<M>::IsField)
            return obj.*FMember;
        else if constexpr (TMemberTraits<M>::Indexed)
            return (obj.*FMember)(prop.Index);
        else
            return (obj.*FMember)();
    }

private:
    M FMember;
};

// Variants to and from the canonical value of a type, with the conversions
// and checks of SetVariantProp and GetVariantProp.
void VariantToValue(const TTypeInfo& type, const Variant& value, void* canonical, const TFormatSettings& settings);
Variant ValueToVariant(const TTypeInfo& type, const void* canonical, bool preferStrings);

// What a published method may take and answer: values a Variant holds.
template <class V>
inline constexpr bool IsVariantValue = std::is_integral_v<V> || std::is_enum_v<V> || IsSetType<V> ||
                                       std::is_floating_point_v<V> || std::is_same_v<V, UnicodeString> ||
                                       std::is_same_v<V, Variant> || IsObjectPointer<V>() || IsInterfaceRef<V>;
template <class A>
inline constexpr bool IsInParameter =
    IsVariantValue<std::decay_t<A>> && (!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>);

template <class V>
V ArgumentFrom(const Variant& value, const TFormatSettings& settings)
{
    Canonical<V> canonical{};
    VariantToValue(*TypeInfo<V>(), value, &canonical, settings);
    return FromCanonical<V>(canonical);
}

template <class C, class M>
class TMethodCallImpl final : public TMethodCall {
    using Fn = TFunctionTraits<typename TMemberTraits<M>::Member>;
    template <size_t I>
    using Param = std::decay_t<typename Fn::template Arg<I>>;

public:
    explicit TMethodCallImpl(M method) : FMethod(method) {}
    Variant Invoke(TObject* instance, std::span<const Variant> args, const TFormatSettings& settings) const override
    {
        return InvokeWith(*static_cast<C*>(instance), args, settings, std::make_index_sequence<Fn::Arity>());
    }
    TMethod Bind(TObject* instance) const override
    {
        return TEvent<typename Fn::Signature>(static_cast<C*>(instance), FMethod).Method();
    }
    static std::vector<const TTypeInfo*> ParamTypes()
    {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return std::vector<const TTypeInfo*>{TypeInfo<Param<I>>()...};
        }(std::make_index_sequence<Fn::Arity>());
    }

private:
    template <size_t... I>
    Variant InvokeWith(C& obj, std::span<const Variant> args, const TFormatSettings& settings,
                       std::index_sequence<I...>) const
    {
        using R = std::decay_t<typename Fn::Result>;
        if constexpr (std::is_void_v<R>) {
            (obj.*FMethod)(ArgumentFrom<Param<I>>(args[I], settings)...);
            return Variant();
        } else {
            const Canonical<R> result = ToCanonical<R>((obj.*FMethod)(ArgumentFrom<Param<I>>(args[I], settings)...));
            return ValueToVariant(*TypeInfo<R>(), &result, false);
        }
    }

    M FMethod;
};

template <class C, class I>
void* GetInterfaceOf(TObject* obj)
{
    I* intf = static_cast<C*>(obj);
    intf->_AddRef();
    return intf;
}

[[noreturn]] void RaiseRegistrationError(const TPropInfo& prop, const char16_t* what);
const TPropInfo& InheritedProperty(TClass parent, std::u16string_view name);
} // namespace detail

// Refines the property just declared in the description of class C.
template <class C>
class TPropertyBuilder {
public:
    explicit TPropertyBuilder(TPropInfo& prop, detail::TClassDescription& description)
        : FProp(prop), FDescription(description)
    {
    }
    // The ordinal default (an integer, Boolean, enumeration value, character
    // or set); a value equal to it is not stored.
    template <class T>
    TPropertyBuilder& Default(T value)
    {
        static_assert(std::is_same_v<detail::Canonical<T>, Int64>, "defaults are ordinal");
        if (!FProp.PropType->IsOrdinal())
            detail::RaiseRegistrationError(FProp, u"takes no default");
        FProp.HasDefault = true;
        FProp.Default = detail::ToCanonical<T>(value);
        return *this;
    }
    TPropertyBuilder& NoDefault()
    {
        FProp.HasDefault = false;
        return *this;
    }
    // Never or always stored, or stored when a member function (or Boolean
    // field) of the class says so.
    TPropertyBuilder& Stored(bool stored)
    {
        FProp.Stored = stored ? TStoredKind::Always : TStoredKind::Never;
        return *this;
    }
    template <class M>
        requires std::is_member_pointer_v<M>
    TPropertyBuilder& Stored(M check)
    {
        static_assert(std::is_base_of_v<typename detail::TMemberTraits<M>::Class, C>,
                      "the stored check belongs to the class or an ancestor");
        static_assert(std::is_same_v<typename detail::TMemberTraits<M>::Value, bool>, "a stored check answers bool");
        auto impl = std::make_unique<detail::TStoredCheckImpl<C, M>>(check);
        FProp.StoredCheck = impl.get();
        FProp.Stored = TStoredKind::Conditional;
        FDescription.StoredChecks.push_back(std::move(impl));
        return *this;
    }
    TPropertyBuilder& Index(Integer index)
    {
        FProp.Index = index;
        return *this;
    }
    TPropertyBuilder& Public()
    {
        FProp.Visibility = mvPublic;
        return *this;
    }
    // Another type information of the same kind group, for aliases.
    TPropertyBuilder& Type(const TTypeInfo* type)
    {
        if (detail::KindGroup(type->Kind) != detail::KindGroup(FProp.PropType->Kind))
            detail::RaiseRegistrationError(FProp, u"cannot change its kind");
        FProp.PropType = type;
        return *this;
    }

private:
    TPropInfo& FProp;
    detail::TClassDescription& FDescription;
};

// What a class declares in IMPLEMENT_CLASS: its properties, in order, and the
// interfaces it implements.
template <class C>
class TClassBuilder {
public:
    explicit TClassBuilder(detail::TClassDescription& description) : FDescription(description) {}

    // A property read by a getter (member function, optionally taking the
    // index) or a field, and written by a setter or a field; nullptr as the
    // setter makes it read-only.
    template <class G, class S>
    TPropertyBuilder<C> Property(const char16_t* name, G getter, S setter)
    {
        using Get = detail::TMemberTraits<G>;
        using V = typename Get::Value;
        static_assert(std::is_base_of_v<typename Get::Class, C>, "the getter belongs to the class or an ancestor");
        if constexpr (!std::is_null_pointer_v<S>) {
            using Set = detail::TMemberTraits<S>;
            static_assert(std::is_base_of_v<typename Set::Class, C>, "the setter belongs to the class or an ancestor");
            static_assert(std::is_same_v<typename Set::Value, V>, "getter and setter take the same type");
            static_assert(Set::Indexed == Get::Indexed, "getter and setter both take the index, or neither");
        }
        auto access = std::make_unique<detail::TPropAccessImpl<C, V, G, S>>(getter, setter);
        auto prop = std::make_unique<TPropInfo>();
        prop->Name = name;
        prop->PropType = TypeInfo<V>();
        prop->Access = access.get();
        FDescription.Accessors.push_back(std::move(access));
        return Add(std::move(prop));
    }
    // A field read and written directly, or a read-only getter.
    template <class G>
        requires std::is_member_pointer_v<G>
    TPropertyBuilder<C> Property(const char16_t* name, G getter)
    {
        if constexpr (detail::TMemberTraits<G>::IsField)
            return Property(name, getter, getter);
        else
            return Property(name, getter, nullptr);
    }
    // An ancestor's property declared again, to publish it or to change its
    // default or stored rule; it keeps its place in the order.
    TPropertyBuilder<C> Property(const char16_t* name)
    {
        auto prop = std::make_unique<TPropInfo>(detail::InheritedProperty(C::inherited::StaticClass(), name));
        prop->Visibility = mvPublished;
        return Add(std::move(prop));
    }

    // A published method: a member function of the class or an ancestor that
    // takes its parameters by value or by const reference. A method of the
    // same name as an ancestor's takes its place.
    template <class M>
        requires std::is_member_function_pointer_v<M>
    TClassBuilder& Method(const char16_t* name, M method)
    {
        using Member = detail::TMemberTraits<M>;
        using Fn = detail::TFunctionTraits<typename Member::Member>;
        using R = std::decay_t<typename Fn::Result>;
        static_assert(std::is_base_of_v<typename Member::Class, C>, "the method belongs to the class or an ancestor");
        static_assert([]<size_t... I>(std::index_sequence<I...>) {
            return (detail::IsInParameter<typename Fn::template Arg<I>> && ...);
        }(std::make_index_sequence<Fn::Arity>()), "parameters are values a Variant holds, by value or const reference");
        static_assert(std::is_void_v<R> || detail::IsVariantValue<R>, "the result is a value a Variant holds");
        using Call = detail::TMethodCallImpl<C, M>;
        auto call = std::make_unique<Call>(method);
        auto info = std::make_unique<TMethodInfo>();
        info->Name = name;
        info->Class = FDescription.Class;
        info->ParamTypes = Call::ParamTypes();
        if constexpr (!std::is_void_v<R>)
            info->ResultType = TypeInfo<R>();
        info->EventType = TypeInfo<TEvent<typename Fn::Signature>>();
        info->Call = call.get();
        FDescription.Calls.push_back(std::move(call));
        FDescription.Methods.push_back(std::move(info));
        return *this;
    }

    template <Interface... I>
    TClassBuilder& Implements()
    {
        static_assert((std::is_base_of_v<I, C> && ...), "the class derives from the interfaces it implements");
        (FDescription.Interfaces.push_back({&I::IID, &detail::GetInterfaceOf<C, I>}), ...);
        return *this;
    }

private:
    TPropertyBuilder<C> Add(std::unique_ptr<TPropInfo> prop)
    {
        prop->Class = FDescription.Class;
        TPropInfo& ref = *prop;
        FDescription.Properties.push_back(std::move(prop));
        return TPropertyBuilder<C>(ref, FDescription);
    }

    detail::TClassDescription& FDescription;
};

namespace detail {
template <class C>
constexpr TDescribeProc DescriberOf()
{
    return nullptr;
}
template <class C, class F>
TDescribeProc DescriberOf(F)
{
    return [](TClassDescription& description) {
        TClassBuilder<C> builder(description);
        F{}(builder);
    };
}
} // namespace detail

// Lookup. By name: published properties ignoring case. With a visibility set
// that holds more than published, the exact name among all properties, when
// its visibility is in the set (the published-only form otherwise).
const TPropInfo* GetPropInfo(TClass cls, std::u16string_view name);
const TPropInfo* GetPropInfo(TObject* instance, std::u16string_view name);
const TPropInfo* GetPropInfo(TClass cls, std::u16string_view name, TMemberVisibilities visibility);
// As GetPropInfo, raising EPropertyError "Property %s does not exist".
const TPropInfo* FindPropInfo(TObject* instance, std::u16string_view name);
// The published properties in declaration order, ancestors' first.
std::span<const TPropInfo* const> GetPropList(TClass cls);
std::span<const TPropInfo* const> GetPropList(TObject* instance);

// Published methods, by name ignoring case: the class's own first, then the
// ancestors' through the parent chain; in declaration order, ancestors' first.
const TMethodInfo* GetMethodInfo(TClass cls, std::u16string_view name);
std::span<const TMethodInfo* const> GetMethodList(TClass cls);
// Calls a published method of the instance's class: each argument converts to
// its parameter's type as SetVariantProp converts a value (range checks, names
// of enumerations and sets, numbers in text through the settings); the result
// comes back as GetVariantProp gives it, without names (Empty for a
// procedure). A wrong number of arguments raises EInvalidOperation "Method %s
// takes %d arguments"; an unknown name "Method %s does not exist".
Variant InvokeMethod(TObject* instance, const TMethodInfo* method, std::span<const Variant> args,
                     const TFormatSettings& settings = DefaultFormatSettings());
Variant InvokeMethod(TObject* instance, std::u16string_view name, std::span<const Variant> args,
                     const TFormatSettings& settings = DefaultFormatSettings());

// A dotted path ("Font.Size") through object-valued properties, as the
// component streams and the property-path users walk it: each name before the
// last is looked up with GetPropInfo and the visibilities, and must hold an
// object. Owner and Name are the object and name reached; when the walk stops
// early they are where it stopped and Error says why. Steps receives the
// property of each name walked through, when given.
enum class TPropPathError : Byte { None, Missing, NotObject, Nil };
struct TPropPathEnd {
    TObject* Owner = nullptr;
    std::u16string_view Name;
    TPropPathError Error = TPropPathError::None;
};
TPropPathEnd WalkPropPath(TObject* instance, std::u16string_view path,
                          TMemberVisibilities visibility = TMemberVisibilities{mvPublished},
                          std::vector<const TPropInfo*>* steps = nullptr);

// Typed access. Each checks that the instance is of the property's class and
// that the property is of the right kind (EPropertyError "Invalid property
// type: %s" with the type's name); writing a property without setter raises
// EPropReadOnly "The %s is read only".
Int64 GetOrdProp(TObject* instance, const TPropInfo* prop); // integers, chars, enumerations, sets, Int64
// A value outside the type's range (an integer subrange, an enumeration, a
// set bit without element) raises ERangeError "Range check error" and leaves
// the property as it was.
void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value);
Double GetFloatProp(TObject* instance, const TPropInfo* prop);
void SetFloatProp(TObject* instance, const TPropInfo* prop, Double value);
UnicodeString GetStrProp(TObject* instance, const TPropInfo* prop);
void SetStrProp(TObject* instance, const TPropInfo* prop, const UnicodeString& value);
// SetStrProp that may move from `value`: a string field takes it over, and
// may leave the room of its old string in `value`.
void TakeStrProp(TObject* instance, const TPropInfo* prop, UnicodeString& value);
TObject* GetObjectProp(TObject* instance, const TPropInfo* prop);
// An object that is not of the property's class is ignored, as the class
// library does.
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
TMethod GetMethodProp(TObject* instance, const TPropInfo* prop);
// The method must be of the property's event type.
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);
TComPtr<IUnknown> GetInterfaceProp(TObject* instance, const TPropInfo* prop);
// Raises EIntfCastError "Interface not supported" when the value lacks the
// property's interface.
void SetInterfaceProp(TObject* instance, const TPropInfo* prop, const TComPtr<IUnknown>& value);
UnicodeString GetEnumProp(TObject* instance, const TPropInfo* prop);
// An unknown name raises EPropertyConvertError "Invalid property element: %s".
void SetEnumProp(TObject* instance, const TPropInfo* prop, std::u16string_view name);
UnicodeString GetSetProp(TObject* instance, const TPropInfo* prop, bool brackets = false);
void SetSetProp(TObject* instance, const TPropInfo* prop, std::u16string_view text);
// Records by their own type (which must be the property's).
template <class R>
R GetRecordProp(TObject* instance, const TPropInfo* prop);
template <class R>
void SetRecordProp(TObject* instance, const TPropInfo* prop, const R& value);

// Any property as a Variant. Reading gives unsigned 32-bit integers as
// Cardinal, Booleans as Boolean and, with preferStrings, enumerations and sets
// as their names ("fsBold,fsItalic"). Writing converts: integers and
// enumerations given as numbers are range checked (ERangeError "Range check
// error"); names set enumerations and sets; numbers in text go through the
// settings. Method and record properties raise EPropertyError.
Variant GetVariantProp(TObject* instance, const TPropInfo* prop, bool preferStrings = true);
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value,
                    const TFormatSettings& settings = DefaultFormatSettings());

// Whether the property is stored by its stored rule.
bool IsStoredProp(TObject* instance, const TPropInfo* prop);
// IsStoredProp and GetOrdProp or GetStrProp in one, the instance checked once:
// false, with `value` as it was, when the property is not stored. The string
// is assigned to `value`, which keeps its room.
bool GetStoredOrdProp(TObject* instance, const TPropInfo* prop, Int64& value);
bool GetStoredStrProp(TObject* instance, const TPropInfo* prop, UnicodeString& value);
// Whether the value is its default: the ordinal default when one is declared
// (never otherwise; Int64 defaults to 0), 0.0, "", nil, unassigned.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop);

namespace detail {
const TPropAccess& CheckedAccess(TObject* instance, const TPropInfo* prop, TKindGroup group);
const TPropAccess& WritableAccess(TObject* instance, const TPropInfo* prop, TKindGroup group);
} // namespace detail

template <class R>
R GetRecordProp(TObject* instance, const TPropInfo* prop)
{
    const auto& access = detail::CheckedAccess(instance, prop, detail::TKindGroup::Record);
    if (prop->PropType != TypeInfo<R>())
        throw EPropertyError(u"Invalid property type: " + UnicodeString(prop->PropType->Name));
    R value{};
    access.Get(*prop, instance, &value);
    return value;
}

template <class R>
void SetRecordProp(TObject* instance, const TPropInfo* prop, const R& value)
{
    const auto& access = detail::WritableAccess(instance, prop, detail::TKindGroup::Record);
    if (prop->PropType != TypeInfo<R>())
        throw EPropertyError(u"Invalid property type: " + UnicodeString(prop->PropType->Name));
    access.Set(*prop, instance, &value);
}
