// A nine-zone skin image drawn over a full-HD alpha layer (the way every
// control paints), next to a plain pixman OVER composite of the same area in
// the same run. Counters: MPix/s, and vs_pixman = skin image rate / pixman rate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"

namespace {

constexpr int W = 1920, H = 1080;

// Pixels per second of pixman OVER over W x H, measured once.
double PixmanRate()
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

// Runs draw once per iteration and reports the rates of the whole loop.
template <class F>
void Measure(benchmark::State& state, F&& draw)
{
    PixmanRate();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        draw();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double rate = double(state.iterations()) * W * H / elapsed.count();
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
    state.counters["MPix/s"] = rate / 1e6;
    state.counters["vs_pixman"] = rate / PixmanRate();
}

// Arg: 0 semi-transparent stretched, 1 semi-transparent tiled, 2 opaque stretched.
void BM_SkinImageNineZone(benchmark::State& state)
{
    const bool opaque = state.range(0) == 2;
    std::vector<TRGBQuad> bits(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        bits[size_t(i)] = opaque ? TRGBQuad{40, 80, 120, 255} : TRGBQuad{40, 80, 120, Byte(64 + i % 128)};
    TNUXSkinImage* image = New<TNUXSkinImage>();
    image->LoadFromBits(bits.data(), 64, 64);
    image->SetMargins({8, 8, 8, 8});
    image->SetStretchMode(state.range(0) == 1 ? isTile : isStretch);
    TNUXAlphaLayer* layer = New<TNUXAlphaLayer>(W, H);
    Measure(state, [&] { image->Draw(layer->Handle(), {0, 0, W, H}); });
    Free(layer);
    Free(image);
}
BENCHMARK(BM_SkinImageNineZone)->Arg(0)->Arg(1)->Arg(2);

void BM_PixmanOver(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(W) * H, 0x80402010), dst(size_t(W) * H, 0);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
    Measure(state, [&] { pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H); });
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOver);

} // namespace
