/*
 * Tests how a skin project is built into a package, run in the player, exported, imported and
 * saved, by looking at the files that result. The fixture loads a small skin into Runtime or
 * creates a project with New, then drives Manager. Replies to dialogs are queued in Answers before
 * the call that asks, and what Manager asked, opened, started or reported is read back from its
 * lists. Results are mostly loaded again from disk into a fresh skin. Some tests change
 * environment variables, which belong to the whole process, and put them back or unset them at the
 * end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "tests/SkinEditor/ProjectTestSupport.h"

namespace {

class ORVOSEProjectBuildTest : public TProjectTest {
protected:
    // A loaded project whose image set "Knob" has 96, 120, 144 and 192 DPI
    // images, with a one-image set "Solo" and a text schema.
    void LoadImageSetProject()
    {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        TNUXSkinImageSet set;
        set.Clear();
        // The side is DPI / 24, so the images are 4, 5, 6 and 8 pixels wide and differ in size as
        // well as DPI. Clear leaves one image in the set, which takes the 96 DPI picture; the
        // others are added.
        for (Integer dpi : {96, 120, 144, 192}) {
            std::vector<TRGBQuad> pixels(size_t(dpi / 24) * size_t(dpi / 24), TRGBQuad{10, 20, 30, 255});
            (dpi == 96 ? set.Items(0) : set.Add(dpi))->LoadFromBits(pixels.data(), dpi / 24, dpi / 24);
        }
        skin->Resources()->SaveImage(u"Knob", &set);
        TNUXSkinImageSet solo;
        solo.Clear();
        std::vector<TRGBQuad> pixels(4, TRGBQuad{1, 2, 3, 255});
        solo.Items(0)->LoadFromBits(pixels.data(), 2, 2);
        skin->Resources()->SaveImage(u"Solo", &solo);
        // Saved as a text document, so a binary schema in the built package can only come from the
        // build.
        TNUXXMLDocument schema;
        schema.Add("skin")->Attributes()->Add("target", 450);
        skin->Resources()->SaveSchema(u"Schema", &schema);
        Runtime.LoadSkin(skin.get());
    }
    // Besides returning the names in the order the package holds them, this loads the package into
    // ASkin, which the caller goes on to examine.
    std::vector<UnicodeString> PackageNames(const UnicodeString& AFileName, TPYXSkin* ASkin)
    {
        // The editor opens no packages: the package reader itself.
        TFileStream stream(AFileName, fmOpenRead);
        // The header must be read first: it moves the stream to where the format's Load is
        // expected to begin.
        TPYXSkinHeader header;
        stream.ReadBuffer(&header, sizeof header);
        EXPECT_TRUE(header.Compare(TPYXSkinHeader::Create("OVK4", 0)));
        FormatClass<TPYXSkinFormatOVK4>()->Load(&stream, ASkin, {});
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < ASkin->Files()->Count(); ++i)
            names.push_back(ASkin->Files()->GetItem(i)->Name());
        return names;
    }
};

TEST_F(ORVOSEProjectBuildTest, BuildKeepsTheManifestsImagesAndWritesBinarySchemas)
{
    LoadImageSetProject();
    // 150 % is 96 * 1.5 = 144 DPI. The build should keep that image and the 96 DPI base, and drop
    // those for 120 and 192.
    Runtime.Manifest.SetSupportedScaleFactors({sf150});
    const UnicodeString package = Path("Out.ovk4");
    Manager->Build(package);

    TPYXObjectPtr<TPYXSkin> built(New<TPYXSkin>());
    // The call also fills the built skin, so it has to come before the checks on schema and images
    // below.
    EXPECT_EQ(PackageNames(package, built.get()),
              (std::vector<UnicodeString>{u"Knob-144.img", u"Knob.img", u"Knob.imgset", u"Schema.xml", u"Solo.img"}));
    TMemoryStream* schema;
    ASSERT_TRUE(built->Files()->Find(u"Schema.xml", schema));
    // The first four bytes mark the binary form; the project's own schema was text.
    EXPECT_EQ(std::string(static_cast<const char*>(schema->Memory()), 4), "BXML");
    TNUXSkinImageSet set;
    built->Resources()->LoadImage(u"Knob", &set);
    ASSERT_EQ(set.Count(), 2);
    // The sum, 240, is compared so that the order of the two images does not matter.
    EXPECT_EQ(set.Items(0)->DPI() + set.Items(1)->DPI(), 96 + 144);
    EXPECT_EQ(Manager->FileName(), u"") << "a build changes neither the name";
    EXPECT_TRUE(Manager->Recents()->Count() == 0) << "nor the recent list";
}

TEST_F(ORVOSEProjectBuildTest, AFailedBuildKeepsThePreviousPackage)
{
    LoadImageSetProject();
    const UnicodeString package = Path("Out.ovk4");
    Manager->Build(package);
    const std::string before = ReadBytes(package);
    // Makes the next save fail, so the second build breaks off after a good package already lies
    // at the same path.
    Runtime.FailSave = true;
    EXPECT_ANY_THROW(Manager->Build(package));
    EXPECT_EQ(ReadBytes(package), before);
    // The progress has to be ended on the way out of the exception too, or the editor would go on
    // showing a running build.
    EXPECT_FALSE(Manager->Progress()->Running());
}

TEST_F(ORVOSEProjectBuildTest, BuildFileNameFollowsTheOutputFolderOrTheProject)
{
    Manager->New(2);
    // An unsaved project without an output folder has no place to build to, hence the empty name
    // and the question that Build then asks.
    EXPECT_EQ(Manager->GetBuildFileName(), u"");
    Manager->Build();
    ASSERT_EQ(Manager->Asked.size(), 1u) << "no output folder and no file: Build As asks";
    EXPECT_EQ(Manager->Asked[0], u"save Skin (*.ovk4;)|*.ovk4; ");
    Manager->SetBuildOutputPath(u"/out/");
    // An unsaved project takes the name NewSkin. Once saved, the project's own name is used with
    // the extension changed, and without an output folder the package goes beside the project
    // file.
    EXPECT_EQ(Manager->GetBuildFileName(), u"/out/NewSkin.ovk4");
    ASSERT_TRUE(Manager->Save(Path("Dark.ovk4proj")));
    EXPECT_EQ(Manager->GetBuildFileName(), u"/out/Dark.ovk4");
    Manager->SetBuildOutputPath(u"");
    EXPECT_EQ(Manager->GetBuildFileName(), Path("Dark.ovk4"));
}

TEST_F(ORVOSEProjectBuildTest, BuildAndRunStartsThePlayerWithOneArgumentAlsoForAPathWithASpace)
{
    // The recorder writes how many arguments it got and each on a line.
    const std::filesystem::path recorderDir = Dir / "player dir";
    std::filesystem::create_directories(recorderDir);
    const std::filesystem::path recorder = recorderDir / "player";
    const std::filesystem::path record = Dir / "record.txt";
    // The shell's printf repeats its format for every argument, so the count comes on the first
    // line and the arguments follow, one to a line. A path split at its space would show as a
    // count above 1.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\n";
    chmod(recorder.c_str(), 0700);
    // The space is the point of the test: it puts one into the package's path. The folder must
    // exist before the build asks for a temporary name.
    const std::string tmp = (Dir / "tmp with space").string() + "/";
    std::filesystem::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // A copy, since setenv may invalidate the pointer. The pointer itself is later tested only for
    // null, to choose between restoring and unsetting.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    Manager->New(2);
    Manager->SetPlayerFileName(Utf8ToString(recorder.string()));
    // Lets the recorder script really run, so the arguments are checked as a process receives them
    // and not as a command line text.
    Manager->RunPlayer = true;
    Manager->BuildAndRun();
    const UnicodeString output = TORVOSEProjectManager::GetTemporaryBuildFileName();
    // rfind with position 0 can match at the start alone, so this tests that the path begins with
    // the temporary folder.
    EXPECT_EQ(StringToUtf8(output).rfind(tmp, 0), 0u);
    EXPECT_TRUE(FileExists(output));
    struct stat info;
    // The mask leaves the permission bits; 0700 gives access to the owner and no one else.
    ASSERT_EQ(stat(StringToUtf8(ExtractFileDir(output)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a private folder, not the shared one";
    // The player runs as a separate process, so its file is awaited for about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        usleep(10000);
    // The shell creates the file when it opens the redirection, before printf has written to it;
    // the short pause leaves time for the text.
    usleep(50000);
    // One argument, with no quotes left in it although the path has a space.
    EXPECT_EQ(ReadBytes(Utf8ToString(record.string())), "1\n/SKIN_APPLY=" + StringToUtf8(output) + "\n");

    // The player cannot be started: the error, the package stays built.
    Manager->RunPlayer = false;
    // Now the start is made to fail, which must add one error and leave the package where it is.
    Manager->PlayerStarts = false;
    Manager->BuildAndRun();
    ASSERT_EQ(Manager->Errors.size(), 1u);
    EXPECT_TRUE(FileExists(output));

    // Destroyed by hand, while the test can still look for the file and before TMPDIR changes
    // back.
    Manager.reset();
    EXPECT_FALSE(FileExists(output)) << "the temporary package goes with the project manager";
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(ORVOSEProjectBuildTest, BuildAndRunWithoutAPlayerBuildsNothing)
{
    // Points the search for an installed player at the empty test folder, so one installed on the
    // machine running the tests is not found.
    setenv("XDG_CONFIG_DIRS", Dir.c_str(), 1);
    Manager->New(2);
    // Gives the build a definite target, so the check below can show that no package was written
    // there. The player is looked for before anything is built.
    Manager->SetBuildOutputPath(Path(""));
    Manager->BuildAndRun();
    ASSERT_EQ(Manager->Asked.size(), 1u);
    EXPECT_EQ(Manager->Asked[0], u"box The player was not found.");
    EXPECT_FALSE(FileExists(Manager->GetBuildFileName()));
    EXPECT_TRUE(Manager->Started.empty());
    unsetenv("XDG_CONFIG_DIRS");
}

TEST_F(ORVOSEProjectBuildTest, BuildAndRunFindsAnInstalledPlayerInTheMachineStore)
{
    // Two separate folders on a case-sensitive file system: the lower-case one holds the registry
    // store, the upper-case one the player.
    std::filesystem::create_directories(Dir / "orvo" / "registry");
    std::filesystem::create_directories(Dir / "ORVO");
    std::ofstream(Dir / "ORVO" / "ORVO.exe") << "player";
    std::ofstream(Dir / "orvo" / "registry" / "machine.reg")
        << "# ORVO registry store, format 1\n"
        << "key\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ORVO\n"
        << "sz\tInstallPath\t/no/such/folder\n"
        << "sz\tUninstallString\t" << (Dir / "ORVO").string() << "\\uninstall.exe\n";
    setenv("XDG_CONFIG_DIRS", Dir.c_str(), 1);
    Manager->New(2);
    Manager->SetBuildOutputPath(Path(""));
    Manager->BuildAndRun();
    unsetenv("XDG_CONFIG_DIRS");
    const UnicodeString player = Path("ORVO/ORVO.exe");
    EXPECT_EQ(Manager->PlayerFileName(), player) << "kept for the settings";
    ASSERT_EQ(Manager->Started.size(), 1u);
    // The package path is put in quotes inside the argument, which keeps a path with spaces in one
    // piece.
    EXPECT_EQ(Manager->Started[0], player + u" /SKIN_APPLY=\"" + Path("NewSkin.ovk4") + u"\"");
    EXPECT_TRUE(FileExists(Path("NewSkin.ovk4")));
}

TEST_F(ORVOSEProjectBuildTest, ExportImportAndSaveKeepNamesBytesAndImages)
{
    Manager->New(1);
    Owner->EditorFile = "to do";
    // Queued before the call, because ExportTo asks for the folder at once.
    Manager->Answers.push_back(Path("export"));
    Manager->ExportTo();
    ASSERT_EQ(Manager->Opened.size(), 1u);
    const UnicodeString folder = Path("export") + u"/";
    EXPECT_TRUE(FileExists(folder + u"Notes.txt"));
    EXPECT_TRUE(FileExists(folder + u"Images/Play.Skin.png"));
    EXPECT_TRUE(FileExists(folder + u"Images/Play.Skin.xml"));
    EXPECT_TRUE(FileExists(folder + u"ToDo.txt"));

    // Taken before the import replaces the project, so it can serve as the reference for what
    // comes back.
    TPYXObjectPtr<TPYXSkin> before(Manager->CreateSkinSnapshot(false));
    Owner->EditorFile.clear();
    ASSERT_TRUE(Manager->ImportFromFolder(folder));
    ASSERT_TRUE(Manager->Save(Path("imported.ovk4proj")));
    TPYXObjectPtr<TPYXSkin> after(New<TPYXSkin>());
    // Loads the saved project from disk into a new skin, so the comparison covers the export, the
    // import and the save together.
    SkinManager()->LoadSkin(Path("imported.ovk4proj"), after.get());
    EXPECT_EQ(after->Details()->Name(), before->Details()->Name());
    EXPECT_EQ(after->Details()->Author(), before->Details()->Author());
    EXPECT_EQ(after->Details()->Description(), before->Details()->Description());

    // The imported project also holds the exported notes as a file. A set ignores the order and
    // does no harm if the snapshot already has that name.
    std::set<UnicodeString> expected{u"Notes.txt"};
    for (Integer i = 0; i < before->Files()->Count(); ++i)
        expected.insert(before->Files()->GetItem(i)->Name());
    std::set<UnicodeString> names;
    for (Integer i = 0; i < after->Files()->Count(); ++i)
        names.insert(after->Files()->GetItem(i)->Name());
    EXPECT_EQ(names, expected);
    for (Integer i = 0; i < before->Files()->Count(); ++i) {
        TPYXSkinFile* file = before->Files()->GetItem(i);
        TPYXSkinFile* back;
        ASSERT_TRUE(after->Files()->Find(file->Name(), back));
        if (file->Type() == sftImage) {
            // Images went out as PNG and came back, so their stored bytes may differ; they are
            // compared as loaded images instead. LoadImage takes the name without its extension,
            // so Knob.img would be loaded as Knob. Other files must match byte for byte.
            TNUXSkinImage a, b;
            before->Resources()->LoadImage(ChangeFileExt(file->Name(), u""), &a);
            after->Resources()->LoadImage(ChangeFileExt(file->Name(), u""), &b);
            EXPECT_TRUE(a.Equals(&b)) << StringToUtf8(file->Name());
        } else
            EXPECT_TRUE(file->CompareByData(back)) << StringToUtf8(file->Name());
    }
}

// A file the skin does not model is kept by Save; the way to drop one is
// Export, delete it in the folder, Import: the editor lists no project files.
TEST_F(ORVOSEProjectBuildTest, AnUnmodeledFileIsKeptBySaveAndDroppedThroughAFolderRoundTrip)
{
    Manager->New(0);
    const UnicodeString project = Path("Credits.ovk4proj");
    {
        // The block releases this skin before Manager loads the project it was saved to.
        TPYXObjectPtr<TPYXSkin> skin(Manager->CreateSkinSnapshot(false));
        const std::string credits = "Made by hand";
        // Added straight to the file list, past the resources, so the project contains a file that
        // no part of the skin refers to.
        skin->Files()->Add(u"Credits.txt")->Data()->Stream()->WriteBuffer(credits.data(), Integer(credits.size()));
        SkinManager()->SaveSkin(project, FormatClass<TORVOSEProjectFormat>(), skin.get());
    }
    // Reads the project from disk each time, so it tells what was saved and not what Manager holds
    // in memory.
    auto hasCredits = [&](const UnicodeString& AFile) {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinManager()->LoadSkin(AFile, skin.get());
        TPYXSkinFile* file = nullptr;
        return skin->Files()->Find(u"Credits.txt", file);
    };
    Manager->Load(project);
    ASSERT_TRUE(Manager->Save(project));
    EXPECT_TRUE(hasCredits(project)) << "kept by Save";

    Manager->Answers.push_back(Path("export"));
    Manager->ExportTo();
    const UnicodeString folder = Path("export") + u"/";
    ASSERT_TRUE(FileExists(folder + u"Credits.txt"));
    // The file was just seen in the export, so after this deletion its absence from the folder is
    // the one difference the import meets.
    ASSERT_TRUE(DeleteFile(folder + u"Credits.txt"));
    ASSERT_TRUE(Manager->ImportFromFolder(folder));
    // Saved over the same project that held the file a moment ago, so the import must replace the
    // old file list and not merge into it.
    ASSERT_TRUE(Manager->Save(project));
    EXPECT_FALSE(hasCredits(project)) << "dropped with the folder's copy";
}

TEST_F(ORVOSEProjectBuildTest, ImportOfAFolderWithoutSchemaIsRefusedAndTheProjectStays)
{
    Manager->New(2);
    ASSERT_TRUE(Manager->Save(Path("p.ovk4proj")));
    std::filesystem::create_directories(Dir / "plain");
    std::ofstream(Dir / "plain" / "readme.txt") << "x";
    // Noted just before the import: an equal count afterwards shows that the folder was refused
    // before anything reached the runtime.
    const Integer loads = Runtime.LoadCount;
    // The chosen file does not exist; the folder holds just readme.txt.
    Manager->Answers.push_back(Path("plain/Schema.xml"));
    Manager->Import();
    EXPECT_EQ(Manager->Asked.back(), u"box Cannot load the skin. Unknown version.");
    EXPECT_EQ(Runtime.LoadCount, loads);
    // The project keeps its name, so a later Save still goes to the file it came from.
    EXPECT_EQ(Manager->FileName(), Path("p.ovk4proj"));
}

} // namespace
