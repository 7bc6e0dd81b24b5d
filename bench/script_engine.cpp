// The script engine on the loops skins run: a visualization handler summing
// the 768 spectrum values of a frame through an indexed property (every
// 33 ms in the player), and a string built in a loop. Lua 5.4 runs the same
// loops in the same run, the spectrum through a C function as our getter is
// one. Counter "vs_lua" is Lua's best time over ours for the same work
// (above 1 is faster). Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>

#include "bench/BestTime.h"
#include "platform/classes/Object.h"
#include "platform/script/ScriptEngine.h"

namespace {
using TClock = TBenchClock;

class TBenchVisualData : public TObject {
    DECLARE_CLASS(TBenchVisualData, TObject)
public:
    float Spectrum[3][256];
    TBenchVisualData()
    {
        // Fills the frame with a ramp from 0 to 767/768, so that every cell differs: channel 1,
        // index 0 holds 256/768, or one third.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                Spectrum[c][i] = float(c * 256 + i) / 768;
    }
};
} // namespace

IMPLEMENT_CLASS(TBenchVisualData)

namespace {
// The one frame both engines read, so their sums run over the same numbers.
TBenchVisualData Frame;

// Shared by both getters, so each engine pays the same for the range check and the read. An index
// outside 3 x 256 gives 0 instead of reading past the array.
double SpectrumAt(int channel, int index)
{
    return channel >= 0 && channel < 3 && index >= 0 && index < 256 ? Frame.Spectrum[channel][index] : 0.0;
}

// The sum goes to a global, so the loop has a result that outlives the call. One call makes 3 *
// 256 = 768 property reads.
constexpr const char16_t* SpectrumScript = u"var Total: Double;\n"
                                           u"procedure Execute(Data: TBenchVisualData);\n"
                                           u"var c, i: Integer; s: Double;\n"
                                           u"begin s := 0; for c := 0 to 2 do for i := 0 to 255 do s := s + Data.Spectrum[c, i];\n"
                                           u"Total := s; end;\nbegin end.";
// Must do the same work as the script above. Total is not declared local, so it is a global here
// too.
constexpr const char* SpectrumLua = "function Execute(data)\n"
                                    "  local s = 0.0\n"
                                    "  for c = 0, 2 do for i = 0, 255 do s = s + spectrum(data, c, i) end end\n"
                                    "  Total = s\n"
                                    "end";

// Each call builds "1,2,...,500,", which is 18 + 270 + 1,604 = 1,892 characters, by 500 appends.
constexpr const char16_t* StringScript = u"procedure Execute;\nvar i: Integer; s: string;\n"
                                         u"begin s := ''; for i := 1 to 500 do s := s + IntToStr(i) + ','; end;\nbegin end.";
constexpr const char* StringLua = "function Execute()\n"
                                  "  local s = ''\n"
                                  "  for i = 1, 500 do s = s .. tostring(i) .. ',' end\n"
                                  "end";

// Used by both sides, since the ratio holds only for equal work. A round of the spectrum loop is
// 100 * 768 = 76,800 reads, long enough for the clock to measure well.
constexpr int CallsPerRound = 100;

int LuaSpectrum(lua_State* lua)
{
    // Argument 1 is the frame pointer, which is ignored; the channel and the index are 2 and 3.
    // Returning 1 tells Lua that one result is on the stack.
    lua_pushnumber(lua, SpectrumAt(int(lua_tointeger(lua, 2)), int(lua_tointeger(lua, 3))));
    return 1;
}

TClock::duration LuaTime(const char* source, bool withData)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "spectrum", LuaSpectrum);
    luaL_dostring(lua, source);
    const TClock::duration best = BestTime(
        [&] {
            for (int n = 0; n < CallsPerRound; ++n) {
                lua_getglobal(lua, "Execute");
                if (withData)
                    lua_pushlightuserdata(lua, &Frame);
                // The call pops the function and its argument and leaves no results, so the stack
                // doesn't grow over the rounds.
                lua_call(lua, withData ? 1 : 0, 0);
            }
        },
        8);
    lua_close(lua);
    return best;
}

void MeasureScript(benchmark::State& state, const char16_t* source, bool withData, TClock::duration reference)
{
    TScriptEngine engine;
    // The class must be known before Compile, as the script names it as a parameter type. The
    // getter ignores its object and reads the shared frame, just as the Lua one does.
    engine.AddClass(u"TBenchVisualData", u"TObject")
        .AddIndexedProperty(u"Spectrum", u"Single", u"Integer, Integer",
                            [](TObject*, std::span<const Variant> i) {
                                return Variant(SpectrumAt(i[0].AsInteger(), i[1].AsInteger()));
                            });
    engine.Compile(source);
    std::vector<Variant> args;
    TClock::duration ours = TClock::duration::max();
    for (auto _ : state) {
        TClock::time_point start = TClock::now();
        for (int n = 0; n < CallsPerRound; ++n) {
            // Refilled for every call inside the timed span; without data the count is 0 and the
            // list stays empty.
            args.assign(withData ? 1 : 0, Variant(&Frame));
            engine.CallProcedure(u"Execute", args);
        }
        ours = std::min(ours, TClock::now() - start);
    }
    state.SetItemsProcessed(state.iterations() * CallsPerRound);
    state.counters["vs_lua"] = double(reference.count()) / double(ours.count());
}

// The Lua time is an argument, so it is fully measured before our engine is created.
void BM_SpectrumSum(benchmark::State& state) { MeasureScript(state, SpectrumScript, true, LuaTime(SpectrumLua, true)); }
void BM_StringBuilding(benchmark::State& state) { MeasureScript(state, StringScript, false, LuaTime(StringLua, false)); }
} // namespace

BENCHMARK(BM_SpectrumSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
