// The navigation controller: every focus change of the tree, selection by
// keys and mouse, range selection, incremental search and scrolling into
// view. It walks the row cells of the content (group headers and nodes).
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassNavigationController)

namespace {

// Gives an empty pointer for a null object and for one that lacks the interface, so callers test
// only the result.
template <Interface I>
TComPtr<I> IntfOf(TObject* AObject)
{
    TComPtr<I> result;
    if (AObject)
        Supports(AObject, result);
    return result;
}

// Yields null when the object has no INUXTreeNodeLink or no parent. That null ends the climbing
// loops in ExpandTo and ValidateFocusedObject.
TObject* ParentLinkOf(TObject* AObject)
{
    TComPtr<INUXTreeNodeLink> link = IntfOf<INUXTreeNodeLink>(AObject);
    return link ? link->GetParent() : nullptr;
}

TObject* ChildLinkOf(TObject* AObject)
{
    TComPtr<INUXTreeNodeLink> link = IntfOf<INUXTreeNodeLink>(AObject);
    return link ? link->GetChild() : nullptr;
}

// Raises and lowers an update lock around a scope, also on failure.
class TUpdateScope {
public:
    explicit TUpdateScope(TNUXCompoundControlSubClass* ASubClass) : FSubClass(ASubClass) { FSubClass->BeginUpdate(); }
    ~TUpdateScope() { FSubClass->EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TNUXCompoundControlSubClass* FSubClass;
};

} // namespace

TNUXTreeListSubClassNavigationController::TNUXTreeListSubClassNavigationController(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassPersistent(ASubClass)
{
}

TNUXTreeListSubClass* TNUXTreeListSubClassNavigationController::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListSubClassController* TNUXTreeListSubClassNavigationController::Controller() const
{
    return SubClass()->Controller();
}

TNUXTreeListSubClassHitTest* TNUXTreeListSubClassNavigationController::HitTest() const
{
    return Controller()->HitTest();
}

bool TNUXTreeListSubClassNavigationController::MultiSelect() const
{
    return OptionsSelection()->MultiSelect();
}

TNUXTreeListOptionsBehavior* TNUXTreeListSubClassNavigationController::OptionsBehavior() const
{
    return SubClass()->OptionsBehavior();
}

TNUXTreeListOptionsSelection* TNUXTreeListSubClassNavigationController::OptionsSelection() const
{
    return SubClass()->OptionsSelection();
}

TNUXTreeListNodeList* TNUXTreeListSubClassNavigationController::VisibleNodes() const
{
    return SubClass()->AbsoluteVisibleNodes();
}

// --- Rows ---------------------------------------------------------------------------------

Integer TNUXTreeListSubClassNavigationController::RowCount()
{
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    return content ? content->ViewItems()->Count() : 0;
}

// ARow must lie in 0..RowCount()-1 and the content must exist. RowCount gives 0 without content,
// so testing it first covers both.
TObject* TNUXTreeListSubClassNavigationController::RowObject(Integer ARow)
{
    return SubClass()->ContentViewInfo()->ViewItems()->Items(ARow)->Data();
}

// Returns -1 for null and for an object without a row, such as a node under a collapsed parent.
// Callers use that as the test for whether an object can be reached on screen.
Integer TNUXTreeListSubClassNavigationController::RowIndexOf(TObject* AObject)
{
    if (!AObject)
        return -1;
    TNUXTreeListSubClassContentCellList* cells = SubClass()->ContentViewInfo()->ViewItems();
    // A node's row comes at or after its place among the visible nodes.
    Integer start = 0;
    if (auto* node = dynamic_cast<TNUXTreeListNode*>(AObject)) {
        TNUXTreeListNodeList* rows = VisibleNodes();
        // Group headers only push nodes further down, so the scan may skip ahead. With two headers
        // above it, visible node 3 sits in row 5 and the scan runs from row 3. A node missing from
        // the visible list has no row, so no scan is made.
        start = rows->IndexOf(node);
        if (start < 0)
            return -1;
    }
    for (Integer i = start, count = cells->Count(); i < count; ++i)
        if (cells->Items(i)->Data() == AObject)
            return i;
    return -1;
}

bool TNUXTreeListSubClassNavigationController::GetContentCellForObject(TObject* AObject,
                                                                       TNUXTreeListSubClassBaseContentCell*& ACell)
{
    ACell = nullptr;
    const Integer row = RowIndexOf(AObject);
    if (row >= 0)
        ACell = SubClass()->ContentViewInfo()->ViewItems()->Items(row);
    return ACell != nullptr;
}

// --- Focus --------------------------------------------------------------------------------

void TNUXTreeListSubClassNavigationController::SetFocusedObject(TObject* AObject, bool ADropSelection,
                                                                bool AMakeVisible)
{
    // FFocusing turns away nested calls, since selecting or expanding below may lead back here.
    // The root node is refused because it cannot hold the focus; callers that want no focus pass
    // null.
    if (FFocusing || SubClass()->IsRootNode(AObject))
        return;
    FFocusing = true;
    TNUXCompoundControlSubClass* subClass = SubClass();
    subClass->BeginUpdate();
    try {
        // The old values are kept so that the change flags at the end report only what really
        // differs.
        TObject* previousObject = FFocusedObject;
        TNUXTreeListColumn* previousColumn = FFocusedColumn;
        IncSearchCancel();
        // Dropping comes before SelectObject, otherwise the newly focused object would lose its
        // selection again.
        if (ADropSelection)
            SelectNone();
        ExpandTo(AObject);
        // Focusing also selects. A caller that wants the object unselected must do that after this
        // call, as ClickAction does, and SelectInvert focuses null for the same reason.
        SelectObject(AObject, smSelect);
        // The column is dropped on a focus move unless MoveRow has raised FKeepFocusedColumn.
        if (!FKeepFocusedColumn)
            FFocusedColumn = nullptr;
        FFocusedObject = AObject;
        // The content is reported even when the focus stays put, because the selection may have
        // changed.
        TNUXCompoundControlChanges changes = tlcContent;
        if (previousObject != FFocusedObject)
            changes |= tlcFocusedNode;
        if (previousColumn != FFocusedColumn)
            changes |= tlcFocusedColumn;
        if (AMakeVisible && AObject)
            changes |= tlcMakeFocusedVisible;
        subClass->Changed(changes);
    } catch (...) {
        // The guard must be lowered on failure too, or every later focus change would be ignored.
        FFocusing = false;
        subClass->EndUpdate();
        throw;
    }
    // Lowered before EndUpdate, so that a focus change made while the lock is released is not
    // turned away. This order is why TUpdateScope is not used here.
    FFocusing = false;
    subClass->EndUpdate();
}

void TNUXTreeListSubClassNavigationController::SetFocusedColumn(TNUXTreeListColumn* AColumn)
{
    // A hidden column counts as no column, so asking for one clears the column focus.
    if (AColumn && !AColumn->Visible())
        AColumn = nullptr;
    if (AColumn == FFocusedColumn)
        return;
    TUpdateScope lock(SubClass());
    FFocusedColumn = AColumn;
    SubClass()->Changed(tlcFocusedColumn | tlcContent | (AColumn ? tlcMakeFocusedVisible : 0));
}

// Repairs the focus after the structure changed. An object that lost its row hands the focus to
// its nearest ancestor that still has one, for example to the parent node after a collapse. The
// selection is kept.
void TNUXTreeListSubClassNavigationController::ValidateFocusedObject()
{
    if (FFocusedObject && RowIndexOf(FFocusedObject) < 0) {
        TObject* target = ParentLinkOf(FFocusedObject);
        while (target && RowIndexOf(target) < 0)
            target = ParentLinkOf(target);
        // SetFocusedObject ignores the root, which would leave the focus on the object without a
        // row. Null clears it instead.
        if (SubClass()->IsRootNode(target))
            target = nullptr;
        SetFocusedObject(target, false, false);
    }
    if (FFocusedColumn && (!FFocusedColumn->Visible() || !SubClass()->Columns()->IsValid(FFocusedColumn))) {
        FFocusedColumn = nullptr;
        SubClass()->Changed(tlcFocusedColumn | tlcContent);
    }
}

// The order matters: the focus is repaired before scrolling, so MakeVisible works on an object
// that still has a row.
void TNUXTreeListSubClassNavigationController::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    if (AChanges & tlcGroupFocus)
        SetFocusedObject(nullptr, true, false);
    if (AChanges & tlcIncSearchColumn)
        IncSearchCancel();
    if (AChanges & tlcStruct)
        ValidateFocusedObject();
    if (AChanges & tlcMakeFocusedVisible)
        MakeVisible(FFocusedObject, FFocusedColumn);
}

// Opens the ancestors from the nearest one upwards, but not the object itself. The lock joins the
// single expansions into one update.
void TNUXTreeListSubClassNavigationController::ExpandTo(TObject* AObject)
{
    TUpdateScope lock(SubClass());
    for (TObject* link = ParentLinkOf(AObject); link; link = ParentLinkOf(link)) {
        TComPtr<INUXExpandableObject> expandable = IntfOf<INUXExpandableObject>(link);
        if (expandable && expandable->CanToggle())
            expandable->SetExpanded(true);
    }
}

// FStartObject is the fixed end of a range selection. Once it is null, SelectRange finds no row
// for it and does nothing.
void TNUXTreeListSubClassNavigationController::ObjectRemoving(TObject* AObject)
{
    if (FStartObject == AObject)
        FStartObject = nullptr;
}

// --- Scrolling ----------------------------------------------------------------------------

TPoint TNUXTreeListSubClassNavigationController::CalculateMakeVisibleDeltaCore(const TRect& AItem, const TRect& AArea)
{
    // Takes the item's span a..b and the area's span c..d and returns how far to scroll, negative
    // towards the start. For area 0..100, item -10..20 gives -10 and item 120..150 gives min(50,
    // 120) = 50.
    auto axis = [](Integer a, Integer b, Integer c, Integer d) {
        if (a < c)
            return a - c;
        if (b <= d)
            return 0;
        // The smaller value keeps the start of an oversized item in view. For area 0..100, item
        // 120..300 gives min(200, 120) = 120, which puts its start at the area's start.
        return std::min(b - d, a - c);
    };
    return {axis(AItem.Left, AItem.Right, AArea.Left, AArea.Right),
            axis(AItem.Top, AItem.Bottom, AArea.Top, AArea.Bottom)};
}

// Returns false when the object has no row; ADelta is then zero, so the result must be tested as
// well as the delta.
bool TNUXTreeListSubClassNavigationController::CalculateMakeVisibleDelta(TObject* AObject, TNUXTreeListColumn* AColumn,
                                                                         TPoint& ADelta)
{
    ADelta = {};
    TNUXTreeListSubClassBaseContentCell* cell = nullptr;
    if (!GetContentCellForObject(AObject, cell))
        return false;
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    const TRect area = content->ViewItemsArea();
    TRect item = cell->Bounds();
    // Without a shown column the horizontal position stays.
    item.Left = area.Left;
    // An empty span at the area's left edge gives a horizontal delta of 0.
    item.Right = area.Left;
    TNUXTreeListSubClassColumnViewInfo* header = nullptr;
    if (AColumn && content->ColumnBarViewInfo()->GetColumnViewInfo(AColumn, header)) {
        item.Left = header->Bounds().Left;
        item.Right = header->Bounds().Right;
    }
    ADelta = CalculateMakeVisibleDeltaCore(item, area);
    return true;
}

void TNUXTreeListSubClassNavigationController::MakeVisible(TObject* AObject, TNUXTreeListColumn* AColumn)
{
    if (!AObject)
        return;
    // Expanding comes first, because an object below a collapsed parent has no cell to measure.
    ExpandTo(AObject);
    TPoint delta;
    if (CalculateMakeVisibleDelta(AObject, AColumn, delta) && (delta.X != 0 || delta.Y != 0))
        ScrollBy(delta.X, delta.Y);
}

// True when scrolling would move nothing. A partly cut row is therefore not visible, yet a row
// taller than the area is once their tops are level: area 0..100 and item 0..300 give min(200, 0)
// = 0.
bool TNUXTreeListSubClassNavigationController::IsVisible(TObject* AObject, TNUXTreeListColumn* AColumn)
{
    TPoint delta;
    return CalculateMakeVisibleDelta(AObject, AColumn, delta) && delta.X == 0 && delta.Y == 0;
}

// Unlike MakeVisible it scrolls even if the row is already in view. A row at 150 in an area that
// starts at 30 scrolls by 120.
void TNUXTreeListSubClassNavigationController::MakeTop(TObject* AObject)
{
    if (!AObject)
        return;
    ExpandTo(AObject);
    TNUXTreeListSubClassBaseContentCell* cell = nullptr;
    if (GetContentCellForObject(AObject, cell))
        ScrollBy(0, cell->Bounds().Top - SubClass()->ContentViewInfo()->ViewItemsArea().Top);
}

// The deltas are added to the view port position, so positive values bring later content into
// view. An axis with a zero delta is not set at all.
void TNUXTreeListSubClassNavigationController::ScrollBy(Integer ADeltaX, Integer ADeltaY)
{
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    if (ADeltaX != 0)
        content->SetViewPortX(content->ViewPortX() + ADeltaX);
    if (ADeltaY != 0)
        content->SetViewPortY(content->ViewPortY() + ADeltaY);
}

void TNUXTreeListSubClassNavigationController::ScrollByLines(Integer ALines)
{
    SubClass()->ContentViewInfo()->ScrollByLines(ALines);
}

// --- Selection ----------------------------------------------------------------------------

void TNUXTreeListSubClassNavigationController::SelectObject(TObject* AObject, TNUXSelectionMode AMode, bool AInner)
{
    // AInner marks rows strictly between the ends of a range. Group headers there are passed over,
    // while a header at either end is handled like any other object.
    if (!AObject || (AInner && dynamic_cast<TNUXTreeListGroup*>(AObject)))
        return;
    TComPtr<INUXSelectableObject> selectable = IntfOf<INUXSelectableObject>(AObject);
    if (!selectable)
        return;
    switch (AMode) {
    case smUnselect:
        selectable->SetSelected(false);
        break;
    case smSelect:
        selectable->SetSelected(true);
        break;
    case smInvert:
        selectable->SetSelected(!selectable->GetSelected());
        break;
    }
}

void TNUXTreeListSubClassNavigationController::SelectNone()
{
    TNUXTreeListNodeList* selection = SubClass()->Selection();
    while (selection->Count() > 0) {
        const Integer count = selection->Count();
        selection->Last()->SetSelected(false);
        // A node whose flag was already clear would stay listed for ever.
        if (selection->Count() == count)
            selection->Delete(count - 1);
    }
}

// Works in either direction and includes both ends. If one end has no row, nothing happens, not
// even the dropping of the selection or the focus change.
void TNUXTreeListSubClassNavigationController::SelectRange(TObject* AFirst, TObject* ALast, TNUXSelectionMode AMode,
                                                           bool ADropSelection, bool AMakeVisible,
                                                           TObject* AObjectToFocus)
{
    const Integer first = RowIndexOf(AFirst);
    const Integer last = RowIndexOf(ALast);
    if (first < 0 || last < 0)
        return;
    TUpdateScope lock(SubClass());
    if (ADropSelection)
        SelectNone();
    const Integer low = std::min(first, last);
    const Integer high = std::max(first, last);
    for (Integer i = low; i <= high; ++i)
        SelectObject(RowObject(i), AMode, i != low && i != high);
    // Comes after the loop and selects AObjectToFocus whatever AMode was. It must not drop the
    // selection, or the range just made would be lost.
    SetFocusedObject(AObjectToFocus, false, AMakeVisible);
}

void TNUXTreeListSubClassNavigationController::SelectRange(TObject* AFirst, TObject* ALast, TNUXSelectionMode AMode,
                                                           bool ADropSelection, bool AMakeVisible)
{
    SelectRange(AFirst, ALast, AMode, ADropSelection, AMakeVisible, ALast);
}

void TNUXTreeListSubClassNavigationController::SelectRange(TObject* AFirst, TObject* ALast, TShiftState AShift)
{
    const bool ctrl = AShift.Contains(ssCtrl);
    TComPtr<INUXSelectableObject> first = IntfOf<INUXSelectableObject>(AFirst);
    // Without Ctrl the range replaces the selection. With Ctrl it adds to it, and the state of the
    // first object decides: a selected start selects the range, an unselected one clears it.
    const TNUXSelectionMode mode = !ctrl || (first && first->GetSelected()) ? smSelect : smUnselect;
    SelectRange(AFirst, ALast, mode, !ctrl, true, ALast);
}

void TNUXTreeListSubClassNavigationController::SelectAll()
{
    TNUXTreeListNodeList* rows = VisibleNodes();
    if (!rows || rows->Count() == 0)
        return;
    // An existing focus is kept, so selecting everything does not move it to the last node.
    TObject* focus = FFocusedObject ? FFocusedObject : rows->First();
    SelectRange(rows->First(), rows->Last(), smSelect, false, true, focus);
}

void TNUXTreeListSubClassNavigationController::SelectInvert()
{
    TNUXTreeListNodeList* rows = VisibleNodes();
    if (!MultiSelect() || !rows || rows->Count() == 0)
        return;
    {
        TUpdateScope lock(SubClass());
        // No object is focused here, because focusing selects and would spoil the inversion. The
        // focus then goes to the first selected node, where selecting again changes nothing. If
        // the inversion leaves nothing selected, the focus stays empty.
        SelectRange(rows->First(), rows->Last(), smInvert, false, false, nullptr);
    }
    TNUXTreeListNodeList* selection = SubClass()->Selection();
    if (selection->Count() > 0)
        SetFocusedObject(selection->First(), false, true);
}

// --- Incremental search -------------------------------------------------------------------

bool TNUXTreeListSubClassNavigationController::IncSearch(const UnicodeString& AText)
{
    const Integer position = OptionsBehavior()->IncSearchColumnIndex();
    if (position < 0)
        return false;
    TNUXTreeListSubClassColumnBarViewInfo* bar = SubClass()->ContentViewInfo()->ColumnBarViewInfo();
    // The option counts the columns shown in the header, while Values needs the column's own
    // index. A position past the last shown column falls back to index 0.
    FIncSearchColumnIndex = position < bar->ChildCount() ? bar->GetChild(position)->Column()->Index() : 0;
    TNUXTreeListNodeList* rows = VisibleNodes();
    const Integer count = rows ? rows->Count() : 0;
    if (count == 0)
        return false;
    Integer start = 0;
    // The search starts at the focused node itself, so a longer text keeps the current match if it
    // still fits. A focused group, or no focus, starts it at the first node.
    if (auto* focused = dynamic_cast<TNUXTreeListNode*>(FFocusedObject))
        start = std::max(rows->IndexOf(focused), 0);
    const std::u16string_view text = AText;
    for (Integer k = 0; k < count; ++k) {
        // Wraps around to visit each visible node once: from node 3 of 5 the order is 3, 4, 0, 1,
        // 2.
        TNUXTreeListNode* node = rows->Items((start + k) % count);
        const UnicodeString value = node->Values(FIncSearchColumnIndex);
        if (value.size() >= text.size() && WideStartsWith(value, text, true)) {
            SetFocusedObject(node, true, true);
            return true;
        }
    }
    return false;
}

void TNUXTreeListSubClassNavigationController::SetIncSearchText(const UnicodeString& AText)
{
    if (AText == FIncSearchText)
        return;
    // A text that matches no node is refused as a whole, so the last typed character is dropped
    // and the earlier text stays. An empty text needs no search.
    if (!AText.empty() && !IncSearch(AText))
        return;
    // Stored only after the search, because IncSearch moves the focus and SetFocusedObject calls
    // IncSearchCancel.
    FIncSearchText = AText;
    SubClass()->Changed(tlcContent);
}

// --- Keyboard -----------------------------------------------------------------------------

bool TNUXTreeListSubClassNavigationController::EnsureFocus()
{
    if (FFocusedObject)
        return true;
    if (RowCount() > 0)
        SetFocusedObject(RowObject(0), true, true);
    return false;
}

bool TNUXTreeListSubClassNavigationController::CanFocusRow(Integer ARow, bool AHomeKey)
{
    auto* group = dynamic_cast<TNUXTreeListGroup*>(RowObject(ARow));
    if (!group)
        return true;
    if (!OptionsBehavior()->GroupsFocus())
        return false;
    // Home skips an expanded group header in row 0 and so lands on the row below it.
    return !(AHomeKey && ARow == 0 && group->Expanded());
}

void TNUXTreeListSubClassNavigationController::MoveTo(TObject* ATarget, TShiftState AShift)
{
    if (!ATarget || SubClass()->IsRootNode(ATarget))
        return;
    // The range starts at FStartObject, which KeyDown sets when Shift goes down. With no start
    // object the range call does nothing and the focus stays.
    if (MultiSelect() && (AShift.Contains(ssShift) || AShift.Contains(ssCtrl)))
        SelectRange(FStartObject, ATarget, AShift);
    else
        SetFocusedObject(ATarget, true, true);
}

void TNUXTreeListSubClassNavigationController::MoveRow(Word Key, TShiftState Shift)
{
    if (!EnsureFocus())
        return;
    {
        TUpdateScope lock(SubClass());
        const Integer count = RowCount();
        if (count == 0)
            return;
        TNUXTreeListSubClassContentCellList* cells = SubClass()->ContentViewInfo()->ViewItems();
        // A page is one row less than the rows in view, so one row carries over: first 10 and last
        // 19 give a step of 9.
        const Integer page = std::max(cells->LastVisible() - cells->FirstVisible(), 0);
        // Falls back to row 0 when the focused object has no row.
        const Integer current = std::max(RowIndexOf(FFocusedObject), 0);
        Integer row = current;
        switch (Key) {
        case VK_PRIOR: row -= page; break;
        case VK_NEXT: row += page; break;
        case VK_END: row = count - 1; break;
        case VK_HOME: row = 0; break;
        case VK_UP: row -= 1; break;
        default: row += 1; break;
        }
        row = std::clamp(row, 0, count - 1);
        // The direction in which rows that cannot take the focus are skipped. End counts as upward
        // because it starts at the last row and can only search back.
        const bool upward = Key == VK_PRIOR || Key == VK_END || Key == VK_UP;
        TObject* target = nullptr;
        for (Integer r = row; r >= 0 && r < count; r += upward ? -1 : 1)
            if (CanFocusRow(r, Key == VK_HOME)) {
                target = RowObject(r);
                break;
            }
        // No row was found before the list ended, for example Up below a first header that takes
        // no focus. The focused object becomes the target again. The index test is needed because
        // current is 0 also for an object without a row.
        if (!target && RowIndexOf(FFocusedObject) >= 0 && CanFocusRow(current, false))
            target = FFocusedObject;
        // The focused cell's column survives keyboard row moves.
        FKeepFocusedColumn = true;
        try {
            MoveTo(target, Shift);
        } catch (...) {
            FKeepFocusedColumn = false;
            throw;
        }
        FKeepFocusedColumn = false;
    }
    // Runs outside the block, after this method's update lock has been released.
    Controller()->SimulateMouseMove();
}

void TNUXTreeListSubClassNavigationController::FocusLeftRight(bool ARight, TShiftState Shift)
{
    if (!EnsureFocus())
        return;
    if (OptionsSelection()->FocusCell()) {
        TNUXTreeListColumnList* order = SubClass()->Columns()->DrawingItems();
        TNUXTreeListColumn* from = FFocusedColumn;
        // Right without a focused column steps on from column 0. Left without one skips the column
        // walk and goes straight to collapsing.
        if (ARight && !from && SubClass()->Columns()->Count() > 0)
            from = SubClass()->Columns()->Items(0);
        if (from) {
            const Integer step = ARight ? 1 : -1;
            // Follows the drawing order and passes hidden columns. Past the last visible column
            // the loop ends without a move, and the key acts on the tree below.
            for (Integer i = order->IndexOf(from) + step; i >= 0 && i < order->Count(); i += step)
                if (order->Items(i)->Visible()) {
                    SetFocusedColumn(order->Items(i));
                    return;
                }
        }
    }
    TObject* focused = FFocusedObject;
    TComPtr<INUXExpandableObject> expandable = IntfOf<INUXExpandableObject>(focused);
    // Right opens a closed object and Left closes an open one. If the state already fits the key,
    // the focus moves to the child or the parent instead.
    if (expandable && expandable->CanToggle() && expandable->GetExpanded() != ARight) {
        expandable->SetExpanded(ARight);
        return;
    }
    MoveTo(ARight ? ChildLinkOf(focused) : ParentLinkOf(focused), Shift);
}

void TNUXTreeListSubClassNavigationController::CheckToggle()
{
    TComPtr<INUXCheckableObject> checkable = IntfOf<INUXCheckableObject>(FFocusedObject);
    if (!checkable || !checkable->CanCheck())
        return;
    TUpdateScope lock(SubClass());
    checkable->SetChecked(!checkable->GetChecked());
    // Read back after setting, so the selected nodes take the state the focused object really has
    // instead of each flipping its own.
    const bool checked = checkable->GetChecked();
    TNUXTreeListNodeList* selection = SubClass()->Selection();
    for (Integer i = 0; i < selection->Count(); ++i)
        selection->Items(i)->SetChecked(checked);
}

void TNUXTreeListSubClassNavigationController::KeyDown(Word Key, TShiftState Shift)
{
    switch (Key) {
    case VK_BACK:
        // Taking off the last character runs the search again with the shorter text. KeyPress lets
        // no character below the space through, so Backspace is handled here.
        if (!FIncSearchText.empty())
            SetIncSearchText(FIncSearchText.substr(0, FIncSearchText.size() - 1));
        break;
    case VK_RETURN:
        if (OptionsBehavior()->Editing())
            if (TNUXTreeListNode* node = SubClass()->FocusedNode())
                SubClass()->StartEditing(node, FFocusedColumn);
        break;
    case VK_SHIFT:
        // Key repeat sends this again while Shift is held, so the start is set only once. KeyUp
        // clears it.
        if (!FStartObject)
            FStartObject = FFocusedObject;
        break;
    case VK_ESCAPE:
        IncSearchCancel();
        break;
    case VK_SPACE:
        // During a search the space belongs to the search text, which KeyPress extends. Ctrl+Space
        // still toggles the check.
        if (!IncSearchIsActive() || Shift.Contains(ssCtrl))
            CheckToggle();
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        MoveRow(Key, Shift);
        break;
    case VK_LEFT:
        FocusLeftRight(false, Shift);
        break;
    case VK_RIGHT:
        FocusLeftRight(true, Shift);
        break;
    case VK_DELETE:
        if (OptionsBehavior()->Deleting())
            SubClass()->DeleteSelected();
        break;
    case 'A':
        if (Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt))
            SelectAll();
        break;
    case VK_MULTIPLY:
        SelectInvert();
        break;
    case VK_ADD:
        if (Shift.Contains(ssCtrl))
            SubClass()->Columns()->ApplyBestFit(false);
        break;
    default:
        break;
    }
}

void TNUXTreeListSubClassNavigationController::KeyPress(char16_t Key)
{
    // Keeps control characters and 0x7F out of the search text. A negative column index turns the
    // search off.
    if (OptionsBehavior()->IncSearchColumnIndex() >= 0 && Key >= u' ' && Key != 0x7F)
        SetIncSearchText(FIncSearchText + Key);
}

void TNUXTreeListSubClassNavigationController::KeyUp(Word Key, TShiftState Shift)
{
    if (Key == VK_SHIFT)
        FStartObject = nullptr;
}

void TNUXTreeListSubClassNavigationController::Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled)
{
    if (AEventInfo.GestureID != igiPan)
        return;
    // The first event of a pan only records the location. Later ones scroll by the way since the
    // last event: a finger going from Y 200 to 180 scrolls by 20, so the content follows it.
    if (!AEventInfo.Flags.Contains(gfBegin))
        ScrollBy(FTapLocation.X - AEventInfo.Location.X, FTapLocation.Y - AEventInfo.Location.Y);
    FTapLocation = AEventInfo.Location;
    AHandled = true;
}

// --- Mouse --------------------------------------------------------------------------------

void TNUXTreeListSubClassNavigationController::ClickAction(TNUXSelectionMode AMode, bool ADropSelection,
                                                           bool AMakeVisible)
{
    TUpdateScope lock(SubClass());
    TObject* hit = HitTest()->HitObject();
    TObject* focus = hit;
    if (auto* group = dynamic_cast<TNUXTreeListGroup*>(hit))
        if (!OptionsBehavior()->GroupsFocusOnClick() && group->Expanded() && group->Links()->Count() > 0)
            focus = group->Links()->First();
    SetFocusedObject(focus, ADropSelection, AMakeVisible);
    // Must follow SetFocusedObject, which selects the focused object. With smUnselect this call
    // takes that selection back.
    SelectObject(hit, AMode);
}

void TNUXTreeListSubClassNavigationController::MouseDown(TMouseButton Button, TShiftState Shift)
{
    // Reset first, so that a press that returns early leaves no old value for MouseUp.
    FWasSelected = false;
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    if (hitTest->HasAction())
        return;
    if (IntfOf<INUXSelectableObject>(hitTest->HitObject()))
        SelectOnMouseDown(Button, Shift);
    else if (Button == mbLeft && hitTest->HitAtContentArea())
        SelectNone();
}

void TNUXTreeListSubClassNavigationController::SelectOnMouseDown(TMouseButton Button, TShiftState Shift)
{
    TObject* hit = HitTest()->HitObject();
    TComPtr<INUXSelectableObject> selectable = IntfOf<INUXSelectableObject>(hit);
    FWasSelected = selectable && selectable->GetSelected();
    if (Button == mbRight || Button == mbMiddle) {
        // A right or middle click on a selected row leaves the whole selection as it is; on
        // another row it selects just that one.
        if (!FWasSelected)
            ClickAction(smSelect, true, true);
        return;
    }
    if (Button != mbLeft)
        return;
    const bool shift = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    // A plain press on a selected row also comes here and keeps the other rows selected. MouseUp
    // reduces the selection to that row if the button is released over it.
    if (MultiSelect() && (shift || ctrl || FWasSelected)) {
        if (shift)
            SelectRange(FStartObject, hit, Shift);
        else
            ClickAction(ctrl && FWasSelected ? smUnselect : smSelect, false, false);
        return;
    }
    ClickAction(smSelect, true, true);
}

void TNUXTreeListSubClassNavigationController::MouseUp(TMouseButton Button, TShiftState Shift)
{
    TNUXTreeListSubClassHitTest* hitTest = HitTest();
    TObject* hit = hitTest->HitObject();
    // Acts only if the button comes up over the object it went down on, so releasing over another
    // row changes nothing.
    if (Button == mbLeft && hit && hit == Controller()->PressedObject()) {
        auto* node = dynamic_cast<TNUXTreeListNode*>(hit);
        const bool modifiers = MultiSelect() && (Shift.Contains(ssShift) || Shift.Contains(ssCtrl));
        // Finishes the plain click that SelectOnMouseDown held back: only the hit object stays
        // selected. A node being edited is left alone.
        if (FWasSelected && !modifiers && !(node && SubClass()->EditingController()->IsEditing(node, nullptr)))
            SetFocusedObject(hit, true, !hitTest->HasAction());
        if (node && !hitTest->HasAction() && OptionsBehavior()->EditingStartingMode() == esmOnSingleClick)
            SubClass()->StartEditing(node, hitTest->Column());
    }
    FWasSelected = false;
}
