/*
 * Checks the process-wide core configuration: its root folder, the folders derived from it and the
 * one settings file. CoreConfigInitialize sets the root and may create folders at once; the other
 * requests work only between that call and CoreFinalize. Since this state is shared by the whole
 * process, each test sets its own root in a temporary folder and the fixture finalizes after it.
 */
#include "version3/Services/ORVO.Core.Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {
namespace {

class V3CoreConfigTest : public testing::Test {
protected:
    // Leaves no root behind for the next test, which may expect an unset one. It runs before
    // Folder is destroyed, so a settings file written on release still finds its folder.
    void TearDown() override { CoreFinalize(); }
    // Fails if the request returns normally. The message is compared letter for letter, so its
    // spelling is part of what is checked.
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
    // An empty root counts as none: the call itself passes, but requests are still refused. The
    // empty list with last index -1 asks for no folders.
    CoreConfigInitialize(u"", {}, -1);
    ExpectRefused([] { CoreGetPath(0); });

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
    // Kinds 1, 3 and 6 lie in the profile, the other named folders beside the program; 3 and 11
    // are both called Skins but differ in their base. Numbers without a folder of their own, such
    // as 7, 22 and -5, give the profile root and no error.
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
    const Integer one[] = {1};
    // Folders can be made during initialization too. Profile doesn't exist yet, so it has to be
    // created along with PLS.
    CoreConfigInitialize(Folder.Dir() + u"Profile", one, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/PLS")));

    const Integer kinds[] = {3, 6, 0};
    // The second argument is the last index to use, itself included: 0 makes only the first entry,
    // kind 3, which is Skins.
    CoreCreateFolders(kinds, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/Skins")));
    EXPECT_FALSE(std::filesystem::exists(Folder.Native("Profile/AudioLibrary"))) << "past the last index";
    CoreCreateFolders(kinds, -1);
    CoreCreateFolders(kinds, 7);
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("Profile/AudioLibrary")))
        << "an index past the array stops at its end";

    // A folder that can't be made is skipped, and the next is still made.
    std::ofstream(Folder.Native("Blocked")) << "a file";
    // Blocked is a plain file, so no folder can be made below it and each of the three kinds fails
    // without an exception getting out.
    CoreConfigInitialize(Folder.Dir() + u"Blocked/Profile", {}, -1);
    EXPECT_NO_THROW(CoreCreateFolders(kinds, 2));
    CoreConfigInitialize(Folder.Dir() + u"Profile", {}, -1);
}

TEST_F(V3CoreConfigTest, TheSettingsFileLivesInTheProfileUntilFinalize)
{
    CoreConfigInitialize(Folder.Dir(), {}, -1);
    TORVOConfigFile* file = CoreConfigFile();
    EXPECT_EQ(CoreConfigFile(), file) << "one per process";
    EXPECT_EQ(WideExtractFilePath(file->FileName()), Folder.Dir());
    EXPECT_EQ(WideExtractFileExt(file->FileName()), u".ini");
    file->WriteString(u"Main", u"Language", u"9");
    // Releases the settings file as well, so the pointer in file must not be used from here on.
    CoreFinalize();
    // The file is named after the running program with its extension replaced by .ini, so the
    // expected name is derived and not fixed.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Folder.Native()) /
                                        (WideExtractFileNameWithoutExt(ApplicationFileName()) + u".ini")))
        << "freeing it writes it";
}

} // namespace
} // namespace v3
