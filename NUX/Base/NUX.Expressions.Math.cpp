#include "NUX/Base/NUX.Expressions.Math.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "platform/rtl/VariantArithmetic.h"

IMPLEMENT_CLASS(TNUXMathExpression)
IMPLEMENT_CLASS(TNUXMathExpressionCompiler)

namespace {
Double Real(TNUXExpressionElements* P, Integer AIndex) { return P->Value(AIndex).AsDouble(); }

Variant RealResult(Double AValue) { return CheckFloatResult(AValue); }

// Logarithms of non-positive numbers have no real value.
Double Logarithm(Double AValue)
{
    if (!(AValue > 0))
        throw EInvalidOp(SInvalidOp);
    return std::log(AValue);
}

Variant Flag(bool AValue) { return ShortInt(AValue ? 1 : 0); }

// --- Numeric kernels: what the procs below give numbers -------------------------

using TNumber = TNUXExpressionNumber;
using Int128 = __int128;

// As VarAdd and its kin type an integer result: Integer while both operands
// are and it fits; Int64 otherwise. Larger results are left to the procs.
bool IntegerNumber(Int128 AValue, bool ANarrow, TNumber& AResult)
{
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
    AResult = {TNumber::nkDouble, 0, AValue};
    return std::isfinite(AValue);
}

template <class Ints, class Floats>
bool Numeric(const TNumber* P, TNumber& R, Ints AInts, Floats AFloats)
{
    if (P[0].Kind == TNumber::nkDouble || P[1].Kind == TNumber::nkDouble)
        return FloatNumber(AFloats(P[0].AsDouble(), P[1].AsDouble()), R);
    const bool narrow = P[0].Kind == TNumber::nkInteger && P[1].Kind == TNumber::nkInteger;
    return IntegerNumber(AInts(Int128(P[0].Int), Int128(P[1].Int)), narrow, R);
}

bool NumericAdd(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::plus<Int128>(), std::plus<Double>());
}

bool NumericSub(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::minus<Int128>(), std::minus<Double>());
}

bool NumericMul(const TNumber* P, TNumber& R)
{
    return Numeric(P, R, std::multiplies<Int128>(), std::multiplies<Double>());
}

bool NumericDiv(const TNumber* P, TNumber& R)
{
    const Double y = P[1].AsDouble();
    return y != 0 && FloatNumber(P[0].AsDouble() / y, R);
}

bool NumericNeg(const TNumber* P, TNumber& R)
{
    if (P[0].Kind == TNumber::nkDouble) {
        R = {TNumber::nkDouble, 0, -P[0].Float};
        return true;
    }
    return IntegerNumber(-Int128(P[0].Int), P[0].Kind == TNumber::nkInteger, R);
}

bool NumericAbs(const TNumber* P, TNumber& R)
{
    R = {TNumber::nkDouble, 0, std::fabs(P[0].AsDouble())};
    return true;
}

bool NumericMax(const TNumber* P, TNumber& R)
{
    const Double a = P[0].AsDouble(), b = P[1].AsDouble();
    R = {TNumber::nkDouble, 0, a <= b ? b : a};
    return true;
}

bool NumericMin(const TNumber* P, TNumber& R)
{
    const Double a = P[0].AsDouble(), b = P[1].AsDouble();
    R = {TNumber::nkDouble, 0, a < b ? a : b};
    return true;
}

void SetKernel(const TNUXExpressionEvalFunctionList* AList, std::u16string_view AName, Integer AParamsCount,
               TNUXExpressionNumericKernel AKernel)
{
    TNUXExpressionEvalFunction* entry;
    if (AList->Find(AName, AParamsCount, entry))
        entry->FNumeric = AKernel;
}

bool IsDigits(const TNUXParserToken& AToken)
{
    if (AToken.TokenType != ptkText || AToken.DataLength <= 0)
        return false;
    for (char16_t c : AToken.View())
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

TNUXMathExpression::TNUXMathExpression()
{
    using P = TNUXExpressionEvalProc;
    RegisterFunction(u"Abs", P(this, &TNUXMathExpression::DoAbs), 1, true);
    RegisterFunction(u"Cos", P(this, &TNUXMathExpression::DoCos), 1, true);
    RegisterFunction(u"Exp", P(this, &TNUXMathExpression::DoExp), 1, true);
    RegisterFunction(u"IF", P(this, &TNUXMathExpression::DoIF), 3, true);
    RegisterFunction(u"Ln", P(this, &TNUXMathExpression::DoLn), 1, true);
    RegisterFunction(u"Log10", P(this, &TNUXMathExpression::DoLog10), 1, true);
    RegisterFunction(u"LogN", P(this, &TNUXMathExpression::DoLogN), 2, true);
    RegisterFunction(u"Max", P(this, &TNUXMathExpression::DoMax), 2, true);
    RegisterFunction(u"Min", P(this, &TNUXMathExpression::DoMin), 2, true);
    RegisterFunction(u"Power", P(this, &TNUXMathExpression::DoPower), 2, true);
    RegisterFunction(u"Random", P(this, &TNUXMathExpression::DoRandom), 0, false);
    RegisterFunction(u"Round", P(this, &TNUXMathExpression::DoRound), 1, true);
    RegisterFunction(u"Sin", P(this, &TNUXMathExpression::DoSin), 1, true);
    RegisterFunction(u"Trunc", P(this, &TNUXMathExpression::DoTrunc), 1, true);

    RegisterOperator(u"*", P(this, &TNUXMathExpression::DoMul), 2, 10);
    RegisterOperator(u"/", P(this, &TNUXMathExpression::DoDiv), 2, 10);
    RegisterOperator(u"^", P(this, &TNUXMathExpression::DoPower), 2, 10);
    RegisterOperator(u"div", P(this, &TNUXMathExpression::DoIntDiv), 2, 10);
    RegisterOperator(u"mod", P(this, &TNUXMathExpression::DoMod), 2, 10);
    RegisterOperator(u"-", P(this, &TNUXMathExpression::DoNeg), 1, 9);
    RegisterOperator(u"-", P(this, &TNUXMathExpression::DoSub), 2, 9);
    RegisterOperator(u"+", P(this, &TNUXMathExpression::DoAdd), 2, 9);
    RegisterOperator(u">", P(this, &TNUXMathExpression::DoGreater), 2, 9);
    RegisterOperator(u">=", P(this, &TNUXMathExpression::DoGreaterOrEqual), 2, 9);
    RegisterOperator(u"<", P(this, &TNUXMathExpression::DoLess), 2, 9);
    RegisterOperator(u"<=", P(this, &TNUXMathExpression::DoLessOrEqual), 2, 9);
    RegisterOperator(u"<>", P(this, &TNUXMathExpression::DoNotEqual), 2, 9);
    RegisterOperator(u"=", P(this, &TNUXMathExpression::DoEqual), 2, 9);
    RegisterOperator(u"not", P(this, &TNUXMathExpression::DoNot), 1, 8);
    RegisterOperator(u"and", P(this, &TNUXMathExpression::DoAnd), 2, 7);
    RegisterOperator(u"or", P(this, &TNUXMathExpression::DoOr), 2, 7);
    RegisterOperator(u"xor", P(this, &TNUXMathExpression::DoXor), 2, 7);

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

void TNUXMathExpression::DoAbs(TNUXExpressionElements* P, Variant& R) { R = std::fabs(Real(P, 0)); }
void TNUXMathExpression::DoCos(TNUXExpressionElements* P, Variant& R) { R = RealResult(std::cos(Real(P, 0))); }
void TNUXMathExpression::DoExp(TNUXExpressionElements* P, Variant& R) { R = RealResult(std::exp(Real(P, 0))); }

void TNUXMathExpression::DoIF(TNUXExpressionElements* P, Variant& R)
{
    P->Items(P->Value(0).AsBoolean() ? 1 : 2)->Evaluate(R);
}

void TNUXMathExpression::DoLn(TNUXExpressionElements* P, Variant& R) { R = Logarithm(Real(P, 0)); }

void TNUXMathExpression::DoLog10(TNUXExpressionElements* P, Variant& R)
{
    const Double x = Real(P, 0);
    Logarithm(x);
    R = std::log10(x);
}

void TNUXMathExpression::DoLogN(TNUXExpressionElements* P, Variant& R)
{
    const Double base = Logarithm(Real(P, 0));
    R = VarDiv(Logarithm(Real(P, 1)), base);
}

void TNUXMathExpression::DoMax(TNUXExpressionElements* P, Variant& R)
{
    const Double a = Real(P, 0), b = Real(P, 1);
    R = a <= b ? b : a;
}

void TNUXMathExpression::DoMin(TNUXExpressionElements* P, Variant& R)
{
    const Double a = Real(P, 0), b = Real(P, 1);
    R = a < b ? a : b;
}

void TNUXMathExpression::DoPower(TNUXExpressionElements* P, Variant& R)
{
    const Double a = Real(P, 0), b = Real(P, 1);
    if (a == 0 && b < 0)
        throw EZeroDivide(SZeroDivide);
    R = RealResult(std::pow(a, b));
}

void TNUXMathExpression::DoRandom(TNUXExpressionElements*, Variant& R)
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    R = std::uniform_real_distribution<Double>(0.0, 1.0)(generator);
}

void TNUXMathExpression::DoRound(TNUXExpressionElements* P, Variant& R) { R = Round(Real(P, 0)); }
void TNUXMathExpression::DoSin(TNUXExpressionElements* P, Variant& R) { R = RealResult(std::sin(Real(P, 0))); }
void TNUXMathExpression::DoTrunc(TNUXExpressionElements* P, Variant& R) { R = Trunc(Real(P, 0)); }

void TNUXMathExpression::DoMul(TNUXExpressionElements* P, Variant& R) { R = VarMul(P->Value(0), P->Value(1)); }
void TNUXMathExpression::DoDiv(TNUXExpressionElements* P, Variant& R) { R = VarDiv(P->Value(0), P->Value(1)); }
void TNUXMathExpression::DoIntDiv(TNUXExpressionElements* P, Variant& R) { R = VarIntDiv(P->Value(0), P->Value(1)); }
void TNUXMathExpression::DoMod(TNUXExpressionElements* P, Variant& R) { R = VarMod(P->Value(0), P->Value(1)); }
void TNUXMathExpression::DoNeg(TNUXExpressionElements* P, Variant& R) { R = VarNeg(P->Value(0)); }
void TNUXMathExpression::DoSub(TNUXExpressionElements* P, Variant& R) { R = VarSub(P->Value(0), P->Value(1)); }
void TNUXMathExpression::DoAdd(TNUXExpressionElements* P, Variant& R) { R = VarAdd(P->Value(0), P->Value(1)); }

void TNUXMathExpression::DoGreater(TNUXExpressionElements* P, Variant& R)
{
    R = Flag(VarCompare(P->Value(0), P->Value(1)) == vrGreaterThan);
}

void TNUXMathExpression::DoGreaterOrEqual(TNUXExpressionElements* P, Variant& R)
{
    const TVariantRelationship r = VarCompare(P->Value(0), P->Value(1));
    R = Flag(r == vrGreaterThan || r == vrEqual);
}

void TNUXMathExpression::DoLess(TNUXExpressionElements* P, Variant& R)
{
    R = Flag(VarCompare(P->Value(0), P->Value(1)) == vrLessThan);
}

void TNUXMathExpression::DoLessOrEqual(TNUXExpressionElements* P, Variant& R)
{
    const TVariantRelationship r = VarCompare(P->Value(0), P->Value(1));
    R = Flag(r == vrLessThan || r == vrEqual);
}

void TNUXMathExpression::DoNotEqual(TNUXExpressionElements* P, Variant& R)
{
    R = Flag(VarCompare(P->Value(0), P->Value(1)) != vrEqual);
}

void TNUXMathExpression::DoEqual(TNUXExpressionElements* P, Variant& R)
{
    const Variant a = P->Value(0), b = P->Value(1);
    try {
        R = Flag(VarCompare(a, b) == vrEqual);
    } catch (const EVariantError&) {
        R = false;
    }
}

void TNUXMathExpression::DoNot(TNUXExpressionElements* P, Variant& R) { R = Flag(P->Value(0).AsInteger() == 0); }
void TNUXMathExpression::DoAnd(TNUXExpressionElements* P, Variant& R)
{
    R = P->Value(0).AsInteger() & P->Value(1).AsInteger();
}
void TNUXMathExpression::DoOr(TNUXExpressionElements* P, Variant& R)
{
    R = P->Value(0).AsInteger() | P->Value(1).AsInteger();
}
void TNUXMathExpression::DoXor(TNUXExpressionElements* P, Variant& R)
{
    R = P->Value(0).AsInteger() ^ P->Value(1).AsInteger();
}

bool TNUXMathExpressionCompiler::ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token)
{
    if (count <= 0)
        return false;
    const TNUXExpressionEvalFunctionList* operators = Owner()->KnownOperators();
    const Integer arity = PrevSolidToken() == ecsttOperand ? 2 : 1;
    const Integer longest = std::min(count, Owner()->MaxOperatorLength());
    TNUXExpressionEvalFunction* match = nullptr;
    Integer matchLength = 0;
    for (Integer length = 1; length <= longest && DelimiterSet().Contains(cursor[length - 1]); ++length) {
        TNUXExpressionEvalFunction* op;
        if (operators->Find(std::u16string_view(cursor, size_t(length)), arity, op))
            match = op, matchLength = length;
    }
    if (match) {
        token.Reset();
        token.Data = cursor;
        token.DataLength = matchLength;
        token.TokenType = etkOperator;
        token.Context = reinterpret_cast<NativeInt>(match);
        cursor += matchLength;
        count -= matchLength;
        return true;
    }
    if (!TNUXParser::ReadToken(cursor, count, token) || token.TokenType != ptkText)
        return true;
    if (IsDigits(token)) {
        if (count == 0 || *cursor != u'.') {
            token.TokenType = etkInteger;
            return true;
        }
        // A fraction must follow the point directly.
        const char16_t* after = cursor + 1;
        Integer left = count - 1;
        TNUXParserToken fraction;
        if (TNUXParser::ReadToken(after, left, fraction) && IsDigits(fraction)) {
            token.DataLength = Integer(after - token.Data);
            token.TokenType = etkReal;
            cursor = after;
            count = left;
        }
        return true;
    }
    TNUXExpressionEvalFunction* entry;
    if (Owner()->KnownFunctions()->Find(token.View(), entry)) {
        token.TokenType = etkFunction;
    } else if (operators->Find(token.View(), entry)) {
        token.TokenType = etkOperator;
    } else {
        return true;
    }
    token.Context = reinterpret_cast<NativeInt>(entry);
    return true;
}
