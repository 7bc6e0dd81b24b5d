// ORVO3SE's walk: first start and templates, opening, saving, building,
// closing and damaged projects (the fixture says how to run it).
#include "tests/version3/SkinEditor/ORVOSE.EndToEndX11TestSupport.h"

#include <string>
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

namespace v3 {
namespace {

// Writes the value over four bytes in place, lowest byte first: 30000 (0x7530) becomes 30 75 00
// 00. The string doesn't grow, so all four bytes from AAt must already exist.
void Put32(std::string& ABytes, size_t AAt, Cardinal AValue)
{
    for (size_t i = 0; i < 4; ++i)
        ABytes[AAt + i] = char(AValue >> (8 * i));
}

// Where the size of a version 3 project's entry of that name stands.
size_t EntrySizeAt(const std::string& AProject, const std::u16string& AName)
{
    // The name is looked for as the file stores it: its length in two bytes, then two bytes a
    // character, low byte first. "Form.xml" starts 08 00 46 00. With the length in front, the tail
    // of a longer name such as "MainForm.xml" doesn't match.
    std::string name{char(AName.size() & 0xFF), char(AName.size() >> 8)};
    for (char16_t c : AName) {
        name += char(c & 0xFF);
        name += char(c >> 8);
    }
    // The first match counts, and the result is the offset just past the name. The callers do
    // arithmetic on it directly, so the name they ask for has to be in the project.
    const size_t at = AProject.find(name);
    return at == std::string::npos ? at : at + name.size();
}

// The CRC of a version 3 project made right again, as a forger would.
std::string WithCrc(std::string AProject)
{
    // The sum stands in bytes 9 to 12 and covers everything from byte 13 to the end. It must
    // therefore be the last change made to the bytes; an edit after it would be reported as a CRC
    // error instead of the damage under test.
    Put32(AProject, 9, UpdateCrc32(AProject.data() + 13, Integer(AProject.size() - 13), 0));
    return AProject;
}

// An entry that claims more bytes than the file holds.
std::string ForgedEntrySize(std::string AProject)
{
    // 0x7FFFFFF0 is still positive as a signed 32-bit number, 15 below the largest one.
    Put32(AProject, EntrySizeAt(AProject, u"Form.xml"), 0x7FFFFFF0);
    return WithCrc(AProject);
}

// A skin image whose sides are far more than its pixels.
std::string ImageLyingAboutItsSize(std::string AProject)
{
    // The four bytes skipped are the entry's size, so this is the first byte of the entry's data.
    const size_t image = EntrySizeAt(AProject, u"MainBody.Texture.raviv") + 4;
    // Two numbers side by side, 62 and 66 bytes into the entry's data, each become 30000. The
    // entry's size and the pixels stay as they were, so only the image's own claim is wrong.
    for (size_t side : {50, 54})
        Put32(AProject, image + 12 + side, 30000);
    return WithCrc(AProject);
}

// Step, Click, Press and the helpers built on them only queue work; nothing happens on the display
// until RunProgram runs the queue. A step that returns false is waited for and tried again, so its
// expectations stand after the checks that may return false.
TEST_F(ORVOSEEndToEndX11Test, TheFirstStartAsksTheLanguageThenTheStartupDialogMakesEachTemplate)
{
    // --- The first start: the language, then no project, so the startup dialog.
    FirstStart = true;
    Step("the language dialog", [] {
        auto* dialog = Shown<TNUXLanguageDialog>();
        if (!dialog || !dialog->ButtonOK()->Visible())
            return false;
        EXPECT_FALSE(Application->MainForm() && Application->MainForm()->Visible()) << "asked before the window shows";
        return true;
    });
    // The dialog is looked up anew at each try, and a missing one gives NoPoint, on which Click
    // waits.
    Click("its OK", [] { return CentreOf(Shown<TNUXLanguageDialog>() ? Shown<TNUXLanguageDialog>()->ButtonOK() : nullptr); });
    const struct {
        const char* Name;
        bool AllInOne;
    } templates[] = {{"DEFAULT", false}, {"DEFAULT2", true}};
    // The language steps were queued before the loop, so they belong to the first start only:
    // RunProgram empties the queue and resets FirstStart when it runs.
    for (const auto& t : templates) {
        SCOPED_TRACE(t.Name);
        Step(std::string("the startup dialog for ") + t.Name, [] {
            auto* dialog = Shown<TORVOSENewProjectDialog>();
            if (!dialog || !dialog->SkinCustomButton()->Visible())
                return false;
            X11Screenshot("orvo3se-e2e-startup");
            return true;
        });
        Click(std::string("the template button ") + t.Name, [t] {
            auto* dialog = Shown<TORVOSENewProjectDialog>();
            return !dialog ? NoPoint : CentreOf(t.AllInOne ? dialog->SkinAIOButton() : dialog->SkinCustomButton());
        });
        Step(std::string("the new project from ") + t.Name, [this, t] {
            if (AnyModalShown() || !SkinShown())
                return false;
            EXPECT_TRUE(Project()->FileName().empty()) << "a new project has no file yet";
            EXPECT_FALSE(Project()->GetModified());
            EXPECT_NE(Main->Caption().find(TORVOSEProjectManager::SUnsavedName), UnicodeString::npos);
            TPYXScene* main = Scene(u"ORVOMainForm");
            EXPECT_TRUE(main && main->Parent() == Main->DesignDesktop) << "the main form on the design desktop";
            TPYXLayoutCustomItem* site = nullptr;
            // Without the main form the left side is false, which would pass for DEFAULT; the
            // expectation above is what catches that case.
            EXPECT_EQ(main && main->Layout()->FindItem(u"PlaylistWindowSite", site), t.AllInOne)
                << "only the all-in-one template docks the playlist into the main form";
            EXPECT_EQ(CurrentLocalization()->GetShortFileName(), u"English.lng");
            X11Screenshot((std::string("orvo3se-e2e-") + t.Name).c_str());
            return true;
        });
        // Closing the window ends the loop, so this has to be the last step queued: RunProgram
        // fails when the loop ends with steps left over.
        Quit();
        RunProgram();
    }
}

TEST_F(ORVOSEEndToEndX11Test, EveryProjectAndPackageWithAReaderOpensFromTheCommandLineAndTheStartupDialog)
{
    const fs::path data = TestDataFolder() + "/skins";
    const char* readable[] = {"project-g1.ovk3proj", "project-g2.ovk3proj", "project-g3.ovk3proj", "skin-p3.ovk2",
                              "skin-p2.ovk2"};
    for (const char* name : readable) {
        SCOPED_TRACE(name);
        // Copied under a folder with a blank in its name.
        const fs::path file = Work / name;
        fs::copy_file(data / name, file, fs::copy_options::overwrite_existing);
        const std::string before = ReadBytes(file);
        // Queues the same check and the closing for both ways of opening; the RunProgram that
        // follows each call decides which way it is.
        auto opened = [this, file](const std::string& AHow) {
            Step("opened from " + AHow, [this, file] {
                if (AnyModalShown() || !SkinShown())
                    return false;
                EXPECT_EQ(Project()->FileName(), Utf8ToString(file.string()));
                EXPECT_FALSE(Project()->GetModified());
                X11Screenshot(("orvo3se-e2e-" + file.stem().string()).c_str());
                return true;
            });
            Quit();
        };
        opened("the command line");
        RunProgram(file);
        // The start before this one had the file open, yet the startup dialog shows again, because
        // RunProgram deletes LastProject before each start unless KeepLastProject is set.
        Click("Load From File", [] {
            auto* dialog = Shown<TORVOSENewProjectDialog>();
            return dialog ? CentreOf(dialog->LoadFromFileButton()) : NoPoint;
        });
        AnswerFileDialog(name, file);
        opened("the startup dialog");
        RunProgram();
        // Compared after both starts have ended, so a write on closing would be seen as well.
        EXPECT_EQ(ReadBytes(file), before) << "opening writes nothing";
    }
}

TEST_F(ORVOSEEndToEndX11Test, TheStartupDialogOpensAProjectAndAPackageWithoutAReaderLeavesTheOpenOneAsItWas)
{
    const fs::path data = TestDataFolder() + "/skins";
    const fs::path project = Work / "project-g3.ovk3proj";
    fs::copy_file(data / "project-g3.ovk3proj", project);
    Click("Load From File", [] {
        auto* dialog = Shown<TORVOSENewProjectDialog>();
        return dialog ? CentreOf(dialog->LoadFromFileButton()) : NoPoint;
    });
    AnswerFileDialog("the project", project);
    // Each Ctrl+O waits for the main window to have the focus back: the
    // keys go to whichever window holds it.
    Step("opened from the startup dialog", [this, project] {
        if (AnyModalShown() || !SkinShown() || GetActiveWindow() != Main->Handle())
            return false;
        EXPECT_EQ(Project()->FileName(), Utf8ToString(project.string()));
        return true;
    });
    // The packages of other kinds through Ctrl+O: each is named in the
    // message, and the project stays open and unmodified.
    for (const char* name : {"skin-v1.ovk3", "skin-v3.ovk3", "skin-v6.ovk3", "skin-p30.ovk2", "skin-p32.ovk3",
                             "skin-p33.ovk3"}) {
        const fs::path file = Work / name;
        fs::copy_file(data / name, file);
        Press(std::string("Ctrl+O for ") + name, KeyO, {KeyControl});
        AnswerFileDialog(name, file);
        // No reason is given here, and an empty text is found in any report, so only the file's
        // path is checked.
        ExpectError(name, file);
        Step(std::string("still open after ") + name, [this, project] {
            if (GetActiveWindow() != Main->Handle())
                return false;
            EXPECT_EQ(Project()->FileName(), Utf8ToString(project.string()));
            EXPECT_TRUE(SkinShown());
            EXPECT_FALSE(Project()->GetModified());
            return true;
        });
    }
    Quit();
    // One start runs the whole queue, so each refused package meets the same open project.
    RunProgram();
}

TEST_F(ORVOSEEndToEndX11Test, SavingKeepsABackupAndReadsBackTheSameBuildingMakesAPackageAndClosingAsksFirst)
{
    const fs::path project = Work / "My Skin.ovk3proj";
    const fs::path build = Work / "My Skin.ovk3";
    fs::copy_file(TestDataFolder() + "/skins/project-g3.ovk3proj", project);
    const std::string original = ReadBytes(project);
    auto saved = std::make_shared<Cardinal>();
    // A change the project keeps: a guideline on the skin's first form.
    auto change = [this](const std::string& AName) {
        Step(AName, [this] {
            const UnicodeString form = SkinEngineManager()->Forms()->GetItem(0)->Name();
            TORVOSEDesignDesktopGuidelines* guidelines = Main->DesignDesktop->Guidelines();
            // The position grows with the number of guidelines on the form: with none it is 10,
            // with one it is 20. A second change therefore doesn't repeat the first.
            guidelines->Add(form, {true, Integer(guidelines->FormGuidelines(form).size()) * 10 + 10});
            return true;
        });
        // A step of its own, so that the save or the closing queued next waits until the project
        // counts as modified.
        Step(AName + ": modified", [this] { return Project()->GetModified(); });
    };
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    change("a change");
    Press("Ctrl+S", KeyS, {KeyControl});
    // The modified flag going off is the sign that the save is done; the files are read only after
    // that.
    Step("saved", [this, project, original, saved] {
        if (Project()->GetModified())
            return false;
        EXPECT_EQ(ReadBytes(project.string() + ".bak"), original) << "the backup holds the previous file";
        EXPECT_NE(ReadBytes(project), original);
        std::unique_ptr<TPYXSkin> snapshot(Project()->CreateSkinSnapshot(1));
        *saved = TORVOSEProjectManager::CalculateCheckSum(snapshot.get());
        TPYXSkin back;
        EXPECT_TRUE(SkinManager()->LoadSkin(Utf8ToString(project.string()), &back));
        // Checksums of the loaded skins are compared, not file bytes, so this checks the content
        // that survives a save and a load.
        EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(&back), *saved) << "read back, the same document";
        return true;
    });
    Press("F9", KeyF9);
    // The package is expected beside the project under the same name, with the extension .ovk3.
    // Nothing was there before, so its existence shows that F9 built it.
    Step("built", [this, build] {
        if (AnyModalShown() || !fs::exists(build))
            return false;
        std::unique_ptr<TPYXSkin> snapshot(Project()->CreateSkinSnapshot(0));
        std::unique_ptr<TPYXSkin> back = ReadBuild(build);
        EXPECT_TRUE(back);
        // EXPECT_TRUE doesn't stop the step, so a package that failed to load must not be
        // dereferenced.
        if (back) {
            EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(back.get()),
                      TORVOSEProjectManager::CalculateCheckSum(snapshot.get()));
        }
        return true;
    });
    // Closing with a change: Cancel keeps the window, Yes saves and closes.
    change("another change");
    AnswerQuestion("Cancel", u"Cancel");
    Step("kept", [this] {
        if (AnyModalShown())
            return false;
        EXPECT_TRUE(Main->Visible());
        // Still modified after Cancel, so the next closing has to ask again.
        EXPECT_TRUE(Project()->GetModified());
        return true;
    });
    // Shared, because the step fills it while RunProgram runs and the test reads it afterwards; a
    // plain string captured by value would leave the test with its own empty copy.
    auto before = std::make_shared<std::string>();
    Step("the file before Yes", [project, before] {
        *before = ReadBytes(project);
        return true;
    });
    // No Quit follows: Yes closes the window itself, and with that the loop ends.
    AnswerQuestion("Yes", u"Yes");
    // From here on RunProgram leaves LastProject in the settings, so the later start without a
    // path reopens this project instead of showing the startup dialog.
    KeepLastProject = true;
    RunProgram(project);
    EXPECT_NE(ReadBytes(project), *before) << "Yes saved";
    EXPECT_EQ(ReadBytes(project.string() + ".bak"), *before);

    // The next start opens it again, unmodified; No leaves the file.
    const std::string yes = ReadBytes(project);
    Step("reopened", [this, project] {
        if (AnyModalShown() || !SkinShown())
            return false;
        EXPECT_EQ(Project()->FileName(), Utf8ToString(project.string()));
        EXPECT_FALSE(Project()->GetModified()) << "what was saved reads back the same";
        return true;
    });
    change("a last change");
    AnswerQuestion("No", u"No");
    RunProgram();
    EXPECT_EQ(ReadBytes(project), yes) << "No leaves the file";
}

TEST_F(ORVOSEEndToEndX11Test, ADamagedProjectIsNamedInTheMessageAndNothingIsWrittenOrLost)
{
    const std::string good = ReadBytes(TestDataFolder() + "/skins/project-g3.ovk3proj");
    // The image case needs an entry named MainBody.Texture.raviv, so it is made from the DEFAULT
    // template's project.
    const std::string withImages = ReadBytes(SourceFolder() + "/programs/ORVO3SE/data/DEFAULT.ovk3proj");
    const fs::path project = Work / "project-g3.ovk3proj";
    WriteBytes(project, good);
    // What is a text the error report must contain, capitals included: "Stream Read Error" for the
    // empty file and "Stream read error" for the forged size are two different texts.
    const struct {
        const char* Name;
        std::string Bytes;
        const char* What;
    } damaged[] = {{"cut short.ovk3proj", good.substr(0, good.size() / 2), "CRC32 not matchs"},
                   {"wrong header.ovk3proj", "OVKX" + good.substr(4), "Unknown format"},
                   {"no bytes.ovk3proj", "", "Stream Read Error"},
                   {"forged size.ovk3proj", ForgedEntrySize(good), "Stream read error"},
                   {"lying image.ovk3proj", ImageLyingAboutItsSize(withImages),
                    "MainBody.Texture.raviv: "}};
    for (const auto& d : damaged)
        WriteBytes(Work / d.Name, d.Bytes);
    // Taken once the damaged files are in place, so they belong to the expected state. Names and
    // sizes are compared, as in "no bytes.ovk3proj:0"; an added backup or a file of another length
    // would show.
    const std::vector<std::string> listing = Listing(Work);
    Step("opened", [this] { return !AnyModalShown() && SkinShown(); });
    for (const auto& d : damaged) {
        const fs::path file = Work / d.Name;
        Press(std::string("Ctrl+O for ") + d.Name, KeyO, {KeyControl});
        AnswerFileDialog(d.Name, file);
        ExpectError(d.Name, file, d.What);
        Step(std::string("unchanged after ") + d.Name, [this, project, listing] {
            EXPECT_EQ(Project()->FileName(), Utf8ToString(project.string()));
            EXPECT_TRUE(SkinShown());
            EXPECT_FALSE(Project()->GetModified());
            EXPECT_EQ(Listing(Work), listing) << "nothing written";
            return true;
        });
    }
    Quit();
    RunProgram(project);
    // Checked again after the program has ended, since closing could write too.
    EXPECT_EQ(Listing(Work), listing);
}

} // namespace
} // namespace v3
