// The BXML reader over any bytes behind the magic. What it reads must write
// back to BXML that reads to the same bytes again.
#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string Save(TNUXXMLDocument& document)
{
    TMemoryStream stream;
    document.SaveToStream(&stream, xdfBinary);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void Load(TNUXXMLDocument& document, const std::string& bytes)
{
    TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
    document.LoadFromStream(&stream);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNUXXMLDocument document;
    try {
        Load(document, "BXML" + std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EReadError&) {
    } catch (const ENUXXMLDocument&) {
    }
    std::string binary = Save(document);
    TNUXXMLDocument loaded;
    Load(loaded, binary);
    Check(Save(loaded) == binary);
    TMemoryStream text;
    loaded.SaveToStream(&text, xdfText);
    return 0;
}
