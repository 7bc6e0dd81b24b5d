#pragma once
// The reference of the skin-image benchmarks: pixman's OVER composite of a
// full-HD picture, timed alternately with a drawing of the same area in the
// same benchmark, each side on buffers made and warmed beside the other's:
// a rate taken once at start-up, before the heap and caches hold what the
// earlier benchmarks left, ran at more than twice the rate pixman reaches
// later in the same process. Counters: MPix/s, and vs_pixman = drawing rate /
// pixman rate, from the best time of each side.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "bench/BestTime.h"

namespace pixman_over {

constexpr int W = 1920, H = 1080;

// Half-transparent premultiplied pixels over a W x H target of their own.
class TComposite {
public:
    TComposite()
        : FSource(size_t(W) * H, 0x80402010), FTarget(size_t(W) * H, 0),
          FSourceImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, FSource.data(), W * 4)),
          FTargetImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, FTarget.data(), W * 4))
    {
    }
    ~TComposite()
    {
        pixman_image_unref(FSourceImage);
        pixman_image_unref(FTargetImage);
    }
    TComposite(const TComposite&) = delete;
    TComposite& operator=(const TComposite&) = delete;
    void operator()() const
    {
        pixman_image_composite32(PIXMAN_OP_OVER, FSourceImage, nullptr, FTargetImage, 0, 0, 0, 0, 0, 0, W, H);
    }

private:
    std::vector<uint32_t> FSource, FTarget;
    pixman_image_t *FSourceImage, *FTargetImage;
};

// Runs draw once per iteration, each covering W x H, with pixman's composite
// beside it.
template <class F>
void Measure(benchmark::State& state, F&& draw)
{
    const TComposite reference;
    reference(); // both sides warm: pages touched, code and tables loaded
    draw();
    TBenchClock::duration ours = TBenchClock::duration::max(), theirs = TBenchClock::duration::max();
    for (auto _ : state) {
        theirs = std::min(theirs, BestTime([&] { reference(); }, 1));
        ours = std::min(ours, BestTime([&] { draw(); }, 1));
    }
    const double rate = double(W) * H / std::chrono::duration<double>(ours).count();
    state.counters["MPix/s"] = rate / 1e6;
    state.counters["vs_pixman"] = double(theirs.count()) / double(ours.count());
}

// The reference against itself: vs_pixman reads 1 within the noise.
inline void BM_PixmanOver(benchmark::State& state)
{
    const TComposite composite;
    Measure(state, [&] { composite(); });
}

} // namespace pixman_over
