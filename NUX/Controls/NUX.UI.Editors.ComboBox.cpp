// The combo box family: index keeping, keys and wheel, the string combo box
// with auto-completion, its item list and the popup lists.
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"

#include <algorithm>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

// Keeps a selected index, the box's text and a popup list in step. Arrow keys, the wheel and popup
// choices end in SetItemIndex, which clamps the index and calls the virtual ItemIndexChanged;
// OnSelect is raised separately, by the callers that act for the user. In the string combo box the
// index sets the text there, and SetTextCore looks up the index for a given text.
// FTextChangeLockCount keeps the box's own writes to the inner editor from being taken for typing.
// Popup nodes carry the item index in their tag, which ApplySelection hands back to the box.
IMPLEMENT_CLASS(TNUXCustomComboBoxButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomComboBox)
IMPLEMENT_CLASS(TNUXBasicComboBox)
IMPLEMENT_CLASS(TNUXComboBoxStrings)
IMPLEMENT_CLASS(TNUXComboBox, [](TClassBuilder<TNUXComboBox>& c) {
    using C = TNUXComboBox;
    c.Property(u"AutoComplete", &C::AutoComplete, &C::SetAutoComplete).Default(true);
    c.Property(u"AutoHeight", &TNUXCustomEdit::AutoHeight, &TNUXCustomEdit::SetAutoHeight).Default(true);
    c.Property(u"Borders", &TNUXCustomEdit::Borders, &TNUXCustomEdit::SetBorders).Default(true);
    c.Property(u"Buttons", &TNUXCustomEdit::Buttons, &TNUXCustomEdit::SetButtons);
    c.Property(u"ButtonsImages", &TNUXCustomEdit::ButtonsImages, &TNUXCustomEdit::SetButtonsImages);
    c.Property(u"DropDownListSize", &TNUXCustomComboBox::DropDownListSize, &TNUXCustomComboBox::SetDropDownListSize)
        .Default(8);
    c.Property(u"InputMask", &TNUXCustomTextEdit::InputMask, &TNUXCustomTextEdit::SetInputMask).Default(eimText);
    c.Property(u"Items", &C::Items, &C::SetItems);
    c.Property(u"ItemIndex", &TNUXBasicComboBox::ItemIndex, &TNUXBasicComboBox::SetItemIndex).Default(-1);
    c.Property(u"MaxLength", &TNUXCustomTextEdit::MaxLength, &TNUXCustomTextEdit::SetMaxLength).Default(0);
    c.Property(u"Mode", &C::Mode, &C::SetMode).Default(cbmEdit);
    c.Property(u"ReadOnly", &TNUXCustomTextEdit::ReadOnly, &TNUXCustomTextEdit::SetReadOnly).Default(false);
    c.Property(u"Style", &TNUXCustomEdit::Style, &TNUXCustomEdit::SetStyle);
    c.Property(u"StyleButton", &TNUXCustomEdit::StyleButton, &TNUXCustomEdit::SetStyleButton);
    c.Property(u"StyleScrollBox", &TNUXCustomComboBox::StyleScrollBox, &TNUXCustomComboBox::SetStyleScrollBox);
    c.Property(u"StyleTable", &TNUXCustomComboBox::StyleTable, &TNUXCustomComboBox::SetStyleTable);
    c.Property(u"Text", &TNUXCustomTextEdit::Text, &TNUXCustomTextEdit::SetText);
    c.Property(u"OnCustomDrawItem", &C::OnCustomDrawItem, &C::SetOnCustomDrawItem);
    c.Property(u"OnDeleteItemObject", &C::OnDeleteItemObject, &C::SetOnDeleteItemObject);
    c.Property(u"OnGetDisplayItemGroupName", &C::OnGetDisplayItemGroupName, &C::SetOnGetDisplayItemGroupName);
    c.Property(u"OnGetDisplayItemName", &C::OnGetDisplayItemName, &C::SetOnGetDisplayItemName);
    c.Property(u"OnSelect", &TNUXBasicComboBox::OnSelect, &TNUXBasicComboBox::SetOnSelect);
})
IMPLEMENT_CLASS(TNUXCustomComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXBasicComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXComboBoxDropDownForm)

// --- Combo box base -----------------------------------------------------------------------

TNUXCustomComboBox::TNUXCustomComboBox(TComponent* AOwner)
    : TNUXCustomDropDown(AOwner), FStyleScrollBox(New<TNUXStyleScrollBox>(this)),
      FStyleTable(New<TNUXStyleTreeList>(this))
{
}

TNUXCustomComboBox::~TNUXCustomComboBox()
{
    Free(FStyleTable);
    Free(FStyleScrollBox);
}

// A value of 0 becomes 1 and 40 becomes 25. CalculateHeight looks up the row at size minus one, so
// at least one row is required.
void TNUXCustomComboBox::SetDropDownListSize(Integer AValue) { FDropDownListSize = std::clamp(AValue, 1, 25); }

void TNUXCustomComboBox::SetStyleTable(TNUXStyleTreeList* AValue) { FStyleTable->Assign(AValue); }

TNUXCustomDropDownButtonSubControl* TNUXCustomComboBox::CreateButtonSubControl()
{
    return New<TNUXCustomComboBoxButtonSubControl>(static_cast<INUXButtonOwner*>(this));
}

TNUXStyleButton* TNUXCustomComboBox::CreateStyleButton() { return New<TNUXStyleEditorButton>(this); }

void TNUXCustomComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomDropDown::KeyDown(Key, Shift);
    // The inherited handler may set Key to 0 to consume it, and then the popup stays closed.
    if (Key && IsDropDownKey(Key, Shift))
        DropDown();
}

void TNUXCustomComboBox::SetTargetDPI(Integer AValue)
{
    // The two styles belong to this class, so the new DPI has to be passed on to them here.
    TNUXCustomDropDown::SetTargetDPI(AValue);
    FStyleScrollBox->SetTargetDPI(AValue);
    FStyleTable->SetTargetDPI(AValue);
}

// --- Basic combo box ----------------------------------------------------------------------

void TNUXBasicComboBox::SetItemIndex(Integer AValue)
{
    // With five items, 7 becomes 4. With no items the limit itself is -1, which means no
    // selection.
    AValue = std::min(AValue, GetCount() - 1);
    if (AValue < 0)
        AValue = -1;
    // An unchanged index ends here, so ItemIndexChanged does not run and the text is not
    // rewritten.
    if (AValue == FItemIndex)
        return;
    // Stored before the call because the ItemIndexChanged overrides read the field, not a
    // parameter.
    FItemIndex = AValue;
    ItemIndexChanged();
    Invalidate();
}

void TNUXBasicComboBox::SetItemIndexWithNotify(Integer AItemIndex, bool AForceNotify)
{
    Integer old = FItemIndex;
    SetItemIndex(AItemIndex);
    // Compares the index after clamping: asking for 9 while the last item, 4, is selected raises
    // OnSelect only when forced.
    if (old != FItemIndex || AForceNotify)
        DoSelect();
}

void TNUXBasicComboBox::DoSelect()
{
    if (FOnSelect)
        FOnSelect(this);
}

void TNUXBasicComboBox::ItemIndexChanged()
{
    // The cast gives null when no popup is open or when it is of another kind, and then there is
    // no row to focus.
    if (auto* popup = dynamic_cast<TNUXBasicComboBoxDropDownForm*>(FDropDown))
        popup->FocusItem(FItemIndex);
}

void TNUXBasicComboBox::InitializeInplace(const TNUXInplaceInfo& AParams)
{
    TNUXCustomComboBox::InitializeInplace(AParams);
    // As an in-place editor the box reports a selection through the host's OnApply, which replaces
    // an earlier OnSelect handler.
    FOnSelect = AParams.OnApply;
}

void TNUXBasicComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomComboBox::KeyDown(Key, Shift);
    // Arrows with Shift, Alt or Ctrl are left to the inherited handler, which has already run and
    // may have opened the popup.
    if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return;
    Integer index;
    if (Key == VK_UP)
        index = std::max(0, FItemIndex - 1);
    else if (Key == VK_DOWN)
        index = std::min(GetCount() - 1, FItemIndex + 1);
    else
        return;
    // The arrow is consumed even at the end of the list, where the index cannot move.
    Key = 0;
    if (index == FItemIndex)
        return;
    SetItemIndex(index);
    DoSelect();
    // Selects the new text so that the next typed character replaces it.
    if (InnerEdit())
        SelectAll();
}

bool TNUXBasicComboBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TNUXCustomComboBox::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // Rolling up moves to the previous item. The lower limit is applied here and the upper one in
    // SetItemIndex, so at either end the index stays and OnSelect is not raised.
    SetItemIndexWithNotify(std::max(0, FItemIndex + (WheelDelta > 0 ? -1 : 1)), false);
    return true;
}

void TNUXBasicComboBox::Dispatch(TMessage& Message)
{
    TNUXCustomComboBox::Dispatch(Message);
    // Without this flag a dialog would use the arrow keys to move the focus between controls. It
    // is added to the inherited result, so the inherited Dispatch has to run first.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result |= DLGC_WANTARROWS;
}

// --- Item list ------------------------------------------------------------------------------

void TNUXComboBoxStrings::ReportObject(Integer Index)
{
    // Items without an object are not reported.
    if (TObject* object = Objects(Index))
        FComboBox->DoDeleteItemObject(object);
}

void TNUXComboBoxStrings::Clear()
{
    // Objects are reported while the list still holds them; after the inherited Clear they could
    // not be reached through it.
    for (Integer i = Count() - 1; i >= 0; --i)
        ReportObject(i);
    TStringList::Clear();
}

void TNUXComboBoxStrings::Delete(Integer Index)
{
    // The check only protects the report. A bad index still goes to the inherited Delete, which
    // deals with it.
    if (Index >= 0 && Index < Count())
        ReportObject(Index);
    TStringList::Delete(Index);
}

Integer TNUXComboBoxStrings::FindItemBeginsWith(const UnicodeString& AText) const
{
    // An empty string is a prefix of every item, so without this test an emptied editor would be
    // completed with the first one.
    if (AText.empty())
        return -1;
    for (Integer i = 0; i < Count(); ++i)
        if (Strings(i).starts_with(AText))
            return i;
    return -1;
}

void TNUXComboBoxStrings::Changed()
{
    // Skipped inside an update bracket, where the list may be half built. Otherwise the index is
    // corrected before the inherited change notification goes out.
    if (UpdateCount() == 0)
        FComboBox->SyncItemIndexWithText();
    TStringList::Changed();
}

// --- Combo box ------------------------------------------------------------------------------

TNUXComboBox::TNUXComboBox(TComponent* AOwner) : TNUXBasicComboBox(AOwner), FItems(New<TNUXComboBoxStrings>(this)) {}

TNUXComboBox::~TNUXComboBox()
{
    TNUXComboBoxStrings* items = FItems;
    // Cleared first because freeing the list can still call Changed, and SyncItemIndexWithText
    // stops on a null FItems.
    FItems = nullptr;
    Free(items);
}

void TNUXComboBox::DoDeleteItemObject(TObject* AObject)
{
    if (FOnDeleteItemObject)
        FOnDeleteItemObject(this, AObject);
}

void TNUXComboBox::DoCustomDrawItem(TCanvas* ACanvas, const TRect& R, Integer AIndex, bool& AHandled)
{
    if (FOnCustomDrawItem)
        FOnCustomDrawItem(this, ACanvas, R, AIndex, AHandled);
}

void TNUXComboBox::DoGetDisplayItemName(Integer AIndex, UnicodeString& AText)
{
    if (FOnGetDisplayItemName)
        FOnGetDisplayItemName(this, AIndex, AText);
}

void TNUXComboBox::DoGetDisplayItemGroupName(Integer AIndex, UnicodeString& AText)
{
    if (FOnGetDisplayItemGroupName)
        FOnGetDisplayItemGroupName(this, AIndex, AText);
}

void TNUXComboBox::SyncItemIndexWithText()
{
    // The text leads: with "B" selected at 1, inserting an item before it moves the index to 2. If
    // the selected text is gone from the list, the index becomes -1 and the text is emptied; free
    // text with the index already at -1 stays.
    if (FItems)
        SetItemIndex(FItems->IndexOf(Text()));
}

void TNUXComboBox::ItemIndexChanged()
{
    // This comes back through SetTextCore, which keeps FItemIndex because the item at that index
    // has the same text.
    SetText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : UnicodeString());
    TNUXBasicComboBox::ItemIndexChanged();
}

void TNUXComboBox::SetTextCore(const UnicodeString& AText)
{
    // Emptied up front so that list mode, which returns early for a text not in the list, ends
    // with no text and no selection.
    FText.clear();
    // Of two equal items the selected one stays selected.
    if (!HasSelection() || FItems->Strings(FItemIndex) != AText)
        FItemIndex = FItems->IndexOf(AText);
    if (FMode == cbmList && FItemIndex < 0)
        return;
    FText = AText;
    if (TNUXInnerEdit* editor = InnerEdit()) {
        // Makes InnerEditChanged return at once, so this write is neither completed nor handled as
        // typing. Being a counter, it allows nested locks.
        ++FTextChangeLockCount;
        try {
            editor->SetText(AText);
        } catch (...) {
            --FTextChangeLockCount;
            throw;
        }
        --FTextChangeLockCount;
    }
}

bool TNUXComboBox::CanCreateInnerEditor() { return FMode == cbmEdit && TNUXCustomTextEdit::CanCreateInnerEditor(); }

TWinControl* TNUXComboBox::CreateInnerEditor()
{
    auto* editor = New<TNUXInnerEdit>(this);
    // The text goes in before the handler is attached, so the initial text does not count as an
    // edit.
    editor->SetText(Text());
    editor->SetOnChange(TNotifyEvent(this, &TNUXComboBox::InnerEditChanged));
    return editor;
}

void TNUXComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    // Recorded before the inherited handler, which may set Key to 0. With Alt or Ctrl held it is
    // 0, which turns completion off for changes such as a paste with Ctrl+V.
    FAutoCompletionLastKey = Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) ? 0 : Key;
    TNUXBasicComboBox::KeyDown(Key, Shift);
}

void TNUXComboBox::InnerEditChanged(TObject* Sender)
{
    if (FTextChangeLockCount > 0)
        return;
    TNUXInnerEdit* editor = InnerEdit();
    // Delete and Backspace are left out because completion would put the removed characters
    // straight back.
    if (FAutoComplete && FAutoCompletionLastKey != 0 && FAutoCompletionLastKey != VK_DELETE &&
        FAutoCompletionLastKey != VK_BACK) {
        ++FTextChangeLockCount;
        try {
            UnicodeString typed = editor->Text();
            Integer index = FItems->FindItemBeginsWith(typed);
            // Written directly, since SetItemIndex would replace the typed text. Without a match
            // the index is -1 and the text stays as typed.
            FItemIndex = index;
            if (index >= 0) {
                const UnicodeString item = FItems->Strings(index);
                editor->SetText(item);
                // Typing "Be" with an item "Berlin" gives "Berlin" with the selection starting at
                // 2 and 4 long, so the next character overwrites the proposed ending.
                editor->SetSelStart(Integer(typed.size()));
                editor->SetSelLength(Integer(item.size() - typed.size()));
            }
        } catch (...) {
            --FTextChangeLockCount;
            throw;
        }
        --FTextChangeLockCount;
    }
    // Runs after the completion, with the lock released, so the inherited handling finds the
    // completed text in the editor.
    InnerEditorChanged(Sender);
}

TClass TNUXComboBox::GetDropDownFormClass() { return TNUXComboBoxDropDownForm::StaticClass(); }

void TNUXComboBox::SetMode(TNUXComboBoxMode AValue)
{
    if (FMode == AValue)
        return;
    // Set before the editor is created or destroyed, because CanCreateInnerEditor reads the mode.
    FMode = AValue;
    if (FMode == cbmList)
        DestroyInnerEditor();
    else
        CreateInnerEditorIfNeeded();
    FullRefresh();
}

void TNUXComboBox::InitializeInplace(const TNUXInplaceInfo& AParams)
{
    TNUXBasicComboBox::InitializeInplace(AParams);
    // In place the box only offers its list, so any inner editor is dropped.
    SetMode(cbmList);
}

void TNUXComboBox::Localize(const UnicodeString& ASection)
{
    TNUXBasicComboBox::Localize(ASection);
    // Saved because the strings are about to change: a lookup by the old text could find nothing
    // and lose the selection.
    Integer index = FItemIndex;
    LocalizeStrings(ASection, FItems);
    // Set back so that the text follows the localised item.
    FItemIndex = -1;
    SetItemIndex(index);
}

// --- Popup forms ---------------------------------------------------------------------------

namespace {

TNUXCustomComboBox* AsComboBox(TComponent* AOwner)
{
    // Runs before the base constructor, so a null owner or one of another class throws before the
    // form is built on it. It also makes the static cast for FOwner valid.
    auto* owner = dynamic_cast<TNUXCustomComboBox*>(AOwner);
    if (!owner)
        throw EInvalidCast(SInvalidCast);
    return owner;
}

} // namespace

TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm(TComponent* AOwner)
    : TNUXCustomPopupForm(AsComboBox(AOwner)), FOwner(static_cast<TNUXCustomComboBox*>(AOwner))
{
    SetDoubleBuffered(true);
}

void TNUXCustomComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomPopupForm::InitializePopup();
    TNUXTreeList* list = Control();
    list->SetOnMouseDown(TMouseEvent(this, &TNUXCustomComboBoxDropDownForm::ListMouseDown));
    list->SetOnMouseUp(TMouseEvent(this, &TNUXCustomComboBoxDropDownForm::ListMouseUp));
    PopulateList(list);
    list->OptionsView()->Columns()->SetVisible(false);
    list->OptionsView()->Nodes()->SetGridLines({});
    list->OptionsBehavior()->SetHotTrack(true);
    // Typing in the list searches its first column, the one that holds the item text.
    list->OptionsBehavior()->SetIncSearchColumnIndex(0);
    list->OptionsBehavior()->SetSortingMode(tlsmDisabled);
    list->SetStyle(FOwner->Style());
    list->SetStyleTreeList(FOwner->StyleTable());
    list->SetStyleScrollBox(FOwner->StyleScrollBox());
}

void TNUXCustomComboBoxDropDownForm::AfterConstruction()
{
    TNUXCustomPopupForm::AfterConstruction();
    // The height is measured from the list's rows, so the list must be populated by now.
    SetHeight(CalculateHeight());
}

Integer TNUXCustomComboBoxDropDownForm::CalculateHeight()
{
    TNUXTreeList* list = Control();
    TNUXTreeListNode* root = list->RootNode();
    Integer count = root->ChildrenCount();
    if (count == 0)
        return 0;
    // With 20 items and a list size of 8, rows is 8 and the list scrolls for the rest.
    Integer rows = std::min(count, FOwner->DropDownListSize());
    // The cells looked up below exist only after the list has been laid out.
    list->SubClass()->FullRefresh();
    TNUXTreeListSubClassContentViewInfo* content = list->SubClass()->ContentViewInfo();
    TNUXTreeListSubClassBaseContentCell* first = content->FindCell(root->Children(0));
    TNUXTreeListSubClassBaseContentCell* last = content->FindCell(root->Children(rows - 1));
    if (!first || !last)
        return 0;
    TRect area = content->ViewItemsArea();
    // Measures from the top of the first row to the bottom of the last, so anything drawn between
    // them counts, then adds what the list needs around its item area. For 160 pixels of rows and
    // 2 around them the result is 162.
    return last->Bounds().Bottom - first->Bounds().Top + (list->Height() - area.Height());
}

TObject* TNUXCustomComboBoxDropDownForm::HitObjectAt(Integer X, Integer Y)
{
    TNUXTreeListSubClass* engine = Control()->SubClass();
    // Also leaves the result in the list's hit test, which ListMouseUp passes on to ItemClicked.
    engine->Controller()->UpdateHitTest(X, Y);
    return engine->HitTest()->HitObject();
}

void TNUXCustomComboBoxDropDownForm::ListMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y)
{
    FCapturedObject = HitObjectAt(X, Y);
}

void TNUXCustomComboBoxDropDownForm::ListMouseUp(TObject*, TMouseButton, TShiftState, Integer X, Integer Y)
{
    TObject* hit = HitObjectAt(X, Y);
    // A click counts only when press and release hit the same object, so dragging to another row
    // chooses nothing. The null test rules out a press and release that both hit nothing.
    if (hit && hit == FCapturedObject)
        ItemClicked(Control()->SubClass()->HitTest());
    FCapturedObject = nullptr;
}

void TNUXBasicComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomComboBoxDropDownForm::InitializePopup();
    Control()->SetOnKeyUp(TKeyEvent(this, &TNUXBasicComboBoxDropDownForm::ListKeyUp));
}

void TNUXBasicComboBoxDropDownForm::AfterConstruction()
{
    TNUXCustomComboBoxDropDownForm::AfterConstruction();
    // Focuses the row of the current item; an index of -1 matches no tag and leaves the focus
    // alone.
    FocusItem(static_cast<TNUXBasicComboBox*>(Owner())->ItemIndex());
}

void TNUXBasicComboBoxDropDownForm::FocusItem(Integer AItemIndex)
{
    TNUXTreeListNode* root = Control()->RootNode();
    for (Integer i = 0; i < root->ChildrenCount(); ++i)
        if (root->Children(i)->Tag() == AItemIndex) {
            Control()->SetFocusedNode(root->Children(i));
            return;
        }
}

void TNUXBasicComboBoxDropDownForm::ListKeyUp(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_RETURN)
        ApplySelection();
}

void TNUXBasicComboBoxDropDownForm::ItemClicked(TNUXTreeListSubClassHitTest* AHitTest)
{
    if (AHitTest->HitAtNode())
        ApplySelection();
}

void TNUXBasicComboBoxDropDownForm::ApplySelection()
{
    TNUXTreeListNode* node = Control()->FocusedNode();
    // Enter or a click without a selected, focused row leaves the popup open.
    if (!Control()->HasSelection() || !node)
        return;
    // Applying may free this form.
    TNUXBasicComboBoxDropDownForm* self = this;
    // The binding clears self if the form is destroyed during the call below, so self can be
    // tested where this could not.
    TNUXObjectLinks::Bind(this, self);
    // Without forcing, choosing the row that is already selected closes the popup and raises no
    // OnSelect.
    static_cast<TNUXBasicComboBox*>(Owner())->SetItemIndexWithNotify(Integer(node->Tag()), false);
    if (self) {
        TNUXObjectLinks::Unbind(self);
        PopupClose();
    }
}

void TNUXBasicComboBoxDropDownForm::DoShow()
{
    TNUXCustomComboBoxDropDownForm::DoShow();
    // The focused row may lie below the rows that fit, so it is scrolled into view.
    if (TNUXTreeListNode* node = Control()->FocusedNode())
        Control()->MakeVisible(node);
}

void TNUXComboBoxDropDownForm::PopulateList(TNUXTreeList* ATreeList)
{
    TNUXComboBox* combo = ComboBox();
    ATreeList->OptionsBehavior()->SetGroupsFocus(false);
    ATreeList->SetOnCustomDrawNode(
        TNUXTreeListCustomDrawNodeEvent(this, &TNUXComboBoxDropDownForm::CustomDrawNode));
    ATreeList->BeginUpdate();
    try {
        ATreeList->Clear();
        // Grouping is turned on only when a handler can supply the names.
        if (combo->OnGetDisplayItemGroupName()) {
            ATreeList->SetOnGetNodeGroup(TNUXTreeListGetNodeGroupEvent(this, &TNUXComboBoxDropDownForm::GetNodeGroup));
            ATreeList->OptionsBehavior()->SetGroups(true);
        }
        TNUXComboBoxStrings* items = combo->Items();
        for (Integer i = 0; i < items->Count(); ++i) {
            // A copy, so the handler can change what the popup shows without touching the stored
            // item; the box still takes the stored text.
            UnicodeString text = items->Strings(i);
            combo->DoGetDisplayItemName(i, text);
            TNUXTreeListNode* node = ATreeList->RootNode()->AddChild({text});
            node->SetTag(i);
        }
    } catch (...) {
        ATreeList->EndUpdate();
        throw;
    }
    ATreeList->EndUpdate();
}

void TNUXComboBoxDropDownForm::GetNodeGroup(TObject*, TNUXTreeListNode* ANode, UnicodeString& AGroupName)
{
    // The tag gives the handler the item index, whatever position the node has among the groups.
    ComboBox()->DoGetDisplayItemGroupName(Integer(ANode->Tag()), AGroupName);
}

void TNUXComboBoxDropDownForm::CustomDrawNode(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                              bool& AHandled)
{
    // AHandled goes through by reference, so the handler decides whether the list still draws the
    // node; without a handler it keeps its value.
    ComboBox()->DoCustomDrawItem(ACanvas, R, Integer(ANode->Tag()), AHandled);
}
