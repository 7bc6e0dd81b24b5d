// ORVO3SE's projects of 20 MB in memory: the CRC pass over everything after
// the header beside zlib's crc32 of the same bytes ("vs_zlib_crc32", the
// share of zlib's time in ours; the two CRCs differ in their parameters, not
// in their work), and a whole open of the project beside the same zlib pass.
// Both times of a counter come from the same runs. Run with
// --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"

using namespace v3;

namespace {

struct TProjectBench {
    TProjectBench()
    {
        TPYXSkin skin;
        skin.Details()->Name = u"Bench";
        skin.Details()->Version = PYXCurrentSkinVersion;
        // 200 files of 100 KB, as images of a large skin are.
        for (Integer i = 0; i < 200; ++i) {
            std::string bytes(100000, '\0');
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = char((b * 131 + size_t(i)) >> 3);
            TMemoryStream data;
            data.WriteBuffer(bytes.data(), Int64(bytes.size()));
            data.SetPosition(0);
            skin.GetFiles()->Add(u"Image" + IntToStr(i) + u".raviv", data.Size(), &data);
        }
        TMemoryStream stream;
        FormatClass<TORVOSEProjectFormat>()->Save(&stream, &skin);
        Bytes.assign(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    }
    std::string Bytes;
};

const TProjectBench& Bench()
{
    static const TProjectBench* bench = new TProjectBench();
    return *bench;
}

void ZlibCrc(const std::string& ABytes)
{
    benchmark::DoNotOptimize(
        crc32(0, reinterpret_cast<const Bytef*>(ABytes.data()) + 13, uInt(ABytes.size() - 13)));
}

void BM_V3ProjectCrc(benchmark::State& state)
{
    const std::string& bytes = Bench().Bytes;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    MeasureBeside(
        state, Int64(bytes.size()), "vs_zlib_crc32",
        [&] {
            stream.SetPosition(13);
            benchmark::DoNotOptimize(Crc32OfStream(&stream));
        },
        [&] { ZlibCrc(bytes); });
}

void BM_V3ProjectOpen(benchmark::State& state)
{
    const std::string& bytes = Bench().Bytes;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    MeasureBeside(
        state, Int64(bytes.size()), "vs_zlib_crc32",
        [&] {
            stream.SetPosition(5);
            TPYXSkin skin;
            FormatClass<TORVOSEProjectFormatOVK3v3>()->Load(&stream, &skin);
            if (skin.GetFiles()->Count() != 200)
                std::abort();
        },
        [&] { ZlibCrc(bytes); });
}

BENCHMARK(BM_V3ProjectCrc)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_V3ProjectOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
