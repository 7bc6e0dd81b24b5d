// ORVO2SE's UTF-16 INI file loading a main.ini of about 1 MB (350 element
// sections of 40 keys) and then reading every key, timed beside libinih
// parsing the same text (as UTF-8) into a map and looking every key up
// there, in the same run; reported as the ratio of their best times
// (counter "vs_inih": above 1 is faster).
#include <benchmark/benchmark.h>
#include <ini.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/BestTime.h"
#include "Common/Common.UTF8.h"
#include "platform/rtl/NumberText.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace {

// One generated INI document is kept in three forms: UTF-16 text for the ORVO2SE class, the same
// text in UTF-8 for libinih, and the section and key pairs in file order, which drive the lookups
// on both sides. The raw bytes and the UTF-8 keys are prepared before the benchmark loop, so
// neither side's time includes the encoding. Each timed run then parses, looks every pair up and
// adds up the value lengths, a sum handed to DoNotOptimize so that the reads are not optimised
// away.
struct TMainIni {
    UnicodeString Text;
    std::string Utf8;
    std::vector<std::pair<UnicodeString, UnicodeString>> Keys; // section, key
};

const TMainIni& MainIni()
{
    static const TMainIni ini = [] {
        TMainIni result;
        for (int section = 0; section < 350; ++section) {
            const UnicodeString name = u"Button" + IntToStr(section);
            result.Text += u"[" + name + u"]\r\n";
            for (int key = 0; key < 40; ++key) {
                const UnicodeString keyName = u"Param" + IntToStr(key);
                // Section 3, key 5 gives "Param5=15,12,Tahoma été,0x00FF00FF". Each é is one
                // UTF-16 unit but two UTF-8 bytes, so the two sides' length sums differ and can't
                // be compared.
                result.Text += keyName + u"=" + IntToStr(section * key) + u",12,Tahoma \u00e9t\u00e9,0x00FF00FF\r\n";
                result.Keys.emplace_back(name, keyName);
            }
            result.Text += u"\r\n";
        }
        result.Utf8 = EncodeUTF8(result.Text);
        return result;
    }();
    return ini;
}

// Handler that libinih calls for each pair, with the map as user. It must return nonzero, since
// zero reports an error; a repeated key would overwrite the earlier value.
int StoreValue(void* user, const char* section, const char* name, const char* value)
{
    auto& values = *static_cast<std::map<std::pair<std::string, std::string>, std::string>*>(user);
    values[{section, name}] = value;
    return 1;
}

void BM_MainIniLoadAndLookup(benchmark::State& state)
{
    const TMainIni& ini = MainIni();
    // FF FE is the little-endian UTF-16 byte order mark. The text follows as raw memory, two bytes
    // a unit, which agrees with the mark on a little-endian machine.
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(ini.Text.data()), ini.Text.size() * 2);
    std::vector<std::pair<std::string, std::string>> utf8Keys;
    for (const auto& [section, key] : ini.Keys)
        utf8Keys.emplace_back(EncodeUTF8(section), EncodeUTF8(key));
    for (auto _ : state) {
        const auto ours = BestTime([&] {
            TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
            auto* file = New<v2::TORVOIniFileW>(u"", false);
            file->LoadFromStream(&stream);
            size_t found = 0;
            UnicodeString value;
            for (const auto& [section, key] : ini.Keys) {
                file->ReadString(section, key, value, false, {});
                found += value.size();
            }
            benchmark::DoNotOptimize(found);
            Free(file);
        }, 3);
        const auto reference = BestTime([&] {
            std::map<std::pair<std::string, std::string>, std::string> values;
            benchmark::DoNotOptimize(ini_parse_string(ini.Utf8.c_str(), StoreValue, &values));
            size_t found = 0;
            for (const auto& key : utf8Keys)
                found += values.find(key)->second.size();
            benchmark::DoNotOptimize(found);
        }, 3);
        state.SetIterationTime(std::chrono::duration<double>(ours).count());
        state.counters["vs_inih"] = double(reference.count()) / double(ours.count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(bytes.size()) * 3);
}

BENCHMARK(BM_MainIniLoadAndLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
