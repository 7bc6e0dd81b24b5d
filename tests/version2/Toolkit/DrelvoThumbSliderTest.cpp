/*
 * Drives a thumb slider on the headless desktop and checks the position it takes, the events it
 * raises and the pixels it paints. The tests share one piece of arithmetic: the thumb is 7 pixels
 * long, so the track is the slider's length less 7, and a coordinate counts from 3, the middle of
 * the thumb. Make builds a slider on the host form and ties its events to the fixture's counter
 * and list. Mouse and wheel input takes effect when the messages are pumped, so a Pump stands
 * between an input and its check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestEvents.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoThumbSlider.h"

namespace v2 {
namespace {

// The defaulted comparison lets a test compare the whole list of moves, order included, with one
// EXPECT_EQ.
struct TMoveSeen {
    Integer Position;
    TMoveType Type;
    bool operator==(const TMoveSeen&) const = default;
};

class V2DrelvoThumbSliderTest : public TDrelvoToolkitTest {
protected:
    // The orientation is set before the bounds because the least thickness depends on it: a
    // vertical slider given a width of 5 becomes wider. The handlers come last, so building the
    // slider records nothing.
    TDrelvoThumbSlider* Make(TMySliderType AOrientation, Integer AWidth, Integer AHeight)
    {
        auto* slider = New<TDrelvoThumbSlider>(Host);
        slider->SetParent(Host);
        slider->SetOrientation(AOrientation);
        slider->SetBounds(10, 10, AWidth, AHeight);
        slider->OnChange = Changed.Event();
        slider->OnMove = Moved.Event();
        return slider;
    }
    // A click later than a double click would be.
    static void ClickOn(TControl* AControl, Integer X, Integer Y, TPointerButton AButton = TPointerButton::Left)
    {
        Advance(600);
        Headless().Click(ToPOINT(AControl->ClientToScreen({X, Y})), AButton);
        Pump();
    }
    static uint32_t At(TControl* AControl, Integer X, Integer Y)
    {
        // Pending painting must be done before the screen is read. The mask drops the top byte,
        // leaving 0xRRGGBB.
        Pump();
        const TPoint p = AControl->ClientToScreen({X, Y});
        return Headless().ScreenImage({p.X, p.Y, p.X + 1, p.Y + 1}).Row(0)[0] & 0xFFFFFF;
    }

    Integer Changes = 0;
    std::vector<TMoveSeen> Moves;
    TEventFunction<TNotifyEvent> Changed{[this](TObject*) { ++Changes; }};
    TEventFunction<TOnHintMove> Moved{[this](TObject*, Integer APos, TMoveType AType) { Moves.push_back({APos, AType}); }};
};

} // namespace

TEST_F(V2DrelvoThumbSliderTest, CoordinatesMapOntoTheTrackLessTheThumb)
{
    MakeHost();
    // Positions run from MinValue to MinValue + Count, and coordinates off the track are held to
    // its ends. With the magnet, 96 gives 93 * 1000 / 193, about 482, which is within 25 of 500
    // and snaps; 90 gives about 451 and stays.
    const struct {
        TMySliderType Orientation;
        Integer Width, Height, Count, MinValue;
        bool Inverse, Magnet;
        Integer Coordinate;
        double Expected;
    } cases[] = {
        // 100 high, thumb 7: the track is 93 long.
        {st1Vertical, 20, 100, 10, 0, false, false, 3, 0},
        {st1Vertical, 20, 100, 10, 0, false, false, 0, 0},
        {st1Vertical, 20, 100, 10, 0, false, false, 96, 10},
        {st1Vertical, 20, 100, 10, 0, false, false, 250, 10},
        {st1Vertical, 20, 100, 10, 0, false, false, 49, 46 * 10 / 93.0},
        {st1Vertical, 20, 100, 10, 5, false, false, 96, 15},
        {st1Vertical, 20, 100, 10, 0, true, false, 3, 10},
        {st1Vertical, 20, 100, 10, 0, true, false, 96, 0},
        // Count 1000 on 200 wide: the magnet at 500 takes what lies within 25.
        {st2Horizontal, 200, 20, 1000, 0, false, true, 96, 500},
        {st2Horizontal, 200, 20, 1000, 0, false, true, 90, 87 * 1000 / 193.0},
        // No track left: the minimum, whatever the coordinate.
        {st2Horizontal, 7, 20, 10, 4, false, false, 5, 4},
        {st2Horizontal, 5, 20, 10, 4, true, true, 2, 4},
        {st2Horizontal, 0, 20, 10, 4, false, false, 0, 4},
    };
    for (const auto& c : cases) {
        auto* slider = Make(c.Orientation, c.Width, c.Height);
        slider->SetCount(c.Count);
        slider->SetMinValue(c.MinValue);
        // Both flags are set, so a case works for either orientation.
        slider->SetHorizontalInverse(c.Inverse);
        slider->SetVerticalInverse(c.Inverse);
        slider->SetMagnetActive(c.Magnet);
        slider->SetMagnetValue(500);
        EXPECT_NEAR(slider->PositionAt(c.Coordinate), c.Expected, 1e-9)
            << c.Width << " x " << c.Height << " at " << c.Coordinate;
        Free(slider);
    }

    // A vertical slider turned from a horizontal one may be 0 wide: no magnet
    // then, rather than one that takes every position.
    auto* thin = Make(st2Horizontal, 0, 100);
    // Turning the slider does not apply the least thickness, which is how the width stays 0 here.
    // Make with st1Vertical would have widened it.
    thin->SetOrientation(st1Vertical);
    ASSERT_EQ(thin->Width(), 0);
    thin->SetMagnetActive(true);
    thin->SetMagnetValue(50);
    EXPECT_NEAR(thin->PositionAt(20), 17 * 100 / 93.0, 1e-9);
}

TEST_F(V2DrelvoThumbSliderTest, ASliderNoLongerThanItsThumbStaysAtItsMinimumWhenClicked)
{
    MakeHost();
    Integer errors = 0;
    // An exception raised while a message is handled goes to the application's handler and would
    // not fail the test by itself, so it is counted.
    TEventFunction<TExceptionEvent> failed([&](TObject*, Exception&) { ++errors; });
    Application->SetOnException(failed.Event());
    auto* slider = Make(st2Horizontal, 7, 20);
    slider->SetMinValue(3);
    // The position starts off the minimum, so the click has to move it for the last check to hold.
    slider->SetPosition(8);
    ClickOn(slider, 3, 10);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(slider->Position(), 3);
}

TEST_F(V2DrelvoThumbSliderTest, APressOnTheThumbGrabsItWhereItIsElsewhereItJumps)
{
    MakeHost();
    auto* slider = Make(st1Vertical, 20, 100);
    slider->SetCount(10);
    slider->SetPosition(5);
    Changes = 0;
    // Position 5 of 10 puts the thumb at 46 on the 93 pixel track, so 3 + 46 is its middle.
    const TPoint thumb = slider->ClientToScreen({10, 3 + 46});
    Headless().MoveMouse(ToPOINT(thumb));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(slider->Position(), 5);
    EXPECT_TRUE(Moves.empty()) << "no start for a grab";
    // 65 * 10 / 93 is 6.99, which rounds to 7.
    Headless().MoveMouse(ToPOINT(slider->ClientToScreen({10, 3 + 65})));
    Pump();
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(slider->Position(), 7);
    EXPECT_EQ(Moves, (std::vector<TMoveSeen>{{7, mtMove}, {7, mtStop}}));
    EXPECT_EQ(Changes, 1);

    Moves.clear();
    // The thumb is now at 65, far from this click, so the slider jumps: 9 * 10 / 93 is 0.97,
    // position 1. Unlike the grab, a jump reports mtStart.
    ClickOn(slider, 10, 3 + 9);
    EXPECT_EQ(slider->Position(), 1);
    EXPECT_EQ(Moves, (std::vector<TMoveSeen>{{1, mtStart}, {1, mtStop}}));
    EXPECT_EQ(slider->Focused(), true) << "a left click takes the focus";
}

TEST_F(V2DrelvoThumbSliderTest, JumpAtMouseUpMovesOnlyThePendingPositionUntilRelease)
{
    MakeHost();
    // A width of 107 leaves a track of 100, so with the default count of 100 a pixel is one
    // position.
    auto* slider = Make(st2Horizontal, 107, 20);
    slider->SetJumpAtMouseUp(true);
    Headless().MoveMouse(ToPOINT(slider->ClientToScreen({3 + 20, 10})));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(ToPOINT(slider->ClientToScreen({3 + 40, 10})));
    Pump();
    EXPECT_EQ(slider->Position(), 0);
    EXPECT_EQ(slider->DisplayedPosition(), 40);
    EXPECT_EQ(Changes, 0);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(slider->Position(), 40);
    EXPECT_EQ(slider->DisplayedPosition(), 40);
    EXPECT_EQ(Changes, 1);

    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(slider->Position(), 40) << "the wheel does nothing";
}

TEST_F(V2DrelvoThumbSliderTest, TheWheelStepsTowardsWhereTheThumbGoesUp)
{
    MakeHost();
    // Position 0 is at the top of a vertical slider, so wheel up lowers the position there and
    // raises it on a horizontal one. The inverse flag swaps both.
    const struct {
        TMySliderType Orientation;
        bool Inverse;
        Integer AfterUp;
    } cases[] = {{st2Horizontal, false, 11}, {st2Horizontal, true, 9}, {st1Vertical, false, 9}, {st1Vertical, true, 11}};
    for (const auto& c : cases) {
        auto* slider = Make(c.Orientation, 103, 103);
        slider->SetHorizontalInverse(c.Inverse);
        slider->SetVerticalInverse(c.Inverse);
        slider->SetPosition(10);
        Headless().MoveMouse(ToPOINT(Centre(slider)));
        Pump();
        Headless().TurnWheel(120);
        Pump();
        EXPECT_EQ(slider->Position(), c.AfterUp) << c.Orientation << c.Inverse;
        Headless().TurnWheel(-120);
        Pump();
        EXPECT_EQ(slider->Position(), 10);
        Free(slider);
    }
}

TEST_F(V2DrelvoThumbSliderTest, ARightClickGoesToTheDefaultValueUnlessItIsNegative)
{
    MakeHost();
    auto* slider = Make(st2Horizontal, 103, 20);
    slider->SetPosition(20);
    slider->SetDefaultValue(50);
    // A jump to this point would give 77 * 100 / 96, about 80, so neither 50 nor 20 can come from
    // the click's place.
    ClickOn(slider, 80, 10, TPointerButton::Right);
    EXPECT_EQ(slider->Position(), 50);
    slider->SetPosition(20);
    slider->SetDefaultValue(-1);
    ClickOn(slider, 80, 10, TPointerButton::Right);
    EXPECT_EQ(slider->Position(), 20);
}

TEST_F(V2DrelvoThumbSliderTest, TicksFallEveryTrackLengthTimesPageSizeOverCount)
{
    MakeHost();
    auto* slider = Make(st1Vertical, 20, 100);
    slider->SetCount(10);
    slider->SetPosition(5);
    // Every 9.3 pixels from 3, rounded; on both sides.
    const std::vector<Integer> ticks{3, 12, 22, 31, 40, 50, 59, 68, 77, 87, 96};
    for (Integer y = 0; y < 100; ++y) {
        const bool tick = std::find(ticks.begin(), ticks.end(), y) != ticks.end();
        EXPECT_EQ(At(slider, 1, y) == 0, tick) << y;
        EXPECT_EQ(At(slider, 18, y) == 0, tick) << y;
    }
    EXPECT_EQ(At(slider, 3, 5), 0xE3DFE0u) << "no tick past the mark size";
    // The thumb at half of 93 (46.5, rounded to even): rows 46 to 52.
    const uint32_t border = 0x808080;
    EXPECT_EQ(At(slider, 10, 46), border);
    EXPECT_EQ(At(slider, 10, 52), border);
    EXPECT_NE(At(slider, 10, 53), border);
    EXPECT_EQ(At(slider, 4, 49), border) << "the thumb from a pixel past the marks";
    EXPECT_NE(At(slider, 3, 49), border);

    slider->SetEnabled(false);
    EXPECT_EQ(At(slider, 1, 3), 0x808080u) << "grey ticks";
    EXPECT_NE(At(slider, 10, 46), border) << "no thumb";

    // A huge count puts a tick on every pixel, quickly.
    slider->SetCount(2000000000);
    EXPECT_EQ(At(slider, 1, 50), 0x808080u);
    // Row 51 had no tick at a count of 10, so this is the row that shows the ticks have closed up.
    EXPECT_EQ(At(slider, 1, 51), 0x808080u);
}

TEST_F(V2DrelvoThumbSliderTest, CountMinimumAndThicknessKeepTheirBounds)
{
    MakeHost();
    auto* slider = Make(st1Vertical, 5, 100);
    EXPECT_EQ(slider->Width(), 2 * 3 + 11) << "marks of 3 on both sides and 11";
    slider->SetShowMarks(false);
    slider->SetWidth(5);
    EXPECT_EQ(slider->Width(), 11);
    slider->SetShowMarks(true);
    EXPECT_EQ(slider->Width(), 17) << "the rule is applied again";

    slider->SetCount(0);
    EXPECT_EQ(slider->Count(), 1);
    slider->SetCount(10);
    slider->SetPosition(8);
    // The range becomes 20 to 30 and lifts 8 to 20. With a minimum of -20 it is -20 to -10, so 20
    // comes down to the upper end.
    slider->SetMinValue(20);
    EXPECT_EQ(slider->Position(), 20);
    slider->SetMinValue(-20);
    EXPECT_EQ(slider->Position(), -10);
}

} // namespace v2
