// A property edit on a running ORVO3SE skin form of 100 text displays: how
// much of the form's layer the edit repaints, and what that costs beside
// repainting the whole form in the same run. The layer is filled with a
// marker before each edit, so every pixel that differs from it afterwards
// was painted again. Counters: painted_px = pixels repainted per edit,
// of_form = the share of the form's pixels that is, vs_full = the edit's
// repaint time / a full repaint's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/classes/TypeInfo.h"
#include "platform/classes/Units.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.RTTI.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace {

using namespace v3;

constexpr Cardinal RepaintMarker = 0x01020304;

struct TRepaintSample {
    TPYXScene* Scene = nullptr;
    TPYXTextDisplay* Edited = nullptr;
};

TRepaintSample& RepaintSample()
{
    static TRepaintSample sample = [] {
        StartUnits({&HeadlessUnit, &FormsUnit});
        StartBridgeUnits();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXControlsUnit, &PYXDisplaysUnit});
        TRepaintSample s;
        s.Scene = New<TPYXScene>(nullptr, 0);
        s.Scene->SetName(u"Main");
        s.Scene->SetBorderStyle(bsNone);
        s.Scene->SetBounds(0, 0, 800, 600);
        auto* container = New<TPYXLayoutContainer>();
        container->SetName(u"MainContent");
        container->SetAlignment(laClient);
        container->SetParent(s.Scene->Layout());
        for (int c = 0; c < 100; ++c) {
            auto* text = New<TPYXTextDisplay>(s.Scene);
            text->SetName(u"Text" + IntToStr(c));
            text->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
            text->PlaceInfo()->SetMargins({(c % 10) * 80, (c / 10) * 60, 0, 0});
            text->PlaceInfo()->SetSize({72, 50});
            text->SetTemplate(u"Text " + IntToStr(c));
            text->Font()->SetColor(TColor(0xF0F0F0));
            text->SetContainer(container);
            if (c == 55)
                s.Edited = text;
        }
        s.Scene->Realign();
        // Edits invalidate through the window, as on screen.
        s.Scene->HandleNeeded();
        s.Scene->UpdateLayer(true);
        return s;
    }();
    return sample;
}

void MarkLayer(TNUXAlphaLayer* ALayer)
{
    std::fill_n(reinterpret_cast<Cardinal*>(ALayer->Bits()), ALayer->PixelCount(), RepaintMarker);
}

Int64 RepaintedPixels(TNUXAlphaLayer* ALayer)
{
    const Cardinal* pixels = reinterpret_cast<const Cardinal*>(ALayer->Bits());
    return std::count_if(pixels, pixels + ALayer->PixelCount(), [](Cardinal p) { return p != RepaintMarker; });
}

double RepaintSeconds(TPYXForm* AForm, bool AFull)
{
    const auto start = std::chrono::steady_clock::now();
    AForm->UpdateLayer(AFull);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PropertyEditRepaint(benchmark::State& state)
{
    TRepaintSample& s = RepaintSample();
    TNUXAlphaLayer* layer = s.Scene->Layer();
    const TPropInfo* property = GetPropInfo(s.Edited, u"Template");
    Int64 painted = 0, edits = 0;
    double edit = 0, full = 0;
    for (auto _ : state) {
        // What the inspector does: the property set by name from its text.
        TRTTIHelper::SetPropValue(s.Edited, property, edits % 2 ? u"Play" : u"Pause");
        state.PauseTiming();
        MarkLayer(layer);
        state.ResumeTiming();
        edit += RepaintSeconds(s.Scene, false);
        state.PauseTiming();
        painted += RepaintedPixels(layer);
        ++edits;
        state.ResumeTiming();
        full += RepaintSeconds(s.Scene, true);
    }
    state.counters["painted_px"] = double(painted) / double(edits);
    state.counters["of_form"] = double(painted) / double(edits) / double(layer->PixelCount());
    state.counters["vs_full"] = edit / full;
}
BENCHMARK(BM_PropertyEditRepaint)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
