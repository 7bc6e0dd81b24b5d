/*
 * Runs timed transitions on controls: a curve turns elapsed time into progress, and two captured
 * pictures are faded or slid into each other accordingly. Run puts an animation on the shared
 * manager's list; on a timer tick Update advances the progress and invalidates the control, whose
 * painting is expected to come back through the manager's Draw. The bitmap animations need both
 * frames allocated and filled beforehand, at exactly the size of the rectangle painted. An
 * animation that has finished is taken off the list first and then terminated, which frees it if
 * FreeOnTerminate is set.
 */
#include "NUX/UI/NUX.UI.Animation.h"

#include <algorithm>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXAnimation)
IMPLEMENT_CLASS(TNUXCustomBitmapAnimation)
IMPLEMENT_CLASS(TNUXBitmapFadingAnimation)
IMPLEMENT_CLASS(TNUXBitmapSlideAnimation)
IMPLEMENT_CLASS(TNUXBitmapPaperSlideAnimation)
IMPLEMENT_CLASS(TNUXAnimationManager, [](TClassBuilder<TNUXAnimationManager>& c) { c.Property(u"Interval").Default(1); })

namespace {

TNUXAnimationManager* GAnimationManager = nullptr;
// Null means GetExactTickCount. A replacement must count in the same units, because RestartTiming
// converts the duration with TimeToTickCount.
TNUXAnimationClock GClock = nullptr;

Int64 Now() { return GClock ? GClock() : GetExactTickCount(); }

void FinalizeAnimation()
{
    FreeAndNil(GAnimationManager);
}

// The size comes from the bitmap and not from R, so a picture is moved without being stretched.
TRect Moved(const TRect& R, TNUXBitmap* ABitmap, Integer dx, Integer dy)
{
    return {R.Left + dx, R.Top + dy, R.Left + dx + ABitmap->Width(), R.Top + dy + ABitmap->Height()};
}

// Slides reach outside R; the neighbours of R keep their pixels.
class TClipToRect {
public:
    TClipToRect(HDC DC, const TRect& R) : FDC(DC), FSaved(SaveDC(DC))
    {
        IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    }
    ~TClipToRect() { RestoreDC(FDC, FSaved); }
    TClipToRect(const TClipToRect&) = delete;
    TClipToRect& operator=(const TClipToRect&) = delete;

private:
    HDC FDC;
    int FSaved;
};

} // namespace

const TUnit NUXUIAnimationUnit = {"NUX.UI.Animation", nullptr, FinalizeAnimation};

TNUXAnimationTransitionModeProc AnimationTransitionModeProc(TNUXAnimationTransitionMode AMode)
{
    // The mode's ordinal is the index of the curve, so the enumeration and the curves must keep
    // the same order.
    return AnimationCurve(Integer(AMode));
}

void SetAnimationClock(TNUXAnimationClock AClock)
{
    GClock = AClock;
}

TNUXAnimationManager* GetAnimationManager()
{
    // Made on first request. Code that must not bring a manager into being tests GAnimationManager
    // instead, as the animation's destructor does.
    if (!GAnimationManager)
        GAnimationManager = New<TNUXAnimationManager>();
    return GAnimationManager;
}

// --- TNUXAnimation ---------------------------------------------------------------

TNUXAnimation::TNUXAnimation(INUXAnimateControl* AControl, Cardinal ATime,
                             TNUXAnimationTransitionMode ATransitionMode)
    : FControl(AControl), FTime(ATime), FTransitionModeProc(AnimationTransitionModeProc(ATransitionMode))
{
}

TNUXAnimation::~TNUXAnimation()
{
    // The pointer is already null while the shared manager is being destroyed, so animations freed
    // by it do not reach back into its list.
    if (GAnimationManager)
        GAnimationManager->Remove(this);
}

bool TNUXAnimation::IsCompatible(TNUXAnimation* AAnimation)
{
    // One animation per control: a running one gives way to a new one on the same control,
    // whatever their tags. Two animations without a control also count as sharing one.
    return AAnimation->Control() != FControl;
}

void TNUXAnimation::Animate()
{
    if (FControl)
        FControl->Invalidate();
}

void TNUXAnimation::Draw(HDC, const TRect&) {}

// Clears both end flags, so an animation that was terminated but not freed can be run again.
void TNUXAnimation::RestartTiming()
{
    FTiming.Start(Now(), TimeToTickCount(FTime), true);
    FTiming.Finished = false;
    FTerminating = false;
}

void TNUXAnimation::Update()
{
    FProgress = FTransitionModeProc(FTiming.Step(Now()));
    Animate();
}

void TNUXAnimation::Run()
{
    RestartTiming();
    GetAnimationManager()->Add(this);
}

// Plays the whole animation inside the call without the manager, looping without a pause until the
// timing reports its end. The object may be gone on return, since Terminate frees it when
// FFreeOnTerminate is set.
void TNUXAnimation::RunImmediate()
{
    RestartTiming();
    do
        Update();
    while (!FTiming.Finished);
    Terminate();
}

void TNUXAnimation::Terminate()
{
    // SetFinished below can run Update and so call into the control; the flag stops a nested
    // Terminate from freeing the object twice.
    if (FTerminating)
        return;
    FTerminating = true;
    SetFinished(true);
    if (FFreeOnTerminate)
        Free(this);
}

// Setting the current value does nothing. Otherwise the timing jumps to the requested end, or
// starts afresh for false, and Update lets the control show the new position.
void TNUXAnimation::SetFinished(bool AValue)
{
    if (AValue == FTiming.Finished)
        return;
    FTiming.Jump(AValue);
    if (!AValue)
        RestartTiming();
    Update();
}

// --- TNUXCustomBitmapAnimation ---------------------------------------------------------

TNUXCustomBitmapAnimation::TNUXCustomBitmapAnimation(INUXAnimateControl* AControl, Cardinal ATime,
                                                     TNUXAnimationTransitionMode ATransitionMode)
    : TNUXAnimation(AControl, ATime, ATransitionMode), FFrame1(New<TNUXBitmap>(0, 0, pf32bit)),
      FFrame2(New<TNUXBitmap>(0, 0, pf32bit))
{
}

TNUXCustomBitmapAnimation::~TNUXCustomBitmapAnimation()
{
    Free(FFrame1);
    Free(FFrame2);
}

namespace {
// Resizes and clears the frame for the caller to draw into. The animation keeps ownership and
// frees the bitmap in its destructor.
TNUXBitmap* AllocateFrame(TNUXBitmap* AFrame, const TRect& R)
{
    AFrame->SetSizeEx(R);
    AFrame->Reset();
    return AFrame;
}
} // namespace

TNUXBitmap* TNUXCustomBitmapAnimation::AllocateFrame1(const TRect& R)
{
    return AllocateFrame(FFrame1, R);
}

TNUXBitmap* TNUXCustomBitmapAnimation::AllocateFrame2(const TRect& R)
{
    return AllocateFrame(FFrame2, R);
}

void TNUXCustomBitmapAnimation::Draw(HDC DC, const TRect& R)
{
    // When the frames do not fit R, for instance after the control was resized in mid-run, the
    // animation is ended instead of drawn. It is only marked finished here and stays allocated,
    // because its own Draw is still running.
    if (!FFrame1->Empty() && !FFrame2->Empty() && FFrame1->Width() == RectWidth(R) &&
        FFrame1->Height() == RectHeight(R) && FFrame1->Width() == FFrame2->Width() &&
        FFrame1->Height() == FFrame2->Height())
        DrawCore(DC, R);
    else
        SetFinished(true);
}

// --- TNUXBitmapFadingAnimation ---------------------------------------------------------

void TNUXBitmapFadingAnimation::DrawCore(HDC DC, const TRect& R)
{
    TNUXAlphaLayer first(R), second(R);
    BitBlt(first.Handle(), 0, 0, first.Width(), first.Height(), Frame1()->Canvas()->Handle(), 0, 0, SRCCOPY);
    BitBlt(second.Handle(), 0, 0, second.Width(), second.Height(), Frame2()->Canvas()->Handle(), 0, 0, SRCCOPY);
    // A curve may leave the range 0 to 1: from 255 up the new picture is copied whole, and below
    // zero the weight is held at 0.
    const Integer t = Integer(Trunc(double(Progress()) * 255));
    Byte* d = reinterpret_cast<Byte*>(first.Colors());
    const Byte* s = reinterpret_cast<const Byte*>(second.Colors());
    const size_t bytes = size_t(first.Pixels()) * 4;
    if (t >= 255) {
        std::copy_n(s, bytes, d);
    } else {
        // Column t of the multiplication table for the new picture, 255 - t
        // for the old one.
        const Byte* mNew = detail::PixelMulTable.data() + std::max(t, 0);
        // The table is indexed by value * 256 + weight, and the two weights add up to 255. At
        // progress 0.5, t is 127: an old byte of 200 reads entry 200 * 256 + 128 and a new byte of
        // 100 reads 100 * 256 + 127. All four bytes of a pixel, alpha included, are mixed this
        // way.
        const Byte* mOld = detail::PixelMulTable.data() + (255 - std::max(t, 0));
        for (size_t i = 0; i < bytes; ++i)
            d[i] = Byte(mOld[size_t(d[i]) << 8] + mNew[size_t(s[i]) << 8]);
    }
    first.DrawAlphaBlend(DC, TPoint{R.Left, R.Top}, 255);
}

// --- TNUXBitmapSlideAnimation ----------------------------------------------------------

TNUXBitmapSlideAnimation::TNUXBitmapSlideAnimation(TNUXBitmapSlideAnimationMode AMode, INUXAnimateControl* AControl,
                                                   Cardinal ATime, TNUXAnimationTransitionMode ATransitionMode)
    : TNUXCustomBitmapAnimation(AControl, ATime, ATransitionMode), FMode(AMode)
{
}

void TNUXBitmapSlideAnimation::DrawCore(HDC DC, const TRect& R)
{
    const TClipToRect clip(DC, R);
    const double p = Progress();
    const Integer w = Frame1()->Width(), h = Frame1()->Height();
    Integer dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    // Both pictures move together, edge to edge. For samLeftToRight with a width of 200 and
    // progress 0.25, the old one is shifted by 50 and the new one by 50 - 200 = -150, so the new
    // one shows in the left 50 pixels. For samRightToLeft the shifts are -50 and 150.
    switch (FMode) {
    case samLeftToRight: {
        const Integer a = Integer(Round(w * p));
        dx1 = a;
        dx2 = a - RectWidth(R);
        break;
    }
    case samRightToLeft: {
        const Integer a = Integer(Round(w * (1 - p)));
        dx1 = a - RectWidth(R);
        dx2 = a;
        break;
    }
    case samTopToBottom: {
        const Integer b = Integer(Round(h * p));
        dy1 = b;
        dy2 = b - RectHeight(R);
        break;
    }
    case samBottomToTop: {
        const Integer b = Integer(Round(h * (1 - p)));
        dy1 = b - RectHeight(R);
        dy2 = b;
        break;
    }
    }
    AlphaBlendBitmap(DC, Frame1(), Moved(R, Frame1(), dx1, dy1), 255, true);
    AlphaBlendBitmap(DC, Frame2(), Moved(R, Frame2(), dx2, dy2), 255, true);
}

// --- TNUXBitmapPaperSlideAnimation -----------------------------------------------------

TNUXBitmapPaperSlideAnimation::TNUXBitmapPaperSlideAnimation(
    TNUXBitmapSlideAnimationMode AMode, INUXAnimateControl* AControl, Cardinal ATime, bool ABackwardDirection,
    Single ABackgroundOpacity, Single AForegroundOpacity, Single ABackgroundOffsetInPercents,
    TNUXAnimationTransitionMode ATransitionMode)
    : TNUXBitmapSlideAnimation(AMode, AControl, ATime, ATransitionMode),
      FBackgroundOffsetInPercents(ABackgroundOffsetInPercents), FBackgroundOpacity(ABackgroundOpacity),
      FBackgroundOpacityAssigned(!SameValue(ABackgroundOpacity, 1.0f)), FBackwardDirection(ABackwardDirection),
      FForegroundOpacity(AForegroundOpacity), FForegroundOpacityAssigned(!SameValue(AForegroundOpacity, 1.0f))
{
}

// Running backward mirrors the progress, 0.25 becoming 0.75, so the first frame slides back in
// over the second instead of leaving.
Single TNUXBitmapPaperSlideAnimation::Progress() const
{
    const Single p = TNUXAnimation::Progress();
    return FBackwardDirection ? 1 - p : p;
}

void TNUXBitmapPaperSlideAnimation::DrawCore(HDC DC, const TRect& R)
{
    const TClipToRect clip(DC, R);
    const double p = Progress();
    const bool horizontal = Mode() == samLeftToRight || Mode() == samRightToLeft;
    const Integer sign = Mode() == samLeftToRight || Mode() == samTopToBottom ? 1 : -1;
    // AFraction is a share of the picture's size, 1 being its full width or height; the background
    // offset is therefore given as 0.3 for 30 percent.
    auto shift = [&](TNUXBitmap* ABitmap, double AFraction) {
        const Integer d = sign * Integer(Round(AFraction * (horizontal ? ABitmap->Width() : ABitmap->Height())));
        return horizontal ? Moved(R, ABitmap, d, 0) : Moved(R, ABitmap, 0, d);
    };
    // The background goes from its given opacity to full, the foreground from full to its given
    // opacity. With 0.5 for either and p at 0.5, the share is 0.75 and the alpha 191.
    const Byte backAlpha =
        FBackgroundOpacityAssigned ? Byte(Round(((1 - p) * FBackgroundOpacity + p) * 255)) : Byte(255);
    const Byte foreAlpha =
        FForegroundOpacityAssigned ? Byte(Round((1 - p + p * FForegroundOpacity) * 255)) : Byte(255);
    // The second frame lies underneath and must be drawn first. With an offset of 0.3, a width of
    // 200 and p at 0.25 it is still 45 pixels from its place, while the first frame has moved 50
    // in the same direction.
    AlphaBlendBitmap(DC, Frame2(), shift(Frame2(), (1 - p) * FBackgroundOffsetInPercents), backAlpha, true);
    AlphaBlendBitmap(DC, Frame1(), shift(Frame1(), p), foreAlpha, true);
}

// --- TNUXAnimationManager --------------------------------------------------------------

TNUXAnimationManager::TNUXAnimationManager()
{
    // Equals the default registered for the Interval property; change both together.
    SetInterval(1);
}

TNUXAnimationManager::~TNUXAnimationManager()
{
    // The animations must not come back to a manager that is going.
    if (GAnimationManager == this)
        GAnimationManager = nullptr;
    // The list is copied and emptied before anything is freed, so no destructor runs while it is
    // being walked. Animations without FreeOnTerminate are left to whoever holds them.
    std::vector<TNUXAnimation*> left;
    for (Integer i = 0; i < FList.Count(); ++i)
        left.push_back(FList[i]);
    FList.Clear();
    for (TNUXAnimation* animation : left)
        if (animation->FreeOnTerminate())
            Free(animation);
}

bool TNUXAnimationManager::Find(INUXAnimateControl* AControl, TNUXAnimation*& AAnimation, NativeInt ATag)
{
    for (Integer i = FList.Count() - 1; i >= 0; --i) {
        TNUXAnimation* animation = FList[i];
        if (animation->Control() == AControl && animation->Tag() == ATag) {
            AAnimation = animation;
            return true;
        }
    }
    AAnimation = nullptr;
    return false;
}

// False means that no animation with this control and tag is listed, and the caller has to paint
// the control itself.
bool TNUXAnimationManager::Draw(INUXAnimateControl* AControl, HDC DC, const TRect& R, NativeInt ATag)
{
    TNUXAnimation* animation;
    if (!Find(AControl, animation, ATag))
        return false;
    animation->Draw(DC, R);
    return true;
}

void TNUXAnimationManager::RemoveOwner(TObject* AOwnerObject)
{
    TComPtr<INUXAnimateControl> control;
    if (!Supports(AOwnerObject, control))
        return;
    TNUXAnimation* animation;
    // Searches afresh each time, since ending one animation may change the list; TerminateListed
    // unlists it first, which lets the loop end. Only tag 0 is looked for. Terminate may still
    // invalidate the control, so call this while the control can take it.
    while (Find(control.Get(), animation, 0))
        TerminateListed(animation);
}

void TNUXAnimationManager::TerminateListed(TNUXAnimation* AAnimation)
{
    // Must come first: Terminate may free the animation, and calls it makes into the control must
    // no longer find it listed.
    Remove(AAnimation);
    AAnimation->Terminate();
}

void TNUXAnimationManager::DoAdding(TNUXAnimation* const& AAnimation)
{
    for (Integer i = FList.Count() - 1; i >= 0; --i) {
        // Ending one animation can remove others as well. If five entries shrink to two while i is
        // 4, the indexes 3 and 2 are skipped.
        if (i >= FList.Count())
            continue;
        TNUXAnimation* running = FList[i];
        if (!running->IsCompatible(AAnimation))
            TerminateListed(running);
    }
}

void TNUXAnimationManager::TimerObject(TNUXAnimation* const& AAnimation)
{
    TNUXAnimation* animation = AAnimation; // the reference points into the list
    animation->Update();
    // Also catches an animation that Draw ended between ticks because its frames no longer fitted.
    if (animation->Finished())
        TerminateListed(animation);
}
