// Skin windows' layer on the headless desktop with a compositing manager: a
// 1920 x 1080 form repainting a 50 x 50 dirty rectangle against repainting
// all of it (the cost should follow the dirty area), and the window mask of
// a full-HD layer with holes, built in one go against OR-ing its one-row runs
// one at a time (the reference, on a tenth of the rows).
#include <benchmark/benchmark.h>

#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"
#include "platform/gfx/Region.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

// Fills what it is asked to paint with an opaque colour.
class TPYXBenchSkinWindow : public TPYXLayeredWindow {
public:
    using TPYXLayeredWindow::TPYXLayeredWindow;

protected:
    void PaintWindow(HDC DC) override
    {
        RECT box;
        GetClipBox(DC, &box);
        TNUXAlphaLayer* layer = Layer();
        for (Integer y = std::max<Integer>(box.top, 0); y < std::min(box.bottom, layer->Height()); ++y) {
            TRGBQuad* row = layer->Colors() + size_t(y) * size_t(layer->Width());
            for (Integer x = std::max<Integer>(box.left, 0); x < std::min(box.right, layer->Width()); ++x)
                row[x] = TRGBQuad{40, 80, 160, 255};
        }
    }
};

TPYXBenchSkinWindow* BenchSkinWindow()
{
    static TPYXBenchSkinWindow* window = [] {
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit});
        HeadlessBackend().SetComposited(true);
        auto* w = New<TPYXBenchSkinWindow>(nullptr, 0);
        w->SetBorderStyle(bsNone);
        w->SetPosition(poDesigned);
        w->SetBounds(0, 0, 1920, 1080);
        w->Show();
        w->UpdateLayer(true);
        return w;
    }();
    return window;
}

void BM_UpdateLayerDirty50x50(benchmark::State& state)
{
    TPYXBenchSkinWindow* window = BenchSkinWindow();
    Integer i = 0;
    for (auto _ : state) {
        const Integer x = (i++ * 37) % 1800;
        window->Invalidate(TRect{x, 500, x + 50, 550}, false);
        window->UpdateLayer(false);
    }
}
BENCHMARK(BM_UpdateLayerDirty50x50)->Unit(benchmark::kMicrosecond);

void BM_UpdateLayerFull(benchmark::State& state)
{
    TPYXBenchSkinWindow* window = BenchSkinWindow();
    for (auto _ : state)
        window->UpdateLayer(true);
}
BENCHMARK(BM_UpdateLayerFull)->Unit(benchmark::kMicrosecond);

// Opaque with a transparent 7 x 7 hole every 16 pixels.
TNUXAlphaLayer* BenchMaskLayer(Integer AHeight)
{
    auto* layer = New<TNUXAlphaLayer>(1920, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < 1920; ++x)
            layer->Colors()[size_t(y) * 1920 + size_t(x)] =
                x % 16 < 7 && y % 16 < 7 ? TRGBQuad{} : TRGBQuad{10, 20, 30, 255};
    return layer;
}

void BM_CreateLayerMask(benchmark::State& state)
{
    TNUXAlphaLayer* layer = BenchMaskLayer(Integer(state.range(0)));
    for (auto _ : state)
        DeleteObject(TPYXMaskHelper::CreateLayerMask(layer, 128));
    Free(layer);
}
BENCHMARK(BM_CreateLayerMask)->Arg(108)->Arg(1080)->Unit(benchmark::kMillisecond);

// The reference: each run OR-ed into the region as it is found.
void BM_CreateLayerMaskOneRunAtATime(benchmark::State& state)
{
    TNUXAlphaLayer* layer = BenchMaskLayer(Integer(state.range(0)));
    for (auto _ : state) {
        HRGN result = CreateRectRgn(0, 0, 0, 0);
        for (Integer y = 0; y < layer->Height(); ++y) {
            Integer x = 0;
            while (x < 1920) {
                while (x < 1920 && layer->Colors()[size_t(y) * 1920 + size_t(x)].rgbReserved < 128)
                    ++x;
                const Integer start = x;
                while (x < 1920 && layer->Colors()[size_t(y) * 1920 + size_t(x)].rgbReserved >= 128)
                    ++x;
                if (x > start) {
                    HRGN run = CreateRectRgn(start, y, x, y + 1);
                    CombineRgn(result, result, run, RGN_OR);
                    DeleteObject(run);
                }
            }
        }
        DeleteObject(result);
    }
    Free(layer);
}
BENCHMARK(BM_CreateLayerMaskOneRunAtATime)->Arg(108)->Unit(benchmark::kMillisecond);

} // namespace
