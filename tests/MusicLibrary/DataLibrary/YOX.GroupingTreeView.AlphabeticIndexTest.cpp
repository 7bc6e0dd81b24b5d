// The letter strip above the grouping tree on the headless desktop: how its
// cells wrap, when the scrollers show, what its clicks, wheel and bottom band
// do, and what it paints at 96 and 144 DPI.
#include "MusicLibrary/DataLibrary/YOX.DataView.HitTest.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.AlphabeticIndex.h"
#include "tests/MusicLibrary/DataLibrary/YOXDataViewUITest.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
using TStrip = TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo;
using TLetterCell = TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo;

// Drives the letter strip above the grouping tree through the tree's sub class and reads back cell
// bounds, hit-test results and the controller's letter. Show places the view and binds the
// fixture's controller; it has to run first, because View starts null and the other non-static
// helpers go through it. Strip, Cell and RowTops look the layout up on each call, so they give
// current cells after a resize or a rebinding. A click is a MouseDown and MouseUp at one point
// followed by Settle, and all points are in the view's own coordinates.
class YOXAlphabeticIndexTest : public YOXDataViewUITest {
protected:
    // The width decides how many letters fit a row and so which case a test sees: at 300 all the
    // rows show, at 120 there are more than four and the scrollers appear.
    void Show(Integer width)
    {
        View = Place<TYOXGroupingTreeView>(0, width);
        View->SubClass()->SetDataController(Controller);
        Settle();
    }
    TYOXGroupingTreeViewSubClass* Tree() const { return View->SubClass(); }
    TStrip* Strip() const { return Tree()->AlphabeticIndexViewInfo(); }
    // Letter 0 stands for the All cell. The cast passes over children that are not letter cells,
    // and the result is null when no cell has the letter, as when no controller is bound.
    TLetterCell* Cell(char16_t letter) const
    {
        for (Integer i = 0; i < Strip()->ChildCount(); ++i)
            if (auto* cell = dynamic_cast<TLetterCell*>(Strip()->GetChild(i)); cell && cell->Value() == letter)
                return cell;
        return nullptr;
    }
    static TPoint Middle(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    // The hit test is recalculated for the point before it is read. The result belongs to the
    // tree, so read it before the next call asks about another point.
    TYOXDataViewHitTest* HitAt(const TPoint& p)
    {
        Tree()->Controller()->UpdateHitTest(p);
        return static_cast<TYOXDataViewHitTest*>(Tree()->HitTest());
    }
    void Click(const TPoint& p)
    {
        Tree()->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
        Tree()->MouseUp(mbLeft, {}, p.X, p.Y);
        Settle();
    }
    // The tops of the letter cells, one per row.
    std::vector<Integer> RowTops() const
    {
        std::vector<Integer> tops;
        // The last two children are the scrollers and are left out. Comparing with the last top
        // alone is enough because cells follow each other row by row. A strip without children
        // gives the bound -2, so the result is empty.
        for (Integer i = 0; i < Strip()->ChildCount() - 2; ++i)
            if (tops.empty() || tops.back() != Strip()->GetChild(i)->Bounds().Top)
                tops.push_back(Strip()->GetChild(i)->Bounds().Top);
        return tops;
    }

    TYOXGroupingTreeView* View = nullptr;
};
} // namespace

TEST_F(YOXAlphabeticIndexTest, CellsWrapIntoRowsBelowWhichTheTreeStarts)
{
    Show(300);
    TStrip* strip = Strip();
    ASSERT_EQ(strip->ChildCount(), 1 + 26 + 2) << "All, the 26 first letters, two scrollers";
    const Integer S = strip->CellSize();
    const Integer I = strip->Painter()->GetIndent();
    ASSERT_GT(S, 0);
    EXPECT_EQ(I, 1);
    const TRect content = strip->ContentRect();
    // The All cell covers two letter cells and the gap between them, which keeps the letters in
    // the rows below aligned: with S = 20 and I = 1 it is 41 wide.
    EXPECT_EQ(Cell(0)->Bounds(), (TRect{content.Left, content.Top, content.Left + 2 * S + I, content.Top + S}));
    EXPECT_EQ(Cell(0)->DisplayValue(), u"All");
    // A row ends where the next cell would not fit.
    for (Integer i = 1; i < strip->ChildCount() - 3; ++i) {
        // The loop skips the wide All cell and stops while the neighbour is still a letter: with
        // 29 children i runs from 1 to 25, so next is at most child 26, the last letter.
        const TRect cell = strip->GetChild(i)->Bounds(), next = strip->GetChild(i + 1)->Bounds();
        EXPECT_EQ(cell.Width(), S);
        EXPECT_LE(cell.Right, content.Right);
        if (next.Top == cell.Top)
            EXPECT_EQ(next.Left, cell.Right + I);
        else {
            EXPECT_EQ(next.Top, cell.Top + S + I);
            EXPECT_EQ(next.Left, content.Left);
            // Proves the wrap was needed: with content.Right = 100, cell.Right = 85, S = 20 and I
            // = 1, the next cell would have ended at 106.
            EXPECT_GT(cell.Right + I + S, content.Right);
        }
    }
    const Integer rows = Integer(RowTops().size());
    EXPECT_EQ(strip->RowCount(), rows);
    // Four rows are what the strip shows by default, so the checks for hidden scrollers below hold
    // only up to that number.
    ASSERT_LE(rows, 4);
    EXPECT_EQ(strip->ScrollDown()->Bounds().Width(), 0) << "every row shows: no scrollers";
    const TRect offsets = strip->Painter()->GetContentOffsets();
    // Each row adds a cell and a gap, and one more gap closes the strip: three rows with S = 20
    // and I = 1 need 21 * 3 + 1 = 64 pixels plus the offsets.
    EXPECT_EQ(strip->Bounds().Height(), (S + I) * rows + I + offsets.Top + offsets.Bottom);
    EXPECT_EQ(Tree()->ContentViewInfo()->Bounds().Top, strip->Bounds().Bottom);

    // Without a controller there are no cells, only the background's offsets.
    Tree()->SetDataController(nullptr);
    Settle();
    EXPECT_EQ(Strip()->ChildCount(), 0);
    EXPECT_EQ(Strip()->Bounds().Height(), offsets.Top + offsets.Bottom);
}

TEST_F(YOXAlphabeticIndexTest, MoreRowsThanWantedShowScrollersThatStopAtBothEnds)
{
    Show(120);
    TStrip* strip = Strip();
    // With four rows or fewer the scrollers would have no width and the points taken from them
    // below would mean nothing.
    ASSERT_GT(strip->RowCount(), 4);
    EXPECT_EQ(strip->VisibleRowCount(), 4);
    const TRect down = strip->ScrollDown()->Bounds(), up = strip->ScrollUp()->Bounds();
    EXPECT_EQ(down.Width(), strip->Painter()->GetScrollerSize());
    EXPECT_EQ(down.Right, strip->ContentRect().Right);
    // The upper scroller ends one pixel above the middle of the content: with top 10 and height 84
    // its bottom is 10 + 42 - 1 = 51.
    EXPECT_EQ(up.Bottom, strip->ContentRect().Top + strip->ContentRect().Height() / 2 - 1);
    for (Integer i = 0; i < strip->ChildCount() - 2; ++i)
        EXPECT_LE(strip->GetChild(i)->Bounds().Right, down.Left) << "the letters make room for the scrollers";
    EXPECT_FALSE(strip->ScrollUp()->Enabled());
    EXPECT_TRUE(strip->ScrollDown()->Enabled());

    // A click on the enabled scroller scrolls a row; a disabled one takes no click.
    EXPECT_FALSE(HitAt(Middle(up))->GetHitObjectFlag(TStrip::HitFlagScroller));
    Integer delta = 0;
    ASSERT_TRUE(HitAt(Middle(down))->GetHitObjectValue(u"Delta", delta));
    EXPECT_EQ(delta, 1);
    EXPECT_EQ(HitAt(Middle(down))->Cursor(), crHandPoint);
    Click(Middle(down));
    EXPECT_EQ(Strip()->TopIndex(), 1);
    EXPECT_TRUE(Strip()->ScrollUp()->Enabled());

    // Scrolling too far stops at the last position that still fills four rows, so seven rows would
    // end at top index 3. The way back stops at 0.
    Strip()->Scroll(100);
    Pump();
    EXPECT_EQ(Strip()->TopIndex(), Strip()->RowCount() - 4);
    EXPECT_FALSE(Strip()->ScrollDown()->Enabled());
    Strip()->Scroll(-100);
    EXPECT_EQ(Strip()->TopIndex(), 0);

    // With more rows wanted than there are, the scrollers go and the strip
    // is as high as its rows.
    Tree()->SetUserDefinedVisibleRowCount(10);
    Pump();
    strip = Strip();
    // Ten wanted rows must cover all there are, or the scrollers would rightly stay.
    ASSERT_LE(strip->RowCount(), 10);
    EXPECT_EQ(strip->ScrollDown()->Bounds().Width(), 0);
    EXPECT_EQ(strip->VisibleRowCount(), strip->RowCount());
    const TRect offsets = strip->Painter()->GetContentOffsets();
    // The literal 1 in both places is the painter's indent, which is 1 at 96 DPI.
    EXPECT_EQ(strip->Bounds().Height(),
              (strip->CellSize() + 1) * strip->RowCount() + 1 + offsets.Top + offsets.Bottom);
}

TEST_F(YOXAlphabeticIndexTest, ALetterClickFiltersAndTheSelectedLetterTakesNoClick)
{
    Show(300);
    const TPoint c = Middle(Cell(u'C')->Bounds());
    TYOXDataViewHitTest* hit = HitAt(c);
    Integer value = 0;
    ASSERT_TRUE(hit->GetHitObjectFlag(TStrip::HitFlagValue));
    ASSERT_TRUE(hit->GetHitObjectValue(u"value", value)) << "keys ignore case";
    EXPECT_EQ(value, Integer(u'C'));
    EXPECT_EQ(hit->Cursor(), crHandPoint);

    Click(c);
    EXPECT_EQ(Controller->AlphabeticIndex(), u'C');
    EXPECT_TRUE(Cell(u'C')->Selected());
    // Artist i has the letter i % 26, so C (2) matches artists 2, 28 and 54.
    EXPECT_EQ(Tree()->RootNode()->ChildrenCount(), 4) << "(ALL) and the three C artists";
    EXPECT_FALSE(HitAt(Middle(Cell(u'C')->Bounds()))->GetHitObjectFlag(TStrip::HitFlagValue));

    // The All cell carries letter 0, which the controller takes as no letter filter.
    Click(Middle(Cell(0)->Bounds()));
    EXPECT_EQ(Controller->AlphabeticIndex(), 0);
}

TEST_F(YOXAlphabeticIndexTest, TheWheelScrollsAndTheBottomBandResizesByRows)
{
    Show(120);
    const TRect bounds = Strip()->Bounds();
    // MouseWheel is given no position, so the pointer itself must be over the strip, in screen
    // coordinates, before the wheel turns.
    Headless().MoveMouse(ToPOINT(View->ClientToScreen(Middle(Cell(0)->Bounds()))));
    Tree()->MouseWheel(mwdDown, {});
    EXPECT_EQ(Strip()->TopIndex(), 1);
    Tree()->MouseWheel(mwdUp, {});
    EXPECT_EQ(Strip()->TopIndex(), 0);

    // The resize band is thin: two pixels above the bottom edge is inside it, eight pixels above
    // is not.
    const TPoint band{bounds.Left + 20, bounds.Bottom - 2};
    TYOXDataViewHitTest* hit = HitAt(band);
    EXPECT_TRUE(hit->IsResizable());
    EXPECT_EQ(hit->Cursor(), crVSplit);
    EXPECT_FALSE(HitAt({band.X, bounds.Bottom - 8})->IsResizable());

    // Each drag starts from the strip's present bottom, since the one before has moved it.
    // Multiplying before dividing makes the last of the four moves land exactly on dy: 22 gives 5,
    // 11, 16 and 22.
    auto drag = [&](Integer dy) {
        const TPoint from{bounds.Left + 20, Strip()->Bounds().Bottom - 2};
        Tree()->MouseDown(mbLeft, {ssLeft}, from.X, from.Y);
        for (Integer step = 1; step <= 4; ++step)
            Tree()->MouseMove({ssLeft}, from.X, from.Y + dy * step / 4);
        Tree()->MouseUp(mbLeft, {}, from.X, from.Y + dy);
        Pump();
    };
    // Both long drags go far past the limits, so the results show the range the wanted row count
    // is held to: 2 to 10.
    drag(1000);
    EXPECT_EQ(Strip()->UserDefinedVisibleRowCount(), 10);
    EXPECT_EQ(Tree()->UserDefinedVisibleRowCount(), 10);
    drag(-1000);
    EXPECT_EQ(Strip()->UserDefinedVisibleRowCount(), 2);
    // A row takes one cell and a one-pixel gap, so this distance is one pixel more than a full
    // row.
    drag(Strip()->CellSize() + 2);
    EXPECT_EQ(Strip()->UserDefinedVisibleRowCount(), 3) << "one cell further down is one row more";
}

// The cell frames of the built-in picture: white inside a light grey line,
// the selected (pressed) frame light blue inside a blue line.
TEST_F(YOXAlphabeticIndexTest, PaintsTheSelectedLetterPressedAt96And144Dpi)
{
    Show(300);
    Controller->SetAlphabeticIndex(u'B');
    Settle();
    for (Integer dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        if (dpi != 96) {
            View->ScaleForPPI(dpi);
            // The new scale changes the layout, so it has to settle before the cell bounds below
            // are read.
            Settle();
        }
        View->Repaint();
        Pump();
        // The pixels are looked up with the view's own coordinates, so the captured rectangle must
        // begin at the view's top left corner on the screen.
        const TImageData image = Headless().ScreenImage(RECT{100, 100, 400, 300});
        auto pixel = [&](const TPoint& p) { return image.Row(p.Y)[p.X]; };
        const TRect b = Cell(u'B')->Bounds(), a = Cell(u'A')->Bounds();
        // One pixel in from the left and near the bottom lies inside the frame but clear of the
        // letter. The left edge, one pixel below the corner, gives the frame line.
        EXPECT_EQ(pixel({b.Left + 1, b.Bottom - 2}), Shown(RGB(204, 232, 255)));
        EXPECT_EQ(pixel({b.Left, b.Top + 1}), Shown(RGB(51, 153, 255)));
        EXPECT_EQ(pixel({a.Left + 1, a.Bottom - 2}), Shown(RGB(255, 255, 255)));
        EXPECT_EQ(pixel({a.Left, a.Top + 1}), Shown(RGB(214, 214, 214)));
        EXPECT_GT(Strip()->CellSize(), 0);
        if (dpi == 144) {
            EXPECT_EQ(Strip()->Painter()->GetIndent(), 2) << "1 pixel scaled by 1.5, rounded";
        }
    }
}
