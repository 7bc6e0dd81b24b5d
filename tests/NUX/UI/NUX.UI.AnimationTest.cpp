// Animation timing and curves, the manager's ticks and lifetimes, and the
// frames of the bitmap animations.
#include <gtest/gtest.h>

#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "platform/win/Windows.h"
#include "tests/NUX/Graphics/GraphicsTestSupport.h"

namespace {

// Both clocks are stepped by hand: the window timers' (ms) and the animations'.
UInt64 gTimerNow = 1000000;
// Counted in ticks, not ms, so every step goes through TimeToTickCount. SetUp puts it back to 5000
// ms for each test, while gTimerNow keeps growing from test to test.
Int64 gAnimationNow = 0;
UInt64 TestTimerClock() { return gTimerNow; }
Int64 TestAnimationClock() { return gAnimationNow; }
// Every read moves on by a millisecond, as a busy loop would see it.
Int64 RunningAnimationClock() { return gAnimationNow += TimeToTickCount(1); }

// Repaint target that samples Progress() of the watched animation at the moment of each
// Invalidate, so a test sees the values a paint would have used. The watched animation must be
// alive whenever Invalidate comes, because the pointer is not cleared when it is freed.
class TAnimatedControl : public TNUXUnknownObject, public virtual INUXAnimateControl {
    DECLARE_CLASS(TAnimatedControl, TNUXUnknownObject)
public:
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
IMPLEMENT_CLASS(TAnimatedControl, [](TClassBuilder<TAnimatedControl>& c) { c.Implements<INUXAnimateControl>(); })

// Tells when it is freed.
class TTrackedAnimation : public TNUXAnimation {
    DECLARE_CLASS(TTrackedAnimation, TNUXAnimation)
public:
    // Clears the flag on creation, so one flag can only report the animation that was built with
    // it last. The flag has to outlive the animation, since the destructor writes through the
    // pointer.
    TTrackedAnimation(INUXAnimateControl* AControl, Cardinal ATime, bool* AFreed,
                      TNUXAnimationTransitionMode AMode = ateLinear)
        : TNUXAnimation(AControl, ATime, AMode), FFreed(AFreed)
    {
        *FFreed = false;
    }
    ~TTrackedAnimation() override { *FFreed = true; }

private:
    bool* FFreed;
};
IMPLEMENT_CLASS(TTrackedAnimation)

void FillBitmap(TBitmap* ABitmap, Cardinal APixel)
{
    // Each row is fetched through ScanLine, so neither the row order nor the stride matters.
    // Pixels are written as whole Cardinals, which needs a bitmap of 32 bits per pixel.
    for (Integer y = 0; y < ABitmap->Height(); ++y) {
        auto* row = static_cast<Cardinal*>(ABitmap->ScanLine(y));
        std::fill(row, row + ABitmap->Width(), APixel);
    }
}

class NUXAnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The clocks are in place before the units start, and TearDown stops the units before it
        // takes the clocks away. In any other order unit code could run on a clock that the tests
        // do not step.
        SetTimerClock(&TestTimerClock);
        SetAnimationClock(&TestAnimationClock);
        gAnimationNow = TimeToTickCount(5000);
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIAnimationUnit});
    }
    void TearDown() override
    {
        StopUnits();
        SetAnimationClock(nullptr);
        SetTimerClock(nullptr);
    }
    // Freed flags of tracked animations, alive until the units stop.
    bool FreedA = false, FreedB = false, FreedC = false;
    // Moves the animations' clock on and lets the manager tick once.
    static void Tick(Integer ms)
    {
        // The two clocks move apart on purpose: the animations see ms, the window timers a fixed
        // 10 ms. So Tick(0) still gives the manager a turn, with no animation time gone. The loop
        // then empties the queue, so the timer's work is done when Tick returns.
        gAnimationNow += TimeToTickCount(ms);
        gTimerNow += 10;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
};

TEST_F(NUXAnimationTest, ProgressFollowsTheClockThroughTheCurve)
{
    struct Case {
        TNUXAnimationTransitionMode Mode;
        Integer Elapsed; // of 100 ms
        Single Progress;
    };
    // Elapsed equals percent here, as the duration is 100 ms. Half way tells the curves apart:
    // 0.984375 is 63/64, nearly done, while the tanh curve is at its middle. Tanh itself comes
    // near its limits without reaching them, so the rows for 0 and 100 check that the curve still
    // meets 0 and 1.
    const Case cases[] = {
        {ateLinear, 25, 0.25f},
        {ateLinear, 50, 0.5f},
        {ateAccelerateDecelerate, 50, 0.984375f},
        {ateAccelerateDecelerate, 0, 0.0f},
        {ateTanh, 50, 0.5f},
        {ateTanh, 0, 0.0f},
        {ateTanh, 100, 1.0f},
    };
    for (const Case& c : cases) {
        TAnimatedControl control;
        auto* animation = New<TNUXAnimation>(&control, 100, c.Mode);
        // The row with 100 elapsed ms ends the animation inside Tick. Without this it would be
        // freed there, and the Free below would be a second one.
        animation->SetFreeOnTerminate(false);
        control.Watched = animation;
        animation->Run();
        Tick(c.Elapsed);
        // back() on an empty vector is undefined, so a missing repaint has to stop the test here.
        ASSERT_FALSE(control.Progresses.empty());
        EXPECT_NEAR(control.Progresses.back(), c.Progress, 1e-6) << int(c.Mode) << " at " << c.Elapsed;
        Free(animation);
    }
}

TEST_F(NUXAnimationTest, TheManagerTicksUntilTheEndThenFreesTheAnimationAndStops)
{
    TAnimatedControl control;
    bool& freed = FreedA;
    auto* animation = New<TTrackedAnimation>(&control, 100, &freed);
    control.Watched = animation;
    animation->Run();
    EXPECT_TRUE(GetAnimationManager()->Enabled());
    // 40 + 40 = 80 of 100 ms leaves the animation running; the third step reaches 120, and
    // progress has to stop at 1 instead of giving 1.2.
    Tick(40);
    Tick(40);
    EXPECT_FALSE(freed);
    // Cleared so that the comparison below covers the last tick alone and proves that it repaints
    // exactly once.
    control.Progresses.clear();
    Tick(40); // past the end: the last repaint shows the end state
    EXPECT_TRUE(freed);
    EXPECT_EQ(control.Progresses, std::vector<Single>({1.0f}));
    EXPECT_FALSE(GetAnimationManager()->Enabled());
    TNUXAnimation* found;
    // The lookup goes by control because the animation pointer is dangling by now.
    EXPECT_FALSE(GetAnimationManager()->Find(&control, found));
}

TEST_F(NUXAnimationTest, RunImmediateLastsTheWholeDurationAndFreesTheAnimation)
{
    // RunImmediate stays in its loop until the duration has passed. On the hand-stepped clock no
    // time would pass inside the call, so this clock moves on with each read.
    SetAnimationClock(&RunningAnimationClock);
    TAnimatedControl control;
    bool& freed = FreedA;
    auto* animation = New<TTrackedAnimation>(&control, 50, &freed, ateAccelerateDecelerate);
    control.Watched = animation;
    animation->RunImmediate();
    EXPECT_TRUE(freed);
    // At 1 ms per read about 50 reads fit into the 50 ms. The bound of 40 leaves room for reads
    // that bring no repaint.
    ASSERT_GE(control.Progresses.size(), 40u) << "one update per millisecond at least";
    EXPECT_EQ(control.Progresses.back(), 1.0f);
    // The first repaint has to come near the start. The bound is wider than the 1/50 of a linear
    // run because this curve rises fast at the beginning.
    EXPECT_LT(control.Progresses.front(), 0.2f);
}

TEST_F(NUXAnimationTest, FinishingShowsTheEndStateAndRestartingBeginsAgain)
{
    TAnimatedControl control;
    auto* animation = New<TNUXAnimation>(&control, 100, ateLinear);
    animation->SetFreeOnTerminate(false);
    control.Watched = animation;
    animation->Run();
    Tick(30);
    animation->SetFinished(true);
    EXPECT_EQ(control.Progresses.back(), 1.0f);
    // Base for the counts below; the same state set twice must not add a repaint.
    const int invalidates = control.Invalidates;
    animation->SetFinished(true);
    EXPECT_EQ(control.Invalidates, invalidates) << "unchanged: nothing";

    // Going back to unfinished drops the 30 ms already run. The repaint shows 0 at once, and the
    // next 20 ms give 0.2, not 0.5.
    animation->SetFinished(false);
    EXPECT_EQ(control.Progresses.back(), 0.0f);
    Tick(20);
    EXPECT_NEAR(control.Progresses.back(), 0.2f, 1e-6);

    // Terminating once more invalidates with the end state, and only once.
    animation->Terminate();
    EXPECT_EQ(control.Progresses.back(), 1.0f);
    animation->Terminate();
    // The three are the restart at 0.0, the tick at 0.2 and the first Terminate at 1.0. The second
    // Terminate adds none.
    EXPECT_EQ(control.Invalidates, invalidates + 3);
    Free(animation);
}

TEST_F(NUXAnimationTest, RunningAgainContinuesWhereTheAnimationWas)
{
    TAnimatedControl control;
    auto* animation = New<TNUXAnimation>(&control, 100, ateLinear);
    animation->SetFreeOnTerminate(false);
    control.Watched = animation;
    animation->Run();
    Tick(40);
    gAnimationNow += TimeToTickCount(500); // a pause that does not count
    // The clock moved without a message loop, so the manager last saw 40 ms. Run keeps those and
    // counts on from now: 40 + 10 gives 0.5, while a counted pause would give 550 of 100 ms and
    // progress 1.
    animation->Run();
    Tick(10);
    EXPECT_NEAR(control.Progresses.back(), 0.5f, 1e-6);
    Free(animation);
}

TEST_F(NUXAnimationTest, AZeroDurationIsOverAtOnce)
{
    TAnimatedControl control;
    auto* animation = New<TNUXAnimation>(&control, 0, ateTanh);
    animation->SetFreeOnTerminate(false);
    // The clock stands still, so the loop has to end without any time passing. A plain elapsed /
    // duration would be 0 / 0 here, yet progress must be 1.
    animation->RunImmediate();
    EXPECT_TRUE(animation->Finished());
    EXPECT_EQ(animation->Progress(), 1.0f);
    Free(animation);
}

TEST_F(NUXAnimationTest, OneAnimationPerControl)
{
    TAnimatedControl control, other;
    bool &firstFreed = FreedA, &otherFreed = FreedB, &secondFreed = FreedC;
    auto* first = New<TTrackedAnimation>(&control, 100, &firstFreed);
    auto* kept = New<TTrackedAnimation>(&other, 100, &otherFreed);
    first->Run();
    kept->Run();
    auto* second = New<TTrackedAnimation>(&control, 100, &secondFreed);
    // Running a second animation for the same control ends and frees the first. The one of the
    // other control stays, so the replacement goes by control.
    second->Run();
    EXPECT_TRUE(firstFreed);
    EXPECT_FALSE(otherFreed);
    TNUXAnimation* found;
    ASSERT_TRUE(GetAnimationManager()->Find(&control, found));
    EXPECT_EQ(found, second);
    // Both animations are still running here, since no tick came. TearDown stops the units once
    // more, so the test relies on StopUnits allowing a second call.
    StopUnits();
    EXPECT_TRUE(otherFreed && secondFreed) << "the unit's shutdown frees the running animations";
}

TEST_F(NUXAnimationTest, FindAndRemoveOwnerGoByControlAndTag)
{
    TAnimatedControl control;
    bool &taggedFreed = FreedA, &plainFreed = FreedB;
    // Another tag of the same control counts as another control's animation.
    struct TTagged : TTrackedAnimation {
        using TTrackedAnimation::TTrackedAnimation;
        // True lets two animations of one control run side by side. With tags 7 and 0 both stay
        // listed; with equal tags the newer one would replace the older.
        bool IsCompatible(TNUXAnimation* A) override { return A->Tag() != Tag(); }
    };
    auto* tagged = New<TTagged>(&control, 100, &taggedFreed);
    tagged->SetTag(7);
    auto* plain = New<TTagged>(&control, 100, &plainFreed);
    plain->SetFreeOnTerminate(false); // must not be found again and again
    tagged->Run();
    plain->Run();
    TNUXAnimation* found;
    EXPECT_TRUE(GetAnimationManager()->Find(&control, found, 7));
    EXPECT_EQ(found, tagged);
    // Without a tag argument Find looks for the default tag, which plain still has because SetTag
    // was not called on it.
    EXPECT_TRUE(GetAnimationManager()->Find(&control, found));
    EXPECT_EQ(found, plain);

    // RemoveOwner goes by the default tag as well: plain is finished and taken off the list, but
    // lives on as its FreeOnTerminate is off. The tagged one stays listed, and the units' stop in
    // TearDown frees it.
    GetAnimationManager()->RemoveOwner(&control);
    EXPECT_FALSE(GetAnimationManager()->Find(&control, found));
    EXPECT_TRUE(plain->Finished());
    EXPECT_FALSE(plainFreed);
    EXPECT_FALSE(taggedFreed);
    GetAnimationManager()->RemoveOwner(nullptr);
    // It is not run and owns no animation, so passing it must leave the list alone, just as null
    // does.
    TNUXAnimation notAControl(nullptr, 1, ateLinear);
    GetAnimationManager()->RemoveOwner(&notAControl);
    EXPECT_TRUE(GetAnimationManager()->Find(&control, found, 7));
    Free(plain);
}

// --- Bitmap animations -----------------------------------------------------------

class NUXBitmapAnimationTest : public NUXAnimationTest {
protected:
    // Paints both pictures, runs the animation for AElapsed ms and draws it
    // into R on the 6 x 3 surface filled with Background.
    static constexpr Cardinal Background = 0xFF101010;
    // Both picture colours are opaque and compared exactly in Row, so a blended pixel shows as '?'
    // and not as one of the letters.
    static constexpr Cardinal OldPixel = 0xFF0000FF;
    static constexpr Cardinal NewPixel = 0xFF00FF00;
    // The default R is 4 x 1 and leaves a border of one pixel all round, so drawing outside it
    // would overwrite background. The caller frees the animation.
    void DrawAt(TNUXCustomBitmapAnimation* AAnimation, Integer AElapsed, const TRect& R = {1, 1, 5, 2})
    {
        // Both frames are allocated from the same R that Draw gets, because pictures of another
        // size finish the animation instead of being drawn.
        FillBitmap(AAnimation->AllocateFrame1(R), OldPixel);
        FillBitmap(AAnimation->AllocateFrame2(R), NewPixel);
        AAnimation->SetFreeOnTerminate(false);
        AAnimation->Run();
        Tick(AElapsed);
        Surface.Fill(Background);
        AAnimation->Draw(Surface.DC(), R);
    }
    // The middle row as O (old), N (new), '.' (background) or '?'.
    std::string Row() const
    {
        std::string s;
        for (Integer x = 0; x < 6; ++x) {
            const Cardinal p = Surface.At(x, 1);
            s += p == OldPixel ? 'O' : p == NewPixel ? 'N' : p == Background ? '.' : '?';
        }
        return s;
    }
    TAnimatedControl Control;
    TSurface Surface{6, 3};
};

TEST_F(NUXBitmapAnimationTest, PicturesThatDoNotFitFinishTheAnimationInsteadOfDrawing)
{
    auto* animation = New<TNUXBitmapFadingAnimation>(&Control, 100, ateLinear);
    animation->SetFreeOnTerminate(false);
    animation->AllocateFrame1({0, 0, 4, 1});
    // Only this height differs from the rectangle, and one misfit is enough: nothing is drawn, not
    // even the picture that would fit.
    animation->AllocateFrame2({0, 0, 4, 2});
    Surface.Fill(Background);
    animation->Draw(Surface.DC(), {1, 1, 5, 2});
    EXPECT_TRUE(animation->Finished());
    EXPECT_EQ(animation->Progress(), 1.0f);
    EXPECT_EQ(Surface.Mask(Background), "......\n......\n......\n");
    Free(animation);
}

TEST_F(NUXBitmapAnimationTest, FadingMixesByteByByte)
{
    auto* animation = New<TNUXBitmapFadingAnimation>(&Control, 100, ateLinear);
    FillBitmap(animation->AllocateFrame1({0, 0, 2, 1}), 0xFF2040C0);
    FillBitmap(animation->AllocateFrame2({0, 0, 2, 1}), 0x80000080);
    animation->SetFreeOnTerminate(false);
    animation->Run();
    // Half of 255 is 127.5, cut to 127, so the first picture weighs 255 - 127 = 128.
    Tick(50); // t = 127
    // A cleared surface adds nothing beneath half transparent pixels, so the frame can be compared
    // as it is.
    Surface.Fill(0);
    animation->Draw(Surface.DC(), {0, 0, 2, 1});
    const auto m = [](Byte x, Byte y) { return Cardinal(TNUXPixel::Multiply(x, y)); };
    // Alpha is mixed like the colours: first x 128 + second x 127. Red and green of the second
    // picture are 0, so their second terms are left out. Going through Multiply gives each product
    // that function's rounding.
    const Cardinal mixed = ((m(0xFF, 128) + m(0x80, 127)) << 24) | (m(0x20, 128) << 16) | (m(0x40, 128) << 8) |
                           (m(0xC0, 128) + m(0x80, 127));
    EXPECT_EQ(Surface.At(0, 0), mixed);
    EXPECT_EQ(Surface.At(2, 0), 0u);

    Surface.Fill(0);
    EXPECT_TRUE(GetAnimationManager()->Draw(&Control, Surface.DC(), {0, 0, 2, 1}));
    EXPECT_EQ(Surface.At(0, 0), mixed) << "the manager draws the control's frame";
    EXPECT_FALSE(GetAnimationManager()->Draw(&Control, Surface.DC(), {0, 0, 2, 1}, 1)) << "another tag";

    animation->SetFinished(true);
    Surface.Fill(0);
    animation->Draw(Surface.DC(), {0, 0, 2, 1});
    EXPECT_EQ(Surface.At(1, 0), 0x80000080u) << "the end is the second picture exactly";
    Free(animation);
}

TEST_F(NUXBitmapAnimationTest, SlidesMoveBothPicturesWithinTheRectangle)
{
    struct Case {
        TNUXBitmapSlideAnimationMode Mode;
        Integer Elapsed;
        const char* Row;
    };
    // The rectangle is 4 pixels wide, so at 50 of 100 ms the pictures have moved by 2 pixels and
    // at 25 ms by 1. The new picture follows the old one edge to edge.
    const Case cases[] = {
        {samLeftToRight, 0, ".OOOO."},
        {samLeftToRight, 50, ".NNOO."},
        {samLeftToRight, 100, ".NNNN."},
        {samRightToLeft, 25, ".OOON."},
        {samRightToLeft, 100, ".NNNN."},
    };
    for (const Case& c : cases) {
        auto* animation = New<TNUXBitmapSlideAnimation>(c.Mode, &Control, 100, ateLinear);
        DrawAt(animation, c.Elapsed);
        EXPECT_EQ(Row(), c.Row) << int(c.Mode) << " at " << c.Elapsed;
        EXPECT_EQ(Surface.Mask(Background), "......\n.####.\n......\n") << "nothing outside the rectangle";
        Free(animation);
    }
    auto* down = New<TNUXBitmapSlideAnimation>(samTopToBottom, &Control, 100, ateLinear);
    // One pixel wide and two high: half way is one row, with the new picture coming in from above.
    DrawAt(down, 50, {1, 0, 2, 2});
    EXPECT_EQ(Surface.At(1, 0), NewPixel);
    EXPECT_EQ(Surface.At(1, 1), OldPixel);
    Free(down);
}

TEST_F(NUXBitmapAnimationTest, PaperSlideMovesTheOldPictureOverTheNewOne)
{
    // Both opacities 1: opaque. The old picture has moved by half its width,
    // the new one is still (1 - 0.5) x 0.5 of its width on.
    auto* forward = New<TNUXBitmapPaperSlideAnimation>(samLeftToRight, &Control, 100, false, 1.0f, 1.0f, 0.5f);
    DrawAt(forward, 50);
    // In pixels, the old picture starts at x = 1 + 2 = 3 and the new one at x = 1 + 1 = 2. That
    // leaves background at x = 1, and from x = 3 the old one covers the new.
    EXPECT_EQ(Row(), "..NOO.");
    Free(forward);

    // Backwards the old picture starts outside and comes back in.
    auto* backward = New<TNUXBitmapPaperSlideAnimation>(samRightToLeft, &Control, 100, true, 1.0f, 1.0f, 0.0f);
    DrawAt(backward, 0);
    // Playing backwards turns the progress round: it starts at 1 and falls to 0.
    EXPECT_EQ(backward->Progress(), 1.0f);
    EXPECT_EQ(Row(), ".NNNN.");
    Free(backward);
    auto* back2 = New<TNUXBitmapPaperSlideAnimation>(samRightToLeft, &Control, 100, true, 1.0f, 1.0f, 0.0f);
    DrawAt(back2, 75);
    // After 75 ms the progress is 0.25, so the old picture is still 0.25 x 4 = 1 pixel left of its
    // place. The new one shows in the last column; its shift factor of 0 keeps it still.
    EXPECT_EQ(Row(), ".OOON.") << "three quarters back";
    Free(back2);

    // Opacities: the old picture fades towards its opacity, the new one rises
    // from its own.
    auto* faded = New<TNUXBitmapPaperSlideAnimation>(samLeftToRight, &Control, 100, false, 0.0f, 0.0f, 0.0f);
    DrawAt(faded, 0);
    // Both opacities are 0, yet the old picture is solid at the start: its opacity is the value it
    // reaches at the end of the slide.
    EXPECT_EQ(Row(), ".OOOO.");
    Free(faded);
    auto* half = New<TNUXBitmapPaperSlideAnimation>(samLeftToRight, &Control, 100, false, 0.0f, 0.0f, 0.0f);
    DrawAt(half, 50);
    // The new one at alpha Round(0.5 x 255) = 128 over the background where
    // the old one has gone: green 128 + 16 x 127 / 255.
    const Cardinal newHalf = Surface.At(1, 1);
    // 128 from the new pixel and 255 x 127 / 255 from the background add up to 255, so the surface
    // stays opaque.
    EXPECT_EQ(newHalf >> 24, 0xFFu);
    EXPECT_NEAR(Integer((newHalf >> 8) & 0xFF), 136, 1);
    // The new pixel has no blue, which leaves the background's share alone: 16 x 127 / 255, about
    // 8. The tolerance of 1 takes up rounding.
    EXPECT_NEAR(Integer(newHalf & 0xFF), 8, 1);
    Free(half);
}

} // namespace
