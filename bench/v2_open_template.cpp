// ORVO2SE's typical package, its own separate-windows template, opened as
// the editor opens it: read, applied to the three desktop frames and every
// frame painted; beside the package's own decode in the same run (the read
// with its inflate, then every picture made from its bytes).
// Counter vs_decode = open to first frame / the decode. BM_V2OpenTenTimesForms
// applies the package read once to ten sets of the three frames, each painted,
// beside one set (counter "ten_vs_one", the goal is at most 1.1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BestTime.h"
#include "bench/TenTimes.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Painting.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/support/TestOwned.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace {

using namespace v2;

std::string TemplateBytes()
{
    std::ifstream file(ORVO2SE_TEMPLATE, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().empty())
        std::abort();
    return bytes.str();
}

struct TOpenBench {
    std::string Package = TemplateBytes();
    TForm* Desktop;
    TORVOSEDesktopFrames Frames;
    std::vector<TORVOSEDesktopFrames> TenSets; // Frames and nine more

    TOpenBench()
    {
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit, &DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit,
                    &ORVOSEDesignerUnit, &ORVOSEElementsUnit});
        Desktop = New<TForm>(nullptr, 0);
        Desktop->SetBounds(0, 0, 1200, 900);
        Frames = CreateDesktopFrames(nullptr, Desktop);
        TenSets.push_back(Frames);
        for (int i = 1; i < 10; ++i)
            TenSets.push_back(CreateDesktopFrames(nullptr, Desktop));
        Desktop->Show();
    }

    TOwned<TORVOSkinPackage> Read() const
    {
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        TORVOSkinPackageMappedStream stream(Package.data(), Int64(Package.size()));
        if (!package->LoadFromStream(&stream))
            std::abort();
        return package;
    }

    // Read, applied to the sets of frames, every frame painted.
    void Open(const std::vector<TORVOSEDesktopFrames>& ASets)
    {
        TOwned<TORVOSkinPackage> package = Read();
        for (const TORVOSEDesktopFrames& frames : ASets) {
            ApplyPackage(frames, package->Info(), false);
            for (TWinControl* frame : {static_cast<TWinControl*>(frames.Main), static_cast<TWinControl*>(frames.Tray),
                                       static_cast<TWinControl*>(frames.QuickFileInfo)})
                RedrawWindow(frame->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }
    void Open() { Open({Frames}); }

    // The package's own work: the read, then every picture decoded.
    Integer Decode() const
    {
        TOwned<TORVOSkinPackage> package = Read();
        TORVOSkinPackageFiles* files = package->Files();
        Integer pictures = 0;
        for (Integer i = 0; i < files->Count(); ++i) {
            TORVOSkinPackageFileEntry* entry = files->Items(i);
            if (!entry->Name().ends_with(".bmp"))
                continue;
            std::unique_ptr<TStream> stream = TORVOSkinPackageFiles::OpenStream(entry);
            TOwned<TORVOTexture> picture(New<TORVOTexture>());
            picture->LoadFromStream(stream.get(), TORVOTextureLoadParams());
            ++pictures;
        }
        return pictures;
    }
};

TOpenBench& Bench()
{
    static TOpenBench bench;
    return bench;
}

void BM_V2OpenTemplateToFirstFrame(benchmark::State& state)
{
    TOpenBench& bench = Bench();
    Integer pictures = 0;
    TBenchClock::duration open{}, decode{};
    for (auto _ : state) {
        open += BestTime([&] { bench.Open(); }, 1);
        decode += BestTime([&] { pictures = bench.Decode(); }, 1);
    }
    state.counters["pictures"] = double(pictures);
    state.counters["vs_decode"] = double(open.count()) / double(decode.count());
}
BENCHMARK(BM_V2OpenTemplateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_V2OpenTenTimesForms(benchmark::State& state)
{
    TOpenBench& bench = Bench();
    const std::vector<TORVOSEDesktopFrames> one{bench.Frames};
    MeasureTenTimes(state, [&] { bench.Open(one); }, [&] { bench.Open(bench.TenSets); });
}
BENCHMARK(BM_V2OpenTenTimesForms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
