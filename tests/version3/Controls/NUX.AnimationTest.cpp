// Animations stepped by the manager's timer on the fake clock: curves,
// one animation per target, fades drawn in place of the target's picture,
// and targets that go away while they fade.
#include "version3/Controls/NUX.Animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// The animation under test asks its target to repaint at each step, and that repaint is where the
// tests listen, since a fade that frees itself can't be asked for its progress after the last
// step.
class TAnimatedTarget : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TAnimatedTarget, TNUXUnknownObject)
public:
    // As controls do before they are destroyed.
    ~TAnimatedTarget() override { GetAnimationManager()->RemoveOwner(this); }
    // Reads Watched inside the repaint, so Watched must point to a live animation or be null
    // whenever the target may be invalidated.
    void Invalidate() override
    {
        ++Invalidates;
        if (Watched)
            Progresses.push_back(Watched->Progress());
    }
    int Invalidates = 0;
    TNUXAnimation* Watched = nullptr; // whose progress each repaint records
    std::vector<Single> Progresses;
};
IMPLEMENT_CLASS(TAnimatedTarget, [](TClassBuilder<TAnimatedTarget>& c) { c.Implements<INUXAnimateControl>(); })

// Tells when it is freed.
class TTrackedFade : public TNUXFadingAnimation {
    DECLARE_CLASS(TTrackedFade, TNUXFadingAnimation)
public:
    // AFreed must outlive the fade, because the destructor writes through it. The flag is cleared
    // here, so callers may pass an uninitialised bool.
    TTrackedFade(INUXAnimateControl* AControl, bool* AFreed, TNUXAnimationTransitionMode AMode = ateLinear)
        : TNUXFadingAnimation(AControl, AMode, FadingTime), FFreed(AFreed)
    {
        *FFreed = false;
    }
    ~TTrackedFade() override { *FFreed = true; }

private:
    bool* FFreed;
};
IMPLEMENT_CLASS(TTrackedFade)

void Fill(TNUXBitmap* ABitmap, Cardinal APixel)
{
    // ScanLine gives the address of a single row, so rows are filled one by one; the cast needs 32
    // bits per pixel.
    for (Integer y = 0; y < ABitmap->Height(); ++y) {
        auto* row = static_cast<Cardinal*>(ABitmap->ScanLine(y));
        std::fill(row, row + ABitmap->Width(), APixel);
    }
}

Cardinal PixelAt(TNUXBitmap* ABitmap, Integer x, Integer y) { return static_cast<Cardinal*>(ABitmap->ScanLine(y))[x]; }

using V3AnimationTest = TV3ControlsTest;

} // namespace

TEST_F(V3AnimationTest, CurvesShapeTheProgressOfAFade)
{
    // Halfway the second curve is expected at 1 - 1/64 = 0.984375, so it has almost arrived, while
    // the others stand at 0.5.
    struct {
        Integer mode;
        Single half, end;
    } cases[] = {
        {ateLinear, 0.5f, 1.0f},
        {ateAccelerateDecelerate, 1 - 0.015625f, 1.0f},
        {ateTanh, 0.5f, 1.0f},
        {7, 0.5f, 1.0f}, // out of range: linear
    };
    for (const auto& c : cases) {
        TAnimatedTarget target;
        bool freed;
        auto* fade = New<TTrackedFade>(&target, &freed, TNUXAnimationTransitionMode(c.mode));
        target.Watched = fade;
        fade->Run();
        EXPECT_EQ(fade->Progress(), 0.0f);
        // Two steps of half the duration give exactly two repaints, one for each expected value.
        // The second one ends the fade, so after it the pointer is dead and only the recorded
        // progress is read.
        Advance(FadingTime / 2);
        Advance(FadingTime / 2);
        EXPECT_TRUE(freed) << "a finished animation frees itself";
        ASSERT_EQ(target.Progresses.size(), 2u) << c.mode;
        EXPECT_NEAR(target.Progresses[0], c.half, 1e-5) << c.mode;
        EXPECT_NEAR(target.Progresses[1], c.end, 1e-5) << c.mode;
        EXPECT_EQ(GetAnimationManager()->Count(), 0);
        EXPECT_FALSE(GetAnimationManager()->TimerRunning()) << "no timer while nothing runs";
    }
}

TEST_F(V3AnimationTest, ASecondAnimationOfATargetEndsTheFirstInItsFinalState)
{
    TAnimatedTarget target, other;
    bool firstFreed, secondFreed, otherFreed;
    auto* first = New<TTrackedFade>(&target, &firstFreed);
    first->Run();
    New<TTrackedFade>(&other, &otherFreed)->Run();
    Advance(50);
    // Set only after the first 50 ms, so Progresses holds just what first reports while second
    // takes its place.
    target.Watched = first;
    auto* second = New<TTrackedFade>(&target, &secondFreed);
    second->Run();
    EXPECT_TRUE(firstFreed);
    EXPECT_EQ(target.Progresses, std::vector<Single>{1.0f}) << "one last repaint at the end";
    // first is freed by now; a later repaint of target would read its progress through a dangling
    // pointer.
    target.Watched = nullptr;
    EXPECT_FALSE(otherFreed) << "another target's animation runs on";
    EXPECT_EQ(GetAnimationManager()->Count(), 2);
    TNUXAnimation* found;
    ASSERT_TRUE(GetAnimationManager()->Find(&target, found));
    EXPECT_EQ(found, second);
}

TEST_F(V3AnimationTest, AFadeDrawsTheBlendOfItsFramesUntilTheTargetIsResized)
{
    TAnimatedTarget target, idle;
    const TRect bounds = Rect(0, 0, 4, 3);
    auto* fade = New<TNUXFadingAnimation>(&target, ateLinear, FadingTime);
    Fill(fade->AllocateFrame1(bounds), 0xFFFF0000); // opaque red
    Fill(fade->AllocateFrame2(bounds), 0xFF0000FF); // opaque blue
    // This replaces the red frame with an empty one, which is why frame 1 is allocated and filled
    // again below.
    EXPECT_EQ(fade->AllocateFrame1(Rect(0, 0, -5, 2))->Width(), 0) << "a negative side becomes 0";
    Fill(fade->AllocateFrame1(bounds), 0xFFFF0000);
    fade->Run();
    Advance(FadingTime / 2);

    TNUXBitmap canvas(8, 8, pf32bit, true);
    EXPECT_FALSE(GetAnimationManager()->Draw(&idle, canvas.Canvas()->Handle(), bounds));
    EXPECT_EQ(PixelAt(&canvas, 1, 1), 0u) << "nothing drawn without an animation";

    // The rectangle is 4 x 3 like the frames and only lies elsewhere, so the fade goes on. Halfway
    // through a linear fade red has dropped from 255 to about 127 and blue has risen to about 128.
    ASSERT_TRUE(GetAnimationManager()->Draw(&target, canvas.Canvas()->Handle(), Rect(2, 2, 6, 5)));
    const Cardinal mixed = PixelAt(&canvas, 3, 3);
    EXPECT_NEAR(int(mixed >> 16 & 0xFF), 127, 2);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 2);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_EQ(PixelAt(&canvas, 1, 1), 0u) << "only the rectangle is drawn";

    const int before = target.Invalidates;
    // One pixel wider than the frames. Draw still answers true for this call even though it ends
    // the fade.
    EXPECT_TRUE(GetAnimationManager()->Draw(&target, canvas.Canvas()->Handle(), Rect(2, 2, 7, 5)));
    TNUXAnimation* found;
    EXPECT_FALSE(GetAnimationManager()->Find(&target, found)) << "resized: the fade ends";
    EXPECT_EQ(target.Invalidates, before + 1) << "and the target repaints normally";
}

TEST_F(V3AnimationTest, ATargetRemovedWhileItFadesHearsNoMoreSteps)
{
    TAnimatedTarget target;
    bool freed;
    New<TTrackedFade>(&target, &freed)->Run();
    Advance(20);
    GetAnimationManager()->RemoveOwner(&target);
    EXPECT_TRUE(freed);
    const int after = target.Invalidates;
    Advance(FadingTime);
    EXPECT_EQ(target.Invalidates, after);
    EXPECT_FALSE(GetAnimationManager()->TimerRunning());
    TObject plain;
    GetAnimationManager()->RemoveOwner(&plain); // not a target: nothing to end
}

TEST_F(V3AnimationTest, AnAnimationRunAgainResumesWhereItStood)
{
    TAnimatedTarget target;
    auto* fade = New<TNUXFadingAnimation>(&target, ateLinear, FadingTime);
    // The test keeps using the fade after Remove and SetFinished, so it mustn't free itself; the
    // delete at the end is the test's duty.
    fade->SetFreeOnTerminate(false);
    fade->Run();
    Advance(50);
    GetAnimationManager()->Remove(fade); // paused
    Advance(500);
    fade->Run();
    fade->Run(); // run again while running: still one animation, stepped once a tick
    EXPECT_EQ(GetAnimationManager()->Count(), 1);
    const int before = target.Invalidates;
    Advance(50);
    EXPECT_EQ(target.Invalidates, before + 1);
    // 50 ms before the pause and 50 ms after it make half the fade, so the expectation rests on
    // FadingTime being 200; the 500 ms spent paused don't count.
    EXPECT_NEAR(fade->Progress(), 0.5f, 1e-5);
    fade->SetFinished(true);
    EXPECT_EQ(fade->Progress(), 1.0f);
    fade->SetFinished(false);
    EXPECT_EQ(fade->Progress(), 0.0f) << "unfinished starts again";
    delete fade;
    EXPECT_EQ(GetAnimationManager()->Count(), 0) << "destroyed animations leave the manager";
}

} // namespace v3
