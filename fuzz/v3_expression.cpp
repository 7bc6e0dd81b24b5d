// ORVO3SE's math expression over any text, as skins hand it to the bindings:
// compiled and evaluated with "Value" and "ScrollDelta" registered, without
// and with the compile cache (a hit of a folded tree included). Only the
// engine's errors and those of the variant arithmetic may leave; anything
// else (or a crash) is a finding.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.Expressions.Math.h"

using namespace v3;

namespace {
bool Expected(const Exception& e)
{
    return dynamic_cast<const ENUXExpression*>(&e) || dynamic_cast<const ENUXExpressionCompiler*>(&e) ||
           dynamic_cast<const EVariantError*>(&e) || dynamic_cast<const EMathError*>(&e) ||
           dynamic_cast<const EIntError*>(&e) ||
           (std::u16string_view(e.ClassName()) == u"Exception" && e.Message() == u"Stack is empty");
}

void Run(TNUXMathExpression& AExpression, const UnicodeString& AText)
{
    try {
        Variant result;
        AExpression.Evaluate(AText, result);
        AExpression.ToString();
    } catch (const Exception& e) {
        Check(Expected(e));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // UTF-8 text, so the seeds read as written; bytes that are no UTF-8 become
    // replacement chars.
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    Variant value = 5, scrollDelta = -120;
    TNUXMathExpression* expression = New<TNUXMathExpression>();
    expression->RegisterVariable(u"Value", &value);
    expression->RegisterVariable(u"ScrollDelta", &scrollDelta);
    Run(*expression, text);
    expression->SetCacheSize(2);
    Run(*expression, text);
    Run(*expression, text);
    Free(expression);
    return 0;
}
