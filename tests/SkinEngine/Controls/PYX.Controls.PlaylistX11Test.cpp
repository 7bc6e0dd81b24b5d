// The playlist control in a skin form on a real X display: the controller's
// active playlist of the media fixtures with their tags, group headers,
// numbers, a queue marker and durations.
// Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names (its own
// entry in CTest); ORVO_SCREENSHOT_DIR keeps a root screenshot.
#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/ORVO.Core.Config.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "Media/QEM.Tags.VorbisComments.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/TestData.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/support/X11TestSupport.h"

namespace {

// The raw pointers live in the fixture instead of the test body because a failed ASSERT returns
// from the body at once. TearDown still runs then and can free whatever was already created.
class PYXPlaylistX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        // The process id keeps runs going on at the same time out of each other's profile folder.
        Profile = std::filesystem::temp_directory_path() / ("pyx-playlist-x11-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        // The last argument replaces any value already in the environment. The folder must exist
        // by now, and the variable is set before the units start so that they see it.
        setenv("XDG_RUNTIME_DIR", Profile.c_str(), 1);
        CoreConfigInitialize(Profile.u16string());
        // X11Unit has to stay in this list, since TearDown takes its started state as the sign
        // that there is something to clean up.
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXThreadingPoolUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit,
                    &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit,
                    &PYXSceneUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &NUXDataBroadcasterUnit,
                    &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                    &QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMTagsVorbisCommentsUnit, &QEMFileFormatsMP3Unit, &QEMFileFormatsFLACUnit,
                    &QEMFileFormatsOggVorbisUnit, &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit,
                    &ORVOPlaylistsControllerUnit, &PYXControlsPlaylistUnit});
        // Comes after StartUnits because the settings unit is in that list. The test counts on the
        // playlist holding just the entries it inserts itself.
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. In that case no unit was started and Profile
        // is still empty, so nothing below may run.
        if (!IsUnitStarted(&X11Unit))
            return;
        // Detaches the ratings library the test handed over while the file manager still exists,
        // that is, before StopUnits.
        if (FileManagerAssigned())
            FileManagerInstance()->SetMusicLibrary(nullptr);
        // View is parented inside Main's layout, so it goes first, while its parent is still
        // alive. Both go before the units they depend on are stopped.
        Free(View);
        Free(Main);
        // From here on the order mirrors SetUp: units, then configuration, then the folder that
        // both were given.
        StopUnits();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Drains the message queue, then sleeps 10 ms, once for each full 10 ms asked for.
    // PumpFor(600) makes 60 rounds, and a value below 10 makes none. Handling the messages adds to
    // the total time.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(10);
        }
    }
    // Reads a single pixel of the screen itself, not of the control's own drawing surface, so the
    // window must be visible and painted. The right and bottom edges are exclusive, hence the + 1.
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        // The mask drops the top byte so that results compare as plain RGB. A failed capture has
        // already been reported above and yields 0, which looks the same as black.
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }

    TPYXMainScene* Main = nullptr;
    TPYXPlaylist* View = nullptr;
    std::filesystem::path Profile;
};

// Ratings by file name, as a music library keeps them.
class TPYXX11RatingsLibrary : public TComObject<IORVOMusicLibrary> {
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    // The lookup needs the exact full file name. For a file without an entry it returns false and
    // leaves AMark as the caller set it.
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) override
    {
        auto it = Marks.find(AFileName);
        if (it == Marks.end())
            return false;
        AMark.Value = it->second;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    void FileSetMark(const UnicodeString&, Single) override {}
    void FileUpdate(TKUBCustomFileInfo*) override {}
    std::map<UnicodeString, Single> Marks;
};

TEST_F(PYXPlaylistX11Test, ASkinFormShowsTheActivePlaylistOfRealFiles)
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    TORVOPlaylistStorage* storage = controller->AddStorage(u"Fixtures", true);
    // Two folders of real files, read through the file manager's providers.
    const std::filesystem::path media = TestDataFolder() + "/media";
    const std::vector<std::pair<std::string, std::vector<std::string>>> albums = {
        {"Album A", {"tone.flac", "tone.ogg", "v24.mp3"}}, {"Album B", {"cbr.mp3", "vbr.mp3"}}};
    // All five insertions form one update, and the count is read only after EndUpdate.
    storage->BeginUpdate();
    for (const auto& [folder, names] : albums) {
        std::filesystem::create_directories(Profile / folder);
        for (const std::string& name : names) {
            const std::filesystem::path target = Profile / folder / name;
            // Throws if the target already exists, so the names within one album must differ.
            std::filesystem::copy_file(media / name, target);
            TComPtr<IKUBFileInfo> info = FileManagerInstance()->FileGetInfo(Utf8ToString(target.string()), fgioAll);
            // Later steps address entries by insertion order: 0 to 2 are Album A, 3 and 4 are
            // Album B.
            storage->InsertItem(Utf8ToString(target.string()), info.Get(), -1);
        }
    }
    storage->EndUpdate();
    // Fatal on purpose, as the lines below reach for entries up to index 4.
    ASSERT_EQ(storage->ItemsCount(), 5);
    controller->Queue()->Add(storage->GetItem(3));
    storage->SetPlayingItem(storage->GetItem(1));
    storage->GetItem(4)->SetSelected(true);
    // A library rates the first entry with four stars.
    TComPtr<TPYXX11RatingsLibrary> library = MakeCom<TPYXX11RatingsLibrary>();
    // The key comes from the entry itself, so it matches the name looked up later. The other four
    // files stay unrated.
    library->Marks[storage->GetItem(0)->FileName()] = 4;
    FileManagerInstance()->SetMusicLibrary(library.Get());

    TPYXManager* manager = SkinEngineManager();
    Main = New<TPYXMainScene>(manager, 0);
    Main->SetName(u"Main");
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetAutoSize(false);
    body->SizeMinimal()->SetValue(TSize{420, 200});
    body->Color()->SetValue(0xFF202020);
    body->SetParent(Main->Layout());
    View = New<TPYXPlaylist>(nullptr);
    View->PlaceInfo()->SetAnchors({akLeft, akTop, akRight, akBottom});
    View->PlaceInfo()->Size()->SetValue(TSize{420, 200});
    View->SetParent(body);
    TPYXPlaylistViewResources* resources = View->Resources();
    resources->FocusRectColor()->SetValue(0xFF000000);
    resources->HeaderFonts()->GetFont(0)->SetStyle({fsBold});
    resources->ItemLine1Fonts()->GetFont(5)->SetStyle({fsBold});
    // Frame 0 the empty star, frame 1 the user's.
    FillFrameTexture(resources->ItemMarks(), 2, TSize{8, 8});
    // The window's corner at 100, 100 is the offset that each pixel check below adds to the view's
    // coordinates.
    Main->SetBounds(100, 100, 420, 200);
    Main->SetVisible(true);
    // Showing and painting run through messages, so the screen can be read only after pumping.
    PumpFor(600);

    // The rows are header A, entries 0 to 2, header B, entries 3 and 4. Storage entry 4 is
    // therefore row 6, and entry 1 is row 2.
    ASSERT_EQ(View->ViewItems()->Count(), 7) << "two headers and five entries";
    EXPECT_EQ(View->Storage(), storage);
    // The selected entry's row shows the default light blue, the playing one grey.
    const TRect selected = View->ViewItems()->Items(6)->Bounds();
    // Samples close to the row's top right corner, to hit the background and not the text.
    EXPECT_EQ(RootPixel(100 + selected.Right - 3, 100 + selected.Top + 1), 0xA6CAF0u);
    const TRect playing = View->ViewItems()->Items(2)->Bounds();
    EXPECT_EQ(RootPixel(100 + playing.Right - 3, 100 + playing.Top + 1), 0x808080u);
    EXPECT_GT(RectWidth(View->ItemViewInfo()->FQueueRect), 0) << "a column for the queue marker";
    EXPECT_GT(RectWidth(View->ItemViewInfo()->FDurationRect), 0);
    EXPECT_GT(RectWidth(View->ItemViewInfo()->FNumbersRect), 0);
    // Four of five stars on the first entry's row.
    const TRect marks = View->ItemViewInfo()->FMarksRect;
    // Five stars of 8 pixels each. The offsets below rely on this width.
    ASSERT_EQ(RectWidth(marks), 40);
    const TRect rated = View->ViewItems()->Items(1)->Bounds();
    // The marks rectangle is relative to its row, so the row's Top is added to the middle of the
    // rectangle.
    const Integer starY = 100 + rated.Top + (marks.Top + marks.Bottom) / 2;
    // The middle of the fourth star, 3 * 8 + 4 = 28 pixels into the column, is filled by a rating
    // of 4. The fifth, at 36, stays empty.
    EXPECT_EQ(RootPixel(100 + rated.Left + marks.Left + 3 * 8 + 4, starY), SkinTestFrameColor(1) & 0xFFFFFFu);
    EXPECT_EQ(RootPixel(100 + rated.Left + marks.Left + 4 * 8 + 4, starY), SkinTestFrameColor(0) & 0xFFFFFFu);
    X11Screenshot("playlist-control");
}

} // namespace
