/*
 * Turns the mouse, keyboard, gesture and drop input of a playlist view into focus, selection,
 * scrolling and moves of tracks. A left press selects and arms the drag helper; leaving the
 * pressed row with the button held starts the drag, DragOver has the helper work out the drop
 * place, and DropSourceDrop records it for DropSourceEnd to carry out. Selecting can rebuild the
 * rows, so code that needs a row again keeps its data object and asks RowOf. The helper can
 * outlive the navigator: if that goes during a drag, the helper is orphaned and frees itself when
 * the drag ends.
 */
#include "version3/SkinEngine/PYX.Controls.Playlist.Navigator.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Controls.h"
#include "version3/Bridge/Bridge.Playlists.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.DragState.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOPlaylistDragDropHelper, [](TClassBuilder<TORVOPlaylistDragDropHelper>& c) {
    c.Implements<INUXDropSourceDataReceiver>();
    c.Implements<INUXDropSourceOperation>();
    c.Implements<INUXDropSourceData>();
})
IMPLEMENT_CLASS(TORVOPlaylistViewNavigator, [](TClassBuilder<TORVOPlaylistViewNavigator>& c) {
    c.Implements<IPYXDropTarget>();
})

void TORVOPlaylistWeakLink::Set(TObject* AObject)
{
    if (FLink)
        ObjectLinks()->Remove(FLink);
    if (AObject)
        FLink = ObjectLinks()->Add(AObject);
}

namespace {

bool HasModifier(TShiftState AShift) { return AShift.Contains(ssShift) || AShift.Contains(ssAlt) || AShift.Contains(ssCtrl); }

// The row's vertical middle in client coordinates.
Integer RowMiddle(TORVOPlaylistView* AView, TORVOPlaylistViewItem* ARow)
{
    const TRect r = ARow->Bounds();
    // Row bounds are in content coordinates, so the scroll offset comes off: a row at 200..220 in
    // a view scrolled down by 150 has its middle at 60.
    return (r.Top + r.Bottom) / 2 - AView->Viewport().Y;
}

// Brackets a batch of playlist changes, reported once at its end.
class TChanges {
public:
    // These brackets nest: RangeSelect holds one while SelectOnly and SetFocus open their own
    // inside it, so each BeginChanges needs exactly one EndChanges, which the destructor gives on
    // early returns too.
    explicit TChanges(TORVOPlaylistStorage* AStorage) : FStorage(AStorage)
    {
        if (FStorage)
            FStorage->BeginChanges();
    }
    ~TChanges()
    {
        if (FStorage)
            FStorage->EndChanges();
    }
    TChanges(const TChanges&) = delete;
    TChanges& operator=(const TChanges&) = delete;

private:
    TORVOPlaylistStorage* FStorage;
};

} // namespace

// --- Drag and drop -------------------------------------------------------------

void TORVOPlaylistDragDropHelper::PrepareDrag(TORVOPlaylistViewItem* ARow)
{
    if (!ARow)
        return;
    if (TORVOPlaylistItem* item = ARow->Item()) {
        FDragItem.Set(item);
        FDragGroup.Set(item->Group());
        // Remembers that there was a group at the press. DragDataLost needs it to tell a track
        // that never had a group from one whose group has since gone, as the link is nil in both
        // cases.
        FGroupDragged = item->Group() != nullptr;
    } else {
        // For a header both links name the group. DragItem() == DragGroup() is how ItemRule and
        // GetDraggedItems recognise the drag of whole groups.
        FDragItem.Set(ARow->Group());
        FDragGroup.Set(ARow->Group());
        FGroupDragged = true;
    }
    SetState(pdsPressed);
}

bool TORVOPlaylistDragDropHelper::CanBeginDrag() const
{
    return Storage() && !PlaylistDragInProgress() && FState == pdsPressed;
}

void TORVOPlaylistDragDropHelper::BeginDrag()
{
    if (!CanBeginDrag())
        return;
    // State and flag are set before the drag starts, because the drop source callbacks read the
    // state and the navigator's destructor reads the flag to choose between freeing and orphaning
    // this helper.
    SetState(pdsDragging);
    FDragRunning = true;
    StartDragDrop(static_cast<INUXDropSourceOperation*>(this));
}

void TORVOPlaylistDragDropHelper::SetState(Byte AState)
{
    if (AState == FState)
        return;
    FState = AState;
    // Each change of state discards the drop place, so whoever still needs it must copy it first,
    // as DropSourceDrop does. The dragged objects survive the step to idle while a move is
    // pending, since MoveDraggedItems has yet to read them.
    ResetDropInfo();
    if (AState == pdsIdle && !FMovePending) {
        FDragItem.Set(nullptr);
        FDragGroup.Set(nullptr);
        FGroupDragged = false;
    }
}

void TORVOPlaylistDragDropHelper::SetDropInfo(Integer AIndex, TObject* AItem, Byte APosition)
{
    // DragOver asks for the place again and again while the pointer moves; the view is repainted
    // only when the index or the side differs.
    if (AIndex == FDropIndex && APosition == FDropPosition)
        return;
    FDropIndex = AIndex;
    FDropItem = AItem;
    FDropPosition = APosition;
    if (FView)
        FView->Invalidate();
}

bool TORVOPlaylistDragDropHelper::DragDataLost() const
{
    // Still has to answer while a move is pending, when the state is already idle: the objects can
    // go between the drop and the move.
    return (FState == pdsDragging || FMovePending) && (!DragItem() || (FGroupDragged && !DragGroup()));
}

bool TORVOPlaylistDragDropHelper::MergedGroupsDrag() const
{
    return FState == pdsDragging && DragGroup() && Storage() &&
           Storage()->Settings()->GetEffectiveGroupingFlag(psfMergeGroups);
}

void TORVOPlaylistDragDropHelper::CalculateDropInfo(const TPoint& APoint)
{
    if (!FView)
        return;
    if (DragDataLost()) {
        // Regrouped or deleted under the drag: nothing left to place.
        SetState(pdsIdle);
        return;
    }
    TORVOPlaylistViewItem* row;
    const Integer code = FView->HitTest(APoint, row);
    // The two range checks lean on the order of the hit codes: those from phtGroup to
    // phtGroupSwitch must all belong to headers, those from phtItem to phtItemSwitch to tracks.
    if (code >= phtGroup && code <= phtGroupSwitch)
        GroupRule(row->Group(), row, APoint);
    else if (code >= phtItem && code <= phtItemSwitch)
        ItemRule(row->Item(), row, APoint);
    else if (!EmptyAreaRule(APoint))
        ResetDropInfo();
}

void TORVOPlaylistDragDropHelper::GroupRule(TORVOPlaylistGroup* AGroup, TORVOPlaylistViewItem* ARow,
                                            const TPoint& APoint)
{
    TORVOPlaylistItem* first = AGroup->Items()->First();
    if (!first) {
        ResetDropInfo();
        return;
    }
    // Over the header of an open group the first track's own row is measured, if it has one. The
    // header lies above that row's middle, so the drop goes before the first track.
    if (AGroup->Expanded()) {
        TORVOPlaylistViewItem* row = FView->ViewItems()->FindViewItem(first);
        ItemRule(first, row ? row : ARow, APoint);
        return;
    }
    // A collapsed group is one row standing for all its tracks. With tracks 10 to 14, the upper
    // half gives index 10 and the lower half 15, since ItemRule measures against the same header
    // row and so picks the same side.
    ItemRule(APoint.Y > RowMiddle(FView, ARow) ? AGroup->Items()->Last() : first, ARow, APoint);
}

void TORVOPlaylistDragDropHelper::ItemRule(TORVOPlaylistItem* ATarget, TORVOPlaylistViewItem* ARow,
                                           const TPoint& APoint)
{
    TObject* dragItem = DragItem();
    if (ATarget == dragItem) {
        ResetDropInfo();
        return;
    }
    TORVOPlaylistStorage* storage = Storage();
    const bool below = APoint.Y > RowMiddle(FView, ARow);
    Byte position = below ? pdpBelow : pdpAbove;
    // The index is the place to insert before. With track 5 dragged, the lower half of track 4
    // gives 5 and the upper half of track 6 gives 6; both mean "where it already is" and are
    // turned down below, while the lower half of track 6 gives 7 and stands.
    Integer index = ATarget->GetIndex() + (below ? 1 : 0);
    // A lone item next to itself does not move.
    if (dragItem && (storage->GetItem(index) == dragItem || (!below && storage->GetItem(index - 1) == dragItem))) {
        ResetDropInfo();
        return;
    }
    TObject* indicator = ATarget;
    TORVOPlaylistGroup* dragGroup = DragGroup();
    TORVOPlaylistGroup* targetGroup = ATarget->Group();
    if (MergedGroupsDrag() && targetGroup) {
        TORVOPlaylistItems* items = targetGroup->Items();
        // In an open group of six, the first three tracks (0 to 2, below 6 / 2) mean before the
        // group and the others after it. With a single track the half is 0, so the order of the
        // two groups decides instead. A collapsed group takes the drop before itself if it
        // precedes the dragged group, otherwise after.
        if (dragItem == dragGroup) {
            // Whole groups land on group boundaries.
            const bool before =
                targetGroup->Expanded()
                    ? (items->Count() < 2 && index < dragGroup->Items()->First()->GetIndex()) ||
                          items->IndexOf(ATarget) < items->Count() / 2
                    : targetGroup->GetIndex() < dragGroup->GetIndex();
            if (before) {
                index = items->First()->GetIndex();
                position = pdpAbove;
                indicator = targetGroup;
            } else {
                index = items->Last()->GetIndex() + 1;
                position = pdpBelow;
                indicator = targetGroup->Expanded() ? static_cast<TObject*>(items->Last()) : targetGroup;
            }
        } else if (targetGroup != dragGroup) {
            // An item stays inside its own group.
            const Integer first = dragGroup->Items()->First()->GetIndex();
            const Integer last = dragGroup->Items()->Last()->GetIndex();
            // The index is pulled back to the nearer end of the track's group. If that group
            // covers 10 to 14, a drop at 3 becomes 10, shown above track 10, and a drop at 20
            // becomes 15, shown below track 14.
            if (index < first) {
                index = first;
                position = pdpAbove;
                indicator = storage->GetItem(first);
            } else if (index > last) {
                index = last + 1;
                position = pdpBelow;
                indicator = storage->GetItem(last);
            }
        }
    } else if (dragGroup && FState == pdsDragging) {
        // Between groups the indicator sits on the side of the dragged
        // item's group; the place stays.
        if (position == pdpAbove && ATarget->IsFirstInGroup() && targetGroup &&
            !WideSameText(targetGroup->Name, dragGroup->Name)) {
            // Above track 5 and below track 4 are the same index 5, so the indicator can change
            // its track and side while the index stays as computed.
            if (TORVOPlaylistItem* previous = storage->GetItem(index - 1)) {
                indicator = previous;
                position = pdpBelow;
            }
        } else if (position == pdpBelow && ATarget->IsLastInGroup()) {
            TORVOPlaylistItem* next = storage->GetItem(index);
            if (next && next->Group() && WideSameText(next->Group()->Name, dragGroup->Name)) {
                indicator = next;
                position = pdpAbove;
            }
        }
    }
    SetDropInfo(index, indicator, position);
}

bool TORVOPlaylistDragDropHelper::EmptyAreaRule(const TPoint& APoint)
{
    TORVOPlaylistViewItem* last = FView->ViewItems()->Last();
    // Applies only inside the client area and below the bottom of the last row, which is again
    // taken from content to client coordinates. Elsewhere the false makes CalculateDropInfo clear
    // the drop place.
    if (!last || !PtInRect(FView->GetClientRect(), APoint) ||
        APoint.Y < last->Bounds().Bottom - FView->Viewport().Y)
        return false;
    TORVOPlaylistItem* target = last->IsItem() ? last->Item() : last->Group()->Items()->Last();
    if (!target)
        return false;
    // A track that must stay in its group, or a whole group, goes through ItemRule so that the
    // same limits hold here. Otherwise the drop appends: after a last track with index 41 the
    // place is 42.
    if (MergedGroupsDrag() && target->Group() != DragGroup())
        ItemRule(target, last, APoint);
    else if (target == DragItem())
        ResetDropInfo();
    else
        SetDropInfo(target->GetIndex() + 1, target, pdpBelow);
    return true;
}

std::vector<TORVOPlaylistItem*> TORVOPlaylistDragDropHelper::GetDraggedItems() const
{
    std::vector<TORVOPlaylistItem*> items;
    items.reserve(128);
    TORVOPlaylistStorage* storage = Storage();
    if (!storage || DragDataLost())
        return items;
    TORVOPlaylistGroup* dragGroup = DragGroup();
    if (dragGroup && DragItem() == dragGroup) {
        // Every group with a selected item, in the order of those items.
        std::vector<TORVOPlaylistGroup*> groups;
        // One selected track brings in its whole group. With tracks 0 to 3 in one group and 4 to 6
        // in the next, a selection of 1 and 5 yields all seven.
        for (TORVOPlaylistItem* item : storage->GetSelection())
            if (item->Group() && std::find(groups.begin(), groups.end(), item->Group()) == groups.end())
                groups.push_back(item->Group());
        for (TORVOPlaylistGroup* group : groups)
            for (Integer i = 0; i < group->Items()->Count(); ++i)
                items.push_back(group->Items()->GetItem(i));
    } else if (dragGroup && storage->Settings()->GetEffectiveGroupingFlag(psfMergeGroups)) {
        // Only the selected tracks of the dragged group go along. The setting is asked directly
        // and not through MergedGroupsDrag, which needs the dragging state: when a pending move
        // gets here, the state is already idle.
        for (Integer i = 0; i < dragGroup->Items()->Count(); ++i)
            if (dragGroup->Items()->GetItem(i)->Selected())
                items.push_back(dragGroup->Items()->GetItem(i));
    } else {
        items = storage->GetSelection();
    }
    return items;
}

void TORVOPlaylistDragDropHelper::MoveDraggedItems()
{
    TORVOPlaylistStorage* storage = Storage();
    if (storage && !storage->ReadOnly() && FMovePosition != pdpNone) {
        // Collected while FMovePending is still set, because DragDataLost checks the links after
        // the drop only as long as it is. Clearing the flag earlier would hide lost objects.
        const std::vector<TORVOPlaylistItem*> items = GetDraggedItems();
        storage->SaveFocus();
        // A negative index stands for the end of the list.
        Integer index = FMoveIndex < 0 ? storage->GetCount() : FMoveIndex;
        if (items.empty())
            index = -1;
        storage->MoveItems(index, items);
        storage->RestoreFocus();
    }
    // Cleared before the step to idle, as SetState keeps the dragged objects for as long as a move
    // is pending.
    FMovePending = false;
    FMovePosition = pdpNone;
    FState = pdsPressed; // so that the step to idle clears the dragged data
    SetState(pdsIdle);
}

void TORVOPlaylistDragDropHelper::Orphan()
{
    // From here on the callbacks of the running drag find no view, so DropSourceDrop records no
    // move and SetDropInfo repaints nothing. DropSourceEnd sees the mark and queues the release.
    FView = nullptr;
    FOrphaned = true;
}

bool TORVOPlaylistDragDropHelper::DropSourceSetData(const UnicodeString& AFormatName, HGLOBAL AData)
{
    if (AFormatName != PlaylistAllowVirtualFilesFormat)
        return false;
    // The drop target answers through this text: the navigator sends "1" on DragEnter and "0" on
    // DragLeave. Anything but "1" leads back to exporting files, and DropSourceGetFiles uses the
    // last answer.
    FExportFlags = GlobalToText(AData, true) == u"1" ? PlaylistDragExportNames : PlaylistDragExportFiles;
    return true;
}

void TORVOPlaylistDragDropHelper::DropSourceBegin()
{
    PlaylistDragBegin(Storage(), FView);
    FExportFlags = PlaylistDragExportFiles;
}

void TORVOPlaylistDragDropHelper::DropSourceDrop(bool& AAllowDrop)
{
    if (FState == pdsDragging && FView && FView->Navigator()->IsDragOver()) {
        // Onto the view itself: a move, made once the drag loop is over.
        AAllowDrop = false;
        if (!DragDataLost() && PtInRect(FView->GetClientRect(), FView->GetMouseClientPos())) {
            // The place is copied now because the SetState at the end wipes it. Setting the flag
            // first also makes that same call keep the links to the dragged objects.
            FMovePending = true;
            FMoveIndex = FDropIndex;
            FMovePosition = FDropPosition;
        }
    } else if (FState != pdsDragging) {
        AAllowDrop = false;
    }
    SetState(pdsIdle);
}

void TORVOPlaylistDragDropHelper::DropSourceEnd(DWORD AEffect, TShiftState AShift)
{
    // Shift or Alt moves the tracks out of the list (never off the disk).
    if (AEffect != DROPEFFECT_NONE && (AShift.Contains(ssShift) || AShift.Contains(ssAlt)))
        if (TORVOPlaylistStorage* source = PlaylistDragSourceStorage())
            source->DeleteSelected(false);
    // Has to follow the deletion above, which finds its playlist through the drag record that is
    // emptied here. The pending move comes after it, when the drag no longer counts as running.
    PlaylistDragEnd();
    FDragRunning = false;
    if (FMovePending)
        MoveDraggedItems();
    if (FOrphaned)
        // The drag source still holds this helper until this call returns.
        Synchronizer()->Run(false, [this] { Free(this); });
}

void TORVOPlaylistDragDropHelper::DropSourceGetFiles(TNUXStringList* AFiles)
{
    AFiles->Clear();
    if (TORVOPlaylistStorage* storage = Storage())
        storage->GetFiles(AFiles, FExportFlags);
}

// --- Navigator -----------------------------------------------------------------

TORVOPlaylistViewNavigator::TORVOPlaylistViewNavigator(TORVOPlaylistView* AView)
    : TORVOPlaylistPersistent(AView), FDragDropHelper(New<TORVOPlaylistDragDropHelper>(AView))
{
}

TORVOPlaylistViewNavigator::~TORVOPlaylistViewNavigator()
{
    // During a drag the drop source still calls the helper, so it is only cut loose here;
    // DropSourceEnd frees it later.
    if (FDragDropHelper->DragRunning())
        FDragDropHelper->Orphan();
    else
        Free(FDragDropHelper);
}

TORVOPlaylistViewItem* TORVOPlaylistViewNavigator::FocusedRow()
{
    // The stored pointer may belong to a row that has been rebuilt away, so it is looked up in the
    // list without being followed, and forgotten if it is not there.
    if (FFocusedRow && View()->ViewItems()->IndexOf(FFocusedRow) < 0)
        FFocusedRow = nullptr;
    return FFocusedRow;
}

TORVOPlaylistViewItem* TORVOPlaylistViewNavigator::RowOf(TObject* AData) const
{
    return View()->ViewItems()->FindViewItem(AData);
}

Integer TORVOPlaylistViewNavigator::FocusedIndex()
{
    TORVOPlaylistViewItem* row = FocusedRow();
    return row ? row->Index() : -1;
}

void TORVOPlaylistViewNavigator::SelectOnly(TORVOPlaylistViewItem* ARow, Integer AMode)
{
    TORVOPlaylistStorage* storage = View()->Storage();
    if (!storage)
        return;
    TChanges changes(storage);
    // AMode is a pair of bits: 1 resets the playlist's selection first, 2 selects the row that
    // gets the focus. So 3 leaves just this row selected, and with a nil row it clears both
    // selection and focus.
    if (AMode & 1)
        storage->ChangeSelection(0);
    SetFocus(ARow, AMode & 2 ? 1 : 0);
}

void TORVOPlaylistViewNavigator::SetFocus(TORVOPlaylistViewItem* ARow, Integer AState)
{
    {
        TChanges changes(View()->Storage());
        // AState is 0 to deselect, 1 to select and 2 to toggle the row. The bracket closes before
        // the view is repainted, so the changes have been reported by then.
        FocusRow(ARow, true);
        if (ARow)
            ARow->SetSelected(AState == 2 ? !ARow->IsSelected() : AState == 1);
    }
    View()->Invalidate();
}

void TORVOPlaylistViewNavigator::FocusRow(TORVOPlaylistViewItem* ARow, bool AMakeVisible)
{
    // Nothing happens for the row that already has the focus, not even scrolling it into view.
    if (ARow == FFocusedRow)
        return;
    FFocusedRow = ARow;
    if (ARow)
        ARow->MakeFocused();
    else if (View()->Storage())
        View()->Storage()->SetFocused(nullptr);
    if (AMakeVisible)
        View()->MakeVisible(ARow);
}

void TORVOPlaylistViewNavigator::RangeSelect(TORVOPlaylistViewItem* ATarget, TORVOPlaylistViewItem* AAnchor,
                                             bool AClear, bool ASelect)
{
    TORVOPlaylistStorage* storage = View()->Storage();
    if (!storage || !ATarget || !AAnchor)
        return;
    TChanges changes(storage);
    // The anchor may lie on either side: target 3 with anchor 7 and target 7 with anchor 3 both
    // cover rows 3 to 7.
    const Integer from = std::min(ATarget->Index(), AAnchor->Index());
    const Integer to = std::max(ATarget->Index(), AAnchor->Index());
    SelectOnly(ATarget, AClear ? 1 : 0);
    TORVOPlaylistViewItemList* rows = View()->ViewItems();
    // Groups get a pass of their own before the tracks, so that what is set last, and therefore
    // stands, is the state of each track.
    for (Integer i = from; i <= to; ++i)
        if (TORVOPlaylistGroup* group = rows->GetItem(i)->Group())
            group->SetSelected(false);
    for (Integer i = from; i <= to; ++i)
        if (TORVOPlaylistItem* item = rows->GetItem(i)->Item())
            item->SetSelected(ASelect ? 1 : 0);
}

bool TORVOPlaylistViewNavigator::IsDeferredClick(TORVOPlaylistViewItem* ARow, TShiftState AShift) const
{
    // A plain press on a selected row may be the start of dragging the whole selection, so the
    // others are not deselected yet. MouseUp does that if no drag came of it.
    return ARow && !HasModifier(AShift) && ARow->IsSelected();
}

void TORVOPlaylistViewNavigator::ClickSelect(TORVOPlaylistViewItem* ARow, TShiftState AShift)
{
    if (FDeferredSelect)
        SetFocus(ARow, 1);
    else if (AShift.Contains(ssShift) && ARow && FAnchorRow) {
        // Shift alone replaces the selection by the range. With Ctrl the rest stays and the range
        // takes the anchor's state, so an unselected anchor deselects it.
        const bool ctrl = AShift.Contains(ssCtrl);
        RangeSelect(ARow, FAnchorRow, !ctrl, !ctrl || FAnchorRow->IsSelected());
    } else if (AShift.Contains(ssCtrl) && ARow)
        SetFocus(ARow, 2);
    else
        SelectOnly(ARow, 3);
}

void TORVOPlaylistViewNavigator::MoveFocus(Integer AIndex, bool AExtend)
{
    if (!View()->Storage() || PlaylistDragInProgress())
        return;
    TChanges changes(View()->Storage());
    const Integer count = View()->ViewItems()->Count();
    if (count == 0)
        return;
    // Callers may pass any index: Page Up from row 3 with 20 visible rows asks for -17 and gets
    // row 0. With no focus, FocusedIndex() is -1, so Down also lands on row 0.
    TORVOPlaylistViewItem* row = View()->ViewItems()->GetItem(std::clamp(AIndex, 0, count - 1));
    if (AExtend)
        RangeSelect(row, FAnchorRow, true, true);
    else
        SelectOnly(row, 3);
}

void TORVOPlaylistViewNavigator::ExpandButtonClick(TORVOPlaylistGroup* AGroup, TShiftState AShift)
{
    if (AShift.Contains(ssAlt))
        AGroup->Groups()->CollapseExpandAll(!AGroup->Expanded());
    else
        AGroup->ToggleExpand();
}

void TORVOPlaylistViewNavigator::SetMarkFromPoint(TORVOPlaylistViewItem* ARow, Integer AX)
{
    const TRect marks = View()->ItemViewInfo()->MarksRect;
    if (marks.Width() <= 0)
        return;
    // From client to content coordinates, then relative to the marks of this row. With marks 90
    // wide, a click 45 pixels in sets 45 * 5.4 / 90 = 2.7; a point left of them counts as 0.
    const Integer x = AX + View()->Viewport().X - ARow->Left() - marks.Left;
    ARow->Item()->SetMark(Single(std::max(0, x) * 5.4 / marks.Width()));
}

void TORVOPlaylistViewNavigator::SyncFocusFromStorage()
{
    TORVOPlaylistStorage* storage = View()->Storage();
    if (!storage)
        return;
    // The playlist told us; it is not told back.
    TORVOPlaylistViewItem* row = RowOf(storage->Focused());
    if (row == FocusedRow())
        return;
    FFocusedRow = row;
    View()->MakeVisible(row);
}

void TORVOPlaylistViewNavigator::ViewportScroll(Integer ADX, Integer ADY)
{
    View()->SetViewport({View()->Viewport().X + ADX, View()->Viewport().Y + ADY});
}

TORVOPlaylistViewNavigator::TState TORVOPlaylistViewNavigator::SaveState()
{
    // Rows are saved as the playlist objects behind them, because the row pointers mean nothing
    // after a rebuild. FocusedRow() runs first and drops a stale focus before FFocusedRow is used.
    return {FocusedRow() ? FFocusedRow->Data() : nullptr, FAnchorRow ? FAnchorRow->Data() : nullptr,
            FPressedRow ? FPressedRow->Data() : nullptr};
}

void TORVOPlaylistViewNavigator::RestoreState(const TState& AState)
{
    FAnchorRow = RowOf(AState.Anchor);
    FPressedRow = RowOf(AState.Pressed);
    // Without scrolling, and without telling the playlist what it told us.
    FFocusedRow = RowOf(AState.Focused);
    // If the saved object has no row any more, the playlist's own focused track is tried.
    if (!FFocusedRow && View()->Storage())
        FFocusedRow = RowOf(View()->Storage()->Focused());
}

// --- Input ---------------------------------------------------------------------

void TORVOPlaylistViewNavigator::MouseDown(TMouseButton AButton, TShiftState AShift, Integer AX, Integer AY)
{
    // Every press starts afresh: a postponed selection or an armed drag left from an earlier press
    // must not act on this one.
    FDeferredSelect = false;
    FDragDropHelper->SetState(pdsIdle);
    if (AShift.Contains(ssDouble)) {
        if (AButton == mbLeft)
            DblClick(AShift, AX, AY);
    } else if (AButton == mbLeft)
        MouseDownLeft(AShift, AX, AY);
    else if (AButton == mbRight)
        MouseDownRight(AShift, AX, AY);
    else if (AButton == mbMiddle)
        MouseDownMiddle(AShift, AX, AY);
    View()->Invalidate();
}

void TORVOPlaylistViewNavigator::DblClick(TShiftState, Integer AX, Integer AY)
{
    TORVOPlaylistViewItem* row;
    const Integer code = View()->HitTest({AX, AY}, row);
    // The second press of a quick pair arrives only here, so the expand button is handled as well;
    // otherwise every second fast click on it would be lost.
    if (code == phtGroup || code == phtGroupExpandButton)
        row->Group()->ToggleExpand();
    else if (code == phtItem)
        View()->DoItemDblClick();
}

void TORVOPlaylistViewNavigator::MouseDownLeft(TShiftState AShift, Integer AX, Integer AY)
{
    FPressedRow = nullptr;
    TORVOPlaylistViewItem* row;
    switch (View()->HitTest({AX, AY}, row)) {
    case phtGroup:
    case phtItem: {
        const TPoint viewport = View()->Viewport();
        // The data object is taken before the click is applied, since the row itself may not
        // survive it. The deferred flag must also be worked out first: ClickSelect reads it and
        // changes the selected state it is based on.
        TObject* data = row->Data();
        FDeferredSelect = IsDeferredClick(row, AShift);
        ClickSelect(row, AShift);
        // The selection may have rebuilt the rows.
        FPressedRow = RowOf(data);
        // If selecting scrolled the view, another row now lies under a pointer that never moved,
        // and MouseMove would take that for leaving the pressed row. So the drag is not armed.
        if (View()->Viewport() == viewport)
            FDragDropHelper->PrepareDrag(FPressedRow);
        break;
    }
    case phtGroupExpandButton:
        ExpandButtonClick(row->Group(), AShift);
        break;
    case phtGroupSwitch:
        row->Group()->ToggleSwitch();
        break;
    case phtItemMarks:
        SetMarkFromPoint(row, AX);
        break;
    case phtItemSwitch:
        row->Item()->ToggleSwitch();
        break;
    default:
        ClickSelect(nullptr, {});
    }
}

void TORVOPlaylistViewNavigator::MouseDownRight(TShiftState AShift, Integer AX, Integer AY)
{
    FPressedRow = nullptr;
    TORVOPlaylistViewItem* row;
    const Integer code = View()->HitTest({AX, AY}, row);
    // A right press beside the rows leaves selection and focus alone, unlike a left one. On a row
    // it selects but arms no drag.
    if (code != phtGroup && code != phtItem)
        return;
    TObject* data = row->Data();
    FDeferredSelect = IsDeferredClick(row, AShift);
    ClickSelect(row, AShift);
    FPressedRow = RowOf(data);
}

void TORVOPlaylistViewNavigator::MouseDownMiddle(TShiftState AShift, Integer AX, Integer AY)
{
    TORVOPlaylistStorage* storage = View()->Storage();
    TORVOPlaylistQueue* queue = View()->GetQueue();
    if (!storage || !queue)
        return;
    TORVOPlaylistViewItem* row;
    const Integer code = View()->HitTest({AX, AY}, row);
    std::vector<TORVOPlaylistItem*> items;
    if (code == phtGroup) {
        TORVOPlaylistItems* members = row->Group()->Items();
        for (Integer i = 0; i < members->Count(); ++i)
            items.push_back(members->GetItem(i));
    } else if (code == phtItem) {
        // A selected row keeps the whole selection whatever keys are held, so all of it goes to
        // the queue; an unselected one is selected by the usual rules first. For a header the
        // group's tracks are taken without touching the selection.
        FDeferredSelect = row->IsSelected();
        ClickSelect(row, AShift);
        items = storage->GetSelection();
    } else {
        return;
    }
    if (AShift.Contains(ssAlt))
        queue->Delete(items, true);
    else
        queue->Add(items, false);
}

void TORVOPlaylistViewNavigator::MouseMove(TShiftState AShift, Integer AX, Integer AY)
{
    TORVOPlaylistViewItem* row;
    const Integer code = View()->HitTest({AX, AY}, row);
    const bool hand = code == phtGroupExpandButton || code == phtGroupSwitch || code == phtItemMarks ||
                      code == phtItemSwitch;
    View()->SetCursor(hand ? crHandPoint : crDefault);
    // Small movements within the pressed row start nothing. The drag begins once the pointer is
    // over another row or over none, with the left button still down.
    if (FDragDropHelper->CanBeginDrag() && AShift.Contains(ssLeft) &&
        (!row || row->Data() != FDragDropHelper->DragItem()))
        FDragDropHelper->BeginDrag();
}

void TORVOPlaylistViewNavigator::MouseUp(TMouseButton AButton, TShiftState AShift, Integer AX, Integer AY)
{
    if (FDragDropHelper->State() != pdsDragging && AButton == mbLeft) {
        // No drag followed, so the press was a plain click after all. ClickSelect gave the pressed
        // row the focus, so the focused row is the one to keep selected.
        if (FDeferredSelect) {
            SelectOnly(FocusedRow(), 3);
            FDeferredSelect = false;
        }
        TORVOPlaylistViewItem* row;
        if (View()->HitTest({AX, AY}, row) == phtItem && row == FPressedRow && AShift.Contains(ssAlt))
            View()->DoShowInfo(row->Item());
    }
    FDragDropHelper->SetState(pdsIdle);
}

void TORVOPlaylistViewNavigator::MouseWheel(bool ADown, TShiftState AShift)
{
    TORVOPlaylistContentViewInfo* content = View()->ContentViewInfo();
    const Integer delta = ADown ? content->ScrollDownDelta() : -content->ScrollUpDelta();
    // Ctrl is tested before Alt and wins when both are held.
    const Integer speed = AShift.Contains(ssCtrl) ? 2 : AShift.Contains(ssAlt) ? 0 : 1;
    ViewportScroll(0, delta * View()->ViewerSettings()->GetScrollSpeed(speed));
}

void TORVOPlaylistViewNavigator::KeyDown(Word& AKey, TShiftState AShift)
{
    const bool shift = AShift.Contains(ssShift);
    TORVOPlaylistViewItem* focused = FocusedRow();
    switch (AKey) {
    case VK_SHIFT:
        // A held key repeats, so the anchor is set only once; otherwise it would follow the focus
        // and the range would never grow.
        if (!FAnchorRow)
            FAnchorRow = focused;
        break;
    case VK_PRIOR:
        MoveFocus(FocusedIndex() - View()->ContentViewInfo()->VisibleRowCount(), shift);
        break;
    case VK_NEXT:
        MoveFocus(FocusedIndex() + View()->ContentViewInfo()->VisibleRowCount(), shift);
        break;
    case VK_END:
        MoveFocus(View()->ViewItems()->Count() - 1, shift);
        break;
    case VK_HOME:
        MoveFocus(0, shift);
        break;
    case VK_UP:
        MoveFocus(FocusedIndex() - 1, shift);
        break;
    case VK_DOWN:
        MoveFocus(FocusedIndex() + 1, shift);
        break;
    case VK_LEFT:
        // Left goes from a track to its group's header, and only a second press there collapses
        // the group.
        if (focused && focused->IsItem()) {
            if (TORVOPlaylistViewItem* header = RowOf(focused->Item()->Group()))
                SelectOnly(header, 3);
        } else if (focused) {
            focused->Group()->SetExpanded(false);
        }
        break;
    case VK_RIGHT:
        if (focused && !focused->IsItem()) {
            TORVOPlaylistGroup* group = focused->Group();
            // Right opens a collapsed group first; when it is already open, the focus moves on to
            // its first track.
            if (!group->Expanded())
                group->SetExpanded(true);
            else if (TORVOPlaylistViewItem* first = RowOf(group->Items()->First()))
                SelectOnly(first, 3);
        }
        break;
    case VK_MULTIPLY:
        if (View()->Storage())
            View()->Storage()->ChangeSelection(2);
        break;
    default:
        break;
    }
}

void TORVOPlaylistViewNavigator::KeyUp(Word, TShiftState AShift)
{
    // The range ends with the Shift key, and the next one starts at the row focused then.
    if (!AShift.Contains(ssShift))
        FAnchorRow = nullptr;
}

void TORVOPlaylistViewNavigator::Gesture(const TGestureEventInfo& AEventInfo)
{
    const bool begin = AEventInfo.Flags.Contains(gfBegin);
    if (AEventInfo.GestureID == igiZoom) {
        const Integer width = View()->Width(), height = View()->Height();
        // Without a size there is no diagonal to divide by.
        if (width <= 0 || height <= 0)
            return;
        if (begin)
            FZoomDistance = AEventInfo.Distance;
        TORVOPlaylistViewerSettings* settings = View()->ViewerSettings();
        // The change since the last message is scaled by the view's diagonal: in a view of 300 by
        // 400 (diagonal 500), fingers moving 50 further apart add 50 * 3.8 / 500 = 0.38. The first
        // message of a gesture adds nothing, as its distance has just been stored.
        settings->SetZoom(Single(settings->Zoom() + (AEventInfo.Distance - FZoomDistance) * 3.8 /
                                                        std::sqrt(double(width) * width + double(height) * height)));
        FZoomDistance = AEventInfo.Distance;
    } else if (AEventInfo.GestureID == igiPan) {
        if (begin)
            FPanStart = AEventInfo.Location;
        ViewportScroll(0, FPanStart.Y - AEventInfo.Location.Y);
        // The start moves along with each message, so each scrolls by its own step only: from Y
        // 200 to 180 the content scrolls by 20.
        FPanStart = AEventInfo.Location;
    }
}

// --- Drops from outside ----------------------------------------------------------

void TORVOPlaylistViewNavigator::DragEnter(TNUXDropTarget* ADropTarget)
{
    // DropSourceDrop reads this flag to tell a drop onto the view itself, which becomes a move,
    // from a drop elsewhere.
    FIsDragOver = true;
    ADropTarget->SetDataText(PlaylistAllowVirtualFilesFormat, u"1");
}

void TORVOPlaylistViewNavigator::DragLeave(TNUXDropTarget* ADropTarget)
{
    FIsDragOver = false;
    ADropTarget->SetDataText(PlaylistAllowVirtualFilesFormat, u"0");
    FDragDropHelper->ResetDropInfo();
}

void TORVOPlaylistViewNavigator::DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&,
                                          const TPoint& AScreenPoint)
{
    TORVOPlaylistStorage* storage = View()->Storage();
    AAccept = storage && !storage->ReadOnly();
    if (AAccept)
        FDragDropHelper->CalculateDropInfo(View()->ScreenToClient(AScreenPoint));
}

void TORVOPlaylistViewNavigator::Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint)
{
    TORVOPlaylistStorage* storage = View()->Storage();
    TNUXStringList* files = nullptr;
    if (storage && ADropTarget->GetFiles(files)) {
        bool allow = true;
        TORVOPlaylistViewDropToPosition position = dtpBottom;
        // An empty playlist has no place to choose, so the view is not asked and the position
        // stays at the bottom, which is passed on as -1.
        if (storage->GetCount() > 0)
            View()->DoGetDropToIndex(ADropTarget, APoint, position, allow);
        if (allow) {
            const Integer index = position == dtpTop       ? 0
                                  : position == dtpCurrent ? FDragDropHelper->DropIndex()
                                  : position == dtpRandomize ? -2
                                                             : -1;
            PlaylistController()->AddFiles(files, false, true, index, storage);
        }
    }
    Free(files);
    // Comes last because the dtpCurrent case above still reads the drop index.
    FDragDropHelper->ResetDropInfo();
}

} // namespace v3
