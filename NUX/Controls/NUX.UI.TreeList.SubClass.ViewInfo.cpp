/*
 * Lays out, draws and hit-tests a tree list: a bordered frame holds the scrolling content, which
 * stacks group and node rows under a header bar. A structure change flattens the node tree into
 * two lists, one of row cells and one of nodes alone; a layout pass then measures the shared row
 * view infos, gives each cell its top and height, and derives the content size for the scroll
 * bars. Cell tops are content coordinates starting at 0, and GetViewItemsOrigin turns them into
 * canvas coordinates for drawing. One group and one node view info serve all rows, so they must be
 * initialized for a row, or for none, before each use. The drop indicator is computed last because
 * it reads the placed cells.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"

#include <algorithm>
#include <climits>

#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassCustomViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassContentViewInfo, [](TClassBuilder<TNUXTreeListSubClassContentViewInfo>& c) {
    c.Implements<INUXTreeListSubClassContent, INUXDraggableObject>();
})
IMPLEMENT_CLASS(TNUXTreeListDropTargetViewInfo)

namespace {

} // namespace

// --- TNUXTreeListSubClassCustomViewInfo ---------------------------------------------------

TNUXTreeListSubClassCustomViewInfo::TNUXTreeListSubClassCustomViewInfo(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassCustomViewInfo(ASubClass)
{
}

// The cast is unchecked; it holds because the constructor accepts only a TNUXTreeListSubClass.
TNUXTreeListSubClass* TNUXTreeListSubClassCustomViewInfo::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListSubClassPainter* TNUXTreeListSubClassCustomViewInfo::Painter() const
{
    return SubClass()->Painter();
}

// --- TNUXTreeListSubClassViewInfo ----------------------------------------------------------

TNUXTreeListSubClassViewInfo::~TNUXTreeListSubClassViewInfo()
{
    Free(FContent);
}

// The content is made here and not in a constructor because the factory is virtual: during base
// construction a descendant's override would not be reached.
void TNUXTreeListSubClassViewInfo::AfterConstruction()
{
    TNUXTreeListSubClassCustomViewInfo::AfterConstruction();
    FContent = CreateContentViewInfo();
}

TNUXTreeListSubClassContentViewInfo* TNUXTreeListSubClassViewInfo::CreateContentViewInfo()
{
    return New<TNUXTreeListSubClassContentViewInfo>(SubClass());
}

TNUXBorders TNUXTreeListSubClassViewInfo::Borders() const
{
    return SubClass()->OptionsView()->Borders();
}

// Insets only the sides that have a border. With bounds 0,0,200,100 and every side but the top
// shown, the result is 2,0,198,98.
TRect TNUXTreeListSubClassViewInfo::GetContentBounds()
{
    const TNUXBorders borders = Borders();
    const TRect widths = BorderWidths();
    TRect r = FBounds;
    if (borders.Contains(mLeft))
        r.Left += widths.Left;
    if (borders.Contains(mTop))
        r.Top += widths.Top;
    if (borders.Contains(mRight))
        r.Right -= widths.Right;
    if (borders.Contains(mBottom))
        r.Bottom -= widths.Bottom;
    return r;
}

void TNUXTreeListSubClassViewInfo::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    FContent->Calculate(GetContentBounds(), AChanges);
}

// Paints back to front: background over the full bounds, then the borders, then the content on
// top.
void TNUXTreeListSubClassViewInfo::DoDraw(TCanvas* ACanvas)
{
    TNUXStyleEditor* style = SubClass()->Style();
    HDC dc = ACanvas->Handle();
    FillRectWithColor(
        dc, FBounds, (SubClass()->EnabledContent() ? style->ColorContent() : style->ColorContentDisabled())->AsColor());
    FillRectBorders(dc, FBounds, style->ColorBorder()->AsColor(), Borders(), 1);
    FContent->Draw(ACanvas);
}

// The base test decides the result. A point on the border still returns true, although the content
// may then add nothing to AInfo.
bool TNUXTreeListSubClassViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!TNUXTreeListSubClassCustomViewInfo::CalculateHitTest(AInfo))
        return false;
    FContent->CalculateHitTest(AInfo);
    return true;
}

// --- TNUXTreeListSubClassContentViewInfo ----------------------------------------------------

TNUXTreeListSubClassContentViewInfo::TNUXTreeListSubClassContentViewInfo(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassScrollContainerViewInfo(ASubClass), FAbsoluteVisibleNodes(New<TNUXTreeListNodeList>())
{
}

// The cell list goes first because its cells were added with pointers to the row view infos freed
// after it.
TNUXTreeListSubClassContentViewInfo::~TNUXTreeListSubClassContentViewInfo()
{
    Free(FViewItems);
    Free(FNodeViewInfo);
    Free(FGroupViewInfo);
    Free(FColumnBarViewInfo);
    Free(FDropTargetViewInfo);
    Free(FAbsoluteVisibleNodes);
}

void TNUXTreeListSubClassContentViewInfo::AfterConstruction()
{
    TNUXCompoundControlSubClassScrollContainerViewInfo::AfterConstruction();
    FDropTargetViewInfo = CreateDropTargetViewInfo();
    FColumnBarViewInfo = CreateColumnBarViewInfo();
    FGroupViewInfo = CreateGroupViewInfo();
    FNodeViewInfo = CreateNodeViewInfo();
    FViewItems = CreateViewItemList();
}

TNUXTreeListSubClass* TNUXTreeListSubClassContentViewInfo::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListSubClassPainter* TNUXTreeListSubClassContentViewInfo::Painter() const
{
    return SubClass()->Painter();
}

TNUXTreeListOptionsBehavior* TNUXTreeListSubClassContentViewInfo::OptionsBehavior() const
{
    return SubClass()->OptionsBehavior();
}

TNUXTreeListOptionsView* TNUXTreeListSubClassContentViewInfo::OptionsView() const
{
    return SubClass()->OptionsView();
}

TNUXTreeListSubClassColumnBarViewInfo* TNUXTreeListSubClassContentViewInfo::CreateColumnBarViewInfo()
{
    return New<TNUXTreeListSubClassColumnBarViewInfo>(SubClass());
}

TNUXTreeListDropTargetViewInfo* TNUXTreeListSubClassContentViewInfo::CreateDropTargetViewInfo()
{
    return New<TNUXTreeListDropTargetViewInfo>(this);
}

TNUXTreeListSubClassContentGroupCellViewInfo* TNUXTreeListSubClassContentViewInfo::CreateGroupViewInfo()
{
    return New<TNUXTreeListSubClassContentGroupCellViewInfo>(this);
}

TNUXTreeListSubClassContentNodeCellViewInfo* TNUXTreeListSubClassContentViewInfo::CreateNodeViewInfo()
{
    return New<TNUXTreeListSubClassContentNodeCellViewInfo>(this);
}

TNUXTreeListSubClassContentCellList* TNUXTreeListSubClassContentViewInfo::CreateViewItemList()
{
    return New<TNUXTreeListSubClassContentCellListOf<TNUXTreeListSubClassContentCell>>(this);
}

// Runs the steps in dependency order: cells exist before they are measured, and the content size
// is known before the scroll bars are updated. The base call names the container class directly,
// so a Calculate in the scroll container class would be bypassed.
void TNUXTreeListSubClassContentViewInfo::Calculate(const TRect& R, TNUXCompoundControlChanges AChanges)
{
    // Bounds, the rebuild on sccStruct, then the sub-cells.
    TNUXCompoundControlSubClassContainerViewInfo::Calculate(R, AChanges);
    // Minus one marks a height as not measured. It has to be reset before CalculateContentLayout,
    // which would otherwise place rows with the old heights.
    if (AChanges & sccLayout)
        FMeasuredGroupHeight = FMeasuredNodeHeight = -1;
    // Needed even though PlaceViewItems does the same: while placement is locked that method is
    // not called, and scrolling would leave the visible range stale.
    if (AChanges & sccViewport)
        FViewItems->UpdateVisibleBounds();
    if (AChanges & (sccViewport | sccLayout | sccStruct))
        CalculateContentLayout();
    if (AChanges & (sccContent | sccViewport | sccLayout | sccStruct))
        UpdateScrollBars();
}

// Puts the header bar at the top and gives the remaining height to the rows. The header width used
// here comes from the previous layout pass; CalculateContentLayout places the bar again once the
// new width is known.
void TNUXTreeListSubClassContentViewInfo::CalculateSubCells(TNUXCompoundControlChanges AChanges)
{
    TNUXCompoundControlSubClassScrollContainerViewInfo::CalculateSubCells(AChanges);
    FColumnBarViewInfo->Calculate(GetColumnBarBounds(), AChanges);
    const TRect& b = FBounds;
    // Clamped so that a header taller than the control leaves an empty rows area and not an
    // inverted one: with bounds 0 to 20 and a header of 30, the rows start at 20.
    const Integer barBottom = std::min(b.Bottom, FColumnBarViewInfo->Bounds().Bottom);
    FClientBounds.Top = barBottom;
    const Integer horz = FScrollBarHorz->MeasureSize();
    const Integer vert = FScrollBarVert->MeasureSize();
    // The vertical bar spans only the rows, from under the header down to the top of the
    // horizontal bar.
    FScrollBarVert->Calculate({b.Right - vert, barBottom, b.Right, b.Bottom - horz}, AChanges);
}

TRect TNUXTreeListSubClassContentViewInfo::GetColumnBarBounds()
{
    TRect r{FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Top + GetActualColumnBarHeight()};
    // Without auto width the header scrolls sideways with the rows. For bounds 0 to 300, a scroll
    // offset of 50 and content 500 wide, it runs from -50 to 450; the maximum keeps it reaching
    // the right edge when the content is narrow.
    if (!OptionsView()->Columns()->AutoWidth()) {
        r.Left -= FViewPortX;
        r.Right = std::max(FBounds.Right, r.Left + FContentSize.cx);
    }
    return r;
}

Integer TNUXTreeListSubClassContentViewInfo::CalculateContentWidth()
{
    // With no column headers there is nothing to sum up, so the width is taken from the texts of
    // the visible nodes in column 0.
    if (FColumnBarViewInfo->ChildCount() == 0 && OptionsBehavior()->AutoBestFit())
        return FNodeViewInfo->CalculateCellAutoWidth(FAbsoluteVisibleNodes, 0, nullptr);
    return FColumnBarViewInfo->MeasureWidth();
}

// Each step feeds the next: width, row view infos, cell positions, total height, header bar, drop
// indicator.
void TNUXTreeListSubClassContentViewInfo::CalculateContentLayout()
{
    // Rows are never narrower than the client area: columns totalling 220 in an area of 300 give a
    // width of 300.
    FContentSize.cx = std::max(FClientBounds.Width(), CalculateContentWidth());
    CalculateRowViewInfos();
    // Under a placement lock the cells keep the tops and heights they have, and the content height
    // below is read from those.
    if (FLockViewItemsPlacement <= 0)
        PlaceViewItems();
    // Tops start at 0, so the bottom edge of the last cell is the total height: top 60 and height
    // 20 give 80.
    FContentSize.cy = FViewItems->Count() > 0
                          ? FViewItems->Last()->Top() + FViewItems->Last()->Height()
                          : 0;
    FColumnBarViewInfo->Calculate(GetColumnBarBounds(), sccLayout);
    FDropTargetViewInfo->Calculate();
}

void TNUXTreeListSubClassContentViewInfo::CalculateRowViewInfos()
{
    // Initialized with no object because these dimensions are shared and belong to no particular
    // row.
    FNodeViewInfo->Initialize(nullptr);
    FNodeViewInfo->Calculate(FContentSize.cx, GetActualNodeHeight());
    FGroupViewInfo->Initialize(nullptr);
    FGroupViewInfo->Calculate(FContentSize.cx, GetActualGroupHeight());
}

// Stacks the cells without gaps: heights 24, 20 and 20 give tops 0, 24 and 44. The visible range
// depends on these values, so it is refreshed after the loop.
void TNUXTreeListSubClassContentViewInfo::PlaceViewItems()
{
    Integer top = 0;
    for (TNUXTreeListSubClassBaseContentCell* cell : *FViewItems) {
        cell->SetTop(top);
        cell->SetHeight(cell->MeasureHeight());
        top += cell->Height();
    }
    FViewItems->UpdateVisibleBounds();
}

// Both lists are emptied and refilled together, since AddNodes appends to them in step and would
// duplicate rows in a list that was not cleared.
void TNUXTreeListSubClassContentViewInfo::RecreateSubCells()
{
    FViewItems->Clear();
    FAbsoluteVisibleNodes->Clear();
    FViewItems->SetCapacity(10240);
    FAbsoluteVisibleNodes->SetCapacity(10240);
    AddNodes(SubClass()->RootNode());
    CalculateHasSubLevels();
}

// Walks the tree depth first, so a node's expanded children follow it directly. Group headers go
// only into the cell list, which makes the indexes differ: a group followed by its first node puts
// that node at cell index 1 but node index 0.
void TNUXTreeListSubClassContentViewInfo::AddNodes(TNUXTreeListNode* AParent)
{
    const Integer count = AParent->ChildrenCount();
    if (count == 0)
        return;
    const bool allowCollapse = OptionsBehavior()->GroupsAllowCollapse();
    TNUXTreeListGroup* previousGroup = nullptr;
    for (TNUXTreeListNode* child : *AParent->SubNodes()) {
        TNUXTreeListGroup* group = child->Group();
        // A header is added whenever the group changes between neighbouring siblings, so nodes
        // must be ordered by group. Siblings in groups A, A, B, A produce the headers A, B, A. A
        // node without a group also ends the run.
        if (group != previousGroup && group)
            FViewItems->Add(group, FGroupViewInfo);
        previousGroup = group;
        // A collapsed group keeps its header but hides its nodes with their whole subtrees. When
        // groups may not collapse, the Expanded state is ignored.
        if (group && group->Expanded() == false && allowCollapse)
            continue;
        FAbsoluteVisibleNodes->Add(child);
        FViewItems->Add(child, FNodeViewInfo);
        if (child->Expanded())
            AddNodes(child);
    }
}

// Looks at top-level nodes only and counts collapsed ones too, so expanding or collapsing does not
// change the flag.
void TNUXTreeListSubClassContentViewInfo::CalculateHasSubLevels()
{
    FHasSubLevels = false;
    TNUXTreeListNode* root = SubClass()->RootNode();
    if (root->ChildrenCount() == 0)
        return;
    for (TNUXTreeListNode* child : *root->SubNodes())
        if (child->ChildrenCount() > 0) {
            FHasSubLevels = true;
            return;
        }
}

Integer TNUXTreeListSubClassContentViewInfo::GetActualColumnBarHeight()
{
    return OptionsView()->Columns()->Visible() ? FColumnBarViewInfo->MeasureHeight() : 0;
}

Integer TNUXTreeListSubClassContentViewInfo::GetActualGroupHeight()
{
    // A set height is scaled and used as it is; zero selects the measured height, kept until the
    // next layout change.
    if (const Integer height = OptionsView()->GroupHeight())
        return GetScaleFactor()->Apply(height);
    if (FMeasuredGroupHeight < 0)
        FMeasuredGroupHeight = FGroupViewInfo->CalculateAutoHeight();
    return FMeasuredGroupHeight;
}

// An automatic row height is one line of text in the node font plus the painter's top and bottom
// offsets: 15 with offsets of 2 and 2 gives 19. It is cached like the group height, so no screen
// canvas is needed on later calls.
Integer TNUXTreeListSubClassContentViewInfo::GetActualNodeHeight()
{
    if (const Integer height = OptionsView()->Nodes()->Height())
        return GetScaleFactor()->Apply(height);
    if (FMeasuredNodeHeight < 0) {
        FMeasuredNodeHeight = WithScreenCanvas([this](TNUXScreenCanvas* canvas) {
            Painter()->PrepareCanvasForNode(canvas);
            const TRect offsets = Painter()->GetNodeContentOffsets();
            return MeasureTextHeight(canvas->Handle()) + offsets.Top + offsets.Bottom;
        });
    }
    return FMeasuredNodeHeight;
}

bool TNUXTreeListSubClassContentViewInfo::GetScrollInfo(TScrollBarKind AKind, TNUXScrollContainerScrollInfo& AInfo)
{
    const bool result = TNUXCompoundControlSubClassScrollContainerViewInfo::GetScrollInfo(AKind, AInfo);
    if (AKind == sbVertical)
        AInfo.LineSize = std::max(1, GetActualNodeHeight());
    return result;
}

// Searches forward from the first visible cell, skipping group headers. The cell variable is read
// only after a successful search, as it is not set beforehand.
TNUXTreeListNode* TNUXTreeListSubClassContentViewInfo::FirstVisibleNode() const
{
    TNUXTreeListSubClassBaseContentCell* cell;
    return FViewItems->FindFirstVisible(FViewItems->FirstVisible(), 1, TNUXTreeListNode::StaticClass(), cell)
               ? static_cast<TNUXTreeListNode*>(cell->Data())
               : nullptr;
}

// Mirrors FirstVisibleNode, searching backward from the last visible cell.
TNUXTreeListNode* TNUXTreeListSubClassContentViewInfo::LastVisibleNode() const
{
    TNUXTreeListSubClassBaseContentCell* cell;
    return FViewItems->FindFirstVisible(FViewItems->LastVisible(), -1, TNUXTreeListNode::StaticClass(), cell)
               ? static_cast<TNUXTreeListNode*>(cell->Data())
               : nullptr;
}

// Scans every node cell, including those scrolled out of view. With three rows of height 20 and
// P.Y at 32, the middles are 10, 30 and 50: direction 0 picks the second row, a positive direction
// the third. Returns null when no row qualifies.
TNUXTreeListNode* TNUXTreeListSubClassContentViewInfo::FindNearestNode(const TPoint& P, Integer ADirection)
{
    TNUXTreeListNode* result = nullptr;
    Integer best = INT_MAX;
    const TClass nodeClass = TNUXTreeListNode::StaticClass();
    for (TNUXTreeListSubClassBaseContentCell* cell : *FViewItems) {
        TObject* data = cell->Data();
        if (!data || !data->InheritsFrom(nodeClass))
            continue;
        const Integer middle = cell->Top() + cell->Height() / 2;
        if ((ADirection > 0 && middle < P.Y) || (ADirection < 0 && middle > P.Y))
            continue;
        const Integer distance = std::abs(middle - P.Y);
        // The strict comparison lets the upper row win a tie.
        if (distance < best) {
            best = distance;
            result = static_cast<TNUXTreeListNode*>(data);
        }
    }
    return result;
}

TNUXTreeListSubClassBaseContentCell* TNUXTreeListSubClassContentViewInfo::FindCell(TObject* AData) const
{
    TNUXTreeListSubClassBaseContentCell* cell;
    return FViewItems->Find(AData, cell) ? cell : nullptr;
}

// A line is the height of a node row even where group headers are passed. Negative values scroll
// up: 3 lines of 20 from position 100 request 160, and -3 request 40.
void TNUXTreeListSubClassContentViewInfo::ScrollByLines(Integer ALines)
{
    if (ALines == 0)
        return;
    FNodeViewInfo->Initialize(nullptr);
    SetViewPortY(FViewPortY + ALines * FNodeViewInfo->MeasureHeight());
}

// The rectangle is in content coordinates, so it stays with the rows while scrolling. Reporting
// sccContent alone avoids rebuilding and placing the rows.
void TNUXTreeListSubClassContentViewInfo::SetSelectionRect(const TRect& Value)
{
    if (Value == FSelectionRect)
        return;
    FSelectionRect = Value;
    FSubClass->Changed(sccContent);
}

bool TNUXTreeListSubClassContentViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!PtInRect(FBounds, AInfo->HitPoint()))
        return false;
    if (FScrollBarHorz->CalculateHitTest(AInfo) || FScrollBarVert->CalculateHitTest(AInfo))
        return true;
    // Set before the children are asked, so that they can replace it. Over blank space the content
    // itself stays the hit object, which lets its CreateDragObject start a rubber band.
    AInfo->SetHitObject(this);
    // The header is asked first, so a row scrolled underneath it cannot take the hit.
    if (!FColumnBarViewInfo->CalculateHitTest(AInfo))
        FViewItems->CalculateHitTest(AInfo);
    return true;
}

TNUXCompoundControlSubClassDragObject* TNUXTreeListSubClassContentViewInfo::CreateDragObject(TNUXHitTestInfo*)
{
    if (FViewItems->Count() == 0)
        return nullptr;
    return New<TNUXTreeListSubClassSelectionRectDragObject>(nullptr);
}

// The clip keeps blank rows, the selection rectangle and the drop indicator from painting over the
// header. It is undone on both the normal and the exception path, because a leftover clip would
// cut off later drawing on the same canvas, starting with the inherited DoDraw.
void TNUXTreeListSubClassContentViewInfo::DoDraw(TCanvas* ACanvas)
{
    FColumnBarViewInfo->Draw(ACanvas);
    FViewItems->Draw(ACanvas);
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    try {
        IntersectClipRectByRect(dc, FClientBounds);
        DrawEmptyRows(ACanvas);
        const TPoint origin = GetViewItemsOrigin();
        // Converts from content to canvas coordinates: with the client top at 30 and a scroll
        // offset of 100 the origin is -70, so a rectangle top of 120 is drawn at 50.
        Painter()->DrawSelectionRect(ACanvas, RectOffset(FSelectionRect, origin.X, origin.Y));
        FDropTargetViewInfo->Draw(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
    TNUXCompoundControlSubClassScrollContainerViewInfo::DoDraw(ACanvas);
}

// Fills the space below the last row with empty node rows, starting at the origin when there are
// no cells.
void TNUXTreeListSubClassContentViewInfo::DrawEmptyRows(TCanvas* ACanvas)
{
    const TPoint origin = GetViewItemsOrigin();
    Integer top = FViewItems->Count() > 0 ? FViewItems->Last()->Bounds().Bottom : origin.Y;
    FNodeViewInfo->Initialize(nullptr);
    const Integer height = FNodeViewInfo->MeasureHeight();
    // Without this exit a zero height would keep the loop below from ever advancing.
    if (height <= 0)
        return;
    // Numbering continues after the real nodes: with 7 visible nodes the first blank row gets
    // index 7. It is set explicitly because there is no node to look up.
    Integer index = FAbsoluteVisibleNodes->Count();
    for (; top < FBounds.Bottom; top += height, ++index) {
        FNodeViewInfo->SetAbsoluteNodeIndex(index);
        FNodeViewInfo->Draw(ACanvas, nullptr, {origin.X, top, origin.X + FContentSize.cx, top + height});
    }
}

// --- TNUXTreeListDropTargetViewInfo ------------------------------------------------------

TNUXTreeListSubClassDragAndDropController* TNUXTreeListDropTargetViewInfo::DragAndDropController() const
{
    return FOwner->SubClass()->DragAndDropController();
}

// The controller may be null, which counts as having no target. Calculate relies on this: a
// non-null target proves that the controller exists.
TObject* TNUXTreeListDropTargetViewInfo::DropTargetObject() const
{
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    return controller ? controller->DropTargetObject() : nullptr;
}

// Finds the row whose edge carries the indicator, then takes the horizontal extent from the target
// itself. Clearing the bounds first means that each early return leaves no old indicator behind.
void TNUXTreeListDropTargetViewInfo::Calculate()
{
    FBounds = {};
    TObject* target = DropTargetObject();
    if (!target)
        return;
    const TNUXTreeListDropTargetInsertMode mode = DragAndDropController()->DropTargetObjectInsertMode();
    TObject* row = target;
    // Dropping after an expanded row means below its whole visible branch, so the walk follows
    // last children down. If A is expanded with last child B, and B is expanded with last child C,
    // the line goes under C.
    if (mode == dtimAfter)
        for (;;) {
            if (auto* group = dynamic_cast<TNUXTreeListGroup*>(row)) {
                if (!group->Expanded() || group->Links()->Count() == 0)
                    break;
                row = group->Links()->Last();
            } else if (auto* node = dynamic_cast<TNUXTreeListNode*>(row)) {
                if (!node->Expanded() || node->ChildrenCount() == 0)
                    break;
                row = node->Children(node->ChildrenCount() - 1);
            } else
                break;
        }
    // A row without a cell, such as one inside a collapsed parent, gets no indicator.
    TNUXTreeListSubClassBaseContentCell* cell = FOwner->FindCell(row);
    if (!cell)
        return;
    TRect r = cell->Bounds();
    // The vertical position stays that of the last descendant while left and right come from the
    // target, so the line's indent shows the level of the drop. If the target has no cell, the
    // descendant's extent is kept.
    if (TNUXTreeListSubClassBaseContentCell* own = row == target ? cell : FOwner->FindCell(target)) {
        const TRect b = own->Bounds();
        r.Left = b.Left;
        r.Right = b.Right;
        if (auto* node = dynamic_cast<TNUXTreeListNode*>(target)) {
            TNUXTreeListSubClassContentNodeCellViewInfo* viewInfo = FOwner->NodeViewInfo();
            // The shared view info is set to the target here and stays so; the check box offset is
            // relative to the row, hence the added b.Left.
            viewInfo->Initialize(node, b.Height());
            r.Left = b.Left + viewInfo->CheckBoxRect().Left;
        }
    }
    FBounds = CalculateBounds(r, mode);
}

// Before, after and into give a thin line; other modes return the full row bounds.
TRect TNUXTreeListDropTargetViewInfo::CalculateBounds(const TRect& ARowBounds,
                                                      TNUXTreeListDropTargetInsertMode AInsertMode)
{
    const Integer thin = Painter()->GetDropTargetBorderThin();
    TRect r = ARowBounds;
    auto line = [&](Integer y) {
        // Centres the line on the row edge: for an edge at 100 and a thickness of 3 it covers 99
        // to 102.
        r.Top = y - thin / 2;
        r.Bottom = r.Top + thin;
    };
    switch (AInsertMode) {
    case dtimBefore:
        line(ARowBounds.Top);
        break;
    case dtimAfter:
        line(ARowBounds.Bottom);
        break;
    case dtimInto:
        line(ARowBounds.Bottom);
        // Into shares the bottom edge with after and differs by its indent: with a level offset of
        // 16, a left of 40 becomes 72.
        r.Left += 2 * Painter()->GetLevelOffset();
        break;
    default:
        break;
    }
    return r;
}

void TNUXTreeListDropTargetViewInfo::Draw(TCanvas* ACanvas)
{
    Painter()->DrawDropTarget(ACanvas, FBounds);
}

// Covers only the bounds from the latest Calculate, so a moving indicator needs a call before
// recalculation to erase the old place and another after it to show the new one.
void TNUXTreeListDropTargetViewInfo::Invalidate()
{
    FOwner->SubClass()->InvalidateRect(FBounds);
}
