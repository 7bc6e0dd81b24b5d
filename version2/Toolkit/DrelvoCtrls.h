#pragma once
// The windowless bases of ORVO2SE's skinned controls: a theme source, a
// look that follows the theme, and the program's hint window
// (TDrelvoCustom); a hot state that the mouse tracker ends when the mouse
// leaves (TDrelvoCustomControl); pressed, hot and disabled states and the
// paint pipeline of a button (TDrelvoCustomButton). Captions and hints are
// the class library's, already UTF-16, so the action link is its own.
#include "platform/vcl/Controls.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {

class TDrelvoCustom : public TGraphicControl,
                      public virtual IDrelvoSkinDataListener,
                      public virtual IDrelvoHintProvider {
    DECLARE_CLASS(TDrelvoCustom, TGraphicControl)
public:
    explicit TDrelvoCustom(TComponent* AOwner);
    ~TDrelvoCustom() override;
    void AfterConstruction() override;

    TDrelvoSource* SkinSource() const { return FSkinSource; }
    // Takes the source's theme and repaints.
    void SetSkinSource(TDrelvoSource* ASource);
    TDrelvoCustomTheme* GetTheme() const { return FSkinSource->GetTheme(); }
    // Opaque exactly when not transparent; the rectangle on the parent is
    // invalidated, erasing unless both are opaque.
    virtual void UpdateOpaque();
    virtual bool IsTransparent() { return false; }
    virtual void GetHintText(UnicodeString& AText) { AText = Hint(); }

    void SkinChanged() override;
    void GetHint(UnicodeString& AText) override { GetHintText(AText); }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    // A new caption repaints.
    void CMTextChanged(TMessage& Message) override;
    // The program's hint window shows the wide hint of GetHintText.
    void CMHintShow(TMessage& Message) override;

private:
    TDrelvoSource* FSkinSource;
};

enum TDrelvoControlStateFlag : Integer {
    dcsHot = 1,
    dcsPressed = 2,
    dcsHideCaption = 4,
    dcsDropDownHot = 8,
};

class TDrelvoCustomControl : public TDrelvoCustom, public virtual IDrelvoMouseTracking {
    DECLARE_CLASS(TDrelvoCustomControl, TDrelvoCustom)
public:
    explicit TDrelvoCustomControl(TComponent* AOwner) : TDrelvoCustom(AOwner) {}
    // Neither the tracker nor an animation keeps the control.
    ~TDrelvoCustomControl() override;

    Integer State() const { return FState; }
    bool HasState(Integer AFlag) const { return (FState & AFlag) != 0; }
    // A new value calls StateChanged.
    void SetStateFlag(Integer AFlag, bool AValue);
    TNotifyEvent OnLeave;

    // The cursor in the client rectangle (right and bottom edges excluded).
    bool IsMouseAtControl() override;
    void TrackedMouseEnter() override { SetStateFlag(dcsHot, true); }
    void TrackedMouseLeave() override;

protected:
    virtual void StateChanged() {}
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

private:
    Integer FState = 0;
};

class TDrelvoCustomButton : public TDrelvoCustomControl {
    DECLARE_CLASS(TDrelvoCustomButton, TDrelvoCustomControl)
public:
    // 121 x 25, no double clicks.
    explicit TDrelvoCustomButton(TComponent* AOwner);

    bool HideCaption() const { return HasState(dcsHideCaption); }
    void SetHideCaption(bool AValue) { SetStateFlag(dcsHideCaption, AValue); }
    virtual TMyButtonState GetState();
    // The hint and, for a linked action, " [" + its short cut + "]".
    void GetHintText(UnicodeString& AText) override;

protected:
    virtual void GetInvalidateRect(TRect& ARect) { ARect = ClientRect(); }
    virtual Integer GetTextElement() { return 0; }
    virtual void GetTextRect(TRect& ARect) { ARect = ClientRect(); }
    virtual void DrawBackground(TCanvas*, TMyButtonState) {}
    virtual void DrawGlyph(TCanvas*) {}
    virtual void DrawText(TCanvas* ACanvas, const TRect& ARect, const UnicodeString& AText);

    void Paint() override;
    void StateChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // No hint while pressed.
    void CMHintShow(TMessage& Message) override;
};

} // namespace v2
