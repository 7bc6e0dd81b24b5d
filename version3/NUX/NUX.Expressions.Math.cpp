/*
 * Registers the rows of the shared math tables as functions and operators of the engine, and reads
 * their tokens through the shared scanner. The constructor fills the registry; a compiler then
 * asks the scanner at each token and leaves what it does not claim to the base parser.
 */
#include "version3/NUX/NUX.Expressions.Math.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXMathExpression)
IMPLEMENT_CLASS(TNUXMathExpressionCompiler)

namespace {
using E = TNUXExpressionElements;

// The routine is a template argument, so each row gets a plain function pointer and needs no eval
// object: nullptr is registered for it.
template <TMathRoutine<E> ARoutine>
void Call(TObject*, E* AParams, Variant& AResult)
{
    ARoutine(AParams, AResult);
}

constexpr Integer TokenTypeOf(TMathTokenKind AKind)
{
    switch (AKind) {
    case mtkOperator: return ttOperator;
    case mtkFunction: return ttFunction;
    case mtkReal: return ttFloat;
    default: return ttInteger;
    }
}
} // namespace

TNUXMathExpression::TNUXMathExpression()
{
    ForEachMathRow<MathFunctions<E>>([this](auto I) {
        constexpr const TMathFunctionRow<E>& row = MathFunctions<E>[I];
        RegisterFunction(row.Name, row.ParamCount, row.DependsOnParamsOnly, &Call<row.Routine>, nullptr);
    });
    ForEachMathRow<MathOperators<E>>([this](auto I) {
        constexpr const TMathOperatorRow<E>& row = MathOperators<E>[I];
        RegisterOperator(row.Name, row.ParamCount, row.Priority, &Call<row.Routine>, nullptr);
    });
}

TNUXCustomExpressionCompiler* TNUXMathExpression::CreateCompiler() { return New<TNUXMathExpressionCompiler>(this); }

bool TNUXMathExpressionCompiler::ReadToken(TNUXParserToken& AToken)
{
    if (ScanCount() <= 0)
        return false;
    const auto found = TMathScanner<TNUXMathExpressionCompiler>::Scan(*this, Scan(), ScanCount());
    if (found.Kind == mtkBase)
        return TNUXParser::ReadToken(AToken);
    AToken.Reset();
    AToken.Data = Scan();
    AToken.DataLength = found.Length;
    AToken.TokenType = TokenTypeOf(found.Kind);
    // The entry found while scanning travels in Context, so ProcessToken needs no second lookup.
    AToken.Context = found.Entry;
    Advance(found.Length);
    return true;
}

} // namespace v3
