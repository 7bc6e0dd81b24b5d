/*
 * Exercises the playlist itself: edits, the reports they cause, focus, playback requests, naming
 * and the background scan. The pattern throughout is to prepare the entries, clear the Recorder or
 * the Manager's Log, make one change and compare what was written. Changes are gathered in
 * BeginUpdate and EndUpdate brackets, and listeners hear one lock report, the combined changes and
 * an unlock report. The scan test adds a second thread: its task reaches the playlist's scan steps
 * through the main thread, so the main thread has to keep serving calls while it waits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "tests/Playlists/PlaylistTestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

using TChanges = TORVOPlaylistStorageChanges;

// The bit values every listener and the plug-in interface rely on.
static_assert(TChanges{pscName}.Bits() == 1 && TChanges{pscStatistic}.Bits() == 512 &&
              TChanges{pscModified}.Bits() == 2048 && TChanges{pscMakeVisible}.Bits() == 4096);
// The mask lacks 0x002, the bit for selection, and 0x100, the one for focus, so neither marks the
// playlist as modified. Adding a bit here changes which edits count as unsaved work.
static_assert(PlaylistModifyingChanges.Bits() == 0x47D);

class PlaylistStorageTest : public PlaylistTest {
protected:
    // Changes the playlist and answers whether it became modified.
    bool Modifies(const std::function<void()>& AChange)
    {
        // Reset before the Recorder is cleared, so a report caused by the reset is dropped.
        // Afterwards the Recorder holds only the reports of AChange, which some callers look at.
        Storage->SetModified(false);
        Recorder->Clear();
        AChange();
        return Storage->Modified();
    }
};

// The tag scan of the test: says it began, writes entries' titles from the
// pool thread until it is cancelled, then ends, each step on the main thread.
class TStorageTestScanTask : public TNUXTask {
    DECLARE_CLASS(TStorageTestScanTask, TNUXTask)
public:
    // Neither pointer is owned: the playlist and its event have to outlive the task.
    TStorageTestScanTask(TORVOPlaylistStorage* AStorage, TNUXEvent* ABegan) : FStorage(AStorage), FBegan(ABegan) {}

protected:
    void Execute() override
    {
        // Waits until the main thread has run the step, so the main thread must be serving calls
        // by now.
        TNUXMainThread::RunImmediately([this] { FStorage->ScanningBegin(); });
        // The entries' own reports from here are dropped.
        FStorage->GetItem(0)->SetTitle(u"Scanned");
        // Raised only after the scan has begun and a first title is written, so whoever waited for
        // it can count on both.
        FBegan->Signal();
        // Has no end of its own: only cancelling stops it, which makes sure that a scan is still
        // running when a test edits the playlist.
        for (Integer round = 1; !Canceled(); ++round) {
            FStorage->GetItem(0)->SetTitle(u"Scanned " + IntToStr(round));
            Sleep(1);
        }
        // Still runs after cancelling, and on the main thread. The first argument says that
        // entries were changed, the second that the scan was cut short.
        TNUXMainThread::RunImmediately([this] { FStorage->ScanningEnd(true, Canceled()); });
    }

private:
    TORVOPlaylistStorage* FStorage;
    TNUXEvent* FBegan;
};
IMPLEMENT_CLASS(TStorageTestScanTask)

class TScanningTestStorage : public TORVOPlaylistStorage {
    DECLARE_CLASS(TScanningTestStorage, TORVOPlaylistStorage)
public:
    using TORVOPlaylistStorage::TORVOPlaylistStorage;
    // Off at first, so filling the playlist starts no scan before the test is ready for one.
    bool ScansAllowed = false;
    // Counts tasks handed out; a request refused below leaves it as it is.
    int ScansStarted = 0;
    TNUXEvent Began{false, false};

protected:
    // Returning nullptr means that no scan starts. Otherwise the task gets pointers to this
    // playlist and its event.
    TNUXTask* CreateScanTask(TORVOPlaylistStorageScanMode) override
    {
        if (!ScansAllowed)
            return nullptr;
        ++ScansStarted;
        return New<TStorageTestScanTask>(this, &Began);
    }
};
IMPLEMENT_CLASS(TScanningTestStorage)

} // namespace

TEST_F(PlaylistStorageTest, OneSelectionChangeIsOneReportBetweenTwoLockReports)
{
    AddEntries({u"a", u"b"});
    Storage->SetModified(false);
    Recorder->Clear();
    Item(0)->SetSelected(true);
    // Even a single change opens a bracket of its own, hence the two lock reports around it.
    EXPECT_EQ(Recorder->Reports, (std::vector<UnicodeString>{u"lock 1", u"changes 0002", u"lock 0"}));
    EXPECT_FALSE(Storage->Modified());

    // Nested brackets: one lock report each way and one report of the union.
    Recorder->Clear();
    Storage->BeginUpdate();
    Storage->BeginUpdate();
    Item(1)->SetSelected(true);
    Storage->SetFocusedObject(Item(1));
    Storage->EndUpdate();
    // Closing the inner bracket reports nothing; the outer one then sends 0x0002 for selection and
    // 0x0100 for focus together as 0102.
    EXPECT_EQ(Recorder->Reports, std::vector<UnicodeString>{u"lock 1"});
    Storage->EndUpdate();
    EXPECT_EQ(Recorder->Reports, (std::vector<UnicodeString>{u"lock 1", u"changes 0102", u"lock 0"}));
}

TEST_F(PlaylistStorageTest, OnlyContentChangesMarkThePlaylistModified)
{
    AddEntries({u"a", u"b", u"c"});
    EXPECT_FALSE(Modifies([&] { Item(0)->SetSelected(true); }));
    EXPECT_FALSE(Modifies([&] { Storage->SetFocusedObject(Item(1)); }));
    EXPECT_FALSE(Modifies([&] { Item(2)->SetIsDead(true); }));
    EXPECT_TRUE(Modifies([&] { Item(1)->SetIsActive(false); }));
    // The playback cursor is part of what gets saved as far as this flag goes, unlike focus and
    // selection above.
    EXPECT_TRUE(Modifies([&] { Storage->SetPlaybackCursor(1); }));
    EXPECT_TRUE(Modifies([&] { Storage->SetPlaybackCursorAutoBookmark(2.5); }));
    EXPECT_TRUE(Recorder->Reports.size() == 1 && Recorder->Reports[0] == u"changes 0800")
        << "the bookmark only tells that the playlist is modified";
    EXPECT_TRUE(Modifies([&] { AddEntries({u"d"}); }));
    // Renaming reports pscModified at once, before the change itself.
    EXPECT_TRUE(Modifies([&] { Item(0)->SetFileName(u"/m/A.mp3"); }));
    // Stops the test here if there are fewer than two reports, since both are indexed next.
    ASSERT_GE(Recorder->Changes.size(), 2u);
    EXPECT_EQ(Recorder->Changes[0], TChanges{pscModified});
    EXPECT_TRUE(Recorder->Changes[1].Contains(pscTrackInfo) || Recorder->Changes[1].Contains(pscVisibleItems));
    EXPECT_EQ(Names(), u"A b c d");
}

TEST_F(PlaylistStorageTest, AReadOnlyPlaylistRefusesEditsSilently)
{
    AddEntries({u"a"});
    Storage->SetReadOnly(true);
    EXPECT_FALSE(Storage->AddNoExpand(u"/m/b.mp3", {}));
    EXPECT_FALSE(Storage->Add(u"/m/b.mp3", {psaoNoThreading}));
    Storage->DeleteSelected(true);
    Storage->DeleteAll();
    Storage->SortInvert();
    EXPECT_EQ(Names(), u"a");
    // The refusal comes before the manager is involved: it is not even asked to confirm a
    // deletion.
    EXPECT_TRUE(Manager->Log.empty());
    EXPECT_FALSE(Storage->CanEdit());
    EXPECT_FALSE(Storage->CanClose());
}

TEST_F(PlaylistStorageTest, InsertIndexesAppendClampAndScatter)
{
    AddEntries({u"a", u"b", u"c"});
    TNUXStringList files;
    files.Add(u"/m/d.mp3");
    files.Add(u"/m/e.mp3");
    // Position 5 is past the three entries, so the files go to the end; position 1 in the next
    // call puts them between a and b, in their own order.
    Storage->AddNoExpand(&files, {}, 5, 0);
    EXPECT_EQ(Names(), u"a b c d e");
    Storage->AddNoExpand(&files, {}, 1, 0);
    EXPECT_EQ(Names(), u"a d e b c d e");

    // Below -1 every file goes to a random place of its own.
    SetPlaylistRandomClock([]() -> UInt64 { return 7; });
    TNUXStringList many;
    for (int i = 0; i < 20; ++i)
        many.Add(u"/m/n" + IntToStr(i) + u".mp3");
    Storage->AddNoExpand(&many, {}, -2, 0);
    // Taken away right after use, as this fixture does not reset the clock itself.
    SetPlaylistRandomClock(nullptr);
    // Seven entries were there and twenty came; the loop below relies on this count.
    ASSERT_EQ(Storage->ItemsCount(), 27);
    UnicodeString kept;
    Integer first = -1, last = -1;
    // Splits the entries in two: for the new files it notes the first and last position, for the
    // old ones it collects the letters, to see that their order survived.
    for (Integer i = 0; i < 27; ++i)
        if (Item(i)->FileName().starts_with(u"/m/n")) {
            last = i;
            first = first < 0 ? i : first;
        } else
            kept += Item(i)->FileName().substr(3, 1);
    EXPECT_EQ(kept, u"adebcde");
    // Twenty files in one block would span exactly 20 places, so a wider span means that old
    // entries lie between them.
    EXPECT_GT(last - first + 1, 20) << "scattered among the others";
}

TEST_F(PlaylistStorageTest, SkippedDuplicatesAreStillFocusedAndQueued)
{
    AddEntries({u"a", u"b"});
    TNUXStringList files;
    files.Add(u"/m/b.mp3");
    files.Add(u"/m/B.mp3"); // another file here
    files.Add(u"/m/B.mp3");
    // b is already there and the second B repeats one from the same call, so only one B is added.
    // The file to focus is number 0, which is b, and focus goes to the existing entry. The queue
    // still gets all three names as given.
    EXPECT_TRUE(Storage->AddNoExpand(&files, {psaoSkipDuplicates, psaoSetFocus, psaoAddInQueue}, -1, 0));
    EXPECT_EQ(Names(), u"a b B");
    EXPECT_EQ(Storage->FocusedObject(), Item(1));
    EXPECT_TRUE(Item(1)->Selected());
    EXPECT_EQ(Manager->Log, std::vector<UnicodeString>{u"queue /m/b.mp3 /m/B.mp3 /m/B.mp3"});

    // A list of skipped names still answers True.
    files.Delete(1);
    EXPECT_TRUE(Storage->AddNoExpand(&files, {psaoSkipDuplicates}, -1, 0));
    EXPECT_EQ(Storage->ItemsCount(), 3);
    TORVOPlaylistItem* found = nullptr;
    EXPECT_TRUE(Storage->FindFile(u"/m/B.mp3", found));
    EXPECT_EQ(found, Item(2));
    EXPECT_FALSE(Storage->FindFile(u"/m/A.mp3", found));

    Storage->DeleteDuplicates();
    EXPECT_EQ(Names(), u"a b B");
    AddEntries({u"a", u"c", u"B"});
    Storage->DeleteDuplicates();
    // The list was a b B a c B; the first of each name stays and the later a and B go. b and B
    // differ in case and so are no duplicates.
    EXPECT_EQ(Names(), u"a b B c");
}

TEST_F(PlaylistStorageTest, StartingPlaybackAsksForThePlaylistOrTheFocusedFile)
{
    // An empty playlist without a focus request is played as a whole. If there were entries
    // before, or focus is asked for, the request names the file instead.
    struct {
        bool Filled;
        TORVOPlaylistStorageAddingOptions Options;
        const char16_t* Request;
    } cases[] = {
        {false, {psaoStartPlayback}, u"play playlist"},
        {true, {psaoStartPlayback}, u"play /m/x.mp3"},
        {false, {psaoStartPlayback, psaoSetFocus}, u"play /m/x.mp3"},
    };
    for (const auto& c : cases) {
        Storage->DeleteAll();
        if (c.Filled)
            AddEntries({u"a"});
        // Cleared after the preparation, so that only the request of the tested call is compared.
        Manager->Log.clear();
        TNUXStringList files;
        files.Add(u"/m/w.mp3");
        files.Add(u"/m/x.mp3");
        // The last argument picks file 1 of the list, x, as the one to focus and play; w must not
        // appear.
        Storage->AddNoExpand(&files, c.Options, -1, 1);
        EXPECT_EQ(Manager->Log, std::vector<UnicodeString>{c.Request}) << c.Filled;
    }
}

// Deletes in the middle, at the end, against the manager's refusal and finally with the playing
// entry among the selected ones.
TEST_F(PlaylistStorageTest, DeletingMovesTheFocusToTheEntryThatTookThePlace)
{
    AddEntries({u"a", u"b", u"c"});
    Item(1)->SetFocus();
    Storage->DeleteItem(Item(1), false);
    EXPECT_EQ(Names(), u"a c");
    // c has moved up to position 1, where b was, and takes over focus and selection.
    EXPECT_EQ(Storage->FocusedObject(), Item(1));
    EXPECT_TRUE(Item(1)->Selected());
    Storage->DeleteItem(Item(1), false);
    EXPECT_EQ(Storage->FocusedObject(), Item(0)) << "the new last entry";
    EXPECT_EQ(Manager->Log, (std::vector<UnicodeString>{u"confirm 1", u"confirm 1"}));
    EXPECT_EQ(Manager->ItemsRemoved, 2);

    // A refused confirmation deletes nothing.
    Manager->ConfirmDeletion = false;
    Storage->DeleteItem(Item(0), false);
    EXPECT_EQ(Names(), u"a");
    Manager->ConfirmDeletion = true;

    // The playing entry asks the manager, which may ask to play on.
    AddEntries({u"b", u"c"});
    Storage->SetPlayingItem(Item(1));
    // Makes the manager answer that playback should go on once the playing entry is deleted.
    Manager->JumpToNextTrack = true;
    Manager->Log.clear();
    Item(0)->SetSelected(true);
    Item(1)->SetSelected(true);
    Storage->DeleteSelected(false);
    EXPECT_EQ(Names(), u"c");
    // The order matters: first the question, for both entries at once, then the notice that the
    // playing one goes, and last the request to play.
    EXPECT_EQ(Manager->Log,
              (std::vector<UnicodeString>{u"confirm 2", u"playing goes /m/b.mp3", u"play after deletion"}));
    EXPECT_EQ(Storage->FindNext(nullptr, ntsmNextAfterCursor, true), Item(0)) << "the cursor stays on a gap";
}

TEST_F(PlaylistStorageTest, ListenersThatChangeThePlaylistAreHeardBeforeTheBracketCloses)
{
    AddEntries({u"a", u"b"});
    Recorder->Clear();
    // Lets the listener act once only; its own change is reported to it again, and this keeps
    // later reports from setting off another.
    bool once = true;
    Recorder->OnChanged = [&](TChanges AChanges) {
        if (once && AChanges.Contains(pscFocus)) {
            once = false;
            Item(1)->SetSelected(true);
        }
    };
    Storage->SetFocusedObject(Item(0));
    // The listener refers to locals of this test, so it is taken off before they go.
    Recorder->OnChanged = nullptr;
    // The change made while listening gets a report of its own, still between the same two lock
    // reports. A listener that waits for the unlock therefore has seen everything.
    EXPECT_EQ(Recorder->Reports,
              (std::vector<UnicodeString>{u"lock 1", u"changes 0100", u"changes 0002", u"lock 0"}));
}

TEST_F(PlaylistStorageTest, ReportsComeOnlyFromTheMainThread)
{
    AddEntries({u"a"});
    Recorder->Clear();
    UnicodeString error;
    std::thread worker([&] {
        // An entry drops what it would report from here ...
        Item(0)->SetTitle(u"From a worker");
        Item(0)->SetIsDead(true);
        // ... and the playlist refuses to report.
        error = ErrorOf<Exception>([&] { Storage->Changed({pscName}); });
    });
    // Joined before anything is compared, so the error text and the title are no longer being
    // written.
    worker.join();
    EXPECT_EQ(error, u"TORVOPlaylistStorage: Synchronization Error");
    EXPECT_TRUE(Recorder->Reports.empty());
    // Only the reports were dropped; the value itself was set from the worker.
    EXPECT_EQ(Item(0)->Title(), u"From a worker");
}

TEST_F(PlaylistStorageTest, FilesContentAndSummary)
{
    AddEntries({u"a", u"b", u"http://radio.example/live", u"/other/c.mp3"});
    Item(0)->StreamInfo.Duration = 1000;
    Item(1)->StreamInfo.Duration = 3000;
    Item(1)->SetFileSize(10);
    Item(1)->SetSelected(true);
    Item(2)->SetSelected(true);
    Storage->SetPlaybackCursor(1);

    TNUXStringList files;
    // b and the stream are selected, but the option that excludes URLs leaves only b.
    Storage->GetFiles(&files, {gfoSelected, gfoExcludeURL, gfoFileInfo});
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Strings(0), u"/m/b.mp3");
    TComPtr<IKUBFileInfo> info;
    // The file info travels with the name as an interface attached to the same row.
    ASSERT_TRUE(Supports(files.Interfaces(0), info));
    EXPECT_EQ(info->GetData()->StreamInfo.Duration, 3000u);

    const TORVOPlaylistStorageContentInfoEx content = Storage->ContentInfo();
    EXPECT_EQ(content.Total.Count, 4);
    // 1000 and 3000 add up; the stream and c have no duration, but they still count as files.
    EXPECT_EQ(content.Total.Duration, 4000);
    // Unlike the file list above, the selection totals include the stream.
    EXPECT_EQ(content.Selected.Count, 2);
    EXPECT_EQ(content.Selected.Size, 10);
    EXPECT_EQ(content.MaxDuration, 3000);

    const TORVOPlaylistSummary summary = Storage->GetSummary();
    EXPECT_EQ(summary.ID, Storage->ID());
    EXPECT_EQ(summary.ContentFiles, 4);
    EXPECT_EQ(summary.ContentDuration, 4000);
    EXPECT_EQ(summary.PlaybackCursor, 1);
    UnicodeString path;
    EXPECT_FALSE(Storage->CalcCommonPath(path)) << "a stream shares no folder";
}

TEST_F(PlaylistStorageTest, IdentityNamesAndAutomaticNames)
{
    TORVOPlaylistStorage* other = Manager->AddStorage();
    other->SetID(u"{1}");
    Storage->SetID(u"{1}");
    // The ID is taken by the other playlist, so this one gets another instead of an error.
    EXPECT_NE(Storage->ID(), u"{1}") << "made unique";
    EXPECT_FALSE(Storage->ID().empty());

    // This special name turns automatic naming on; it is not shown as a name itself, and an empty
    // playlist is called New Playlist.
    Storage->SetName(PlaylistAutoName);
    EXPECT_TRUE(Storage->NameIsAutoSet());
    EXPECT_EQ(Storage->Name(), u"New Playlist");
    AddEntries({u"/Music/Album/1.mp3", u"/Music/Album/2.mp3"});
    // Adding entries renames the playlist by itself. After the tag changes below the test asks for
    // it with UpdateAutoName.
    EXPECT_EQ(Storage->Name(), u"Album");
    Item(0)->SetArtist(u"Artist");
    Item(1)->SetArtist(u"ARTIST");
    Storage->UpdateAutoName();
    EXPECT_EQ(Storage->Name(), u"Artist");
    // Setting the generated name switches automatic naming off.
    Storage->SetName(u"Artist");
    // The text is the same as before, but a name given by hand is fixed: the file from another
    // folder no longer changes it.
    EXPECT_FALSE(Storage->NameIsAutoSet());
    AddEntries({u"/elsewhere/3.mp3"});
    EXPECT_EQ(Storage->Name(), u"Artist");
    EXPECT_FALSE(Storage->IsDefault());
    Storage->SetName(u"default");
    EXPECT_TRUE(Storage->IsDefault());

    // A new playlist without a name names itself from its content.
    Storage->Initialize({}, {});
    EXPECT_EQ(Storage->ItemsCount(), 0);
    EXPECT_TRUE(Storage->NameIsAutoSet());
    EXPECT_EQ(Storage->Name(), u"New Playlist");
    EXPECT_TRUE(Storage->Loaded());

    Storage->SetIndex(1);
    EXPECT_EQ(Manager->Storages(1), Storage);
    EXPECT_EQ(Manager->Log.back(), u"moved to 1");
}

TEST_F(PlaylistStorageTest, MovingEntries)
{
    AddEntries({u"a", u"b", u"c", u"d", u"e"});
    // Positions outside the list are clamped: -3 means the start and 99 the end.
    Item(4)->SetAbsoluteIndex(-3);
    EXPECT_EQ(Names(), u"e a b c d");
    Item(0)->SetAbsoluteIndex(99);
    EXPECT_EQ(Names(), u"a b c d e");

    // Positions count before the move.
    std::unique_ptr<TORVOPlaylistItems, void (*)(TObject*)> moved(New<TORVOPlaylistItems>(false), &Free);
    // The order in this list, e before a, differs from the playlist's, and the move has to follow
    // this one.
    moved->Add(Item(4));
    moved->Add(Item(0));
    Recorder->Clear();
    Storage->MoveItems(2, moved.get());
    // Position 2 was that of c before the move, so both land in front of c although a was taken
    // out ahead of it.
    EXPECT_EQ(Names(), u"b e a c d");
    EXPECT_EQ(Recorder->ChangeReports().size(), 1u);
    EXPECT_TRUE(Recorder->ChangeReports()[0].Contains(pscVisibleItems));
    Storage->MoveItems(6, moved.get());
    // There are only five entries, and position 6 is refused rather than clamped: nothing moves.
    EXPECT_EQ(Names(), u"b e a c d");
}

// Lets a scan run on the pool thread, edits the playlist meanwhile and checks that the edit stops
// the scan, takes in its result and starts it again afterwards.
TEST_F(PlaylistStorageTest, ScanStopRunsTheScansLastStepInsideTheEditsBracket)
{
    // With this on, an edit that stops a scan leaves a new one due.
    PlaylistCommonSettings()->SetAutoScanPlaylists(true);
    auto* storage = New<TScanningTestStorage>(Manager);
    Manager->StorageList()->Add(storage);
    // The Recorder has to be added by hand, as this playlist was not made by the fixture.
    storage->Listeners()->Add(static_cast<IORVOPlaylistStorageChangeListener*>(Recorder.Get()));
    // AddEntries and Item work on Storage, so from here on they act on the scanning playlist.
    Storage = storage;
    AddEntries({u"a", u"b"});
    storage->ScansAllowed = true;
    storage->Scan(pssmSmart);
    // Serving the task's call into the main thread meanwhile.
    ASSERT_TRUE(storage->Began.WaitFor(10000));
    EXPECT_TRUE(storage->IsScanning());

    Recorder->Clear();
    storage->ScansAllowed = false; // no new scan at the end of the edit
    // Adding an entry cancels the scan and waits for its end. The task's last step needs the main
    // thread, so it has to be served inside this call or both sides would wait for each other.
    AddEntries({u"c"});
    EXPECT_FALSE(storage->IsScanning());
    EXPECT_EQ(Names(), u"a b c");
    // The scan ended inside the edit, which reported once for both.
    std::vector<UnicodeString> reports;
    // Leaves out the reports that say nothing but modified, so the places checked below are fixed.
    for (const UnicodeString& report : Recorder->Reports)
        if (report != u"changes 0800")
            reports.push_back(report);
    // (The rescan due after the edit starts nothing here, inside a bracket of its own.)
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(reports[0], u"lock 1");
    EXPECT_EQ(reports[1], u"scan ends changed canceled");
    EXPECT_EQ(reports[3], u"lock 0");
    // One report carries both sources: track info from the scan and visible items from the added
    // entry.
    const TChanges changes = Recorder->ChangeReports().back();
    EXPECT_TRUE(changes.Contains(pscTrackInfo) && changes.Contains(pscStatistic) && changes.Contains(pscVisibleItems));
    EXPECT_TRUE(Item(0)->Title().starts_with(u"Scanned"));

    // A rescan is due at the end of the edit that stopped it.
    storage->ScansAllowed = true;
    storage->BeginUpdate();
    storage->ScanStop();
    storage->EndUpdate();
    // The count is still 1, from the first scan. Stopping when nothing runs must not leave a
    // rescan due, even with scans allowed.
    EXPECT_EQ(storage->ScansStarted, 1) << "nothing ran, nothing was due";
    storage->Scan(pssmSmart);
    ASSERT_TRUE(storage->Began.WaitFor(10000));
    AddEntries({u"d"});
    // One from the start of the test, one asked for just above and one begun by the end of the
    // edit.
    EXPECT_EQ(storage->ScansStarted, 3) << "stopped by the edit and started again after it";
    // Keeps the clean-up from starting further scans.
    storage->ScansAllowed = false;
}
