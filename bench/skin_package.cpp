// A skin of about 20 MB of content in 200 files, packaged and opened, beside
// zlib doing the same bytes in the same run. Counters: MB/s of content, and
// vs_zlib = our time / zlib's time for the same work (opening a package
// against a bare inflate, building one against a level 9 deflate of its
// content, opening a project against a bare CRC32 pass over its bytes).
#include <string>

#include "NUX/Base/NUX.Hashes.h"
#include "bench/SkinPackageBench.h"
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"

namespace {

using namespace skin_package_bench;

struct TSample {
    TPYXObjectPtr<TPYXSkin> Skin{New<TPYXSkin>()};
    std::string Package;
    std::string Project;
    std::string Content;    // the inflated package content
    std::string Compressed; // the same, deflated by zlib
};

TSample& Sample()
{
    static TSample sample = [] {
        TSample s;
        for (int i = 0; i < FileCount; ++i) {
            std::string bytes = FileContent(i);
            s.Skin->Files()->Add(u"file" + IntToStr(i) + u".xml")->Data()->Stream()->WriteBuffer(bytes.data(), FileSize);
        }
        auto save = [&](TPYXSkinFormatClass format) {
            TMemoryStream stream;
            format->Save(&stream, s.Skin.get(), {});
            return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
        };
        s.Package = save(FormatClass<TPYXSkinFormatOVK4>());
        s.Project = save(FormatClass<TORVOSEProjectFormat>());
        TMemoryStream content;
        FormatClass<TPYXSkinFormatOVK4>()->SaveFiles(&content, s.Skin.get(), {});
        s.Content.assign(static_cast<const char*>(content.Memory()), size_t(content.Size()));
        s.Compressed = Deflate(s.Content);
        return s;
    }();
    return sample;
}

// Reads the bytes in place, as a file's memory would be read.
class TReadOnlyStream : public TCustomMemoryStream {
public:
    explicit TReadOnlyStream(const std::string& bytes)
    {
        SetPointer(const_cast<char*>(bytes.data()), Int64(bytes.size()));
    }
    Int64 Write(const void*, Int64) override { return 0; }
};

void Load(TPYXSkinFormatClass format, const std::string& bytes)
{
    TReadOnlyStream stream(bytes);
    stream.SetPosition(5);
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    format->Load(&stream, skin.get(), {});
    benchmark::DoNotOptimize(skin->Files()->Count());
}

void BM_PackageOpen(benchmark::State& state)
{
    TSample& s = Sample();
    Measure(
        state, [&] { Load(FormatClass<TPYXSkinFormatOVK4>(), s.Package); },
        [&] { Inflate(s.Compressed, s.Content.size()); });
}

void BM_PackageBuild(benchmark::State& state)
{
    TSample& s = Sample();
    Measure(
        state,
        [&] {
            TMemoryStream stream;
            FormatClass<TPYXSkinFormatOVK4>()->Save(&stream, s.Skin.get(), {});
            benchmark::DoNotOptimize(stream.Size());
        },
        [&] { benchmark::DoNotOptimize(Deflate(s.Content).size()); });
}

void BM_ProjectOpen(benchmark::State& state)
{
    TSample& s = Sample();
    Measure(
        state, [&] { Load(FormatClass<TORVOSEProjectFormat>(), s.Project); },
        [&] {
            TNUXHashCRC32::TState crc;
            TNUXHashCRC32::Initialize(crc);
            TNUXHashCRC32::Update(crc, s.Project.data() + 13, NativeInt(s.Project.size() - 13));
            benchmark::DoNotOptimize(crc.Value);
        });
}

} // namespace

BENCHMARK(BM_PackageOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PackageBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
