/*
 * Checks the toolkit's two timer-driven services, hover tracking and control animations, on a
 * clock that the tests move themselves with Advance and Tick. A small control registers with the
 * mouse tracker from its own mouse move and counts the leaves reported to it. StartAnimation gives
 * such a control an animation between a red and a blue picture, which the tests then step, draw,
 * replace or cut short. Both services are reached through global accessors, and the tests check
 * that their timers stop once nothing is left to follow.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSurface.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"

namespace v2 {
namespace {

// A windowless control that takes part in hover tracking and animations
// the way the Drelvo controls do.
class TTrackedControl : public TGraphicControl,
                        public virtual IDrelvoMouseTracking,
                        public virtual IDrelvoAnimateControl {
public:
    // The bounds are left, top, right and bottom, so {10, 10, 60, 40} makes a control 50 wide and
    // 30 high.
    TTrackedControl(TWinControl* AParent, const TRect& ABounds) : TGraphicControl(AParent)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
    }
    // Runs while the tracking and animation interfaces of this object still exist; the base
    // destructors would be too late for that.
    ~TTrackedControl() override { ControlRemoved(this); }

    bool Hot = false;
    Integer Leaves = 0, Invalidates = 0;

    // The right and bottom edges are outside: in a control 50 wide, x = 49 is a hit and x = 50 is
    // not. A control without a parent is never hit.
    bool IsMouseAtControl() override
    {
        const TPoint p = ScreenToClient(GetMousePos());
        return Parent() && p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height();
    }
    void TrackedMouseEnter() override { Hot = true; }
    void TrackedMouseLeave() override
    {
        Hot = false;
        ++Leaves;
    }
    void Invalidate() override
    {
        ++Invalidates;
        TGraphicControl::Invalidate();
    }

protected:
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override
    {
        TGraphicControl::MouseMove(Shift, X, Y);
        // Hot is set by TrackedMouseEnter, so further moves over a hot control do not add it
        // again.
        if (!Hot)
            GetMouseTracker()->Add(this);
    }
};

class V2DrelvoTimersTest : public TDrelvoToolkitTest {};

// Both controls are hot for a while: entering the second does not end the hover of the first, only
// the tracker's next poll does. The poll asks IsMouseAtControl, so the second control stays hot
// when the first one leaves.
TEST_F(V2DrelvoTimersTest, TheFirstControlLosesItsHoverWithin50msOfTheMouseLeaving)
{
    MakeHost();
    auto* first = new TTrackedControl(Host, {10, 10, 60, 40});
    auto* second = new TTrackedControl(Host, {70, 10, 120, 40});
    EXPECT_FALSE(GetMouseTracker()->Enabled()) << "no timer while nothing is hot";

    MoveTo(Centre(first));
    Pump();
    EXPECT_TRUE(first->Hot);
    EXPECT_TRUE(GetMouseTracker()->Enabled());

    MoveTo(Centre(second));
    Pump();
    EXPECT_TRUE(second->Hot);
    // 49 ms is one short of the poll, and the next millisecond completes the 50.
    Advance(49);
    EXPECT_TRUE(first->Hot) << "the tracker polls every 50 ms";
    Advance(1);
    EXPECT_FALSE(first->Hot);
    EXPECT_EQ(first->Leaves, 1);
    EXPECT_TRUE(second->Hot);

    // A point outside both controls; the poll drops the last hot control and the timer goes off
    // with it.
    MoveTo({600, 600});
    Advance(50);
    EXPECT_FALSE(second->Hot);
    EXPECT_FALSE(GetMouseTracker()->Enabled());
}

// A picture of one colour.
void Fill(TDrelvoBitmap32& ABitmap, Integer AWidth, Integer AHeight, TColor AColor)
{
    ABitmap.SetSize(AWidth, AHeight);
    // TColor keeps blue in its high byte and a pixel starts with blue, so 0x0000FF becomes {0, 0,
    // 255, 255}, opaque red.
    for (Integer i = 0; i < AWidth * AHeight; ++i)
        ABitmap.Pixels()[i] = {Byte(AColor >> 16), Byte(AColor >> 8), Byte(AColor), 255};
}

// Both pictures are 10 x 4, the size of the controls that the animation tests create. The tests do
// not free the returned animator; the manager drops it when the animation ends.
TDrelvoAnimator* StartAnimation(TTrackedControl* AControl, Byte AMode)
{
    TDrelvoAnimator* animator = GetAnimationManager()->CreateAnimator(AControl, AMode);
    Fill(animator->FromImage, 10, 4, 0x0000FF); // red
    Fill(animator->ToImage, 10, 4, 0xFF0000);   // blue
    animator->Start();
    return animator;
}

// Each mode is stopped half way, drawn and compared at one pixel near either side, then run to its
// end. The same control serves all modes, so each animation must be gone before the next starts.
TEST_F(V2DrelvoTimersTest, AnimationsFadeAndSlideBetweenTheTwoPictures)
{
    MakeHost();
    auto* control = new TTrackedControl(Host, {10, 10, 20, 14});
    const Cardinal red = 0xFF0000, blue = 0x0000FF;
    const struct {
        Byte Mode;
        Cardinal Left, Right;
    } cases[] = {
        {0, 0x7F0080, 0x7F0080}, // half of blue over red: round(0.5 x 255) = 128
        {1, 0x80007F, 0x80007F}, // fading out: 255 - 128 of blue
        {2, red, blue},          // from slides out to the left
        {3, blue, red},          // to comes in from the left
    };
    for (const auto& c : cases) {
        TDrelvoAnimator* animator = StartAnimation(control, c.Mode);
        EXPECT_TRUE(GetAnimationManager()->Enabled());
        // Ten ticks of 0.05 bring the position to 0.5.
        Tick(10, 10);
        EXPECT_FLOAT_EQ(animator->Position, 0.5f) << int(c.Mode);
        TTestSurface s(10, 4);
        ASSERT_TRUE(GetAnimationManager()->DrawAnimation(control, s.DC, {0, 0, 10, 4}));
        // Blends by shifts may be one step off in each channel.
        const auto near = [](Cardinal pixel, Cardinal expected) {
            // Only blue (shift 0) and red (shift 16) are compared, as neither picture has green.
            // The casts to Integer let the difference go below zero before abs.
            for (Integer shift : {0, 16})
                if (std::abs(Integer(pixel >> shift & 0xFF) - Integer(expected >> shift & 0xFF)) > 2)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(s.At(1, 1), c.Left)) << int(c.Mode) << std::hex << " " << s.At(1, 1);
        EXPECT_TRUE(near(s.At(8, 1), c.Right)) << int(c.Mode) << std::hex << " " << s.At(8, 1);
        Tick(10, 10);
        EXPECT_EQ(GetAnimationManager()->Count(), 0) << "20 ticks of 0.05 end it";
        EXPECT_FALSE(GetAnimationManager()->Enabled());
        // With the animation gone there is nothing to draw, and false tells the control to paint
        // itself.
        EXPECT_FALSE(GetAnimationManager()->DrawAnimation(control, s.DC, {0, 0, 10, 4}));
    }
}

TEST_F(V2DrelvoTimersTest, ASecondAnimationContinuesFromWhereTheFirstIs)
{
    MakeHost();
    auto* control = new TTrackedControl(Host, {10, 10, 20, 14});
    StartAnimation(control, 0);
    // Six ticks of 0.05 put the fade at 0.3, and the animation in the other mode has to take over
    // at that position instead of 0.
    Tick(6, 10);
    TDrelvoAnimator* again = StartAnimation(control, 1);
    EXPECT_EQ(GetAnimationManager()->Count(), 1);
    EXPECT_NEAR(again->Position, 0.3f, 1e-5);
    EXPECT_EQ(again->Mode, 1);
    EXPECT_EQ(GetAnimationManager()->FindAnimator(control), again);
}

TEST_F(V2DrelvoTimersTest, AResizedControlPaintsNormallyAndItsAnimationEnds)
{
    MakeHost();
    auto* control = new TTrackedControl(Host, {10, 10, 20, 14});
    TDrelvoAnimator* animator = StartAnimation(control, 2);
    TTestSurface s(20, 8);
    // The rectangle is 20 x 8 but the pictures are 10 x 4, so they no longer fit. Drawing only
    // marks the animation as finished; the manager removes it on the next tick, which is why Count
    // is checked after Advance.
    EXPECT_FALSE(GetAnimationManager()->DrawAnimation(control, s.DC, {0, 0, 20, 8}));
    EXPECT_TRUE(animator->Finished());
    Advance(10);
    EXPECT_EQ(GetAnimationManager()->Count(), 0);
}

// The control is animated and hover-tracked at once when it is freed, so both services have to
// forget it, and both timers must stop without waiting for a tick.
TEST_F(V2DrelvoTimersTest, DestroyingAnAnimatingControlStopsTheTimer)
{
    MakeHost();
    auto* control = new TTrackedControl(Host, {10, 10, 20, 14});
    StartAnimation(control, 0);
    MoveTo(Centre(control));
    Pump();
    ASSERT_TRUE(GetMouseTracker()->IsTracked(control));
    Free(control);
    EXPECT_EQ(GetAnimationManager()->Count(), 0);
    EXPECT_FALSE(GetAnimationManager()->Enabled());
    EXPECT_FALSE(GetMouseTracker()->Enabled());
    Tick(3, 50); // no timer reaches the freed control
}

} // namespace
} // namespace v2
