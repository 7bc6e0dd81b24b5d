/*
 * Checks the markup parser, the colour and link stack, and the layout of formatted text without
 * painting anything. SetText turns markup into runs, Calculate or a layout builder turns the runs
 * into rows of spans, and helper functions write both as short strings that can be compared as a
 * list. For layout a renderer with fixed character sizes replaces real font measuring, so expected
 * positions are plain multiples of 10 and 20. Runs have to exist before a layout is built from
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NUX/Graphics/NUX.Graphics.FormattedText.h"
#include "platform/rtl/System.h"
#include "tests/support/TestOwned.h"

namespace {

// Every character 10 pixels wide, every line 20 high.
class TFixedRender : public TNUXFormatedTextRender {
public:
    using TNUXFormatedTextRender::TNUXFormatedTextRender;
    // The run is ignored, so bold text is as wide as plain text and the line height is 20 even for
    // an empty string.
    TSize TextSize(TNUXFormatedTextRun*, std::u16string_view S) override { return {Integer(S.size()) * 10, 20}; }
    Integer TextFit(TNUXFormatedTextRun*, std::u16string_view S, Integer AMaxWidth) override
    {
        // Counts whole characters only: a width of 75 holds 7. The result never exceeds the
        // length, and a width below 10 gives 0.
        return std::min(Integer(S.size()), AMaxWidth / 10);
    }
    Integer MaxCharWidth() override { return 10; }
};

std::string Utf8(const UnicodeString& s)
{
    return StringToUtf8(s);
}

// "text" then "/" and the style letters, colours and link when present, and
// "|" for a hard break.
std::string Describe(const TNUXFormatedTextRun* run)
{
    std::string d = Utf8(run->Text());
    std::string flags;
    // The order of this table fixes the order of the letters, so nested tags print as BIUS however
    // they were opened.
    const std::pair<TFontStyle, char> styles[] = {{fsBold, 'B'}, {fsItalic, 'I'}, {fsUnderline, 'U'}, {fsStrikeOut, 'S'}};
    for (auto [style, letter] : styles)
        if (run->FontStyle().Contains(style))
            flags += letter;
    char buf[32];
    if (run->FontColor() != clDefault) {
        // A TColor has blue in the high byte, so red prints as c0000FF and the markup value 102030
        // prints as b302010.
        snprintf(buf, sizeof buf, " c%06X", unsigned(run->FontColor()));
        flags += buf;
    }
    if (run->BackgroundColor() != clDefault) {
        snprintf(buf, sizeof buf, " b%06X", unsigned(run->BackgroundColor()));
        flags += buf;
    }
    if (!run->Link().empty())
        flags += " ->" + Utf8(run->Link());
    if (!flags.empty())
        d += "/" + flags;
    if (run->HardBreakLine())
        d += "|";
    return d;
}

std::vector<std::string> Parse(const char16_t* markup)
{
    // The text object is given a pointer to the font. Declared first, the font is destroyed last.
    // The descriptions are copied strings and outlive both.
    TOwned<TFont> font(New<TFont>());
    TOwned<TNUXFormatedText> text(New<TNUXFormatedText>(font.get()));
    text->SetText(markup);
    std::vector<std::string> result;
    for (const TNUXFormatedTextRun* run : *text->Runs())
        result.push_back(Describe(run));
    return result;
}

using Runs = std::vector<std::string>;

} // namespace

// Tag names ignore case, and an unknown tag stays in the text. Tags need not close in nested
// order: in A[B]b[I]c[/B]d[/I]e the d is still italic. A closing tag with nothing open is dropped.
// Closing an inner colour brings back the outer one.
TEST(BBCodeParser, Runs)
{
    // A URL tag splits at its first equals sign, so [URL=a?b=1] links to a?b=1, and a URL tag
    // without a value gets the link "_".
    const struct {
        const char16_t* Markup;
        // Written in the notation of Describe. A line break is a flag on the run before it; two in
        // a row, or one at the very start, produce an empty run that prints as "|". CR LF counts
        // as one break, and a backslash followed by n works like a real line feed.
        Runs Expected;
    } cases[] = {
        {u"A[B]b[I]c[/B]d[/I]e", {"A", "b/B", "c/BI", "d/I", "e"}},
        {u"[b]x[/b]", {"x/B"}},
        {u"[BOLD]x", {"[BOLD]x"}},
        {u"[B][I][u][s]x[/s][/u][/I][/B]y", {"x/BIUS", "y"}},
        {u"[/B]x", {"x"}},
        {u"[b=1]x", {"x/B"}},
        {u"x[COLOR=Red]y[/COLOR]z", {"x", "y/ c0000FF", "z"}},
        {u"[COLOR=clNavy]a[COLOR=Lime]b[/COLOR]c", {"a/ c800000", "b/ c00FF00", "c/ c800000"}},
        {u"[BACKCOLOR=102030]y", {"y/ b302010"}},
        {u"one http://a.example/x two", {"one ", "http://a.example/x/U ->http://a.example/x", " two"}},
        {u"http://a.example/x two words", {"http://a.example/x two words/U ->http://a.example/x two words"}},
        {u"go:http://a.example[B]x", {"go:", "http://a.example/U ->http://a.example", "x/B"}},
        {u"[URL=x]a[/URL]", {"a/U ->x"}},
        {u"[URL=y]p[/URL][URL]a[/URL]", {"p/U ->y", "a/U ->_"}},
        {u"[URL=a?b=1]t[/URL]", {"t/U ->a?b=1"}},
        {u"a\\nb", {"a|", "b"}},
        {u"a\r\nb\rc\nd", {"a|", "b|", "c|", "d"}},
        {u"a\n\nb", {"a|", "|", "b"}},
        {u"\r\n[B]x", {"|", "x/B"}},
        // A tag that never ends is text, not a switch that hides the rest.
        {u"x[B", {"x", "[B"}},
        {u"x[COLOR=red y", {"x", "[COLOR=red y"}},
        {u"x[/B", {"x", "[/B"}},
        {u"[", {"["}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.Markup), c.Expected) << Utf8(c.Markup);
}

TEST(BBCodeParser, BreakPositions)
{
    TOwned<TFont> font(New<TFont>());
    TOwned<TNUXFormatedText> text(New<TNUXFormatedText>(font.get()));
    // Spaces and "(" break before themselves, "," after itself; the end
    // always breaks.
    text->SetText(u"ab cd(e,f");
    ASSERT_EQ(text->Runs()->Count(), 1);
    // The space is at 2 and "(" at 5, each breaking before itself. The comma is at 7 and breaks at
    // 8, and 9 is the length.
    EXPECT_EQ(text->Runs()->Items(0)->WordDelimiters(), (std::vector<Integer>{2, 5, 8, 9}));
}

TEST(FormattedText, ToStringAndDefaultColor)
{
    TOwned<TFont> font(New<TFont>());
    TOwned<TNUXFormatedText> text(New<TNUXFormatedText>(font.get()));
    text->SetText(u"x[B]y[/B]\\nz [url=q]l[/url]");
    EXPECT_EQ(text->ToString(), u"xy\r\nz l");
    EXPECT_EQ(text->Text(), u"x[B]y[/B]\r\nz [url=q]l[/url]");
    EXPECT_EQ(text->GetRunDefaultColor(text->Runs()->Items(0)), clDefault);
    // A link without a colour of its own falls back to blue, whereas plain text reports clDefault
    // and leaves the choice to the font.
    EXPECT_EQ(text->GetRunDefaultColor(text->Runs()->Last()), clBlue);

    font->SetColor(clGreen);
    // The order matters: the first run must leave the green in place before the link run
    // overwrites it and adds the underline.
    text->Runs()->Items(0)->AssignParams(font.get());
    EXPECT_EQ(font->Color(), clGreen); // no colour of its own: the font's stays
    text->Runs()->Last()->AssignParams(font.get());
    EXPECT_EQ(font->Color(), clBlue);
    EXPECT_TRUE(font->Style().Contains(fsUnderline));
}

TEST(BBCodeStack, Colors)
{
    TNUXBBCodeStack stack;
    EXPECT_EQ(stack.LastSelectedColor(bbcColor), clDefault);
    const struct {
        const char16_t* Value;
        // Names work with or without the "cl" prefix. Digits are read as red, green, blue, so
        // 0000FF is blue, which as a TColor is 0xFF0000.
        TColor Expected;
    } cases[] = {{u"Navy", clNavy}, {u"clRed", clRed}, {u"BtnFace", clBtnFace}, {u"0000FF", TColor(0xFF0000)}};
    for (const auto& c : cases) {
        stack.Include(bbcColor, c.Value);
        EXPECT_EQ(stack.LastSelectedColor(bbcColor), c.Expected) << Utf8(c.Value);
        // Removing the entry again keeps the cases independent and leaves the stack empty for the
        // count at the end.
        stack.Exclude(bbcColor);
    }
    UnicodeString link;
    // With no link open the call reports false.
    EXPECT_FALSE(stack.LastSelectedURL(link));
    stack.Exclude(bbcURL); // nothing open: nothing happens
    EXPECT_EQ(stack.Count(), 0);
}

// --- Layout with fixed metrics ---------------------------------------------------

namespace {

// Font must stay declared before Text, because members are initialised in that order and Text's
// initialiser uses Font.
struct TLayoutFixture {
    TOwned<TFont> Font{New<TFont>()};
    TOwned<TNUXFormatedText> Text{New<TNUXFormatedText>(Font.get(), &CreateFormatedTextRender<TFixedRender>)};

    // Parses and lays out in one step. The same text object serves each call, so results have to
    // be read before the next one.
    TNUXFormatedTextLayout* Lay(const char16_t* markup, Integer width, bool wrap, bool ellipsis = false,
                                TAlignment alignment = taLeftJustify)
    {
        Text->SetText(markup);
        Text->Calculate(width, alignment, wrap, ellipsis);
        return Text->Layout();
    }
};

// Rows as "text@left,top" spans separated by " + ", one string per row.
std::vector<std::string> Rows(const TNUXFormatedTextLayout* layout)
{
    std::vector<std::string> result;
    for (const TNUXFormatedTextLayoutRow* row : *layout) {
        std::string r;
        for (const TNUXFormatedTextLayoutRowSpan* span : *row) {
            // The separator goes in front of a later span only. A row without spans therefore
            // becomes an empty string and still counts as a row.
            if (!r.empty())
                r += " + ";
            r += Utf8(span->Text()) + "@" + std::to_string(span->Rect().Left) + "," + std::to_string(span->Rect().Top);
        }
        result.push_back(r);
    }
    return result;
}

} // namespace

// Wrapping drops the space at the break: at width 75 "aaa bbb" takes 70 and ccc starts the next
// row at 0. A word that does not fit behind an earlier run moves down if a full row can hold it:
// cdef needs 40 of 50 and moves. cdefgh needs 60, would overflow there too, and stays at 30.
TEST(FormattedTextLayout, Rows)
{
    const struct {
        const char16_t* Markup;
        // The lower limit is the widest character plus 4, here 14. A width of 5 is raised to that,
        // which leaves room for one character, the ellipsis.
        Integer Width;
        // The ellipsis takes part in the width: 50 holds four letters and the sign. After "aa"
        // only 30 is left, so two letters and the sign fit. The cut ends its own row only, and cc
        // still follows below.
        bool Wrap, Ellipsis;
        // Centring rounds down: (25 - 20) / 2 = 2. When a row is wider than the given width, rows
        // align to the widest one instead: abcd needs 40, so ab starts at 40 - 20 = 20.
        TAlignment Alignment;
        std::vector<std::string> Expected;
    } cases[] = {
        {u"aaa bbb", 30, false, false, taLeftJustify, {"aaa bbb@0,0"}},
        {u"ab\ncd", 100, false, false, taLeftJustify, {"ab@0,0", "cd@0,20"}},
        // The empty line is as high as "Qq".
        {u"a\n\nb", 100, false, false, taLeftJustify, {"a@0,0", "", "b@0,40"}},
        {u"aaa bbb ccc", 75, true, false, taLeftJustify, {"aaa bbb@0,0", "ccc@0,20"}},
        {u"x[B]aaa bbb[/B]", 50, true, false, taLeftJustify, {"x@0,0 + aaa@10,0", "bbb@0,20"}},
        // A word longer than a line overflows whole.
        {u"aaaaaaaaaa bb", 50, true, false, taLeftJustify, {"aaaaaaaaaa@0,0", "bb@0,20"}},
        {u"ab [B]cdef[/B]", 50, true, false, taLeftJustify, {"ab @0,0", "cdef@0,20"}},
        {u"ab [B]cdefgh[/B]", 50, true, false, taLeftJustify, {"ab @0,0 + cdefgh@30,0"}},
        // Cut at the edge, shown with "…"; what follows on the row is dropped.
        {u"[B]aaaaaa[/B]bb", 50, false, true, taLeftJustify, {"aaaa…@0,0"}},
        {u"aa[B]bbbbbb[/B]\ncc", 50, false, true, taLeftJustify, {"aa@0,0 + bb…@20,0", "cc@0,20"}},
        // Narrower than the widest character + 4 counts as that.
        {u"abc", 5, false, true, taLeftJustify, {"…@0,0"}},
        {u"ab", 25, false, false, taCenter, {"ab@2,0"}},
        {u"ab\nabcd", 25, false, false, taRightJustify, {"ab@20,0", "abcd@0,20"}},
    };
    TLayoutFixture f;
    for (const auto& c : cases)
        EXPECT_EQ(Rows(f.Lay(c.Markup, c.Width, c.Wrap, c.Ellipsis, c.Alignment)), c.Expected) << Utf8(c.Markup);
}

TEST(FormattedTextLayout, ContentAndTextPositions)
{
    TLayoutFixture f;
    // Empty markup gives no rows at all, unlike an empty line between two breaks.
    TNUXFormatedTextLayout* layout = f.Lay(u"", 100, true);
    EXPECT_EQ(layout->Count(), 0);
    EXPECT_EQ(layout->ContentWidth(), 0);
    EXPECT_EQ(layout->ContentHeight(), 0);
    EXPECT_EQ(layout->ContentRect(), TRect{});

    layout = f.Lay(u"aaa bbb ccc", 75, true);
    ASSERT_EQ(layout->Count(), 2);
    // The width is that of the longest row, 7 x 10, not the 75 allowed; the height is two rows of
    // 20.
    EXPECT_EQ(layout->ContentRect(), Rect(0, 0, 70, 40));
    EXPECT_FALSE(layout->HasEndEllipsis());
    // Each row reports the characters it shows, not the whole run.
    EXPECT_EQ(layout->Items(0)->TextStart(), 0);
    EXPECT_EQ(layout->Items(0)->TextFinish(), 7);
    // The space at index 7, where the line was broken, belongs to neither row.
    EXPECT_EQ(layout->Items(1)->TextStart(), 8);
    EXPECT_EQ(layout->Items(1)->TextFinish(), 11);

    layout = f.Lay(u"a\n\nb", 100, false);
    // A row without spans has no characters to point at and reports -1 for both ends. Its
    // rectangle is empty too, although the row below is still moved down by its height.
    EXPECT_EQ(layout->Items(1)->TextStart(), -1);
    EXPECT_EQ(layout->Items(1)->TextFinish(), -1);
    EXPECT_EQ(layout->Items(1)->Rect(), TRect{});

    layout = f.Lay(u"[B]aaaaaa[/B]bb", 50, false, true);
    EXPECT_TRUE(layout->HasEndEllipsis());
    // Four letters and the ellipsis fill the width exactly, 5 x 10.
    EXPECT_EQ(layout->Items(0)->Items(0)->Rect().Right, 50);
    EXPECT_EQ(layout->Items(0)->TextFinish(), 7); // "[B]" + 4 characters
}

TEST(FormattedTextLayout, LineLimitAndShadowMargins)
{
    TLayoutFixture f;
    f.Text->SetText(u"aaa bbb ccc ddd");
    TNUXFormatedTextLayoutBuilder builder(f.Text.get());
    builder.SetMaxWidth(35);
    builder.SetWordWrap(true);
    // The limit is reached after "bbb", so "ccc" and "ddd" get no row. Width 35 holds one word of
    // 30 but not two.
    builder.SetMaxLineCount(2);
    builder.Build(f.Text->Layout());
    EXPECT_EQ(Rows(f.Text->Layout()), (std::vector<std::string>{"aaa@0,0", "bbb@0,20"}));

    // Runs with shadow margins overlap by them.
    f.Text->SetText(u"ab[B]cd");
    // The margins are set after SetText, which creates the runs, and before Calculate, which reads
    // them.
    for (TNUXFormatedTextRun* run : *f.Text->Runs()) {
        run->SetTextExtendLeft(2);
        run->SetTextExtendRight(3);
    }
    f.Text->Calculate(100, taLeftJustify, false, false);
    // The second span would start at 20. It moves back by the right margin of the first run and
    // its own left margin, 20 - 3 - 2 = 15.
    EXPECT_EQ(Rows(f.Text->Layout()), (std::vector<std::string>{"ab@0,0 + cd@15,0"}));
}

TEST(FormattedTextLayout, HitTest)
{
    TLayoutFixture f;
    f.Lay(u"aa[URL=x]bb[/URL]\ncccc", 100, false);
    TNUXFormatedTextLayoutRowSpan* span = nullptr;
    // "aa" covers x from 0 to 20 and "bb" from 20 to 40 in the first row, so 25 hits the link.
    // "cccc" fills 0 to 40 in the row from y = 20 to 40.
    ASSERT_TRUE(f.Text->HitTest(Point(25, 5), span));
    EXPECT_EQ(span->Run()->Link(), u"x");
    EXPECT_TRUE(f.Text->HitTest(Point(35, 25), span));
    EXPECT_EQ(span->Text(), u"cccc");
    EXPECT_FALSE(f.Text->HitTest(Point(45, 5), span));  // beyond the row's last span
    EXPECT_FALSE(f.Text->HitTest(Point(5, 45), span));  // below all rows
    EXPECT_FALSE(f.Text->HitTest(Point(-1, 5), span));
}
