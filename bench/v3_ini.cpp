// ORVO3SE's INI store loading a settings file of 100 sections by 200 keys
// (UTF-8 with signature), timed beside libinih parsing the same text in the
// same run and reported as the ratio of their best times (counter "vs_inih":
// above 1 is faster). libinih only parses; ours also keeps the lines.
#include <benchmark/benchmark.h>
#include <ini.h>

#include <string>

#include "bench/BestTime.h"
#include "version3/NUX/NUX.INI.h"

namespace {

const std::string& SettingsText()
{
    static const std::string text = [] {
        std::string result = "\xEF\xBB\xBF";
        for (int section = 0; section < 100; ++section) {
            result += "[Section" + std::to_string(section) + "]\r\n";
            for (int key = 0; key < 200; ++key)
                result += "Key" + std::to_string(key) + "=Value " + std::to_string(key * section) +
                          " \xC3\xA9t\xC3\xA9\r\n";
            result += "\r\n";
        }
        return result;
    }();
    return text;
}

int CountValue(void* user, const char*, const char*, const char*)
{
    ++*static_cast<int*>(user);
    return 1;
}

void BM_IniLoad(benchmark::State& state)
{
    const std::string& text = SettingsText();
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            TMemoryStream stream;
            stream.WriteBuffer(text.data(), Integer(text.size()));
            stream.SetPosition(0);
            v3::TNUXIniFile ini;
            ini.LoadFromStream(&stream);
            benchmark::DoNotOptimize(ini.GetSectionCount());
        }, 3);
        const auto reference = BestTime([&] {
            int values = 0;
            benchmark::DoNotOptimize(ini_parse_string(text.c_str(), CountValue, &values));
            benchmark::DoNotOptimize(values);
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_inih"] = double(reference.count()) / double(ours.count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()) * 3);
}

BENCHMARK(BM_IniLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
