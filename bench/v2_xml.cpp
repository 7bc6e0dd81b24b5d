// ORVO2SE's XML reader over a layout-style document of several MB (nested
// items with the layout attributes and texts), timed beside pugixml reading
// the same text in the same run and reported as the ratio of their best
// times (counter "vs_pugixml": above 1 is faster).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version2/Toolkit/MyXML.h"

namespace {

// 200 panels of 100 items, each with two nested items and a text.
const std::string& LayoutText()
{
    static const std::string text = [] {
        auto* document = New<v2::TMyXMLDocument>();
        for (Integer panel = 0; panel < 200; ++panel) {
            v2::TMyXMLNode* p = document->Root->AddChild("item");
            p->WriteAttribute("Align", "Client");
            p->WriteAttribute("Control", "Panel" + std::to_string(panel));
            for (Integer i = 0; i < 100; ++i) {
                v2::TMyXMLNode* item = p->AddChild("item");
                item->WriteAttribute("Align", i % 2 ? "Left" : "Top");
                item->WriteAttribute("Level", std::to_string(i));
                item->WriteAttribute("ResizeW", "1");
                item->WriteAttribute("Control", "Button%20" + std::to_string(i));
                item->AddChild("item Align=\"Right\" Level=\"0\"");
                item->AddChild("title")->Text = "Caption " + std::to_string(i);
            }
        }
        TMemoryStream stream;
        document->SaveToStream(&stream);
        Free(document);
        return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }();
    return text;
}

void BM_LayoutRead(benchmark::State& state)
{
    const std::string& text = LayoutText();
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            auto* document = New<v2::TMyXMLDocument>();
            document->LoadFromString(text);
            benchmark::DoNotOptimize(document->Root->GetCount());
            Free(document);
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

BENCHMARK(BM_LayoutRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
