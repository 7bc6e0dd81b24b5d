/*
 * Draws marked-up text into a small 32-bit layer and inspects single pixels, so it covers the path
 * from markup through layout to the canvas. The font is handed to the text object, SetText parses,
 * Calculate lays out, and Draw or DrawTo paints; layout rectangles can be read only after
 * Calculate. The renderer is chosen by a factory function given to the text object. Pixel checks
 * mostly rely on background colours, which do not depend on glyph shapes.
 */
#include <gtest/gtest.h>

#include "NUX/Graphics/NUX.Graphics.FormattedText.h"

namespace {

// Counts what it draws.
class TCountingRender : public TNUXFormatedTextRender {
public:
    using TNUXFormatedTextRender::TNUXFormatedTextRender;
    void DrawText(TNUXFormatedTextRun* ARun, const TRect& R, const UnicodeString& AText) override
    {
        ++Drawn;
        TNUXFormatedTextRender::DrawText(ARun, R, AText);
    }
    // Static because the text object creates its renderer through the factory and the test never
    // holds the instance. It has to be zeroed before a drawing is counted.
    static inline int Drawn = 0;
};

class FormattedTextRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXGraphicsFiltersUnit, &NUXGraphicsText32Unit});
        Font.SetName(u"DejaVu Sans");
        // A negative height sets the character height rather than the height of the line cell.
        Font.SetHeight(-12);
        Font.SetColor(clWhite);
        // Clears what an earlier drawing left; Backgrounds calls SetUp again between its two
        // passes for this.
        Layer.Reset();
    }
    // Rows lie one after the other, top first. There is no range check, so x must stay below 120
    // and y below 60.
    const TRGBQuad& Pixel(Integer x, Integer y) const { return Layer.Colors()[y * Layer.Width() + x]; }
    TNUXFont Font;
    TNUXAlphaLayer Layer{120, 60};
};

} // namespace

TEST_F(FormattedTextRenderTest, Backgrounds)
{
    for (bool text32 : {false, true}) {
        SetUp();
        TNUXFormatedText text(&Font, text32 ? &CreateFormatedTextRender<TNUXFormatedText32Render>
                                            : &CreateFormatedTextRender<TNUXFormatedTextRender>);
        text.SetText(u"a[BACKCOLOR=FF0000]__[/BACKCOLOR]");
        text.Calculate(100, taLeftJustify, false, false);
        text.Draw(Layer.Canvas());
        const TRect plain = text.Layout()->Items(0)->Items(0)->Rect();
        const TRect back = text.Layout()->Items(0)->Items(1)->Rect();
        // The text is white and has full red too, so the sample is taken in the top row, where an
        // underscore leaves the background bare.
        EXPECT_EQ(Pixel(back.Left + 1, back.Top).rgbRed, 255) << text32;
        EXPECT_EQ(Pixel(back.Left + 1, back.Top).rgbReserved, text32 ? 255 : 0) << "opaque with 32-bit text";
        EXPECT_EQ(Pixel(plain.Left, plain.Top).rgbRed, 0) << "no colour of its own: no background";
    }
}

TEST_F(FormattedTextRenderTest, DrawToClipsAndNeverStartsOutside)
{
    TNUXFormatedText text(&Font);
    text.SetText(u"[BACKCOLOR=0000FF]a wide text that does not fit[/BACKCOLOR]");
    // Without wrapping the text stays on one line, far wider than the 30 pixels of R. Centring
    // alone would start it left of R, but it must begin at R's left edge.
    text.Calculate(200, taLeftJustify, false, false);
    const TRect R{10, 10, 40, 20};
    text.DrawTo(Layer.Canvas(), R, taCenter, taVerticalCenter);
    // Background and white text both have full blue, so a pixel inside passes whichever covers it.
    // The pairs 39 and 40, 19 and 20 show that right and bottom are exclusive.
    EXPECT_EQ(Pixel(10, 10).rgbBlue, 255);
    EXPECT_EQ(Pixel(39, 19).rgbBlue, 255);
    EXPECT_EQ(Pixel(9, 10).rgbBlue, 0);
    EXPECT_EQ(Pixel(40, 10).rgbBlue, 0);
    EXPECT_EQ(Pixel(10, 20).rgbBlue, 0);
}

TEST_F(FormattedTextRenderTest, SpansOutsideTheClipAreSkipped)
{
    TNUXFormatedText text(&Font, &CreateFormatedTextRender<TCountingRender>);
    text.SetText(u"one\ntwo\nthree");
    text.Calculate(100, taLeftJustify, false, false);
    // The first row starts at 0, so its bottom is also its height. A clip of that height ends
    // exactly where the second row begins.
    const Integer rowHeight = text.Layout()->Items(0)->Rect().Bottom;
    TCountingRender::Drawn = 0;
    text.DrawTo(Layer.Canvas(), TRect{0, 0, 100, rowHeight}, TPoint{0, 0});
    EXPECT_EQ(TCountingRender::Drawn, 1);
}

TEST_F(FormattedTextRenderTest, ShadowMarginsOverlap)
{
    Font.Shadow()->SetColor(clBlack);
    Font.Shadow()->SetColorAlpha(255);
    Font.Shadow()->SetSize(2);
    TNUXFormatedText text(&Font, &CreateFormatedTextRender<TNUXFormatedText32Render>);
    text.SetText(u"ab[B]cd");
    text.Calculate(100, taLeftJustify, false, false);
    const TNUXFormatedTextLayoutRow* row = text.Layout()->Items(0);
    ASSERT_EQ(row->Count(), 2);
    EXPECT_EQ(text.Runs()->Items(0)->TextExtendRight(), 2);
    // The margin of 2 belongs to the shadow, not to the advance. The next span moves back over it,
    // so the letters stand as close as they would without a shadow.
    EXPECT_EQ(row->Items(1)->Rect().Left, row->Items(0)->Rect().Right - 2);
    text.Draw(Layer.Canvas());
    bool drawn = false;
    for (Integer i = 0; i < Layer.Pixels(); ++i)
        drawn = drawn || Layer.Colors()[i].rgbReserved != 0;
    EXPECT_TRUE(drawn);
}

TEST_F(FormattedTextRenderTest, DrawFormattedText)
{
    TCanvas* canvas = Layer.Canvas();
    // DrawFormattedText takes no font argument and uses the one selected in the canvas.
    canvas->Font()->Assign(&Font);
    // Left equals right, so the width is 0. The layer is not cleared afterwards, and anything
    // drawn here would remain for the checks below.
    DrawFormattedText(canvas, u"[BACKCOLOR=0000FF]x[/BACKCOLOR]", TRect{5, 5, 5, 30}, taLeftJustify, taAlignTop, true);
    EXPECT_EQ(Pixel(5, 5).rgbBlue, 0) << "empty rectangle: nothing";
    DrawFormattedText(canvas, u"[BACKCOLOR=0000FF]x[/BACKCOLOR]", TRect{5, 5, 60, 30}, taRightJustify, taAlignBottom,
                      true);
    // Right and bottom alignment puts the text against (60, 30), exclusive, so (58, 28) is covered
    // and the opposite corner stays empty.
    EXPECT_EQ(Pixel(58, 28).rgbBlue, 255);
    EXPECT_EQ(Pixel(6, 6).rgbBlue, 0);
}
