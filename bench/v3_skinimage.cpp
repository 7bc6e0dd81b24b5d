// ORVO3SE's nine-zone skin image drawn over a full-HD 32-bit target, next to
// a plain pixman OVER composite of the same area in the same run. Counters:
// MPix/s, and vs_pixman = skin image rate / pixman rate.
#include <vector>

#include "bench/PixmanOver.h"
#include "platform/classes/Units.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace {

using pixman_over::H;
using pixman_over::W;

// Arg: 0 semi-transparent stretched, 1 semi-transparent tiled, 2 opaque stretched.
void BM_V3SkinImageNineZone(benchmark::State& state)
{
    StartUnits({&v3::NUXGraphicsUnit});
    const bool opaque = state.range(0) == 2;
    v3::TNUXSkinImage image(v3::iafOriginal);
    image.SetSize(64, 64);
    for (int i = 0; i < 64 * 64; ++i)
        image.Bits()[i] = opaque ? v3::TRGBQuad{40, 80, 120, 255} : v3::TRGBQuad{40, 80, 120, Byte(64 + i % 128)};
    image.Changed();
    image.SetMargins({8, 8, 8, 8});
    image.SetStretchMode(state.range(0) == 1 ? v3::mbsTile : v3::mbsStretch);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(W, H);
    HDC dc = target.Canvas()->Handle();
    pixman_over::Measure(state, [&] { image.Draw(dc, {0, 0, W, H}, 0); });
}
BENCHMARK(BM_V3SkinImageNineZone)->Arg(0)->Arg(1)->Arg(2);

BENCHMARK(pixman_over::BM_PixmanOver)->Name("BM_PixmanOver");

} // namespace
