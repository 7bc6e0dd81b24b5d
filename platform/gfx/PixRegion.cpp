/*
 * Implements region shapes and their set operations on top of pixman, using GDI rectangles and
 * region types. Rectangles coming in are normalized first, so swapped edges are accepted, and
 * those without area count as empty. FRegion has to be a valid pixman region at all times:
 * constructors initialize it before anything else, because assigning a new shape releases the
 * previous one. The set operations leave their result in the object itself.
 */
#include "platform/gfx/PixRegion.h"

#include <algorithm>

#include "platform/gfx/GdiTypes.h"

namespace detail {

RECT NormalizedRect(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

TPixRegion::TPixRegion(const RECT& r)
{
    // Needed before SetRect, which starts by releasing the current region.
    pixman_region32_init(&FRegion);
    SetRect(r);
}

TPixRegion::TPixRegion(const TPixRegion& other)
{
    pixman_region32_init(&FRegion);
    pixman_region32_copy(&FRegion, &other.FRegion);
}

TPixRegion& TPixRegion::operator=(const TPixRegion& other)
{
    if (this != &other)
        pixman_region32_copy(&FRegion, &other.FRegion);
    return *this;
}

int TPixRegion::Type() const
{
    int n = pixman_region32_n_rects(&FRegion);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT TPixRegion::Bounds() const
{
    // An emptied pixman region can keep a position in its extents, so the zero rectangle is
    // returned explicitly.
    if (IsEmpty())
        return RECT{};
    const pixman_box32_t* b = pixman_region32_extents(&FRegion);
    return RECT{b->x1, b->y1, b->x2, b->y2};
}

std::span<const pixman_box32_t> TPixRegion::Boxes() const
{
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&FRegion, &n);
    // The span points into the region's own storage and is valid only until the region changes or
    // is destroyed.
    return {boxes, size_t(n)};
}

bool TPixRegion::Contains(int x, int y) const
{
    return pixman_region32_contains_point(&FRegion, x, y, nullptr);
}

bool TPixRegion::Overlaps(const RECT& r) const
{
    RECT n = NormalizedRect(r);
    if (RectIsEmpty(n))
        return false;
    pixman_box32_t box{n.left, n.top, n.right, n.bottom};
    // Partial and full cover both count as overlap.
    return pixman_region32_contains_rectangle(&FRegion, &box) != PIXMAN_REGION_OUT;
}

void TPixRegion::SetRect(const RECT& r)
{
    RECT n = NormalizedRect(r);
    pixman_region32_fini(&FRegion);
    if (RectIsEmpty(n))
        pixman_region32_init(&FRegion);
    else
        pixman_region32_init_rect(&FRegion, n.left, n.top, unsigned(n.right - n.left), unsigned(n.bottom - n.top));
}

bool TPixRegion::SetBoxes(std::span<const pixman_box32_t> boxes)
{
    // Built to one side, so a failure leaves the old shape untouched, and the boxes may even come
    // from this region's own Boxes().
    pixman_region32_t built;
    bool ok = pixman_region32_init_rects(&built, boxes.data(), int(boxes.size()));
    if (ok)
        pixman_region32_copy(&FRegion, &built);
    pixman_region32_fini(&built);
    return ok;
}

void TPixRegion::Intersect(const TPixRegion& other)
{
    pixman_region32_intersect(&FRegion, &FRegion, &other.FRegion);
}

void TPixRegion::Intersect(const RECT& r)
{
    RECT n = NormalizedRect(r);
    // Null data means exactly one box; an empty region has non-null data and takes the general
    // path below. For example, (0, 0, 10, 10) met with (5, 5, 20, 20) becomes (5, 5, 10, 10) by
    // changing the extents alone, without a pixman call.
    if (!RectIsEmpty(n) && !FRegion.data) {
        // One box (pixman keeps it as the extents alone) meets the rectangle
        // as a rectangle: what pixman would make of it.
        n = IntersectRects(n, Bounds());
    }
    if (RectIsEmpty(n))
        Clear();
    else if (!FRegion.data)
        FRegion.extents = pixman_box32_t{n.left, n.top, n.right, n.bottom};
    else
        pixman_region32_intersect_rect(&FRegion, &FRegion, n.left, n.top, unsigned(n.right - n.left),
                                       unsigned(n.bottom - n.top));
}

void TPixRegion::Union(const TPixRegion& other)
{
    pixman_region32_union(&FRegion, &FRegion, &other.FRegion);
}

void TPixRegion::Subtract(const TPixRegion& other)
{
    pixman_region32_subtract(&FRegion, &FRegion, &other.FRegion);
}

void TPixRegion::Xor(const TPixRegion& other)
{
    // (A - B) + (B - A)
    TPixRegion rest(other);
    // Must run before this region is reduced, as it needs the original A. With A spanning 0 to 10
    // and B 5 to 15, rest becomes 10 to 15, A shrinks to 0 to 5, and the union holds both.
    rest.Subtract(*this);
    Subtract(other);
    Union(rest);
}

bool operator==(const TPixRegion& a, const TPixRegion& b)
{
    return pixman_region32_equal(&a.FRegion, &b.FRegion);
}

} // namespace detail
