// A playlist of 100,000 tagged entries in 2,000 folders: inserting them,
// regrouping them by "%FileDir", sorting them by "%R" and by
// "%D %DN %TN %F", and 100,000 next-entry lookups in plain and in shuffled
// order. The sorts are set beside std::stable_sort of the same entries over
// keys computed beforehand, the lookups beside std::map::upper_bound over the
// same queue indexes, each in the same run and reported as the ratio of the
// best times (above 1 is faster than the reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench/BestTime.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "platform/rtl/NumberText.h"

namespace {

constexpr Integer EntryCount = 100000;

class TBenchPlaylistManager : public TORVOPlaylistStorageManager {
    DECLARE_CLASS(TBenchPlaylistManager, TORVOPlaylistStorageManager)
public:
    // As no player is attached, deletions are simply confirmed and the other notifications are
    // dropped, which keeps their cost out of the timings.
    bool DoConfirmDeletion(TORVOPlaylistStorage*, TNUXStringList*, bool) override { return true; }
    void DoDeletePlayingItem(bool, TORVOPlaylistItem*, bool&) override {}
    void DoPlaybackRequest(TObject*) override {}
    void DoPlaybackRequestAfterDeletion(TORVOPlaylistStorage*) override {}
    void DoStoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void DoAddToQueue(TORVOPlaylistItems*) override {}
    void DoItemRemoving(TORVOPlaylistItem*) override {}
    void DoStorageClearing(TORVOPlaylistStorage*) override {}
};
IMPLEMENT_CLASS(TBenchPlaylistManager)

struct TPlaylistBench {
    TPlaylistBench()
    {
        // Must be writable, as mkdtemp replaces the X's in place. The variable is set before the
        // units start, so that they see the scratch folder.
        static char folder[] = "/tmp/orvo-bench-playlists-XXXXXX";
        if (mkdtemp(folder))
            setenv("XDG_RUNTIME_DIR", folder, 1);
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                    &NUXDataBroadcasterUnit, &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsStorageHelpersUnit});
        // A constant takes the place of the changing clock value, so the shuffled order doesn't
        // depend on when the benchmark is run.
        SetPlaylistRandomClock([]() -> UInt64 { return 1; });
        // The fixed seed gives the same entries on every run. The order of the draws below is part
        // of that: adding or moving one changes all the data after it.
        std::mt19937 random(1);
        for (Integer i = 0; i < EntryCount; ++i) {
            auto* info = new TKUBCustomFileInfo();
            // The two numbers are drawn independently, so one album number turns up under many
            // artists, and a folder is a pair of both.
            const Integer artist = Integer(random() % 500), album = Integer(random() % 2000);
            info->SetArtist(u"Artist " + IntToStr(artist));
            info->SetAlbum(u"Album " + IntToStr(album));
            info->SetTitle(u"Title " + IntToStr(Integer(random() % 100000)));
            // The remainder is 0 to 19, so the text runs from "1/20" to "20/20".
            info->SetTrack(IntToStr(Integer(random() % 20 + 1)) + u"/20");
            info->SetDisk(IntToStr(Integer(random() % 2 + 1)));
            info->StreamInfo.Duration = Cardinal(random() % 600000);
            // The tags travel with the entry through this keeper, so the paths need no real files.
            // Artist 12, album 340 and i = 7 give "/music/Artist 12/Album 340/7 Track.mp3"; i
            // keeps every path distinct.
            TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(info));
            Files.Add(u"/music/Artist " + IntToStr(artist) + u"/Album " + IntToStr(album) + u"/" + IntToStr(i) +
                          u" Track.mp3",
                      nullptr, keeper.Get());
        }
    }
    // A playlist of all the entries, grouped or not.
    TORVOPlaylistStorage* NewStorage(bool AGroupMode)
    {
        auto* storage = New<TORVOPlaylistStorage>(Manager.get());
        Manager->StorageList()->Add(storage);
        // The global grouping settings are switched off first so that the storage's own flag
        // decides. Both flags are set before the entries go in, so the insertion already runs in
        // the requested mode.
        storage->Settings()->SetFlag(psfUseGlobalGrouppingSettings, false);
        storage->Settings()->SetFlag(psfGroupMode, AGroupMode);
        storage->AddNoExpand(&Files, {}, -1, 0);
        return storage;
    }
    // Taking the storage off the manager's list is how a benchmark gives it up; the pointer must
    // not be used afterwards.
    void FreeStorage(TORVOPlaylistStorage* AStorage) { Manager->StorageList()->Remove(AStorage); }

    // Every storage is filled from this one list, so all benchmarks start from the same entries in
    // the same order.
    TNUXStringList Files;
    std::unique_ptr<TBenchPlaylistManager, void (*)(TObject*)> Manager{New<TBenchPlaylistManager>(), &Free};
};

TPlaylistBench& Bench()
{
    static TPlaylistBench bench;
    return bench;
}

void BM_Insert(benchmark::State& state)
{
    TPlaylistBench& bench = Bench();
    for (auto _ : state) {
        // The timed part covers creating the storage and setting its flags as well as the
        // insertion; only the removal is left out.
        TORVOPlaylistStorage* storage = bench.NewStorage(false);
        state.PauseTiming();
        bench.FreeStorage(storage);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void BM_RegroupByFolder(benchmark::State& state)
{
    TPlaylistBench& bench = Bench();
    TORVOPlaylistStorage* storage = bench.NewStorage(false);
    for (auto _ : state) {
        storage->Settings()->SetFlag(psfGroupMode, true); // regroups
        state.PauseTiming();
        // A loose lower bound, enough to show that the flag really produced groups.
        if (storage->Groups()->Count() < 1000)
            std::abort();
        // Back to ungrouped with the clock stopped, so that setting the flag in the next iteration
        // is a change again and has work to do.
        storage->Settings()->SetFlag(psfGroupMode, false);
        state.ResumeTiming();
    }
    bench.FreeStorage(storage);
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

// Ours, then std::stable_sort over the keys our formatter gives, of the
// entries in the same first order.
void BM_SortByTemplate(benchmark::State& state, const char16_t* ATemplate)
{
    TPlaylistBench& bench = Bench();
    TORVOPlaylistStorage* storage = bench.NewStorage(false);
    // A copy of the item pointers in insertion order. It restores the list before each sort, and
    // its positions are the numbers the reference sorts.
    const std::vector<TORVOPlaylistItem*> first(storage->Items()->begin(), storage->Items()->end());
    TORVOPlaylistItemFormatter* formatter = New<TORVOPlaylistItemFormatter>();
    // The template must be prepared before the formatter is asked for keys or for their
    // directions.
    formatter->Prepare(ATemplate);
    const std::vector<bool> reversed = formatter->SortKeyReversed();
    std::vector<std::vector<UnicodeString>> keys;
    // keys[i] belongs to first[i]. The keys are built here, outside both timings, so the reference
    // pays for comparing only, while SortByTemplate is handed just the template.
    for (TORVOPlaylistItem* item : first)
        keys.push_back(formatter->SortKey(item));
    Free(formatter);
    auto reference = [&] {
        std::vector<Integer> order(first.size());
        for (Integer i = 0; i < Integer(order.size()); ++i)
            order[size_t(i)] = i;
        // Sorts positions instead of moving the strings. Equal keys compare as not less in both
        // directions, so they keep their first order: keys b, a, b give 1, 0, 2.
        std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) {
            return TKUBFileInfoFormatter::CompareSortKeys(keys[size_t(a)], keys[size_t(b)], reversed) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    };
    const TBenchClock::duration theirs = BestTime(reference, 3);
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, every iteration after the first would sort a list that is already in
        // order.
        storage->Items()->Rearrange(first);
        state.ResumeTiming();
        // Timed by hand because the library reports no best iteration, and the ratio needs one.
        const TBenchClock::time_point start = TBenchClock::now();
        storage->SortByTemplate(ATemplate);
        best = std::min(best, TBenchClock::now() - start);
    }
    state.counters["vs_std_stable_sort"] = double(theirs.count()) / double(best.count());
    bench.FreeStorage(storage);
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

// Walks the whole playback order entry by entry.
void BM_NextEntryLookups(benchmark::State& state, bool AShuffled)
{
    TPlaylistBench& bench = Bench();
    TORVOPlaylistStorage* storage = bench.NewStorage(false);
    // Must come before the map is built, because the map takes the queue indexes as they stand at
    // that moment.
    storage->SetPlaybackQueueShuffled(AShuffled);
    std::map<Integer, TORVOPlaylistItem*> byIndex;
    for (TORVOPlaylistItem* item : *storage->Items())
        byIndex.emplace(item->PlaybackQueueIndex(), item);
    auto reference = [&] {
        Integer steps = 0;
        // Each step searches anew from the last key, as FindNext is called anew for each entry.
        // Indexes 0, 1, 2 give upper_bound(-1) = 0, then 1, then 2, then the end: three steps.
        for (auto it = byIndex.upper_bound(-1); it != byIndex.end(); it = byIndex.upper_bound(it->first))
            ++steps;
        // emplace drops a repeated key and the search starts above -1, so a full count also proves
        // that the queue indexes are distinct and not negative.
        if (steps != EntryCount)
            std::abort();
    };
    const TBenchClock::duration theirs = BestTime(reference, 3);
    TBenchClock::duration best = TBenchClock::duration::max();
    for (auto _ : state) {
        const TBenchClock::time_point start = TBenchClock::now();
        Integer steps = 0;
        // Null as the start asks for the first entry, and each result is the start of the next
        // lookup. The walk relies on null after the last entry; a skipped or repeated entry shows
        // up in the count below.
        for (TORVOPlaylistItem* item = storage->FindNext(nullptr, ntsmNextAfterItem, true); item;
             item = storage->FindNext(item, ntsmNextAfterItem, true))
            ++steps;
        best = std::min(best, TBenchClock::now() - start);
        if (steps != EntryCount)
            std::abort();
    }
    state.counters["vs_std_map"] = double(theirs.count()) / double(best.count());
    bench.FreeStorage(storage);
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

} // namespace

BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegroupByFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
// The second argument becomes part of the benchmark's name, as in BM_SortByTemplate/artist, and
// the rest is passed to the function.
BENCHMARK_CAPTURE(BM_SortByTemplate, artist, u"%R")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SortByTemplate, file_name, u"%D %DN %TN %F")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_NextEntryLookups, plain, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_NextEntryLookups, shuffled, true)->Unit(benchmark::kMillisecond)->Iterations(3);
