/*
 * Fills the expression engine with the math dialect and reads its tokens. The constructor
 * registers each function and operator of the dialect's tables with a routine on Variants, then
 * attaches numeric kernels to some of them; a kernel computes on plain numbers and returns false
 * for a case it leaves to the routine. The compiler's ReadToken lets the dialect's scanner
 * recognise a token, looking names up in the owner's registered lists, and passes the entry found
 * along in the token.
 */
#include "NUX/Base/NUX.Expressions.Math.h"

#include <cmath>
#include <functional>
#include <limits>

IMPLEMENT_CLASS(TNUXMathExpression)
IMPLEMENT_CLASS(TNUXMathExpressionCompiler)

namespace {
// --- Numeric kernels: what the dialect's routines give numbers -------------------

using TNumber = TNUXExpressionNumber;
using Int128 = __int128;

// As VarAdd and its kin type an integer result: Integer while both operands
// are and it fits; Int64 otherwise. Larger results are left to the procs.
bool IntegerNumber(Int128 AValue, bool ANarrow, TNumber& AResult)
{
    // Without ANarrow even a small value such as 5 stays an Int64.
    if (ANarrow && AValue >= std::numeric_limits<Integer>::min() && AValue <= std::numeric_limits<Integer>::max())
        AResult = {TNumber::nkInteger, Int64(AValue), 0};
    else if (AValue >= std::numeric_limits<Int64>::min() && AValue <= std::numeric_limits<Int64>::max())
        AResult = {TNumber::nkInt64, Int64(AValue), 0};
    else
        return false;
    return true;
}

// NaN and infinities raise in CheckFloatResult.
bool FloatNumber(Double AValue, TNumber& AResult)
{
    // The result is filled in even for NaN or infinity, so only the return value tells whether it
    // may be used.
    AResult = {TNumber::nkDouble, 0, AValue};
    return std::isfinite(AValue);
}

// AOperation is a sum, difference or product: of two Integers it fits in an
// Int64, of two Int64s in an Int128.
template <class Operation>
bool Numeric(const TNumber* P, TNumber& R, Operation AOperation)
{
    // One Double operand is enough: 1 + 0.5 gives the Double 1.5.
    if (P[0].Kind == TNumber::nkDouble || P[1].Kind == TNumber::nkDouble)
        return FloatNumber(AOperation(P[0].AsDouble(), P[1].AsDouble()), R);
    if (P[0].Kind == TNumber::nkInteger && P[1].Kind == TNumber::nkInteger) {
        // 100000 * 100000 = 10000000000 fits an Int64 but not an Integer, so the result becomes
        // nkInt64.
        const Int64 value = AOperation(P[0].Int, P[1].Int);
        const bool fits = value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max();
        R = {fits ? TNumber::nkInteger : TNumber::nkInt64, value, 0};
        return true;
    }
    // Both operands are widened before the operation, as an Int64 result could overflow.
    // 9223372036854775807 + 1 is computed exactly, fits no integer kind and returns false.
    return IntegerNumber(AOperation(Int128(P[0].Int), Int128(P[1].Int)), false, R);
}

bool NumericAdd(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::plus<>());
}

bool NumericSub(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::minus<>());
}

bool NumericMul(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::multiplies<>());
}

bool NumericDiv(const TNumber* P, TNumber& R)
{
    const Double y = P[1].AsDouble();
    // Division gives a Double even for integers: 6 / 3 is 2.0. A zero divisor returns false before
    // dividing, which leaves the case to the routine.
    return y != 0 && FloatNumber(P[0].AsDouble() / y, R);
}

bool NumericNeg(const TNumber* P, TNumber& R)
{
    if (P[0].Kind == TNumber::nkDouble) {
        R = {TNumber::nkDouble, 0, -P[0].Float};
        return true;
    }
    // Widened first because the lowest value has no positive partner: -2147483648 turns into the
    // Int64 2147483648, and the lowest Int64 returns false.
    return IntegerNumber(-Int128(P[0].Int), P[0].Kind == TNumber::nkInteger, R);
}

bool NumericAbs(const TNumber* P, TNumber& R)
{
    // The result is a Double for integers too: -3 gives 3.0.
    R = {TNumber::nkDouble, 0, std::fabs(P[0].AsDouble())};
    return true;
}

bool NumericMax(const TNumber* P, TNumber& R)
{
    const Double a = P[0].AsDouble(), b = P[1].AsDouble();
    // Comparisons with NaN are false, so a NaN on either side yields a here, while NumericMin
    // yields b.
    R = {TNumber::nkDouble, 0, a <= b ? b : a};
    return true;
}

bool NumericMin(const TNumber* P, TNumber& R)
{
    const Double a = P[0].AsDouble(), b = P[1].AsDouble();
    R = {TNumber::nkDouble, 0, a < b ? a : b};
    return true;
}

// Looks up by name and parameter count, since "-" is registered with one and with two. An entry
// that is not found is passed over silently.
void SetKernel(const TNUXExpressionEvalFunctionList* AList, std::u16string_view AName, Integer AParamsCount,
               TNUXExpressionNumericKernel AKernel)
{
    TNUXExpressionEvalFunction* entry;
    if (AList->Find(AName, AParamsCount, entry))
        entry->FNumeric = AKernel;
}

constexpr Integer TokenTypeOf(TMathTokenKind AKind)
{
    switch (AKind) {
    case mtkOperator: return etkOperator;
    case mtkFunction: return etkFunction;
    case mtkReal: return etkReal;
    default: return etkInteger;
    }
}
} // namespace

TNUXMathExpression::TNUXMathExpression()
{
    using P = TNUXExpressionEvalProc;
    using E = TNUXExpressionElements;
    ForEachMathRow<MathFunctions<E>>([this](auto I) {
        // The row is a compile-time constant so that its routine can be a template argument, which
        // gives each row its own instance of Call.
        constexpr const TMathFunctionRow<E>& row = MathFunctions<E>[I];
        RegisterFunction(row.Name, P(this, &TNUXMathExpression::Call<row.Routine>), row.ParamCount,
                         row.DependsOnParamsOnly);
    });
    ForEachMathRow<MathOperators<E>>([this](auto I) {
        constexpr const TMathOperatorRow<E>& row = MathOperators<E>[I];
        RegisterOperator(row.Name, P(this, &TNUXMathExpression::Call<row.Routine>), row.ParamCount, row.Priority);
    });

    // Has to follow the registrations above, because SetKernel only finds entries already in the
    // lists.
    SetKernel(KnownFunctions(), u"Abs", 1, NumericAbs);
    SetKernel(KnownFunctions(), u"Max", 2, NumericMax);
    SetKernel(KnownFunctions(), u"Min", 2, NumericMin);
    SetKernel(KnownOperators(), u"*", 2, NumericMul);
    SetKernel(KnownOperators(), u"/", 2, NumericDiv);
    SetKernel(KnownOperators(), u"-", 1, NumericNeg);
    SetKernel(KnownOperators(), u"-", 2, NumericSub);
    SetKernel(KnownOperators(), u"+", 2, NumericAdd);
}

TNUXCustomExpressionCompiler* TNUXMathExpression::CreateCompiler(Integer ADepth)
{
    return New<TNUXMathExpressionCompiler>(this, ADepth);
}

bool TNUXMathExpressionCompiler::ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token)
{
    if (count <= 0)
        return false;
    const auto found = TMathScanner<TNUXMathExpressionCompiler>::Scan(*this, cursor, count);
    // The scanner leaves this token to the base parser, which advances the cursor itself.
    if (found.Kind == mtkBase)
        return TNUXParser::ReadToken(cursor, count, token);
    token.Reset();
    token.Data = cursor;
    token.DataLength = found.Length;
    token.TokenType = TokenTypeOf(found.Kind);
    // The entry travels as a plain integer and still belongs to the owner's lists.
    token.Context = reinterpret_cast<NativeInt>(found.Entry);
    // Cursor and count move together, so count stays the number of characters left.
    cursor += found.Length;
    count -= found.Length;
    return true;
}

TNUXExpressionEvalFunction* TNUXMathExpressionCompiler::MathOperator(std::u16string_view AName, Integer AArity) const
{
    TNUXExpressionEvalFunction* entry;
    return Owner()->KnownOperators()->Find(AName, AArity, entry) ? entry : nullptr;
}

// Searches by name alone, without a parameter count, unlike MathOperator.
TNUXExpressionEvalFunction* TNUXMathExpressionCompiler::MathName(std::u16string_view AName) const
{
    TNUXExpressionEvalFunction* entry;
    return Owner()->KnownFunctions()->Find(AName, entry) ? entry : nullptr;
}

TNUXExpressionEvalFunction* TNUXMathExpressionCompiler::MathWordOperator(std::u16string_view AName) const
{
    TNUXExpressionEvalFunction* entry;
    return Owner()->KnownOperators()->Find(AName, entry) ? entry : nullptr;
}
