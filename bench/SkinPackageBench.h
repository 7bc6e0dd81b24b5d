#pragma once
// What the package benchmarks of both generations share: a skin of about
// 20 MB in 200 text-like files, zlib's work on the same content as the
// reference, and the MB/s and vs_zlib counters.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace skin_package_bench {

constexpr int FileCount = 200;
constexpr int FileSize = 100 * 1024;
constexpr double ContentBytes = double(FileCount) * FileSize;

// Text-like bytes that compress about as well as skin schemas and images.
inline std::string FileContent(int index)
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

inline std::string Deflate(const std::string& content)
{
    uLongf size = compressBound(uLong(content.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
              uLong(content.size()), 9);
    out.resize(size);
    return out;
}

inline void Inflate(const std::string& compressed, size_t size)
{
    std::string out(size, '\0');
    uLongf done = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(out.data()), &done, reinterpret_cast<const Bytef*>(compressed.data()),
               uLong(compressed.size()));
    benchmark::DoNotOptimize(out.data());
}

inline double Seconds(const std::function<void()>& work, int runs)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

// Times the work per iteration against the reference, measured once per run.
inline void Measure(benchmark::State& state, const std::function<void()>& work, const std::function<void()>& reference)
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

} // namespace skin_package_bench
