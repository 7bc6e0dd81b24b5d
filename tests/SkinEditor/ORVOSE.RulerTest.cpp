/*
 * Draws a ruler in a headless window and checks single pixels of the picture against the colours
 * of the ruler's style. The fixture sets up one horizontal ruler, and its tests change the range
 * cursor, selection or orientation and then read pixels back through RulerPixel, which repaints
 * first. Positions given to the ruler count from the start of its range, so the tests add 8 to get
 * a client X.
 */
#include "SkinEditor/ORVOSE.Ruler.h"

#include <gtest/gtest.h>

#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {

class ORVOSERulerTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // Large enough for both orientations the tests use: 400 wide when horizontal, 330 high
        // when vertical.
        MakeHost(420, 340);
        Ruler = New<TORVOSERuler>(Host);
        Ruler->SetBounds(0, 0, 400, 30);
        // The second number is a length: the range starts at 8 and ends at 8 + 300 = 308, where
        // the last tick stands.
        Ruler->SetParent(Host);
        Ruler->SetRange({8, 300});
        Pump();
    }
    uint32_t RulerPixel(Integer X, Integer Y)
    {
        Pump();
        // The image is that of the host's window, so the ruler's client point has to be turned
        // into host coordinates first.
        const TPoint p = Ruler->ClientToParent({X, Y});
        return Headless().WindowImage(Host->Handle()).Row(p.Y)[p.X];
    }
    static uint32_t Colour(TColor AColor) { return Shown(COLORREF(AColor)); }
    TORVOSERuler* Ruler = nullptr;
};

TEST_F(ORVOSERulerTest, TicksEveryFivePixelsFromTheRangeStartWithLongOnesEveryHundred)
{
    const TORVOSERulerOptionStyle* style = Ruler->OptionsStyle();
    // Row 28: just above the bottom border; the ruler is 30 high, so ticks
    // are 30, 10 or 6 pixels high.
    struct Case {
        Integer X;
        Integer Height; // 0: no tick
    };
    // The height follows from X - 8: 100 gives a long tick (108), 25 and 50 a middle one (33, 58),
    // other multiples of 5 a short one. 10 is no multiple away from 8, and 313 is past the end.
    const Case cases[] = {{8, 30}, {13, 6}, {18, 6}, {33, 10}, {58, 10}, {108, 30}, {208, 30}, {308, 30},
                          {10, 0}, {110, 0}, {313, 0}};
    for (const Case& c : cases) {
        if (c.Height == 0) {
            EXPECT_NE(RulerPixel(c.X, 28), Colour(style->ColorSeparator())) << c.X;
            continue;
        }
        // The second row of the tick from its top: a height of 10 gives row 21, and 30 gives row
        // 1, just below the top border.
        EXPECT_EQ(RulerPixel(c.X, 30 - c.Height + 1), Colour(style->ColorSeparator())) << c.X;
        // A full-height tick has no row above it; the formula would give row -1.
        if (c.Height < 30) {
            EXPECT_NE(RulerPixel(c.X, 30 - c.Height - 1), Colour(style->ColorSeparator())) << c.X;
        }
    }
    EXPECT_EQ(RulerPixel(10, 15), Colour(style->ColorBackgroundActive()));
    EXPECT_EQ(RulerPixel(4, 15), Colour(style->ColorBackground())) << "before the range";
    EXPECT_EQ(RulerPixel(350, 15), Colour(style->ColorBackground())) << "after the range";
    EXPECT_EQ(RulerPixel(200, 0), Colour(style->ColorBorder())) << "the top border";
}

TEST_F(ORVOSERulerTest, TheCursorDrawsALineAndAPixelLabelAtTheEnd)
{
    const TORVOSERulerOptionStyle* style = Ruler->OptionsStyle();
    EXPECT_EQ(RulerPixel(397, 15), Colour(style->ColorBackground())) << "no label box without a cursor";
    Ruler->SetRulerCursor(50);
    // 8 + 50 = 58 also carries a 10 pixel tick, but row 5 is above it, so the cursor line alone
    // can give this colour.
    EXPECT_EQ(RulerPixel(58, 5), Colour(style->ColorCursor()));
    EXPECT_EQ(RulerPixel(397, 1), Colour(style->ColorCursorLabel()));
    EXPECT_EQ(RulerPixel(397, 0), Colour(style->ColorBorder()));
    Ruler->SetRulerCursor(-1);
    EXPECT_NE(RulerPixel(58, 5), Colour(style->ColorCursor()));
    EXPECT_EQ(RulerPixel(397, 1), Colour(style->ColorBackground()));
}

TEST_F(ORVOSERulerTest, ASelectionDrawsABandAndSetsTheHintAnEmptyOneClearsBoth)
{
    const TORVOSERulerOptionStyle* style = Ruler->OptionsStyle();
    Ruler->SetSelection({10, 40});
    EXPECT_EQ(Ruler->Hint(), u"10 - 40");
    // Offsets 12 and 52 fall between ticks, so no tick colour can hide the band or its absence.
    EXPECT_EQ(RulerPixel(8 + 12, 20), Colour(style->ColorSelection()));
    EXPECT_NE(RulerPixel(8 + 52, 20), Colour(style->ColorSelection()));
    Ruler->SetSelection({10, 0});
    EXPECT_EQ(Ruler->Hint(), u"");
    EXPECT_NE(RulerPixel(8 + 12, 20), Colour(style->ColorSelection()));
}

TEST_F(ORVOSERulerTest, TheVerticalRulerTicksDownwardsFromTheRightEdge)
{
    const TORVOSERulerOptionStyle* style = Ruler->OptionsStyle();
    Ruler->SetOrientation(mroVertical);
    Ruler->SetBounds(0, 0, 30, 330);
    EXPECT_EQ(RulerPixel(3, 108), Colour(style->ColorSeparator())) << "a long tick";
    // Ticks grow from the right edge, so a 6 wide one covers columns 24 to 29: 25 is inside, 22
    // outside.
    EXPECT_EQ(RulerPixel(25, 13), Colour(style->ColorSeparator()));
    EXPECT_NE(RulerPixel(22, 13), Colour(style->ColorSeparator())) << "a short tick is 6 wide";
    EXPECT_EQ(RulerPixel(15, 10), Colour(style->ColorBackgroundActive()));
}

TEST_F(ORVOSERulerTest, AssigningAStyleCopiesColoursAndBordersInOneChange)
{
    auto* other = New<TORVOSERulerOptionStyle>();
    other->SetColor(0, TColor(0x112233));
    other->SetBorders({rbTop});
    TEventCounter changes;
    Ruler->OptionsStyle()->OnChange = changes.Event();
    Ruler->OptionsStyle()->Assign(other);
    // The source is gone before the values are read, so they must have been copied.
    Free(other);
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(Ruler->OptionsStyle()->ColorBackground(), TColor(0x112233));
    EXPECT_EQ(Ruler->OptionsStyle()->Borders(), TORVOSERulerBorders{rbTop});
}

} // namespace
