// A skin document's scenes on a real X display: the main form and a child
// form, loaded from the document the runtime saved, show their layouts.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names (its own
// entry in CTest); ORVO_SCREENSHOT_DIR keeps a root screenshot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/PYX.Layout.Container.h"
#include "SkinEngine/PYX.Manager.h"
#include "SkinEngine/PYX.Scene.Controller.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Fixture that starts the real X11 backend with the units a scene needs, instead of a test double,
// and reads results back from the screen.
class PYXSceneX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before any unit is started, but GoogleTest still calls TearDown,
        // which therefore checks whether the X11 unit runs.
        ORVO_SKIP_WITHOUT_X11();
        Profile = std::filesystem::temp_directory_path() / ("pyx-scene-x11-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        CoreConfigInitialize(Profile.u16string());
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit});
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // Scenes go first, then Main, and only then the units their windows rely on. The config
        // and its directory outlast them all.
        SkinEngineManager()->Clear();
        Free(Main);
        StopUnits();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Handles messages for about the given time: each round empties the queue and then sleeps 10
    // ms, so 800 gives 80 rounds. Without dispatching, the windows would get no chance to paint.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(10);
        }
    }
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        // The mask drops the top byte so that only the colour is compared. A failed capture has
        // already been recorded as a test failure and yields 0 here instead of reading an empty
        // vector.
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }
    static TPYXLayoutContainer* AddPanel(TPYXScene* AScene, TPYXLayoutAlignment AAlign, TSize AMin, TAlphaColor AColor)
    {
        auto* panel = New<TPYXLayoutContainer>(nullptr);
        panel->SetAlignment(AAlign);
        // With automatic sizing off, the empty panel takes its extent from the minimal size and
        // its alignment rather than from its missing content.
        panel->SetAutoSize(false);
        panel->SizeMinimal()->SetValue(AMin);
        panel->Color()->SetValue(AColor);
        panel->SetParent(AScene->Layout());
        return panel;
    }

    TPYXMainScene* Main = nullptr;
    std::filesystem::path Profile;
};

TEST_F(PYXSceneX11Test, ALoadedSkinShowsItsScenes)
{
    TPYXManager* manager = SkinEngineManager();
    Main = New<TPYXMainScene>(manager, 0);
    Main->SetName(u"Main");
    AddPanel(Main, laTop, {0, 40}, 0xFF00C000)->SetName(u"Caption");
    AddPanel(Main, laClient, {320, 200}, 0xFF2040C0)->SetName(u"Body");
    TPYXScene* child = manager->AddCustomForm(u"Playlist");
    child->SetMasterForm(Main);
    AddPanel(child, laClient, {200, 240}, 0xFFC04020)->SetName(u"List");
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    manager->SaveSkin(skin.get());
    // Unloading removes the custom form, so the playlist seen later can only come from the saved
    // document.
    manager->UnloadSkin();

    manager->LoadSkin(skin.get());
    // The earlier pointer refers to the form that went with the unload, so the loaded form has to
    // be looked up again by name.
    child = static_cast<TPYXScene*>(manager->FindForm(u"Playlist"));
    ASSERT_NE(child, nullptr);
    // Only the positions change, the sizes come from the layouts. A main form 320 wide ends at x
    // 420, which leaves the playlist at 500 uncovered.
    Main->SetBounds(100, 100, Main->Width(), Main->Height());
    child->SetBounds(500, 100, child->Width(), child->Height());
    Main->SetVisible(true);
    child->SetVisible(true);
    PumpFor(800);
    // The points are screen positions. Y 110 is 10 pixels into the 40 pixel caption, and y 200 is
    // 100 pixels down, well inside the body. The playlist point lies 50 by 100 pixels into a panel
    // of at least 200 by 240.
    EXPECT_EQ(RootPixel(150, 110), 0x00C000u) << "the main form's caption";
    EXPECT_EQ(RootPixel(150, 200), 0x2040C0u) << "its body";
    EXPECT_EQ(RootPixel(550, 200), 0xC04020u) << "the playlist";
    X11Screenshot("scenes");
}

} // namespace
