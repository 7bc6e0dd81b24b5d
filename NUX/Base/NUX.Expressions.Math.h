#pragma once
// The math dialect of the expression engine: arithmetic, comparison and
// logical operators and a few functions over numbers, strings and variables.
// Arithmetic errors (division by zero, the logarithm of a non-positive
// number, Round of NaN, a text that is no number) raise to the caller of
// Evaluate, except under "=", which gives False for values that cannot be
// compared.
#include "NUX/Base/NUX.Expressions.h"

class TNUXMathExpression : public TNUXCustomExpression {
    DECLARE_CLASS(TNUXMathExpression, TNUXCustomExpression)
public:
    TNUXMathExpression();
    TNUXCustomExpressionCompiler* CreateCompiler(Integer ADepth = 0) override;

private:
    void DoAbs(TNUXExpressionElements* P, Variant& R);
    void DoCos(TNUXExpressionElements* P, Variant& R);
    void DoExp(TNUXExpressionElements* P, Variant& R);
    void DoIF(TNUXExpressionElements* P, Variant& R);
    void DoLn(TNUXExpressionElements* P, Variant& R);
    void DoLog10(TNUXExpressionElements* P, Variant& R);
    void DoLogN(TNUXExpressionElements* P, Variant& R);
    void DoMax(TNUXExpressionElements* P, Variant& R);
    void DoMin(TNUXExpressionElements* P, Variant& R);
    void DoPower(TNUXExpressionElements* P, Variant& R);
    void DoRandom(TNUXExpressionElements* P, Variant& R);
    void DoRound(TNUXExpressionElements* P, Variant& R);
    void DoSin(TNUXExpressionElements* P, Variant& R);
    void DoTrunc(TNUXExpressionElements* P, Variant& R);

    void DoMul(TNUXExpressionElements* P, Variant& R);
    void DoDiv(TNUXExpressionElements* P, Variant& R);
    void DoIntDiv(TNUXExpressionElements* P, Variant& R);
    void DoMod(TNUXExpressionElements* P, Variant& R);
    void DoNeg(TNUXExpressionElements* P, Variant& R);
    void DoSub(TNUXExpressionElements* P, Variant& R);
    void DoAdd(TNUXExpressionElements* P, Variant& R);
    void DoGreater(TNUXExpressionElements* P, Variant& R);
    void DoGreaterOrEqual(TNUXExpressionElements* P, Variant& R);
    void DoLess(TNUXExpressionElements* P, Variant& R);
    void DoLessOrEqual(TNUXExpressionElements* P, Variant& R);
    void DoNotEqual(TNUXExpressionElements* P, Variant& R);
    void DoEqual(TNUXExpressionElements* P, Variant& R);
    void DoNot(TNUXExpressionElements* P, Variant& R);
    void DoAnd(TNUXExpressionElements* P, Variant& R);
    void DoOr(TNUXExpressionElements* P, Variant& R);
    void DoXor(TNUXExpressionElements* P, Variant& R);
};

// Reads operators (the longest run of delimiters that names one of the arity
// the previous token asks for), numbers without sign, exponent or leading
// point, and names of functions, variables and word operators.
class TNUXMathExpressionCompiler : public TNUXCustomExpressionCompiler {
    DECLARE_CLASS(TNUXMathExpressionCompiler, TNUXCustomExpressionCompiler)
public:
    using TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler;

protected:
    bool ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token) override;
};
