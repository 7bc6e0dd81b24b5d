// The scroll box: ranges from its children, bars that appear when the
// children reach past the view, and scrolling by the bars, the wheel and the
// scroll messages.
#include <gtest/gtest.h>

#include "platform/win/SystemSettings.h"
#include "platform/win/Windows.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

class ScrollBoxTest : public TControlsTest {
protected:
    // A box of 200 x 150 at the host's origin (screen 100, 100).
    TScrollBox* MakeBox()
    {
        auto* box = MakeRoot<TScrollBox>(200, 150);
        Pump();
        return box;
    }
    static POINT Screen(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen(TPoint{X, Y});
        return POINT{p.X, p.Y};
    }
    // The way is cut into four steps with a pump after each, so the control sees a moving mouse
    // and not one jump. Multiplying before dividing makes step 4 land exactly on ATo. Both points
    // are client coordinates of AControl.
    static void Drag(TControl* AControl, TPoint AFrom, TPoint ATo)
    {
        Headless().MoveMouse(Screen(AControl, AFrom.X, AFrom.Y));
        Pump();
        Headless().PressButton();
        Pump();
        for (Integer step = 1; step <= 4; ++step) {
            Headless().MoveMouse(Screen(AControl, AFrom.X + (ATo.X - AFrom.X) * step / 4,
                                        AFrom.Y + (ATo.Y - AFrom.Y) * step / 4));
            Pump();
        }
        Headless().ReleaseButton();
        Pump();
    }
    // Taken from the system metrics, so the expectations hold for any bar thickness.
    const Integer Side = GetSystemMetrics(SM_CXVSCROLL);
};

} // namespace

TEST_F(ScrollBoxTest, BarsAppearOnlyForChildrenPastTheView)
{
    TScrollBox* box = MakeBox();
    auto* child = Add<TBox>(box, u"Child", Bounds(8, 8, 100, 100));
    Pump();
    EXPECT_FALSE(box->Bar(sbHorizontal)->Visible());
    EXPECT_FALSE(box->Bar(sbVertical)->Visible());
    EXPECT_EQ(box->ViewRect(), (TRect{0, 0, 200, 150}));

    child->SetHeight(200); // taller only: the vertical bar narrows the view
    Pump();
    EXPECT_FALSE(box->Bar(sbHorizontal)->Visible());
    EXPECT_TRUE(box->Bar(sbVertical)->Visible());
    // The range ends at the child's far edge: top 8 plus height 200.
    EXPECT_EQ(box->VertScrollBar()->Range(), 208);
    EXPECT_EQ(box->MaxPosition(sbVertical), 208 - 150);
    EXPECT_EQ(box->Bar(sbVertical)->BoundsRect(), (TRect{200 - Side, 0, 200, 150}));

    // The child's right edge is now at 200 - Side + 1. That still fits the full 200 pixels, so the
    // horizontal bar comes only because the vertical one already takes its strip.
    child->SetWidth(200 - Side - 8 + 1); // one pixel under the bar calls for the other bar
    Pump();
    EXPECT_TRUE(box->Bar(sbHorizontal)->Visible());
    EXPECT_EQ(box->ViewRect(), (TRect{0, 0, 200 - Side, 150 - Side}));
    EXPECT_EQ(box->Bar(sbHorizontal)->BoundsRect(), (TRect{0, 150 - Side, 200 - Side, 150}));

    // Each bar narrows the view for the other, so both have to be judged again from the full view:
    // the child now ends at 58 and needs neither.
    child->SetBounds(8, 8, 50, 50);
    Pump();
    EXPECT_FALSE(box->Bar(sbHorizontal)->Visible());
    EXPECT_FALSE(box->Bar(sbVertical)->Visible());
}

TEST_F(ScrollBoxTest, ScrollingMovesTheChildrenWithinTheRangesAndShrinkingTakesThePositionBack)
{
    TScrollBox* box = MakeBox();
    auto* child = Add<TBox>(box, u"Child", Bounds(8, 8, 400, 300));
    Pump();
    const TPoint max{box->MaxPosition(sbHorizontal), box->MaxPosition(sbVertical)};
    // Both bars are shown, so each direction loses Side from its view.
    EXPECT_EQ(max, (TPoint{408 - (200 - Side), 308 - (150 - Side)}));

    // The children are really moved: the child's left goes from 8 to -22. The range adds the
    // position back, -22 + 400 + 30 = 408, or it would shrink with each scroll.
    box->ScrollTo({30, 40});
    EXPECT_EQ(child->BoundsRect(), Bounds(8 - 30, 8 - 40, 400, 300));
    EXPECT_EQ(box->HorzScrollBar()->Range(), 408) << "the range is the unscrolled extent";
    // Each coordinate is clamped by itself: -5 becomes 0 and 10000 the largest position.
    box->ScrollTo({-5, 10000});
    EXPECT_EQ(box->ScrollPosition(), (TPoint{0, max.Y}));
    EXPECT_EQ(child->Top(), 8 - max.Y);

    // Only the height fits again, 8 + 100 = 108. The width of 400 keeps its bar, and X is 0
    // already from the clamped scroll.
    child->SetHeight(100); // everything fits again: back to the top
    Pump();
    EXPECT_EQ(box->ScrollPosition(), (TPoint{0, 0}));
    EXPECT_EQ(child->Top(), 8);
}

TEST_F(ScrollBoxTest, ScrollMessagesTakeTheirCodes)
{
    TScrollBox* box = MakeBox();
    Add<TBox>(box, u"Child", Bounds(0, 0, 100, 1000));
    Pump();
    const Integer page = box->ViewRect().Height(), max = box->MaxPosition(sbVertical);
    // Track travels in the high word of WPARAM and matters to the thumb codes only. The 60000 case
    // needs it read as unsigned: as a signed word it would be -5536 and end at the top instead of
    // at max.
    struct TCase {
        WORD Code, Track;
        Integer Start, Expected;
    };
    // A line is 8 pixels and a page the whole view height. Steps past an end are clamped: a page
    // up from 10 gives 0.
    const TCase cases[] = {
        {SB_LINEDOWN, 0, 0, 8},        {SB_LINEUP, 0, 8, 0},         {SB_LINEUP, 0, 0, 0},
        {SB_PAGEDOWN, 0, 10, 10 + page}, {SB_PAGEUP, 0, 10, 0},      {SB_THUMBTRACK, 123, 0, 123},
        {SB_THUMBPOSITION, 60000, 0, max}, {SB_BOTTOM, 0, 0, max},   {SB_TOP, 0, 50, 0},
        {SB_ENDSCROLL, 0, 50, 50},
    };
    for (const TCase& c : cases) {
        // Every case sets its own start, so the order of the table does not matter.
        box->ScrollTo({0, c.Start});
        SendMessage(box->Handle(), WM_VSCROLL, MAKEWPARAM(c.Code, c.Track), 0);
        EXPECT_EQ(box->ScrollPosition().Y, c.Expected) << "code " << c.Code << " from " << c.Start;
    }
}

TEST_F(ScrollBoxTest, TheThumbFollowsTheMouseAndTheTrackPages)
{
    TScrollBox* box = MakeBox();
    Add<TBox>(box, u"Child", Bounds(0, 0, 100, 600));
    Pump();
    TScrollBoxBar* bar = box->Bar(sbVertical);
    const TRect thumb = bar->ThumbRect();
    EXPECT_EQ(thumb.Top, 0);
    // Integer division: 22500 / 600 gives 37 pixels.
    EXPECT_EQ(thumb.Height(), 150 * 150 / 600) << "the thumb shows the share in view";

    // The thumb can travel 150 - 37 = 113 pixels for 450 positions. Half of that is 56 pixels,
    // which gives 450 * 56 / 113 = 223.
    const Integer free = bar->Height() - thumb.Height();
    Drag(bar, {Side / 2, thumb.Top + 5}, {Side / 2, thumb.Top + 5 + free / 2});
    EXPECT_EQ(box->ScrollPosition().Y, box->MaxPosition(sbVertical) * (free / 2) / free);
    // The thumb is asked for again because the first drag moved it, and the press has to hit it.
    Drag(bar, {Side / 2, bar->ThumbRect().Top + 5}, {Side / 2, 10000});
    EXPECT_EQ(box->ScrollPosition().Y, box->MaxPosition(sbVertical)) << "the thumb stops at the end";

    Headless().Click(Screen(bar, Side / 2, 2)); // above the thumb: a page up
    Pump();
    EXPECT_EQ(box->ScrollPosition().Y, box->MaxPosition(sbVertical) - 150);
}

TEST_F(ScrollBoxTest, TheWheelScrollsThreeLinesANotchAndWithShiftSideways)
{
    TScrollBox* box = MakeBox();
    Add<TBox>(box, u"Child", Bounds(0, 0, 1000, 1000));
    Pump();
    // The box has the focus and is also under the pointer, so the wheel reaches it whichever of
    // the two picks the target.
    SetFocus(box->Handle());
    Headless().MoveMouse(Screen(box, 50, 50));
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    // One notch is three lines of 8 pixels.
    EXPECT_EQ(box->ScrollPosition(), (TPoint{0, 24}));
    // Two notches up would be 48 pixels, but only 24 are left to go back.
    Headless().TurnWheel(WHEEL_DELTA * 2);
    Pump();
    EXPECT_EQ(box->ScrollPosition(), (TPoint{0, 0}));
    Headless().PressKey(VK_SHIFT);
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(box->ScrollPosition(), (TPoint{24, 0}));
}
