/*
 * Drives timed state changes: each step reads the clock, turns it into a progress value through
 * the transition curve and asks the target to repaint. Run starts the timing and lists the
 * animation with the one process-wide manager, whose timer then steps it through DoTimerItem until
 * it is finished. The target's painting comes back through the manager's Draw, which finds the
 * animation by its control. A finished, replaced or no longer fitting animation ends in Terminate,
 * which frees it unless FreeOnTerminate is off, so a pointer to it may be dead afterwards.
 */
#include "version3/Controls/NUX.Animation.h"

#include <algorithm>
#include <cmath>

#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXAnimation)
IMPLEMENT_CLASS(TNUXFadingAnimation)
IMPLEMENT_CLASS(TNUXAnimationManager)

bool AnimationsEnabled = true;
Integer FadingTime = 200;

namespace {
// Null until the first use, so the destructor of an animation tests it directly instead of calling
// GetAnimationManager, which would make a new one.
TNUXAnimationManager* GAnimationManager = nullptr;
TNUXAnimationClock GClock = nullptr;

Int64 Now() { return GClock ? GClock() : GetExactTickCount(); }

void FinalizeAnimation() { FreeAndNil(GAnimationManager); }

TNUXBitmap* AllocateFrame(TNUXBitmap* AFrame, const TRect& R)
{
    AFrame->SetSizeEx(R);
    AFrame->Reset();
    return AFrame;
}

// Compares the sides only, so a target that merely moved keeps its fade.
bool HasSizeOf(TNUXBitmap* AFrame, const TRect& R) { return AFrame->Width() == R.Width() && AFrame->Height() == R.Height(); }
} // namespace

const TUnit NUXAnimationUnit = {"v3.NUX.Animation", nullptr, FinalizeAnimation};

void SetAnimationClock(TNUXAnimationClock AClock) { GClock = AClock; }

TNUXAnimationManager* GetAnimationManager()
{
    if (!GAnimationManager)
        GAnimationManager = New<TNUXAnimationManager>();
    return GAnimationManager;
}

// --- TNUXAnimation ---------------------------------------------------------------

TNUXAnimation::TNUXAnimation(INUXAnimateControl* AControl, TNUXAnimationTransitionMode ATransitionMode,
                             Integer ATime)
    : FControl(AControl), FTime(ATime), FTransitionModeProc(AnimationCurve(Integer(ATransitionMode)))
{
}

TNUXAnimation::~TNUXAnimation()
{
    if (GAnimationManager)
        GAnimationManager->Remove(this);
}

bool TNUXAnimation::IsCompatible(TNUXAnimation* AAnimation) { return AAnimation->Control() != Control(); }

void TNUXAnimation::Animate()
{
    if (FControl)
        FControl->Invalidate();
}

void TNUXAnimation::Draw(HDC, const TRect&) {}

void TNUXAnimation::Start()
{
    FTiming.Start(Now(), TimeToTickCount(FTime), false);
}

void TNUXAnimation::Step()
{
    // Progress is set before the repaint request, since a target that paints at once already reads
    // it in Draw.
    FProgress = FTransitionModeProc(FTiming.Step(Now()));
    Animate();
}

// Not one with version 4's: Run here resumes where a run stood.
void TNUXAnimation::Run()
{
    Start();
    GetAnimationManager()->Add(this);
}

void TNUXAnimation::Terminate()
{
    // The last step below can make the target paint, and its Draw may terminate the animation
    // again; without this guard the object would be freed twice.
    if (FTerminating)
        return;
    FTerminating = true;
    SetFinished(true);
    if (FFreeOnTerminate)
        Free(this);
}

void TNUXAnimation::SetFinished(bool AValue)
{
    // The timer path arrives here with the timing already finished, so Terminate then adds no
    // further step.
    if (AValue == FTiming.Finished)
        return;
    FTiming.Jump(AValue);
    if (!AValue)
        Start();
    Step();
}

// --- TNUXFadingAnimation ---------------------------------------------------------

TNUXFadingAnimation::TNUXFadingAnimation(INUXAnimateControl* AControl, TNUXAnimationTransitionMode ATransitionMode,
                                         Integer ATime)
    : TNUXAnimation(AControl, ATransitionMode, ATime), FFrame1(New<TNUXBitmap>(0, 0, pf32bit, false)),
      FFrame2(New<TNUXBitmap>(0, 0, pf32bit, false))
{
}

TNUXFadingAnimation::~TNUXFadingAnimation()
{
    Free(FFrame1);
    Free(FFrame2);
}

TNUXBitmap* TNUXFadingAnimation::AllocateFrame1(const TRect& R) { return AllocateFrame(FFrame1, R); }

TNUXBitmap* TNUXFadingAnimation::AllocateFrame2(const TRect& R) { return AllocateFrame(FFrame2, R); }

void TNUXFadingAnimation::Draw(HDC DC, const TRect& R)
{
    if (R.Width() <= 0 || R.Height() <= 0 || !HasSizeOf(FFrame1, R) || !HasSizeOf(FFrame2, R)) {
        // This may free the object, so nothing but the return may follow. Nothing is drawn in this
        // paint; the last step of a run cut short asks the target for another.
        Terminate();
        return;
    }
    TNUXBitmap* blend = New<TNUXBitmap>(R, pf32bit, false);
    const TRect local = blend->GetClientRect();
    BitBltBitmap(blend->Canvas()->Handle(), FFrame1, local);
    // Frame 2 goes over frame 1 with the progress as its weight: 0.5 gives 127.5, rounded to 128
    // of 255. Composing in a bitmap first hands DC one finished picture instead of two stages.
    AlphaBlendBitmap(blend->Canvas()->Handle(), FFrame2, local, Byte(std::lround(Progress() * 255)), false);
    AlphaBlendBitmap(DC, blend, R, 255, true);
    Free(blend);
}

// --- TNUXAnimationManager ---------------------------------------------------------

TNUXAnimationManager::TNUXAnimationManager() : TNUXTimerList(false) { SetInterval(1); }

TNUXAnimationManager::~TNUXAnimationManager()
{
    // Each leaves the list as it is freed.
    while (Count() != 0) {
        TNUXAnimation* animation = Animation(Count() - 1);
        // Removing by hand moves the loop on for animations that do not free themselves; those are
        // only unlisted. None gets a last step here.
        Remove(animation);
        if (animation->FreeOnTerminate())
            Free(animation);
    }
}

bool TNUXAnimationManager::CanAdd(TObject* AItem)
{
    auto* animation = dynamic_cast<TNUXAnimation*>(AItem);
    if (!animation)
        return false;
    // Run again while running, it resumes in its place: it must neither end
    // itself as its target's older animation nor be stepped twice.
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i) == animation)
            return false;
    for (Integer i = Count() - 1; i >= 0; --i) {
        // Terminating one animation may take others out as well, through what its target does on
        // the repaint, so the index can lie past the end.
        if (i >= Count())
            continue;
        TNUXAnimation* running = Animation(i);
        if (!running->IsCompatible(animation))
            TerminateListed(running);
    }
    return true;
}

bool TNUXAnimationManager::Find(INUXAnimateControl* AControl, TNUXAnimation*& AAnimation)
{
    for (Integer i = Count() - 1; i >= 0; --i)
        if (Animation(i)->Control() == AControl) {
            AAnimation = Animation(i);
            return true;
        }
    AAnimation = nullptr;
    return false;
}

bool TNUXAnimationManager::Draw(INUXAnimateControl* AControl, HDC DC, const TRect& R)
{
    TNUXAnimation* animation;
    if (!Find(AControl, animation))
        return false;
    animation->Draw(DC, R);
    return true;
}

void TNUXAnimationManager::RemoveOwner(TObject* AObject)
{
    TComPtr<INUXAnimateControl> control;
    if (Supports(AObject, control)) {
        TNUXAnimation* animation;
        while (Find(control.Get(), animation))
            TerminateListed(animation);
    }
    Remove(AObject);
}

void TNUXAnimationManager::DoTimerItem(TObject* AItem)
{
    auto* animation = static_cast<TNUXAnimation*>(AItem);
    animation->Step();
    if (animation->Finished())
        TerminateListed(animation);
}

void TNUXAnimationManager::TerminateListed(TNUXAnimation* AAnimation)
{
    Remove(AAnimation);
    AAnimation->Terminate();
}

} // namespace v3
