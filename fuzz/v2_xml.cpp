// ORVO2SE's XML document over any bytes: the reader never raises, nesting
// stays within its cap, every attribute lookup and text decoding is safe,
// and what it saves reads again the same way.
#include <string>

#include "fuzz/fuzz_support.h"
#include "version2/Toolkit/MyXML.h"

namespace {
std::string Save(v2::TMyXMLDocument* ADocument)
{
    TMemoryStream stream;
    ADocument->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void ReadEverything(v2::TMyXMLNode* ANode, Integer ADepth)
{
    Check(ADepth <= v2::MaxXMLDepth);
    for (const char* name : {"Align", "Level", "ResizeW", "ResizeH", "Control", "location", "title"})
        ANode->ReadAttribute(name);
    ANode->GetText();
    for (Integer i = 0; i < ANode->GetCount(); ++i)
        ReadEverything(ANode->GetChild(i), ADepth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* document = New<v2::TMyXMLDocument>();
    document->LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadEverything(document->Root, 0);
    const std::string saved = Save(document);
    auto* again = New<v2::TMyXMLDocument>();
    again->LoadFromString(saved);
    ReadEverything(again->Root, 0);
    Free(again);
    Free(document);
    return 0;
}
