/*
 * Region calls that look up handles in the GDI object table and work on the pixel shapes behind
 * them. Creating calls build a shape, register it and answer its handle; the others find the
 * object and read it or change it in place, so a handle stays valid when its region changes. An
 * unknown handle ends a call with its failure value, ERROR, false or 0, before anything is
 * written. GetRegionData and ExtCreateRegion turn a shape into a flat block of rectangles and
 * back.
 */
#include "platform/gfx/Region.h"

#include <cstring>
#include <vector>

#include "platform/gfx/GdiObjects.h"

using namespace detail;

namespace {

std::shared_ptr<TGdiRegion> FindRegion(HRGN h)
{
    return Find<TGdiRegion>(h);
}

HRGN NewRegion(const TPixRegion& shape)
{
    auto r = std::make_shared<TGdiRegion>();
    r->Region = shape;
    return RegisterGdiObject(r);
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(TPixRegion(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    auto r = FindRegion(rgn);
    if (!r)
        return false;
    r->Region.SetRect(RECT{left, top, right, bottom});
    return true;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto d = FindRegion(dest);
    auto a = FindRegion(src1);
    // RGN_COPY ignores src2, so src1 stands in for it here; otherwise an invalid src2 would fail
    // the check below.
    auto b = mode == RGN_COPY ? a : FindRegion(src2);
    if (!d || !a || !b)
        return ERROR;
    // The result is built in a copy, so dest may also be src1 or src2, and an unknown mode leaves
    // dest untouched. With dest equal to src2, RGN_DIFF still subtracts the old contents of dest.
    TPixRegion result(a->Region);
    switch (mode) {
    case RGN_AND: result.Intersect(b->Region); break;
    case RGN_OR: result.Union(b->Region); break;
    case RGN_XOR: result.Xor(b->Region); break;
    case RGN_DIFF: result.Subtract(b->Region); break;
    case RGN_COPY: break;
    default: return ERROR;
    }
    d->Region = result;
    return d->Region.Type();
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto r = FindRegion(rgn);
    if (!r)
        return ERROR;
    r->Region.Offset(dx, dy);
    return r->Region.Type();
}

int GetRgnBox(HRGN rgn, RECT* box)
{
    auto r = FindRegion(rgn);
    if (!r || !box)
        return ERROR;
    *box = r->Region.Bounds();
    return r->Region.Type();
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto r = FindRegion(rgn);
    return r && r->Region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    auto r = FindRegion(rgn);
    return r && rect && r->Region.Overlaps(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = FindRegion(a);
    auto rb = FindRegion(b);
    return ra && rb && ra->Region == rb->Region;
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data)
{
    auto r = FindRegion(rgn);
    if (!r)
        return 0;
    auto boxes = r->Region.Boxes();
    DWORD needed = DWORD(sizeof(RGNDATAHEADER) + boxes.size() * sizeof(RECT));
    if (!data)
        return needed;
    if (size < needed)
        return 0;
    RGNDATAHEADER header;
    header.nCount = DWORD(boxes.size());
    header.nRgnSize = DWORD(boxes.size() * sizeof(RECT));
    header.rcBound = r->Region.Bounds();
    // Header and rectangles are copied bytewise, so the caller's buffer needs no particular
    // alignment.
    std::memcpy(static_cast<void*>(data), &header, sizeof header);
    auto* out = reinterpret_cast<Byte*>(data) + sizeof(RGNDATAHEADER);
    for (const pixman_box32_t& b : boxes) {
        RECT rect{b.x1, b.y1, b.x2, b.y2};
        std::memcpy(out, &rect, sizeof rect);
        out += sizeof rect;
    }
    return size;
}

HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data)
{
    if (xform || !data || size < sizeof(RGNDATAHEADER))
        return 0;
    RGNDATAHEADER header;
    std::memcpy(&header, static_cast<const void*>(data), sizeof header);
    // Dividing the space after the header avoids an overflow that multiplying nCount could cause.
    // The size test above keeps the subtraction from wrapping. With room for two and a half
    // rectangles the quotient is 2, so an nCount of 3 is refused.
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES ||
        header.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT))
        return 0;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(header.nCount);
    const auto* in = reinterpret_cast<const Byte*>(data) + sizeof(RGNDATAHEADER);
    for (DWORD i = 0; i < header.nCount; ++i, in += sizeof(RECT)) {
        RECT rect;
        std::memcpy(&rect, in, sizeof rect);
        rect = NormalizedRect(rect);
        // Empty rectangles are dropped, so the list can end up shorter than nCount, or empty.
        if (!RectIsEmpty(rect))
            boxes.push_back({rect.left, rect.top, rect.right, rect.bottom});
    }
    auto r = std::make_shared<TGdiRegion>();
    if (!r->Region.SetBoxes(boxes))
        return 0;
    return RegisterGdiObject(r);
}
