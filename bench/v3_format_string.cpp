// ORVO3SE's three default playlist templates evaluated for 100,000 records
// with cached trees, beside a hand-written function that builds the same
// texts in the same run. Counter "vs_handwritten" is the hand-written best
// time over ours (1 would be as fast; below 1 is the price of the language).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BestTime.h"
#include "platform/rtl/NumberText.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Files/KUB.FileInfo.Formatter.h"

using namespace v3;

namespace {
// Builds 1,000 records, checks the two ways of making the texts against each other, then times
// both over the same records. The check covers every record with every template and aborts at the
// first difference, so the ratio compares equal work. It uses the same formatter as the timed
// passes, which therefore begin with templates it has already evaluated. The order of the
// templates must match the order in which HandWritten fills its array.
const UnicodeString Templates[] = {u"%IF(%R,%R - %T,%T)", u"%E :: %H, %B, %S", u"%D"};
constexpr int RecordCount = 1000;
constexpr int Passes = 100; // 100,000 records in all

using TRecords = std::vector<std::unique_ptr<TKUBFileInfo, void (*)(TObject*)>>;

// The values follow from the index, so each run gets the same records. Record 5 has no artist, the
// title "Title number 5", a size of 3,020,495, a sample rate of 44100 and a bit rate of 192.
TRecords MakeRecords()
{
    TRecords records;
    for (int i = 0; i < RecordCount; ++i) {
        records.emplace_back(New<TKUBFileInfo>(), &Free);
        TKUBFileInfo& r = *records.back();
        r.SetFileName(u"/music/Artist " + IntToStr(i % 37) + u"/Album " + IntToStr(i % 11) + u"/" + IntToStr(i) +
                      u" Track.mp3");
        // Every fifth record stays without an artist, so both branches of the %IF template are
        // used.
        if (i % 5 != 0)
            r.SetArtist(u"Artist " + IntToStr(i % 37));
        r.SetTitle(u"Title number " + IntToStr(i));
        r.SetFileSize(3000000 + Int64(i) * 4099);
        r.StreamInfo.SampleRate = i % 2 ? 44100 : 48000;
        r.StreamInfo.BitRate = 128 + Cardinal(i % 4) * 64;
    }
    return records;
}

// The same texts without the language.
void HandWritten(TKUBCustomFileInfo& r, UnicodeString (&out)[3])
{
    // Record 5 gives its title alone, record 6 gives "Artist 6 - Title number 6".
    out[0] = r.Artist().empty() ? UnicodeString(r.Title()) : (UnicodeString(r.Artist()) + u" - ").append(r.Title());
    // The division is an integer one: 44100 becomes 44, so record 5 contains "44 kHz, 192 kbps".
    out[1] = WideExtractFileExtUpperNoDot(r.FileName()) + u" :: " + IntToStr(r.StreamInfo.SampleRate / 1000) +
             u" kHz, " + IntToStr(r.StreamInfo.BitRate) + u" kbps, " + FormatFileSize(r.FileSize(), true);
    out[2] = WideExtractFileDir(r.FileName());
}

void FormatTemplates(benchmark::State& state)
{
    TRecords records = MakeRecords();
    std::unique_ptr<TKUBFileInfoFormatter, void (*)(TObject*)> formatter(New<TKUBFileInfoFormatter>(), &Free);
    UnicodeString texts[3];
    UnicodeString text;
    for (auto& r : records) {
        HandWritten(*r, texts);
        for (int t = 0; t < 3; ++t) {
            formatter->Evaluate(Templates[t], r.get(), 1, text);
            if (text != texts[t])
                std::abort();
        }
    }
    // One run makes 100 * 1,000 * 3 = 300,000 evaluations; one HandWritten call stands against
    // three of them.
    auto ours = [&] {
        for (int p = 0; p < Passes; ++p)
            for (auto& r : records)
                for (const UnicodeString& t : Templates) {
                    formatter->Evaluate(t, r.get(), 1, text);
                    benchmark::DoNotOptimize(text);
                }
    };
    auto hand = [&] {
        for (int p = 0; p < Passes; ++p)
            for (auto& r : records) {
                HandWritten(*r, texts);
                benchmark::DoNotOptimize(texts);
            }
    };
    const TBenchClock::duration reference = BestTime(hand, 3);
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state)
        best = std::min(best, BestTime(ours, 1));
    // Converted to floating-point seconds before dividing, so the fraction is kept: 50 ms by hand
    // against 100 ms here gives 0.5.
    state.counters["vs_handwritten"] = std::chrono::duration<double>(reference).count() /
                                       std::chrono::duration<double>(best).count();
}
BENCHMARK(FormatTemplates)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
