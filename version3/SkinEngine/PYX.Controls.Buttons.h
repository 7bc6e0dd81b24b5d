#pragma once
// Frame-animated skin controls: the looping animator, the cross-fading base
// and the buttons on it. A button's skin is one strip cut into groups of
// three or four frames (normal, hot, pressed, disabled), one group per value
// of its "State" pin.
#include "version3/NUX/NUX.Threading.Timers.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

inline constexpr char16_t PYXPinFlashing[] = u"Flashing";

// The hand-point cursor of the class library.
inline constexpr TCursor PYXHandPointCursor = -21;

// Loops through the frames of its skin, one every AnimationInterval
// milliseconds (0: still); pauses while disabled.
class TPYXAnimator : public TPYXControl {
    DECLARE_CLASS(TPYXAnimator, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    ~TPYXAnimator() override;

    Integer AnimationInterval() const;
    // Negative values are 0.
    void SetAnimationInterval(Integer AValue);
    Integer FrameIndex() const { return FFrameIndex; }
    void SetFrameIndex(Integer AValue);
    void NextFrame();

    void DrawContent(TCanvas* ACanvas) override;

private:
    void TimerEvent(TObject*) { NextFrame(); }

    Integer FFrameIndex = 0;
    TNUXTimer* FTimer = nullptr;
};

// Shows one frame of its skin; returning to the first frame of a state
// group (the normal picture) fades the old picture out in six 50 ms steps,
// any other change is immediate.
class TPYXAnimatedControl : public TPYXControl, public virtual IPYXAnimatedObject {
    DECLARE_CLASS(TPYXAnimatedControl, TPYXControl)
public:
    using TPYXControl::TPYXControl;
    void BeforeDestruction() override;

    void Changed(TPYXControlChangeSet AChanges) override;
    void DrawContent(TCanvas* ACanvas) override;
    void MouseEnter() override;
    void MouseLeave() override;

    virtual Integer CalculateFrameIndex() = 0;
    virtual Integer GetFramesPerState() = 0;

    bool Animate() override;
    void AnimationStart();
    void AnimationStop();
    void UpdateState() { SetFrameIndex(CalculateFrameIndex()); }
    void SetFrameIndex(Integer AValue);
    // 255 at the start of a fade, 0 at its end.
    Integer GetFadeAlpha() const;

    Integer FrameIndex() const { return FFrameIndex; }
    Integer PrevFrameIndex() const { return FPrevFrameIndex; }
    Integer FadeStep() const { return FFadeStep; }

private:
    Integer FFadeStep = 0;
    Integer FFrameIndex = 0;
    Integer FPrevFrameIndex = 0;
};

// Adds the data pins "Flashing" and "State".
class TPYXCustomButtonBindings : public TPYXControlBindings {
    DECLARE_CLASS(TPYXCustomButtonBindings, TPYXControlBindings)
public:
    using TPYXControlBindings::TPYXControlBindings;

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
};

class TPYXCustomButton : public TPYXAnimatedControl {
    DECLARE_CLASS(TPYXCustomButton, TPYXAnimatedControl)
public:
    explicit TPYXCustomButton(TComponent* AOwner);

    void Changed(TPYXControlChangeSet AChanges) override;
    // With an action, the popup menu is the right button's; without, the
    // left one's.
    bool HasPopupMenu(TMouseButton AButton) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    // 3 for a strip of 6 or 7 frames, else 4.
    Integer GetFramesPerState() override;
    Integer CalculateFrameIndex() override;
    // "State" (0 without), and "Flashing" or hovered.
    virtual void GetState(Integer& AState, bool& AHighlighted);

    bool Pressed() const { return FPressed; }
    void SetPressed(bool AValue);

protected:
    TPYXBindings* CreateBindings() override;

private:
    bool FPressed = false;
};

// Adds the action pin "ActionOnHold".
class TPYXButtonBindings : public TPYXCustomButtonBindings {
    DECLARE_CLASS(TPYXButtonBindings, TPYXCustomButtonBindings)
public:
    using TPYXCustomButtonBindings::TPYXCustomButtonBindings;

protected:
    void EnumPins(TNUXStringList* APins) override;
};

// A push button. Held down with an "ActionOnHold", it runs that action
// after a second and then every 100 ms while the pointer stays over it; such
// a press does not also click.
class TPYXButton : public TPYXCustomButton {
    DECLARE_CLASS(TPYXButton, TPYXCustomButton)
public:
    using TPYXCustomButton::TPYXCustomButton;
    ~TPYXButton() override;

    void Click() override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    bool CanHold();
    bool Held() const { return FHeld; }
    bool Holding() const { return FHoldTimer; }

protected:
    TPYXBindings* CreateBindings() override;

private:
    void HoldTimerTick(TObject*);
    void FreeHoldTimer();

    bool FHeld = false;
    TNUXTimer* FHoldTimer = nullptr;
};

// A multi-state switch: groups of three below eight frames, else four.
class TPYXSwitch : public TPYXCustomButton {
    DECLARE_CLASS(TPYXSwitch, TPYXCustomButton)
public:
    using TPYXCustomButton::TPYXCustomButton;
    Integer GetFramesPerState() override;
};

} // namespace v3
