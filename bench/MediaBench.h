#pragma once
// Timing of the tag library beside TagLib on the same file in the same run:
// the ratio of their best times (counter "vs_taglib": above 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

using TMediaBenchClock = std::chrono::steady_clock;

inline TMediaBenchClock::duration MediaBenchBest(void (*run)(const std::string&), const std::string& file, int runs)
{
    TMediaBenchClock::duration best = TMediaBenchClock::duration::max();
    for (int i = 0; i < runs; ++i) {
        const TMediaBenchClock::time_point start = TMediaBenchClock::now();
        run(file);
        best = std::min(best, TMediaBenchClock::now() - start);
    }
    return best;
}

inline void MediaBenchMeasure(benchmark::State& state, void (*ours)(const std::string&),
                              void (*reference)(const std::string&), const std::string& file)
{
    const TMediaBenchClock::duration theirs = MediaBenchBest(reference, file, 8);
    TMediaBenchClock::duration best = TMediaBenchClock::duration::max();
    for (auto _ : state) {
        const TMediaBenchClock::time_point start = TMediaBenchClock::now();
        ours(file);
        best = std::min(best, TMediaBenchClock::now() - start);
    }
    state.counters["vs_taglib"] = double(theirs.count()) / double(best.count());
}
