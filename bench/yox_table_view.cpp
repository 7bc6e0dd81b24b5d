// The table view's ReloadData over 100,000 generated rows, grouped by the
// artist, beside the tree list's own load of 100,000 plain nodes in the same
// run, reported as the ratio of their best times (above 1 is faster; below 1
// is the view's overhead: a node per row bound to its row, and grouping).
// And a relayout of the album-thumbnail grid of 10,000 groups (one per row,
// grouped by the title) beside the plain tree list's relayout of 10,000 nodes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "bench/BestTime.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"

namespace {
constexpr Integer RowCount = 100000;
constexpr Integer GroupCount = 10000;

void StartBenchUnits()
{
    static const bool started = [] {
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit});
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
        return true;
    }();
    (void)started;
}

// A table view of generated rows in a view mode, and under it a plain tree
// list with as many nodes; kept to the end of the process.
struct TBenchViews {
    Integer Rows;
    TForm* Host;
    TYOXTestDispatcher* Dispatcher;
    TYOXTestStorage* Storage;
    TYOXTestController* Controller;
    TYOXTableView* Table;
    TNUXTreeList* Plain;

    // AGroupByTitle: one group a row, else the storage's grouping (artist).
    TBenchViews(Integer ARows, TYOXTableViewMode AMode, bool AGroupByTitle) : Rows(ARows)
    {
        StartBenchUnits();
        Host = New<TForm>(nullptr, 0);
        Host->SetBounds(0, 0, 800, 600);
        Dispatcher = New<TYOXTestDispatcher>();
        Storage = New<TYOXTestStorage>(TYOXTestStorage::TOptions{.Rows = ARows});
        Controller = New<TYOXTestController>(Storage, Dispatcher);
        TNUXIniFile ini;
        Controller->ConfigLoad(&ini, u"Lib");
        Dispatcher->WaitIdle();
        if (AGroupByTitle) {
            Storage->TableFieldsForGrouping()->Clear();
            Storage->TableFieldsForGrouping()->Add(Storage->Source()->Title);
            Dispatcher->WaitIdle();
        }
        Table = New<TYOXTableView>(Host);
        Table->SetParent(Host);
        Table->SetBounds(0, 0, 800, 300);
        Table->SubClass()->SetDataController(Controller);
        Dispatcher->WaitIdle();
        Table->SubClass()->SetViewMode(AMode);
        Dispatcher->WaitIdle();
        Plain = New<TNUXTreeList>(Host);
        Plain->SetParent(Host);
        Plain->SetBounds(0, 300, 800, 300);
        Plain->Columns()->Add(u"Name");
        Plain->Columns()->Add(u"Number");
        LoadPlain();
    }
    void LoadPlain()
    {
        Plain->BeginUpdate();
        Plain->Clear();
        for (Integer i = 0; i < Rows; ++i) {
            const UnicodeString number = IntToStr(i);
            Plain->RootNode()->AddChild({u"Title " + number, number});
        }
        Plain->EndUpdate();
    }
};

void BM_TableViewReloadData(benchmark::State& state)
{
    static TBenchViews* views = new TBenchViews(RowCount, tvmGroupDetails, false);
    if (views->Table->SubClass()->RootNode()->ChildrenCount() != RowCount)
        std::abort();
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state) {
        const TBenchClock::time_point start = TBenchClock::now();
        views->Table->SubClass()->ReloadData();
        best = std::min(best, TBenchClock::now() - start);
    }
    const TBenchClock::duration plain = BestTime([&] { views->LoadPlain(); }, 3);
    state.counters["vs_plain_tree_list"] = double(plain.count()) / double(best.count());
    state.counters["groups"] = double(views->Table->SubClass()->GroupCount());
}
BENCHMARK(BM_TableViewReloadData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThumbnailGridRelayout(benchmark::State& state)
{
    static TBenchViews* views = new TBenchViews(GroupCount, tvmAlbumThumbnails, true);
    TYOXTableViewSubClass* table = views->Table->SubClass();
    if (table->ViewMode() != tvmAlbumThumbnails || table->GroupCount() != GroupCount)
        std::abort();
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state) {
        const TBenchClock::time_point start = TBenchClock::now();
        table->Changed(sccLayout);
        best = std::min(best, TBenchClock::now() - start);
    }
    const TBenchClock::duration plain = BestTime([&] { views->Plain->SubClass()->Changed(sccLayout); }, 3);
    state.counters["vs_plain_tree_list"] = double(plain.count()) / double(best.count());
    state.counters["groups"] = double(table->GroupCount());
}
BENCHMARK(BM_ThumbnailGridRelayout)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
