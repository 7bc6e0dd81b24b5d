// The code editor's cost of one keystroke in a 10,000-line script: the
// change, the rescan of the lines whose range state it reaches, and the
// paint of one screen. Beside it in the same run, the full rescan of every
// line that an editor without per-line states would make on each keystroke;
// the counter "vs_full_rescan" is such a keystroke's time (ours with the
// full rescan in place of our own) over ours (above 1 is faster).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BestTime.h"
#include "platform/codeedit/CodeEdit.h"
#include "platform/codeedit/PascalHighlighter.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {
constexpr Integer ScriptLines = 10000;

std::vector<UnicodeString> BenchScript()
{
    static const char16_t* const block[] = {
        u"{ Counts the visible items of the form }",
        u"procedure CountItems%d(Sender: TComponent);",
        u"var",
        u"  I, Count: Integer; // loop and result",
        u"begin",
        u"  Count := 0;",
        u"  for I := 0 to Sender.ComponentCount - 1 do",
        u"    if Sender.Components[I].Visible then Inc(Count);",
        u"  (* report it *)",
        u"  OutputDebugString('Visible: ' + IntToStr(Count) + #13#10);",
        u"end;",
        u"",
    };
    std::vector<UnicodeString> lines;
    for (Integer i = 0; Integer(lines.size()) < ScriptLines; ++i)
        for (const char16_t* line : block) {
            UnicodeString text = line;
            if (const size_t at = text.find(u"%d"); at != UnicodeString::npos)
                text.replace(at, 2, IntToStr(i));
            lines.push_back(text);
        }
    lines.resize(ScriptLines);
    return lines;
}

struct TBenchEditor {
    TForm* Host;
    TCodeEdit* Edit;
    TPascalHighlighter* Highlighter;

    TBenchEditor()
    {
        setenv("ORVO_BACKEND", "headless", 0);
        StartUnits({&HeadlessUnit, &FormsUnit});
        Host = New<TForm>(nullptr, 0);
        Host->SetBounds(0, 0, 800, 600);
        Highlighter = New<TPascalHighlighter>(Host);
        Edit = New<TCodeEdit>(Host);
        Edit->SetParent(Host);
        Edit->SetBounds(0, 0, 780, 560);
        Edit->SetHighlighter(Highlighter);
        Edit->SetLines(BenchScript());
        Host->Show();
        Edit->SetTopLine(ScriptLines / 2 - 10);
    }
    // Every line scanned from the first, as without kept states.
    void FullRescan()
    {
        Highlighter->ResetRange();
        for (const UnicodeString& line : Edit->Lines()) {
            Highlighter->SetLine(line, 0);
            while (!Highlighter->GetEol())
                Highlighter->Next();
        }
    }
};

TBenchEditor& BenchEditor()
{
    static TBenchEditor* editor = new TBenchEditor; // lives to the end of the process
    return *editor;
}

// One character typed and taken back again, each followed by a paint.
void Keystrokes(TBenchEditor& AEditor, const UnicodeString& AChar, Integer& ARescanned)
{
    // Inside a "begin" line: a brace there runs to the next block's comment.
    const TPoint at{2, ScriptLines / 2 + 8};
    AEditor.Edit->ReplaceText(at, at, AChar);
    ARescanned = AEditor.Edit->LastRescanCount();
    AEditor.Edit->Invalidate();
    AEditor.Edit->Update();
    AEditor.Edit->ReplaceText(at, {at.X + Integer(AChar.size()), at.Y}, u"");
    AEditor.Edit->Invalidate();
    AEditor.Edit->Update();
}

void RunKeystrokes(benchmark::State& state, const UnicodeString& AChar)
{
    TBenchEditor& editor = BenchEditor();
    Integer rescanned = 0;
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state) {
        const TBenchClock::time_point start = TBenchClock::now();
        Keystrokes(editor, AChar, rescanned);
        best = std::min(best, (TBenchClock::now() - start) / 2);
    }
    const TBenchClock::duration full = BestTime([&] { editor.FullRescan(); }, 5);
    state.counters["us_per_keystroke"] = double(std::chrono::duration_cast<std::chrono::nanoseconds>(best).count()) / 1000.0;
    state.counters["lines_rescanned"] = double(rescanned);
    state.counters["full_rescan_us"] = double(std::chrono::duration_cast<std::chrono::nanoseconds>(full).count()) / 1000.0;
    state.counters["vs_full_rescan"] = double((best + full).count()) / double(best.count());
}

// A letter: the line's own state only.
void BM_KeystrokeInALine(benchmark::State& state) { RunKeystrokes(state, u"x"); }
// An opening brace: every line below becomes comment until the next "}".
void BM_KeystrokeOpeningAComment(benchmark::State& state) { RunKeystrokes(state, u"{"); }

BENCHMARK(BM_KeystrokeInALine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeOpeningAComment)->Unit(benchmark::kMicrosecond);
} // namespace
