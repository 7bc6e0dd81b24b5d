// The spin edit, its buttons, its value options and its inner edit.
#include "version3/Controls/NUX.Editors.Spin.h"

#include "Common/Common.SpinValue.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Timers.h"

namespace v3 {

// Edits a number between a down button and an up button. FValue is the truth and the inner edit's
// text a view of it: typed text, clicks, held-button ticks, arrow keys and the wheel all end in
// SetValue, which validates by the options, stores, rewrites the text and notifies. Typing differs
// in one point: the text stays as typed while FParsing is set, and a timer compares it with the
// value 750 ms after the last change. Changed options send the current value through SetValue
// again.
IMPLEMENT_CLASS(TNUXSpinButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomSpinEdit, [](TClassBuilder<TNUXCustomSpinEdit>& c) {
    using E = TNUXCustomSpinEdit;
    c.Property(u"AutoHeight", &E::AutoHeight, &E::SetAutoHeight).Default(true);
    c.Property(u"Anchors");
    c.Property(u"Enabled");
    c.Property(u"Style", &E::Style, &E::SetStyle);
    c.Property(u"StyleButton", &E::StyleButton, &E::SetStyleButton);
    c.Property(u"TabOrder");
    c.Property(u"OnChange", &E::OnChange, &E::SetOnChange);
})
IMPLEMENT_CLASS(TNUXSpinEditOptionsValue, [](TClassBuilder<TNUXSpinEditOptionsValue>& c) {
    using O = TNUXSpinEditOptionsValue;
    c.Property(u"ValueType", &O::ValueType, &O::SetValueType).Default(evtInteger);
    // Not streamed: the three values below are written only when assigned, and SetValue marks each
    // as assigned again when it is read.
    c.Property(u"AssignedValues", &O::AssignedValues, &O::SetAssignedValues).Stored(false);
    c.Property(u"DisplayFormat", &O::DisplayFormat, &O::SetDisplayFormat).Stored(&O::IsDisplayFormatStored);
    // The index is at once the slot in FValues and the ordinal of TNUXSpinEditAssignedValue, so
    // the three orders must change together.
    c.Property(u"IncCount", &O::GetValue, &O::SetValue).Index(0).Stored(&O::IsValueStored);
    c.Property(u"MaxValue", &O::GetValue, &O::SetValue).Index(1).Stored(&O::IsValueStored);
    c.Property(u"MinValue", &O::GetValue, &O::SetValue).Index(2).Stored(&O::IsValueStored);
})
IMPLEMENT_CLASS(TNUXInnerSpinEdit)
IMPLEMENT_CLASS(TNUXSpinEdit, [](TClassBuilder<TNUXSpinEdit>& c) {
    using E = TNUXSpinEdit;
    c.Property(u"Align");
    c.Property(u"OptionsValue", &E::OptionsValue, &E::SetOptionsValue);
    c.Property(u"Value", &E::Value, &E::SetValue).Stored(&E::IsValueStored);
    for (const char16_t* name : {u"OnKeyDown", u"OnKeyPress", u"OnKeyUp"})
        c.Property(name);
    c.Implements<INUXInplaceControl>();
})

namespace {

inline constexpr UINT_PTR RepeatTimerID = 1;
inline constexpr UINT RepeatInterval = 100;
// Ticks of a held button before it repeats.
inline constexpr Integer RepeatDelayTicks = 5;
// Steps for one timer tick of a held button: with IncCount 1 the value moves by ten every 100 ms.
inline constexpr Integer RepeatSteps = 10;
inline constexpr Cardinal RecheckDelay = 750;

} // namespace

// --- Buttons and auto-repeat ---------------------------------------------------------------

TNUXSpinButtonSubControl::TNUXSpinButtonSubControl(INUXButtonOwner* AOwner, Integer ADirection)
    : TNUXCustomButtonSubControl(AOwner), FDirection(ADirection)
{
}

void TNUXSpinButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->Draw(ACanvas->Handle(), R, Integer(State()), FDirection > 0 ? 1 : 0);
}

TNUXCustomSpinEdit::TNUXCustomSpinEdit(TComponent* AOwner) : TNUXCustomEdit(AOwner)
{
    // Each click counts.
    TControlStyle style = ControlStyle();
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    FButtonDown = New<TNUXSpinButtonSubControl>(static_cast<INUXButtonOwner*>(this), -1);
    FButtonUp = New<TNUXSpinButtonSubControl>(static_cast<INUXButtonOwner*>(this), 1);
}

TNUXCustomSpinEdit::~TNUXCustomSpinEdit()
{
    Free(FButtonUp);
    Free(FButtonDown);
}

void TNUXCustomSpinEdit::AfterConstruction()
{
    TNUXCustomEdit::AfterConstruction();
    // The base makes the inner edit only with the window handle. Made here, it can show a value
    // that is set before the handle exists.
    InitializeInnerEdit();
    SetBounds(Left(), Top(), 100, 20);
}

TNUXStyleButton* TNUXCustomSpinEdit::CreateStyleButton() { return New<TNUXStyleEditorButtonSpin>(this); }

TSize TNUXCustomSpinEdit::ButtonSize()
{
    // A frame 20 wide in a control made at 96 DPI and now at 144 gives MulDiv(20, 144, 96) = 30.
    const TSize frame = StyleButton()->GetTexture(0)->GetFrameSize();
    return {MulDiv(frame.cx, CurrentPPI(), FMadePPI), MulDiv(frame.cy, CurrentPPI(), FMadePPI)};
}

// Replaces the base layout, so borders and the button collection take no room here. The inner edit
// comes last because its rectangle runs between the bounds just given to the two buttons.
void TNUXCustomSpinEdit::Calculate(TRect)
{
    const TSize button = ButtonSize();
    FButtonDown->Calculate({0, 0, button.cx, button.cy}, Enabled());
    FButtonUp->Calculate({Width() - button.cx, 0, Width(), button.cy}, Enabled());
    PositionInnerEdit();
}

void TNUXCustomSpinEdit::CalculateAutoHeight(Integer& AHeight) { AHeight = ButtonSize().cy; }

void TNUXCustomSpinEdit::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    TNUXCustomEdit::ChangeScale(M, D, IsDpiChange);
    // The new DPI is the control's only now: the height and the buttons again.
    if (IsDpiChange)
        SetBounds(Left(), Top(), Width(), Height());
}

void TNUXCustomSpinEdit::CalculateInnerEditRect(TRect& R)
{
    R = {FButtonDown->Bounds().Right, 1, FButtonUp->Bounds().Left, Height() - 1};
}

void TNUXCustomSpinEdit::DrawContent(TCanvas* ACanvas)
{
    FButtonDown->Draw(ACanvas);
    FButtonUp->Draw(ACanvas);
}

TNUXSpinButtonSubControl* TNUXCustomSpinEdit::ButtonAt(const TPoint& P) const
{
    for (TNUXSpinButtonSubControl* button : {FButtonDown, FButtonUp})
        if (PtInRect(button->Bounds(), P))
            return button;
    return nullptr;
}

void TNUXCustomSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomEdit::MouseDown(Button, Shift, X, Y);
    // A left press off both buttons stores null, so neither the timer nor the release can spin.
    // The button is stored before the handle is tested; if SetTimer fails, a click still works and
    // only the repeat is lost.
    if (Button == mbLeft && (FPressedButton = ButtonAt({X, Y})) && HandleAllocated() && !FRepeating) {
        FRepeatDelay = RepeatDelayTicks;
        FRepeating = SetTimer(Handle(), RepeatTimerID, RepeatInterval, nullptr) != 0;
    }
    FButtonDown->MouseDown(Button, {X, Y});
    FButtonUp->MouseDown(Button, {X, Y});
}

void TNUXCustomSpinEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomEdit::MouseMove(Shift, X, Y);
    FButtonDown->MouseMove({X, Y});
    FButtonUp->MouseMove({X, Y});
}

void TNUXCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomEdit::MouseUp(Button, Shift, X, Y);
    TNUXSpinButtonSubControl* button = ButtonAt({X, Y});
    // The single step comes on release, and only over the button that was pressed: sliding off
    // before letting go cancels it.
    if (button && button == FPressedButton)
        Spin(button->Direction());
    FButtonDown->MouseUp(Button, {X, Y});
    FButtonUp->MouseUp(Button, {X, Y});
    FPressedButton = nullptr;
    StopRepeat();
}

void TNUXCustomSpinEdit::MouseLeave()
{
    TNUXCustomEdit::MouseLeave();
    FButtonDown->MouseMove({-1, -1});
    FButtonUp->MouseMove({-1, -1});
}

void TNUXCustomSpinEdit::StopRepeat()
{
    if (FRepeating && HandleAllocated())
        KillTimer(Handle(), RepeatTimerID);
    FRepeating = false;
}

// The count of 5 is used up by the first five ticks, so the first repeat comes on the sixth, about
// 600 ms after the press.
void TNUXCustomSpinEdit::RepeatTick()
{
    if (!FPressedButton)
        StopRepeat();
    else if (FRepeatDelay > 0)
        --FRepeatDelay;
    else
        Spin(FPressedButton->Direction() * RepeatSteps);
}

void TNUXCustomSpinEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_TIMER && Message.WParam == RepeatTimerID) {
        RepeatTick();
        return;
    }
    TNUXCustomEdit::Dispatch(Message);
}

// --- Value options --------------------------------------------------------------------------

void TNUXSpinEditOptionsValue::Normalize(Variant& V) const { V = NormalizeSpinValue(V, FValueType == evtFloat); }

// An unassigned limit goes in as null; otherwise its stored 0 would act as a real bound.
void TNUXSpinEditOptionsValue::Validate(Variant& V) const
{
    V = ValidateSpinValue(V, FValueType == evtFloat, IsAssigned(seavMaxValue) ? &MaxValue() : nullptr,
                          IsAssigned(seavMinValue) ? &MinValue() : nullptr);
}

void TNUXSpinEditOptionsValue::SetValue(Integer AIndex, const Variant& AValue)
{
    BeginUpdate();
    try {
        // Marked first, so that a limit being set already counts as assigned in the call below.
        // Setting a value equal to the stored one marks it too.
        FAssignedValues.Include(TNUXSpinEditAssignedValue(AIndex));
        if (StoreSpinOption(FValues, AIndex, AValue, FValueType == evtFloat, IsAssigned(seavMaxValue),
                            IsAssigned(seavMinValue)))
            Changed(1);
    } catch (...) {
        // Each way out must balance BeginUpdate, or the update count would stay raised.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXSpinEditOptionsValue::SetValueType(TNUXEditValueType AValue)
{
    if (FValueType == AValue)
        return;
    FValueType = AValue;
    // The increment and limits take the new type before the edit is told, since OptionsChanged
    // validates its value against them.
    for (Variant& value : FValues)
        Normalize(value);
    Changed(1);
}

void TNUXSpinEditOptionsValue::SetAssignedValues(TNUXSpinEditAssignedValues AValue)
{
    if (FAssignedValues != AValue) {
        FAssignedValues = AValue;
        Changed(1);
    }
}

void TNUXSpinEditOptionsValue::SetDisplayFormat(const UnicodeString& AValue)
{
    const UnicodeString value = AValue.empty() ? UnicodeString(u"%s") : AValue;
    if (FDisplayFormat != value) {
        FDisplayFormat = value;
        Changed(1);
    }
}

void TNUXSpinEditOptionsValue::DoAssign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXSpinEditOptionsValue*>(Source);
    if (!source) {
        TNUXLockablePersistent::DoAssign(Source);
        return;
    }
    // The type goes first, because the values are stored by it. The assigned set goes last: each
    // value setter marks its value as assigned, so copying an unassigned MaxValue of 0 would
    // otherwise leave it in force as a limit.
    SetValueType(source->FValueType);
    SetMaxValue(source->MaxValue());
    SetMinValue(source->MinValue());
    SetIncCount(source->IncCount());
    SetDisplayFormat(source->FDisplayFormat);
    SetAssignedValues(source->FAssignedValues);
}

void TNUXSpinEditOptionsValue::DoChanged(TNUXPersistentChanges)
{
    if (FEdit)
        FEdit->OptionsChanged();
}

// --- Inner spin edit ---------------------------------------------------------------------------

TNUXInnerSpinEdit::TNUXInnerSpinEdit(TComponent* AOwner) : TNUXInnerEdit(AOwner) { SetAlignment(taCenter); }

bool TNUXInnerSpinEdit::IsValidChar(char16_t& AKey) { return AcceptSpinKey(this, AKey, DefaultFormatSettings()); }

void TNUXInnerSpinEdit::KeyPress(char16_t& Key)
{
    // The base may clear the key, and so may the shell's handlers; Enter comes back as 0 and
    // passes without a beep.
    TNUXInnerEdit::KeyPress(Key);
    // Copy, Backspace and paste stand.
    if (Key == 0 || Key == 3 || Key == 8 || Key == 22)
        return;
    if (!IsValidChar(Key)) {
        Key = 0;
        MessageBeep(MB_OK);
    }
}

void TNUXInnerSpinEdit::PasteFromClipboard()
{
    TNUXInnerEdit::PasteFromClipboard();
    if (auto* spin = dynamic_cast<TNUXSpinEdit*>(Parent()))
        spin->UpdateText();
}

// --- Spin edit ---------------------------------------------------------------------------------

TNUXSpinEdit::TNUXSpinEdit(TComponent* AOwner) : TNUXCustomSpinEdit(AOwner)
{
    // Made before AfterConstruction, since validation and the shown text both read the options.
    FOptionsValue = New<TNUXSpinEditOptionsValue>(this);
}

TNUXSpinEdit::~TNUXSpinEdit()
{
    Free(FRecheckTimer);
    Free(FOptionsValue);
}

void TNUXSpinEdit::AfterConstruction()
{
    TNUXCustomSpinEdit::AfterConstruction();
    // Replaces the enter and exit handlers that InitializeInnerEdit has just set. They stay,
    // because a later call of it finds the inner edit present and returns early.
    if (TWinControl* inner = InnerEdit()) {
        inner->SetOnEnter(TNotifyEvent(this, &TNUXSpinEdit::InnerEnter));
        inner->SetOnExit(TNotifyEvent(this, &TNUXSpinEdit::InnerExit));
    }
}

TWinControl* TNUXSpinEdit::CreateInnerEdit()
{
    auto* edit = New<TNUXInnerSpinEdit>(nullptr);
    // Set before the change handler is connected, so this first text, equal to the initial value,
    // is not taken for typing.
    edit->SetText(u"0");
    edit->SetOnChange(TNotifyEvent(this, &TNUXSpinEdit::InnerTextChanged));
    return edit;
}

UnicodeString TNUXSpinEdit::ValueToText() const
{
    return SpinValueText(FValue, FOptionsValue->ValueType() == evtFloat, DefaultFormatSettings());
}

void TNUXSpinEdit::TextToValue(const UnicodeString& AText) { SetValue(SpinTextValue(AText, DefaultFormatSettings())); }

void TNUXSpinEdit::SetValue(const Variant& AValue)
{
    Variant value = AValue;
    FOptionsValue->Validate(value);
    // The type is compared too: 5 and 5.0 may be equal, yet a change of ValueType must still store
    // the value in its new type.
    if (value == FValue && value.VarType() == FValue.VarType())
        return;
    FValue = value;
    // With MinValue 10, typing "1" on the way to "15" makes the value 10 while the text stays "1".
    // If nothing follows, RecheckText puts "10" there and beeps.
    if (!FParsing)
        UpdateText();
    if (!IsLoading(this))
        Changed();
}

void TNUXSpinEdit::OptionsChanged()
{
    SetValue(Variant(FValue));
    // Needed even when SetValue returned early: the display format may be what changed.
    UpdateText();
}

void TNUXSpinEdit::UpdateText()
{
    if (TNUXInnerSpinEdit* edit = InnerSpinEdit())
        ShowSpinText(edit, ValueToText(), FOptionsValue->DisplayFormat());
}

void TNUXSpinEdit::Spin(Integer ASteps)
{
    // From 5 with IncCount 2, a repeat tick of the down button asks for 5 - 10 * 2 = -15; SetValue
    // then applies the limits.
    SetValue(FValue.AsDouble() + ASteps * FOptionsValue->IncCount().AsDouble());
    if (TNUXInnerSpinEdit* edit = InnerSpinEdit())
        edit->SelectAll();
}

void TNUXSpinEdit::InnerTextChanged(TObject*)
{
    TNUXInnerSpinEdit* edit = InnerSpinEdit();
    // Without the focus the text may carry the display format, which must not be parsed back into
    // the value.
    if (IsLoading(this) || !edit || !edit->Focused())
        return;
    FParsing = true;
    FreeAndNil(FRecheckTimer);
    try {
        TextToValue(edit->Text());
    } catch (...) {
        // Left set, the flag would keep SetValue from rewriting the text from then on.
        FParsing = false;
        throw;
    }
    FParsing = false;
    FRecheckTimer = TNUXTimer::CreateEx(RecheckDelay, TNotifyEvent(this, &TNUXSpinEdit::RecheckText));
}

void TNUXSpinEdit::RecheckText(TObject*)
{
    // One shot: stopped here, freed by the next change.
    FRecheckTimer->SetEnabled(false);
    TNUXInnerSpinEdit* edit = InnerSpinEdit();
    if (edit && edit->Text() != ValueToText()) {
        UpdateText();
        MessageBeep(MB_OK);
    }
}

void TNUXSpinEdit::InnerEnter(TObject*)
{
    // The plain text must be in place before the selection, which a new text would undo.
    UpdateText();
    if (TNUXInnerSpinEdit* edit = InnerSpinEdit(); edit->AutoSelect() && edit->Focused())
        edit->SelectAll();
    if (OnEnter())
        OnEnter()(this);
}

void TNUXSpinEdit::InnerExit(TObject*)
{
    UpdateText();
    if (OnExit())
        OnExit()(this);
}

void TNUXSpinEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomSpinEdit::KeyDown(Key, Shift);
    switch (Key) {
    case VK_RETURN: UpdateText(); break;
    case VK_UP: Spin(1); break;
    case VK_DOWN: Spin(-1); break;
    default: return;
    }
    // The inner edit passes its key by reference, so clearing it here keeps the arrows from moving
    // the caret as well.
    Key = 0;
}

bool TNUXSpinEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    // One step for a wheel message, however large its delta, unless the base has handled it. True
    // is returned in both cases, so the wheel goes no further.
    if (!TNUXCustomSpinEdit::DoMouseWheel(Shift, WheelDelta, MousePos))
        Spin(WheelDelta > 0 ? 1 : -1);
    return true;
}

} // namespace v3
