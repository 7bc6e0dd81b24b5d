#pragma once
// Variant: a tagged value (Empty, Null, Boolean, ShortInt, Integer, Int64,
// Cardinal, UInt64, Double, string, object or interface, or a one-dimensional
// array of Integer with lower bound 0) with the conversions of the Delphi
// run-time, written once:
// - Empty reads as 0, False or ""; Null converts to nothing (EVariantTypeCastError),
//   except in VarToStr, which gives "", and under the lenient Null rule below.
// - True reads as -1 and False as 0 as a number; a number reads as Boolean
//   when it is not 0; Booleans read as the text "True" and "False".
// - Text reads as an integer in decimal or hex, else as a float rounded half
//   to even; as Boolean it may be "True"/"False" (any case) or a number.
// - Number text goes through the given TFormatSettings (the defaults when none
//   is given).
// - A value outside the target's range raises EVariantOverflowError.
// Objects and interfaces convert to nothing else. An array reads as the text
// of its elements joined by ";" and converts to no number.
#include <new>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

class TObject;

DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);

// The type codes of VarType.
enum TVarType : Word {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varInteger = 0x0003,
    varDouble = 0x0005,
    varBoolean = 0x000B,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varUInt32 = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varUString = 0x0102,
    varObject = 0x0110, // our own: a TObject reference
    varArray = 0x2000,  // a flag: an array of the kind in the low bits
};

using TIntegerArray = std::vector<Integer>;

class Variant {
public:
    Variant() noexcept : FValue() {}
    ~Variant() { End(); }
    Variant(const Variant& other) : FValue(CopyOf(other.FValue)) {}
    Variant(Variant&& other) noexcept : FValue(MoveOf(std::move(other.FValue))) {}
    Variant& operator=(const Variant& other)
    {
        if (!AssignScalar(other.FValue))
            FValue = other.FValue;
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (!AssignScalar(other.FValue))
            FValue = std::move(other.FValue);
        return *this;
    }
    template <class T>
        requires std::is_arithmetic_v<T>
    Variant(T value) : FValue(std::in_place_type<decltype(Stored(value))>, Stored(value))
    {
    }
    // A number or Boolean is stored in place, without a Variant made of it.
    template <class T>
        requires std::is_arithmetic_v<T>
    Variant& operator=(T value)
    {
        using TStored = decltype(Stored(value));
        if constexpr (std::is_trivially_copyable_v<TStored>) {
            End();
            ::new (static_cast<void*>(&FValue)) TValue(std::in_place_type<TStored>, Stored(value));
        } else {
            *this = Variant(value);
        }
        return *this;
    }
    Variant(const UnicodeString& value) : FValue(value) {}
    Variant(UnicodeString&& value) noexcept : FValue(std::move(value)) {}
    Variant(const char16_t* value) : FValue(UnicodeString(value)) {}
    // Objects stay objects, also those that implement IUnknown.
    template <class T>
        requires std::is_base_of_v<TObject, T>
    Variant(T* value) noexcept : FValue(static_cast<TObject*>(value))
    {
    }
    Variant(IUnknown* value) : FValue(TComPtr<IUnknown>(value)) {}
    Variant(TComPtr<IUnknown> value) noexcept : FValue(std::move(value)) {}

    static Variant Null() noexcept
    {
        Variant v;
        v.FValue = TNull();
        return v;
    }
    // An array of type varArray | varInteger.
    static Variant IntegerArray(TIntegerArray items)
    {
        Variant v;
        v.FValue = std::move(items);
        return v;
    }

    TVarType VarType() const noexcept { return TypeCodes[FValue.index()]; }
    bool IsEmpty() const noexcept { return FValue.index() == 0; }
    bool IsNull() const noexcept { return FValue.index() == 1; }
    bool IsArray() const noexcept { return std::holds_alternative<TIntegerArray>(FValue); }
    // The elements of an array; EVariantTypeCastError for any other value.
    const TIntegerArray& AsIntegerArray() const;
    TIntegerArray& AsIntegerArray();

    Boolean AsBoolean(const TFormatSettings& settings) const;
    Integer AsInteger(const TFormatSettings& settings) const;
    Cardinal AsCardinal(const TFormatSettings& settings = DefaultFormatSettings()) const;
    Int64 AsInt64(const TFormatSettings& settings) const;
    UInt64 AsUInt64(const TFormatSettings& settings = DefaultFormatSettings()) const;
    Double AsDouble(const TFormatSettings& settings) const;
    UnicodeString AsString(const TFormatSettings& settings) const;
    // The same with the default settings; a value of the asked type itself,
    // and Empty for a number, is read in place, as interpreters do on every step.
    Boolean AsBoolean() const
    {
        const bool* b = std::get_if<bool>(&FValue);
        return b ? *b : AsBoolean(DefaultFormatSettings());
    }
    Integer AsInteger() const
    {
        if (const Integer* i = std::get_if<Integer>(&FValue))
            return *i;
        return IsEmpty() ? 0 : AsInteger(DefaultFormatSettings());
    }
    Int64 AsInt64() const
    {
        if (const ::Int64* i = std::get_if<::Int64>(&FValue))
            return *i;
        if (const Integer* i = std::get_if<Integer>(&FValue))
            return *i;
        return IsEmpty() ? 0 : AsInt64(DefaultFormatSettings());
    }
    Double AsDouble() const
    {
        if (const Double* d = std::get_if<Double>(&FValue))
            return *d;
        return IsEmpty() ? 0 : AsDouble(DefaultFormatSettings());
    }
    UnicodeString AsString() const&
    {
        const UnicodeString* s = std::get_if<UnicodeString>(&FValue);
        return s ? *s : AsString(DefaultFormatSettings());
    }
    // A temporary's text is moved out rather than copied.
    UnicodeString AsString() &&
    {
        UnicodeString* s = std::get_if<UnicodeString>(&FValue);
        return s ? std::move(*s) : AsString(DefaultFormatSettings());
    }
    // The held text itself; nullptr for any other type.
    const UnicodeString* StringIf() const noexcept { return std::get_if<UnicodeString>(&FValue); }
    // Empty and Null give nil.
    TObject* AsObject() const;
    TComPtr<IUnknown> AsInterface() const;

    // Equal as VarCompareValue decides; values that cannot be compared are unequal.
    friend bool operator==(const Variant& a, const Variant& b);
    // Less as VarCompareValue decides.
    friend bool operator<(const Variant& a, const Variant& b);

private:
    struct TNull {
        bool operator==(const TNull&) const = default;
    };
    friend struct VariantAccess;
    // The alternatives in the order of the type codes in Variant.cpp.
    using TValue = std::variant<std::monostate, TNull, bool, ShortInt, Integer, Int64, Cardinal, UInt64, Double,
                                UnicodeString, TObject*, TComPtr<IUnknown>, TIntegerArray>;
    static constexpr TVarType TypeCodes[] = {varEmpty,  varNull,   varBoolean, varShortInt, varInteger, varInt64,
                                             varUInt32, varUInt64, varDouble,  varUString,  varObject,  varUnknown,
                                             TVarType(varArray | varInteger)};
    // Ended by hand (End): a value that needs no destructor is dropped
    // without the variant's dispatch.
    union {
        TValue FValue;
    };

    // Empty, numbers, Booleans and objects, most of what interpreters and
    // fetches copy, store and drop, are copied here rather than through the
    // variant's dispatch.
    enum TScalar : size_t { sEmpty = 0, sBool = 2, sInteger = 4, sInt64 = 5, sDouble = 8, sObject = 10 };
    // The kinds that need a destructor.
    enum TOwning : size_t { sString = 9, sInterface = 11, sArray = 12 };
    static_assert(std::is_same_v<std::variant_alternative_t<sString, TValue>, UnicodeString> &&
                  std::is_same_v<std::variant_alternative_t<sInterface, TValue>, TComPtr<IUnknown>> &&
                  std::is_same_v<std::variant_alternative_t<sArray, TValue>, TIntegerArray> &&
                  std::variant_size_v<TValue> == sArray + 1);
    static_assert(std::is_same_v<std::variant_alternative_t<sBool, TValue>, bool> &&
                  std::is_same_v<std::variant_alternative_t<sInteger, TValue>, Integer> &&
                  std::is_same_v<std::variant_alternative_t<sInt64, TValue>, Int64> &&
                  std::is_same_v<std::variant_alternative_t<sDouble, TValue>, Double> &&
                  std::is_same_v<std::variant_alternative_t<sObject, TValue>, TObject*>);
    template <size_t I>
    static TValue Alternative(const TValue& v)
    {
        return TValue(std::in_place_index<I>, *std::get_if<I>(&v));
    }
    static TValue CopyOf(const TValue& v)
    {
        switch (v.index()) {
        case sEmpty: return TValue();
        case sBool: return Alternative<sBool>(v);
        case sInteger: return Alternative<sInteger>(v);
        case sInt64: return Alternative<sInt64>(v);
        case sDouble: return Alternative<sDouble>(v);
        case sObject: return Alternative<sObject>(v);
        default: return v;
        }
    }
    static bool IsScalar(const TValue& v)
    {
        const size_t i = v.index();
        return i == sEmpty || i == sBool || i == sInteger || i == sInt64 || i == sDouble || i == sObject;
    }
    // A variant left valueless by a failed store owns nothing either. Inline
    // everywhere: a number's end is a test of its kind.
    [[gnu::always_inline]] void End() noexcept
    {
        const size_t i = FValue.index();
        if (i == sString || i == sInterface || i == sArray)
            Release();
    }
    void Release() noexcept;
    static TValue MoveOf(TValue&& v) noexcept { return IsScalar(v) ? CopyOf(v) : TValue(std::move(v)); }
    // False unless v holds one of those; this holds a copy of it then.
    bool AssignScalar(const TValue& v) noexcept
    {
        if (!IsScalar(v))
            return false;
        if (&v != &FValue) {
            End();
            ::new (static_cast<void*>(&FValue)) TValue(CopyOf(v));
        }
        return true;
    }
    // The alternative an arithmetic type is stored as.
    template <class T>
    static auto Stored(T value)
    {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, ShortInt>)
            return value;
        else if constexpr (std::is_same_v<T, char16_t>)
            return UnicodeString(1, value);
        else if constexpr (std::is_floating_point_v<T>)
            return Double(value);
        else if constexpr ((std::is_signed_v<T> && sizeof(T) <= 4) || (std::is_unsigned_v<T> && sizeof(T) < 4))
            return Integer(value);
        else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4)
            return Cardinal(value);
        else if constexpr (std::is_signed_v<T>)
            return Int64(value);
        else
            return UInt64(value);
    }
};

// The process-wide rule for Null in conversions: strict (the default) raises
// EVariantTypeCastError; lenient reads Null as 0, False or "". A unit that
// needs the lenient rule sets it in its start-up routine.
void SetNullStrictConvert(bool strict);
bool NullStrictConvert();

inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }

inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline TVarType VarType(const Variant& v) { return v.VarType(); }
// The text of the value; "" for Null.
UnicodeString VarToStr(const Variant& v, const TFormatSettings& settings = DefaultFormatSettings());
// "Empty", "Null", "Integer", "UnicodeString", ...
UnicodeString VarTypeAsText(TVarType type);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// Numbers compare by value, text by code units, text against a number as a
// number; Null equals only Null, Empty reads as 0 or ""; objects and interfaces
// are equal when they are the same and otherwise not comparable. Arrays
// compare element by element, a shorter prefix first, and are not comparable
// with anything but arrays.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
