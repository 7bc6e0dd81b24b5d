// The program's own unit list: what the preview's playlists need of the file
// manager, the playlist formats and the auto-filled playlists, and a clean
// stop of it all.
#include <filesystem>
#include <optional>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Threading.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"

namespace {

class ORVOSEProgramUnitsTest : public TMainFormTest {
protected:
    // Replaces the units the base fixture would start with the program's own list, so the main
    // window in these tests runs on what the real program starts.
    void StartWindowUnits() override { StartORVOSEProgramUnits(); }
};

// The program's units alone, before its main window.
class ORVOSEProgramStartUpTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        // Copied into a string because the pointer from getenv may not survive the setenv below.
        // The optional keeps "not set" apart from "set to an empty value".
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            FOldConfigHome = old;
        // Has to come before the units start, so that settings they look up come from the empty
        // test folder and not from the user's own.
        setenv("XDG_CONFIG_HOME", FConfig.Native().c_str(), 1);
        StartORVOSEProgramUnits();
    }
    void TearDown() override
    {
        // The base goes first, so whatever is still written while it shuts down lands in the
        // test's folder; the user's variable is put back after that.
        TNUXUITest::TearDown();
        if (FOldConfigHome)
            setenv("XDG_CONFIG_HOME", FOldConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    TTestFolder FConfig{"orvose-start-up"};
    std::optional<std::string> FOldConfigHome;
};

TEST_F(ORVOSEProgramStartUpTest, TheSkinFormatsRegisterNewestFirst)
{
    std::vector<UnicodeString> names;
    // The names are compared as a whole list, so a missing, extra or moved format fails the test.
    // The order is not a sort by number: OVK3v3 stands before OVK3v5 and OVK3v6, and those before
    // OVK3v1.
    for (TPYXSkinFormatClass format : *SkinManager()->Formats())
        names.push_back(format->ClassName());
    EXPECT_EQ(names, (std::vector<UnicodeString>{
                         u"TPYXSkinFormatOVK4", u"TPYXSkinFormatOVK3v3", u"TPYXSkinFormatOVK3v5", u"TPYXSkinFormatOVK3v6",
                         u"TPYXSkinFormatOVK3v1", u"TPYXSkinFormatOVK3v2", u"TPYXSkinFormatOVKPv30",
                         u"TPYXSkinFormatOVKPv32", u"TPYXSkinFormatOVKPv33", u"TPYXSkinFormatOVKPv3",
                         u"TPYXSkinFormatOVKPv2"}));
    // Eleven formats share three extensions, and each extension appears once, with a semicolon
    // after the last one too.
    EXPECT_EQ(SkinManager()->SupportsExts(), u"*.ovk4;*.ovk3;*.ovk2;");
}

TEST_F(ORVOSEProgramUnitsTest, AFileDroppedOnAPlaylistShowsItsTags)
{
    const std::filesystem::path song = Dir / "song.mp3";
    // Works on a copy in the test's folder, so the shared test data stays as it is.
    std::filesystem::copy_file(TestDataFolder() + "/media/v24.mp3", song);
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    TORVOPlaylistStorage* storage = controller->AddStorage(u"Dropped", true);
    TNUXStringList files;
    files.Add(Utf8ToString(song.string()));
    // What the skin's playlist control does with a drop.
    ASSERT_TRUE(controller->AddFiles(&files, false, storage, -1, true));
    // Nothing sets this event, so waiting on it is a plain pause of 5 ms. AddFiles may return
    // before the tags are read; the loop pumps messages so the results can arrive, for at least 10
    // seconds before it gives up. The count is tested first, so GetItem(0) is not called on an
    // empty list.
    TNUXEvent never;
    for (int i = 0; i < 2000 && !(storage->ItemsCount() == 1 && storage->GetItem(0)->Title() == u"Título"); ++i) {
        Pump();
        never.WaitFor(5);
    }
    ASSERT_EQ(storage->ItemsCount(), 1);
    TORVOPlaylistItem* item = storage->GetItem(0);
    EXPECT_EQ(item->Title(), u"Título") << "read from the file's tags";
    // Several artists in the tag come out as one string joined by a semicolon.
    EXPECT_EQ(item->Artist(), u"Artist One;Artist Two");
    EXPECT_EQ(item->Album(), u"Album");
}

TEST_F(ORVOSEProgramUnitsTest, PlaylistFilesAndAutoFilledPlaylistsAreKnown)
{
    // No such files are created here: support is decided from the name and the playlist category.
    for (const char16_t* name : {u"a.m3u", u"a.m3u8", u"a.pls", u"a.xspf", u"a.wpl"})
        EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(name, {ffcPlaylist})) << StringToUtf8(name);
    // A lower bound, so adding another kind of preimage does not break the test.
    EXPECT_GE(TORVOPlaylistPreimageRepository::PreimagesCount(), 2) << "the folders' and the playlist file's preimages";
}

} // namespace
