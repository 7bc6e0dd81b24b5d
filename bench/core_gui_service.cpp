// A plug-in form of 500 buttons made and read back through the GUI service
// (CreateControl, then ids 1 to 6 of each), beside making and reading the
// same NUX buttons directly. vs_direct is the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BestTime.h"
#include "Core/ORVO.Core.Services.GUI.Controls.Standard.h"
#include "Core/ORVO.Core.Services.GUI.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

// Two rounds build and discard the same kind of form, one through interface pointers handed out by
// the service, the other by constructing the NUX objects itself. Each round returns a sum of what
// it read, and the benchmark passes that to DoNotOptimize so the reads are kept. The service is
// created on first use, and its initializer also starts the units that both rounds depend on, so
// it has to be reached before either of them. The direct round is timed first, and the best
// service round is then divided by it.
constexpr int ControlCount = 500;

TComPtr<IORVOServiceUI>& Service()
{
    static TComPtr<IORVOServiceUI> service = [] {
        // The last argument 0 keeps an ORVO_BACKEND that is already set in the environment.
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIButtonsUnit});
        return TComPtr<IORVOServiceUI>(static_cast<IORVOServiceUI*>(New<TORVOCoreServiceUI>()));
    }();
    return service;
}

// What reading ids 1 to 6 of a control gives, summed so it is not dropped.
size_t ReadThroughService(IORVOPropertyList2* AControl)
{
    size_t total = 0;
    for (Integer id = 1; id <= 6; ++id) {
        Variant value;
        if (Succeeded(AControl->GetValueAsVariant(id, &value)))
            total += value.AsString().size();
    }
    return total;
}

size_t ServiceRound()
{
    IORVOServiceUI* service = Service().Get();
    IORVOUIForm* form = nullptr;
    service->CreateForm(0, 0, nullptr, nullptr, &form);
    size_t total = 0;
    for (int i = 0; i < ControlCount; ++i) {
        void* p = nullptr;
        service->CreateControl(form, form, nullptr, nullptr, IORVOUIButton::IID, &p);
        auto* button = static_cast<IORVOUIButton*>(p);
        // The cast moves between two interfaces of one object and takes no reference, so only the
        // pointer from CreateControl is released below.
        total += ReadThroughService(dynamic_cast<IORVOPropertyList2*>(button));
        button->_Release();
    }
    form->Release(0);
    form->_Release();
    return total;
}

size_t DirectRound()
{
    TForm* form = New<TForm>(nullptr, 0);
    size_t total = 0;
    for (int i = 0; i < ControlCount; ++i) {
        auto* button = New<TNUXButton>(form);
        button->SetParent(form);
        // Flags add 0 or 1 and strings add their length, so the sum depends on each read.
        total += size_t(button->Enabled()) + button->Hint().size() + button->Name().size() +
                 size_t(button->Parent() != nullptr) + size_t(button->Visible());
    }
    Free(form);
    return total;
}

void BM_GUIServiceFormOfButtons(benchmark::State& state)
{
    // Called for its side effect: DirectRound never asks for the service, so without this line it
    // would create a form before the units are started.
    Service();
    // Best rounds on both sides: the machine may be shared.
    const auto reference = BestTime([] { benchmark::DoNotOptimize(DirectRound()); }, 5);
    auto best = TBenchClock::duration::max();
    for (auto _ : state) {
        const auto start = TBenchClock::now();
        benchmark::DoNotOptimize(ServiceRound());
        best = std::min(best, TBenchClock::now() - start);
    }
    // Both are durations, so the quotient is a plain number: 6 ms over 4 ms gives 1.5, the service
    // being half as slow again.
    state.counters["vs_direct"] = std::chrono::duration<double>(best) / reference;
}

} // namespace

BENCHMARK(BM_GUIServiceFormOfButtons)->Unit(benchmark::kMillisecond);
