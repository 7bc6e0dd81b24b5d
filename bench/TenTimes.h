#pragma once
// How a path's time grows with its work: its best time at ten times the
// work over ten times its best time at one, the two timed alternately in the
// same run (counter "ten_vs_one": 1 is linear, above 1 grows faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/BestTime.h"

// AReset runs untimed after each round (an unload between loads).
template <class One, class Ten, class Reset>
void MeasureTenTimes(benchmark::State& AState, One AOne, Ten ATen, Reset AReset)
{
    TBenchClock::duration one = TBenchClock::duration::max(), ten = TBenchClock::duration::max();
    for (auto _ : AState) {
        one = std::min(one, BestTime(AOne, 1));
        AReset();
        const TBenchClock::duration run = BestTime(ATen, 1);
        AReset();
        ten = std::min(ten, run);
        AState.SetIterationTime(std::chrono::duration<double>(run).count());
    }
    AState.counters["ten_vs_one"] = double(ten.count()) / (10.0 * double(one.count()));
}

template <class One, class Ten>
void MeasureTenTimes(benchmark::State& AState, One AOne, Ten ATen)
{
    MeasureTenTimes(AState, AOne, ATen, [] {});
}
