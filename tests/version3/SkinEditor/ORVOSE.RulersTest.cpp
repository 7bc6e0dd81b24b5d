// The rulers as the screen shows them: the active span, tick lengths by
// distance, no ticks past the far end, the cursor line and its label box,
// the selection band and its hint, and the vertical ruler turned.
#include <gtest/gtest.h>

#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/SkinEditor/ORVOSE.Rulers.h"

namespace v3 {
namespace {

// Colours distinct enough to tell apart on the screen (0x00BBGGRR).
constexpr TColor Separator = TColor(0x0000C0);
constexpr TColor Border = TColor(0x00C000);
constexpr TColor Cursor = TColor(0xC00000);

class ORVOSERulersTest : public TV3EditorTest {
protected:
    TORVOSERuler* MakeRuler(TORVOSERulerOrientation AOrientation, Integer AWidth, Integer AHeight)
    {
        MakeHost(500, 400);
        auto* ruler = New<TORVOSERuler>(Host);
        ruler->SetParent(Host);
        ruler->SetOrientation(AOrientation);
        ruler->SetBounds(0, 0, AWidth, AHeight);
        ruler->OptionsStyle()->SetColorSeparator(Separator);
        ruler->OptionsStyle()->SetColorBorder(Border);
        ruler->OptionsStyle()->SetColorCursor(Cursor);
        ruler->OptionsStyle()->SetBorders({});
        ruler->SetOrigin(20);
        ruler->SetLength(300);
        Pump();
        Shown = Headless().ScreenImage(RECT{100, 100, 100 + AWidth, 100 + AHeight});
        return ruler;
    }
    void Look(TORVOSERuler* ARuler)
    {
        ARuler->Repaint();
        Pump();
        Shown = Headless().ScreenImage(RECT{100, 100, 100 + ARuler->Width(), 100 + ARuler->Height()});
    }
    TColor At(Integer X, Integer Y) const
    {
        const uint32_t p = Shown.Pixels[size_t(Y) * size_t(Shown.Width) + size_t(X)];
        return TColor((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
    }
    // Pixels of the colour in column X (or row Y for a vertical ruler).
    Integer CountInColumn(Integer X, TColor AColor) const
    {
        Integer n = 0;
        for (Integer y = 0; y < Shown.Height; ++y)
            n += At(X, y) == AColor ? 1 : 0;
        return n;
    }
    Integer CountInRow(Integer Y, TColor AColor) const
    {
        Integer n = 0;
        for (Integer x = 0; x < Shown.Width; ++x)
            n += At(x, Y) == AColor ? 1 : 0;
        return n;
    }

    TImageData Shown;
};

TEST_F(ORVOSERulersTest, TicksGrowByDistanceWithinTheActiveSpan)
{
    TORVOSERuler* ruler = MakeRuler(mroHorizontal, 400, 21);
    const TORVOSERulerOptionStyle* style = ruler->OptionsStyle();
    EXPECT_EQ(At(10, 2), style->ColorBackground());
    EXPECT_EQ(At(102, 2), style->ColorBackgroundActive());
    EXPECT_EQ(At(330, 2), style->ColorBackground());
    // Distance: 35 plain (21 / 5), 50 a quarter (21 / 3), 200 full; the
    // ticks stand on the desktop's side.
    const std::pair<Integer, Integer> ticks[] = {{35, 4}, {50, 7}, {75, 7}, {200, 21}, {37, 0}};
    for (const auto& [distance, length] : ticks)
        EXPECT_EQ(CountInColumn(20 + distance, Separator), length) << distance;
    EXPECT_EQ(At(55, 20), Separator);
    EXPECT_NE(At(55, 16), Separator);
    // No tick past the active span.
    EXPECT_EQ(CountInColumn(325, Separator), 0);
    EXPECT_EQ(ruler->Hint(), u"");
}

TEST_F(ORVOSERulersTest, AnOriginBeyondTheFarEndShowsNoTicks)
{
    TORVOSERuler* ruler = MakeRuler(mroHorizontal, 400, 21);
    ruler->SetOrigin(450);
    Look(ruler);
    for (Integer x = 0; x < Shown.Width; ++x)
        ASSERT_EQ(CountInColumn(x, Separator), 0) << x;
}

TEST_F(ORVOSERulersTest, TheCursorGetsALineAndALabelBoxThatEndsTheActiveSpan)
{
    TORVOSERuler* ruler = MakeRuler(mroHorizontal, 400, 21);
    ruler->SetLength(1000);
    ruler->SetCursorPosition(50);
    Look(ruler);
    EXPECT_EQ(At(70, 0), Cursor);
    // The box spans the thickness less 2, framed on its inner side.
    const TColor label = ruler->OptionsStyle()->ColorCursorLabel();
    EXPECT_EQ(At(399, 1), label);
    EXPECT_EQ(At(399, 0), ruler->OptionsStyle()->ColorBackground());
    Integer start = 399;
    while (start > 0 && At(start - 1, 1) != Border)
        --start;
    --start;
    EXPECT_EQ(CountInColumn(start, Border), 19);
    // Wide enough for "50 px"; the ticks stop before it.
    EXPECT_GT(399 - start, 20);
    for (Integer x = start; x < 400; ++x)
        ASSERT_EQ(CountInColumn(x, Separator), 0) << x;
    EXPECT_EQ(At(start - 1, 2), ruler->OptionsStyle()->ColorBackgroundActive());

    ruler->SetCursorPosition(-1);
    Look(ruler);
    EXPECT_NE(At(399, 1), label);
}

TEST_F(ORVOSERulersTest, TheSelectionBandShowsAndNamesItselfInTheHint)
{
    TORVOSERuler* ruler = MakeRuler(mroHorizontal, 400, 40);
    ruler->SetSelection(10, 40);
    Look(ruler);
    const TColor selection = ruler->OptionsStyle()->ColorSelection();
    EXPECT_EQ(At(42, 0), selection);
    EXPECT_EQ(At(42, 29), selection);
    EXPECT_NE(At(42, 30), selection);
    EXPECT_NE(At(72, 0), selection);
    EXPECT_EQ(ruler->Hint(), u"10 - 40");
    ruler->SetSelection(10, 0);
    EXPECT_EQ(ruler->Hint(), u"");
}

TEST_F(ORVOSERulersTest, TheDesktopFeedsTheRulerAsAWhole)
{
    TORVOSERuler* ruler = MakeRuler(mroHorizontal, 400, 21);
    IORVOSEDesignDesktopRuler* fed = ruler;
    EXPECT_EQ(fed->RulerControl(), ruler);
    fed->SetRulerState({30, 200, 5, 20, 40});
    Look(ruler);
    EXPECT_EQ(ruler->Hint(), u"5 - 20");
    EXPECT_EQ(At(70, 0), Cursor);
    EXPECT_EQ(CountInColumn(30 + 100, Separator), 21);
    EXPECT_EQ(At(20, 2), ruler->OptionsStyle()->ColorBackground());
}

TEST_F(ORVOSERulersTest, TheVerticalRulerIsTurned)
{
    TORVOSERuler* ruler = MakeRuler(mroVertical, 21, 400);
    ruler->SetCursorPosition(30);
    Look(ruler);
    EXPECT_EQ(CountInRow(20 + 50, Separator), 7);
    EXPECT_EQ(At(20, 70), Separator);
    EXPECT_EQ(At(0, 50), Cursor);
    // The label box is at the bottom.
    EXPECT_EQ(At(1, 399), ruler->OptionsStyle()->ColorCursorLabel());
    ruler->OptionsStyle()->SetBorders({mLeft});
    Look(ruler);
    EXPECT_EQ(At(0, 5), Border);
}

} // namespace
} // namespace v3
