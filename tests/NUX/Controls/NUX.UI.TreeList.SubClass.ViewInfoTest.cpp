// Layout, painting and drags of the tree list's view infos on a shown
// control: rows, indents, check boxes, grid lines, the header bar, column
// resizing, drag sorting and the drop indicator.
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "platform/rtl/Geometry.h"
#include "tests/NUX/UI/ScrollTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// A content area of fixed geometry for the cell list.
class TFakeContent : public TNUXUnknownObject, public virtual INUXTreeListSubClassContent {
public:
    Integer GetContentWidth() override { return 100; }
    TRect GetViewItemsArea() override { return Area; }
    // Content y 0 lies at Area.Top - ScrollY on the control. With ScrollY 200 that is -190, so a
    // row ending at content y 80 ends at -110, above the area.
    TPoint GetViewItemsOrigin() override { return {Area.Left, Area.Top - ScrollY}; }
    TRect Area{0, 10, 100, 40};
    Integer ScrollY = 0;
};

class TFakeCellViewInfo : public TNUXTreeListSubClassBaseCheckableContentCellViewInfo {
public:
    using TNUXTreeListSubClassBaseCheckableContentCellViewInfo::TNUXTreeListSubClassBaseCheckableContentCellViewInfo;
    bool IsCheckBoxEnabled() override { return CheckBoxEnabled; }
    // Writes the rectangles directly, in coordinates relative to the cell, so that hit tests can
    // run without a layout or a painter.
    void Place(const TRect& ACheckBox, const TRect& AButton)
    {
        FCheckBoxRect = ACheckBox;
        FExpandButtonRect = AButton;
        FExpandButtonVisible = true;
    }
    bool CheckBoxEnabled = true;

protected:
    void DoDraw(TCanvas*) override {}
};

} // namespace

TEST(TreeListContentCells, VisibleRangeAndHitTests)
{
    TFakeContent* content = New<TFakeContent>();
    // One view info serves all four cells. A hit is therefore told apart by the cell's data
    // object, while the view info it reports is the same for any row.
    auto* viewInfo = New<TFakeCellViewInfo>(content);
    auto* list = New<TNUXTreeListSubClassContentCellList>(content);
    TNUXHitTestInfo* info = New<TNUXHitTestInfo>();
    TObject* data[4] = {New<TObject>(), New<TObject>(), New<TObject>(), New<TObject>()};

    EXPECT_EQ(list->FirstVisible(), 0);
    // An empty range is written as last = first - 1, so a loop from first to last makes no pass.
    // The same rule gives 4 and 3 once everything is scrolled away.
    EXPECT_EQ(list->LastVisible(), -1);
    list->UpdateVisibleBounds();
    EXPECT_EQ(list->FirstVisible(), 0);
    EXPECT_EQ(list->LastVisible(), -1);
    EXPECT_EQ(list->GetContentSize(), 0);

    // Four rows of 20 pixels; the area shows content 0..30.
    for (Integer i = 0; i < 4; ++i) {
        auto* cell = list->Add(data[i], viewInfo);
        cell->SetTop(20 * i);
        cell->SetHeight(20);
    }
    list->UpdateVisibleBounds();
    EXPECT_EQ(list->FirstVisible(), 0);
    // Row 1 covers 20..40 and is cut by the end of the area at 30, yet it counts as visible. Row 2
    // starts at 40 and does not.
    EXPECT_EQ(list->LastVisible(), 1);
    EXPECT_EQ(list->GetContentSize(), 80);

    // The bottom edge of row 0 (y 30 on the control) belongs to row 1.
    info->SetHitPoint({5, 30});
    // Control y 30 less the area's top of 10 is content y 20, the top of row 1. A row's bottom
    // edge is exclusive, so neighbouring rows never both claim a point.
    ASSERT_TRUE(list->CalculateHitTest(info));
    EXPECT_EQ(info->HitObject(), data[1]);
    EXPECT_EQ(info->GetHitObjectData(u"ViewInfo"), viewInfo);

    // A start outside the visible range finds nothing.
    TNUXTreeListSubClassBaseContentCell* found;
    EXPECT_FALSE(list->FindFirstVisible(3, -1, TObject::StaticClass(), found));
    // The start index is itself a candidate: row 1 matches at once and no step is taken.
    EXPECT_TRUE(list->FindFirstVisible(1, -1, TObject::StaticClass(), found));
    EXPECT_EQ(found->Data(), data[1]);

    // A disabled check box lets the press reach the expand button below it.
    viewInfo->Place({0, 0, 10, 10}, {0, 0, 10, 20});
    viewInfo->CheckBoxEnabled = false;
    info->Reset();
    info->SetHitPoint({5, 25});
    // Control y 25 is content y 15, inside row 0. That is within the button's rectangle, which
    // ends at 20, and past the check box's, which ends at 10.
    ASSERT_TRUE(list->CalculateHitTest(info));
    EXPECT_FALSE(info->IsCheckable());
    EXPECT_TRUE(info->IsExpandable());
    EXPECT_EQ(info->Cursor(), crHandPoint);

    // Scrolled past every row: an empty range, no hit.
    content->ScrollY = 200;
    list->UpdateVisibleBounds();
    // With no row reaching the area, first equals the row count, 4.
    EXPECT_EQ(list->FirstVisible(), 4);
    EXPECT_EQ(list->LastVisible(), 3);
    info->Reset();
    info->SetHitPoint({5, 20});
    EXPECT_FALSE(list->CalculateHitTest(info));

    // The list and the view info were built on the content, so they go before it. The data objects
    // were made here and are freed here.
    Free(info);
    Free(list);
    Free(viewInfo);
    for (TObject* object : data)
        Free(object);
    Free(content);
}

// Shows a real tree list in a host window and reads back what the engine laid out. Changes to
// nodes, columns or options are followed by Pump before geometry is read, since layout is brought
// up to date there. Row rectangles are in control coordinates, while those of a row's view info
// are relative to the row.
class TreeListViewInfoTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Tree = New<TNUXTreeList>(Host);
        Tree->SetParent(Host);
        // The width of 305 leaves a header bar of 301 pixels, which the exact column widths
        // expected below depend on.
        Tree->SetBounds(0, 0, 305, 200);
        Pump();
    }
    void TearDown() override
    {
        FreeAndNil(Tree);
        TNUXUITest::TearDown();
    }
    TNUXTreeListSubClass* Engine() const { return Tree->SubClass(); }
    TNUXTreeListSubClassContentViewInfo* Content() const { return Engine()->ContentViewInfo(); }
    TNUXTreeListSubClassColumnBarViewInfo* Bar() const { return Content()->ColumnBarViewInfo(); }
    TNUXTreeListNode* Add(TNUXTreeListNode* AParent, const UnicodeString& AText)
    {
        return AParent->AddChild({AText});
    }
    // The row cell of a node, on the control.
    TRect RowOf(TObject* AData) const
    {
        TNUXTreeListSubClassBaseContentCell* cell = Content()->FindCell(AData);
        // A node or group without a cell, such as one under a collapsed parent, gives an empty
        // rectangle instead of failing.
        return cell ? cell->Bounds() : TRect{};
    }
    // The node row view info set up for a shown node.
    TNUXTreeListSubClassContentNodeCellViewInfo* RowViewInfo(TNUXTreeListNode* ANode) const
    {
        // The content hands out its node view info and Initialize points it at ANode, so values
        // should be read before another node is asked for.
        TNUXTreeListSubClassContentNodeCellViewInfo* viewInfo = Content()->NodeViewInfo();
        viewInfo->Initialize(ANode, RowOf(ANode).Height());
        return viewInfo;
    }
    TNUXTreeList* Tree = nullptr;
};

TEST_F(TreeListViewInfoTest, IndentsExpandButtonsAndCheckBoxesAt96And144Dpi)
{
    TNUXTreeListNode* root = Engine()->RootNode();
    TNUXTreeListNode* a = Add(root, u"a");
    TNUXTreeListNode* b = Add(root, u"b");
    Pump();
    // No sub-levels: no button, no indent.
    const Integer flatLeft = RowViewInfo(a)->TextExtends().FirstCell.Left;
    EXPECT_EQ(RowViewInfo(a)->ExpandButtonRect().Width(), 0);

    // The first child gives the tree a second level, and from then on rows without children
    // reserve space for the button too.
    TNUXTreeListNode* a1 = Add(a, u"a1");
    TNUXTreeListNode* a11 = Add(a1, u"a11");
    // Both ancestors must be expanded, or a11 has no row cell to measure.
    a->SetExpanded(true);
    a1->SetExpanded(true);
    Pump();
    TNUXTreeListSubClassPainter* painter = Engine()->Painter();
    const Integer button = painter->GetNodeExpandButtonSize().cx;
    // A zero-sized button would let the offset checks below pass without proving anything.
    ASSERT_GT(button, 0);
    const Integer levelOffset = painter->GetLevelOffset();
    // One level is the button plus a gap of 5. A 9-pixel button, for example, gives 14 per level
    // and puts a11 28 pixels further in than a.
    EXPECT_EQ(levelOffset, button + 5);
    // Every row reserves the button; a level-2 row is two level offsets further in.
    EXPECT_EQ(RowViewInfo(b)->TextExtends().FirstCell.Left, flatLeft + button + 5);
    EXPECT_EQ(RowViewInfo(a11)->TextExtends().FirstCell.Left - RowViewInfo(a)->TextExtends().FirstCell.Left,
              2 * levelOffset);
    EXPECT_TRUE(RowViewInfo(a)->ExpandButtonVisible());
    // The space is reserved in b's row, but nothing is shown there because b has no children.
    EXPECT_FALSE(RowViewInfo(b)->ExpandButtonVisible());

    // Check boxes come after the button and push the text.
    const Integer before = RowViewInfo(b)->TextExtends().FirstCell.Left;
    Engine()->OptionsView()->SetCheckBoxes(true);
    Pump();
    const TSize box = painter->GetCheckBoxSize();
    EXPECT_EQ(RowViewInfo(b)->CheckBoxRect().Left, RowViewInfo(b)->ExpandButtonRect().Right + 5);
    // The text moves by the box width plus its own gap of 5, so the gap between button and box
    // stays as it was.
    EXPECT_EQ(RowViewInfo(b)->TextExtends().FirstCell.Left, before + box.cx + 5);

    // A click on the check box of a row is a check-box hit.
    const TRect row = RowOf(b);
    const TRect checkBox = RowViewInfo(b)->CheckBoxRect();
    // The check box rectangle is relative to the row, so the row's corner is added to get a
    // control point. One more pixel each way keeps the point off the box's edge.
    Engine()->Controller()->UpdateHitTest(
        TPoint{row.Left + checkBox.Left + 1, row.Top + checkBox.Top + 1});
    EXPECT_EQ(Engine()->HitTest()->HitObject(), b);
    EXPECT_TRUE(Engine()->HitTest()->IsCheckable());

    // At 144 DPI the gaps scale: 5 becomes 8.
    Tree->ScaleForPPI(144);
    Pump();
    // 5 * 144 / 96 is 7.5, which rounds up to 8. The button size is asked for again because the
    // earlier value was taken at 96 DPI.
    EXPECT_EQ(painter->GetLevelOffset(), painter->GetNodeExpandButtonSize().cx + 8);
    EXPECT_EQ(RowViewInfo(a11)->TextExtends().FirstCell.Left - RowViewInfo(a)->TextExtends().FirstCell.Left,
              2 * painter->GetLevelOffset());
}

TEST_F(TreeListViewInfoTest, GridLinesAddOnePixelAndRowsAlternateDownToTheBottom)
{
    TNUXTreeListNode* root = Engine()->RootNode();
    Add(root, u"a");
    TNUXTreeListNode* b = Add(root, u"b");
    Pump();
    const Integer standard = Content()->GetActualNodeHeight();
    TNUXStyleTreeList* style = Engine()->StyleTreeList();
    // The style decides whether grid lines are drawn, so the expected extra pixel depends on its
    // colour rather than being assumed.
    const bool gridShown = style->GridColor()->AsColor() != clNone;
    EXPECT_EQ(RowOf(b).Height(), standard + (gridShown ? 1 : 0));

    style->GridColor()->SetAsColor(clNone);
    Pump();
    EXPECT_EQ(RowOf(b).Height(), standard);
    // Without grid lines the rows touch: the bottom of one is the top of the next.
    EXPECT_EQ(RowOf(b).Top, RowOf(root->Children(0)).Bottom);

    // The empty area below the two rows continues the alternating colours.
    style->RowColor1()->SetAsColor(RGB(10, 20, 30));
    style->RowColor2()->SetAsColor(RGB(200, 100, 50));
    Pump();
    Tree->Repaint();
    Pump();
    // The captured rectangle is 305 by 200, exactly the tree, so pixel positions in the image
    // equal control coordinates.
    const TImageData image = Headless().ScreenImage(RECT{100, 100, 405, 300});
    const TRect rowB = RowOf(b);
    auto pixel = [&](Integer x, Integer y) { return image.Row(y)[x]; };
    // Near the right edge the sample misses the one-letter captions and sees plain row background.
    const Integer x = rowB.Right - 3;
    // Row b is the second row and takes RowColor2. The first band below it takes RowColor1, and
    // the band one standard row height further down takes RowColor2 again.
    EXPECT_EQ(pixel(x, rowB.Top + 1), Shown(RGB(200, 100, 50)));
    EXPECT_EQ(pixel(x, rowB.Bottom + 1), Shown(RGB(10, 20, 30)));
    EXPECT_EQ(pixel(x, rowB.Bottom + standard + 1), Shown(RGB(200, 100, 50)));
}

TEST_F(TreeListViewInfoTest, HeaderBarAutoWidthAndSortNumbers)
{
    TNUXTreeListColumn* first = Engine()->Columns()->Add(u"First");
    TNUXTreeListColumn* second = Engine()->Columns()->Add(u"Second");
    first->SetWidth(100);
    second->SetWidth(50);
    Engine()->OptionsView()->Columns()->SetAutoWidth(true);
    Pump();
    ASSERT_EQ(Bar()->ChildCount(), 2);
    ASSERT_EQ(Bar()->Bounds().Width(), 301);
    // The columns ask for 150 of 301 pixels. The spare 151 is split evenly, not in proportion to
    // the widths, and the odd pixel goes to the first: 100 + 76 = 176 and 50 + 75 = 125, which
    // fill the bar exactly.
    EXPECT_EQ(Bar()->GetChild(0)->ActualWidth(), 176);
    EXPECT_EQ(Bar()->GetChild(1)->ActualWidth(), 125);
    // The last header draws no right line in this mode.
    EXPECT_FALSE(Bar()->GetChild(1)->Borders().Contains(mRight));

    // A bar far too narrow never makes a resizable header narrower than 2.
    Tree->SetBounds(0, 0, 10, 200);
    Pump();
    EXPECT_GE(Bar()->GetChild(0)->ActualWidth(), 2);
    EXPECT_GE(Bar()->GetChild(1)->ActualWidth(), 2);
    // The normal size comes back so that the headers have room for the arrows and text checked
    // next.
    Tree->SetBounds(0, 0, 305, 200);

    Engine()->SortBy(first, sdAscending, true);
    Pump();
    EXPECT_FALSE(IsEmptyRect(Bar()->GetChild(0)->SortArrowRect()));
    // With a single sort column the order number would say nothing, so its rectangle stays empty.
    EXPECT_TRUE(IsEmptyRect(Bar()->GetChild(0)->SortArrowIndexRect()));
    // False adds the second column to the sort instead of replacing the first, which makes numbers
    // appear on both headers.
    Engine()->SortBy(second, sdDescending, false);
    Pump();
    for (Integer i = 0; i < 2; ++i) {
        TNUXTreeListSubClassColumnViewInfo* header = Bar()->GetChild(i);
        // The index is the column's place in the sort order. It equals the header position here
        // because the columns were sorted from left to right.
        EXPECT_EQ(header->SortByIndex(), i);
        EXPECT_FALSE(IsEmptyRect(header->SortArrowIndexRect()));
        EXPECT_EQ(header->SortArrowIndexRect().Top, header->SortArrowRect().Top + 4);
        // The caption gives way to the arrow, so the two do not overlap.
        EXPECT_LE(header->TextRect().Right, header->SortArrowRect().Left);
    }
}

TEST_F(TreeListViewInfoTest, ColumnResizeStopsAtTwoPixelsAndTheDeltaFollows)
{
    TNUXTreeListColumn* first = Engine()->Columns()->Add(u"First");
    TNUXTreeListColumn* second = Engine()->Columns()->Add(u"Second");
    first->SetWidth(40);
    second->SetWidth(40);
    Pump();
    // Drives the resize object without mouse input. DragMove takes the delta by reference and cuts
    // it to what could be applied, so the returned value is the distance really moved.
    auto drag = [&](Integer ADeltaX) {
        auto* object = New<TNUXTreeListSubClassColumnDragResizeObject>(Bar()->GetChild(0));
        // The controller is set before DragStart, as in the other cases that run a drag object by
        // hand.
        object->SetController(Engine()->DragAndDropController());
        EXPECT_TRUE(object->DragStart());
        Integer dx = ADeltaX, dy = 0;
        object->DragMove({0, 0}, dx, dy);
        Free(object);
        return dx;
    };
    // From 40 pixels, 100 to the left would give -60. The width stops at 2, so the delta used is 2
    // - 40 = -38.
    EXPECT_EQ(drag(-100), -38);
    EXPECT_EQ(first->Width(), 2);

    // AutoWidth: widening by 30 takes 30 from the next column, or what it has.
    first->SetWidth(100);
    second->SetWidth(100);
    Engine()->OptionsView()->Columns()->SetAutoWidth(true);
    Pump();
    // The two columns ask for 200 pixels on a 301-pixel bar, so they are shown wider than they
    // were set. Resizing starts from these shown widths, which is why they are the base for the
    // checks.
    const Integer w0 = Bar()->GetChild(0)->ActualWidth();
    const Integer w1 = Bar()->GetChild(1)->ActualWidth();
    EXPECT_EQ(drag(30), 30);
    EXPECT_EQ(first->Width(), w0 + 30);
    // The neighbour pays for the change, so the sum of both widths still fills the bar.
    EXPECT_EQ(second->Width(), w1 - 30);
    Pump();
    const Integer rest = Bar()->GetChild(1)->ActualWidth();
    // The next column can give up all but its minimum of 2, so the move of 1000 is cut to rest -
    // 2.
    EXPECT_EQ(drag(1000), rest - 2);
    EXPECT_EQ(second->Width(), 2);
}

// Adds five top-level siblings, n0 to n4, with multiple selection and drag sorting switched on. A
// case selects nodes, places the hit test with PointAt, and then asks a drop target what a drop
// there would do. CalculateDropTarget gets no coordinates, so PointAt has to come first.
class TreeListDragSortingTest : public TreeListViewInfoTest {
protected:
    void SetUp() override
    {
        TreeListViewInfoTest::SetUp();
        Engine()->OptionsBehavior()->SetDragSorting(true);
        Engine()->OptionsSelection()->SetMultiSelect(true);
        for (const char16_t* text : {u"n0", u"n1", u"n2", u"n3", u"n4"})
            Nodes.push_back(Add(Engine()->RootNode(), text));
        Pump();
    }
    void Select(std::initializer_list<Integer> AIndexes)
    {
        for (Integer i : AIndexes)
            Nodes[size_t(i)]->SetSelected(true);
        Pump();
    }
    // The hit test at a point of a row: AFraction of its height down.
    void PointAt(TNUXTreeListNode* ANode, Integer AX, Integer AY)
    {
        // AX and AY are pixels from the row's top left corner, so a lower half is reached with an
        // offset taken from the row's height.
        const TRect row = RowOf(ANode);
        Engine()->Controller()->UpdateHitTest(TPoint{row.Left + AX, row.Top + AY});
    }
    UnicodeString Order() const
    {
        UnicodeString result;
        TNUXTreeListNode* root = Engine()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            result += root->Children(i)->Caption();
        return result;
    }
    std::vector<TNUXTreeListNode*> Nodes;
};

TEST_F(TreeListDragSortingTest, SelectedSiblingsMoveTogetherAndUselessDropsAreRefused)
{
    Select({0, 1, 2});
    // The target is created after the selection is made, since it carries the set of nodes to be
    // moved.
    auto* target = New<TNUXTreeListSubClassNodeDragSortingDropTarget>(Engine());
    TObject* object = nullptr;
    // The starting mode differs from the expected one, so the later check proves that
    // CalculateDropTarget wrote it.
    TNUXTreeListDropTargetInsertMode mode = dtimInto;

    // Before their own first member, or after n2 into n3's place: nothing would move.
    PointAt(Nodes[0], 5, 1);
    EXPECT_FALSE(target->CalculateDropTarget(object, mode));
    PointAt(Nodes[3], 5, 1);
    EXPECT_FALSE(target->CalculateDropTarget(object, mode));

    // After their next sibling: below the middle of n3.
    PointAt(Nodes[3], 5, RowOf(Nodes[3]).Height() - 2);
    ASSERT_TRUE(target->CalculateDropTarget(object, mode));
    EXPECT_EQ(object, Nodes[3]);
    EXPECT_EQ(mode, dtimAfter);
    // DoDropCore takes neither node nor mode; both reach it through the drag and drop controller,
    // so this call must come before it.
    Engine()->DragAndDropController()->UpdateDropInfo(object, mode);
    target->DoDropCore(daCopy);
    // The three nodes land behind n3 in their old order. There are still five nodes, so the drop
    // moves them even though daCopy is passed.
    EXPECT_EQ(Order(), u"n3n0n1n2n4");
    Free(target);
}

TEST_F(TreeListDragSortingTest, DropIntoARowWithChangeLevelAndTheIndicatorOfAnExpandedNode)
{
    // Dropping into a row changes the parent of the dragged nodes, which this option has to
    // permit.
    Engine()->OptionsBehavior()->SetDragSortingAllowChangeLevel(true);
    Select({0, 1});
    auto* target = New<TNUXTreeListSubClassNodeDragSortingDropTarget>(Engine());
    TObject* object = nullptr;
    TNUXTreeListDropTargetInsertMode mode = dtimBefore;
    // The right part of n4's row, beyond the start of its text.
    PointAt(Nodes[4], RowOf(Nodes[4]).Width() - 5, 2);
    ASSERT_TRUE(target->CalculateDropTarget(object, mode));
    // The point is only 2 pixels below the row's top, yet the mode is not dtimBefore: with level
    // changes allowed, the horizontal position past the text decides.
    EXPECT_EQ(mode, dtimInto);
    Engine()->DragAndDropController()->UpdateDropInfo(object, mode);
    target->DoDropCore(daCopy);
    Free(target);
    Pump();
    EXPECT_EQ(Order(), u"n2n3n4");
    EXPECT_EQ(Nodes[4]->ChildrenCount(), 2);
    EXPECT_EQ(Nodes[0]->Parent(), Nodes[4]);
    // The drop expands its new parent, so the moved nodes stay visible.
    EXPECT_TRUE(Nodes[4]->Expanded());

    // After an expanded node the line is drawn under its last visible descendant.
    Engine()->DragAndDropController()->UpdateDropInfo(Nodes[4], dtimAfter);
    const TRect indicator = Content()->DropTargetViewInfo()->Bounds();
    const Integer thin = Engine()->Painter()->GetDropTargetBorderThin();
    EXPECT_EQ(indicator.Height(), thin);
    // n0 and n1 are now the children of n4, so n1 is its last visible descendant. The line is
    // centred on that row's bottom edge: at a thickness of 3 it would start 3 / 2 = 1 pixel above
    // it.
    EXPECT_EQ(indicator.Top, RowOf(Nodes[1]).Bottom - thin / 2);
    // Clears the drop information so that no node is left marked as a target when the tree is
    // freed.
    Engine()->DragAndDropController()->UpdateDropInfo(nullptr, dtimInto);
}

TEST_F(TreeListDragSortingTest, MixedParentsDragNothingWithoutChangeLevel)
{
    TNUXTreeListNode* child = Add(Nodes[0], u"c");
    Nodes[0]->SetExpanded(true);
    Pump();
    child->SetSelected(true);
    Select({2});
    auto* target = New<TNUXTreeListSubClassNodeDragSortingDropTarget>(Engine());
    // c lies under n0 and n2 under the root. Without level changes the two cannot move as one set
    // of siblings, so the selection to drag is empty, not cut down to one of them.
    EXPECT_EQ(target->Selection()->Count(), 0);
    TObject* object = nullptr;
    TNUXTreeListDropTargetInsertMode mode = dtimInto;
    PointAt(Nodes[4], 5, 1);
    EXPECT_FALSE(target->CalculateDropTarget(object, mode));
    Free(target);
}

TEST_F(TreeListViewInfoTest, GroupHeadersLineUpWithCheckBoxesAndCollapseOnlyWhenAllowed)
{
    Engine()->Columns()->Add(u"Name")->SetWidth(150);
    TNUXTreeListColumn* kind = Engine()->Columns()->Add(u"Kind");
    kind->SetWidth(100);
    TNUXTreeListNode* root = Engine()->RootNode();
    for (const char16_t* text : {u"alpha", u"beta", u"gamma"})
        root->AddChild({text, text[0] == u'b' ? u"B" : u"A"})->SetChecked(text[0] == u'a');
    // Of the three nodes only alpha was added checked. Alpha and gamma are of kind A and beta is
    // of kind B, so the top-level nodes are partly checked.
    Engine()->OptionsView()->SetCheckBoxes(true);
    Engine()->OptionsBehavior()->SetGroups(true);
    Engine()->GroupBy(kind, true);
    Pump();
    ASSERT_EQ(Engine()->GroupCount(), 2);
    // Group 0 is kind A because alpha, the first node, belongs to it.
    TNUXTreeListGroup* a = Engine()->Groups(0);
    ASSERT_NE(Content()->FindCell(a), nullptr);
    // The group's header sits directly above its first linked row.
    EXPECT_EQ(RowOf(a).Bottom, RowOf(a->Links()->First()).Top);

    TNUXTreeListSubClassContentGroupCellViewInfo* group = Content()->GroupViewInfo();
    group->Initialize(a, RowOf(a).Height());
    // Measuring the row sets up the node view info, a different object from the group's, so the
    // group's rectangles stay valid.
    const Integer boxLeft = RowViewInfo(a->Links()->First())->CheckBoxRect().Left;
    EXPECT_EQ(group->CheckBoxRect().Left, boxLeft);
    EXPECT_GT(group->TextRect().Left, boxLeft);
    // The first header's box shows the mixed state of the top-level nodes.
    EXPECT_EQ(Bar()->GetChild(0)->CheckBoxState(), cbGrayed);

    // Without GroupsAllowCollapse a collapsed group still shows its rows.
    a->SetExpanded(false);
    Pump();
    // The group keeps its collapsed state here although its rows remain; once the option is
    // switched on below, that state takes effect without another SetExpanded call.
    EXPECT_NE(Content()->FindCell(a->Links()->First()), nullptr);
    Engine()->OptionsBehavior()->SetGroupsAllowCollapse(true);
    Pump();
    EXPECT_EQ(Content()->FindCell(a->Links()->First()), nullptr);
    a->SetExpanded(true);
    Pump();
    // Paints the group headers, check boxes and rows once more; nothing is asserted, so the step
    // proves only that painting completes.
    Tree->Repaint();
    Pump();
}

TEST_F(TreeListDragSortingTest, RightQuarterOfACellStartsARubberBandThatSelectsARange)
{
    // With drag sorting off, a press left of the rubber band zone has no row drag to start.
    Engine()->OptionsBehavior()->SetDragSorting(false);
    Engine()->Columns()->Add(u"Name")->SetWidth(200);
    Pump();
    // Returns the started object, which the caller must free, or null after freeing an object that
    // refused to start.
    auto start = [&](Integer AX) {
        PointAt(Nodes[1], AX, 2);
        auto* object = New<TNUXTreeListSubClassNodeDragObject>(Nodes[1]);
        object->SetController(Engine()->DragAndDropController());
        if (object->DragStart())
            return object;
        Free(object);
        // Both returns must have the same type for the lambda's result to be deduced, and a bare
        // nullptr has a type of its own.
        return static_cast<TNUXTreeListSubClassNodeDragObject*>(nullptr);
    };
    // Left of three quarters of the header: a row drag, refused without DropSource.
    EXPECT_EQ(start(100), nullptr);
    // Three quarters of the 200-pixel column is 150, so a press at 170 starts the band while one
    // at 100 does not.
    TNUXTreeListSubClassNodeDragObject* band = start(170);
    ASSERT_NE(band, nullptr);
    const TRect target = RowOf(Nodes[3]);
    // The press was 2 pixels into n1 and the move ends 2 pixels into n3, so the distance is the
    // difference between the two row tops.
    Integer dx = 0, dy = target.Top + 2 - RowOf(Nodes[1]).Top;
    band->DragMove({target.Left + 190, target.Top + 2}, dx, dy);
    EXPECT_FALSE(IsEmptyRect(Content()->SelectionRect()));
    Pump();
    // The range includes both ends: n1, n2 and n3.
    EXPECT_EQ(Engine()->SelectedCount(), 3);
    EXPECT_TRUE(Nodes[1]->Selected() && Nodes[2]->Selected() && Nodes[3]->Selected());
    band->DragFinished(false);
    // Ending the drag removes the band's rectangle, which was set while it was moving.
    EXPECT_TRUE(IsEmptyRect(Content()->SelectionRect()));
    Free(band);
}

TEST_F(TreeListViewInfoTest, ColumnMoveTakesTheDropHeadersPlaceOrHidesOverEmptySpace)
{
    TNUXTreeListColumn* first = Engine()->Columns()->Add(u"First");
    TNUXTreeListColumn* second = Engine()->Columns()->Add(u"Second");
    Engine()->RootNode()->AddChild({u"a", u"b"});
    Pump();
    // Released at P (control coordinates) after a move there.
    auto release = [&](TNUXTreeListColumn* AColumn, const TPoint& P) {
        TNUXTreeListSubClassColumnViewInfo* header;
        EXPECT_TRUE(Bar()->GetColumnViewInfo(AColumn, header));
        auto* object = New<TNUXTreeListSubClassColumnDragMoveObject>(header);
        object->SetController(Engine()->DragAndDropController());
        const bool started = object->DragStart();
        if (started) {
            // DragFinished takes no point, so the controller is given the release point
            // beforehand.
            Engine()->DragAndDropController()->MouseDown({}, P.X, P.Y);
            Integer dx = 0, dy = 0;
            object->DragMove(P, dx, dy);
            object->DragFinished(false);
        }
        Free(object);
        // Headers are laid out again here, so positions read after the lambda returns match the
        // new column order.
        Pump();
        return started;
    };
    const TPoint belowRows{150, 190};
    // With neither reordering nor hiding permitted, the drag does not start at all.
    EXPECT_FALSE(release(first, belowRows));
    Engine()->OptionsCustomizing()->SetColumnOrder(true);
    EXPECT_TRUE(release(first, belowRows));
    // Reordering alone lets the drag start, but a release over empty space has no header to trade
    // places with and leaves the column where it was.
    EXPECT_TRUE(first->Visible());

    const TRect secondHeader = Bar()->GetChild(1)->Bounds();
    EXPECT_TRUE(release(first, {secondHeader.Left + 5, secondHeader.Top + 2}));
    // The dragged column takes the index of the header it was dropped on, and that column moves up
    // to 0.
    EXPECT_EQ(first->DrawIndex(), 1);
    EXPECT_EQ(second->DrawIndex(), 0);

    Engine()->OptionsCustomizing()->SetColumnVisibility(true);
    EXPECT_TRUE(release(first, belowRows));
    // The same release as before now hides the column, because changing visibility is permitted.
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(Bar()->ChildCount(), 1);
}
