/*
 * Builds the drop-down edits in layers: a shell that owns a button and a popup form, a combo box
 * that sizes and styles the list, a basic combo box with one selected index, and text, image and
 * check variants. Opening runs OnDropDown, then creates the form, which fills its list view from
 * the items; row tags carry the item indexes back. A pick goes through SelectItem to the index and
 * on to the shown text, while the check variant derives its text from the checked items. A closing
 * popup posts a message to the control, and the form is freed when that message arrives.
 */
#include "version3/Controls/NUX.Editors.DropDown.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.Controls.h"
#include "Common/Common.Edits.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Geometry.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCustomDropDownButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomComboBoxButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomDropDown, [](TClassBuilder<TNUXCustomDropDown>& c) {
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"OnDropDown", &TNUXCustomDropDown::OnDropDown, &TNUXCustomDropDown::SetOnDropDown);
})
IMPLEMENT_CLASS(TNUXCustomComboBox, [](TClassBuilder<TNUXCustomComboBox>& c) {
    using M = TNUXCustomComboBox;
    c.Property(u"DropDownListSize", &M::DropDownListSize, &M::SetDropDownListSize).Default(8);
    c.Property(u"StyleScrollBar", &M::StyleScrollBar, &M::SetStyleScrollBar);
    c.Property(u"StyleTable", &M::StyleTable, &M::SetStyleTable);
})
IMPLEMENT_CLASS(TNUXCustomComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXBasicComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXImageComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXCheckComboBoxDropDownForm)
IMPLEMENT_CLASS(TNUXBasicComboBox, [](TClassBuilder<TNUXBasicComboBox>& c) {
    c.Property(u"ItemIndex", &TNUXBasicComboBox::ItemIndex, &TNUXBasicComboBox::SetItemIndex).Default(-1);
    c.Property(u"OnSelect", &TNUXBasicComboBox::OnSelect, &TNUXBasicComboBox::SetOnSelect);
})
IMPLEMENT_CLASS(TNUXComboBoxStrings)
IMPLEMENT_CLASS(TNUXComboBox, [](TClassBuilder<TNUXComboBox>& c) {
    using M = TNUXComboBox;
    c.Property(u"AutoComplete", &M::AutoComplete, &M::SetAutoComplete).Default(true);
    c.Property(u"Items", &M::Items, &M::SetItems);
    c.Property(u"Mode", &M::Mode, &M::SetMode).Default(cbmEdit);
})
IMPLEMENT_CLASS(TNUXImageComboBoxItem, [](TClassBuilder<TNUXImageComboBoxItem>& c) {
    using M = TNUXImageComboBoxItem;
    c.Property(u"ImageIndex", &M::ImageIndex, &M::SetImageIndex).Default(-1);
    c.Property(u"Tag", &M::Tag, &M::SetTag).Default(0);
    c.Property(u"Text", &M::Text, &M::SetText);
})
IMPLEMENT_CLASS(TNUXImageComboBoxItems)
IMPLEMENT_CLASS(TNUXImageComboBox, [](TClassBuilder<TNUXImageComboBox>& c) {
    c.Property(u"Images", &TNUXImageComboBox::Images, &TNUXImageComboBox::SetImages);
    c.Property(u"Items", &TNUXImageComboBox::Items);
})
IMPLEMENT_CLASS(TNUXCheckComboBoxItem, [](TClassBuilder<TNUXCheckComboBoxItem>& c) {
    using M = TNUXCheckComboBoxItem;
    c.Property(u"Checked", &M::Checked, &M::SetChecked).Default(false);
    c.Property(u"Tag", &M::Tag, &M::SetTag).Default(0);
    c.Property(u"Text", &M::Text, &M::SetText);
})
IMPLEMENT_CLASS(TNUXCheckComboBoxItems)
IMPLEMENT_CLASS(TNUXCheckComboBox, [](TClassBuilder<TNUXCheckComboBox>& c) {
    c.Property(u"Items", &TNUXCheckComboBox::Items);
    c.Property(u"StyleCheckBox", &TNUXCheckComboBox::StyleCheckBox, &TNUXCheckComboBox::SetStyleCheckBox);
})

namespace {
// The intersection leaves out the other members of the set, such as pressed mouse buttons, so
// those do not count as modifiers.
bool NoModifiers(TShiftState AShift) { return (AShift & TShiftState{ssShift, ssAlt, ssCtrl}).Empty(); }
} // namespace

// --- Shell ---------------------------------------------------------------------------------------

TNUXCustomDropDownButtonSubControl::TNUXCustomDropDownButtonSubControl(TNUXCustomDropDown* ADropDown)
    : TNUXCustomButtonSubControl(ADropDown), FDropDown(ADropDown)
{
}

TNUXButtonState TNUXCustomDropDownButtonSubControl::GetState()
{
    // The button looks pressed for as long as the popup is open, wherever the mouse is; a disabled
    // control falls through to the ordinary state.
    if (FDropDown->DropDownForm() && FDropDown->Enabled())
        return msbsPressed;
    return TNUXCustomButtonSubControl::GetState();
}

void TNUXCustomDropDownButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->Draw(ACanvas->Handle(), R, Integer(GetState()), 1);
}

TNUXCustomDropDown::TNUXCustomDropDown(TComponent* AOwner) : TNUXCustomTextEdit(AOwner) { SetDoubleBuffered(true); }

TNUXCustomDropDown::~TNUXCustomDropDown() { Free(FDropDownButton); }

void TNUXCustomDropDown::AfterConstruction()
{
    // Before the base's layout, which places the button.
    FDropDownButton = CreateDropDownButton();
    FDropDownButton->OnClick = TNotifyEvent(this, &TNUXCustomDropDown::ButtonClicked);
    TNUXCustomTextEdit::AfterConstruction();
    SetBounds(Left(), Top(), 121, 21);
}

void TNUXCustomDropDown::BeforeDestruction()
{
    // The popup goes while the control is still whole, since the form is owned by it and reads its
    // items and styles.
    CloseDropDown();
    TNUXCustomTextEdit::BeforeDestruction();
}

TNUXCustomDropDownButtonSubControl* TNUXCustomDropDown::CreateDropDownButton()
{
    return New<TNUXCustomDropDownButtonSubControl>(this);
}

void TNUXCustomDropDown::DoDropDown()
{
    if (FOnDropDown)
        FOnDropDown(this);
}

TNUXDropDownFormClass TNUXCustomDropDown::GetDropDownFormClass()
{
    return TNUXDropDownFormClass::Of<TNUXCustomPopupForm>();
}

TNUXCustomPopupForm* TNUXCustomDropDown::CreateDropDownForm()
{
    TNUXCustomPopupForm* form = GetDropDownFormClass().Create(Handle(), this);
    form->SetDoubleBuffered(true);
    return form;
}

// Returns true when this call opened the popup, and false when it was already open or the control
// is disabled.
bool TNUXCustomDropDown::DropDown()
{
    if (FDropDownForm || !Enabled())
        return false;
    // The handler runs before the form exists, so items it adds or changes are in the list that
    // the form fills while being created.
    DoDropDown();
    // The handler may have disabled the control or opened the popup itself, so both conditions are
    // tested again.
    if (!Enabled() || FDropDownForm)
        return false;
    FDropDownForm = CreateDropDownForm();
    // Closed from a posted message: the popup is freed outside its own events.
    FDropDownForm->OnClosePopup = TNotifyEvent(this, &TNUXCustomDropDown::PopupClosed);
    FDropDownForm->PopupUnderControl(this, taLeftJustify);
    FullRefresh();
    return true;
}

void TNUXCustomDropDown::PopupClosed(TObject*)
{
    // Without a window there is nothing to post to; the form then stays until another call of
    // CloseDropDown, at the latest the one in BeforeDestruction.
    if (HandleAllocated())
        PostMessage(Handle(), WM_USER, 0, 0);
}

void TNUXCustomDropDown::CloseDropDown()
{
    if (!FDropDownForm)
        return;
    // The field is cleared before the form is freed, so a nested call returns at once. Taking the
    // handler off keeps the dying form from posting another close message.
    TNUXCustomPopupForm* form = std::exchange(FDropDownForm, nullptr);
    form->OnClosePopup = {};
    Free(form);
    if (!IsDestroying(this))
        FullRefresh();
}

void TNUXCustomDropDown::CalculateButtons(TRect& R)
{
    TNUXCustomTextEdit::CalculateButtons(R);
    // A square at the right edge, as wide as the area is high: for 0..121 by 0..21 the button
    // takes 100..121 and the text keeps 0..100. In an area narrower than its height the button
    // stops at the left edge and takes all of it.
    const TRect button{std::max(R.Left, R.Right - R.Height()), R.Top, R.Right, R.Bottom};
    FDropDownButton->Calculate(button, Enabled());
    R.Right = button.Left;
}

void TNUXCustomDropDown::DrawContent(TCanvas* ACanvas)
{
    TNUXCustomTextEdit::DrawContent(ACanvas);
    FDropDownButton->Draw(ACanvas);
}

TCursor TNUXCustomDropDown::GetCursor(const TPoint& P)
{
    if (Enabled() && PtInRect(FDropDownButton->Bounds(), P))
        return crHandPoint;
    return TNUXCustomTextEdit::GetCursor(P);
}

void TNUXCustomDropDown::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomTextEdit::KeyDown(Key, Shift);
    // The base may have used up the key and set it to 0. The shortcut is consumed even when
    // DropDown opens nothing.
    if (Key != 0 && IsDropDownShortcut(Key, Shift)) {
        DropDown();
        Key = 0;
    }
}

void TNUXCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Presses focus the control unless its inner edit has the focus.
    if (CanFocus() && !(InnerEdit() && InnerEdit()->Focused()))
        SetFocus();
    // WM_MOUSEACTIVATE set the flag ahead of this press. It is cleared as it is read, so it holds
    // back one press and the next one can open the popup.
    if (std::exchange(FPopupWasOpen, false)) {
        // The press that closed the popup does not open it again.
        TNUXCustomTextEdit::MouseDown(Button, Shift, X, Y);
        return;
    }
    // A left press in the drop-down area opens the popup at once, and neither the base nor the
    // button sees that press.
    if (Button == mbLeft && HitTestDropDownArea({X, Y})) {
        DropDown();
        return;
    }
    TNUXCustomTextEdit::MouseDown(Button, Shift, X, Y);
    FDropDownButton->MouseDown(Button, {X, Y});
}

void TNUXCustomDropDown::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomTextEdit::MouseMove(Shift, X, Y);
    FDropDownButton->MouseMove({X, Y});
}

void TNUXCustomDropDown::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomTextEdit::MouseUp(Button, Shift, X, Y);
    FDropDownButton->MouseUp(Button, {X, Y});
}

void TNUXCustomDropDown::MouseLeave()
{
    TNUXCustomTextEdit::MouseLeave();
    // A point outside the button, so that it drops its hot state.
    FDropDownButton->MouseMove({-1, -1});
}

void TNUXCustomDropDown::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // This message comes before the button press it belongs to. The state is kept because the
        // popup may be closed by the time MouseDown runs.
        FPopupWasOpen = FDropDownForm != nullptr;
        break;
    case WM_USER:
        // Posted by PopupClosed. By now the popup's own event handlers have returned, so the form
        // can be freed.
        CloseDropDown();
        return;
    default:
        break;
    }
    TNUXCustomTextEdit::Dispatch(Message);
}

void TNUXCustomDropDown::CMEnabledChanged(TMessage& Message)
{
    CloseDropDown();
    TNUXCustomTextEdit::CMEnabledChanged(Message);
}

TNUXCustomComboBox::TNUXCustomComboBox(TComponent* AOwner)
    : TNUXCustomDropDown(AOwner), FStyleScrollBar(New<TNUXStyleScrollBar>(this)), FStyleTable(New<TNUXStyleTable>(this))
{
}

TNUXCustomComboBox::~TNUXCustomComboBox()
{
    Free(FStyleScrollBar);
    Free(FStyleTable);
}

TNUXCustomDropDownButtonSubControl* TNUXCustomComboBox::CreateDropDownButton()
{
    return New<TNUXCustomComboBoxButtonSubControl>(this);
}

void TNUXCustomComboBox::SetDropDownListSize(Integer AValue)
{
    // At least one row, so 0 or a negative size becomes 1.
    FDropDownListSize = std::clamp<Integer>(AValue, 1, MaxDropDownListSize);
}

TNUXCustomPopupForm* TNUXCustomComboBox::CreateDropDownForm()
{
    TNUXCustomPopupForm* form = TNUXCustomDropDown::CreateDropDownForm();
    // The rows are already there, because the form fills its list in AfterConstruction. A form of
    // another kind keeps its own height.
    if (auto* list = dynamic_cast<TNUXCustomComboBoxDropDownForm*>(form))
        form->SetHeight(list->ListHeight());
    return form;
}

// --- Drop-down lists -----------------------------------------------------------------------------

TNUXCustomComboBoxDropDownForm::TNUXCustomComboBoxDropDownForm(HWND APopupOwner, TComponent* AOwner)
    : TNUXCustomPopupForm(APopupOwner, AOwner), FComboBox(dynamic_cast<TNUXCustomComboBox*>(AOwner))
{
    // The other methods use FComboBox without a test, so an owner of another class is refused
    // here.
    if (!FComboBox)
        throw EInvalidCast(SInvalidCast);
}

void TNUXCustomComboBoxDropDownForm::AfterConstruction()
{
    TNUXCustomPopupForm::AfterConstruction();
    // Populate is virtual and differs by kind of list, so it has to wait until the constructors
    // are done.
    Populate(ListView());
}

void TNUXCustomComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomPopupForm::InitializePopup();
    TNUXListView* list = ListView();
    // One column as wide as the list, without its header.
    list->OptionsColumns()->SetVisible(false);
    list->OptionsColumns()->SetAutoWidth(true);
    list->Columns()->Add();
    list->OptionsView()->SetCells({});
    list->OptionsView()->SetHotTrackSelection(true);
    list->OptionsBehavior()->SetIncrementalSearch(true);
    // The popup borrows the combo box's styles, so the list looks like the control that opened it.
    list->SetStyleSource(FComboBox->StyleSource());
    list->SetStyle(FComboBox->Style());
    list->SetStyleTable(FComboBox->StyleTable());
    list->SetStyleScrollBar(FComboBox->StyleScrollBar());
    SetActiveControl(list);
}

void TNUXCustomComboBoxDropDownForm::FillList(TNUXListView* AList, Integer ACount, Integer AFocused,
                                              const std::function<void(TNUXListViewItem*, Integer)>& AFill)
{
    AList->BeginUpdate();
    for (Integer i = 0; i < ACount; ++i) {
        TNUXListViewItem* item = AList->AddItem();
        // The tag is the item's index in the combo box. Picks and check changes go by it and not
        // by the row's place in the list.
        item->SetTag(i);
        AFill(item, i);
    }
    // The row is looked up by tag. Tags start at 0, so an AFocused of -1 matches no row.
    AList->SetFocusedIndex(AList->Items()->IndexOfTag(AFocused), false);
    AList->EndUpdate();
}

Integer TNUXCustomComboBoxDropDownForm::ListHeight()
{
    TNUXListViewItems* items = ListView()->Items();
    const Integer rows = std::min(items->Count(), FComboBox->DropDownListSize());
    if (rows == 0)
        return 0;
    TNUXListViewItem* last = items->GetItem(rows - 1);
    // Measured from the top of the first row to the bottom of the last one shown, so anything
    // between rows counts too. With 20 items, a size of 8 and rows 18 high starting at 0, the
    // eighth row has its top at 126, which gives 126 + 18 - 0 + 4 = 148.
    return last->Top() + last->Height() - items->GetItem(0)->Top() + 4;
}

TNUXBasicComboBox* TNUXBasicComboBoxDropDownForm::BasicComboBox() const
{
    // The cast is unchecked, and the constructor has proved no more than a TNUXCustomComboBox.
    // This form class is therefore for descendants of TNUXBasicComboBox.
    return static_cast<TNUXBasicComboBox*>(ComboBox());
}

void TNUXBasicComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomComboBoxDropDownForm::InitializePopup();
    ListView()->SetOnMouseUp(TMouseEvent(this, &TNUXBasicComboBoxDropDownForm::ListMouseUp));
    ListView()->SetOnKeyDown(TKeyEvent(this, &TNUXBasicComboBoxDropDownForm::ListKeyDown));
}

void TNUXBasicComboBoxDropDownForm::DoShow()
{
    TNUXCustomComboBoxDropDownForm::DoShow();
    // Brings the current item into view when it lies below the rows that fit.
    if (TNUXListViewItem* item = ListView()->FocusedItem())
        ListView()->MakeVisible(item->Index());
}

void TNUXBasicComboBoxDropDownForm::ListMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
    PickFocused();
}

void TNUXBasicComboBoxDropDownForm::ListKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    // Consumed before the pick, after which this form may be gone.
    Key = 0;
    PickFocused();
}

// Hands the focused row's item to the combo box and then closes the popup. Picking the item that
// is already selected closes it as well, although SelectItem then raises no event.
void TNUXBasicComboBoxDropDownForm::PickFocused()
{
    TNUXListViewItem* item = ListView()->FocusedItem();
    if (!item)
        return;
    // OnSelect may free the popup.
    TNUXObjectLink* self = ObjectLinks()->Add(this);
    BasicComboBox()->SelectItem(item->Tag());
    // The link loses its component when the form is freed, so the form's own methods are called
    // only while it still stands.
    if (self->Component())
        DoClosePopup();
    ObjectLinks()->Remove(self);
}

// --- Basic combo box -----------------------------------------------------------------------------

void TNUXBasicComboBox::DoSelect()
{
    if (FOnSelect)
        FOnSelect(this);
}

// The path for choices made by the user: it adds OnSelect to the change of index. Choosing the
// current item again does nothing unless AForce is set.
void TNUXBasicComboBox::SelectItem(Integer AIndex, bool AForce)
{
    if (!AForce && AIndex == FItemIndex)
        return;
    SetItemIndex(AIndex);
    DoSelect();
}

void TNUXBasicComboBox::SetItemIndex(Integer AValue)
{
    // With 5 items, 9 becomes 4 and -3 becomes -1. An empty list leaves -1 as the one possible
    // value.
    AValue = std::clamp<Integer>(AValue, -1, GetItemCount() - 1);
    if (AValue == FItemIndex)
        return;
    // Stored before ItemIndexChanged, whose overrides read the field to find the new text.
    FItemIndex = AValue;
    ItemIndexChanged();
    Invalidate();
}

void TNUXBasicComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomComboBox::KeyDown(Key, Shift);
    // The base has run first: a key it used as the drop-down shortcut arrives here as 0 and moves
    // nothing.
    if ((Key != VK_UP && Key != VK_DOWN) || !NoModifiers(Shift))
        return;
    // Steps stop at the ends without wrapping round: with 3 items, Down goes from -1 to 0 and
    // stays at 2, where SelectItem sees no change and raises no event.
    const Integer next = Key == VK_UP ? std::max<Integer>(FItemIndex - 1, 0)
                                      : std::min<Integer>(FItemIndex + 1, GetItemCount() - 1);
    SelectItem(next);
    if (auto* edit = dynamic_cast<TCustomEdit*>(InnerEdit()))
        edit->SelectAll();
    Key = 0;
}

void TNUXBasicComboBox::Dispatch(TMessage& Message)
{
    TNUXCustomComboBox::Dispatch(Message);
    // Keeps a dialog from using the arrow keys to move the focus. Added after the base has
    // answered, so its flags stay.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result |= DLGC_WANTARROWS;
}

// --- Combo box -----------------------------------------------------------------------------------

void TNUXComboBoxStrings::Delete(Integer Index)
{
    // The object is reported while the string still stands, so a handler can look the item up.
    if (TObject* object = Objects(Index))
        FComboBox->DoDeleteItemObject(object);
    TStringList::Delete(Index);
}

void TNUXComboBoxStrings::Clear()
{
    // All objects are reported before the list is emptied, from the last to the first.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (TObject* object = Objects(i))
            FComboBox->DoDeleteItemObject(object);
    TStringList::Clear();
}

void TNUXComboBoxStrings::Changed()
{
    TStringList::Changed();
    // Inserting or deleting strings can move the selected one, so the index is looked up anew
    // after a change.
    FComboBox->SyncItemIndex();
}

TNUXComboBox::TNUXComboBox(TComponent* AOwner) : TNUXBasicComboBox(AOwner), FItems(New<TNUXComboBoxStrings>(this)) {}

TNUXComboBox::~TNUXComboBox() { Free(FItems); }

void TNUXComboBox::DoDeleteItemObject(TObject* AObject)
{
    // Without a handler nothing is done to the object; disposing of it is up to whoever added it.
    if (OnDeleteItemObject)
        OnDeleteItemObject(this, AObject);
}

TNUXDropDownFormClass TNUXComboBox::GetDropDownFormClass()
{
    return TNUXDropDownFormClass::Of<TNUXComboBoxDropDownForm>();
}

// The shown text decides and stays as it is. With A, B, C and the text B, deleting A moves the
// index from 1 to 0; deleting B gives -1.
void TNUXComboBox::SyncItemIndex() { FItemIndex = FItems->IndexOf(Text()); }

void TNUXComboBox::AddItem(const UnicodeString& AText, TObject* AObject) { FItems->AddObject(AText, AObject); }

void TNUXComboBox::SetText(const UnicodeString& AValue)
{
    if (AValue == Text())
        return;
    // The index is kept when its item already has this text. With two equal items and index 1, a
    // plain IndexOf would jump back to 0.
    if (!HasSelection() || FItems->Strings(FItemIndex) != AValue)
        FItemIndex = FItems->IndexOf(AValue);
    // In list mode a text that matches no item is shown as empty; in edit mode any text stands.
    const UnicodeString shown = FMode == cbmEdit || HasSelection() ? AValue : UnicodeString();
    // While the counter is up, InnerTextChanged ignores what the inner edit reports. An exception
    // has to bring it down again, or later typing would be ignored too.
    ++FUpdating;
    try {
        // Reached in list mode when an unknown text is set on an empty box: the shown text stays
        // the same, so the change is reported directly.
        if (shown == Text())
            Changed();
        else
            TNUXBasicComboBox::SetText(shown);
    } catch (...) {
        --FUpdating;
        throw;
    }
    --FUpdating;
}

void TNUXComboBox::ItemIndexChanged() { SetText(HasSelection() ? FItems->Strings(FItemIndex) : UnicodeString()); }

void TNUXComboBox::SetMode(TNUXComboBoxMode AValue)
{
    if (FMode == AValue)
        return;
    FMode = AValue;
    UpdateInnerEdit();
    FullRefresh();
}

// List mode, a disabled control and the designer do without the inner edit.
bool TNUXComboBox::CanCreateInnerEdit() { return FMode == cbmEdit && Enabled() && !IsDesigning(this); }

void TNUXComboBox::UpdateInnerEdit()
{
    if (CanCreateInnerEdit())
        InitializeInnerEdit();
    else if (InnerEdit())
        DestroyInnerEdit();
}

void TNUXComboBox::CMEnabledChanged(TMessage& Message)
{
    TNUXBasicComboBox::CMEnabledChanged(Message);
    // After the base, as CanCreateInnerEdit depends on the enabled state: disabling removes the
    // inner edit and enabling brings it back.
    UpdateInnerEdit();
}

bool TNUXComboBox::HitTestDropDownArea(const TPoint& P)
{
    // In edit mode a press in the text belongs to the inner edit, so the area opens the list in
    // list mode alone.
    return FMode == cbmList && TNUXBasicComboBox::HitTestDropDownArea(P);
}

TWinControl* TNUXComboBox::CreateInnerEdit()
{
    TWinControl* edit = TNUXBasicComboBox::CreateInnerEdit();
    static_cast<TNUXInnerEdit*>(edit)->SetOnChange(TNotifyEvent(this, &TNUXComboBox::InnerTextChanged));
    return edit;
}

void TNUXComboBox::InnerTextChanged(TObject*)
{
    TNUXInnerEdit* edit = InnerTextEdit();
    if (FUpdating > 0 || !edit)
        return;
    // After Delete or Backspace nothing is completed, or the part just removed would come straight
    // back.
    if (FAutoComplete && FLastKey != VK_DELETE && FLastKey != VK_BACK) {
        const UnicodeString typed = edit->Text();
        FItemIndex = -1;
        // The first item that starts with the typed text wins, regardless of case. An empty text
        // matches nothing.
        for (Integer i = 0; !typed.empty() && i < FItems->Count(); ++i)
            if (StartsText(typed, FItems->Strings(i))) {
                FItemIndex = i;
                break;
            }
        if (FItemIndex >= 0) {
            const UnicodeString item = FItems->Strings(FItemIndex);
            ++FUpdating;
            edit->SetText(item);
            // The completed part is left selected, so the next character typed replaces it: "gr"
            // completed to "Green" puts the selection at 2 with a length of 3.
            edit->SetSelStart(Integer(typed.size()));
            edit->SetSelLength(Integer(item.size() - typed.size()));
            --FUpdating;
        }
    }
    // After a completion the index already points at an item with this text, so SetText keeps it;
    // otherwise SetText looks the typed text up.
    SetText(edit->Text());
}

void TNUXComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    // Kept before the base runs, since handlers may set Key to 0. InnerTextChanged needs the key
    // when the text change arrives.
    FLastKey = Key;
    TNUXBasicComboBox::KeyDown(Key, Shift);
}

bool TNUXComboBox::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    // One item per wheel event, however large the delta: a positive delta at index 3 selects 2, a
    // negative one selects 4 if there is such an item.
    SelectItem(std::clamp<Integer>(FItemIndex + (WheelDelta > 0 ? -1 : 1), 0, FItems->Count() - 1));
    return true;
}

void TNUXComboBox::Localize(const UnicodeString& ASection)
{
    TNUXBasicComboBox::Localize(ASection);
    // Saved because translating the strings triggers SyncItemIndex, which looks for the old text
    // and may no longer find it.
    const Integer index = FItemIndex;
    FItems->BeginUpdate();
    LocalizeStrings(ASection, FItems);
    FItems->EndUpdate();
    // Without this reset SetItemIndex could see an unchanged index and return, leaving the old
    // language's text in the box.
    FItemIndex = -1;
    SetItemIndex(index);
}

void TNUXComboBoxDropDownForm::InitializePopup()
{
    TNUXBasicComboBoxDropDownForm::InitializePopup();
    ListView()->OptionsBehavior()->SetIncrementalSearch(Combo()->AutoComplete());
    // GetGroupName calls the combo box's event without a test, so it is installed only when that
    // event has a handler.
    if (Combo()->OnGetDisplayItemGroupName)
        ListView()->OnGetItemGroupName =
            TNUXListViewGetItemGroupNameEvent(this, &TNUXComboBoxDropDownForm::GetGroupName);
}

void TNUXComboBoxDropDownForm::Populate(TNUXListView* AList)
{
    TNUXComboBox* combo = Combo();
    FillList(AList, combo->Items()->Count(), combo->ItemIndex(), [combo](TNUXListViewItem* AItem, Integer AIndex) {
        // A copy: the handler may change the name shown in the row without touching the item
        // itself.
        UnicodeString name = combo->Items()->Strings(AIndex);
        combo->OnGetDisplayItemName(combo, AIndex, name);
        AItem->Add(name);
    });
}

bool TNUXComboBoxDropDownForm::GetGroupName(TObject*, TNUXListViewItem* AItem, UnicodeString& AName)
{
    Combo()->OnGetDisplayItemGroupName(Combo(), AItem->Tag(), AName);
    return true;
}

// --- Image combo box -----------------------------------------------------------------------------

void TNUXImageComboBoxItem::SetImageIndex(Integer AValue)
{
    if (FImageIndex != AValue) {
        FImageIndex = AValue;
        // False reports a change of this one item, which the collection passes on to the combo box
        // through Update.
        Changed(false);
    }
}

void TNUXImageComboBoxItem::SetText(const UnicodeString& AValue)
{
    if (FText != AValue) {
        FText = AValue;
        Changed(false);
    }
}

TNUXImageComboBoxItems::TNUXImageComboBoxItems(TNUXImageComboBox* AOwner)
    : TCollection(TNUXImageComboBoxItem::StaticClass()), FOwner(AOwner)
{
}

TPersistent* TNUXImageComboBoxItems::GetOwner() const { return FOwner; }

// Whichever item changed, the combo box refreshes its selection and text as a whole.
void TNUXImageComboBoxItems::Update(TCollectionItem*) { FOwner->ItemsChanged(); }

TNUXImageComboBoxItem* TNUXImageComboBoxItems::FindByKey(Integer AKey) const
{
    return FindCollectionItem(*this, [AKey](TNUXImageComboBoxItem* AEach) { return AEach->Key() == AKey; });
}

TNUXImageComboBox::TNUXImageComboBox(TComponent* AOwner) : TNUXBasicComboBox(AOwner)
{
    FImagesLink = New<TChangeLink>();
    FImagesLink->OnChange = TNotifyEvent(this, &TNUXImageComboBox::ImagesChanged);
    FItems = New<TNUXImageComboBoxItems>(this);
}

TNUXImageComboBox::~TNUXImageComboBox()
{
    // Done while FImagesLink still exists, since giving up the image list works through that link.
    SetImages(nullptr);
    Free(FItems);
    Free(FImagesLink);
}

TNUXDropDownFormClass TNUXImageComboBox::GetDropDownFormClass()
{
    return TNUXDropDownFormClass::Of<TNUXImageComboBoxDropDownForm>();
}

void TNUXImageComboBox::SetImages(TCustomImageList* AValue) { SetImageListReference(AValue, FImages, FImagesLink, this); }

void TNUXImageComboBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXBasicComboBox::Notification(AComponent, Operation);
    // The list is past its destructor: it is only forgotten.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        FullRefresh();
    }
}

void TNUXImageComboBox::ItemsChanged()
{
    // Freeing the items in the destructor can report changes, and by then there is no selection or
    // text to refresh.
    if (IsDestroying(this))
        return;
    // The selection is kept by position: with 3 items and index 2, removing the last one gives 1.
    const Integer index = std::clamp<Integer>(FItemIndex, -1, FItems->Count() - 1);
    FItemIndex = -1;
    SetItemIndex(index);
    // Called directly as well, because SetItemIndex returns early when the index is -1 and would
    // leave the text as it was.
    ItemIndexChanged();
    Changed();
}

void TNUXImageComboBox::ItemIndexChanged()
{
    TNUXBasicComboBox::SetText(FItemIndex >= 0 ? FItems->GetItem(FItemIndex)->Text() : UnicodeString());
}

void TNUXImageComboBox::CalculateContent(const TRect& R)
{
    // Called first for the full area to learn the text rectangle, by which the image is placed;
    // the call at the end lays the text out again in what is left.
    TNUXBasicComboBox::CalculateContent(R);
    if (!FImages || FImages->Width() <= 0) {
        FImageRect = {};
        return;
    }
    const TRect text = TextRect();
    // floor rounds down for an image taller than the text too: 15 - 16 gives -0.5 and so -1, where
    // integer division would give 0.
    const Integer top = text.Top + Integer(std::floor((text.Height() - FImages->Height()) / 2.0));
    FImageRect = {text.Left, top, text.Left + FImages->Width(), top + FImages->Height()};
    // The text rectangle is 2 pixels inside the content: it starts 2 pixels
    // right of the image.
    TNUXBasicComboBox::CalculateContent({FImageRect.Right, R.Top, R.Right, R.Bottom});
}

void TNUXImageComboBox::DrawContent(TCanvas* ACanvas)
{
    TNUXBasicComboBox::DrawContent(ACanvas);
    // An item with a negative image index is drawn without an image, though its text still starts
    // after the space kept for one.
    if (FImages && FItemIndex >= 0 && FItems->GetItem(FItemIndex)->ImageIndex() >= 0)
        FImages->Draw(ACanvas, FImageRect.Left, FImageRect.Top, FItems->GetItem(FItemIndex)->ImageIndex(), Enabled());
}

void TNUXImageComboBoxDropDownForm::InitializePopup()
{
    TNUXBasicComboBoxDropDownForm::InitializePopup();
    TNUXListViewContentOptions* content = ListView()->OptionsContent();
    if (TCustomImageList* images = Combo()->Images()) {
        content->SetImages(images);
        // Rows grow to fit the images but do not shrink: images 16 high need 20, and a row height
        // of 24 stays 24.
        content->SetItemHeight(std::max(content->ItemHeight(), images->Height() + 4));
    }
}

void TNUXImageComboBoxDropDownForm::Populate(TNUXListView* AList)
{
    TNUXImageComboBoxItems* items = Combo()->Items();
    FillList(AList, items->Count(), Combo()->ItemIndex(), [items](TNUXListViewItem* AItem, Integer AIndex) {
        AItem->Add(items->GetItem(AIndex)->Text());
        AItem->SetImageIndex(items->GetItem(AIndex)->ImageIndex());
    });
}

// --- Check combo box -----------------------------------------------------------------------------

void TNUXCheckComboBoxItem::SetChecked(bool AValue)
{
    if (FChecked != AValue) {
        FChecked = AValue;
        Changed(false);
    }
}

void TNUXCheckComboBoxItem::SetText(const UnicodeString& AValue)
{
    if (FText != AValue) {
        FText = AValue;
        Changed(false);
    }
}

TNUXCheckComboBoxItems::TNUXCheckComboBoxItems(TNUXCheckComboBox* AOwner)
    : TCollection(TNUXCheckComboBoxItem::StaticClass()), FOwner(AOwner)
{
}

TPersistent* TNUXCheckComboBoxItems::GetOwner() const { return FOwner; }

TNUXCheckComboBoxItem* TNUXCheckComboBoxItems::Add(const UnicodeString& AText, bool AChecked)
{
    // Adding the item and setting its two values count as one change, so the text is rebuilt once
    // and not for each step.
    BeginUpdate();
    auto* item = static_cast<TNUXCheckComboBoxItem*>(TCollection::Add());
    item->SetText(AText);
    item->SetChecked(AChecked);
    EndUpdate();
    return item;
}

void TNUXCheckComboBoxItems::Update(TCollectionItem*)
{
    // OnChange once per change, also when the text stays.
    const UnicodeString before = FOwner->Text();
    FOwner->RebuildText();
    if (FOwner->Text() == before)
        FOwner->Changed();
}

TNUXCheckComboBox::TNUXCheckComboBox(TComponent* AOwner)
    : TNUXCustomComboBox(AOwner), FItems(New<TNUXCheckComboBoxItems>(this)),
      FStyleCheckBox(New<TNUXStyleCheckBox>(this))
{
}

TNUXCheckComboBox::~TNUXCheckComboBox()
{
    Free(FItems);
    Free(FStyleCheckBox);
}

TNUXDropDownFormClass TNUXCheckComboBox::GetDropDownFormClass()
{
    return TNUXDropDownFormClass::Of<TNUXCheckComboBoxDropDownForm>();
}

void TNUXCheckComboBox::RebuildText()
{
    UnicodeString text;
    for (Integer i = 0; i < FItems->Count(); ++i)
        if (FItems->GetItem(i)->Checked())
            text += FItems->GetItem(i)->Text() + u";";
    // The base's SetText, because this class's own takes the text apart and ends by calling
    // RebuildText again.
    TNUXCustomComboBox::SetText(text);
}

// Checks the items named in a list separated by semicolons and unchecks all others. The shown text
// is then rebuilt from the items, so names without an item drop out: with items A and B, "B;X"
// ends up as "B;".
void TNUXCheckComboBox::SetText(const UnicodeString& AValue)
{
    std::vector<std::u16string_view> names;
    const std::u16string_view value = AValue;
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find(u';', start), value.size());
        // Empty parts are skipped. "A;;C" gives A from 0..1, nothing at 2 and C from 3..4; start
        // then becomes 5, past the size of 4, and the loop ends.
        if (end > start)
            names.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    FItems->BeginUpdate();
    for (Integer i = 0; i < FItems->Count(); ++i) {
        TNUXCheckComboBoxItem* item = FItems->GetItem(i);
        // Names must match exactly, case included. Items with equal texts are checked together.
        item->SetChecked(std::find(names.begin(), names.end(), std::u16string_view(item->Text())) != names.end());
    }
    FItems->EndUpdate();
    RebuildText();
}

void TNUXCheckComboBoxDropDownForm::InitializePopup()
{
    TNUXCustomComboBoxDropDownForm::InitializePopup();
    TNUXListView* list = ListView();
    list->OptionsView()->SetCheckBoxes(true);
    list->SetStyleCheckBox(Combo()->StyleCheckBox());
    // No handler here closes the popup after a press, so several items can be toggled in one go.
    list->SetOnMouseDown(TMouseEvent(this, &TNUXCheckComboBoxDropDownForm::ListMouseDown));
}

void TNUXCheckComboBoxDropDownForm::Populate(TNUXListView* AList)
{
    TNUXCheckComboBoxItems* items = Combo()->Items();
    FillList(AList, items->Count(), -1, [items](TNUXListViewItem* AItem, Integer AIndex) {
        AItem->Add(items->GetItem(AIndex)->Text());
        AItem->SetChecked(items->GetItem(AIndex)->Checked());
    });
    // Installed after the rows are filled, so setting their initial check marks is not written
    // back to the items.
    AList->OnCheck = TNUXListViewSelectItemEvent(this, &TNUXCheckComboBoxDropDownForm::ListCheck);
}

void TNUXCheckComboBoxDropDownForm::ListMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y)
{
    if (Button != mbLeft)
        return;
    TNUXListViewHitInfo info;
    // The index is used below only for hits on a row's cell or image. A press on the check box is
    // left out, since toggling it here as well would undo the list's own toggle.
    const Integer index = ListView()->Table()->HitTestIndex(X, Y, info);
    // The list toggles a press on the check box itself.
    if (info.Kind == lvhtCell || info.Kind == lvhtImage)
        ListView()->Items()->GetItem(index)->ToggleChecked();
}

void TNUXCheckComboBoxDropDownForm::ListCheck(TObject*, TNUXListViewItem* AItem)
{
    // Setting the item reports a change to its collection, which rebuilds the combo box's text
    // while the popup is still open.
    Combo()->Items()->GetItem(AItem->Tag())->SetChecked(AItem->Checked());
}

} // namespace v3
