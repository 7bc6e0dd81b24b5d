#pragma once
// The math dialect of the expression engine: arithmetic, comparison and
// logical operators and a few functions over numbers, strings and variables,
// as Common.MathDialect gives them.
// Arithmetic errors (division by zero, the logarithm of a non-positive
// number, Round of NaN, a text that is no number) raise to the caller of
// Evaluate, except under "=", which gives False for values that cannot be
// compared.
#include "Common/Common.MathDialect.h"
#include "NUX/Base/NUX.Expressions.h"

class TNUXMathExpression : public TNUXCustomExpression {
    DECLARE_CLASS(TNUXMathExpression, TNUXCustomExpression)
public:
    TNUXMathExpression();
    TNUXCustomExpressionCompiler* CreateCompiler(Integer ADepth = 0) override;

private:
    template <TMathRoutine<TNUXExpressionElements> ARoutine>
    void Call(TNUXExpressionElements* AParams, Variant& AResult)
    {
        ARoutine(AParams, AResult);
    }
};

// Reads the dialect's tokens (Common.MathDialect's scanner).
class TNUXMathExpressionCompiler : public TNUXCustomExpressionCompiler {
    DECLARE_CLASS(TNUXMathExpressionCompiler, TNUXCustomExpressionCompiler)
public:
    using TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler;

protected:
    bool ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token) override;

private:
    friend struct TMathScanner<TNUXMathExpressionCompiler>;
    bool AfterOperand() const { return PrevSolidToken() == ecsttOperand; }
    bool IsMathDelimiter(char16_t C) const { return DelimiterSet().Contains(C); }
    Integer LongestOperatorName() const { return Owner()->MaxOperatorLength(); }
    TNUXExpressionEvalFunction* MathOperator(std::u16string_view AName, Integer AArity) const;
    TNUXExpressionEvalFunction* MathName(std::u16string_view AName) const;
    TNUXExpressionEvalFunction* MathWordOperator(std::u16string_view AName) const;
};
