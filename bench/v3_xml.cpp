// ORVO3SE's XML reader over a skin document of several MB, timed beside
// pugixml reading the same text in the same run and reported as the ratio of
// their best times (counter "vs_pugixml": above 1 is faster).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.XML.h"

namespace {

// 30 forms of 1,000 controls with typical attributes, texts and escapes.
const std::string& SkinText()
{
    static const std::string text = [] {
        v3::TNUXXMLDocument document;
        v3::TNUXXMLNode* skin = document.Add("Skin");
        for (Integer form = 0; form < 30; ++form) {
            v3::TNUXXMLNode* f = skin->Add("Form");
            f->Attributes()->Add("Name", u"Form" + IntToStr(form));
            for (Integer i = 0; i < 1000; ++i) {
                v3::TNUXXMLNode* c = f->Add("Control");
                v3::TNUXXMLAttributes* a = c->Attributes();
                a->Add("Class", u"TPYXButton");
                a->Add("Name", u"Button" + IntToStr(i));
                a->SetValueAsRect("Rect", TRect{i, i * 2, i + 100, i * 2 + 24});
                a->Add("Hint", u"Play & pause \u00AB\u00E9\u00BB");
                c->Add("Caption")->SetText(u"Caption <" + IntToStr(i) + u">");
            }
        }
        TMemoryStream stream;
        document.SaveToStream(&stream);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }();
    return text;
}

void BM_TextRead(benchmark::State& state)
{
    const std::string& text = SkinText();
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            v3::TNUXXMLDocument document;
            document.LoadFromString(text);
            benchmark::DoNotOptimize(document.Count());
        }, 3);
        const auto reference = BestTime([&] {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()).status);
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_pugixml"] = double(reference.count()) / double(ours.count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()) * 3);
}

BENCHMARK(BM_TextRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
