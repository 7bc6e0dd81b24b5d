#pragma once
// The math dialect on ORVO3SE's engine: Common.MathDialect's functions,
// operators and scanner. Arithmetic errors raise to the caller of Evaluate,
// except under "=", which gives False for values it cannot compare.
#include "Common/Common.MathDialect.h"
#include "version3/NUX/NUX.Expressions.h"

namespace v3 {

class TNUXMathExpression : public TNUXCustomExpression {
    DECLARE_CLASS(TNUXMathExpression, TNUXCustomExpression)
public:
    TNUXMathExpression();
    TNUXCustomExpressionCompiler* CreateCompiler() override;
};

class TNUXMathExpressionCompiler : public TNUXCustomExpressionCompiler {
    DECLARE_CLASS(TNUXMathExpressionCompiler, TNUXCustomExpressionCompiler)
public:
    using TNUXCustomExpressionCompiler::TNUXCustomExpressionCompiler;

protected:
    bool ReadToken(TNUXParserToken& AToken) override;

private:
    friend struct TMathScanner<TNUXMathExpressionCompiler>;
    bool AfterOperand() const { return PrevSolidToken() == ecsttOperand; }
    bool IsMathDelimiter(char16_t C) const { return IsDelimiter(C); }
    Integer LongestOperatorName() const { return Owner()->MaxOperatorLength(); }
    TNUXExpressionEvalFunction* MathOperator(std::u16string_view AName, Integer AArity) const
    {
        return Owner()->Operators()->FindFunction(AName, AArity);
    }
    TNUXExpressionEvalFunction* MathName(std::u16string_view AName) const
    {
        return Owner()->Functions()->FindByName(AName);
    }
    TNUXExpressionEvalFunction* MathWordOperator(std::u16string_view AName) const
    {
        return Owner()->Operators()->FindByName(AName);
    }
};

} // namespace v3
