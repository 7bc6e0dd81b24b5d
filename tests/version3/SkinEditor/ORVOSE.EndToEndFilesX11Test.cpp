// ORVO3SE's walk through its files: what it saves and builds is what the
// committed fixtures hold (ORVOSE reads them in test_SkinEngine), and Build
// and Run hands the package to the player (the fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

namespace v3 {
namespace {

// A change the project keeps: a guideline on the skin's first form.
bool AddGuideline(TORVOSEMainForm* AMain)
{
    const UnicodeString form = SkinEngineManager()->Forms()->GetItem(0)->Name();
    AMain->DesignDesktop->Guidelines()->Add(form, {true, 10});
    return true;
}

// A ctest entry of its own (the walks share one display in turn).
using ORVOSEEndToEndFilesX11Test = ORVOSEEndToEndX11Test;

TEST_F(ORVOSEEndToEndFilesX11Test, WhatTheDesignerSavesAndBuildsIsWhatTheCommittedFixturesHold)
{
    const fs::path project = Work / "Walk Skin.ovk3proj";
    const fs::path build = Work / "Walk Skin.ovk3";
    const fs::path committed = fs::path(TestDataFolder()) / "version3" / "projects";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", project);
    const bool regenerate = std::getenv("ORVO_REGENERATE_FIXTURES") != nullptr;
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    Step("a guideline", [this] { return AddGuideline(Main); });
    Step("modified", [this] { return Project()->GetModified(); });
    Press("Ctrl+S", KeyS, {KeyControl});
    Step("saved", [this, project, committed, regenerate] {
        if (Project()->GetModified())
            return false;
        if (regenerate)
            fs::copy_file(project, committed / "walk.ovk3proj", fs::copy_options::overwrite_existing);
        EXPECT_EQ(ReadBytes(project), ReadBytes(committed / "walk.ovk3proj"))
            << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
        return true;
    });
    Press("F9", KeyF9);
    // The package's compression is its own business: compared by what it holds.
    Step("built", [this, build, committed, regenerate] {
        if (AnyModalShown() || !fs::exists(build))
            return false;
        if (regenerate)
            fs::copy_file(build, committed / "walk.ovk3", fs::copy_options::overwrite_existing);
        std::unique_ptr<TPYXSkin> made = ReadBuild(build), stored = ReadBuild(committed / "walk.ovk3");
        EXPECT_TRUE(made && stored) << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
        if (made && stored) {
            EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(made.get()),
                      TORVOSEProjectManager::CalculateCheckSum(stored.get()));
        }
        return true;
    });
    Quit();
    RunProgram(project);
}

// A player that writes how many arguments it got, then each on a line.
fs::path WritePlayer(const fs::path& AFolder)
{
    const fs::path player = AFolder / "player";
    WriteBytes(player, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                       " > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    fs::permissions(player, fs::perms::owner_all);
    return player;
}

TEST_F(ORVOSEEndToEndFilesX11Test, BuildAndRunStartsThePlayerWithThePackageAsItsOneArgument)
{
    const fs::path player = WritePlayer(Work), arguments = Work / "player.args";
    const fs::path project = Work / "Walk Skin.ovk3proj";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", project);
    // As the options page sets it.
    auto choosePlayer = [this, player] {
        Step("the player chosen", [this, player] {
            if (AnyModalShown() || !SkinShown())
                return false;
            Project()->SetPlayerFileName(Utf8ToString(player.string()));
            return true;
        });
    };
    auto expectStarted = [this, arguments](const std::string& AName, std::function<fs::path()> ATarget) {
        Press(AName + ": Ctrl+F9", KeyF9, {KeyControl});
        Step(AName + ": the player started", [this, arguments, ATarget] {
            if (AnyModalShown() || !fs::exists(arguments))
                return false;
            const fs::path target = ATarget();
            EXPECT_EQ(ReadBytes(arguments), "1\n/SKIN_APPLY=" + target.string() + "\n");
            EXPECT_TRUE(ReadBuild(target)) << "the package is there";
            fs::remove(arguments);
            return true;
        });
        Quit();
    };

    // A saved project: its build beside it, the blank in its name kept.
    choosePlayer();
    expectStarted("saved", [project] { return fs::path(project).replace_extension(".ovk3"); });
    RunProgram(project);

    // An unsaved project: built into the private temporary folder.
    Click("the template button", [] {
        auto* dialog = Shown<TORVOSENewProjectDialog>();
        return dialog ? CentreOf(dialog->SkinCustomButton()) : NoPoint;
    });
    choosePlayer();
    expectStarted("unsaved",
                  [] { return fs::path(StringToUtf8(TORVOSEProjectManager::GetTemporaryBuildFileName())); });
    RunProgram();

    // A quote in the name would split the argument: refused, nothing run.
    const fs::path quoted = Work / "Say \"Hi\".ovk3proj";
    fs::copy_file(project, quoted);
    choosePlayer();
    Press("quoted: Ctrl+F9", KeyF9, {KeyControl});
    ExpectError("quoted", fs::path(quoted).replace_extension(".ovk3"), "double quote");
    Step("quoted: nothing started", [this, arguments] {
        EXPECT_TRUE(SkinShown());
        EXPECT_FALSE(fs::exists(arguments));
        return true;
    });
    Quit();
    RunProgram(quoted);
    EXPECT_FALSE(fs::exists(Work / "Say \"Hi\".ovk3")) << "nothing built";
}

} // namespace
} // namespace v3
