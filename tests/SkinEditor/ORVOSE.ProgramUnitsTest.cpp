// The program's own unit list: what the preview's playlists need of the file
// manager, the playlist formats and the auto-filled playlists, and a clean
// stop of it all.
#include <filesystem>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Threading.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Preimages.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestData.h"

namespace {

class ORVOSEProgramUnitsTest : public TMainFormTest {
protected:
    void StartWindowUnits() override { StartORVOSEProgramUnits(); }
};

TEST_F(ORVOSEProgramUnitsTest, AFileDroppedOnAPlaylistShowsItsTags)
{
    const std::filesystem::path song = Dir / "song.mp3";
    std::filesystem::copy_file(TestDataFolder() + "/media/v24.mp3", song);
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    TORVOPlaylistStorage* storage = controller->AddStorage(u"Dropped", true);
    TNUXStringList files;
    files.Add(Utf8ToString(song.string()));
    // What the skin's playlist control does with a drop.
    ASSERT_TRUE(controller->AddFiles(&files, false, storage, -1, true));
    TNUXEvent never;
    for (int i = 0; i < 2000 && !(storage->ItemsCount() == 1 && storage->GetItem(0)->Title() == u"Título"); ++i) {
        Pump();
        never.WaitFor(5);
    }
    ASSERT_EQ(storage->ItemsCount(), 1);
    TORVOPlaylistItem* item = storage->GetItem(0);
    EXPECT_EQ(item->Title(), u"Título") << "read from the file's tags";
    EXPECT_EQ(item->Artist(), u"Artist One;Artist Two");
    EXPECT_EQ(item->Album(), u"Album");
}

TEST_F(ORVOSEProgramUnitsTest, PlaylistFilesAndAutoFilledPlaylistsAreKnown)
{
    for (const char16_t* name : {u"a.m3u", u"a.m3u8", u"a.pls", u"a.xspf", u"a.wpl"})
        EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(name, {ffcPlaylist})) << StringToUtf8(name);
    EXPECT_GE(TORVOPlaylistPreimageRepository::PreimagesCount(), 2) << "the folders' and the playlist file's preimages";
}

} // namespace
