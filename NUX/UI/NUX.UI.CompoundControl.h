#pragma once
// TNUXCompoundControl: the window control that hosts one compound-control
// sub-class. It keeps the sub-class's bounds equal to its adjusted client
// area and forwards painting, input, scrolling, focus, DPI, resource, font,
// enabled-state and localization changes to it.
//
// The sub-class is made by CreateSubClass from AfterConstruction, so a
// descendant reaches SubClass() from its own AfterConstruction on.
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"

class TNUXCompoundControl : public TNUXCustomControl, public virtual INUXCompoundControlSubClassContainer {
    DECLARE_CLASS(TNUXCompoundControl, TNUXCustomControl)
public:
    // 320 x 240, double-buffered.
    explicit TNUXCompoundControl(TComponent* AOwner);
    ~TNUXCompoundControl() override;
    // The sub-class, then the first full refresh (unless loading).
    void AfterConstruction() override;

    void BeginUpdate() { FSubClass->BeginUpdate(); }
    void EndUpdate() { FSubClass->EndUpdate(); }
    bool IsUpdateLocked() const { return FSubClass->IsUpdateLocked(); }
    void BeginLongOperation() { FSubClass->BeginLongOperation(); }
    void EndLongOperation() { FSubClass->EndLongOperation(); }
    void UpdateHitTest(const TPoint& P) { FSubClass->Controller()->UpdateHitTest(P); }
    void UpdateHitTest(Integer X, Integer Y) { FSubClass->Controller()->UpdateHitTest(X, Y); }
    void UpdateHitTest() { FSubClass->Controller()->UpdateHitTest(); }
    // Nothing while loading from a stream.
    void FullRefresh();
    // The window or one of its children has the focus.
    bool Focused() const;

    // INUXCompoundControlSubClassContainer (with GetScaleFactor,
    // InvalidateRect and Update of the base control).
    bool CanFocus() override { return TNUXCustomControl::CanFocus(); }
    TWinControl* GetControl() override { return this; }
    using TControl::GetEnabled;
    bool GetEnabled() override { return Enabled(); }
    bool GetFocused() override { return Focused(); }
    TFont* GetFont() override { return Font(); }
    bool GetMouseCapture() override { return MouseCapture(); }
    void SetFocus() override { TNUXCustomControl::SetFocus(); }
    void SetMouseCapture(bool AValue) override { TControl::SetMouseCapture(AValue); }
    // Unchanged before the window exists.
    TPoint ClientToScreen(const TPoint& P) override;
    TPoint ScreenToClient(const TPoint& P) override;
    void UpdateCursor() override;

    TCursor GetCursor(const TPoint& P) override;
    void Localize(const UnicodeString& ASection) override;
    using TNUXCustomControl::Localize;
    void MouseLeave() override;
    void ResourceChanged(TNUXResource* AResource) override;

    TNUXCompoundControlSubClass* SubClass() const { return FSubClass; }

protected:
    // The sub-class's bounds := the client rectangle without padding and
    // borders; nothing while loading.
    virtual void UpdateSubClassBounds();
    // Owned by the control.
    virtual TNUXCompoundControlSubClass* CreateSubClass() = 0;

    // False without AutoSize or while locked; otherwise the sub-class's
    // content size plus the control's insets, when it gives one.
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    // Always handled; the sub-class gets turns that OnMouseWheelDown/Up left.
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void FocusChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Resize() override;
    void SetTargetDPI(Integer AValue) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

    // For descendants to publish.
    TNUXStyleHint* StyleHint() const { return FSubClass->StyleHint(); }
    void SetStyleHint(TNUXStyleHint* Value) { FSubClass->SetStyleHint(Value); }
    TNUXStyleScrollBox* StyleScrollBox() const { return FSubClass->StyleScrollBox(); }
    void SetStyleScrollBox(TNUXStyleScrollBox* Value) { FSubClass->SetStyleScrollBox(Value); }
    const TNotifyEvent& OnCalculated() const { return FSubClass->OnCalculated(); }
    void SetOnCalculated(const TNotifyEvent& e) { FSubClass->SetOnCalculated(e); }
    const TNUXCompoundControlDropSourceDataEvent& OnDropSourceData() const { return FSubClass->OnDropSourceData(); }
    void SetOnDropSourceData(const TNUXCompoundControlDropSourceDataEvent& e) { FSubClass->SetOnDropSourceData(e); }
    const TNUXCompoundControlDropSourceFinishEvent& OnDropSourceFinish() const
    {
        return FSubClass->OnDropSourceFinish();
    }
    void SetOnDropSourceFinish(const TNUXCompoundControlDropSourceFinishEvent& e)
    {
        FSubClass->SetOnDropSourceFinish(e);
    }
    const TNUXCompoundControlDropSourceStartEvent& OnDropSourceStart() const { return FSubClass->OnDropSourceStart(); }
    void SetOnDropSourceStart(const TNUXCompoundControlDropSourceStartEvent& e) { FSubClass->SetOnDropSourceStart(e); }
    const TNUXCompoundControlGetCursorEvent& OnGetCursor() const { return FSubClass->OnGetCursor(); }
    void SetOnGetCursor(const TNUXCompoundControlGetCursorEvent& e) { FSubClass->SetOnGetCursor(e); }
    const TNotifyEvent& OnUpdateState() const { return FSubClass->OnUpdateState(); }
    void SetOnUpdateState(const TNotifyEvent& e) { FSubClass->SetOnUpdateState(e); }

private:
    void RefreshWithBounds();

    TNUXCompoundControlSubClass* FSubClass = nullptr;
};
