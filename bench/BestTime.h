#pragma once
// The best time of a number of rounds, for benchmarks that set a reference
// library's time beside ours in the same run.
#include <algorithm>
#include <chrono>

using TBenchClock = std::chrono::steady_clock;

template <class F>
TBenchClock::duration BestTime(F round, int runs)
{
    TBenchClock::duration best = TBenchClock::duration::max();
    for (int i = 0; i < runs; ++i) {
        TBenchClock::time_point start = TBenchClock::now();
        round();
        best = std::min(best, TBenchClock::now() - start);
    }
    return best;
}
