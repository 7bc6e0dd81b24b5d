/*
 * Tests cutting a rectangle into nine zones by its margins, and sharing out a length among
 * auto-sized entries.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Common.Geometry.h"

namespace {

TEST(CommonGeometryTest, MarginZonesCutTheRectangle)
{
    // The margins are widths, not coordinates: the client zone runs from 1 to 10 - 3 = 7 across
    // and from 2 to 8 - 4 = 4 down.
    const TNUXMarginZones zones = MarginZonesOf(TRect{0, 0, 10, 8}, TRect{1, 2, 3, 4});
    EXPECT_EQ(zones[mzLeftTop], (TRect{0, 0, 1, 2}));
    EXPECT_EQ(zones[mzLeft], (TRect{0, 2, 1, 4}));
    EXPECT_EQ(zones[mzLeftBottom], (TRect{0, 4, 1, 8}));
    EXPECT_EQ(zones[mzTop], (TRect{1, 0, 7, 2}));
    EXPECT_EQ(zones[mzBottom], (TRect{1, 4, 7, 8}));
    EXPECT_EQ(zones[mzRight], (TRect{7, 2, 10, 4}));
    EXPECT_EQ(zones[mzRightTop], (TRect{7, 0, 10, 2}));
    EXPECT_EQ(zones[mzRightBottom], (TRect{7, 4, 10, 8}));
    EXPECT_EQ(zones[mzClient], (TRect{1, 2, 7, 4}));
}

TEST(CommonGeometryTest, AutoSizesSpreadAHugeLengthWithoutWalkingIt)
{
    TNUXAutoSizeEntry a{0, 0, INT32_MAX}, b{1, 1, INT32_MAX};
    std::vector<TNUXAutoSizeEntry*> items{&a, &b};
    // Handing out one unit at a time would take over two billion steps.
    CalculateAutoSizes(items, INT32_MAX);
    // The length is odd, so the remainder must land somewhere; Int64 keeps the sum from
    // overflowing.
    EXPECT_EQ(Int64(a.Size) + b.Size, INT32_MAX);
}

} // namespace
