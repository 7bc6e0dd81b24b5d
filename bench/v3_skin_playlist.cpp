// The skin's playlist view over 100,000 items: a full rebuild of its rows
// and one paint of a 600-pixel-high view, beside drawing the same visible
// texts directly with the text routine in the same run (counter
// "vs_texts": the direct drawing's time over the view's; below 1 the view
// costs that much more).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace {

using namespace v3;

// With twelve items to an album below, this gives 8,334 albums.
constexpr Integer ItemCount = 100000;

// Config, units, playlist data and layout are set up once, outside the timing. Then the whole view
// and the bare text drawing are timed over the same bitmap.
void BM_PlaylistRebuildAndPaint(benchmark::State& state)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "v3_skin_playlist_bench";
    std::filesystem::create_directories(root);
    const Integer kinds[] = {1};
    // The configuration is given a scratch folder under the temp directory before any unit starts,
    // and CoreFinalize comes only after StopUnits.
    CoreConfigInitialize(UnicodeString(root.u16string()), kinds, 0);
    StartUnits({&FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXThreadingTasksUnit, &PYXBindingUnit,
                &PYXLayoutUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit,
                &PYXManagerUnit});
    {
        TORVOPlaylistController* controller = PlaylistController();
        TORVOPlaylistStorage* storage = controller->AddStorage(u"Bench", true);
        // Default grouping is switched off for this storage, and it gets a group line of its own.
        storage->Settings()->SetFlag(psfDefaultGrouping, false);
        storage->Settings()->GroupFormatLine = u"%A";
        // All adds and edits sit between BeginUpdate and EndUpdate, and RegroupItems runs once,
        // when every item has its album.
        storage->BeginUpdate();
        for (Integer i = 0; i < ItemCount; ++i) {
            TORVOPlaylistItem* item = storage->AddItem(u"/music/" + IntToStr(i) + u".mp3", nullptr, -1);
            // Integer division puts twelve neighbours in one album: items 0 to 11 get "Album 0",
            // item 12 starts "Album 1", and the last album, 8333, holds only four.
            item->SetAlbum(u"Album " + IntToStr(i / 12));
            item->SetTitle(u"Track " + IntToStr(i));
            item->StreamInfo.Duration = Cardinal(60000 + i % 300000);
        }
        storage->EndUpdate();
        storage->RegroupItems();
        controller->SetActiveStorage(storage);

        TPYXLayout* layout = New<TPYXLayout>(nullptr);
        auto* container = New<TPYXLayoutContainer>(nullptr);
        container->SetAlignment(laClient);
        container->SetParent(layout);
        auto* view = New<TORVOPlaylistView>(nullptr);
        view->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
        view->PlaceInfo()->SetSize({320, 600});
        view->SetContainer(container);
        // The view's bounds come from this pass, so it precedes the first paint. The rectangle
        // matches both the view's size and the bitmap's.
        layout->Realign({0, 0, 320, 600});

        TBitmap* target = New<TBitmap>();
        target->SetPixelFormat(pf32bit);
        target->SetSize(320, 600);

        // Each timed run rebuilds the rows of all items, then paints only what the layout shows.
        const auto ours = [&] {
            view->Rebuild(true);
            layout->Paint(target->Canvas());
        };
        // The visible rows' texts alone, in the view's fonts and places.
        const auto texts = [&] {
            TCanvas* canvas = target->Canvas();
            TORVOPlaylistContentViewInfo* content = view->ContentViewInfo();
            TORVOPlaylistViewItemViewInfo* info = view->ItemViewInfo();
            // Both ends are inclusive. The range is the one the view holds after its own rebuild
            // and paint, so this lambda depends on an earlier run of the other.
            for (Integer i = content->FirstVisible->Index(); i <= content->LastVisible->Index(); ++i) {
                TORVOPlaylistViewItem* row = view->ViewItems()->GetItem(i);
                // The font goes in before the handle is taken, because a VCL canvas selects its
                // current font into the DC when asked for the handle.
                canvas->Font()->Assign(view->Resources()->ItemLine1Font(prsNormal));
                HDC dc = canvas->Handle();
                // Row bounds are in content coordinates; taking off the scroll offset makes them
                // view coordinates. A row at 650 with the viewport at 600 is drawn at 50.
                const TRect r = RectOffset(row->Bounds(), 0, -view->Viewport().Y);
                // A row without an item is a group's header and has only a caption. The item
                // rectangles are relative to the row, hence the shift by its corner.
                if (TORVOPlaylistItem* item = row->Item()) {
                    WideTextOut(dc, IntToStr(item->GetDisplayIndex() + 1) + u".",
                                RectOffset(info->NumberRect, r.Left, r.Top), taRightJustify, taVerticalCenter);
                    WideTextOut(dc, item->GetDurationText(), RectOffset(info->DurationRect, r.Left, r.Top),
                                taRightJustify, taVerticalCenter);
                    WideTextOut(dc, item->GetLine1Text(), RectOffset(info->TextRect, r.Left, r.Top), taLeftJustify,
                                taVerticalCenter, true);
                    WideTextOut(dc, item->GetLine2Text(), RectOffset(info->SecondLineTextRect, r.Left, r.Top),
                                taLeftJustify, taVerticalCenter, true);
                } else {
                    WideTextOut(dc, row->Group()->GetCaption(), r, taLeftJustify, taVerticalCenter, true);
                }
            }
        };
        // An untimed run first, so that the visible range and the row rectangles exist before the
        // text drawing reads them.
        ours();
        MeasureBeside(state, 0, "vs_texts", ours, texts);
        state.counters["rows"] = double(view->ViewItems()->Count());

        // The view goes before the layout that hosts its container, and all of them before the
        // units stop.
        Free(target);
        Free(view);
        Free(layout);
    }
    StopUnits();
    CoreFinalize();
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_PlaylistRebuildAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
