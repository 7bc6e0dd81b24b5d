/*
 * Runs the mouse drags of the tree list: moving and resizing headers, selecting rows with a
 * rectangle, and dragging rows or groups to a new place. A drag object reacts to start, move and
 * finish. For rows and groups it starts a drop source and installs a sorting drop target for as
 * long as that lasts. The drop target works out object and insert mode on each move and stores
 * them in the drag-and-drop controller, which shows the indicator. The drop reads them back from
 * there, so they must be cleared only after it.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassColumnCustomDragObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassColumnDragMoveObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassColumnDragResizeObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassCustomDragSortingObject,
                [](TClassBuilder<TNUXTreeListSubClassCustomDragSortingObject>& c) {
                    c.Implements<INUXDropSourceOperation>();
                })
IMPLEMENT_CLASS(TNUXTreeListSubClassGroupDragObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassSelectionRectDragObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassNodeDragObject)
IMPLEMENT_CLASS(TNUXTreeListSubClassDropTarget)
IMPLEMENT_CLASS(TNUXTreeListSubClassCustomDragSortingDropTarget)
IMPLEMENT_CLASS(TNUXTreeListSubClassGroupDragSortingDropTarget)
IMPLEMENT_CLASS(TNUXTreeListSubClassNodeDragSortingDropTarget)

namespace {

// The remove cursor registered by the UI toolkit.
constexpr TCursor crRemove = -25;

// A null item is never in the list, so callers can pass the previous sibling of a first item or
// the next sibling of a last one without a test of their own.
template <class L, class T>
bool ListHas(const L* AList, T* AItem)
{
    return AItem && AList->IndexOf(AItem) >= 0;
}

// Gives -1, 0 or 1: -7 becomes -1, 0 stays 0 and 12 becomes 1. The selection rectangle uses it as
// a search direction.
Integer Sign(Integer A)
{
    return (A > 0) - (A < 0);
}

// An instance of this template serves as a class reference: its address is returned by
// GetDropTargetClass and called later to make the target.
template <class T>
TNUXTreeListSubClassDropTarget* DropTargetClassOf(TNUXTreeListSubClass* ASubClass)
{
    return New<T>(ASubClass);
}

// AItems in the order they get when the dragged ones are taken out and put
// back, in their order, at AIndex of the list as it was.
template <class T, class L>
std::vector<T*> ReorderedItems(const L& AItems, const std::vector<T*>& ADragged, Integer AIndex)
{
    // Dragged items are first blanked, not removed, so AIndex still counts positions of the
    // untouched list. With A B C D E, dragged B and D and index 4, the blanks leave A _ C _ E, the
    // insertion gives A _ C _ B D E, and the result is A C B D E.
    std::vector<T*> items(AItems.begin(), AItems.end());
    for (T*& item : items)
        if (std::find(ADragged.begin(), ADragged.end(), item) != ADragged.end())
            item = nullptr;
    // Index 0 and the item count are both valid, meaning before the first and after the last item.
    // Values outside are pulled to the nearer end.
    AIndex = std::clamp<Integer>(AIndex, 0, Integer(items.size()));
    items.insert(items.begin() + AIndex, ADragged.begin(), ADragged.end());
    std::erase(items, nullptr);
    return items;
}

} // namespace

// --- Column headers --------------------------------------------------------------------

TNUXTreeListSubClass* TNUXTreeListSubClassColumnCustomDragObject::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(TNUXCompoundControlSubClassDragObject::SubClass());
}

TNUXTreeListSubClassColumnBarViewInfo* TNUXTreeListSubClassColumnCustomDragObject::ColumnBarViewInfo() const
{
    return FColumnViewInfo->ColumnBar();
}

TNUXTreeListSubClassColumnDragMoveObject::~TNUXTreeListSubClassColumnDragMoveObject()
{
    // DragFinished frees the timer as well. This covers an object that is destroyed without it,
    // since the timer calls back into this object.
    Free(FAutoScrollTimer);
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClassColumnDragMoveObject::HitTest() const
{
    return SubClass()->HitTest();
}

bool TNUXTreeListSubClassColumnDragMoveObject::DragStart()
{
    // When the column order may not be changed the drag does not start, so a header cannot be
    // dragged off the bar to hide it either.
    if (!SubClass()->OptionsCustomizing()->ColumnOrder())
        return false;
    CreateDragImage(FColumnViewInfo);
    return true;
}

TNUXTreeListSubClassColumnViewInfo* TNUXTreeListSubClassColumnDragMoveObject::ColumnViewInfoAt(const TPoint& P) const
{
    // DragMove and DragFinished both search with this method, so the column lands at the header
    // that carried the marker. The result is null when no header contains the point.
    TNUXTreeListSubClassColumnBarViewInfo* bar = ColumnBarViewInfo();
    for (Integer i = 0; i < bar->ChildCount(); ++i)
        if (PtInRect(bar->GetChild(i)->Bounds(), P))
            return bar->GetChild(i);
    return nullptr;
}

void TNUXTreeListSubClassColumnDragMoveObject::DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY)
{
    if (TNUXCompoundControlSubClassDragWindow* window = DragWindow())
        window->SetBounds(window->Left() + ADeltaX, window->Top() + ADeltaY, window->Width(), window->Height());

    const TRect& bar = ColumnBarViewInfo()->Bounds();
    const TRect& bounds = SubClass()->Bounds();
    // Only the part of the bar inside the control counts, since the bar may be wider than the
    // control when it is scrolled sideways.
    const TRect area = RectIntersect(bar, bounds);
    FAutoScrollDirection = 0;
    if (area.Left < area.Right && area.Top < area.Bottom) {
        // The outer 50 pixels on each side start scrolling. With an area from 0 to 400, X 30
        // scrolls left, X 370 scrolls right, and X 350 does not scroll.
        if (P.X < area.Left + 50)
            FAutoScrollDirection = -1;
        else if (P.X > area.Right - 50)
            FAutoScrollDirection = 1;
    }
    // The timer is made the first time an edge zone is reached and then only switched on and off,
    // so scrolling goes on while the mouse rests there.
    if (FAutoScrollDirection != 0 && !FAutoScrollTimer)
        FAutoScrollTimer = TNUXTimer::CreateEx(
            TNotifyEvent(this, &TNUXTreeListSubClassColumnDragMoveObject::AutoScrollTimerHandler), 1, false);
    if (FAutoScrollTimer)
        FAutoScrollTimer->SetEnabled(FAutoScrollDirection != 0);

    TNUXTreeListSubClassColumnViewInfo* header = ColumnViewInfoAt(P);
    // Off the headers there is no place to mark, so the marker is hidden. The remove cursor
    // appears only if columns may be hidden, which is what a drop here would then do.
    if (!header) {
        UpdateDragTargetZoneWindow({}, true);
        SetCursor(SubClass()->OptionsCustomizing()->ColumnVisibility() ? crRemove : crDefault);
        return;
    }
    const TRect& b = header->Bounds();
    // The column takes the draw index of the header it is dropped on, so the marker edge depends
    // on the direction. Column 3 over header 1 ends up before it and marks the left edge. Column 3
    // over header 5 ends up after it and marks the right edge.
    const TRect marker = Column()->DrawIndex() >= header->Column()->DrawIndex()
                             ? TRect{b.Left, b.Top, b.Left + 1, b.Bottom}
                             : TRect{b.Right - 1, b.Top, b.Right, b.Bottom};
    UpdateDragTargetZoneWindow(SubClass()->ClientToScreen(marker), true);
    SetCursor(crDefault);
}

void TNUXTreeListSubClassColumnDragMoveObject::AutoScrollTimerHandler(TObject*)
{
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    // Each tick moves the view by 10 to the side given by the sign of the direction.
    content->SetViewPortX(content->ViewPortX() + 10 * FAutoScrollDirection);
}

void TNUXTreeListSubClassColumnDragMoveObject::DragFinished(bool ACanceled)
{
    // Freed before the early return, so that a cancelled drag stops scrolling as well.
    FreeAndNil(FAutoScrollTimer);
    if (ACanceled || SubClass()->IsDestroying())
        return;
    // The last mouse point decides. On a header the column takes that place, and off the headers
    // it is hidden if the options allow it.
    if (TNUXTreeListSubClassColumnViewInfo* header = ColumnViewInfoAt(Controller()->LastPoint()))
        Column()->SetDrawIndex(header->Column()->DrawIndex());
    else if (SubClass()->OptionsCustomizing()->ColumnVisibility())
        Column()->SetVisible(false);
}

bool TNUXTreeListSubClassColumnDragResizeObject::DragStart()
{
    return Column()->CanResize();
}

void TNUXTreeListSubClassColumnDragResizeObject::DragMove(const TPoint&, Integer& ADeltaX, Integer&)
{
    TNUXTreeListSubClass* subClass = SubClass();
    TNUXScaleFactor* scale = subClass->ScaleFactor();
    // The width really applied (96-DPI rounding, the 2-pixel minimum).
    auto resize = [scale](TNUXTreeListColumn* AColumn, Integer ADelta) {
        // The width is read before and after the change, and the difference is returned, not the
        // wish. If a 20-pixel column is asked for -30 and stops at 2, the result is -18.
        const Integer width = scale->Apply(AColumn->Width());
        AColumn->SetWidth(scale->Revert(width + ADelta));
        return scale->Apply(AColumn->Width()) - width;
    };
    TNUXTreeListSubClassContentViewInfo* content = subClass->ContentViewInfo();
    // The placement lock is released on the exception path too, and so is the update opened inside
    // it. Both must stay paired or the view would remain frozen.
    content->LockViewItemsPlacement();
    try {
        // Without auto width only the dragged column changes. ADeltaX is passed back as the change
        // really made, so the caller learns how far the edge moved.
        if (!subClass->OptionsView()->Columns()->AutoWidth())
            ADeltaX = resize(Column(), ADeltaX);
        else {
            subClass->BeginUpdate();
            try {
                TNUXTreeListSubClassColumnBarViewInfo* bar = ColumnBarViewInfo();
                // With auto width the shown widths can differ from the stored ones. They are
                // written to the columns first, so that the edge starts from what the user sees.
                for (Integer i = 0; i < bar->ChildCount(); ++i)
                    bar->GetChild(i)->Column()->SetWidth(scale->Revert(bar->GetChild(i)->ActualWidth()));
                // The right-hand neighbour gives or takes the space. The last column has none, so
                // its edge does not move and the delta becomes 0.
                const Integer nextIndex = FColumnViewInfo->VisibleIndex() + 1;
                if (nextIndex < bar->ChildCount()) {
                    TNUXTreeListColumn* next = bar->GetChild(nextIndex)->Column();
                    // The column that shrinks goes first, and the other gets just what it gave up,
                    // so the sum is kept. For -40 where the column gives only 25, the neighbour
                    // grows by 25. For +40 where the neighbour gives only 15, the column grows by
                    // 15.
                    if (ADeltaX <= 0)
                        resize(next, -(ADeltaX = resize(Column(), ADeltaX)));
                    else
                        ADeltaX = resize(Column(), -resize(next, -ADeltaX));
                } else
                    ADeltaX = 0;
            } catch (...) {
                subClass->EndUpdate();
                throw;
            }
            subClass->EndUpdate();
        }
    } catch (...) {
        content->UnlockViewItemsPlacement();
        throw;
    }
    content->UnlockViewItemsPlacement();
}

// --- Rows and groups ------------------------------------------------------------------

TNUXTreeListSubClass* TNUXTreeListSubClassCustomDragSortingObject::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(TNUXCompoundControlSubClassDragObject::SubClass());
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClassCustomDragSortingObject::HitTest() const
{
    return SubClass()->HitTest();
}

bool TNUXTreeListSubClassCustomDragSortingObject::DragStart()
{
    TNUXTreeListOptionsBehavior* options = SubClass()->OptionsBehavior();
    // One of the two options is enough to start: rows can be dragged to other places without being
    // sortable here, and the reverse.
    if (!options->DropSource() && !options->DragSorting())
        return false;
    // The object hands itself over as the operation, so DropSourceBegin and DropSourceEnd below
    // are called on it.
    StartDropSource({dsaCopy}, this, SubClass());
    return true;
}

TNUXTreeListSubClassDropTargetClass TNUXTreeListSubClassCustomDragSortingObject::GetDropTargetClass()
{
    return DropTargetClassOf<TNUXTreeListSubClassNodeDragSortingDropTarget>;
}

void TNUXTreeListSubClassCustomDragSortingObject::DropSourceBegin()
{
    // The sorting target is made when the drag begins, because its constructor takes a copy of
    // what is being dragged. Without drag sorting the existing target stays.
    if (SubClass()->OptionsBehavior()->DragSorting())
        UpdateDropTarget(GetDropTargetClass()(SubClass()));
}

void TNUXTreeListSubClassCustomDragSortingObject::DropSourceEnd(TNUXDropSourceActions, TShiftState)
{
    UpdateDropTarget(nullptr);
}

bool TNUXTreeListSubClassGroupDragObject::DragStart()
{
    TNUXTreeListOptionsBehavior* options = SubClass()->OptionsBehavior();
    // The inherited method makes the same test, but it has to come before the selection is
    // touched. Otherwise a drag that never starts would still change the selection.
    if (!options->DropSource() && !options->DragSorting())
        return false;
    SelectDraggedGroup();
    return TNUXTreeListSubClassCustomDragSortingObject::DragStart();
}

TNUXTreeListSubClassDropTargetClass TNUXTreeListSubClassGroupDragObject::GetDropTargetClass()
{
    return DropTargetClassOf<TNUXTreeListSubClassGroupDragSortingDropTarget>;
}

void TNUXTreeListSubClassGroupDragObject::SelectDraggedGroup()
{
    // A group that is already selected keeps the whole selection, so several groups can be dragged
    // together. An unselected one replaces the selection.
    if (FGroup->Selected())
        return;
    TNUXTreeListSubClass* subClass = SubClass();
    // Clearing and selecting form one update, so the empty selection in between is not reported as
    // a separate step.
    subClass->BeginUpdate();
    try {
        subClass->NavigationController()->SelectNone();
        FGroup->SetSelected(true);
    } catch (...) {
        subClass->EndUpdate();
        throw;
    }
    subClass->EndUpdate();
}

TNUXTreeListSubClassContentViewInfo* TNUXTreeListSubClassSelectionRectDragObject::ContentViewInfo() const
{
    return SubClass()->ContentViewInfo();
}

TNUXTreeListNodeList* TNUXTreeListSubClassSelectionRectDragObject::Selection() const
{
    return SubClass()->Selection();
}

bool TNUXTreeListSubClassSelectionRectDragObject::CanStartSelectionRect()
{
    return SubClass()->OptionsSelection()->MultiSelect();
}

bool TNUXTreeListSubClassSelectionRectDragObject::DragStart()
{
    // When no rectangle can start here, the gesture becomes a drag of the selected rows, and it is
    // refused when nothing is selected.
    if (!CanStartSelectionRect())
        return SubClass()->HasSelection() && TNUXTreeListSubClassCustomDragSortingObject::DragStart();
    const TPoint origin = ContentViewInfo()->ViewItemsOrigin();
    const TPoint& p = HitTest()->HitPoint();
    // The start point is kept in content coordinates. It stays on the same row when the view
    // scrolls during the drag, which a control coordinate would not.
    FCapturePoint = {p.X - origin.X, p.Y - origin.Y};
    FLastHitNode = FStartNode;
    CreateAutoScrollTimer();
    FSelectionMode = true;
    return true;
}

void TNUXTreeListSubClassSelectionRectDragObject::DragMove(const TPoint& P, Integer&, Integer&)
{
    // Without a rectangle the drop source drives the drag and there is nothing to do here.
    if (!FSelectionMode)
        return;
    TNUXTreeListSubClassContentViewInfo* content = ContentViewInfo();
    const TRect area = content->ViewItemsArea();
    // Positive wheel steps scroll towards the top.
    UpdateAutoScrollDirection(P.Y < area.Top ? 1 : P.Y >= area.Bottom ? -1 : 0);
    const TPoint origin = content->ViewItemsOrigin();
    const TPoint current{P.X - origin.X, P.Y - origin.Y};
    // The corners are sorted, because the mouse may be above or to the left of the start. A start
    // at (50, 80) and a current point of (20, 100) give the rectangle 20, 80, 50, 100.
    content->SetSelectionRect({std::min(FCapturePoint.X, current.X), std::min(FCapturePoint.Y, current.Y),
                               std::max(FCapturePoint.X, current.X), std::max(FCapturePoint.Y, current.Y)});
    // For a drag begun in blank space this is the first row met from the start point in the
    // direction of the mouse. It is found again on each move, since the direction can change.
    FStartNodeNearest = content->FindNearestNode(FCapturePoint, Sign(current.Y - FCapturePoint.Y));

    // The hit test still describes an earlier point and must be renewed before Node is read.
    SubClass()->Controller()->UpdateHitTest(P);
    TNUXTreeListNode* node = HitTest()->Node();
    if (!node && current.Y != FCapturePoint.Y) {
        // Off the rows, the search runs from the mouse back towards the start, so the last row
        // passed becomes the end of the range.
        node = content->FindNearestNode(current, Sign(FCapturePoint.Y - current.Y));
        // A node beyond the nearest start, seen from the capture point, is not reached yet.
        if (node && FStartNodeNearest &&
            Sign(node->AbsoluteVisibleIndex() - FStartNodeNearest->AbsoluteVisibleIndex()) ==
                Sign(FCapturePoint.Y - current.Y))
            node = nullptr;
    }
    // The selection is rebuilt only when the end row changes, not on each pixel.
    if (node == FLastHitNode)
        return;
    FLastHitNode = node;
    TNUXTreeListNode* start = FStartNode ? FStartNode : FStartNodeNearest;
    TNUXTreeListSubClassNavigationController* navigation = SubClass()->NavigationController();
    // The range runs from the row under the start, or the nearest one if there was none. With no
    // end row the rectangle touches no rows and the selection is cleared.
    if (node && start)
        navigation->SelectRange(start, node, smSelect, true, false);
    else
        navigation->SelectNone();
}

void TNUXTreeListSubClassSelectionRectDragObject::DragFinished(bool)
{
    // An empty rectangle takes the frame off the screen after a normal and a cancelled drag alike.
    // The selection itself stays.
    if (!SubClass()->IsDestroying())
        ContentViewInfo()->SetSelectionRect({});
}

bool TNUXTreeListSubClassNodeDragObject::CanStartSelectionRect()
{
    // A rectangle that starts on a row needs multiple selection. In all the cases refused here
    // DragStart falls back to dragging the rows.
    if (!SubClass()->OptionsSelection()->MultiSelect() || !FStartNode)
        return false;
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    if (!hitTest->HitAtNode())
        return false;
    if (TNUXTreeListSubClassColumnViewInfo* header = hitTest->ColumnViewInfo()) {
        const TRect& b = header->Bounds();
        // Only the last quarter of the cell starts a rectangle, and the rest drags the row. For a
        // header from 100 to 300 the limit is 250, so X has to be above that.
        return hitTest->HitPoint().X > b.Left + MulDiv(b.Width(), 3, 4);
    }
    // A point on the row but under no header starts a rectangle, provided there are headers at
    // all. Without them the whole row is there for dragging.
    return ContentViewInfo()->ColumnBarViewInfo()->ChildCount() > 0;
}

// --- TNUXTreeListSubClassDropTarget -------------------------------------------------------

TNUXTreeListSubClassDropTarget::TNUXTreeListSubClassDropTarget(TNUXTreeListSubClass* ASubClass)
    : TNUXDropTarget(nullptr), FSubClass(ASubClass)
{
    SetTarget(ASubClass->Container()->GetControl());
}

TNUXTreeListSubClassDropTarget::~TNUXTreeListSubClassDropTarget()
{
    Free(FAutoExpandTimer);
}

TNUXTreeListSubClassContentViewInfo* TNUXTreeListSubClassDropTarget::ContentViewInfo() const
{
    return FSubClass->ContentViewInfo();
}

TNUXTreeListSubClassDragAndDropController* TNUXTreeListSubClassDropTarget::DragAndDropController() const
{
    return FSubClass->DragAndDropController();
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClassDropTarget::HitTest() const
{
    return FSubClass->HitTest();
}

TNUXTreeListSubClassContentNodeCellViewInfo* TNUXTreeListSubClassDropTarget::NodeViewInfo() const
{
    return ContentViewInfo()->NodeViewInfo();
}

TRect TNUXTreeListSubClassDropTarget::GetTargetClientRect()
{
    return ContentViewInfo()->ClientBounds();
}

TPoint TNUXTreeListSubClassDropTarget::ScreenToClient(const TPoint& P)
{
    return FSubClass->ScreenToClient(P);
}

void TNUXTreeListSubClassDropTarget::DoEnter()
{
    // A timer left from an earlier entry is dropped, so at most one exists. It gets going in
    // DoOver, once there is a target to wait on.
    FreeAndNil(FAutoExpandTimer);
    FAutoExpandTimer = TNUXTimer::CreateEx(
        TNotifyEvent(this, &TNUXTreeListSubClassDropTarget::AutoExpandTimerHandler), 1000, false);
}

void TNUXTreeListSubClassDropTarget::DoLeave()
{
    FreeAndNil(FAutoExpandTimer);
    // Clears target and indicator, since no drop can follow once the pointer has left.
    DragAndDropController()->UpdateDropInfo(nullptr, dtimInto);
}

void TNUXTreeListSubClassDropTarget::DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                                            UnicodeString& Hint)
{
    Allow = false;
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    // A drag that comes from this control is refused when sorting by dragging is off. Drags from
    // outside go on.
    if (!FSubClass->OptionsBehavior()->DragSorting() && controller->IsActive())
        return;
    // The base runs the vertical auto-scroll; the tree list sets no OnOver.
    TNUXDropTarget::DoOver(Shift, P, Action, Allow, Hint);
    TObject* target = nullptr;
    TNUXTreeListDropTargetInsertMode mode = dtimInto;
    // The point arrives in screen coordinates, and the hit test needs it in those of the control.
    // CalculateDropTarget reads only this hit test, so the update has to come first.
    FSubClass->Controller()->UpdateHitTest(ScreenToClient(P));
    Allow = CalculateDropTarget(target, mode);
    // Drags from outside are also put to the tree list, which gets Allow along with the place
    // found. Drags of its own rows are settled by CalculateDropTarget alone.
    if (Allow && !controller->IsActive())
        FSubClass->DoDropOver(this, Action, target, mode, Allow);
    // A refused place shows no indicator.
    if (!Allow)
        target = nullptr;
    // Switching the timer off and on restarts its wait, but only when target or mode changed. A
    // pointer moving about on one spot therefore does not delay the expansion.
    if (controller->UpdateDropInfo(target, mode) && FAutoExpandTimer) {
        FAutoExpandTimer->SetEnabled(false);
        FAutoExpandTimer->SetEnabled(true);
    }
}

void TNUXTreeListSubClassDropTarget::DoScroll(Integer ASpeed, const TPoint&)
{
    ContentViewInfo()->ScrollByLines(ASpeed);
}

void TNUXTreeListSubClassDropTarget::DoDrop(TShiftState, const TPoint&, TNUXDropAction Action)
{
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    controller->SetIsDropping(true);
    try {
        // The target and the mode are read from the controller in here, so they must still be set.
        // They are cleared after the drop, not before.
        DoDropCore(Action);
    } catch (...) {
        controller->SetIsDropping(false);
        throw;
    }
    controller->SetIsDropping(false);
    // No leave follows a drop: the indicator goes now.
    FreeAndNil(FAutoExpandTimer);
    controller->UpdateDropInfo(nullptr, dtimInto);
}

void TNUXTreeListSubClassDropTarget::AutoExpandTimerHandler(TObject*)
{
    // The timer fires once per target and stays off until DoOver starts it for another one.
    FAutoExpandTimer->SetEnabled(false);
    TComPtr<INUXExpandableObject> expandable;
    // The target may be null over blank space, and one that does not support the interface is left
    // alone.
    if (TObject* target = DragAndDropController()->DropTargetObject())
        if (Supports(target, expandable))
            expandable->SetExpanded(true);
}

bool TNUXTreeListSubClassDropTarget::CanDropInto()
{
    return FSubClass->OptionsBehavior()->DropTargetAllowCreateLevel();
}

TNUXTreeListDropTargetInsertMode TNUXTreeListSubClassDropTarget::NodeInsertMode(TNUXTreeListNode* ANode)
{
    TNUXTreeListSubClassBaseContentCell* cell = ContentViewInfo()->FindCell(ANode);
    // A node without a cell has no bounds to compare with, so the drop goes after it.
    if (!cell)
        return dtimAfter;
    const TRect bounds = cell->Bounds();
    const TPoint& p = HitTest()->HitPoint();
    if (CanDropInto()) {
        TNUXTreeListSubClassContentNodeCellViewInfo* viewInfo = NodeViewInfo();
        // One view info serves all rows, so it must be set up for this node before its text
        // position is read. Right of that position the drop goes into the node, and left of it the
        // height decides.
        viewInfo->Initialize(ANode, bounds.Height());
        if (p.X > bounds.Left + viewInfo->TextExtends().FirstCell.Left)
            return dtimInto;
    }
    // The middle itself still counts as before. In a row from 100 to 120, Y 110 gives dtimBefore
    // and 111 gives dtimAfter.
    return p.Y > (bounds.Top + bounds.Bottom) / 2 ? dtimAfter : dtimBefore;
}

bool TNUXTreeListSubClassDropTarget::CalculateDropTarget(TObject*& AObject, TNUXTreeListDropTargetInsertMode& AMode)
{
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    if (TNUXTreeListNode* node = hitTest->Node()) {
        AObject = node;
        AMode = NodeInsertMode(node);
        return true;
    }
    // Blank space in the content area is a valid place as well. It is passed on as a null object
    // with dtimAfter.
    if (hitTest->HitAtContentArea()) {
        AObject = nullptr;
        AMode = dtimAfter;
        return true;
    }
    return false;
}

void TNUXTreeListSubClassDropTarget::DoDropCore(TNUXDropAction AAction)
{
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    TObject* target = controller->DropTargetObject();
    auto* node = dynamic_cast<TNUXTreeListNode*>(target);
    // A null target is allowed and stands for the blank area. A target that is not a node cannot
    // be passed on as one and raises an error.
    if (target && !node)
        throw EInvalidCast(SInvalidCast);
    FSubClass->DoDrop(this, AAction, node, controller->DropTargetObjectInsertMode());
}

void TNUXTreeListSubClassCustomDragSortingDropTarget::DoDropCore(TNUXDropAction)
{
    // The whole sorting runs as one long operation and one update, closed from the inside out even
    // on an exception. The items are moved first and the tree list is told afterwards, still
    // inside the update.
    FSubClass->BeginLongOperation();
    try {
        FSubClass->BeginUpdate();
        try {
            DoDragSorting();
            FSubClass->DoDragSorting();
        } catch (...) {
            FSubClass->EndUpdate();
            throw;
        }
        FSubClass->EndUpdate();
    } catch (...) {
        FSubClass->EndLongOperation();
        throw;
    }
    FSubClass->EndLongOperation();
}

// --- TNUXTreeListSubClassGroupDragSortingDropTarget -------------------------------------------

TNUXTreeListSubClassGroupDragSortingDropTarget::TNUXTreeListSubClassGroupDragSortingDropTarget(
    TNUXTreeListSubClass* ASubClass)
    : TNUXTreeListSubClassCustomDragSortingDropTarget(ASubClass), FSelection(New<TNUXList<TNUXTreeListGroup*>>())
{
    // The hit test still has to describe the group the drag started on. If it shows no group the
    // list stays empty and DoDragSorting does nothing.
    TNUXTreeListGroup* pressed = HitTest()->Group();
    if (!pressed)
        return;
    // An unselected group is dragged alone. A selected one brings all selected groups, collected
    // in list order, which is also the order they keep after the drop.
    if (!pressed->Selected()) {
        FSelection->Add(pressed);
        return;
    }
    for (TNUXTreeListGroup* group : *ASubClass->GroupList())
        if (group->Selected())
            FSelection->Add(group);
}

TNUXTreeListSubClassGroupDragSortingDropTarget::~TNUXTreeListSubClassGroupDragSortingDropTarget()
{
    Free(FSelection);
}

bool TNUXTreeListSubClassGroupDragSortingDropTarget::CalculateDropTarget(TObject*& AObject,
                                                                         TNUXTreeListDropTargetInsertMode& AMode)
{
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    TNUXTreeListGroup* group = hitTest->Group();
    // Over a row the group is taken from its top-level ancestor, so the rows of a group count as
    // part of it.
    if (!group)
        if (TNUXTreeListNode* node = hitTest->Node())
            group = node->TopLevel()->Group();
    if (!group || ListHas(FSelection, group))
        return false;
    TNUXTreeListSubClassBaseContentCell* cell = ContentViewInfo()->FindCell(group);
    if (!cell)
        return false;
    AObject = group;
    AMode = dtimBefore;
    if (hitTest->HitPoint().Y >= cell->Bounds().Bottom) {
        // The place behind an open group lies below its rows, so it is expressed as before the
        // next group. The last open group has no next one, and its last row serves as the target
        // with dtimAfter.
        if (!group->Expanded())
            AMode = dtimAfter;
        else if (TNUXTreeListGroup* next = group->NextSibling())
            AObject = next;
        else if (group->Links()->Count() > 0) {
            AObject = group->Links()->Last();
            AMode = dtimAfter;
        } else
            AMode = dtimAfter;
    }
    auto* target = dynamic_cast<TNUXTreeListGroup*>(AObject);
    if (!target)
        return true;
    // The target may have moved on to the next group above, so it is checked against the dragged
    // groups again.
    if (ListHas(FSelection, target))
        return false;
    // Places right beside a dragged group would change nothing and are refused. With A, B, C and B
    // dragged, before C is refused because B precedes it, and after A because B follows it.
    if (AMode == dtimBefore)
        return !ListHas(FSelection, target->PrevSibling());
    return !ListHas(FSelection, target->NextSibling());
}

void TNUXTreeListSubClassGroupDragSortingDropTarget::DoDragSorting()
{
    if (FSelection->Count() == 0)
        return;
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    TObject* target = controller->DropTargetObject();
    auto* group = dynamic_cast<TNUXTreeListGroup*>(target);
    // The target is a row when the drop goes behind the last open group, and the group is then
    // taken from that row.
    if (!group)
        if (auto* node = dynamic_cast<TNUXTreeListNode*>(target))
            group = node->Group();
    if (!group)
        return;
    TNUXTreeListGroups* groups = FSubClass->GroupList();
    // The index counts in the list as it is before the move. Before the group at 2 gives 2, after
    // it gives 3.
    const Integer index = group->Index() + (controller->DropTargetObjectInsertMode() == dtimAfter ? 1 : 0);
    const std::vector<TNUXTreeListGroup*> dragged(FSelection->begin(), FSelection->end());
    const std::vector<TNUXTreeListGroup*> order = ReorderedItems(*groups, dragged, index);
    // Groups are put in place from the front. When step i runs the places before i are final, so
    // each group is found at i or later and the finished part is not disturbed.
    for (Integer i = 0; i < Integer(order.size()); ++i)
        groups->Move(groups->IndexOf(order[size_t(i)]), i);
    FSubClass->Changed(tlcGroupsDragSorting);
}

// --- TNUXTreeListSubClassNodeDragSortingDropTarget --------------------------------------------

TNUXTreeListSubClassNodeDragSortingDropTarget::TNUXTreeListSubClassNodeDragSortingDropTarget(
    TNUXTreeListSubClass* ASubClass)
    : TNUXTreeListSubClassCustomDragSortingDropTarget(ASubClass), FSelection(New<TNUXTreeListNodeList>())
{
    if (!ASubClass->HasSelection())
        return;
    TNUXTreeListNodeList* selection = ASubClass->Selection();
    TNUXTreeListNode* first = selection->First();
    // The first selected node sets the standard: its parent and its group are what the other nodes
    // are compared with.
    FSelectedLevel = first->Parent();
    FSelectedGroup = first->TopLevel()->Group();
    const bool changeLevel = ASubClass->OptionsBehavior()->DragSortingAllowChangeLevel();
    for (TNUXTreeListNode* node : *selection) {
        // All dragged nodes must come from one group, and from one parent too unless changing the
        // level is allowed. One node that differs empties the list, so a part of the selection is
        // never moved alone.
        if (node->TopLevel()->Group() != FSelectedGroup || (!changeLevel && node->Parent() != FSelectedLevel)) {
            FSelection->Clear();
            FSelectedGroup = nullptr;
            FSelectedLevel = nullptr;
            return;
        }
        FSelection->Add(node);
    }
}

TNUXTreeListSubClassNodeDragSortingDropTarget::~TNUXTreeListSubClassNodeDragSortingDropTarget()
{
    Free(FSelection);
}

bool TNUXTreeListSubClassNodeDragSortingDropTarget::CanDropInto()
{
    return FSubClass->OptionsBehavior()->DragSortingAllowChangeLevel();
}

bool TNUXTreeListSubClassNodeDragSortingDropTarget::CalculateDropTarget(TObject*& AObject,
                                                                        TNUXTreeListDropTargetInsertMode& AMode)
{
    // A mixed selection drags nothing.
    if (FSelection->Count() == 0)
        return false;
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    TNUXTreeListNode* target = nullptr;
    if (TNUXTreeListNode* node = hitTest->Node()) {
        // The target must lie in the same group and be neither a dragged node nor a descendant of
        // one, which would put a node inside itself. Without level changes it must share the
        // parent as well.
        if (node->TopLevel()->Group() != FSelectedGroup || ListHas(FSelection, node) || FSelection->IsChild(node) ||
            (!CanDropInto() && node->Parent() != FSelectedLevel))
            return false;
        target = node;
        AMode = NodeInsertMode(node);
    } else if (TNUXTreeListGroup* group = hitTest->Group()) {
        // The header of the nodes' own group stands for the place before its first row. An empty
        // group has no row to refer to.
        if (group != FSelectedGroup || group->Links()->Count() == 0)
            return false;
        target = group->Links()->First();
        AMode = dtimBefore;
    } else
        return false;
    AObject = target;
    // A drop that would change nothing.
    if (ListHas(FSelection, target) || (AMode == dtimBefore && ListHas(FSelection, target->PrevSibling())) ||
        (AMode == dtimAfter && ListHas(FSelection, target->NextSibling())))
        return false;
    // The application has the last word on a place that passed the tests above.
    return FSubClass->DoDragSortingNodeOver(target, AMode);
}

void TNUXTreeListSubClassNodeDragSortingDropTarget::DoDragSorting()
{
    TNUXTreeListSubClassDragAndDropController* controller = DragAndDropController();
    auto* target = dynamic_cast<TNUXTreeListNode*>(controller->DropTargetObject());
    const TNUXTreeListDropTargetInsertMode mode = controller->DropTargetObjectInsertMode();
    // A true result of DoDragSortingNodeDrop means the drop has been dealt with, and the default
    // move is skipped. The change at the end is reported in either case.
    if (target && FSelection->Count() > 0 && !FSubClass->DoDragSortingNodeDrop(target, mode)) {
        // Position and parent are taken before a node moves. For a drop into a node the target
        // becomes the parent and its child count is the index, which puts the dragged nodes last.
        TNUXTreeListNode* parent = target->Parent();
        Integer index = target->Index();
        if (mode == dtimAfter)
            ++index;
        else if (mode == dtimInto || mode == dtimOver) {
            parent = target;
            index = target->ChildrenCount();
        }
        // Each dragged node gets the new parent first, so that the list ordered below contains all
        // of them. Nodes already there are left alone.
        for (TNUXTreeListNode* node : *FSelection)
            if (node->Parent() != parent)
                node->SetParent(parent);
        const std::vector<TNUXTreeListNode*> dragged(FSelection->begin(), FSelection->end());
        const std::vector<TNUXTreeListNode*> order = ReorderedItems(*parent->SubNodes(), dragged, index);
        // Indexes are set from the front, and nodes already in place are skipped.
        for (Integer i = 0; i < Integer(order.size()); ++i)
            if (order[size_t(i)]->Index() != i)
                order[size_t(i)]->SetIndex(i);
        // The parent is opened so that the dropped nodes can be seen, which matters after a drop
        // into a collapsed node.
        parent->SetExpanded(true);
    }
    FSubClass->Changed(tlcNodesDragSorting);
}
