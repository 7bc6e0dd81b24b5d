#pragma once
// Time-based animations of state changes. An animation never paints: each
// step invalidates its target, and the target, while painting, asks the
// manager to draw the running animation in place of its normal picture.
#include <vector>

#include "Common/Common.Animation.h"
#include "platform/classes/Units.h"
#include "platform/rtl/Unknown.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Graphics.Bitmaps.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

// Shutdown frees the animation manager with the animations it still runs.
extern const TUnit NUXAnimationUnit;

// Process-wide settings: scroll bars and animated skin controls animate
// only while AnimationsEnabled is set (buttons always do); every fade lasts
// FadingTime milliseconds.
extern bool AnimationsEnabled;
extern Integer FadingTime;

DECLARE_ENUM(TNUXAnimationTransitionMode, ateLinear, ateAccelerateDecelerate, ateTanh)

// The animations' clock in performance-counter units; the counter unless a
// test sets another (nullptr restores it).
using TNUXAnimationClock = Int64 (*)();
void SetAnimationClock(TNUXAnimationClock AClock);

struct INUXAnimateControl : virtual IUnknown {
    DECLARE_INTERFACE(INUXAnimateControl, IUnknown, "{49F437A3-B40C-4463-81E3-9F4462D956FD}")
    // Repaints the target's area.
    virtual void Invalidate() = 0;
};

// Not one with version 4's: Run here resumes where a run stood.
class TNUXAnimation : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXAnimation, TNUXUnknownObject)
public:
    // ATime in milliseconds, positive; a mode out of range is linear.
    TNUXAnimation(INUXAnimateControl* AControl, TNUXAnimationTransitionMode ATransitionMode, Integer ATime);
    // Leaves the manager.
    ~TNUXAnimation() override;

    // True when AAnimation has another target.
    virtual bool IsCompatible(TNUXAnimation* AAnimation);
    // Invalidates the target.
    virtual void Animate();
    // The current frame into R; nothing in the base.
    virtual void Draw(HDC DC, const TRect& R);

    // Starts, or resumes where it stood, and hands the animation to the
    // manager.
    void Run();
    // One last step, then frees the animation when FreeOnTerminate is set.
    void Terminate();

    INUXAnimateControl* Control() const { return FControl.Get(); }
    bool Finished() const { return FTiming.Finished; }
    // True jumps to the end; False starts the run again. Either steps once.
    void SetFinished(bool AValue);
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool AValue) { FFreeOnTerminate = AValue; }
    Single Progress() const { return FProgress; }
    Integer Time() const { return FTime; }

private:
    friend class TNUXAnimationManager;

    void Start();
    // The progress at the clock's reading, then Animate.
    void Step();

    TComPtr<INUXAnimateControl> FControl;
    TAnimationTiming FTiming;
    bool FFreeOnTerminate = true;
    bool FTerminating = false;
    Single FProgress = 0;
    Integer FTime;
    Single (*FTransitionModeProc)(Single);
};

// A cross-fade from frame 1 (the old picture) to frame 2 (the new one),
// both 32-bit and owned.
class TNUXFadingAnimation : public TNUXAnimation {
    DECLARE_CLASS(TNUXFadingAnimation, TNUXAnimation)
public:
    TNUXFadingAnimation(INUXAnimateControl* AControl, TNUXAnimationTransitionMode ATransitionMode, Integer ATime);
    ~TNUXFadingAnimation() override;

    // The frame sized to R (a negative side becomes 0) and cleared to
    // transparent black, for the caller to paint at the origin.
    TNUXBitmap* AllocateFrame1(const TRect& R);
    TNUXBitmap* AllocateFrame2(const TRect& R);
    // Frames that no longer fit R (the target was resized) terminate the
    // animation instead.
    void Draw(HDC DC, const TRect& R) override;

private:
    TNUXBitmap* FFrame1;
    TNUXBitmap* FFrame2;
};

// The running animations, one per target, stepped on one 1 ms timer of
// the timer list (served at the timers' 10 ms step) that runs while the
// list holds any.
class TNUXAnimationManager : public TNUXTimerList {
    DECLARE_CLASS(TNUXAnimationManager, TNUXTimerList)
public:
    TNUXAnimationManager();
    // Frees the animations still listed that free themselves.
    ~TNUXAnimationManager() override;

    bool TimerRunning() { return Count() != 0 && CanSetTimer(); }

    // The newest animation of the target.
    bool Find(INUXAnimateControl* AControl, TNUXAnimation*& AAnimation);
    // Lets the target's animation draw into R and answers True; False when
    // it has none, and the caller paints normally.
    bool Draw(INUXAnimateControl* AControl, HDC DC, const TRect& R);
    // Terminates the animations of an object that is a target, before it is
    // destroyed, and takes the object out of the list.
    void RemoveOwner(TObject* AObject);

protected:
    // Only animations not listed yet; a running one of the same target
    // terminates first.
    bool CanAdd(TObject* AItem) override;
    // One step; a finished animation terminates.
    void DoTimerItem(TObject* AItem) override;

private:
    // Out of the list first, so that one that does not free itself is not
    // found again.
    void TerminateListed(TNUXAnimation* AAnimation);
    TNUXAnimation* Animation(Integer AIndex) const { return static_cast<TNUXAnimation*>(Items(AIndex)); }
};

// Made on first use; not to be called after the unit's shutdown.
TNUXAnimationManager* GetAnimationManager();

} // namespace v3
