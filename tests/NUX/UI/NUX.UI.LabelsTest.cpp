/*
 * These tests check labels, validation labels and bevels by their computed rectangles, by the text
 * calls they make and by the pixels they leave on the screen. A recording label keeps the
 * rectangle and colour of each text call, so the passes of an effect can be compared in order. The
 * usual path is to make a control on the host, change its style, clear the recorded calls, repaint
 * and pump, and then look at the result. Expected positions are built from the control's own text
 * rectangle, so they do not depend on the font.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NUX/UI/NUX.UI.Labels.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// Records every text it draws.
class TRecordingLabel : public TNUXLabel {
public:
    using TNUXLabel::TNUXLabel;
    struct TCall {
        TRect R;
        TColor Color;
    };
    // Calls pile up over every paint, including those during creation, so a test clears the list
    // just before the paint it wants to examine.
    std::vector<TCall> Calls;

protected:
    void DrawText(TCanvas* ACanvas, const TRect& R, TColor AColor) override
    {
        Calls.push_back({R, AColor});
        // The text is still drawn, so pixel checks work on this label as well.
        TNUXLabel::DrawText(ACanvas, R, AColor);
    }
};

class NUXLabelsTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
    }

    // The host is both owner and parent. The rectangle gives edges, so {10, 10, 200, 40} makes a
    // label 190 wide and 30 high.
    template <class T>
    T* Make(const TRect& R, const UnicodeString& ACaption = u"Label text")
    {
        T* control = New<T>(Host);
        control->SetParent(Host);
        control->SetCaption(ACaption);
        control->SetBoundsRect(R);
        Pump();
        return control;
    }
    static void Paint(TControl* AControl)
    {
        AControl->Repaint();
        Pump();
    }
    // Takes host coordinates. The host's client area starts at 100, 100 on the screen, which is
    // the offset added here.
    TImageData Image(const TRect& R) const
    {
        return Headless().ScreenImage(RECT{100 + R.Left, 100 + R.Top, 100 + R.Right, 100 + R.Bottom});
    }
};

TEST_F(NUXLabelsTest, StyleSettings)
{
    TNUXStyleLabel* style = New<TNUXStyleLabel>(nullptr);
    // The size is held between -10 and 10, with the sign kept. The last entry leaves -10 in the
    // style, which the copy is checked for further down.
    const std::pair<Integer, Integer> sizes[] = {{25, 10}, {-25, -10}, {3, 3}, {-10, -10}};
    for (auto [given, stored] : sizes) {
        style->SetEffectSize(given);
        EXPECT_EQ(style->EffectSize(), stored) << given;
    }
    style->SetWordWrap(true);
    // Word wrap and the line exclude each other: whichever is set last switches the other off.
    style->SetShowLine(true);
    EXPECT_FALSE(style->WordWrap());
    style->SetWordWrap(true);
    EXPECT_FALSE(style->ShowLine());
    TNUXStyleLabel* copy = New<TNUXStyleLabel>(nullptr);
    copy->Assign(style);
    EXPECT_EQ(copy->EffectSize(), -10);
    EXPECT_TRUE(copy->WordWrap());
    EXPECT_EQ(copy->ColorText()->ID(), u"Labels.Colors.Text");
    Free(copy);
    Free(style);
}

TEST_F(NUXLabelsTest, ContourDrawsTheShadowAroundTheShrunkText)
{
    auto* label = Make<TRecordingLabel>({10, 10, 200, 40});
    EXPECT_EQ(label->Width(), 190);
    label->Style()->SetEffect(sleContour);
    label->Style()->SetEffectSize(2);
    label->Calls.clear();
    Paint(label);
    // A contour takes nine passes: eight in the shadow colour around the text and then the text
    // itself. The text has to come last, or the shadow would cover it.
    ASSERT_EQ(label->Calls.size(), 9u);
    const TRect text = label->TextRect();
    // The text gives up the effect size of 2 on every side, which leaves the shifted shadows room
    // inside the text rectangle.
    const TRect inner{text.Left + 2, text.Top + 2, text.Right - 2, text.Bottom - 2};
    const TColor shadow = label->Style()->ColorShadow()->AsColor();
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(label->Calls[i].Color, shadow);
        EXPECT_EQ(label->Calls[i].R.Width(), inner.Width());
    }
    EXPECT_EQ(label->Calls[0].R, (TRect{inner.Left + 1, inner.Top + 1, inner.Right + 1, inner.Bottom + 1}));
    EXPECT_EQ(label->Calls[8].R, inner);
    EXPECT_EQ(label->Calls[8].Color, label->Style()->GetTextColor(true));
}

TEST_F(NUXLabelsTest, ShadowTakesItsSizeOffTheTextRectangle)
{
    auto* label = Make<TRecordingLabel>({10, 10, 200, 40});
    label->Style()->SetEffect(sleShadow);
    for (Integer size : {3, -3}) {
        label->Style()->SetEffectSize(size);
        label->Calls.clear();
        Paint(label);
        ASSERT_EQ(label->Calls.size(), 2u);
        const TRect r = label->TextRect();
        // A positive size puts the shadow to the lower right, so the text gives up 3 pixels there;
        // a negative one does the same at the upper left.
        const TRect expected = size > 0 ? TRect{r.Left, r.Top, r.Right - 3, r.Bottom - 3}
                                        : TRect{r.Left + 3, r.Top + 3, r.Right, r.Bottom};
        EXPECT_EQ(label->Calls[1].R, expected);
        // The shadow is the text rectangle moved by the signed size. For -3 the text starts at 3
        // and its shadow at 0, still within the full rectangle.
        EXPECT_EQ(label->Calls[0].R.Left, expected.Left + size);
    }
}

TEST_F(NUXLabelsTest, TextRectangleFollowsTheAlignments)
{
    auto* label = Make<TNUXLabel>({10, 10, 210, 50});
    const TRect text = label->TextRect();
    const Integer w = text.Width(), h = text.Height();
    ASSERT_GT(w, 0);
    // The label is 200 by 40, and by default the text stands at the left, centred vertically. A
    // text 13 high begins at (40 - 13) / 2 = 13 and ends at 26.
    EXPECT_EQ(text, (TRect{0, (40 - h) / 2, w, (40 - h) / 2 + h}));
    label->SetAlignment(taRightJustify);
    label->SetAlignmentVert(taAlignBottom);
    EXPECT_EQ(label->TextRect(), (TRect{200 - w, 40 - h, 200, 40}));
    label->SetAlignment(taCenter);
    label->SetAlignmentVert(taAlignTop);
    EXPECT_EQ(label->TextRect(), (TRect{(200 - w) / 2, 0, (200 - w) / 2 + w, h}));
    // The line is a 2-pixel band in the middle of the text, as wide as the label.
    const TRect line = label->LineRect();
    EXPECT_EQ(line.Height(), 2);
    EXPECT_EQ(line.Left, 0);
    EXPECT_EQ(line.Right, 200);
}

TEST_F(NUXLabelsTest, AutoSize)
{
    auto* label = Make<TNUXLabel>({10, 10, 300, 60});
    label->SetAutoSize(true);
    const TRect text = label->TextRect();
    EXPECT_EQ(label->Width(), text.Width());
    EXPECT_EQ(label->Height(), text.Height());
    // With a line only the height follows the text.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 300, 60);
    label->Style()->SetShowLine(true);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Width(), 300);
    EXPECT_EQ(label->Height(), text.Height());
}

TEST_F(NUXLabelsTest, AWrappedLabelThatGrowsShowsAWordWiderThanItselfWhole)
{
    // The run of 80 letters offers no place to break, so it cannot fit the label's 140 pixels as
    // one word.
    const UnicodeString path = u"/home/designer/skins/" + UnicodeString(80, u'x') + u"/summer.orvoproj";
    auto* label = Make<TRecordingLabel>({10, 10, 150, 20}, path);
    label->Style()->SetWordWrap(true);
    const Integer oneLine = label->TextRect().Height();
    ASSERT_GT(oneLine, 0);
    // Of a fixed size, the word is cut on its one line.
    label->Calls.clear();
    Paint(label);
    ASSERT_EQ(label->Calls.size(), 1u);
    // Wrapping alone must not add a line when the label cannot grow.
    EXPECT_LE(label->TextRect().Height(), oneLine);
    // Growing with its text, the word breaks between characters: every
    // line within the label's width, as many lines as the word needs.
    label->SetAutoSize(true);
    Pump();
    EXPECT_EQ(label->Width(), 140);
    EXPECT_GE(label->Height(), 4 * oneLine);
    const TImageData shown = Image({10, 10, 150, 10 + label->Height()});
    Integer inkRows = 0;
    for (Integer y = 0; y < shown.Height; ++y)
        for (Integer x = 0; x < shown.Width; ++x)
            if (shown.Row(y)[x] != shown.Row(0)[0]) {
                ++inkRows;
                break;
            }
    EXPECT_GE(inkRows, 3 * oneLine / 2); // ink on each line, not only the first
}

TEST_F(NUXLabelsTest, Hyperlink)
{
    auto* label = Make<TRecordingLabel>({10, 10, 300, 40}, u"Visit");
    label->SetURL(u"https://example.invalid/");
    EXPECT_TRUE(label->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(label->GetCursor({1, 1}), crHandPoint);
    const TRect text = label->TextRect();
    // The message carries client coordinates packed into one parameter, and a nonzero answer means
    // that the label takes the mouse there. A link answers only over its text, not over the empty
    // rest of its bounds.
    auto hit = [&](Integer x, Integer y) { return label->Perform(CM_HITTEST, 0, MAKELPARAM(WORD(x), WORD(y))) != 0; };
    EXPECT_TRUE(hit(text.Left + 1, text.Top + 1));
    EXPECT_FALSE(hit(text.Right + 5, text.Top + 1));

    // Hover shows the link colour.
    Headless().MoveMouse(POINT{110 + text.Left + 2, 110 + text.Top + 2});
    // The pump delivers the mouse move, and only then does the label know that the mouse is over
    // it. The 110 above is the host's 100 plus the label's 10.
    Pump();
    ASSERT_TRUE(label->MouseInControl());
    label->Calls.clear();
    Paint(label);
    ASSERT_FALSE(label->Calls.empty());
    // The last call is the text itself, whatever was drawn before it.
    EXPECT_EQ(label->Calls.back().Color, label->Style()->ColorHyperlink()->AsColor());

    // A click handler wins over the link.
    TEventCounter clicks;
    label->SetOnClick(clicks.Event());
    label->Click();
    EXPECT_EQ(clicks.Count, 1);

    label->SetURL(u"");
    // Clearing the address undoes both the underline and the hand cursor.
    EXPECT_FALSE(label->Font()->Style().Contains(fsUnderline));
    EXPECT_EQ(label->GetCursor({1, 1}), crDefault);
}

TEST_F(NUXLabelsTest, ValidationLabelDrawsItsIconAtTheLeft)
{
    auto* label = Make<TNUXValidationLabel>({10, 10, 300, 40}, u"Wrong value");
    EXPECT_TRUE(label->AutoSize());
    label->SetIcon(vliError);
    TNUXResourceTexture* icons = label->Style()->Icons();
    EXPECT_EQ(icons->ID(), u"Labels.Textures.Icons");
    const TSize size = icons->FrameSize();
    ASSERT_GT(size.cx, 0);
    // The text starts 5 pixels to the right of the icon, and the label grows to at least the
    // icon's height even when the text is lower.
    EXPECT_EQ(label->TextRect().Left, size.cx + 5);
    EXPECT_GE(label->Height(), size.cy);
    Paint(label);

    // The same frame drawn over the background the host shows.
    const uint32_t back = Image({300, 45, 301, 46}).Pixels[0];
    TBitmap* reference = New<TBitmap>();
    reference->SetPixelFormat(pf32bit);
    reference->SetSize(size.cx, size.cy);
    // The screen pixel holds red in the high byte and blue in the low one, while RGB builds the
    // reverse order, so the channels are taken apart and put together again.
    FillRectWithColor(reference->Canvas()->Handle(), TRect{0, 0, size.cx, size.cy},
                      TColor(RGB((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF)));
    // Frame 2 is the one expected for the error icon. It is drawn over the same background, so
    // blended edge pixels can match exactly.
    icons->Draw(reference->Canvas()->Handle(), TRect{0, 0, size.cx, size.cy}, 2, 255);
    // The icon is centred in the label's height, so the compared area starts at half of what is
    // left over.
    const Integer top = (label->Height() - size.cy) / 2;
    const TImageData shown = Image({10, 10 + top, 10 + size.cx, 10 + top + size.cy});
    // Differences are counted and checked once, so a wrong icon gives one failure and not one for
    // every pixel.
    Integer differing = 0;
    for (Integer y = 0; y < size.cy; ++y)
        for (Integer x = 0; x < size.cx; ++x) {
            const COLORREF c = GetPixel(reference->Canvas()->Handle(), x, y);
            if (shown.Row(y)[x] != Shown(c))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    Free(reference);
}

TEST_F(NUXLabelsTest, RoundedBevelShowsOnlyTheChosenSides)
{
    auto* bevel = Make<TNUXBevel>({10, 10, 110, 50}, u"");
    bevel->Style()->SetBorderStyle(bbsRounded);
    bevel->Style()->SetBorders(TNUXBorders{mTop});
    Paint(bevel);
    const TImageData image = Image({10, 10, 110, 50});
    const uint32_t line = Shown(ColorToRGB(bevel->Style()->ColorBorder1()->AsColor()));
    EXPECT_EQ(image.Row(0)[50], line);
    // The rows start at 8 to stay clear of the top corners, where a rounded top line may bend down
    // into the side columns.
    for (Integer y = 8; y < 40; ++y) {
        EXPECT_NE(image.Row(y)[0], line) << y;
        EXPECT_NE(image.Row(y)[99], line) << y;
    }
    for (Integer x = 0; x < 100; ++x)
        EXPECT_NE(image.Row(39)[x], line) << x;

    // 3D: both colours on every side.
    bevel->Style()->SetBorderStyle(bbs3D);
    bevel->Style()->SetBorders(TNUXBorders{mLeft, mTop, mRight, mBottom});
    Paint(bevel);
    const TImageData framed = Image({10, 10, 110, 50});
    // In 3D the left side is two columns wide: the first in the first border colour, the second
    // right beside it in the second.
    EXPECT_EQ(framed.Row(20)[0], line);
    EXPECT_EQ(framed.Row(20)[1], Shown(ColorToRGB(bevel->Style()->ColorBorder2()->AsColor())));
}

} // namespace
