#pragma once
// The geometry records of the run-time: points, sizes and rectangles in
// integer pixels. Right and bottom are exclusive; a rectangle may be
// inverted (Right < Left), which callers test where it matters. The layout is
// that of the Windows POINT, SIZE and RECT.
#include "platform/rtl/System.h"

struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    constexpr Integer Width() const { return cx; }
    constexpr Integer Height() const { return cy; }
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    constexpr Integer Width() const { return Right - Left; }
    constexpr Integer Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(Integer x, Integer y) { return {x, y}; }
// Whether P lies inside R: left and top inclusive, right and bottom exclusive.
constexpr bool PtInRect(const TRect& R, const TPoint& P)
{
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
constexpr TRect Rect(Integer left, Integer top, Integer right, Integer bottom) { return {left, top, right, bottom}; }
