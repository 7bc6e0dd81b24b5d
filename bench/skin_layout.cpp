// A form of 2,000 layout items and 2,000 controls: 100 client columns shared
// through the auto-size calculator, each with 19 rows docked to the top and
// 20 centred controls. Relayout drops every cached constraint and places the
// whole tree again; paint draws both passes into a 1600 x 1200 picture. Both
// at 100 % and 150 %; the times per pass are tracked from run to run (there
// is no reference library for this).
#include <benchmark/benchmark.h>

#include <utility>

#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"

namespace {
constexpr Integer ColumnCount = 100;
constexpr Integer RowContainers = 9;
constexpr Integer RowItems = 10;
constexpr Integer ControlsPerContainer = 2;

TPYXControl* AddBenchControl(TPYXLayoutContainer* AParent, Integer AIndex)
{
    auto* control = New<TPYXControl>(nullptr);
    control->PlaceInfo()->Size()->SetValue(TSize{8, 6});
    control->PlaceInfo()->Margins()->SetValue(TRect{AIndex * 2, 0, 0, 0});
    control->Color()->SetValue(0xFF204080 + AIndex);
    control->SetParent(AParent);
    return control;
}

TPYXLayoutContainer* AddBenchContainer(TPYXLayoutCustomItem* AParent, TPYXLayoutAlignment AAlignment, TSize AMinimal)
{
    auto* container = New<TPYXLayoutContainer>(nullptr);
    container->SetAlignment(AAlignment);
    container->SizeMinimal()->SetValue(AMinimal);
    container->Color()->SetValue(0xFFE0E0E0);
    container->SetParent(AParent);
    for (Integer i = 0; i < ControlsPerContainer; ++i)
        AddBenchControl(container, i);
    return container;
}

// Counts 2,000 items under the root and 2,000 controls.
TPYXLayout* BuildBenchForm(Integer ANumerator, Integer ADenominator)
{
    auto* root = New<TPYXLayout>(nullptr);
    root->BeginUpdate();
    for (Integer c = 0; c < ColumnCount; ++c) {
        TPYXLayoutContainer* column = AddBenchContainer(root, laClient, TSize{10, 0});
        for (Integer r = 0; r < RowContainers; ++r)
            AddBenchContainer(column, laTop, TSize{0, 10});
        for (Integer r = 0; r < RowItems; ++r) {
            auto* item = New<TPYXLayoutItem>(nullptr);
            item->SizeMinimal()->SetValue(TSize{0, 5});
            item->SetParent(column);
        }
    }
    root->ScaleFactor()->Assign(ANumerator, ADenominator);
    root->EndUpdate();
    root->Resize(TRect{0, 0, 1600, 1200});
    return root;
}

void StartBenchUnits()
{
    static bool started = false;
    if (!std::exchange(started, true))
        StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit});
}

void BM_Relayout(benchmark::State& state)
{
    StartBenchUnits();
    TPYXLayout* root = BuildBenchForm(Integer(state.range(0)), 100);
    Integer width = 1600;
    for (auto _ : state) {
        root->Refresh();
        width = width == 1600 ? 1590 : 1600;
        root->Resize(TRect{0, 0, width, 1200});
    }
    Free(root);
}

void BM_Paint(benchmark::State& state)
{
    StartBenchUnits();
    TPYXLayout* root = BuildBenchForm(Integer(state.range(0)), 100);
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(1600, 1200);
    for (auto _ : state)
        root->Paint(picture.Canvas());
    Free(root);
}
} // namespace

BENCHMARK(BM_Relayout)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
