// Sorting a tree list of 100 000 top-level nodes by one column, through the
// engine as a header click does: on the pool and on the calling thread, for
// the text, logical and integer comparisons.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

constexpr Integer NodeCount = 100000;

// One tree list for all runs: a hidden host form on the headless desktop.
TNUXTreeList* SharedTree()
{
    static TNUXTreeList* tree = [] {
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit});
        SetUserLocale(u"en-US");
        TForm* host = New<TForm>(nullptr, 0);
        host->SetBounds(0, 0, 400, 300);
        auto* result = New<TNUXTreeList>(host);
        result->SetParent(host);
        result->SetBounds(0, 0, 400, 300);
        result->Columns()->Add(u"Name");
        result->Columns()->Add(u"Number");
        static const char16_t* const prefixes[] = {u"Track ", u"track-", u"Skin.Textures.", u"Image", u"\u00C9t\u00E9 "};
        std::mt19937 random(1);
        result->BeginUpdate();
        for (Integer i = 0; i < NodeCount; ++i) {
            UnicodeString number = AsciiToString(std::to_string(random() % 1000000));
            result->RootNode()->AddChild({prefixes[random() % 5] + number + u".png", number});
        }
        result->EndUpdate();
        return result;
    }();
    return tree;
}

// Arguments: the column (0 texts, 1 numbers), its compare mode, multithreading.
void BM_TreeListSort(benchmark::State& state)
{
    TNUXTreeList* tree = SharedTree();
    TNUXTreeListSubClass* engine = tree->SubClass();
    TNUXTreeListColumn* column = tree->Columns()->Items(Integer(state.range(0)));
    column->SetCompareMode(TNUXTreeListCompareMode(state.range(1)));
    engine->OptionsBehavior()->SetSortingUseMultithreading(state.range(2) != 0);
    bool descending = false;
    for (auto _ : state) {
        // Each pass reverses the order, so every pass sorts.
        engine->SortBy(column, descending ? sdDescending : sdAscending, true);
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}

} // namespace

BENCHMARK(BM_TreeListSort)
    ->ArgNames({"column", "mode", "threads"})
    ->Args({0, tlcmString, 1})
    ->Args({0, tlcmString, 0})
    ->Args({0, tlcmSmart, 1})
    ->Args({1, tlcmInteger, 1})
    ->Args({1, tlcmInteger, 0})
    ->Unit(benchmark::kMillisecond);
