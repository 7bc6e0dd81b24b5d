// The project manager over the real skin engine: opening and the recent
// list, saving with its backup and failed saves, the save question, builds,
// Build and Run starting a recorder program, and the settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"

namespace v3 {
namespace {

TEST(ORVOSEProjectRecentsTest, NewestFirstAtMostTenComparedExactly)
{
    TORVOSEProjectRecents recents;
    // Eleven names for ten places: adding the eleventh pushes out "/p/1".
    for (int i = 1; i <= 11; ++i)
        recents.AddName(u"/p/" + IntToStr(i));
    ASSERT_EQ(recents.Count(), 10);
    EXPECT_EQ(recents.GetString(0), u"/p/11");
    EXPECT_EQ(recents.GetString(9), u"/p/2"); // the oldest went out

    recents.AddName(u"/p/5"); // listed: keeps its place
    EXPECT_EQ(recents.GetString(0), u"/p/11");
    // An empty name, as an unnamed project has, is not listed.
    recents.AddName(u"");
    EXPECT_EQ(recents.Count(), 10);

    recents.Clear();
    recents.AddName(u"/p/A");
    recents.AddName(u"/p/a"); // another file on this system
    EXPECT_EQ(recents.Count(), 2);
    // The comparison is exact, so this matches neither "/p/A" nor "/p/a" and the list stays as it
    // is.
    recents.RemoveName(u"/P/A");
    EXPECT_EQ(recents.Count(), 2);
    recents.RemoveName(u"/p/A");
    ASSERT_EQ(recents.Count(), 1);
    EXPECT_EQ(recents.GetString(0), u"/p/a");
}

TEST_F(ORVOSEProjectManagerTest, OpeningProjectsKeepsTheOnesLeftNewestFirstButNeverTheOpenOne)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"A"), b = WriteProject("B.ovk3proj", u"B"),
                        c = WriteProject("C.ovk3proj", u"C");
    // A project enters the list when it is left, not when it is opened. After A the list is empty,
    // after B it holds A, after C it holds B and A.
    Manager->Load(a);
    Manager->Load(b);
    Manager->Load(c);
    EXPECT_EQ(Manager->FileName(), c);
    EXPECT_EQ(Recents(), (std::vector<UnicodeString>{b, a}));
    EXPECT_EQ(Manager->GetDisplayName(), u"C.ovk3proj");
    EXPECT_EQ(SkinEngineManager()->Details()->Name, u"C");

    // Opening a listed project takes it out of the list, while C, just left, goes in at the front:
    // B, A becomes C, B.
    Manager->Load(a);
    EXPECT_EQ(Recents(), (std::vector<UnicodeString>{c, b}));
    EXPECT_EQ(Owner.Loads, 4);
    EXPECT_TRUE(Manager->Errors.empty());
    EXPECT_FALSE(Manager->GetModified());
}

TEST_F(ORVOSEProjectManagerTest, AFileThatDoesNotLoadKeepsTheOpenProjectAndNamesTheFile)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"A");
    Manager->Load(a);
    // The last byte of a project lies within its CRC, so one changed bit there is enough to make
    // the load fail.
    std::string damaged = ReadAll(Dir / "A.ovk3proj");
    damaged.back() ^= 1; // the CRC no longer matches
    std::ofstream(Dir / "Bad.ovk3proj", std::ios::binary) << damaged;

    // A file that is damaged and one that does not exist have to end alike: one error with the
    // file's name, and the open project untouched.
    for (const UnicodeString& bad : {InDir("Bad.ovk3proj"), InDir("Missing.ovk3proj")}) {
        Manager->Errors.clear();
        Manager->Load(bad);
        ASSERT_EQ(Manager->Errors.size(), 1u);
        EXPECT_NE(Manager->Errors[0].find(bad), UnicodeString::npos) << StringToUtf8(Manager->Errors[0]);
        EXPECT_EQ(Manager->FileName(), a);
        EXPECT_EQ(SkinEngineManager()->Details()->Name, u"A");
    }
}

// A file that reads but that the engine can't run: the open project stays,
// with its edits, and the message says what is wrong.
TEST_F(ORVOSEProjectManagerTest, ASkinTheEngineCannotRunKeepsTheOpenProjectAndItsEdits)
{
    // 100 x 100 pixels in 16 bytes.
    std::string image = "ZADEZA32" + std::string("\x01\0\0\0", 4) + std::string(58 + 16, '\0');
    // The string is 86 bytes long: 8 of signature, 4 more, then 58 and 16. The offsets used here
    // count from 12. All other bytes stay zero, so each number set is a small little-endian value.
    image[12] = 16;
    image[12 + 50] = image[12 + 54] = 100;
    // The form's name is what gives away a skin that was applied only in part: no form "Bad" may
    // be found after the failure.
    const std::string schema = "<skin><forms><form name=\"Bad\"><properties/></form></forms></skin>";
    const struct {
        const char* File;
        std::vector<std::pair<UnicodeString, std::string>> Files;
        const char16_t* What;
    } cases[] = {
        {"Image.ovk3proj", {{u"Schema.xml", schema}, {u"Big.raviv", image}}, u"Big.raviv: "},
        {"Bitmap.ovk3proj", {{u"Schema.xml", schema}, {u"MenuImages.bmp", "BM" + std::string(60, '\x7F')}},
         u"Invalid BMP image"},
    };
    // Once unchanged and once with an edit, since the edit exists only in the running skin and
    // could not be had back from the file.
    for (bool edited : {false, true}) {
        // Writes and opens the project afresh for each round, so an edit of the round before
        // doesn't carry over.
        Manager->Load(WriteProject("A.ovk3proj", u"A"));
        if (edited)
            Edit(u"A, edited");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.File) + (edited ? ", edited" : ""));
            const UnicodeString bad = WriteProjectFiles(c.File, c.Files, u"Bad");
            Manager->Errors.clear();
            Manager->Load(bad);
            ASSERT_EQ(Manager->Errors.size(), 1u);
            EXPECT_NE(Manager->Errors[0].find(bad), UnicodeString::npos) << StringToUtf8(Manager->Errors[0]);
            // The message names the file and also the reason, which is the part that differs
            // between the two cases.
            EXPECT_NE(Manager->Errors[0].find(c.What), UnicodeString::npos) << StringToUtf8(Manager->Errors[0]);
            EXPECT_EQ(Manager->FileName(), InDir("A.ovk3proj"));
            EXPECT_EQ(SkinEngineManager()->Details()->Name, edited ? u"A, edited" : u"A");
            EXPECT_TRUE(SkinEngineManager()->FindForm(u"Main"));
            EXPECT_FALSE(SkinEngineManager()->FindForm(u"Bad"));
            // A failed load neither marks a clean project as modified nor lets a modified one pass
            // as saved.
            EXPECT_EQ(Manager->GetModified(), edited);
        }
    }
    // With nothing open, the first template instead.
    Manager->TemplateFile = WriteProject("T.ovk3proj", u"Template");
    for (const auto& c : cases) {
        // After Unload there is no project to go back to, so the manager turns to the template
        // instead. The files of the cases are still in the folder from the loop above.
        Manager->Unload();
        Manager->Load(InDir(c.File));
        EXPECT_EQ(SkinEngineManager()->Details()->Name, u"Template");
        EXPECT_FALSE(SkinEngineManager()->FindForm(u"Bad")) << "nothing of the skin that failed";
        // The template is open as a new project, so neither its name nor that of the failed file
        // may become the target of a save.
        EXPECT_TRUE(Manager->FileName().empty());
    }
}

// A skin's theme is its own: what it leaves out is the default, never what
// the skin before it set.
TEST_F(ORVOSEProjectManagerTest, AProjectOpenedAfterAnotherSavesTheSameAsOpenedFirst)
{
    const UnicodeString plain = Utf8ToString(TestDataFolder() + "/skins/project-g3.ovk3proj");
    const UnicodeString themed = Utf8ToString(SourceFolder() + "/programs/ORVO3SE/data/DEFAULT.ovk3proj");
    // The plain project is opened first and again after the themed one. Whatever the themed skin
    // left behind in the engine would be part of the second snapshot and change its checksum.
    Manager->Load(plain);
    std::unique_ptr<TPYXSkin> first(Manager->CreateSkinSnapshot(1));
    Manager->Load(themed);
    Manager->Load(plain);
    std::unique_ptr<TPYXSkin> again(Manager->CreateSkinSnapshot(1));
    EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(again.get()),
              TORVOSEProjectManager::CalculateCheckSum(first.get()));
    // The modified state would be set too if a setting left over from the themed skin counted as a
    // change.
    EXPECT_FALSE(Manager->GetModified());
}

// Files the running skin does not refer to (kept for later, added by hand)
// stay through every save and build; a node an older editor wrote for its
// own form makes no form without a name, and saving writes none.
TEST_F(ORVOSEProjectManagerTest, FilesNothingUsesStayAndNoNamelessFormIsAdded)
{
    // Schema.xml names one real form and has one empty form node; the other two files are referred
    // to by nothing in it.
    const UnicodeString project = WriteProjectFiles(
        "Kept.ovk3proj",
        {{u"Schema.xml", "<skin><forms><form name=\"Main\"><properties/></form><form/></forms><providers/></skin>"},
         {u"Later.raviv", "an image kept for later"},
         {u"Notes.bin", "added by hand"}},
        u"Kept");
    Manager->Load(project);
    ASSERT_TRUE(Manager->Errors.empty());
    EXPECT_EQ(SkinEngineManager()->FindForm(u""), nullptr);
    // With an edit the save has something new to write, so the files have to survive a real change
    // to the skin.
    Edit(u"Kept and edited");
    ASSERT_TRUE(Manager->GetModified());
    ASSERT_TRUE(Manager->SaveTo(InDir("Saved.ovk3proj")));
    EXPECT_TRUE(Manager->BuildTo(InDir("Built.ovk3")));
    // The project and the package are checked alike, as the unused files have to survive both ways
    // out.
    for (const char* file : {"Saved.ovk3proj", "Built.ovk3"}) {
        SCOPED_TRACE(file);
        TPYXSkin back;
        ASSERT_TRUE(SkinManager()->LoadSkin(InDir(file), &back));
        TPYXSkinFile* kept;
        ASSERT_TRUE(back.GetFiles()->Find(u"Later.raviv", kept));
        EXPECT_EQ(std::string(static_cast<const char*>(kept->GetData()->Memory()), size_t(kept->GetSize())),
                  "an image kept for later");
        EXPECT_TRUE(back.GetFiles()->Find(u"Notes.bin", kept));
        // A form's layout is stored under its name with ".xml" added, so a form without a name
        // would leave a file called just ".xml".
        EXPECT_FALSE(back.GetFiles()->Find(u".xml", kept)) << "no layout of a nameless form";
        TMemoryStream* schema;
        // The nodes are checked only where the file has a Schema.xml.
        if (back.GetFiles()->Find(u"Schema.xml", schema)) {
            const std::string text(static_cast<const char*>(schema->Memory()), size_t(schema->Size()));
            EXPECT_EQ(text.find("<form/>"), std::string::npos) << text;
            EXPECT_EQ(text.find("<form name=\"\""), std::string::npos) << text;
        }
    }
    // Opened again and saved unchanged: the file as it was.
    Manager->Load(InDir("Saved.ovk3proj"));
    // Nothing was edited in between, so loading and saving again has to give the same bytes,
    // unused files included.
    ASSERT_TRUE(Manager->SaveTo(InDir("Again.ovk3proj")));
    EXPECT_EQ(ReadAll(Dir / "Again.ovk3proj"), ReadAll(Dir / "Saved.ovk3proj"));
}

TEST_F(ORVOSEProjectManagerTest, SavingKeepsThePreviousFileAsBackupAndClearsTheModifiedState)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"First");
    Manager->Load(a);
    EXPECT_FALSE(Manager->GetModified());
    Edit(u"Second");
    EXPECT_TRUE(Manager->GetModified());
    // Read before the save, since this is what the backup has to hold afterwards.
    const std::string first = ReadAll(Dir / "A.ovk3proj");
    ASSERT_TRUE(Manager->Save());
    EXPECT_FALSE(Manager->GetModified());
    EXPECT_EQ(ReadAll(Dir / "A.ovk3proj.bak"), first);

    Edit(u"Third");
    const std::string second = ReadAll(Dir / "A.ovk3proj");
    ASSERT_TRUE(Manager->Save());
    // The backup is one save behind: after "Third" is saved it holds "Second", and "First" is
    // gone.
    EXPECT_EQ(ReadAll(Dir / "A.ovk3proj.bak"), second); // the older backup replaced

    // What was saved reads back as the skin that was running.
    Manager->Load(a);
    EXPECT_EQ(SkinEngineManager()->Details()->Name, u"Third");
    // A project is saved from a snapshot taken with mode 1, where a build takes one with mode 0.
    EXPECT_EQ(Owner.Modes.back(), 1);

    // Without the backup setting no copy is made.
    fs::remove(Dir / "A.ovk3proj.bak");
    Manager->SetBackupBeforeSave(false);
    // The old backup was removed first, so a file found under that name after this save could only
    // be a new one.
    Edit(u"Fourth");
    ASSERT_TRUE(Manager->Save());
    EXPECT_FALSE(fs::exists(Dir / "A.ovk3proj.bak"));
}

TEST_F(ORVOSEProjectManagerTest, AFailedSaveLeavesTheFileAndBackupAsTheyWereAndTheProjectModified)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"First");
    Manager->Load(a);
    Edit(u"Second");
    ASSERT_TRUE(Manager->Save());
    // The state both files are measured against after the failure: the project as last saved, with
    // "Second" in it.
    const std::string saved = ReadAll(Dir / "A.ovk3proj");

    // A description the reader would refuse fails the save before writing.
    SkinEngineManager()->Details()->Description = UnicodeString(70000, u'x');
    // 70000 characters are 140000 bytes, more than a details block may hold. The backup is made
    // before the save gets as far as this refusal.
    EXPECT_FALSE(Manager->Save());
    ASSERT_EQ(Manager->Errors.size(), 1u);
    EXPECT_NE(Manager->Errors[0].find(u"Description"), UnicodeString::npos) << StringToUtf8(Manager->Errors[0]);
    EXPECT_EQ(ReadAll(Dir / "A.ovk3proj"), saved);
    EXPECT_EQ(ReadAll(Dir / "A.ovk3proj.bak"), saved); // the copy of what was there
    EXPECT_TRUE(Manager->GetModified());

    // A folder that does not exist: nothing is made, the name stays.
    SkinEngineManager()->Details()->Description = u"";
    const UnicodeString nowhere = InDir("missing/B.ovk3proj");
    EXPECT_FALSE(Manager->SaveTo(nowhere));
    // The errors are not cleared in this test, so the count of two is the refused Description and
    // the missing folder.
    EXPECT_EQ(Manager->Errors.size(), 2u);
    // The name changes only with a save that succeeds; otherwise the next save would go to a file
    // that was never written.
    EXPECT_EQ(Manager->FileName(), a);
    EXPECT_TRUE(Manager->GetModified());

    // So closing still asks.
    Manager->BoxAnswer = IDCANCEL;
    EXPECT_FALSE(Manager->SaveQuery());
    EXPECT_EQ(Manager->Boxes.size(), 1u);
}

TEST_F(ORVOSEProjectManagerTest, TheSaveQuestionAnswers)
{
    // Answer is the button pressed in the question and Dialog the name picked in the save dialog.
    // Asked and Saved say whether the question appears and whether the project counts as saved
    // afterwards.
    struct Case {
        bool Named, Modify;
        Integer Answer;
        UnicodeString Dialog; // "" cancels the save dialog
        bool Result, Asked, Saved;
    };
    const Case cases[] = {
        {true, false, IDYES, u"", true, false, false},
        {true, true, IDNO, u"", true, true, false},
        {true, true, IDCANCEL, u"", false, true, false},
        {true, true, IDYES, u"", true, true, true},
        {false, true, IDYES, u"", false, true, false}, // unnamed: the dialog cancelled
        {false, true, IDYES, u"Named.ovk3proj", true, true, true},
    };
    const UnicodeString project = WriteProject("A.ovk3proj", u"A");
    // The fourth case saves its "Changed3" into A.ovk3proj, which the later cases use as their
    // template. With one fixed name their edit would change nothing, and no question would be
    // asked.
    Integer edits = 0;
    for (const Case& c : cases) {
        // A new manager for each case starts with no boxes, so their number is that of this case
        // alone.
        Manager = std::make_unique<TTestProjectManager>(&Owner);
        Manager->TemplateFile = project;
        if (c.Named)
            Manager->Load(project);
        else
            Manager->New(0);
        // A name no earlier case saved.
        if (c.Modify)
            Edit(u"Changed" + IntToStr(++edits));
        Manager->BoxAnswer = c.Answer;
        Manager->DialogAnswer = c.Dialog.empty() ? UnicodeString() : InDir(StringToUtf8(c.Dialog));
        EXPECT_EQ(Manager->SaveQuery(), c.Result) << c.Answer << " " << c.Named;
        // An unmodified project is closed without a question, and the question comes at most once
        // even when the save dialog follows it.
        EXPECT_EQ(Manager->Boxes.size(), c.Asked ? 1u : 0u);
        // Saved means no longer modified. A project that was never edited is unmodified either
        // way, so it has to be let through here.
        EXPECT_EQ(!Manager->GetModified(), c.Saved || !c.Modify);
    }
    // The last case went through the save dialog, so these are its file filter and the name it
    // gave the project.
    EXPECT_EQ(Manager->Filters.back(), u"Skin Project (*.ovk3proj;)|*.ovk3proj;");
    EXPECT_EQ(Manager->FileName(), InDir("Named.ovk3proj"));
}

TEST_F(ORVOSEProjectManagerTest, ANewProjectComesFromItsTemplateOrFailsPlainly)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"Template");
    Manager->Load(a);
    Manager->TemplateFile = a;
    // The project left for the new one goes into the recent list, but the new one takes no name
    // from its template file, so a save can't overwrite the template.
    Manager->New(1);
    EXPECT_EQ(Manager->FileName(), u"");
    EXPECT_EQ(Manager->GetDisplayName(), u"NewSkinProject.ovk3proj");
    EXPECT_EQ(Recents(), std::vector<UnicodeString>{a});
    EXPECT_FALSE(Manager->GetModified());

    Manager->TemplateFile = u"";
    for (Integer index : {-1, 2}) {
        try {
            // New raises when it has no template to use, unlike Load, which records its failures
            // in Errors. The line after it marks the test as failed if nothing was raised.
            Manager->New(index);
            ADD_FAILURE() << index;
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), u"Cannot create new project");
        }
    }
}

TEST_F(ORVOSEProjectManagerTest, TheBuildFileNameFollowsTheOutputFolderOrTheProject)
{
    struct Case {
        UnicodeString OutputPath;
        bool Named;
        UnicodeString Expected; // "<dir>" is the project's folder
    };
    // The folder comes from the setting, or else from the project; the name comes from the
    // project, or else is the default one. With neither folder nor project there is no file name
    // at all.
    const Case cases[] = {
        {u"", false, u""},
        {u"/builds/", false, u"/builds/NewSkinProject.ovk3"},
        {u"", true, u"<dir>My Skin.ovk3"},
        {u"/builds/", true, u"/builds/My Skin.ovk3"},
    };
    const UnicodeString project = WriteProject("My Skin.ovk3proj", u"A");
    for (const Case& c : cases) {
        Manager = std::make_unique<TTestProjectManager>(&Owner);
        Manager->TemplateFile = project;
        Manager->SetBuildOutputPath(c.OutputPath);
        if (c.Named)
            Manager->Load(project);
        else
            Manager->New(0);
        UnicodeString expected = c.Expected;
        if (expected.starts_with(u"<dir>"))
            expected = ExtractFilePath(project) + expected.substr(5);
        // The five characters of "<dir>" have been replaced by the project's folder with its
        // closing slash, so the name follows directly.
        EXPECT_EQ(Manager->GetBuildFileName(), expected) << StringToUtf8(c.OutputPath) << c.Named;
    }
    // Unnamed without an output folder: Build asks for the file.
    Manager->New(0);
    Manager->SetBuildOutputPath(u"");
    // With an empty build file name Build has to ask, which shows in the filter the dialog was
    // opened with.
    Manager->Build();
    EXPECT_EQ(Manager->Filters.back(), u"Skin (*.ovk3;)|*.ovk3;");
}

TEST_F(ORVOSEProjectManagerTest, ABuildIsAPackageThatLoadsAndAFailedOneKeepsThePrevious)
{
    Manager->Load(WriteProject("A.ovk3proj", u"Built"));
    const UnicodeString target = InDir("A.ovk3");
    ASSERT_TRUE(Manager->BuildTo(target));
    // A build takes its snapshot with mode 0, where saving a project takes mode 1.
    EXPECT_EQ(Owner.Modes.back(), 0);
    TPYXSkin skin;
    ASSERT_TRUE(SkinManager()->LoadSkin(target, &skin));
    EXPECT_EQ(skin.Details()->Name, u"Built");

    const std::string previous = ReadAll(Dir / "A.ovk3");
    SkinEngineManager()->Details()->Description = UnicodeString(70000, u'x');
    // The package built before stands under the same name. The refusal must not cost it, so its
    // bytes are compared with those read just before.
    EXPECT_FALSE(Manager->BuildTo(target));
    EXPECT_EQ(Manager->Errors.size(), 1u);
    EXPECT_EQ(ReadAll(Dir / "A.ovk3"), previous);
}

TEST_F(ORVOSEProjectManagerTest, WriteFailuresKeepWhatWasThereAndSayWhy)
{
    struct Case {
        const char* What;
        std::string Target; // under the test folder
        bool LongDescription;
    };
    const Case cases[] = {
        {"a folder that does not exist", "missing/Out", false},
        {"a folder in the way", "Folder", false},
        {"details the reader would refuse", "Out", true},
    };
    Manager->Load(WriteProject("A.ovk3proj", u"A"));
    // Folders with the very names of the targets, one for the save and one for the build, so the
    // final file can't be put in place.
    fs::create_directories(Dir / "Folder.ovk3proj");
    fs::create_directories(Dir / "Folder.ovk3");
    for (const Case& c : cases)
        for (bool build : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (build ? " (build)" : " (save)"));
            const fs::path target = Dir / (c.Target + (build ? ".ovk3" : ".ovk3proj"));
            // A folder is not a regular file, so for the folder in the way this is false before
            // and after, as it is for a target that was never there.
            const bool existed = fs::is_regular_file(target);
            const std::string before = existed ? ReadAll(target) : std::string();
            // Done before each attempt, so that the modified state checked at the end belongs to a
            // project with an edit.
            Edit(u"Changed");
            // Set in each round in both directions, so a long text can't make another case fail
            // for the wrong reason.
            SkinEngineManager()->Details()->Description = c.LongDescription ? UnicodeString(70000, u'x') : u"";
            Manager->Errors.clear();
            const UnicodeString name = Utf8ToString(target.string());
            EXPECT_FALSE(build ? Manager->BuildTo(name) : Manager->SaveTo(name));
            EXPECT_EQ(Manager->Errors.size(), 1u);
            // A failed write must not leave a partial file where there was none.
            EXPECT_EQ(fs::is_regular_file(target), existed);
            if (existed) {
                EXPECT_EQ(ReadAll(target), before);
            }
            // Neither a failed save nor a failed build may clear the modified state or take over
            // the target's name.
            EXPECT_TRUE(Manager->GetModified());
            EXPECT_EQ(Manager->FileName(), InDir("A.ovk3proj"));
        }
}

TEST_F(ORVOSEProjectManagerTest, AnExportedProjectImportsAsAnUnnamedProjectOfTheSameSkin)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"A");
    Manager->Load(a);
    Manager->New(0); // the template has images, a preview and notes
    // Neither folder of this path exists yet, so the export has to make both.
    Manager->FolderAnswer = InDir("export/here");
    Manager->ExportToFolder();
    const UnicodeString folder = InDir("export/here/");
    // The folder is opened once for the user, with its closing slash.
    EXPECT_EQ(Manager->OpenedFolders, std::vector<UnicodeString>{folder});
    for (const char* file : {"Schema.xml", "ORVOMainForm.xml", "Images/MainBody.Texture.png",
                             "Images/MainBody.Texture.xml", "Preview.bmp", "Notes.txt"})
        EXPECT_TRUE(fs::is_regular_file(Dir / "export/here" / file)) << file;
    // Taken before the import, which replaces the running skin; the comparison below needs both.
    std::unique_ptr<TPYXSkin> exported(Manager->CreateSkinSnapshot(1));

    // The user picks the Schema.xml, and the import takes the folder around it.
    Manager->DialogAnswer = folder + u"Schema.xml";
    const std::vector<UnicodeString> recents = Recents();
    Manager->ImportFromFolder();
    EXPECT_EQ(Manager->Filters.back(), u"Schema.xml|Schema.xml");
    EXPECT_TRUE(Manager->Errors.empty());
    EXPECT_EQ(Manager->FileName(), u"");
    EXPECT_EQ(Recents(), recents); // an import names no project it left
    EXPECT_FALSE(Manager->GetModified());

    // The same files, images equal in pixels and settings.
    std::unique_ptr<TPYXSkin> imported(Manager->CreateSkinSnapshot(1));
    EXPECT_EQ(imported->Details()->Name, exported->Details()->Name);
    EXPECT_EQ(imported->Details()->Author, exported->Details()->Author);
    // The Description comes back with one line break more than it had.
    EXPECT_EQ(imported->Details()->Description, exported->Details()->Description + u"\r\n");
    // The folder's preview comes in as a file of its own too, kept though
    // nothing uses it.
    TPYXSkinFiles* files = imported->GetFiles();
    EXPECT_EQ(files->Count(), exported->GetFiles()->Count() + 1);
    TPYXSkinFile* previewFile;
    EXPECT_TRUE(files->Find(u"Preview.bmp", previewFile));
    // Walks the exported files and not the imported ones, as the import has one more, the
    // Preview.bmp.
    for (Integer i = 0; i < exported->GetFiles()->Count(); ++i) {
        TPYXSkinFile* original = exported->GetFiles()->GetItem(i);
        TPYXSkinFile* back;
        ASSERT_TRUE(files->Find(original->Name(), back)) << StringToUtf8(original->Name());
        EXPECT_TRUE(back->CompareByData(original)) << StringToUtf8(original->Name());
    }
    ASSERT_EQ(imported->Details()->Preview()->Width(), exported->Details()->Preview()->Width());
    EXPECT_EQ(imported->Details()->Preview()->Height(), exported->Details()->Preview()->Height());

    // A named project left for an import stays among the recent ones.
    Manager->Load(a);
    Manager->ImportFromFolder();
    EXPECT_TRUE(Manager->Errors.empty());
    EXPECT_EQ(Manager->FileName(), u"");
    ASSERT_FALSE(Recents().empty());
    EXPECT_EQ(Recents()[0], a);
}

// The import takes a folder's preview as it is; one larger than a
// package's is fitted into 120 x 90 on saving, as a build fits it.
TEST_F(ORVOSEProjectManagerTest, AnImportedPreviewLargerThanAPackagesIsFittedOnSaving)
{
    Manager->New(0);
    Manager->FolderAnswer = InDir("big");
    Manager->ExportToFolder();
    TBitmap large;
    large.SetPixelFormat(pf24bit);
    large.SetSize(300, 300);
    // Overwrites the preview just exported, so the folder differs from a normal export in this one
    // file.
    large.SaveToFile(InDir("big/Preview.bmp"));
    Manager->DialogAnswer = InDir("big/Schema.xml");
    Manager->ImportFromFolder();
    ASSERT_TRUE(Manager->Errors.empty());
    // The running skin holds the preview in full size; only the saved copy is made smaller.
    EXPECT_EQ(SkinEngineManager()->Details()->Preview()->Width(), 300);

    EXPECT_TRUE(Manager->SaveTo(InDir("Big.ovk3proj")));
    EXPECT_TRUE(Manager->Errors.empty());
    TPYXSkin back;
    ASSERT_TRUE(SkinManager()->LoadSkin(InDir("Big.ovk3proj"), &back));
    // The height decides: 90 / 300 = 0.3 is less than 120 / 300 = 0.4, so both sides become 90.
    EXPECT_EQ(back.Details()->Preview()->Width(), 90) << "the aspect kept";
    EXPECT_EQ(back.Details()->Preview()->Height(), 90);
    TPYXSkinFile* previewFile;
    EXPECT_TRUE(back.GetFiles()->Find(u"Preview.bmp", previewFile)) << "the folder's file as it came";
}

TEST_F(ORVOSEProjectManagerTest, AFolderThatDoesNotImportOrExportKeepsTheOpenProject)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"A");
    Manager->Load(a);
    // No "skin" node: no version to convert from.
    fs::create_directories(Dir / "odd");
    std::ofstream(Dir / "odd" / "Schema.xml") << "<other/>";
    Manager->DialogAnswer = InDir("odd/Schema.xml");
    Manager->ImportFromFolder();
    // An unknown version is told in a box of its own and not through Errors. The project open
    // before stays as it was.
    EXPECT_EQ(Manager->Boxes, std::vector<UnicodeString>{u"Cannot load the skin. Unknown version."});
    EXPECT_EQ(Manager->FileName(), a);
    EXPECT_EQ(SkinEngineManager()->Details()->Name, u"A");

    // A modified project whose question is cancelled asks for no folder.
    Edit(u"Changed");
    Manager->Boxes.clear();
    Manager->Filters.clear();
    Manager->BoxAnswer = IDCANCEL;
    Manager->ImportFromFolder();
    EXPECT_EQ(Manager->Boxes.size(), 1u);
    // The filter is recorded when a dialog opens, so an empty list shows that none did: the save
    // question comes before the choice of the folder.
    EXPECT_TRUE(Manager->Filters.empty());

    // A folder that can't be made under a file: the error, and nothing opened.
    Manager->FolderAnswer = a + u"/inside";
    Manager->ExportToFolder();
    ASSERT_EQ(Manager->Errors.size(), 1u);
    EXPECT_NE(Manager->Errors[0].find(u"can't create path"), UnicodeString::npos) << StringToUtf8(Manager->Errors[0]);
    EXPECT_TRUE(Manager->OpenedFolders.empty());
    // Cancelled: nothing at all.
    Manager->FolderAnswer = u"";
    Manager->ExportToFolder();
    // Still the one error of the attempt before; a cancelled choice adds none.
    EXPECT_EQ(Manager->Errors.size(), 1u);
}

// A player that writes its arguments, one a line, beside itself.
class ORVOSEBuildAndRunTest : public ORVOSEProjectManagerTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as the player is written into its test folder.
        ORVOSEProjectManagerTest::SetUp();
        Player = Dir / "player";
        // The quoted "$@" keeps an argument with a space in one piece, so each line of the file is
        // one argument as it was passed. The file is the script's own path with ".args" added.
        std::ofstream(Player) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
        // Without the right to execute, the script could not be started as a program.
        fs::permissions(Player, fs::perms::owner_all);
    }
    std::string WaitForArguments()
    {
        const fs::path args = Dir / "player.args";
        // The player runs on its own after BuildAndRun returns, so the test looks for its file up
        // to 500 times, 10 ms apart, for about five seconds.
        for (int i = 0; i < 500 && !fs::exists(args); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The shell creates the file before the loop writes to it, so seeing it doesn't mean that
        // it is complete. The pause gives the script time to finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ReadAll(args);
    }
    fs::path Player;
};

TEST_F(ORVOSEBuildAndRunTest, ThePlayerGetsTheBuildAsOneArgumentAlsoWithASpace)
{
    const UnicodeString project = WriteProject("My Skin.ovk3proj", u"Run");
    Manager->Load(project);
    Manager->SetPlayerFileName(Utf8ToString(Player.string()));
    Manager->BuildAndRun();
    EXPECT_TRUE(Manager->Errors.empty());
    // A path split at its space would arrive as two lines, the first ending in "My".
    EXPECT_EQ(WaitForArguments(), "/SKIN_APPLY=" + (Dir / "My Skin.ovk3").string() + "\n");
}

TEST_F(ORVOSEBuildAndRunTest, AnUnsavedProjectIsBuiltIntoThePrivateFolderAndTheRunningPlayerIsKept)
{
    Manager->TemplateFile = WriteProject("A.ovk3proj", u"Run");
    Manager->New(0);
    // No player is set here, but one is reported as running. Build and Run has to use it and, as
    // checked below, keep it as the setting.
    Manager->RunningPlayer = Utf8ToString(Player.string());
    const UnicodeString temporary = TORVOSEProjectManager::GetTemporaryBuildFileName();
    EXPECT_EQ(ExtractFileName(temporary), u"Skin.ovk3");
    struct stat info;
    // lstat looks at the entry itself and does not follow a link, so the mode is that of the
    // folder under this name.
    ASSERT_EQ(lstat(StringToUtf8(ExtractFileDir(temporary)).c_str(), &info), 0);
    // The mask leaves the permission bits: all rights for the owner and none for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    Manager->BuildAndRun();
    EXPECT_EQ(Manager->PlayerFileName(), Utf8ToString(Player.string()));
    EXPECT_TRUE(Manager->Errors.empty());
    EXPECT_FALSE(WaitForArguments().empty());
}

TEST_F(ORVOSEBuildAndRunTest, WithoutAPlayerOrWhenItDoesNotStartTheUserIsTold)
{
    // A file that is no program is opened as a document, by whatever the
    // desktop associates with it: without an opener, nothing starts.
    TXdgSandbox sandbox;
    // Points the opener at a path that does not exist, so no real program of the desktop is
    // started by the test.
    sandbox.Set("ORVO_OPEN_COMMAND", sandbox.Root + "/no-such-opener");
    Manager->Load(WriteProject("A.ovk3proj", u"Run"));
    // Boxes and Errors are how often the user is told in each way: a box when there is no player
    // to start, an error when there is one and starting it fails.
    struct Case {
        UnicodeString Player, Running;
        size_t Boxes, Errors;
    };
    const UnicodeString missing = InDir("no-player");
    // A project file exists, so it passes as a player that is there, but it is not a program.
    const UnicodeString notAProgram = InDir("A.ovk3proj");
    const Case cases[] = {
        {u"", u"", 1, 0},             // none set, none running
        {missing, u"", 1, 0},         // set but gone
        {notAProgram, u"", 0, 1},     // there, but it does not start
    };
    for (const Case& c : cases) {
        // Both lists are emptied in each round, so the counts belong to one case.
        Manager->Boxes.clear();
        Manager->Errors.clear();
        Manager->SetPlayerFileName(c.Player);
        Manager->RunningPlayer = c.Running;
        Manager->BuildAndRun();
        EXPECT_EQ(Manager->Boxes.size(), c.Boxes) << StringToUtf8(c.Player);
        EXPECT_EQ(Manager->Errors.size(), c.Errors) << StringToUtf8(c.Player);
    }
}

TEST_F(ORVOSEProjectManagerTest, TheSettingsAndTheRecentSectionRoundTrip)
{
    const UnicodeString a = WriteProject("A.ovk3proj", u"A"), b = WriteProject("B.ovk3proj", u"B");
    TNUXIniFile config;
    // False, because true is the default checked at the end; a setting that was not read would
    // show.
    config.WriteBool(TORVOSEProjectManager::SConfigSection, u"BackupBeforeSave", false);
    config.WriteString(TORVOSEProjectManager::SConfigSection, u"BuildOutputPath", u"/builds/");
    config.WriteString(TORVOSEProjectManager::SConfigSection, u"PlayerFileName", u"/opt/player");
    config.WriteString(TORVOSEProjectManager::SConfigSection, u"LastProject", b);
    // One name a line. The second file does not exist and is expected to drop out of the list on
    // loading.
    config.SetSectionData(TORVOSEProjectManager::SConfigRecentsSection, a + u"\r\n" + InDir("gone.ovk3proj") + u"\r\n");
    Manager->ConfigLoad(&config);
    EXPECT_FALSE(Manager->BackupBeforeSave());
    EXPECT_EQ(Manager->BuildOutputPath(), u"/builds/");
    EXPECT_EQ(Manager->PlayerFileName(), u"/opt/player");
    // Loading the settings also opens the last project, which is B and so is not among the recent
    // ones.
    EXPECT_EQ(Manager->FileName(), b);
    EXPECT_EQ(Recents(), std::vector<UnicodeString>{a});

    TNUXIniFile saved;
    Manager->ConfigSave(&saved);
    // The default given here is the opposite of what is expected, so an entry that was not written
    // fails the check.
    EXPECT_FALSE(saved.ReadBool(TORVOSEProjectManager::SConfigSection, u"BackupBeforeSave", true));
    EXPECT_EQ(saved.ReadString(TORVOSEProjectManager::SConfigSection, u"LastProject", {}), b);
    // The name that dropped out on loading is not written back.
    EXPECT_EQ(saved.GetSectionData(TORVOSEProjectManager::SConfigRecentsSection), a + u"\r\n");

    // The defaults, and a last project that is gone opens nothing.
    TNUXIniFile fresh;
    fresh.WriteString(TORVOSEProjectManager::SConfigSection, u"LastProject", InDir("gone.ovk3proj"));
    Manager = std::make_unique<TTestProjectManager>(&Owner);
    // The engine outlives the manager replaced above, so B's skin would still be running in it.
    SkinEngineManager()->UnloadSkin();
    Manager->ConfigLoad(&fresh);
    EXPECT_TRUE(Manager->BackupBeforeSave());
    EXPECT_FALSE(Manager->IsLoaded());
    // A last project that is gone is passed over without a message, while opening a missing file
    // through Load reports an error.
    EXPECT_TRUE(Manager->Errors.empty());
}

} // namespace
} // namespace v3
