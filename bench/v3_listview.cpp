// ORVO3SE's list view with 100,000 rows. Sorting by two string columns,
// timed beside std::stable_sort of the same rows with the same comparison
// (counter "vs_stable_sort": above 1 is faster); and one layout and paint of
// the list at 1920 x 1080, timed beside DrawText of the visible cells' texts
// alone (counter "vs_draw_text": the share of the paint that is the texts;
// only the visible rows may cost).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BestTime.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.h"

namespace {

// One window with a list view and one set of generated rows are built on first use and shared by
// both benchmarks. Each loads the rows into the view again, so neither depends on the order the
// other left behind. Load leaves the view's update lock held, and its caller must release it with
// EndUpdate: the sort benchmark does so after stopping its clock, the paint benchmark before it
// scrolls. Both hand their own measured time to the framework, which keeps the loading out of the
// result.
constexpr Integer RowCount = 100000;

// Kept apart from the view's items, so the same unsorted rows can be loaded again and copied for
// the reference sort.
struct TRow {
    UnicodeString Name, Group;
};

struct TBenchList {
    TForm* Host;
    v3::TNUXListView* View;
    std::vector<TRow> Rows;

    TBenchList()
    {
        // The last argument 0 keeps a value already set in the environment.
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit});
        v3::StartBridgeUnits();
        StartUnits({&v3::NUXSysUtilsUnit, &v3::NUXStringsUtilsUnit, &v3::NUXClassesLinksUnit, &v3::NUXThreadingUnit,
                    &v3::NUXGdiPlusUnit, &v3::NUXGraphicsUnit, &v3::NUXStylesUnit, &v3::NUXAnimationUnit,
                    &v3::NUXControlsUnit, &v3::NUXButtonsUnit});
        Host = New<TForm>(nullptr, 0);
        Host->SetBounds(0, 0, 1920, 1080);
        View = New<v3::TNUXListView>(Host);
        View->SetParent(Host);
        View->SetBounds(0, 0, 1920, 1080);
        View->OptionsBehavior()->SetSortingMode(v3::vlsmMulti);
        // This order fixes the column indexes 0, 1 and 2, and Load adds its texts in the same
        // order.
        for (const char16_t* caption : {u"Group", u"Name", u"Size"})
            View->Columns()->Add()->SetCaption(caption);
        // A fixed seed gives the same rows in every run.
        std::mt19937 random(7);
        // 100,000 rows share 40 groups, about 2,500 in each, so the comparison often has to go on
        // to the name.
        for (Integer i = 0; i < RowCount; ++i)
            Rows.push_back({u"Element " + IntToStr(Integer(random() % 50000)), u"Group " + IntToStr(Integer(random() % 40))});
        Host->Show();
    }
    // Unsorted rows under the update lock.
    void Load()
    {
        // Not released in this method. Clear makes repeated loading start from an empty list.
        View->BeginUpdate();
        View->Clear();
        for (const TRow& row : Rows) {
            v3::TNUXListViewItem* item = View->AddItem();
            item->Add(row.Group);
            item->Add(row.Name);
            item->Add(IntToStr(Integer(row.Name.size())));
        }
    }
};

TBenchList& Bench()
{
    // Allocated and not deleted, so the window is not torn down during static destruction at exit.
    static TBenchList* bench = new TBenchList();
    return *bench;
}

void BM_SortByTwoColumns(benchmark::State& state)
{
    TBenchList& bench = Bench();
    v3::TNUXListViewColumns* columns = bench.View->Columns();
    columns->Items(0)->SetSortDirection(1, {});
    // Passed with Ctrl to add the name as the second key beside the group, matching the
    // reference's comparison.
    columns->Items(1)->SetSortDirection(1, {ssCtrl});
    for (auto _ : state) {
        TBenchClock::duration ours = TBenchClock::duration::max();
        for (int i = 0; i < 3; ++i) {
            // Loaded again before each try, since the previous Sort left the items in order.
            bench.Load();
            // The clock covers Sort alone: loading is over, and EndUpdate comes after the time is
            // taken.
            const TBenchClock::time_point start = TBenchClock::now();
            bench.View->Sort();
            ours = std::min(ours, TBenchClock::now() - start);
            bench.View->EndUpdate();
        }
        const auto reference = BestTime([&] {
            // Each try needs unsorted rows, so this copy is inside the reference's time.
            std::vector<TRow> rows = bench.Rows;
            std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
                const Integer byGroup = AnsiCompareStr(a.Group, b.Group);
                return byGroup != 0 ? byGroup < 0 : AnsiCompareStr(a.Name, b.Name) < 0;
            });
            benchmark::DoNotOptimize(rows.front());
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_stable_sort"] = double(reference.count()) / double(ours.count());
    }
}

void BM_LayoutAndPaint(benchmark::State& state)
{
    TBenchList& bench = Bench();
    bench.Load();
    // Releases the lock Load took, before the view is scrolled and painted.
    bench.View->EndUpdate();
    v3::TNUXListView* view = bench.View;
    // Starts at row 50,000, so work that grew with the rows above the visible part would show in
    // the time.
    view->ScrollTo(RowCount / 2);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(view->ClientWidth(), view->ClientHeight());
    TCanvas* canvas = target.Canvas();
    v3::TNUXListViewTableViewInfo* table = view->Table();
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            // The parts' layout; item positions stay until items change.
            view->FullRefresh();
            view->Parts()->Draw(canvas);
        }, 5);
        const auto reference = BestTime([&] {
            canvas->Font()->Assign(view->Font());
            // One row past the last fully visible one, to include a row cut off at the bottom.
            // With rows 50,000 to 50,040 fully visible, that is 42 rows and 126 cells.
            for (Integer row = table->TopIndex(); row <= table->LastFullyVisibleIndex() + 1; ++row)
                for (Integer column = 0; column < 3; ++column) {
                    TRect cell;
                    table->GetCellRect(row, column, cell);
                    RECT r = ToRECT(cell);
                    // An index without an item gives an empty text, which covers the extra row at
                    // the end of the list.
                    const UnicodeString text = view->Items()->GetItem(row) ? view->Items()->GetItem(row)->Text(column)
                                                                           : UnicodeString();
                    DrawTextW(canvas->Handle(), text.c_str(), Integer(text.size()), &r,
                              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
                }
        }, 5);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_draw_text"] = double(reference.count()) / double(ours.count());
    }
}

// UseManualTime makes the framework report what SetIterationTime was given. One iteration already
// holds three tries of each sort.
BENCHMARK(BM_SortByTwoColumns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LayoutAndPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

} // namespace
