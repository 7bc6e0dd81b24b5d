/*
 * Snaps rectangles to each other or to the inside of an area by computing a small shift per axis.
 * Sizes are kept, as both edges of an axis move by the same amount. A distance counts as near up
 * to and including ADistance.
 */
#include "Common/Common.Magnets.h"

#include <cstdlib>

namespace {
bool RangesMeet(Integer A1, Integer A2, Integer B1, Integer B2) { return A1 <= B2 && B1 <= A2; }

// With neither end close enough the shift is 0, so the rectangle keeps its place along the edge.
Integer AlignShift(Integer AStartShift, Integer AEndShift, Integer ADistance)
{
    if (std::abs(AStartShift) <= ADistance)
        return AStartShift;
    if (std::abs(AEndShift) <= ADistance)
        return AEndShift;
    return 0;
}

Integer SnapInside(Integer A, Integer ASize, Integer ALow, Integer AHigh, Integer ADistance)
{
    // With A 92, size 10, AHigh 100 and distance 5, the far edge at 102 is 2 off, so the result is
    // 90.
    if (std::abs(A + ASize - AHigh) <= ADistance)
        return AHigh - ASize;
    if (std::abs(A - ALow) <= ADistance)
        return ALow;
    return A;
}
} // namespace

TMagnetContact MagnetRectToRect(TRect& R, const TRect& Target, Integer ADistance)
{
    const bool horz = RangesMeet(R.Left, R.Right, Target.Left, Target.Right);
    const bool vert = RangesMeet(R.Top, R.Bottom, Target.Top, Target.Bottom);
    Integer dx = 0, dy = 0;
    TMagnetContact contact;
    // The first match wins, so near a corner a contact above or below goes before one at the
    // sides.
    if (horz && std::abs(Target.Bottom - R.Top) <= ADistance) {
        dy = Target.Bottom - R.Top;
        contact = mcBelow;
    } else if (horz && std::abs(Target.Top - R.Bottom) <= ADistance) {
        dy = Target.Top - R.Bottom;
        contact = mcAbove;
    } else if (vert && std::abs(Target.Right - R.Left) <= ADistance) {
        dx = Target.Right - R.Left;
        contact = mcRightOf;
    } else if (vert && std::abs(Target.Left - R.Right) <= ADistance) {
        dx = Target.Left - R.Right;
        contact = mcLeftOf;
    } else
        return mcNone;
    // The contact has fixed one axis; the other is only aligned.
    if (contact == mcBelow || contact == mcAbove)
        dx = AlignShift(Target.Left - R.Left, Target.Right - R.Right, ADistance);
    else
        dy = AlignShift(Target.Top - R.Top, Target.Bottom - R.Bottom, ADistance);
    R = {R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy};
    return contact;
}

void MagnetRectToEdges(TPoint& P, Integer W, Integer H, const TRect& Area, Integer ADistance)
{
    if (P.Y >= Area.Top && P.Y <= Area.Bottom)
        P.X = SnapInside(P.X, W, Area.Left, Area.Right, ADistance);
    // This tests the X that may just have been snapped: from -3 pulled to a Left of 0, it now
    // counts as inside.
    if (P.X >= Area.Left && P.X <= Area.Right)
        P.Y = SnapInside(P.Y, H, Area.Top, Area.Bottom, ADistance);
}
