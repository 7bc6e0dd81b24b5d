// ORVO3SE's skinned form on the headless desktop with a compositing
// manager: a full layer update of a 1920 x 1080 form (clear, paint, alpha
// region check, UpdateLayeredWindow) beside pixman copying a surface of the
// same size in the same run, reported as the ratio of their best times
// (counter "vs_pixman_copy": above 1 is faster than the copy alone).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <vector>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

namespace {

using namespace v3;

constexpr int W = 1920, H = 1080;

// Fills what it is asked to paint with an opaque colour.
class TBenchForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;

protected:
    void PaintWindow(HDC DC) override
    {
        RECT box;
        GetClipBox(DC, &box);
        TNUXAlphaLayer* layer = Layer();
        const Integer right = std::min<Integer>(box.right, layer->Width());
        for (Integer y = std::max<Integer>(box.top, 0); y < std::min<Integer>(box.bottom, layer->Height()); ++y) {
            TRGBQuad* row = layer->Bits() + size_t(y) * size_t(layer->Width());
            std::fill(row + std::max<Integer>(box.left, 0), row + right, TRGBQuad{160, 80, 40, 255});
        }
    }
};

void BM_FullLayerUpdateAndPush(benchmark::State& state)
{
    StartUnits({&HeadlessUnit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit,
                &NUXControlsUnit});
    HeadlessBackend().SetComposited(true);
    auto* form = New<TBenchForm>(nullptr, 0);
    form->SetBounds(0, 0, W, H);
    form->Show();
    form->UpdateLayer(true);

    std::vector<uint32_t> src(size_t(W) * H, 0xFF2850A0), dst(size_t(W) * H);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);

    for (auto _ : state) {
        const auto ours = BestTime([&] { form->UpdateLayer(true); }, 5);
        const auto reference =
            BestTime([&] { pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H); }, 5);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_pixman_copy"] = double(reference.count()) / double(ours.count());
    }
    state.SetItemsProcessed(Int64(state.iterations()) * W * H * 5);
    pixman_image_unref(s);
    pixman_image_unref(d);
    Free(form);
    StopUnits();
}

BENCHMARK(BM_FullLayerUpdateAndPush)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
