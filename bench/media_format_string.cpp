// The three default playlist templates evaluated for 100,000 records with
// cached trees, beside a hand-written function that builds the same texts in
// the same run. Counter "vs_handwritten" is the hand-written best time over
// ours (1 would be as fast; below 1 is the price of the template language).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Media/KUB.FileInfo.Formatter.h"
#include "bench/BestTime.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/rtl/NumberText.h"

namespace {
const UnicodeString Templates[] = {u"%IF(%Artist,%Artist - %Title,%Title)",
                                   u"%FileFormat :: %SampleRate, %BitRate, %FileSize", u"%FileDir"};
constexpr int RecordCount = 1000;
constexpr int Passes = 100; // 100,000 records in all

using TRecords = std::vector<std::unique_ptr<TKUBFileInfo, void (*)(TObject*)>>;

TRecords MakeRecords()
{
    TRecords records;
    for (int i = 0; i < RecordCount; ++i) {
        records.emplace_back(New<TKUBFileInfo>(), &Free);
        TKUBFileInfo& r = *records.back();
        r.SetFileName(u"/music/Artist " + IntToStr(i % 37) + u"/Album " + IntToStr(i % 11) + u"/" + IntToStr(i) +
                      u" Track.mp3");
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
    if (r.Artist().empty())
        out[0].assign(r.Title());
    else
        out[0] = UnicodeString(r.Artist()).append(u" - ").append(r.Title());
    out[1] = WideExtractFileFormat(r.FileName()) + u" :: " + UIntToStr(r.StreamInfo.SampleRate / 1000) + u" kHz, " +
             UIntToStr(r.StreamInfo.BitRate) + u" kbps, " + FormatFileSize(r.FileSize(), true);
    out[2] = WideExtractFileDir(r.FileName());
}

void FormatTemplates(benchmark::State& state)
{
    TRecords records = MakeRecords();
    std::unique_ptr<TKUBFileInfoFormatter, void (*)(TObject*)> formatter(New<TKUBFileInfoFormatter>(), &Free);
    UnicodeString texts[3];
    for (auto& r : records) {
        HandWritten(*r, texts);
        for (int t = 0; t < 3; ++t)
            if (formatter->Evaluate(Templates[t], r.get(), 1, {}) != texts[t])
                std::abort();
    }
    auto ours = [&] {
        for (int p = 0; p < Passes; ++p)
            for (auto& r : records)
                for (const UnicodeString& t : Templates)
                    benchmark::DoNotOptimize(formatter->Evaluate(t, r.get(), 1, {}));
    };
    auto hand = [&] {
        for (int p = 0; p < Passes; ++p)
            for (auto& r : records) {
                HandWritten(*r, texts);
                benchmark::DoNotOptimize(texts);
            }
    };
    // The rounds of both alternate, so a change of the machine's load meets both.
    MeasureBeside(state, 0, "vs_handwritten", ours, hand);
}
BENCHMARK(FormatTemplates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
