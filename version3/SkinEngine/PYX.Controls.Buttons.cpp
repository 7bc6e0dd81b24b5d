/*
 * Picks, draws and fades the frames of animated skin controls and turns mouse input into button
 * presses. Hover, press, enabled and pin changes end in UpdateState, which asks
 * CalculateFrameIndex for a frame and hands it to SetFrameIndex; that either switches at once or
 * starts a fade stepped by the shared animation manager. The looping animator and the hold action
 * of a button run on timers of their own instead, which their controls create and free.
 */
#include "version3/SkinEngine/PYX.Controls.Buttons.h"

#include "platform/rtl/RtlMath.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXAnimator, [](TClassBuilder<TPYXAnimator>& c) {
    c.Property(u"AnimationInterval", &TPYXAnimator::AnimationInterval, &TPYXAnimator::SetAnimationInterval)
        .Default(0);
})
IMPLEMENT_CLASS(TPYXAnimatedControl, [](TClassBuilder<TPYXAnimatedControl>& c) { c.Implements<IPYXAnimatedObject>(); })
IMPLEMENT_CLASS(TPYXCustomButtonBindings)
IMPLEMENT_CLASS(TPYXCustomButton)
IMPLEMENT_CLASS(TPYXButtonBindings)
IMPLEMENT_CLASS(TPYXButton)
IMPLEMENT_CLASS(TPYXSwitch)

namespace {
constexpr Integer FadeSteps = 6;
constexpr Cardinal HoldDelay = 1000;
constexpr Cardinal HoldRepeat = 100;
} // namespace

// --- Animator -------------------------------------------------------------------------------

TPYXAnimator::~TPYXAnimator() { Free(FTimer); }

Integer TPYXAnimator::AnimationInterval() const { return FTimer ? Integer(FTimer->Interval()) : 0; }

void TPYXAnimator::SetAnimationInterval(Integer AValue)
{
    AValue = std::max(AValue, 0);
    if (AValue == AnimationInterval())
        return;
    // The timer is replaced, not adjusted. With 0 none is created, and the getter reports the
    // missing timer as 0.
    FreeAndNil(FTimer);
    if (AValue > 0)
        FTimer = TNUXTimer::CreateEx(Cardinal(AValue), TNotifyEvent(this, &TPYXAnimator::TimerEvent));
}

void TPYXAnimator::SetFrameIndex(Integer AValue)
{
    if (AValue == FFrameIndex)
        return;
    FFrameIndex = AValue;
    Invalidate();
}

void TPYXAnimator::NextFrame()
{
    // With four frames, index 3 wraps to 0. The skin is tested first because the frame count is
    // the divisor.
    if (!Skin()->GetEmpty() && Enabled())
        SetFrameIndex((FFrameIndex + 1) % Skin()->FrameCount());
}

void TPYXAnimator::DrawContent(TCanvas* ACanvas) { Skin()->Draw(ACanvas->Handle(), GetClientRect(), FFrameIndex, 255); }

// --- Cross-fading control -------------------------------------------------------------------

void TPYXAnimatedControl::BeforeDestruction()
{
    // The manager keeps a plain pointer to this control, so it has to be dropped before teardown
    // or a later tick would call Animate on a destroyed object.
    AnimationManagerRemove(this);
    TPYXControl::BeforeDestruction();
}

void TPYXAnimatedControl::Changed(TPYXControlChangeSet AChanges)
{
    TPYXControl::Changed(AChanges);
    if (AChanges.Contains(ccEnabled))
        UpdateState();
}

void TPYXAnimatedControl::DrawContent(TCanvas* ACanvas)
{
    // The transition's progress 255 shows the old frame, so the old picture
    // fades out over the new one.
    if (FFadeStep <= 0)
        Skin()->Draw(ACanvas->Handle(), GetClientRect(), FFrameIndex, 255);
    else
        Skin()->DrawFrameTransition(ACanvas->Handle(), GetClientRect(), FFrameIndex, FPrevFrameIndex,
                                    Byte(GetFadeAlpha()));
}

void TPYXAnimatedControl::MouseEnter()
{
    TPYXControl::MouseEnter();
    UpdateState();
}

void TPYXAnimatedControl::MouseLeave()
{
    TPYXControl::MouseLeave();
    UpdateState();
}

bool TPYXAnimatedControl::Animate()
{
    // Six ticks bring the step from 6 to 0, and the one after that finds 0 and leaves the manager.
    // Returning false matches the removal, so the manager's walk does not skip the next object.
    if (FFadeStep <= 0) {
        AnimationStop();
        return false;
    }
    --FFadeStep;
    Invalidate();
    return true;
}

void TPYXAnimatedControl::AnimationStart()
{
    // Stopping first also clears the step, so when animations are off or the control is being
    // destroyed, the new frame simply shows in full.
    AnimationStop();
    if (!AnimationsEnabled || IsDestroying())
        return;
    FFadeStep = FadeSteps;
    AnimationManager()->Add(this);
    Invalidate();
}

void TPYXAnimatedControl::AnimationStop()
{
    AnimationManagerRemove(this);
    FFadeStep = 0;
    Invalidate();
}

void TPYXAnimatedControl::SetFrameIndex(Integer AValue)
{
    if (AValue == FFrameIndex)
        return;
    // Ends a running fade before the indices change, so a move to a hot or pressed frame shows at
    // once even in mid-fade.
    AnimationStop();
    // The outgoing frame must be saved before it is overwritten, as the fade draws it over the new
    // one. With groups of four, 1 to 0 fades and so does 0 to 4, but 0 to 1 does not.
    FPrevFrameIndex = FFrameIndex;
    FFrameIndex = AValue;
    // Only the way back to a group's normal picture fades.
    if (FFrameIndex % GetFramesPerState() == 0)
        AnimationStart();
    Invalidate();
}

// Step 6 gives 255, step 4 gives 170, step 2 gives 85 and step 0 gives 0.
Integer TPYXAnimatedControl::GetFadeAlpha() const { return MulDiv(255, FFadeStep, FadeSteps); }

// --- Buttons --------------------------------------------------------------------------------

void TPYXCustomButtonBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXControlBindings::TargetPinChanged(ATargetPin);
    // These two pins feed GetState, so a change in either can select another frame.
    if (SameTextASCII(ATargetPin, PYXPinFlashing) || SameTextASCII(ATargetPin, PYXPinState))
        static_cast<TPYXCustomButton*>(Control())->UpdateState();
}

void TPYXCustomButtonBindings::EnumPins(TNUXStringList* APins)
{
    TPYXControlBindings::EnumPins(APins);
    AddPin(APins, PYXPinFlashing, 0);
    AddPin(APins, PYXPinState, 0);
}

TPYXCustomButton::TPYXCustomButton(TComponent* AOwner) : TPYXAnimatedControl(AOwner)
{
    SetCursor(PYXHandPointCursor);
}

TPYXBindings* TPYXCustomButton::CreateBindings() { return New<TPYXCustomButtonBindings>(this); }

void TPYXCustomButton::Changed(TPYXControlChangeSet AChanges)
{
    TPYXAnimatedControl::Changed(AChanges);
    // A button disabled in mid-press would otherwise still count as pressed when it is enabled
    // again.
    if (AChanges.Contains(ccEnabled))
        SetPressed(false);
}

bool TPYXCustomButton::HasPopupMenu(TMouseButton AButton)
{
    const TMouseButton menuButton = Bindings()->ActionIsAssigned() ? mbRight : mbLeft;
    return AButton == menuButton && PopupMenu();
}

void TPYXCustomButton::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // Pressing any other button while the left one is down clears the pressed state.
    SetPressed(AButton == mbLeft);
    TPYXAnimatedControl::MouseDown(AButton, AShift, X, Y);
}

void TPYXCustomButton::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXAnimatedControl::MouseUp(AButton, AShift, X, Y);
    // Cleared after the inherited handling, so the press is not dropped before that code runs.
    SetPressed(false);
}

void TPYXCustomButton::SetPressed(bool AValue)
{
    if (AValue == FPressed)
        return;
    FPressed = AValue;
    UpdateState();
}

Integer TPYXCustomButton::GetFramesPerState()
{
    const Integer count = Skin()->FrameCount();
    return count == 6 || count == 7 ? 3 : 4;
}

void TPYXCustomButton::GetState(Integer& AState, bool& AHighlighted)
{
    AState = Bindings()->DataGetAsIntegerDef(PYXPinState, 0);
    AHighlighted = Bindings()->DataGetAsBooleanDef(PYXPinFlashing, false) || GetHovered();
}

// Combines the position within a group with the group's offset. With eight frames in groups of
// four, state 1 while hovered gives 1 + 4 = 5; state 2 would need twelve frames, so it gives 1.
// The 64-bit arithmetic keeps a huge state value from overflowing the check.
Integer TPYXCustomButton::CalculateFrameIndex()
{
    const Integer perState = GetFramesPerState();
    Integer state;
    bool highlighted;
    GetState(state, highlighted);
    // Disabled outranks pressed, and pressed outranks highlighted. Groups of three have no
    // disabled picture and use the normal one.
    Integer frame;
    if (Enabled())
        frame = FPressed ? 2 : highlighted ? 1 : 0;
    else
        frame = perState > 3 ? 3 : 0;
    // A state whose group the strip does not hold (or a negative one from a
    // provider) shows the first group.
    if (state >= 0 && Int64(Skin()->FrameCount()) >= Int64(perState) * (Int64(state) + 1))
        frame += perState * state;
    return frame;
}

void TPYXButtonBindings::EnumPins(TNUXStringList* APins)
{
    TPYXCustomButtonBindings::EnumPins(APins);
    AddPin(APins, PYXPinActionOnHold, 1);
}

// The timer calls back into this button, so it must not outlive it.
TPYXButton::~TPYXButton() { FreeHoldTimer(); }

TPYXBindings* TPYXButton::CreateBindings() { return New<TPYXButtonBindings>(this); }

void TPYXButton::Click()
{
    if (!FHeld)
        TPYXCustomButton::Click();
}

void TPYXButton::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // Reset on the next press, not on release, so that Click can still see that the hold has
    // fired.
    FHeld = false;
    TPYXCustomButton::MouseDown(AButton, AShift, X, Y);
    if (AButton == mbLeft && CanHold())
        FHoldTimer = TNUXTimer::CreateEx(HoldDelay, TNotifyEvent(this, &TPYXButton::HoldTimerTick));
}

void TPYXButton::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    FreeHoldTimer();
    TPYXCustomButton::MouseUp(AButton, AShift, X, Y);
}

bool TPYXButton::CanHold()
{
    // Refusing while a timer exists keeps a repeated press from overwriting the pointer and losing
    // the first timer. A left press that opens the context menu does not hold.
    return !FHoldTimer && !CanShowContextMenu(mbLeft) && Bindings()->HasServiceAction(PYXPinActionOnHold);
}

void TPYXButton::HoldTimerTick(TObject*)
{
    // Set on the first tick even when the pointer is outside, so from then on this press no longer
    // clicks.
    FHeld = true;
    FHoldTimer->SetInterval(HoldRepeat);
    // Outside the button the repeat runs on without acting.
    if (GetHovered())
        Bindings()->ActionExecute(PYXPinActionOnHold);
    // The press can end without a left release, for instance when the button is disabled, so the
    // tick itself has to end the repeat.
    if (!GetPressed()) {
        FreeHoldTimer();
        SetPressed(false);
    }
}

void TPYXButton::FreeHoldTimer() { FreeAndNil(FHoldTimer); }

// Differs from the inherited rule for other short strips: five frames give groups of three here
// but four there.
Integer TPYXSwitch::GetFramesPerState() { return Skin()->FrameCount() < 8 ? 3 : 4; }

} // namespace v3
