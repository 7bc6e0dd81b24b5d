// The startup dialog's choices, clicked and typed as a user does, and the
// about box's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/vcl/Menus.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"
#include "version3/SkinEditor/ORVOSE.ProjectManager.h"

namespace v3 {
namespace {

// Plays a user against the real modal startup dialog and about box, then checks what they hand
// back. Execute blocks in its modal loop, so the clicks and keys are queued as steps in Script,
// whose Idle handler the application calls whenever it has nothing else to do. Run loads the
// steps, opens the startup dialog and returns its choice, with the chosen path left in FileName.
// The project files lie in folders under the sandbox's root.
class ORVOSEStartupDialogTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        TV3EditorTest::SetUp();
        MakeHost(800, 600);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Work = Sandbox.Root + "/home/work";
        std::filesystem::create_directories(Work);
    }
    void TearDown() override
    {
        // The idle event holds a pointer to Script, a member of this fixture, so it is taken off
        // before the fixture is destroyed.
        Application->SetOnIdle({});
        TV3EditorTest::TearDown();
    }
    static TORVOSENewProjectDialog* Dialog() { return TDialogScript::Modal<TORVOSENewProjectDialog>(); }
    // The steps act while Execute is still running, so each run has to close the dialog by one of
    // them or Execute does not return.
    Byte Run(const TORVOSEProjectRecents* ARecents, std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        // A test may call Run several times, so the script starts over at its first step.
        Script.Next = 0;
        // No test expects this value, so the checks for an empty name also prove that Execute
        // clears the name when no file was chosen.
        FileName = u"stale";
        const Byte choice = TORVOSENewProjectDialog::Execute(ARecents, FileName);
        EXPECT_FALSE(Script.RanOut);
        return choice;
    }
    // The file has the same name in each folder, so two projects differ by their path alone.
    std::string Project(const std::string& AFolder)
    {
        std::filesystem::create_directories(Work + "/" + AFolder);
        const std::string path = Work + "/" + AFolder + "/Skin One.ovk3proj";
        std::ofstream(path) << "OVKJ";
        return path;
    }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
    UnicodeString FileName;
};

TEST_F(ORVOSEStartupDialogTest, TheTemplateButtonsAndTheCloseButtonGiveTheirChoices)
{
    struct Case {
        const char* What;
        std::function<void()> Step;
        Byte Choice;
    } cases[] = {
        {"custom skin", [] {
             EXPECT_EQ(Dialog()->SkinCustomButton()->Images()->Count(), 2) << "the two template pictures";
             ClickAt(Centre(Dialog()->SkinCustomButton()));
         }, scNewFromCustom},
        {"all-in-one", [] { ClickAt(Centre(Dialog()->SkinAIOButton())); }, scNewAllInOne},
        {"closed", [] { PostMessage(Dialog()->Handle(), WM_CLOSE, 0, 0); }, scNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(nullptr, {c.Step}), c.Choice) << c.What;
        EXPECT_EQ(FileName, u"") << c.What;
    }
}

TEST_F(ORVOSEStartupDialogTest, RecentProjectsOfOneNameKeepTheirOwnPaths)
{
    // Both start with values the checks reject, so a step that never ran cannot pass for a good
    // result.
    bool enabled = true;
    Integer items = -1;
    Run(nullptr, {[&] {
        enabled = Dialog()->LoadFromFileButton()->Enabled();
        PostMessage(Dialog()->Handle(), WM_CLOSE, 0, 0);
    }});
    EXPECT_FALSE(enabled) << "without a recents list";

    TORVOSEProjectRecents recents;
    Run(&recents, {[&] {
        enabled = Dialog()->LoadFromFileButton()->Enabled();
        items = Dialog()->RecentsMenu()->Items()->Count();
        PostMessage(Dialog()->Handle(), WM_CLOSE, 0, 0);
    }});
    EXPECT_TRUE(enabled) << "an empty list still lets a file be chosen";
    EXPECT_EQ(items, 0);

    // The older one is added first, which puts the newer at index 0 of the list and the older at
    // index 1.
    const UnicodeString newer = Utf8ToString(Project("b")), older = Utf8ToString(Project("a"));
    recents.AddName(older);
    recents.AddName(newer);
    UnicodeString first, second;
    EXPECT_EQ(Run(&recents, {[&] {
                  TMenuItem* menu = Dialog()->RecentsMenu()->Items();
                  ASSERT_EQ(menu->Count(), 2);
                  first = menu->Items(0)->Caption();
                  second = menu->Items(1)->Caption();
                  // The second entry is the telling one: its caption equals the first's, so the
                  // right path can come only from the entry's own place in the list.
                  menu->Items(1)->Click();
              }}),
              scOpenFile);
    EXPECT_EQ(first, u"Skin One.ovk3proj");
    EXPECT_EQ(second, first);
    EXPECT_EQ(FileName, recents.GetString(1));
    EXPECT_EQ(recents.GetString(0), newer) << "newest first";
}

TEST_F(ORVOSEStartupDialogTest, AFileChosenInTheFileDialogOpensAndCancellingItKeepsTheDialog)
{
    const std::string path = Project("c");
    TORVOSEProjectRecents none;
    // The first step's click opens the file dialog on top of the startup dialog, and the next step
    // types into that one.
    EXPECT_EQ(Run(&none, {[] { ClickAt(Centre(Dialog()->LoadFromFileButton())); },
                            [&] {
                                Headless().CommitText(Utf8ToString(path));
                                Headless().TypeKey(VK_RETURN);
                            }}),
              scOpenFile);
    EXPECT_EQ(FileName, Utf8ToString(path));

    bool stillOpen = false;
    // Escape reaches only the file dialog. The third step then finds the startup dialog still
    // modal and closes it, which gives scNone.
    EXPECT_EQ(Run(&none, {[] { ClickAt(Centre(Dialog()->LoadFromFileButton())); },
                            [] { Headless().TypeKey(VK_ESCAPE); },
                            [&] {
                                stillOpen = Dialog() != nullptr;
                                if (stillOpen)
                                    PostMessage(Dialog()->Handle(), WM_CLOSE, 0, 0);
                            }}),
              scNone);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(FileName, u"");
}

TEST_F(ORVOSEStartupDialogTest, TheAboutBoxShowsTheVersionAndBuildDateAndOkCloses)
{
    UnicodeString version, date;
    // The steps are set directly because Run would open the startup dialog. The script is still at
    // its start, as each test gets a fixture of its own.
    Script.Steps = {[&] {
        auto* about = TDialogScript::Modal<TORVOSEAbout>();
        ASSERT_NE(about, nullptr);
        version = about->VersionLabel()->Caption();
        date = about->BuildDateLabel()->Caption();
        EXPECT_FALSE(about->CreditLabel()->URL().empty());
        ClickAt(Centre(about->OkButton()));
    }};
    TORVOSEAbout::Execute();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(version, u"v3.60, build 691");
    EXPECT_EQ(date, u"(24.04.2015)");
}

} // namespace
} // namespace v3
