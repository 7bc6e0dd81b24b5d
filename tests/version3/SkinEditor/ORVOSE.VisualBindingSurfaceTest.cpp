// The bindings diagram: box geometry and layout, routing through the cells,
// the connection rule and drops, link colours, deleting a source box, the
// selection, and rows joined and links moved by real pointer drags.
#include <gtest/gtest.h>

#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"

namespace v3 {
namespace {

class ORVOSEVisualBindingSurfaceTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(800, 600);
    }

    // A target with rows A..E and two sources, s1 with rows 0..4, s2 with x, y.
    TORVOSEVisualBindingSurface* MakeSurface(Integer AWidth = 700)
    {
        // A line of the text is one row, counted from 0, so the target's B is row 1 and so is y of
        // s2. The pump at the end lets the layout run before a test reads rectangles. The host
        // owns the surface, so the tests do not free it.
        auto* surface = New<TORVOSEVisualBindingSurface>(Host);
        surface->SetParent(Host);
        surface->SetBounds(0, 0, AWidth, 500);
        surface->Target()->SetCaption(u"Button");
        surface->Target()->Properties()->SetText(u"A\r\nB\r\nC\r\nD\r\nE");
        surface->Sources()->Add(u"s1")->Data()->Properties()->SetText(u"r0\r\nr1\r\nr2\r\nr3\r\nr4");
        surface->Sources()->Add(u"s2")->Data()->Properties()->SetText(u"x\r\ny");
        Pump();
        return surface;
    }
    static TORVOSEVisualBindingObject* Source(TORVOSEVisualBindingSurface* ASurface, Integer AIndex)
    {
        return ASurface->Sources()->GetItem(AIndex);
    }
    static TORVOSEVisualBindingLink* Link(TORVOSEVisualBindingSurface* ASurface, Integer ASource,
                                          const UnicodeString& ASourceRow, const UnicodeString& ATargetRow)
    {
        // The source row comes before the target row. A link to a row that does not exist is
        // dropped, so a test uses the result only for rows that the boxes have.
        return ASurface->Links()->Add(Source(ASurface, ASource), ASurface->Target(), ASourceRow, ATargetRow);
    }
    // The middle of a row, on the screen.
    static TPoint RowPoint(TORVOSEVisualBindingSurface* ASurface, TORVOSEVisualBindingObject* ABox, Integer ARow)
    {
        const TRect r = ABox->RowRect(ARow);
        return ASurface->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // The pointer is moved to the start before the press, so that the press hits AFrom. Six small
    // moves, each pumped, then let the surface follow the drag. Multiplying before dividing puts
    // the last one exactly on ATo: over 100 pixels the stops are 16, 33, 50, 66, 83 and 100.
    static void DragBy(const TPoint& AFrom, const TPoint& ATo)
    {
        Advance(1000); // never a double click
        Headless().MoveMouse(ToPOINT(AFrom));
        Pump();
        Headless().PressButton();
        Pump();
        for (Integer i = 1; i <= 6; ++i) {
            Headless().MoveMouse({AFrom.X + (ATo.X - AFrom.X) * i / 6, AFrom.Y + (ATo.Y - AFrom.Y) * i / 6});
            Pump();
        }
        Headless().ReleaseButton();
        Pump();
    }
};

TEST_F(ORVOSEVisualBindingSurfaceTest, BoxesAreLaidOutFromTheFontAndTheClientRectangle)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    // The rectangles below are written in terms of this line height, so the test does not depend
    // on the font in use.
    const Integer line = FontTextHeight(surface->Font()) + 4;
    EXPECT_EQ(surface->TextLineHeight(), line);
    TORVOSEVisualBindingObject* target = surface->Target();
    // One caption and five rows make six lines, and 2 pixels of frame at the top and at the bottom
    // give the extra 4. With a line of 17 the box would be 106 high, from 10 to 116.
    EXPECT_EQ(target->Bounds(), (TRect{10, 10, 210, 10 + 6 * line + 4}));
    EXPECT_EQ(target->CaptionRect(), (TRect{12, 12, 208, 12 + line}));
    EXPECT_TRUE(IsEmptyRect(target->CloseButtonRect())) << "the target cannot be closed";
    EXPECT_EQ(target->RowRect(1), (TRect{12, 12 + 2 * line, 208, 12 + 3 * line}));
    // Boxes are 200 wide and stand 10 from the edges, so the area between them ends at 700 - 210 =
    // 490 on the right and at 500 - 10 = 490 below.
    EXPECT_EQ(surface->LinksArea(), (TRect{210, 10, 490, 490}));
    EXPECT_EQ(Source(surface, 0)->Bounds(), (TRect{490, 10, 690, 10 + 6 * line + 4}));
    EXPECT_EQ(Source(surface, 1)->Bounds().Top, Source(surface, 0)->Bounds().Bottom + 6);
    const TRect& caption = Source(surface, 0)->CaptionRect();
    // The button is a square of one line at the caption's right end, shrunk by 4 on each side, and
    // the caption text stops 2 pixels before it.
    EXPECT_EQ(Source(surface, 0)->CloseButtonRect(),
              (TRect{caption.Right - line + 4, caption.Top + 4, caption.Right - 4, caption.Bottom - 4}));
    EXPECT_EQ(Source(surface, 0)->CaptionTextRect().Right, caption.Right - line + 4 - 2);
}

TEST_F(ORVOSEVisualBindingSurfaceTest, LinksTakeTheCellThatOverlapsTheOthersLeast)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    const TRect area = surface->LinksArea();
    const Integer centre = area.Left + area.Width() / 2;
    // Same level: one straight line across the links area.
    TORVOSEVisualBindingLink* straight = Link(surface, 0, u"r0", u"A");
    ASSERT_EQ(straight->LinesCount(), 1);
    EXPECT_EQ(straight->GetLines(0).Left, area.Left);
    EXPECT_EQ(straight->GetLines(0).Right, area.Right);
    EXPECT_EQ(straight->GetLines(0).Height(), 2);
    // The first crossing link runs down the centre, the next overlapping one
    // a cell to the right (the centre's second cell overlaps it wholly).
    TORVOSEVisualBindingLink* first = Link(surface, 0, u"r4", u"B");
    // The link from r4 to B spans rows 1 to 4 and this one rows 2 to 3, so on the same vertical it
    // would lie wholly on the first. With the centre at 350 it moves to 358.
    TORVOSEVisualBindingLink* second = Link(surface, 0, u"r3", u"C");
    ASSERT_EQ(first->LinesCount(), 3);
    EXPECT_EQ(first->GetLines(1).Left, centre);
    EXPECT_EQ(first->GetLines(1).Width(), 2);
    // The vertical covers both corners: it starts at the top of the line at the target and ends at
    // the bottom of the line at the source.
    EXPECT_EQ(first->GetLines(1).Top, first->GetLines(0).Top);
    EXPECT_EQ(first->GetLines(1).Bottom, first->GetLines(2).Bottom);
    ASSERT_EQ(second->LinesCount(), 3);
    EXPECT_EQ(second->GetLines(1).Left, centre + 8);
    // Selected, a link is 4 thick and keeps its cell.
    surface->SetSelectedObject(first);
    EXPECT_EQ(first->GetLines(1).Width(), 4);
    EXPECT_EQ(first->GetLines(1).Left, centre);

    // Narrower than both boxes, the indents and 16: nothing is routed again.
    const TRect before = second->GetLines(1);
    surface->SetWidth(2 * 200 + 20 + 16 - 1);
    EXPECT_EQ(surface->LinksArea().Width(), 15);
    EXPECT_EQ(second->GetLines(1), before) << "keeps its last lines";
    // At 16 there are no cells: the middle of the links area.
    surface->SetWidth(2 * 200 + 20 + 16);
    // At a width of 436 the area runs from 210 to 226, so the vertical stands at 218.
    EXPECT_EQ(second->GetLines(1).Left, (surface->LinksArea().Left + surface->LinksArea().Right) / 2);
}

TEST_F(ORVOSEVisualBindingSurfaceTest, DirectionsGiveArrowsAndAreAskedOncePerLink)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    Integer asked = 0;
    TEventFunction<TORVOSEVisualBindingSurfaceGetLinkDirectionEvent> handler(
        [&asked](TObject*, TORVOSEVisualBindingLink*, TORVOSEVisualBindingLinkDirections& ADirections) {
            ++asked;
            ADirections = {bldToTarget, bldToSource};
        });
    // Set before the link is added, so that the link can ask it. The count of 1 after a further
    // layout shows that the answer is kept and not asked for again.
    surface->SetOnGetDirection(handler.Event());
    TORVOSEVisualBindingLink* link = Link(surface, 0, u"r0", u"A");
    surface->Relayout();
    EXPECT_EQ(asked, 1);
    const TRect line = link->GetLines(0);
    const TRect& area = surface->LinksArea();
    // An arrow takes 4 pixels from its end of the line, so this one runs from 214 to 486, where a
    // line without arrows runs from 210 to 490.
    EXPECT_EQ(line.Left, area.Left + 4);
    EXPECT_EQ(line.Right, area.Right - 4);
    ASSERT_TRUE(link->ArrowLeftVisible() && link->ArrowRightVisible());
    EXPECT_EQ(link->ArrowLeft()[0], (TPoint{area.Left, line.Top}));
    EXPECT_EQ(link->ArrowLeft()[2], (TPoint{area.Left + 4, line.Bottom + 3}));
    EXPECT_EQ(link->ArrowRight()[3], (TPoint{area.Right - 4, line.Top - 4}));
}

TEST_F(ORVOSEVisualBindingSurfaceTest, ConnectionRule)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    TORVOSEVisualBindingLink* link = Link(surface, 0, u"r4", u"B");
    // Rows 1 and 3 of the target are now taken, which the cases about linked rows rely on.
    Link(surface, 1, u"x", u"D");
    const TRect bounds = link->Bounds();
    TORVOSEVisualBindingObject* target = surface->Target();
    TORVOSEVisualBindingObject* s1 = Source(surface, 0);
    TORVOSEVisualBindingObject* s2 = Source(surface, 1);
    struct THit {
        TObject* Object;
        Integer Data;
        Integer X = 0; // for a link: which end is grabbed
    };
    // The target stands on the left and the sources on the right, so a point 1 pixel inside the
    // link's left bound grabs the target end, and one inside the right bound the source end.
    const Integer targetEnd = bounds.Left + 1, sourceEnd = bounds.Right - 1;
    struct TCase {
        const char* Name;
        THit Start, Over;
        bool Accepted;
    };
    // A new link needs a target row and a source row, in either order, and the target row must be
    // free. A moved end stays on its own side and must come to a different row: the target end may
    // not take a linked row, while the source end may go to another source box. The caption has
    // the negative number -3 instead of a row and is refused.
    const TCase cases[] = {
        {"source row to a free target row", {s1, 0}, {target, 0}, true},
        {"target row to a source row", {target, 2}, {s2, 1}, true},
        {"onto a linked target row", {s1, 0}, {target, 1}, false},
        {"source to source", {s1, 0}, {s2, 0}, false},
        {"within one box", {target, 0}, {target, 2}, false},
        {"onto a caption", {s1, 0}, {target, -3}, false},
        {"target end to a free row", {link, 0, targetEnd}, {target, 0}, true},
        {"target end to its own row", {link, 0, targetEnd}, {target, 1}, false},
        {"target end to another link's row", {link, 0, targetEnd}, {target, 3}, false},
        {"target end to a source", {link, 0, targetEnd}, {s2, 0}, false},
        {"source end to another source row", {link, 0, sourceEnd}, {s2, 1}, true},
        {"source end to its own box's other row", {link, 0, sourceEnd}, {s1, 2}, true},
        {"source end to its own row", {link, 0, sourceEnd}, {s1, 4}, false},
        {"source end to the target", {link, 0, sourceEnd}, {target, 0}, false},
    };
    for (const TCase& c : cases) {
        TORVOSEVisualBindingHitTest start(surface), over(surface);
        start.HitObject = c.Start.Object;
        start.HitObjectData = c.Start.Data;
        start.Point = {c.Start.X, 0};
        over.HitObject = c.Over.Object;
        over.HitObjectData = c.Over.Data;
        EXPECT_EQ(surface->CanConnect(&start, &over), c.Accepted) << c.Name;
    }
}

TEST_F(ORVOSEVisualBindingSurfaceTest, ColoursComeFromThePaletteAfterTheCount)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    // The colour follows the number of links there are when one is added: none gives 0x00C000, one
    // gives 0x0000C0. The eighth link gets the same colour as the seventh.
    const TColor expected[] = {TColor(0x00C000), TColor(0x0000C0), TColor(0xC000C0), TColor(0xC0C000),
                               TColor(0x00C0C0), TColor(0x808080), TColor(0xC00000), TColor(0xC00000)};
    const char16_t* rows[] = {u"A", u"B", u"C", u"D", u"E"};
    for (Integer i = 0; i < 8; ++i) {
        // Rows repeat; the colour is chosen before validation.
        TORVOSEVisualBindingLink* link = surface->Links()->Add(Source(surface, 0), surface->Target(), u"r0", rows[i % 5]);
        EXPECT_EQ(link->LinkColor(), expected[i]) << i;
    }
    // Add accepts a second link to a target row, as A, B and C get here; it is CanConnect that
    // refuses a row already linked.
    EXPECT_EQ(surface->Links()->Count(), 8) << "validation checks rows, not repeats";
}

TEST_F(ORVOSEVisualBindingSurfaceTest, DeletingASourceBoxDropsItsLinksAndTheTargetIsNeverSelected)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    TEventCounter selects;
    surface->SetOnSelect(selects.Event());
    Link(surface, 0, u"r0", u"A");
    Link(surface, 1, u"y", u"B");
    Link(surface, 0, u"r1", u"C");
    Link(surface, 0, u"missing", u"D");
    EXPECT_EQ(surface->Links()->Count(), 3) << "a link to no row is dropped";
    surface->SetSelectedObject(surface->Target());
    EXPECT_EQ(surface->SelectedObject(), nullptr);
    // A refused selection raises no event, so a handler is not told of a change that did not
    // happen.
    EXPECT_EQ(selects.Count, 0);
    surface->SetSelectedObject(Source(surface, 0));
    EXPECT_EQ(selects.Count, 1);
    surface->DeleteSelected();
    // Deleting the box also clears the selection, which counts as the second change.
    EXPECT_EQ(selects.Count, 2);
    EXPECT_EQ(surface->SelectedObject(), nullptr);
    ASSERT_EQ(surface->Links()->Count(), 1);
    EXPECT_EQ(surface->Links()->Items(0)->SourceProperty(), u"y");
    // A selected link goes alone.
    surface->SetSelectedObject(surface->Links()->Items(0));
    surface->DeleteSelected();
    EXPECT_EQ(surface->Links()->Count(), 0);
    // The box that is left is s2; deleting its link does not touch it.
    EXPECT_EQ(surface->Sources()->Count(), 1);
}

TEST_F(ORVOSEVisualBindingSurfaceTest, DraggingJoinsRowsAndMovesALinksEnd)
{
    TORVOSEVisualBindingSurface* surface = MakeSurface();
    TORVOSEVisualBindingObject* target = surface->Target();
    // Row to row, from the source side.
    DragBy(RowPoint(surface, Source(surface, 1), 1), RowPoint(surface, target, 2));
    ASSERT_EQ(surface->Links()->Count(), 1);
    TORVOSEVisualBindingLink* link = surface->Links()->Items(0);
    EXPECT_EQ(link->SourceProperty(), u"y");
    EXPECT_EQ(link->TargetProperty(), u"C");
    EXPECT_EQ(link->LinkColor(), TColor(0x00C000));
    // Set so that the check after the move can tell whether the expression goes along with the
    // link.
    link->SetExpression(u"Value * 2");
    // Onto a row that is taken: nothing new.
    DragBy(RowPoint(surface, Source(surface, 0), 0), RowPoint(surface, target, 2));
    EXPECT_EQ(surface->Links()->Count(), 1);
    // The link's target end, grabbed near the target, onto row E.
    const TRect first = link->GetLines(0);
    DragBy(surface->ClientToScreen(TPoint{first.Left + 3, (first.Top + first.Bottom) / 2}),
           RowPoint(surface, target, 4));
    ASSERT_EQ(surface->Links()->Count(), 1);
    // Fetched from the list again, so that the test does not depend on the move keeping the same
    // link object.
    TORVOSEVisualBindingLink* moved = surface->Links()->Items(0);
    EXPECT_EQ(moved->TargetProperty(), u"E");
    EXPECT_EQ(moved->SourceProperty(), u"y");
    EXPECT_EQ(moved->Expression(), u"Value * 2");
    EXPECT_EQ(moved->LinkColor(), TColor(0x00C000));
    // A click on a source box's close button deletes it with its links.
    Advance(1000);
    // The point is 2 pixels inside the button's corner. With s2 goes the link from its row y, and
    // s1 stays.
    ClickAt(surface->ClientToScreen(TPoint{Source(surface, 1)->CloseButtonRect().Left + 2,
                                           Source(surface, 1)->CloseButtonRect().Top + 2}));
    Pump();
    EXPECT_EQ(surface->Sources()->Count(), 1);
    EXPECT_EQ(surface->Links()->Count(), 0);
}

} // namespace
} // namespace v3
