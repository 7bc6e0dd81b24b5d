#pragma once
// Buttons and switches: a framed skin texture whose frame follows the mouse
// (normal, hot, pressed, disabled) within a frame group picked by the "State"
// pin. A return to a group's normal frame cross-fades; every other change
// switches at once. Buttons add a caption, fonts per state, press-and-hold
// actions and a click when something is dragged over them for a second.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "SkinEngine/Controls/PYX.Controls.h"

// Registers TPYXButton and TPYXSwitch for skin documents.
extern const TUnit PYXControlsButtonsUnit;

// A button whose only link is on "DisplayValue" to an action runs it on click.
class TPYXButtonBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXButtonBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    bool GetServiceAction(const UnicodeString& APinName, TPYXBindingLink*& ALink,
                          TComPtr<IUnknown>& AService) override;
};

class TPYXButtonFonts : public TPYXFonts {
    DECLARE_CLASS(TPYXButtonFonts, TPYXFonts)
public:
    using TPYXFonts::TPYXFonts;
    // The font of a state frame: 0 normal, 1 hot, 2 pressed, 3 disabled.
    TPYXFont* GetStateFont(Integer AIndex) { return GetFont(AIndex); }
    void SetStateFont(Integer AIndex, TPYXFont* AFont) { SetFont(AIndex, AFont); }
};

class TPYXButtonLikeControl : public TPYXControl, public virtual INUXAnimateControl {
    DECLARE_CLASS(TPYXButtonLikeControl, TPYXControl)
public:
    explicit TPYXButtonLikeControl(TComponent* AOwner);
    void BeforeDestruction() override;

    void Changed(TPYXControlChanges AChanges) override;
    void DrawComposed(TCanvas* ACanvas) override;
    void DrawBackground(TCanvas* ACanvas) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    // Animation steps repaint the whole control.
    void Invalidate() override { TPYXCustomVisualItem::Invalidate(false); }

    // Fading needs both this and the engine's "FadingEffect".
    bool CanAnimate() const;
    // The scene's hovered item; followed through enter and leave until the
    // scene controller reports it.
    bool IsHovered() const { return FHovered; }
    bool Pressed() const { return FPressed; }
    Integer DrawingFrameIndex() const { return FDrawingFrameIndex; }

    bool AllowFading() const { return FAllowFading; }
    void SetAllowFading(bool AValue) { FAllowFading = AValue; }

protected:
    Integer CalculateFrameIndex();
    void UpdateFrameIndex();
    void SetDrawingFrameIndex(Integer AValue);
    void SetPressed(bool AValue);

    Integer FDrawingFrameIndex = 0;
    Integer FFramesPerState = 4;

private:
    bool FAllowFading = true;
    bool FDestroying = false;
    bool FHovered = false;
    bool FPressed = false;
};

class TPYXCustomButton : public TPYXButtonLikeControl {
    DECLARE_CLASS(TPYXCustomButton, TPYXButtonLikeControl)
public:
    using TPYXButtonLikeControl::TPYXButtonLikeControl;
    bool HasPopupMenu(TMouseButton AButton) override;

    Integer FramesPerState() const { return FFramesPerState; }
    // Below 2 becomes 1.
    void SetFramesPerState(Integer AValue);

protected:
    void RegisterPins() override;
};

class TPYXButton : public TPYXCustomButton, public virtual IPYXDropTarget2 {
    DECLARE_CLASS(TPYXButton, TPYXCustomButton)
public:
    explicit TPYXButton(TComponent* AOwner);
    ~TPYXButton() override;

    void GetHint(UnicodeString& AHint) override;
    // Nothing once a press became a hold.
    void Click() override;
    void DrawContent(TCanvas* ACanvas) override;
    bool HitTestPixel(const TPYXHitTestInfo& AHitTest) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void ScaleFactorChanged() override;

    // Drop target: dragging over starts the click-on-drag-over wait;
    // nothing dropped is ever taken.
    void DragDrop(TNUXDropTarget*, const TPoint&) override {}
    void DragEnter(TNUXDropTarget* ASource) override;
    void DragLeave(TNUXDropTarget* ASource) override;
    void DragOver(TNUXDropTarget*, TShiftState, bool& AAccept, TNUXDropAction&, const TPoint&) override
    {
        AAccept = false;
    }
    bool IsDropTargetActive() override { return FClickOnDragOver; }

    // The font of the current state frame.
    TPYXFont* ActualFont();
    // The caption, else the "DisplayValue" text, custom texts expanded.
    UnicodeString DisplayText();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment AValue);
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    bool ClickOnDragOver() const { return FClickOnDragOver; }
    void SetClickOnDragOver(bool AValue) { FClickOnDragOver = AValue; }
    TPYXFonts* Fonts() const { return FFonts; }
    bool HitTestByText() const { return FHitTestByText; }
    void SetHitTestByText(bool AValue) { FHitTestByText = AValue; }
    // Test hooks for the two timers.
    TNUXTimer* ActionOnHoldTimer() const { return FActionOnHoldTimer; }
    TNUXTimer* ClickOnDragOverDelayTimer() const { return FClickOnDragOverDelayTimer; }

protected:
    TPYXBindings* CreateBindings() override { return New<TPYXButtonBindings>(this); }
    void RegisterPins() override;

private:
    bool CanStartActionOnHold();
    void ActionOnHoldTimerHandler(TObject*);
    void ClickOnDragOverTimerHandler(TObject*);
    void DisplayValueChanged();
    void FontsChanged(TObject*) { TPYXButtonLikeControl::Invalidate(); }
    // Where the text lies in client coordinates; empty without text.
    TRect TextBounds();

    bool FActionOnHoldStarted = false;
    TNUXTimer* FActionOnHoldTimer = nullptr;
    TAlignment FAlignment = taCenter;
    UnicodeString FCaption;
    bool FClickOnDragOver = false;
    TNUXTimer* FClickOnDragOverDelayTimer = nullptr;
    TPYXFonts* FFonts;
    bool FHitTestByText = false;
};

// A stateful button without caption.
class TPYXSwitch : public TPYXCustomButton {
    DECLARE_CLASS(TPYXSwitch, TPYXCustomButton)
public:
    using TPYXCustomButton::TPYXCustomButton;
};
