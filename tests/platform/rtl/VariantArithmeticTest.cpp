/*
 * Runs the Variant operators through tables that pair each operation with the expected kind as
 * well as the value, then through operations that must raise. Text is read as a number, except
 * that + concatenates when both sides are text or one is text and the other empty. Results of
 * Integer operands stay varInteger while they fit and widen to varInt64 beyond that.
 * Floating-point faults raise instead of yielding infinity or NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/VariantArithmetic.h"
#include "tests/support/TestErrors.h"

namespace {
using TBinary = std::function<Variant(const Variant&, const Variant&)>;

// One row of the result table. Type is checked apart from Expected, which may be written in a
// narrower kind than the result has.
struct TCase {
    const char* Name;
    TBinary Op;
    Variant A, B;
    TVarType Type;
    Variant Expected;
};

// The class name of what f raises, or "none".
template <class F>
UnicodeString RaisedBy(F f)
{
    // Catching the base by reference still yields the derived class's name through ClassName.
    // Exceptions that do not descend from Exception pass through.
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName();
    }
    return u"none";
}

constexpr Integer MaxInt = std::numeric_limits<Integer>::max();
constexpr Integer MinInt = std::numeric_limits<Integer>::min();
constexpr Int64 MaxInt64 = std::numeric_limits<Int64>::max();
} // namespace

TEST(VariantArithmeticTest, ResultKindsAndValues)
{
    // 7.5 div 2 first rounds 7.5 to 8 and then divides, giving 4. -7 div 2 truncates to -3, so mod
    // leaves -7 - (-3 * 2) = -1. MinInt div -1 is 2147483648, one past MaxInt, hence the wider
    // kind.
    const TCase cases[] = {
        {"int + int", VarAdd, 2, 3, varInteger, 5},
        {"MaxInt + 1 promotes", VarAdd, MaxInt, 1, varInt64, Int64(MaxInt) + 1},
        {"int64 + int stays wide", VarAdd, Int64(1), 1, varInt64, 2},
        {"text + text concatenates", VarAdd, u"ab", u"cd", varUString, u"abcd"},
        {"empty + text concatenates", VarAdd, Variant(), u"x", varUString, u"x"},
        {"text + number reads the text", VarAdd, u"5", 1, varInteger, 6},
        {"real text + int", VarAdd, u"1.5", 1, varDouble, 2.5},
        {"empty + empty is 0", VarAdd, Variant(), Variant(), varInteger, 0},
        {"true reads as -1", VarAdd, true, 0, varInteger, -1},
        {"shortint + shortint", VarAdd, ShortInt(1), ShortInt(1), varInteger, 2},
        {"int + double", VarAdd, 1, 0.5, varDouble, 1.5},
        {"MinInt - 1 promotes", VarSub, MinInt, 1, varInt64, Int64(MinInt) - 1},
        {"product", VarMul, 6, 7, varInteger, 42},
        {"MaxInt * MaxInt", VarMul, MaxInt, MaxInt, varInt64, Int64(MaxInt) * MaxInt},
        {"/ is real", VarDiv, 7, 2, varDouble, 3.5},
        {"/ of ints exact", VarDiv, 6, 3, varDouble, 2.0},
        {"div truncates", VarIntDiv, -7, 2, varInteger, -3},
        {"MinInt div -1 promotes", VarIntDiv, MinInt, -1, varInt64, -Int64(MinInt)},
        {"div rounds floats half even", VarIntDiv, 7.5, 2, varInt64, 4},
        {"mod has the sign of the dividend", VarMod, -7, 2, varInteger, -1},
        {"MinInt mod -1", VarMod, MinInt, -1, varInteger, 0},
        {"and of ints", VarAnd, 6, 3, varInteger, 2},
        {"or of ints", VarOr, 6, 3, varInteger, 7},
        {"xor of ints", VarXor, 6, 3, varInteger, 5},
        {"and of negative", VarAnd, -1, 0xF0, varInteger, 0xF0},
        {"and of Booleans is logical", VarAnd, true, false, varBoolean, false},
        {"or of Booleans", VarOr, false, true, varBoolean, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Variant r = c.Op(c.A, c.B);
        EXPECT_EQ(r.VarType(), c.Type);
        // VarCompareValue compares across kinds, so the varInt64 result 2 matches the Integer 2 in
        // the table; only the check above pins the kind.
        EXPECT_EQ(VarCompareValue(r, c.Expected), vrEqual) << StringToUtf8(VarToStr(r));
    }
}

TEST(VariantArithmeticTest, UnaryOperators)
{
    EXPECT_EQ(VarNeg(5).AsInteger(), -5);
    // The negated value is 2147483648, which Integer cannot hold.
    EXPECT_EQ(VarNeg(MinInt).VarType(), varInt64);
    EXPECT_EQ(VarNeg(MinInt).AsInt64(), -Int64(MinInt));
    EXPECT_EQ(VarNeg(u"2.5").AsDouble(), -2.5);
    EXPECT_EQ(VarNot(true).VarType(), varBoolean);
    EXPECT_FALSE(VarNot(true).AsBoolean());
    // On a number, not flips every bit, so 0 becomes -1; on a Boolean it is logical.
    EXPECT_EQ(VarNot(0).AsInteger(), -1);
    // Null passes through the operators as Null instead of raising.
    EXPECT_TRUE(VarIsNull(VarNeg(Null())));
    EXPECT_TRUE(VarIsNull(VarAdd(Null(), 1)));
    EXPECT_EQ(Variant(ShortInt(-3)).VarType(), varShortInt);
    EXPECT_EQ(Variant(ShortInt(-3)).AsString(), u"-3");
}

TEST(VariantArithmeticTest, FaultsRaiseInsteadOfTrapping)
{
    const Double nan = std::numeric_limits<Double>::quiet_NaN();
    // The class raised depends on the operator as well as the operands: / by zero gives
    // EZeroDivide, but 0 / 0 gives EInvalidOp, while div and mod give EDivByZero. 1e300 * 1e300
    // would be 1e600, beyond the largest double of about 1.8e308.
    const struct {
        const char* Name;
        std::function<void()> Action;
        const char16_t* Raised;
    } cases[] = {
        {"x / 0", [] { VarDiv(1, 0); }, u"EZeroDivide"},
        {"0 / 0", [] { VarDiv(0, 0.0); }, u"EInvalidOp"},
        {"div 0", [] { VarIntDiv(1, 0); }, u"EDivByZero"},
        {"mod 0", [] { VarMod(1, 0); }, u"EDivByZero"},
        {"overflow to infinity", [] { VarMul(1e300, 1e300); }, u"EOverflow"},
        {"NaN operand", [&] { VarAdd(nan, 1); }, u"EInvalidOp"},
        {"Int64 overflow", [] { VarMul(MaxInt64, MaxInt64); }, u"EIntOverflow"},
        {"text that is no number", [] { VarMul(u"abc", 2); }, u"EVariantTypeCastError"},
        {"text minus text", [] { VarSub(u"a", u"b"); }, u"EVariantTypeCastError"},
        {"div of a float out of range", [] { VarIntDiv(1e30, 1); }, u"EInvalidOp"},
        {"Round of NaN", [&] { Round(nan); }, u"EInvalidOp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RaisedBy(c.Action), UnicodeString(c.Raised));
    }
    EXPECT_EQ(ErrorOf<EDivByZero>([] { VarIntDiv(1, 0); }), u"Division by zero");
    EXPECT_EQ(ErrorOf<EZeroDivide>([] { VarDiv(1, 0); }), u"Floating point division by zero");
}

TEST(VariantArithmeticTest, CompareRaisesWhereTextIsNoNumber)
{
    // Text against a number is read as a number: 10 is above 9, though as text it would sort
    // before it.
    EXPECT_EQ(VarCompare(u"10", 9), vrGreaterThan);
    EXPECT_EQ(VarCompare(u"abc", u"abd"), vrLessThan);
    EXPECT_EQ(VarCompare(u"", Variant()), vrEqual);
    EXPECT_EQ(RaisedBy([] { VarCompare(u"abc", 1); }), u"EVariantTypeCastError");
    // The value comparison answers not equal where VarCompare raises for the same operands.
    EXPECT_EQ(VarCompareValue(u"abc", 1), vrNotEqual);
}
