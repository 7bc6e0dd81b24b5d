/*
 * Pins down the integer arithmetic behind layout: rounding, centring, fitting content into a box,
 * splitting a rectangle into nine margin zones and sharing out space among items. The inputs are
 * chosen where rounding or a limit decides the result, such as odd differences, zero divisors and
 * margins that cancel out. The zone tests pass one zones array to successive calls, each of which
 * is expected to overwrite it.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.Geometry.h"

namespace v3 {
namespace {

TEST(V3NUXGeometryTest, RectangleRoutines)
{
    struct TCase {
        Integer A, B, Expected;
    };
    // 7 / 3 rounds up to 3. A zero divisor gives 0 instead of failing, and -4 / 3 also gives 0,
    // not the true ceiling of -1.
    for (const TCase& c : {TCase{7, 3, 3}, TCase{6, 3, 2}, TCase{0, 3, 0}, TCase{5, 0, 0}, TCase{-4, 3, 0}})
        EXPECT_EQ(DivCeil(c.A, c.B), c.Expected) << c.A << " / " << c.B;
    EXPECT_EQ(RectCenter(TRect{0, 0, 10, 10}, 5, 5), (TRect{2, 2, 7, 7})) << "the odd difference loses its last unit";
    // The middle of -3 and 0 is -1.5 and comes out as -2, so halves go down even below zero, where
    // integer division would give -1.
    EXPECT_EQ(RectCenterPoint(TRect{-3, 0, 0, 3}), (TPoint{-2, 1}));
    EXPECT_TRUE(IsRectVerticalZero(TRect{4, 0, 9, 0}));
    // Shared edges still count as contained; one unit beyond, as in the next check, does not.
    EXPECT_TRUE(RectContainsRect(TRect{0, 0, 10, 10}, TRect{0, 2, 10, 10}));
    EXPECT_FALSE(RectContainsRect(TRect{0, 0, 10, 10}, TRect{0, 2, 11, 10}));

    // Inward moves the named sides in; outward moves the other sides out.
    const TRect r{10, 10, 50, 50}, m{1, 2, 3, 4};
    // Inward, left goes to 10 + 1 and bottom to 50 - 4. Outward, the sides not named move: top to
    // 10 - 2 and right to 50 + 3.
    EXPECT_EQ(RectAdjustByBorders(r, m, TNUXBorders{mLeft, mBottom}, true), (TRect{11, 10, 50, 46}));
    EXPECT_EQ(RectAdjustByBorders(r, m, TNUXBorders{mLeft, mBottom}, false), (TRect{10, 8, 53, 50}));
}

TEST(V3NUXGeometryTest, FitContentSizeTruncates)
{
    struct TCase {
        Integer W, H;
        TNUXFitMode Mode;
        TSize Expected;
    };
    // Fit shrinks but does not enlarge: 50 x 50 stays, 200 x 100 halves. Proportional stretch does
    // enlarge: 30 * 100 / 90 = 33.3 becomes 33. Fill covers the box and may exceed it, as with 100
    // x 300. A zero side gives an empty size in spite of stretching.
    for (const TCase& c : {TCase{50, 50, afmFit, {50, 50}}, TCase{200, 100, afmFit, {100, 50}},
                           TCase{30, 90, afmProportionalStretch, {33, 100}}, TCase{30, 90, afmFill, {100, 300}},
                           TCase{30, 90, afmNormal, {30, 90}}, TCase{30, 90, afmStretch, {100, 100}},
                           TCase{0, 90, afmStretch, {0, 0}}})
        EXPECT_EQ(FitContentSize(TSize{100, 100}, c.W, c.H, c.Mode), c.Expected) << c.W << "x" << c.H << " " << c.Mode;
    // The 100 x 50 result is centred in the 100 high box: (100 - 50) / 2 = 25 below the top at 10.
    EXPECT_EQ(FitContentRect(TRect{10, 10, 110, 110}, 200, 100, true, afmFit), (TRect{10, 35, 110, 85}));
}

TEST(V3NUXGeometryTest, MarginZones)
{
    TNUXMarginZones zones;
    SplitRectIntoMarginZones(TRect{0, 0, 30, 20}, TRect{}, TRect{0, 0, 30, 20}, zones, mbsStretch);
    // The loop relies on mzClient coming after the eight outer zones in the enumeration.
    for (Integer z = mzLeftTop; z < mzClient; ++z)
        EXPECT_TRUE(IsEmptyRect(zones[size_t(z)])) << z;
    EXPECT_EQ(zones[mzClient], (TRect{0, 0, 30, 20}));

    // Corners keep their margin size and the edges take the rest: the right zone is 4 wide, from
    // 36 to 40, and runs between the top margin 3 and 40 - 5 = 35.
    SplitRectIntoMarginZones(TRect{0, 0, 40, 40}, TRect{2, 3, 4, 5}, TRect{0, 0, 20, 20}, zones, mbsStretch);
    EXPECT_EQ(zones[mzLeftTop], (TRect{0, 0, 2, 3}));
    EXPECT_EQ(zones[mzRight], (TRect{36, 3, 40, 35}));
    EXPECT_EQ(zones[mzLeftBottom], (TRect{0, 35, 2, 40}));
    EXPECT_EQ(zones[mzClient], (TRect{2, 3, 36, 35}));

    // Centre mode: the source's 10-pixel centre keeps its size.
    SplitRectIntoMarginZones(TRect{0, 0, 40, 20}, TRect{5, 0, 5, 0}, TRect{0, 0, 20, 20}, zones, mbsCenter);
    EXPECT_EQ(zones[mzClient], (TRect{15, 0, 25, 20}));
    // Each margin rounds on its own, half to even: 2.5 and 2.5 of 5 are 2
    // and 2, and the centre takes the unit left over.
    SplitRectIntoMarginZones(TRect{0, 0, 23, 10}, TRect{1, 0, 1, 0}, TRect{0, 0, 20, 10}, zones, mbsCenter);
    // The centre needs 20 - 1 - 1 = 18 of 23. With 2 on each side it spans 2 to 21, one unit more
    // than its own size.
    EXPECT_EQ(zones[mzLeft].Right, 2);
    EXPECT_EQ(zones[mzRight].Left, 21);

    // Centre mode turns the usual roles round: the client keeps its size and the corners stretch,
    // while in tile mode the corners are fixed.
    EXPECT_TRUE(IsMarginZoneFixed(mzClient, mbsCenter));
    EXPECT_FALSE(IsMarginZoneFixed(mzLeftTop, mbsCenter));
    EXPECT_TRUE(IsMarginZoneFixed(mzRightBottom, mbsTile));
    EXPECT_FALSE(IsMarginZoneFixed(mzClient, mbsStretch));
}

TEST(V3NUXGeometryTest, CentreModeWithMarginsThatCancelOutHasNoMarginsOnThatAxis)
{
    // Margins from a skin file may be negative; a pair adding up to 0 or less
    // has nothing to share the room by.
    TNUXMarginZones zones;
    ASSERT_NO_THROW(
        SplitRectIntoMarginZones(TRect{0, 0, 40, 30}, TRect{-5, 4, 5, 4}, TRect{0, 0, 20, 20}, zones, mbsCenter));
    EXPECT_EQ(zones[mzClient].Left, 0);
    EXPECT_EQ(zones[mzClient].Right, 40);
    // Vertically the source centre is 20 - 4 - 4 = 12, and the remaining 18 split into 9 and 9, so
    // it spans 9 to 21.
    EXPECT_EQ(zones[mzClient], (TRect{0, 9, 40, 21})) << "the other axis still centres";
    ASSERT_NO_THROW(
        SplitRectIntoMarginZones(TRect{0, 0, 40, 30}, TRect{-6, 0, 2, 0}, TRect{0, 0, 20, 20}, zones, mbsCenter));
    EXPECT_EQ(zones[mzClient], (TRect{0, 0, 40, 30}));
}

TEST(V3NUXGeometryTest, AutoSizeCalculator)
{
    TOwned<TNUXAutoSizeCalculator> calculator(New<TNUXAutoSizeCalculator>());
    calculator->AvailableSize = 100;
    // The arguments are minimum, maximum and whether the item may grow; a maximum of 0 means no
    // limit. The growing item gets 100 - 30 = 70, while the fixed one stays at its minimum
    // although its maximum is 50.
    TNUXAutoSizeItem* growing = calculator->Add(10, 0, true);
    TNUXAutoSizeItem* fixed = calculator->Add(30, 50, false);
    calculator->Calculate();
    EXPECT_EQ(growing->Size, 70);
    EXPECT_EQ(fixed->Size, 30);

    TOwned<TNUXAutoSizeCalculator> tight(New<TNUXAutoSizeCalculator>());
    tight->AvailableSize = 50;
    TNUXAutoSizeItem* a = tight->Add(40, 0, true);
    TNUXAutoSizeItem* b = tight->Add(30, 0, true);
    // The minimums add up to 70 with 50 available, so the items overflow the space.
    tight->Calculate();
    EXPECT_EQ(a->Size, 40) << "never below the minimum";
    EXPECT_EQ(b->Size, 30);

    TOwned<TNUXAutoSizeCalculator> capped(New<TNUXAutoSizeCalculator>());
    capped->AvailableSize = 100;
    // An even split would give 50 each. The first item stops at its maximum of 20, and what it
    // cannot take goes to the other: 80.
    TNUXAutoSizeItem* small = capped->Add(10, 20, true);
    TNUXAutoSizeItem* large = capped->Add(10, 0, true);
    capped->Calculate();
    EXPECT_EQ(small->Size, 20);
    EXPECT_EQ(large->Size, 80);
}

TEST(V3NUXGeometryTest, RectToMarginsFillsEverySide)
{
    TMargins margins(nullptr);
    RectToMargins(TRect{1, 2, 3, 4}, &margins);
    EXPECT_EQ(margins.Left(), 1);
    EXPECT_EQ(margins.Top(), 2);
    EXPECT_EQ(margins.Right(), 3);
    EXPECT_EQ(margins.Bottom(), 4);
}

} // namespace
} // namespace v3
