// The text XML reader over any bytes. Whatever it reads must write out in
// both forms, and its BXML must read back to the same bytes.
#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string Save(TNUXXMLDocument& document, TNUXXMLDocumentFormat format)
{
    TMemoryStream stream;
    document.SaveToStream(&stream, format, {cfsLevelIndents, cfsEachNodeFromNewLine, cfsEachAttrFromNewLine});
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 60000) // longer names would not fit BXML's counts
        return 0;
    // The first byte picks the one-root rule and the encoding before any
    // declaration.
    TNUXXMLDocument document;
    document.SetValidation(data[0] & 1);
    document.SetEncoding(TNUXXMLEncoding(TNUXXMLEncodingType((data[0] >> 1 & 3) % 3), data[0] & 8 ? 1251 : 0));
    try {
        document.LoadFromString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const ENUXXMLDocument&) {
    }
    Save(document, xdfText);
    std::string binary = Save(document, xdfBinary);
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(binary.data()), binary.size()));
    TNUXXMLDocument loaded;
    loaded.SetValidation(document.Validation());
    loaded.LoadFromStream(&stream);
    Check(Save(loaded, xdfBinary) == binary);
    return 0;
}
