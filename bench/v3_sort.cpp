// ORVO3SE's string-list Sort of 200,000 file names, timed beside
// std::stable_sort with the same comparison in the same run and reported as
// the ratio of their best times (counter "vs_stable_sort": above 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.Classes.h"

namespace {

// Built on the first call and then shared, so both sorts get the same names in the same order. The
// seed is fixed, which repeats the input from run to run. At most 5000 * 30 = 150,000 different
// names can occur among 200,000, so equal names are certain.
const std::vector<UnicodeString>& Names()
{
    static const std::vector<UnicodeString> names = [] {
        std::mt19937 random(11);
        std::vector<UnicodeString> result;
        for (Integer i = 0; i < 200000; ++i)
            result.push_back(u"Artist " + IntToStr(Integer(random() % 5000)) + u" - Track " +
                             IntToStr(Integer(random() % 30)) + u".mp3");
        return result;
    }();
    return names;
}

void BM_StringListSort(benchmark::State& state)
{
    for (auto _ : state) {
        const auto ours = BestTime([] {
            v3::TNUXStringList list;
            // Reserving the full size keeps regrowth of the list out of the time.
            list.SetCapacity(Integer(Names().size()));
            for (const UnicodeString& name : Names())
                list.AddEx(name);
            list.Sort();
            benchmark::DoNotOptimize(list.GetString(0));
        }, 3);
        const auto reference = BestTime([] {
            // Sorting works on a copy, which leaves the shared names unsorted for the next run;
            // filling the container is timed on both sides.
            std::vector<UnicodeString> names = Names();
            std::stable_sort(names.begin(), names.end(),
                             [](const UnicodeString& a, const UnicodeString& b) { return v3::WideCompare(a, b, false) < 0; });
            benchmark::DoNotOptimize(names.front());
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        // Each iteration overwrites the counter, so the last one's ratio is reported.
        state.counters["vs_stable_sort"] = double(reference.count()) / double(ours.count());
    }
}

BENCHMARK(BM_StringListSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
