#include "version3/Controls/NUX.Animation.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.Animation.h"
#include "platform/win/Timers.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXAnimation)
IMPLEMENT_CLASS(TNUXFadingAnimation)
IMPLEMENT_CLASS(TNUXAnimationManager)

bool AnimationsEnabled = true;
Integer FadingTime = 200;

namespace {
TNUXAnimationManager* GAnimationManager = nullptr;
TNUXAnimationClock GClock = nullptr;

Int64 Now() { return GClock ? GClock() : GetExactTickCount(); }

void FinalizeAnimation() { FreeAndNil(GAnimationManager); }

void AnimationTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (GAnimationManager)
        GAnimationManager->StepAll();
}

TNUXBitmap* AllocateFrame(TNUXBitmap* AFrame, const TRect& R)
{
    AFrame->SetSizeEx(R);
    AFrame->Reset();
    return AFrame;
}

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
    const Int64 now = Now();
    if (FCurrentTime == 0) {
        FStartTime = now;
    } else {
        FStartTime = now - (FCurrentTime - FStartTime);
        FCurrentTime = now;
    }
    FFinishTime = FStartTime + TimeToTickCount(FTime);
}

void TNUXAnimation::Step()
{
    const TAnimationStep step = AnimationStep(FStartTime, FFinishTime, FFinished, Now());
    FCurrentTime = step.CurrentTime;
    FFinished = step.Finished;
    FProgress = FTransitionModeProc(step.Fraction);
    Animate();
}

void TNUXAnimation::Run()
{
    Start();
    GetAnimationManager()->Add(this);
}

void TNUXAnimation::Terminate()
{
    if (FTerminating)
        return;
    FTerminating = true;
    SetFinished(true);
    if (FFreeOnTerminate)
        Free(this);
}

void TNUXAnimation::SetFinished(bool AValue)
{
    if (AValue == FFinished)
        return;
    FCurrentTime = FFinishTime;
    FFinished = AValue;
    if (!AValue) {
        FCurrentTime = 0;
        Start();
    }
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
        Terminate();
        return;
    }
    TNUXBitmap* blend = New<TNUXBitmap>(R, pf32bit, false);
    const TRect local = blend->GetClientRect();
    BitBltBitmap(blend->Canvas()->Handle(), FFrame1, local);
    AlphaBlendBitmap(blend->Canvas()->Handle(), FFrame2, local, Byte(std::lround(Progress() * 255)), false);
    AlphaBlendBitmap(DC, blend, R, 255, true);
    Free(blend);
}

// --- TNUXAnimationManager ---------------------------------------------------------

TNUXAnimationManager::~TNUXAnimationManager()
{
    if (FTimerId)
        KillTimer(0, FTimerId);
    // Each leaves the list as it is freed.
    while (!FItems.empty()) {
        TNUXAnimation* animation = FItems.back();
        FItems.pop_back();
        if (animation->FreeOnTerminate())
            Free(animation);
    }
}

void TNUXAnimationManager::Add(TObject* AItem)
{
    auto* animation = dynamic_cast<TNUXAnimation*>(AItem);
    // Run again while running, it resumes in its place: it must neither end
    // itself as its target's older animation nor be stepped twice.
    if (!animation || std::ranges::find(FItems, animation) != FItems.end())
        return;
    for (Integer i = Count() - 1; i >= 0; --i) {
        if (i >= Count())
            continue;
        TNUXAnimation* running = FItems[size_t(i)];
        if (!running->IsCompatible(animation))
            TerminateListed(running);
    }
    FItems.push_back(animation);
    UpdateTimer();
}

void TNUXAnimationManager::Remove(TObject* AItem)
{
    std::erase(FItems, AItem);
    UpdateTimer();
}

bool TNUXAnimationManager::Find(INUXAnimateControl* AControl, TNUXAnimation*& AAnimation)
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Control() == AControl) {
            AAnimation = *it;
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

void TNUXAnimationManager::StepAll()
{
    for (Integer i = Count() - 1; i >= 0; --i) {
        if (i >= Count()) // earlier steps terminated several
            continue;
        TNUXAnimation* animation = FItems[size_t(i)];
        animation->Step();
        if (animation->Finished())
            TerminateListed(animation);
    }
}

void TNUXAnimationManager::TerminateListed(TNUXAnimation* AAnimation)
{
    Remove(AAnimation);
    AAnimation->Terminate();
}

void TNUXAnimationManager::UpdateTimer()
{
    if (FItems.empty() && FTimerId) {
        KillTimer(0, FTimerId);
        FTimerId = 0;
    } else if (!FItems.empty() && !FTimerId) {
        FTimerId = SetTimer(0, 0, 1, AnimationTimerProc);
    }
}

} // namespace v3
