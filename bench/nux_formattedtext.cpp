// A page of BB-code text (about 4 KB: paragraphs with bold, colour and link
// tags) parsed, laid out word-wrapped to 600 pixels and drawn into a 32-bit
// layer, with the 32-bit renderer (shadowed font) and with GDI text. The
// parts are measured apart: parse, layout, draw. Counter: KB/s of markup.
#include <benchmark/benchmark.h>

#include "NUX/Graphics/NUX.Graphics.FormattedText.h"

namespace {

UnicodeString Page()
{
    UnicodeString page;
    for (int i = 0; page.size() < 4096; ++i)
        page += u"Paragraph " + UnicodeString(1, char16_t(u'A' + i % 26)) +
                u": the [B]quick[/B] brown fox [COLOR=Red]jumps[/COLOR] over the lazy dog, see "
                u"http://example.org/page and [URL=mailto:a@b.c]write to us[/URL]; [I]then[/I] again.\\n";
    return page;
}

struct TSetup {
    TSetup()
    {
        StartUnits({&NUXGraphicsFiltersUnit, &NUXGraphicsText32Unit});
        Font.SetName(u"DejaVu Sans");
        Font.SetHeight(-13);
        Font.SetColor(clWhite);
        Font.Shadow()->SetColor(clBlack);
        Font.Shadow()->SetColorAlpha(160);
        Font.Shadow()->SetSize(1);
    }
    TNUXFont Font;
    TNUXAlphaLayer Layer{600, 1400};
    UnicodeString Text = Page();
};

TSetup& Setup()
{
    static TSetup setup;
    return setup;
}

void Count(benchmark::State& state)
{
    state.counters["KB/s"] = benchmark::Counter(double(Setup().Text.size() * 2) / 1024 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_Parse(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state) {
        TNUXFormatedText text(&s.Font);
        text.SetText(s.Text);
        benchmark::DoNotOptimize(text.Runs()->Count());
    }
    Count(state);
}

template <class R>
void BM_Layout(benchmark::State& state)
{
    TSetup& s = Setup();
    TNUXFormatedText text(&s.Font, &CreateFormatedTextRender<R>);
    text.SetText(s.Text);
    for (auto _ : state) {
        text.Calculate(600, taLeftJustify, true, false);
        benchmark::DoNotOptimize(text.Layout()->ContentHeight());
    }
    Count(state);
}

template <class R>
void BM_Draw(benchmark::State& state)
{
    TSetup& s = Setup();
    TNUXFormatedText text(&s.Font, &CreateFormatedTextRender<R>);
    text.SetText(s.Text);
    text.Calculate(600, taLeftJustify, true, false);
    for (auto _ : state) {
        s.Layer.Reset();
        text.Draw(s.Layer.Canvas());
    }
    Count(state);
}

} // namespace

BENCHMARK(BM_Parse);
BENCHMARK(BM_Layout<TNUXFormatedText32Render>)->Name("BM_Layout/Text32");
BENCHMARK(BM_Layout<TNUXFormatedTextRender>)->Name("BM_Layout/GDI");
BENCHMARK(BM_Draw<TNUXFormatedText32Render>)->Name("BM_Draw/Text32");
BENCHMARK(BM_Draw<TNUXFormatedTextRender>)->Name("BM_Draw/GDI");
