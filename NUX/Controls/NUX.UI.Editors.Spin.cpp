// The spin edit frame, its value options and the numeric spin edit.
#include "NUX/Controls/NUX.UI.Editors.Spin.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.SpinValue.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"

IMPLEMENT_CLASS(TNUXSpinButtonStyle)
IMPLEMENT_CLASS(TNUXSpinButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomSpinEdit, [](TClassBuilder<TNUXCustomSpinEdit>& c) {
    c.Property(u"AutoHeight", &TNUXCustomEdit::AutoHeight, &TNUXCustomEdit::SetAutoHeight).Default(true);
    c.Property(u"Anchors");
    c.Property(u"Enabled");
    c.Property(u"Style", &TNUXCustomEdit::Style, &TNUXCustomEdit::SetStyle);
    c.Property(u"StyleButton", &TNUXCustomEdit::StyleButton, &TNUXCustomEdit::SetStyleButton);
    c.Property(u"TabOrder");
    c.Property(u"OnChange", &TNUXCustomEdit::OnChange, &TNUXCustomEdit::SetOnChange);
})
IMPLEMENT_CLASS(TNUXSpinEditOptionsValue, [](TClassBuilder<TNUXSpinEditOptionsValue>& c) {
    using O = TNUXSpinEditOptionsValue;
    c.Property(u"ValueType", &O::ValueType, &O::SetValueType).Stored(true);
    c.Property(u"AssignedValues", &O::AssignedValues, &O::SetAssignedValues).Stored(true);
    c.Property(u"DisplayFormat", &O::DisplayFormat, &O::SetDisplayFormat).Stored(&O::IsDisplayFormatStored);
    // The index is both the slot in FValues and the ordinal of TNUXSpinEditAssignedValue, so these
    // three numbers must stay in step with the order of that enumeration.
    c.Property(u"IncCount", &O::GetValue, &O::SetValue).Index(0).Stored(&O::IsValueStored);
    c.Property(u"MaxValue", &O::GetValue, &O::SetValue).Index(1).Stored(&O::IsValueStored);
    c.Property(u"MinValue", &O::GetValue, &O::SetValue).Index(2).Stored(&O::IsValueStored);
})
IMPLEMENT_CLASS(TNUXInnerSpinEdit)
IMPLEMENT_CLASS(TNUXSpinEdit, [](TClassBuilder<TNUXSpinEdit>& c) {
    c.Property(u"Align");
    c.Property(u"OptionsValue", &TNUXSpinEdit::OptionsValue, &TNUXSpinEdit::SetOptionsValue);
    c.Property(u"Value", &TNUXSpinEdit::Value, &TNUXSpinEdit::SetValue).Stored(&TNUXSpinEdit::IsValueStored);
    c.Property(u"OnKeyDown");
    c.Property(u"OnKeyPress");
    c.Property(u"OnKeyUp");
})

namespace {

// Timer ids are per window, so this one must differ from any other timer set on the same handle;
// Dispatch swallows each WM_TIMER that carries it.
inline constexpr UINT_PTR AutoClickTimerID = 1;

} // namespace

void TNUXSpinButtonStyle::InitializeResources()
{
    TNUXStyleEditorButton::InitializeResources();
    Texture()->InitailizeDefaults(u"EditBox.Textures.SpinButton");
}

void TNUXSpinButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    // The state's ordinal picks the frame within a button's set of five, and a positive Tag moves
    // to the second set: state 2 draws frame 2 on the left button and frame 7 on the right.
    Style()->Texture()->Draw(ACanvas->Handle(), R, Integer(State()) + (Tag() > 0 ? 5 : 0), 255);
}

// --- Spin edit frame ---------------------------------------------------------------------

TNUXCustomSpinEdit::TNUXCustomSpinEdit(TComponent* AOwner) : TNUXCustomEdit(AOwner)
{
    TControlStyle style = ControlStyle();
    // Without this style the second press of a quick pair arrives as an ordinary press, so fast
    // clicking on a button steps once per click.
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    FButtonLeft = New<TNUXSpinButtonSubControl>(static_cast<INUXButtonOwner*>(this));
    // The tag is the step direction handed to Increment, and its sign also selects the texture
    // frames in DrawBackground.
    FButtonLeft->SetTag(-1);
    FButtonRight = New<TNUXSpinButtonSubControl>(static_cast<INUXButtonOwner*>(this));
    FButtonRight->SetTag(1);
}

TNUXCustomSpinEdit::~TNUXCustomSpinEdit()
{
    Free(FButtonRight);
    Free(FButtonLeft);
}

void TNUXCustomSpinEdit::AfterConstruction()
{
    TNUXCustomEdit::AfterConstruction();
    // Creation waits until here because it ends in the virtual CreateInnerEditor; called from the
    // constructor, a derived class's override would not be reached.
    CreateInnerEditorIfNeeded();
    ResourceChanged(nullptr);
}

TNUXStyleButton* TNUXCustomSpinEdit::CreateStyleButton() { return New<TNUXSpinButtonStyle>(this); }

void TNUXCustomSpinEdit::Calculate(TRect R)
{
    TSize f = StyleButton()->Texture()->FrameSize();
    Integer h = R.Bottom - R.Top;
    // The button width keeps the frame's proportions at the current height: an 18 x 20 frame in a
    // height of 30 gives 18 * 30 / 20 = 27. A frame without height gives width 0 instead of a
    // division by zero.
    Integer w = f.cy > 0 ? MulDiv(f.cx, h, f.cy) : 0;
    FButtonLeft->Calculate({0, 0, w, h}, Enabled());
    FButtonRight->Calculate({Width() - w, 0, Width(), h}, Enabled());
    // Has to come last, since GetInnerEditorBounds fits the editor between the bounds the two
    // buttons have just been given.
    UpdateInnerEditorBounds();
}

void TNUXCustomSpinEdit::CalculateAutoHeight(Integer& AHeight)
{
    // The taller of font and button frame wins, so a small font cannot squeeze the buttons below
    // their natural height: font 15 and frame 20 give 20.
    AHeight = std::max(GetFontHeight(), Integer(StyleButton()->Texture()->FrameSize().cy));
}

void TNUXCustomSpinEdit::GetInnerEditorBounds(TRect& R)
{
    R = ClientRect();
    R.Top += 1;
    R.Bottom -= 1;
    R.Left = FButtonLeft->Bounds().Right;
    R.Right = FButtonRight->Bounds().Left;
}

void TNUXCustomSpinEdit::DrawContent(TCanvas* ACanvas)
{
    FButtonLeft->Draw(ACanvas);
    FButtonRight->Draw(ACanvas);
}

TNUXSpinButtonSubControl* TNUXCustomSpinEdit::ButtonAt(const TPoint& P)
{
    for (TNUXSpinButtonSubControl* button : {FButtonLeft, FButtonRight}) {
        const TRect& r = button->Bounds();
        // Right and bottom edges are exclusive, so a point with X equal to Right misses the
        // button.
        if (P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom)
            return button;
    }
    return nullptr;
}

void TNUXCustomSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomEdit::MouseDown(Button, Shift, X, Y);
    // The assignment inside the condition is intended: it remembers the pressed button for
    // AutoClickTick and MouseUp. Nothing is stepped yet; a plain click takes effect on release,
    // and only if the pointer is still over the same button.
    if (Button == mbLeft && (FAutoClickButton = ButtonAt({X, Y})))
        StartAutoClickTimer();
    FButtonLeft->MouseDown(Button, {X, Y});
    FButtonRight->MouseDown(Button, {X, Y});
}

void TNUXCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomEdit::MouseUp(Button, Shift, X, Y);
    TNUXSpinButtonSubControl* button = ButtonAt({X, Y});
    // A click steps once; a hold that already repeated adds nothing.
    if (button && button == FAutoClickButton && (!FAutoClickTimer || FAutoClickTimerWaitCount > 0))
        Increment(button->Tag());
    FButtonLeft->MouseUp(Button, {X, Y});
    FButtonRight->MouseUp(Button, {X, Y});
    // Cleared only after the step test above, which reads the remembered button, the timer flag
    // and the wait count.
    FAutoClickButton = nullptr;
    StopAutoClickTimer();
}

void TNUXCustomSpinEdit::StartAutoClickTimer()
{
    if (FAutoClickTimer || !HandleAllocated())
        return;
    // Five ticks of 100 ms are used up as the initial delay, so repeating begins with the sixth,
    // about 600 ms after the press.
    FAutoClickTimerWaitCount = 5;
    // SetTimer returns 0 on failure. The flag then stays false, and MouseUp still counts the press
    // as a single click.
    FAutoClickTimer = SetTimer(Handle(), AutoClickTimerID, 100, nullptr) != 0;
}

void TNUXCustomSpinEdit::StopAutoClickTimer()
{
    if (!FAutoClickTimer)
        return;
    FAutoClickTimer = false;
    // Handle() would create a window if there were none, hence the test; a destroyed window has
    // taken its timers with it.
    if (HandleAllocated())
        KillTimer(Handle(), AutoClickTimerID);
}

// Runs on each timer tick: first counts down the delay, then steps by ten times the button's
// direction, so an IncCount of 2 moves a spin edit by 20 per tick. With no pressed button left,
// the timer ends itself.
void TNUXCustomSpinEdit::AutoClickTick()
{
    if (FAutoClickTimerWaitCount > 0)
        --FAutoClickTimerWaitCount;
    else if (FAutoClickButton)
        Increment(FAutoClickButton->Tag() * 10);
    else
        StopAutoClickTimer();
}

void TNUXCustomSpinEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == AutoClickTimerID) {
        AutoClickTick();
        return;
    }
    TNUXCustomEdit::Dispatch(Message);
}

void TNUXCustomSpinEdit::WMSetFocus(TMessage& Message)
{
    TNUXCustomEdit::WMSetFocus(Message);
    // Passes the focus on to the text so that typing works when the frame is focused. CanFocus is
    // asked first because SetFocus raises an exception on a hidden or disabled control.
    if (FEditor && FEditor->CanFocus())
        FEditor->SetFocus();
}

void TNUXCustomSpinEdit::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomEdit::CMEnabledChanged(Message);
    FullRefresh();
}

// --- Value options -----------------------------------------------------------------------

TNUXSpinEditOptionsValue::TNUXSpinEditOptionsValue(TNUXSpinEdit* AOwner) : FOwner(AOwner) {}

void TNUXSpinEditOptionsValue::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXSpinEditOptionsValue*>(Source);
    if (!source) {
        TNUXLockablePersistent::DoAssign(Source);
        return;
    }
    // The order matters. The type goes first because SetValue uses it to store the numbers. The
    // flags go last because each SetValue adds its own: from a source with only MaxValue assigned,
    // the three setters would leave all three flags on, and the final call restores the single
    // one.
    SetValueType(source->ValueType());
    SetMaxValue(source->MaxValue());
    SetMinValue(source->MinValue());
    SetIncCount(source->IncCount());
    SetDisplayFormat(source->DisplayFormat());
    SetAssignedValues(source->AssignedValues());
}

void TNUXSpinEditOptionsValue::Normalize(Variant& V) const { V = NormalizeSpinValue(V, FValueType == evtFloat); }

void TNUXSpinEditOptionsValue::CheckValue(Variant& V) const
{
    // A limit that is not assigned is passed as null, so the 0 that MaxValue and MinValue start
    // with does not act as a real limit.
    V = ValidateSpinValue(V, FValueType == evtFloat, FAssignedValues.Contains(seavMaxValue) ? &MaxValue() : nullptr,
                          FAssignedValues.Contains(seavMinValue) ? &MinValue() : nullptr);
}

void TNUXSpinEditOptionsValue::SetValue(Integer AIndex, const Variant& AValue)
{
    BeginUpdate();
    try {
        // The flag is set before storing, so StoreSpinOption already sees a limit being set as
        // assigned. AIndex must be 0 to 2; it is not checked.
        FAssignedValues.Include(TNUXSpinEditAssignedValue(AIndex));
        StoreSpinOption(FValues, AIndex, AValue, FValueType == evtFloat, FAssignedValues.Contains(seavMaxValue),
                        FAssignedValues.Contains(seavMinValue));
        // A change is announced even when the value stays.
        Changed({apcLayout});
    } catch (...) {
        // EndUpdate runs on the failing path too, since an unbalanced BeginUpdate would leave the
        // options locked.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSpinEditOptionsValue::SetAssignedValues(TNUXSpinEditAssignedValues AValue)
{
    if (FAssignedValues != AValue) {
        FAssignedValues = AValue;
        Changed({apcLayout});
    }
}

void TNUXSpinEditOptionsValue::SetDisplayFormat(const UnicodeString& AValue)
{
    // An empty format turns into the plain "%s", which is also the value IsDisplayFormatStored
    // treats as default, so clearing the format stops it from being stored.
    UnicodeString value = AValue.empty() ? UnicodeString(u"%s") : AValue;
    if (FDisplayFormat != value) {
        FDisplayFormat = value;
        Changed({apcLayout});
    }
}

void TNUXSpinEditOptionsValue::SetValueType(TNUXSpinEditValueType AValue)
{
    if (FValueType == AValue)
        return;
    FValueType = AValue;
    // The type is already switched, because Normalize reads it. The values are converted in place
    // instead of through SetValue, which would mark all three as assigned and announce three
    // changes.
    for (Variant& v : FValues)
        Normalize(v);
    Changed({apcLayout});
}

void TNUXSpinEditOptionsValue::DoChanged(TNUXPersistentChanges)
{
    if (FOwner)
        FOwner->OptionsChanged();
}

// --- Inner spin edit ---------------------------------------------------------------------

TNUXInnerSpinEdit::TNUXInnerSpinEdit(TComponent* AOwner) : TNUXInnerEdit(AOwner) { SetAlignment(taCenter); }

bool TNUXInnerSpinEdit::IsValidChar(char16_t& Key) { return AcceptSpinKey(this, Key, DefaultFormatSettings()); }

void TNUXInnerSpinEdit::KeyPress(char16_t& Key)
{
    TNUXInnerEdit::KeyPress(Key);
    // Ctrl+A, Ctrl+C, Backspace, Ctrl+V, Ctrl+X and Ctrl+Z stand; anything
    // else must make a number.
    if (Key == 1 || Key == 3 || Key == 8 || Key == 22 || Key == 24 || Key == 26)
        return;
    // A zeroed key inserts nothing. IsValidChar gets the key by reference, so an override may also
    // replace the character.
    if (!IsValidChar(Key))
        Key = 0;
}

void TNUXInnerSpinEdit::PasteFromClipboard()
{
    TNUXInnerEdit::PasteFromClipboard();
    // Pasted text does not pass the KeyPress filter, so the text is written again from the spin
    // edit's value. Under any other parent the paste stands as it is.
    if (auto* spin = dynamic_cast<TNUXSpinEdit*>(Parent()))
        spin->UpdateText();
}

// --- Spin edit ---------------------------------------------------------------------------

TNUXSpinEdit::TNUXSpinEdit(TComponent* AOwner) : TNUXCustomSpinEdit(AOwner)
{
    // Created in the constructor because AfterConstruction already reaches UpdateText, which uses
    // the options without a null test.
    FOptionsValue = New<TNUXSpinEditOptionsValue>(this);
}

TNUXSpinEdit::~TNUXSpinEdit()
{
    // The timer was created without an owner and calls back into this object, so it has to be
    // freed here, before the options its handler reads.
    Free(FValidateDelayTimer);
    Free(FOptionsValue);
}

void TNUXSpinEdit::AfterConstruction()
{
    TNUXCustomSpinEdit::AfterConstruction();
    SetBounds(Left(), Top(), 100, 20);
    UpdateText();
}

TWinControl* TNUXSpinEdit::CreateInnerEditor()
{
    auto* editor = New<TNUXInnerSpinEdit>(nullptr);
    editor->SetParent(this);
    // Set before OnChange is connected, so the initial text does not count as an edit.
    editor->SetText(u"0");
    editor->SetOnChange(TNotifyEvent(this, &TNUXSpinEdit::EditChanged));
    return editor;
}

void TNUXSpinEdit::UpdateInnerEditorParams()
{
    TNUXCustomSpinEdit::UpdateInnerEditorParams();
    Edit()->SetOnEnter(TNotifyEvent(this, &TNUXSpinEdit::EditEnter));
    Edit()->SetOnExit(TNotifyEvent(this, &TNUXSpinEdit::EditExit));
}

UnicodeString TNUXSpinEdit::PlainText() const
{
    return SpinValueText(FValue, FOptionsValue->ValueType() == evtFloat, DefaultFormatSettings());
}

void TNUXSpinEdit::UpdateText()
{
    if (TNUXInnerSpinEdit* editor = Edit())
        ShowSpinText(editor, PlainText(), FOptionsValue->DisplayFormat());
}

void TNUXSpinEdit::SetValue(const Variant& AValue)
{
    Variant v = AValue;
    FOptionsValue->CheckValue(v);
    // The type is compared as well: after a switch from integer to float, 5 and 5.0 are equal, yet
    // the stored variant still has to become a double.
    if (v == FValue && v.VarType() == FValue.VarType())
        return;
    FValue = v;
    // While the user types, the text is left alone. With an assigned maximum of 100, typing 250
    // makes the value 100 at once, but the editor shows 250 until ValidateText, Enter or loss of
    // focus rewrites it.
    if (!FChanging)
        UpdateText();
    Changed();
}

void TNUXSpinEdit::OptionsChanged()
{
    SetValue(Variant(FValue));
    // Needed besides SetValue, which returns early on an unchanged value: a new display format
    // alone changes only the text.
    UpdateText();
}

void TNUXSpinEdit::Increment(Integer ADelta)
{
    // Calculated in doubles; SetValue brings the result back to the value type and within the
    // limits. With IncCount 2, a click takes 5 to 7 and a repeat tick takes it to 25.
    SetValue(FValue.AsDouble() + ADelta * FOptionsValue->IncCount().AsDouble());
    if (Edit())
        Edit()->SelectAll();
}

void TNUXSpinEdit::EditChanged(TObject*)
{
    // Only edits in the focused editor are read back; text set during loading or while the focus
    // is elsewhere does not alter the value.
    if (ComponentState().Contains(csLoading) || !Edit() || !Edit()->Focused())
        return;
    FChanging = true;
    try {
        // One timer, stopped instead of freed, so that its own tick may stop it.
        if (FValidateDelayTimer)
            FValidateDelayTimer->SetEnabled(false);
        SetValue(SpinTextValue(Edit()->Text(), DefaultFormatSettings()));
        if (!FValidateDelayTimer) {
            FValidateDelayTimer = New<TNUXTimer>(nullptr);
            FValidateDelayTimer->SetEnabled(false);
            FValidateDelayTimer->SetInterval(750);
            FValidateDelayTimer->SetOnTimer(TNotifyEvent(this, &TNUXSpinEdit::ValidateText));
        }
        // Each edit starts the 750 ms anew: with keys at 0 and 300 ms, the text is tidied at about
        // 1050 ms.
        FValidateDelayTimer->SetEnabled(true);
        FValidateDelayTimer->Restart();
    } catch (...) {
        FChanging = false;
        throw;
    }
    FChanging = false;
}

void TNUXSpinEdit::ValidateText(TObject*)
{
    TNUXInnerSpinEdit* editor = Edit();
    // Returns with the timer still running, so an empty text or a selection is left to the user
    // and looked at again 750 ms later.
    if (!editor || editor->SelLength() > 0 || editor->Text().empty())
        return;
    FValidateDelayTimer->SetEnabled(false);
    UpdateText();
}

void TNUXSpinEdit::EditEnter(TObject* Sender)
{
    // The text is rewritten before selecting, so that the selection covers the final text. The
    // frame's own OnEnter is raised from here because the focus sits in the inner editor, and it
    // gets the frame as sender.
    UpdateText();
    if (Edit()->AutoSelect() && Edit()->Focused())
        Edit()->SelectAll();
    if (OnEnter())
        OnEnter()(this);
}

void TNUXSpinEdit::EditExit(TObject* Sender)
{
    // Shows the accepted value at once, without waiting for the validation timer.
    UpdateText();
    if (OnExit())
        OnExit()(this);
}

void TNUXSpinEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // Runs first, so an OnKeyDown handler that sets Key to 0 suppresses the handling below.
    TNUXCustomSpinEdit::KeyDown(Key, Shift);
    switch (Key) {
    case VK_RETURN:
        UpdateText();
        break;
    case VK_UP:
        Increment(1);
        break;
    case VK_DOWN:
        Increment(-1);
        break;
    default:
        return;
    }
    Key = 0;
}

bool TNUXSpinEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TNUXCustomSpinEdit::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // One step per wheel message whatever its size: a delta of 240 moves as far as 120.
    Increment(WheelDelta > 0 ? 1 : -1);
    return true;
}

// --- Time edit ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TNUXInnerTimeEdit)
IMPLEMENT_CLASS(TNUXTimeEdit, [](TClassBuilder<TNUXTimeEdit>& c) {
    c.Property(u"Time", &TNUXTimeEdit::Time, &TNUXTimeEdit::SetTime).Stored(&TNUXTimeEdit::IsTimeStored);
})

TNUXInnerTimeEdit::TNUXInnerTimeEdit(TComponent* AOwner) : TNUXInnerEdit(AOwner)
{
    SetMaxLength(8);
    SetAlignment(taCenter);
    SetText(u"00:00:00");
}

void TNUXInnerTimeEdit::Parse(Integer& H, Integer& M, Integer& S) const
{
    const UnicodeString& t = Text();
    // A part that is cut off or not a number counts as 0, so "12:34" reads as 12, 34 and 0. The
    // offsets 0, 3 and 6 rely on two-digit fields.
    auto part = [&](size_t at) { return t.size() >= at + 2 ? StrToIntDef(t.substr(at, 2), 0) : 0; };
    H = part(0);
    M = part(3);
    S = part(6);
}

void TNUXInnerTimeEdit::Write(Integer H, Integer M, Integer S, Integer ACaret)
{
    // Going through total seconds carries and borrows between fields: 10:75:00 is 40500 seconds
    // and becomes 11:15:00, and 01:-1:00 is 3540 and becomes 00:59:00. 23:59:60 wraps to 00:00:00,
    // but a negative total stops at 0 instead of wrapping back.
    Int64 total = std::max<Int64>(0, Int64(H) * 3600 + Int64(M) * 60 + S);
    auto two = [](Int64 v) { return FormatFloat(u"00", Extended(v)); };
    ReplaceText(0, Integer(Text().size()),
                two((total / 3600) % 24) + u":" + two((total / 60) % 60) + u":" + two(total % 60));
    MoveCaret(ACaret, false);
}

TNUXTimeEditorSection TNUXInnerTimeEdit::FocusedSection() const
{
    // Positions 2 and 5 stand before a colon and belong to no section; 8, behind the last digit,
    // still counts as seconds.
    switch (SelStart()) {
    case 0:
    case 1: return tesHour;
    case 3:
    case 4: return tesMinutes;
    case 6:
    case 7:
    case 8: return tesSeconds;
    default: return tesNone;
    }
}

void TNUXInnerTimeEdit::Increase(bool AForward)
{
    Integer h, m, s;
    Parse(h, m, s);
    Integer d = AForward ? 1 : -1;
    switch (FocusedSection()) {
    case tesHour: h += d; break;
    case tesMinutes: m += d; break;
    case tesSeconds: s += d; break;
    default: return;
    }
    Write(h, m, s, SelStart());
}

TDateTime TNUXInnerTimeEdit::Time()
{
    Integer h, m, s;
    Parse(h, m, s);
    // Repeats the carrying done by Write, because the text may be read between a typed digit and
    // its normalising, and EncodeTime raises an exception on a field such as 75 minutes.
    Int64 total = std::max<Int64>(0, Int64(h) * 3600 + Int64(m) * 60 + s);
    return EncodeTime(Word((total / 3600) % 24), Word((total / 60) % 60), Word(total % 60), 0);
}

void TNUXInnerTimeEdit::SetTime(TDateTime AValue)
{
    Word h, m, s, ms;
    // The date part and the milliseconds are dropped; the text has room for whole seconds only.
    DecodeTime(AValue, h, m, s, ms);
    Write(h, m, s, SelStart());
}

void TNUXInnerTimeEdit::ClearSelectionToZeros()
{
    // Taken before the text is replaced, which can move the selection. Colons are kept: selecting
    // "2:3" in "12:34:56" gives "10:04:56".
    Integer start = SelStart();
    UnicodeString t = Text();
    for (Integer i = start; i < start + SelLength() && i < Integer(t.size()); ++i)
        if (t[size_t(i)] != u':')
            t[size_t(i)] = u'0';
    ReplaceText(0, Integer(Text().size()), t);
    Integer h, m, s;
    Parse(h, m, s);
    Write(h, m, s, start);
}

void TNUXInnerTimeEdit::KeyDown(Word& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_BACK:
        // Without a selection, Backspace selects the character before the caret, so zeroing it
        // also moves the caret one place left; over a colon only the caret moves.
        if (SelLength() == 0 && SelStart() > 0) {
            Integer p = SelStart();
            SetSelStart(p - 1);
            SetSelLength(1);
        }
        ClearSelectionToZeros();
        break;
    case VK_DELETE:
        if (SelLength() == 0)
            SetSelLength(1);
        ClearSelectionToZeros();
        break;
    case VK_UP:
    case VK_DOWN:
        Increase(Key == VK_UP);
        break;
    default:
        return;
    }
    Key = 0;
}

void TNUXInnerTimeEdit::KeyPress(char16_t& Key)
{
    if (Key >= u'0' && Key <= u'9') {
        if (SelLength() > 0)
            ClearSelectionToZeros();
        Integer p = SelStart();
        // On a colon the digit goes to the field behind it. Typing 7 at position 2 of "12:34:56"
        // gives "12:74:56", which Write turns into "13:14:56" with the caret at 4. At the end of
        // the text the digit is ignored.
        if (FocusedSection() == tesNone)
            ++p;
        UnicodeString t = Text();
        if (p < Integer(t.size())) {
            t[size_t(p)] = Key;
            ReplaceText(0, Integer(Text().size()), t);
            Integer h, m, s;
            Parse(h, m, s);
            Write(h, m, s, p + 1);
        }
    }
    // Every character is swallowed, digits included, because the text has already been changed
    // above; letting one through would insert it and shift the fixed columns.
    Key = 0;
}

TWinControl* TNUXTimeEdit::CreateInnerEditor()
{
    auto* editor = New<TNUXInnerTimeEdit>(nullptr);
    editor->SetParent(this);
    editor->SetOnChange(TNotifyEvent(this, &TNUXTimeEdit::EditChanged));
    return editor;
}

void TNUXTimeEdit::SetTime(TDateTime AValue)
{
    if (Edit() && AValue != Edit()->Time())
        Edit()->SetTime(AValue);
}

void TNUXTimeEdit::Increment(Integer ADelta)
{
    // Only the sign of ADelta counts, so a repeat tick, which passes 10 or -10, still moves the
    // focused section by one.
    if (Edit())
        Edit()->Increase(ADelta > 0);
}

bool TNUXTimeEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TNUXCustomSpinEdit::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    Increment(WheelDelta >= 0 ? 1 : -1);
    return true;
}
