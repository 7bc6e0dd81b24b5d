#pragma once
// The hint window: a pop-up that never takes the keyboard, lies above every
// other window and lets the mouse through, and what CM_HINTSHOW hands the
// control whose hint is about to show.
#include "platform/vcl/Controls.h"

class THintWindow;

// lParam of CM_HINTSHOW: the control may change any field, and answers 0 to
// let the hint show (anything else suppresses it).
struct THintInfo {
    TControl* HintControl = nullptr;
    TClass HintWindowClass = nullptr; // a THintWindow descendant
    TPoint HintPos;                   // screen coordinates of the hint's top-left
    Integer HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;  // client coordinates of HintControl: the hint stays while the mouse is in it
    TPoint CursorPos;  // client coordinates of HintControl
    Integer ReshowTimeout = 0; // > 0: shown again after that many ms (the hint text may change)
    Integer HideTimeout = 0;   // the application's HintHidePause unless changed
    UnicodeString HintStr;
    void* HintData = nullptr;
};

class THintWindow : public TCustomControl {
    DECLARE_CLASS(THintWindow, TCustomControl)
public:
    // Hidden, clInfoBk, the screen's hint font.
    explicit THintWindow(TComponent* AOwner);

    // The rectangle (0, 0, w, h) the hint text needs, at most MaxWidth wide.
    virtual TRect CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData);
    // Takes the caption and the rectangle (screen coordinates; moved inside
    // the monitor it starts on) and shows the window topmost without
    // activating it.
    virtual void ActivateHint(TRect Rect, const UnicodeString& AHint);
    virtual void ActivateHintData(TRect Rect, const UnicodeString& AHint, void* AData);
    // A message that must hide the hint: keys and presses.
    virtual bool IsHintMsg(const MSG& Msg);
    void ReleaseHandle() { DestroyHandle(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    // The frame; WM_NCPAINT calls it with a window DC.
    virtual void NCPaint(HDC DC);
    void Dispatch(TMessage& Message) override;
    virtual void WMNCHitTest(TMessage& Message);
    virtual void WMNCPaint(TMessage& Message);
};
