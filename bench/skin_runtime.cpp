// A skin document of 10 forms and 1,000 controls loaded into scenes up to
// their first paint, beside reading the same skin's package in the same
// run. Counter vs_package = the load and paint time / the package's decode
// time (the goal is at most 5). Counter peak_vs_files = the memory the load
// takes at its peak / the bytes of the skin's unpacked files (the goal is at
// most 3), measured once before the timed runs. BM_LoadSkinTenTimes loads
// the same skin with ten times the forms (100 forms, 10,000 controls) beside
// the skin of 10 (counter ten_vs_one, the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/ScratchProfile.h"
#include "bench/TenTimes.h"
#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

constexpr int FormCount = 10;
constexpr int ControlsPerForm = 100;

struct TRuntimeSample {
    TPYXMainScene* Main = nullptr;
    TPYXObjectPtr<TPYXSkin> Document{New<TPYXSkin>()};
    std::string Package;
};

void StartRuntimeUnits()
{
    static const bool started = [] {
        const auto& profile = ScratchProfile("bench-skin-runtime");
        CoreConfigInitialize(profile.u16string());
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit,
                    &PYXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV450Unit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXControlsButtonsUnit, &PYXSceneUnit, &PYXSceneControllerUnit, &PYXManagerUnit});
        return true;
    }();
    (void)started;
}

// A skin of AForms forms of ControlsPerForm buttons each.
TRuntimeSample* MakeSample(int AForms)
{
    StartRuntimeUnits();
    auto* sample = new TRuntimeSample();
    TRuntimeSample& s = *sample;
    TPYXManager* manager = SkinEngineManager();
    // The main scene outlives an unload: a second sample builds on it again.
    s.Main = dynamic_cast<TPYXMainScene*>(manager->MainForm());
    if (!s.Main)
        s.Main = New<TPYXMainScene>(manager, 0);
    s.Main->SetName(u"Main");
    for (int f = 0; f < AForms; ++f) {
        TPYXScene* scene = f == 0 ? s.Main : manager->AddCustomForm(u"Form" + IntToStr(f));
        if (f > 0)
            scene->SetMasterForm(s.Main);
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetName(scene->Name() + u"Panel");
        panel->SetAlignment(laClient);
        panel->SetAutoSize(false);
        panel->SizeMinimal()->SetValue(TSize{400, 300});
        panel->Color()->SetValue(0xFF203040);
        panel->SetParent(scene->Layout());
        for (int c = 0; c < ControlsPerForm; ++c) {
            auto* button = New<TPYXButton>(nullptr);
            button->SetName(scene->Name() + u"Button" + IntToStr(c));
            button->PlaceInfo()->SetAnchors({akLeft, akTop});
            button->PlaceInfo()->Margins()->SetValue(TRect{(c % 10) * 40, (c / 10) * 30, 0, 0});
            button->PlaceInfo()->Size()->SetValue(TSize{36, 26});
            button->SetCaption(u"Button " + IntToStr(c));
            button->SetParent(panel);
        }
    }
    manager->SaveSkin(s.Document.get());
    TMemoryStream stream;
    FormatClass<TPYXSkinFormatOVK4>()->Save(&stream, s.Document.get(), {});
    s.Package.assign(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    manager->UnloadSkin();
    return sample;
}

TRuntimeSample& RuntimeSample()
{
    static TRuntimeSample* sample = MakeSample(FormCount);
    return *sample;
}

double RuntimeSeconds(const std::function<void()>& AWork)
{
    const auto start = std::chrono::steady_clock::now();
    AWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Int64 UnpackedBytes(TRuntimeSample& s)
{
    Int64 bytes = 0;
    for (Integer i = 0; i < s.Document->Files()->Count(); ++i)
        bytes += s.Document->Files()->GetItem(i)->Size();
    return bytes;
}

// A "VmRSS" or "VmHWM" line of the process status, in bytes.
Int64 StatusBytes(const std::string& AField)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(AField + ":"))
            return Int64(std::stoll(line.substr(AField.size() + 1))) * 1024;
    return 0;
}

// What the resident memory grows by at most while the skin loads again,
// from a heap that has handed its free pages back: the program's own caches
// of fonts and classes that the first load fills are left out. The first
// paint adds each form's layer, four bytes a pixel.
Int64 LoadPeakBytes(TRuntimeSample& s)
{
    TPYXManager* manager = SkinEngineManager();
    manager->LoadSkin(s.Document.get());
    manager->UnloadSkin();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark restarts from now
    const Int64 before = StatusBytes("VmRSS");
    manager->LoadSkin(s.Document.get());
    const Int64 peak = StatusBytes("VmHWM") - before;
    manager->UnloadSkin();
    return peak;
}

void BM_LoadSkinToFirstPaint(benchmark::State& state)
{
    TRuntimeSample& s = RuntimeSample();
    TPYXManager* manager = SkinEngineManager();
    // Once, before the first timed run: after each trim, a repetition would
    // start with a load that pays for fresh pages.
    static const double peakVsFiles = double(LoadPeakBytes(s)) / double(UnpackedBytes(s));
    double load = 0, decode = 0;
    for (auto _ : state) {
        load += RuntimeSeconds([&] {
            manager->LoadSkin(s.Document.get());
            for (TPYXForm* form : manager->Forms())
                form->UpdateLayer(true);
        });
        state.PauseTiming();
        manager->UnloadSkin();
        state.ResumeTiming();
        decode += RuntimeSeconds([&] {
            TMemoryStream stream;
            stream.WriteBuffer(s.Package.data(), Integer(s.Package.size()));
            stream.SetPosition(0);
            TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
            SkinManager()->LoadSkin(&stream, skin.get());
        });
    }
    state.counters["vs_package"] = load / decode;
    state.counters["peak_vs_files"] = peakVsFiles;
}
BENCHMARK(BM_LoadSkinToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void LoadAndPaint(TRuntimeSample& s)
{
    TPYXManager* manager = SkinEngineManager();
    manager->LoadSkin(s.Document.get());
    for (TPYXForm* form : manager->Forms())
        form->UpdateLayer(true);
}

void BM_LoadSkinTenTimes(benchmark::State& state)
{
    TRuntimeSample& one = RuntimeSample();
    static TRuntimeSample* ten = MakeSample(FormCount * 10);
    MeasureTenTimes(
        state, [&] { LoadAndPaint(one); }, [&] { LoadAndPaint(*ten); }, [] { SkinEngineManager()->UnloadSkin(); });
    state.counters["files_ten_vs_one"] = double(UnpackedBytes(*ten)) / double(UnpackedBytes(one));
}
BENCHMARK(BM_LoadSkinTenTimes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
