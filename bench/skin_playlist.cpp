// The skin's playlist control over a playlist of 100,000 entries: a full
// refresh (rows rebuilt) and one paint of a 600-pixel-high view, beside
// drawing the same visible texts directly with the skin text routine in the
// same run. Counter vs_texts = the paint's time / the direct texts' time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "bench/ScratchProfile.h"
#include "Core/ORVO.Core.Config.h"
#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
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
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {

// Splits into albums of 12, numbered 0 to 8333; the last one gets only entries 99996 to 99999, so
// 4 tracks.
constexpr int PlaylistBenchEntries = 100000;

// Both benchmarks work on this one view and picture, so whatever one leaves behind in the view is
// what the other starts from.
struct TPlaylistBenchSample {
    TPYXPlaylist* View = nullptr;
    TBitmap Picture;
};

// Built on first use and kept through a pointer that is not deleted, so no destructor of the view
// or picture runs at program exit. The order inside matters: the environment and configuration
// come before the units, the units before the storage, and the filled storage before the view.
TPlaylistBenchSample& PlaylistBenchSample()
{
    static TPlaylistBenchSample* sample = [] {
        const auto& profile = ScratchProfile("bench-playlist");
        setenv("XDG_RUNTIME_DIR", profile.c_str(), 1);
        CoreConfigInitialize(profile.u16string());
        StartUnits({&HeadlessUnit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit, &NUXObjectLinksUnit,
                    &NUXUIResourcesUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &PYXGraphicsUnit,
                    &PYXBindingUnit, &PYXControlsUnit, &PYXSceneControllerUnit, &NUXDataBroadcasterUnit,
                    &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit,
                    &PYXControlsPlaylistUnit});
        // The paths inserted below are made up and name no files created here, so automatic
        // scanning is switched off before the first one goes in.
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
        auto* s = new TPlaylistBenchSample;
        TORVOPlaylistStorage* storage = PlaylistControllerInstance()->AddStorage(u"Bench", true);
        // The update stays open until titles, artists and stream details are set too, so the items
        // are complete when EndUpdate runs.
        storage->BeginUpdate();
        for (int i = 0; i < PlaylistBenchEntries; ++i) {
            // Entry 25 becomes "/music/Album 2/Track 1.mp3", as 25 / 12 is 2 and 25 % 12 is 1; the
            // artist below uses the same quotient, so an album has a single artist.
            TORVOPlaylistItem* item = storage->InsertItem(
                u"/music/Album " + IntToStr(i / 12) + u"/Track " + IntToStr(i % 12) + u".mp3", nullptr, -1);
            item->SetTitle(u"Track " + IntToStr(i));
            item->SetArtist(u"Artist " + IntToStr(i / 12));
            // With 100,000 entries the remainder is i itself, so durations run from 180000 to
            // 279999 without repeating.
            item->StreamInfo.Duration = 180000 + i % 100000;
            item->StreamInfo.SampleRate = 44100;
        }
        storage->EndUpdate();
        s->View = New<TPYXPlaylist>(nullptr);
        s->View->SetBoundsRect(TRect{0, 0, 500, 600});
        // Scrolls far down the list, so the paint has to find its rows deep inside it and not at
        // the start. The rows must average just over 5 pixels in height for this 600-pixel view to
        // lie within the content.
        s->View->SetViewPort(TPoint{0, 500000});
        s->Picture.SetPixelFormat(pf32bit);
        s->Picture.SetSize(500, 600);
        return s;
    }();
    return *sample;
}

double PlaylistBenchSeconds(const std::function<void()>& AWork)
{
    const auto start = std::chrono::steady_clock::now();
    AWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The texts the visible rows show, drawn one by one into the same canvas.
void DrawVisibleTextsDirectly(TPlaylistBenchSample& s)
{
    TPYXPlaylistView* view = s.View;
    TPYXFont* font = view->Resources()->ItemLine1Fonts()->GetFont(4);
    TPYXPlaylistViewContentViewInfo* info = view->ContentViewInfo();
    HDC dc = s.Picture.Canvas()->Handle();
    // An index that is itself drawn, hence the <= below. Both end rows are dereferenced unchecked,
    // so the view must have visible rows when this is called.
    const Integer last = info->LastVisibleItem()->Index();
    for (Integer i = info->FirstVisibleItem()->Index(); i <= last; ++i) {
        TPYXPlaylistViewItem* row = view->ViewItems()->Items(i);
        // A copy, so shifting it leaves the row's own bounds alone. Bounds count from the top of
        // the list: with the view port at 500000, a row at 500010 is drawn at 10.
        TRect r = row->Bounds();
        r.Top -= view->ViewPort().Y;
        r.Bottom -= view->ViewPort().Y;
        // Null means a group row, which has one title to draw; an item row costs two calls into
        // the same rectangle, one left-aligned and one right-aligned.
        if (TORVOPlaylistItem* item = row->DataAsItem()) {
            DrawSkinText(dc, r, item->MainLineText(), true, taVerticalCenter, taLeftJustify, font);
            DrawSkinText(dc, r, item->TimeColumnData(), false, taVerticalCenter, taRightJustify, font);
        } else {
            DrawSkinText(dc, r, row->DataAsGroup()->Title(), true, taVerticalCenter, taLeftJustify, font);
        }
    }
}

void BM_PlaylistFullRefresh100k(benchmark::State& state)
{
    TPlaylistBenchSample& s = PlaylistBenchSample();
    for (auto _ : state)
        s.View->Refresh(true);
    // Counts view rows, which can be groups as well as entries, so it need not equal 100,000.
    state.counters["rows"] = double(s.View->ViewItems()->Count());
}
BENCHMARK(BM_PlaylistFullRefresh100k)->Unit(benchmark::kMillisecond);

void BM_PlaylistPaint600(benchmark::State& state)
{
    TPlaylistBenchSample& s = PlaylistBenchSample();
    // Summed separately because the time the library reports for this benchmark covers both parts
    // of each round.
    double paint = 0, texts = 0;
    for (auto _ : state) {
        paint += PlaylistBenchSeconds([&] { s.View->DrawBackground(s.Picture.Canvas()); });
        texts += PlaylistBenchSeconds([&] { DrawVisibleTextsDirectly(s); });
    }
    // A ratio of sums over all rounds: 6 ms of painting against 4 ms of texts gives 1.5.
    state.counters["vs_texts"] = paint / texts;
    state.counters["visible_rows"] = double(s.View->ContentViewInfo()->PageItemsCount());
}
BENCHMARK(BM_PlaylistPaint600)->Unit(benchmark::kMillisecond);

} // namespace
