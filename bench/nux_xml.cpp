// The XML readers and writers over two documents of several MB: a skin of
// controls with texts and escapes, and a skin schema of many small nodes with
// many short attributes. Each of our reads is timed beside pugixml reading
// the same text in the same run, and reported as the ratio of their best
// times (counter "vs_pugixml": above 1 is faster), which holds on a busy
// machine where absolute times do not. Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <string>

#include <malloc.h>

#include "NUX/Base/NUX.FileFormats.XML.h"

namespace {

// A skin of 30,000 controls with typical attributes, some text values and
// escapes, about 7 MB as indented UTF-8 text.
void BuildSkin(TNUXXMLDocument& document)
{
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

// A schema of 1,500 control classes, each with 24 properties described by
// nine short attributes and a few enumerated values: small nodes, many
// attributes, almost no text, about 6 MB.
void BuildSchema(TNUXXMLDocument& document)
{
    static constexpr const char16_t* Types[] = {u"Integer", u"Boolean", u"String", u"Color", u"Font", u"Image"};
    static constexpr const char16_t* Groups[] = {u"Layout", u"Look", u"Text", u"Behaviour", u"Data"};
    TNUXXMLNode* schema = document.Add("Schema");
    schema->Attributes()->Add("Version", u"4");
    for (Integer c = 0; c < 1500; ++c) {
        TNUXXMLNode* cls = schema->Add("Class");
        cls->Attributes()->Add("Name", u"TPYXSkinControl" + IntToStr(c));
        cls->Attributes()->Add("Parent", u"TPYXSkinControl" + IntToStr(c / 10));
        cls->Attributes()->Add("Icon", IntToStr(c % 64));
        for (Integer p = 0; p < 24; ++p) {
            TNUXXMLNode* property = cls->Add("Property");
            TNUXXMLAttributes* a = property->Attributes();
            a->Add("Name", u"Prop" + IntToStr(p));
            a->Add("Type", Types[p % 6]);
            a->Add("Default", IntToStr(p * 3));
            a->Add("Min", u"0");
            a->Add("Max", u"255");
            a->Add("Group", Groups[p % 5]);
            a->Add("Stored", u"1");
            a->Add("ReadOnly", p % 7 == 0 ? u"1" : u"0");
            a->Add("Index", p);
            if (p % 6 == 1)
                for (Integer v = 0; v < 2; ++v)
                    property->Add("Value")->Attributes()->Add("Id", v);
        }
    }
}

struct TSample {
    TNUXXMLDocument Document;
    std::string Text, Binary;
};

std::string Saved(TNUXXMLDocument& document, TNUXXMLDocumentFormat format)
{
    TMemoryStream stream;
    document.SaveToStream(&stream, format, {cfsLevelIndents, cfsEachNodeFromNewLine});
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

template <void (*Build)(TNUXXMLDocument&)>
const TSample& Sample()
{
    static const TSample* sample = [] {
        auto* s = new TSample;
        Build(s->Document);
        s->Text = Saved(s->Document, xdfText);
        s->Binary = Saved(s->Document, xdfBinary);
        return s;
    }();
    return *sample;
}

void ReadText(const std::string& text)
{
    TNUXXMLDocument document;
    document.LoadFromString(text);
    benchmark::DoNotOptimize(document.Count());
}

void ReadBinary(const std::string& binary)
{
    TNUXXMLDocument document;
    TNUXBinaryXMLParser(&document).Parse(reinterpret_cast<const Byte*>(binary.data()), NativeInt(binary.size()));
    benchmark::DoNotOptimize(document.Count());
}

void ReadPugixml(const std::string& text)
{
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(result.status);
}

using TClock = std::chrono::steady_clock;

// The heap keeps what it was given: glibc otherwise hands a freed heap top
// back to the system now and then, and the next read that needs it pays for
// fresh pages, which on a virtual machine costs more than the read itself.
// A program reading one document after another reads with a warm heap.
[[maybe_unused]] const bool WarmHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

TClock::duration Time(void (*read)(const std::string&), const std::string& input)
{
    TClock::time_point start = TClock::now();
    read(input);
    return TClock::now() - start;
}

// Times `read` of `input` and, beside each run, pugixml reading the
// document's text, so that both best times come from as many runs on an
// equally busy machine; reports pugixml's best time over ours. The time
// shown is ours alone.
template <void (*Build)(TNUXXMLDocument&)>
void MeasureAgainstPugixml(benchmark::State& state, void (*read)(const std::string&), const std::string& input)
{
    const std::string& text = Sample<Build>().Text;
    TClock::duration reference = TClock::duration::max(), ours = TClock::duration::max();
    for (auto _ : state) {
        reference = std::min(reference, Time(ReadPugixml, text));
        TClock::duration run = Time(read, input);
        ours = std::min(ours, run);
        state.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(input.size()));
    state.counters["vs_pugixml"] = double(reference.count()) / double(ours.count());
}

template <void (*Build)(TNUXXMLDocument&)>
void BM_TextRead(benchmark::State& state)
{
    MeasureAgainstPugixml<Build>(state, ReadText, Sample<Build>().Text);
}

template <void (*Build)(TNUXXMLDocument&)>
void BM_BinaryRead(benchmark::State& state)
{
    MeasureAgainstPugixml<Build>(state, ReadBinary, Sample<Build>().Binary);
}

template <void (*Build)(TNUXXMLDocument&)>
void BM_TextRead_pugixml(benchmark::State& state)
{
    const std::string& text = Sample<Build>().Text;
    for (auto _ : state)
        ReadPugixml(text);
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()));
}

template <void (*Build)(TNUXXMLDocument&)>
void BM_BinaryWrite(benchmark::State& state)
{
    const TNUXXMLDocument& document = Sample<Build>().Document;
    TMemoryStream stream;
    for (auto _ : state) {
        stream.SetPosition(0);
        const_cast<TNUXXMLDocument&>(document).SaveToStream(&stream, xdfBinary);
    }
    state.SetBytesProcessed(Int64(state.iterations()) * stream.Size());
}

BENCHMARK(BM_TextRead<BuildSkin>)->Name("BM_TextRead/Skin")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRead<BuildSchema>)->Name("BM_TextRead/Schema")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRead<BuildSkin>)->Name("BM_BinaryRead/Skin")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRead<BuildSchema>)->Name("BM_BinaryRead/Schema")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRead_pugixml<BuildSkin>)->Name("BM_TextRead_pugixml/Skin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRead_pugixml<BuildSchema>)->Name("BM_TextRead_pugixml/Schema")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryWrite<BuildSkin>)->Name("BM_BinaryWrite/Skin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryWrite<BuildSchema>)->Name("BM_BinaryWrite/Schema")->Unit(benchmark::kMillisecond);

} // namespace
