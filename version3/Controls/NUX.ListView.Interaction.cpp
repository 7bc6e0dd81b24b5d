// The list view's keyboard and mouse: navigation, the table's mouse and drag
// helper, the column dragger and in-place editing.
#include <algorithm>
#include <utility>

#include "platform/classes/Resources.h"
#include "platform/gfx/DC.h"
#include "platform/ole/DragDrop.h"
#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Layered.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.ListView.h"

#include <utility>
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXListViewNavigation)
IMPLEMENT_CLASS(TNUXListViewColumnDragger)
IMPLEMENT_CLASS(TNUXListViewDragWindow)
IMPLEMENT_CLASS(TNUXListViewTableDragHelper, [](TClassBuilder<TNUXListViewTableDragHelper>& c) {
    c.Implements<INUXDropSourceOperation, INUXDropSourceData>();
})
IMPLEMENT_CLASS(TNUXListViewEditingController)
IMPLEMENT_CLASS(TNUXListViewHint)
IMPLEMENT_CLASS(TNUXListViewCellEdit, [](TClassBuilder<TNUXListViewCellEdit>& c) { c.Implements<INUXInplaceControl>(); })

namespace {

bool StartsWithText(const UnicodeString& AText, const UnicodeString& APrefix)
{
    return AText.size() >= APrefix.size() &&
           LocaleCompare(std::u16string_view(AText).substr(0, APrefix.size()), APrefix, true) == 0;
}

} // namespace

// --- Navigation ------------------------------------------------------------------------------

void TNUXListViewNavigation::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomListView* listView = ListView();
    const Integer focused = listView->GetItemIndex();
    switch (Key) {
    case VK_BACK:
        if (!FSearchText.empty())
            SetSearchText(FSearchText.substr(0, FSearchText.size() - 1));
        break;
    case VK_SHIFT:
        // A held Shift key repeats its key-down message; the test keeps the anchor at the row
        // where Shift was first pressed. KeyUp sets it back to -1.
        if (FAnchor < 0)
            FAnchor = focused;
        break;
    case VK_ESCAPE: SetSearchText({}); break;
    case VK_SPACE: {
        // During an incremental search a space belongs to the search text, so it toggles the check
        // box only together with Ctrl.
        const bool searching = listView->OptionsBehavior()->IncrementalSearch() && !FSearchText.empty();
        if (listView->OptionsView()->CheckBoxes() && listView->HasSelection() && (!searching || Shift.Contains(ssCtrl)))
            if (TNUXListViewItem* item = listView->GetActiveItem())
                item->ToggleChecked();
        break;
    }
    case VK_PRIOR: MoveFocus(std::max(focused - listView->Table()->VisibleRowCount(), 0), Shift); break;
    case VK_NEXT: MoveFocus(focused + listView->Table()->VisibleRowCount(), Shift); break;
    // In an empty list this passes -1, which GoTo takes as a request to clear the selection.
    case VK_END: GoTo(listView->GetItemCount() - 1, Shift); break;
    case VK_HOME: GoTo(0, Shift); break;
    case VK_LEFT:
    case VK_RIGHT: {
        TNUXListViewColumns* columns = listView->Columns();
        const Integer step = Key == VK_LEFT ? -1 : 1;
        Integer position = columns->IsValidIndex(listView->FocusedColumn())
                               ? columns->Items(listView->FocusedColumn())->DrawIndex()
                               : 0;
        // Walks the columns in drawing order, not by index, and passes over hidden ones. If none
        // is visible in that direction the focused column stays.
        for (position += step; position >= 0 && position < columns->Count(); position += step)
            if (columns->ItemsByDrawIndex(position)->Visible()) {
                listView->SetFocusedColumn(columns->ItemsByDrawIndex(position)->Index());
                break;
            }
        break;
    }
    case VK_UP: MoveFocus(focused - 1, Shift); break;
    case VK_DOWN: MoveFocus(focused + 1, Shift); break;
    case 'A':
        if (Shift.Contains(ssCtrl))
            listView->SelectAll();
        break;
    case VK_ADD:
        if (Shift.Contains(ssCtrl)) {
            listView->BeginUpdate();
            for (Integer i = 0; i < listView->Columns()->Count(); ++i)
                listView->Columns()->Items(i)->BestFit();
            listView->EndUpdate();
        }
        break;
    default: break;
    }
}

void TNUXListViewNavigation::KeyUp(Word& Key, TShiftState)
{
    if (Key == VK_SHIFT)
        FAnchor = -1;
}

void TNUXListViewNavigation::KeyPress(char16_t& Key)
{
    // Control characters stay out of the search text: codes below the space, such as Backspace and
    // Enter, and 127, which Ctrl+Backspace sends.
    if (ListView()->OptionsBehavior()->IncrementalSearch() && Key >= u' ' && Key != 127)
        SetSearchText(FSearchText + Key);
}

void TNUXListViewNavigation::Gesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (EventInfo.GestureID != igiPan)
        return;
    // The first event of a pan just records the point. Later ones scroll by the difference: from Y
    // 200 to 180 the vertical offset grows by 20, so the content follows the finger.
    if (!EventInfo.Flags.Contains(gfBegin)) {
        TNUXListViewTableViewInfo* table = ListView()->Table();
        table->SetHorzOffset(table->HorzOffset() + FLastGesturePoint.X - EventInfo.Location.X);
        table->SetVertOffset(table->VertOffset() + FLastGesturePoint.Y - EventInfo.Location.Y);
    }
    FLastGesturePoint = EventInfo.Location;
    Handled = true;
}

// Takes a new text only if some item starts with it, so a key that fits nothing leaves the search
// and the selection as they were. The search begins at the focused row and wraps: with 10 rows and
// the focus on 7 it visits 7, 8, 9, then 0 to 6, so typing on stays on a row that still fits. An
// empty list skips the loop, and with it the division by a zero count. An empty text ends the
// search without moving the selection.
void TNUXListViewNavigation::SetSearchText(const UnicodeString& AValue)
{
    if (AValue == FSearchText)
        return;
    TNUXCustomListView* listView = ListView();
    if (!AValue.empty()) {
        TNUXListViewItems* items = listView->Items();
        const Integer count = items->Count();
        const Integer start = std::max(listView->GetItemIndex(), 0);
        const Integer column = listView->OptionsBehavior()->IncrementalSearchColumnIndex();
        TNUXListViewItem* found = nullptr;
        for (Integer n = 0; n < count && !found; ++n)
            if (TNUXListViewItem* item = items->GetItem((start + n) % count); StartsWithText(item->Text(column), AValue))
                found = item;
        if (!found)
            return;
        listView->SelectOnly(found);
    }
    FSearchText = AValue;
    listView->Invalidate();
}

// Serves the keys that move by rows or pages; the index may be out of range on entry, as with Up
// on row 0. With Shift in a multi-select list the range from the anchor replaces the selection:
// anchor 3 and Down from 5 select 3 to 6. Without a valid anchor SelectRange does nothing.
void TNUXListViewNavigation::MoveFocus(Integer AIndex, TShiftState AShift)
{
    TNUXCustomListView* listView = ListView();
    if (listView->GetItemCount() == 0)
        return;
    AIndex = std::clamp(AIndex, 0, listView->GetItemCount() - 1);
    if (listView->OptionsSelection()->MultiSelect() && AShift.Contains(ssShift))
        SelectRange(FAnchor, AIndex, true, true);
    else
        listView->SelectOnly(listView->Items()->GetItem(AIndex));
}

// Serves Home, End and clicks. The first branch is the plain case: one item selected, or nothing
// if there is no such item. In a multi-select list a plain press on an item that is already
// selected passes that branch by and moves just the focus, so that several selected items can be
// dragged; MouseUp reduces the selection if no drag follows.
void TNUXListViewNavigation::GoTo(Integer AIndex, TShiftState AShift)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewItem* item = listView->Items()->GetItem(AIndex);
    const bool shift = AShift.Contains(ssShift), ctrl = AShift.Contains(ssCtrl);
    if (AIndex < 0 || !listView->OptionsSelection()->MultiSelect() || (!shift && !ctrl && !(item && item->IsSelected()))) {
        if (item)
            listView->SelectOnly(item);
        else
            listView->ClearSelection();
        return;
    }
    if (shift) {
        TNUXListViewItem* anchor = listView->Items()->GetItem(FAnchor);
        // Shift alone replaces the selection with the range. Ctrl with Shift keeps the rest and
        // gives the range the anchor's state: from an unselected anchor 2 to row 5, rows 2 to 5
        // are deselected.
        SelectRange(FAnchor, AIndex, !ctrl, !ctrl || (anchor && anchor->IsSelected()));
    } else if (item) {
        // The selection before the focus moved is what Ctrl inverts.
        const bool wasSelected = item->IsSelected();
        listView->BeginUpdate();
        listView->SetFocusedItem(item, false);
        if (ctrl)
            listView->SetSelected(item, !wasSelected);
        listView->EndUpdate();
    } else
        listView->SetFocusedItem(nullptr, false);
}

// Sets rows A to B, both included and in either order, to one state and leaves the focus on B. If
// either index is invalid, as with an anchor of -1, nothing happens.
void TNUXListViewNavigation::SelectRange(Integer A, Integer B, bool AClearFirst, bool ASelect)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewItems* items = listView->Items();
    if (!items->IsValid(A) || !items->IsValid(B))
        return;
    listView->BeginUpdate();
    if (ASelect && AClearFirst)
        listView->Selection()->Clear();
    for (Integer i = std::max(A, B); i >= std::min(A, B); --i)
        listView->SetSelected(items->GetItem(i), ASelect);
    if (listView->FocusedItem() != items->GetItem(B)) {
        // Moving the focus may change the item's own selection, so its state is read before and
        // put back after.
        const bool selected = items->GetItem(B)->IsSelected();
        listView->SetFocusedItem(items->GetItem(B), true);
        listView->SetSelected(items->GetItem(B), selected);
    } else
        listView->MakeVisible(B);
    listView->EndUpdate();
}

// A press settles the focused column first, then the selection. The column depends on X alone,
// taken at the bar's top edge, with a scan of the column bounds if that finds nothing; beside all
// columns it becomes -1. A right press on a selected item leaves a multiple selection alone.
void TNUXListViewNavigation::MouseDown(Integer AIndex, Integer X, Integer, TMouseButton Button)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewColumnViewInfo* column = nullptr;
    listView->ColumnBar()->FindColumnViewInfo({X, listView->ColumnBar()->Bounds().Top}, column);
    if (!column)
        for (Integer i = 0; i < listView->ColumnBar()->ColumnCount(); ++i)
            if (const TRect& b = listView->ColumnBar()->Columns(i)->Bounds(); X >= b.Left && X < b.Right)
                column = listView->ColumnBar()->Columns(i);
    listView->SetFocusedColumn(column ? column->Column()->Index() : -1);
    TNUXListViewItem* item = listView->Items()->GetItem(AIndex);
    // Read before GoTo changes the selection; MouseUp needs to know whether the press landed on an
    // item that was selected already.
    FWasSelected = item && item->IsSelected();
    if (Button == mbRight) {
        if (item && !item->IsSelected())
            listView->SelectOnly(item);
    } else
        GoTo(AIndex, KeyboardStateToShiftState());
}

// Finishes the click that GoTo left open: with three items selected, pressing and releasing the
// left button on one of them without Shift or Ctrl leaves that one. If the press started a control
// drag, the selection stays.
void TNUXListViewNavigation::MouseUp(Integer AIndex, TMouseButton Button)
{
    TNUXCustomListView* listView = ListView();
    const TShiftState shift = KeyboardStateToShiftState();
    TNUXListViewItem* item = listView->Items()->GetItem(AIndex);
    if (Button == mbLeft && item && FWasSelected && !FControlDragStarting && !shift.Contains(ssShift) &&
        !shift.Contains(ssCtrl) && listView->Selection()->Count() > 1) {
        listView->BeginUpdate();
        listView->Selection()->Clear();
        listView->SetFocusedItem(nullptr, false);
        listView->SetFocusedItem(item, true);
        listView->EndUpdate();
    }
    FControlDragStarting = false;
}

// --- Table mouse -----------------------------------------------------------------------------

void TNUXListViewTableViewInfo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FDragHelper->Cancel();
    MouseDownAt(Button, Shift, HitTestAt({X, Y}));
}

// Works from a finished hit test, so DblClickAt can replay a press with its own. Check boxes and
// group headers return early and so cannot start a drag; other hits go on to the drag helper.
// Navigation must come before the helper, which reads the focused column that Navigation sets.
void TNUXListViewTableViewInfo::MouseDownAt(TMouseButton Button, TShiftState Shift, const TNUXListViewHitInfo& AInfo)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewGroupInfoList* groups = listView->GroupInfos();
    const bool onGroup = AInfo.Kind == lvhtGroupHeader || AInfo.Kind == lvhtGroupCheckBox;
    TNUXListViewGroupInfo* group = onGroup && groups->IsValid(AInfo.Index) ? groups->GetGroup(AInfo.Index) : nullptr;
    switch (AInfo.Kind) {
    case lvhtCell:
    case lvhtImage: listView->Navigation()->MouseDown(AInfo.Index, AInfo.X, AInfo.Y, Button); break;
    case lvhtCheckBox:
        if (Button == mbLeft)
            listView->Items()->GetItem(AInfo.Index)->ToggleChecked();
        return;
    case lvhtGroupHeader:
        if (Button == mbLeft && group && listView->OptionsSelection()->MultiSelect()) {
            BeginUpdate();
            if (!Shift.Contains(ssCtrl)) {
                listView->Selection()->Clear();
                listView->SetFocusedItem(nullptr, false);
                listView->SetFocusedItem(group->FirstItem(), true);
            }
            group->SetSelected(true);
            EndUpdate();
        }
        return;
    case lvhtGroupCheckBox:
        if (Button == mbLeft && group) {
            BeginUpdate();
            group->SetCheckState(group->GetCheckState() == 1 ? 0 : 1);
            EndUpdate();
        }
        return;
    default: break;
    }
    // An index of -1 tells the helper that the press was not on a row; it can still open a
    // selection rectangle.
    FDragHelper->MouseDown(AInfo.Kind == lvhtCell || AInfo.Kind == lvhtImage ? AInfo.Index : -1, {AInfo.X, AInfo.Y},
                           Button);
}

void TNUXListViewTableViewInfo::MouseMove(TShiftState, Integer X, Integer Y)
{
    TNUXListViewHitInfo info;
    SetHotIndex(HitTestIndex(X, Y, info));
    FDragHelper->MouseMove({X, Y});
}

void TNUXListViewTableViewInfo::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Read first, because the helper's MouseUp cancels the drag and clears the flag. The release
    // that ends a drag must not count as a click.
    const bool dragged = FDragHelper->Dragging();
    FDragHelper->MouseUp();
    if (!dragged)
        MouseUpAt(Button, Shift, HitTestAt({X, Y}));
}

void TNUXListViewTableViewInfo::MouseUpAt(TMouseButton Button, TShiftState, const TNUXListViewHitInfo& AInfo)
{
    TNUXCustomListView* listView = ListView();
    if (AInfo.Kind == lvhtCell || AInfo.Kind == lvhtImage)
        listView->Navigation()->MouseUp(AInfo.Index, Button);
    else if (AInfo.Kind == lvhtNone && listView->Selection()->Count() > 1) {
        // Remembered before the next lines drop the selection and the focus. A click beside the
        // rows thus ends a multiple selection but puts the focus back on the same item.
        TNUXListViewItem* active = listView->GetActiveItem();
        BeginUpdate();
        listView->Selection()->Clear();
        listView->SetFocusedItem(nullptr, false);
        listView->SetFocusedItem(active, false);
        listView->DropSelectionEvents();
        EndUpdate();
    }
}

void TNUXListViewTableViewInfo::MouseLeave()
{
    FDragHelper->MouseLeave();
    SetHotIndex(-1);
}

void TNUXListViewTableViewInfo::DblClick(Integer X, Integer Y)
{
    FDragHelper->Cancel();
    DblClickAt(X, Y, HitTestAt({X, Y}));
}

void TNUXListViewTableViewInfo::DblClickAt(Integer X, Integer Y, const TNUXListViewHitInfo&)
{
    TNUXCustomListView* listView = ListView();
    // The double-click handler may free the list view. The link is asked afterwards whether the
    // component still exists, and the view is left alone if it does not.
    TNUXObjectLink* self = ObjectLinks()->Add(listView);
    if (listView->OnDblClick())
        listView->OnDblClick()(listView);
    if (self->Component()) {
        // The handler may have changed the rows: hit again.
        const TNUXListViewHitInfo info = HitTestAt({X, Y});
        if (info.Kind == lvhtCell) {
            // Replays the click on the cell, so that its row and column have the focus before
            // editing starts. The Cancel in between drops any drag the replayed press left
            // pending.
            MouseDownAt(mbLeft, {}, info);
            FDragHelper->Cancel();
            MouseUpAt(mbLeft, {}, info);
            listView->StartEditing();
        }
    }
    ObjectLinks()->Remove(self);
}

// --- Drag helper -----------------------------------------------------------------------------

TNUXListViewTableDragHelper::~TNUXListViewTableDragHelper()
{
    FreeAndNil(FDropTarget);
    FreeAndNil(FTimer);
}

// Decides what a left press may turn into: a selection rectangle, an item drag or nothing. The
// rectangle comes first and needs multi-select, SelectionRect and a press off the rows, beside the
// cell's text or with no focused column. An item drag needs a row and DragAllow. Nothing starts
// yet; FPending waits for MouseMove or MouseLeave.
void TNUXListViewTableDragHelper::MouseDown(Integer AIndex, const TPoint& P, TMouseButton Button)
{
    FPressedIndex = AIndex;
    if (Button != mbLeft) {
        FPending = false;
        return;
    }
    TNUXCustomListView* listView = ListView();
    listView->Hint()->HideCellHint();
    FPressPoint = P;
    FRectMode = false;
    bool rectangle = false;
    if (listView->OptionsSelection()->MultiSelect() && listView->OptionsSelection()->SelectionRect()) {
        TNUXListViewColumns* columns = listView->Columns();
        TNUXListViewColumnViewInfo* column = columns->IsValidIndex(listView->FocusedColumn())
                                                 ? listView->ColumnBar()->FindByColumn(
                                                       columns->Items(listView->FocusedColumn()))
                                                 : nullptr;
        if (AIndex < 0 || !column)
            rectangle = true;
        else {
            TSize size{};
            MeasureTextWithFont(listView->Font(), listView->Items()->GetItem(AIndex)->Text(column->Column()->Index()),
                                size);
            const TRect& b = column->Bounds();
            // Text narrower than half the column still claims that half for item drags. In a
            // column 200 wide, text of 60 gives a rectangle from 100 on, text of 150 from 150 on.
            rectangle = P.X >= b.Left + std::max<Integer>(size.cx, b.Width() / 2) && P.X < b.Right;
        }
    }
    if (rectangle) {
        FRectMode = true;
        const TPoint origin = listView->Table()->Origin();
        // Kept relative to the content's origin, so the corner stays on the same content while the
        // view scrolls: a press at Y 40 with the origin at -100 is stored as 140 and is drawn at
        // -20 once the origin is -160.
        FAnchor = {P.X - origin.X, P.Y - origin.Y};
        FreeAndNil(FTimer);
        FTimer = TNUXTimer::CreateEx(100, TNotifyEvent(this, &TNUXListViewTableDragHelper::TimerTick), false);
        FPending = true;
        FRangeEnd = -1;
    } else
        FPending = AIndex >= 0 && listView->OptionsBehavior()->DragAllow();
}

// Starts after a vertical move of more than one item height, 21 pixels for rows of 20. Movement to
// the side alone starts nothing until the mouse leaves the view.
void TNUXListViewTableDragHelper::MouseMove(const TPoint& P)
{
    if (FPending && !FDragging) {
        if (std::abs(P.Y - FPressPoint.Y) > ListView()->OptionsContent()->ItemHeight())
            StartDrag();
    }
    if (FDragging && FRectMode)
        UpdateRect(P);
}

void TNUXListViewTableDragHelper::MouseLeave()
{
    if (FPending && !FDragging)
        StartDrag();
}

// For a rectangle it just sets FDragging. For an item the drop source is asked first and has three
// answers: allowed with actions starts a drag that carries files, allowed with none ends the
// matter, and not allowed falls back to the control's own drag.
void TNUXListViewTableDragHelper::StartDrag()
{
    TNUXCustomListView* listView = ListView();
    // GetKeyState is negative while the key is down. If the button is up by now, the pending press
    // is stale.
    if (GetKeyState(VK_LBUTTON) >= 0) {
        Cancel();
        return;
    }
    if (!FRectMode) {
        bool allow = false;
        TNUXDropSourceActions actions{dsaCopy};
        listView->DoDropSourceStart(allow, actions);
        FPending = false;
        if (allow) {
            // The files go out on a drag thread of their own.
            if (actions.Empty())
                return;
            // Set before the drag is handed over, because OwnDrop moves nothing while it is false;
            // DropSourceEnd clears it.
            FDragging = true;
            StartDragDrop(nullptr, static_cast<INUXDropSourceOperation*>(this), actions);
            return;
        }
        if (listView->ColumnBar()->Dragger()->Dragging())
            return;
        // Set before BeginDrag so that the navigation's MouseUp does not reduce the selection that
        // is being dragged.
        listView->Navigation()->SetControlDragStarting(true);
        listView->BeginDrag(true);
        return;
    }
    FDragging = true;
}

// Redraws the rectangle and selects the rows it spans. A point above the view stands for the first
// row, and one below all the content for the last if the press was on a row. When no row can be
// named the selection stays, while the rectangle still follows the mouse.
void TNUXListViewTableDragHelper::UpdateRect(const TPoint& P)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewTableViewInfo* table = listView->Table();
    TNUXListViewItems* items = listView->Items();
    const TPoint origin = table->Origin();
    TNUXListViewItem* item = nullptr;
    Integer row = -1;
    if (items->FindItemAtPoint({P.X - origin.X, P.Y - origin.Y}, item))
        row = item->Index();
    else if (P.Y < 0)
        row = items->Count() > 0 ? 0 : -1;
    else if (P.Y - origin.Y >= table->ContentSize().cy && FPressedIndex >= 0)
        row = items->Count() - 1;
    TNUXListViewSelectionViewInfo* selection = table->Selection();
    const TRect old = selection->Rect;
    const TPoint anchor{FAnchor.X + origin.X, FAnchor.Y + origin.Y};
    selection->Rect = {std::min(anchor.X, P.X), std::min(anchor.Y, P.Y), std::max(anchor.X, P.X), std::max(anchor.Y, P.Y)};
    selection->Visible = true;
    listView->InvalidateRect({old.Left - 2, old.Top - 2, old.Right + 2, old.Bottom + 2});
    listView->InvalidateRect(
        {selection->Rect.Left - 2, selection->Rect.Top - 2, selection->Rect.Right + 2, selection->Rect.Bottom + 2});
    const TRect& content = table->ContentRect();
    FScrollStep = P.Y < content.Top ? -1 : (P.Y >= content.Bottom ? 1 : 0);
    if (FTimer)
        FTimer->SetEnabled(FScrollStep != 0);
    // The selection is rebuilt only when another row is reached. Starting from empty lets rows
    // drop out again: pressed on 4, moving to 7 selects 4 to 7, and going back to 2 leaves 2 to 4.
    // A press off the rows counts as one on the last row.
    if (row >= 0 && row != FRangeEnd) {
        FRangeEnd = row;
        const Integer pressed = FPressedIndex >= 0 ? FPressedIndex : items->Count() - 1;
        listView->BeginUpdate();
        listView->Selection()->Clear();
        for (Integer i = std::min(row, pressed); i <= std::max(row, pressed); ++i)
            listView->SetSelected(items->GetItem(i), true);
        listView->EndUpdate();
    }
}

// Scrolls one row per tick and then repeats UpdateRect at the cursor, since a mouse that rests
// outside sends no moves. The inner max keeps the upper bound at 0 for an empty list; std::clamp
// must not get an upper bound below the lower one.
void TNUXListViewTableDragHelper::TimerTick(TObject*)
{
    TNUXListViewTableViewInfo* table = ListView()->Table();
    ListView()->ScrollTo(std::clamp(table->TopIndex() + FScrollStep, 0, std::max(ListView()->GetItemCount() - 1, 0)));
    const TPoint p = ListView()->ScreenToClient(Mouse.CursorPos());
    UpdateRect(p);
}

// With reordering on, the list view becomes a drop target for the time of its own drag;
// DropSourceEnd removes the target again.
void TNUXListViewTableDragHelper::DropSourceBegin()
{
    FDroppedOnSelf = false;
    if (!ListView()->OptionsBehavior()->DragDropReordering())
        return;
    FDropTarget = New<TNUXDropTarget>(nullptr);
    FDropTarget->SetTarget(ListView());
    FDropTarget->SetOnOver(TNUXDropTargetOverEvent(this, &TNUXListViewTableDragHelper::OwnDragOver));
    FDropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TNUXListViewTableDragHelper::OwnDrop));
}

// Asks the list view's own DragOver, with itself as the source. The answer can take Allow away but
// not grant it.
void TNUXListViewTableDragHelper::OwnDragOver(TObject*, TShiftState, const TPoint& P, UnicodeString&, bool& Allow,
                                              TNUXDropAction&)
{
    bool accept = false;
    ListView()->DragOver(ListView(), P.X, P.Y, dsDragMove, accept);
    Allow = Allow && accept;
}

void TNUXListViewTableDragHelper::OwnDrop(TObject*, TShiftState, const TPoint& P, TNUXDropAction)
{
    FDroppedOnSelf = true;
    if (FDragging)
        ListView()->DragDrop(ListView(), P.X, P.Y);
}

void TNUXListViewTableDragHelper::DropSourceEnd(DWORD AEffect, TShiftState)
{
    FreeAndNil(FDropTarget);
    FDragging = false;
    // A reorder moved items, not the files they stand for.
    ListView()->DoDropSourceFinish((AEffect & DROPEFFECT_MOVE) != 0 && !FDroppedOnSelf);
}

void TNUXListViewTableDragHelper::DropSourceGetFiles(TNUXStringList* AFiles) { ListView()->DoDropSourceData(AFiles); }

void TNUXListViewTableDragHelper::MouseUp() { Cancel(); }

// Also serves as the normal end of a press, through MouseUp, and can be called when nothing is
// going on. The view is repainted only if a rectangle was showing.
void TNUXListViewTableDragHelper::Cancel()
{
    const bool shown = ListView()->Table() && ListView()->Table()->Selection()->Visible;
    FDragging = FPending = false;
    if (shown) {
        TNUXListViewSelectionViewInfo* selection = ListView()->Table()->Selection();
        selection->Visible = false;
        ListView()->Invalidate();
    }
    FreeAndNil(FTimer);
}

// --- Reordering ------------------------------------------------------------------------------

void TNUXCustomListView::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
    if (!FOptionsBehavior->DragDropReordering()) {
        TNUXCustomControl::DragOver(Source, X, Y, State, Accept);
        return;
    }
    TNUXListViewHitInfo info;
    const Integer index = FTable->HitTestIndex(X, Y, info);
    Accept = Source == this && info.Kind == lvhtCell;
    if (FOptionsView->HotTrackSelection())
        FTable->SetHotIndex(index);
}

void TNUXCustomListView::DragDrop(TObject* Source, Integer X, Integer Y)
{
    TNUXListViewHitInfo info;
    const Integer index = FTable->HitTestIndex(X, Y, info);
    if (!FOptionsBehavior->DragDropReordering() || info.Kind != lvhtCell) {
        TNUXCustomControl::DragDrop(Source, X, Y);
        return;
    }
    MoveSelectedTo(index);
    OnDragDropReorderingDone(this);
}

// --- Column dragger --------------------------------------------------------------------------

TNUXListViewDragWindow::TNUXListViewDragWindow(TWinControl* AOwnerWindow) : TNUXForm(nullptr, 0)
{
    FOwnerHandle = AOwnerWindow->Handle();
    SetBorderStyle(bsNone);
    SetAlphaBlend(true);
    SetAlphaBlendValue(Alpha);
}

TNUXListViewDragWindow::~TNUXListViewDragWindow() { Free(FBitmap); }

void TNUXListViewDragWindow::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // The style is replaced, not extended, which leaves a bare popup without caption or border.
    // The extended flags keep it topmost, out of the taskbar and from being activated by a click.
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
}

// Takes over ABitmap and frees the one before, so the caller must not free it or pass the same
// bitmap twice. The window takes the bitmap's size; a shaped one also gets a region made from it,
// which the system then owns.
void TNUXListViewDragWindow::SetBitmap(TBitmap* ABitmap, bool AShaped)
{
    Free(FBitmap);
    FBitmap = ABitmap;
    SetBounds(Left(), Top(), ABitmap->Width(), ABitmap->Height());
    if (AShaped)
        SetWindowRgn(Handle(), CreateRegionFromBitmap(ABitmap), 1);
}

void TNUXListViewDragWindow::ShowAt(const TPoint& P)
{
    SetWindowPos(Handle(), HWND_TOPMOST, P.X, P.Y, Width(), Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TNUXListViewDragWindow::HideWindow()
{
    if (HandleAllocated())
        ShowWindow(Handle(), SW_HIDE);
}

void TNUXListViewDragWindow::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a bitmap; they validate the window, and without
        // them the system would keep sending WM_PAINT.
        const HDC dc = BeginPaint(Handle(), &ps);
        if (FBitmap)
            BitBltBitmap(dc, FBitmap, ClientRect());
        EndPaint(Handle(), &ps);
        return;
    }
    case WM_ACTIVATE:
        // The activation goes back to the window that lost it.
        if (LOWORD(Message.WParam) != WA_INACTIVE && Message.LParam)
            SetActiveWindow(HWND(Message.LParam));
        break;
    default: break;
    }
    TNUXForm::Dispatch(Message);
}

TNUXListViewColumnDragger::~TNUXListViewColumnDragger() { FreeWindows(); }

void TNUXListViewColumnDragger::RegisterDropTarget(INUXistViewColumnDropTarget* ATarget)
{
    if (std::find(FDropTargets.begin(), FDropTargets.end(), ATarget) == FDropTargets.end())
        FDropTargets.push_back(ATarget);
}

// Also forgets it as the current target; otherwise the next DragMove or EndDrag would call a
// target that may be gone.
void TNUXListViewColumnDragger::UnregisterDropTarget(INUXistViewColumnDropTarget* ATarget)
{
    std::erase(FDropTargets, ATarget);
    if (FDropTarget == ATarget)
        FDropTarget = nullptr;
}

// Refuses a column that cannot be resized, and a move when CustomizationPosition is off. A move
// prepares its windows now and waits for the threshold; a resize passes CheckStart at once.
void TNUXListViewColumnDragger::BeginDrag(Integer X, Integer Y, TNUXListViewColumnViewInfo* AColumn, Byte AKind)
{
    if (!AColumn || (AKind == dkResize && !AColumn->Column()->CanResize()) ||
        (AKind == dkMove && !ListView()->OptionsColumns()->CustomizationPosition()))
        return;
    ListView()->Hint()->HideCellHint();
    FColumn = AColumn;
    FKind = AKind;
    FPending = true;
    FDragging = false;
    FPressPoint = {X, Y};
    if (AKind == dkMove) {
        // Keeps the grabbed spot under the cursor: a header at 100 pressed at 130 gives 30, so
        // with the cursor at 500 the image stands at 470.
        FOffset = {X - AColumn->Bounds().Left, Y - AColumn->Bounds().Top};
        PrepareWindows();
    }
    CheckStart(X, Y);
}

void TNUXListViewColumnDragger::PrepareWindows()
{
    TNUXCustomListView* listView = ListView();
    const TRect& header = FColumn->Bounds();
    auto* image = New<TBitmap>();
    image->SetPixelFormat(pf32bit);
    image->SetSize(header.Width(), header.Height());
    // The header drawn as the bar draws it, moved to the bitmap's corner.
    const HDC dc = image->Canvas()->Handle();
    POINT origin;
    // Shifts the drawing so that the header's corner falls on 0,0 of the bitmap: a header at 240
    // draws at 240 and lands at 0. The origin is put back before the frame, which uses bitmap
    // coordinates.
    SetWindowOrgEx(dc, header.Left, header.Top, &origin);
    FColumn->Draw(image->Canvas());
    SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
    FrameRectWithColor(dc, {0, 0, header.Width(), header.Height()}, clGray);
    FDragImage = New<TNUXListViewDragWindow>(listView);
    FDragImage->SetBitmap(image, false);

    auto* arrows = New<TBitmap>();
    arrows->SetPixelFormat(pf24bit);
    arrows->SetSize(9, header.Height() + 2 * ArrowsOverhang);
    FillRectWithColor(arrows->Canvas()->Handle(), {0, 0, arrows->Width(), arrows->Height()}, clFuchsia);
    TBitmap piece;
    piece.LoadFromResourceName(HInstance, u"LISTVIEW_ARROWDOWN");
    BitBltBitmap(arrows->Canvas()->Handle(), &piece, {0, 0, piece.Width(), piece.Height()});
    piece.LoadFromResourceName(HInstance, u"LISTVIEW_ARROWUP");
    BitBltBitmap(arrows->Canvas()->Handle(), &piece,
                 {0, arrows->Height() - piece.Height(), piece.Width(), arrows->Height()});
    FArrows = New<TNUXListViewDragWindow>(listView);
    FArrows->SetBitmap(arrows, true);
}

void TNUXListViewColumnDragger::FreeWindows()
{
    FreeAndNil(FDragImage);
    FreeAndNil(FArrows);
}

// A resize starts with the press. A move starts once X has changed by more than the system's drag
// width; movement up or down does not count. FPending is cleared with the start, so DragMove does
// not come back here and the targets get DragBegin once per drag.
void TNUXListViewColumnDragger::CheckStart(Integer X, Integer)
{
    if (FKind == dkResize || std::abs(X - FPressPoint.X) > GetSystemMetrics(SM_CXDRAG)) {
        FDragging = true;
        FPending = false;
        if (FKind == dkMove)
            for (INUXistViewColumnDropTarget* target : FDropTargets)
                target->DragBegin();
    }
    if (FDragImage && !FDragging)
        FDragImage->HideWindow();
}

void TNUXListViewColumnDragger::DragMove(Integer X, Integer Y)
{
    if (FPending && !FDragging)
        CheckStart(X, Y);
    if (!FDragging || !FColumn)
        return;
    if (FKind == dkResize) {
        // The width stays at 2 or more: dragging to 90 with the left edge at 100 gives 2, not -10.
        const Integer width = std::max(X - FColumn->Bounds().Left, 2);
        FColumn->SetWidth(width);
        FColumn->Column()->SetWidth(width);
        return;
    }
    INUXistViewColumnDropTarget* target = nullptr;
    // The loop goes on after a target has accepted, so the last one to accept wins. The previous
    // target is then told to leave before it is replaced.
    for (INUXistViewColumnDropTarget* candidate : FDropTargets)
        if (candidate->DragOver(X, Y, FColumn->Column()))
            target = candidate;
    if (FDropTarget && FDropTarget != target)
        FDropTarget->DragLeave();
    FDropTarget = target;
    if (FDragImage) {
        const TPoint cursor = MouseCursorPos();
        FDragImage->ShowAt({cursor.X - FOffset.X, cursor.Y - FOffset.Y});
    }
    PlaceArrows(X, Y);
}

void TNUXListViewColumnDragger::PlaceArrows(Integer X, Integer Y)
{
    if (!FArrows)
        return;
    TNUXCustomListView* listView = ListView();
    TNUXListViewColumnViewInfo* over = nullptr;
    if (!PtInRect(listView->ClientRect(), {X, Y}) || !listView->ColumnBar()->FindColumnViewInfo({X, Y}, over)) {
        FArrows->HideWindow();
        return;
    }
    const TRect& header = over->Bounds();
    // The arrows mark the side where the column would come to stand: position 1 dragged over 3
    // shows them at the right edge, dragged over 0 at the left.
    const bool after = FColumn->Column()->DrawIndex() < over->Column()->DrawIndex();
    const Integer edge = after ? header.Right : header.Left;
    const TPoint at = listView->ClientToScreen(TPoint{edge - FArrows->Width() / 2 - 1, header.Top - ArrowsOverhang});
    FArrows->ShowAt(at);
}

void TNUXListViewColumnDragger::EndDrag(Integer X, Integer Y)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewColumnBarViewInfo* bar = listView->ColumnBar();
    // The state is copied and reset before a target is called, so one that looks at the dragger
    // during Drop finds no drag running. FDropTarget is still needed and is cleared at the end.
    const bool finished = FDragging;
    const Byte kind = FKind;
    TNUXListViewColumn* column = FColumn ? FColumn->Column() : nullptr;
    FreeWindows();
    FDragging = FPending = false;
    FKind = dkNone;
    FColumn = nullptr;
    // With automatic widths, a finished resize writes the widths now on display back to all the
    // columns of the bar, not just to the one that was dragged.
    if (finished && kind == dkResize && listView->OptionsColumns()->AutoWidth()) {
        listView->BeginUpdate();
        for (Integer i = 0; i < bar->ColumnCount(); ++i)
            bar->Columns(i)->Column()->SetWidth(bar->Columns(i)->Width());
        listView->Changed(lvcPositions);
        listView->EndUpdate();
    } else if (finished && kind == dkMove && column) {
        if (FDropTarget)
            FDropTarget->Drop(X, Y, column);
        for (INUXistViewColumnDropTarget* target : FDropTargets)
            target->DragEnd();
    }
    FDropTarget = nullptr;
    if (listView->Table())
        listView->Table()->UpdateScrollBars();
}

void TNUXListViewColumnDragger::Cancel()
{
    FreeWindows();
    FDragging = FPending = false;
    FKind = dkNone;
    FColumn = nullptr;
    FDropTarget = nullptr;
}

// --- Cell hints ------------------------------------------------------------------------------

namespace {

// A hint stays for about three seconds, 10 ticks of 300 milliseconds, or less if the mouse leaves
// the list view.
constexpr Cardinal HintShowTick = 300;
constexpr Integer HintShowTicks = 10;

} // namespace

void TNUXCustomListView::UpdateHint(Integer X, Integer Y)
{
    TNUXListViewHintData data;
    TNUXListViewPartViewInfo* part = FOptionsBehavior->CellsHint() ? FParts->PartAt(X, Y) : nullptr;
    if (part && part->GetHint(X, Y, data))
        FHint->ShowCellHint(data);
    else
        FHint->HideCellHint();
}

TNUXListViewHint::TNUXListViewHint(TNUXCustomListView* AListView)
    : TNUXListViewSubComponent(AListView),
      FTimer(TNUXTimer::CreateEx(1000, TNotifyEvent(this, &TNUXListViewHint::TimerTick), false)),
      FApplicationEvents(New<TApplicationEvents>(nullptr))
{
    FApplicationEvents->SetOnDeactivate(TNotifyEvent(this, &TNUXListViewHint::ApplicationDeactivated));
}

TNUXListViewHint::~TNUXListViewHint()
{
    // The application events go first so that no deactivation arrives during teardown; the timer
    // goes last because HideCellHint still uses it.
    Free(FApplicationEvents);
    HideCellHint();
    Free(FTimer);
}

void TNUXListViewHint::ShowCellHint(const TNUXListViewHintData& AData)
{
    if (FHasData && !FData.SameAs(AData))
        HideCellHint();
    FData = AData;
    FHasData = true;
    if (!FWindow) {
        FState = 0;
        // Switching the timer off and on restarts the wait, so the hint appears after the mouse
        // has rested for HintPause. The pause is kept at 1 or more, because a timer with interval
        // 0 does not run.
        FTimer->SetEnabled(false);
        FTimer->SetInterval(Cardinal(std::max(Application->HintPause(), 1)));
        FTimer->SetEnabled(true);
    }
}

void TNUXListViewHint::HideCellHint()
{
    FTimer->SetEnabled(false);
    FHasData = false;
    FState = 0;
    FreeAndNil(FWindow);
}

bool TNUXListViewHint::DataAtCursor(TNUXListViewHintData& AData)
{
    TNUXCustomListView* listView = ListView();
    if (!listView->HandleAllocated())
        return false;
    const TPoint p = listView->ScreenToClient(Mouse.CursorPos());
    TNUXListViewPartViewInfo* part = listView->Parts()->PartAt(p.X, p.Y);
    return part && part->GetHint(p.X, p.Y, AData);
}

void TNUXListViewHint::TimerTick(TObject*)
{
    TNUXListViewHintData current;
    // State 0 is the end of the wait. The rows may have scrolled or changed meanwhile, so the data
    // is fetched again at the cursor and must match what was asked for. State 1 counts down the
    // time on show.
    if (FState == 0) {
        if (!FHasData || !DataAtCursor(current) || !current.SameAs(FData)) {
            HideCellHint();
            return;
        }
        if (!FWindow)
            FWindow = New<TNUXHintWindow>(nullptr);
        // Eight to the left makes up for the hint window's indent, so its text begins at the same
        // X as the text it repeats.
        FWindow->ShowFloatHintAt(FData.Text, {FData.ScreenPoint.X - 8, FData.ScreenPoint.Y - 5});
        FState = 1;
        FTicks = HintShowTicks;
        FTimer->SetInterval(HintShowTick);
        return;
    }
    TNUXCustomListView* listView = ListView();
    const bool inside = listView->HandleAllocated() &&
                        PtInRect(listView->ClientRect(), listView->ScreenToClient(Mouse.CursorPos()));
    if (!inside || --FTicks <= 0)
        HideCellHint();
}

bool TNUXListViewColumnBarViewInfo::GetHint(Integer X, Integer Y, TNUXListViewHintData& AData)
{
    TNUXListViewColumnViewInfo* info;
    if (!FindColumnViewInfo({X, Y}, info) || !info->Column()->ShowText())
        return false;
    TSize size;
    MeasureTextWithFont(ListView()->Font(), info->Column()->Caption(), size);
    if (size.cx <= info->TextRect().Width())
        return false;
    AData = {info->Column(), -1, info->Column()->Caption(), ListView()->ClientToScreen(TPoint{info->TextRect().Left, info->TextRect().Top})};
    return true;
}

bool TNUXListViewTableViewInfo::GetHint(Integer X, Integer Y, TNUXListViewHintData& AData)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewHitInfo info;
    const Integer index = HitTestIndex(X, Y, info);
    TNUXListViewColumnViewInfo* column = nullptr;
    if (info.Kind != lvhtCell)
        return false;
    for (Integer i = 0; i < listView->ColumnBar()->ColumnCount(); ++i)
        if (const TRect& b = listView->ColumnBar()->Columns(i)->Bounds(); X >= b.Left && X < b.Right)
            column = listView->ColumnBar()->Columns(i);
    if (!column)
        return false;
    const Integer columnIndex = column->Column()->Index();
    TNUXListViewEditingController* editing = listView->EditingController();
    // No hint over the cell being edited, where the editor stands in place of the text.
    if (editing->Editor() && editing->Row() == index && editing->Column() == columnIndex)
        return false;
    TNUXListViewItem* item = listView->Items()->GetItem(index);
    const TRect& margins = listView->ItemsViewInfo()->MarginsOf(columnIndex);
    // The space for text is the column less both margins: from 100 to 200 with 4 on each side it
    // is 92, so text of 93 gets a hint and text of 92 does not.
    const Integer textLeft = column->Bounds().Left + margins.Left;
    const Integer textWidth = column->Bounds().Right - margins.Right - textLeft;
    const UnicodeString text = item->Text(columnIndex);
    TSize size;
    MeasureTextWithFont(listView->Font(), text, size);
    if (size.cx <= textWidth)
        return false;
    AData = {item, columnIndex, text, listView->ClientToScreen({textLeft, item->GetContentRect().Top})};
    return true;
}

// --- In-place editing ------------------------------------------------------------------------

void TNUXCustomListView::StartEditing()
{
    TNUXListViewItem* item = GetActiveItem();
    if (!FOptionsBehavior->InplaceEditing() || !item || !FColumns->IsValidIndex(FFocusedColumn))
        return;
    if (CanFocus())
        SetFocus();
    TRect r;
    FTable->GetCellRect(item->Index(), FFocusedColumn, r);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    if (FOptionsView->Cells().Contains(vlcHorz))
        --r.Bottom;
    if (FOptionsView->Cells().Contains(vlcVert))
        --r.Right;
    FEditingController->Start(item->Index(), FFocusedColumn, r);
    FHint->HideCellHint();
}

bool TNUXCustomListView::CreateEditor(const TNUXInplaceInfo& AParams, TWinControl*& AEditor)
{
    bool handled = false;
    // The handler has three ways out: return its own editor, set handled and return none to forbid
    // editing, or do neither and get the built-in edit. The initialise event runs for both kinds
    // of editor.
    AEditor = OnEditCreate(this, AParams, handled);
    if (!AEditor && !handled) {
        auto* edit = New<TNUXListViewCellEdit>(this);
        edit->Setup(this, AParams);
        AEditor = edit;
    }
    if (AEditor)
        OnEditInitialize(this, AParams, AEditor);
    return AEditor != nullptr;
}

TNUXListViewEditingController::~TNUXListViewEditingController() { CloseEditor(); }

void TNUXListViewEditingController::Start(Integer ARow, Integer AColumn, const TRect& R)
{
    // Must come first: closing may still write the old value, using the item and column that the
    // next lines overwrite.
    CloseEditor();
    TNUXCustomListView* listView = ListView();
    FRow = ARow;
    FColumn = AColumn;
    FCellRect = R;
    FItem = listView->Items()->GetItem(ARow);
    FHasValue = false;
    FClosing = false;
    TNUXInplaceInfo params;
    params.Bounds = R;
    params.ColumnIndex = AColumn;
    params.Parent = listView;
    params.RowIndex = ARow;
    params.OnApply = TNotifyEvent(this, &TNUXListViewEditingController::Apply);
    params.OnKeyDown = TKeyEvent(this, &TNUXListViewEditingController::EditKeyDown);
    params.OnCancel = TNotifyEvent(this, &TNUXListViewEditingController::Cancel);
    TWinControl* editor = nullptr;
    if (!listView->CreateEditor(params, editor))
        return;
    FEditor = editor;
    if (editor->Parent() != listView)
        editor->SetParent(listView);
    if (auto* inplace = dynamic_cast<INUXInplaceControl*>(editor)) {
        // The value goes in before the editor shows and the focus comes after it, since a hidden
        // control cannot take the focus.
        inplace->InplaceSetValue(FItem->Text(AColumn));
        editor->Show();
        inplace->InplaceSetFocus();
    } else
        editor->Show();
}

// Runs inside an event of the editor, so the editor cannot be freed here. The value is read now
// and the rest is posted: first the message to apply, then the one to close. FClosing keeps
// CloseEditor from reading the value a second time.
void TNUXListViewEditingController::Apply(TObject*)
{
    FClosing = true;
    TNUXCustomListView* listView = ListView();
    if (auto* inplace = dynamic_cast<INUXInplaceControl*>(FEditor)) {
        FValue = inplace->InplaceGetValue();
        FHasValue = true;
    }
    if (listView->HandleAllocated()) {
        PostMessage(listView->Handle(), ListViewApplyDataMessage(), 0, 0);
        PostMessage(listView->Handle(), ListViewCloseEditorMessage(), 0, 0);
    }
}

void TNUXListViewEditingController::Cancel(TObject*)
{
    // With FClosing set and no value stored, CloseEditor reads nothing and ApplyValue returns, so
    // the typed text is dropped.
    FClosing = true;
    if (ListView()->HandleAllocated())
        PostMessage(ListView()->Handle(), ListViewCloseEditorMessage(), 0, 0);
}

void TNUXListViewEditingController::EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
    ListView()->OnEditKeyDown(Sender, Key, Shift);
}

void TNUXListViewEditingController::ApplyValue()
{
    if (!FHasValue)
        return;
    // Cleared before the write, so the value is applied once even if CloseEditor leads here again.
    FHasValue = false;
    TNUXListViewItem* item = FItem;
    FItem = nullptr;
    // The value belongs to the item that was edited; by now it may stand
    // at another row, or be gone.
    if (!item)
        return;
    UnicodeString value = FValue;
    ListView()->DoEditApply(FColumn, item->Index(), value);
    // DoEditApply may run code that deletes the item, so the pointer is looked up in the list
    // before the object is touched again.
    if (ListView()->Items()->IndexOf(item) >= 0)
        item->SetText(FColumn, value);
}

void TNUXListViewEditingController::CloseEditor()
{
    TWinControl* editor = FEditor;
    if (!editor)
        return;
    // Cleared first: moving the focus and hiding the editor can bring calls back here, and those
    // must find nothing left to close.
    FEditor = nullptr;
    TNUXCustomListView* listView = ListView();
    auto* inplace = dynamic_cast<INUXInplaceControl*>(editor);
    // The exchange marks the edit as closing and tells whether Apply or Cancel had done so before.
    // If neither had, the current text counts as entered. While the list view is being destroyed
    // no value is read or written.
    if (!std::exchange(FClosing, true) && inplace && !IsDestroying(listView)) {
        FValue = inplace->InplaceGetValue();
        FHasValue = true;
    }
    // The focus comes back from the editor, never from another control.
    TWinControl* active = Screen->ActiveControl();
    if (active && (active == editor || editor->ContainsControl(active)) && listView->CanFocus())
        listView->SetFocus();
    editor->Hide();
    Free(editor);
    // A value applied as the editor was left is written before the rows
    // change under it (a click elsewhere that selects another object).
    if (!IsDestroying(listView))
        ApplyValue();
}

// Drops the pending value along with the item, so ApplyValue cannot write through a pointer to a
// deleted one. The editor itself stays open.
void TNUXListViewEditingController::ItemDeleted(TNUXListViewItem* AItem)
{
    if (AItem == FItem) {
        FItem = nullptr;
        FHasValue = false;
    }
}

TNUXListViewCellEdit::TNUXListViewCellEdit(TComponent* AOwner)
    : TNUXPanel(AOwner), FTextBox(New<TCustomEdit>(this)), FOkLabel(New<TNUXLabel>(this))
{
}

void TNUXListViewCellEdit::Setup(TNUXCustomListView* AListView, const TNUXInplaceInfo& AParams)
{
    // The controller's Start passes a local variable, so the callbacks in it have to be kept here
    // for the events that come later.
    FParams = AParams;
    SetParent(AListView);
    SetBounds(AParams.Bounds.Left, AParams.Bounds.Top, AParams.Bounds.Width(), AParams.Bounds.Height());
    SetBorders({});
    Style()->SetColor(0, clNone);
    Style()->SetColor(1, clNone);
    Style()->SetColor(3, clNone);
    Style()->SetColor(2, AListView->Style()->GetContentColor(true));
    const Integer height = AParams.Bounds.Height();
    FOkLabel->SetParent(this);
    FOkLabel->SetCaption(u"ok");
    FOkLabel->Font()->SetStyle({fsBold});
    FOkLabel->Font()->SetColor(AListView->Style()->GetTextColor(true));
    FOkLabel->SetAlignment(taCenter);
    FOkLabel->SetTransparent(true);
    FOkLabel->SetCursor(crHandPoint);
    FOkLabel->SetAlign(alRight);
    FOkLabel->SetWidth(height + 3);
    FOkLabel->SetOnClick(TNotifyEvent(this, &TNUXListViewCellEdit::OkClick));
    FTextBox->SetParent(this);
    FTextBox->SetBorderStyleNone(true);
    FTextBox->SetAlign(alClient);
    FTextBox->SetFont(AListView->Font());
    FTextBox->SetColor(AListView->Style()->GetContentColor(true));
    FTextBox->SetOnKeyDown(TKeyEvent(this, &TNUXListViewCellEdit::TextBoxKeyDown));
    FTextBox->SetOnExit(TNotifyEvent(this, &TNUXListViewCellEdit::TextBoxExit));
}

UnicodeString TNUXListViewCellEdit::InplaceGetValue() { return FTextBox->Text(); }

void TNUXListViewCellEdit::InplaceSetFocus()
{
    if (FTextBox->CanFocus())
        FTextBox->SetFocus();
    FTextBox->SelectAll();
}

void TNUXListViewCellEdit::InplaceSetValue(const UnicodeString& AValue) { FTextBox->SetText(AValue); }

void TNUXListViewCellEdit::TextBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
    // FClosing lets an edit end once. After Enter or Escape the text box loses the focus as the
    // editor closes, and TextBoxExit would otherwise cancel a value just applied.
    if (Key == VK_RETURN && !FClosing) {
        FClosing = true;
        FParams.OnApply(this);
    } else if (Key == VK_ESCAPE && !FClosing) {
        FClosing = true;
        FParams.OnCancel(this);
    }
    // The key is passed on even after Enter or Escape; that works because the controller's Apply
    // and Cancel post the closing and leave this object alive.
    FParams.OnKeyDown(Sender, Key, Shift);
}

// Leaving the text box cancels the edit. The ok label is a graphic control without a window of its
// own, so clicking it does not take the focus away and OkClick still comes in time.
void TNUXListViewCellEdit::TextBoxExit(TObject*)
{
    if (FClosing)
        return;
    FClosing = true;
    FParams.OnCancel(this);
}

void TNUXListViewCellEdit::OkClick(TObject*)
{
    if (FClosing)
        return;
    FClosing = true;
    FParams.OnApply(this);
}

} // namespace v3
