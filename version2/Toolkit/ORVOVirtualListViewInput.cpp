// The list view's mouse and keys: hit tests, selection, column resize and
// move, the column chooser, row dragging and in-place editing.
#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/Input.h"
#include "version2/Toolkit/DrelvoEditors.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

// Turns window messages into selection changes, column changes, row moves and cell edits. Dispatch
// receives the messages, and a mouse press goes through HitTest, whose code decides whether the
// navigator, the column drag helper, a check box or a group acts on it. A press leaves state that
// the release completes, such as DoubleClickPress, PressedWasSelected, a pending column drag and
// an armed row drag, so press, move and release work as one sequence. Row and column code share
// the focused row, the focused column and the shift anchor. An editor opened by ShowEditor writes
// back through Apply and is destroyed later by a posted message.
IMPLEMENT_CLASS(TORVOVirtualListViewColumnsDragHelper)
IMPLEMENT_CLASS(TORVOVirtualListViewNavigateBehavior)
IMPLEMENT_CLASS(TORVOVirtualListViewEditOptions)
IMPLEMENT_CLASS(TORVOVirtualListViewCustomEditor, [](TClassBuilder<TORVOVirtualListViewCustomEditor>& c) {
    c.Implements<IMyInplaceControl>();
})

namespace {
bool KeyHeld(int AKey) { return GetKeyState(AKey) < 0; }
bool ShiftHeld() { return KeyHeld(VK_SHIFT); }
bool CtrlHeld() { return KeyHeld(VK_CONTROL); }
} // namespace

// --- Hit tests ---------------------------------------------------------------

Integer TORVOVirtualListViewViewInfo::HitTest(Integer X, Integer Y, Integer& AIndex)
{
    // AIndex means different things by result: a column index for header hits, a row for lvhtRow
    // and lvhtCheckBox, a group index for lvhtGroup, and -1 for lvhtNone and lvhtCheckAll. Callers
    // have to look at the code before using it.
    AIndex = -1;
    const TRect& header = FColumns->HeaderRect;
    if (!IsEmptyRect(header) && X >= header.Left && X <= header.Right && Y >= header.Top && Y <= header.Bottom) {
        // The check-all box lies inside the header, so it is tested before the column lookup;
        // otherwise a click on it would count as a click on the column beneath.
        if (PtInRectEx(FColumns->CheckAllRect, {X, Y}) && FOwner->ColumnOptions()->ShowCheckBoxAtColumn())
            return lvhtCheckAll;
        TORVOVirtualListViewColumn* column = FColumns->ColumnAt(X);
        if (!column)
            return lvhtNone;
        AIndex = column->Index();
        // A resize is offered at the right edge of the column under X. The strip just right of a
        // border belongs to the next column and gives a plain header hit.
        return column->HeaderRect.Right - X < ListViewResizeEdge ? lvhtHeaderEdge : lvhtHeader;
    }
    return ItemsHitTest(X, Y, AIndex);
}

// Looks through the rows from the last visible one up to TopIndex and returns the first part that
// contains the point. Rows that are not laid out have no usable rectangles and are skipped.
Integer TORVOVirtualListViewViewInfo::ItemsHitTest(Integer X, Integer Y, Integer& AIndex)
{
    AIndex = -1;
    const TPoint p{X, Y};
    const Integer last = std::min(FOwner->ItemCount() - 1, CalculateVisibleRange().LastVisible);
    for (Integer i = last; i >= FOwner->TopIndex(); --i) {
        TORVOVirtualLVItem* item = FOwner->GetItem(i);
        if (!LaidOut(item))
            continue;
        AIndex = i;
        // The check box sits within the row's content area, so it has to be tried first or lvhtRow
        // would hide it.
        if (PtInRectEx(CheckBoxRect(item), p))
            return lvhtCheckBox;
        if (PtInRectEx(ContentRect(item), p))
            return lvhtRow;
        if (PtInRectEx(GroupBandRect(item), p)) {
            AIndex = FOwner->Groups().IndexOf(item->Group());
            return lvhtGroup;
        }
    }
    // The loop leaves AIndex at the last row it tried, so a miss has to put -1 back.
    AIndex = -1;
    return lvhtNone;
}

// --- Mouse -------------------------------------------------------------------

void TORVOVirtualListViewViewInfo::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // The second press of a double click just sets a flag; MouseUp does the work. This early
    // return also means that no selection change or column drag starts from that press.
    if (AShift.Contains(ssDouble)) {
        DoubleClickPress = true;
        return;
    }
    Integer index;
    const Integer hit = HitTest(X, Y, index);
    // Rows get presses of any button because the navigator also handles the right one. Everything
    // below reacts to the left button alone.
    if (hit == lvhtRow) {
        FOwner->Navigate()->MouseDown(index, X, AButton);
        return;
    }
    if (AButton != mbLeft)
        return;
    switch (hit) {
    case lvhtCheckBox: FOwner->GetItem(index)->SetChecked(!FOwner->GetItem(index)->Checked()); break;
    case lvhtGroup:
        FOwner->SelectGroup(static_cast<TORVOVirtualListViewGroupInfo*>(FOwner->Groups().Get(index)), AShift);
        break;
    // Kind 2 moves a column and kind 1 resizes it. The drag helper tests for these numbers
    // throughout.
    case lvhtHeader: FDragHelper->Start(2, {X, Y}, FOwner->Columns()->Items(index)); break;
    case lvhtHeaderEdge: FDragHelper->Start(1, {X, Y}, FOwner->Columns()->Items(index)); break;
    case lvhtCheckAll: FOwner->SetAllChecked(!AllChecked); break;
    }
}

void TORVOVirtualListViewViewInfo::DblClick() {}

void TORVOVirtualListViewViewInfo::MouseMove(TShiftState, Integer X, Integer Y)
{
    // The cursor returns to the default before the drag helper runs, and hot tracking, which may
    // choose another cursor and show a hint, stays off during an active column drag.
    FOwner->SetCursor(crDefault);
    FDragHelper->MouseMove(X, Y);
    if (!FDragHelper->Active())
        UpdateHotTrack(X, Y);
}

void TORVOVirtualListViewViewInfo::MouseUp(TMouseButton AButton, TShiftState, Integer X, Integer Y)
{
    Integer index;
    const Integer hit = HitTest(X, Y, index);
    // Completes a double click: a row opens the editor on the focused cell, a header edge fits the
    // column to its content. Returning here keeps the release from also counting as a row or
    // header click.
    if (DoubleClickPress) {
        DoubleClickPress = false;
        if (hit == lvhtRow)
            FOwner->EditOptions()->EditFocusedCell();
        else if (hit == lvhtHeaderEdge)
            FOwner->Columns()->Items(index)->AutoSize();
        return;
    }
    // A header release is a click only if no drag became active, so this test has to come before
    // EndDrag clears the drag state. A press that stayed under the drag threshold still reaches
    // ColumnClick.
    if (hit == lvhtRow)
        FOwner->Navigate()->MouseUp(index, AButton);
    else if (hit == lvhtHeader && AButton == mbLeft && !FDragHelper->Active())
        FOwner->ColumnClick(index);
    FDragHelper->EndDrag();
}

void TORVOVirtualListViewViewInfo::MouseLeave()
{
    // Forgetting the hovered cell makes a return to the same cell count as new, so its hint is
    // placed afresh at the pointer.
    FHint->SetHoveredCell(-1, -1);
    FHint->Hide();
    if (HotRow != -1) {
        HotRow = -1;
        if (FOwner->ViewStyle()->HotTrackSelection)
            FOwner->Invalidate();
    }
}

void TORVOVirtualListViewViewInfo::UpdateHotTrack(Integer X, Integer Y)
{
    Integer index;
    const Integer hit = HitTest(X, Y, index);
    TCursor cursor = crDefault;
    bool wantHint = false;
    // CheckHint records the hovered cell itself for rows and headers. Other areas have to clear it
    // here, or the previous cell would still be taken as current.
    if (hit == lvhtRow || hit == lvhtHeader)
        wantHint = index >= 0 && CheckHint(X, Y);
    else
        FHint->SetHoveredCell(-1, -1);
    if (hit == lvhtHeaderEdge && FOwner->Columns()->Items(index)->CanResize())
        cursor = crHSplit;
    // HotRow is compared first so that moving the pointer within one row does not repaint the list
    // on each mouse message.
    const Integer hot = hit == lvhtRow ? index : -1;
    if (hot != HotRow) {
        HotRow = hot;
        if (FOwner->ViewStyle()->HotTrackSelection)
            FOwner->Invalidate();
    }
    // The owner is consulted after the built-in choice of cursor and before SetCursor applies it.
    FOwner->DoGetCursor(X, Y, cursor, index);
    if (wantHint)
        FHint->Show();
    else
        FHint->Hide();
    FOwner->SetCursor(cursor);
}

void TORVOVirtualListViewViewInfo::UpdateHotTrackAtCursor()
{
    // Repeats the hot tracking for the pointer's present position without a mouse message.
    // Converting screen coordinates needs a window, hence the handle test.
    if (!FOwner->HandleAllocated())
        return;
    const TPoint p = FOwner->ScreenToClient(Mouse.CursorPos());
    if (PtInRect(FOwner->ClientRect(), p))
        UpdateHotTrack(p.X, p.Y);
}

void TORVOVirtualCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (!Focused() && CanFocus())
        SetFocus();
    // The view info handles the press before the row drag is armed, so HasFocusedItem below
    // already reflects the row this press selected.
    FViewInfo->MouseDown(Button, Shift, X, Y);
    TDrelvoContainer::MouseDown(Button, Shift, X, Y);
    FRowDragArmed = FViewStyle->DragAllow && HasFocusedItem() && Button == mbLeft && !Shift.Contains(ssDouble);
    // Stores the press height as a band number of FItemHeight pixels, which must not be zero. With
    // 20-pixel items a press at Y 38 is band 1; a move to Y 39 does nothing, while Y 40 is band 2
    // and starts the drag.
    FRowDragBand = Y / FItemHeight;
}

void TORVOVirtualCustomListView::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseMove(Shift, X, Y);
    FViewInfo->MouseMove(Shift, X, Y);
    if (FRowDragArmed && Y / FItemHeight != FRowDragBand) {
        // Disarming first limits a press to one drag attempt, even if a column drag blocks this
        // one.
        FRowDragArmed = false;
        if (!FViewInfo->DragHelper()->Active()) {
            // The flag makes the navigator ignore a button release handled while BeginDrag runs.
            // Without it that release would reduce a multiple selection to one row before the drag
            // could carry it.
            FNavigate->RowDragStarting = true;
            BeginDrag(true);
            FNavigate->RowDragStarting = false;
        }
    }
}

void TORVOVirtualCustomListView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseUp(Button, Shift, X, Y);
    FViewInfo->MouseUp(Button, Shift, X, Y);
    FRowDragArmed = false;
}

void TORVOVirtualCustomListView::TrackedMouseLeave() { FViewInfo->MouseLeave(); }

// --- Selection ---------------------------------------------------------------

void TORVOVirtualListViewNavigateBehavior::MoveTo(Integer AIndex)
{
    TORVOVirtualCustomListView* view = FOwner;
    // Keys may ask for rows outside the list, so the index is limited to 0 through the last row.
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp requires a low
    // bound no greater than the high one.
    AIndex = std::clamp(AIndex, 0, std::max(0, view->ItemCount() - 1));
    if (view->SelectionOptions()->MultiSelect && ShiftHeld())
        SelectRange(Anchor, AIndex, true, true);
    else
        view->SetItemIndex(AIndex);
}

// Applies a click or jump to a row using the modifier keys held at that moment. A plain click on a
// row that is already selected leaves a multiple selection intact, so the rows can be dragged; the
// navigator's MouseUp reduces it later if no drag followed.
void TORVOVirtualListViewNavigateBehavior::Go(Integer AIndex)
{
    TORVOVirtualCustomListView* view = FOwner;
    const bool shift = ShiftHeld(), ctrl = CtrlHeld();
    const bool selected = AIndex >= 0 && AIndex < view->ItemCount() && view->GetItem(AIndex)->Selected();
    if (AIndex < 0 || !view->SelectionOptions()->MultiSelect || (!shift && !ctrl && !selected)) {
        view->SetItemIndex(AIndex);
        return;
    }
    if (shift) {
        const bool anchorSelected = Anchor >= 0 && Anchor < view->ItemCount() && view->GetItem(Anchor)->Selected();
        // Shift alone selects the range and clears the rest. With Ctrl added, rows outside keep
        // their state and the range follows the anchor: it is selected if the anchor row is
        // selected and cleared if it is not.
        SelectRange(Anchor, AIndex, !ctrl || anchorSelected, !ctrl);
        return;
    }
    if (AIndex >= view->ItemCount())
        return;
    if (ctrl)
        view->GetItem(AIndex)->SetSelected(!view->GetItem(AIndex)->Selected());
    // Reached with Ctrl, or with a plain click on a selected row. Focus moves without
    // SetItemIndex, which the earlier branch uses to select a single row.
    view->SetFocusedIndexQuiet(AIndex);
    view->SelectionChanged();
    view->Invalidate();
}

// Sets the selection for the rows between A and B, in either order, and moves the focus to B. From
// 7 to 3 the range is rows 3 to 7 and row 3 gets the focus. A negative A means there is no anchor,
// so the range is B alone.
void TORVOVirtualListViewNavigateBehavior::SelectRange(Integer A, Integer B, bool ASelect, bool AExclusive)
{
    TORVOVirtualCustomListView* view = FOwner;
    if (A < 0)
        A = B;
    const Integer low = std::min(A, B), high = std::max(A, B);
    for (Integer i = 0; i < view->ItemCount(); ++i) {
        TORVOVirtualLVItem* item = view->GetItem(i);
        const bool inside = i >= low && i <= high;
        // When selecting, an outside row stays selected only in the non-exclusive mode. When
        // clearing, outside rows are not touched, whatever AExclusive says.
        if (ASelect)
            item->SetSelected(inside || (item->Selected() && !AExclusive));
        else if (inside)
            item->SetSelected(false);
    }
    view->SetFocusedIndexQuiet(B);
    view->MakeVisible(B);
    view->SelectionChanged();
    view->Invalidate();
}

void TORVOVirtualListViewNavigateBehavior::MouseDown(Integer ARow, Integer X, TMouseButton AButton)
{
    TORVOVirtualCustomListView* view = FOwner;
    const bool exists = ARow >= 0 && ARow < view->ItemCount();
    // Has to be read before Go changes the selection, because MouseUp needs to know how the row
    // stood when the button went down.
    PressedWasSelected = exists && view->GetItem(ARow)->Selected();
    TORVOVirtualListViewColumn* column = view->ViewInfo()->Columns()->ColumnAt(X);
    // A press right of the last column stores -1, and EditFocusedCell then refuses to open an
    // editor.
    view->SetFocusedColumn(column ? column->Index() : -1);
    // A right click on a selected row keeps the whole selection, so a context menu can act on
    // several rows. On an unselected row it selects that row first.
    if (AButton == mbLeft)
        Go(ARow);
    else if (AButton == mbRight && exists && !PressedWasSelected)
        view->SetItemIndex(ARow);
}

// Completes a plain click on a row that was already selected by reducing the selection to it. This
// waits for the release because at the press it was still unknown whether a drag would follow.
// Modifier keys and a starting row drag cancel it.
void TORVOVirtualListViewNavigateBehavior::MouseUp(Integer ARow, TMouseButton AButton)
{
    if (AButton != mbLeft || !PressedWasSelected || RowDragStarting || ShiftHeld() || CtrlHeld())
        return;
    FOwner->SetItemIndex(ARow);
}

void TORVOVirtualListViewNavigateBehavior::KeyDown(Word AKey, TShiftState AShift)
{
    TORVOVirtualCustomListView* view = FOwner;
    const Integer focused = view->ItemIndex();
    // Counts whole rows in the client height: 310 pixels with 20-pixel items give a page of 15, so
    // Page Up from row 40 goes to row 25.
    const Integer page = view->ClientHeight() / view->ItemHeight();
    switch (AKey) {
    case VK_SHIFT:
        // Windows repeats the key-down message while Shift is held. The test keeps the first
        // anchor, so the range grows from the row where Shift went down.
        if (Anchor < 0)
            Anchor = focused;
        break;
    case VK_SPACE:
        if (view->CheckBoxes() && view->FocusedItem())
            view->FocusedItem()->SetChecked(!view->FocusedItem()->Checked());
        break;
    case VK_PRIOR: MoveTo(std::max(focused - page, 0)); break;
    case VK_NEXT: MoveTo(focused + page); break;
    // An empty list passes -1 here, which Go hands straight to SetItemIndex.
    case VK_END: Go(view->ItemCount() - 1); break;
    case VK_HOME: Go(0); break;
    case VK_LEFT:
    case VK_RIGHT: {
        TORVOVirtualListViewColumns* columns = view->Columns();
        if (columns->Count() == 0)
            break;
        // Movement follows display positions, not column indexes, because columns can be
        // reordered. Without a valid focused column it counts from the column with index 0.
        const Integer from = view->FocusedColumn() >= 0 && view->FocusedColumn() < columns->Count()
                                 ? columns->Items(view->FocusedColumn())->Position()
                                 : columns->Items(0)->Position();
        std::vector<TORVOVirtualListViewColumn*> order = columns->DisplayOrder();
        const auto at = std::find_if(order.begin(), order.end(),
                                     [&](TORVOVirtualListViewColumn* c) { return c->Position() == from; });
        Integer i = at == order.end() ? -1 : Integer(at - order.begin());
        const Integer step = AKey == VK_LEFT ? -1 : 1;
        // Steps over hidden columns until a visible one is found; at either end the focus stays
        // put. From the third column with the second hidden, i goes from 2 to 1 and then 0, and
        // the first column gets the focus if it is visible.
        for (i += step; i >= 0 && i < Integer(order.size()); i += step)
            if (order[size_t(i)]->Visible()) {
                view->SetFocusedColumn(order[size_t(i)]->Index());
                break;
            }
        break;
    }
    case VK_UP: MoveTo(focused - 1); break;
    case VK_DOWN: MoveTo(focused + 1); break;
    case 'A':
        if (AShift.Contains(ssCtrl))
            view->SelectAll();
        break;
    case VK_ADD:
        if (AShift.Contains(ssCtrl)) {
            // Ctrl with the numeric plus key fits the width of each column. The update bracket
            // groups these width changes.
            view->BeginUpdate();
            for (Integer c = 0; c < view->Columns()->Count(); ++c)
                view->Columns()->Items(c)->AutoSize();
            view->EndUpdate();
        }
        break;
    }
}

void TORVOVirtualListViewNavigateBehavior::KeyUp(Word AKey)
{
    // Dropping the anchor lets the next press of Shift start a new range from the row focused
    // then.
    if (AKey == VK_SHIFT)
        Anchor = -1;
}

void TORVOVirtualCustomListView::SelectGroup(TORVOVirtualListViewGroupInfo* AGroup, TShiftState AShift)
{
    if (!AGroup)
        return;
    BeginUpdate();
    bool select = true;
    // With Ctrl the group acts as a toggle: one unselected row is enough to select the whole
    // group, otherwise it is cleared. Two of three rows selected become three, and a second Ctrl
    // click clears them. Without Ctrl the other rows are deselected first.
    if (AShift.Contains(ssCtrl)) {
        select = false;
        for (Integer i = 0; i < ItemCount(); ++i)
            if (GetItem(i)->Group() == AGroup && !GetItem(i)->Selected())
                select = true;
    } else {
        for (Integer i = 0; i < ItemCount(); ++i)
            GetItem(i)->SetSelected(false);
        if (OnSelectItem)
            OnSelectItem(this, FocusedItem());
    }
    Integer first = -1;
    for (Integer i = 0; i < ItemCount(); ++i)
        if (GetItem(i)->Group() == AGroup) {
            GetItem(i)->SetSelected(select);
            if (first < 0)
                first = i;
        }
    // Focus goes to the group's first row in list order, and only when the group was selected.
    // Clearing a group leaves the focus where it was.
    if (select && first >= 0) {
        FFocusedIndex = first;
        MakeVisible(first);
    }
    EndUpdate();
    SelectionChanged();
}

void TORVOVirtualCustomListView::SetAllChecked(bool AValue)
{
    // The comparison uses the header's flag, not the state of the rows. The header painter draws
    // its box from the same flag, so it must be set along with the rows.
    if (AValue == FViewInfo->AllChecked)
        return;
    FViewInfo->AllChecked = AValue;
    BeginUpdate();
    for (Integer i = 0; i < ItemCount(); ++i)
        GetItem(i)->SetChecked(AValue);
    EndUpdate();
    Invalidate();
}

// --- Column resize and move ----------------------------------------------------

void TORVOVirtualListViewColumnsDragHelper::Start(Integer AKind, const TPoint& APoint,
                                                  TORVOVirtualListViewColumn* AColumn)
{
    // Checks the permission for the requested kind before any state is set, so a refused start
    // leaves nothing pending.
    if ((AKind == 1 && !AColumn->CanResize()) ||
        (AKind == 2 && !FOwner->ColumnOptions()->ColumnPositionCustomize))
        return;
    FPending = true;
    FKind = AKind;
    FStart = FPointer = APoint;
    FColumn = AColumn;
    if (AKind == 2) {
        // Remembers where in the header cell the button went down, so the ghost keeps that place
        // under the pointer. A cell at left 100 pressed at X 130 gives 30; with the pointer at 250
        // the ghost is drawn from 220.
        FGrabOffset = {APoint.X - AColumn->HeaderRect.Left, APoint.Y - AColumn->HeaderRect.Top};
        CaptureGhost();
    }
    // Makes a resize active at once, while a move stays pending until the pointer has travelled
    // far enough.
    CheckThreshold(APoint);
}

void TORVOVirtualListViewColumnsDragHelper::CaptureGhost()
{
    // Draws the header cell into a bitmap of its own at the origin. The picture is taken once, so
    // later repaints during the drag can reuse it.
    const TRect& r = FColumn->HeaderRect;
    FGhost = NewBitmap32(r.Width(), r.Height());
    FOwner->ViewInfo()->HeaderPainter()->DrawHeaderCell(FGhost->Canvas(), {0, 0, r.Width(), r.Height()}, FColumn);
    FrameRectSolid(FGhost->Canvas()->Handle(), {0, 0, r.Width(), r.Height()}, clBlack);
}

void TORVOVirtualListViewColumnsDragHelper::CheckThreshold(const TPoint& APoint)
{
    if (!FPending)
        return;
    // A move starts on horizontal travel alone and must exceed the threshold: with a threshold of
    // 5, five pixels stay a click and six start the drag.
    if (FKind == 1 || std::abs(APoint.X - FStart.X) > Mouse.DragThreshold()) {
        FPending = false;
        FActive = true;
    }
}

void TORVOVirtualListViewColumnsDragHelper::MouseMove(Integer X, Integer Y)
{
    CheckThreshold({X, Y});
    if (!FActive)
        return;
    FPointer = {X, Y};
    if (FKind == 1) {
        // The width is the distance from the column's left edge to the pointer. With the edge at
        // 100 and X at 180 it is 80; dragging past the left edge stops at the minimum width.
        FColumn->SetWidth(std::max(ListViewMinColumnWidth, X - FColumn->HeaderRect.Left));
        FOwner->UpdateScrollBars();
    } else {
        Integer index;
        // Halving Y makes the header count as twice as deep, so the pointer may stray below it
        // during a move. For a header from 0 to 24, a pointer at Y 40 is tested at 20 and still
        // finds its target.
        const Integer hit = FOwner->ViewInfo()->HitTest(X, Y / 2, index);
        FTarget = hit == lvhtHeader || hit == lvhtHeaderEdge ? index : -1;
    }
    FOwner->Invalidate();
    // Paints immediately, so the column or ghost follows the pointer instead of waiting for the
    // message queue to empty.
    FOwner->Update();
}

void TORVOVirtualListViewColumnsDragHelper::EndDrag()
{
    // Applies the move before the state is cleared. A pointer off the header has set FTarget to
    // -1, so releasing there cancels the move.
    if (FActive && FKind == 2 && FTarget >= 0)
        FColumn->SetPosition(FOwner->Columns()->Items(FTarget)->Position());
    // MouseUp calls this for ordinary clicks too, and the saved flag spares those a repaint.
    const bool wasActive = FActive || FPending;
    FGhost.reset();
    FTarget = -1;
    FKind = 0;
    FPending = FActive = false;
    FColumn = nullptr;
    if (wasActive)
        FOwner->Invalidate();
}

void TORVOVirtualListViewColumnsDragHelper::DrawOverlay(TCanvas* ACanvas)
{
    if (!FActive || FKind != 2 || FTarget < 0 || !FGhost)
        return;
    HDC dc = ACanvas->Handle();
    // The row painters leave fixed cells and group bands cut out of the clip region. Removing the
    // clip lets the marker and ghost appear over them.
    SelectClipRgn(dc, 0);
    TORVOVirtualListViewColumn* target = FOwner->Columns()->Items(FTarget);
    const Integer headerHeight = FOwner->ViewInfo()->Columns()->HeaderRect.Height();
    // Marks the side where the column will land. Going from position 1 to 3 it ends up after the
    // target, so the line is at the right edge; going back it is at the left.
    const Integer x =
        FColumn->Position() < target->Position() ? target->HeaderRect.Right - 1 : target->HeaderRect.Left - 1;
    const TColor color = FOwner->GetTheme()->GetColor(5);
    FillRectWithColor(dc, {x, 0, x + 1, headerHeight}, color);
    Integer y = headerHeight + 2;
    for (Integer row = 0; row < 5; ++row, ++y)
        FillRectWithColor(dc, {x - row, y, x + row + 1, y + 1}, color);
    FillRectWithColor(dc, {x - 1, y, x + 2, y + 9}, color);
    // The ghost over what lies under it: magenta in the ghost shows the
    // background, magenta in the background keeps the ghost.
    const Integer left = FPointer.X - FGrabOffset.X;
    // The ghost follows the pointer sideways only; its top stays on the header.
    const Integer top = FOwner->ViewInfo()->Columns()->HeaderRect.Top;
    const Integer w = FGhost->Width(), h = FGhost->Height();
    std::unique_ptr<TBitmap> under = NewBitmap32(w, h);
    BitBlt(under->Canvas()->Handle(), 0, 0, w, h, dc, left, top, SRCCOPY);
    for (Integer py = 0; py < h; ++py)
        for (Integer px = 0; px < w; ++px) {
            // The mask removes the fourth byte, so that the comparison with magenta looks at the
            // colour alone.
            const std::uint32_t ghost = PixelAt(FGhost.get(), px, py) & 0xFFFFFF;
            std::uint32_t& back = PixelAt(under.get(), px, py);
            const std::uint32_t background = back & 0xFFFFFF;
            if (ghost == 0xFF00FF)
                continue;
            if (background == 0xFF00FF) {
                back = ghost;
                continue;
            }
            std::uint32_t mixed = 0;
            // Mixes the three colour bytes separately, about four parts ghost to one part
            // background. A ghost value of 200 over 100 gives (41000 + 5000) / 256, which is 179.
            // The weights add up to 255, so a byte cannot overflow into its neighbour.
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t g = (ghost >> shift) & 0xFF, b = (background >> shift) & 0xFF;
                mixed |= ((g * 205 + b * 50) / 256) << shift;
            }
            back = mixed;
        }
    BitBlt(dc, left, top, w, h, under->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// --- Column chooser ------------------------------------------------------------

void TORVOVirtualCustomListView::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
    // Setting Handled keeps the ordinary context menu from opening on top of the chooser. Clicks
    // outside the header go to the base class.
    if (FColumnOptions->ColumnCustomize && PtInRect(FViewInfo->Columns()->HeaderRect, MousePos)) {
        Handled = true;
        PopupColumnChooser(ClientToScreen(MousePos));
        return;
    }
    TDrelvoContainer::DoContextPopup(MousePos, Handled);
}

void TORVOVirtualCustomListView::PopupColumnChooser(const TPoint& AScreenPoint)
{
    if (!FColumnChooser)
        FColumnChooser = New<TPopupMenu>(nullptr);
    // The menu object is kept, but its items are rebuilt at each opening so that captions, order
    // and check marks match the columns as they are now.
    FColumnChooser->Items()->Clear();
    for (TORVOVirtualListViewColumn* column : FColumns->DisplayOrder()) {
        auto* item = New<TMenuItem>(FColumnChooser);
        item->SetCaption(column->Caption());
        // With AutoCheck the item flips its mark before OnClick runs, so ColumnChosen reads the
        // new state and can use it directly as the visibility.
        item->SetAutoCheck(true);
        item->SetChecked(column->Visible());
        // Fixed columns are listed but disabled, so they cannot be hidden from here.
        item->SetEnabled(!column->FixedBand);
        // Menu order is display order, so the tag carries the column's index for ColumnChosen to
        // look up.
        item->SetTag(column->Index());
        item->SetOnClick(TNotifyEvent(this, &TORVOVirtualCustomListView::ColumnChosen));
        FColumnChooser->Items()->Add(item);
    }
    MenuPainter()->Attach(FColumnChooser, nullptr);
    FColumnChooser->Popup(AScreenPoint.X, AScreenPoint.Y);
}

void TORVOVirtualCustomListView::ColumnChosen(TObject* Sender)
{
    auto* item = static_cast<TMenuItem*>(Sender);
    FColumns->Items(Integer(item->Tag()))->SetVisible(item->Checked());
}

// --- Rows by drag and drop -----------------------------------------------------

void TORVOVirtualCustomListView::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
    Integer index;
    // Accepts just this list's own rows dropped on a row. Anything else, including drags from
    // other controls, is left to the base class. DragDrop repeats the same test.
    if (FViewStyle->DragDropSorting && Source == this && FViewInfo->HitTest(X, Y, index) == lvhtRow) {
        Accept = true;
        return;
    }
    TDrelvoContainer::DragOver(Source, X, Y, State, Accept);
}

void TORVOVirtualCustomListView::DragDrop(TObject* Source, Integer X, Integer Y)
{
    Integer index;
    if (FViewStyle->DragDropSorting && Source == this && FViewInfo->HitTest(X, Y, index) == lvhtRow) {
        MoveSelectedItems(index);
        if (OnDragDropSortingDone)
            OnDragDropSortingDone(this);
        return;
    }
    TDrelvoContainer::DragDrop(Source, X, Y);
}

// Moves the selected rows as one block, keeping their order. Dropped below its last row the block
// lands after the target row, otherwise before it. With A B C D E, moving A and B onto D raises
// the target from 3 to 4, the two removals lower it to 2, and the result is C D A B E.
void TORVOVirtualCustomListView::MoveSelectedItems(Integer ATarget)
{
    std::vector<TORVOVirtualLVItem*> moved;
    // Collects from the bottom up. The first entry is therefore the lowest selected row, and
    // inserting all entries at one fixed index later restores their original order.
    for (Integer i = ItemCount() - 1; i >= 0; --i)
        if (GetItem(i)->Selected())
            moved.push_back(GetItem(i));
    if (moved.empty())
        return;
    TORVOVirtualLVItem* focused = FocusedItem();
    BeginUpdate();
    if (ATarget >= 0 && FItems.IndexOf(moved.front()) < ATarget)
        ++ATarget;
    for (TORVOVirtualLVItem* item : moved) {
        const Integer index = FItems.IndexOf(item);
        // The item is inserted again below, so the list must not destroy it on Delete.
        FItems.Delete(index);
        if (index < ATarget)
            --ATarget;
    }
    if (ATarget < 0 || ATarget > ItemCount())
        ATarget = ItemCount();
    for (TORVOVirtualLVItem* item : moved)
        FItems.Insert(ATarget, item);
    // Focus is tied to the item and not to its old index, so it travels with a moved row.
    FFocusedIndex = focused ? FItems.IndexOf(focused) : -1;
    EndUpdate();
    CalculateLayout();
    Invalidate();
}

// --- In-place editing ----------------------------------------------------------

void TORVOVirtualListViewEditOptions::SetEnabled(bool AValue)
{
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    // Switching in either direction closes an open editor without applying its text.
    CloseEditor();
}

void TORVOVirtualListViewEditOptions::EditFocusedCell()
{
    TORVOVirtualCustomListView* view = FOwner;
    if (!FEnabled || !view->HasFocusedItem() || view->FocusedColumn() < 0 ||
        view->FocusedColumn() >= view->Columns()->Count())
        return;
    TORVOVirtualListViewColumn* column = view->Columns()->Items(view->FocusedColumn());
    ShowEditor(view->ItemIndex(), column->Index(), view->ViewInfo()->GetCellRect(view->ItemIndex(), column));
}

void TORVOVirtualListViewEditOptions::ShowEditor(Integer ARow, Integer AColumn, const TRect& R)
{
    TORVOVirtualCustomListView* view = FOwner;
    if (ARow < 0 || ARow >= view->ItemCount() || AColumn < 0 || AColumn >= view->Columns()->Count())
        return;
    // Closes the previous editor before FParams is overwritten, since Apply takes its row and
    // column from there.
    CloseEditor();
    FParams.ColumnIndex = AColumn;
    FParams.RowIndex = ARow;
    FParams.OnApply = TNotifyEvent(this, &TORVOVirtualListViewEditOptions::Apply);
    FParams.OnEditorKeyDown = TKeyEvent(this, &TORVOVirtualListViewEditOptions::EditorKeyDown);
    FParams.Bounds = R;
    // Shifts the editor up one pixel, and left one unless the column index is 0. The grid lines
    // above and to the left lie on the last pixel of the neighbouring cells, so the editor covers
    // them.
    FParams.Bounds = RectOffset(FParams.Bounds, AColumn > 0 ? -1 : 0, -1);
    FParams.ParentView = view;
    TWinControl* editor = nullptr;
    if (!FEnabled || !view->CreateEditor(FParams, editor))
        return;
    // A control supplied by OnEditCreate has to implement IMyInplaceControl as well; otherwise it
    // is destroyed here and no editing starts.
    auto* inplace = dynamic_cast<IMyInplaceControl*>(editor);
    if (!inplace) {
        Free(editor);
        return;
    }
    FEditor = editor;
    // The text goes in while the editor is still hidden, and focus comes last because a hidden
    // control cannot take it.
    inplace->SetText(view->GetItem(ARow)->GetText(AColumn));
    FEditor->SetVisible(true);
    inplace->SetFocus();
}

void TORVOVirtualListViewEditOptions::CloseEditor()
{
    if (!FEditor)
        return;
    TWinControl* editor = FEditor;
    // The field is cleared before the control is destroyed, so a nested call during destruction
    // finds no editor and returns. Focus then goes back to the list.
    FEditor = nullptr;
    Free(editor);
    FOwner->SetFocus();
}

void TORVOVirtualListViewEditOptions::Apply(TObject*)
{
    auto* inplace = dynamic_cast<IMyInplaceControl*>(FEditor);
    if (!inplace)
        return;
    UnicodeString text = inplace->GetText();
    // DoEditApply runs before the text is stored, so a handler can change it. The row is checked
    // again afterwards because the handler may also have removed rows.
    FOwner->DoEditApply(FParams.RowIndex, FParams.ColumnIndex, text);
    if (FParams.RowIndex < FOwner->ItemCount())
        FOwner->GetItem(FParams.RowIndex)->SetText(FParams.ColumnIndex, text);
    FOwner->Invalidate();
    // Apply runs inside an event of the editor or its label. Destroying them now would pull away
    // objects whose code is still running, so the close request is posted and handled after the
    // event returns.
    PostMessage(FOwner->Handle(), WM_LISTVIEW_CLOSEEDITOR(), 0, 0);
}

void TORVOVirtualListViewEditOptions::EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN)
        Apply(Sender);
    else if (Key == VK_ESCAPE)
        PostMessage(FOwner->Handle(), WM_LISTVIEW_CLOSEEDITOR(), 0, 0);
    // The owner's handler also sees Enter and Escape. The editor still exists at this point
    // because its closing is merely posted.
    if (FOwner->OnEditKeyDown)
        FOwner->OnEditKeyDown(FOwner, Key, Shift);
}

bool TORVOVirtualCustomListView::CreateEditor(const TMyInplaceParams& AParams, TWinControl*& AEditor)
{
    bool handled = false;
    AEditor = OnEditCreate ? OnEditCreate(this, AParams, handled) : nullptr;
    // A handler that sets handled but returns no control forbids editing of the cell. The built-in
    // editor appears only if the handler did neither, or if there is no handler.
    if (!handled && !AEditor) {
        auto* editor = New<TORVOVirtualListViewCustomEditor>(this, AParams);
        editor->SetParent(this);
        AEditor = editor;
    }
    return AEditor != nullptr;
}

void TORVOVirtualCustomListView::DoEditApply(Integer ARow, Integer AColumn, UnicodeString& AText)
{
    // The event gets the column before the row, the reverse of this method's own parameters.
    if (OnEditApply)
        OnEditApply(this, AColumn, ARow, AText);
}

TORVOVirtualListViewCustomEditor::TORVOVirtualListViewCustomEditor(TComponent* AOwner,
                                                                   const TMyInplaceParams& AParams)
    : TDrelvoPanel(AOwner), FParams(AParams)
{
    // Stays hidden until ShowEditor has filled in the text.
    SetVisible(false);
    SetBoundsRect(AParams.Bounds);
    TDrelvoCustomTheme* theme = AParams.ParentView->GetTheme();
    Gradient()->SetColor(0, theme->GetColor(tcBorder));
    Gradient()->SetColor(2, theme->GetColor(tcWindowContent));
    Gradient()->SetColor(3, theme->GetColor(tcWindowContent));
    Gradient()->SetGradient(true);
    auto* label = New<TDrelvoLabel>(this);
    label->SetAlign(alRight);
    label->SetCaption(u"ok");
    label->Font()->SetStyle({fsBold});
    label->SetAlignment(taCenter);
    label->SetTransparent(true);
    label->SetCursor(crHandPoint);
    // The label and edit box are sized from the bounds set above. In a 120 by 20 cell the label is
    // 23 wide and the edit box 120 - 23 - 4 = 93 wide and 16 high.
    label->SetWidth(Height() + 3);
    label->SetOnClick(TNotifyEvent(this, &TORVOVirtualListViewCustomEditor::OkClick));
    label->SetParent(this);
    FOkLabel = label;
    FEdit = New<TDrelvoEdit>(this);
    FEdit->SetBorderStyleNone(true);
    FEdit->SetBounds(2, 2, Width() - label->Width() - 4, Height() - 4);
    FEdit->SetOnKeyDown(AParams.OnEditorKeyDown);
    FEdit->SetParent(this);
}

UnicodeString TORVOVirtualListViewCustomEditor::GetText() { return FEdit->Text(); }

void TORVOVirtualListViewCustomEditor::SetFocus()
{
    // Passes the focus to the inner edit box, as that is where typing and the Enter and Escape
    // keys are handled.
    if (FEdit->CanFocus())
        FEdit->SetFocus();
}

void TORVOVirtualListViewCustomEditor::SetText(const UnicodeString& AText) { FEdit->SetText(AText); }

void TORVOVirtualListViewCustomEditor::OkClick(TObject* Sender)
{
    if (FParams.OnApply)
        FParams.OnApply(Sender);
}

// --- Messages ------------------------------------------------------------------

void TORVOVirtualCustomListView::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_LISTVIEW_CLOSEEDITOR()) {
        // Carries out the close request posted by Apply and EditorKeyDown.
        FEditOptions->CloseEditor();
        TDrelvoContainer::Dispatch(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_SIZE:
        TDrelvoContainer::Dispatch(Message);
        FViewInfo->ResetHorzScroll();
        UpdateScrollBars();
        return;
    case WM_NCCALCSIZE: {
        TDrelvoContainer::Dispatch(Message);
        // LParam points to a rectangle in both forms of this message, as the larger structure
        // begins with one. The base class works first, and the border is then taken off its
        // result.
        auto* rect = reinterpret_cast<RECT*>(Message.LParam);
        const TRect borders = GetBorderWidths();
        rect->left += borders.Left;
        rect->top += borders.Top;
        rect->right -= borders.Right;
        rect->bottom -= borders.Bottom;
        return;
    }
    case WM_NCPAINT:
        // The base class paints its non-client parts first, so the custom frame ends up on top.
        TDrelvoContainer::Dispatch(Message);
        DrawNonClient();
        return;
    // Without these flags a dialog would use the arrow keys to move between controls, and KeyDown
    // would not see them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_KEYDOWN:
        FNavigate->KeyDown(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
        break;
    case WM_KEYUP: FNavigate->KeyUp(Word(Message.WParam)); break;
    case WM_CHAR:
        if (OnChar)
            OnChar(this, char16_t(Message.WParam));
        break;
    case WM_HSCROLL: FViewInfo->HorzScroll(Message); break;
    case WM_VSCROLL: VertScroll(Message); break;
    case WM_LBUTTONDBLCLK:
        if (CanFocus())
            SetFocus();
        if (OnDblClick())
            OnDblClick()(this);
        // The base class is bypassed for this message, so focus and OnDblClick are handled here
        // and no row drag is armed. The flag set by this press is used up at the release.
        FViewInfo->MouseDown(mbLeft, {ssDouble}, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        return;
    case WM_MOUSEWHEEL:
        // Scrolls one row per message, however large the wheel delta is.
        SetTopIndex(FTopIndex + (GET_WHEEL_DELTA_WPARAM(Message.WParam) > 0 ? -1 : 1));
        Message.Result = 1;
        return;
    // Reports the background as erased because painting fills the area itself; a separate erase
    // would flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case CM_ENABLEDCHANGED:
        TDrelvoContainer::Dispatch(Message);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TDrelvoContainer::Dispatch(Message);
        CalculateLayout();
        return;
    }
    TDrelvoContainer::Dispatch(Message);
}

} // namespace v2
