// The math expression on the texts that binding links carry, beside muparser
// evaluating the same texts in the same run. Two paths: compile and evaluate
// per call (the bindings' shared expression keeps no cache) and evaluation of
// a cached tree. Counter "vs_muparser" is muparser's best time over ours for
// the same work (above 1 is faster). Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>

#include "NUX/Base/NUX.Expressions.Math.h"
#include "bench/BestTime.h"

namespace {

// Written so that both dialects read them the same way.
constexpr const char* Texts[] = {
    "Value * 100 / 255",
    "(Value + 1) * (Value - 1) / 3 + 2 * Value",
    "max(Value, 10) - min(Value, 3) + abs(Value - 50)",
    "2 + 3 * 4 - Value / 2 + (Value - 1) * (Value + 1)",
};
constexpr size_t TextCount = std::size(Texts);

UnicodeString Text(size_t i) { return Utf8ToString(Texts[i]); }

constexpr int CallsPerRound = 1000;

// One round: every text compiled and evaluated CallsPerRound times.
void MuparserCompileEvaluate()
{
    double value = 42;
    for (int n = 0; n < CallsPerRound; ++n)
        for (const char* text : Texts) {
            mu::Parser parser;
            parser.DefineVar("Value", &value);
            parser.SetExpr(text);
            benchmark::DoNotOptimize(parser.Eval());
        }
}

// The rounds of ours and of the reference alternate, so a change of the
// machine's load meets both.
template <class Reference>
void Measure(benchmark::State& state, Byte cacheSize, Reference reference)
{
    UnicodeString texts[TextCount];
    for (size_t i = 0; i < TextCount; ++i)
        texts[i] = Text(i);
    Variant value = 42;
    TNUXMathExpression* expression = New<TNUXMathExpression>();
    expression->RegisterVariable(u"Value", &value);
    expression->SetCacheSize(cacheSize);
    auto ours = [&] {
        for (int n = 0; n < CallsPerRound; ++n)
            for (const UnicodeString& text : texts)
                benchmark::DoNotOptimize(expression->Evaluate(text));
    };
    MeasureBeside(state, 0, "vs_muparser", ours, reference);
    Free(expression);
    state.SetItemsProcessed(state.iterations() * CallsPerRound * Int64(TextCount));
}

void BM_CompileEvaluate(benchmark::State& state) { Measure(state, 0, MuparserCompileEvaluate); }

void BM_CachedEvaluate(benchmark::State& state)
{
    double value = 42;
    mu::Parser parsers[TextCount];
    for (size_t i = 0; i < TextCount; ++i) {
        parsers[i].DefineVar("Value", &value);
        parsers[i].SetExpr(Texts[i]);
        parsers[i].Eval();
    }
    Measure(state, 16, [&] {
        for (int n = 0; n < CallsPerRound; ++n)
            for (mu::Parser& parser : parsers)
                benchmark::DoNotOptimize(parser.Eval());
    });
}

} // namespace

BENCHMARK(BM_CompileEvaluate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedEvaluate)->UseManualTime()->Unit(benchmark::kMillisecond);

