// A skin's popup menu as a real X11 window, painted in the theme's menu
// style. ctest runs it as the entry SkinEngineX11 on the display
// ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEngine --gtest_filter='PYXThemeX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/classes/Units.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Idle handler that watches the popup menu from inside its own message loop: it finds the bar on
// top of the popup stack, samples two screen pixels, takes a screenshot once the theme's frame
// colour is there, and closes the menu so that Popup can return to the test, which then reads what
// was gathered here.
struct TThemeMenuLook : TObject {
    Integer Passes = 0;
    bool Looked = false;
    RECT Bounds{};
    uint32_t Frame = 0, Inside = 0;
    void Idle(TObject*, bool& ADone)
    {
        // Leaving ADone false keeps idle calls coming without a new message; the sleep holds the
        // polling to about 200 passes a second.
        ADone = false;
        Sleep(5);
        TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu();
        // 2000 passes of 5 ms bound the wait to roughly ten seconds, so a menu that is never
        // painted right fails the test instead of hanging it. The menu can be null here when the
        // limit is reached.
        if (++Passes > 2000 || (Looked && menu)) {
            if (menu)
                menu->CloseMenu();
            return;
        }
        // Looks on every 20th pass only, about each 100 ms.
        if (!menu || Passes % 20 != 0)
            return;
        TNUXMenuCustomBar* bar = menu->PopupStack()->Peek();
        if (!bar || !bar->HandleAllocated() || !GetWindowRect(bar->Handle(), &Bounds))
            return;
        // Painted once the frame shows the theme's colour.
        Frame = ScreenPixel(Bounds.left, Bounds.top + (Bounds.bottom - Bounds.top) / 2);
        // One pixel right of the frame, at half height, where the menu's second border lies.
        Inside = ScreenPixel(Bounds.left + 1, Bounds.top + (Bounds.bottom - Bounds.top) / 2);
        if (Frame != 0x996633)
            return;
        // Taken before Looked is set, because the next pass closes the menu.
        X11Screenshot("skin-popup-menu");
        Looked = true;
    }
};

TEST(PYXThemeX11Test, ASkinsPopupMenuShowsInTheThemesMenuStyle)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &MenusUnit, &FormsUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                &NUXObjectLinksUnit, &NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                &NUXUIImageListUnit, &NUXUIPopupMenuUnit, &PYXGraphicsUnit, &PYXManagerThemeUnit});
    auto* theme = New<TPYXSkinTheme>(nullptr);
    // TColor holds blue in the high byte and red in the low one, so 0x336699 reads back from the
    // screen as 0x996633, and 0x203010 as 0x103020.
    theme->Items()->AddColor(u"Skin.Colors.Frame", TColor(0x336699));
    theme->Items()->AddColor(u"Skin.Colors.Back", TColor(0x203010));
    theme->StyleMenu()->ColorBorder1()->SetID(u"Skin.Colors.Frame");
    theme->StyleMenu()->ColorBorder2()->SetID(u"Skin.Colors.Back");
    SetActiveSkinTheme(theme);

    TNUXPopupMenu* menu = CreateSkinPopupMenu(nullptr);
    for (const char16_t* caption : {u"&Open skin", u"&Save skin", u"E&xit"})
        AddMenuItem(menu->Items(), caption, 0, {});
    TThemeMenuLook look;
    Application->SetOnIdle(TIdleEvent(&look, &TThemeMenuLook::Idle));
    menu->Popup(200, 150);
    // The handler points at a local, so it is removed before look goes out of scope.
    Application->SetOnIdle({});

    EXPECT_TRUE(look.Looked) << "the menu's frame never showed the theme's colour; last seen "
                             << std::hex << look.Frame;
    EXPECT_EQ(look.Bounds.left, 200);
    EXPECT_EQ(look.Inside, 0x103020u) << "the space between the frame and the items is the theme's";
    FreeAndNil(menu);
    // The theme has no owner and is freed by hand, after it has stopped being the active one.
    SetActiveSkinTheme(nullptr);
    Free(theme);
    StopUnits();
}

} // namespace
