// The XML readers and writers over a skin-sized document of several MB: text
// read beside pugixml reading the same text, and BXML read and write.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "NUX/Base/NUX.FileFormats.XML.h"

namespace {

// A skin of 30,000 controls with typical attributes, some text values and
// escapes, about 5 MB as indented UTF-8 text.
TNUXXMLDocument& Sample()
{
    static TNUXXMLDocument document;
    if (document.Count() == 0) {
        TNUXXMLNode* skin = document.Add("Skin");
        skin->Attributes()->Add("Version", u"4.50");
        for (Integer form = 0; form < 30; ++form) {
            TNUXXMLNode* f = skin->Add("Form");
            f->Attributes()->Add("Name", u"Form" + IntToStr(form));
            for (Integer i = 0; i < 1000; ++i) {
                TNUXXMLNode* c = f->Add("Control");
                TNUXXMLAttributes* a = c->Attributes();
                a->Add("Class", u"TPYXSkinButton");
                a->Add("Name", u"Button" + IntToStr(i));
                a->SetValueAsRect("Rect", Rect(i, i * 2, i + 100, i * 2 + 24));
                a->Add("Visible", u"1");
                a->Add("Hint", u"Play & pause \u00AB\u00E9\u00BB");
                c->Add("Caption")->SetNodeValue(u"Caption <" + IntToStr(i) + u">");
                c->Add("Binding")->Attributes()->Add("Expression", u"Player.State = \"Playing\"");
            }
        }
    }
    return document;
}

std::string Saved(TNUXXMLDocumentFormat format)
{
    TMemoryStream stream;
    Sample().SaveToStream(&stream, format, {cfsLevelIndents, cfsEachNodeFromNewLine});
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

const std::string& Text()
{
    static const std::string text = Saved(xdfText);
    return text;
}

const std::string& Binary()
{
    static const std::string binary = Saved(xdfBinary);
    return binary;
}

void BM_TextRead(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        TNUXXMLDocument document;
        document.LoadFromString(text);
        benchmark::DoNotOptimize(document.Count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()));
}
BENCHMARK(BM_TextRead)->Unit(benchmark::kMillisecond);

void BM_TextRead_pugixml(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()));
}
BENCHMARK(BM_TextRead_pugixml)->Unit(benchmark::kMillisecond);

void BM_BinaryRead(benchmark::State& state)
{
    const std::string& binary = Binary();
    for (auto _ : state) {
        TNUXXMLDocument document;
        TNUXBinaryXMLParser(&document).Parse(reinterpret_cast<const Byte*>(binary.data()), NativeInt(binary.size()));
        benchmark::DoNotOptimize(document.Count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(binary.size()));
}
BENCHMARK(BM_BinaryRead)->Unit(benchmark::kMillisecond);

void BM_BinaryWrite(benchmark::State& state)
{
    TNUXXMLDocument& document = Sample();
    TMemoryStream stream;
    for (auto _ : state) {
        stream.SetPosition(0);
        document.SaveToStream(&stream, xdfBinary);
    }
    state.SetBytesProcessed(Int64(state.iterations()) * stream.Size());
}
BENCHMARK(BM_BinaryWrite)->Unit(benchmark::kMillisecond);

} // namespace
