/*
 * Drives device contexts through object selection, saved states, clipping and bitmap memory, and
 * reads the outcome back from the DC or from the pixels. TTestSurface supplies a DC with its
 * bitmap; At and Bits give single pixels, and Mask gives the painted area as text. Three
 * coordinate systems meet here: the window origin takes logical to device coordinates, and the
 * origin given to CreateSurfaceDC takes device to bitmap ones. Clipping is often checked twice, by
 * asking the DC and by painting far past the edges to see which pixels changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "GfxTestSupport.h"

TEST(GdiDC, NewDCHasDefaultsAndStockObjects)
{
    TTestSurface s(4, 4);
    EXPECT_EQ(GetCurrentObject(s.DC, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(s.DC, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(s.DC, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(s.DC, OBJ_BITMAP), s.Bitmap);
    EXPECT_EQ(GetTextColor(s.DC), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(s.DC), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(s.DC), OPAQUE);
    EXPECT_EQ(GetDeviceCaps(s.DC, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(s.DC, HORZRES), 4);
    EXPECT_EQ(GetObjectType(s.DC), OBJ_MEMDC);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // a no-op
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
    // DeleteObject refuses a DC, which is released with DeleteDC.
    EXPECT_FALSE(DeleteObject(s.DC));
}

TEST(GdiDC, DeletedSelectedObjectStaysUsableUntilDeselected)
{
    TTestSurface s(2, 1);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(s.DC, red);
    // Deleting makes the handle invalid at once, so its type reads 0, but the DC goes on painting
    // with the brush until another one is selected.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(GetObjectType(red), 0u);
    EXPECT_TRUE(PatBlt(s.DC, 0, 0, 2, 1, PATCOPY));
    // The alpha byte is 0, not 255: a GDI fill writes colour only.
    EXPECT_EQ(s.At(1, 0), Argb(0, 255, 0, 0));
    EXPECT_EQ(SelectObject(s.DC, old), red); // the stale handle comes back
    // With the brush out of the DC nothing keeps it any more, so selecting the old handle fails.
    EXPECT_EQ(SelectObject(s.DC, red), 0u);
}

TEST(GdiDC, HandlesMadeAndDeletedOnSeveralThreadsEachFindTheirOwnObject)
{
    // Each thread writes its own element only and the vector is read after the joins, so no lock
    // is needed.
    std::vector<int> faults(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            // The colour tells the threads apart, thread 3 having RGB(3, 6, 9), so a handle that
            // led to another thread's brush would show a wrong lbColor.
            const COLORREF colour = RGB(t, 2 * t, 3 * t);
            for (int i = 0; i < 2000; ++i) {
                HBRUSH brush = CreateSolidBrush(colour);
                LOGBRUSH described{};
                if (GetObject(brush, sizeof described, &described) != sizeof described ||
                    described.lbColor != colour || !DeleteObject(brush) || GetObjectType(brush) != 0)
                    ++faults[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}

TEST(GdiDC, GetObjectDescribesTopDownDibSection)
{
    TTestSurface s(3, 2);
    DIBSECTION ds;
    ASSERT_EQ(GetObject(s.Bitmap, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    // Three pixels of 4 bytes make a row of 12, already a multiple of 4. The negative height below
    // marks the top row as first in memory.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, s.Bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -2);
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    BITMAP bm;
    // The buffer size picks the answer: the same handle fills a DIBSECTION or just a BITMAP, and 4
    // bytes, too few for either, give 0.
    EXPECT_EQ(GetObject(s.Bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(GetObject(s.Bitmap, 4, &bm), 0);
    LOGFONTW lf;
    EXPECT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
}

// Large sections reuse the pixels of freed ones: each must still come clear,
// and two alive at once must not share them.
TEST(GdiDC, ALargeSectionComesClearWhateverTheFreedOnesBeforeItHeld)
{
    const auto allZero = [](const TTestSurface& s, size_t pixels) {
        return std::all_of(s.Bits, s.Bits + pixels, [](uint32_t p) { return p == 0; });
    };
    // The second round repeats a size, and the third has the same 120000 pixels in another shape,
    // so memory freed by one round can fit the next.
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{400, 300}, std::pair{300, 400},
                                        std::pair{640, 264}}) {
        TTestSurface first(width, height), second(width, height);
        const size_t pixels = size_t(width) * size_t(height);
        ASSERT_NE(first.Bits, second.Bits);
        EXPECT_TRUE(allZero(first, pixels)) << width << "x" << height;
        EXPECT_TRUE(allZero(second, pixels)) << width << "x" << height;
        // Both sections are left dirty when they are freed at the end of the round; without
        // clearing, the next round would find these values.
        std::fill(first.Bits, first.Bits + pixels, 0xFFFFFFFFu);
        std::fill(second.Bits, second.Bits + pixels, 0x80402010u);
    }
}

TEST(GdiDC, SaveAndRestoreLevels)
{
    TTestSurface s(4, 4);
    EXPECT_EQ(SaveDC(s.DC), 1);
    SetTextColor(s.DC, RGB(1, 2, 3));
    SetWindowOrgEx(s.DC, 5, 5, nullptr);
    EXPECT_EQ(SaveDC(s.DC), 2);
    SetTextColor(s.DC, RGB(4, 5, 6));
    // With the window origin at (5, 5) this is device pixel (0, 0) alone, so a clip that outlived
    // the restore would show in the clip box below.
    IntersectClipRect(s.DC, 5, 5, 6, 6);
    EXPECT_EQ(SaveDC(s.DC), 3);
    SetTextColor(s.DC, RGB(7, 8, 9));

    // A negative level counts back from the newest, so -1 brings back the state of the third save,
    // with text colour (4, 5, 6). A positive one names the level itself and drops the later ones
    // too.
    EXPECT_TRUE(RestoreDC(s.DC, -1));
    EXPECT_EQ(GetTextColor(s.DC), RGB(4, 5, 6));
    EXPECT_TRUE(RestoreDC(s.DC, 1)); // back past level 2
    EXPECT_EQ(GetTextColor(s.DC), RGB(0, 0, 0));
    POINT org;
    GetWindowOrgEx(s.DC, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    RECT box;
    EXPECT_EQ(GetClipBox(s.DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    EXPECT_FALSE(RestoreDC(s.DC, -1)); // nothing saved any more
    EXPECT_FALSE(RestoreDC(s.DC, 0));
}

// A clip of several boxes comes back whole from under states saved after it,
// however often the saved states moved.
TEST(GdiDC, ARestoredStateBringsBackAClipOfSeveralBoxes)
{
    TTestSurface s(6, 4);
    // Cutting a hole into the 6 x 4 bitmap leaves a ring, which no single box can describe.
    ExcludeClipRect(s.DC, 1, 1, 3, 3);
    const int saved = SaveDC(s.DC);
    for (int i = 0; i < 20; ++i) {
        // The right edge runs through 5, 4, 3 and repeats. As a clip can only shrink here, it
        // stays at 3 from the third round on while further states pile up.
        IntersectClipRect(s.DC, 0, 0, 5 - i % 3, 4);
        SaveDC(s.DC);
    }
    EXPECT_TRUE(RestoreDC(s.DC, saved));
    RECT box;
    EXPECT_EQ(GetClipBox(s.DC, &box), COMPLEXREGION);
    PatBlt(s.DC, 0, 0, 6, 4, WHITENESS);
    EXPECT_EQ(s.Mask(), "######\n"
                        "#..###\n"
                        "#..###\n"
                        "######\n");
}

TEST(GdiDC, ClipRectsTakeLogicalCoordinatesAndClipRegionsDeviceOnes)
{
    TTestSurface s(20, 20);
    SetWindowOrgEx(s.DC, 10, 0, nullptr);
    EXPECT_EQ(IntersectClipRect(s.DC, 10, 0, 15, 5), SIMPLEREGION); // device (0,0)-(5,5)
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(s.DC, clip), 1);
    RECT box;
    GetRgnBox(clip, &box);
    EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
    EXPECT_EQ(GetClipBox(s.DC, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{10, 0, 15, 5}));
    // Right and bottom edges are outside a RECT. The first rectangle shares just the pixel (14, 4)
    // with the clip, and the second starts at x = 15, where the clip has ended.
    RECT inside{14, 4, 30, 30}, outside{15, 0, 30, 30};
    EXPECT_TRUE(RectVisible(s.DC, &inside));
    EXPECT_FALSE(RectVisible(s.DC, &outside));

    // Excluding from a DC without clip starts from the whole bitmap.
    SelectClipRgn(s.DC, 0);
    EXPECT_EQ(GetClipRgn(s.DC, clip), 0);
    // Logical 10 to 30 is device 0 to 20, the whole bitmap, so nothing is left.
    EXPECT_EQ(ExcludeClipRect(s.DC, 10, 0, 30, 20), NULLREGION);
    EXPECT_EQ(GetClipBox(s.DC, &box), NULLREGION);
    SetRectRgn(clip, 2, 2, 4, 4);
    EXPECT_EQ(ExtSelectClipRgn(s.DC, clip, RGN_OR), SIMPLEREGION);
    // The region was given in device coordinates, so x = 2 is logical 12. Logical 2 would be
    // device -8.
    EXPECT_TRUE(PtVisible(s.DC, 12, 2));
    EXPECT_FALSE(PtVisible(s.DC, 2, 2));
    DeleteObject(clip);
}

// Where a DC draws is its bitmap, its visible region and its clip at once,
// whichever of them are single boxes, several, or empty; a rectangle met
// under a saved state narrows it, and the restore brings the state's back.
TEST(GdiDC, ADCDrawsWhereItsBitmapVisibleRegionAndClipMeet)
{
    struct TShape {
        const char* Name;
        std::vector<RECT> Boxes; // device coordinates; none: empty
    };
    const TShape visibles[] = {
        {"box", {{0, 0, 6, 5}}}, {"two boxes", {{0, 0, 3, 6}, {3, 4, 9, 6}}}, {"past the bitmap", {{-2, -1, 20, 3}}}, {"empty", {}}};
    // "none" means that no clip is selected and is told by its name, while "empty" selects a
    // region without area, which lets nothing through.
    const TShape clips[] = {{"none", {}}, {"box", {{1, 1, 8, 8}}}, {"two boxes", {{0, 1, 2, 9}, {4, 0, 7, 3}}}, {"empty", {{0, 0, 0, 0}}}};
    const POINT origin{2, 1};
    // Starts from an empty region and adds the boxes one by one. The caller owns the region
    // returned and must delete it.
    auto regionOf = [](const std::vector<RECT>& boxes) {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& b : boxes) {
            HRGN part = CreateRectRgnIndirect(&b);
            CombineRgn(rgn, rgn, part, RGN_OR);
            DeleteObject(part);
        }
        return rgn;
    };
    auto inside = [](const std::vector<RECT>& boxes, int x, int y) {
        for (const RECT& b : boxes)
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                return true;
        return false;
    };
    for (const TShape& visible : visibles)
        for (const TShape& clip : clips) {
            TTestSurface surface(10, 8);
            HRGN visibleRgn = regionOf(visible.Boxes);
            HDC dc = CreateSurfaceDC(surface.Bitmap, origin, visibleRgn);
            // The region is deleted before the DC draws, so the DC has to work without the
            // caller's handle.
            DeleteObject(visibleRgn);
            if (std::string(clip.Name) != "none") {
                HRGN clipRgn = regionOf(clip.Boxes);
                SelectClipRgn(dc, clipRgn);
                DeleteObject(clipRgn);
            }
            const std::vector<RECT> narrow{{1, 0, 6, 4}};
            // Walks the 10 x 8 bitmap and asks about each pixel in device coordinates: bitmap (2,
            // 1) is device (0, 0). Boxes that reach past the bitmap are thus cut off here, and
            // want needs no test for that. The text has the same layout as the surface's Mask.
            auto mask = [&](auto drawn) {
                std::string m;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 10; ++x)
                        m += drawn(x - origin.x, y - origin.y) ? '#' : '.';
                    m += '\n';
                }
                return m;
            };
            auto want = [&](int dx, int dy) {
                return inside(visible.Boxes, dx, dy) && (std::string(clip.Name) == "none" || inside(clip.Boxes, dx, dy));
            };
            const std::string where = std::string("visible ") + visible.Name + ", clip " + clip.Name;
            RECT box;
            GetClipBox(dc, &box);
            const int saved = SaveDC(dc);
            // Put in order this is (-1, -2) to (8, 5), which contains the second rectangle, so the
            // two together must act like narrow alone.
            IntersectClipRect(dc, 8, 5, -1, -2); // reversed; the next lies within it
            IntersectClipRect(dc, 1, 0, 6, 4);
            EXPECT_EQ(mask([&](int dx, int dy) { return PtVisible(dc, dx, dy); }),
                      mask([&](int dx, int dy) { return want(dx, dy) && inside(narrow, dx, dy); }))
                << where << ", narrowed";
            RestoreDC(dc, saved);
            EXPECT_EQ(mask([&](int dx, int dy) { return PtVisible(dc, dx, dy); }), mask(want)) << where << ", restored";
            // Overshoots the bitmap on all sides, so what is painted is limited by the restored
            // state only. It must agree with what PtVisible said.
            PatBlt(dc, -20, -20, 60, 60, WHITENESS);
            DeleteDC(dc);
            EXPECT_EQ(surface.Mask(), mask(want)) << where;
        }
}

TEST(GdiDC, SurfaceDCDrawsIntoItsPartOfTheSurface)
{
    TTestSurface surface(10, 10);
    HRGN visible = CreateRectRgn(0, 0, 4, 2); // device coordinates of the child
    HDC child = CreateSurfaceDC(surface.Bitmap, POINT{3, 3}, visible);
    DeleteObject(visible);
    EXPECT_EQ(GetObjectType(child), OBJ_DC);
    RECT box;
    GetClipBox(child, &box);
    EXPECT_EQ(box, (RECT{0, 0, 4, 2}));
    // A surface DC does not let its bitmap be swapped, so the selection is refused with 0.
    EXPECT_EQ(SelectObject(child, surface.Bitmap), 0u); // its surface stays
    // The visible 4 x 2 box at origin (3, 3) comes to columns 3 to 6 of rows 3 and 4.
    PatBlt(child, -5, -5, 50, 50, WHITENESS);
    DeleteDC(child);
    EXPECT_EQ(surface.Mask(), "..........\n"
                              "..........\n"
                              "..........\n"
                              "...####...\n"
                              "...####...\n"
                              "..........\n"
                              "..........\n"
                              "..........\n"
                              "..........\n"
                              "..........\n");
}

// Pixels for work in place are given only where the DC may draw on all of
// the rectangle, at the window origin's shift and the bitmap's row pitch.
TEST(GdiDC, DrawablePixelsCoverTheWholeRectangleOrNone)
{
    TTestSurface surface(10, 8);
    HRGN visible = CreateRectRgn(0, 0, 6, 5);
    HDC dc = CreateSurfaceDC(surface.Bitmap, POINT{2, 1}, visible);
    DeleteObject(visible);
    SetWindowOrgEx(dc, -1, 0, nullptr);
    int pitch = 0;
    uint32_t* p = DrawablePixels(dc, RECT{0, 0, 3, 2}, &pitch);
    ASSERT_NE(p, nullptr);
    // The pitch counts pixels, not bytes, so it can be added to the pointer directly.
    EXPECT_EQ(pitch, 10);
    p[pitch + 2] = 0xFF123456u; // logical (2, 1): device (3, 1), bitmap (5, 2)
    EXPECT_EQ(surface.At(5, 2), 0xFF123456u);
    struct {
        const char* Name;
        RECT R;
    } refused[] = {{"past the visible region", {0, 0, 6, 2}}, {"before the bitmap", {-4, 0, 1, 1}}, {"empty", {1, 1, 1, 3}}};
    for (const auto& c : refused)
        EXPECT_EQ(DrawablePixels(dc, c.R, &pitch), nullptr) << c.Name;
    IntersectClipRect(dc, 0, 0, 2, 2);
    EXPECT_EQ(DrawablePixels(dc, RECT{0, 0, 3, 2}, &pitch), nullptr) << "clipped";
    EXPECT_NE(DrawablePixels(dc, RECT{0, 0, 2, 2}, &pitch), nullptr);
    DeleteDC(dc);

    // Pixels of 3 bytes cannot be handed out through a uint32_t pointer.
    TTestSurface deep(4, 4, 24);
    EXPECT_EQ(DrawablePixels(deep.DC, RECT{0, 0, 2, 2}, &pitch), nullptr) << "24-bit";
}

// Freed large bitmaps are kept for the next ones of their size, as many as
// were live at once: made again before the program idles, their pages are
// present already.
TEST(GdiDC, LargeSectionsMadeAgainBeforeAnIdleFaultInNoPages)
{
    GdiIdle();
    // Counts the pages first touched by this thread, so other threads do not disturb the number.
    const auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    constexpr int Count = 24, Side = 512; // 24 MB, more than is kept over an idle
    const auto makeAll = [&] {
        std::vector<std::unique_ptr<TTestSurface>> surfaces;
        for (int i = 0; i < Count; ++i)
            surfaces.push_back(std::make_unique<TTestSurface>(Side, Side));
        return surfaces;
    };
    // The vector returned is dropped at the end of the statement, which frees all 24 bitmaps. The
    // second call can then use them again.
    makeAll();
    const long before = minorFaults();
    makeAll();
    // Touching 24 MB afresh would take 24 * 512 * 512 * 4 / 4096 = 6144 faults. Fewer than an
    // eighth, 768, leaves room for unrelated ones.
    EXPECT_LT(minorFaults() - before, long(Count) * Side * Side * 4 / 4096 / 8);
    GdiIdle();
}
