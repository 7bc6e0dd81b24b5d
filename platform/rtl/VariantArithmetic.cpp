/*
 * Implements the arithmetic, bitwise and comparison operators on Variants. Operands are read into
 * TOperand; Numeric then serves add, subtract and multiply, while Integral serves div, mod and,
 * through Bitwise, the masks. IntegerResult chooses the type of an integer result, and
 * CheckFloatResult turns NaN and infinity into exceptions. The arithmetic and bitwise operators
 * test for Null before reading any operand, so Null beside unreadable text gives Null and does not
 * raise.
 */
#include "platform/rtl/VariantArithmetic.h"

#include <cmath>
#include <limits>

#include "platform/rtl/NumberText.h"

namespace {
using Int128 = __int128;

// An operand read as a number. Narrow integers keep the result an Integer
// when it fits.
struct TOperand {
    bool IsFloat = false;
    bool Narrow = true;
    Int128 Int = 0;
    Double Float = 0;
    Double AsFloat() const { return IsFloat ? Float : Double(Int); }
};

[[noreturn]] void RaiseCast(const Variant& v, const char16_t* target)
{
    throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(v.VarType()) +
                                u") into type (" + target + u")");
}

bool FitsInteger(Int128 i) { return i >= std::numeric_limits<Integer>::min() && i <= std::numeric_limits<Integer>::max(); }

// False for a text that is no number and for objects and interfaces.
bool TryOperand(const Variant& v, TOperand& n)
{
    // Empty stays the narrow integer 0. Null and arrays reach the default and fail, which is why
    // the operators filter Null out first.
    switch (v.VarType()) {
    case varEmpty: return true;
    case varBoolean: n.Int = v.AsBoolean() ? -1 : 0; return true;
    case varShortInt:
    case varInteger: n.Int = v.AsInteger(); return true;
    case varUInt32:
    case varInt64:
        n.Narrow = false;
        n.Int = v.AsInt64();
        return true;
    case varUInt64:
        n.Narrow = false;
        n.Int = v.AsUInt64();
        return true;
    case varDouble:
        n.IsFloat = true;
        n.Float = v.AsDouble();
        return true;
    case varUString: {
        const UnicodeString s = v.AsString();
        ::Int64 i;
        ::UInt64 u;
        if (TryStrToInt64(s, i)) {
            n.Int = i;
            // Text takes the width of its value: "5" is narrow, "3000000000" is not.
            n.Narrow = FitsInteger(i);
            return true;
        }
        if (TryStrToUInt64(s, u)) {
            n.Int = u;
            n.Narrow = false;
            return true;
        }
        n.IsFloat = TryStrToFloat(s, n.Float, DefaultFormatSettings());
        return n.IsFloat;
    }
    default: return false;
    }
}

// The target only names the type in the error message.
TOperand Operand(const Variant& v, const char16_t* target = u"Double")
{
    TOperand n;
    if (!TryOperand(v, n))
        RaiseCast(v, target);
    return n;
}

Variant IntegerResult(Int128 r, bool narrow)
{
    // Integer 2147483647 plus 1 gives the Int64 2147483648, while an Int64 operand keeps even a
    // small sum an Int64. Results above the Int64 range become UInt64, and those outside both
    // ranges raise.
    if (narrow && FitsInteger(r))
        return Integer(r);
    if (r >= std::numeric_limits<::Int64>::min() && r <= std::numeric_limits<::Int64>::max())
        return ::Int64(r);
    if (r >= 0 && r <= std::numeric_limits<::UInt64>::max())
        return ::UInt64(r);
    throw EIntOverflow(SIntOverflow);
}

// An operand as an integer for div, mod and the bitwise operators: floats
// round half to even and must fit 64 bits.
Int128 IntegerOf(const TOperand& n)
{
    return n.IsFloat ? Int128(Round(n.Float)) : n.Int;
}

bool IsTextOrEmpty(const Variant& v) { return v.VarType() == varUString || v.IsEmpty(); }

// Null in, Null out; otherwise the operation on the two numbers.
template <class Ints, class Floats>
Variant Numeric(const Variant& a, const Variant& b, Ints ints, Floats floats)
{
    // Two Doubles, the common case of scripts and expressions, read at once.
    if (a.VarType() == varDouble && b.VarType() == varDouble)
        return CheckFloatResult(floats(a.AsDouble(), b.AsDouble()));
    if (a.IsNull() || b.IsNull())
        return Null();
    const TOperand x = Operand(a), y = Operand(b);
    if (x.IsFloat || y.IsFloat)
        return CheckFloatResult(floats(x.AsFloat(), y.AsFloat()));
    Int128 r;
    // Only a product can overflow 128 bits, as 2^64-1 times itself does. Smaller excesses are
    // caught by IntegerResult.
    if (!ints(x.Int, y.Int, r))
        throw EIntOverflow(SIntOverflow);
    return IntegerResult(r, x.Narrow && y.Narrow);
}

template <class Op>
Variant Integral(const Variant& a, const Variant& b, Op op)
{
    if (a.IsNull() || b.IsNull())
        return Null();
    const TOperand x = Operand(a, u"Int64"), y = Operand(b, u"Int64");
    // A float operand still has Narrow set, so IsFloat is tested too: 7.0 div 2 gives an Int64 3.
    return IntegerResult(op(IntegerOf(x), IntegerOf(y)), x.Narrow && y.Narrow && !x.IsFloat && !y.IsFloat);
}

template <class BoolOp, class IntOp>
Variant Bitwise(const Variant& a, const Variant& b, BoolOp boolOp, IntOp intOp)
{
    // Two Booleans give a Boolean. A Boolean beside a number counts as -1 or 0, so True and 6
    // gives 6.
    if (a.VarType() == varBoolean && b.VarType() == varBoolean)
        return bool(boolOp(a.AsBoolean(), b.AsBoolean()));
    // Two's complement over 64 bits, so negative operands mask as integers do.
    return Integral(a, b, [&](Int128 x, Int128 y) {
        // The cast back to Int64 restores the sign: -1 or 0 gives -1. A result with the top bit
        // set is therefore negative, even from UInt64 operands.
        return Int128(::Int64(intOp(::UInt64(x), ::UInt64(y))));
    });
}

} // namespace

Double CheckFloatResult(Double value)
{
    if (std::isnan(value))
        throw EInvalidOp(SInvalidOp);
    if (std::isinf(value))
        throw EOverflow(SOverflow);
    return value;
}

Variant VarAdd(const Variant& a, const Variant& b)
{
    // Two texts are joined, so "2" + "3" is "23" while "2" + 3 is 5. Empty joins as "", but two
    // Empties go on to Numeric and give 0.
    if (IsTextOrEmpty(a) && IsTextOrEmpty(b) && !(a.IsEmpty() && b.IsEmpty()))
        return a.AsString() + b.AsString();
    return Numeric(
        a, b, [](Int128 x, Int128 y, Int128& r) { return !__builtin_add_overflow(x, y, &r); },
        [](Double x, Double y) { return x + y; });
}

Variant VarSub(const Variant& a, const Variant& b)
{
    // There is no text rule here: "5" - "3" is the Integer 2.
    return Numeric(
        a, b, [](Int128 x, Int128 y, Int128& r) { return !__builtin_sub_overflow(x, y, &r); },
        [](Double x, Double y) { return x - y; });
}

Variant VarMul(const Variant& a, const Variant& b)
{
    return Numeric(
        a, b, [](Int128 x, Int128 y, Int128& r) { return !__builtin_mul_overflow(x, y, &r); },
        [](Double x, Double y) { return x * y; });
}

Variant VarDiv(const Variant& a, const Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return Null();
    const Double x = Operand(a).AsFloat(), y = Operand(b).AsFloat();
    // Zero divisors are sorted out before dividing: 0/0 and NaN/0 are invalid operations, any
    // other dividend is a division by zero. The quotient is a Double even for 6/3.
    if (y == 0 && (x == 0 || std::isnan(x)))
        throw EInvalidOp(SInvalidOp);
    if (y == 0)
        throw EZeroDivide(SZeroDivide);
    return CheckFloatResult(x / y);
}

Variant VarIntDiv(const Variant& a, const Variant& b)
{
    return Integral(a, b, [](Int128 x, Int128 y) {
        if (y == 0)
            throw EDivByZero(SDivByZero);
        // Truncates toward zero, so -7 div 2 is -3. In 128 bits the lowest Int64 divided by -1
        // does not overflow and comes out as a UInt64.
        return x / y;
    });
}

Variant VarMod(const Variant& a, const Variant& b)
{
    return Integral(a, b, [](Int128 x, Int128 y) {
        if (y == 0)
            throw EDivByZero(SDivByZero);
        // The remainder takes the sign of the dividend: -7 mod 2 is -1.
        return x % y;
    });
}

Variant VarNeg(const Variant& a)
{
    // Empty is returned as Empty, not as 0.
    if (a.IsNull() || a.IsEmpty())
        return a;
    const TOperand x = Operand(a);
    if (x.IsFloat)
        return -x.Float;
    // Negating the Integer -2147483648 widens to Int64; a UInt64 above 2^63 has no negative in
    // range and raises.
    return IntegerResult(-x.Int, x.Narrow);
}

Variant VarAnd(const Variant& a, const Variant& b)
{
    return Bitwise(a, b, [](bool x, bool y) { return x && y; }, [](::UInt64 x, ::UInt64 y) { return x & y; });
}

Variant VarOr(const Variant& a, const Variant& b)
{
    return Bitwise(a, b, [](bool x, bool y) { return x || y; }, [](::UInt64 x, ::UInt64 y) { return x | y; });
}

Variant VarXor(const Variant& a, const Variant& b)
{
    return Bitwise(a, b, [](bool x, bool y) { return x != y; }, [](::UInt64 x, ::UInt64 y) { return x ^ y; });
}

Variant VarNot(const Variant& a)
{
    if (a.IsNull())
        return a;
    // Handled before the number rule, which would give 0 or -1 instead of a Boolean.
    if (a.VarType() == varBoolean)
        return !a.AsBoolean();
    const TOperand x = Operand(a, u"Int64");
    return IntegerResult(~::Int64(IntegerOf(x)), x.Narrow && !x.IsFloat);
}

TVariantRelationship VarCompare(const Variant& a, const Variant& b)
{
    // Text against a number is the one pair that compares through a conversion.
    bool textA = a.VarType() == varUString, textB = b.VarType() == varUString;
    if (textA != textB) {
        const Variant& text = textA ? a : b;
        const Variant& other = textA ? b : a;
        TOperand n;
        // Raises only when the other side is a number: "abc" against 5 raises, but against Null or
        // an object it is just vrNotEqual, and against Empty it compares as text. The values read
        // into n are discarded.
        if (TryOperand(other, n) && !other.IsEmpty() && !TryOperand(text, n))
            RaiseCast(text, u"Double");
    }
    return VarCompareValue(a, b);
}
