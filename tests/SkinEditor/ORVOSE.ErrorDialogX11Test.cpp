// The error dialog and the player lookup on a real display. ctest runs them
// as the entry SkinEditorX11 on the display ORVO_TEST_DISPLAY names; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEErrorDialogX11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Memo.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/ORVOSE.ErrorDialog.h"
#include "SkinEditor/ORVOSE.ProjectManager.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

// Handed to posix_spawn below, so the helper program inherits this process's environment, DISPLAY
// included.
extern char** environ;

namespace {

class ORVOSEErrorDialogX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        Script.Install();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. No unit has been started then, so there is
        // nothing to take down.
        if (!IsUnitStarted(&X11Unit))
            return;
        // The idle handler is emptied while Application is still up, before the units stop and
        // before Script is destroyed.
        Application->SetOnIdle({});
        StopUnits();
    }
    TX11TestScript Script;
};

TEST_F(ORVOSEErrorDialogX11Test, TheReportShowsBesideTheWarningAndOkCloses)
{
    UnicodeString report;
    for (int i = 1; i <= 30; ++i)
        report += u"Bindings: Target pin \"Pin" + IntToStr(i) + u"\" was not found in \"Label" + IntToStr(i) + u"\" object\r\n";
    bool shown = false;
    // ShowErrorDialog blocks until the dialog closes, so this step has to run from inside that
    // call. It answers false until the active form is a visible error dialog, and true once it has
    // clicked OK.
    Script.Steps = {[&] {
        auto* dialog = dynamic_cast<TORVOErrorDialog*>(Screen->ActiveForm());
        if (!dialog || !dialog->Visible())
            return false;
        shown = true;
        X11Screenshot("error-dialog");
        // The click ends the dialog, which lets ShowErrorDialog return to the test body.
        dialog->OkButton()->Click();
        return true;
    }};
    ShowErrorDialog(report, u"ORVO Skin Editor - NewSkin.ovk4proj", nullptr);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Script.RanOut);
}

TEST_F(ORVOSEErrorDialogX11Test, ARunningPlayerIsFoundByItsWindowClassOnThisHostOnly)
{
    // Needs a display on which no player is running; the answer is then an empty path.
    EXPECT_EQ(ORVOSEFindRunningPlayer(), u"");

    // Another program's window with the player's class, on this host, then
    // one that says it runs elsewhere: its process id means nothing here.
    const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvose_foreign_window");
    // Starts the helper with its standard output on a pipe and returns its process id. The caller
    // must pass that id to stop.
    const auto start = [&](std::vector<std::string> AArgs) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The program path goes in as argv[0] before the pointers are collected. An insert
        // afterwards could move the strings and leave args dangling.
        AArgs.insert(AArgs.begin(), program);
        std::vector<char*> args;
        for (std::string& a : AArgs)
            args.push_back(a.data());
        args.push_back(nullptr);
        pid_t peer = 0;
        EXPECT_EQ(posix_spawn(&peer, program.c_str(), &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, a helper that dies early gives end of file, where
        // the read would otherwise wait forever.
        close(out[1]);
        char ready[6] = {};
        // Blocks until the helper has written its five bytes, so the lookups below don't race with
        // its start.
        EXPECT_EQ(read(out[0], ready, 5), 5);
        close(out[0]);
        return peer;
    };
    const auto stop = [](pid_t APeer) {
        kill(APeer, SIGTERM);
        // Reaps the child, so that no zombie keeps the process id.
        waitpid(APeer, nullptr, 0);
    };

    const pid_t peer = start({"TORVOMainForm"});
    EXPECT_EQ(FindForeignWindowProcess(u"TORVOMainForm"), DWORD(peer));
    // The lookup goes on from the window's process id to the path of the program that process
    // runs.
    EXPECT_EQ(ORVOSEFindRunningPlayer(), Utf8ToString(program));
    EXPECT_EQ(FindForeignWindowProcess(u"TORVOOther"), 0u);
    stop(peer);

    // The second argument is the host name the window claims. The process is in fact local, so the
    // 0 below comes from the host comparison and not from a dead process id.
    const pid_t remote = start({"TORVOMainForm", "elsewhere.invalid"});
    EXPECT_EQ(FindForeignWindowProcess(u"TORVOMainForm"), 0u);
    stop(remote);
}

} // namespace
