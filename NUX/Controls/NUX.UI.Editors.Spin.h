#pragma once
// Numeric editors: an edit with a spin button at each end (decrement left,
// increment right) that repeats while held, and the spin edit of a clamped
// integer or floating-point value shown through a display format.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "platform/rtl/DateTime.h"

DECLARE_ENUM(TNUXSpinEditValueType, evtInteger, evtFloat)
DECLARE_ENUM(TNUXTimeEditorSection, tesNone, tesHour, tesMinutes, tesSeconds)
DECLARE_ENUM(TNUXSpinEditAssignedValue, seavIncCount, seavMaxValue, seavMinValue)
using TNUXSpinEditAssignedValues = TSet<TNUXSpinEditAssignedValue>;

class TNUXSpinButtonStyle : public TNUXStyleEditorButton {
    DECLARE_CLASS(TNUXSpinButtonStyle, TNUXStyleEditorButton)
public:
    explicit TNUXSpinButtonStyle(TPersistent* AOwner) : TNUXStyleEditorButton(AOwner) {}

protected:
    void InitializeResources() override;
};

// Frames 0 to 4 are the left button's states, 5 to 9 the right one's.
class TNUXSpinButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXSpinButtonSubControl, TNUXCustomButtonSubControl)
public:
    using TNUXCustomButtonSubControl::TNUXCustomButtonSubControl;
    TRect FocusRect() override { return Bounds(); }

protected:
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;
};

class TNUXCustomSpinEdit : public TNUXCustomEdit {
    DECLARE_CLASS(TNUXCustomSpinEdit, TNUXCustomEdit)
public:
    explicit TNUXCustomSpinEdit(TComponent* AOwner);
    ~TNUXCustomSpinEdit() override;
    void AfterConstruction() override;

    TNUXSpinButtonSubControl* ButtonLeft() const { return FButtonLeft; }
    TNUXSpinButtonSubControl* ButtonRight() const { return FButtonRight; }

protected:
    virtual void Increment(Integer ADelta) {}

    TNUXStyleButton* CreateStyleButton() override;
    bool CanCreateInnerEditor() override { return true; }
    void Calculate(TRect R) override;
    void CalculateAutoHeight(Integer& AHeight) override;
    void GetInnerEditorBounds(TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    TNUXSpinButtonSubControl* ButtonAt(const TPoint& P);
    void StartAutoClickTimer();
    void StopAutoClickTimer();
    void AutoClickTick();

    TNUXSpinButtonSubControl* FAutoClickButton = nullptr;
    bool FAutoClickTimer = false;
    Integer FAutoClickTimerWaitCount = 0;
    TNUXSpinButtonSubControl* FButtonLeft = nullptr;
    TNUXSpinButtonSubControl* FButtonRight = nullptr;
};

class TNUXSpinEdit;

// Declared again in version 3, whose streams know its own class; the values' rules are Common's.
class TNUXSpinEditOptionsValue : public TNUXLockablePersistent {
    DECLARE_CLASS(TNUXSpinEditOptionsValue, TNUXLockablePersistent)
public:
    explicit TNUXSpinEditOptionsValue(TNUXSpinEdit* AOwner);

    // Clamped to -2147483647..2147483647, then a double or the nearest integer.
    void Normalize(Variant& V) const;
    // Normalize, the assigned limits, Normalize again.
    void CheckValue(Variant& V) const;

    TNUXSpinEditValueType ValueType() const { return FValueType; }
    void SetValueType(TNUXSpinEditValueType AValue);
    TNUXSpinEditAssignedValues AssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TNUXSpinEditAssignedValues AValue);
    const UnicodeString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const UnicodeString& AValue);
    // Index 0 IncCount, 1 MaxValue, 2 MinValue.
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
    bool IsValueStored(Integer AIndex) const { return FAssignedValues.Contains(TNUXSpinEditAssignedValue(AIndex)); }
    bool IsDisplayFormatStored() const { return FDisplayFormat != u"%s"; }

    TNUXSpinEditAssignedValues FAssignedValues;
    UnicodeString FDisplayFormat = u"%s";
    TNUXSpinEdit* FOwner;
    Variant FValues[3] = {1, 0, 0};
    TNUXSpinEditValueType FValueType = evtInteger;
};

// Characters that cannot make a number beep and are dropped.
class TNUXInnerSpinEdit : public TNUXInnerEdit {
    DECLARE_CLASS(TNUXInnerSpinEdit, TNUXInnerEdit)
public:
    explicit TNUXInnerSpinEdit(TComponent* AOwner);
    void PasteFromClipboard() override;

protected:
    virtual bool IsValidChar(char16_t& Key);
    void KeyPress(char16_t& Key) override;
};

class TNUXSpinEdit : public TNUXCustomSpinEdit {
    DECLARE_CLASS(TNUXSpinEdit, TNUXCustomSpinEdit)
public:
    explicit TNUXSpinEdit(TComponent* AOwner);
    ~TNUXSpinEdit() override;
    // 100 x 20 (AutoHeight then decides the height), the value's text shown.
    void AfterConstruction() override;

    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& AValue);
    TNUXSpinEditOptionsValue* OptionsValue() const { return FOptionsValue; }
    void SetOptionsValue(TNUXSpinEditOptionsValue* AValue) { FOptionsValue->Assign(AValue); }
    TNUXInnerSpinEdit* Edit() const { return static_cast<TNUXInnerSpinEdit*>(FEditor); }
    // The value as text for editing: two to eight decimals, or decimal digits.
    UnicodeString PlainText() const;
    // The options changed: the value is checked again and shown.
    void OptionsChanged();

    virtual void UpdateText();

protected:
    void Increment(Integer ADelta) override;
    TWinControl* CreateInnerEditor() override;
    void UpdateInnerEditorParams() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    friend class TNUXInnerSpinEdit;
    bool IsValueStored() const { return !(FValue == Variant(0)); }
    void EditChanged(TObject* Sender);
    void EditEnter(TObject* Sender);
    void EditExit(TObject* Sender);
    void ValidateText(TObject* Sender);

    bool FChanging = false;
    TNUXSpinEditOptionsValue* FOptionsValue = nullptr;
    TNUXTimer* FValidateDelayTimer = nullptr;
    Variant FValue = 0;
};

// A time of day "hh:mm:ss" edited section by section: digits overwrite,
// overflowing digits carry and the day wraps.
class TNUXInnerTimeEdit : public TNUXInnerEdit {
    DECLARE_CLASS(TNUXInnerTimeEdit, TNUXInnerEdit)
public:
    explicit TNUXInnerTimeEdit(TComponent* AOwner);

    TDateTime Time();
    void SetTime(TDateTime AValue);
    TDateTime DateTime() { return Date() + Time(); }
    TNUXTimeEditorSection FocusedSection() const;
    // One step of the focused section.
    void Increase(bool AForward);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;

private:
    void Parse(Integer& H, Integer& M, Integer& S) const;
    // Normalised, written back, the caret at ACaret.
    void Write(Integer H, Integer M, Integer S, Integer ACaret);
    // The selection becomes zeros; the caret goes to its start.
    void ClearSelectionToZeros();
};

class TNUXTimeEdit : public TNUXCustomSpinEdit {
    DECLARE_CLASS(TNUXTimeEdit, TNUXCustomSpinEdit)
public:
    using TNUXCustomSpinEdit::TNUXCustomSpinEdit;

    TDateTime Time() { return Edit() ? Edit()->Time() : 0; }
    void SetTime(TDateTime AValue);
    TDateTime DateTime() { return Date() + Time(); }
    TNUXInnerTimeEdit* Edit() const { return static_cast<TNUXInnerTimeEdit*>(FEditor); }

protected:
    void Increment(Integer ADelta) override;
    TWinControl* CreateInnerEditor() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    bool IsTimeStored() { return Time() != 0; }
    void EditChanged(TObject*) { DoChange(); }
};
