// The editor's modified state over a project of 50 MB in 500 files, beside
// zlib's crc32 of the same bytes in the same run. Counters: MB/s, and
// vs_zlib = our time / zlib's time: the checksum itself, and one Modified
// query (a snapshot of the running skin, then the checksum).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "SkinEditor/ORVOSE.ProjectManager.h"

namespace {

constexpr int ChecksumFileCount = 500;
constexpr int ChecksumFileSize = 100 * 1024;
constexpr double ChecksumBytes = double(ChecksumFileCount) * ChecksumFileSize;

// Keeps the skin it was given and writes it back as a snapshot.
class TBenchRuntime : public IORVOSESkinRuntime {
public:
    explicit TBenchRuntime(TPYXSkin* ASkin) : FSkin(ASkin) {}
    void SaveSkin(TPYXSkin* ASkin) override
    {
        ASkin->Details()->Assign(FSkin->Details());
        for (Integer i = 0; i < FSkin->Files()->Count(); ++i) {
            TPYXSkinFile* file = FSkin->Files()->GetItem(i);
            ASkin->Files()->Add(file->Name(), file->Size(), file->Data()->Stream());
        }
    }
    void LoadSkin(TPYXSkin*) override {}
    void UnloadSkin() override {}
    bool SkinLoaded() override { return true; }
    void SetCompatibilityMode(bool) override {}
    TPYXSkinManifest* SkinManifest() override { return &FManifest; }
    void SetOnProgress(const TNUXProgressEvent&) override {}
    TComponent* Owner() override { return nullptr; }

private:
    TPYXSkin* FSkin;
    TPYXSkinManifest FManifest;
};

struct TChecksumSample {
    TPYXObjectPtr<TPYXSkin> Skin{New<TPYXSkin>()};
    std::string Bytes; // every file's data in name order
};

TChecksumSample& ChecksumSample()
{
    static TChecksumSample sample = [] {
        TChecksumSample s;
        uint32_t state = 2463534242u;
        std::string bytes(ChecksumFileSize, '\0');
        for (int i = 0; i < ChecksumFileCount; ++i) {
            for (char& c : bytes) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                c = char(state);
            }
            s.Skin->Files()->Add(u"file" + IntToStr(100000 + i) + u".img")->Data()->Stream()->WriteBuffer(bytes.data(),
                                                                                                     ChecksumFileSize);
            s.Bytes += bytes;
        }
        return s;
    }();
    return sample;
}

double ChecksumSeconds(const std::function<void()>& work, int runs)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

void ChecksumMeasure(benchmark::State& state, const std::function<void()>& work)
{
    TChecksumSample& s = ChecksumSample();
    const double reference = ChecksumSeconds(
        [&] {
            benchmark::DoNotOptimize(
                crc32(0, reinterpret_cast<const Bytef*>(s.Bytes.data()), uInt(s.Bytes.size())));
        },
        3);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double time = elapsed.count() / double(state.iterations());
    state.counters["MB/s"] = ChecksumBytes / time / 1e6;
    state.counters["vs_zlib"] = time / reference;
}

void BM_CalculateCheckSum(benchmark::State& state)
{
    TChecksumSample& s = ChecksumSample();
    ChecksumMeasure(state, [&] { benchmark::DoNotOptimize(TORVOSEProjectManager::CalculateCheckSum(s.Skin.get())); });
}

void BM_ModifiedQuery(benchmark::State& state)
{
    TChecksumSample& s = ChecksumSample();
    TBenchRuntime runtime(s.Skin.get());
    // A query that has seen no difference yet: a snapshot and its checksum.
    ChecksumMeasure(state, [&] {
        TPYXObjectPtr<TORVOSEProjectManager> manager(New<TORVOSEProjectManager>(nullptr, &runtime));
        benchmark::DoNotOptimize(manager->Modified());
    });
}

} // namespace

BENCHMARK(BM_CalculateCheckSum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModifiedQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
