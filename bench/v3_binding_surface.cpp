// The bindings diagram as a user drags links about: a relayout (boxes,
// validation, routing) and a repaint of a surface with 40 target rows, 10
// sources and 40 crossing links, beside the version 4 surface laying out and
// painting the same cards and links in the same run (counter "vs_v4": below
// 1 is slower than it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "bench/BestTime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"

namespace {

constexpr int TargetRows = 40;
constexpr int SourceCount = 10;
constexpr int RowsPerSource = 4;
constexpr int LinkCount = 40;
constexpr int Rounds = 20;

struct TAbortOnException {
    void Handle(TObject*, Exception& E)
    {
        fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
        abort();
    }
};

UnicodeString RowName(const char* APrefix, int AIndex) { return AsciiToString(APrefix + std::to_string(AIndex)); }

// Link i joins target row i to a source row far from its level, so that
// every vertical run crosses others.
int SourceOf(int ALink) { return (SourceCount - 1 - ALink % SourceCount); }
int SourceRowOf(int ALink) { return (ALink / SourceCount) % RowsPerSource; }

void BM_BindingSurfaceRelayout(benchmark::State& state)
{
    setenv("ORVO_BACKEND", "headless", 0);
    StartUnits({&HeadlessUnit, &FormsUnit});
    v3::StartBridgeUnits();
    StartUnits({&v3::NUXSysUtilsUnit, &v3::NUXStringsUtilsUnit, &v3::NUXClassesLinksUnit, &v3::NUXThreadingUnit,
                &v3::NUXGdiPlusUnit, &v3::NUXGraphicsUnit, &v3::NUXStylesUnit, &v3::NUXAnimationUnit,
                &v3::NUXControlsUnit});
    // A fault in painting ends the run rather than waiting in a message box.
    static TAbortOnException abortOnException;
    Application->SetOnException(TExceptionEvent(&abortOnException, &TAbortOnException::Handle));
    TForm* host = New<TForm>(nullptr, 0);
    host->SetBounds(0, 0, 1800, 1000);
    host->Show();

    auto* ours = New<v3::TORVOSEVisualBindingSurface>(host);
    ours->SetParent(host);
    ours->SetBounds(0, 0, 900, 1000);
    auto* reference = New<TNUXBindingSurface>(host);
    reference->SetParent(host);
    reference->SetBounds(900, 0, 900, 1000);

    for (int i = 0; i < TargetRows; ++i) {
        ours->Target()->Properties()->Add(RowName("Pin", i));
        reference->Target()->Properties()->Add(RowName("Pin", i));
    }
    for (int s = 0; s < SourceCount; ++s) {
        v3::TORVOSEVisualBindingObject* box = ours->Sources()->Add(RowName("prv", s))->Data();
        TNUXBindingSurfaceSourceObject* card = reference->Sources()->Add(RowName("prv", s))->Data();
        for (int r = 0; r < RowsPerSource; ++r) {
            box->Properties()->Add(RowName("Service", r));
            card->Properties()->Add(RowName("Service", r));
        }
    }
    for (int i = 0; i < LinkCount; ++i) {
        ours->Links()->Add(ours->Sources()->GetItem(SourceOf(i)), ours->Target(), RowName("Service", SourceRowOf(i)),
                           RowName("Pin", i));
        reference->Links()->Add(reference->Sources()->Items(SourceOf(i))->Data(), reference->Target(),
                                SourceRowOf(i), i);
    }

    const auto oursRun = [&] {
        for (int i = 0; i < Rounds; ++i) {
            ours->Relayout();
            ours->Repaint();
        }
    };
    const auto referenceRun = [&] {
        for (int i = 0; i < Rounds; ++i) {
            reference->CalculateObjects();
            reference->CalculateLinks();
            reference->Repaint();
        }
    };
    for (auto _ : state) {
        const auto ourTime = BestTime(oursRun, 3);
        const auto referenceTime = BestTime(referenceRun, 3);
        state.SetIterationTime(std::chrono::duration<double>(ourTime).count());
        state.counters["vs_v4"] = double(referenceTime.count()) / double(ourTime.count());
    }
    state.counters["links"] = double(ours->Links()->Count());
    Free(host);
    StopUnits();
}

BENCHMARK(BM_BindingSurfaceRelayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
