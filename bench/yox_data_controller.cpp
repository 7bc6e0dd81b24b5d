// The data controller over 100,000 generated rows, on the process's task
// dispatcher as the program runs it:
// - a table fetch, from FetchDataForTable to FetchTableDataFinished, beside
//   a direct PopulateData of the same rows and fields in the same run,
//   reported as the ratio of their best times (above 1 is faster; below 1
//   is the controller's overhead: two main-thread steps and the hand-over);
// - 1,000 DataChanged calls in a burst: the fetches they start (one is the
//   aim) and the time to the last event, which includes the 500 ms the
//   aggregation timer waits after the last change.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "platform/win/Windows.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewTestSupport.h"

namespace {
using TClock = std::chrono::steady_clock;
constexpr Integer RowCount = 100000;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Counts the fetches and signals the end of each.
class TFetchWatch : public TComObject<IYOXDataControllerFetchDataForTableListener, IYOXDataControllerTableDataUser> {
public:
    explicit TFetchWatch(std::vector<TYOXField*> fields) : Fields(std::move(fields)) {}
    void FetchTableDataStarted(TYOXDataControllerFetchDataRequest) override { ++Started; }
    void FetchTableDataProgress(Integer, Integer) override {}
    void FetchTableDataFinished(bool) override { Finished.Signal(); }
    void GetRequiredFieldsForTable(TYOXFields* requiredFields) override
    {
        for (TYOXField* field : Fields)
            requiredFields->Add(field);
    }

    std::vector<TYOXField*> Fields;
    Integer Started = 0;
    TNUXEvent Finished{false, false};
};

struct TBenchView {
    TYOXTestStorage* Storage;
    TYOXDataController* Controller;
    TComPtr<TFetchWatch> Watch;

    TBenchView()
    {
        static const bool started = [] {
            StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                        &NUXMUIUnit, &NUXThreadingPoolUnit});
            SetLocalizationFormsProc([](std::vector<HWND>&) {});
            return true;
        }();
        (void)started;
        Storage = New<TYOXTestStorage>(TYOXTestStorage::TOptions{.Rows = RowCount});
        Controller = New<TYOXDataController>(Storage);
        TYOXGeneratedSource* source = Storage->Source();
        Watch = MakeCom<TFetchWatch>(std::vector<TYOXField*>{source->Artist, source->Album, source->Title, source->Year});
        Controller->ListenerAdd(static_cast<IYOXDataControllerTableDataUser*>(Watch.Get()));
    }
    ~TBenchView()
    {
        Free(Controller);
        Free(Storage);
    }
    // Runs the message loop (the timer's ticks, the tasks' calls) until a
    // fetch has finished.
    void WaitForFinish()
    {
        while (!Watch->Finished.WaitFor(10)) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
        }
    }
};

void BM_TableFetch(benchmark::State& state)
{
    TBenchView view;
    TYOXDataProvider* provider = view.Storage->DataProvider();
    TYOXFields fields;
    for (TYOXField* field : view.Watch->Fields)
        fields.Add(field);
    fields.Add(view.Storage->Source()->Rating);
    const TClock::duration direct = [&] {
        TClock::duration best = TClock::duration::max();
        for (int i = 0; i < 3; ++i) {
            TYOXDataTable table(provider);
            TYOXFilter filter(provider);
            const TClock::time_point start = TClock::now();
            provider->PopulateData(&table, &filter, &fields);
            best = std::min(best, TClock::now() - start);
            Check(table.RowCount() == RowCount);
        }
        return best;
    }();
    TClock::duration best = TClock::duration::max();
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        view.Controller->FetchDataForTable(fdrNew);
        view.WaitForFinish();
        best = std::min(best, TClock::now() - start);
        Check(view.Controller->DataForTable()->RowCount() == RowCount);
    }
    state.counters["vs_populate"] = double(direct.count()) / double(best.count());
    state.counters["rows_per_second"] = double(RowCount) / std::chrono::duration<double>(best).count();
}

void BM_DataChangeBurst(benchmark::State& state)
{
    TBenchView view;
    std::unique_ptr<TYOXDataChanges> changes(New<TYOXDataChanges>());
    changes->Add(view.Storage->Source()->Title);
    Integer fetches = 0;
    TClock::duration last{};
    for (auto _ : state) {
        const Integer before = view.Watch->Started;
        const TClock::time_point start = TClock::now();
        for (int i = 0; i < 1000; ++i)
            view.Storage->DoDataChanged(changes.get());
        view.WaitForFinish();
        last = TClock::now() - start;
        fetches = view.Watch->Started - before;
    }
    state.counters["fetches"] = double(fetches);
    state.counters["ms_to_last_event"] = std::chrono::duration<double, std::milli>(last).count();
}
} // namespace

BENCHMARK(BM_TableFetch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DataChangeBurst)->Unit(benchmark::kMillisecond)->Iterations(3);
