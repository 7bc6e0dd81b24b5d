// Sorting a string list by the locale's order: the multi-threaded sorter (on
// the pool and on the calling thread) next to std::sort of the same items
// with the same comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "NUX/Base/NUX.Threading.Sorting.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Locale.h"

namespace {

// Three-way result: negative, zero or positive. BM_StdSort turns it into a less-than by testing
// for below zero, so equal texts count as neither before the other, as std::sort requires.
Integer CompareText(const TNUXStringListItem& a, const TNUXStringListItem& b)
{
    return WideCompare(a.FString, b.FString, false);
}

// File-name-like texts with shared prefixes, as the program's lists hold.
std::vector<UnicodeString> Texts(size_t count)
{
    static const char16_t* const prefixes[] = {u"Track ", u"track-", u"Skin.Textures.", u"Image", u"\u00C9t\u00E9 "};
    // The fixed seed gives every call the same sequence, so both benchmarks sort identical texts
    // for a given count.
    std::mt19937 random(1);
    std::vector<UnicodeString> texts(count);
    // Makes texts such as "Track 4711.png". Only 500,000 combinations exist, so a list of 100,000
    // can hold duplicates.
    for (UnicodeString& text : texts)
        text = prefixes[random() % 5] + AsciiToString(std::to_string(random() % 100000)) + u".png";
    return texts;
}

void Fill(TNUXStringList& list, const std::vector<UnicodeString>& texts)
{
    list.Clear();
    list.AdjustCapacity(Integer(texts.size()));
    for (const UnicodeString& text : texts)
        list.AddEx(text);
}

void BM_NUXSort(benchmark::State& state, bool threads)
{
    SetUserLocale(u"en-US");
    std::vector<UnicodeString> texts = Texts(size_t(state.range(0)));
    TNUXStringList list;
    for (auto _ : state) {
        // The sort works in place, so each pass needs the unsorted order back; the pause keeps
        // that refill out of the measured time.
        state.PauseTiming();
        Fill(list, texts);
        state.ResumeTiming();
        TNUXMultiThreadStringListSorter::Sort(&list, &CompareText, threads);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSort(benchmark::State& state)
{
    SetUserLocale(u"en-US");
    std::vector<UnicodeString> texts = Texts(size_t(state.range(0)));
    std::vector<TNUXStringListItem> items(texts.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Overwriting by index restores the unsorted order in items the last pass left sorted.
        for (size_t i = 0; i < texts.size(); ++i)
            items[i].FString = texts[i];
        state.ResumeTiming();
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return CompareText(a, b) < 0; });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Wall time is what counts here: the default CPU time covers the calling thread alone and would
// miss work done on the pool.
BENCHMARK_CAPTURE(BM_NUXSort, threaded, true)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NUXSort, single, false)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StdSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
