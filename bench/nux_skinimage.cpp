// A nine-zone skin image drawn over a full-HD alpha layer (the way every
// control paints), next to a plain pixman OVER composite of the same area in
// the same run. Counters: MPix/s, and vs_pixman = skin image rate / pixman rate.
#include <vector>

#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "bench/PixmanOver.h"

namespace {

using pixman_over::H;
using pixman_over::W;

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
    pixman_over::Measure(state, [&] { image->Draw(layer->Handle(), {0, 0, W, H}); });
    Free(layer);
    Free(image);
}
BENCHMARK(BM_SkinImageNineZone)->Arg(0)->Arg(1)->Arg(2);

BENCHMARK(pixman_over::BM_PixmanOver)->Name("BM_PixmanOver");

} // namespace
