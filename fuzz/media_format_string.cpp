// Any template text against the demo record, as skins and settings hand it
// to the formatter: with compile errors hidden (the formatter's own mode,
// which never raises) and shown, where only compile errors and failed
// conversions may leave. Anything else (or a crash or hang) is a finding.
#include <cstdlib>
#include <string>

#include "Media/KUB.FileInfo.Formatter.h"

namespace {
bool FormatStringExpected(const Exception& e)
{
    return dynamic_cast<const ENUXExpressionCompiler*>(&e) || dynamic_cast<const EVariantError*>(&e) ||
           dynamic_cast<const EConvertError*>(&e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    TKUBFileInfoPreview* demo = New<TKUBFileInfoPreview>();
    TKUBFileInfoFormatter* formatter = New<TKUBFileInfoFormatter>();
    formatter->Evaluate(text, demo, 1, {});
    formatter->Evaluate(text, demo, 1, {}); // a cache hit of a folded tree
    formatter->ToString();

    formatter->FShowCompileErrors = true;
    formatter->SetCacheSize(0); // compiles again, unfolded
    formatter->Compile(u"");
    formatter->SetInfo(demo, 2, {});
    try {
        formatter->Compile(text);
        VarToStr(formatter->TNUXFormatString::Evaluate());
        formatter->ToString();
    } catch (const Exception& e) {
        if (!FormatStringExpected(e))
            std::abort();
    }
    formatter->SetInfo(nullptr, 0, {});
    formatter->Compile(u"%Artist%!%Title");
    formatter->Compare(demo, demo, 1, 2);
    Free(formatter);
    Free(demo);
    return 0;
}
