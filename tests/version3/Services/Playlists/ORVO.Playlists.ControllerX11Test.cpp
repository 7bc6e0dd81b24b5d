// A folder added to a playlist on a real display: an adding that takes
// longer than a second on the test clock shows its progress window, titled
// after the playlist, until the files arrive. ctest runs it as the entry
// V3ServicesX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:42 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Services --gtest_filter='V3PlaylistControllerX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/Services/Files/FilesScannerTestSupport.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {
namespace {

// The progress bar's colour in the default style.
constexpr uint32_t BarGreen = 0x06B025;

// Every reading of the clock is 150 ms later: the window's delay passes
// after a few files.
UInt64 SteppingClock() { return ScanNow += 150; }

// When the files arrive (the adding task waits meanwhile), what the
// progress window shows then.
class TArrivalWatcher : public TNUXInterfacedObject, public virtual IORVOPlaylistStorageContainerListener {
    DECLARE_CLASS(TArrivalWatcher, TNUXInterfacedObject)
public:
    void StorageAdded(TORVOPlaylistStorage*) override {}
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges, Integer) override
    {
        if (Arrived || AStorage->GetCount() == 0)
            return;
        Arrived = true;
        TfrmFilesScannerDialog* dialog = Shown<TfrmFilesScannerDialog>();
        if (!dialog)
            return;
        Caption = dialog->Caption();
        TNUXProgressBar* bar = dialog->ProgressBar();
        const TPoint barAt = bar->ClientToScreen({1, bar->Height() / 2});
        const int inside = bar->Width() - 2;
        BarFull = ServeUntil([&] { return ScreenPixel(barAt.X + inside * 90 / 100, barAt.Y) == BarGreen; });
        X11Screenshot("v3-playlist-adding-progress");
    }
    void StoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void StorageRemoved(TORVOPlaylistStorage*) override {}

    bool Arrived = false;
    UnicodeString Caption;
    bool BarFull = false;
};
IMPLEMENT_CLASS(TArrivalWatcher, [](TClassBuilder<TArrivalWatcher>& c) {
    c.Implements<IORVOPlaylistStorageContainerListener>();
})

class V3PlaylistControllerX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        if (IsSkipped())
            return;
        Env.emplace();
        const Integer pls[] = {1};
        CoreConfigInitialize(Env->Folder.Dir(), pls, 0);
        StartUnits({&ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit});
        SetTimerClock(&SteppingClock);
    }
    void TearDown() override
    {
        if (Env) {
            ORVOPlaylistsControllerUnit.Finalize();
            SetTimerClock(&ScanClock);
        }
        TV3ControlsX11Test::TearDown();
        if (Env)
            CoreFinalize();
    }
    std::optional<TFilesScannerEnvironment> Env;
};

TEST_F(V3PlaylistControllerX11Test, ALongAddingShowsItsProgressUntilTheFilesArrive)
{
    std::filesystem::create_directories(Env->Folder.Native("Album"));
    for (int i = 1; i <= 20; ++i)
        Env->Write("Album/" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " Track.mp3", "T");
    TORVOPlaylistController* controller = PlaylistController();
    TComPtr<TArrivalWatcher> watcher(New<TArrivalWatcher>());
    controller->ListenerAdd(static_cast<IORVOPlaylistStorageContainerListener*>(watcher.Get()));
    TORVOPlaylistStorage* playlist = controller->AddStorage(u"Mix", true);

    TNUXStringList files;
    files.Add(Env->Folder.Path("Album"));
    ASSERT_EQ(controller->AddFiles(&files, false, false, -1), 1);
    ASSERT_TRUE(ServeUntil([&] { return watcher->Arrived; }));
    EXPECT_EQ(playlist->GetCount(), 20);
    EXPECT_TRUE(watcher->Caption.starts_with(u"[")) << StringToUtf8(watcher->Caption);
    EXPECT_NE(watcher->Caption.find(u"] Mix - "), UnicodeString::npos) << StringToUtf8(watcher->Caption);
    EXPECT_TRUE(watcher->BarFull) << "the bar is green near its end";

    ASSERT_TRUE(ServeUntil([&] { return playlist->ScanTask() == nullptr; }));
    EXPECT_TRUE(ServeUntil([] { return Shown<TfrmFilesScannerDialog>() == nullptr; })) << "the window goes with the adding";
    controller->ListenerRemove(static_cast<IORVOPlaylistStorageContainerListener*>(watcher.Get()));
}

} // namespace
} // namespace v3
