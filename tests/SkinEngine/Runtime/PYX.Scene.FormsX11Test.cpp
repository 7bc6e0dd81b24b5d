// A fixed toolbar form on a real X display: under a window manager the work
// area leaves its strip out (the strut itself is the platform's test). Runs with ORVO_BACKEND=x11 on the
// display ORVO_TEST_DISPLAY names; ORVO_SCREENSHOT_DIR keeps a screenshot.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Monitors.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// An orange bar with a dark line along its inner edge.
class TPYXX11BarForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;

protected:
    // The pixels go straight into the layer in blue, green, red, alpha order and the DC goes
    // unused, so the body {0, 140, 255, 255} reads back from the screen as 0xFF8C00. At a height
    // of 60 the dark line takes rows 57 to 59.
    void PaintWindow(HDC) override
    {
        TNUXAlphaLayer* layer = Layer();
        for (Integer y = 0; y < layer->Height(); ++y)
            for (Integer x = 0; x < layer->Width(); ++x)
                layer->Colors()[y * layer->Width() + x] =
                    y >= layer->Height() - 3 ? TRGBQuad{40, 40, 40, 255} : TRGBQuad{0, 140, 255, 255};
    }
};

// The tests leave their form in Bar, so TearDown frees it even when an ASSERT ends the test early.
class PYXFormsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit});
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, and then no unit was started and
        // there is nothing to stop.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The form goes first, while the units it was built on still run.
        FreeAndNil(Bar);
        StopUnits();
    }
    // Drains the thread's queue, then asks done once per round, sleeping 10 ms between rounds. It
    // gives up after 500 rounds, at least five seconds, with one last question after the final
    // sleep.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        for (Integer i = 0; i < 500; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            if (done())
                return true;
            Sleep(10);
        }
        return done();
    }
    static RECT WorkArea()
    {
        MONITORINFO info;
        GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        return info.rcWork;
    }
    // The rectangle is half-open, so it covers exactly one pixel, and the mask leaves 0xRRGGBB. A
    // failed capture returns 0, the same as black, so only the EXPECT tells the two apart.
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }
    TPYXX11BarForm* Bar = nullptr;
};

TEST_F(PYXFormsX11Test, AFixedToolbarIsADockWhoseStripTheWorkAreaLeavesOut)
{
    // Taken before the bar exists: it gives both the expected place of the strip and the value
    // that must come back after Restore.
    const RECT before = WorkArea();
    Bar = New<TPYXX11BarForm>(nullptr, 0);
    Bar->SetName(u"Bar");
    Bar->SetBounds(300, 300, 400, 60);
    Bar->SetVisible(true);
    PumpUntil([&] { return Bar->RealVisible(); });
    Bar->Placement()->MakeToolbar({0, tpTop});
    Bar->Placement()->ToolBar()->SetMode(tbmFixed);
    ASSERT_TRUE(Bar->Placement()->ToolBar()->Registered());
    // The bar asked for 400 by 60 at (300, 300); docking moves it to the top edge, widens it to
    // the whole work area and keeps the height of 60.
    EXPECT_EQ(Bar->BoundsRect(), (TRect{before.left, before.top, before.right, before.top + 60}));

    if (X11WindowManagerRuns()) {
        EXPECT_TRUE(PumpUntil([&] { return WorkArea().top == before.top + 60; })) << "the window manager took the strut off";
        EXPECT_EQ(Bar->BoundsRect().Top, before.top) << "its own strip does not push it down";
    }
    // The counter lives in the lambda and turns true on the 51st call, so this is a plain wait of
    // 50 sleeps, about half a second.
    PumpUntil([n = 0]() mutable { return ++n > 50; }); // painted and placed by the window manager
    X11Screenshot("skin-fixed-toolbar");

    Bar->Placement()->Restore();
    EXPECT_FALSE(Bar->Placement()->ToolBar()->Registered());
    if (X11WindowManagerRuns()) {
        EXPECT_TRUE(PumpUntil([&] { return WorkArea() == before; })) << "the strip given back";
    }
}

TEST_F(PYXFormsX11Test, TheResizeFrameIsHollowAndTheDockZoneAFilledPreview)
{
    Bar = New<TPYXX11BarForm>(nullptr, 0);
    Bar->SetName(u"Under");
    Bar->SetBounds(200, 200, 500, 400);
    Bar->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return Bar->RealVisible(); }));
    // The frame spans x 250 to 450 and the zone x 500 to 650, both inside the form's 200 to 700,
    // so what is sampled below lies over the orange.
    auto* frame = New<TPYXDragImage>(false, Bar);
    frame->SetBounds(250, 250, 200, 200);
    frame->ShowImage();
    auto* zone = New<TPYXDragImage>(true, Bar);
    zone->SetBounds(500, 250, 150, 150);
    zone->ShowImage();
    PumpUntil([n = 0]() mutable { return ++n > 50; });
    X11Screenshot("skin-drag-images");
    EXPECT_EQ(RootPixel(251, 350), 0u) << "the frame's black border";
    EXPECT_EQ(RootPixel(350, 350), 0xFF8C00u) << "the form shows through the hollow frame";
    const uint32_t inside = RootPixel(575, 325);
    EXPECT_NE(inside, 0xFF8C00u) << "the dock zone covers the form";
    // The low byte is blue, which the orange lacks altogether, so the blue found here must come
    // from the zone.
    EXPECT_GT(inside & 0xFF, 0x40u) << "its dark blue, blended over the form under a compositor";
    Free(zone);
    Free(frame);
}
} // namespace
