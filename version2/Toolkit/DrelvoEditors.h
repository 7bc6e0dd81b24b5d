#pragma once
// ORVO2SE's text boxes and spin editor. The edit and the memo are the class
// library's with the Drelvo look: theme colours and a flat two-pixel frame
// in the non-client area. The edit also filters numbers, and as a search box
// shows a silver prompt while it is not focused and tells changes only once
// typing paused. The drop-down is the base of the combo box. The spin editor is a number edit between a decreasing and
// an increasing button, the buttons sized by the theme.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/StdCtrls.h"
#include "version2/Toolkit/DrelvoBaseCtrls.h"
#include "version2/Toolkit/DrelvoContainers.h"
#include "version2/Toolkit/DrelvoCtrls.h"
#include "version2/Toolkit/ORVOVirtualListView.h"

namespace v2 {

// Draws the two-pixel frame of a window: the outer line in the theme's
// colour 2, the inner one in AInner.
void DrawEditFrame(TWinControl* AControl, TDrelvoSource* ASource, TColor AInner);

class TDrelvoCustomEdit : public TCustomEdit, public virtual IMyInplaceControl {
    DECLARE_CLASS(TDrelvoCustomEdit, TCustomEdit)
public:
    explicit TDrelvoCustomEdit(TComponent* AOwner);
    ~TDrelvoCustomEdit() override;

    bool IsSearchEdit() const { return FIsSearchEdit; }
    void SetIsSearchEdit(bool AValue) { FIsSearchEdit = AValue; }
    bool NumericOnly() const { return FNumericOnly; }
    void SetNumericOnly(bool AValue) { FNumericOnly = AValue; }
    // Milliseconds without typing before a search box's OnChange; 0 at once.
    Integer SearchEditChangeDelay() const { return FSearchEditChangeDelay; }
    void SetSearchEditChangeDelay(Integer AValue) { FSearchEditChangeDelay = AValue; }
    const UnicodeString& SearchEditText() const { return FSearchEditText; }
    void SetSearchEditText(const UnicodeString& AValue);
    TDrelvoSource* SkinSource() const { return FSkinSource; }
    void SetSkinSource(TDrelvoSource* AValue);

    UnicodeString GetText() override { return Text(); }
    void SetText(const UnicodeString& AText) override { TCustomEdit::SetText(AText); }
    void SetFocus() override { TCustomEdit::SetFocus(); }

protected:
    void Change() override;
    void EditChar(char16_t Key) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Text the control sets itself, which tells no change.
    void SetOwnText(const UnicodeString& AText);

    TDrelvoSource* FSkinSource;
    bool FIsSearchEdit = false;
    bool FNumericOnly = false;
    bool FSettingOwnText = false;
    Integer FSearchEditChangeDelay = 0;
    UnicodeString FSearchEditText;
};

class TDrelvoEdit : public TDrelvoCustomEdit {
    DECLARE_CLASS(TDrelvoEdit, TDrelvoCustomEdit)
public:
    explicit TDrelvoEdit(TComponent* AOwner) : TDrelvoCustomEdit(AOwner) {}
};

class TDrelvoMemo : public TCustomMemo {
    DECLARE_CLASS(TDrelvoMemo, TCustomMemo)
public:
    explicit TDrelvoMemo(TComponent* AOwner);
    ~TDrelvoMemo() override;

    TDrelvoSource* SkinSource() const { return FSkinSource; }
    void SetSkinSource(TDrelvoSource* AValue);

protected:
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TDrelvoSource* FSkinSource;
};

// --- Spin editor -------------------------------------------------------------------

class TDrelvoCustomSpinBox;

// Pressing steps once, then after 500 ms ten steps every 100 ms while it
// stays pressed. Tag holds the step, -1 or +1.
class TDrelvoSpinBtn : public TDrelvoCustomButton {
    DECLARE_CLASS(TDrelvoSpinBtn, TDrelvoCustomButton)
public:
    TDrelvoSpinBtn(TDrelvoCustomSpinBox* ASpinBox, Integer AStep);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Click() override {}

private:
    void RepeatTick(TObject* Sender);

    TDrelvoCustomSpinBox* FSpinBox;
    TTimer* FRepeat;
};

class TDrelvoCustomSpinBox : public TCustomControl, public virtual IDrelvoSkinDataListener {
    DECLARE_CLASS(TDrelvoCustomSpinBox, TCustomControl)
public:
    explicit TDrelvoCustomSpinBox(TComponent* AOwner);
    ~TDrelvoCustomSpinBox() override;
    void AfterConstruction() override;
    // The editor goes first, before the buttons.
    void BeforeDestruction() override;

    TDrelvoSource* SkinSource() const { return FSkinSource; }
    void SetSkinSource(TDrelvoSource* AValue);
    TDrelvoCustomTheme* GetTheme() const { return FSkinSource->GetTheme(); }
    TDrelvoSpinBtn* Button(Integer AIndex) const { return FButtons[AIndex]; }
    TWinControl* Editor() const { return FEditor; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }

    // The height is always the theme's scroll-button height.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    virtual void ButtonClick(TDrelvoSpinBtn*, Integer) {}
    void SkinChanged() override;

protected:
    virtual TWinControl* CreateEditor() = 0;
    void Change(TObject* Sender);
    void Paint() override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    void LayoutParts();

    TDrelvoSource* FSkinSource;
    TDrelvoSpinBtn* FButtons[2] = {};
    TWinControl* FEditor = nullptr;
    TNotifyEvent FOnChange;
};

// Digits and "-" only; the number is read from the span between the first
// and the last of them.
class TDrelvoSpinEdit : public TCustomEdit {
    DECLARE_CLASS(TDrelvoSpinEdit, TCustomEdit)
public:
    explicit TDrelvoSpinEdit(TComponent* AOwner);

    virtual Integer GetNumber();
    virtual bool IsNumberChar(char16_t Ch) { return Ch == u'-' || (Ch >= u'0' && Ch <= u'9'); }
    // Zeroes a key-down that the edit does not take.
    virtual void IsAllowedKey(Word& Key);

    TNotifyEvent OnEnterKey;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void EditChar(char16_t Key) override;
    void Change() override;
};

// A limit of 0 is no limit on that side.
class TDrelvoSpin : public TDrelvoCustomSpinBox, public virtual IMyInplaceControl {
    DECLARE_CLASS(TDrelvoSpin, TDrelvoCustomSpinBox)
public:
    explicit TDrelvoSpin(TComponent* AOwner);

    TDrelvoSpinEdit* SpinEdit() const { return static_cast<TDrelvoSpinEdit*>(Editor()); }
    // The edit's number within the limits; a number outside them is
    // rewritten in the edit.
    Integer Value();
    void SetValue(Integer AValue);
    Integer MinValue() const { return FMinValue; }
    void SetMinValue(Integer AValue);
    Integer MaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer AValue);
    Integer IncCount() const { return FIncCount; }
    void SetIncCount(Integer AValue) { FIncCount = AValue; }
    const UnicodeString& DisplaySuffix() const { return FDisplaySuffix; }
    void SetDisplaySuffix(const UnicodeString& AValue);

    void ButtonClick(TDrelvoSpinBtn* AButton, Integer AStep) override;

    UnicodeString GetText() override;
    void SetText(const UnicodeString& AText) override;
    void SetFocus() override;

protected:
    TWinControl* CreateEditor() override;
    void SkinChanged() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

private:
    Integer Clamped(Integer AValue) const;
    void ShowValue(Integer AValue);
    // Leaving the edit or Enter in it show the value within the limits.
    void NormaliseText(TObject* Sender);

    Integer FMinValue = 0;
    Integer FMaxValue = 0;
    Integer FIncCount = 1;
    UnicodeString FDisplaySuffix;
};

// --- Drop-down ---------------------------------------------------------------------

// Posted to a drop-down by its popup when the popup closed itself; the popup
// is freed on arrival, never inside its own handlers.
UINT DropDownCloseFormMessage();

// A field with a drop-down button that opens a borderless popup form below
// itself. Button states: 0 normal, 1 hot, 2 pressed, 3 disabled.
class TDrelvoCustomDropDown : public TDrelvoContainer {
    DECLARE_CLASS(TDrelvoCustomDropDown, TDrelvoContainer)
public:
    // 121 wide; the height follows the font.
    explicit TDrelvoCustomDropDown(TComponent* AOwner);
    void BeforeDestruction() override;

    bool Framed() const { return FFramed; }
    const TRect& ButtonRect() const { return FButtonRect; }
    const TRect& ContentRect() const { return FContentRect; }
    TMyButtonState ButtonState() const { return Enabled() ? FButtonState : mbsDisabled; }
    TDrelvoCustomPopupForm* PopupForm() const { return FPopup; }
    Integer PopupAlignment = 0;

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    // Opens the popup when none is open and the control is enabled.
    virtual bool DropDown();
    virtual void CloseUp();

protected:
    virtual Integer GetTextHeight();
    virtual bool IsDropDownPoint(Integer X, Integer Y) { return PtInRect(FButtonRect, TPoint{X, Y}); }
    // The popup form to open; nil opens nothing.
    virtual TDrelvoCustomPopupForm* GetPopupClass() = 0;
    virtual void CalculateRects(const TRect& R);
    virtual void AdjustHeight(Integer& AHeight);
    virtual void CreatePopup();
    virtual void PrepareCanvas(TCanvas* ACanvas);
    using TDrelvoContainer::DrawBackground;
    virtual void DrawBackground(TCanvas* ACanvas, bool AFramed);
    void SetButtonState(TMyButtonState AValue);

    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void TrackedMouseLeave() override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    void PopupClosed(TDrelvoCustomPopupForm* AForm);

    bool FFramed = true;
    TRect FButtonRect;
    TRect FContentRect;
    TMyButtonState FButtonState = mbsNormal;
    TDrelvoCustomPopupForm* FPopup = nullptr;
};

} // namespace v2
