#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/Region.h"
#include "platform/gfx/DC.h"

namespace {

std::vector<RECT> Rects(HRGN rgn)
{
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<Byte> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    EXPECT_EQ(GetRegionData(rgn, size, data), size);
    std::vector<RECT> rects(data->rdh.nCount);
    std::memcpy(rects.data(), buffer.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
    return rects;
}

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
    const TCase cases[] = {
        {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
        {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
        {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
    };
    TRegionOwner a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(5, 5, 15, 15));
    for (const TCase& c : cases) {
        TRegionOwner d(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(CombineRgn(d.H, a.H, b.H, c.Mode), c.Type) << c.Mode;
        EXPECT_EQ(Rects(d.H), c.Expected) << c.Mode;
    }
    TRegionOwner d(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(d.H, a.H, b.H, 9), ERROR);
    EXPECT_EQ(CombineRgn(d.H, a.H, 0, RGN_AND), ERROR);
}

TEST(GdiRegion, CombineIntoOneOfItsSources)
{
    TRegionOwner a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(20, 0, 30, 10));
    EXPECT_EQ(CombineRgn(a.H, a.H, b.H, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(Rects(a.H), (std::vector<RECT>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
    EXPECT_EQ(CombineRgn(a.H, a.H, a.H, RGN_DIFF), NULLREGION);
    RECT box{1, 2, 3, 4};
    EXPECT_EQ(GetRgnBox(a.H, &box), NULLREGION);
    EXPECT_EQ(box, RECT{});
}

TEST(GdiRegion, RectanglesAreNormalizedAndTested)
{
    TRegionOwner r(CreateRectRgn(10, 20, 0, 5));
    RECT box;
    EXPECT_EQ(GetRgnBox(r.H, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 5, 10, 20}));
    EXPECT_TRUE(PtInRegion(r.H, 0, 5));
    EXPECT_FALSE(PtInRegion(r.H, 10, 5)); // right and bottom are outside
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
    EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
    std::vector<Byte> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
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
    data.Header.nCount = 0x40000000;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, raw), 0u);
    data.Header.nCount = 1;
    data.Header.dwSize = 40;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof data, raw), 0u);
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, raw), 0u);
}

TEST(GdiRegion, DeletedHandlesAreUnknown)
{
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(r));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), ERROR);
    EXPECT_EQ(GetObjectType(r), 0u);
}
