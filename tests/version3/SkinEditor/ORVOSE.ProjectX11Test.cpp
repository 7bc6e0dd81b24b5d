// The project manager on a real X display: each template shown as a new
// project, its playlist button clicked with xdotool; Build and Run finding
// a running player by its window and starting it on the build with one
// argument. The screenshots that ORVO_SCREENSHOT_DIR keeps are for a person
// to look at. Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY
// names.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/DesktopServices.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"
#include "version3/SkinEngine/PYX.Scene.h"

extern char** environ;

namespace v3 {
namespace {

void Settle()
{
    for (int i = 0; i < 30; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

class ORVOSEProjectX11Test : public testing::Test, public TTestProject {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit,
                    &NUXControlsUnit, &NUXMUIUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXDisplaysUnit, &PYXFormsPlacementUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &PYXSkinsUnit,
                    &PYXSkinsV350Unit, &PYXSkinsV300Unit});
        StartProject("orvo3se x11 ");
        Started = true;
    }
    void TearDown() override
    {
        if (!Started)
            return;
        StopProject();
        StopUnits();
    }
    TPYXScene* Scene(const UnicodeString& AName)
    {
        return dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(AName));
    }

    bool Started = false;
};

// The templates' colours, as the screen shows them.
constexpr uint32_t SMainTitle = 0x4A3A2B;
constexpr uint32_t SPlaylistBody = 0x1F1F1F;

TEST_F(ORVOSEProjectX11Test, EachTemplateRunsAsANewProjectAndItsPlaylistButtonHidesThePlaylist)
{
    for (Integer index : {0, 1}) {
        const bool allInOne = index == 1;
        SCOPED_TRACE(allInOne ? "DEFAULT2" : "DEFAULT");
        Manager->New(index);
        ASSERT_TRUE(Manager->Errors.empty());
        TPYXScene* main = Scene(u"ORVOMainForm");
        TPYXScene* playlist = Scene(u"PlaylistWindow");
        ASSERT_TRUE(main && playlist);
        main->SetBounds(300, 200, main->Width(), main->Height());
        main->Show();
        if (!allInOne) {
            playlist->Show();
            Scene(u"Equalizer")->Show();
        }
        Settle();
        main->SwitchToForm();
        Settle();
        X11Screenshot(allInOne ? "v3-template-default2" : "v3-template-default");
        EXPECT_EQ(ScreenPixel(main->Left() + 280, main->Top() + 29), SMainTitle) << "the main title bar";

        TPoint body;
        if (allInOne) {
            TPYXLayoutCustomItem* site = nullptr;
            ASSERT_TRUE(main->Layout()->FindItem(u"PlaylistWindowSite", site));
            body = {main->Left() + site->Bounds().Left + 150, main->Top() + site->Bounds().Top + 100};
        } else {
            EXPECT_EQ(playlist->Top(), main->Top() + main->Height()) << "pinned under the main window";
            EXPECT_EQ(Scene(u"Equalizer")->Left(), main->Left() + main->Width()) << "pinned beside it";
            body = {playlist->Left() + 150, playlist->Top() + 100};
        }
        EXPECT_EQ(ScreenPixel(body.X, body.Y), SPlaylistBody) << "the playlist's body";

        // The playlist button, at the start of the main body.
        const std::string click = "xdotool mousemove " + std::to_string(main->Left() + 16) + " " +
                                  std::to_string(main->Top() + 32 + 16) + " sleep 0.2 click 1";
        ASSERT_EQ(std::system(click.c_str()), 0);
        Settle();
        X11Screenshot(allInOne ? "v3-template-default2-clicked" : "v3-template-default-clicked");
        EXPECT_FALSE(playlist->Visible());
        EXPECT_NE(ScreenPixel(body.X, body.Y), SPlaylistBody) << "the playlist is gone";
        SkinEngineManager()->UnloadSkin();
        Settle();
    }
}

// The arguments a process was started with.
std::vector<std::string> CommandLine(pid_t APid)
{
    std::ifstream in("/proc/" + std::to_string(APid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    return args;
}

void Stop(pid_t APid)
{
    kill(APid, SIGTERM);
    waitpid(APid, nullptr, 0);
}

// The player is a program showing a window of the player's class (the
// helper names its window's class after its first argument): started again
// by Build and Run, it shows the class "/SKIN_APPLY=<build>".
TEST_F(ORVOSEProjectX11Test, BuildAndRunStartsTheRunningPlayerOnTheBuildWithOneArgument)
{
    const std::string program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "orvose_foreign_window").string();
    std::string path = program, playerClass = "TORVOMainForm";
    char* args[] = {path.data(), playerClass.data(), nullptr};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t running = 0;
    ASSERT_EQ(posix_spawn(&running, program.c_str(), &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct TStopRunning {
        pid_t Pid;
        ~TStopRunning() { Stop(Pid); }
    } stopRunning{running};
    close(out[1]);
    char ready[6] = {};
    EXPECT_EQ(read(out[0], ready, 5), 5);
    close(out[0]);

    Manager->TemplateFile.clear();
    Manager->New(0);
    ASSERT_TRUE(Manager->SaveTo(Utf8ToString((Dir / "My Skin.ovk3proj").string())));
    Manager->LookUpRunningPlayer = true;
    Manager->BuildAndRun();
    EXPECT_TRUE(Manager->Boxes.empty() && Manager->Errors.empty());
    EXPECT_EQ(Manager->PlayerFileName(), Utf8ToString(program));

    const std::string argument = "/SKIN_APPLY=" + (Dir / "My Skin.ovk3").string();
    DWORD started = 0;
    for (int i = 0; i < 500 && !started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        started = FindForeignWindowProcess(Utf8ToString(argument));
    }
    ASSERT_NE(started, 0u) << "the player did not show its window";
    EXPECT_EQ(CommandLine(pid_t(started)), (std::vector<std::string>{program, argument}));
    EXPECT_TRUE(fs::is_regular_file(Dir / "My Skin.ovk3"));
    kill(pid_t(started), SIGTERM);
}

} // namespace
} // namespace v3
