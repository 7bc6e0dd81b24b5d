/*
 * Checks a label that turns bracketed tags in its text into formatted parts, wraps the parts into
 * positioned view items, scrolls them and opens clicked links. The fixture puts one label on a new
 * host for each test. Setting the text rebuilds parts and items at once, so the tests read them
 * back directly, the parts as short marked strings. For clicks the item rectangles are turned into
 * screen points, with the scroll offset taken off.
 */
#include "version3/Controls/NUX.BBLabel.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

class V3BBLabelTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
        Label = New<TNUXBBLabel>(Host);
        Label->SetParent(Host);
        Label->SetBounds(10, 10, 300, 200);
    }
    // Each part as its text with marks: * bold, / italic, _ underline,
    // - strike-out, then "<link>" and "|" for a line break.
    std::vector<std::string> Parts(const UnicodeString& AText)
    {
        Label->SetText(AText);
        std::vector<std::string> parts;
        TNUXFormatedTextPartList& list = Label->FormatedText()->Parts();
        for (Integer i = 0; i < list.Count(); ++i) {
            TNUXFormatedTextPart* p = list[i];
            std::string s = StringToUtf8(p->Text());
            // The marks are added in this order whatever order the tags had, so the expected
            // strings must list them the same way.
            const std::pair<TFontStyle, char> marks[] = {
                {fsBold, '*'}, {fsItalic, '/'}, {fsUnderline, '_'}, {fsStrikeOut, '-'}};
            for (const auto& [style, mark] : marks)
                if (p->FontStyle.Contains(style))
                    s += mark;
            if (!p->Link.empty())
                s += "<" + StringToUtf8(p->Link) + ">";
            if (p->LineBreak)
                s += "|";
            parts.push_back(s);
        }
        return parts;
    }
    static POINT At(TControl* AControl, const TPoint& P)
    {
        const TPoint p = AControl->ClientToScreen(P);
        return {p.X, p.Y};
    }
    // The centre of the first view item showing AText.
    TPoint ItemCentre(const UnicodeString& AText)
    {
        const TNUXFormatedTextViewInfo& items = Label->FormatedText()->ViewInfo();
        for (Integer i = 0; i < items.Count(); ++i)
            if (items[i]->Text() == AText) {
                // Item rectangles are in unscrolled coordinates, so the offset comes off Y: an
                // item centred at 100 in a label scrolled by 40 is clicked at 60.
                const TRect& r = items[i]->Rect;
                return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - Label->ScrollOffset().Y};
            }
        // The failure doesn't stop the test: the point 0, 0 is returned and the caller goes on
        // with it.
        ADD_FAILURE() << "no item " << StringToUtf8(AText);
        return {};
    }

    TNUXBBLabel* Label = nullptr;
};

TEST_F(V3BBLabelTest, TagsLinksAndBreaksMakeParts)
{
    using V = std::vector<std::string>;
    // The first text holds a backslash and the letter n, not a line feed. In the bold and italic
    // case x is bold, y is both, and closing bold while italic is on top leaves z italic only.
    const struct {
        const char16_t* Text;
        V Parts;
    } cases[] = {
        {u"one\\ntwo", V{"one|", "two"}},
        {u"a\r\n\r\nb", V{"a|", "|", "b"}},
        // Closing takes the topmost tag of its kind, whatever is above it.
        {u"[B]x[I]y[/B]z[/I]", V{"x*", "y*/", "z/"}},
        {u"[b][u]x[/U][/b][S]y[/s]", V{"x*_", "y-"}},
        {u"[Url=https://example.org/]site[/Url]", V{"site_<https://example.org/>"}},
        {u"[Url]plain[/Url]", V{"plain"}},
        {u"[Url=a=b]x[/Url]", V{"x_<a=b>"}},
        {u"see https://example.org/x now", V{"see ", "https://example.org/x_<https://example.org/x>", " now"}},
        {u"ftp://a.example", V{"ftp://a.example_<ftp://a.example>"}},
        {u"(http://x)", V{"(http://x)"}},
        // Unknown tags: without a value they vanish, with one the value and
        // "]" stay.
        {u"a[Foo]b[/Foo]c", V{"a", "b", "c"}},
        {u"a[Foo=bar]b", V{"a", "bar]b"}},
        {u"a[b", V{"a[b"}},
        {u"", V{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parts(c.Text), c.Parts) << StringToUtf8(c.Text);
}

TEST_F(V3BBLabelTest, ColourTagsTakeNamesHexOrNone)
{
    Label->SetText(u"[Color=Red]a[/Color][Color=BtnFace]b[/Color][Color=00FF00]c[/Color][Color=zzz]d[/Color]e");
    TNUXFormatedTextPartList& parts = Label->FormatedText()->Parts();
    ASSERT_EQ(parts.Count(), 5);
    EXPECT_EQ(parts[0]->Color, clRed);
    EXPECT_EQ(parts[1]->Color, clBtnFace);
    // 00FF00 reads the same in either byte order, so this case doesn't settle which end is red.
    EXPECT_EQ(parts[2]->Color, TColor(0x00FF00));
    EXPECT_EQ(parts[3]->Color, clNone);
    EXPECT_EQ(parts[4]->Color, clDefault);

    // Without a colour of its own a link takes the hyperlink colour, other
    // text the style's text colour.
    Label->SetText(u"plain [Url=https://example.org/]link[/Url]");
    TCanvas* canvas = ScreenCanvas();
    // parts was taken before the text was set again, so the list object has to stay the same when
    // its contents change. The link goes first, so the plain part must replace the colour left in
    // the shared canvas font.
    parts[1]->ApplyFont(canvas);
    EXPECT_EQ(canvas->Font()->Color(), Label->StyleLabel()->GetColor(0));
    parts[0]->ApplyFont(canvas);
    EXPECT_EQ(canvas->Font()->Color(), Label->StyleLabel()->GetTextColor(true));
}

TEST_F(V3BBLabelTest, LongTextWrapsAtWordBreaksWithinTheContent)
{
    Label->SetBounds(10, 10, 120, 200);
    Label->SetText(u"alpha beta gamma delta epsilon zeta eta theta");
    const TRect content = Label->ContentRect();
    const TNUXFormatedTextViewInfo& items = Label->FormatedText()->ViewInfo();
    ASSERT_GT(items.Count(), 1);
    std::set<Integer> lines;
    UnicodeString shown;
    for (Integer i = 0; i < items.Count(); ++i) {
        const TRect& r = items[i]->Rect;
        EXPECT_GE(r.Left, content.Left);
        EXPECT_LE(r.Right, content.Right) << StringToUtf8(items[i]->Text());
        lines.insert(r.Top);
        shown += items[i]->Text();
    }
    EXPECT_GT(lines.size(), 1u);
    EXPECT_EQ(shown, Label->Text()) << "every character is shown once";
    const UnicodeString last = items[items.Count() - 1]->Text();
    // A cut inside the last word would make find answer npos and fail here.
    EXPECT_EQ(last.find(u"theta"), last.size() - 5) << "pieces end at word breaks";

    // A word wider than the whole line stands alone, uncut.
    Label->SetText(u"a Supercalifragilisticexpialidocious b");
    // The text before, the long word and the text after; a cut word would raise the count.
    EXPECT_EQ(Label->FormatedText()->ViewInfo().Count(), 3);
}

TEST_F(V3BBLabelTest, TallTextShowsTheBarAndScrollsByWheelWithinTheContent)
{
    Label->SetBounds(10, 10, 200, 60);
    EXPECT_FALSE(Label->ScrollBar()->Visible());
    UnicodeString text;
    for (int i = 0; i < 20; ++i)
        text += u"line\\n";
    Label->SetText(text);
    ASSERT_TRUE(Label->ScrollBar()->Visible());
    const TRect content = Label->ContentRect();
    // The bar ends 2 pixels before the client edge and the content ends 4 pixels before the bar.
    EXPECT_EQ(content.Right, Label->ClientWidth() - 2 - 4 - Label->ScrollBar()->Width());
    EXPECT_EQ(Label->ScrollBar()->Left() + Label->ScrollBar()->Width(), Label->ClientWidth() - 2);
    const Integer range = Label->FormatedText()->GetContentRect().Height() - content.Height();
    Pump();

    const POINT inside = At(Label, {20, 20});
    Headless().MoveMouse(inside);
    Headless().TurnWheel(-120);
    Pump();
    EXPECT_EQ(Label->ScrollOffset().Y, TNUXBBLabel::WheelStep);
    // Two notches back after one forward, so the second has nothing left to scroll.
    Headless().TurnWheel(120);
    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(Label->ScrollOffset().Y, 0) << "never above the top";
    // X is forced back to 0 and Y to the last full view.
    Label->SetScrollOffset({5, 100000});
    EXPECT_EQ(Label->ScrollOffset(), (TPoint{0, range}));

    Label->SetText(u"short");
    EXPECT_FALSE(Label->ScrollBar()->Visible());
    EXPECT_EQ(Label->ScrollOffset().Y, 0);
}

TEST_F(V3BBLabelTest, ClickedLinksOpenOnlyWebAndMailAddresses)
{
    TRecordingOpener opener;
    Label->SetText(u"[Url=file:///etc/passwd]one[/Url] [Url=smb://host/share]two[/Url] [Url]three[/Url] "
                   u"go https://example.org/ok");
    Pump();
    for (const char16_t* item : {u"one", u"two", u"three", u"https://example.org/ok"})
        Headless().Click(At(Label, ItemCentre(item)));
    Pump();
    // The web link is clicked last, so the three before it have had their chance to open
    // something.
    EXPECT_EQ(opener.Opened("https://example.org/ok"), std::vector<std::string>{"https://example.org/ok"});
    // The hand shows over a part with a link, even one that a click won't open; three has no link
    // because its tag has no value.
    EXPECT_EQ(Label->GetCursor(ItemCentre(u"one")), crHandPoint);
    EXPECT_EQ(Label->GetCursor(ItemCentre(u"three")), crDefault);
}

} // namespace
} // namespace v3
