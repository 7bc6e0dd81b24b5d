/*
 * Implements a combo box with its item list and drop-down form, and a button that can show a
 * colour swatch or a help hint while held down. The combo box text leads: setting an index, typing
 * and list changes end in an IndexOf that brings FItemIndex in line with FText. The control paints
 * the text itself until focus in the editable style creates a child edit, which is freed again
 * when focus leaves it. The drop-down form copies the items when it is built and reports a choice
 * through SelectFromList. The button derives its swatch from its text and arrow rectangles.
 */
#include "version2/Toolkit/DrelvoCtrlsEx.h"

#include "platform/vcl/Dialogs.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoComboBoxStrings)
IMPLEMENT_CLASS(TDrelvoComboDropDownForm)
IMPLEMENT_CLASS(TDrelvoComboBox, [](TClassBuilder<TDrelvoComboBox>& c) {
    c.Implements<IMyInplaceControl>();
    c.Property(u"DropDownListSize", &TDrelvoComboBox::DropDownListSize, &TDrelvoComboBox::SetDropDownListSize)
        .Default(8);
    c.Property(u"ItemIndex", &TDrelvoComboBox::ItemIndex, &TDrelvoComboBox::SetItemIndex).Default(-1);
    c.Property(u"Text", &TDrelvoComboBox::Text, &TDrelvoComboBox::SetText);
})

IMPLEMENT_CLASS(TDrelvoButtonExHintWindow)
IMPLEMENT_CLASS(TDrelvoButtonEx, [](TClassBuilder<TDrelvoButtonEx>& c) {
    using S = TDrelvoButtonEx;
    c.Property(u"AutoTextSize", &S::AutoTextSize, &S::SetAutoTextSize).Default(true);
    c.Property(u"ExStyle", &S::ExStyle, &S::SetExStyle).Default(sbeCustom);
})

namespace {

constexpr UINT ComboTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

} // namespace

void TDrelvoComboBoxStrings::Delete(Integer AIndex)
{
    // The object is handed out before the entry goes, while the item is still in the list; entries
    // without an object are skipped.
    if (TObject* object = Objects(AIndex))
        FComboBox->DoDeleteItemObject(object);
    TStringList::Delete(AIndex);
}

// Goes through Delete for each entry, so attached objects reach OnDeleteItemObject. Running from
// the last index down keeps the remaining indexes valid.
void TDrelvoComboBoxStrings::Clear()
{
    BeginUpdate();
    for (Integer i = Count() - 1; i >= 0; --i)
        Delete(i);
    EndUpdate();
}

void TDrelvoComboBoxStrings::Changed()
{
    FComboBox->ItemsChanged();
    TStringList::Changed();
}

TDrelvoComboBox::TDrelvoComboBox(TComponent* AOwner)
    : TDrelvoCustomDropDown(AOwner), FItems(New<TDrelvoComboBoxStrings>(this))
{
    SetTabStop(true);
}

TDrelvoComboBox::~TDrelvoComboBox() { Free(FItems); }

void TDrelvoComboBox::BeforeDestruction()
{
    // The edit's handlers point back at this control, so the edit goes while the control is still
    // whole.
    CloseEdit();
    TDrelvoCustomDropDown::BeforeDestruction();
}

void TDrelvoComboBox::SetItemIndex(Integer AValue)
{
    if (AValue == FItemIndex)
        return;
    // An arrow key arrives from inside the edit's own key handler; closing here would free the
    // edit while that handler is still running.
    if (!FInEditKey)
        CloseEdit();
    // With five items 9 becomes 4 and -7 becomes -1, which means no selection and an empty text;
    // an empty list always gives -1.
    FItemIndex = std::clamp(AValue, -1, FItems->Count() - 1);
    SetText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : UnicodeString());
}

void TDrelvoComboBox::SetText(const UnicodeString& AText)
{
    if (AText == FText)
        return;
    FItemIndex = FItems->IndexOf(AText);
    // The list style holds only texts from the list: an unknown one leaves index -1 and an empty
    // text, while another style keeps it as given.
    if (FStyle == mscbsDropDownList && FItemIndex < 0)
        FText.clear();
    else
        FText = AText;
    if (FEdit && FEdit->Text() != FText)
        FEdit->SetText(FText);
    TextChanged();
}

void TDrelvoComboBox::TextChanged()
{
    if (OnChange)
        OnChange(this);
    if (!Editing())
        Invalidate();
}

void TDrelvoComboBox::SetStyle(TDrelvoComboBoxStyle AValue)
{
    if (FStyle == AValue)
        return;
    FStyle = AValue;
    if (Enabled() && Focused() && FStyle == mscbsDropDownEdit)
        OpenEdit();
    else
        CloseEdit();
}

// FText stays as it is when the list changes; if it is no longer an item, the index becomes -1.
void TDrelvoComboBox::ItemsChanged() { FItemIndex = FItems->IndexOf(FText); }

void TDrelvoComboBox::DoDeleteItemObject(TObject* AObject)
{
    if (OnDeleteItemObject)
        OnDeleteItemObject(this, AObject);
}

// Returns a new form on each call, not a class.
TDrelvoCustomPopupForm* TDrelvoComboBox::GetPopupClass() { return New<TDrelvoComboDropDownForm>(this); }

void TDrelvoComboBox::SelectFromList(Integer AIndex)
{
    SetItemIndex(AIndex);
    DoSelect();
}

void TDrelvoComboBox::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

void TDrelvoComboBox::Paint()
{
    TDrelvoCustomDropDown::Paint();
    if (Editing())
        return;
    PrepareCanvas(Canvas());
    WideDrawText(Canvas()->Handle(), FText, ContentRect(), ComboTextFormat);
}

void TDrelvoComboBox::MouseDown(TMouseButton, TShiftState, Integer X, Integer Y)
{
    // The list style drops down from a click anywhere, another style from the drop-down part. When
    // nothing dropped down the click takes the focus, which in the editable style opens the edit
    // through WMSetFocus.
    const bool opens = FStyle == mscbsDropDownList || IsDropDownPoint(X, Y);
    if (!(opens && DropDown()) && CanFocus())
        SetFocus();
}

void TDrelvoComboBox::WMSetFocus(TMessage& Message)
{
    TDrelvoCustomDropDown::WMSetFocus(Message);
    if (FStyle == mscbsDropDownEdit)
        OpenEdit();
}

void TDrelvoComboBox::WMKillFocus(TMessage& Message)
{
    TDrelvoCustomDropDown::WMKillFocus(Message);
    // WParam is the window receiving the focus. OpenEdit moves the focus from this control to its
    // child edit, and without the check the edit would be freed at that moment.
    if (FEdit && !FEdit->Focused() && Message.WParam != WPARAM(FEdit->Handle()))
        CloseEdit();
}

void TDrelvoComboBox::OpenEdit()
{
    if (!FEdit) {
        FEdit = New<TDrelvoEdit>(this);
        FEdit->SetBorderStyleNone(true);
        FEdit->SetParent(this);
        FEdit->SetBoundsRect(ContentRect());
        FEdit->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
        FEdit->Font()->Assign(Font());
        FEdit->SetText(FText);
        // The handlers are attached after the initial text, so setting it does not run EditChange.
        FEdit->SetOnExit(TNotifyEvent(this, &TDrelvoComboBox::EditExit));
        FEdit->SetOnChange(TNotifyEvent(this, &TDrelvoComboBox::EditChange));
        FEdit->SetOnKeyDown(TKeyEvent(this, &TDrelvoComboBox::EditKeyDown));
    }
    FEdit->SetFocus();
}

void TDrelvoComboBox::CloseEdit()
{
    if (!FEdit)
        return;
    TDrelvoEdit* edit = FEdit;
    // The field is cleared first because freeing a focused edit can fire its exit handler, and the
    // nested CloseEdit must find nothing to do.
    FEdit = nullptr;
    Free(edit);
    Invalidate();
}

void TDrelvoComboBox::EditExit(TObject*) { CloseEdit(); }

void TDrelvoComboBox::EditKeyDown(TObject*, Word& Key, TShiftState)
{
    FLastKey = Key;
    if (Key != VK_UP && Key != VK_DOWN)
        return;
    FInEditKey = true;
    // With five items, Down from 4 stays at 4, and Up from 0 or -1 gives 0.
    SetItemIndex(Key == VK_UP ? std::max(FItemIndex - 1, 0) : std::min(FItemIndex + 1, FItems->Count() - 1));
    FInEditKey = false;
    if (FEdit) {
        FEdit->SetText(FText);
        FEdit->SelectAll();
    }
    Key = 0;
}

void TDrelvoComboBox::EditChange(TObject*)
{
    // Writing the completed text below can raise this event again; FCompleting ends that nested
    // call.
    if (FCompleting || !FEdit)
        return;
    FCompleting = true;
    const UnicodeString typed = FEdit->Text();
    // After Delete or Backspace, completion would put the removed letters straight back.
    if (FStyle == mscbsDropDownEdit && AutoComplete && FLastKey != VK_DELETE && FLastKey != VK_BACK &&
        !typed.empty()) {
        FItemIndex = -1;
        for (Integer i = 0; i < FItems->Count() && FItemIndex < 0; ++i)
            if (WideStartsText(FItems->Strings(i), typed))
                FItemIndex = i;
        if (FItemIndex >= 0) {
            FEdit->SetText(FItems->Strings(FItemIndex));
            // Typing ab with the item abcd shows abcd with two letters selected from position 2,
            // so the next letter typed replaces the added part.
            FEdit->SetSelStart(Integer(typed.size()));
            FEdit->SetSelLength(Integer(FItems->Strings(FItemIndex).size() - typed.size()));
        }
    }
    SetText(FEdit->Text());
    FCompleting = false;
}

// --- Popup ----------------------------------------------------------------------------

TDrelvoComboDropDownForm::TDrelvoComboDropDownForm(TDrelvoComboBox* AComboBox)
    : TDrelvoCustomPopupForm(AComboBox->Handle(), AComboBox), FComboBox(AComboBox)
{
}

void TDrelvoComboDropDownForm::AfterConstruction()
{
    TDrelvoCustomPopupForm::AfterConstruction();
    TORVOVirtualListView* list = List();
    TDrelvoCustomTheme* theme = FComboBox->GetTheme();
    list->BeginUpdate();
    list->Columns()->Add();
    for (Integer i = 0; i < FComboBox->Items()->Count(); ++i)
        list->AddItem()->AddText(FComboBox->Items()->Strings(i));
    list->ViewStyle()->Cells = vlcNone;
    list->ViewStyle()->BorderColor = theme->GetColor(tcGroupBorder);
    list->ViewStyle()->EvenColor = theme->GetColor(tcWindowContent);
    list->ViewStyle()->OddColor = theme->GetColor(tcWindowContent);
    list->ViewStyle()->HotTrackSelection = true;
    list->ColumnOptions()->SetAutoWidth(true);
    list->ColumnOptions()->SetHideColumn(true);
    list->EndUpdate();
    if (FComboBox->HasSelection()) {
        list->SetFocusedIndexQuiet(FComboBox->ItemIndex());
        list->GetItem(FComboBox->ItemIndex())->SetSelected(true);
    }
    // An empty list keeps one row and longer ones stop at DropDownListSize: 20 items with a size
    // of 8 and a row height of 18 give 8 * 18 + 4 = 148. The size must be at least 1, as clamp
    // requires ordered bounds.
    const Integer rows = std::clamp(FComboBox->Items()->Count(), 1, FComboBox->DropDownListSize());
    SetHeight(rows * list->ItemHeight() + 4);
    // Attached last, so the preselection above cannot reach ListSelect and close the form.
    list->OnSelectItem = TORVOOnSelectItem(this, &TDrelvoComboDropDownForm::ListSelect);
}

void TDrelvoComboDropDownForm::PopupAt(TControl* AControl, Integer AAlignment)
{
    TDrelvoCustomPopupForm::PopupAt(AControl, AAlignment);
    if (List()->HasFocusedItem())
        List()->MakeVisible(List()->ItemIndex());
}

void TDrelvoComboDropDownForm::ListSelect(TObject*, TORVOVirtualLVItem* AItem)
{
    if (AItem)
        FComboBox->SelectFromList(List()->ItemIndex());
    ClosePopup();
}

// --- Extended button ---------------------------------------------------------------------

namespace {

constexpr Integer SwatchInset = 3;
constexpr Integer SwatchCaptionGap = 5;
constexpr Integer SwatchArrowMinWidth = 50;
constexpr Integer SwatchArrowWidth = 15;
constexpr Integer ArrowSwatchGap = 2;
constexpr Integer HintButtonGap = 3;
constexpr Integer HintAboveGap = 5;

} // namespace

TDrelvoButtonExHintWindow::TDrelvoButtonExHintWindow(TDrelvoButtonEx* AButton)
    : TMyHintWindow(AButton), FButton(AButton)
{
}

void TDrelvoButtonExHintWindow::CreateParams(TCreateParams& Params)
{
    TMyHintWindow::CreateParams(Params);
    if (TWinControl* parent = FButton->Parent())
        Params.WndParent = parent->Handle();
}

TDrelvoButtonEx::TDrelvoButtonEx(TComponent* AOwner) : TDrelvoButton(AOwner), FHintItems(New<TORVOStringListW>()) {}

TDrelvoButtonEx::~TDrelvoButtonEx()
{
    FreeAndNil(FHintWindow);
    Free(FHintItems);
}

void TDrelvoButtonEx::SetAutoTextSize(bool AValue)
{
    if (FAutoTextSize == AValue)
        return;
    FAutoTextSize = AValue;
    Invalidate();
}

void TDrelvoButtonEx::SetExStyle(TDrelvoButtonExStyle AValue)
{
    if (FExStyle == AValue)
        return;
    FExStyle = AValue;
    Invalidate();
}

void TDrelvoButtonEx::GetTextRect(TRect& ARect)
{
    TDrelvoButton::GetTextRect(ARect);
    if (FExStyle != sbeColor || !CaptionShown())
        return;
    ARect = RectInflate(ClientRect(), -SwatchInset, -SwatchInset);
    if (FAutoTextSize) {
        Canvas()->Font()->Assign(Font());
        ARect.Right = ARect.Left + Canvas()->TextWidth(Caption());
    } else
        ARect.Right = ARect.Left + ARect.Width() / 2;
}

TRect TDrelvoButtonEx::ArrowRect()
{
    // Up to 50 wide the arrow is left out; callers recognise this by the empty rectangle.
    if (Width() <= SwatchArrowMinWidth)
        return {};
    const TRect area = RectInflate(ClientRect(), -SwatchInset, -SwatchInset);
    return RectRightPart(area, SwatchArrowWidth);
}

// In a client area 121 wide the half-width caption runs from 3 to 60, so the swatch starts at 65.
// An arrow starting at 103 ends it at 101; without one it reaches the inset edge at 118.
TRect TDrelvoButtonEx::SwatchRect()
{
    TRect swatch = RectInflate(ClientRect(), -SwatchInset, -SwatchInset);
    if (CaptionShown()) {
        TRect text;
        GetTextRect(text);
        swatch.Left = text.Right + SwatchCaptionGap;
    }
    if (const TRect arrow = ArrowRect(); !IsEmptyRect(arrow))
        swatch.Right = arrow.Left - ArrowSwatchGap;
    return swatch;
}

void TDrelvoButtonEx::DrawGlyph(TCanvas* ACanvas)
{
    if (FExStyle != sbeColor) {
        TDrelvoButton::DrawGlyph(ACanvas);
        return;
    }
    HDC dc = ACanvas->Handle();
    const TRect swatch = SwatchRect();
    FillRectWithColor(dc, swatch, Color());
    FrameRectSolid(dc, swatch, GetTheme()->GetColor(8));
    if (const TRect arrow = ArrowRect(); !IsEmptyRect(arrow))
        DrawArrow(dc, arrow, clBlack, 3);
}

void TDrelvoButtonEx::Click()
{
    if (FExStyle == sbeColor) {
        auto* dialog = New<TColorDialog>(this);
        dialog->SetColor(Color());
        dialog->SetOptions({cdFullOpen});
        HWND owner = Parent() && Parent()->HandleAllocated() ? Parent()->Handle() : 0;
        // The new colour is stored before the inherited Click, so code run by that click sees it;
        // a cancelled dialog keeps the old colour, but the click still goes through.
        if (dialog->Execute(owner))
            SetColor(dialog->Color());
        Free(dialog);
    }
    TDrelvoButton::Click();
}

void TDrelvoButtonEx::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoButton::MouseDown(Button, Shift, X, Y);
    if (FExStyle == sbeHelpHint && Button == mbLeft)
        ShowHelpHint();
}

void TDrelvoButtonEx::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoButton::MouseUp(Button, Shift, X, Y);
    FreeAndNil(FHintWindow);
}

void TDrelvoButtonEx::ShowHelpHint()
{
    FreeAndNil(FHintWindow);
    UnicodeString text;
    for (Integer i = 0; i < FHintItems->Count(); ++i)
        text += (i ? u"\r\n" : u"") + FHintItems->GetString(i);
    FHintWindow = New<TDrelvoButtonExHintWindow>(this);
    const TPoint at = ClientToScreen({0, Height() + HintButtonGap});
    FHintWindow->ShowHintAt(text, at);
    // Kept beside the button by its quarter of the parent.
    TRect r = FHintWindow->BoundsRect();
    const TPoint topLeft = ClientToScreen({0, 0});
    if (TWinControl* parent = Parent()) {
        // A button whose centre is in the right half of the parent gets the hint aligned to its
        // right edge: with the button at 300 to 421 and the hint at 300 to 500, a shift of -79
        // gives 221 to 421.
        if (Left() + Width() / 2 >= parent->ClientWidth() / 2)
            r = RectOffset(r, topLeft.X + Width() - r.Right, 0);
        // In the lower half the hint moves above the button, its bottom edge 5 pixels over the
        // button's top.
        if (Top() + Height() / 2 >= parent->ClientHeight() / 2)
            r = RectOffset(r, 0, topLeft.Y - HintAboveGap - r.Bottom);
    }
    FHintWindow->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetWindowPos(FHintWindow->Handle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

} // namespace v2
