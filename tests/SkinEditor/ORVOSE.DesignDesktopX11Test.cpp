// The design desktop on a real display: a skin form at the margin with a
// selected control and guidelines, and a selected scene with its frames. ctest runs it within SkinEditorX11; by
// hand (one command line):
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEDesignDesktopX11Test.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEditor/DesignDesktopTestSupport.h"
#include "tests/support/ScreenPixel.h"

namespace {

// Drives the design desktop on a live X display and judges it by the colour of single screen
// pixels. MakeDesktop builds a host window with two rulers and the desktop, then hands the desktop
// a separate fixture form. A test selects an object, lets Settle pump messages until painting has
// had time to finish, and only then reads pixels. The desktop draws the form 8 pixels in from its
// own origin, so expected positions are written as 8 plus a form coordinate. Each test detaches
// the form before TearDown frees the host and the form.
class ORVOSEDesignDesktopX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        const char* backend = std::getenv("ORVO_BACKEND");
        // This runs before any unit is started, so a skipped test leaves nothing to shut down.
        if (!backend || std::string(backend) != "x11" || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display";
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit});
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp skipped, and in that case there are no units
        // to stop.
        if (!IsUnitStarted(&X11Unit))
            return;
        // Both windows go while the units they rely on are still started.
        FreeAndNil(Host);
        FreeAndNil(Form);
        StopUnits();
    }
    static void Settle()
    {
        // 60 rounds with a 10 ms sleep give the X server and the animation timers at least 600 ms,
        // with messages handled in between.
        for (int i = 0; i < 60; ++i) {
            Application->ProcessMessages();
            Sleep(10);
        }
    }
    static void Shot(const char* AName)
    {
        const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
        // Without a directory no picture is taken, and the pixel checks do not depend on one.
        if (!dir || !*dir)
            return;
        const std::string command = std::string("import -window root '") + dir + "/" + AName + ".png'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // A desktop with rulers on a shown host, and the fixture form on it.
    TORVOSEDesignDesktop* MakeDesktop()
    {
        Host = New<TForm>(nullptr, 0);
        // With no border the client area starts at the window's corner, and poDesigned keeps the
        // position given in SetBounds.
        Host->SetBorderStyle(bsNone);
        Host->SetPosition(poDesigned);
        Host->SetBounds(40, 40, 620, 420);
        auto* rulerHorz = New<TORVOSERuler>(Host);
        rulerHorz->SetBounds(20, 0, 600, 20);
        rulerHorz->SetParent(Host);
        auto* rulerVert = New<TORVOSERuler>(Host);
        rulerVert->SetOrientation(mroVertical);
        rulerVert->SetBounds(0, 20, 20, 400);
        rulerVert->SetParent(Host);
        auto* desktop = New<TORVOSEDesignDesktop>(Host);
        // The 20 pixel strips above and to the left belong to the rulers: 20 + 600 and 20 + 400
        // fill the host's 620 by 420.
        desktop->SetBounds(20, 20, 600, 400);
        // The three channels are equal, so the value reads the same whether red or blue comes
        // first.
        desktop->SetColor(TColor(0x515151));
        desktop->SetParent(Host);
        desktop->SetRulerHorz(rulerHorz);
        desktop->SetRulerVert(rulerVert);
        Host->Show();
        Form = New<TDesktopFixtureForm>(nullptr);
        Form->SetName(u"MainForm");
        Form->SetBounds(0, 0, 300, 200);
        desktop->SetCurrentForm(Form);
        return desktop;
    }

    TForm* Host = nullptr;
    // Created without an owner, unlike the rulers and the desktop, so it has to be freed
    // separately from Host.
    TDesktopFixtureForm* Form = nullptr;
};

TEST_F(ORVOSEDesignDesktopX11Test, TheDesktopShowsTheFormTheFrameAndTheGuidelines)
{
    TORVOSEDesignDesktop* desktop = MakeDesktop();
    TPYXControl* control = Form->AddControl(u"Button1", 40, 30, 60, 40);
    desktop->CurrentFormGuidelines()->Add(100, sbVertical);
    desktop->CurrentFormGuidelines()->Add(120, sbHorizontal);
    desktop->SetSelectedObject(control);
    Settle();
    Shot("design-desktop");

    const TPoint origin = desktop->ClientToScreen({0, 0});
    EXPECT_EQ(ScreenPixel(origin.X + 4, origin.Y + 4), 0x515151u) << "the margin";
    EXPECT_EQ(ScreenPixel(origin.X + 8 + 150, origin.Y + 8 + 150), 0x403020u) << "the form";
    // The control spans 40 to 99 across and 30 to 69 down in the form, so (60, 35) lies inside it.
    EXPECT_EQ(ScreenPixel(origin.X + 8 + 60, origin.Y + 8 + 35), 0xF0A000u) << "the control";
    // The control's corner is at (8 + 40, 8 + 30) = (48, 38) on the desktop; the pixel diagonally
    // outside it belongs to the sizing point there.
    EXPECT_EQ(ScreenPixel(origin.X + 47, origin.Y + 37), 0xFFFFFFu) << "a sizing point";
    // The form ends at 8 + 200 = 208, so a hit at 300 shows that the line crosses the desktop
    // below the form too.
    EXPECT_EQ(ScreenPixel(origin.X + 108, origin.Y + 300), 0x00FFFFu) << "the vertical guideline";
    EXPECT_EQ(ScreenPixel(origin.X + 500, origin.Y + 128), 0x00FFFFu) << "the horizontal guideline";
    desktop->SetCurrentForm(nullptr);
}

TEST_F(ORVOSEDesignDesktopX11Test, ASelectedSceneShowsItsDottedFramesOverItsWindow)
{
    TORVOSEDesignDesktop* desktop = MakeDesktop();
    Form->SetCaptionAreaHeight(24);
    Form->AddControl(u"Button1", 40, 50, 60, 40);
    desktop->SetSelectedObject(Form);
    Settle();
    Shot("design-desktop-scene");

    const TPoint origin = desktop->ClientToScreen({0, 0});
    Integer captionDots = 0, sizingDots = 0;
    // The caption is 24 high, so its last row is 23. A dotted line lights every other pixel: 240
    // scanned give about 120, while a solid line would give 240.
    for (Integer x = 20; x < 260; ++x)
        captionDots += ScreenPixel(origin.X + x, origin.Y + 8 + 23) == 0xFF0000u;
    // The scan starts at 40, below the caption frame's bottom at 31, and covers 120 rows, so about
    // 60 dots are due.
    for (Integer y = 40; y < 160; ++y)
        sizingDots += ScreenPixel(origin.X + 8 + 5, origin.Y + y) == 0xFF0000u;
    EXPECT_NEAR(captionDots, 120, 6) << "the caption frame's bottom";
    EXPECT_NEAR(sizingDots, 60, 6) << "the sizing frame's left";
    // The form's right edge is at 8 + 300 = 308, so 500 tests the part of the line outside the
    // form.
    EXPECT_EQ(ScreenPixel(origin.X + 500, origin.Y + 8), 0xFF0000u) << "the body's top line runs on";
    EXPECT_EQ(ScreenPixel(origin.X + 8 + 150, origin.Y + 8 + 150), 0x403020u) << "inside the frames the form shows";
    desktop->SetCurrentForm(nullptr);
}

} // namespace
