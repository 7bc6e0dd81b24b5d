// A skin window on a real X display: with a compositing manager its layer
// shows with per-pixel alpha over what lies beneath; without one the window
// is shaped by the layer's alpha. Runs with ORVO_BACKEND=x11 on the display
// ORVO_TEST_DISPLAY names (its own entry in CTest); ORVO_SCREENSHOT_DIR keeps
// root screenshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEngine/Runtime/PYX.Scene.LayeredWindow.h"
#include "platform/os/Sync.h"
#include "platform/win/Backend.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Opaque blue, under the skin window.
class TPYXX11BlueForm : public TForm {
public:
    explicit TPYXX11BlueForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// A half-covered red square at content (20, 20)-(80, 80), transparent around it.
class TPYXX11SkinWindow : public TPYXLayeredWindow {
public:
    using TPYXLayeredWindow::TPYXLayeredWindow;

protected:
    // Bytes come as blue, green, red, alpha, and the colour is premultiplied: red 128 with alpha
    // 128 is full red at half cover.
    void PaintWindow(HDC) override
    {
        TNUXAlphaLayer* layer = Layer();
        // Both bounds are cut to the layer's size, so a layer smaller than 80 pixels is not
        // written past its end.
        for (Integer y = 20; y < std::min(80, layer->Height()); ++y)
            for (Integer x = 20; x < std::min(80, layer->Width()); ++x)
                layer->Colors()[y * layer->Width() + x] = TRGBQuad{0, 0, 128, 128};
    }
};

class PYXLayeredWindowX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit});
        // The shaped window needs a display without a compositing manager, and TearDown could not
        // stop one that the test did not start.
        if (WindowBackend().Composited())
            GTEST_SKIP() << "a compositing manager runs already";
        Blue = New<TPYXX11BlueForm>(nullptr);
        Blue->SetBorderStyle(bsNone);
        Blue->SetPosition(poDesigned);
        Blue->SetBounds(150, 50, 300, 300);
        Blue->SetColor(TColor(RGB(0, 0, 255)));
        Blue->Show();
        PumpFor(300); // mapped before the skin window comes above it
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skip in SetUp too; with the X11 unit not started there
        // are no windows to free.
        if (!IsUnitStarted(&X11Unit))
            return;
        FreeAndNil(Skin);
        FreeAndNil(Blue);
        StopCompositor();
        StopUnits();
    }
    // Runs ms / 10 rounds, each emptying the message queue and then sleeping 10 ms: 300 gives 30
    // rounds, a value below 10 none. A plain Sleep would leave the windows' messages waiting.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(10);
        }
    }
    // The window covers (200, 100)-(300, 200) on the screen, inside the blue form, so the painted
    // square lands at (220, 120)-(280, 180). Hence (210, 110) probes a transparent pixel and (250,
    // 150) a red one.
    void ShowSkin()
    {
        Skin = New<TPYXX11SkinWindow>(nullptr, 0);
        Skin->SetBorderStyle(bsNone);
        Skin->SetPosition(poDesigned);
        Skin->SetBounds(200, 100, 100, 100);
        Skin->Show();
        PumpFor(500);
    }
    // Captures a rectangle of one pixel and drops the top byte, leaving 0xRRGGBB. An empty capture
    // reads as black, so the caller can go on.
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }
    // Polls up to 300 times, 10 ms apart, until the backend sees a compositing manager. A failed
    // fork skips the loop; a failed exec shows as the wait running out. No messages are dispatched
    // here, so the callers pump afterwards.
    bool StartCompositor()
    {
        FCompositor = fork();
        if (FCompositor == 0) {
            // It reports each window gone before it read it ("BadWindow",
            // "BadPixmap"): the tests' windows come and go as they run.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0)
                dup2(null, STDERR_FILENO);
            execlp("xcompmgr", "xcompmgr", static_cast<char*>(nullptr));
            // Reached when execlp fails; returning instead would run the rest of the test a second
            // time in the child.
            _exit(127);
        }
        for (Integer i = 0; i < 300 && FCompositor > 0; ++i) {
            if (WindowBackend().Composited())
                return true;
            Sleep(10);
        }
        return false;
    }
    void StopCompositor()
    {
        // A failed fork leaves -1, and kill with -1 would signal every process this one is allowed
        // to signal.
        if (FCompositor <= 0)
            return;
        kill(FCompositor, SIGTERM);
        // Waiting reaps the child, so it has ended before the next SetUp asks for a compositing
        // manager.
        waitpid(FCompositor, nullptr, 0);
        FCompositor = 0;
    }

    TPYXX11BlueForm* Blue = nullptr;
    TPYXX11SkinWindow* Skin = nullptr;
    pid_t FCompositor = 0;
};

TEST_F(PYXLayeredWindowX11Test, WithoutACompositorTheWindowIsShapedByItsLayer)
{
    ShowSkin();
    X11Screenshot("skin-window-shaped");
    EXPECT_TRUE(Skin->LayerState().Contains(lsMasked));
    EXPECT_FALSE(Skin->LayerState().Contains(lsLayered));
    EXPECT_EQ(RootPixel(210, 110), 0x0000FFu) << "outside the shape the blue form shows";
    EXPECT_EQ(RootPixel(250, 150), 0x800000u) << "the premultiplied red, opaque";

    // The window is already up here, so this covers the change from a shape to a blended layer.
    if (!StartCompositor())
        GTEST_SKIP() << "xcompmgr did not start";
    PumpFor(300);
    X11Screenshot("skin-window-compositor-came");
    EXPECT_TRUE(Skin->LayerState().Contains(lsLayered)) << "a compositor that comes reaches the window";
    EXPECT_FALSE(Skin->LayerState().Contains(lsMasked));
    // Blue keeps what the half cover leaves of it: 255 * (255 - 128) / 255 = 127.
    const uint32_t mixed = RootPixel(250, 150);
    EXPECT_NEAR(int(mixed & 0xFF), 127, 3) << "now blended over the blue form: " << std::hex << mixed;
}

TEST_F(PYXLayeredWindowX11Test, UnderACompositorTheLayerBlendsOverTheDesktop)
{
    // The other order: the compositing manager runs before the window is made.
    if (!StartCompositor())
        GTEST_SKIP() << "xcompmgr did not start";
    ShowSkin();
    PumpFor(300);
    X11Screenshot("skin-window-per-pixel");
    EXPECT_TRUE(Skin->LayerState().Contains(lsLayered));
    EXPECT_FALSE(Skin->LayerState().Contains(lsMasked));
    EXPECT_EQ(RootPixel(210, 110), 0x0000FFu) << "transparent pixels show the blue form";
    const uint32_t mixed = RootPixel(250, 150);
    EXPECT_NEAR(int(mixed >> 16), 128, 3) << std::hex << mixed;
    EXPECT_NEAR(int(mixed & 0xFF), 127, 3) << "half red over blue: " << std::hex << mixed;
}

} // namespace
