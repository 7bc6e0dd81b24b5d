/*
 * Drives the project manager through creating, saving, loading, building and importing skin
 * projects, then checks what it reports: file name, modified flag, recent list, progress state and
 * the errors and questions it raised. The first fixture uses the base fixture's Manager and
 * Runtime as they come. The second replaces that Manager with one bound to the skin engine's own
 * manager, so skins are really applied and can fail at that stage. Both write their project files
 * into the fixture's folder Dir and compare them as bytes, as documents read back, or by checksum.
 * The helpers in between rebuild the checksum input and a truncated picture independently of the
 * code under test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Core/ORVO.Core.Config.h"
#include "NUX/Base/NUX.Hashes.h"
#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"
#include "platform/classes/Resources.h"
#include "tests/SkinEditor/ProjectTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/project-templates/ProjectTemplates.h"

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ORVOSEProjectManagerTest : public TProjectTest {};

// The checksum's bytes as the format lays them out, hashed by a plain
// bit-by-bit CRC.
Cardinal ReferenceCrc(const std::string& ABytes)
{
    // Starts at zero, takes the most significant bit first and does no final inversion, so it does
    // not agree with the common zlib CRC-32, which is reflected and starts from all ones. Empty
    // input gives 0.
    Cardinal crc = 0;
    for (unsigned char c : ABytes) {
        // Bits leave at the top, so the byte enters there. For the single byte 0x01 the register
        // is 0x01000000, seven shifts make it 0x80000000, and the eighth drops that bit and folds
        // in the polynomial, which gives 0x04C11DB7.
        crc ^= Cardinal(c) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Gives a text as its length in UTF-16 units, two bytes with the low one first, and then its units
// in the same byte order: u"Au" becomes 02 00 41 00 75 00. The length has 16 bits, so the texts
// must stay below 65536 units.
std::string CheckSumText(const std::u16string& AText)
{
    std::string bytes(2, '\0');
    bytes[0] = char(AText.size() & 0xFF);
    bytes[1] = char(AText.size() >> 8);
    // The braces below pick the string constructor that takes a list of characters; round brackets
    // would read the two values as a count and a fill character.
    for (char16_t c : AText)
        bytes += std::string{char(c & 0xFF), char(c >> 8)};
    return bytes;
}

TEST_F(ORVOSEProjectManagerTest, RecentListKeepsPlacesDropsTheEleventhAndComparesExactly)
{
    // Recents belongs to the manager, so the test works on the live list and not on a list of its
    // own.
    TORVOSEProjectRecents* recents = Manager->Recents();
    // Fills the list to its limit. New names go in at index 0, so /p/9 ends up first and /p/0
    // last.
    for (int i = 0; i < 10; ++i)
        recents->AddName(u"/p/" + IntToStr(i));
    // This name is already at index 6. Adding it again neither doubles it nor moves it up, and the
    // empty name after it is ignored, so the count stays 10 and /p/9 stays on top.
    recents->AddName(u"/p/3");
    recents->AddName(u"");
    EXPECT_EQ(recents->Count(), 10);
    EXPECT_EQ(recents->Strings(0), u"/p/9");
    // The eleventh name takes index 0, and the list stays at ten by dropping its last entry, /p/0.
    recents->AddName(u"/p/new");
    EXPECT_EQ(recents->Count(), 10);
    EXPECT_EQ(recents->Strings(0), u"/p/new");
    EXPECT_EQ(recents->IndexOf(u"/p/0"), -1) << "the oldest went";
    recents->AddName(u"/P/new");
    EXPECT_EQ(recents->Strings(0), u"/P/new") << "names differing in case are two files here";

    // The temporary stream closes at the end of this statement, so the file is on disk before
    // Validate looks for it. The missing file is added last and therefore sits on top; once it is
    // dropped the kept one moves to index 0.
    std::ofstream(Dir / "kept.ovk4proj") << "x";
    recents->Clear();
    recents->AddName(Path("kept.ovk4proj"));
    recents->AddName(Path("gone.ovk4proj"));
    recents->Validate();
    ASSERT_EQ(recents->Count(), 1);
    EXPECT_EQ(recents->Strings(0), Path("kept.ovk4proj"));
}

TEST_F(ORVOSEProjectManagerTest, CheckSumHashesDetailsThenFileDataInNameOrder)
{
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    skin->Details()->SetAuthor(u"Au");
    skin->Details()->SetDescription(u"D");
    skin->Details()->SetName(u"Nm");
    // Added out of order on purpose: b.xml goes in first, so AA can come before BBB in the sum
    // only if the files are taken by name.
    skin->Files()->Add(u"b.xml")->Data()->Stream()->WriteBuffer("BBB", 3);
    skin->Files()->Add(u"a.img")->Data()->Stream()->WriteBuffer("AA", 2);
    // The three texts carry their length prefix, while file data goes in bare, with neither a
    // length nor the file's name.
    const std::string expected = CheckSumText(u"Au") + CheckSumText(u"D") + CheckSumText(u"Nm") + "AA" + "BBB";
    EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(skin.get()), ReferenceCrc(expected));

    // Neither the version nor the names are hashed.
    skin->Details()->SetVersion(TPYXSkinVersion::Create(300, 1));
    // The new name still sorts after a.img, so the data keep their order. A name sorting before
    // a.img would put BBB first and change the sum.
    skin->Files()->Rename(u"b.xml", u"c.xml");
    EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(skin.get()), ReferenceCrc(expected));
}

TEST_F(ORVOSEProjectManagerTest, TemplatesAreListedInOrderAndIndexesClamp)
{
    std::vector<UnicodeString> captions;
    // The captions arrive in the order of the indexes that New takes, which the cases below rely
    // on.
    TORVOSEProjectManager::EnumTemplates([&](const UnicodeString& ACaption) { captions.push_back(ACaption); });
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"Tarnel Lite", u"Tarnel 4K", u"Blank"}));

    // Index 7 is past the end and falls back to the last template, 2; index -1 falls back to 0;
    // index 1 is in range and is taken as it is.
    const struct {
        Integer Index;
        const char16_t* Name;
    } cases[] = {{7, u"Blank"}, {-1, u"Tarnel Lite"}, {1, u"Tarnel 4K"}};
    for (const auto& c : cases) {
        Manager->New(c.Index);
        EXPECT_EQ(Runtime.Running()->Details()->Name(), c.Name) << c.Index;
    }
}

TEST_F(ORVOSEProjectManagerTest, NewSaveLoadKeepsTheCheckSumForEveryTemplate)
{
    // Indexes 0 to 2 cover the three templates that EnumTemplates lists.
    for (Integer index = 0; index < 3; ++index) {
        Manager->New(index);
        EXPECT_TRUE(Manager->Loaded());
        // A new project has no file yet, but still has a name to show, the default one.
        EXPECT_EQ(Manager->FileName(), u"");
        EXPECT_EQ(Manager->Name(), u"NewSkin.ovk4proj");
        EXPECT_FALSE(Manager->Modified()) << index;
        EXPECT_FALSE(Runtime.CompatibilityMode);
        const UnicodeString file = Path("t" + std::to_string(index) + ".ovk4proj");
        ASSERT_TRUE(Manager->Save(file));
        // The snapshot is taken after the save and its sum is kept, so the sum of the loaded
        // project can be compared with what ran before the trip through the file.
        TPYXObjectPtr<TPYXSkin> saved(Manager->CreateSkinSnapshot(false));
        const Cardinal before = TORVOSEProjectManager::CalculateCheckSum(saved.get());

        Manager->Load(file);
        // The streamed message is evaluated only when the check fails, that is when Errors has an
        // entry, so back() is not called on an empty list.
        EXPECT_TRUE(Manager->Errors.empty()) << StringToUtf8(Manager->Errors.back());
        TPYXObjectPtr<TPYXSkin> loaded(Manager->CreateSkinSnapshot(false));
        EXPECT_EQ(TORVOSEProjectManager::CalculateCheckSum(loaded.get()), before) << index;
        EXPECT_FALSE(Manager->Modified());
        EXPECT_EQ(Manager->FileName(), file);
    }
    // Compared once after the three rounds, so a Begin left without its End by New, Save or Load
    // shows here.
    EXPECT_EQ(Owner->Begins, Owner->Ends);
}

// A file dialog starts where that dialog last chose, else in the open
// project's folder; a name with a folder of its own keeps it.
TEST_F(ORVOSEProjectManagerTest, FileDialogsStartInTheLastChosenFolderElseTheProjects)
{
    // The filter text is the key that tells one dialog from another: the same text that asks for a
    // start name is the one its folder is remembered under.
    const UnicodeString open = u"All Supports (*.ovk4proj)|*.ovk4proj", build = u"Skin (*.ovk4;)|*.ovk4;";
    Manager->New(0);
    EXPECT_EQ(Manager->DialogStartName(open, u""), u"") << "no project folder yet";
    const UnicodeString file = Path("Project.ovk4proj");
    ASSERT_TRUE(Manager->Save(file));
    // ExtractFilePath keeps the trailing separator, so the folder and a bare file name can simply
    // be joined.
    const UnicodeString folder = ExtractFilePath(file);
    EXPECT_EQ(Manager->DialogStartName(open, u""), folder);
    EXPECT_EQ(Manager->DialogStartName(build, u"Project.ovk4"), folder + u"Project.ovk4");
    const UnicodeString built = Path("builds/Project.ovk4");
    // The call passes a whole file name, but its folder is what is remembered: the next bare name
    // for this filter comes back joined to builds/.
    Manager->RememberDialogFolder(build, built);
    EXPECT_EQ(Manager->DialogStartName(build, u"Project.ovk4"), built);
    EXPECT_EQ(Manager->DialogStartName(open, u""), folder) << "each dialog its own";
    // This name brings its own folder, which wins over the one just remembered for the build
    // dialog.
    EXPECT_EQ(Manager->DialogStartName(build, u"/else/where.ovk4"), u"/else/where.ovk4");
}

TEST_F(ORVOSEProjectManagerTest, OlderProjectsLoadConvertedAndSaveAsks)
{
    // Projects of the older editor, and a package of 2.60 that goes through
    // every converter.
    for (const char* fixture : {"project-g3.ovk3proj", "project-g2.ovk3proj", "skin-p3.ovk2"}) {
        const UnicodeString file = Utf8ToString(TestDataFolder() + "/skins/" + fixture);
        // Read anew for each fixture, because the loads of earlier rounds have already raised the
        // counter. Opening a project must hand its skin to the runtime exactly once, conversion or
        // not.
        const Integer loads = Runtime.LoadCount;
        Manager->Load(file);
        ASSERT_TRUE(Manager->Errors.empty()) << fixture << ": " << StringToUtf8(Manager->Errors.back());
        EXPECT_EQ(Runtime.LoadCount, loads + 1);
        EXPECT_EQ(Manager->FileName(), file);
        // Find needs somewhere to put the stream it finds; here its return value alone matters.
        TMemoryStream* schema;
        EXPECT_TRUE(Runtime.Running()->Files()->Find(u"LyricsFrame.xml", schema)) << "the converters ran";
        // Cleared so that the single question counted below can come only from Save. No answer is
        // queued for it, so Save ends without a file and returns false.
        Manager->Asked.clear();
        EXPECT_FALSE(Manager->Save()) << "only a version 4 project saves in place";
        ASSERT_EQ(Manager->Asked.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix: it gives 0 on a match and npos otherwise. What follows the filter in the entry
        // is left open.
        EXPECT_EQ(StringToUtf8(Manager->Asked[0]).rfind("save Skin Project (*.ovk4proj;)|*.ovk4proj;", 0), 0u);
    }
}

TEST_F(ORVOSEProjectManagerTest, OpeningBPutsAAtTheTopOfTheRecentList)
{
    // Both files have to exist before either is opened. Saving as B makes B the current project,
    // so A is loaded again to be the one that gets left.
    Manager->New(2);
    ASSERT_TRUE(Manager->Save(Path("A.ovk4proj")));
    ASSERT_TRUE(Manager->Save(Path("B.ovk4proj")));
    Manager->Load(Path("A.ovk4proj"));
    // Emptied here so that what the list holds afterwards comes from opening B alone. The project
    // being left goes into the list; the one being opened does not until it is left in turn.
    Manager->Recents()->Clear();
    Manager->Load(Path("B.ovk4proj"));
    ASSERT_GE(Manager->Recents()->Count(), 1);
    EXPECT_EQ(Manager->Recents()->Strings(0), Path("A.ovk4proj"));
    EXPECT_EQ(Manager->Recents()->IndexOf(Path("B.ovk4proj")), -1);
}

TEST_F(ORVOSEProjectManagerTest, SaveCopiesTheBackupAndAFailedWriteKeepsTheOldFileAndTheModifiedState)
{
    Manager->New(2);
    Manager->SetBackupBeforeSave(true);
    const UnicodeString file = Path("Skin.ovk4proj");
    ASSERT_TRUE(Manager->Save(file));
    // The bytes of the first save, which the second save must turn into the backup.
    const std::string first = ReadBytes(file);
    // Planted so that the backup step has something to overwrite; without it the test could not
    // tell replacing from creating.
    std::ofstream(Dir / "Skin.ovk4proj.bak") << "older backup";

    // The edit makes the second save differ from the first. With equal bytes the backup check
    // would pass even if the new project had been copied.
    EditRunningSkin(u"Second");
    ASSERT_TRUE(Manager->Save());
    EXPECT_EQ(ReadBytes(file + u".bak"), first) << "the previous project replaces the older backup";
    const std::string second = ReadBytes(file);
    EXPECT_NE(second, first);

    // A writer failing half-way, and a folder that cannot be written.
    EditRunningSkin(u"Third");
    ASSERT_TRUE(Manager->Modified());
    Manager->FailWrite = true;
    // The failure reaches the caller as an exception. The project file still holds the second save
    // whole, so it must not be cut short or replaced before the new data are completely written.
    EXPECT_THROW(Manager->Save(), EWriteError);
    EXPECT_EQ(ReadBytes(file), second);
    EXPECT_TRUE(Manager->Modified()) << "closing must still ask";
    EXPECT_EQ(Manager->FileName(), file);
    Manager->FailWrite = false;

    // Permission bits do not stop root, so under that user the save would succeed and the check
    // would fail for no reason.
    if (geteuid() != 0) {
        // Mode 0500 allows listing and reading but no creating, renaming or deleting in the
        // folder. It is set back straight after the attempt, because the save at the end of the
        // test needs to write here again.
        chmod(Dir.c_str(), 0500);
        EXPECT_ANY_THROW(Manager->Save(file));
        chmod(Dir.c_str(), 0700);
        EXPECT_EQ(ReadBytes(file), second);
        EXPECT_TRUE(Manager->Modified());
    }
    // Both failed saves must have finished their progress operation, or the next save would be
    // refused as a second start.
    EXPECT_FALSE(Manager->Progress()->Running());
    ASSERT_TRUE(Manager->Save());
    EXPECT_FALSE(Manager->Modified());
}

TEST_F(ORVOSEProjectManagerTest, AChangeUndoneStaysModifiedUntilSaved)
{
    Manager->New(2);
    EXPECT_FALSE(Manager->Modified());
    // Kept so that the second edit can restore exactly the content the project started with.
    const UnicodeString name = Runtime.Running()->Details()->Name();
    EditRunningSkin();
    EXPECT_TRUE(Manager->Modified());
    // The content now equals the new project again, yet the flag stays: an edit sets it and a save
    // clears it, with no comparison of contents in between.
    EditRunningSkin(name);
    EXPECT_TRUE(Manager->Modified());
    ASSERT_TRUE(Manager->Save(Path("s.ovk4proj")));
    EXPECT_FALSE(Manager->Modified());
}

TEST_F(ORVOSEProjectManagerTest, SaveQueryAsksOnlyWhenModified)
{
    Manager->New(2);
    // True tells the caller it may go on. Without changes that comes at once, with no question
    // asked.
    EXPECT_TRUE(Manager->SaveQuery());
    EXPECT_TRUE(Manager->Asked.empty());

    EditRunningSkin();
    // Cancel gives false, so the caller must stop; No gives true without saving. Neither clears
    // the modified flag, so a single edit serves both cases and the Yes that follows.
    const struct {
        Integer Answer;
        bool Result;
    } cases[] = {{IDCANCEL, false}, {IDNO, true}};
    for (const auto& c : cases) {
        Manager->BoxAnswer = c.Answer;
        EXPECT_EQ(Manager->SaveQuery(), c.Result) << c.Answer;
    }
    EXPECT_EQ(Manager->Asked.back(), u"box The project was modified. Save the changes?");
    // The project has no file name yet, so Yes leads on to the question for one, and the queued
    // answer supplies it.
    Manager->BoxAnswer = IDYES;
    Manager->Answers.push_back(Path("q.ovk4proj"));
    EXPECT_TRUE(Manager->SaveQuery());
    EXPECT_TRUE(FileExists(Path("q.ovk4proj")));
    EXPECT_FALSE(Manager->Modified());
}

TEST_F(ORVOSEProjectManagerTest, SettingsUseTheirKeysAndTheRecentLinesRaw)
{
    TPYXObjectPtr<TNUXIniFile> config(New<TNUXIniFile>());
    // Has to exist before the settings are loaded, since loading drops recent names without a
    // file; the second line, /missing.ovk4proj, goes that way and leaves a count of 1.
    std::ofstream(Dir / "a b.ovk4proj") << "x";
    // The recent section holds bare paths, one to a line, not key and value pairs, so a space in a
    // name needs no quoting. BackupBeforeSave is absent, which leaves it at its default, on.
    config->LoadFromString(u"[SkinEditor]\r\nAutoLoadLastProject=0\r\nBuildOutputPath=/out/\r\nPlayerFileName=/opt/p\r\n"
                           u"DefaultProjectIndex=2\r\n[SkinEditor.Recents]\r\n" +
                           Path("a b.ovk4proj") + u"\r\n/missing.ovk4proj\r\n");
    Manager->ConfigLoad(config.get());
    EXPECT_FALSE(Manager->AutoLoadLastProject());
    EXPECT_TRUE(Manager->BackupBeforeSave());
    EXPECT_EQ(Manager->BuildOutputPath(), u"/out/");
    EXPECT_EQ(Manager->PlayerFileName(), u"/opt/p");
    EXPECT_EQ(Manager->DefaultProjectIndex(), 2);
    ASSERT_EQ(Manager->Recents()->Count(), 1);

    // This and the next line put two settings back to their defaults. ConfigSave leaves out values
    // at their default, so their keys disappear, as does BackupBeforeSave, and just the two
    // changed settings remain.
    Manager->SetAutoLoadLastProject(true);
    Manager->SetPlayerFileName(u"");
    TPYXObjectPtr<TNUXIniFile> saved(New<TNUXIniFile>());
    Manager->ConfigSave(saved.get());
    // The whole section is compared, so the order is checked too: the keys come in the manager's
    // own order, not in that of the text loaded above.
    EXPECT_EQ(saved->GetSectionData(u"SkinEditor"), u"DefaultProjectIndex=2\r\nBuildOutputPath=/out/");
    EXPECT_EQ(saved->GetSectionData(u"SkinEditor.Recents"), Path("a b.ovk4proj"));
}

TEST_F(ORVOSEProjectManagerTest, ProgressRefusesASecondStartAndUndoesItsWork)
{
    // Makes the window that progress disables while an operation runs; the checks below read its
    // enabled state.
    MakeHost();
    TORVOSEProjectManagerProgressHelper* progress = Manager->Progress();
    progress->Start(u"x", 2);
    EXPECT_TRUE(Runtime.OnProgress.Assigned());
    EXPECT_FALSE(IsWindowEnabled(Host->Handle()));
    // Written out instead of using a throw macro, so that the message can be checked as well as
    // the exception's type.
    try {
        progress->Start(u"y", 2);
        ADD_FAILURE() << "a second start runs";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.Message(), u"Cannot start new operation because previous is not yet finished");
    }
    // The refused start must leave the state of the first alone, so that a single Finish still
    // unhooks the progress event and enables the window.
    EXPECT_TRUE(progress->Running()) << "the first operation goes on";
    progress->Finish();
    EXPECT_FALSE(progress->Running());
    EXPECT_FALSE(Runtime.OnProgress.Assigned());
    EXPECT_TRUE(IsWindowEnabled(Host->Handle()));

    // A failing operation undoes it too.
    Runtime.FailSave = true;
    Manager->New(2);
    // The exception passes through Save, and the operation has to be finished on the way out;
    // otherwise the host window would stay disabled and later operations would be refused.
    EXPECT_ANY_THROW(Manager->Save(Path("f.ovk4proj")));
    EXPECT_FALSE(progress->Running());
    EXPECT_TRUE(IsWindowEnabled(Host->Handle()));
}

// A 32-bit BMP's headers with the given size and no pixels after them.
std::string BitmapHeaderWithoutPixels(Integer AWidth, Integer AHeight)
{
    std::string bytes;
    // Appends the lowest ABytes bytes of the value, least significant first, as BMP fields are
    // stored: put(54, 4) adds 36 00 00 00.
    auto put = [&](Cardinal AValue, int ABytes) {
        for (int i = 0; i < ABytes; ++i)
            bytes += char((AValue >> (8 * i)) & 0xFF);
    };
    bytes += "BM";
    // The size the file claims, headers and four bytes a pixel: for 4000 x 4000 that is 54 +
    // 64000000 = 64000054, while the string built here is 54 bytes long.
    put(54 + Cardinal(AWidth) * Cardinal(AHeight) * 4, 4);
    put(0, 4);
    // Where the pixels would start: 14 bytes of file header and 40 of info header.
    put(54, 4);
    put(40, 4);
    put(Cardinal(AWidth), 4);
    put(Cardinal(AHeight), 4);
    // One plane, then 32 bits a pixel, each a two-byte field.
    put(1, 2);
    put(32, 2);
    bytes.append(24, char(0)); // no compression, no sizes, no palette
    return bytes;
}

// The project manager on the skin engine's own manager, as the editor runs
// it: the engine drops the running skin before it applies the next one, and
// writes back only what it models.
class ORVOSEProjectManagerEngineTest : public TProjectTest {
protected:
    // The base fixture goes first, because Dir and Owner come from it. The new manager is built
    // before reset destroys the base fixture's one, and it gets the engine runtime that has just
    // been made the current one.
    void SetUp() override
    {
        TProjectTest::SetUp();
        StartProjectTemplateUnits();
        CoreConfigInitialize((Dir / "profile").u16string());
        EngineRuntime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(EngineRuntime.get());
        Manager.reset(New<TTestProjectManager>(Owner, EngineRuntime.get()));
    }
    // The manager goes first, as it works on EngineRuntime and the engine's skin. The engine is
    // emptied while the profile is still open, and the configuration closes last.
    void TearDown() override
    {
        Manager.reset();
        SkinEngineManager()->Clear();
        TProjectTest::TearDown();
        CoreConfigFinalize();
    }
    // The project file as a document, changed, written as another project.
    void WriteChangedProject(const UnicodeString& AFrom, const UnicodeString& ATo,
                             const std::function<void(TPYXSkin*)>& AChange)
    {
        // Works on a document of its own through the skin manager's file functions, so the project
        // open in Manager is not involved.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinManager()->LoadSkin(AFrom, skin.get());
        AChange(skin.get());
        SkinManager()->SaveSkin(ATo, FormatClass<TORVOSEProjectFormat>(), skin.get());
    }
    // A missing file gives "(none)" and an empty one gives "", so the tests can tell a lost file
    // from one without data. The bytes are copied, so the result may outlive the skin.
    static std::string FileBytes(TPYXSkin* ASkin, const UnicodeString& AName)
    {
        TMemoryStream* stream = nullptr;
        if (!ASkin->Files()->Find(AName, stream))
            return "(none)";
        return std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
    }

    // Manager keeps working on this object through a plain pointer, so it must outlive it:
    // TearDown drops Manager, and this goes later, with the fixture itself.
    std::unique_ptr<TORVOSESkinRuntimeManager> EngineRuntime;
};

TEST_F(ORVOSEProjectManagerEngineTest, AProjectThatFailsWhileAppliedLeavesThePreviousProjectAlone)
{
    const UnicodeString previous = Path("A.ovk4proj"), broken = Path("B.ovk4proj");
    Manager->New(0);
    ASSERT_TRUE(Manager->Save(previous));
    const std::string previousBytes = ReadBytes(previous);
    // A texture's picture whose header claims 4000 x 4000 and holds no pixels.
    WriteChangedProject(previous, broken, [](TPYXSkin* ASkin) {
        TPYXSkinFile* picture = nullptr;
        // Stops at the first image file, since one bad picture is enough to make applying the skin
        // fail.
        for (Integer i = 0; !picture && i < ASkin->Files()->Count(); ++i)
            if (ASkin->Files()->GetItem(i)->Type() == sftImage)
                picture = ASkin->Files()->GetItem(i);
        // An ASSERT returns from the function it stands in, which is this lambda, and it compiles
        // only because the lambda returns void.
        ASSERT_NE(picture, nullptr);
        // Only the picture's content is replaced. The project still reads as a document, as the
        // LoadSkin of the same file further down shows, so the failure comes when the skin is
        // applied.
        picture->ResetData();
        const std::string bitmap = BitmapHeaderWithoutPixels(4000, 4000);
        picture->Data()->Stream()->WriteBuffer(bitmap.data(), Integer(bitmap.size()));
    });

    Manager->Load(previous);
    ASSERT_TRUE(Manager->Errors.empty());
    Manager->Load(broken);
    // Load does not throw; it reports the failure through Errors, once.
    ASSERT_EQ(Manager->Errors.size(), 1u);
    EXPECT_EQ(StringToUtf8(Manager->Errors[0]).rfind("Cannot open the project \"" + StringToUtf8(broken) + "\".", 0), 0u);
    // The engine has already dropped the previous skin by now. Had the old name been kept, the
    // next save would write some other skin over A.ovk4proj.
    EXPECT_EQ(Manager->FileName(), u"") << "what runs is neither project";
    ASSERT_GE(Manager->Recents()->Count(), 1);
    EXPECT_EQ(Manager->Recents()->Strings(0), previous);
    EXPECT_TRUE(Manager->Loaded()) << "a new project runs";
    EXPECT_FALSE(Manager->Modified()) << "closing asks nothing";
    Manager->Asked.clear();
    // No answer is queued, so the question for a name comes back empty and nothing is written.
    EXPECT_FALSE(Manager->Save()) << "a save asks for a name";
    ASSERT_EQ(Manager->Asked.size(), 1u);
    EXPECT_EQ(ReadBytes(previous), previousBytes);
    EXPECT_EQ(Owner->Begins, Owner->Ends);
    EXPECT_FALSE(Manager->Progress()->Running());

    // A folder whose skin fails while applied leaves no project under the
    // previous name either.
    Manager->Load(previous);
    ASSERT_EQ(Manager->FileName(), previous);
    // The separator at the end marks this as a folder path for both the export and the import.
    const UnicodeString folder = Path("folder") + u"/";
    {
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        SkinManager()->LoadSkin(broken, skin.get());
        TORVOSEExportHelper::ExportDir(skin.get(), folder, {});
    }
    // Unlike Load, importing passes the exception to its caller and adds nothing to Errors, which
    // is why the count further down is 2 and not 3. The file name is cleared all the same.
    EXPECT_ANY_THROW(Manager->ImportFromFolder(folder));
    EXPECT_EQ(Manager->FileName(), u"");
    EXPECT_FALSE(Manager->Modified());
    EXPECT_EQ(ReadBytes(previous), previousBytes);

    // A file that does not read leaves the running project as it was.
    Manager->Load(previous);
    // The hex escape ends at the g, which is no hex digit; a text starting with a letter from a to
    // f would be swallowed by it.
    std::ofstream(Dir / "bad.ovk4proj") << "OVKJ\x04garbage";
    Manager->Load(Path("bad.ovk4proj"));
    EXPECT_EQ(Manager->Errors.size(), 2u);
    // Here reading fails before the engine is asked to drop anything, so the previous project
    // keeps its name and stays unmodified.
    EXPECT_EQ(Manager->FileName(), previous);
    EXPECT_FALSE(Manager->Modified());
}

TEST_F(ORVOSEProjectManagerEngineTest, FilesTheSkinDoesNotModelSurviveOpenSaveAndBuild)
{
    const UnicodeString plain = Path("Plain.ovk4proj"), extra = Path("Extra.ovk4proj");
    Manager->New(0);
    ASSERT_TRUE(Manager->Save(plain));
    std::string picture;
    WriteChangedProject(plain, extra, [&](TPYXSkin* ASkin) {
        ASkin->Files()->Add(u"Readme.txt")->Data()->Stream()->WriteBuffer("notes", 5);
        TNUXSkinImage image;
        const TRGBQuad pixel{1, 2, 3, 255};
        // One pixel will do. The test does not build the encoded bytes itself; it takes what
        // SaveImage stored in the document as the expected value for the two files written later.
        image.LoadFromBits(&pixel, 1, 1);
        ASkin->Resources()->SaveImage(u"Unused", &image);
        picture = FileBytes(ASkin, u"Unused.img");
        // Added with no data at all. It has to come back as a file of zero bytes, which FileBytes
        // tells apart from a file that was lost.
        ASkin->Files()->Add(u"Empty.dat");
    });

    Manager->Load(extra);
    ASSERT_TRUE(Manager->Errors.empty()) << StringToUtf8(Manager->Errors.back());
    EXPECT_FALSE(Manager->Modified()) << "the project opens unchanged";
    // The extra files are checked along both ways out, the saved project and the built skin.
    ASSERT_TRUE(Manager->Save(Path("Saved.ovk4proj")));
    Manager->Build(Path("Built.ovk4"));
    TPYXObjectPtr<TPYXSkin> saved(New<TPYXSkin>());
    SkinManager()->LoadSkin(Path("Saved.ovk4proj"), saved.get());
    TPYXObjectPtr<TPYXSkin> built(New<TPYXSkin>());
    {
        // The built skin is read by its format class directly, so the header has to be consumed
        // first; Load takes over from the position just behind it.
        TFileStream stream(Path("Built.ovk4"), fmOpenRead);
        TPYXSkinHeader header;
        stream.ReadBuffer(&header, sizeof header);
        FormatClass<TPYXSkinFormatOVK4>()->Load(&stream, built.get(), {});
    }
    for (TPYXSkin* skin : {saved.get(), built.get()}) {
        EXPECT_EQ(FileBytes(skin, u"Readme.txt"), "notes");
        EXPECT_EQ(FileBytes(skin, u"Unused.img"), picture);
        EXPECT_EQ(FileBytes(skin, u"Empty.dat"), "");
    }

    // A new project keeps none of them.
    Manager->New(0);
    // The extra files belong to the project they were loaded with. If they outlived it, they would
    // end up in the next project saved.
    TPYXObjectPtr<TPYXSkin> fresh(Manager->CreateSkinSnapshot(false));
    EXPECT_EQ(FileBytes(fresh.get(), u"Readme.txt"), "(none)");
}

} // namespace
