#pragma once
// Animations of state changes: an animation owns its timing and progress
// curve; one global manager ticks all running animations on one timer and
// invalidates their controls, whose paint code then asks the manager to draw
// the current frame instead of painting normally. Bitmap animations blend or
// slide between two pictures that the control paints into them beforehand.
#include "Common/Common.Animation.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Graphics/NUX.Graphics.h"

// Shutdown frees the animation manager and the animations it still runs.
extern const TUnit NUXUIAnimationUnit;

DECLARE_ENUM(TNUXAnimationTransitionMode, ateLinear, ateAccelerateDecelerate, ateTanh)
using TNUXAnimationTransitionModeProc = Single (*)(Single AProgress);
DECLARE_ENUM(TNUXBitmapSlideAnimationMode, samLeftToRight, samRightToLeft, samTopToBottom, samBottomToTop)

// The curve of a mode: the linear fraction 0..1 to the progress 0..1.
TNUXAnimationTransitionModeProc AnimationTransitionModeProc(TNUXAnimationTransitionMode AMode);

// The clock of animations in GetExactTickCount units; GetExactTickCount
// unless a test sets another (nullptr restores it).
using TNUXAnimationClock = Int64 (*)();
void SetAnimationClock(TNUXAnimationClock AClock);

struct INUXAnimateControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXAnimateControl, IUnknown, "{49F437A3-B40C-4463-81E3-9F4462D956FD}")
    // Repaints the control.
    virtual void Invalidate() = 0;
};

class TNUXAnimationManager;

// Not one with version 3's: Run here restarts a finished run, version 3 resumes it.
class TNUXAnimation : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXAnimation, TNUXUnknownObject)
public:
    // ATime in milliseconds.
    TNUXAnimation(INUXAnimateControl* AControl, Cardinal ATime, TNUXAnimationTransitionMode ATransitionMode);
    // Leaves the global manager.
    ~TNUXAnimation() override;

    // True when AAnimation animates another control.
    virtual bool IsCompatible(TNUXAnimation* AAnimation);
    // The base invalidates the control.
    virtual void Animate();
    // The current frame into R; nothing in the base.
    virtual void Draw(HDC DC, const TRect& R);

    // (Re)starts the timing and hands the animation to the manager. A running
    // animation continues where it was.
    void Run();
    // (Re)starts the timing and updates without pause until finished, on the
    // calling thread, then terminates.
    void RunImmediate();
    // Once: finishes, then frees the animation when FreeOnTerminate is set.
    void Terminate();

    INUXAnimateControl* Control() const { return FControl; }
    bool Finished() const { return FTiming.Finished; }
    // True shows the end state; False starts the timing from the beginning.
    void SetFinished(bool AValue);
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool AValue) { FFreeOnTerminate = AValue; }
    Single Progress() const { return FProgress; }
    NativeInt Tag() const { return FTag; }
    void SetTag(NativeInt AValue) { FTag = AValue; }
    Cardinal Time() const { return FTime; }

protected:
    // The progress from the clock, then Animate.
    void Update();

private:
    friend class TNUXAnimationManager;

    void RestartTiming();

    INUXAnimateControl* FControl;
    TAnimationTiming FTiming;
    bool FFreeOnTerminate = true;
    Single FProgress = 0;
    NativeInt FTag = 0;
    bool FTerminating = false;
    Cardinal FTime;
    TNUXAnimationTransitionModeProc FTransitionModeProc;
};

// Two owned 32-bit pictures: Frame1 the start, Frame2 the end.
class TNUXCustomBitmapAnimation : public TNUXAnimation {
    DECLARE_CLASS(TNUXCustomBitmapAnimation, TNUXAnimation)
public:
    TNUXCustomBitmapAnimation(INUXAnimateControl* AControl, Cardinal ATime,
                              TNUXAnimationTransitionMode ATransitionMode);
    ~TNUXCustomBitmapAnimation() override;

    // The picture resized to R's size and cleared, for the caller to paint.
    TNUXBitmap* AllocateFrame1(const TRect& R);
    TNUXBitmap* AllocateFrame2(const TRect& R);

    // DrawCore when both pictures have R's size; otherwise the animation
    // finishes.
    void Draw(HDC DC, const TRect& R) override;

    TNUXBitmap* Frame1() const { return FFrame1; }
    TNUXBitmap* Frame2() const { return FFrame2; }

protected:
    virtual void DrawCore(HDC DC, const TRect& R) = 0;

private:
    TNUXBitmap* FFrame1;
    TNUXBitmap* FFrame2;
};

// Cross-fade from Frame1 to Frame2.
class TNUXBitmapFadingAnimation : public TNUXCustomBitmapAnimation {
    DECLARE_CLASS(TNUXBitmapFadingAnimation, TNUXCustomBitmapAnimation)
public:
    using TNUXCustomBitmapAnimation::TNUXCustomBitmapAnimation;

protected:
    void DrawCore(HDC DC, const TRect& R) override;
};

// Frame1 slides out of R while Frame2 slides in behind it.
class TNUXBitmapSlideAnimation : public TNUXCustomBitmapAnimation {
    DECLARE_CLASS(TNUXBitmapSlideAnimation, TNUXCustomBitmapAnimation)
public:
    TNUXBitmapSlideAnimation(TNUXBitmapSlideAnimationMode AMode, INUXAnimateControl* AControl, Cardinal ATime,
                             TNUXAnimationTransitionMode ATransitionMode);

    TNUXBitmapSlideAnimationMode Mode() const { return FMode; }

protected:
    void DrawCore(HDC DC, const TRect& R) override;

private:
    TNUXBitmapSlideAnimationMode FMode;
};

// Frame1 (the old picture) moves away over Frame2 (the new one), which moves
// in by a part of its size and fades in; backwards the old picture comes back.
class TNUXBitmapPaperSlideAnimation : public TNUXBitmapSlideAnimation {
    DECLARE_CLASS(TNUXBitmapPaperSlideAnimation, TNUXBitmapSlideAnimation)
public:
    // An opacity of 1 counts as not assigned: that picture stays opaque.
    TNUXBitmapPaperSlideAnimation(TNUXBitmapSlideAnimationMode AMode, INUXAnimateControl* AControl, Cardinal ATime,
                                  bool ABackwardDirection, Single ABackgroundOpacity, Single AForegroundOpacity,
                                  Single ABackgroundOffsetInPercents,
                                  TNUXAnimationTransitionMode ATransitionMode = ateLinear);

    // A fraction: 0.25 is a quarter of the size.
    Single BackgroundOffsetInPercents() const { return FBackgroundOffsetInPercents; }
    Single BackgroundOpacity() const { return FBackgroundOpacity; }
    bool BackwardDirection() const { return FBackwardDirection; }
    Single ForegroundOpacity() const { return FForegroundOpacity; }
    // The progress seen from the chosen direction.
    Single Progress() const;

protected:
    void DrawCore(HDC DC, const TRect& R) override;

private:
    Single FBackgroundOffsetInPercents;
    Single FBackgroundOpacity;
    bool FBackgroundOpacityAssigned;
    bool FBackwardDirection;
    Single FForegroundOpacity;
    bool FForegroundOpacityAssigned;
};

// The running animations in order of start; one per control.
class TNUXAnimationManager : public TNUXTimerList<TNUXAnimation*> {
    DECLARE_CLASS(TNUXAnimationManager, TNUXTimerList<TNUXAnimation*>)
public:
    TNUXAnimationManager();
    // Frees the animations still listed that free themselves on termination.
    ~TNUXAnimationManager() override;

    // The newest running animation of the control with that tag.
    bool Find(INUXAnimateControl* AControl, TNUXAnimation*& AAnimation, NativeInt ATag = 0);
    // The animation's frame and True; False when the control has none running
    // (the caller paints normally).
    bool Draw(INUXAnimateControl* AControl, HDC DC, const TRect& R, NativeInt ATag = 0);
    // Terminates the object's animations of tag 0, when it is an animated
    // control.
    void RemoveOwner(TObject* AOwnerObject);

protected:
    // Terminates the running animations that are not compatible with the new
    // one, newest first.
    void DoAdding(TNUXAnimation* const& AAnimation) override;
    void TimerObject(TNUXAnimation* const& AAnimation) override;

private:
    // Out of the list first, so that an animation that does not free itself
    // is not found again.
    void TerminateListed(TNUXAnimation* AAnimation);
};

// Created on first use; the unit's shutdown frees it.
TNUXAnimationManager* GetAnimationManager();
