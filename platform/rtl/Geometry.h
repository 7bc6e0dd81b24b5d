#pragma once
// The rectangle algebra and the conversions between the run-time's geometry
// records (TPoint, TRect) and the Windows ones (POINT, RECT), in one place for
// every layer. Right and bottom are exclusive; a rectangle without area is
// empty, whatever its corners.
#include <algorithm>

#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"

constexpr TPoint ToPoint(const POINT& p) { return {p.x, p.y}; }
constexpr POINT ToPOINT(const TPoint& p) { return {p.X, p.Y}; }
constexpr TRect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
constexpr RECT ToRECT(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

constexpr bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

constexpr TRect RectOffset(const TRect& r, Integer dx, Integer dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
constexpr TRect RectInflate(const TRect& r, Integer dx, Integer dy)
{
    return {r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

// The common part of both: empty (and perhaps inverted) when they do not meet.
constexpr TRect RectIntersect(const TRect& a, const TRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}
// The smallest rectangle that holds both; an empty one adds nothing.
constexpr TRect RectUnion(const TRect& a, const TRect& b)
{
    if (IsEmptyRect(b))
        return a;
    if (IsEmptyRect(a))
        return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Margins are rectangles whose fields are the widths of the left, top, right
// and bottom borders. Not clamped, so a result may be inverted.
constexpr TRect RectShrinkByMargins(const TRect& r, const TRect& m)
{
    return {r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom};
}
constexpr TRect RectGrowByMargins(const TRect& r, const TRect& m)
{
    return {r.Left - m.Left, r.Top - m.Top, r.Right + m.Right, r.Bottom + m.Bottom};
}

// A box of `size` with its left edge at `x`, centred between `top` and `bottom`.
constexpr TRect CentredBox(Integer x, Integer top, Integer bottom, const TSize& size)
{
    const Integer boxTop = top + (bottom - top - size.cy) / 2;
    return {x, boxTop, x + size.cx, boxTop + size.cy};
}

// The RECT forms, for the drawing and window layers' own code.
namespace detail {
constexpr bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The common part of both, all zero when they do not meet.
constexpr RECT IntersectRects(const RECT& a, const RECT& b)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return RectIsEmpty(r) ? RECT{} : r;
}
} // namespace detail
