#pragma once
// A value wrapper over a pixman region: the shape of every HRGN, clip and
// visible region of the GDI layer (y-x banded rectangles, like GDI's own).
#include <pixman.h>

#include <span>
#include <utility>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/WinTypes.h"

namespace detail {

class TPixRegion {
public:
    TPixRegion() { pixman_region32_init(&FRegion); }
    explicit TPixRegion(const RECT& r);
    TPixRegion(const TPixRegion& other);
    TPixRegion& operator=(const TPixRegion& other);
    // Its extents and box data change hands (a saved DC state coming back);
    // what is left is empty, or the other's before.
    TPixRegion(TPixRegion&& other) noexcept
    {
        pixman_region32_init(&FRegion);
        std::swap(FRegion, other.FRegion);
    }
    TPixRegion& operator=(TPixRegion&& other) noexcept
    {
        std::swap(FRegion, other.FRegion);
        return *this;
    }
    ~TPixRegion() { pixman_region32_fini(&FRegion); }

    pixman_region32_t* Raw() { return &FRegion; }
    const pixman_region32_t* Raw() const { return &FRegion; }

    bool IsEmpty() const { return !pixman_region32_not_empty(&FRegion); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Type() const;
    RECT Bounds() const; // (0, 0, 0, 0) when empty
    std::span<const pixman_box32_t> Boxes() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& r) const;

    void SetRect(const RECT& r);
    // The union of boxes in any order, overlapping or not; false when memory is short.
    bool SetBoxes(std::span<const pixman_box32_t> boxes);
    void Clear() { SetRect(RECT{}); }
    void Offset(int dx, int dy) { pixman_region32_translate(&FRegion, dx, dy); }
    void Intersect(const TPixRegion& other);
    void Intersect(const RECT& r);
    void Union(const TPixRegion& other);
    void Subtract(const TPixRegion& other);
    void Xor(const TPixRegion& other);

    friend bool operator==(const TPixRegion& a, const TPixRegion& b);

private:
    pixman_region32_t FRegion;
};

// A rectangle with left <= right and top <= bottom.
RECT NormalizedRect(const RECT& r);

} // namespace detail
