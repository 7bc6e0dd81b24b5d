// A property edit on a running skin form of 100 buttons: how much of the
// form's layer the edit repaints, and what that costs beside repainting the
// whole form in the same run. The layer is filled with a marker before each
// edit, so every pixel that differs from it afterwards was painted again.
// Counters: painted_px = pixels repainted per edit, of_form = the share of
// the form's pixels that is, vs_full = the edit's repaint time / a full
// repaint's time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "bench/ScratchProfile.h"
#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.RTTI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

constexpr Cardinal RepaintMarker = 0x01020304;

struct TRepaintSample {
    TPYXMainScene* Main = nullptr;
    TPYXButton* Edited = nullptr;
};

TRepaintSample& RepaintSample()
{
    static TRepaintSample sample = [] {
        const auto& profile = ScratchProfile("bench-repaint");
        CoreConfigInitialize(profile.u16string());
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit,
                    &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXControlsButtonsUnit, &PYXSceneUnit, &PYXSceneControllerUnit, &PYXManagerUnit});
        TRepaintSample s;
        s.Main = New<TPYXMainScene>(SkinEngineManager(), 0);
        s.Main->SetName(u"Main");
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetAlignment(laClient);
        panel->SetAutoSize(false);
        panel->SizeMinimal()->SetValue(TSize{800, 600});
        panel->Color()->SetValue(0xFF203040);
        panel->SetParent(s.Main->Layout());
        for (int c = 0; c < 100; ++c) {
            auto* button = New<TPYXButton>(nullptr);
            button->SetName(u"Button" + IntToStr(c));
            button->PlaceInfo()->SetAnchors({akLeft, akTop});
            button->PlaceInfo()->Margins()->SetValue(TRect{(c % 10) * 80, (c / 10) * 60, 0, 0});
            button->PlaceInfo()->Size()->SetValue(TSize{72, 50});
            button->SetCaption(u"Button " + IntToStr(c));
            button->SetParent(panel);
            if (c == 55)
                s.Edited = button;
        }
        s.Main->SetBounds(0, 0, 800, 600);
        // Edits invalidate through the window, as on screen.
        s.Main->HandleNeeded();
        s.Main->UpdateLayer(true);
        return s;
    }();
    return sample;
}

void MarkLayer(TNUXAlphaLayer* ALayer)
{
    std::fill_n(reinterpret_cast<Cardinal*>(ALayer->Colors()), ALayer->Pixels(), RepaintMarker);
}

Int64 RepaintedPixels(TNUXAlphaLayer* ALayer)
{
    const Cardinal* pixels = reinterpret_cast<const Cardinal*>(ALayer->Colors());
    return std::count_if(pixels, pixels + ALayer->Pixels(), [](Cardinal p) { return p != RepaintMarker; });
}

double RepaintSeconds(TPYXLayeredWindow* AForm, bool AForce)
{
    const auto start = std::chrono::steady_clock::now();
    AForm->UpdateLayer(AForce);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PropertyEditRepaint(benchmark::State& state)
{
    TRepaintSample& s = RepaintSample();
    TNUXAlphaLayer* layer = s.Main->Layer();
    Int64 painted = 0, edits = 0;
    double edit = 0, full = 0;
    for (auto _ : state) {
        // What the inspector does: the property set by name from its text.
        TRTTI::SetPropValue(s.Edited, u"Caption", edits % 2 ? u"Play" : u"Pause");
        state.PauseTiming();
        MarkLayer(layer);
        state.ResumeTiming();
        edit += RepaintSeconds(s.Main, false);
        state.PauseTiming();
        painted += RepaintedPixels(layer);
        ++edits;
        state.ResumeTiming();
        full += RepaintSeconds(s.Main, true);
    }
    state.counters["painted_px"] = double(painted) / double(edits);
    state.counters["of_form"] = double(painted) / double(edits) / double(layer->Pixels());
    state.counters["vs_full"] = edit / full;
}
BENCHMARK(BM_PropertyEditRepaint)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
