// The signal analysis: our 2048-point forward transform and one visualizer
// record beside FFTW's single-precision plan of the same size in the same
// run. vs_fftw is FFTW's time over ours (above 1: ours is faster); a record
// takes three transforms, so its reference is three runs of the plan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fftw3.h>
#include <random>
#include <vector>

#include "NUX/Base/NUX.Math.Complex.h"
#include "SkinEngine/Providers/GUV.Visualizer.h"
#include "bench/BestTime.h"

namespace {
constexpr int Points = 2048;

std::vector<TComplex> Noise()
{
    std::mt19937 random(1);
    std::uniform_real_distribution<Single> value(-1, 1);
    std::vector<TComplex> x(Points);
    for (auto& c : x)
        c = {value(random), 0};
    return x;
}

// The best time of ARuns rounds of ATransforms plan executions.
TBenchClock::duration FftwTime(int ATransforms)
{
    std::vector<TComplex> input = Noise(), output(Points);
    auto* in = reinterpret_cast<fftwf_complex*>(input.data());
    auto* out = reinterpret_cast<fftwf_complex*>(output.data());
    fftwf_plan plan = fftwf_plan_dft_1d(Points, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
    const auto best = BestTime(
        [&] {
            for (int i = 0; i < ATransforms; ++i) {
                fftwf_execute(plan);
                benchmark::DoNotOptimize(output.data());
            }
        },
        2000);
    fftwf_destroy_plan(plan);
    return best;
}

void BM_GUVForward2048(benchmark::State& state)
{
    const auto reference = FftwTime(1);
    const std::vector<TComplex> input = Noise();
    TFastFourierTransform fft(fs2048);
    auto best = TBenchClock::duration::max();
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), fft.Buffer());
        best = std::min(best, BestTime([&] { fft.Transform(false); }, 1));
        benchmark::DoNotOptimize(fft.Buffer());
    }
    state.counters["vs_fftw"] = double(reference.count()) / double(best.count());
}

void BM_GUVVisualizerCalculate(benchmark::State& state)
{
    const auto reference = FftwTime(3);
    std::vector<Single> frames(2 * Points);
    for (int i = 0; i < Points; ++i)
        frames[size_t(2 * i)] = frames[size_t(2 * i + 1)] = Single(std::sin(i * 0.1));
    TGUVVisualizer visualizer;
    visualizer.SetSkipCount(Points);
    TORVOVisualData data{};
    auto best = TBenchClock::duration::max();
    for (auto _ : state) {
        Integer n = Points;
        visualizer.Feed(frames.data(), n);
        best = std::min(best, BestTime([&] { visualizer.Calculate(&data); }, 1));
        benchmark::DoNotOptimize(data.Spectrum[2][10]);
    }
    state.counters["vs_fftw"] = double(reference.count()) / double(best.count());
}
} // namespace

BENCHMARK(BM_GUVForward2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GUVVisualizerCalculate)->Unit(benchmark::kMicrosecond);
