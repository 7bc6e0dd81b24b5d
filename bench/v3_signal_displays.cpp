// One block of analysed audio through ORVO3SE's spectrum, spectrogram and
// waveform displays of 400 x 100 (the update, then a paint of the whole
// display), beside pixman filling the same area in the same run (counter
// "vs_pixman_fill": the fill's time over ours; above 1 is faster than it).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <vector>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace {

using namespace v3;

constexpr int W = 400, H = 100;

// A block whose levels move with the round, so the displays never rest.
void FillBlock(TPYXVisualData& AData, int ARound)
{
    for (int i = 0; i < 256; ++i) {
        const Single level = Single(40.0 * (1 + std::sin(0.05 * i + 0.3 * ARound)));
        AData.SpectrumLeft[i] = AData.SpectrumRight[i] = AData.SpectrumCommon[i] = level;
    }
    for (int i = 0; i < 512; ++i)
        AData.WaveFormLeft[i] = AData.WaveFormRight[i] = Single(std::sin(0.1 * (i + ARound)));
}

template <class T>
void BM_BlockThroughDisplay(benchmark::State& state)
{
    StartUnits({&HeadlessUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit});
    auto* layout = New<TPYXLayout>(nullptr);
    auto* container = New<TPYXLayoutContainer>(nullptr);
    container->SetAlignment(laClient);
    container->SetParent(layout);
    auto* display = New<T>(nullptr);
    display->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    display->PlaceInfo()->SetSize({W, H});
    display->SetContainer(container);
    layout->Realign({0, 0, W, H});

    TBitmap canvas;
    canvas.SetPixelFormat(pf32bit);
    canvas.SetSize(W, H);
    std::vector<uint32_t> pixels(size_t(W) * H);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels.data(), W * 4);
    const pixman_color_t grey{0x8000, 0x8000, 0x8000, 0xFFFF};
    const pixman_box32_t box{0, 0, W, H};

    TPYXVisualData data{};
    int round = 0;
    MeasureBeside(
        state, Int64(W) * H * 4, "vs_pixman_fill",
        [&] {
            FillBlock(data, ++round);
            display->VisualDataChanged(data);
            display->DrawContent(canvas.Canvas());
        },
        [&] { pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &grey, 1, &box); });

    pixman_image_unref(target);
    Free(layout);
    StopUnits();
}

BENCHMARK(BM_BlockThroughDisplay<TPYXSpectrumDisplay>)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_BlockThroughDisplay<TPYXSpectrogramDisplay>)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_BlockThroughDisplay<TPYXWaveFormDisplay>)->UseManualTime()->Iterations(2000);

} // namespace
