// The macros legend as a real X11 menu beside an edit. ctest runs it as the
// entry MediaLegendX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_Media --gtest_filter='MediaLegendX11Test.*'
// (one command line). The open legend is written to ORVO_SCREENSHOT_DIR when
// that is set. Elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Media/ORVO.FileInfo.Formatter.Legend.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"

namespace {

// One step every 20 idle passes; a step that is not ready is tried again.
struct TLegendX11Script : TObject {
    std::vector<std::function<bool()>> Steps;
    size_t Next = 0;
    Integer Passes = 0;
    bool RanOut = false;
    void Idle(TObject*, bool& ADone)
    {
        ADone = false;
        if (++Passes > 4000) {
            RanOut = true;
            if (TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu())
                menu->CloseMenu();
            return;
        }
        Sleep(5);
        if (Next >= Steps.size() || Passes % 20 != 0)
            return;
        const size_t step = Next++;
        if (!Steps[step]())
            Next = step;
    }
};

void LegendShot(const char* AName)
{
    const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const std::string command = std::string("import -window root '") + dir + "/" + AName + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

void PressKey(Word AKey)
{
    const HWND target = GetFocus();
    PostMessage(target, WM_KEYDOWN, AKey, 1);
    PostMessage(target, WM_KEYUP, AKey, LPARAM(0xC0000001));
}

} // namespace

TEST(MediaLegendX11Test, ChosenMacroGoesIntoTheEdit)
{
    const char* backend = std::getenv("ORVO_BACKEND");
    if (!backend || std::string(backend) != "x11" || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display";
    StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUtilsDesktopUnit, &NUXUIPopupMenuUnit,
                &ORVOFileInfoFormatterUnit});
    CurrentLocalization()->WriteString(u"Templates.Categories", u"20", u"Statistics");
    CurrentLocalization()->WriteString(u"Templates", u"%PlayCount", u" - how often it was played");
    CurrentLocalization()->WriteString(u"Templates", u"%Rating", u" - the rating");

    auto* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 420, 120);
    auto* edit = New<TCustomEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 300, 24);
    form->Show();
    edit->SetFocus();
    Application->ProcessMessages();

    TLegendX11Script script;
    script.Steps = {[] { return TNUXMenuController::ActiveMenu() != nullptr; },
                    [] {
                        PressKey(VK_UP); // the last category: the statistics
                        return true;
                    },
                    [] {
                        PressKey(VK_RIGHT);
                        return true;
                    },
                    [] {
                        LegendShot("macros-legend");
                        PressKey(VK_RETURN);
                        return true;
                    }};
    Application->SetOnIdle(TIdleEvent(&script, &TLegendX11Script::Idle));
    FileInfoFormatterLegendInstance()->Popup(edit, TPoint{0, edit->Height()});
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(edit->Text(), u"%LastPlayDate"); // the first macro of the statistics
    Free(form);
    StopUnits();
}
