// A skin of about 20 MB of content in 200 files, packaged and opened, beside
// zlib doing the same bytes in the same run. Counters: MB/s of content, and
// vs_zlib = our time / zlib's time for the same work (opening a package
// against a bare inflate, building one against a level 9 deflate of its
// content, opening a project against a bare CRC32 pass over its bytes).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "NUX/Base/NUX.Hashes.h"
#include "SkinEngine/ORVOSESkinProjectFormat.h"

namespace {

constexpr int FileCount = 200;
constexpr int FileSize = 100 * 1024;
constexpr double ContentBytes = double(FileCount) * FileSize;

// Text-like bytes that compress about as well as skin schemas and images.
std::string FileContent(int index)
{
    std::string bytes(FileSize, '\0');
    uint32_t state = 2463534242u + uint32_t(index);
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char("<abcdefgh ijk=\"0123456789\"/>\r\n"[state % 30]);
    }
    return bytes;
}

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
        uLongf size = compressBound(uLong(s.Content.size()));
        s.Compressed.resize(size);
        compress2(reinterpret_cast<Bytef*>(s.Compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(s.Content.data()), uLong(s.Content.size()), 9);
        s.Compressed.resize(size);
        return s;
    }();
    return sample;
}

double Seconds(const std::function<void()>& work, int runs)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

// Times the work per iteration against the reference, measured once per run.
void Measure(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& reference)
{
    const double referenceTime = Seconds(reference, 3);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double time = elapsed.count() / double(state.iterations());
    state.counters["MB/s"] = ContentBytes / time / 1e6;
    state.counters["vs_zlib"] = time / referenceTime;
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
        [&] {
            std::string out(s.Content.size(), '\0');
            uLongf size = uLongf(out.size());
            uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.Compressed.data()),
                       uLong(s.Compressed.size()));
            benchmark::DoNotOptimize(out.data());
        });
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
        [&] {
            std::string out(compressBound(uLong(s.Content.size())), '\0');
            uLongf size = uLongf(out.size());
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.Content.data()),
                      uLong(s.Content.size()), 9);
            benchmark::DoNotOptimize(out.data());
        });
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
