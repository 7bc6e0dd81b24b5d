/*
 * Checks where the core keeps its folders and settings, and how the settings file withstands
 * failed loads and writes. The path tests share process-wide state: CoreConfigInitialize sets the
 * root, path and file requests depend on it, and CoreFinalize clears it. The settings file tests
 * instead build TORVOConfigFile objects directly on files in a temporary folder and compare them
 * with the raw bytes on disk. The closing tests cover the choice of profile root and the version
 * texts.
 */
#include "version3/Services/Core/ORVO.Core.Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/Services/Core/ORVO.Core.Version.h"

namespace v3 {
namespace {

class V3CoreConfigTest : public testing::Test {
protected:
    // Finalizing frees the settings file, which may write it. TearDown runs before the fixture's
    // members are destroyed, so the temporary folder still exists then.
    void TearDown() override { CoreFinalize(); }
    // Passes when the request throws an Exception with exactly this message; another text fails,
    // and so does a normal return.
    static void ExpectRefused(const std::function<void()>& ARequest)
    {
        try {
            ARequest();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"CoreConfig is not initalized");
        }
    }
    TTestFolder Folder{"orvo-v3-config"};
};

TEST_F(V3CoreConfigTest, EveryRequestIsRefusedBeforeTheRootIsSetAndAfterFinalize)
{
    ExpectRefused([] { CoreCheckInitialized(); });
    ExpectRefused([] { CoreGetPath(1); });
    ExpectRefused([] { CoreConfigFile(); });
    // An empty root counts as not set.
    CoreConfigInitialize(u"", {}, -1);
    ExpectRefused([] { CoreGetPath(0); });

    // The last index of -1 means no folders are made along with the root.
    CoreConfigInitialize(Folder.Dir() + u"Profile", {}, -1);
    EXPECT_NO_THROW(CoreCheckInitialized());
    EXPECT_EQ(CoreGetPath(0), Folder.Dir() + u"Profile/") << "the root gains its delimiter";
    CoreFinalize();
    ExpectRefused([] { CoreGetPath(0); });
    CoreFinalize(); // a second release only clears the root again
    ExpectRefused([] { CoreConfigFile(); });
}

TEST_F(V3CoreConfigTest, FolderKindsMapToTheProfileOrTheProgramFolder)
{
    CoreConfigInitialize(Folder.Dir(), {}, -1);
    const UnicodeString profile = Folder.Dir(), program = WideGetApplicationPath();
    // Kinds 3 and 11 are both Skins folders, one in the profile and one beside the program.
    // Numbers without a folder of their own, here 0, 7, 22 and -5, give the profile root.
    const std::pair<Integer, UnicodeString> kinds[] = {
        {1, profile + u"PLS/"},       {2, program + u"Langs/"},          {3, profile + u"Skins/"},
        {4, program + u"Plugins/"},   {5, program + u"Icons/"},          {6, profile + u"AudioLibrary/"},
        {8, program + u"System/Encoders/"}, {9, program + u"Help/"},     {11, program + u"Skins/"},
        {20, program + u"System/"},   {21, program + u"System/Data/"},   {0, profile},
        {7, profile},                 {22, profile},                     {-5, profile}};
    for (const auto& [kind, path] : kinds)
        EXPECT_EQ(CoreGetPath(kind), path) << "kind " << kind;
}

TEST_F(V3CoreConfigTest, FoldersAreMadeUpToTheLastIndexOnly)
{
    // The number after the array is the last index, not a count, so 0 makes the single folder
    // listed.
    const Integer one[] = {1};
    CoreConfigInitialize(Folder.Dir() + u"Profile", one, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/PLS")));

    // With last index 0 just kind 3, Skins, is made; kind 6, AudioLibrary, has to wait for a later
    // call.
    const Integer kinds[] = {3, 6, 0};
    CoreCreateFolders(kinds, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/Skins")));
    EXPECT_FALSE(std::filesystem::exists(Folder.Native("Profile/AudioLibrary"))) << "past the last index";
    // -1 makes nothing, and 7 is cut to the array's last index, 2.
    CoreCreateFolders(kinds, -1);
    CoreCreateFolders(kinds, 7);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/AudioLibrary")))
        << "an index past the array stops at its end";

    // A folder that can't be made is skipped, and the next is still made.
    std::ofstream(Folder.Native("Blocked")) << "a file";
    // Blocked is a plain file, so no folder can be made beneath it, and the failures must not
    // escape as exceptions.
    CoreConfigInitialize(Folder.Dir() + u"Blocked/Profile", {}, -1);
    EXPECT_NO_THROW(CoreCreateFolders(kinds, 2));
    CoreConfigInitialize(Folder.Dir() + u"Profile", {}, -1);
}

TEST_F(V3CoreConfigTest, TheSettingsFileLivesInTheProfileUntilFinalize)
{
    CoreConfigInitialize(Folder.Dir(), {}, -1);
    // The core owns this object; callers must not free it or use it after CoreFinalize.
    TORVOConfigFile* file = CoreConfigFile();
    EXPECT_EQ(CoreConfigFile(), file) << "one per process";
    EXPECT_EQ(WideExtractFilePath(file->FileName()), Folder.Dir());
    EXPECT_EQ(WideExtractFileExt(file->FileName()), u".ini");
    file->WriteString(u"Main", u"Language", u"9");
    // From here on the pointer is dangling, so the check below builds the name from
    // ApplicationFileName instead of asking the object.
    CoreFinalize();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Folder.Native()) /
                                        (WideExtractFileNameWithoutExt(ApplicationFileName()) + u".ini")))
        << "freeing it writes it";
}

// The settings file's own fixture: a profile with a settings file and its
// backup, written as UTF-16LE with a BOM.
class V3ConfigFileTest : public testing::Test {
protected:
    UnicodeString Ini() const { return Folder.Dir() + u"ORVO3SE.ini"; }
    UnicodeString Bak() const { return Folder.Dir() + u"ORVO3SE.bak"; }
    // Writes the BOM and then the raw UTF-16 units, two bytes each. Binary mode keeps the line
    // ends as given.
    static void Write(const UnicodeString& AName, const std::u16string& AText)
    {
        std::ofstream out(StringToUtf8(AName), std::ios::binary);
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char*>(AText.data()), std::streamsize(AText.size() * 2));
    }
    static std::string Bytes(const UnicodeString& AName)
    {
        std::ifstream in(StringToUtf8(AName), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool Exists(const UnicodeString& AName) { return std::filesystem::exists(StringToUtf8(AName)); }
    // Loads the settings afresh, so the result reflects the disk and not another object's memory.
    // AutoSave is off because a load that falls back to the backup is marked modified and would be
    // written when freed. A missing key reads as "-".
    UnicodeString Read(const UnicodeString& AKey)
    {
        TORVOConfigFile file(Ini(), false);
        file.AutoSave = false;
        return file.ReadString(u"Main", AKey, u"-");
    }
    TTestFolder Folder{"orvo-v3-settings"};
};

TEST_F(V3ConfigFileTest, LoadingPrefersTheFileAndFallsBackToTheBackup)
{
    {
        // The inner block frees the object before the disk is checked, which proves that an
        // unmodified file is not written even with AutoSave on.
        TORVOConfigFile file(Ini(), false);
        EXPECT_TRUE(file.AutoSave) << "always saved when freed";
        EXPECT_EQ(file.GetSectionCount(), 0);
        EXPECT_FALSE(file.Modified()) << "first start: nothing to write";
        EXPECT_EQ(file.GetBackFileName(), Bak());
    }
    EXPECT_FALSE(Exists(Ini()));

    Write(Bak(), u"[Main]\r\nKey=backup\r\n");
    Write(Ini(), u"[Main]\r\nKey=file\r\n");
    EXPECT_EQ(Read(u"Key"), u"file") << "a file with a section ignores the backup";

    // A BOM without any section counts as no settings, so the backup is loaded.
    Write(Ini(), u"");
    {
        TORVOConfigFile file(Ini(), false);
        EXPECT_EQ(file.ReadString(u"Main", u"Key", u""), u"backup");
        EXPECT_EQ(file.FileName(), Ini());
        // The restored content is not yet on disk under the settings name, hence modified.
        EXPECT_TRUE(file.Modified());
        EXPECT_TRUE(file.UpdateFile());
    }
    EXPECT_EQ(Read(u"Key"), u"backup") << "restored content is written under the settings name";
    EXPECT_EQ(Bytes(Bak()).substr(0, 2), "\xFF\xFE");
    // Opens the backup itself as a settings file, with AutoSave off so that the check can't write
    // to it.
    TORVOConfigFile check(Bak(), false);
    check.AutoSave = false;
    EXPECT_EQ(check.ReadString(u"Main", u"Key", u""), u"backup") << "the empty file never replaced the backup";
}

TEST_F(V3ConfigFileTest, EverySaveKeepsThePreviousFileAsTheBackup)
{
    Write(Ini(), u"[Main]\r\nKey=one\r\n");
    TORVOConfigFile file(Ini(), false);
    // The change stays in memory until UpdateFile, which moves the content "one" to the backup and
    // writes "two".
    file.WriteString(u"Main", u"Key", u"two");
    EXPECT_TRUE(file.UpdateFile());
    EXPECT_FALSE(file.Modified());
    const std::string backup = Bytes(Bak());
    EXPECT_NE(backup.find("o\0n\0e\0"), std::string::npos) << "the old content is the backup";
    EXPECT_EQ(Bytes(Ini()).substr(0, 2), "\xFF\xFE") << "UTF-16LE with its BOM";

    // Were the unchanged file written again, "two" would replace "one" in the backup and the
    // previous state would be lost.
    EXPECT_TRUE(file.UpdateFile()) << "unchanged: nothing to write";
    EXPECT_EQ(Bytes(Bak()), backup) << "a second update leaves the backup as it was";
    file.AutoSave = false;
}

TEST_F(V3ConfigFileTest, AFailedWriteKeepsTheOldFileAndModified)
{
    Write(Ini(), u"[Main]\r\nKey=old\r\n");
    TORVOConfigFile file(Ini(), false);
    file.AutoSave = false;
    file.WriteString(u"Main", u"Key", u"new");
    // Files may grow to a few bytes only, for root as well: the write fails.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Eight bytes hold the BOM and three characters, too few even for "[Main]".
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and the limit lifted before any expectation runs, because the limit
    // applies to the whole process, including a report the test runner may write.
    const bool written = file.UpdateFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // Staying modified is what makes the later UpdateFile try again.
    EXPECT_TRUE(file.Modified());
    EXPECT_EQ(Read(u"Key"), u"old") << "the settings file is as it was";
    EXPECT_TRUE(file.UpdateFile()) << "the next update writes it";
    EXPECT_EQ(Read(u"Key"), u"new");
}

TEST_F(V3ConfigFileTest, AFileThatFailedToLoadIsNeitherBackedUpNorOverwritten)
{
    Write(Bak(), u"[Main]\r\nKey=backup\r\n");
    // The file has to exist before resize_file can grow it past the limit.
    Write(Ini(), u"[Main]\r\nKey=too large\r\n");
    // A sparse file over the INI reader's limit: it exists, and its load fails.
    std::filesystem::resize_file(StringToUtf8(Ini()), std::uintmax_t(MaxStreamTextBytes) + 2);
    // Time and backup bytes are taken before the load, so any later write to either file shows.
    const auto stamp = std::filesystem::last_write_time(StringToUtf8(Ini()));
    const std::string backup = Bytes(Bak());
    {
        TORVOConfigFile file(Ini(), false);
        // Unlike the empty file above, which is replaced by the restored settings, a file that
        // could not be read may still hold settings. The object therefore works from the backup
        // but refuses to save.
        EXPECT_TRUE(file.LoadFailed());
        EXPECT_EQ(file.ReadString(u"Main", u"Key", u""), u"backup") << "the settings come from the backup";
        file.WriteString(u"Main", u"Other", u"1");
        EXPECT_FALSE(file.UpdateFile());
        EXPECT_TRUE(file.Modified());
    } // and freeing it writes nothing either
    EXPECT_EQ(std::filesystem::file_size(StringToUtf8(Ini())), std::uintmax_t(MaxStreamTextBytes) + 2);
    EXPECT_EQ(std::filesystem::last_write_time(StringToUtf8(Ini())), stamp);
    EXPECT_EQ(Bytes(Bak()), backup);
}

TEST(V3CoreProfile, TheProfileStaysBesideAWritableProgramFolder)
{
    TTestFolder program("orvo-v3-program");
    EXPECT_EQ(CoreProfileRootFor(program.Dir()), program.Dir() + u"Profile/");
    // Permission bits don't stop root from writing, so the read-only half can't be tested as that
    // user.
    if (geteuid() == 0)
        return;
    // Read and execute without write: the folder can be entered, but nothing can be created in it.
    std::filesystem::permissions(program.Native(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const UnicodeString root = CoreProfileRootFor(program.Dir());
    // Write access comes back before the check, so the temporary folder can be removed even if the
    // expectation fails.
    std::filesystem::permissions(program.Native(), std::filesystem::perms::owner_all);
    // Just the end is compared, which keeps the test independent of where the user's own folder
    // lies.
    EXPECT_TRUE(root.ends_with(u"/orvo/ORVO3SE/")) << StringToUtf8(root);
}

TEST(V3CoreVersion, TheTextsOfThisBuild)
{
    EXPECT_EQ(CoreVersionGetVersionText(), u"v3.60");
    // The full text is the version text followed by the build number, so a version change affects
    // both expectations.
    EXPECT_EQ(CoreVersionGetFullText(), u"v3.60, build 691");
    EXPECT_EQ(CoreVersionGetBuildDateText(), u"(24.04.2015)");
}

} // namespace
} // namespace v3
