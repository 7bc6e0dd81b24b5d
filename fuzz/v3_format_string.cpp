// ORVO3SE's format strings over any template, as playlist files and settings
// hand them in: compiled and evaluated on the demonstration record with
// errors shown (the record formatter turns them into an empty text) and
// hidden (compiled as far as it is valid). Nothing may leave either.
#include "fuzz/fuzz_support.h"
#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"

using namespace v3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UnicodeString text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    TKUBFileInfoPreview* record = New<TKUBFileInfoPreview>();
    TORVOFileInfoFormatterPreview* formatter = New<TORVOFileInfoFormatterPreview>();
    formatter->ShowErrors = true;
    UnicodeString shown;
    formatter->Evaluate(text, record, 1, shown);
    formatter->ToString();
    formatter->ShowErrors = false;
    formatter->Compile(u"");
    UnicodeString hidden;
    formatter->Evaluate(text, record, 1, hidden);
    formatter->ToString();
    Free(formatter);
    Free(record);
    return 0;
}
