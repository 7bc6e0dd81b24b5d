// A playlist of real files: expanded from folders through the file manager,
// tagged, grouped by folder, sorted, shuffled and played through, reporting
// once per outermost bracket.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.Core.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.OggVorbis.h"
#include "Media/QEM.FileFormats.WavPack.h"
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"
#include "Media/QEM.Tags.VorbisComments.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Storage.Tasks.h"
#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestData.h"

namespace {

using TChanges = TORVOPlaylistStorageChanges;

// Works on real files in two folders: three in "Album A" and four in "Album B". The counts 3, 4
// and 7 in the tests below come from the lists in SetUp and must change with them.
class PlaylistFilesTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        // The tag and format units start ahead of the statement that builds the "Audio" list,
        // because that list is made of the extensions the tags manager reports.
        StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                    &QEMTagsVorbisCommentsUnit, &QEMFileFormatsMP3Unit, &QEMFileFormatsFLACUnit,
                    &QEMFileFormatsOggVorbisUnit, &QEMFileFormatsOPUSUnit, &QEMFileFormatsWavPackUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit});
        FileManagerInstance()->KnownFormats()->Add(u"Audio", TagsManager()->SupportExts(), ffcAudio);
        // The clock answers 3 at every call, so what is drawn from it comes out the same in each
        // run.
        SetPlaylistRandomClock([]() -> UInt64 { return 3; });
        const std::string media = TestDataFolder() + "/media/";
        const std::vector<std::pair<std::string, std::vector<std::string>>> albums = {
            {"Album A", {"tone.flac", "tone.ogg", "v24.mp3"}},
            {"Album B", {"cbr.mp3", "vbr.mp3", "tone.opus", "tone.wv"}}};
        // Both file system calls throw on failure, so a missing media file ends the set-up at once
        // instead of leaving a shorter playlist for the tests to count.
        for (const auto& [folder, names] : albums) {
            std::filesystem::create_directories(Folder.Native(folder));
            for (const std::string& name : names)
                std::filesystem::copy_file(media + name, Folder.Native(folder) + "/" + name);
        }
    }
    void TearDown() override
    {
        // The clock is set through a free function and not kept in the fixture, so it would stay
        // in force for later tests if it were not taken back here.
        SetPlaylistRandomClock(nullptr);
        PlaylistTest::TearDown();
    }

    // Runs one outermost bracket of work and answers the one report it made.
    TChanges OneReport(const std::function<void()>& AWork)
    {
        // Only the growth of the list counts, so reports made by earlier steps do no harm. When
        // the growth is not exactly one, the answer is an empty set, and a caller that looks for a
        // change in it fails as well.
        const size_t before = Recorder->ChangeReports().size();
        AWork();
        const std::vector<TChanges> reports = Recorder->ChangeReports();
        EXPECT_EQ(reports.size(), before + 1);
        return reports.size() == before + 1 ? reports.back() : TChanges();
    }
    UnicodeString FolderOf(Integer AIndex) const
    {
        // The name is cut twice: "/x/Album A/tone.flac" becomes "/x/Album A", and the part after
        // its last slash is "Album A". A file name without a slash does not fit here.
        UnicodeString name = Item(AIndex)->FileName();
        name.resize(name.rfind(u'/'));
        return name.substr(name.rfind(u'/') + 1);
    }

    // As a member it lives until the fixture is destroyed, so the files are still there while
    // TearDown runs.
    TTestFolder Folder{"orvo-playlist-files"};
};

} // namespace

TEST_F(PlaylistFilesTest, FoldersBecomeGroupedSortedShuffledPlaylistsThatPlayThrough)
{
    // "Album B" is named first, against the alphabet, so that the sorting further down has an
    // order to change.
    TNUXStringList folders;
    folders.Add(Folder.Path("Album B"));
    folders.Add(Folder.Path("Album A"));
    // With psaoNoThreading the entries are in place when Add returns. OneReport needs this, as it
    // compares the number of reports right after the call.
    TChanges changes = OneReport([&] { Storage->Add(&folders, {psaoNoThreading, psaoRecursiveScan}, -1, 0); });
    EXPECT_TRUE(changes.Contains(pscStatistic) && changes.Contains(pscVisibleItems));
    // This check stops the test, since the steps below ask for items by fixed indexes up to 6.
    ASSERT_EQ(Storage->ItemsCount(), 7);
    EXPECT_EQ(FolderOf(0), u"Album B");

    // Groups by folder.
    ASSERT_EQ(Storage->Groups()->Count(), 2);
    EXPECT_EQ(Storage->Groups()->Items(0)->Name(), Folder.Path("Album B"));
    EXPECT_EQ(Storage->Groups()->Items(0)->Links()->Count(), 4);
    EXPECT_EQ(Storage->Groups()->Items(1)->Links()->Count(), 3);

    // Tags read in one bracket, as a tag scan does: one report of the changed
    // information.
    changes = OneReport([&] {
        // Without this bracket each of the seven assignments could report by itself, and OneReport
        // accepts only one report.
        Storage->BeginUpdate();
        for (TORVOPlaylistItem* item : *Storage->Items()) {
            // A new record for each entry keeps the tags of one file from showing up in the next.
            TKUBFileInfo record;
            EXPECT_TRUE(FileManagerInstance()->FileGetInfo(item->FileName(), &record)) << StringToUtf8(item->FileName());
            record.SetFileName(item->FileName());
            item->Assign(&record);
        }
        Storage->EndUpdate();
    });
    EXPECT_TRUE(changes.Contains(pscTrackInfo));
    // The entry is looked up by its name because the order of the files inside a folder has not
    // been checked up to here.
    EXPECT_EQ(Item(Storage->Items()->Find(Folder.Path("Album A/tone.flac"), 0))->Title(), u"T\u00EDtulo");
    EXPECT_GT(Storage->ContentInfo().Total.Duration, 0);

    // Sorted by folder, disk, track and name: Album A first, the groups follow.
    changes = OneReport([&] { Storage->SortByFileName(); });
    EXPECT_TRUE(changes.Contains(pscStatistic) && changes.Contains(pscVisibleItems));
    EXPECT_EQ(Storage->SortingTemplate(), u"%D %DN %TN %F");
    for (Integer i = 0; i < 7; ++i)
        EXPECT_EQ(FolderOf(i), i < 3 ? u"Album A" : u"Album B") << i;
    // The pointers are compared, not the names: the first group must now begin with the very entry
    // that leads the sorted list.
    EXPECT_EQ(Storage->Groups()->Items(0)->Links()->First(), Item(0));
    // The order is kept as text, so that sorting a list that is already sorted can be shown to
    // move nothing.
    const UnicodeString sorted = Names();
    Storage->SortByFileName();
    EXPECT_EQ(Names(), sorted);

    // Shuffled: every entry once per cycle, one report per step.
    Storage->SetPlaybackQueueShuffled(true);
    // An insertion that finds the pointer already present answers false, so an entry played twice
    // in a cycle fails at that step.
    std::set<TORVOPlaylistItem*> played;
    TORVOPlaylistItem* item = Storage->FindNext(nullptr, ntsmGetFirst, true);
    TORVOPlaylistItem* last = nullptr;
    while (item) {
        EXPECT_TRUE(played.insert(item).second);
        // The cursor has to move before the next search, because ntsmNextAfterCursor goes on from
        // it. The whole set is compared, so any change reported besides the cursor fails too.
        EXPECT_EQ(OneReport([&] { Storage->SetPlayingItem(item); }), TChanges{pscPlaybackCursor});
        last = item;
        item = Storage->FindNext(nullptr, ntsmNextAfterCursor, true);
    }
    EXPECT_EQ(played.size(), 7u);
    // The loop ended because nothing followed the seventh entry. Asking for the first one now
    // begins another cycle.
    TORVOPlaylistItem* next = Storage->FindNext(nullptr, ntsmGetFirst, true);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, last) << "a new cycle starts elsewhere";
    // The cursor still stands on the last entry of the finished cycle, so the answer 1 shows that
    // this search counts from the entry it is given, which has place 0.
    EXPECT_EQ(Storage->FindNext(next, ntsmNextAfterItem, true)->PlaybackQueueIndex(), 1);
}

namespace {

class PlaylistBackgroundTest : public PlaylistFilesTest {
protected:
    void SetUp() override
    {
        PlaylistFilesTest::SetUp();
        // With this on, an addition is followed by a tag scan without a call to Scan. The tests
        // below rely on it when they add files and then wait for a scan to end.
        PlaylistCommonSettings()->SetAutoScanPlaylists(true);
    }
    // Waits, serving the tasks' calls, until the playlist reported the end of a tag scan.
    bool WaitForScanEnd()
    {
        // Nothing sets this event, so each wait runs for its full time. With 2000 waits of 5 ms
        // the method gives up after about ten seconds.
        TNUXEvent never;
        for (int i = 0; i < 2000; ++i) {
            // The whole list is searched, so the end of an earlier scan satisfies it at once. A
            // test that waits for a second scan has to clear the recorder first.
            for (const UnicodeString& report : Recorder->Reports)
                if (report.starts_with(u"scan ends"))
                    return true;
            never.WaitFor(5);
        }
        return false;
    }
    std::vector<UnicodeString> ReportsAfterTheAddition() const
    {
        // The order of the remaining reports is kept, so the caller can check them by index.
        std::vector<UnicodeString> result;
        for (const UnicodeString& report : Recorder->Reports)
            if (report != u"changes 0800" && !report.starts_with(u"lock"))
                result.push_back(report);
        return result;
    }
};

} // namespace

TEST_F(PlaylistBackgroundTest, DroppedFoldersAreAddedInTheBackgroundThenTagScannedWithOneReportAtTheEnd)
{
    // The object comes from New, so the pointer is given Free as its deleter in place of delete.
    std::unique_ptr<TORVOPlaylistController, void (*)(TObject*)> controller(New<TORVOPlaylistController>(), &Free);
    TNUXStringList folders;
    folders.Add(Folder.Path("Album B"));
    folders.Add(Folder.Path("Album A"));
    // Reports made during the set-up would shift the indexes checked below.
    Recorder->Clear();
    ASSERT_TRUE(controller->AddFiles(&folders, false, Storage, -1, false));
    EXPECT_EQ(Storage->ItemsCount(), 0) << "the entries come from the adding task";
    ASSERT_TRUE(WaitForScanEnd());
    ASSERT_EQ(Storage->ItemsCount(), 7);
    // Dropped folders are sorted; the first file of the first dropped one has the focus.
    EXPECT_EQ(FolderOf(2), u"Album A");
    // The three files of "Album A" take the indexes 0 to 2, so 3 is the first file of "Album B",
    // the folder dropped first.
    EXPECT_EQ(FolderOf(3), u"Album B");
    EXPECT_EQ(Storage->FocusedObject(), Item(3));
    // One report for the arrival, the scan's begin and end, one report of what it read.
    const std::vector<UnicodeString> reports = ReportsAfterTheAddition();
    // The reports are read by index next, so a wrong count has to stop the test here.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[1], u"scan begins");
    // The number is made from the set itself, as four hexadecimal digits, so no bit value is
    // written into the test.
    EXPECT_EQ(reports[2], u"changes " + IntToHex(Int64(TChanges{pscTrackInfo, pscStatistic, pscVisibleItems}.Bits()), 4));
    EXPECT_EQ(reports[3], u"scan ends changed");
    const Integer flac = Storage->Items()->Find(Folder.Path("Album A/tone.flac"), 0);
    ASSERT_GE(flac, 0);
    EXPECT_EQ(Item(flac)->Title(), u"T\u00EDtulo");
    EXPECT_GT(Storage->ContentInfo().Total.Duration, 0);
    for (TORVOPlaylistItem* item : *Storage->Items())
        EXPECT_FALSE(item->IsDead() || item->NeedUpdateInfo()) << StringToUtf8(item->FileName());
}

TEST_F(PlaylistBackgroundTest, TagScanMarksMissingFilesDeadNeverRemoteOnesAndSmartScansSkipKnownEntries)
{
    const UnicodeString known = Folder.Path("Album A/tone.ogg");
    // The order of these additions fixes the indexes used below: 0 is readable, 1 is the known
    // one, 2 does not exist on disk and 3 is a URL.
    TNUXStringList files;
    files.Add(Folder.Path("Album A/tone.flac"));
    files.Add(known);
    files.Add(Folder.Path("Album A/gone.mp3"));
    files.Add(u"http://radio.example/live");
    Storage->AddNoExpand(&files, {}, -1, 0);
    // The known entry has a duration and a sample rate: a smart scan leaves it.
    Storage->BeginUpdate();
    // A sample rate of 1 fits no real file, so the last check can tell a value read from the file
    // from the one planted here. The title "Kept" serves in the same way.
    Item(1)->StreamInfo.Duration = 1;
    Item(1)->StreamInfo.SampleRate = 1;
    Item(1)->SetTitle(u"Kept");
    Storage->EndUpdate();
    ASSERT_TRUE(WaitForScanEnd());
    EXPECT_EQ(Item(0)->Title(), u"T\u00EDtulo");
    EXPECT_EQ(Item(1)->Title(), u"Kept");
    EXPECT_TRUE(Item(2)->IsDead());
    EXPECT_FALSE(Item(3)->IsDead());

    // The end of the first scan is still recorded, and WaitForScanEnd would return at once without
    // this.
    Recorder->Clear();
    Storage->Scan(pssmReloadAll);
    ASSERT_TRUE(WaitForScanEnd());
    EXPECT_NE(Item(1)->Title(), u"Kept");
    EXPECT_GT(Item(1)->StreamInfo.SampleRate, 1u);
}

TEST_F(PlaylistBackgroundTest, AFolderWithoutFilesFocusesNothingAndAPlaylistThatGoesGetsNothing)
{
    std::filesystem::create_directories(Folder.Native("Empty"));
    TNUXStringList folders;
    folders.Add(Folder.Path("Empty"));
    folders.Add(Folder.Path("Album A"));
    // The focus is asked for, but the first folder has no file to give it to. It is not passed on
    // to the first file of "Album A", as the null below shows.
    Storage->Add(&folders, {psaoRecursiveScan, psaoSetFocus}, -1, 0);
    ASSERT_TRUE(WaitForScanEnd());
    EXPECT_EQ(Storage->ItemsCount(), 3);
    EXPECT_EQ(Storage->FocusedObject(), nullptr);

    // Freed while its adding task runs: the task forgets it and adds nothing.
    TORVOPlaylistStorage* other = Manager->AddStorage();
    other->Add(&folders, {psaoRecursiveScan}, -1, 0);
    // The pointer must not be used after this. The task started on the line above may still be at
    // work.
    Manager->StorageList()->Remove(other);
    TNUXEvent never;
    // The wait gives the orphaned task time to run and to have its calls served. The count after
    // it shows that its files did not land in the remaining playlist either.
    never.WaitFor(200);
    EXPECT_EQ(Storage->ItemsCount(), 3);
}

TEST_F(PlaylistBackgroundTest, AStoppedTagScanEndsCancelledAndLeavesTheRestUnread)
{
    TNUXStringList files;
    // Far more entries than the scan reads between its first one and the stop.
    for (int i = 0; i < 30000; ++i)
        files.Add(Folder.Path("Album B/cbr.mp3"));
    Storage->AddNoExpand(&files, {}, -1, 0);
    TNUXEvent never;
    // The scan's begin is awaited for about two seconds, 2000 waits of 1 ms, and must be found as
    // the exact text.
    for (int i = 0; i < 2000 && std::find(Recorder->Reports.begin(), Recorder->Reports.end(), u"scan begins") ==
                                    Recorder->Reports.end();
         ++i)
        never.WaitFor(1);
    ASSERT_TRUE(Storage->IsScanning());
    // The stop has to come after at least one entry was read. Otherwise the final report would
    // have no reason to say "changed", and the last check on entry 0 would fail.
    for (int i = 0; i < 2000 && Item(0)->NeedUpdateInfo(); ++i)
        never.WaitFor(1);
    // Stopped for good: no rescan after it.
    PlaylistCommonSettings()->SetAutoScanPlaylists(false);
    // The checks follow without a wait: when ScanStop returns, the scan is over and its end is
    // already reported.
    Storage->ScanStop();
    EXPECT_FALSE(Storage->IsScanning());
    ASSERT_FALSE(Recorder->Reports.empty());
    EXPECT_EQ(Recorder->Reports.back(), u"scan ends changed canceled");
    // The last entry still unread shows that the scan was cut short and did not merely finish
    // before the stop.
    EXPECT_TRUE(Item(Storage->ItemsCount() - 1)->NeedUpdateInfo());
    EXPECT_FALSE(Item(0)->NeedUpdateInfo());
}

namespace {

// On the first scan's begin, drops more files and waits, serving the main
// thread's calls, until they arrived: their arrival stops that scan from
// inside its own call into the main thread.
class TDropOnScanBegin : public TNUXInterfacedObject, public virtual IORVOPlaylistStorageScanningListener {
    DECLARE_CLASS(TDropOnScanBegin, TNUXInterfacedObject)
public:
    void StorageScanningBegin(TORVOPlaylistStorage* AStorage) override
    {
        ++Begins;
        // Only the first scan causes a drop. Without this test the rescan would drop files again
        // and be stopped in turn. The count is raised before the wait below, so a begin served
        // during that wait already sees 2.
        if (Begins != 1)
            return;
        const Integer before = AStorage->ItemsCount();
        AStorage->Add(Second, {psaoRecursiveScan}, -1, 0);
        TNUXEvent never;
        // The loop gives up after about ten seconds. The callback then returns with ArrivedInside
        // false, and the test fails on that instead of waiting on.
        for (int i = 0; i < 2000 && AStorage->ItemsCount() == before; ++i)
            never.WaitFor(5);
        ArrivedInside = AStorage->ItemsCount() > before;
    }
    void StorageScanningProgress(TORVOPlaylistStorage*) override {}
    void StorageScanningEnd(TORVOPlaylistStorage*, bool, bool ACanceled) override
    {
        ++Ends;
        // The flag adds 0 or 1, so this counts the cancelled scans among the ends.
        Cancelled += ACanceled;
    }

    // Not owned. The test has to set it before the first scan begins and keep the list alive while
    // scans may call in.
    TNUXStringList* Second = nullptr;
    int Begins = 0;
    int Ends = 0;
    int Cancelled = 0;
    bool ArrivedInside = false;
};
IMPLEMENT_CLASS(TDropOnScanBegin, [](TClassBuilder<TDropOnScanBegin>& c) {
    c.Implements<IORVOPlaylistStorageScanningListener>();
})

// Ends the process when the main thread is stuck, so that a dead-lock fails
// the run instead of hanging it.
class TWatchdog {
public:
    explicit TWatchdog(int ASeconds)
        : FThread([this, ASeconds] {
              std::unique_lock lock(FMutex);
              // The predicate guards against stray wake-ups and against a release that comes
              // before the wait begins. The result is false only when the time ran out without a
              // release.
              if (!FDone.wait_for(lock, std::chrono::seconds(ASeconds), [this] { return FReleased; })) {
                  fprintf(stderr, "dead-locked: the main thread did not come back\n");
                  std::abort();
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            // The lock is given up before the join. The thread needs this mutex to come out of its
            // wait, so holding it across the join would block both.
            std::lock_guard lock(FMutex);
            FReleased = true;
        }
        FDone.notify_one();
        FThread.join();
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FReleased = false;
    // Declared last, so the mutex, the condition and the flag exist before the thread starts to
    // use them.
    std::thread FThread;
};

} // namespace

TEST_F(PlaylistBackgroundTest, ADropServedInsideTheScansOwnCallStopsItWithoutWaitingAndTheRescanFollows)
{
    TNUXStringList first, second;
    first.Add(Folder.Path("Album A"));
    second.Add(Folder.Path("Album B"));
    TComPtr<TDropOnScanBegin> dropper(New<TDropOnScanBegin>());
    dropper->Second = &second;
    Storage->Listeners()->Add(static_cast<IORVOPlaylistStorageScanningListener*>(dropper.Get()));
    // Sixty seconds are more than the ten of the listener's wait and the twenty of waitFor
    // together, so a scan that is merely slow fails in a check before the process is ended.
    TWatchdog watchdog(60);
    Storage->Add(&first, {psaoRecursiveScan}, -1, 0);
    TNUXEvent never;
    // The condition is asked once more after the loop, so one that came true during the last wait
    // still counts.
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 4000 && !done(); ++i)
            never.WaitFor(5);
        return done();
    };
    // Two begins and two ends are awaited, since the stopped scan and the rescan each report both.
    // IsScanning makes sure that no further one is running.
    ASSERT_TRUE(waitFor([&] { return dropper->Begins >= 2 && dropper->Ends >= 2 && !Storage->IsScanning(); }));
    EXPECT_TRUE(dropper->ArrivedInside) << "the second drop arrived while the first scan began";
    EXPECT_EQ(dropper->Cancelled, 1) << "the first scan ended cancelled, the rescan ran through";
    ASSERT_EQ(Storage->ItemsCount(), 7);
    for (TORVOPlaylistItem* item : *Storage->Items())
        EXPECT_FALSE(item->NeedUpdateInfo()) << StringToUtf8(item->FileName());
    // The playlist outlives the locals of this test, so the listener is taken out before it and
    // its list go.
    Storage->Listeners()->Remove(static_cast<IORVOPlaylistStorageScanningListener*>(dropper.Get()));
}
