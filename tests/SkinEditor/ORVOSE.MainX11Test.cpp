// The main window on a real display. ctest runs it as the entry
// SkinEditorMainX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEMainX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Images.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEditor/ORVOSE.Main.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEditor/ORVOSE.PreviewUnits.h"

namespace {

// Grabs the whole root window, not just the form, into AName.png by running the shell's import
// command. With ORVO_SCREENSHOT_DIR unset or empty it returns at once, so a plain run needs no
// screenshot tool. A non-zero exit status fails the test and prints the command.
void MainWindowShot(const char* AName)
{
    const char* dir = std::getenv("ORVO_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const std::string command = std::string("import -window root '") + dir + "/" + AName + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Brings up the real X11 units, the core and the preview units around a scratch program folder,
// and takes them down again after the test.
class ORVOSEMainX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        const char* backend = std::getenv("ORVO_BACKEND");
        // The skip returns from SetUp here, before a folder is made or a unit started. The test
        // body is then not run, but TearDown still is.
        if (!backend || std::string(backend) != "x11" || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs ORVO_BACKEND=x11 and an X display";
        // The process id keeps parallel runs apart, and the removal clears what an earlier process
        // with the same id may have left.
        Folder = std::filesystem::temp_directory_path() / ("orvose-main-x11-" + std::to_string(getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "Langs");
        // The settings and program folders are redirected before the units start, so that the core
        // does not start up on the user's own configuration.
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        SetCoreProgramFolder(Utf8ToString(Folder.string()));
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUtilsDesktopUnit,
                    &NUXUIResourcesUnit, &NUXUIPopupMenuUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit,
                    &NUXUIFormsUnit, &NUXUIButtonsUnit, &NUXUIImagesUnit, &NUXUITabControlUnit, &NUXUIDialogsUnit,
                    &ORVOCoreConfigUnit, &ORVOCoreUnit, &PYXSkinsUnit});
        StartPreviewUnits();
        StartUnits({&ORVOSEMainUnit});
    }
    void TearDown() override
    {
        // After a skip nothing was started and Folder is still empty, so there is nothing to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        StopUnits();
        CoreConfigFinalize();
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        std::filesystem::remove_all(Folder);
    }
    // Handles messages in rounds of 10 ms, since a real display answers in its own time: 1500
    // gives 150 rounds. A remainder is dropped, so 25 gives two rounds and anything under 10 none.
    static void PumpFor(Integer AMilliseconds)
    {
        for (Integer i = 0; i < AMilliseconds / 10; ++i) {
            Application->ProcessMessages();
            Sleep(10);
        }
    }
    std::filesystem::path Folder;
};

} // namespace

TEST_F(ORVOSEMainX11Test, TheMainWindowOpensWithItsPanelsAndClosesSavingItsLayout)
{
    auto* form = New<TORVOSEMainForm>(nullptr);
    form->Show();
    PumpFor(1500);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_GE(form->Width(), 1024);
    EXPECT_GE(form->Height(), 720);
    for (TDockPanel* panel : {form->dpStructure, form->dpLoupe, form->dpInspector})
        EXPECT_TRUE(panel->IsVisible()) << StringToUtf8(panel->Name());
    // Entries count from zero, so 4 is the last of the five named, "?". A rectangle that isn't
    // empty shows that the menu bar was laid out to its end.
    EXPECT_FALSE(IsEmptyRect(form->MenuBar()->EntryRect(4))) << "File, Project, Desktop, Windows and ?";
    MainWindowShot("orvose-main-window");

    // The name is asked for while the form still exists; the file is looked for only after the
    // form is closed and freed.
    const UnicodeString layout = form->GetDockingLayoutFileName();
    form->Close();
    PumpFor(200);
    Free(form);
    EXPECT_TRUE(FileExists(layout));
}
