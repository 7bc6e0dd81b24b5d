// ORVO3SE's drawing routines on a layered window of a real X display. Runs
// with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names (its own entry
// in CTest); ORVO_SCREENSHOT_DIR keeps the screenshot.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {
namespace {

// A bare form without content of its own; the test sets its border, position and size.
class TV3X11Window : public TForm {
public:
    explicit TV3X11Window(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// Needs a reachable X display, so a test here may be skipped before anything has been started;
// TearDown has to cope with that.
class V3NUXGraphicsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: on a skip it leaves SetUp before a unit is started.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXGdiPlusUnit, &NUXGraphicsUnit});
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is neither a window nor a unit to
        // stop.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The window goes first because it still needs the units that are stopped next.
        FreeAndNil(Window);
        StopUnits();
    }
    // Empties the message queue about every 10 ms. The time is divided by 10 and cut, so 200 gives
    // 20 rounds and anything below 10 gives none.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(10);
        }
    }

    TV3X11Window* Window = nullptr;
};

// Every kind of routine once, in the places the assertions name.
void DrawSampler(TNUXAlphaLayer& ALayer)
{
    // BeginPaint lends out a canvas that has to go back through EndPaint before the layer's pixels
    // are worked on.
    TCanvas* canvas = ALayer.BeginPaint();
    canvas->Font()->SetName(u"DejaVu Sans");
    canvas->Font()->SetHeight(-12);
    canvas->Font()->SetColor(clBlack);
    HDC dc = canvas->Handle();
    FillRectWithColor(dc, ALayer.GetClientRect(), clWhite);
    FillRectGradient(dc, TRect{10, 10, 110, 60}, clNavy, clAqua);
    FillRectGradientHorz(dc, TRect{120, 10, 220, 60}, clRed, clYellow);
    FillRectGradient(dc, TRect{230, 10, 330, 60}, clNone, clGreen);
    DrawCheckerboard(dc, TRect{10, 70, 110, 120}, 8);
    // The four arrows stand side by side in boxes 20 wide, starting at x = 120, 140, 160 and 180.
    for (Integer kind = 0; kind < 4; ++kind)
        DrawArrow(dc, TRect{120 + 20 * kind, 70, 140 + 20 * kind, 90}, clBlack, kind);
    DrawDropDownArrow(dc, TRect{120, 95, 200, 120}, clMaroon);
    FrameRectWithColor(dc, TRect{240, 70, 330, 120}, clGray, 2);
    DrawFocusRect(dc, TRect{246, 76, 324, 114}, clBlack);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(clBlack));
    WideTextOut(dc, u"ORVO3SE draws text", TRect{10, 130, 250, 150});
    WideTextOutHighlighted(dc, u"A highlighted run", TRect{10, 150, 250, 170}, taLeftJustify, taAlignTop, false, 2,
                           13, clNavy, clWhite);
    WideTextOut(dc, u"An ellipsis cuts what does not fit", TRect{10, 170, 130, 190}, taLeftJustify, taAlignTop, true);
    WideDrawText(dc, u"&Prefix", TRect{10, 190, 250, 210}, DT_LEFT);
    FillRectBordersDouble(dc, TRect{260, 130, 330, 200}, clRed, clBlue, TNUXBorders{mLeft, mTop, mRight, mBottom});
    WideTextOutVertical(dc, u"Vertical text", TRect{350, 10, 380, 210}, taCenter, taVerticalCenter, false);
    ALayer.EndPaint(canvas);
    // The plain fills leave alpha at 0, which a layered window would show as transparent. This has
    // to follow the last drawing call.
    ALayer.MakeOpaque();
}

TEST_F(V3NUXGraphicsX11Test, SamplerShowsOnALayeredWindow)
{
    TNUXAlphaLayer layer(400, 220);
    DrawSampler(layer);
    Window = New<TV3X11Window>(nullptr);
    Window->SetBorderStyle(bsNone);
    Window->SetPosition(poDesigned);
    Window->SetBounds(100, 100, 400, 220);
    Window->Show();
    // Lets the window get onto the display before its content is replaced; the longer wait after
    // the update gives the picture time to arrive before the screen is read.
    PumpFor(200);
    UpdateLayeredWindowFromDC(Window->Handle(), layer.Handle(), TRect{100, 100, 500, 320}, 255);
    PumpFor(500);
    X11Screenshot("v3-drawing-sampler");

    // The test never sets this style itself.
    EXPECT_TRUE(GetWindowLongPtr(Window->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // Screen coordinates are layer coordinates plus 100, the window's position: (150, 110) is
    // layer pixel (50, 10), the gradient's first row.
    EXPECT_EQ(ScreenPixel(150, 110), 0x000080u) << "the vertical gradient starts navy";
    EXPECT_EQ(ScreenPixel(220, 130), 0xFF0000u) << "the horizontal one starts red";
    EXPECT_EQ(ScreenPixel(380, 130), 0x008000u) << "a none first colour fills with the second";
    EXPECT_EQ(ScreenPixel(110, 170), 0xBFBFBFu) << "the checkerboard's first cell";
    // Layer pixel (18, 70): the cells are 8 wide and start at x = 10, so this is the first pixel
    // of the second cell.
    EXPECT_EQ(ScreenPixel(118, 170), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(360, 230), 0xFF0000u) << "the outer border";
    EXPECT_EQ(ScreenPixel(361, 231), 0x0000FFu) << "the inner border";
}

} // namespace
} // namespace v3
