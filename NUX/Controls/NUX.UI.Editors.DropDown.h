#pragma once
// The drop-down edit: a text edit with a square arrow button at its right end
// that opens a popup form under the control. The popup belongs to the control
// while it is open; once it closed itself it is freed on the next turn of the
// message loop, since it closes from inside its own handlers.
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"

// The arrow: the frames after the five push-button frames of the texture,
// pressed while the popup is open.
class TNUXCustomDropDownButtonSubControl : public TNUXCustomButtonSubControl {
    DECLARE_CLASS(TNUXCustomDropDownButtonSubControl, TNUXCustomButtonSubControl)
public:
    using TNUXCustomButtonSubControl::TNUXCustomButtonSubControl;
    TRect FocusRect() override { return Bounds(); }

    bool IsDropDown() const { return FIsDropDown; }
    void SetIsDropDown(bool AValue) { FIsDropDown = AValue; }

protected:
    TNUXButtonState CalculateState() override;
    void DrawBackground(TCanvas* ACanvas, const TRect& R) override;

private:
    bool FIsDropDown = false;
};

class TNUXCustomDropDown : public TNUXCustomTextEdit {
    DECLARE_CLASS(TNUXCustomDropDown, TNUXCustomTextEdit)
public:
    explicit TNUXCustomDropDown(TComponent* AOwner);
    ~TNUXCustomDropDown() override;
    void AfterConstruction() override;

    // Opens the popup; false when one is open (or still waiting to be
    // freed) or the control is or becomes disabled.
    virtual bool DropDown();
    // The edit's own focus, or the focus inside the open popup.
    bool Focused();
    TCursor GetCursor(const TPoint& P) override;

    TNUXCustomPopupForm* DropDownForm() const { return FDropDown; }
    TNUXCustomDropDownButtonSubControl* ButtonSubControl() const { return FButtonSubControl; }
    const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(const TNotifyEvent& e) { FOnDropDown = e; }

protected:
    // A left press here opens the popup: the text rectangle.
    virtual bool IsDropDownHotSpot(Integer X, Integer Y);
    virtual TNUXCustomDropDownButtonSubControl* CreateButtonSubControl();
    virtual void DoDropDown();
    virtual TClass GetDropDownFormClass() = 0;
    virtual void CreateDropDownWindow();
    virtual void FreeDropDownWindow();

    // The text is painted.
    bool CanCreateInnerEditor() override { return false; }
    void CalculateButtons(TRect& R) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

    // Runs the edit's own MouseDown, skipping the drop-down's hot spot.
    void InheritedMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

    TAlignment FAlignment = taLeftJustify;
    TNUXCustomDropDownButtonSubControl* FButtonSubControl = nullptr;
    TNUXCustomPopupForm* FDropDown = nullptr;
    bool FDropDownJustClosed = false;

private:
    void ButtonClick(TObject*) { DropDown(); }
    void PopupClosed(TObject*);
    void FreeDropDownWindowPostponed() { FreeDropDownWindow(); }

    TNotifyEvent FOnDropDown;
};
