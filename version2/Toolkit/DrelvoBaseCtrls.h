#pragma once
// ORVO2SE's window-level bases: a plain custom control, a form that closes
// on Escape when modal and hands the wheel to the control under the mouse,
// the program's hint window (a grey gradient with rounded frames and
// wrapped text), and a borderless popup form for drop-downs that closes
// itself when it loses the activation, on Escape and when the program is
// left.
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"

namespace v2 {

class TMyCustomControl : public TCustomControl {
    DECLARE_CLASS(TMyCustomControl, TCustomControl)
public:
    explicit TMyCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {}
};

class TMyForm : public TForm {
    DECLARE_CLASS(TMyForm, TForm)
public:
    explicit TMyForm(TComponent* AOwner) : TForm(AOwner) {}
    TMyForm(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy) {}

    bool ForwardMouseWheel = true;
    // Escape without Shift, Ctrl or Alt closes a modal form, or any form
    // whose CloseOnEscape answers true.
    bool IsShortCut(TMessage& Message) override;

protected:
    virtual bool CloseOnEscape() { return false; }
    void Dispatch(TMessage& Message) override;
    // A modal form comes to the front.
    void WMActivate(TMessage& Message) override;

private:
    bool FForwardingWheel = false;
};

// csOpaque set exactly when AOpaque.
void SetControlOpaque(TControl* AControl, bool AOpaque);

// Moves the form onto the desktop; AClipSize also cuts its size to it.
void FitFormToDesktop(TCustomForm* AForm, bool AClipSize);

class TMyHintWindow : public THintWindow {
    DECLARE_CLASS(TMyHintWindow, THintWindow)
public:
    explicit TMyHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

    // The text comes from the hint control's IDrelvoHintProvider when AData
    // is the hint information of such a control.
    TRect CalcHintRect(Integer MaxWidth, const UnicodeString& AHint, void* AData) override;
    // Only the top-left corner counts.
    void ActivateHint(TRect Rect, const UnicodeString& AHint) override;
    void ActivateHintData(TRect Rect, const UnicodeString& AHint, void* AData) override;
    void ShowHintAt(const UnicodeString& AText, const TPoint& APoint);
    // Sized by MeasureHint, moved up by its height + 32 where it would pass
    // the desktop's bottom and left where it would pass its right edge.
    void ShowAt(const TPoint& APoint);
    // The text wrapped at 250 pixels, plus 16 x 10.
    TSize MeasureHint(const UnicodeString& AText);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    const UnicodeString& HintText() const { return FHintText; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void NCPaint(HDC) override {}
    void Dispatch(TMessage& Message) override;

private:
    UnicodeString FHintText;
};

// The program's hint window class and colours; the main window calls it
// when it is made.
void InstallMyHintWindow();

class TDrelvoCustomPopupForm;
using TDrelvoPopupFormEvent = TEvent<void(TDrelvoCustomPopupForm* AForm)>;

// Drop-downs: shown by Popup or PopupAt, closed by ClosePopup or when it
// loses the activation, on Escape, or when the program is left.
class TDrelvoCustomPopupForm : public TMyForm {
    DECLARE_CLASS(TDrelvoCustomPopupForm, TMyForm)
public:
    explicit TDrelvoCustomPopupForm(TComponent* AOwner);
    TDrelvoCustomPopupForm(HWND AParentWindow, TComponent* AOwner);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TControl* Content() const { return FContent; }
    bool Showing() const { return FShowing; }
    TDrelvoPopupFormEvent OnClosePopup;

    // At least the minimum size.
    virtual void AdjustRect(TRect& ARect);
    virtual void Popup(const TRect& ARect);
    // 2 pixels below the control, alignment 0 left, 1 right, 2 centred;
    // above it when it would pass the desktop's bottom.
    virtual void PopupAt(TControl* AControl, Integer AAlignment);
    virtual void ClosePopup();
    bool IsShortCut(TMessage& Message) override;

protected:
    // The content, filling the form; none here.
    virtual TControl* CreateContent() { return nullptr; }
    void CreateParams(TCreateParams& Params) override;
    void Deactivate() override;
    void WMActivate(TMessage& Message) override;

private:
    void Init();
    void ApplicationDeactivated(TObject* Sender);

    TControl* FContent = nullptr;
    HWND FParentWindow = 0;
    HWND FActiveWindow = 0;
    bool FShowing = false;
    TApplicationEvents* FApplicationEvents = nullptr;
};

} // namespace v2
