// Anchoring skin windows to the work-area edges across desktop changes, the
// anchors' layout keys, the desktop app bar of toolbar forms, and the
// placement of skin windows: toolbars, maximizing, the pin to the master
// form and the layout store.
#include <gtest/gtest.h>

#include "platform/rtl/Geometry.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Window.h"

#include "tests/version3/SkinEngine/PYX.Scene.FormsTestSupport.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {
namespace {

using PYXFormPlacementAnchorsTest = TTwoMonitorsTest;

// A distance to a work-area edge is taken from the form's rectangle after its margins are cut off,
// and an edge that is near enough sets its own magnet bit. The primary work area ends at 1920 and
// 1040, the small monitor's at 2880 and 500.
TEST_F(PYXFormPlacementAnchorsTest, EdgesNearerThanTwentyPixelsAnchorTheBody)
{
    // Rows come in pairs around the limit: a left edge at 19 anchors and one at 25 does not, and
    // on the right 1920 - 1901 = 19 anchors while 1920 - 1895 = 25 does not. With a margin of 10,
    // a form at 9 has its body at 19, so 19 is what gets stored. An edge without a magnet keeps an
    // offset of 0.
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

// The stored offset belongs to the work-area size kept with it. When the width drops from 1920 to
// 960, the right offset of 10 becomes 10 * 960 / 1920 = 5, so the right edge lands at 955 and the
// left at 955 - 200 = 755. The form's own size is not scaled, and the top, which has no magnet,
// stays at 400.
TEST_F(PYXFormPlacementAnchorsTest, OffsetsScaleWithTheWorkAreaOfTheStoredMonitor)
{
    TPYXFormPlacementAnchors anchors;
    anchors.StoreBounds(Rect(1710, 400, 1910, 500), {});
    EXPECT_EQ(anchors.ScreenIndex, 0);
    // The size kept is the work area's, 1040 high, and not the monitor's 1080.
    EXPECT_EQ(anchors.ScreenSize, (TSize{1920, 1040}));

    SetMonitors({HeadlessMonitor(1, RECT{0, 0, 960, 1080}, true), SmallMonitor});
    EXPECT_EQ(anchors.RestoreBounds(Rect(1710, 400, 1910, 500), {}), Rect(755, 400, 955, 500));
}

// The stored index decides which monitor the offsets apply to, not the place of the rectangle
// passed in: that one still lies on the second monitor, yet the result is on the primary.
TEST_F(PYXFormPlacementAnchorsTest, AMonitorThatIsGoneFallsBackToThePrimary)
{
    TPYXFormPlacementAnchors anchors;
    anchors.StoreBounds(Rect(2680, 400, 2880, 500), {});
    EXPECT_EQ(anchors.ScreenIndex, 1);
    // Both offsets are 0 here, so scaling cannot change them and the fallback gives exact corners:
    // right 1920 and bottom 1040, less the size of 200 x 100.
    EXPECT_EQ(anchors.Magnets, amRight | amBottom);

    // A layout saved with a third monitor.
    TNUXIniFile config;
    // Saving and loading again with just the index changed keeps the magnets and offsets valid.
    // Index 2 is out of range, as there are two monitors, 0 and 1.
    anchors.ConfigSave(&config, u"Main");
    config.WriteInteger(u"Main", u"ScreenIndex", 2);
    anchors.ConfigLoad(&config, u"Main");
    EXPECT_EQ(anchors.RestoreBounds(Rect(2680, 400, 2880, 500), {}), Rect(1720, 940, 1920, 1040));
}

// A side stored at exactly its minimum is remembered as such, so a later skin with a larger
// minimum finds the form at the new minimum. Which edge moves when the size changes depends on the
// magnets.
TEST_F(PYXFormPlacementAnchorsTest, AFormStoredAtItsMinimumKeepsTheMinimumAfterItGrows)
{
    TPYXFormLimits limits;
    limits.MinWidth = 200;
    limits.MinHeight = 50;
    TPYXFormPlacementAnchors free, atRight;
    free.StoreBounds(Rect(500, 400, 700, 500), limits);
    atRight.StoreBounds(Rect(1710, 400, 1910, 500), limits);
    // The width of 200 equals the minimum, while the height of 100 is above its minimum of 50, so
    // the two flags differ.
    EXPECT_TRUE(free.IsMinWidth);
    EXPECT_FALSE(free.IsMinHeight);

    limits.MinWidth = 260;
    limits.MinHeight = 120; // taller than stored: raised too
    // The width follows the minimum from 200 to 260, giving a right edge of 760. The height was
    // not flagged, but 100 is below the new 120 and is raised anyway, giving a bottom of 520.
    EXPECT_EQ(free.RestoreBounds(Rect(500, 400, 700, 500), limits), Rect(500, 400, 760, 520));
    // Anchored at the right only: it grows to the left.
    EXPECT_EQ(atRight.RestoreBounds(Rect(1710, 400, 1910, 500), limits), Rect(1650, 400, 1910, 520));
    // A maximum cuts the right and bottom edges.
    limits = {{}, 0, 0, 150, 80};
    EXPECT_EQ(free.RestoreBounds(Rect(500, 400, 700, 500), limits), Rect(500, 400, 650, 480));
}

// The exact text matters because saved layouts are read back by these keys. The four-part values
// run left, top, right, bottom, so a top offset of 5 and a right offset of 1920 - 1901 = 19 give
// magnets 0,1,1,0. The screen size is written as a rectangle with its origin at 0,0.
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

    // The same object is loaded again from a section that does not exist, so the defaults have to
    // replace the values read before. Note that both minimum flags default to true and that the
    // index becomes -1, which names no monitor.
    read.ConfigLoad(&config, u"Other");
    EXPECT_EQ(read.Magnets, 0);
    EXPECT_TRUE(read.IsMinHeight);
    EXPECT_TRUE(read.IsMinWidth);
    EXPECT_EQ(read.ScreenSize, (TSize{1920, 1080}));
    EXPECT_EQ(read.ScreenIndex, -1);
}

// Scaling divides by the stored size, so a size of 0 must be caught. The offset is then used as it
// is: right 1920 - 10 = 1910, left 1910 - 200 = 1710.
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

// Registration belongs to the window: a second attempt fails until the first is given back. Just
// the body takes desktop space, with the transparent margins left out of the reserved strip.
TEST_F(PYXAppBarTest, ABarReservesItsBodyAndASecondRegistrationIsRefused)
{
    TTestForm form(nullptr);
    form.SetBoundsRect(Rect(0, 0, 100, 1040));
    form.Show();
    PumpPending();
    const HWND wnd = form.Handle();

    ASSERT_TRUE(TPYXAppBar::Register(wnd, true));
    EXPECT_FALSE(TPYXAppBar::Register(wnd, true));

    // The margins of 3 push the granted rectangle off the screen to -3, so that the body starts at
    // 0. The window ends at 97 and its body at 97 - 3 = 94, which becomes the new left edge of the
    // work area.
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

using PYXFormPlacementTest = TPlacedFormsTest;

// The offsets of 5, 10, 5, 5 move the pinned form into the master from each side. At the right it
// starts at 800 - 5 = 795 and runs from 300 + 10 = 310 to 600 - 5 = 595. A swap to the other side
// uses that side's offset: 1700 + 5 = 1705 is then its right edge.
TEST_F(PYXFormPlacementTest, APinnedFormFollowsItsMasterAndSwapsSidesAtTheDesktopEdge)
{
    struct TCase {
        TRect Master;
        Byte Side;
        Byte DefaultPort;
        Byte MasterFlags;
        TRect Expected;
    } cases[] = {
        // 100 wide at the right, stretched along the master's 300 less the margins.
        {{400, 300, 800, 600}, psRight, dpAsSkin, PYXMasterSwapHorizontal, {795, 310, 895, 595}},
        // Past the right edge of the desktop: at the left side instead.
        {{1700, 300, 1900, 600}, psRight, dpAsSkin, PYXMasterSwapHorizontal, {1605, 310, 1705, 595}},
        {{1700, 300, 1900, 600}, psRight, dpAsSkin, 0, {1895, 310, 1995, 595}},
        // The user's port.
        {{400, 300, 800, 600}, psRight, dpLeft, PYXMasterSwapHorizontal, {305, 310, 405, 595}},
        // Top and bottom stretch along the width; bottom past the work area
        // swaps to the top only with its own flag.
        {{400, 300, 800, 600}, psBottom, dpLeft, 0, {405, 595, 795, 655}},
        {{400, 950, 800, 1030}, psBottom, dpAsSkin, PYXMasterSwapVertical, {405, 900, 795, 960}},
    };
    // In the last row the bottom side would reach 1030 - 5 + 60 = 1085, past the work area's 1040,
    // so the form goes above the master: it ends at 950 + 10 = 960 and starts at 900. The row
    // before has the left port set, yet stays at the bottom.
    for (const TCase& c : cases) {
        TPYXForm* master = MakeForm(u"Main", c.Master);
        master->SetMasterFlags(c.MasterFlags);
        TPYXForm* pinned = MakeForm(u"Pinned", {0, 0, 100, 60});
        pinned->Constraints()->SetMinWidth(100);
        pinned->Constraints()->SetMinHeight(60);
        TPYXFormPlacementPinnedToMaster* pin = PlacementOf(pinned)->PinnedToMaster();
        pin->SetSide(c.Side);
        pin->SetDefaultPort(c.DefaultPort);
        pin->SetOffsets({5, 10, 5, 5});
        pinned->SetMasterForm(master);
        // Pinning comes last because it places the form, which needs the side, port, offsets and
        // master already set.
        pin->SetPinned(true);
        Pump();
        EXPECT_EQ(pinned->BoundsRect(), c.Expected) << int(c.Side) << " at " << c.Master.Left << "," << c.Master.Top;
        EXPECT_TRUE(PlacementOf(pinned)->IsLocked());
        // A pinned form is locked to its master, so it may not become a toolbar on any side, even
        // though its size limits would allow it.
        EXPECT_EQ(PlacementOf(pinned)->GetSupportedToolbarPositions(true), 0);

        // The master moves; the pinned form goes with it.
        master->SetBounds(master->Left() + 20, master->Top(), master->Width(), master->Height());
        Pump();
        EXPECT_EQ(pinned->BoundsRect(), RectOffset(c.Expected, 20, 0));
        Free(pinned);
        Free(master);
        Forms.clear();
    }
}

// A toolbar is stretched along its edge, so a maximum size rules out the sides that need more than
// it allows. In the masks the low two bits are left and right, the next two top and bottom.
TEST_F(PYXFormPlacementTest, ToolbarSidesFollowTheSizingModeAndTheLimits)
{
    TPYXForm* form = MakeForm(u"Bar", {400, 400, 600, 500});
    TPYXFormPlacement* placement = PlacementOf(form);
    constexpr Byte all = 0xF, leftRight = 0x3, topBottom = 0xC;
    EXPECT_EQ(placement->GetSupportedToolbarPositions(false), all);
    // A maximum height rules out left and right, where the form would have to fill the height of
    // the work area.
    form->Constraints()->SetMaxHeight(200);
    EXPECT_EQ(placement->GetSupportedToolbarPositions(false), topBottom);

    // A side that needs height sizing is refused; the form stays where it is.
    placement->MakeToolbar({0, tsLeft});
    EXPECT_FALSE(placement->IsToolbar());
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500));
    placement->MakeToolbar({1, tsTop});
    ASSERT_TRUE(placement->IsToolbar());
    EXPECT_EQ(form->BoundsRect(), Rect(1920, 0, 2880, 100)) << "the small monitor's work area along its top";
    EXPECT_EQ(SkinEngineManager()->ToolbarForms()->IndexOf(form), 0);

    form->Constraints()->SetMaxHeight(0);
    // Changing the limits does not move a toolbar by itself. The form stays at the top until
    // ValidateState compares its side with what is now supported.
    form->Constraints()->SetMaxWidth(300);
    EXPECT_EQ(placement->GetSupportedToolbarPositions(false), leftRight);
    placement->ValidateState(); // after a reload: the top is no longer possible
    EXPECT_FALSE(placement->IsToolbar());
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500)) << "back to the normal bounds";
    EXPECT_EQ(SkinEngineManager()->ToolbarForms()->Count(), 0);
    EXPECT_TRUE(form->UserVisible());
}

// The normal bounds survive both the toolbar and the maximized state, so restoring skips the
// toolbar and returns to where the form last floated.
TEST_F(PYXFormPlacementTest, MaximizingLeavesToolbarModeAndRestoringComesBackToTheNormalBounds)
{
    TPYXForm* form = MakeForm(u"Main", {400, 400, 600, 500});
    TPYXFormPlacement* placement = PlacementOf(form);
    placement->MakeToolbar({0, tsRight});
    ASSERT_EQ(placement->GetState(), PYXPlacementToolbar);
    EXPECT_EQ(form->BoundsRect(), Rect(1720, 0, 1920, 1040));

    placement->Maximize();
    EXPECT_EQ(placement->GetState(), PYXPlacementMaximized);
    EXPECT_FALSE(placement->IsToolbar());
    EXPECT_EQ(SkinEngineManager()->ToolbarForms()->Count(), 0);
    // While maximized, GetBounds gives the normal bounds and not the rectangle on the screen.
    EXPECT_EQ(placement->GetBounds(), Rect(400, 400, 600, 500)) << "the bounds from before the toolbar";

    placement->ToggleMaximize();
    EXPECT_EQ(placement->GetState(), PYXPlacementNormal);
    EXPECT_EQ(form->BoundsRect(), Rect(400, 400, 600, 500));

    form->SetSizingMode(PYXSizingWidth);
    placement->Maximize();
    EXPECT_EQ(placement->GetState(), PYXPlacementNormal) << "one sizing direction cannot maximize";
}

// Being pinned and being registered are separate states: the pin is the user's wish and stays set
// when the registration fails, so it can be tried again later.
TEST_F(PYXFormPlacementTest, ARefusedAppBarLeavesAnUnregisteredToolbarUntilTheTaskbarComesBack)
{
    TPYXForm* form = MakeForm(u"Bar", {400, 400, 600, 500});
    TPYXFormPlacement* placement = PlacementOf(form);
    placement->MakeToolbar({0, tsLeft});
    const HWND wnd = form->WindowHandle();
    // Someone else registered this window already: ours is refused.
    ASSERT_TRUE(TPYXAppBar::Register(wnd, true));
    // Pinning tries to register the window, which fails because the test already holds the
    // registration for the same handle.
    placement->ToggleToolbarPin();
    Pump();
    EXPECT_TRUE(placement->IsToolbar());
    EXPECT_TRUE(placement->ToolBar()->Pinned());
    EXPECT_FALSE(placement->ToolBar()->AppBarRegistered());
    EXPECT_EQ(form->BoundsRect(), Rect(0, 0, 200, 1080)) << "along the monitor's full height, reserving nothing";
    EXPECT_EQ(MonitorGetWorkareaAt({900, 500}), Rect(0, 0, 1920, 1040));

    ASSERT_TRUE(TPYXAppBar::Register(wnd, false));
    // The shell broadcasts this message when the taskbar is created anew, after which app bars
    // have to register again. With the test's registration released, the retry succeeds and 200
    // pixels are reserved at the left.
    SendMessage(wnd, TPYXAppBar::TaskbarCreatedMessage(), 0, 0);
    Pump();
    EXPECT_TRUE(placement->ToolBar()->AppBarRegistered());
    EXPECT_EQ(placement->ToolBar()->AppBarEdge(), ABE_LEFT);
    EXPECT_EQ(MonitorGetWorkareaAt({900, 500}), Rect(200, 0, 1920, 1040));
    EXPECT_TRUE(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    // Unpinned, the strip is given back and the window is ordinary again.
    placement->ToggleToolbarPin();
    Pump();
    EXPECT_FALSE(placement->ToolBar()->AppBarRegistered());
    EXPECT_EQ(MonitorGetWorkareaAt({900, 500}), Rect(0, 0, 1920, 1040));
    EXPECT_FALSE(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// Position holds the normal bounds, not those of the toolbar, so the form can float again after a
// reload. ToolbarMode begins with monitor 0 and side 3, the bottom.
TEST_F(PYXFormPlacementTest, TheLayoutKeysComeInTheirOrderAndBringTheStateBack)
{
    TPYXForm* form = MakeForm(u"Bar", {400, 400, 600, 500});
    TPYXFormPlacement* placement = PlacementOf(form);
    placement->MakeToolbar({0, tsBottom});
    placement->ToggleToolbarPin();
    placement->PinnedToMaster()->SetDefaultPort(dpLeft);
    form->SetStayOnTop(true);
    Pump();
    TNUXIniFile config;
    // A key left from an earlier layout must be gone after saving, which shows that the section is
    // replaced and not merged.
    config.WriteString(u"Bar", u"Stale", u"1");
    form->ConfigSave(&config, u"Bar");
    EXPECT_EQ(config.GetSectionData(u"Bar"), u"Docked=0\r\n"
                                             u"Position=400,400,600,500\r\n"
                                             u"Visible=1\r\n"
                                             u"StayOnTop=1\r\n"
                                             u"ToolbarMode=0,3,1,100\r\n"
                                             u"WindowState=1\r\n"
                                             u"DefaultPort=2\r\n"
                                             u"PositionMagnets=0,0,0,0\r\n"
                                             u"PositionMagnetOffsets=0,0,0,0\r\n"
                                             u"PositionIsMinHeight=0\r\n"
                                             u"PositionIsMinWidth=0\r\n"
                                             u"ScreenSize=0,0,0,0\r\n"
                                             u"ScreenIndex=-1\r\n");

    // The second form starts hidden, with other bounds, so the state checked below can come from
    // nowhere but the stored keys.
    TPYXForm* again = MakeForm(u"Again", {0, 0, 200, 100}, false);
    again->ConfigLoad(&config, u"Bar");
    Pump();
    TPYXFormPlacement* read = PlacementOf(again);
    EXPECT_EQ(read->GetState(), PYXPlacementToolbar);
    EXPECT_EQ(read->ToolBar()->Zone(), (TPYXToolbarZone{0, tsBottom}));
    EXPECT_TRUE(read->ToolBar()->Pinned());
    EXPECT_EQ(read->NormalBounds(), Rect(400, 400, 600, 500));
    EXPECT_EQ(read->PinnedToMaster()->DefaultPort(), dpLeft);
    EXPECT_TRUE(again->StayOnTop());
    EXPECT_TRUE(again->UserVisible());
}

// Centring uses the whole monitor and rounds down: (1920 - 199) / 2 gives 860 and (1080 - 101) / 2
// gives 489. With the work area's 1040 the top would be 469.
TEST_F(PYXFormPlacementTest, WithoutAPositionTheFormIsCentredOnThePrimaryMonitor)
{
    struct TCase {
        const char16_t* Position;
        TRect Expected;
    } cases[] = {
        {nullptr, {860, 489, 1059, 590}},
        {u"0,0,0,0", {860, 489, 1059, 590}}, // an empty rectangle from a damaged layout
        {u"2700,100,2899,201", {2681, 100, 2880, 201}}, // pulled into the work area
    };
    for (const TCase& c : cases) {
        TNUXIniFile config;
        config.WriteBool(u"Main", u"Visible", false);
        // Null leaves the key out altogether, a different case from a key that holds an empty
        // rectangle, though both end centred. In the last row the right edge at 2899 is 19 past
        // 2880, so the form moves left by 19 and keeps its size.
        if (c.Position)
            config.WriteString(u"Main", u"Position", c.Position);
        TPYXForm* form = MakeForm(u"Main", {0, 0, 199, 101}, false);
        form->ConfigLoad(&config, u"Main");
        EXPECT_EQ(form->BoundsRect(), c.Expected) << (c.Position ? "with a position" : "none");
        EXPECT_FALSE(form->UserVisible());
        Free(form);
        Forms.clear();
    }
}

// With no minimum to give the thickness, the form's own height of 70 is used: the bottom sits on
// the master's top at 300 and the top at 230. The width of 120 gives way to the master's 400.
TEST_F(PYXFormPlacementTest, APinnedFormWithoutAMinimumKeepsItsSize)
{
    TPYXForm* master = MakeForm(u"Main", {400, 300, 800, 600});
    TPYXForm* pinned = MakeForm(u"Pinned", {0, 0, 120, 70});
    PlacementOf(pinned)->PinnedToMaster()->SetSide(psTop);
    pinned->SetMasterForm(master);
    PlacementOf(pinned)->PinnedToMaster()->SetPinned(true);
    EXPECT_EQ(pinned->BoundsRect(), Rect(400, 230, 800, 300)) << "stretched along, its own height above";
}

// Side 7 does not exist, so the toolbar state is dropped although WindowState asks for it. The
// other keys are still used: the form takes its stored Position.
TEST_F(PYXFormPlacementTest, ADamagedToolbarModeLeavesTheFormNormal)
{
    TNUXIniFile config;
    config.WriteString(u"Main", u"Position", u"300,300,500,400");
    config.WriteInteger(u"Main", u"WindowState", PYXPlacementToolbar);
    config.WriteString(u"Main", u"ToolbarMode", u"0,7,1,100");
    config.WriteInteger(u"Main", u"DefaultPort", 9);
    TPYXForm* form = MakeForm(u"Main", {0, 0, 200, 100}, false);
    form->ConfigLoad(&config, u"Main");
    EXPECT_FALSE(PlacementOf(form)->IsToolbar());
    EXPECT_EQ(form->BoundsRect(), Rect(300, 300, 500, 400));
    EXPECT_EQ(PlacementOf(form)->PinnedToMaster()->DefaultPort(), dpAsSkin) << "no such port: as the skin says";
}

} // namespace
} // namespace v3
