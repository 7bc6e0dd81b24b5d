// Anchoring skin windows to the work-area edges across desktop changes, the
// anchors' layout keys, and the desktop app bar of toolbar forms.
#include <gtest/gtest.h>

#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {
namespace {

using PYXFormPlacementAnchorsTest = TTwoMonitorsTest;

TEST_F(PYXFormPlacementAnchorsTest, EdgesNearerThanTwentyPixelsAnchorTheBody)
{
    struct TCase {
        TRect Bounds;
        TRect Margins;
        Byte Magnets;
        TRect Offsets;
    } cases[] = {
        {{25, 400, 225, 500}, {}, 0, {}},
        {{19, 400, 219, 500}, {}, amLeft, {19, 0, 0, 0}},
        {{9, 400, 219, 500}, {10, 0, 10, 0}, amLeft, {19, 0, 0, 0}}, // measured on the body
        {{1701, 400, 1901, 500}, {}, amRight, {0, 0, 19, 0}},
        {{1695, 400, 1895, 500}, {}, 0, {}},
        {{100, 5, 300, 1030}, {}, amTop | amBottom, {0, 5, 0, 10}}, // the panel's edge
        {{2700, 480, 2870, 499}, {}, amRight | amBottom, {0, 0, 10, 1}},
    };
    for (const TCase& c : cases) {
        TPYXFormPlacementAnchors anchors;
        anchors.StoreBounds(c.Bounds, {c.Margins});
        EXPECT_EQ(anchors.Magnets, c.Magnets) << c.Bounds.Left << "," << c.Bounds.Top;
        EXPECT_EQ(anchors.MagnetOffsets, c.Offsets) << c.Bounds.Left << "," << c.Bounds.Top;
    }
}

TEST_F(PYXFormPlacementAnchorsTest, OffsetsScaleWithTheWorkAreaOfTheStoredMonitor)
{
    TPYXFormPlacementAnchors anchors;
    anchors.StoreBounds(Rect(1710, 400, 1910, 500), {});
    EXPECT_EQ(anchors.ScreenIndex, 0);
    EXPECT_EQ(anchors.ScreenSize, (TSize{1920, 1040}));

    SetMonitors({HeadlessMonitor(1, RECT{0, 0, 960, 1080}, true), SmallMonitor});
    EXPECT_EQ(anchors.RestoreBounds(Rect(1710, 400, 1910, 500), {}), Rect(755, 400, 955, 500));
}

TEST_F(PYXFormPlacementAnchorsTest, AMonitorThatIsGoneFallsBackToThePrimary)
{
    TPYXFormPlacementAnchors anchors;
    anchors.StoreBounds(Rect(2680, 400, 2880, 500), {});
    EXPECT_EQ(anchors.ScreenIndex, 1);
    EXPECT_EQ(anchors.Magnets, amRight | amBottom);

    // A layout saved with a third monitor.
    TNUXIniFile config;
    anchors.ConfigSave(&config, u"Main");
    config.WriteInteger(u"Main", u"ScreenIndex", 2);
    anchors.ConfigLoad(&config, u"Main");
    EXPECT_EQ(anchors.RestoreBounds(Rect(2680, 400, 2880, 500), {}), Rect(1720, 940, 1920, 1040));
}

TEST_F(PYXFormPlacementAnchorsTest, AFormStoredAtItsMinimumKeepsTheMinimumAfterItGrows)
{
    TPYXFormLimits limits;
    limits.MinWidth = 200;
    limits.MinHeight = 50;
    TPYXFormPlacementAnchors free, atRight;
    free.StoreBounds(Rect(500, 400, 700, 500), limits);
    atRight.StoreBounds(Rect(1710, 400, 1910, 500), limits);
    EXPECT_TRUE(free.IsMinWidth);
    EXPECT_FALSE(free.IsMinHeight);

    limits.MinWidth = 260;
    limits.MinHeight = 120; // taller than stored: raised too
    EXPECT_EQ(free.RestoreBounds(Rect(500, 400, 700, 500), limits), Rect(500, 400, 760, 520));
    // Anchored at the right only: it grows to the left.
    EXPECT_EQ(atRight.RestoreBounds(Rect(1710, 400, 1910, 500), limits), Rect(1650, 400, 1910, 520));
    // A maximum cuts the right and bottom edges.
    limits = {{}, 0, 0, 150, 80};
    EXPECT_EQ(free.RestoreBounds(Rect(500, 400, 700, 500), limits), Rect(500, 400, 650, 480));
}

TEST_F(PYXFormPlacementAnchorsTest, TheLayoutKeysComeInTheirOrderAndReadBackWithTheirDefaults)
{
    TPYXFormPlacementAnchors anchors;
    anchors.StoreBounds(Rect(1701, 5, 1901, 100), {});
    TNUXIniFile config;
    anchors.ConfigSave(&config, u"Main");
    EXPECT_EQ(config.GetSectionData(u"Main"), u"PositionMagnets=0,1,1,0\r\n"
                                              u"PositionMagnetOffsets=0,5,19,0\r\n"
                                              u"PositionIsMinHeight=0\r\n"
                                              u"PositionIsMinWidth=0\r\n"
                                              u"ScreenSize=0,0,1920,1040\r\n"
                                              u"ScreenIndex=0\r\n");
    TPYXFormPlacementAnchors read;
    read.ConfigLoad(&config, u"Main");
    EXPECT_EQ(read.Magnets, anchors.Magnets);
    EXPECT_EQ(read.MagnetOffsets, anchors.MagnetOffsets);
    EXPECT_EQ(read.ScreenSize, anchors.ScreenSize);
    EXPECT_EQ(read.ScreenIndex, 0);

    read.ConfigLoad(&config, u"Other");
    EXPECT_EQ(read.Magnets, 0);
    EXPECT_TRUE(read.IsMinHeight);
    EXPECT_TRUE(read.IsMinWidth);
    EXPECT_EQ(read.ScreenSize, (TSize{1920, 1080}));
    EXPECT_EQ(read.ScreenIndex, -1);
}

TEST_F(PYXFormPlacementAnchorsTest, AZeroStoredScreenSizeScalesNothing)
{
    TNUXIniFile config;
    config.WriteRect(u"Main", u"PositionMagnets", Rect(0, 0, 1, 0));
    config.WriteRect(u"Main", u"PositionMagnetOffsets", Rect(0, 0, 10, 0));
    config.WriteRect(u"Main", u"ScreenSize", Rect(0, 0, 0, 0));
    config.WriteInteger(u"Main", u"ScreenIndex", 0);
    TPYXFormPlacementAnchors anchors;
    anchors.ConfigLoad(&config, u"Main");
    EXPECT_EQ(anchors.RestoreBounds(Rect(100, 400, 300, 500), {}), Rect(1710, 400, 1910, 500));
}

using PYXAppBarTest = TTwoMonitorsTest;

TEST_F(PYXAppBarTest, ABarReservesItsBodyAndASecondRegistrationIsRefused)
{
    TTestForm form(nullptr);
    form.SetBoundsRect(Rect(0, 0, 100, 1040));
    form.Show();
    PumpPending();
    const HWND wnd = form.Handle();

    ASSERT_TRUE(TPYXAppBar::Register(wnd, true));
    EXPECT_FALSE(TPYXAppBar::Register(wnd, true));

    const TRect granted = TPYXAppBar::Negotiate(wnd, tsLeft, Rect(0, 0, 100, 1040), Rect(3, 0, 3, 0));
    EXPECT_EQ(granted, Rect(-3, 0, 97, 1040));
    PumpPending();
    EXPECT_EQ(MonitorGetWorkareaAt({500, 500}), Rect(94, 0, 1920, 1040));

    EXPECT_TRUE(TPYXAppBar::Register(wnd, false));
    PumpPending();
    EXPECT_EQ(MonitorGetWorkareaAt({500, 500}), Rect(0, 0, 1920, 1040));
    // Unregistered, nothing is negotiated.
    EXPECT_EQ(TPYXAppBar::Negotiate(wnd, tsLeft, Rect(0, 0, 100, 1040), {}), TRect{});
}

} // namespace
} // namespace v3
