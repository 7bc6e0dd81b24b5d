// ORVO2SE's virtual list view with 100,000 rows. Sort on a string and on an
// integer column, each timed beside std::sort of the same keys with the same
// comparison (counters "vs_std_sort": above 1 is faster); and one layout and
// paint of the list, timed beside DrawText of the visible cells' texts alone
// (counter "vs_draw_text": the share of the paint that is the texts).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BestTime.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace {

// The three benchmarks share one list view on a headless form, built on first use together with
// fixed pseudo-random cell texts. Load refills the view from those texts in their generated order:
// before each timed sort, and once before the paint benchmark scrolls and draws. The references
// work on copies of the same texts or on the same visible cells, so each counter compares like
// with like.
constexpr Integer RowCount = 100000;

struct TBenchList {
    TForm* Host;
    v2::TORVOVirtualListView* View;
    std::vector<UnicodeString> Names;
    std::vector<UnicodeString> Numbers;

    TBenchList()
    {
        // The final 0 keeps an ORVO_BACKEND already set in the environment. The variable has to be
        // in place before the units start.
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &v2::DrelvoEngineUnit});
        Host = New<TForm>(nullptr, 0);
        Host->SetBounds(0, 0, 800, 600);
        View = New<v2::TORVOVirtualListView>(Host);
        View->SetParent(Host);
        View->SetBounds(0, 0, 800, 600);
        View->Columns()->Add()->SetCaption(u"Name");
        View->Columns()->Add()->SetCaption(u"Size");
        View->Columns()->Items(1)->SetSortType(v2::vlstInteger);
        // A fixed seed repeats the same texts in every run. With 100,000 names drawn from 50,000
        // numbers, duplicates are certain, so the sort also meets equal keys.
        std::mt19937 random(7);
        for (Integer i = 0; i < RowCount; ++i) {
            Names.push_back(u"Skin element " + IntToStr(Integer(random() % 50000)));
            Numbers.push_back(IntToStr(Integer(random() % 1000000)));
        }
        Host->Show();
    }
    // Undoes an earlier sort by rebuilding all rows. The texts are added in column order, name
    // first, to match the columns made in the constructor.
    void Load()
    {
        View->BeginUpdate();
        View->Clear();
        for (Integer i = 0; i < RowCount; ++i) {
            v2::TORVOVirtualLVItem* item = View->AddItem();
            item->AddText(Names[size_t(i)]);
            item->AddText(Numbers[size_t(i)]);
        }
        View->EndUpdate();
    }
};

TBenchList& Bench()
{
    static TBenchList* bench = new TBenchList();
    return *bench;
}

void SortColumn(benchmark::State& state, Integer AColumn)
{
    TBenchList& bench = Bench();
    for (auto _ : state) {
        // Timed by hand because Load must precede every sort, or the later ones would get sorted
        // rows, yet must stay outside the measured span. Starting from max() lets the first run
        // replace it: 7, 5 and 6 ms leave 5.
        TBenchClock::duration ours = TBenchClock::duration::max();
        for (int i = 0; i < 3; ++i) {
            bench.Load();
            const TBenchClock::time_point start = TBenchClock::now();
            bench.View->Sort(AColumn, true);
            ours = std::min(ours, TBenchClock::now() - start);
        }
        const auto reference = BestTime([&] {
            // A fresh copy for each run keeps the input unsorted; the copying counts towards the
            // reference time.
            std::vector<UnicodeString> keys = AColumn == 0 ? bench.Names : bench.Numbers;
            if (AColumn == 0)
                std::sort(keys.begin(), keys.end(),
                          [](const UnicodeString& a, const UnicodeString& b) { return AnsiCompareStr(a, b) < 0; });
            else
                std::sort(keys.begin(), keys.end(), [](const UnicodeString& a, const UnicodeString& b) {
                    // Comparing by value puts "9" before "10", which a text comparison would
                    // reverse. Both texts are converted again at every comparison.
                    return v2::TORVOVirtualListViewSortHelper::TextToInteger(a) <
                           v2::TORVOVirtualListViewSortHelper::TextToInteger(b);
                });
            benchmark::DoNotOptimize(keys.front());
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_std_sort"] = double(reference.count()) / double(ours.count());
    }
}

void BM_SortStringColumn(benchmark::State& state) { SortColumn(state, 0); }
void BM_SortIntegerColumn(benchmark::State& state) { SortColumn(state, 1); }

void BM_LayoutAndPaint(benchmark::State& state)
{
    TBenchList& bench = Bench();
    bench.Load();
    v2::TORVOVirtualListView* view = bench.View;
    // Puts row 50,000 at the top, so the layout and paint work from the middle of the list.
    view->SetTopIndex(RowCount / 2);
    std::unique_ptr<TBitmap> target = v2::NewBitmap32(view->ClientWidth(), view->ClientHeight());
    TCanvas* canvas = target->Canvas();
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            view->CalculateLayout();
            view->ViewInfo()->Paint(canvas);
        }, 5);
        const auto reference = BestTime([&] {
            const v2::TORVOVirtualListViewVisibleRange& range = view->ViewInfo()->CalculateVisibleRange();
            // Paint draws on this same canvas, so the view's font is assigned again before the
            // texts are drawn.
            canvas->Font()->Assign(view->Font());
            // LastVisible is itself drawn, hence <=.
            for (Integer row = range.TopIndex; row <= range.LastVisible; ++row)
                for (Integer column = 0; column < 2; ++column) {
                    const TRect cell = view->ViewInfo()->GetCellRect(row, view->Columns()->Items(column));
                    v2::WideDrawText(canvas->Handle(), view->GetItem(row)->GetText(column), cell,
                                     DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
                }
        }, 5);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        // For example, 30 us of text beside a 120 us layout and paint gives 0.25.
        state.counters["vs_draw_text"] = double(reference.count()) / double(ours.count());
    }
}

// One iteration already holds three loads and sorts plus three reference sorts. Manual time
// reports only the best sort of the view, without the loads or the reference.
BENCHMARK(BM_SortStringColumn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortIntegerColumn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayoutAndPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

} // namespace
