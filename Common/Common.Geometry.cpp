#include "Common/Common.Geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rtl/RtlMath.h"

Integer DivCeil(Integer a, Integer b)
{
    if (a <= 0 || b == 0)
        return 0;
    Integer q = a / b;
    return b > 0 && a % b != 0 ? q + 1 : q;
}

namespace {
// (a + b - c) halved toward minus infinity.
Integer FloorHalf(Int64 a, Int64 b, Int64 c = 0) { return Integer((a + b - c) >> 1); }
} // namespace

TPoint RectCenterPoint(const TRect& r) { return {FloorHalf(r.Left, r.Right), FloorHalf(r.Top, r.Bottom)}; }

TRect RectCenter(const TRect& r, Integer width, Integer height)
{
    Integer left = FloorHalf(r.Left, r.Right, width);
    Integer top = FloorHalf(r.Top, r.Bottom, height);
    return {left, top, left + width, top + height};
}

TSize FitContentSize(const TSize& bounds, Integer contentWidth, Integer contentHeight, TNUXFitMode mode)
{
    const Integer cw = contentWidth, ch = contentHeight, bw = bounds.cx, bh = bounds.cy;
    if (cw < 1 || ch < 1)
        return {};
    const double rx = double(bw) / cw, ry = double(bh) / ch;
    // The smaller factor keeps the content inside, the larger covers the bounds.
    auto byHeight = [&] { return TSize{Integer(Trunc(cw * ry)), bh}; };
    auto byWidth = [&] { return TSize{bw, Integer(Trunc(ch * rx))}; };
    auto inside = [&] { return rx > ry ? byHeight() : byWidth(); };
    switch (mode) {
    case afmNormal: return {cw, ch};
    case afmStretch: return {bw, bh};
    case afmProportionalStretch: return inside();
    case afmFill: return rx > ry ? byWidth() : byHeight();
    case afmFit: return std::min(rx, ry) < 1 ? inside() : TSize{cw, ch};
    }
    return {cw, ch};
}

TRect FitContentRect(const TRect& bounds, Integer contentWidth, Integer contentHeight, bool center,
                     TNUXFitMode mode)
{
    TSize size = FitContentSize({RectWidth(bounds), RectHeight(bounds)}, contentWidth, contentHeight, mode);
    return center ? RectCenterSize(bounds, size) : RectResize(bounds, size.cx, size.cy);
}

TNUXMarginZones MarginZonesOf(const TRect& r, const TRect& m)
{
    const TRect c{r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom};
    TNUXMarginZones zones;
    zones[mzLeftTop] = {r.Left, r.Top, c.Left, c.Top};
    zones[mzLeft] = {r.Left, c.Top, c.Left, c.Bottom};
    zones[mzLeftBottom] = {r.Left, c.Bottom, c.Left, r.Bottom};
    zones[mzTop] = {c.Left, r.Top, c.Right, c.Top};
    zones[mzBottom] = {c.Left, c.Bottom, c.Right, r.Bottom};
    zones[mzRight] = {c.Right, c.Top, r.Right, c.Bottom};
    zones[mzRightTop] = {c.Right, r.Top, r.Right, c.Top};
    zones[mzRightBottom] = {c.Right, c.Bottom, r.Right, r.Bottom};
    zones[mzClient] = c;
    return zones;
}

TNUXAutoSizeEntry AutoSizeEntry(Integer minSize, Integer maxSize, bool canResize)
{
    return {minSize, minSize, !canResize ? minSize : maxSize == 0 ? INT32_MAX : maxSize};
}

namespace {

Int64 FreeSpace(std::span<TNUXAutoSizeEntry* const> items, Integer available)
{
    Int64 free = available;
    for (const TNUXAutoSizeEntry* item : items)
        free -= item->Size;
    return free;
}

// How many single units an item can still take in the direction of step:
// every size on the way must lie within its limits.
Int64 UnitRoom(const TNUXAutoSizeEntry* item, Integer step)
{
    const Int64 size = item->Size;
    if (step > 0)
        return size + 1 >= item->MinSize ? std::max<Int64>(Int64(item->MaxSize) - size, 0) : 0;
    return size - 1 <= item->MaxSize ? std::max<Int64>(size - item->MinSize, 0) : 0;
}

// MulDiv's rounding in 64 bits, so that a share too large for 32 bits is not
// taken for a step of -1.
Int64 ProportionalShare(Int64 size, Int64 share, Int64 available)
{
    const Int64 product = size * share;
    const Int64 quotient = product / available, remainder = product % available;
    if (2 * std::abs(remainder) < std::abs(available))
        return quotient;
    return (product < 0) == (available < 0) ? quotient + 1 : quotient - 1;
}

// Walks from the last item to the first, one unit to each item that has room,
// again and again until the free space is gone or no item has room left. The
// walks are counted rather than made, so the work does not grow with the free
// space.
void HandOutSingleUnits(std::span<TNUXAutoSizeEntry* const> items, Int64 free)
{
    const Integer step = Sign(free);
    if (step == 0)
        return;
    std::vector<Int64> room;
    for (const TNUXAutoSizeEntry* item : items)
        room.push_back(UnitRoom(item, step));
    auto unitsOfWalks = [&](Int64 walks) {
        Int64 units = 0;
        for (Int64 r : room)
            units += std::min(r, walks);
        return units;
    };
    // The most whole walks whose units the free space covers.
    const Int64 units = std::abs(free);
    Int64 walks = 0;
    for (Int64 high = room.empty() ? 0 : *std::max_element(room.begin(), room.end()); walks < high;) {
        const Int64 middle = walks + (high - walks + 1) / 2;
        if (unitsOfWalks(middle) <= units)
            walks = middle;
        else
            high = middle - 1;
    }
    // The last, partial walk reaches the items from the end while units remain.
    Int64 left = units - unitsOfWalks(walks);
    for (size_t i = items.size(); i-- > 0;) {
        Int64 taken = std::min(room[i], walks);
        if (left > 0 && room[i] > walks) {
            ++taken;
            --left;
        }
        items[i]->Size = Integer(items[i]->Size + step * taken);
    }
}

} // namespace

void CalculateAutoSizes(std::span<TNUXAutoSizeEntry* const> items, Integer available)
{
    // Proportional passes, while the free space is worth sharing and shrinks.
    // Shares are parts of a positive available size: with none, a negative
    // size would flip sign from pass to pass.
    for (Int64 previous = -1; available > 0;) {
        Int64 free = FreeSpace(items, available);
        if (free < Int64(items.size()))
            break;
        const Int64 share = std::min<Int64>(free, INT32_MAX);
        // A negative size would grow away from zero: it stops at its minimum.
        for (TNUXAutoSizeEntry* item : items) {
            const Int64 grown = item->Size + ProportionalShare(item->Size, share, available);
            const Int64 floor = std::min(item->Size, item->MinSize);
            item->Size = Integer(std::min<Int64>(std::max(grown, floor), item->MaxSize));
        }
        if (free == 0 || free == previous)
            break;
        previous = free;
    }
    HandOutSingleUnits(items, FreeSpace(items, available));
}
