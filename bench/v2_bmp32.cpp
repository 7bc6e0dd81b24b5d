// ORVO2SE's 32-bit skin bitmap drawn with DrawAlpha (per-pixel alpha and an
// opacity of 200) over a 1024 x 1024 surface, timed beside pixman's OVER of
// the same size in the same run and reported as the ratio of their best times
// (counter "vs_pixman": above 1 is faster). DrawAlpha also copies the area
// into its own buffer and back.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "bench/BestTime.h"
#include "version2/Toolkit/DrelvoBitmap32.h"

namespace {

constexpr int Side = 1024;

void BM_DrawAlpha(benchmark::State& state)
{
    v2::TDrelvoBitmap32 image;
    image.SetSize(Side, Side);
    for (int i = 0; i < Side * Side; ++i)
        image.Pixels()[i] = {40, 80, 120, Byte(i % 251 + 2)};
    BITMAPINFO info{};
    info.bmiHeader = v2::InitBitmapInfoHeader32(Side, -Side);
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, surface);

    std::vector<uint32_t> src(size_t(Side) * Side), dst(size_t(Side) * Side, 0xFF203040);
    for (int i = 0; i < Side * Side; ++i) {
        const uint32_t a = uint32_t(i % 251 + 2) * 200 / 255; // premultiplied, at the same opacity
        src[size_t(i)] = a << 24 | (120 * a / 255) << 16 | (80 * a / 255) << 8 | (40 * a / 255);
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, src.data(), Side * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, Side, Side, dst.data(), Side * 4);

    for (auto _ : state) {
        const auto ours = BestTime([&] { image.DrawAlpha(dc, {0, 0, Side, Side}, 200); }, 5);
        const auto reference = BestTime(
            [&] { pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, Side, Side); }, 5);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_pixman"] = double(reference.count()) / double(ours.count());
    }
    state.SetItemsProcessed(Int64(state.iterations()) * Side * Side * 5);
    pixman_image_unref(s);
    pixman_image_unref(d);
    DeleteDC(dc);
    DeleteObject(surface);
}

BENCHMARK(BM_DrawAlpha)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
