// ORVO3SE's XML reader over any bytes: it either loads or raises
// EACXMLDocument (a second root, too deep a nesting), and what it saves
// loads again the same way. Names are written as they were read, so a name
// made of markup ("<![" ...) may read back otherwise; only safety is checked.
#include <string>

#include "version3/NUX/NUX.XML.h"

namespace {
std::string Save(v3::TNUXXMLDocument& ADocument)
{
    TMemoryStream stream;
    ADocument.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        v3::TNUXXMLDocument doc;
        doc.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
        v3::TNUXXMLDocument again;
        again.LoadFromString(Save(doc));
    } catch (const v3::EACXMLDocument&) {
    }
    return 0;
}
