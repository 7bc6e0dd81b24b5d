/*
 * Runs a list control with columns, selection, sorting, grouping, in-place editing and a column
 * menu, leaving layout, drawing and input details to helper objects it owns. Changed collects
 * changes as flags and ApplyChanges works them off: it reports selection changes, sorts,
 * recalculates the layout and repaints. BeginUpdate and EndUpdate hold that work back, and
 * FocusSave and FocusRestore wrap the same lock around operations that move or delete items. Mouse
 * events and painting go to the parts list, keys and gestures to the navigation object.
 * AfterConstruction builds the helpers, so it must run before the control is used.
 */
#include "version3/Controls/NUX.ListView.h"

#include <algorithm>

#include "platform/os/Locale.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/SystemSettings.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCustomListView)
IMPLEMENT_CLASS(TNUXListView, [](TClassBuilder<TNUXListView>& c) {
    using L = TNUXListView;
    c.Property(u"Align");
    // The declared default has all four sides, so a list with its full border counts as unchanged.
    c.Property(u"Borders", &L::Borders, &L::SetBorders).Default(TNUXBorders{mLeft, mTop, mRight, mBottom});
    c.Property(u"Columns", &L::Columns, &L::SetColumns);
    c.Property(u"DoubleBuffered");
    c.Property(u"DragCursor");
    c.Property(u"DragKind");
    c.Property(u"DragMode");
    c.Property(u"Enabled");
    // Has to agree with the value AfterConstruction gives FEnabledContent, or a default list would
    // start in a state that differs from its declared default.
    c.Property(u"EnabledContent", &L::EnabledContent, &L::SetEnabledContent).Default(true);
    c.Property(u"Font");
    c.Property(u"OptionsBehavior", &L::OptionsBehavior, &L::SetOptionsBehavior);
    c.Property(u"OptionsColumns", &L::OptionsColumns, &L::SetOptionsColumns);
    c.Property(u"OptionsContent", &L::OptionsContent, &L::SetOptionsContent);
    c.Property(u"OptionsSelection", &L::OptionsSelection, &L::SetOptionsSelection);
    c.Property(u"OptionsView", &L::OptionsView, &L::SetOptionsView);
    c.Property(u"PopupMenu");
    c.Property(u"Style", &L::Style, &L::SetStyle);
    c.Property(u"StyleCheckBox", &L::StyleCheckBox, &L::SetStyleCheckBox);
    c.Property(u"StyleMenu", &L::StyleMenu, &L::SetStyleMenu);
    c.Property(u"StyleScrollBar", &L::StyleScrollBar, &L::SetStyleScrollBar);
    c.Property(u"StyleTable", &L::StyleTable, &L::SetStyleTable);
    c.Property(u"Visible");
    c.Property(u"OnCalculated", &L::OnCalculated);
    c.Property(u"OnCheck", &L::OnCheck);
    c.Property(u"OnColumnClick", &L::OnColumnClick);
    c.Property(u"OnColumnIndexChanged", &L::OnColumnIndexChanged);
    c.Property(u"OnDragDropReorderingDone", &L::OnDragDropReorderingDone);
    c.Property(u"OnDrawCell", &L::OnDrawCell);
    c.Property(u"OnDrawCellBackground", &L::OnDrawCellBackground);
    c.Property(u"OnDrawColumnBar", &L::OnDrawColumnBar);
    c.Property(u"OnDrawLine", &L::OnDrawLine);
    c.Property(u"OnDropSourceData", &L::OnDropSourceData);
    c.Property(u"OnDropSourceFinish", &L::OnDropSourceFinish);
    c.Property(u"OnDropSourceStart", &L::OnDropSourceStart);
    c.Property(u"OnEditApply", &L::OnEditApply);
    c.Property(u"OnEditCreate", &L::OnEditCreate);
    c.Property(u"OnEditInitialize", &L::OnEditInitialize);
    c.Property(u"OnEditKeyDown", &L::OnEditKeyDown);
    c.Property(u"OnGetCursor", &L::OnGetCursor);
    c.Property(u"OnGetItemBackground", &L::OnGetItemBackground);
    c.Property(u"OnGetItemGroupName", &L::OnGetItemGroupName);
    c.Property(u"OnGetStyle", &L::OnGetStyle);
    c.Property(u"OnMeasure", &L::OnMeasure);
    c.Property(u"OnSelectItem", &L::OnSelectItem);
})

namespace {

// clNone and clDefault both mean that a style leaves the colour open, so the row and text colours
// fall back to the next candidate.
bool IsSetColor(TColor AColor) { return AColor != clNone && AColor != clDefault; }

} // namespace

// Windows hands out the number of a registered message at run time, so it cannot be a case label;
// Dispatch compares it with an if ahead of its switch. The static keeps the number after the first
// call.
UINT ListViewApplyDataMessage()
{
    static const UINT message = RegisterWindowMessage(u"WM_LISTVIEW_APPLYDATA");
    return message;
}

UINT ListViewCloseEditorMessage()
{
    static const UINT message = RegisterWindowMessage(u"WM_LISTVIEW_CLOSEEDITOR");
    return message;
}

// --- Life cycle ------------------------------------------------------------------------------

TNUXCustomListView::TNUXCustomListView(TComponent* AOwner) : TNUXCustomControl(AOwner) {}

// Creation order matters: the callbacks need the lists they are attached to, and CreateViewInfos
// adds its parts to FParts. Until FTable exists, the tests in ApplyChanges, Calculate and
// FullRefresh turn early change reports away.
void TNUXCustomListView::AfterConstruction()
{
    TNUXCustomControl::AfterConstruction();
    FColumns = CreateColumns();
    FNavigation = CreateNavigation();
    FHint = New<TNUXListViewHint>(this);
    FGroupInfos = New<TNUXListViewGroupInfoList>(this);
    FItems = New<TNUXListViewItems>(this, true);
    FEditingController = New<TNUXListViewEditingController>(this);
    FOptionsView = New<TNUXListViewOptionsView>(this);
    FOptionsContent = New<TNUXListViewContentOptions>(this);
    FOptionsBehavior = New<TNUXlistViewBehaviorOptions>(this);
    FOptionsColumns = New<TNUXListViewColumnsOptions>(this);
    FOptionsSelection = New<TNUXListViewSelectionOptions>(this);
    FParts = New<TNUXListViewPartViewInfoList>();
    FSelection = New<TNUXListViewItems>(this, false);
    // Both lists report back through these lambdas, which capture this; the destructor detaches
    // them before it frees the lists.
    FSelection->OnChanged = [this](TNUXList* AList) { SelectionChanged(AList); };
    FItems->OnItemNotify = [this](TNUXListViewCustomItems* AList, TNUXListViewItem* AItem, TListNotification AAction) {
        ItemsNotify(AList, AItem, AAction);
    };
    Touch().InteractiveGestures = {igPan};
    Touch().InteractiveGestureOptions = {igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia};
    FEnabledContent = true;
    SetDoubleBuffered(true);
    SetTabStop(true);
    SetControlStyle(ControlStyle() | TControlStyle{csDoubleClicks});
    CreateViewInfos();
    FStyle = New<TNUXStyleEditor>(this);
    FStyleCheckBox = New<TNUXStyleCheckBox>(this);
    FStyleMenu = New<TNUXStyleMenu>(this);
    FStyleScrollBar = New<TNUXStyleScrollBar>(this);
    FStyleTable = New<TNUXStyleTable>(this);
}

void TNUXCustomListView::BeforeDestruction()
{
    // An open editor is closed while the helpers it works with still exist.
    if (FEditingController)
        FEditingController->CloseEditor();
    // The bars are children: they go before the window frees its children.
    if (FTable)
        FTable->DestroyScrollBars();
    TNUXCustomControl::BeforeDestruction();
}

// Clear comes first because it still needs the editing controller, the columns, the selection and
// the navigation. The helpers then go roughly in reverse order of their creation.
TNUXCustomListView::~TNUXCustomListView()
{
    Clear();
    FreeAndNil(FStyle);
    FreeAndNil(FStyleCheckBox);
    FreeAndNil(FStyleMenu);
    FreeAndNil(FStyleScrollBar);
    FreeAndNil(FStyleTable);
    DestroyViewInfos();
    // Without the callbacks, freeing the lists cannot call ItemsNotify or SelectionChanged, which
    // would reach for members that are already gone.
    FItems->OnItemNotify = nullptr;
    FSelection->OnChanged = nullptr;
    FreeAndNil(FSelection);
    FreeAndNil(FParts);
    FreeAndNil(FOptionsSelection);
    FreeAndNil(FOptionsColumns);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FOptionsContent);
    FreeAndNil(FOptionsView);
    FreeAndNil(FEditingController);
    FreeAndNil(FItems);
    FreeAndNil(FGroupInfos);
    FreeAndNil(FHint);
    FreeAndNil(FNavigation);
    FreeAndNil(FColumns);
}

TNUXListViewColumns* TNUXCustomListView::CreateColumns() { return New<TNUXListViewColumns>(this); }

TNUXListViewColumnBarViewInfo* TNUXCustomListView::CreateColumnBarViewInfo()
{
    return New<TNUXListViewColumnBarViewInfo>(this);
}

TNUXListViewItemsViewInfo* TNUXCustomListView::CreateItemsViewInfo() { return New<TNUXListViewItemsViewInfo>(this); }

TNUXListViewNavigation* TNUXCustomListView::CreateNavigation() { return New<TNUXListViewNavigation>(this); }

// Returns true only with a helper in AHelper, which the caller must free, as Sort does. With no
// sort columns or fewer than two items there is nothing to order, and AHelper stays null.
bool TNUXCustomListView::CreateSortHelper(TNUXListViewCustomSortHelper*& AHelper)
{
    AHelper = nullptr;
    if (FColumns->SortList().empty() || GetItemCount() < 2)
        return false;
    AHelper = New<TNUXListViewSortHelper>(FColumns);
    return true;
}

TNUXListViewTableViewInfo* TNUXCustomListView::CreateTableViewInfo() { return New<TNUXListViewTableViewInfo>(this); }

TNUXListViewPainterClass TNUXCustomListView::GetPainterClass() { return TNUXListViewPainterClass::Of<TNUXListViewPainter>(); }

TNUXListViewGroupInfoClass TNUXCustomListView::GetGroupInfoClass()
{
    return TNUXListViewGroupInfoClass::Of<TNUXListViewGroupInfo>();
}

// The column bar is added before the table, the same order in which CalculateParts lays them out.
// FItemsViewInfo is not a part: it is calculated by a direct call in Calculate and is freed
// separately.
void TNUXCustomListView::CreateViewInfos()
{
    FColumnBar = CreateColumnBarViewInfo();
    FTable = CreateTableViewInfo();
    FItemsViewInfo = CreateItemsViewInfo();
    FParts->Add(FColumnBar);
    FParts->Add(FTable);
}

void TNUXCustomListView::DestroyViewInfos()
{
    if (FParts) {
        FParts->ResetParts();
        FParts->Clear();
    }
    // These two were handed to FParts, so the pointers are just dropped here. A null FTable also
    // makes the later guards return early.
    FColumnBar = nullptr;
    FTable = nullptr;
    FreeAndNil(FItemsViewInfo);
}

void TNUXCustomListView::CreateHandle()
{
    // The window must exist first, because FullRefresh does nothing without a handle. This is
    // where a list filled before it had a window gets its refresh.
    TNUXCustomControl::CreateHandle();
    MakeVisible(GetItemIndex());
    FullRefresh();
}

void TNUXCustomListView::Loaded()
{
    TNUXCustomControl::Loaded();
    // The column definitions are complete only after loading, so the bar is rebuilt from them
    // before the layout is calculated.
    FColumnBar->RebuildColumns();
    FullRefresh();
}

void TNUXCustomListView::ResourceChanged()
{
    if (IsDestroying(this) || !FTable)
        return;
    // The bars are dropped rather than adjusted; the refresh then ends in AfterCalculate, which
    // calls UpdateScrollBars.
    FTable->DestroyScrollBars();
    FullRefresh();
}

void TNUXCustomListView::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomControl::Notification(AComponent, Operation);
    // The base class can send notifications before AfterConstruction has created the options,
    // hence the test of FOptionsContent.
    if (Operation == opRemove && FOptionsContent) {
        FOptionsContent->ImageListFreed(AComponent);
        FOptionsColumns->ImageListFreed(AComponent);
    }
}

// --- Items and selection ---------------------------------------------------------------------

TNUXListViewItem* TNUXCustomListView::InsertItem(Integer AIndex)
{
    // The item class is settled once, at the first insertion: string items are the default and
    // DoGetClass lets a handler replace it. Later insertions reuse the stored class without asking
    // again.
    if (!FItemClass) {
        FItemClass = TNUXListViewItemClass::Of<TNUXListViewStringItem>();
        DoGetClass(FItemClass);
    }
    TNUXListViewItem* item = FItemClass.Create(this);
    // A negative index or one past the end appends. With 3 items, index 3 still goes through
    // Insert and 4 or -1 through Add.
    if (AIndex < 0 || AIndex > FItems->Count())
        FItems->Add(item);
    else
        FItems->Insert(AIndex, item);
    // Outside an update the insertion has already triggered a sort through ItemsNotify, so with
    // sort columns set the item may not stand at AIndex any more. Code that fills many items
    // should hold BeginUpdate around the loop.
    return item;
}

void TNUXCustomListView::ItemsNotify(TNUXListViewCustomItems*, TNUXListViewItem* AItem, TListNotification AAction)
{
    if (AAction == lnAdded) {
        FModified = true;
        Changed(lvcResort | lvcRegroup | lvcPositions);
    } else if (AAction == lnDeleted) {
        // The item is freed by now: only its address is used, and the
        // focus goes before the selection reports its change.
        FModified = true;
        // The lock joins the selection change and the layout change into one pass of ApplyChanges
        // at EndUpdate. No resort is asked for, since removing an item leaves the others in order.
        BeginUpdate();
        FEditingController->ItemDeleted(AItem);
        if (FFocusedItem == AItem) {
            FFocusedItem = nullptr;
            FNavigation->ResetSearch();
        }
        FSelection->Remove(AItem);
        Changed(lvcRegroup | lvcPositions);
        EndUpdate();
    }
}

// The focused item counts as active only while it is selected; otherwise the first selected item
// stands in for it. Callers test the result for null, as nothing may be selected.
TNUXListViewItem* TNUXCustomListView::GetActiveItem() const
{
    if (FFocusedItem && FFocusedItem->IsSelected())
        return FFocusedItem;
    return FSelection->GetItem(0);
}

Integer TNUXCustomListView::GetItemIndex() const { return FFocusedItem ? FFocusedItem->Index() : -1; }

void TNUXCustomListView::SelectOnly(TNUXListViewItem* AItem)
{
    if (AItem == GetActiveItem())
        return;
    BeginUpdate();
    FSelection->Clear();
    // Resetting the focus makes SetFocusedItem go through even when AItem is already focused but
    // not selected; otherwise its equality test would return early and leave the selection empty.
    FFocusedItem = nullptr;
    SetFocusedItem(AItem, true);
    EndUpdate();
}

void TNUXCustomListView::SetFocusedItem(TNUXListViewItem* AItem, bool AMakeVisible)
{
    // An item that is not in this list is treated as null, so a stale or foreign pointer never
    // becomes the focus.
    if (AItem && FItems->IndexOf(AItem) < 0)
        AItem = nullptr;
    if (AItem == FFocusedItem)
        return;
    FNavigation->ResetSearch();
    FFocusedItem = AItem;
    if (AItem) {
        // Moving the focus to an item also selects it. With a null item the selection is left as
        // it is.
        SetSelected(AItem, true);
        if (AMakeVisible)
            MakeVisible(AItem->Index());
    }
    Invalidate();
}

void TNUXCustomListView::SetSelected(TNUXListViewItem* AItem, bool AValue)
{
    if (!AItem || AItem->IsSelected() == AValue)
        return;
    // In single selection the old item is removed and the new one added; the lock makes this one
    // change instead of two.
    BeginUpdate();
    if (AValue) {
        if (!FOptionsSelection->MultiSelect())
            FSelection->Clear();
        FSelection->Add(AItem);
    } else
        FSelection->Remove(AItem);
    EndUpdate();
}

void TNUXCustomListView::ClearSelection()
{
    FFocusedItem = nullptr;
    FSelection->Clear();
    Invalidate();
}

// Does nothing in single selection. The selection is emptied and refilled in list order, so its
// first entry is the first item of the list.
void TNUXCustomListView::SelectAll()
{
    if (!FOptionsSelection->MultiSelect())
        return;
    BeginUpdate();
    FSelection->Clear();
    FSelection->SetCapacity(FItems->Count());
    for (Integer i = 0; i < FItems->Count(); ++i)
        FSelection->Add(FItems->GetItem(i));
    EndUpdate();
}

// Removes the selected items and keeps the focus near its old place. Runs inside the lock that
// FocusSave opens and FocusRestore closes.
void TNUXCustomListView::DeleteSelected()
{
    TNUXListViewFocusState state;
    FocusSave(state);
    // The active item is itself among those deleted, so FocusRestore will not find it and needs
    // leave to fall back on the old index.
    state.KeepIndex = true;
    // Counting down keeps the indices still to be visited valid, since a deletion only shifts the
    // items behind it.
    for (Integer i = FItems->Count() - 1; i >= 0; --i)
        if (FItems->GetItem(i)->IsSelected())
            FItems->Delete(i);
    FocusRestore(state);
}

void TNUXCustomListView::Clear()
{
    if (!FItems)
        return;
    TNUXListViewFocusState state;
    FocusSave(state);
    // Selection and focus are emptied before the items go, so no pointer in them outlives its item
    // and each deletion finds nothing left to unselect.
    FSelection->Clear();
    FFocusedItem = nullptr;
    FItems->Clear();
    FGroupInfos->Clear();
    FocusRestore(state);
}

void TNUXCustomListView::ExchangeItems(TNUXListViewItem* A, TNUXListViewItem* B)
{
    const Integer a = FItems->IndexOf(A), b = FItems->IndexOf(B);
    if (a < 0 || b < 0)
        return;
    FItems->Exchange(a, b);
    // Asks for new positions but not for a resort, which could undo the exchange.
    Changed(lvcPositions);
}

// Compares the text of column 0 without regard to case and returns the first match in list order,
// or null. The search is linear.
TNUXListViewItem* TNUXCustomListView::FindByCaption(const UnicodeString& AText) const
{
    for (Integer i = 0; i < FItems->Count(); ++i)
        if (TNUXListViewItem* item = FItems->GetItem(i); AnsiSameText(item->Text(0), AText))
            return item;
    return nullptr;
}

// Scrolls by the least amount that shows the item, using the positions from the last calculation.
// With a content height of 100 and an offset of 40, an item at 150 with height 20 ends at 170,
// beyond 140, so the offset becomes 70. An item above the view is put at its top edge.
void TNUXCustomListView::MakeVisible(Integer AIndex)
{
    TNUXListViewItem* item = FItems->GetItem(AIndex);
    if (!item || !FTable)
        return;
    const Integer height = FTable->ContentRect().Height();
    if (item->Top() < FTable->VertOffset())
        FTable->SetVertOffset(item->Top());
    else if (item->Top() + item->Height() > FTable->VertOffset() + height)
        FTable->SetVertOffset(item->Top() + item->Height() - height);
}

// Unlike MakeVisible, puts the item at the top of the view even if it is already visible.
void TNUXCustomListView::ScrollTo(Integer AIndex)
{
    if (TNUXListViewItem* item = FItems->GetItem(AIndex); item && FTable)
        FTable->SetVertOffset(item->Top());
}

void TNUXCustomListView::SetFocusedColumn(Integer AIndex)
{
    if (FFocusedColumn == AIndex)
        return;
    FFocusedColumn = AIndex;
    Changed(lvcFocusedColumn);
    Invalidate();
}

// Moves all selected items as one block, keeping their order among themselves. The new order is
// built in two vectors and written back, so no item is removed or inserted on the way.
void TNUXCustomListView::MoveSelectedTo(Integer AIndex)
{
    TNUXListViewFocusState state;
    FocusSave(state);
    // Sorting by columns has to be off, or the Sort in FocusRestore would put the items back in
    // column order.
    FColumns->ClearSorting();
    const Integer activeIndex = state.ActiveItem ? state.ActiveItem->Index() : -1;
    std::vector<TNUXListViewItem*> moved;
    std::vector<TNUXListViewItem*> others;
    Integer insertAt = 0;
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TNUXListViewItem* item = FItems->GetItem(i);
        // Moving up inserts in front of the item at AIndex, moving down behind it. In A B C D E,
        // moving B to 3 counts A, C and D and gives A C D B E; moving D to 1 counts only A and
        // gives A D B C E.
        const bool target = activeIndex >= AIndex ? i < AIndex : i <= AIndex;
        if (item->IsSelected())
            moved.push_back(item);
        else {
            others.push_back(item);
            // The size after the push is the slot just behind this item, measured among the
            // unselected items alone.
            if (target)
                insertAt = Integer(others.size());
        }
    }
    others.insert(others.begin() + insertAt, moved.begin(), moved.end());
    for (Integer i = 0; i < Integer(others.size()); ++i)
        FItems->List()[i] = others[size_t(i)];
    // Writing through List() bypasses the Add, Insert and Delete calls, so the change has to be
    // reported by hand, groups included.
    Changed(lvcPositions | lvcRegroup);
    FocusRestore(state);
}

// Opens an update that FocusRestore closes, so each call needs its partner on every path. The
// editor is closed first, while the items it refers to are still in place.
void TNUXCustomListView::FocusSave(TNUXListViewFocusState& AState)
{
    FEditingController->CloseEditor();
    AState.KeepIndex = false;
    AState.ActiveItem = GetActiveItem();
    AState.FocusedIndex = GetItemIndex();
    BeginUpdate();
}

void TNUXCustomListView::FocusRestore(const TNUXListViewFocusState& AState)
{
    // Sorted here because ApplyChanges does nothing under the lock, and the index looked up next
    // must be that of the final order.
    Sort();
    // The saved item may have been deleted; its address is only compared with the list entries,
    // never followed.
    Integer index = AState.ActiveItem ? FItems->IndexOf(AState.ActiveItem) : -1;
    // With 5 items, focus on index 4 and items 3 and 4 deleted, clamping 4 to the range 0 to 2
    // focuses index 2. A saved index of -1 becomes 0. An empty list skips this and ends with no
    // focus.
    if (index < 0 && AState.KeepIndex && FItems->Count() > 0)
        index = std::clamp(AState.FocusedIndex, 0, FItems->Count() - 1);
    SetFocusedIndex(index, true);
    EndUpdate();
}

// --- Update and change -----------------------------------------------------------------------

void TNUXCustomListView::BeginUpdate()
{
    // Calls nest: only the outermost one stops the window from redrawing.
    if (FLockCount++ == 0 && HandleAllocated())
        SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TNUXCustomListView::EndUpdate()
{
    // A surplus call is ignored instead of driving the count below zero. Inner calls only count
    // down; the last one does the work.
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    // Runs while redrawing is still off, so the intermediate states do not reach the screen.
    ApplyChanges();
    if (HandleAllocated()) {
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
        Invalidate();
    }
}

// Flags add up until they can be handled. Under a lock or during a calculation they simply stay
// pending.
void TNUXCustomListView::Changed(Byte AFlags)
{
    FPendingChanges |= AFlags;
    ApplyChanges();
}

// Works in a fixed order: selection events, sort, layout, repaint. Sorting must precede Calculate
// because item positions follow from the order of the list.
void TNUXCustomListView::ApplyChanges()
{
    if (FLockCount > 0 || IsDestroying(this) || IsCalculating() || !FTable)
        return;
    if (FPendingChanges & (lvcSelection | lvcFocusedColumn)) {
        FEditingController->CloseEditor();
        if (FPendingChanges & lvcFocusedColumn) {
            // Each flag is cleared before its handler runs, so a handler that changes something
            // again raises a new flag and does not repeat this one.
            FPendingChanges &= Byte(~lvcFocusedColumn);
            DoColumnIndexChanged();
        }
        if (FPendingChanges & lvcSelection) {
            FPendingChanges &= Byte(~lvcSelection);
            DoSelectItem();
        }
        // A selection without focus, for instance after the focused item was deleted, gets its
        // first item as the focus.
        if (!FFocusedItem && HasSelection())
            FFocusedItem = FSelection->GetItem(0);
    }
    Sort();
    if (FPendingChanges & (lvcPositions | lvcRegroup | lvcCheckStates))
        Calculate();
    AfterCalculate();
    Invalidate();
}

void TNUXCustomListView::Calculate()
{
    if (IsCalculating() || !FTable)
        return;
    // Marks the calculation as running, so changes reported by the steps below are kept as flags
    // instead of starting a nested one.
    FState |= 1;
    // The layout flags are taken out before the work starts and passed to the parts. Whatever is
    // raised meanwhile is therefore new and survives for the ApplyChanges call below; selection
    // flags stay pending, as only that method reports them.
    const Byte flags = FPendingChanges & Byte(~(lvcSelection | lvcFocusedColumn));
    FPendingChanges &= Byte(lvcSelection | lvcFocusedColumn);
    TRect area = ClientRect();
    TRect borders;
    GetBorderWidths(borders);
    // With all borders on, a client area of 200 by 100 leaves the rectangle from 2, 2 to 198, 98
    // for the parts.
    area = {area.Left + borders.Left, area.Top + borders.Top, area.Right - borders.Right, area.Bottom - borders.Bottom};
    FEditingController->CloseEditor();
    FTable->InvalidateVisibleRange();
    FItemsViewInfo->Calculate();
    CalculateParts(area, flags);
    FState &= Byte(~1);
    // Picks up changes that arrived during the calculation. The running mark must be cleared
    // first, or ApplyChanges would return at once.
    ApplyChanges();
    DoCalculated();
}

void TNUXCustomListView::AfterCalculate()
{
    if (FLockCount > 0 || !FTable)
        return;
    FTable->InvalidateVisibleRange();
    // While a column is being resized by dragging, the scroll bars are left alone; they are
    // updated by a later pass.
    if (!FColumnBar->Dragger()->IsResizing())
        FTable->UpdateScrollBars();
}

void TNUXCustomListView::CalculateParts(TRect& R, Byte AFlags)
{
    // Both parts work from the same R, so the bar has to be laid out before the table gets what is
    // left.
    FColumnBar->Calculate(R, AFlags);
    FTable->Calculate(R, AFlags);
}

// Recalculates without waiting for flags. It does not test the update lock itself: Calculate runs
// even inside an update, while AfterCalculate respects it.
void TNUXCustomListView::FullRefresh()
{
    if (!HandleAllocated() || IsDestroying(this) || !FTable)
        return;
    Calculate();
    AfterCalculate();
    Invalidate();
}

void TNUXCustomListView::ColumnsChanged(bool AAll)
{
    // FColumns is created before the column bar, so a report from the columns can arrive when
    // there is no bar yet.
    if (!FColumnBar)
        return;
    if (AAll)
        FColumnBar->RebuildColumns();
    Changed(lvcPositions);
    FullRefresh();
}

// --- Sorting ---------------------------------------------------------------------------------

void TNUXCustomListView::Sort()
{
    if (!(FPendingChanges & lvcResort))
        return;
    // The request is dropped even when there is nothing to sort by, so it does not stay pending
    // until sort columns appear.
    FPendingChanges &= Byte(~lvcResort);
    TNUXListViewCustomSortHelper* helper = nullptr;
    if (CreateSortHelper(helper) && helper) {
        helper->Sort(this);
        Free(helper);
    }
}

// Sorts once by the given column. The column sorting is cleared first, so a later resort finds no
// sort columns and leaves this order alone. Direction 0 only clears the sorting.
void TNUXCustomListView::SortManual(Integer AColumnIndex, Byte ADirection, TNUXListSortType ASortType)
{
    FColumns->ClearSorting();
    if (GetItemCount() < 2 || ADirection == 0)
        return;
    TNUXListViewManualSortHelper helper(AColumnIndex, ADirection, ASortType);
    helper.Sort(this);
    FullRefresh();
}

// The same one-time sort with a caller's comparison function; AData goes to the helper along with
// it. A null function only clears the column sorting.
void TNUXCustomListView::CustomSort(TNUXListViewCompareFunction AFunction, void* AData)
{
    FColumns->ClearSorting();
    if (GetItemCount() < 2 || !AFunction)
        return;
    TNUXListViewUserSortHelper helper(AFunction, AData);
    helper.Sort(this);
    FullRefresh();
}

// --- Groups ----------------------------------------------------------------------------------

bool TNUXCustomListView::IsGroupingEnabled() { return OnGetItemGroupName.Assigned(); }

void TNUXCustomListView::GetItemGroupName(TNUXListViewItem* AItem, UnicodeString& AName)
{
    // A false result discards whatever the handler wrote into the name, so the item gets an empty
    // group name.
    if (!OnGetItemGroupName(this, AItem, AName))
        AName.clear();
}

// --- Settings and texts ----------------------------------------------------------------------

void TNUXCustomListView::ConfigLoad(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AName)
{
    // The column data is kept under the list's own key, so several lists can share a section: the
    // name Main gives Main.ColumnsData. ConfigSave must build the same key.
    FColumns->LoadFromIni(AIni, ASection, UnicodeString(AName) + u".ColumnsData");
}

void TNUXCustomListView::ConfigSave(TNUXIniFile* AIni, std::u16string_view ASection, std::u16string_view AName)
{
    FColumns->SaveToIni(AIni, ASection, UnicodeString(AName) + u".ColumnsData");
}

void TNUXCustomListView::Localize(const UnicodeString& ASection)
{
    TNUXCustomControl::Localize(ASection);
    FColumns->BeginUpdate();
    // The keys follow the column index, not the display order, so moving columns around does not
    // mix up their captions; the third column reads c[2].
    for (Integer i = 0; i < FColumns->Count(); ++i)
        FColumns->Items(i)->SetCaption(ReadLocalizedString(ASection, u"c[" + IntToStr(i) + u"]", {}));
    FColumns->EndUpdate();
}

// --- Colours, fonts, borders -----------------------------------------------------------------

TColor TNUXCustomListView::GetRowColor(Integer AIndex)
{
    TColor color = FStyleTable->GetRowColor(AIndex);
    TNUXListViewItem* item = FItems->GetItem(AIndex);
    if (item && item->IsSelected()) {
        const TColor focused = FStyleTable->GetColor(12);
        const TColor selected = FStyleTable->GetColor(9);
        // If the focused colour is not set, a focused list falls back to the plain selection
        // colour, and if that is open too, the row colour stays.
        if (Focused() && IsSetColor(focused))
            color = focused;
        else if (IsSetColor(selected))
            color = selected;
    }
    if (FOptionsView->HotTrackSelection() && AIndex == FTable->HotIndex())
        if (const TColor hovered = FStyleTable->GetColor(7); IsSetColor(hovered))
            color = hovered;
    OnGetItemBackground(this, AIndex, color);
    return color;
}

// Follows the same order as GetRowColor, starting from the enabled or disabled text colour, but
// without a handler at the end.
TColor TNUXCustomListView::GetTextColor(Integer AIndex)
{
    TColor color = FStyle->GetTextColor(Enabled());
    TNUXListViewItem* item = FItems->GetItem(AIndex);
    if (item && item->IsSelected()) {
        const TColor focused = FStyleTable->GetColor(13);
        const TColor selected = FStyleTable->GetColor(10);
        if (Focused() && IsSetColor(focused))
            color = focused;
        else if (IsSetColor(selected))
            color = selected;
    }
    if (FOptionsView->HotTrackSelection() && AIndex == FTable->HotIndex())
        if (const TColor hovered = FStyleTable->GetColor(8); IsSetColor(hovered))
            color = hovered;
    return color;
}

// The handler starts from the style the font already has, so callers that reuse a font must reset
// it between cells. An invalid column is aligned left.
void TNUXCustomListView::PrepareFont(TFont* AFont, Integer AItemIndex, Integer AColumn, TAlignment& AAlignment)
{
    AAlignment = FColumns->IsValidIndex(AColumn) ? FColumns->Items(AColumn)->TextAlign() : taLeftJustify;
    TFontStyles style = AFont->Style();
    OnGetStyle(this, FItems->GetItem(AItemIndex), AColumn, style);
    AFont->SetStyle(style);
}

// Returns the widest text of the column in pixels, without any padding, or 0 when the range is
// empty.
Integer TNUXCustomListView::GetColumnContentWidth(Integer AFirst, Integer ALast, Integer AColumn)
{
    TNUXScreenCanvas* canvas = ScreenCanvas();
    canvas->Font()->Assign(Font());
    const TFontStyles baseStyle = Font()->Style();
    Integer result = 0;
    // The range is cut to existing rows: with 5 items, -1 to 10 measures rows 4 down to 0.
    for (Integer i = std::min(ALast, GetItemCount() - 1); i >= std::max(AFirst, 0); --i) {
        TAlignment alignment;
        // Undoes the style of the previous row; otherwise one bold row would make all rows
        // measured after it bold too.
        canvas->Font()->SetStyle(baseStyle);
        PrepareFont(canvas->Font(), i, AColumn, alignment);
        TSize size;
        WideTextExtent(canvas->Handle(), FItems->GetItem(i)->Text(AColumn), size);
        result = std::max(result, size.cx);
    }
    return result;
}

void TNUXCustomListView::GetBorderWidths(TRect& R)
{
    // A border is 2 pixels wide on each side that is switched on and takes no room on the others.
    R = {FBorders.Contains(mLeft) ? 2 : 0, FBorders.Contains(mTop) ? 2 : 0, FBorders.Contains(mRight) ? 2 : 0,
         FBorders.Contains(mBottom) ? 2 : 0};
}

// Draws the frame with two fills instead of lines. The inside is cut out of the clip region, so on
// a side without a border the cut reaches the edge and nothing is painted there.
void TNUXCustomListView::DrawBorders(TCanvas* ACanvas, const TRect& R)
{
    TRect widths;
    GetBorderWidths(widths);
    const HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    ExcludeClipRectR(dc, {R.Left + widths.Left, R.Top + widths.Top, R.Right - widths.Right, R.Bottom - widths.Bottom});
    FillRectWithColor(dc, R, FStyle->GetColor(0));
    // Covers all but the outermost pixel, so a border shows one line in the border colour and one
    // in the content colour next to it.
    FillRectWithColor(dc, {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, FStyle->GetContentColor(true));
    // Paint draws the parts on the same canvas next, and with the inside still clipped they would
    // not appear.
    RestoreDC(dc, saved);
}

void TNUXCustomListView::SetBorders(TNUXBorders Value)
{
    if (FBorders == Value)
        return;
    FBorders = Value;
    AdjustSize();
    Realign();
    FullRefresh();
}

void TNUXCustomListView::SetColumns(TNUXListViewColumns* Value)
{
    FColumns->Assign(Value);
    Invalidate();
}

void TNUXCustomListView::SetOptionsSelection(TNUXListViewSelectionOptions* Value)
{
    FOptionsSelection->Assign(Value);
    Invalidate();
}

void TNUXCustomListView::SetOptionsView(TNUXListViewOptionsView* Value)
{
    FOptionsView->Assign(Value);
    Invalidate();
}

void TNUXCustomListView::SetEnabledContent(bool Value)
{
    if (FEnabledContent == Value)
        return;
    FEnabledContent = Value;
    // Switching in either direction drops the selection and the focus that goes with it.
    SelectOnly(nullptr);
}

// --- Events ----------------------------------------------------------------------------------

bool TNUXCustomListView::DoDrawCell(const TRect& R, Integer AItemID, Integer ASubItem)
{
    return OnDrawCell(this, R, AItemID, ASubItem);
}

bool TNUXCustomListView::DoDrawCellBackground(const TRect& R, Integer AItemID, Integer ASubItem)
{
    return OnDrawCellBackground(this, R, AItemID, ASubItem);
}

// The handler reports through the flag whether it drew the bar itself; without an answer it stays
// false.
bool TNUXCustomListView::DoDrawColumnBar(TCanvas* ACanvas, const TRect& R)
{
    bool handled = false;
    OnDrawColumnBar(this, ACanvas, R, handled);
    return handled;
}

bool TNUXCustomListView::DoDrawLine(TCanvas* ACanvas, TRect& R, Integer ID, TNUXListViewItem* AItem)
{
    // The handler may shrink R to the area it leaves to the list. True means that nothing remains
    // to be drawn.
    OnDrawLine(ACanvas, R, ID, AItem);
    return R.Width() <= 0 || R.Height() <= 0;
}

void TNUXCustomListView::DoCalculated() { OnCalculated(this); }

void TNUXCustomListView::DoCheck(TNUXListViewItem* AItem) { OnCheck(this, AItem); }

void TNUXCustomListView::DoColumnIndexChanged() { OnColumnIndexChanged(this); }

void TNUXCustomListView::DoEditApply(Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)
{
    OnEditApply(this, AColumnIndex, ARowIndex, AValue);
}

void TNUXCustomListView::DoGetCursor(Integer X, Integer Y, Integer ID, TCursor& ACursor)
{
    OnGetCursor(this, X, Y, ID, ACursor);
}

// The class passed in already holds the default, so a handler only has to act to replace it.
void TNUXCustomListView::DoGetClass(TNUXListViewItemClass& AItemClass) { OnGetClass(this, AItemClass); }

void TNUXCustomListView::DoMeasure(TNUXListViewItem* AItem, Integer& AHeight) { OnMeasure(this, AItem, AHeight); }

void TNUXCustomListView::DoSelectItem() { OnSelectItem(this, GetActiveItem()); }

bool TNUXCustomListView::DoDropSourceStart(bool& AAllow, TNUXDropSourceActions& AActions)
{
    OnDropSourceStart(this, AAllow, AActions);
    // The handler changes AAllow in place, and its final value decides whether the drag starts.
    return AAllow;
}

void TNUXCustomListView::DoDropSourceFinish(bool AMoveAction) { OnDropSourceFinish(this, AMoveAction); }

void TNUXCustomListView::DoDropSourceData(TNUXStringList* AFiles) { OnDropSourceData(this, AFiles); }

// --- Painting and messages -------------------------------------------------------------------

void TNUXCustomListView::Paint()
{
    DrawBorders(Canvas(), ClientRect());
    FParts->Draw(Canvas());
    // The editor is a window of its own, so it is told to repaint separately from the parts.
    if (TWinControl* editor = FEditingController->Editor())
        editor->Invalidate();
}

void TNUXCustomListView::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyDown(Key, Shift);
    // A handler that took the key may have freed the list view.
    if (Key != 0 && FEnabledContent)
        FNavigation->KeyDown(Key, Shift);
}

void TNUXCustomListView::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyUp(Key, Shift);
    if (FEnabledContent && Key != 0)
        FNavigation->KeyUp(Key, Shift);
}

void TNUXCustomListView::KeyPress(char16_t& Key)
{
    TNUXCustomControl::KeyPress(Key);
    if (FEnabledContent && Key != 0)
        FNavigation->KeyPress(Key);
}

void TNUXCustomListView::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    TNUXCustomControl::DoGesture(EventInfo, Handled);
    if (!Handled && FEnabledContent)
        FNavigation->Gesture(EventInfo, Handled);
}

void TNUXCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Focus is taken before the click is handled, so the parts already see a focused list. The
    // right button counts too, as it may open a menu.
    if ((Button == mbLeft || Button == mbRight) && CanFocus() && !Focused())
        SetFocus();
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
    if (FEnabledContent)
        FParts->MouseDown(Button, Shift, X, Y);
}

void TNUXCustomListView::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    if (FEnabledContent)
        FParts->MouseMove(Shift, X, Y);
    // No hint is updated while the list holds the mouse capture, as it does during a drag.
    if (GetCaptureControl() != this)
        UpdateHint(X, Y);
}

void TNUXCustomListView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The link stands in for this across calls that run handlers: its Component goes null when the
    // list is freed, and after that no member may be touched.
    TNUXObjectLink* self = ObjectLinks()->Add(this);
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    if (self->Component() && FEnabledContent)
        FParts->MouseUp(Button, Shift, X, Y);
    // Handlers may have freed the list view.
    if (self->Component()) {
        // The current cursor position is used instead of X and Y, since the pointer may have moved
        // while the handlers ran. The extra move brings the parts up to date with what lies under
        // it.
        const TPoint p = ScreenToClient(Mouse.CursorPos());
        FParts->MouseMove(Shift, p.X, p.Y);
    }
    // The link is removed on both paths, whether or not the list survived.
    ObjectLinks()->Remove(self);
}

void TNUXCustomListView::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    if (FParts)
        FParts->MouseLeave();
    if (FHint)
        FHint->HideCellHint();
}

TCursor TNUXCustomListView::GetCursor(const TPoint& P)
{
    // A part's cursor wins; crDefault means that the part has no wish, and the base class decides.
    const TCursor cursor = FParts ? FParts->GetCursor(P.X, P.Y) : crDefault;
    return cursor != crDefault ? cursor : TNUXCustomControl::GetCursor(P);
}

void TNUXCustomListView::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
    TNUXCustomControl::DoContextPopup(MousePos, Handled);
    if (Handled || !FOptionsColumns->Customization())
        return;
    // A position of -1, -1 is how the VCL reports a menu opened from the keyboard, so the top left
    // corner is tested in its place.
    const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint{0, 0} : MousePos;
    if (!PtInRect(FColumnBar->Bounds(), p))
        return;
    ShowColumnMenu(ClientToScreen(p));
    Handled = true;
}

void TNUXCustomListView::ShowColumnMenu(const TPoint& AScreenPoint)
{
    TNUXPopup* menu = FColumns->Menu();
    menu->SetStyle(FStyleMenu);
    // The menu object is reused, so its items are built anew each time to match the present
    // captions, order and visibility.
    menu->Items()->Clear();
    for (TNUXListViewColumn* column : FColumns->DrawOrder()) {
        auto* item = New<TMenuItem>(menu);
        item->SetCaption(column->Caption());
        item->SetChecked(column->Visible());
        item->SetAutoCheck(true);
        // The tag holds the column index because the entries follow the draw order, so the place
        // in the menu does not identify the column.
        item->SetTag(column->Index());
        item->SetOnClick(TNotifyEvent(this, &TNUXCustomListView::ColumnMenuClick));
        menu->Items()->Add(item);
    }
    menu->PopupAtPoint(AScreenPoint);
}

void TNUXCustomListView::ColumnMenuClick(TObject* Sender)
{
    auto* item = static_cast<TMenuItem*>(Sender);
    // With AutoCheck the check mark has already flipped when the click arrives, so Checked is the
    // new visibility. The index is checked in case the columns changed since the menu was built.
    if (FColumns->IsValidIndex(item->Tag()))
        FColumns->Items(item->Tag())->SetVisible(item->Checked());
}

void TNUXCustomListView::Dispatch(TMessage& Message)
{
    if (Message.Msg == ListViewApplyDataMessage()) {
        FEditingController->ApplyValue();
        return;
    }
    if (Message.Msg == ListViewCloseEditorMessage()) {
        FEditingController->CloseEditor();
        return;
    }
    switch (Message.Msg) {
    // Without this a dialog would take the arrow keys for moving between controls, and the list
    // could not navigate with them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDBLCLK:
        if (FEnabledContent) {
            const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            TControl* child = ControlAtPos(p, false, true);
            // A double click over a child control is not passed to the parts. The return below
            // also keeps the message from the base class in every case.
            if (!child) {
                if (CanFocus())
                    SetFocus();
                FParts->DblClick(p.X, p.Y);
            }
        }
        return;
    case WM_VSCROLL:
        if (TNUXScrollBar* bar = FTable ? FTable->VertScrollBar() : nullptr) {
            Integer position = bar->GetScrollInfo().Position;
            const TScrollCode code = TScrollCode(LOWORD(Message.WParam));
            const Integer small = bar->SmallChange();
            const Integer page = bar->GetScrollInfo().Page;
            // Works out the wanted position from the bar's own step sizes. From 100, with a small
            // change of 20 and a page of 80, line down gives 120 and page up gives 20. While the
            // thumb is dragged, the message itself carries the position.
            switch (code) {
            case scLineUp: position -= small; break;
            case scLineDown: position += small; break;
            case scPageUp: position -= page; break;
            case scPageDown: position += page; break;
            case scTop: position = 0; break;
            case scBottom: position = bar->GetScrollInfo().Max; break;
            case scPosition:
            case scTrack: position = Integer(HIWORD(Message.WParam)); break;
            default: break;
            }
            FTable->VertScroll(bar, code, position);
        }
        break;
    }
    TNUXCustomControl::Dispatch(Message);
}

void TNUXCustomListView::WMSize(TMessage& Message)
{
    // The client area already has its new size when this message arrives, so the layout is brought
    // up to date before the base class reacts.
    FullRefresh();
    TNUXCustomControl::WMSize(Message);
}

void TNUXCustomListView::WMSetFocus(TMessage& Message)
{
    TNUXCustomControl::WMSetFocus(Message);
    // Row and text colours depend on Focused(), so selected rows have to be repainted when the
    // focus comes or goes.
    Invalidate();
}

void TNUXCustomListView::WMKillFocus(TMessage& Message)
{
    TNUXCustomControl::WMKillFocus(Message);
    Invalidate();
}

void TNUXCustomListView::WMContextMenu(TMessage& Message)
{
    if (FEnabledContent)
        TNUXCustomControl::WMContextMenu(Message);
    else
        Message.Result = 1;
}

void TNUXCustomListView::WMMouseWheel(TMessage& Message)
{
    // Three lines are the fallback if the system setting cannot be read.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Only the direction of the turn counts, not its size. Turning up with 3 lines and an item
    // height of 20 lowers the offset by 60.
    const Integer step = GET_WHEEL_DELTA_WPARAM(Message.WParam) > 0 ? -1 : 1;
    FTable->SetVertOffset(FTable->VertOffset() + step * FOptionsContent->ItemHeight() * Integer(lines));
    Message.Result = 1;
}

void TNUXCustomListView::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    // The layout does not depend on the enabled state, so only the scroll bars are updated; the
    // repaint then picks up the other text colour.
    AfterCalculate();
    Invalidate();
}

} // namespace v3
