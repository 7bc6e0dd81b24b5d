// The end-to-end skin on a real X display: read from its package, Main
// shown with List pinned to its right, a click made with xdotool reaching
// the button's action. The screenshots that ORVO_SCREENSHOT_DIR keeps are
// for a person to look at. Runs with ORVO_BACKEND=x11 on the display
// ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneTestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

using namespace v3;

namespace {

// Pumps messages for at least 300 ms in 30 short rounds. The X server answers asynchronously, so
// one pass could return before the windows are mapped and painted or the click has arrived. It
// waits a fixed time and checks no condition.
void SettleSkinWindows()
{
    for (int i = 0; i < 30; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// Packs the colour as 0xRRGGBB to match ScreenPixel and drops the alpha: TestButtonColor becomes
// 0xE0A020.
uint32_t Rgb(TRGBQuad AColor) { return uint32_t(AColor.rgbRed) << 16 | uint32_t(AColor.rgbGreen) << 8 | AColor.rgbBlue; }

} // namespace

TEST(PYXSceneX11Test, ASkinFromItsPackageOnARealDisplay)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit,
                &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                &PYXFormsPlacementUnit, &PYXSceneControllerUnit, &PYXManagerUnit});
    TPYXManager* manager = SkinEngineManager();
    auto* player = New<TFakeProvider>(nullptr);
    player->SetName(u"Player");
    BuildTestSkin(player);
    const std::string package = SaveTestPackage();
    // The built forms are unloaded before the package is read, so what is shown later comes from
    // the package and not from BuildTestSkin.
    manager->UnloadSkin();
    TPYXSkin skin;
    ASSERT_TRUE(ReadTestPackage(package, skin));
    manager->LoadSkin(&skin);

    TPYXForm* main = manager->FindForm(u"Main");
    TPYXForm* list = manager->FindForm(u"List");
    ASSERT_TRUE(main && list);
    main->SetBounds(300, 300, 320, 160);
    main->Show();
    list->Show();
    SettleSkinWindows();
    main->SwitchToForm();
    SettleSkinWindows();
    X11Screenshot("v3-skin-running");
    EXPECT_EQ(ScreenPixel(300 + 25, 300 + 25), Rgb(TestButtonColor)) << "the button's normal frame";
    // In Main's coordinates 150,70 is below the slider, which ends at 30, above the 40 high tabs
    // and left of the 60 wide dock site, so the bare body shows there.
    EXPECT_EQ(ScreenPixel(300 + 150, 300 + 70), Rgb(TestBodyColor)) << "the body's texture";
    EXPECT_EQ(list->Left(), main->Left() + main->Width()) << "List is pinned to Main's right";
    EXPECT_EQ(ScreenPixel(list->Left() + 60, list->Top() + 60), Rgb(TestListColor)) << "List's texture";

    // The position is absolute: 330,330 is 30,30 inside Main, within the button's 10..50 by
    // 10..40. The call blocks until xdotool ends, so the click is handled in the message rounds
    // that follow.
    const std::string click = "xdotool mousemove 330 330 sleep 0.2 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    SettleSkinWindows();
    EXPECT_EQ(player->Action->Executed, 1) << "the click reached the button's action";
    X11Screenshot("v3-skin-clicked");

    // The skin goes before the player because the Play button is bound to the player's action.
    manager->UnloadSkin();
    Free(player);
    StopUnits();
}
