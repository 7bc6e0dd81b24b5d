// An ORVO3SE skin of about 20 MB of content in 200 files, written as a
// version 6 package and opened again, beside zlib's level 9 deflate and
// bare inflate of the same content in the same run. Counters: MB/s of
// content, and vs_zlib = our time / zlib's time for the same work.
#include <string>

#include "bench/SkinPackageBench.h"
#include "platform/classes/Units.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace {

using namespace v3;

using namespace skin_package_bench;

struct TSample {
    TPYXSkin Skin;
    std::string Package;
    std::string Content;    // the unpacked content
    std::string Compressed; // the same, deflated by zlib
};

std::string Written(TPYXSkin& ASkin)
{
    TMemoryStream stream;
    FormatClass<TPYXSkinFormatOVK3v6>()->Save(&stream, &ASkin);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

TSample& Sample()
{
    static TSample sample;
    if (!sample.Package.empty())
        return sample;
    StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit});
    for (int i = 0; i < FileCount; ++i) {
        std::string bytes = FileContent(i);
        TMemoryStream data;
        data.WriteBuffer(bytes.data(), FileSize);
        data.SetPosition(0);
        sample.Skin.GetFiles()->Add(u"file" + IntToStr(i) + u".xml", FileSize, &data);
    }
    sample.Package = Written(sample.Skin);
    TMemoryStream content;
    FormatClass<TPYXSkinFormatOVK3v6>()->SaveContent(&content, &sample.Skin);
    sample.Content.assign(static_cast<const char*>(content.Memory()), size_t(content.Size()));
    sample.Compressed = Deflate(sample.Content);
    return sample;
}

void BM_V3PackageOpen(benchmark::State& AState)
{
    TSample& s = Sample();
    Measure(
        AState,
        [&] {
            TPYXMappedStream stream(s.Package.data(), Integer(s.Package.size()));
            stream.SetPosition(5);
            TPYXSkin skin;
            FormatClass<TPYXSkinFormatOVK3v6>()->Load(&stream, &skin);
            benchmark::DoNotOptimize(skin.GetFiles()->Count());
        },
        [&] { Inflate(s.Compressed, s.Content.size()); });
}

void BM_V3PackageBuild(benchmark::State& AState)
{
    TSample& s = Sample();
    Measure(
        AState, [&] { benchmark::DoNotOptimize(Written(s.Skin).size()); },
        [&] { benchmark::DoNotOptimize(Deflate(s.Content).size()); });
}

} // namespace

BENCHMARK(BM_V3PackageOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_V3PackageBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
