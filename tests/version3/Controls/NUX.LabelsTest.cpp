/*
 * Checks the label, bevel and validation label by their sizes, their drawing calls and their
 * pixels on the headless screen. Labels are made on a 400 x 300 host, styled through their style
 * object, then repainted and pumped before the screen is read. A recording subclass catches each
 * caption drawing where pixels would not show the order. Link tests click and hover with the
 * simulated mouse and check which address was opened or which text colour applies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Labels.h"

using namespace v3;

namespace {

// Records every caption drawn, with its rectangle and colour.
class TRecordingLabel : public TNUXLabel {
public:
    using TNUXLabel::TNUXLabel;
    // One entry for each drawing call, kept in call order, so a test can tell what lies beneath
    // the text.
    struct TDrawn {
        TRect R;
        TColor Color;
    };
    std::vector<TDrawn> Drawn;

protected:
    void DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor) override
    {
        // Recorded before the inherited drawing runs, which still paints the text as usual.
        Drawn.push_back({R, AColor});
        TNUXLabel::DrawText(ACanvas, R, AColor);
    }
};

class V3LabelsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
    }
    template <class T = TNUXLabel>
    T* Make(const UnicodeString& ACaption, const TRect& R = {10, 10, 210, 40})
    {
        // The caption comes after the bounds, so a label that sizes itself starts from the given
        // rectangle. The default one is 200 x 30, which the tests below count on.
        T* label = New<T>(Host);
        label->SetParent(Host);
        label->SetBoundsRect(R);
        label->SetCaption(ACaption);
        return label;
    }
    static TSize Extent(TControl* AControl, const UnicodeString& AText)
    {
        TSize size;
        MeasureTextWithFont(AControl->Font(), AText, size);
        return size;
    }
    static POINT At(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
};

TEST_F(V3LabelsTest, DefaultsAndStyleRules)
{
    TNUXLabel* label = New<TNUXLabel>(Host);
    EXPECT_EQ(label->Width(), 75);
    EXPECT_EQ(label->Height(), 15);
    EXPECT_TRUE(label->Transparent());
    EXPECT_FALSE(label->AutoSize());
    TNUXLabelStyle* style = label->Style();
    EXPECT_EQ(style->EffectSize(), 1);
    // Effect sizes are held between -10 and 10: 25 becomes 10, -25 becomes -10, and -3 passes
    // unchanged. It is also the value left in the style for the copy below.
    for (const auto& [given, stored] : {std::pair{25, 10}, {-25, -10}, {-3, -3}}) {
        style->SetEffectSize(given);
        EXPECT_EQ(style->EffectSize(), stored);
    }
    style->SetWordWrap(true);
    style->SetShowLine(true);
    EXPECT_FALSE(style->WordWrap()) << "turning ShowLine on turns WordWrap off";
    // The exclusion works both ways, so this also turns ShowLine off again.
    style->SetWordWrap(true);
    EXPECT_FALSE(style->ShowLine());

    TNUXLabel* copy = New<TNUXLabel>(Host);
    style->SetEffect(sleShadow);
    copy->SetStyle(style);
    EXPECT_EQ(copy->Style()->Effect(), sleShadow);
    // The -3 is what the last round of the loop above left behind.
    EXPECT_EQ(copy->Style()->EffectSize(), -3);
    EXPECT_TRUE(copy->Style()->WordWrap());
}

TEST_F(V3LabelsTest, AutomaticSizesWithEffects)
{
    const struct {
        const char* Name;
        TNUXLabelEffect Effect;
        Integer Size;
        bool WordWrap, ShowLine;
        // An effect needs its size on both sides whatever its sign: contour 2 adds 2 + 2 = 4, and
        // shadow -2 adds 4 as well.
        Integer Grow; // added to the text extent; -1: the size stays
    } cases[] = {
        {"plain", sleNone, 5, false, false, 0},
        {"contour 2", sleContour, 2, false, false, 4},
        {"shadow 3", sleShadow, 3, false, false, 6},
        {"shadow -2", sleShadow, -2, false, false, 4},
        {"word wrap", sleNone, 1, true, false, -1},
        {"line", sleContour, 1, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts without a caption so that the text arrives last, when effect, wrapping, line and
        // automatic size are all set and the resize must take them into account.
        TNUXLabel* label = Make(u"");
        label->Style()->SetEffect(c.Effect);
        label->Style()->SetEffectSize(c.Size);
        label->Style()->SetWordWrap(c.WordWrap);
        label->Style()->SetShowLine(c.ShowLine);
        label->SetAutoSize(true);
        label->SetCaption(u"Sized text");
        const TSize text = Extent(label, u"Sized text");
        if (c.Grow < 0) {
            // With word wrap or a line the label keeps the 200 x 30 it was made with, although
            // automatic size is on.
            EXPECT_EQ(label->Width(), 200);
            EXPECT_EQ(label->Height(), 30);
        } else {
            EXPECT_EQ(label->Width(), text.cx + c.Grow);
            EXPECT_EQ(label->Height(), text.cy + c.Grow);
        }
        Free(label);
    }
}

TEST_F(V3LabelsTest, TheContourIsDrawnAroundTheInsetText)
{
    auto* label = Make<TRecordingLabel>(u"Outlined");
    label->Style()->SetEffect(sleContour);
    label->Style()->SetEffectSize(2);
    label->Repaint();
    Pump();
    // Eight shadow drawings and then the text itself. The text must be last, or the contour would
    // cover it.
    ASSERT_EQ(label->Drawn.size(), 9u);
    // The label is 200 x 30 and the effect size 2, so the text is drawn 2 pixels in from each
    // side.
    const TRect inset{2, 2, 198, 28};
    const TColor shadow = label->Style()->ColorShadow();
    std::vector<TPoint> offsets;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(label->Drawn[i].Color, shadow);
        offsets.push_back({label->Drawn[i].R.Left - inset.Left, label->Drawn[i].R.Top - inset.Top});
        EXPECT_EQ(label->Drawn[i].R.Width(), inset.Width());
    }
    // For each distance from 1 to the effect size, the shadow goes to the four diagonals: four at
    // 1, then four at 2.
    EXPECT_EQ(offsets, (std::vector<TPoint>{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}}));
    EXPECT_EQ(label->Drawn[8].R, inset);
    EXPECT_EQ(label->Drawn[8].Color, label->TextColor());
}

TEST_F(V3LabelsTest, AnEmptyCaptionWithALineLeavesAGapOfEightPixels)
{
    TNUXLabel* label = Make(u"", {10, 10, 110, 30});
    label->Style()->SetShowLine(true);
    label->Repaint();
    Pump();
    // Row 9 is where the line runs in a label 20 pixels high; one row of pixels is enough to see
    // where it starts.
    const TPoint p = label->ClientToScreen({0, 9});
    const TColor line1 = ColorToRGB(label->Style()->ColorLine1());
    const std::string row = ScreenMap(RECT{p.X, p.Y, p.X + 100, p.Y + 1}, {{COLORREF(line1), 'l'}});
    EXPECT_EQ(row, std::string(4, '?') + std::string(96, 'l') + "\n") << "the gap at the left edge, 4 of it inside";
}

TEST_F(V3LabelsTest, ARoundedBevelWithOnlyTheTopShowsOnlyTheTopEdge)
{
    TNUXBevel* bevel = New<TNUXBevel>(Host);
    bevel->SetParent(Host);
    bevel->SetBounds(10, 10, 100, 20);
    bevel->Style()->SetBorderStyle(bbsRounded);
    bevel->Style()->SetBorders(TNUXBorders{mTop});
    bevel->Repaint();
    Pump();
    const TPoint p = bevel->ClientToScreen({0, 0});
    const COLORREF border = COLORREF(ColorToRGB(bevel->Style()->GetColor(0)));
    const std::string map = ScreenMap(RECT{p.X, p.Y, p.X + 100, p.Y + 20}, {{border, '#'}});
    // A map row is 100 characters and a line break, so the first 101 are the top edge and a search
    // from 101 on covers the other 19 rows.
    EXPECT_EQ(map.substr(0, 101), std::string(100, '#') + "\n") << "the corners are cut off at both edges";
    EXPECT_EQ(map.find('#', 101), std::string::npos) << "no other side";
}

TEST_F(V3LabelsTest, ALinkOpensOnlyWebAndMailAddresses)
{
    TRecordingOpener opener;
    TNUXLabel* unsafe = Make(u"Open", {10, 10, 110, 30});
    TNUXLabel* web = Make(u"Site", {10, 50, 110, 70});
    unsafe->SetURL(u"file:///etc/passwd");
    web->SetURL(u"https://example.org/");
    TEventCounter clicks;
    unsafe->SetOnClick(clicks.Event());
    // The file address is clicked before the web one and the list is compared as a whole, so an
    // entry for it would fail the check.
    Headless().Click(At(unsafe, 10, 10));
    Pump();
    EXPECT_EQ(clicks.Count, 1) << "the click event runs first";
    Headless().Click(At(web, 10, 10));
    Pump();
    EXPECT_EQ(opener.Opened("https://example.org/"), std::vector<std::string>{"https://example.org/"})
        << "a file address from a skin is never opened";
}

TEST_F(V3LabelsTest, ALinkTakesTheHyperTextColourWhileHovered)
{
    TNUXLabel* link = Make(u"Site", {10, 10, 110, 30});
    TNUXLabel* plain = Make(u"Text", {10, 50, 110, 70});
    link->SetURL(u"https://example.org/");
    const TColor normal = link->TextColor();
    EXPECT_EQ(normal, link->Style()->GetTextColor(true));
    Headless().MoveMouse(At(link, 10, 10));
    Headless().MoveMouse(At(link, 11, 10));
    Pump();
    EXPECT_EQ(link->TextColor(), link->Style()->ColorHyperText());
    Headless().MoveMouse(At(plain, 11, 10));
    Headless().MoveMouse(At(plain, 12, 10));
    Pump();
    EXPECT_EQ(plain->TextColor(), normal) << "a label without URL keeps its colour";
    // The link goes back to its normal colour only once some time has passed after the pointer
    // left it, hence the clock moves on 60 ms before the check.
    Advance(60);
    EXPECT_EQ(link->TextColor(), normal);
    plain->SetEnabled(false);
    EXPECT_EQ(plain->TextColor(), plain->Style()->GetTextColor(false));
    // The label is still disabled here, so this shows the font colour winning over the disabled
    // colour too.
    plain->Font()->SetColor(clRed);
    EXPECT_EQ(plain->TextColor(), clRed) << "an own font colour wins";
}

TEST_F(V3LabelsTest, ValidationLabelsShowTheirIconLeftOfTheText)
{
    auto* label = New<TNUXValidationLabel>(Host);
    label->SetParent(Host);
    label->SetBounds(10, 10, 200, 30);
    EXPECT_EQ(label->Icon(), vliWarning);
    ASSERT_EQ(label->Image()->FrameCount(), 4);
    EXPECT_EQ(label->Image()->GetFrameSize(), (TSize{16, 16}));
    label->SetAutoSize(true);
    label->SetCaption(u"Checked");
    const TSize text = Extent(label, u"Checked");
    // The icon is 16 pixels wide with 5 between it and the text. The height is that of the taller
    // of the two.
    EXPECT_EQ(label->Width(), text.cx + 16 + 5);
    EXPECT_EQ(label->Height(), std::max<Integer>(text.cy, 16));

    // Each icon shows its own frame at the left.
    std::set<std::string> looks;
    for (TNUXValidationLabelIcon icon : {vliSuccess, vliWarning, vliError, vliCriticalWarning}) {
        label->SetIcon(icon);
        label->Repaint();
        Pump();
        const TPoint p = label->ClientToScreen({0, (label->Height() - 16) / 2});
        const TImageData shown = Headless().ScreenImage(RECT{p.X, p.Y, p.X + 16, p.Y + 16});
        // The 16 x 16 pixels of 4 bytes each go into a set as raw bytes. Two icons that looked
        // alike would collapse into one entry, so four entries mean four different pictures.
        looks.insert(std::string(reinterpret_cast<const char*>(shown.Pixels.data()), shown.Pixels.size() * 4));
    }
    EXPECT_EQ(looks.size(), 4u);
}

} // namespace
