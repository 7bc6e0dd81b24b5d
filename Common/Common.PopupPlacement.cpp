/*
 * Pure rectangle arithmetic that keeps a drop-down window on its monitor, either choosing the side
 * to open on or shifting a finished rectangle; nothing is stored between calls.
 */
#include "Common/Common.PopupPlacement.h"

#include <algorithm>

TRect PlaceMenuWindow(const TSize& Size, const TRect& Anchor, bool SubMenu, const TRect& M)
{
    const Integer width = Size.cx;
    Integer height = Size.cy;
    TPoint p;
    if (!SubMenu) {
        p = {Anchor.Left, Anchor.Bottom + 1};
        if (p.Y + height > M.Bottom)
            p.Y = Anchor.Top - height - 4;
        if (p.X + width > M.Right)
            p.X = M.Right - width;
        if (p.Y + height > M.Bottom)
            p.Y = M.Bottom - height;
    } else {
        p = {Anchor.Right, Anchor.Top};
        if (p.X + width > M.Right)
            p.X = Anchor.Left - width;
        if (p.Y + height > M.Bottom)
            p.Y = Anchor.Bottom - height;
    }
    // The top left corner has the last word: a menu 1200 high on a monitor from 0 to 1080 starts
    // at 0 and is cut to 1080, while a width too large still runs past M's right.
    p.X = std::max(p.X, M.Left);
    p.Y = std::max(p.Y, M.Top);
    height = std::min(height, M.Bottom - p.Y);
    return {p.X, p.Y, p.X + width, p.Y + height};
}

TRect MovePopupInsideRightBottom(const TRect& R, const TRect& Bounds)
{
    TRect r = R;
    if (r.Right > Bounds.Right) {
        // Left moves before Right is overwritten, as the overhang comes from the old Right.
        r.Left -= r.Right - Bounds.Right;
        r.Right = Bounds.Right;
    }
    if (r.Bottom > Bounds.Bottom) {
        r.Top -= r.Bottom - Bounds.Bottom;
        r.Bottom = Bounds.Bottom;
    }
    return r;
}
