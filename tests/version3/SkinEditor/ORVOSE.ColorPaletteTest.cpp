// The colour grid and the note surface of the editor's dialogs, driven with
// real clicks on a host form: the grid's size from its colours, picking and
// clicking between cells, the swatch over its checkerboard, and which of two
// overlapping notes a click reaches.
#include <gtest/gtest.h>

#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.ColorPalette.h"

namespace v3 {
namespace {

class ORVOSEColorPaletteTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(300, 200);
    }
    TORVOSEPalette* MakePalette(const std::vector<TGpColor>& AColors, Integer AWidth)
    {
        auto* palette = New<TORVOSEPalette>(Host);
        palette->SetParent(Host);
        for (TGpColor c : AColors)
            palette->Colors()->Add(c);
        palette->SetBounds(10, 10, AWidth, 20);
        Pump();
        return palette;
    }
    // A real click at P of the control's client area.
    static void ClickAt(TControl* AControl, TPoint P)
    {
        const TPoint s = AControl->ClientToScreen(P);
        Headless().Click({s.X, s.Y});
        Pump();
    }
};

TEST_F(ORVOSEColorPaletteTest, TheSizeFollowsTheColoursWithAtLeastThreeColumns)
{
    struct Case {
        Integer Colors, Width, ExpectedWidth, ExpectedHeight;
    } cases[] = {
        {10, 30, 60, 80},  // narrower than three cells: three columns, four rows
        {4, 200, 80, 20},  // never more columns than colours
        {2, 0, 40, 20},    // fewer than three colours
        {7, 100, 100, 40}, // five columns
    };
    for (const Case& c : cases) {
        TORVOSEPalette* palette = MakePalette(std::vector<TGpColor>(c.Colors, 0xFF000000u), c.Width);
        EXPECT_EQ(palette->Width(), c.ExpectedWidth) << c.Colors << " colours in " << c.Width;
        EXPECT_EQ(palette->Height(), c.ExpectedHeight) << c.Colors << " colours in " << c.Width;
        Free(palette);
    }

    // A colour added later grows the grid at once.
    TORVOSEPalette* palette = MakePalette({1, 2, 3}, 60);
    palette->Colors()->Add(4);
    EXPECT_EQ(palette->Height(), 40);
    EXPECT_EQ(palette->Colors()->GetItem(3)->Rect, (TRect{0, 19, 20, 39})) << "neighbours share a border";
}

TEST_F(ORVOSEColorPaletteTest, AClickPicksTheCellAndAClickBetweenCellsPicksNothing)
{
    const TGpColor red = MakeGpColor(clRed, 255), none = 0;
    TORVOSEPalette* palette = MakePalette({none, red, MakeGpColor(clBlue, 128)}, 60);
    TEventCounter changes;
    palette->OnChanged = changes.Event();

    ClickAt(palette, {28, 10});
    EXPECT_EQ(palette->Value(), red);
    EXPECT_EQ(palette->SelectedIndex(), 1);
    EXPECT_EQ(changes.Count, 1);

    // The last two columns of the 60-pixel grid lie right of the third cell.
    ClickAt(palette, {59, 10});
    EXPECT_EQ(palette->Value(), none);
    EXPECT_EQ(palette->SelectedIndex(), -1) << "the first cell holds 0 too, yet none is chosen";
    EXPECT_EQ(changes.Count, 2);

    palette->SetValue(MakeGpColor(clBlue, 128));
    EXPECT_EQ(palette->SelectedIndex(), 2);
    palette->SetValue(MakeGpColor(clLime, 255));
    EXPECT_EQ(palette->SelectedIndex(), -1) << "a colour not in the grid";
}

TEST_F(ORVOSEColorPaletteTest, ASwatchDrawsItsColourOverTheCheckerboard)
{
    TORVOSEPalette* palette = MakePalette({MakeGpColor(clRed, 0), MakeGpColor(clRed, 255), MakeGpColor(clBlue, 255)}, 60);
    palette->SetValue(MakeGpColor(clBlue, 255));
    Pump();
    const auto image = Headless().WindowImage(Host->Handle());
    auto at = [&](const TORVOSEPaletteItem* AItem, Integer dx, Integer dy) {
        return image.Row(10 + AItem->Rect.Top + dy)[10 + AItem->Rect.Left + dx];
    };
    const TORVOSEPaletteItem* clear = palette->Colors()->GetItem(0);
    EXPECT_EQ(at(clear, 2, 2), Shown(RGB(0xBF, 0xBF, 0xBF))) << "a transparent colour leaves the board bare";
    EXPECT_EQ(at(clear, 4, 2), Shown(RGB(0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(at(clear, 2, 4), Shown(RGB(0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(at(palette->Colors()->GetItem(1), 10, 10), Shown(RGB(0xFF, 0, 0)));
    EXPECT_EQ(at(palette->Colors()->GetItem(2), 0, 10), Shown(RGB(0, 0, 0))) << "the selected cell's frame";
    EXPECT_EQ(at(palette->Colors()->GetItem(1), 19, 10), Shown(RGB(0, 0, 0)))
        << "the shared border belongs to the selected cell";
}

TEST_F(ORVOSEColorPaletteTest, OfOverlappingNotesTheFirstTakesTheClick)
{
    // A control set's parent, which asks its graphic children for the cursor.
    auto* box = New<TNUXContainer>(Host);
    box->SetParent(Host);
    box->SetBounds(0, 0, 200, 100);
    auto* picker = New<TORVOSEPicker>(Host);
    picker->SetParent(box);
    picker->SetBounds(0, 0, 200, 100);
    TORVOSEPickerItem* first = picker->Items()->Add();
    first->SetNoteX(40);
    first->SetNoteY(40);
    TORVOSEPickerItem* second = picker->Items()->Add();
    second->SetNoteX(48);
    second->SetNoteY(40);
    second->SetColor(clLime);
    std::vector<TORVOSEPickerItem*> clicked;
    TEventFunction<TORVOSEPickerItemClickEvent> record(
        [&](TObject*, TORVOSEPickerItem* AItem) { clicked.push_back(AItem); });
    picker->OnItemClick = record.Event();
    Pump();

    ClickAt(picker, {44, 40});
    ClickAt(picker, {53, 40});
    ClickAt(picker, {44, 60});
    EXPECT_EQ(clicked, (std::vector<TORVOSEPickerItem*>{first, second})) << "a click off the notes reaches none";

    const TPoint note = picker->ClientToScreen({first->NoteX(), first->NoteY()});
    Headless().MoveMouse({note.X, note.Y});
    Pump();
    EXPECT_EQ(picker->HotItem(), first);
    EXPECT_EQ(Headless().Cursor(), IDC_HAND);
    // Changing the items forgets the hot one, which may be gone.
    picker->Items()->Delete(0);
    EXPECT_EQ(picker->HotItem(), nullptr);
}

} // namespace
} // namespace v3
