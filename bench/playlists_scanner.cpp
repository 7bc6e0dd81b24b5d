// The playlists' background work over real files: the files scanner's find
// pass over a tree of 10,000 files beside std::filesystem's recursive walk
// with the same extension filter, and a tag scan of a playlist of 1,000
// tagged files beside TagLib's FileRef of each. Counters are the
// reference's best time over ours (above 1 is faster).
#include <benchmark/benchmark.h>
#include <taglib/fileref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/BestTime.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "Playlists/ORVO.Playlists.Storage.Tasks.h"

namespace {

namespace fs = std::filesystem;
constexpr int TaggedFileCount = 1000;
constexpr int TreeFolders = 100;
// Each folder also gets as many .txt files, so the tree holds 100 * 100 * 2 = 20,000 files, and
// 10,000 of them match the filter. Both find passes abort on another count, so these constants
// must stay in step with the loops that build the tree.
constexpr int TreeFilesPerFolder = 100;

// The overrides do nothing, and a deletion is confirmed without asking, so a storage can be
// filled, scanned and removed with no player behind it.
class TBenchScanManager : public TORVOPlaylistStorageManager {
    DECLARE_CLASS(TBenchScanManager, TORVOPlaylistStorageManager)
public:
    bool DoConfirmDeletion(TORVOPlaylistStorage*, TNUXStringList*, bool) override { return true; }
    void DoDeletePlayingItem(bool, TORVOPlaylistItem*, bool&) override {}
    void DoPlaybackRequest(TObject*) override {}
    void DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage*) override {}
    void DoStoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void DoAddToQueue(TORVOPlaylistItems*) override {}
    void DoItemRemoving(TORVOPlaylistItem*) override {}
    void DoStorageClearing(TORVOPlaylistStorage*) override {}
};
IMPLEMENT_CLASS(TBenchScanManager)

// The find pass alone, checking what it found.
class TFindOnlyScanner : public TORVOFilesScanner {
    DECLARE_CLASS(TFindOnlyScanner, TORVOFilesScanner)
public:
    using TORVOFilesScanner::TORVOFilesScanner;

protected:
    void StepProcess() override
    {
        // Replaces the processing step, so the list is only counted and not put into a playlist. A
        // .txt file let through or a folder missed changes the count and ends the run, so no time
        // is reported for a wrong result.
        if (FFoundFiles->Count() != TreeFolders * TreeFilesPerFolder)
            std::abort();
    }
};
IMPLEMENT_CLASS(TFindOnlyScanner)

struct TScannerSamples {
    std::string Folder;
    std::vector<std::string> TaggedNative;
    TNUXStringList Tagged;
    UnicodeString Tree;
    // Starts as null because the manager is created only at the end of the constructor, after the
    // units are started.
    std::unique_ptr<TBenchScanManager, void (*)(TObject*)> Manager{nullptr, &Free};

    TScannerSamples()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. The
        // variable is set before the units start, so they see the scratch folder from the
        // beginning; if mkdtemp fails, it keeps its old value.
        static char runtime[] = "/tmp/orvo-bench-scanner-XXXXXX";
        if (mkdtemp(runtime))
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                    &NUXDataBroadcasterUnit, &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsStorageHelpersUnit, &QEMCoreUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit,
                    &QEMTagsAPEv2Unit, &QEMFileFormatsMP3Unit, &ORVOFileManagerUnit});
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3;", ffcAudio);
        // With room for one entry, a pass over 1,000 different files can't be answered from the
        // infos cached by the pass before.
        FileManagerInstance()->FileInfoCache()->SetCapacity(1);
        Folder = (fs::temp_directory_path() / "orvobenchscanXXXXXX").string();
        if (!mkdtemp(Folder.data()))
            std::abort();
        fs::create_directory(Folder + "/tagged");
        for (int i = 0; i < TaggedFileCount; ++i) {
            // Both lists name the same copies in the same order: native paths for TagLib,
            // UnicodeString for the playlist.
            TaggedNative.push_back(Folder + "/tagged/" + std::to_string(i) + ".mp3");
            fs::copy_file(ORVO_MEDIA_DATA "/v24.mp3", TaggedNative.back());
            Tagged.Add(Utf8ToString(TaggedNative.back()));
        }
        for (int d = 0; d < TreeFolders; ++d) {
            // Spreads the folders over two levels, ten under each of ten parents: d = 37 gives
            // tree/7/37. Both walks therefore have to recurse.
            const std::string sub = Folder + "/tree/" + std::to_string(d % 10) + "/" + std::to_string(d);
            fs::create_directories(sub);
            for (int f = 0; f < TreeFilesPerFolder; ++f) {
                // The temporary stream creates an empty file and closes it at once. The find
                // passes look at names only, so no content is needed.
                std::ofstream(sub + "/" + std::to_string(f) + ".mp3");
                std::ofstream(sub + "/" + std::to_string(f) + ".txt");
            }
        }
        Tree = Utf8ToString(Folder + "/tree");
        Manager.reset(New<TBenchScanManager>());
    }
    ~TScannerSamples()
    {
        // The manager goes first, while the units it was created under are still running; they are
        // stopped last.
        Manager.reset();
        fs::remove_all(Folder);
        StopUnits();
    }
};

TScannerSamples& Samples()
{
    // Built on the first call and shared by both benchmarks, so whichever runs first pays for the
    // setup, outside its measured loop.
    static TScannerSamples samples;
    return samples;
}

void BM_ScannerFindPass(benchmark::State& state)
{
    TORVOFileManagerExpandAttributes attributes;
    attributes.Add(u"ScanForExts", u"*.mp3;");
    attributes.Add(u"Recursive", true);
    TNUXStringList roots;
    roots.Add(Samples().Tree);
    // Runs the scanner on the calling thread, so the call returns when the pass is done and the
    // local roots and attributes outlive it. Each run needs a new scanner object.
    auto find = [&] { TaskDispatcher()->RunInCurrentThread(New<TFindOnlyScanner>(nullptr, &roots, &attributes)); };
    const auto walk = BestTime(
        [] {
            int count = 0;
            for (const auto& entry : fs::recursive_directory_iterator(Samples().Folder + "/tree"))
                count += entry.is_regular_file() && entry.path().extension() == ".mp3";
            if (count != TreeFolders * TreeFilesPerFolder)
                std::abort();
        },
        3);
    // Starts at the largest duration so that the first sample replaces it. One run per iteration
    // over three iterations matches the three runs given to the reference.
    auto best = TBenchClock::duration::max();
    for (auto _ : state)
        best = std::min(best, BestTime(find, 1));
    state.counters["vs_filesystem"] = double(walk.count()) / double(best.count());
}

void BM_TagScan(benchmark::State& state)
{
    auto* storage = New<TORVOPlaylistStorage>(Samples().Manager.get());
    Samples().Manager->StorageList()->Add(storage);
    storage->AddNoExpand(&Samples().Tagged, {}, -1, 0);
    const auto taglib = BestTime(
        [] {
            for (const std::string& file : Samples().TaggedNative) {
                TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Average);
                benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
            }
        },
        3);
    auto best = TBenchClock::duration::max();
    for (auto _ : state)
        best = std::min(best, BestTime(
                                  [&] {
                                      // The same storage is scanned in every iteration, so the
                                      // mode has to reload entries that the first one already
                                      // filled.
                                      TaskDispatcher()->RunInCurrentThread(
                                          New<TORVOPlaylistStorageTagsScanTask>(pssmReloadAll, storage));
                                      // Only the first entry is checked, which costs next to
                                      // nothing inside the timed span.
                                      if (storage->GetItem(0)->NeedUpdateInfo())
                                          std::abort();
                                  },
                                  1));
    state.counters["vs_taglib"] = double(taglib.count()) / double(best.count());
    Samples().Manager->StorageList()->Remove(storage);
}

} // namespace

BENCHMARK(BM_ScannerFindPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TagScan)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
