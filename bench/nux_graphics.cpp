// Blending a full-HD alpha layer onto another, next to a plain pixman
// composite of the same area in the same run, and the table-driven pixel
// loops. items_per_second counts pixels; BM_LayerVsPixman gives megapixels
// per second of both and the ratio of the layer's time to pixman's.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <memory>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"

namespace {

constexpr int W = 1920, H = 1080;

// Layers come from New, so the unique_ptr must release them with Free and not with its default
// delete.
struct TFreeObject {
    void operator()(TObject* obj) const { Free(obj); }
};
using TLayer = std::unique_ptr<TNUXAlphaLayer, TFreeObject>;

// Every seventh pixel is fully clear, so the blend meets both kinds. The pattern shifts from row
// to row: 1920 % 7 is 2, so row 0 has its first clear pixel at x = 0 and row 1 at x = 5.
TLayer MakeLayer(Cardinal fill)
{
    TLayer layer(New<TNUXAlphaLayer>(W, H));
    auto* p = reinterpret_cast<Cardinal*>(layer->Colors());
    for (int i = 0; i < W * H; ++i)
        p[i] = (i % 7) ? fill : 0;
    return layer;
}

void SetPixels(benchmark::State& state, Int64 pixelsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

void BM_LayerAlphaBlend(benchmark::State& state)
{
    TLayer src = MakeLayer(0x80402010), dst = MakeLayer(0xFF808080);
    const Byte alpha = Byte(state.range(0));
    // The target is not reset, so each pass blends onto the result of the one before.
    for (auto _ : state)
        src->DrawAlphaBlend(dst->Handle(), TPoint{0, 0}, alpha);
    SetPixels(state, Int64(W) * H);
}
BENCHMARK(BM_LayerAlphaBlend)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

// The composite AlphaBlend rests on, over the same kind of memory.
struct TPixmanPair {
    // The pixman images use this memory directly, without a copy. The vectors must therefore not
    // be resized while S and D exist; the destructor releases the images before the vectors go.
    std::vector<uint32_t> Src, Dst;
    pixman_image_t *S, *D, *M = nullptr;
    explicit TPixmanPair(int alpha) : Src(size_t(W) * H), Dst(size_t(W) * H)
    {
        for (int i = 0; i < W * H; ++i) {
            Src[size_t(i)] = (i % 7) ? 0x80402010 : 0;
            Dst[size_t(i)] = (i % 7) ? 0xFF808080 : 0;
        }
        // The stride is given in bytes: 1920 pixels of 4 bytes make 7680.
        S = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, Src.data(), W * 4);
        D = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, Dst.data(), W * 4);
        // At 255 the mask stays null and pixman composites without one, so the two Arg values time
        // different pixman paths.
        if (alpha != 255) {
            // Multiplying by 257 spreads 8 bits evenly over pixman's 16: 255 becomes 65535 and 128
            // becomes 32896 (0x8080). The colour parts can stay 0, because only the mask's alpha
            // is used here.
            pixman_color_t c{0, 0, 0, uint16_t(alpha * 257)};
            M = pixman_image_create_solid_fill(&c);
        }
    }
    ~TPixmanPair()
    {
        if (M)
            pixman_image_unref(M);
        pixman_image_unref(S);
        pixman_image_unref(D);
    }
    void Composite() { pixman_image_composite32(PIXMAN_OP_OVER, S, M, D, 0, 0, 0, 0, 0, 0, W, H); }
};

void BM_PixmanOver(benchmark::State& state)
{
    TPixmanPair pair(int(state.range(0)));
    for (auto _ : state)
        pair.Composite();
    SetPixels(state, Int64(W) * H);
}
BENCHMARK(BM_PixmanOver)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so the ratio compares like with like.
void BM_LayerVsPixman(benchmark::State& state)
{
    TLayer src = MakeLayer(0x80402010), dst = MakeLayer(0xFF808080);
    TPixmanPair pair(int(state.range(0)));
    const Byte alpha = Byte(state.range(0));
    using TClock = std::chrono::steady_clock;
    TClock::duration layerTime{}, pixmanTime{};
    for (auto _ : state) {
        // Three clock readings bound the two parts; t1 ends the layer's time and starts pixman's,
        // so nothing falls between them.
        const auto t0 = TClock::now();
        src->DrawAlphaBlend(dst->Handle(), TPoint{0, 0}, alpha);
        const auto t1 = TClock::now();
        pair.Composite();
        const auto t2 = TClock::now();
        layerTime += t1 - t0;
        pixmanTime += t2 - t1;
    }
    const double pixels = double(state.iterations()) * W * H;
    const double layerSeconds = std::chrono::duration<double>(layerTime).count();
    const double pixmanSeconds = std::chrono::duration<double>(pixmanTime).count();
    // Computed by hand from the separate sums, because the benchmark's own time covers both
    // blends. Ten iterations are 20.736 million pixels; with 0.02 s spent in the layer that gives
    // 1036.8 MP/s.
    state.counters["layer MP/s"] = pixels / 1e6 / layerSeconds;
    state.counters["pixman MP/s"] = pixels / 1e6 / pixmanSeconds;
    // Above 1 the layer is slower than pixman: 0.03 s against 0.02 s gives 1.5.
    state.counters["ratio"] = layerSeconds / pixmanSeconds;
}
BENCHMARK(BM_LayerVsPixman)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

// The per-pixel blend of skin-image mixing and mirrors.
void BM_PixelAlphaBlendLoop(benchmark::State& state)
{
    TLayer src = MakeLayer(0x80402010), dst = MakeLayer(0xFF808080);
    TRGBQuad* d = dst->Colors();
    const TRGBQuad* s = src->Colors();
    for (auto _ : state) {
        for (int i = 0; i < W * H; ++i)
            TNUXPixel::AlphaBlend(d[i], s[i], 128, true);
        // Keeps the compiler from treating the blended pixels as unused and dropping the loop.
        benchmark::DoNotOptimize(d);
    }
    SetPixels(state, Int64(W) * H);
}
BENCHMARK(BM_PixelAlphaBlendLoop)->Unit(benchmark::kMillisecond);

void BM_PremultiplyRoundTrip(benchmark::State& state)
{
    TLayer layer = MakeLayer(0x80FF8040);
    for (auto _ : state) {
        TNUXPixel::Unpremultiply(layer->Colors(), W * H);
        TNUXPixel::Premultiply(layer->Colors(), W * H);
        benchmark::DoNotOptimize(layer->Colors());
    }
    // Each iteration passes over the layer twice, so it counts 4,147,200 pixels and not 2,073,600.
    SetPixels(state, 2 * Int64(W) * H);
}
BENCHMARK(BM_PremultiplyRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
