// An ORVO2SE skin package of about 20 MB in 200 entries, saved and loaded
// again, beside zlib's level 9 deflate and bare inflate of the same bytes in
// the same run. Counters: MB/s of content, and vs_zlib = our time / zlib's
// time for the same work.
#include <string>

#include "bench/SkinPackageBench.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"

namespace {

using namespace v2;
using namespace skin_package_bench;

struct TSample {
    TORVOSkinPackage* Package = nullptr;
    std::string Saved;
    std::string Content;    // the entries' bytes one after another
    std::string Compressed; // the same, deflated by zlib
};

std::string Saved(TORVOSkinPackage* APackage)
{
    TMemoryStream stream;
    APackage->SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

TSample& Sample()
{
    static TSample sample;
    if (sample.Package)
        return sample;
    sample.Package = New<TORVOSkinPackage>(false);
    for (int i = 0; i < FileCount; ++i) {
        std::string bytes = FileContent(i);
        sample.Content += bytes;
        sample.Package->Files()->Add("file" + std::to_string(i) + ".xml", std::move(bytes));
    }
    sample.Saved = Saved(sample.Package);
    sample.Compressed = Deflate(sample.Content);
    return sample;
}

void BM_V2PackageLoad(benchmark::State& AState)
{
    TSample& s = Sample();
    Measure(
        AState,
        [&] {
            TORVOSkinPackageMappedStream stream(s.Saved.data(), Int64(s.Saved.size()));
            TORVOSkinPackage* package = New<TORVOSkinPackage>(false);
            benchmark::DoNotOptimize(package->LoadFromStream(&stream));
            Free(package);
        },
        [&] { Inflate(s.Compressed, s.Content.size()); });
}

void BM_V2PackageSave(benchmark::State& AState)
{
    TSample& s = Sample();
    Measure(
        AState, [&] { benchmark::DoNotOptimize(Saved(s.Package).size()); },
        [&] { benchmark::DoNotOptimize(Deflate(s.Content).size()); });
}

} // namespace

BENCHMARK(BM_V2PackageLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_V2PackageSave)->Unit(benchmark::kMillisecond)->Iterations(2);
