#pragma once
// The best time of a number of rounds, for benchmarks that set a reference
// library's time beside ours in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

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

// Our best round and the reference's, timed alternately in the same run; the
// counter ACounter is the reference's time over ours (above 1: we are faster).
template <class Ours, class Reference>
void MeasureBeside(benchmark::State& AState, std::int64_t ABytes, const char* ACounter, Ours AOurs,
                   Reference AReference)
{
    TBenchClock::duration ours = TBenchClock::duration::max(), reference = TBenchClock::duration::max();
    for (auto _ : AState) {
        reference = std::min(reference, BestTime(AReference, 1));
        const TBenchClock::duration run = BestTime(AOurs, 1);
        ours = std::min(ours, run);
        AState.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    AState.SetBytesProcessed(std::int64_t(AState.iterations()) * ABytes);
    AState.counters[ACounter] = double(reference.count()) / double(ours.count());
}
