#pragma once
// The spin edit: a down button at the left end and an up button at the
// right end around a centred inner edit, a clamped integer or floating-point
// value and a display format shown while the edit does not have the focus.
#include "platform/rtl/Variant.h"
#include "version3/Controls/NUX.Editors.h"

namespace v3 {

DECLARE_ENUM(TNUXEditValueType, evtInteger, evtFloat)
DECLARE_ENUM(TNUXSpinEditAssignedValue, seavIncCount, seavMaxValue, seavMinValue)
using TNUXSpinEditAssignedValues = TSet<TNUXSpinEditAssignedValue>;

class TNUXSpinEdit;

// Frame state + 5 for the up button, state for the down button.
class TNUXSpinButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXSpinButtonSubControl, TNUXCustomButtonSubControl)
public:
    TNUXSpinButtonSubControl(INUXButtonOwner* AOwner, Integer ADirection);
    // -1 down, +1 up.
    Integer Direction() const { return FDirection; }

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;

private:
    Integer FDirection;
};

class TNUXCustomSpinEdit : public TNUXCustomEdit {
    DECLARE_CLASS(TNUXCustomSpinEdit, TNUXCustomEdit)
public:
    explicit TNUXCustomSpinEdit(TComponent* AOwner);
    ~TNUXCustomSpinEdit() override;
    void AfterConstruction() override;

    TNUXSpinButtonSubControl* ButtonDown() const { return FButtonDown; }
    TNUXSpinButtonSubControl* ButtonUp() const { return FButtonUp; }

protected:
    virtual void Spin(Integer ASteps) {}

    TNUXStyleButton* CreateStyleButton() override;
    void Calculate(TRect R) override;
    void CalculateAutoHeight(Integer& AHeight) override;
    void CalculateInnerEditRect(TRect& R) override;
    void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void Dispatch(TMessage& Message) override;

private:
    // One frame of the buttons' texture, grown as the control's DPI grew
    // since it was made (the font grows with it).
    TSize ButtonSize();
    TNUXSpinButtonSubControl* ButtonAt(const TPoint& P) const;
    void StopRepeat();
    void RepeatTick();

    TNUXSpinButtonSubControl* FButtonDown = nullptr;
    TNUXSpinButtonSubControl* FButtonUp = nullptr;
    TNUXSpinButtonSubControl* FPressedButton = nullptr;
    bool FRepeating = false;
    Integer FRepeatDelay = 0;
    Integer FMadePPI = CurrentPPI();
};

// Declared again in version 4, whose streams know its own class; the values' rules are Common's.
class TNUXSpinEditOptionsValue : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXSpinEditOptionsValue, TNUXLockablePersistent)
public:
    explicit TNUXSpinEditOptionsValue(TNUXSpinEdit* AEdit) : FEdit(AEdit) {}

    // Within -2147483647..2147483647, as a double or a 32-bit integer.
    void Normalize(Variant& V) const;
    // Normalised, within the assigned limits, normalised again.
    void Validate(Variant& V) const;

    TNUXEditValueType ValueType() const { return FValueType; }
    void SetValueType(TNUXEditValueType AValue);
    TNUXSpinEditAssignedValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TNUXSpinEditAssignedValues AValue);
    const UnicodeString& DisplayFormat() const { return FDisplayFormat; }
    // An empty format becomes "%s".
    void SetDisplayFormat(const UnicodeString& AValue);
    // 0 IncCount, 1 MaxValue, 2 MinValue.
    const Variant& GetValue(Integer AIndex) const { return FValues[AIndex]; }
    void SetValue(Integer AIndex, const Variant& AValue);
    const Variant& IncCount() const { return FValues[0]; }
    void SetIncCount(const Variant& AValue) { SetValue(0, AValue); }
    const Variant& MaxValue() const { return FValues[1]; }
    void SetMaxValue(const Variant& AValue) { SetValue(1, AValue); }
    const Variant& MinValue() const { return FValues[2]; }
    void SetMinValue(const Variant& AValue) { SetValue(2, AValue); }

protected:
    // ValueType, MaxValue, MinValue, IncCount, DisplayFormat, AssignedValues.
    void DoAssign(TPersistent* Source) override;
    void DoChanged(TNUXPersistentChanges AChanges) override;

private:
    bool IsAssigned(TNUXSpinEditAssignedValue AWhich) const { return FAssignedValues.Contains(AWhich); }
    bool IsValueStored(Integer AIndex) const { return IsAssigned(TNUXSpinEditAssignedValue(AIndex)); }
    bool IsDisplayFormatStored() const { return FDisplayFormat != u"%s"; }

    TNUXSpinEditAssignedValues FAssignedValues;
    UnicodeString FDisplayFormat = u"%s";
    TNUXSpinEdit* FEdit;
    Variant FValues[3] = {1, 0, 0};
    TNUXEditValueType FValueType = evtInteger;
};

// Takes only what can still make a number; the rest beeps.
class TNUXInnerSpinEdit : public TNUXInnerEdit {
    DECLARE_CLASS(TNUXInnerSpinEdit, TNUXInnerEdit)
public:
    explicit TNUXInnerSpinEdit(TComponent* AOwner);
    // Ctrl+V too: the value's text is shown again.
    void PasteFromClipboard() override;

protected:
    // "." becomes the decimal separator.
    virtual bool IsValidChar(char16_t& AKey);
    void KeyPress(char16_t& Key) override;
};

class TNUXSpinEdit : public TNUXCustomSpinEdit, public virtual INUXInplaceControl {
    DECLARE_CLASS(TNUXSpinEdit, TNUXCustomSpinEdit)
public:
    explicit TNUXSpinEdit(TComponent* AOwner);
    ~TNUXSpinEdit() override;
    void AfterConstruction() override;

    // INUXInplaceControl.
    UnicodeString InplaceGetValue() override { return ValueToText(); }
    void InplaceSetFocus() override { SetFocus(); }
    void InplaceSetValue(const UnicodeString& AValue) override { TextToValue(AValue); }

    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& AValue);
    TNUXSpinEditOptionsValue* OptionsValue() const { return FOptionsValue; }
    void SetOptionsValue(TNUXSpinEditOptionsValue* AValue) { FOptionsValue->Assign(AValue); }
    TNUXInnerSpinEdit* InnerSpinEdit() const { return static_cast<TNUXInnerSpinEdit*>(FInnerEdit); }

    // Two to eight decimals, or the decimal integer.
    UnicodeString ValueToText() const;
    // Not a number: 0.
    void TextToValue(const UnicodeString& AText);
    // Plain while focused, else through DisplayFormat.
    virtual void UpdateText();
    // The options changed: the value is validated again and shown anew.
    void OptionsChanged();

protected:
    void Spin(Integer ASteps) override;
    TWinControl* CreateInnerEdit() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    bool IsValueStored() const { return !(FValue == Variant(0)); }
    void InnerTextChanged(TObject*);
    void InnerEnter(TObject*);
    void InnerExit(TObject*);
    void RecheckText(TObject*);

    TNUXSpinEditOptionsValue* FOptionsValue = nullptr;
    bool FParsing = false;
    TNUXTimer* FRecheckTimer = nullptr;
    Variant FValue = 0;
};

} // namespace v3
