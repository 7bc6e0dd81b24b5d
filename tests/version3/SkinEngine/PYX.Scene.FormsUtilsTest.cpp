// Snapping to forms and monitor edges, toolbar zones and the float arrow's
// place, on two monitors of different sizes.
#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

namespace v3 {
namespace {

using PYXFormsUtilsTest = TTwoMonitorsTest;

// A side within 6 pixels is drawn onto the target, and then starts or ends that are close are
// lined up. For {103, 206} the top goes from 206 to 200 and the left from 103 to 100. In the
// gkRightOf case the bottoms, 196 and 200, are matched by a shift of 4, and the size stays as it
// was.
TEST(PYXMagnetTest, SnapsWithinSixPixelsOnEachSideAndAlignsTheStarts)
{
    const TRect target{100, 100, 300, 200};
    struct TCase {
        TRect Moved;
        Byte Kind;
        TRect Snapped;
    } cases[] = {
        {{103, 206, 203, 256}, gkBelow, {100, 200, 200, 250}},   // 6 below, starts 3 apart
        {{103, 207, 203, 257}, gkNone, {103, 207, 203, 257}},    // 7 below
        {{150, 44, 250, 94}, gkAbove, {150, 50, 250, 100}},      // 6 above, no alignment
        {{306, 120, 356, 196}, gkRightOf, {300, 124, 350, 200}}, // ends 4 apart
        {{43, 100, 94, 150}, gkLeftOf, {49, 100, 100, 150}},
        {{307, 100, 357, 150}, gkNone, {307, 100, 357, 150}},
        {{400, 205, 450, 255}, gkNone, {400, 205, 450, 255}},    // no common extent
        {{300, 205, 350, 255}, gkBelow, {300, 200, 350, 250}},   // corners touching count
    };
    for (const TCase& c : cases) {
        // A copy, because MagnetToRect moves its argument in place. With gkNone it must come back
        // unchanged.
        TRect R = c.Moved;
        EXPECT_EQ(TPYXMagnet::MagnetToRect(R, target), c.Kind) << c.Moved.Left << "," << c.Moved.Top;
        EXPECT_EQ(R, c.Snapped) << c.Moved.Left << "," << c.Moved.Top;
    }
    // The overload for a position and a size must agree with the first case of the table.
    TPoint P{103, 206};
    EXPECT_EQ(TPYXMagnet::MagnetToRect(P, TSize{100, 50}, target), gkBelow);
    EXPECT_EQ(P, (TPoint{100, 200}));
}

// The point is the corner of a 200 by 100 body, so far edges count as well: 1714 + 200 = 1914 is 6
// short of 1920 and snaps to 1720. A top of 944 puts the bottom at 1044, 4 from the panel's top at
// 1040; 977 puts it at 1077, 3 from the screen's end at 1080.
TEST_F(PYXFormsUtilsTest, ScreenEdgesSnapToEveryMonitorsBoundsAndWorkArea)
{
    struct TCase {
        TPoint P;
        TPoint Snapped;
    } cases[] = {
        {{5, 300}, {0, 300}},          // left of the big monitor
        {{1714, 300}, {1720, 300}},
        {{1713, 300}, {1713, 300}},    // 7 from its right edge
        {{500, 944}, {500, 940}},      // onto the panel's top
        {{500, 977}, {500, 980}},      // the screen's bottom, past the panel
        {{1924, 4}, {1920, 0}},        // the small monitor's corner
        {{2686, 100}, {2680, 100}},
    };
    for (const TCase& c : cases) {
        TPoint P = c.P;
        TPYXMagnet::MagnetToScreenEdges(P, TRect{0, 0, 200, 100});
        EXPECT_EQ(P, c.Snapped) << c.P.X << "," << c.P.Y;
    }
}

// Each zone is five pixels deep: columns 0 to 4 at the left and 1915 to 1919 at the right. The
// bottom zone of the big monitor begins at 1040 - 5 = 1035.
TEST_F(PYXFormsUtilsTest, ToolbarZonesLieWithinFivePixelsOfAWorkAreaEdge)
{
    struct TCase {
        TPoint P;
        bool Found;
        TPYXToolbarZone Zone;
    } cases[] = {
        {{4, 500}, true, {0, tsLeft}},
        {{5, 500}, false, {}},
        {{1915, 500}, true, {0, tsRight}},
        {{1914, 500}, false, {}},
        {{900, 4}, true, {0, tsTop}},
        {{900, 1035}, true, {0, tsBottom}}, // the panel's edge, not the screen's
        {{900, 1034}, false, {}},
        {{1922, 200}, true, {1, tsLeft}},
        {{2400, 497}, true, {1, tsBottom}},
        {{5000, 5000}, true, {0, tsRight}}, // off every monitor: the primary one
    };
    for (const TCase& c : cases) {
        // Starts as a value that no case expects, so an answer left unwritten can't pass.
        TPYXToolbarZone zone{-1, 9};
        EXPECT_EQ(TPYXToolbarHelper::DetectZone(c.P, zone), c.Found) << c.P.X << "," << c.P.Y;
        if (c.Found) {
            EXPECT_EQ(zone, c.Zone) << c.P.X << "," << c.P.Y;
        }
    }
}

TEST_F(PYXFormsUtilsTest, ToolbarStripsUseTheMonitorOrItsWorkAreaGrownByTheMargins)
{
    const TRect margins{3, 4, 5, 6};
    // With the whole monitor asked for, the margins play no part: 2880 - 100 = 2780, over the full
    // height of 540.
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({1, tsRight}, margins, {100, 50}, true), Rect(2780, 0, 2880, 540));
    // The work area ends at 500. A strip 50 high, moved down by the bottom margin of 6, covers 456
    // to 506, and its sides grow to 1920 - 3 and 2880 + 5.
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({1, tsBottom}, margins, {100, 50}, false),
              Rect(1917, 456, 2885, 506));
    // A monitor index that is gone: the primary monitor.
    EXPECT_EQ(TPYXToolbarHelper::CalculateBounds({7, tsLeft}, {}, {100, 50}, false), Rect(0, 0, 100, 1040));
}

// The arrow lies against the zone's edge and starts 38 pixels past the cursor along it. From 990
// it would cover 1028 to 1060, beyond the work area's end at 1040, so it goes to the other side
// and ends 38 before the cursor, at 952.
TEST_F(PYXFormsUtilsTest, TheFloatArrowSitsBesideTheCursorAndFlipsNearTheEnd)
{
    EXPECT_EQ(TPYXToolbarHelper::CalculateFloatArrowBounds({2, 300}, {0, tsLeft}, {16, 32}),
              Rect(0, 338, 16, 370));
    // Below the cursor it would reach the strip's end: above it instead.
    EXPECT_EQ(TPYXToolbarHelper::CalculateFloatArrowBounds({2, 990}, {0, tsLeft}, {16, 32}),
              Rect(0, 920, 16, 952));
    // In a top zone the same distance runs sideways: 2000 + 38 = 2038.
    EXPECT_EQ(TPYXToolbarHelper::CalculateFloatArrowBounds({2000, 2}, {1, tsTop}, {32, 16}),
              Rect(2038, 0, 2070, 16));
}

TEST_F(PYXFormsUtilsTest, FullyVisibleKeepsTheBodyOnTheMonitorOfTheCentre)
{
    const TRect margins{10, 10, 10, 10};
    // What must be visible is the rectangle less its margins. That body starts at -40, so
    // everything shifts by 40 and the margin itself may hang over the edge.
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(Rect(-50, -50, 150, 150), margins), Rect(-10, -10, 190, 190));
    // The centre (2850, 500) picks the small monitor. The right edge comes back to 2880 and the
    // bottom to the work area's 500, not the screen's 540.
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(Rect(2750, 400, 2950, 600), {}), Rect(2680, 300, 2880, 500));
    EXPECT_EQ(TPYXScreenHelper::MakeFullyVisible(Rect(100, 100, 300, 300), margins), Rect(100, 100, 300, 300));
}

TEST_F(PYXFormsUtilsTest, DraggingStartsAtTheThresholdAndTheAnimationSwitchHolds)
{
    const TPoint origin{100, 100};
    const Integer t = Mouse.DragThreshold();
    // One pixel short of the threshold on both axes is no drag, as the two distances are not added
    // up; the full threshold on one axis is enough.
    EXPECT_FALSE(TPYXScreenHelper::CanStartDragging({100 + t - 1, 100 - t + 1}, origin));
    EXPECT_TRUE(TPYXScreenHelper::CanStartDragging({100, 100 - t}, origin));

    // The old value is kept and put back at the end, as the switch outlives this test. Setting the
    // opposite first shows that the setter has an effect whichever way it stood.
    const bool was = TPYXWindowHelper::GetMinMaxAnimation();
    TPYXWindowHelper::SetMinMaxAnimation(!was);
    EXPECT_EQ(TPYXWindowHelper::GetMinMaxAnimation(), !was);
    TPYXWindowHelper::SetMinMaxAnimation(was);
    EXPECT_EQ(TPYXWindowHelper::GetMinMaxAnimation(), was);
}

} // namespace
} // namespace v3
