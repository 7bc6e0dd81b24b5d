/*
 * Registers and removes the editor's file type for the current user and checks the files this
 * leaves behind. A registration consists of a desktop entry, a MIME package and a line in
 * mimeapps.list. The fixture points XDG_DATA_HOME and XDG_CONFIG_HOME into a test folder before an
 * association object is made, so the user's real settings are not touched. The tests then compare
 * the files' text before and after Register and Unregister.
 */
#include "SkinEditor/Options/ORVOSE.FileAssociation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestFolder.h"

namespace {

// A file that can't be opened reads as an empty string, so a test that cares whether it exists has
// to ask separately.
std::string ReadAssociationTestFile(const UnicodeString& AFileName)
{
    std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user's data and config folders in a folder of the test's own.
class ORVOSEFileAssociationTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, which differs from one set to an empty text.
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_DATA_HOME", Folder.Native("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Folder.Native("config").c_str(), 1);
    }
    void TearDown() override
    {
        // Variables that were unset before are removed again, not set to an empty text.
        for (const auto& [name, value] : Saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    void WriteMimeApps(const std::string& AText)
    {
        // An output stream doesn't create folders, so the config folder has to exist first.
        std::filesystem::create_directories(Folder.Native("config"));
        std::ofstream(Folder.Native("config/mimeapps.list"), std::ios::binary) << AText;
    }

    TTestFolder Folder;
    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

TEST_F(ORVOSEFileAssociationTest, CheckingAddsTheUsersAssociationAndUncheckingTakesItOut)
{
    // A foreign entry that has to come through both registering and unregistering unchanged.
    WriteMimeApps("[Default Applications]\ntext/plain=ed.desktop;\n");
    TORVOSEFileAssociation association;
    EXPECT_FALSE(association.Registered());
    // The path has a space in it, which is why the Exec line below must have it in quotes.
    ASSERT_TRUE(association.Register(u"/opt/my orvo/ORVOSE", u"/opt/my orvo/ORVOSE.png"))
        << StringToUtf8(association.LastError());
    EXPECT_TRUE(association.Registered());
    EXPECT_EQ(association.DesktopEntryFile(), Folder.Path("data/applications/orvose.desktop"));
    const std::string entry = ReadAssociationTestFile(association.DesktopEntryFile());
    EXPECT_NE(entry.find("Exec=\"/opt/my orvo/ORVOSE\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-orvose-project;\n"), std::string::npos) << entry;
    const std::string package = ReadAssociationTestFile(association.MimePackageFile());
    EXPECT_NE(package.find("<glob pattern=\"*.ovk4proj\"/>"), std::string::npos) << package;

    ASSERT_TRUE(association.Unregister()) << StringToUtf8(association.LastError());
    EXPECT_FALSE(association.Registered());
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(association.DesktopEntryFile())));
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(association.MimePackageFile())));
    // The list must match its first text byte for byte, with no empty section or line left over.
    EXPECT_EQ(ReadAssociationTestFile(association.MimeAppsFile()), "[Default Applications]\ntext/plain=ed.desktop;\n");
}

TEST_F(ORVOSEFileAssociationTest, AnotherProgramsDefaultIsNotOursAndStays)
{
    const std::string other = "[Default Applications]\napplication/x-orvose-project=other.desktop;\n";
    WriteMimeApps(other);
    TORVOSEFileAssociation association;
    EXPECT_FALSE(association.Registered());
    // Unregistering succeeds even though the list names another program, and must not write to
    // that entry.
    ASSERT_TRUE(association.Unregister());
    EXPECT_EQ(ReadAssociationTestFile(association.MimeAppsFile()), other);
    // The list changes under the same association object, so Registered has to read the file again
    // on this call.
    WriteMimeApps("[Default Applications]\napplication/x-orvose-project=ORVOSE.DESKTOP;\n");
    EXPECT_TRUE(association.Registered()) << "letter case aside, the entry is ours";
}

TEST_F(ORVOSEFileAssociationTest, AFolderThatCannotBeWrittenIsReportedAndLeavesTheListAlone)
{
    // The config folder is a file: mimeapps.list cannot be written.
    std::filesystem::create_directories(Folder.Native("data"));
    // The data folder stays writable, so the failure comes from the list and not from the desktop
    // entry's place.
    std::ofstream(Folder.Native("config")) << "not a folder";
    TORVOSEFileAssociation association;
    EXPECT_FALSE(association.Register(u"/opt/orvo/ORVOSE", {}));
    EXPECT_FALSE(association.LastError().empty());
    // A registration that broke off halfway does not count as registered.
    EXPECT_FALSE(association.Registered());
    EXPECT_FALSE(association.Register(u"ORVOSE", {})) << "a relative program path";
    EXPECT_FALSE(association.Register(u"/opt/orvo\n/ORVOSE", {})) << "a line break in the path";
}

} // namespace
