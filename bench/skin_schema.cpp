// 2,000 skin objects of 20 properties each saved through the schema and
// loaded back, beside the bare XML write and parse of the same document in
// the same run. Counter vs_xml = our best time / the XML layer's best time
// for the same document, which leaves the schema's own overhead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "SkinEngine/Document/PYX.Schema.h"
#include "bench/BestTime.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/NumberText.h"

namespace {
// Sets the number of saved items and also of load targets; the two must agree, since loading pairs
// them by position.
constexpr int ObjectCount = 2000;

class TBenchItem : public TPersistent {
    DECLARE_CLASS(TBenchItem, TPersistent)
public:
    Integer FI0 = 0;
    Integer FI1 = 0;
    Integer FI2 = 0;
    Integer FI3 = 0;
    Integer FI4 = 0;
    Integer FI5 = 0;
    Integer FI6 = 0;
    Integer FI7 = 0;
    Integer FI8 = 0;
    Integer FI9 = 0;
    UnicodeString FS0;
    UnicodeString FS1;
    UnicodeString FS2;
    UnicodeString FS3;
    UnicodeString FS4;
    UnicodeString FS5;
    UnicodeString FS6;
    UnicodeString FS7;
    UnicodeString FS8;
    UnicodeString FS9;
};
} // namespace

// Ties each property name to its field, which is how the schema reaches the values. A field added
// to the class without a line here would not be part of the measured work. The macro stands
// outside the unnamed namespace, which is closed before it and reopened after.
IMPLEMENT_CLASS(TBenchItem, [](TClassBuilder<TBenchItem>& c) {
    c.Property(u"I0", &TBenchItem::FI0);
    c.Property(u"I1", &TBenchItem::FI1);
    c.Property(u"I2", &TBenchItem::FI2);
    c.Property(u"I3", &TBenchItem::FI3);
    c.Property(u"I4", &TBenchItem::FI4);
    c.Property(u"I5", &TBenchItem::FI5);
    c.Property(u"I6", &TBenchItem::FI6);
    c.Property(u"I7", &TBenchItem::FI7);
    c.Property(u"I8", &TBenchItem::FI8);
    c.Property(u"I9", &TBenchItem::FI9);
    c.Property(u"S0", &TBenchItem::FS0);
    c.Property(u"S1", &TBenchItem::FS1);
    c.Property(u"S2", &TBenchItem::FS2);
    c.Property(u"S3", &TBenchItem::FS3);
    c.Property(u"S4", &TBenchItem::FS4);
    c.Property(u"S5", &TBenchItem::FS5);
    c.Property(u"S6", &TBenchItem::FS6);
    c.Property(u"S7", &TBenchItem::FS7);
    c.Property(u"S8", &TBenchItem::FS8);
    c.Property(u"S9", &TBenchItem::FS9);
})

namespace {
// Owns the source objects, the skin whose resources every schema here is built on, and the saved
// text that the load benchmark parses.
struct TSample {
    std::vector<TPYXObjectPtr<TBenchItem>> Items;
    TPYXObjectPtr<TPYXSkin> Skin{New<TPYXSkin>()};
    std::string Text;
};

// Adds one "items" root with an "item" child per object, in the order of the vector. The load
// benchmark relies on that order and on the root being the document's first node.
void SaveItems(TSample& s, TNUXXMLDocument& document)
{
    TPYXSchema schema(s.Skin->Resources());
    TNUXXMLNode* root = document.Add("items");
    for (auto& item : s.Items)
        schema.SaveObject(item.get(), root->Add("item"));
}

std::string Text(TNUXXMLDocument& document)
{
    TMemoryStream stream;
    document.SaveToStream(&stream);
    // The length is passed explicitly, because the stream's memory is a run of bytes and not a
    // terminated string.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

TSample& Sample()
{
    static TSample sample = [] {
        TSample s;
        for (int i = 0; i < ObjectCount; ++i) {
            auto& item = s.Items.emplace_back(New<TBenchItem>());
        // Values shift by one per field and per object: item 5 holds 8 in FI3 and "text 8" in FS3.
        // The largest number is 1999 + 9 = 2008.
        item->FI0 = i + 0;
        item->FI1 = i + 1;
        item->FI2 = i + 2;
        item->FI3 = i + 3;
        item->FI4 = i + 4;
        item->FI5 = i + 5;
        item->FI6 = i + 6;
        item->FI7 = i + 7;
        item->FI8 = i + 8;
        item->FI9 = i + 9;
        item->FS0 = u"text " + IntToStr(i + 0);
        item->FS1 = u"text " + IntToStr(i + 1);
        item->FS2 = u"text " + IntToStr(i + 2);
        item->FS3 = u"text " + IntToStr(i + 3);
        item->FS4 = u"text " + IntToStr(i + 4);
        item->FS5 = u"text " + IntToStr(i + 5);
        item->FS6 = u"text " + IntToStr(i + 6);
        item->FS7 = u"text " + IntToStr(i + 7);
        item->FS8 = u"text " + IntToStr(i + 8);
        item->FS9 = u"text " + IntToStr(i + 9);
        }
        TNUXXMLDocument document;
        SaveItems(s, document);
        // Produced by the same two steps the save benchmark times, so the load benchmark reads
        // exactly what saving writes.
        s.Text = Text(document);
        return s;
    }();
    return sample;
}

// Each round times the reference beside ours, so that both best times come
// from as many runs on an equally busy machine. The time shown is ours alone.
void Measure(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& reference)
{
    // Starting from the largest duration lets the first round replace both values without a
    // special case.
    TBenchClock::duration referenceBest = TBenchClock::duration::max(), ours = TBenchClock::duration::max();
    for (auto _ : state) {
        referenceBest = std::min(referenceBest, BestTime(reference, 1));
        const TBenchClock::duration run = BestTime(work, 1);
        ours = std::min(ours, run);
        // Replaces the library's own clock for this round, which would have counted the reference
        // too. It takes effect only with UseManualTime in the registration.
        state.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    // Both counts are in the same clock ticks, so they divide directly: a best of 30 ms against 20
    // ms gives 1.5.
    state.counters["vs_xml"] = double(ours.count()) / double(referenceBest.count());
}

void BM_SchemaSave(benchmark::State& state)
{
    TSample& s = Sample();
    // Filled once before timing. The reference only writes this finished tree out, whereas our
    // side builds a new tree and then writes it, so the ratio includes the cost of building nodes.
    TNUXXMLDocument built;
    SaveItems(s, built);
    Measure(
        state,
        [&] {
            TNUXXMLDocument document;
            SaveItems(s, document);
            benchmark::DoNotOptimize(Text(document).size());
        },
        [&] { benchmark::DoNotOptimize(Text(built).size()); });
}

void BM_SchemaLoad(benchmark::State& state)
{
    TSample& s = Sample();
    // Created before timing and overwritten by every round, so creating the objects is not part of
    // the load time.
    std::vector<TPYXObjectPtr<TBenchItem>> targets;
    for (int i = 0; i < ObjectCount; ++i)
        targets.emplace_back(New<TBenchItem>());
    Measure(
        state,
        [&] {
            TNUXXMLDocument document;
            document.LoadFromString(s.Text);
            TPYXSchema schema(s.Skin->Resources());
            // The "items" root. Its children number ObjectCount, which keeps the index into
            // targets within range.
            TNUXXMLNode* root = document.Nodes(0);
            for (Integer i = 0; i < root->Count(); ++i)
                schema.LoadObject(targets[size_t(i)].get(), root->Nodes(i));
        },
        [&] {
            // The same parse as on our side with no objects filled, so the difference between the
            // two is the schema's share.
            TNUXXMLDocument document;
            document.LoadFromString(s.Text);
            benchmark::DoNotOptimize(document.Count());
        });
}
} // namespace

// Five rounds, of which Measure keeps the fastest for the ratio; the time shown is the average of
// our runs.
BENCHMARK(BM_SchemaSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SchemaLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
