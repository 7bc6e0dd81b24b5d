/*
 * Checks where the core puts its folders, how settings are saved and restored, how a language file
 * is chosen and how a lock shuts out a second instance. The first fixture's tests lay out files,
 * start either the whole core with Initialize or just the configuration with CoreConfigInitialize,
 * then compare paths, values and file bytes. CoreFinalize saves the settings, so a test that looks
 * at the saved file finalizes first and opens the file itself. The second fixture runs the core
 * under an application, where a scripted dialog step answers the warning.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <vector>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "tests/Core/ORVO.CoreTestSupport.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/support/TestErrors.h"

namespace fs = std::filesystem;

namespace {

// UTF-16LE with a BOM, as the settings file is written.
std::string Utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        // The zero high byte follows its character, low byte first, which fits ASCII input alone:
        // 'A' becomes 41 00.
        bytes += '\0';
    }
    return bytes;
}

class ORVOCoreConfigTest : public TORVOCoreTest {
protected:
    // The executable's name with ".ini".
    static UnicodeString SettingsName()
    {
        // Derived from the running test program, so it differs from the fixed ORVO.ini of the
        // system profile.
        return ChangeFileExt(ExtractFileName(WideGetApplicationFileName()), u".ini");
    }
};

TEST_F(ORVOCoreConfigTest, TheSystemProfileChoosesPortableOrPerUserProfiles)
{
    struct Case {
        const char* Profile; // "" for none
        bool MultiUser;
    };
    const Case cases[] = {{"", false}, {"[System]\r\nUserMode=1\r\n", true}, {"[System]\r\nUserMode=0\r\n", false}};
    for (Case c : cases) {
        SCOPED_TRACE(c.Profile);
        // The core's own entries end up in this file too, as the Build check below shows, so the
        // copy from the last round has to go.
        fs::remove(Program() / "ORVO.ini");
        // An empty text means no file at all, not an empty file.
        if (*c.Profile)
            WriteFile(Program() / "ORVO.ini", c.Profile);
        fs::create_directories(Folder / "config");
        CoreInstance()->Initialize();
        EXPECT_EQ(CoreMultiUserMode(), c.MultiUser);
        // UserMode=1 puts the root in config/ORVO; UserMode=0 and a missing file both leave it at
        // Profile().
        const fs::path root = c.MultiUser ? Folder / "config" / "ORVO" : Profile();
        EXPECT_EQ(CoreConfigGetPath(ORVO_PATH_ROOT), Text(root) + u"/");
        for (const fs::path& made : {root / "PLS", root / "Skins", root / "AudioLibrary", Program() / "Help",
                                     Program() / "Icons", Program() / "Plugins", Program() / "Skins"})
            EXPECT_TRUE(fs::is_directory(made)) << made;
        EXPECT_FALSE(fs::exists(Program() / "System")) << "made only when asked for";
        // Ends this round's core, so that the next Initialize reads the new ORVO.ini.
        CoreFinalize();

        // The opened profile belongs to the caller. Both defaults are 0, so a missing entry cannot
        // pass for the expected number.
        TNUXIniFile* profile = TORVOCoreSystemProfile::OpenSystemProfile();
        EXPECT_EQ(profile->ReadInteger(u"System", u"Build", 0), 1056);
        EXPECT_EQ(profile->ReadInteger(u"System", u"Version", 0), 4600);
        Free(profile);
    }
}

TEST_F(ORVOCoreConfigTest, FoldersFollowTheRootWithOrWithoutDelimiter)
{
    // Both accessors raise until CoreConfigInitialize has run. The spelling "initalized" is part
    // of the expected text.
    EXPECT_EQ(ErrorOf<Exception>([] { CoreConfigGetPath(1); }), u"CoreConfig is not initalized");
    EXPECT_EQ(ErrorOf<Exception>([] { CoreConfigFile(); }), u"CoreConfig is not initalized");
    const UnicodeString root = Text(Folder / "root");
    const UnicodeString program = Text(Program()) + u"/";
    // "root" and "root/" must give the same paths: the delimiter is added when missing and not
    // doubled when present.
    for (const UnicodeString& given : {root, root + u"/"}) {
        CoreConfigInitialize(given);
        EXPECT_EQ(CoreConfigGetPath(0), root + u"/");
        EXPECT_EQ(CoreConfigGetPath(1), root + u"/PLS/");
        EXPECT_EQ(CoreConfigGetPath(3), root + u"/Skins/");
        // Ids 3 and 11 both end in Skins, but 3 lies under the root and 11 under the program
        // folder.
        EXPECT_EQ(CoreConfigGetPath(11), program + u"Skins/");
        EXPECT_EQ(CoreConfigGetPath(8), program + u"System/Encoders/");
        EXPECT_EQ(CoreConfigGetPath(21), program + u"System/Data/");
        EXPECT_EQ(CoreConfigGetPath(10), root + u"/");
        EXPECT_EQ(CoreConfigFile()->FileName(), root + u"/" + SettingsName());
        CoreConfigFinalize();
    }
}

TEST_F(ORVOCoreConfigTest, SavingKeepsThePreviousVersionAsBackupInUtf16)
{
    const fs::path name = Folder / "settings.ini", backup = Folder / "settings.bak";
    WriteFile(name, "[A]\r\nKey=0\r\n");
    // Round 1 replaces Key=0 with 1, and round 2 moves that 1 to the backup and writes 2. The
    // backup therefore holds the version just before the last save, not the first one.
    for (int round = 1; round <= 2; ++round) {
        auto* config = New<TORVOConfigFile>(Text(name), false);
        config->WriteInteger(u"A", u"Key", round);
        EXPECT_TRUE(config->UpdateFile());
        Free(config);
    }
    EXPECT_EQ(ReadFile(name), Utf16("[A]\r\nKey=2\r\n\r\n"));
    EXPECT_EQ(ReadFile(backup), Utf16("[A]\r\nKey=1\r\n\r\n"));

    // Nothing is written to this one, so UpdateFile reports success without saving. Had it saved
    // anyway, the backup would now hold Key=2.
    auto* untouched = New<TORVOConfigFile>(Text(name), false);
    EXPECT_TRUE(untouched->UpdateFile());
    Free(untouched);
    EXPECT_EQ(ReadFile(backup), Utf16("[A]\r\nKey=1\r\n\r\n")) << "nothing changed: no file touched";
}

TEST_F(ORVOCoreConfigTest, ASettingsFileWithoutSectionsIsRestoredFromTheBackup)
{
    const fs::path name = Folder / "settings.ini", backup = Folder / "settings.bak";
    const std::string good = Utf16("[A]\r\nKey=5\r\n\r\n");
    // An empty file and one of stray bytes are both readable files without a section, and that is
    // what sends the load to the backup.
    for (const std::string& damaged : {std::string(), std::string("\x01\x02garbage")}) {
        WriteFile(name, damaged);
        WriteFile(backup, good);
        auto* config = New<TORVOConfigFile>(Text(name), false);
        // The name stays that of the settings file although the content came from the backup, so
        // the save goes to the right place.
        EXPECT_EQ(config->FileName(), Text(name));
        EXPECT_EQ(config->ReadInteger(u"A", u"Key", 0), 5);
        Free(config); // saves the restored settings
        EXPECT_EQ(ReadFile(name), good);
        EXPECT_EQ(ReadFile(backup), good) << "the damaged file never replaces the good backup";
    }
    // With neither file there, the configuration starts empty and does not raise.
    fs::remove(name);
    fs::remove(backup);
    auto* empty = New<TORVOConfigFile>(Text(name), false);
    EXPECT_EQ(empty->SectionCount(), 0);
    Free(empty);
}

TEST_F(ORVOCoreConfigTest, TheLanguageFileFallsBackInOrder)
{
    struct Case {
        std::vector<const char*> Files;
        const char* LangFile;    // settings file, "" for none
        const char* DefaultLang; // system profile, "" for none
        const char16_t* Chosen;
    };
    // The order is the settings file's name, the system profile's name, English.lng, then another
    // .lng file. In the third case Gone.lng is not in the folder and no default is set, so
    // English.lng wins over German.lng. In the fifth, notes.txt is passed over for its extension.
    // Without a language file the answer is empty.
    const Case cases[] = {
        {{"German.lng", "English.lng"}, "German.lng", "", u"German.lng"},
        {{"German.lng", "English.lng"}, "Gone.lng", "German.lng", u"German.lng"},
        {{"German.lng", "English.lng"}, "Gone.lng", "", u"English.lng"},
        {{"Russian.lng", "Zulu.lng"}, "", "Gone.lng", u"Russian.lng"},
        {{"Zulu.lng", "notes.txt"}, "", "", u"Zulu.lng"},
        {{}, "", "", u""},
    };
    CoreConfigInitialize(Text(Profile()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LangFile);
        fs::remove_all(Program() / "Langs");
        for (const char* file : c.Files)
            WriteFile(Program() / "Langs" / file, "[File]\r\n");
        // Written even when empty, so that the name from the previous case is overwritten.
        CoreConfigFile()->WriteString(u"System", u"LangFile", Utf8ToString(c.LangFile), u"");
        // SetDefaultLang stores its name in the system profile, so removing the file clears the
        // default of the case before.
        fs::remove(Program() / "ORVO.ini");
        if (*c.DefaultLang)
            TORVOCoreSystemProfile::SetDefaultLang(Utf8ToString(c.DefaultLang));
        EXPECT_EQ(ChooseLangFile(), c.Chosen);
    }
}

TEST_F(ORVOCoreConfigTest, InitializeLoadsTheLanguageAndRemembersItInBothFiles)
{
    // Neither settings file names a language here, so the one file present is taken. Its Help
    // entry becomes a path in the program's Help folder.
    WriteFile(Program() / "Langs" / "Zulu.lng", "[File]\r\nHelp=zu.chm\r\n");
    CoreInstance()->Initialize();
    EXPECT_EQ(CurrentLocalization()->ShortFileName(), u"Zulu.lng");
    EXPECT_EQ(CoreHelpFileName(), Text(Program()) + u"/Help/zu.chm");
    EXPECT_EQ(CoreConfigFile()->ReadString(u"System", u"LangFile", {}), u"Zulu.lng");
    EXPECT_EQ(TORVOCoreSystemProfile::GetDefaultLang(), u"Zulu.lng");
    CoreFinalize();
    TNUXIniFile* settings = New<TNUXIniFile>(Text(Profile()) + u"/" + SettingsName());
    EXPECT_EQ(settings->ReadString(u"System", u"LangFile", {}), u"Zulu.lng") << "saved by CoreFinalize";
    Free(settings);
}

TEST_F(ORVOCoreConfigTest, ASecondInstanceFindsTheLockTaken)
{
    EXPECT_TRUE(TORVOCoreAtom::Allocate());
    EXPECT_TRUE(TORVOCoreAtom::Allocate()) << "once per process";
    // One call undoes both allocations: the flock below would fail if the lock were counted.
    TORVOCoreAtom::Deallocate();

    // Another instance holds it.
    const std::string lock = StringToUtf8(TORVOCoreAtom::LockFileName());
    EXPECT_TRUE(lock.starts_with(Folder.string())) << "in the user's runtime folder";
    // A flock lock belongs to the open file, not to the process, so a second open here conflicts
    // just as another program's would. LOCK_NB makes a conflict fail at once where it would
    // otherwise wait.
    int other = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(TORVOCoreAtom::Allocate());
    TORVOCoreAtom::Deallocate();
    // Closing the descriptor gives up its lock.
    close(other);
    EXPECT_TRUE(TORVOCoreAtom::Allocate()) << "free again once the other instance ended";
    TORVOCoreAtom::Deallocate();
}

// A file where a folder should be: no folder can be made there, whoever runs.
TEST_F(ORVOCoreConfigTest, AProfileThatCannotBeMadeInTheProgramFolderMovesToTheUsersConfiguration)
{
    WriteFile(Profile(), "a file");
    CoreInstance()->Initialize();
    const fs::path root = Folder / "config" / "ORVO";
    EXPECT_EQ(CoreConfigGetPath(ORVO_PATH_ROOT), Text(root) + u"/");
    // A marker value, read back below from the file in the new root to show that saving moved
    // there as well.
    CoreConfigFile()->WriteString(u"Test", u"Key", u"kept");
    CoreFinalize();
    auto* settings = New<TORVOConfigFile>(Text(root) + u"/" + SettingsName(), false);
    EXPECT_EQ(settings->ReadString(u"Test", u"Key", {}), u"kept");
    Free(settings);
}

// The core started under a running application, so that what it says shows.
class ORVOCoreConfigWarningTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // The process id keeps test programs running at the same time out of each other's folder.
        Folder = fs::temp_directory_path() / ("orvo-core-warning-" + std::to_string(getpid()));
        PointCoreAt(Folder);
        StartUnits({&NUXMUIUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit, &ORVOCoreConfigUnit, &ORVOCoreUnit});
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // The core may still save here, so this comes before its folder is removed. The idle event
        // is cleared next, since it points into Script, which goes with the fixture.
        CoreFinalize();
        Application->SetOnIdle({});
        fs::remove_all(Folder);
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
        TNUXUITest::TearDown();
    }

    fs::path Folder;
    TDialogScript Script;
};

TEST_F(ORVOCoreConfigWarningTest, SettingsThatCannotBeSavedAnywhereAreSaidOnce)
{
    // Files where the two profile folders should be made.
    for (const fs::path& file : {Folder / "program" / "Profile", Folder / "config"})
        std::ofstream(file) << "a file";
    UnicodeString message;
    // The dialog opens inside Initialize, so the step has to be in place before that call. It
    // gathers the label texts and then clicks OK to let the start go on.
    Script.Steps = {[&] {
        for (Integer i = 0; i < Screen->ActiveForm()->ControlCount(); ++i)
            if (auto* label = dynamic_cast<TNUXLabel*>(Screen->ActiveForm()->Controls(i)))
                message += label->Caption();
        DialogButton(u"OK")->Click();
    }};
    CoreInstance()->Initialize();
    EXPECT_EQ(message, u"The settings cannot be saved: the folder \"" + Utf8ToString((Folder / "config").string()) +
                           u"/ORVO/\" cannot be written.");
    // A changed value gives CoreFinalize something to save. A second dialog would find no step
    // left and set RanOut.
    CoreConfigFile()->WriteString(u"Test", u"Key", u"lost");
    CoreFinalize();
    EXPECT_FALSE(Script.RanOut) << "nothing more is said";
}

} // namespace
