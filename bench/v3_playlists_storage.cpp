// ORVO3SE's playlist storage over real files: 10,000 files in 100 folders
// added synchronously through the file manager (grouped by folder, so the
// adding regroups), then one sort of the items by the keys of a template,
// set beside std::stable_sort of the same keys in the same run. The counter
// is the reference's best time over ours (above 1 is faster).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "bench/BestTime.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/Services/Core/ORVO.Core.Adapters.Images.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/Services/Files/ORVO.FileManager.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"
#include "version3/Services/Tags/ORVO.TagLibraryService.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace {
using namespace v3;
namespace fs = std::filesystem;

// The product, 10,000, is both the number of items checked after adding and the number reported as
// processed per iteration.
constexpr int Folders = 100, FilesPerFolder = 100;
constexpr const char16_t* SortTemplate = u"%F";

using TKeys = std::unordered_map<const TORVOPlaylistItem*, UnicodeString>;

// A three-way comparison for the playlist's Sort. AKeys must point to a TKeys with a key for both
// items, since at() throws for an item that is missing.
Integer CompareByKey(TORVOPlaylistItem* A, TORVOPlaylistItem* B, void* AKeys)
{
    const TKeys& keys = *static_cast<TKeys*>(AKeys);
    return keys.at(A).compare(keys.at(B));
}

struct TPlaylistSamples {
    std::string Folder;
    TNUXStringList Roots;

    TPlaylistSamples()
    {
        // The units must run before FileManagerInstance() is used below; the destructor stops them
        // after the files are removed.
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersUnit,
                    &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit, &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit,
                    &ORVOFileManagerUnit, &NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit,
                    &ORVOPlaylistsStorageUnit});
        // Registers the mask that the generated names, such as "100 song.mp3", match. It has to be
        // known before a playlist scans the folder.
        FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
        // mkdtemp replaces the six X's in place, so Folder holds the real path afterwards. It
        // returns null on failure, and then there is nothing to measure.
        Folder = (fs::temp_directory_path() / "orvobenchv3plXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        for (int d = 0; d < Folders; ++d) {
            const std::string sub = Folder + "/music/" + std::to_string(d);
            // The first call also creates the "music" folder above the numbered ones. The files
            // put into them are empty.
            fs::create_directories(sub);
            // Names in reverse, so that the sort has work to do.
            for (int f = 0; f < FilesPerFolder; ++f)
                std::ofstream(sub + "/" + std::to_string(FilesPerFolder - f) + " song.mp3");
        }
        // Only the common root is listed; the 100 folders below it are reached through
        // psaoRecursiveScan.
        Roots.Add(Utf8ToString(Folder + "/music"));
    }
    ~TPlaylistSamples()
    {
        fs::remove_all(Folder);
        StopUnits();
    }
};

TPlaylistSamples& Samples()
{
    // A static object, so its destructor removes the temporary folder at normal program exit;
    // std::abort skips that.
    static TPlaylistSamples samples;
    return samples;
}

// The caller owns the playlist and must Free it. Grouping is set up here, before any file is
// added, so that the adding itself has to group.
TORVOPlaylistStorage* NewPlaylist()
{
    auto* playlist = New<TORVOPlaylistStorage>(nullptr);
    playlist->Initialize(u"Bench", u"");
    playlist->Settings()->SetFlag(psfDefaultGrouping, false);
    playlist->Settings()->SetFlag(psfGroupItems, true);
    playlist->Settings()->GroupFormatLine = u"%D";
    return playlist;
}

void BM_AddAndSort(benchmark::State& state)
{
    TPlaylistSamples& samples = Samples();
    auto ourBest = TBenchClock::duration::max(), theirBest = TBenchClock::duration::max();
    for (auto _ : state) {
        TORVOPlaylistStorage* playlist = NewPlaylist();
        TNUXStringList files;
        // Add gets a fresh copy of the roots each time, so the shared list stays as it was.
        files.Assign(&samples.Roots);
        playlist->Add(&files, psaoNoThreading | psaoRecursiveScan, -1);
        // The items are counted straight after Add, which relies on psaoNoThreading. There must be
        // exactly 10,000 items and at least one group per folder.
        if (playlist->GetCount() != Folders * FilesPerFolder || playlist->Groups()->Count() < Folders)
            std::abort();
        // Formatting the keys and running the reference sort stay outside the benchmark's own
        // time.
        state.PauseTiming();
        TKeys keys;
        std::vector<const TORVOPlaylistItem*> items;
        for (Integer i = 0; i < playlist->GetCount(); ++i) {
            TORVOPlaylistItem* item = playlist->GetItem(i);
            // Keys are formatted once per item, so both sorts compare through the same map lookups
            // and neither pays for the template.
            keys[item] = playlist->FormatItem(SortTemplate, item, 2);
            items.push_back(item);
        }
        theirBest = std::min(theirBest, BestTime(
                                            [&] {
                                                // Sorts a copy, so items keeps the playlist's order
                                                // from before the sort. The copying counts in the
                                                // reference's time.
                                                std::vector<const TORVOPlaylistItem*> order = items;
                                                std::stable_sort(order.begin(), order.end(), [&](auto A, auto B) {
                                                    return keys.at(A).compare(keys.at(B)) < 0;
                                                });
                                                benchmark::DoNotOptimize(order.data());
                                            },
                                            1));
        state.ResumeTiming();
        // The sort is timed by its own clock for the counter, and also counts in the benchmark's
        // time together with the adding.
        const TBenchClock::time_point start = TBenchClock::now();
        playlist->Sort(&CompareByKey, &keys);
        ourBest = std::min(ourBest, TBenchClock::now() - start);
        state.PauseTiming();
        // The pointers in keys and items dangle from here on; both containers are rebuilt in the
        // next iteration.
        Free(playlist);
        state.ResumeTiming();
    }
    // Best of three iterations on each side: 6 ms for the reference against 3 ms for ours would
    // give 2.
    state.counters["sort_vs_std_stable_sort"] = double(theirBest.count()) / double(ourBest.count());
    state.SetItemsProcessed(state.iterations() * Folders * FilesPerFolder);
}

} // namespace

BENCHMARK(BM_AddAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);
