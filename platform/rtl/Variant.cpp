/*
 * Converts the value held by a Variant to a requested type and orders two Variants. Most numeric
 * conversions pass through TNumber: TryToNumber reads a value as an exact integer or a Double, and
 * ToIntegral then rounds it and checks the target's range. VarCompareValue applies its rules for
 * particular kinds first and falls back on the same TryToNumber. Conversions of Null depend on one
 * process-wide flag, gNullStrictConvert.
 */
#include "platform/rtl/Variant.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/rtl/StringUtils.h"

// Reads the alternatives of a Variant for the conversions below.
struct VariantAccess {
    // Must keep the order of Variant::TValue, because the code below compares these with the index
    // of the held alternative.
    enum Index { Empty, Null, Bool, Int8, Int32, Int64, UInt32, UInt64, Float, String, Object, Intf, Array };
    static const Variant::TValue& Value(const Variant& v) { return v.FValue; }
};

// Leaves FValue without a live value, so the caller must construct a new one in place at once or
// be the destructor.
void Variant::Release() noexcept { std::destroy_at(&FValue); }

namespace {
using A = VariantAccess;
using Int128 = __int128;

[[noreturn]] void Raise(bool overflow, const Variant& v, const char16_t* target)
{
    UnicodeString text = u" variant of type (" + VarTypeAsText(v.VarType()) + u") into type (" + target + u")";
    if (overflow)
        throw EVariantOverflowError(u"Overflow while converting" + text);
    throw EVariantTypeCastError(u"Could not convert" + text);
}

// A value read as a number: an exact integer, or a float when IsFloat.
struct TNumber {
    bool IsFloat = false;
    // 128 bits hold the whole ranges of Int64 and UInt64, so -1 and 18446744073709551615 compare
    // correctly without sign conversions.
    Int128 Int = 0;
    Double Float = 0;
    Double AsFloat() const { return IsFloat ? Float : Double(Int); }
};

bool TryTextToNumber(const UnicodeString& s, const TFormatSettings& settings, TNumber& n)
{
    ::Int64 i;
    ::UInt64 u;
    // Integers are tried before floats so that long digit strings stay exact.
    // "9223372036854775808" is one too large for Int64 and is picked up by the unsigned attempt.
    if (TryStrToInt64(s, i)) {
        n.Int = i;
        return true;
    }
    if (TryStrToUInt64(s, u)) {
        n.Int = u;
        return true;
    }
    n.IsFloat = TryStrToFloat(s, n.Float, settings);
    return n.IsFloat;
}

// Atomic because one thread may set the rule while others convert.
std::atomic<bool> gNullStrictConvert{true};

bool TryToNumber(const Variant& v, const TFormatSettings& settings, TNumber& n)
{
    const auto& value = A::Value(v);
    switch (value.index()) {
    // Empty, and Null under the lenient rule, leave n as it came in. The caller must therefore
    // pass a fresh TNumber, which reads as integer 0.
    case A::Empty: return true;
    case A::Null: return !gNullStrictConvert;
    case A::Bool: n.Int = std::get<bool>(value) ? -1 : 0; return true;
    case A::Int8: n.Int = std::get<ShortInt>(value); return true;
    case A::Int32: n.Int = std::get<Integer>(value); return true;
    case A::Int64: n.Int = std::get<::Int64>(value); return true;
    case A::UInt32: n.Int = std::get<Cardinal>(value); return true;
    case A::UInt64: n.Int = std::get<::UInt64>(value); return true;
    case A::Float:
        n.IsFloat = true;
        n.Float = std::get<Double>(value);
        return true;
    case A::String: return TryTextToNumber(std::get<UnicodeString>(value), settings, n);
    default: return false;
    }
}

template <class T>
T ToIntegral(const Variant& v, const TFormatSettings& settings, const char16_t* target)
{
    if (const T* exact = std::get_if<T>(&A::Value(v)))
        return *exact;
    TNumber n;
    if (!TryToNumber(v, settings, n))
        Raise(false, v, target);
    if (n.IsFloat) {
        // Rounds half to even, as the run-time's Round does; the bounds are
        // powers of two, exact as doubles.
        Double r = std::nearbyint(n.Float);
        // The upper bound is exclusive: for Integer it is 2^31, so 2147483647.5 rounds to
        // 2147483648 and raises. The condition is written as a negated "in range" test so that
        // NaN, which fails both comparisons, raises as well.
        if (!(r >= Double(std::numeric_limits<T>::min()) && r < std::ldexp(1.0, std::numeric_limits<T>::digits)))
            Raise(true, v, target);
        return static_cast<T>(r);
    }
    // Compared in 128 bits, before narrowing, so that -1 read as Cardinal raises instead of
    // wrapping.
    if (n.Int < Int128(std::numeric_limits<T>::min()) || n.Int > Int128(std::numeric_limits<T>::max()))
        Raise(true, v, target);
    return static_cast<T>(n.Int);
}

} // namespace

void SetNullStrictConvert(bool strict) { gNullStrictConvert = strict; }
bool NullStrictConvert() { return gNullStrictConvert; }

const TIntegerArray& Variant::AsIntegerArray() const
{
    if (const auto* items = std::get_if<TIntegerArray>(&FValue))
        return *items;
    Raise(false, *this, u"Array");
}

TIntegerArray& Variant::AsIntegerArray()
{
    if (auto* items = std::get_if<TIntegerArray>(&FValue))
        return *items;
    Raise(false, *this, u"Array");
}

Boolean Variant::AsBoolean(const TFormatSettings& settings) const
{
    // The two words are tried first; other text falls through to the number rule, so "2" is true,
    // "0" is false and "abc" raises.
    if (const auto* s = std::get_if<UnicodeString>(&FValue)) {
        if (SameText(*s, u"True"))
            return true;
        if (SameText(*s, u"False"))
            return false;
    } else if (const auto* b = std::get_if<bool>(&FValue)) {
        return *b;
    }
    TNumber n;
    if (!TryToNumber(*this, settings, n))
        Raise(false, *this, u"Boolean");
    return n.IsFloat ? n.Float != 0 : n.Int != 0;
}

Integer Variant::AsInteger(const TFormatSettings& settings) const
{
    return ToIntegral<Integer>(*this, settings, u"Integer");
}

Cardinal Variant::AsCardinal(const TFormatSettings& settings) const
{
    return ToIntegral<Cardinal>(*this, settings, u"Cardinal");
}

Int64 Variant::AsInt64(const TFormatSettings& settings) const
{
    return ToIntegral<::Int64>(*this, settings, u"Int64");
}

UInt64 Variant::AsUInt64(const TFormatSettings& settings) const
{
    return ToIntegral<::UInt64>(*this, settings, u"UInt64");
}

Double Variant::AsDouble(const TFormatSettings& settings) const
{
    if (const Double* exact = std::get_if<Double>(&FValue))
        return *exact;
    TNumber n;
    if (!TryToNumber(*this, settings, n))
        Raise(false, *this, u"Double");
    // An integer beyond 2^53 may lose its lowest digits here.
    return n.AsFloat();
}

UnicodeString Variant::AsString(const TFormatSettings& settings) const
{
    switch (FValue.index()) {
    case A::Empty: return {};
    case A::Null:
        if (gNullStrictConvert)
            Raise(false, *this, u"UnicodeString");
        return {};
    case A::Bool: return std::get<bool>(FValue) ? u"True" : u"False";
    case A::Int8: return IntToStr(std::get<ShortInt>(FValue));
    case A::Int32: return IntToStr(std::get<Integer>(FValue));
    case A::Int64: return IntToStr(std::get<::Int64>(FValue));
    case A::UInt32: return UIntToStr(std::get<Cardinal>(FValue));
    case A::UInt64: return UIntToStr(std::get<::UInt64>(FValue));
    case A::Float: return FloatToStr(std::get<Double>(FValue), settings);
    case A::String: return std::get<UnicodeString>(FValue);
    case A::Array: {
        UnicodeString text;
        for (Integer item : std::get<TIntegerArray>(FValue)) {
            // An element's text is never empty, so empty text means the first element: 1, -2, 3
            // gives "1;-2;3", and an array without elements gives "".
            if (!text.empty())
                text += u';';
            text += IntToStr(item);
        }
        return text;
    }
    default: Raise(false, *this, u"UnicodeString");
    }
}

TObject* Variant::AsObject() const
{
    // Nil here does not depend on gNullStrictConvert, unlike the number and text conversions.
    if (IsEmpty() || IsNull())
        return nullptr;
    if (const auto* obj = std::get_if<TObject*>(&FValue))
        return *obj;
    Raise(false, *this, u"Object");
}

TComPtr<IUnknown> Variant::AsInterface() const
{
    if (IsEmpty() || IsNull())
        return nullptr;
    if (const auto* intf = std::get_if<TComPtr<IUnknown>>(&FValue))
        return *intf;
    // A held TObject also ends here: it is not queried for an interface, even if its class
    // implements one.
    Raise(false, *this, u"Unknown");
}

UnicodeString VarToStr(const Variant& v, const TFormatSettings& settings)
{
    // Null is tested before AsString is called, so the strict rule cannot raise here.
    return v.IsNull() ? UnicodeString() : v.AsString(settings);
}

UnicodeString VarTypeAsText(TVarType type)
{
    switch (type) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varInteger: return u"Integer";
    case varDouble: return u"Double";
    case varBoolean: return u"Boolean";
    case varUnknown: return u"Unknown";
    case varShortInt: return u"ShortInt";
    case varUInt32: return u"Cardinal";
    case varInt64: return u"Int64";
    case varUInt64: return u"UInt64";
    case varUString: return u"UnicodeString";
    case varObject: return u"Object";
    case varArray: break;
    }
    // The combined code is no enumerator, so it is tested outside the switch. Other codes come out
    // in hex, a bare varArray as "$2000".
    if (type == (varArray | varInteger))
        return u"Array of Integer";
    UnicodeString text = IntToHex(type, 4);
    text.insert(text.begin(), u'$');
    return text;
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b)
{
    const auto &x = A::Value(a), &y = A::Value(b);
    auto order = [](auto p, auto q) { return p < q ? vrLessThan : q < p ? vrGreaterThan : vrEqual; };
    auto is = [](const auto& v, int index) { return int(v.index()) == index; };

    // Integers and doubles, what filters and sorts compare most, as the
    // general rule below would.
    if (is(x, A::Int32) && is(y, A::Int32))
        return order(std::get<Integer>(x), std::get<Integer>(y));
    // A Double holds each Integer exactly, so this shortcut loses nothing.
    if ((is(x, A::Int32) || is(x, A::Float)) && (is(y, A::Int32) || is(y, A::Float))) {
        Double f = is(x, A::Int32) ? Double(std::get<Integer>(x)) : std::get<Double>(x);
        Double g = is(y, A::Int32) ? Double(std::get<Integer>(y)) : std::get<Double>(y);
        // NaN differs from itself, which makes any pair containing one vrNotEqual.
        return f == f && g == g ? order(f, g) : vrNotEqual;
    }
    // Must come before the number rule, where a lenient Null would read as 0 and equal the number
    // 0.
    if (is(x, A::Null) || is(y, A::Null))
        return is(x, A::Null) && is(y, A::Null) ? vrEqual : vrNotEqual;
    // Variant equality compares the kind first, so an object and an interface are unequal even if
    // both belong to one instance.
    if (is(x, A::Object) || is(x, A::Intf) || is(y, A::Object) || is(y, A::Intf))
        return x == y ? vrEqual : vrNotEqual;
    if (is(x, A::Array) || is(y, A::Array)) {
        if (!is(x, A::Array) || !is(y, A::Array))
            return vrNotEqual;
        auto c = std::get<TIntegerArray>(x) <=> std::get<TIntegerArray>(y);
        return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    // Empty counts as text only beside text or another Empty, so it equals "" here and equals 0
    // through the number rule below.
    bool textX = is(x, A::String) || is(x, A::Empty), textY = is(y, A::String) || is(y, A::Empty);
    if (textX && textY)
        return order(a.AsString(), b.AsString());
    // Kept apart from the number rule, where True is -1 and would sort before False.
    if (is(x, A::Bool) && is(y, A::Bool))
        return order(std::get<bool>(x), std::get<bool>(y));
    TNumber p, q;
    const TFormatSettings& settings = DefaultFormatSettings();
    // Text that is no number makes the pair incomparable rather than raising; VarCompare adds the
    // exception for callers that want it.
    if (!TryToNumber(a, settings, p) || !TryToNumber(b, settings, q))
        return vrNotEqual;
    if (!p.IsFloat && !q.IsFloat)
        return order(p.Int, q.Int);
    // With one float both sides become Doubles, so the Int64 9007199254740993 equals the Double
    // 9007199254740992.
    Double f = p.AsFloat(), g = q.AsFloat();
    return f == f && g == g ? order(f, g) : vrNotEqual;
}

// For values that cannot be compared, a == b, a < b and b < a are all false, so "not less" does
// not imply "greater or equal".
bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }

bool operator<(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrLessThan; }
