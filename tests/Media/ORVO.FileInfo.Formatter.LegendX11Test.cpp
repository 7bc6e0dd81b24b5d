// The macros legend as a real X11 menu beside an edit. ctest runs it as the
// entry MediaLegendX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_Media --gtest_filter='MediaLegendX11Test.*'
// (one command line). The open legend is written to ORVO_SCREENSHOT_DIR when
// that is set. Elsewhere it skips.
#include <gtest/gtest.h>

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
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

TEST(MediaLegendX11Test, ChosenMacroGoesIntoTheEdit)
{
    ORVO_SKIP_WITHOUT_X11();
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

    TX11TestScript script;
    script.OnRanOut = [] {
        if (TNUXMenuCustomBar* menu = TNUXMenuController::ActiveMenu())
            menu->CloseMenu();
    };
    script.Steps = {[] { return TNUXMenuController::ActiveMenu() != nullptr; },
                    [] {
                        PostKey(VK_UP); // the last category: the statistics
                        return true;
                    },
                    [] {
                        PostKey(VK_RIGHT);
                        return true;
                    },
                    [] {
                        X11Screenshot("macros-legend");
                        PostKey(VK_RETURN);
                        return true;
                    }};
    script.Install();
    FileInfoFormatterLegendInstance()->Popup(edit, TPoint{0, edit->Height()});
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(edit->Text(), u"%LastPlayDate"); // the first macro of the statistics
    Free(form);
    StopUnits();
}
