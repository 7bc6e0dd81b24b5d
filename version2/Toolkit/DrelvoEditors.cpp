/*
 * Draws and runs the themed edit, memo, number spinner and drop-down base. The framed edit and
 * memo claim a 2-pixel non-client ring by answering the size and paint messages themselves, and
 * take its colours from a TDrelvoSource they own. The spinner stores no number: its inner edit's
 * text is the value, read by Value and written by ShowValue, and buttons, wheel and property
 * setters go through that pair. The drop-down holds at most one popup, whose closing comes back as
 * a posted message that ends in CloseUp.
 */
#include "version2/Toolkit/DrelvoEditors.h"

#include "platform/gfx/DC.h"
#include "platform/gfx/Paint.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/MessageCore.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Painting.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/DrelvoGraphics.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoCustomEdit, [](TClassBuilder<TDrelvoCustomEdit>& c) {
    using S = TDrelvoCustomEdit;
    c.Implements<IMyInplaceControl>();
    c.Property(u"Hint");
    c.Property(u"IsSearchEdit", &S::IsSearchEdit, &S::SetIsSearchEdit).Default(false);
    c.Property(u"NumericOnly", &S::NumericOnly, &S::SetNumericOnly).Default(false);
    c.Property(u"SearchEditChangeDelay", &S::SearchEditChangeDelay, &S::SetSearchEditChangeDelay).Default(0);
    c.Property(u"SearchEditText", &S::SearchEditText, &S::SetSearchEditText);
    c.Property(u"Text");
})
IMPLEMENT_CLASS(TDrelvoEdit)
IMPLEMENT_CLASS(TDrelvoMemo)
IMPLEMENT_CLASS(TDrelvoSpinBtn)
IMPLEMENT_CLASS(TDrelvoCustomSpinBox, [](TClassBuilder<TDrelvoCustomSpinBox>& c) {
    c.Implements<IDrelvoSkinDataListener>();
})
IMPLEMENT_CLASS(TDrelvoSpinEdit)
IMPLEMENT_CLASS(TDrelvoCustomDropDown, [](TClassBuilder<TDrelvoCustomDropDown>& c) {
    // Matches SetDoubleBuffered(true) in the constructor; the two have to agree.
    c.Property(u"DoubleBuffered").Default(true);
})
IMPLEMENT_CLASS(TDrelvoSpin, [](TClassBuilder<TDrelvoSpin>& c) {
    using S = TDrelvoSpin;
    c.Implements<IMyInplaceControl>();
    c.Property(u"DisplaySuffix", &S::DisplaySuffix, &S::SetDisplaySuffix);
    c.Property(u"IncCount", &S::IncCount, &S::SetIncCount).Default(1);
    c.Property(u"MaxValue", &S::MaxValue, &S::SetMaxValue).Default(0);
    c.Property(u"MinValue", &S::MinValue, &S::SetMinValue).Default(0);
    c.Property(u"Value", &S::Value, &S::SetValue).Default(0);
})

namespace {

constexpr Integer EditFrameWidth = 2;
constexpr UINT_PTR SearchTimer = 1;
constexpr TColor clPrompt = TColor(0xC0C0C0);
// Counted in ticks of the button's 100 ms timer. Five ticks use up the delay and the sixth makes
// the first repeated step, about 600 ms after the press.
constexpr Integer RepeatDelayTicks = 5;
constexpr Integer RepeatStepFactor = 10;

// The client area of a framed edit: 2 pixels less on every side.
void ShrinkByFrame(TMessage& Message)
{
    // WM_NCCALCSIZE passes its rectangle in two forms: with a non-zero WParam it is the first of
    // NCCALCSIZE_PARAMS, otherwise LParam points to the rectangle itself.
    RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(Message.LParam);
    r->left += EditFrameWidth;
    r->top += EditFrameWidth;
    r->right -= EditFrameWidth;
    r->bottom -= EditFrameWidth;
    Message.Result = 0;
}

void RedrawFrame(TWinControl* AControl)
{
    // RDW_FRAME is what brings the non-client area in; a plain Invalidate would leave the old
    // frame standing.
    if (AControl->HandleAllocated())
        RedrawWindow(AControl->Handle(), nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

} // namespace

void DrawEditFrame(TWinControl* AControl, TDrelvoSource* ASource, TColor AInner)
{
    // A window DC starts at the window's corner, not the client's, so the frame ring can be
    // reached.
    HDC dc = GetWindowDC(AControl->Handle());
    const TRect r{0, 0, AControl->Width(), AControl->Height()};
    // Cuts out the inside, so the two fills below touch just the ring: its outer pixel gets the
    // border colour and its inner pixel AInner. At 100 x 20 the area from 2, 2 to 98, 18 stays
    // untouched.
    ExcludeClipRect(dc, r.Left + EditFrameWidth, r.Top + EditFrameWidth, r.Right - EditFrameWidth, r.Bottom - EditFrameWidth);
    FillRectWithColor(dc, r, ASource->GetTheme()->GetColor(tcGroupBorder));
    FillRectWithColor(dc, TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, AInner);
    ReleaseDC(AControl->Handle(), dc);
}

// --- Edit --------------------------------------------------------------------------

TDrelvoCustomEdit::TDrelvoCustomEdit(TComponent* AOwner) : TCustomEdit(AOwner), FSkinSource(new TDrelvoSource(this))
{
    SetColor(FSkinSource->GetTheme()->GetColor(tcWindowContent));
    Font()->SetColor(clBlack);
}

TDrelvoCustomEdit::~TDrelvoCustomEdit()
{
    // The window goes first, because messages sent while it is destroyed still reach Dispatch,
    // which uses FSkinSource.
    DestroyHandle();
    delete FSkinSource;
}

void TDrelvoCustomEdit::SetSkinSource(TDrelvoSource* AValue)
{
    // AValue is assigned into the edit's own source; the pointer isn't adopted, and the destructor
    // frees the own one.
    FSkinSource->Assign(AValue);
    RedrawFrame(this);
    Invalidate();
}

void TDrelvoCustomEdit::Notification(TComponent* AComponent, TOperation AOperation)
{
    TCustomEdit::Notification(AComponent, AOperation);
    // The source is passed the news of removed components, so it can drop a reference to one that
    // is going away.
    FSkinSource->Notification(AComponent, AOperation);
}

void TDrelvoCustomEdit::SetSearchEditText(const UnicodeString& AValue)
{
    FSearchEditText = AValue;
    // While the field has focus it holds the user's search, so the new prompt waits until focus is
    // lost.
    if (FIsSearchEdit && !Focused()) {
        SetOwnText(AValue);
        Font()->SetColor(clPrompt);
    }
}

// Changes the text with FSettingOwnText up, so that in a search edit Change does not report
// prompts as searches.
void TDrelvoCustomEdit::SetOwnText(const UnicodeString& AText)
{
    FSettingOwnText = true;
    TCustomEdit::SetText(AText);
    FSettingOwnText = false;
}

// Plain edits report at once. A search edit skips its own texts and, with a delay set, restarts a
// timer on each change: three characters typed within the delay give one report, after the last of
// them.
void TDrelvoCustomEdit::Change()
{
    if (!FIsSearchEdit) {
        TCustomEdit::Change();
        return;
    }
    if (FSettingOwnText)
        return;
    if (FSearchEditChangeDelay <= 0) {
        TCustomEdit::Change();
        return;
    }
    if (!HandleAllocated())
        return;
    // Killing the timer first also cancels a pending report when the edit is disabled, as no new
    // one is started then.
    KillTimer(Handle(), SearchTimer);
    if (Enabled())
        SetTimer(Handle(), SearchTimer, UINT(FSearchEditChangeDelay), nullptr);
}

namespace {

// The characters of Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z: a number
// field is selected, copied and overwritten as any field is.
bool IsEditingCommand(char16_t Key) { return Key == 1 || Key == 3 || Key == 22 || Key == 24 || Key == 26; }

} // namespace

void TDrelvoCustomEdit::EditChar(char16_t Key)
{
    // Judges single characters, not the text they make up, so a minus or point is let through
    // wherever it is typed.
    const bool numeric = Key == u'-' || Key == u'.' || Key == u'\b' || (Key >= u'0' && Key <= u'9') ||
                         IsEditingCommand(Key);
    if (FNumericOnly && !numeric)
        return;
    TCustomEdit::EditChar(Key);
}

void TDrelvoCustomEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE:
        if (BorderStyleNone())
            TCustomEdit::Dispatch(Message);
        else
            ShrinkByFrame(Message);
        break;
    case WM_NCPAINT:
        // Without a border there is no ring to paint, and the standard handling applies.
        if (BorderStyleNone())
            TCustomEdit::Dispatch(Message);
        else
            DrawEditFrame(this, FSkinSource, Color());
        break;
    case WM_TIMER:
        if (Message.WParam == SearchTimer) {
            // Windows timers repeat, so this one is stopped after its first tick. The inherited
            // Change is called directly, since the edit's own would start the timer again.
            KillTimer(Handle(), SearchTimer);
            TCustomEdit::Change();
        } else {
            TCustomEdit::Dispatch(Message);
        }
        break;
    default: TCustomEdit::Dispatch(Message);
    }
}

void TDrelvoCustomEdit::CMEnabledChanged(TMessage& Message)
{
    TCustomEdit::CMEnabledChanged(Message);
    RedrawFrame(this);
}

// A search edit starts empty at each focus, and black text replaces the prompt colour. Both happen
// before the inherited handling.
void TDrelvoCustomEdit::WMSetFocus(TMessage& Message)
{
    if (FIsSearchEdit) {
        SetOwnText(u"");
        Font()->SetColor(clBlack);
    }
    TCustomEdit::WMSetFocus(Message);
}

void TDrelvoCustomEdit::WMKillFocus(TMessage& Message)
{
    TCustomEdit::WMKillFocus(Message);
    // The typed search gives way to the prompt without a change being reported.
    if (FIsSearchEdit) {
        SetOwnText(FSearchEditText);
        Font()->SetColor(clPrompt);
    }
}

// --- Memo --------------------------------------------------------------------------

TDrelvoMemo::TDrelvoMemo(TComponent* AOwner) : TCustomMemo(AOwner), FSkinSource(new TDrelvoSource(this))
{
    SetColor(FSkinSource->GetTheme()->GetColor(tcWindowContent));
    Font()->SetColor(clBlack);
}

TDrelvoMemo::~TDrelvoMemo()
{
    // As with the edit, the window must be gone before the source its painting uses.
    DestroyHandle();
    delete FSkinSource;
}

void TDrelvoMemo::SetSkinSource(TDrelvoSource* AValue)
{
    FSkinSource->Assign(AValue);
    Invalidate();
}

void TDrelvoMemo::Notification(TComponent* AComponent, TOperation AOperation)
{
    TCustomMemo::Notification(AComponent, AOperation);
    FSkinSource->Notification(AComponent, AOperation);
}

void TDrelvoMemo::Dispatch(TMessage& Message)
{
    if (BorderStyleNone() || (Message.Msg != WM_NCCALCSIZE && Message.Msg != WM_NCPAINT)) {
        TCustomMemo::Dispatch(Message);
        return;
    }
    if (Message.Msg == WM_NCPAINT) {
        // The inherited painting comes first, for the scroll bars' sake; the frame is then drawn
        // over the standard border.
        TCustomMemo::Dispatch(Message);
        DrawEditFrame(this, FSkinSource, FSkinSource->GetTheme()->GetColor(tcWindowContent));
        return;
    }
    // The standard calculation takes the border and any scroll-bar room; the
    // frame takes 2 pixels on every side instead of the border's one.
    RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(Message.LParam);
    // Kept before the inherited call, which shrinks the rectangle in place.
    const RECT proposed = *r;
    TCustomMemo::Dispatch(Message);
    r->left = proposed.left + EditFrameWidth;
    r->top = proposed.top + EditFrameWidth;
    r->bottom = proposed.bottom - EditFrameWidth;
    // The smaller edge wins, which keeps room for a vertical scroll bar. With a proposed right of
    // 200, an inherited 182 stays, while an inherited 199 becomes 198.
    r->right = std::min<LONG>(r->right, proposed.right - EditFrameWidth);
}

// --- Spin editor ---------------------------------------------------------------------

TDrelvoSpinBtn::TDrelvoSpinBtn(TDrelvoCustomSpinBox* ASpinBox, Integer AStep)
    : TDrelvoCustomButton(ASpinBox), FSpinBox(ASpinBox), FRepeat(New<TTimer>(this))
{
    // The tag is the step, and its sign also picks the arrow that Paint draws.
    SetTag(AStep);
    FRepeat->SetEnabled(false);
    FRepeat->SetInterval(100);
    FRepeat->SetOnTimer(TNotifyEvent(this, &TDrelvoSpinBtn::RepeatTick));
}

void TDrelvoSpinBtn::Paint()
{
    FSpinBox->GetTheme()->DrawScrollArrow(Canvas(), ClientRect(), Tag() > 0 ? 1 : 0, GetState());
}

void TDrelvoSpinBtn::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomButton::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The first step happens at once; the timer then counts down its delay before repeating.
    FSpinBox->ButtonClick(this, Integer(Tag()));
    FRepeat->SetTag(RepeatDelayTicks);
    FRepeat->SetEnabled(true);
}

void TDrelvoSpinBtn::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoCustomButton::MouseUp(Button, Shift, X, Y);
    FRepeat->SetEnabled(false);
}

// The timer's tag counts the delay down to 0. From then on each tick steps by ten times the
// button's step, so a held minus button goes down by 10 at a time.
void TDrelvoSpinBtn::RepeatTick(TObject*)
{
    if (FRepeat->Tag() > 0) {
        FRepeat->SetTag(FRepeat->Tag() - 1);
        return;
    }
    // Once the button is no longer in its pressed state the timer stops, and repeating takes a new
    // press.
    if (GetState() == mbsPressed)
        FSpinBox->ButtonClick(this, Integer(Tag()) * RepeatStepFactor);
    else
        FRepeat->SetEnabled(false);
}

TDrelvoCustomSpinBox::TDrelvoCustomSpinBox(TComponent* AOwner)
    : TCustomControl(AOwner), FSkinSource(new TDrelvoSource(this))
{
    for (Integer i = 0; i < 2; ++i) {
        // Index 0 is the minus button on the left, index 1 the plus button on the right;
        // LayoutParts relies on this.
        FButtons[i] = New<TDrelvoSpinBtn>(this, i == 0 ? -1 : 1);
        FButtons[i]->SetParent(this);
    }
}

TDrelvoCustomSpinBox::~TDrelvoCustomSpinBox() { delete FSkinSource; }

void TDrelvoCustomSpinBox::BeforeDestruction()
{
    // The editor's events lead to methods of the derived class, so it is freed while that part of
    // the object still exists. FEditor is null from here on, which the other methods check for.
    FreeAndNil(FEditor);
    TCustomControl::BeforeDestruction();
}

void TDrelvoCustomSpinBox::AfterConstruction()
{
    TCustomControl::AfterConstruction();
    // CreateEditor is virtual and would not reach the derived class from this class's constructor.
    // Earlier layouts returned for lack of an editor, so the parts are laid out now.
    FEditor = CreateEditor();
    LayoutParts();
}

void TDrelvoCustomSpinBox::SetSkinSource(TDrelvoSource* AValue)
{
    FSkinSource->Assign(AValue);
    Invalidate();
}

void TDrelvoCustomSpinBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer)
{
    // The requested height is ignored: the theme's scroll buttons decide it.
    TCustomControl::SetBounds(ALeft, ATop, AWidth, FSkinSource->GetTheme()->GetScrollButtonSize().cy);
    LayoutParts();
}

void TDrelvoCustomSpinBox::LayoutParts()
{
    if (!FEditor)
        return;
    const TSize button = GetTheme()->GetScrollButtonSize();
    FButtons[0]->SetBounds(0, 0, button.cx, button.cy);
    // The editor leaves a pixel free above and below, where the border colour filled in by Paint
    // shows as a line. With buttons 16 wide in a box of 100, it starts at 16 and is 68 wide.
    FEditor->SetBounds(button.cx, 1, Width() - 2 * button.cx, Height() - 2);
    FButtons[1]->SetBounds(Width() - button.cx, 0, button.cx, button.cy);
}

void TDrelvoCustomSpinBox::SkinChanged()
{
    // The bounds look unchanged, but SetBounds asks the new theme for its button size, and the
    // height and parts follow.
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

void TDrelvoCustomSpinBox::Change(TObject*)
{
    // The spin box itself goes out as sender, not the inner edit that raised the change.
    if (FOnChange)
        FOnChange(this);
}

void TDrelvoCustomSpinBox::Paint()
{
    FillRectWithColor(Canvas()->Handle(), ClientRect(), GetTheme()->GetColor(tcGroupBorder));
}

void TDrelvoCustomSpinBox::CMEnabledChanged(TMessage& Message)
{
    TCustomControl::CMEnabledChanged(Message);
    // This can run before the editor is made.
    if (FEditor)
        FEditor->SetEnabled(Enabled());
    for (TDrelvoSpinBtn* button : FButtons)
        button->SetEnabled(Enabled());
}

TDrelvoSpinEdit::TDrelvoSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    SetAlignment(taCenter);
    Font()->SetColor(clBlack);
}

// Trims whatever is not part of a number from both ends, which removes a display suffix: "12 ms"
// gives 12. Empty text, or something foreign left in the middle, gives 0.
Integer TDrelvoSpinEdit::GetNumber()
{
    const UnicodeString text = AnsiToWide(WideToAnsi(Text()));
    size_t first = 0;
    while (first < text.size() && !IsNumberChar(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && !IsNumberChar(text[last - 1]))
        --last;
    Integer number = 0;
    return TryStrToInt(text.substr(first, last - first), number) ? number : 0;
}

void TDrelvoSpinEdit::IsAllowedKey(Word& Key)
{
    const bool digit = (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
    const bool editing = Key == VK_BACK || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DELETE;
    // Zeroing the key swallows it. F1 to F20 pass, so shortcuts on them keep working in the field.
    if (!digit && !editing && !(Key >= VK_F1 && Key < VK_F1 + 20))
        Key = 0;
}

void TDrelvoSpinEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // Ctrl's combinations are editing commands, not typing.
    if (!Shift.Contains(ssCtrl))
        IsAllowedKey(Key);
    TCustomEdit::KeyDown(Key, Shift);
}

void TDrelvoSpinEdit::KeyUp(Word& Key, TShiftState Shift)
{
    // Enter is tested first because IsAllowedKey would zero it. KeyDown does that to its own copy,
    // but the release arrives with a fresh key.
    if (Key == VK_RETURN) {
        if (OnEnterKey)
            OnEnterKey(this);
    } else {
        IsAllowedKey(Key);
    }
    TCustomEdit::KeyUp(Key, Shift);
}

void TDrelvoSpinEdit::EditChar(char16_t Key)
{
    // A second filter is needed behind the key filter: Shift with a digit passes as a key, yet may
    // type a sign such as "$".
    if (IsNumberChar(Key) || Key == u'\b' || IsEditingCommand(Key))
        TCustomEdit::EditChar(Key);
}

void TDrelvoSpinEdit::Change()
{
    // The edit's owner is the spin box and that one's owner the form. While either the edit or the
    // form is loading, values being read in are not reported as changes.
    const TComponent* form = Owner() ? Owner()->Owner() : nullptr;
    if (!ComponentState().Contains(csLoading) && !(form && form->ComponentState().Contains(csLoading)))
        TCustomEdit::Change();
}

TDrelvoSpin::TDrelvoSpin(TComponent* AOwner) : TDrelvoCustomSpinBox(AOwner)
{
    SetBounds(Left(), Top(), 100, 20);
}

TWinControl* TDrelvoSpin::CreateEditor()
{
    auto* edit = New<TDrelvoSpinEdit>(this);
    edit->SetParent(this);
    // The text is set before OnChange is connected, so the starting 0 is not reported.
    edit->SetText(u"0");
    edit->SetBorderStyleNone(true);
    edit->SetColor(GetTheme()->GetColor(tcWindowContent));
    edit->SetOnChange(TNotifyEvent(this, &TDrelvoSpin::Change));
    edit->SetOnExit(TNotifyEvent(this, &TDrelvoSpin::NormaliseText));
    edit->OnEnterKey = TNotifyEvent(this, &TDrelvoSpin::NormaliseText);
    return edit;
}

// A bound of 0 counts as none here: with 0 and 100, 150 becomes 100 but -5 stays. The buttons and
// the wheel hold to the 0 with checks of their own.
Integer TDrelvoSpin::Clamped(Integer AValue) const
{
    if (FMinValue != 0)
        AValue = std::max(AValue, FMinValue);
    if (FMaxValue != 0)
        AValue = std::min(AValue, FMaxValue);
    return AValue;
}

void TDrelvoSpin::ShowValue(Integer AValue) { SpinEdit()->SetText(IntToStr(Clamped(AValue)) + FDisplaySuffix); }

// Reading can write: with a maximum of 50 and "70" typed, the field is corrected to 50 and 50 is
// returned.
Integer TDrelvoSpin::Value()
{
    const Integer number = SpinEdit()->GetNumber();
    const Integer value = Clamped(number);
    if (value != number)
        ShowValue(value);
    return value;
}

void TDrelvoSpin::SetValue(Integer AValue)
{
    // An equal number leaves the text alone, even one lacking the suffix; NormaliseText is what
    // rewrites it regardless.
    if (AValue != Value())
        ShowValue(AValue);
}

void TDrelvoSpin::SetMinValue(Integer AValue)
{
    FMinValue = AValue;
    // With both bounds 0 the field is unlimited, so no value is pushed up to the new minimum.
    if (FMinValue != 0 || FMaxValue != 0)
        SetValue(std::max(FMinValue, Value()));
}

void TDrelvoSpin::SetMaxValue(Integer AValue)
{
    FMaxValue = AValue;
    if (FMinValue != 0 || FMaxValue != 0)
        SetValue(std::min(FMaxValue, Value()));
}

void TDrelvoSpin::SetDisplaySuffix(const UnicodeString& AValue)
{
    if (FDisplaySuffix == AValue)
        return;
    // The number is unchanged, so SetValue would skip the write; ShowValue puts the new suffix on
    // in any case.
    const Integer value = Value();
    FDisplaySuffix = AValue;
    ShowValue(value);
}

// Runs on leaving the field and on Enter. It brings back the suffix after free typing, and empty
// text becomes 0.
void TDrelvoSpin::NormaliseText(TObject*) { ShowValue(Value()); }

void TDrelvoSpin::ButtonClick(TDrelvoSpinBtn*, Integer AStep)
{
    Integer value = Value() + AStep;
    // Bounds that are equal or reversed, as in the default 0 and 0, give no range to clamp to;
    // std::clamp also requires the lower one not to exceed the upper.
    if (FMinValue < FMaxValue)
        value = std::clamp(value, FMinValue, FMaxValue);
    SetValue(value);
}

void TDrelvoSpin::SkinChanged()
{
    TDrelvoCustomSpinBox::SkinChanged();
    // The theme may first be made while the box is still being built.
    if (TDrelvoSpinEdit* edit = SpinEdit())
        edit->SetColor(GetTheme()->GetColor(tcWindowContent));
}

bool TDrelvoSpin::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    // The size of WheelDelta is not used: one message moves the value by one FIncCount.
    if (FMinValue == 0 && FMaxValue == 0)
        SetValue(Value() + (WheelDelta > 0 ? FIncCount : -FIncCount));
    else if (WheelDelta <= 0)
        SetValue(std::max(FMinValue, Value() - FIncCount));
    else
        SetValue(std::min(FMaxValue, Value() + FIncCount));
    return TDrelvoCustomSpinBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// Gives the bare number without the suffix, which is the form SetText can parse; text that isn't a
// whole number sets 0.
UnicodeString TDrelvoSpin::GetText() { return IntToStr(Value()); }

void TDrelvoSpin::SetText(const UnicodeString& AText)
{
    Integer number = 0;
    SetValue(TryStrToInt(AText, number) ? number : 0);
}

void TDrelvoSpin::SetFocus() { SpinEdit()->SetFocus(); }

// --- Drop-down ---------------------------------------------------------------------

UINT DropDownCloseFormMessage()
{
    // Windows returns the same number for this name throughout the session, so registering it once
    // is enough.
    static const UINT message = RegisterWindowMessage(u"WM_MY_DROP_DOWN_CLOSE_FORM");
    return message;
}

TDrelvoCustomDropDown::TDrelvoCustomDropDown(TComponent* AOwner)
    : TDrelvoContainer(AOwner)
{
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), 121, 21);
}

void TDrelvoCustomDropDown::BeforeDestruction()
{
    // Frees the popup while the control is still whole, as closing also repaints the button state.
    CloseUp();
    TDrelvoContainer::BeforeDestruction();
}

// Measured on a bitmap: the height is set before the window exists.
Integer TDrelvoCustomDropDown::GetTextHeight()
{
    TBitmap measure;
    measure.Canvas()->Font()->Assign(Font());
    return measure.Canvas()->TextHeight(u"Qq");
}

void TDrelvoCustomDropDown::AdjustHeight(Integer& AHeight)
{
    // Two pixels above and below the text, and as many again for a frame: a text height of 13
    // gives 21. The caller's value is overwritten.
    AHeight = GetTextHeight() + 4 + (FFramed ? 4 : 0);
}

// At 121 x 21 with a frame, the inside is 2 to 119 across. The button takes 102 to 119 and the
// content 4 to 100, which leaves 2 pixels between them.
void TDrelvoCustomDropDown::CalculateRects(const TRect& R)
{
    const TRect inner = FFramed ? RectInflate(R, -2, -2) : R;
    FButtonRect = TRect{std::max(inner.Left, inner.Right - 17), inner.Top, inner.Right, inner.Bottom};
    FContentRect = RectInflate(inner, -2, -2);
    FContentRect.Right -= 17;
}

void TDrelvoCustomDropDown::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    AdjustHeight(AHeight);
    TDrelvoContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
    CalculateRects(TRect{0, 0, AWidth, AHeight});
}

void TDrelvoCustomDropDown::SetButtonState(TMyButtonState AValue)
{
    if (FButtonState == AValue)
        return;
    FButtonState = AValue;
    Invalidate();
}

void TDrelvoCustomDropDown::CreatePopup()
{
    // Despite its name GetPopupClass returns a form object, or null when there is nothing to drop
    // down.
    FPopup = GetPopupClass();
    if (FPopup)
        FPopup->OnClosePopup = TDrelvoPopupFormEvent(this, &TDrelvoCustomDropDown::PopupClosed);
}

void TDrelvoCustomDropDown::PopupClosed(TDrelvoCustomPopupForm*)
{
    // The popup is still running its own event here. Posting delays CloseUp, which frees it, until
    // that call has returned.
    PostMessage(Handle(), DropDownCloseFormMessage(), 0, 0);
}

// True means that a popup was opened by this call. MouseDown passes the press on to the container
// otherwise.
bool TDrelvoCustomDropDown::DropDown()
{
    if (FPopup || !Enabled())
        return false;
    CreatePopup();
    if (!FPopup)
        return false;
    SetButtonState(mbsPressed);
    FPopup->PopupAt(this, PopupAlignment);
    return true;
}

void TDrelvoCustomDropDown::CloseUp()
{
    SetButtonState(mbsNormal);
    // A null FPopup is also what allows the next DropDown. With nothing open, just the button
    // state is reset.
    FreeAndNil(FPopup);
}

void TDrelvoCustomDropDown::PrepareCanvas(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font());
    ACanvas->Font()->SetColor(GetTheme()->GetLabelTextColor(Font()->Color(), Enabled()));
    ACanvas->Brush()->SetStyle(bsClear);
}

void TDrelvoCustomDropDown::DrawBackground(TCanvas* ACanvas, bool AFramed)
{
    HDC dc = ACanvas->Handle();
    const TRect client = ClientRect();
    FillRectWithColor(dc, client, GetTheme()->GetColor(tcWindowContent));
    if (AFramed) {
        // The frame is one pixel wide while the inner rectangles start at two, so a pixel of
        // background shows between. The brush belongs to this method and must be deleted.
        HBRUSH frame = CreateSolidBrush(ColorToRGB(GetTheme()->GetColor(tcGroupBorder)));
        const RECT r = ToRECT(client);
        FrameRect(dc, &r, frame);
        DeleteObject(frame);
    }
    if (IsEmptyRect(FButtonRect))
        return;
    PrepareCanvas(ACanvas);
    GetTheme()->DrawDropDownButton(ACanvas, FButtonRect, ButtonState());
}

void TDrelvoCustomDropDown::Paint() { DrawBackground(Canvas(), FFramed); }

void TDrelvoCustomDropDown::Dispatch(TMessage& Message)
{
    TDrelvoContainer::Dispatch(Message);
    // The number is registered at run time, so it cannot be a case label and is compared instead.
    if (Message.Msg == DropDownCloseFormMessage())
        CloseUp();
}

void TDrelvoCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (!DropDown())
        TDrelvoContainer::MouseDown(Button, Shift, X, Y);
}

void TDrelvoCustomDropDown::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseMove(Shift, X, Y);
    const bool over = IsDropDownPoint(X, Y);
    // Hovering switches between normal and hot alone; the pressed state of an open popup is left
    // for CloseUp to end.
    if (over && FButtonState == mbsNormal)
        SetButtonState(mbsHot);
    else if (!over && FButtonState == mbsHot)
        SetButtonState(mbsNormal);
}

void TDrelvoCustomDropDown::TrackedMouseLeave()
{
    if (FButtonState == mbsHot)
        SetButtonState(mbsNormal);
}

void TDrelvoCustomDropDown::CMEnabledChanged(TMessage& Message)
{
    TDrelvoContainer::CMEnabledChanged(Message);
    // A disabled control must not keep an open list, and the theme draws its text differently,
    // hence the repaint.
    CloseUp();
    Invalidate();
}

} // namespace v2
