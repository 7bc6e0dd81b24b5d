#pragma once
// The reference of the skin-image benchmarks: pixman's OVER composite of a
// full-HD picture, measured once per run, and a loop that reports a drawing's
// rate beside it. Counters: MPix/s, and vs_pixman = drawing rate / pixman rate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace pixman_over {

constexpr int W = 1920, H = 1080;

// Pixels per second of pixman OVER over W x H.
inline double Rate()
{
    static const double rate = [] {
        std::vector<uint32_t> src(size_t(W) * H, 0x80402010), dst(size_t(W) * H, 0);
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H); // warm the pages
        constexpr int Runs = 30;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Runs; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        pixman_image_unref(s);
        pixman_image_unref(d);
        return Runs * double(W) * H / elapsed.count();
    }();
    return rate;
}

// Runs draw once per iteration, each covering W x H, and reports the rates of
// the whole loop.
template <class F>
void Measure(benchmark::State& state, F&& draw)
{
    Rate();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        draw();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double rate = double(state.iterations()) * W * H / elapsed.count();
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
    state.counters["MPix/s"] = rate / 1e6;
    state.counters["vs_pixman"] = rate / Rate();
}

// The reference itself as a benchmark.
inline void BM_PixmanOver(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(W) * H, 0x80402010), dst(size_t(W) * H, 0);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
    Measure(state, [&] { pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H); });
    pixman_image_unref(s);
    pixman_image_unref(d);
}

} // namespace pixman_over
