// In-place editing of one cell: the editor is placed over the cell, filled
// with its value and focused; applying writes the text back into the node.
// Closed editors are freed from the main-thread queue, because closing
// mostly happens inside the editor's own event.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"

#include "NUX/Base/NUX.Threading.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassEditingController)

namespace {

inline constexpr const char16_t* SCannotEditHiddenCell = u"Cannot edit a hidden cell";

} // namespace

TNUXTreeListSubClassEditingController::TNUXTreeListSubClassEditingController(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassPersistent(ASubClass)
{
}

TNUXTreeListSubClassEditingController::~TNUXTreeListSubClassEditingController()
{
    // Editors are owned by the host control, which frees them (it may have
    // done so already while the engine goes): only the pending calls end.
    TNUXMainThread::Unsubscribe(this);
    FEditIntf.Detach();
}

TNUXTreeListSubClass* TNUXTreeListSubClassEditingController::SubClass() const
{
    // The unchecked cast holds because the constructor accepts nothing but a tree list engine.
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

bool TNUXTreeListSubClassEditingController::IsEditing(Integer ARowIndex, Integer AColumnIndex) const
{
    // Close leaves FParams filled with the last cell, so the indices mean something only while an
    // editor is open.
    return IsEditing() && FParams.RowIndex == ARowIndex && FParams.ColumnIndex == AColumnIndex;
}

// A null column matches any cell of the row. With row 5, column 2 being edited, the node at
// visible index 5 gives true for a null column or column 2, and false for column 3. A null node
// gives false.
bool TNUXTreeListSubClassEditingController::IsEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn) const
{
    return IsEditing() && ANode && ANode->AbsoluteVisibleIndex() == FParams.RowIndex &&
           (!AColumn || AColumn->Index() == FParams.ColumnIndex);
}

void TNUXTreeListSubClassEditingController::StartEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn)
{
    // Runs before the checks, so an open editor is closed without applying its text even when no
    // new one follows.
    Close(0);
    if (!ANode || !SubClass()->OptionsBehavior()->Editing())
        return;
    // Focus moves while the editor is made must not apply it.
    ++FApplyLockCount;
    try {
        SubClass()->SetFocusedColumn(AColumn);
        SubClass()->Controller()->HintController()->Cancel();
        InplaceParamsReset(FParams);
        if (AColumn)
            FParams.ColumnIndex = AColumn->Index();
        // The row is remembered by its visible index, not by node, which is why applying looks the
        // node up again.
        FParams.RowIndex = ANode->AbsoluteVisibleIndex();
        FParams.OnApply = TNotifyEvent(this, &TNUXTreeListSubClassEditingController::EditApplyHandler);
        FParams.OnCancel = TNotifyEvent(this, &TNUXTreeListSubClassEditingController::EditCancelHandler);
        FParams.OnKeyDown = TKeyEvent(this, &TNUXTreeListSubClassEditingController::EditKeyDownHandler);
        FParams.Parent = SubClass()->Container()->GetControl();
        // Throws for a cell that is not shown. This comes before the editor is created, so there
        // is nothing to dispose of.
        CalculateEditBounds(ANode, AColumn);
        TComponent* edit = nullptr;
        if (SubClass()->CreateInplaceEdit(FParams, edit)) {
            // Stored before the interface is queried, so that Close can also dispose of an editor
            // that turns out not to support it.
            FEdit = edit;
            if (!Supports(static_cast<TObject*>(edit), FEditIntf))
                Close(0);
            else {
                FEditIntf->InplaceSetValue(ANode->Values(FParams.ColumnIndex));
                FEditIntf->InplaceSetFocus();
            }
        }
    } catch (...) {
        // If the count stayed raised after an exception, EditApplyHandler would ignore every later
        // apply.
        --FApplyLockCount;
        throw;
    }
    --FApplyLockCount;
}

void TNUXTreeListSubClassEditingController::CalculateEditBounds(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn)
{
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    TNUXTreeListSubClassBaseContentCell* cell = content->FindCell(ANode);
    TNUXTreeListSubClassColumnViewInfo* header = nullptr;
    // A null column skips the header lookup and leaves header null, which selects cell 0 below.
    if (!cell || (AColumn && !content->ColumnBarViewInfo()->GetColumnViewInfo(AColumn, header)))
        throw ENUXTreeListException(SCannotEditHiddenCell);
    const Integer cellIndex = header ? header->VisibleIndex() : 0;
    TNUXTreeListSubClassContentNodeCellViewInfo* row = content->NodeViewInfo();
    const TRect rowBounds = cell->Bounds();
    // The row's view info must be set to this node and height before GetCellRect is asked, as the
    // rectangle depends on both.
    row->Initialize(ANode, rowBounds.Height());
    TRect r = row->GetCellRect(cellIndex);
    // Moves the rectangle from row to content coordinates. With the row at left 10, top 100, a
    // cell of (50, 0, 150, 20) becomes (60, 100, 160, 120); a separator and the one-pixel insets
    // then make it (60, 101, 159, 119).
    r = {r.Left + rowBounds.Left, r.Top + rowBounds.Top, r.Right + rowBounds.Left, r.Bottom + rowBounds.Top};
    if (row->HasVertSeparators())
        --r.Right;
    ++r.Top;
    --r.Bottom;
    FParams.Bounds = r;
    // Goes by the visible position, not the column's own index, so whichever column is shown first
    // gets the first cell's margins.
    const TRect& margins = cellIndex == 0 ? row->TextExtends().FirstCell : row->TextExtends().Cell;
    FParams.TextBounds = {r.Left + margins.Left, r.Top + margins.Top, r.Right - margins.Right,
                          r.Bottom - margins.Bottom};
}

void TNUXTreeListSubClassEditingController::Apply()
{
    if (FEdit)
        EditApplyHandler(FEdit);
}

void TNUXTreeListSubClassEditingController::Close(TNUXCompoundControlChanges AChanges)
{
    if (!FEdit)
        return;
    // Read before the editor is hidden, since hiding it can move the focus.
    const bool focused = SubClass()->Focused();
    // Cleared before the editor is hidden: events it raises on the way out then find FEdit null
    // and are ignored, so closing cannot apply or close a second time.
    TComponent* edit = std::exchange(FEdit, nullptr);
    FEditIntf.Reset();
    ReleaseEdit(edit);
    // On a viewport change the focused node is not brought back into view, which would work
    // against the scrolling.
    if (!(AChanges & tlcViewport))
        if (TNUXTreeListNode* node = SubClass()->FocusedNode())
            SubClass()->MakeVisible(node);
    if (focused && SubClass()->Container()->CanFocus())
        SubClass()->SetFocus();
}

void TNUXTreeListSubClassEditingController::ReleaseEdit(TComponent* AEdit)
{
    if (auto* control = dynamic_cast<TControl*>(AEdit))
        control->SetVisible(false);
    // Queued under this controller, so the destructor's Unsubscribe drops the call and leaves the
    // editor to its owner. The lambda holds only the editor pointer and does not touch the
    // controller.
    TNUXMainThread::RunPostponed([AEdit] { Free(AEdit); }, this);
}

bool TNUXTreeListSubClassEditingController::EditWantsArrows() const
{
    auto* control = dynamic_cast<TWinControl*>(FEdit);
    // An editor without a window cannot claim the arrows, so they move between rows.
    if (!control)
        return false;
    if (control->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS)
        return true;
    // A composed editor answers through the inner window that has the focus.
    const HWND focused = GetFocus();
    // IsChild is false for the window itself, but that one has already been asked above.
    return focused && control->HandleAllocated() && IsChild(control->WindowHandle(), focused) &&
           (SendMessage(focused, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

void TNUXTreeListSubClassEditingController::EditApplyHandler(TObject* Sender)
{
    // Ignores focus events during StartEditing and late events from an editor that is no longer
    // the current one.
    if (FApplyLockCount > 0 || !FEdit || Sender != FEdit)
        return;
    try {
        UnicodeString text = FEditIntf ? FEditIntf->InplaceGetValue() : UnicodeString();
        // Runs before the node is written, so an exception here leaves the node's value as it was;
        // the editor is closed either way.
        SubClass()->DoEditApply(FParams.ColumnIndex, FParams.RowIndex, text);
        TNUXTreeListNodeList* rows = SubClass()->AbsoluteVisibleNodes();
        // Looked up only after DoEditApply, which may have changed the rows. If the index is no
        // longer valid, nothing is written.
        if (rows && rows->IsValid(FParams.RowIndex))
            rows->Items(FParams.RowIndex)->SetValues(FParams.ColumnIndex, text);
    } catch (...) {
        Close(0);
        throw;
    }
    Close(0);
}

void TNUXTreeListSubClassEditingController::EditCancelHandler(TObject* Sender)
{
    if (FEdit && Sender == FEdit)
        Close(0);
}

void TNUXTreeListSubClassEditingController::EditKeyDownHandler(TObject* Sender, Word& Key, TShiftState Shift)
{
    if (!FEdit || Sender != FEdit)
        return;
    // The engine sees the key first. Should that close the editor, FEdit is null and the apply
    // calls below do nothing.
    SubClass()->DoEditKeyDown(Key, Shift);
    switch (Key) {
    case VK_RETURN:
        EditApplyHandler(FEdit);
        break;
    case VK_ESCAPE:
        Close(0);
        break;
    case VK_UP:
    case VK_DOWN: {
        if (EditWantsArrows())
            break;
        // Navigation works on a copy, so the caller's Key keeps its value.
        Word key = Key;
        // Must come before the navigation: the text goes to the edited row and the editor closes
        // before the focused row moves. KeyDown and KeyUp together then act as one complete key
        // press.
        EditApplyHandler(FEdit);
        TNUXTreeListSubClassNavigationController* navigation = SubClass()->NavigationController();
        navigation->KeyDown(key, Shift);
        navigation->KeyUp(key, Shift);
        break;
    }
    default:
        break;
    }
}
