// The design desktops' drag geometry, on plain numbers.
#include "Common/Common.DesignDesktopDrag.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drag kinds share one numbering with the DragKind that SizingHandleKind returns, where 6 is the
// right edge.
constexpr Integer KindMove = 0, KindLeft = 3, KindRightBottom = 8;

// Size limits handed to DraggedPlace, the width's first and then the height's.
Integer AtLeast20(Integer AValue) { return std::max(AValue, 20); }
Integer AnySize(Integer AValue) { return AValue; }

} // namespace

TEST(CommonDesignDesktopDragTest, ADraggedEdgeStopsWhereTheSizeLimitHoldsTheOtherOne)
{
    const TRect start{100, 50, 140, 80};
    // 50 pixels right on a width of 40 and a minimum of 20: 20 only.
    const TDraggedPlace left = DraggedPlace(start, KindLeft, 50, 7, AtLeast20, AnySize);
    // The right edge stays at 140, so the left one stops at 140 - 20 = 120. The 7 down is ignored,
    // since this kind moves no horizontal edge.
    EXPECT_EQ(left.TopLeft, (TPoint{120, 50}));
    EXPECT_EQ(left.Size, (TSize{20, 30}));
    const TDraggedPlace moved = DraggedPlace(start, KindMove, -5, 6, AtLeast20, AnySize);
    EXPECT_EQ(moved.TopLeft, (TPoint{95, 56}));
    EXPECT_EQ(moved.Size, (TSize{40, 30}));
    const TDraggedPlace grown = DraggedPlace(start, KindRightBottom, 10, -4, AtLeast20, AnySize);
    EXPECT_EQ(grown.TopLeft, (TPoint{100, 50}));
    EXPECT_EQ(grown.Size, (TSize{50, 26}));
}

TEST(CommonDesignDesktopDragTest, ShiftLocksTheFirstAxisUntilItChanges)
{
    TDragAxisLock lock;
    lock.Start(true);
    // The first Apply sees 8 across against 3 down, locks to the horizontal and zeroes dy. The
    // later 1 and 9 would favour the vertical, yet the lock holds until Shift is released.
    Integer dx = 8, dy = 3;
    lock.Apply(dx, dy);
    EXPECT_EQ((std::pair{dx, dy}), (std::pair{8, 0}));
    dx = 1, dy = 9;
    lock.Apply(dx, dy);
    EXPECT_EQ((std::pair{dx, dy}), (std::pair{1, 0})) << "the axis stays";
    lock.SetShift(false);
    dx = 1, dy = 9;
    lock.Apply(dx, dy);
    EXPECT_EQ((std::pair{dx, dy}), (std::pair{1, 9}));
    EXPECT_EQ(lock.Axis(), TDragAxisLock::Free);
}

TEST(CommonDesignDesktopDragTest, AnEdgeSnapsToTheMiddleOfAGuidelineWithinReach)
{
    // A vertical guideline 3 pixels thick at x 130..132.
    const TGuidelineHit hit = [](const TPoint& P, Integer& AThickness) {
        AThickness = 3;
        return P.X >= 130 && P.X < 133;
    };
    const TRect bounds{100, 0, 120, 10};
    // The drag distance counts first: 120 + 5 = 125 is 5 short of the line at 130, and half its
    // thickness, 3 / 2 = 1, leads on to the middle at 131. Likewise 100 + 21 + 10 = 131 for the
    // left edge.
    EXPECT_EQ(GuidelineSnapAdjustment(bounds, 5, true, hit), 5 + 1) << "the right edge, 5 short of it";
    EXPECT_EQ(GuidelineSnapAdjustment(bounds, 21, true, hit), 9 + 1) << "the left edge first";
    EXPECT_EQ(GuidelineSnapAdjustment({0, 0, 10, 10}, 5, true, hit), 0) << "out of reach";
    EXPECT_EQ(GuidelineSnapAdjustment(bounds, 0, true, hit), 0);
}

TEST(CommonDesignDesktopDragTest, AFixedHeightShowsOnlyTheSideHandles)
{
    // A hidden handle keeps its index but has an empty rectangle, so it can't be hit. The side
    // handles are centred at (27 - 7) / 2 = 10, and the right one starts at 47 - 7 = 40, which
    // puts 44, 12 inside it.
    const TSizingHandles handles = SizingHandleRects(47, 27, 7, true, false);
    for (Integer i = 0; i < SizingHandleCount; ++i)
        EXPECT_EQ(handles[size_t(i)] != TRect{}, i == 0 || i == 4) << i;
    EXPECT_EQ(handles[0], (TRect{0, 10, 7, 17}));
    EXPECT_EQ(SizingHandleAt(handles, {44, 12}), 4);
    EXPECT_EQ(SizingHandleAt(handles, {20, 0}), -1);
    EXPECT_EQ(SizingHandleKind(4).DragKind, 6) << "right";
    EXPECT_EQ(SizingHandleKind(4).Cursor, crSizeWE);
}
