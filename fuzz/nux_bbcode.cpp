// The BB-code parser and the layout over any text (UTF-16LE bytes): runs stay
// in text order inside the text, break positions ascend within their run, and
// every span shows a piece of its own run.
#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "fuzz/fuzz_support.h"

namespace {
// Fixed metrics: no fonts are needed to lay out.
class TFixedRender : public TNUXFormatedTextRender {
public:
    using TNUXFormatedTextRender::TNUXFormatedTextRender;
    TSize TextSize(TNUXFormatedTextRun*, std::u16string_view S) override { return {Integer(S.size()) * 7, 13}; }
    Integer TextFit(TNUXFormatedTextRun*, std::u16string_view S, Integer AMaxWidth) override
    {
        return std::min(Integer(S.size()), AMaxWidth / 7);
    }
    Integer MaxCharWidth() override { return 7; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Integer width = data[0];
    UnicodeString markup;
    for (size_t i = 1; i + 1 < size; i += 2)
        markup += char16_t(data[i] | data[i + 1] << 8);

    TFont* font = New<TFont>();
    TNUXFormatedText* text = New<TNUXFormatedText>(font, &CreateFormatedTextRender<TFixedRender>);
    text->SetText(markup);
    const Integer length = Integer(text->Text().size());
    Integer previous = 0;
    for (const TNUXFormatedTextRun* run : *text->Runs()) {
        Check(run->TextStart() >= previous && run->TextLength() >= 0 && run->TextFinish() <= length);
        previous = run->TextFinish();
        Integer last = -1;
        for (Integer d : run->WordDelimiters()) {
            Check(d > last && d <= run->TextFinish() + 1);
            last = d;
        }
    }
    text->ToString();
    text->Calculate(width, TAlignment(data[0] % 3), data[0] & 1, data[0] & 2);
    for (const TNUXFormatedTextLayoutRow* row : *text->Layout())
        for (const TNUXFormatedTextLayoutRowSpan* span : *row) {
            const TNUXFormatedTextRun* run = span->Run();
            Check(span->DelimiterStart() < 0 ||
                  (span->DelimiterStart() >= run->TextStart() && span->DelimiterStart() <= span->DelimiterFinish() &&
                   span->DelimiterFinish() <= run->TextFinish()));
            span->Text();
        }
    Free(text);
    Free(font);
    return 0;
}
