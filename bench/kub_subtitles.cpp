// Reading lyrics: LRC and SRT texts of 1 MiB in MB/s beside a plain scan of
// the same text for line breaks, and texts of nothing but "[" at two sizes,
// whose times grow with the size (linear), not with its square.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "Core/KUB.SubTitles.h"

namespace {
constexpr size_t BenchTextSize = 1024 * 1024;

UnicodeString LrcText()
{
    UnicodeString text = u"[ti:Benchmark]\r\n[ar:Nobody]\r\n";
    for (Integer i = 0; text.size() < BenchTextSize / 2; ++i) {
        TKUBSubTitles one;
        one.Add(u"Line " + IntToStr(i) + u" with a few [words] of text", i * 1000, -1);
        text += one.SaveToText(KUBSubTitlesFormatLRC());
    }
    return text;
}

UnicodeString SrtText()
{
    UnicodeString text;
    for (Integer i = 0; text.size() < BenchTextSize / 2; ++i) {
        TKUBSubTitles one;
        one.Add(u"Subtitle " + IntToStr(i) + u"\r\nsecond line", i * 1000, i * 1000 + 900);
        text += one.SaveToText(KUBSubTitlesFormatSRT());
    }
    return text;
}

void Read(benchmark::State& state, const UnicodeString& AText, const TKUBSubTitlesFormat& AFormat)
{
    TKUBSubTitles subtitles;
    for (auto _ : state) {
        subtitles.LoadFromText(AText, AFormat);
        benchmark::DoNotOptimize(subtitles.Count());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(AText.size() * sizeof(char16_t)));
}

void BM_LineBreakScan(benchmark::State& state)
{
    const UnicodeString text = LrcText();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), u'\n'));
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size() * sizeof(char16_t)));
}

void BM_ReadLrc(benchmark::State& state) { Read(state, LrcText(), KUBSubTitlesFormatLRC()); }
void BM_ReadSrt(benchmark::State& state) { Read(state, SrtText(), KUBSubTitlesFormatSRT()); }

void BM_ReadLrcBrackets(benchmark::State& state)
{
    Read(state, UnicodeString(size_t(state.range(0)) / sizeof(char16_t), u'['), KUBSubTitlesFormatLRC());
}
} // namespace

BENCHMARK(BM_LineBreakScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLrcBrackets)->Arg(BenchTextSize / 4)->Arg(BenchTextSize)->Unit(benchmark::kMillisecond);
