// AlphaBlend of a full-HD layer through the GDI layer, next to the plain
// pixman composite it rests on.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "platform/gfx/Gdi.h"

namespace {

// Two benchmarks blend a source layer over a destination of equal size, at constant alpha 255 and
// 128, so their results pair up by argument. A third shrinks a layer to a third of its width and
// height in halftone mode. TLayer supplies the GDI side with a bitmap already selected into its
// own memory DC.
constexpr int W = 1920, H = 1080;

struct TLayer {
    HBITMAP Bitmap;
    HDC DC;
    uint32_t* Bits;
    TLayer(uint32_t fill)
    {
        BITMAPINFO info{};
        // The negative height makes the rows run top-down, so Bits starts at the top left pixel.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB};
        void* bits;
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        Bits = static_cast<uint32_t*>(bits);
        for (int i = 0; i < W * H; ++i)
            Bits[i] = (i % 7) ? fill : 0;
        DC = CreateCompatibleDC(0);
        SelectObject(DC, Bitmap);
    }
    ~TLayer()
    {
        // The DC goes first, since GDI does not delete a bitmap that is still selected into one.
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
};

void BM_AlphaBlend(benchmark::State& state)
{
    // No colour byte of the source exceeds its alpha of 0x80, as premultiplied pixels require.
    TLayer src(0x80402010), dst(0xFF808080);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, Byte(state.range(0)), AC_SRC_ALPHA};
    for (auto _ : state)
        AlphaBlend(dst.DC, 0, 0, W, H, src.DC, 0, 0, W, H, bf);
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_AlphaBlend)->Arg(255)->Arg(128);

void BM_PixmanOver(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t(W) * H, 0x80402010), dst(size_t(W) * H, 0xFF808080);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
    // Multiplying by 257 widens 8 bits to 16: 255 becomes 65535 and 128 becomes 32896.
    pixman_color_t c{0, 0, 0, uint16_t(state.range(0) * 257)};
    pixman_image_t* m = state.range(0) == 255 ? nullptr : pixman_image_create_solid_fill(&c);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, W, H);
    state.SetItemsProcessed(state.iterations() * W * H);
    if (m)
        pixman_image_unref(m);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOver)->Arg(255)->Arg(128);

void BM_StretchHalftone(benchmark::State& state)
{
    TLayer src(0xFF402010), dst(0);
    SetStretchBltMode(dst.DC, HALFTONE);
    for (auto _ : state)
        StretchBlt(dst.DC, 0, 0, W / 3, H / 3, src.DC, 0, 0, W, H, SRCCOPY);
    // Counts source pixels, nine for each one written.
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_StretchHalftone);

} // namespace
