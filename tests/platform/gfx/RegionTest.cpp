/*
 * Checks region handles against known rectangle lists, and the region class beneath against
 * pixman. The handle tests build regions from rectangles, combine or move them, and read them back
 * as a bounding box, as point and rectangle hits, or as the raw RGNDATA bytes. The expected lists
 * depend on the order in which a region stores its rectangles: in bands from top to bottom, and
 * from left to right within a band. The last test works on TPixRegion directly and uses pixman's
 * own intersection as the reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/PixRegion.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/DC.h"

namespace {

std::vector<RECT> Rects(HRGN rgn)
{
    // With no buffer the call only reports the bytes needed, and the second call must then report
    // the same size.
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<Byte> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(rgn, size, data), size);
    std::vector<RECT> rects(data->rdh.nCount);
    // The rectangles follow the header directly, so the copy starts sizeof(RGNDATAHEADER) bytes
    // in.
    std::memcpy(rects.data(), buffer.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
    return rects;
}

// Deletes its region at the end of the scope, also when an ASSERT leaves the test early. Give each
// handle one owner, since a copy would delete it a second time.
struct TRegionOwner {
    HRGN H;
    explicit TRegionOwner(HRGN h) : H(h) {}
    ~TRegionOwner() { DeleteObject(H); }
};

} // namespace

TEST(GdiRegion, CombineModes)
{
    // Two overlapping squares: a = (0,0)-(10,10), b = (5,5)-(15,15).
    struct TCase {
        int Mode;
        int Type;
        std::vector<RECT> Expected;
    };
    // The edges at y = 5 and y = 10 cut the union into three bands. For XOR the middle band loses
    // the shared x = 5 to 10 and so splits in two, which makes four rectangles. RGN_COPY takes the
    // first source alone.
    const TCase cases[] = {
        {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
        {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
    };
    TRegionOwner a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15));
    for (const TCase& c : cases) {
        // CombineRgn writes into an existing region, so an empty one is made first for each mode.
        TRegionOwner d(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(CombineRgn(d.H, a.H, b.H, c.Mode), c.Type) << c.Mode;
        EXPECT_EQ(Rects(d.H), c.Expected) << c.Mode;
    }
    TRegionOwner d(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(d.H, a.H, b.H, 9), ERROR);
    // A two-source mode needs both handles, so a zero second source is an error.
    EXPECT_EQ(CombineRgn(d.H, a.H, 0, RGN_AND), ERROR);
}

TEST(GdiRegion, CombineIntoOneOfItsSources)
{
    TRegionOwner a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(20, 0, 30, 10));
    // The destination is also the first source, so the result must not overwrite a before it has
    // been read. The gap from x = 10 to 20 keeps two rectangles in one band.
    EXPECT_EQ(CombineRgn(a.H, a.H, b.H, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(Rects(a.H), (std::vector<RECT>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_EQ(CombineRgn(a.H, a.H, a.H, RGN_DIFF), NULLREGION);
    // Starts with non-zero values, so the check below shows that an empty region writes a zero
    // box.
    RECT box{1, 2, 3, 4};
    EXPECT_EQ(GetRgnBox(a.H, &box), NULLREGION);
    EXPECT_EQ(box, RECT{});
}

TEST(GdiRegion, RectanglesAreNormalizedAndTested)
{
    // Both pairs of corners are reversed: 10 and 0 swap in x, 20 and 5 in y.
    TRegionOwner r(CreateRectRgn(10, 20, 0, 5));
    RECT box;
    EXPECT_EQ(GetRgnBox(r.H, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 5, 10, 20}));
    EXPECT_TRUE(PtInRegion(r.H, 0, 5));
    EXPECT_FALSE(PtInRegion(r.H, 10, 5)); // right and bottom are outside
    // The first begins at x = 10, the excluded right edge; the second shares just the pixel (9,
    // 19).
    RECT touching{10, 5, 20, 20}, overlapping{9, 19, 20, 30};
    EXPECT_FALSE(RectInRegion(r.H, &touching));
    EXPECT_TRUE(RectInRegion(r.H, &overlapping));
    EXPECT_EQ(OffsetRgn(r.H, -10, 5), SIMPLEREGION);
    GetRgnBox(r.H, &box);
    EXPECT_EQ(box, (RECT{-10, 10, 0, 25}));
}

TEST(GdiRegion, RegionDataRoundTrip)
{
    TRegionOwner a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15));
    CombineRgn(a.H, a.H, b.H, RGN_XOR);
    DWORD size = GetRegionData(a.H, 0, nullptr);
    // For four rectangles this is 32 + 4 * 16 = 96 bytes.
    EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
    std::vector<Byte> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    // A buffer one byte short yields 0, not a partial copy.
    EXPECT_EQ(GetRegionData(a.H, size - 1, data), 0u);
    ASSERT_EQ(GetRegionData(a.H, size, data), size);
    EXPECT_EQ(data->rdh.dwSize, 32u);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 15, 15}));
    TRegionOwner copy(ExtCreateRegion(nullptr, size, data));
    ASSERT_NE(copy.H, 0u);
    EXPECT_TRUE(EqualRgn(a.H, copy.H));
}

TEST(GdiRegion, ExtCreateRegionMergesOverlapsAndRejectsBadData)
{
    // Lays out a header followed by room for three rectangles, as RGNDATA does, so sizeof data is
    // 32 + 3 * 16 = 80 bytes.
    struct {
        RGNDATAHEADER Header;
        RECT Rects[3];
    } data;
    data.Header.nCount = 3;
    data.Rects[0] = {5, 5, 15, 15};
    data.Rects[1] = {0, 0, 10, 10}; // overlaps, out of band order
    data.Rects[2] = {3, 3, 3, 8};   // empty
    auto* raw = reinterpret_cast<const RGNDATA*>(&data);
    TRegionOwner r(ExtCreateRegion(nullptr, sizeof data, raw));
    TRegionOwner expected(CreateRectRgn(0, 0, 10, 10)), other(CreateRectRgn(5, 5, 15, 15));
    CombineRgn(expected.H, expected.H, other.H, RGN_OR);
    EXPECT_TRUE(EqualRgn(r.H, expected.H));

    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data - 1, raw), 0u); // count beyond the bytes
    // At 16 bytes each, this count needs 2^34 bytes, which wraps to 0 in 32 bits, so a size check
    // done in 32 bits would let it pass.
    data.Header.nCount = 0x40000000;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, raw), 0u);
    data.Header.nCount = 1;
    // The count now fits, so the refusal comes from a header size other than 32.
    data.Header.dwSize = 40;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, raw), 0u);
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, raw), 0u);
}

TEST(GdiRegion, DeletedHandlesAreUnknown)
{
    // Held as a plain handle because the test itself deletes it.
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(r));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), ERROR);
    EXPECT_EQ(GetObjectType(r), 0u);
}

// A region met by a rectangle is what pixman's own intersection makes of it,
// from one box, several or none, whatever the rectangle's overlap.
TEST(GdiRegion, ARegionMetByARectangleIsPixmansIntersection)
{
    using detail::TPixRegion;
    const std::vector<std::vector<RECT>> regions = {
        {}, {{2, 2, 8, 6}}, {{0, 0, 4, 4}, {6, 2, 10, 8}}};
    const RECT rects[] = {
        {3, 3, 5, 5},   // inside
        {0, 0, 20, 20}, // around
        {4, 1, 12, 4},  // across a corner
        {8, 2, 10, 6},  // touching the right edge
        {2, 6, 8, 9},   // touching the bottom
        {11, 0, 14, 3}, // apart
        {7, 5, 1, 1},   // reversed
        {3, 3, 3, 9},   // empty
    };
    for (size_t i = 0; i < regions.size(); ++i)
        for (const RECT& r : rects) {
            TPixRegion region;
            std::vector<pixman_box32_t> boxes;
            for (const RECT& b : regions[i])
                boxes.push_back({b.left, b.top, b.right, b.bottom});
            ASSERT_TRUE(region.SetBoxes(boxes));
            // Copied before either side is changed, so both intersections start from the same
            // boxes.
            TPixRegion want = region;
            // Pixman takes a width and height as unsigned, so the edges must be in order first:
            // {7, 5, 1, 1} becomes {1, 1, 7, 5}, 6 wide and 4 high.
            const RECT n = detail::NormalizedRect(r);
            if (detail::RectIsEmpty(n)) // pixman would keep a box of no width
                want.Clear();
            else
                pixman_region32_intersect_rect(want.Raw(), want.Raw(), n.left, n.top, unsigned(n.right - n.left),
                                               unsigned(n.bottom - n.top));
            region.Intersect(r);
            const auto got = region.Boxes(), expected = want.Boxes();
            const std::vector<pixman_box32_t> gotBoxes(got.begin(), got.end()), wantBoxes(expected.begin(), expected.end());
            // Stops here on a mismatch, because the loop below indexes both lists by the size of
            // one.
            ASSERT_EQ(gotBoxes.size(), wantBoxes.size()) << "region " << i << ", rect " << r.left << "," << r.top;
            for (size_t k = 0; k < gotBoxes.size(); ++k) {
                EXPECT_EQ(gotBoxes[k].x1, wantBoxes[k].x1);
                EXPECT_EQ(gotBoxes[k].y1, wantBoxes[k].y1);
                EXPECT_EQ(gotBoxes[k].x2, wantBoxes[k].x2);
                EXPECT_EQ(gotBoxes[k].y2, wantBoxes[k].y2);
            }
            EXPECT_EQ(region.Bounds(), want.Bounds());
            EXPECT_EQ(region.Type(), want.Type());
        }
}
