// The inspector's rows on screen and under the mouse and keys: the value
// cell drawn by its editor, the "..." button, the in-place controls in the
// editors' order and how their values reach the property.
#include "NUX/Controls/NUX.UI.ObjectInspector.h"

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "platform/gfx/DrawText.h"
#include "platform/win/MessageCore.h"

IMPLEMENT_CLASS(TNUXObjectInspectorSubClassContentNodeCellViewInfo)
IMPLEMENT_CLASS(TNUXObjectInspectorSubClassContentViewInfo)
IMPLEMENT_CLASS(TNUXObjectInspectorSubClassViewInfo)
IMPLEMENT_CLASS(TNUXObjectInspectorSubClassController)
IMPLEMENT_CLASS(TNUXObjectInspectorSubClassEditingController)

namespace {

// Asks an editor for one of its optional abilities. A null editor and an editor without the
// interface both give null, so a single test at the caller covers both.
template <class I>
I* EditorInterface(TNUXPropertyEditor* AEditor)
{
    TComPtr<I> intf;
    return AEditor && Supports(static_cast<TObject*>(AEditor), intf) ? intf.Get() : nullptr;
}

constexpr TColor GreyText = 0x808080;

} // namespace

// --- Rows ----------------------------------------------------------------------------------

TNUXObjectInspectorNode* TNUXObjectInspectorSubClassContentNodeCellViewInfo::InspectorNode() const
{
    // Null when the row's node is of another class, so callers test it before use.
    return dynamic_cast<TNUXObjectInspectorNode*>(Node());
}

void TNUXObjectInspectorSubClassContentNodeCellViewInfo::Calculate(Integer AWidth, Integer AHeight)
{
    // Cleared first, so a row that has lost its selection or its dialog editor does not keep the
    // button of an earlier layout.
    FButtonRect = {};
    TNUXTreeListSubClassContentNodeCellViewInfo::Calculate(AWidth, AHeight);
    TNUXObjectInspectorNode* node = InspectorNode();
    const Integer count = GetCellCount();
    // The button needs a selected row whose editor offers a dialog. The cell count guards the
    // index of the last cell below.
    if (node && node->Selected() && count > 0 && EditorInterface<INUXPropertyEditorDialog>(node->PropertyEditor())) {
        const TRect last = GetCellRect(count - 1);
        // A square as wide as the cell is high, at its right edge: a last cell from 100 to 200
        // across and 20 high gives a button from 180 to 200.
        FButtonRect = {last.Right - last.Height(), last.Top, last.Right, last.Bottom};
    }
}

void TNUXObjectInspectorSubClassContentNodeCellViewInfo::GetCellTextExtends(
    TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, TRect& AMargins)
{
    TNUXTreeListSubClassContentNodeCellViewInfo::GetCellTextExtends(AColumnViewInfo, AMargins);
    // Keeps the text clear of the button by widening the right margin by the button's width. This
    // relies on the rectangle set in Calculate, and other columns keep their margins.
    if (!IsEmptyRect(FButtonRect) && AColumnViewInfo && AColumnViewInfo->IsLast())
        AMargins.Right += FButtonRect.Width();
}

void TNUXObjectInspectorSubClassContentNodeCellViewInfo::DoCalculateCellHitTest(
    const TPoint& P, const TPoint&, TNUXTreeListSubClassColumnViewInfo*, const TRect&, const TRect&, Integer,
    TNUXHitTestInfo* AInfo)
{
    // An empty rectangle contains no point, so rows without a button do not set the flag.
    // ProcessMouseClick reads the flag back to tell a click on the button from one on the cell.
    if (PtInRect(FButtonRect, P)) {
        AInfo->SetHitObjectFlag(TNUXObjectInspectorSubClass::HitFlagButton, true);
        AInfo->SetCursor(crHandPoint);
    }
}

// Rows without a property editor are drawn as plain tree list cells. Otherwise the value cell may
// be left to the in-place control or to the editor's own drawing, and what remains is drawn as
// text, grey where the property calls for it.
void TNUXObjectInspectorSubClassContentNodeCellViewInfo::DrawCellContent(
    TCanvas* ACanvas, const TRect& ACellRect, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo)
{
    TNUXObjectInspectorNode* node = InspectorNode();
    TNUXPropertyEditor* editor = node ? node->PropertyEditor() : nullptr;
    if (!editor) {
        TNUXTreeListSubClassContentNodeCellViewInfo::DrawCellContent(ACanvas, ACellRect, AColumnViewInfo);
        return;
    }
    auto* inspector = static_cast<TNUXObjectInspectorSubClass*>(SubClass());
    // A missing column counts as column 0, so it is not treated as the value cell, which is column
    // 1.
    const Integer column = AColumnViewInfo ? AColumnViewInfo->Column()->Index() : 0;
    bool grey = false;
    if (column == 1) {
        // While the row is being edited the in-place control shows the value, so nothing is
        // painted beneath it.
        if (inspector->EditingController()->IsEditing(node, nullptr))
            return;
        if (auto* draw = EditorInterface<INUXPropertyEditorCustomDraw>(editor)) {
            TRect margins;
            GetCellTextExtends(AColumnViewInfo, margins);
            // Draw takes both rectangles by reference, so it gets copies that it may change.
            TRect cell = ACellRect, text = RectShrinkByMargins(ACellRect, margins);
            draw->Draw(ACanvas, cell, text);
            return;
        }
        grey = !editor->HasData();
    }
    // Missing data greys just the value cell, as it is looked up for column 1 alone. A read-only
    // property greys the name too, and so does a non-storable one when the option is on.
    grey = grey || editor->IsReadOnly() ||
           (editor->IsNonStorable() && inspector->InspectorOptionsView()->HighlightNonStorableProperties());
    // The canvas is shared with whatever is drawn next, so its font colour is remembered here and
    // put back after the text.
    const TColor color = ACanvas->Font()->Color();
    if (grey)
        ACanvas->Font()->SetColor(GreyText);
    TNUXTreeListSubClassContentNodeCellViewInfo::DrawCellContent(ACanvas, ACellRect, AColumnViewInfo);
    ACanvas->Font()->SetColor(color);
}

void TNUXObjectInspectorSubClassContentNodeCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    // The cells go first, because the button lies over the last one and would otherwise be painted
    // over.
    TNUXTreeListSubClassContentNodeCellViewInfo::DoDraw(ACanvas);
    if (IsEmptyRect(FButtonRect))
        return;
    HDC dc = ACanvas->Handle();
    SubClass()->StyleButton()->Draw(dc, FButtonRect, msbpButton, msbsNormal);
    SetBkMode(dc, TRANSPARENT);
    RECT r = ToRECT(FButtonRect);
    DrawText(dc, u"...", 3, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

TNUXTreeListSubClassContentNodeCellViewInfo* TNUXObjectInspectorSubClassContentViewInfo::CreateNodeViewInfo()
{
    return New<TNUXObjectInspectorSubClassContentNodeCellViewInfo>(this);
}

TNUXTreeListSubClassContentViewInfo* TNUXObjectInspectorSubClassViewInfo::CreateContentViewInfo()
{
    return New<TNUXObjectInspectorSubClassContentViewInfo>(SubClass());
}

// --- Keys and mouse ------------------------------------------------------------------------

TNUXObjectInspectorSubClass* TNUXObjectInspectorSubClassController::Inspector() const
{
    return static_cast<TNUXObjectInspectorSubClass*>(SubClass());
}

// Starts editing the value column unless that cell is already being edited, and tells whether a
// control is open afterwards. False means that CreateInplaceEdit had nothing to offer, and callers
// then fall back to the node's own Edit or to the default handling.
bool TNUXObjectInspectorSubClassController::EditValue(TNUXTreeListNode* ANode)
{
    TNUXObjectInspectorSubClass* inspector = Inspector();
    auto* editing = static_cast<TNUXObjectInspectorSubClassEditingController*>(EditingController());
    if (!editing->IsEditing(ANode, inspector->Columns()->Items(1))) {
        // Setting up the control may report values that are not the user's.
        editing->SetCreating(true);
        // The flag has to be cleared on failure as well: if it stayed set, EditApplyHandler would
        // ignore what the user enters from then on.
        try {
            inspector->StartEditing(ANode, inspector->Columns()->Items(1));
        } catch (...) {
            editing->SetCreating(false);
            throw;
        }
        editing->SetCreating(false);
    }
    return editing->IsEditing();
}

void TNUXObjectInspectorSubClassController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    TNUXTreeListSubClassController::ProcessKeyDown(Key, Shift);
    if (Key != VK_RETURN)
        return;
    // Enter opens the in-place control, or the editor's Edit for a row that has none. The focused
    // node is read after the base call, which may have handled the key itself.
    if (TNUXObjectInspectorNode* node = Inspector()->FocusedNode())
        if (!EditValue(node))
            node->Edit();
}

void TNUXObjectInspectorSubClassController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    TNUXTreeListSubClassHitTest* hit = HitTest();
    auto* node = dynamic_cast<TNUXObjectInspectorNode*>(hit->Node());
    // Tested before EditValue, so a click on the button does not open the in-place control as
    // well.
    if (node && hit->GetHitObjectFlag(TNUXObjectInspectorSubClass::HitFlagButton)) {
        node->Edit();
        return;
    }
    // EditValue stands last because it has a side effect: it runs just for a left click on an
    // inspector row where no other action was hit. If it opens nothing, the click gets the default
    // handling.
    if (!node || Button != mbLeft || hit->HasAction() || !EditValue(node)) {
        TNUXTreeListSubClassController::ProcessMouseClick(Button, Shift);
        return;
    }
    // One click opens the check box or combo box and operates it.
    auto* control = dynamic_cast<TWinControl*>(EditingController()->Edit());
    if (!control || !control->HandleAllocated())
        return;
    // The hit point is in the inspector's client coordinates, so it goes through screen
    // coordinates to reach those of the control.
    const TPoint p = control->ScreenToClient(Inspector()->ClientToScreen(hit->HitPoint()));
    if (!PtInRect(control->ClientRect(), p))
        return;
    WPARAM keys = MK_LBUTTON;
    if (Shift.Contains(ssShift))
        keys |= MK_SHIFT;
    if (Shift.Contains(ssCtrl))
        keys |= MK_CONTROL;
    // The x goes into the low word and the y into the high word, as mouse messages expect: the
    // point (5, 7) becomes 0x00070005.
    const LPARAM at = MAKELPARAM(WORD(p.X), WORD(p.Y));
    SendMessage(control->Handle(), WM_LBUTTONDOWN, keys, at);
    // By the time of a button-up message the left button is no longer held, so its flag is removed
    // while Shift and Ctrl stay.
    SendMessage(control->Handle(), WM_LBUTTONUP, keys & ~WPARAM(MK_LBUTTON), at);
}

void TNUXObjectInspectorSubClassController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    TNUXTreeListSubClassController::ProcessMouseDblClick(Button, Shift);
    TNUXTreeListSubClassHitTest* hit = HitTest();
    auto* node = dynamic_cast<TNUXObjectInspectorNode*>(hit->Node());
    // Opens the editor when the clicks have not left an in-place control open. Rows with children
    // are left to the base handling above.
    if (node && Button == mbLeft && !hit->HasAction() && !EditingController()->IsEditing() && !node->HasChildren())
        node->Edit();
}

// --- In-place controls ---------------------------------------------------------------------

void TNUXObjectInspectorSubClassEditingController::EditKeyDownHandler(TObject* Sender, Word& Key, TShiftState Shift)
{
    // Tells EditApplyHandler, when it runs inside the base call, that the change came from a key,
    // so that it closes the control afterwards. Reset on failure too, or a later mouse change
    // would pass for a key press.
    FKeyboard = true;
    try {
        TNUXTreeListSubClassEditingController::EditKeyDownHandler(Sender, Key, Shift);
    } catch (...) {
        FKeyboard = false;
        throw;
    }
    FKeyboard = false;
}

void TNUXObjectInspectorSubClassEditingController::EditApplyHandler(TObject* Sender)
{
    // Skips changes made by code while the control is being set up or refreshed, and reports from
    // a control that is no longer the current one.
    if (FCreating || !Edit() || Sender != Edit() || !EditIntf())
        return;
    auto* inspector = static_cast<TNUXObjectInspectorSubClass*>(SubClass());
    TNUXTreeListNodeList* rows = inspector->AbsoluteVisibleNodes();
    if (!rows || !rows->IsValid(RowIndex()))
        return;
    UnicodeString text = EditIntf()->InplaceGetValue();
    inspector->DoEditApply(ColumnIndex(), RowIndex(), text);
    // Sampled just before the write. A different count afterwards means that the write reloaded
    // the inspector, so the row list and row index may no longer fit and the control is closed
    // without touching them.
    const Integer reloads = inspector->ReloadCount();
    // A failed write leaves the row and the control as they were.
    rows->Items(RowIndex())->SetValues(ColumnIndex(), text);
    if (inspector->ReloadCount() != reloads) {
        Close(0);
        return;
    }
    // The row's value is read back into the control, since the property may hold it in another
    // form than the one typed. The flag keeps this assignment from being applied as a new change.
    FCreating = true;
    try {
        EditIntf()->InplaceSetValue(rows->Items(RowIndex())->Values(ColumnIndex()));
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
    // A mouse change while the inspector has the focus leaves the control open, so a check box can
    // be clicked again.
    if (FKeyboard || !inspector->Focused())
        Close(0);
}

// Picks the control by what the editor offers: its own edit box first, then a combo box for a
// value list, then a text edit chosen by the property's type. AEdit is null whenever the result is
// false.
bool TNUXObjectInspectorSubClass::CreateInplaceEdit(const TNUXInplaceInfo& AParams, TComponent*& AEdit)
{
    AEdit = nullptr;
    TNUXTreeListNodeList* rows = AbsoluteVisibleNodes();
    auto* node = rows && rows->IsValid(AParams.RowIndex)
                     ? dynamic_cast<TNUXObjectInspectorNode*>(rows->Items(AParams.RowIndex))
                     : nullptr;
    TNUXPropertyEditor* editor = node ? node->PropertyEditor() : nullptr;
    if (!editor || AParams.ColumnIndex != 1 || !editor->Attributes().Contains(peaEditBox))
        return false;
    if (auto* box = EditorInterface<INUXPropertyEditorCustomEditBox>(editor))
        AEdit = box->CreateEditBox(AParams);
    else if (auto* list = EditorInterface<INUXPropertyEditorValueList>(editor)) {
        auto* combo = TNUXCustomTextEdit::CreateInplace<TNUXComboBox>(AParams);
        AEdit = combo;
        combo->SetMode(cbmList);
        auto* values = New<TNUXStringList>();
        try {
            list->GetValues(values);
            for (Integer i = 0; i < values->Count(); ++i)
                combo->AddItem(values->Strings(i), values->Objects(i));
        } catch (...) {
            // The half-filled combo box is freed here, so AEdit must be cleared before the
            // exception leaves or the caller would hold a dangling pointer.
            Free(values);
            Free(combo);
            AEdit = nullptr;
            throw;
        }
        Free(values);
        combo->SetItemIndex(combo->IndexOf(editor->Value()));
    } else {
        TNUXEditInputMask mask;
        switch (editor->Info()->PropType->Kind) {
        case tkInteger:
        case tkInt64: mask = eimInteger; break;
        case tkFloat: mask = eimFloat; break;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString: mask = eimText; break;
        // Other kinds cannot be typed as text. Nothing has been created yet, so there is nothing
        // to free.
        default: return false;
        }
        auto* edit = TNUXCustomTextEdit::CreateInplace<TNUXEdit>(AParams);
        AEdit = edit;
        edit->SetInputMask(mask);
        edit->SetValue(editor->Value());
        if (EditorInterface<INUXPropertyEditorDialog>(editor)) {
            TNUXEditButton* button = edit->Buttons()->Add(u"...");
            button->SetOnClick(TNotifyEvent(this, &TNUXObjectInspectorSubClass::EditButtonClick));
        }
    }
    // Common last step for the three kinds of control. A custom editor may have returned null,
    // which skips it and gives false.
    if (AEdit)
        DoEditInitialize(AParams, AEdit);
    return AEdit != nullptr;
}

void TNUXObjectInspectorSubClass::EditButtonClick(TObject*)
{
    // The dialog deals with the property itself, so the in-place edit is then cancelled instead of
    // having its older text applied.
    if (TNUXObjectInspectorNode* node = FocusedNode())
        node->Edit();
    EditingController()->Cancel();
}

TNUXCompoundControlSubClassController* TNUXObjectInspectorSubClass::CreateController()
{
    return New<TNUXObjectInspectorSubClassController>(this);
}

TNUXTreeListSubClassEditingController* TNUXObjectInspectorSubClass::CreateEditingController()
{
    // EditValue casts the editing controller to this class without a check, so an override must
    // return this class or one derived from it.
    return New<TNUXObjectInspectorSubClassEditingController>(this);
}

TNUXCompoundControlSubClassCustomViewInfo* TNUXObjectInspectorSubClass::CreateViewInfo()
{
    return New<TNUXObjectInspectorSubClassViewInfo>(this);
}
