/*
 * Checks a colour palette control through the cells its layout produces, the size it gives itself,
 * and its reaction to mouse messages. Each test sets options or colours, which lay the palette out
 * again, and then compares cell rectangles, borders and colours with exact pixel values. In the
 * office style each colour heads a column of lighter tints; in the classic style the colours flow
 * in rows. The last test draws into a bitmap and reads pixels back, to see which frame wins where
 * tints overlap.
 */
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.ColorPalette.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

using TCells = std::vector<TNUXColorPaletteItemViewInfo>;

class NUXColorPaletteTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(600, 400);
        Palette = New<TNUXColorPalette>(Host);
        Palette->SetParent(Host);
    }
    // Only the given colours, laid out again.
    void SetColors(std::initializer_list<TAlphaColor> AColors)
    {
        // The batch keeps the palette from being laid out for each single colour.
        Palette->Items()->BeginUpdate();
        Palette->Items()->Clear();
        for (TAlphaColor color : AColors)
            Palette->Items()->Add(color);
        Palette->Items()->EndUpdate();
    }
    const TCells& Cells() const { return Palette->ViewInfo()->Cells(); }
    // Hands the button messages straight to the control, with client coordinates packed in the
    // last parameter, so no real pointer is involved.
    void Click(Integer X, Integer Y)
    {
        Palette->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(X), WORD(Y)));
        Palette->Perform(WM_LBUTTONUP, 0, MAKELPARAM(WORD(X), WORD(Y)));
    }

public:
    // Public because a TEST_F body is a derived class, and C++ does not let it take the address of
    // a protected member through the base class name.
    void ColorChanged(TObject* Sender)
    {
        EXPECT_EQ(Sender, Palette);
        ++Changes;
    }

    TNUXColorPalette* Palette = nullptr;
    Integer Changes = 0;
};

TEST_F(NUXColorPaletteTest, StartsWithTheOfficeColours)
{
    ASSERT_EQ(Palette->Items()->Count(), 15);
    EXPECT_EQ(Palette->Items()->Items(0)->Color(), 0xFF0000FFu);
    EXPECT_EQ(Palette->Items()->Items(12)->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(Palette->Items()->Items(14)->Color(), 0xFF000000u);
    // No colour is picked at the start.
    EXPECT_EQ(Palette->Color(), TAlphaColorNone);

    Palette->Items()->Populate(cpsClassic);
    ASSERT_EQ(Palette->Items()->Count(), 20);
    EXPECT_EQ(Palette->Items()->Items(0)->Color(), 0xFF000000u);
    EXPECT_EQ(Palette->Items()->Items(9)->Color(), 0xFFA6CAF0u);
    EXPECT_EQ(Palette->Items()->Items(19)->Color(), 0xFFFFFFFFu);
    // Populating replaces the items; a style change keeps them.
    Palette->OptionsView()->SetStyle(cpsOffice);
    EXPECT_EQ(Palette->Items()->Count(), 20);
}

// The requested height of 5 never survives, and the width matters only for automatic spacing. At
// 144/96 a cell is 24 and the gap 3, so the width is 360 + 42 = 402 and the height 24 + 3 + 120 -
// 8 = 139. The 2 pixel overlap of the tints is not scaled.
TEST_F(NUXColorPaletteTest, OfficeSizeIsTheLayoutsWhateverIsRequested)
{
    struct TCase {
        Integer Spacing, Numerator, RequestedWidth, Width, Height;
    };
    // 15 columns of 5 tints: S * 15 + G * 14 wide, S + G + 5 * S - 10 + 2 high.
    const TCase cases[] = {
        {2, 96, 999, 268, 90},
        {2, 96, 10, 268, 90},
        {2, 144, 999, 402, 139},
        {-1, 96, 300, 296, 92}, // automatic: (300 - 240) / 14 = 4
        {-1, 96, 100, 240, 88}, // automatic never goes below 0
    };
    for (const TCase& c : cases) {
        Palette->ScaleFactor()->Assign(c.Numerator, 96);
        Palette->OptionsView()->SetCellSpacing(c.Spacing);
        Palette->SetBounds(0, 0, c.RequestedWidth, 5);
        EXPECT_EQ(Palette->Width(), c.Width) << c.Spacing << " " << c.Numerator << " " << c.RequestedWidth;
        EXPECT_EQ(Palette->Height(), c.Height) << c.Spacing << " " << c.Numerator << " " << c.RequestedWidth;
    }
}

TEST_F(NUXColorPaletteTest, OfficeColumnsHoldOverlappingTintsUnlessNone)
{
    Palette->OptionsView()->SetCellSpacing(2);
    Palette->OptionsView()->SetStyleOfficeTintCount(3);
    SetColors({0x80FF0000, TAlphaColorNone, 0xFF0000FF});
    const TCells& cells = Cells();
    ASSERT_EQ(cells.size(), 9u);
    // Three tints of 16 overlap by 2 at two joints, 44 in all; with the head and the gap that
    // makes 62.
    EXPECT_EQ(Palette->Height(), 16 + 2 + 48 - 6 + 2);

    EXPECT_EQ(cells[0].Bounds, TRect(0, 0, 16, 16));
    EXPECT_EQ(cells[0].Borders, (TNUXBorders{mLeft, mTop, mRight, mBottom}));
    // Where two tints meet neither draws the joint: only the first has a top edge and only the
    // last a bottom one.
    const TNUXBorders borders[] = {{mLeft, mTop, mRight}, {mLeft, mRight}, {mLeft, mRight, mBottom}};
    for (Integer i = 0; i < 3; ++i) {
        // Each tint starts 14 below the one before, so the tops are 18, 32 and 46 and the last
        // bottom is 62, the palette's height.
        EXPECT_EQ(cells[size_t(1 + i)].Bounds, TRect(0, 18 + 14 * i, 16, 34 + 14 * i)) << i;
        EXPECT_EQ(cells[size_t(1 + i)].Borders, borders[i]) << i;
    }
    // Lightness 0.5 goes to 0.875, 0.75, 0.625; the alpha stays.
    EXPECT_EQ(cells[1].Color, 0x80FFBFBFu);
    // The tints split the way to white into four equal parts. For pure red the other channels are
    // 255 times 0.75, 0.5 and 0.25, rounded to BF, 80 and 40.
    EXPECT_EQ(cells[2].Color, 0x80FF8080u);
    EXPECT_EQ(cells[3].Color, 0x80FF4040u);

    // The None column is its head cell only; the next column follows at S + G.
    EXPECT_EQ(cells[4].Color, TAlphaColorNone);
    EXPECT_EQ(cells[4].Bounds, TRect(18, 0, 34, 16));
    EXPECT_EQ(cells[5].Bounds, TRect(36, 0, 52, 16));
    EXPECT_EQ(cells[6].Color, 0xFFBFBFFFu);

    // A changed item shows at once, with its tints.
    Palette->Items()->Items(1)->SetColor(0xFF00FF00);
    // Three full columns of one head and three tints. Index 4 is the second head, so 5 is its
    // first tint.
    ASSERT_EQ(Cells().size(), 12u);
    EXPECT_EQ(Cells()[5].Color, 0xFFBFFFBFu);

    Palette->OptionsView()->SetStyleOfficeTintCount(1);
    // A single tint is both first and last, and gets the borders of a first one, without a bottom.
    EXPECT_EQ(Cells()[1].Borders, (TNUXBorders{mLeft, mTop, mRight}));
    EXPECT_EQ(Palette->Height(), 16 + 2 + 16);
}

TEST_F(NUXColorPaletteTest, ClassicFlowKeepsItsRowsOnTheNextLayout)
{
    Palette->OptionsView()->SetStyle(cpsClassic);
    Palette->OptionsView()->SetCellSpacing(0);
    SetColors({0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005});
    // Two cells of 16 fit in 40 and a third would need 48, so the five colours take rows of two,
    // two and one.
    Palette->SetBounds(0, 0, 40, 10);
    EXPECT_EQ(Cells()[1].Bounds, TRect(16, 0, 32, 16));
    EXPECT_EQ(Cells()[2].Bounds, TRect(0, 16, 16, 32));
    EXPECT_EQ(Cells()[4].Bounds, TRect(0, 32, 16, 48));
    // The widest row: a short last row does not narrow the palette.
    EXPECT_EQ(Palette->Width(), 32);
    EXPECT_EQ(Palette->Height(), 48);
    // This layout starts from the shrunken width of 32. Two cells fill it exactly and must still
    // share a row, or the palette would get narrower with each refresh.
    Palette->FullRefresh();
    EXPECT_EQ(Palette->Width(), 32);
    EXPECT_EQ(Palette->Height(), 48);

    // A cell wider than the bounds takes a row of its own.
    Palette->SetBounds(0, 0, 5, 10);
    EXPECT_EQ(Cells()[0].Bounds, TRect(0, 0, 16, 16));
    EXPECT_EQ(Cells()[1].Bounds, TRect(0, 16, 16, 32));

    SetColors({});
    EXPECT_EQ(Palette->Width(), 0);
    EXPECT_EQ(Palette->Height(), 0);
}

TEST_F(NUXColorPaletteTest, OptionsAreClampedAndCopied)
{
    TNUXColorPaletteOptionsView* o = Palette->OptionsView();
    o->SetCellSpacing(-5);
    o->SetCellSize(0);
    o->SetStyleOfficeTintCount(11);
    EXPECT_EQ(o->CellSpacing(), -1);
    EXPECT_EQ(o->CellSize(), 1);
    EXPECT_EQ(o->StyleOfficeTintCount(), 10);
    o->SetStyleOfficeTintCount(0);
    EXPECT_EQ(o->StyleOfficeTintCount(), 1);

    auto* other = New<TNUXColorPalette>(Host);
    other->OptionsView()->SetStyle(cpsClassic);
    other->OptionsView()->SetCellSpacing(3);
    // Copies values into the existing options object, so o stays valid. Cell size and tint count
    // go from their clamped 1 to the other palette's 16 and 5.
    Palette->SetOptionsView(other->OptionsView());
    EXPECT_EQ(o->Style(), cpsClassic);
    EXPECT_EQ(o->CellSpacing(), 3);
    EXPECT_EQ(o->CellSize(), 16);
    EXPECT_EQ(o->StyleOfficeTintCount(), 5);
    // The classic style shows one cell for each of the 15 items, without tints.
    EXPECT_EQ(Cells().size(), 15u);
}

TEST_F(NUXColorPaletteTest, ClickPicksTheCellColourAndHintsFollowTheMouse)
{
    Palette->OptionsView()->SetCellSpacing(2);
    Palette->SetBounds(0, 0, 999, 5);
    Palette->SetOnColorChanged(TNotifyEvent(this, &NUXColorPaletteTest::ColorChanged));

    // With 16 pixel cells and a gap of 2 the second head covers x 18 to 33, and 16 and 17 belong
    // to no cell.
    Click(20, 5); // the second column's head
    EXPECT_EQ(Palette->Color(), 0xFF00FF00u);
    Click(20, 5);
    Click(17, 5); // between the cells
    EXPECT_EQ(Palette->Color(), 0xFF00FF00u);
    // Only the first click counts: the second picks the same colour and the third hits the gap.
    EXPECT_EQ(Changes, 1);

    Palette->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Palette->Hint(), u"FF0000FF");
    Palette->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(17, 5));
    EXPECT_EQ(Palette->Hint(), u"");
}

// Reads a pixel as one 32-bit value, so the bitmap must be pf32bit. The alpha byte is masked off
// and plays no part in the comparisons.
Cardinal RGBAt(TBitmap* ABitmap, Integer X, Integer Y)
{
    return static_cast<const Cardinal*>(ABitmap->ScanLine(Y))[X] & 0x00FFFFFFu;
}

TEST_F(NUXColorPaletteTest, SelectedCellsKeepTheirFrameOverLaterTints)
{
    TNUXStyleColorPalette* style = Palette->Style();
    // Four distinct values, so a pixel tells which frame, and which of its two lines, was drawn
    // last.
    style->ColorBorder1()->SetValue(0xFF010101);
    style->ColorBorder2()->SetValue(0xFF020202);
    style->ColorSelectedBorder1()->SetValue(0xFF0000AA);
    style->ColorSelectedBorder2()->SetValue(0xFF0000BB);
    Palette->OptionsView()->SetCellSpacing(2);
    Palette->OptionsView()->SetStyleOfficeTintCount(3);
    SetColors({0xFFFF0000, 0xFF00FF00, 0xFFFF0000});
    // The first tint of red, 0xFFFFBFBF, from (0, 18) to (16, 34); the next one starts at 32.
    Palette->SetColor(0xFFFFBFBF);

    auto* bitmap = New<TNUXBitmap>(Palette->Width(), Palette->Height(), pf32bit, true);
    Palette->ViewInfo()->Draw(bitmap->Canvas());
    // Rows 32 and 33 belong to both the first and the second tint. The selected frame's outer and
    // inner lines must be there although the second tint comes later in the list.
    EXPECT_EQ(RGBAt(bitmap, 8, 33), 0x0000AAu);
    EXPECT_EQ(RGBAt(bitmap, 8, 32), 0x0000BBu);
    EXPECT_EQ(RGBAt(bitmap, 8, 25), 0xFFBFBFu);
    EXPECT_EQ(RGBAt(bitmap, 8, 40), 0xFF8080u);
    // Unselected cells get the plain frame.
    EXPECT_EQ(RGBAt(bitmap, 8, 0), 0x010101u);
    EXPECT_EQ(RGBAt(bitmap, 8, 1), 0x020202u);

    // The same colour twice: both columns' tints are selected.
    Integer selected = 0;
    // Selection goes by colour, not by position, so the first tint in both red columns counts.
    for (const TNUXColorPaletteItemViewInfo& cell : Cells())
        selected += cell.Selected() ? 1 : 0;
    EXPECT_EQ(selected, 2);
    Free(bitmap);
}

} // namespace
