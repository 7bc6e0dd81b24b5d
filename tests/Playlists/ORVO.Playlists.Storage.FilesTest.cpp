/*
 * Drives a playlist controller against real files in temporary folders and compares folder
 * listings and file bytes after each step. SetUp redirects the data home to one of the two
 * folders, starts the file manager and format units and then makes the controller; TearDown undoes
 * this in reverse. Most tests point the controller's storage path at the Lists folder, so a
 * playlist's own files can be told from files the user made. The export tests write from playlists
 * outside the controller, and one of them has the controller open the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Media/ORVO.FileManager.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.ORVOPL4.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "tests/Playlists/PlaylistTestSupport.h"

namespace {
class PlaylistFilesOfControllerTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        // The trash of these tests is their own.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            FOldDataHome = old;
        // Set before the base SetUp and before the units start, so code that reads the variable
        // later already gets the test's folder. The last argument 1 replaces a value that is
        // already there.
        setenv("XDG_DATA_HOME", Data.Native().c_str(), 1);
        PlaylistTest::SetUp();
        StartUnits({&ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsCodecsORVOPL4Unit,
                    &ORVOPlaylistsFormatsCodecsM3UUnit});
        // Makes *.mp3 a known audio format, since the entries and list files of these tests name
        // mp3 files.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        Controller = New<TORVOPlaylistController>();
    }
    void TearDown() override
    {
        // Freed while the units and the base fixture still stand, because the controller was made
        // after them.
        Free(Controller);
        PlaylistTest::TearDown();
        if (FOldDataHome)
            setenv("XDG_DATA_HOME", FOldDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string ReadBytes(const std::string& ANative)
    {
        // Binary mode keeps the CR LF pairs as they are, so a test can compare the file byte for
        // byte. A file that cannot be opened reads as an empty string.
        std::ifstream in(ANative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists the names directly in Lists, folders included. They are sorted because a directory
    // iterator promises no order. Tests compare the whole result, so a leftover file fails them
    // just as a missing one does.
    std::vector<std::string> FolderNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Lists.Native()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Lives from the end of SetUp to the start of TearDown.
    TORVOPlaylistController* Controller = nullptr;
    // Both folders are members, so they exist before SetUp uses their paths and outlast TearDown.
    // Native() gives the path for the standard library, Path() the one for playlist calls.
    TTestFolder Lists{"orvo-lists"};
    TTestFolder Data{"orvo-lists-data"};

private:
    // No value means that the variable was not set before the test; TearDown then removes it
    // instead of leaving an empty one.
    std::optional<std::string> FOldDataHome;
};
} // namespace

// Runs six rounds, two storage paths times three closing modes, and each round must leave the same
// bytes for the next one to open.
TEST_F(PlaylistFilesOfControllerTest, UsersPlaylistIsNeitherWrittenNorDeletedByClosing)
{
    const std::string m3u = "#EXTM3U\r\n/m/a.mp3\r\n/m/b.mp3\r\n";
    std::ofstream(Lists.Native("list.m3u"), std::ios::binary) << m3u;
    for (bool internalFolder : {false, true}) {
        // Also when the list lies among the program's own files.
        Controller->SetStoragesPath(internalFolder ? Lists.Dir() : UnicodeString());
        for (TORVOPlaylistClosingMode mode : {cmDefault, cmUnload, cmRemove}) {
            TORVOPlaylistStorage* storage = Controller->AddStorageFromFile(Lists.Path("list.m3u"), true, -1);
            storage->ContentNeeded();
            EXPECT_EQ(Names(storage->Items()), u"a b");
            // Makes the playlist differ from its file; without this edit a close that wrote back
            // to the m3u could go unnoticed.
            AddEntries(storage, {u"c"});
            Controller->CloseStorage(storage, mode);
            EXPECT_EQ(ReadBytes(Lists.Native("list.m3u")), m3u) << mode;
            // With an error code the removal does not throw, and a copy that was not made is no
            // failure.
            std::error_code ignored;
            std::filesystem::remove(Lists.Native("list.orvopl4"), ignored); // a copy of our own may be made
            EXPECT_EQ(FolderNames(), std::vector<std::string>{"list.m3u"}) << mode;
        }
    }
}

TEST_F(PlaylistFilesOfControllerTest, SavedPlaylistOpensEqual)
{
    Controller->SetStoragesPath(Lists.Dir());
    // The slash cannot stand in a file name: the file becomes Mix_Best, while the playlist must
    // still come back as Mix/Best.
    TORVOPlaylistStorage* mix = Controller->AddStorage(u"Mix/Best", true);
    // Deliberately out of alphabetical order, so a load that sorted the entries would show.
    AddEntries(mix, {u"c", u"a", u"b"});
    // Copied now, because the playlist is not to be used once it has been closed.
    const UnicodeString id = mix->ID();
    Controller->CloseStorage(mix, cmUnload);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"Mix_Best.orvopl4"});

    TORVOPlaylistStorage* opened = Controller->AddStorageFromFile(Lists.Path("Mix_Best.orvopl4"), true, -1);
    // Asks for the content before name, ID and entries are compared with those saved.
    opened->ContentNeeded();
    EXPECT_EQ(opened->Name(), u"Mix/Best");
    EXPECT_EQ(opened->ID(), id);
    EXPECT_EQ(Names(opened->Items()), u"c a b");

    // A second playlist of that name gets a file of its own.
    TORVOPlaylistStorage* again = Controller->AddStorage(u"Mix/Best", false);
    AddEntries(again, {u"x"});
    again->ContentSave();
    // The name with " (2)" comes first because a space sorts before a dot.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Mix_Best (2).orvopl4", "Mix_Best.orvopl4"}));

    Controller->CloseStorage(opened, cmRemove); // not empty: to the trash
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"Mix_Best (2).orvopl4"});
    // Trash/files lies under the data home that SetUp redirected, so the file is looked for in the
    // test's own folder.
    EXPECT_TRUE(std::filesystem::exists(Data.Native("Trash/files/Mix_Best.orvopl4")));
}

// Follows one playlist through two renamings, then does the same with a file that the user made
// and that lies outside the storage path.
TEST_F(PlaylistFilesOfControllerTest, RenamingAPlaylistRenamesItsFileButNeverAUsersFile)
{
    Controller->SetStoragesPath(Lists.Dir());
    TORVOPlaylistStorage* best = Controller->AddStorage(u"Best", false);
    AddEntries(best, {u"b"});
    best->ContentSave();
    TORVOPlaylistStorage* mix = Controller->AddStorage(u"Mix", true);
    AddEntries(mix, {u"a"});
    mix->ContentSave();
    ASSERT_EQ(FolderNames(), (std::vector<std::string>{"Best.orvopl4", "Mix.orvopl4"}));
    // Best.orvopl4 is taken by the other playlist, so the file becomes "Best (2)". It moves during
    // SetName, with no save in between, and Mix.orvopl4 must be gone.
    mix->SetName(u"Best");
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Best (2).orvopl4", "Best.orvopl4"}));
    EXPECT_EQ(mix->FileName(), Lists.Path("Best (2).orvopl4"));
    mix->SetName(u"Party");
    mix->ContentSave();
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Best.orvopl4", "Party.orvopl4"})) << "one file, moved again";

    const std::string m3u = "#EXTM3U\r\n/m/a.mp3\r\n";
    // Written to Data and not to Lists, so Lists shows only what the controller itself creates.
    std::ofstream(Data.Native("user.m3u"), std::ios::binary) << m3u;
    TORVOPlaylistStorage* user = Controller->AddStorageFromFile(Data.Path("user.m3u"), true, -1);
    user->ContentNeeded();
    user->SetName(u"Mine");
    // An empty file name cuts the tie to the user's file; the next ContentSave therefore makes
    // Mine.orvopl4 in the storage path and leaves user.m3u untouched.
    EXPECT_EQ(user->FileName(), u"") << "saved under its new name from now on";
    EXPECT_EQ(ReadBytes(Data.Native("user.m3u")), m3u);
    user->ContentSave();
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Best.orvopl4", "Mine.orvopl4", "Party.orvopl4"}));
}

TEST_F(PlaylistFilesOfControllerTest, AFailedExportLeavesNothingBesideTheTarget)
{
    // Fills the fixture's own Storage; the controller takes no part in this test.
    AddEntries({u"a", u"b"});
    // A folder holds the name: the temporary file cannot be moved over it.
    std::filesystem::create_directory(Lists.Native("taken.m3u"));
    EXPECT_ANY_THROW(Storage->ExportToFile(Lists.Path("taken.m3u"), true));
    // The folder is all that may remain: an export that fails at the last step has to remove its
    // temporary file before the exception gets out.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"taken.m3u"});
    EXPECT_TRUE(std::filesystem::is_directory(Lists.Native("taken.m3u")));
}

TEST_F(PlaylistFilesOfControllerTest, AFolderBoundPlaylistKeepsItsDefinitionThroughItsFile)
{
    // Started here in addition to the units of SetUp, before a preimage is first asked for.
    StartUnits({&ORVOPlaylistsPreimagesUnit, &ORVOPlaylistsPreimagesFoldersUnit});
    TORVOPlaylistStorage* bound = Manager->AddStorage();
    bound->SetPreimageAsFile(u"/nowhere/music");
    // The cast also checks that a plain folder path selects the folder kind of preimage.
    auto* folders = dynamic_cast<TORVOPlaylistFoldersPreimage*>(bound->Preimage());
    ASSERT_NE(folders, nullptr);
    folders->SetIgnoredExts(u"*.CUE;");
    folders->SetSortTemplate(u"%F");
    ASSERT_TRUE(bound->ExportToFile(Lists.Path("bound.orvopl4"), true));

    // The first playlist stays open in Manager, as its preimage is what the reopened one is
    // compared with.
    TORVOPlaylistStorage* opened = Controller->AddStorageFromFile(Lists.Path("bound.orvopl4"), false, -1);
    opened->ContentNeeded();
    auto* reopened = dynamic_cast<TORVOPlaylistFoldersPreimage*>(opened->Preimage());
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->IsSameAs(folders));
    // The path comes back with a closing slash, although it was given without one.
    EXPECT_EQ(opened->PreimageAsFile(), u"/nowhere/music/");
    EXPECT_EQ(reopened->IgnoredExts(), u"*.CUE;");
}
