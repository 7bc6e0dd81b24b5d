// A scene layout of 500 items laid out again after one leaf changed its
// minimal size, beside a full recalculation of the same tree in the same
// run (counter "vs_full": how many times faster the partial one is).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "version3/SkinEngine/PYX.Layout.h"

namespace {

using namespace v3;

// An even number, so a run of either lambda leaves the leaf at the height it started with.
constexpr int Rounds = 200;

TPYXLayoutItem* AddItem(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment, TSize AMinimal)
{
    auto* item = New<TPYXLayoutItem>(nullptr);
    item->SetAlignment(AAlignment);
    item->SetSizeMinimal(AMinimal);
    item->SetParent(AParent);
    return item;
}

// 1 + 4 + 4 x 8 + 4 x 8 x 14 = 485 items, plus 15 client fillers: 500.
std::vector<TPYXLayoutItem*> BuildTree(TPYXLayout* ALayout)
{
    std::vector<TPYXLayoutItem*> leaves;
    const TPYXLayoutAlignment sides[] = {laTop, laLeft, laRight, laBottom};
    for (TPYXLayoutAlignment side : sides) {
        TPYXLayoutItem* panel = AddItem(ALayout, side, {20, 20});
        for (int g = 0; g < 8; ++g) {
            TPYXLayoutItem* group = AddItem(panel, g % 2 ? laLeft : laTop, {4, 4});
            // In each group leaves 0, 3, 6, 9 and 12 are clients and the other nine are aligned to
            // the top. Minimal heights go through 2, 3, 4 and 5.
            for (int l = 0; l < 14; ++l)
                leaves.push_back(AddItem(group, l % 3 ? laTop : laClient, {2, 2 + l % 4}));
        }
    }
    for (int i = 0; i < 15; ++i)
        AddItem(ALayout, laClient, {1, 1});
    return leaves;
}

void BM_LayoutAfterALeafChange(benchmark::State& state)
{
    StartUnits({&PYXLayoutUnit});
    TPYXLayout* layout = New<TPYXLayout>(nullptr);
    const std::vector<TPYXLayoutItem*> leaves = BuildTree(layout);
    const TRect client{0, 0, 1600, 1200};
    // Lays out the whole tree once, so that the first partial round starts from a calculated
    // layout.
    layout->Realign(client);
    // Of 448 leaves this is number 224, the first of its group (224 = 16 x 14). Its minimal size
    // is {2, 2}, which matches the starting height below, so the first round is a real change.
    TPYXLayoutItem* leaf = leaves[leaves.size() / 2];
    Integer height = 2;

    const auto partial = [&] {
        for (int i = 0; i < Rounds; ++i) {
            // Switches between 2 and 3, because setting the same size again would leave nothing to
            // lay out.
            height = height == 2 ? 3 : 2;
            leaf->SetSizeMinimal({2, height});
            layout->Realign(client);
        }
    };
    const auto full = [&] {
        for (int i = 0; i < Rounds; ++i) {
            height = height == 2 ? 3 : 2;
            leaf->SetSizeMinimal({2, height});
            // The one step that differs from partial: it discards the calculated results, so
            // Realign has to work through the whole tree.
            layout->ResetCalculated();
            layout->Realign(client);
        }
    };
    for (auto _ : state) {
        const auto partialTime = BestTime(partial, 3);
        const auto fullTime = BestTime(full, 3);
        // The reported time is the best run of 200 rounds, not one round.
        state.SetIterationTime(std::chrono::duration<double>(partialTime).count());
        state.counters["vs_full"] = double(fullTime.count()) / double(partialTime.count());
    }
    state.SetItemsProcessed(Int64(state.iterations()) * Rounds * 3);
    Free(layout);
    StopUnits();
}

BENCHMARK(BM_LayoutAfterALeafChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
