// The math expression over any text, as skins hand it to the bindings:
// compiled and evaluated with "Value" and "CurrentValue" registered, with and
// without the compile cache. Only the engine's errors and those of the
// variant arithmetic may leave; anything else (or a crash) is a finding.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "NUX/Base/NUX.Expressions.Math.h"
#include "platform/rtl/RtlMath.h"

namespace {
bool Expected(const Exception& e)
{
    return dynamic_cast<const ENUXExpression*>(&e) || dynamic_cast<const ENUXExpressionCompiler*>(&e) ||
           dynamic_cast<const EVariantError*>(&e) || dynamic_cast<const EMathError*>(&e) ||
           dynamic_cast<const EIntError*>(&e) ||
           (std::u16string_view(e.ClassName()) == u"Exception" && e.Message() == u"Stack is empty");
}

void Run(TNUXMathExpression& expression, const UnicodeString& text)
{
    try {
        expression.Evaluate(text);
        expression.ToString();
    } catch (const Exception& e) {
        if (!Expected(e))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // UTF-8 text, so the seeds read as written; bytes that are no UTF-8 become
    // replacement chars.
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    Variant value = 5, current = u"7";
    TNUXMathExpression* expression = New<TNUXMathExpression>();
    expression->RegisterVariable(u"Value", &value);
    expression->RegisterVariable(u"CurrentValue", &current);
    Run(*expression, text);
    expression->SetCacheSize(2);
    Run(*expression, text);
    Run(*expression, text); // a cache hit of a folded tree
    expression->UnregisterFunctionOrVariable(u"Value");
    Run(*expression, text);
    Free(expression);
    return 0;
}
