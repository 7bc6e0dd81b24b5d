/*
 * Runs whole playlists against a temporary folder with small song files, a playlists folder and a
 * trash of its own. Tests open playlists through the fixture, which registers them with a test
 * container and frees them at the end. They then add, sort, move, delete, save or scan, and check
 * the item order, the focus, the reports a recorder heard or the files on disk. Work done by
 * tasks, such as scanning, shows its result only after ServeTasksUntil has let the tasks run.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.PLS.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {
namespace {

// The controller as far as a playlist asks it: the playlists folder, the
// other playlists' identifiers, and what it was told.
class TTestContainer : public TNUXUnknownObject, public virtual IORVOPlaylistStorageContainer {
public:
    void AddToPlaybackQueue(const std::vector<TORVOPlaylistItem*>& AItems) override { Queued += Integer(AItems.size()); }
    bool CanDeleteFiles(TORVOPlaylistStorage*, const std::vector<TORVOPlaylistItem*>&, Integer) override { return true; }
    void RemoveFromPlaybackQueue(TORVOPlaylistStorage*) override {}
    void RemoveFromPlaybackQueue(TORVOPlaylistItem*) override {}
    void PlayingItemDeleting(Integer, TORVOPlaylistItem*, bool&) override {}
    void StartPlayback(TORVOPlaylistStorage*) override {}
    void StartPlayback(TORVOPlaylistItem*) override {}
    // This search is how a playlist read from a file can learn that its identifier is already
    // taken by another open one. AStorage is left alone when nothing matches.
    bool FindStorageByID(const UnicodeString& AID, TORVOPlaylistStorage*& AStorage) override
    {
        for (TORVOPlaylistStorage* storage : Storages)
            if (storage->ID() == AID) {
                AStorage = storage;
                return true;
            }
        return false;
    }
    Integer IndexOf(TORVOPlaylistStorage*) override { return -1; }
    void GetPlaylistsFolder(UnicodeString& AFolder) override { AFolder = Folder; }
    void SetStorageIndex(TORVOPlaylistStorage*, Integer) override {}
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override
    {
        // One pointer answers for both identifiers; anything else is left to the base class.
        if (AIID == IORVOPlaylistStorageContainer::IID || AIID == IORVOPlaylistStorageEventsHandler::IID) {
            *AObject = static_cast<IORVOPlaylistStorageContainer*>(this);
            return S_OK;
        }
        return TNUXUnknownObject::QueryInterface(AIID, AObject);
    }

    UnicodeString Folder;
    std::vector<TORVOPlaylistStorage*> Storages;
    Integer Queued = 0;
};

// What a listener heard; with Raise set it raises a change of its own.
class TStorageRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistStorageListener {
    DECLARE_CLASS(TStorageRecorder, TNUXInterfacedObject)
public:
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer) override
    {
        Heard.push_back(AChanges);
        // Raises the change from inside the report. Were it delivered at once, this method would
        // call itself again and again while Raise is set, so the playlist has to drop it.
        if (Raise)
            AStorage->Changed(pscSwitch);
    }
    std::vector<TORVOPlaylistChanges> Heard;
    bool Raise = false;
};
IMPLEMENT_CLASS(TStorageRecorder, [](TClassBuilder<TStorageRecorder>& c) {
    c.Implements<IORVOPlaylistStorageListener>();
})

std::string ReadAll(const std::string& AName)
{
    std::ifstream in(AName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class V3PlaylistStorageFileTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        // The format units are started too, because the tests read and write playlist files and
        // not only lists in memory.
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsFormatsPLSUnit, &ORVOPlaylistsFormatsM3UUnit, &ORVOPlaylistsStorageUnit});
        std::filesystem::create_directories(Folder.Native("PLS"));
        std::filesystem::create_directories(Folder.Native("music/Blue Album"));
        std::filesystem::create_directories(Folder.Native("music/Red Album"));
        Container.Folder = Folder.Path("PLS");
    }
    void TearDown() override
    {
        // Storages owns the playlists that Open made, so a test does not free them itself. They go
        // before the base class takes down what they were built on.
        for (TORVOPlaylistStorage* storage : Container.Storages)
            Free(storage);
        // A test's random source may refer to that test's local variables, so it must not stay
        // installed.
        SetPlaylistRandomSource(nullptr);
        V3FileManagerTest::TearDown();
    }
    // The playlist is registered only after Initialize, so it cannot meet itself when it looks up
    // its own identifier there.
    TORVOPlaylistStorage* Open(const UnicodeString& AName, const UnicodeString& AFileName = {})
    {
        auto* storage = New<TORVOPlaylistStorage>(&Container);
        storage->Initialize(AName, AFileName);
        Container.Storages.push_back(storage);
        return storage;
    }
    // Writes the file anew with a single "x", so calling it again for a song resets that song's
    // content. The album folder must be one of the two made in SetUp, since the stream does not
    // create folders and reports nothing here.
    UnicodeString Song(const char* AAlbum, const char* AName) const
    {
        const std::string name = Folder.Native(std::string("music/") + AAlbum + "/" + AName);
        std::ofstream(name) << "x";
        return Utf8ToString(name);
    }
    // The items' file names, last part only, joined by blanks.
    static UnicodeString Names(TORVOPlaylistStorage* AStorage)
    {
        UnicodeString text;
        for (Integer i = 0; i < AStorage->GetCount(); ++i)
            text += (i ? u" " : u"") + WideExtractFileName(AStorage->GetItem(i)->FileName());
        return text;
    }
    TTestFolder Folder;
    TXdgSandbox Trash;
    TTestContainer Container;
};

TEST_F(V3PlaylistStorageFileTest, AddItemPlacesByIndex)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const char* name : {"a", "b", "c"})
        playlist->AddItem(Utf8ToString(name), nullptr, -1);
    std::vector<Integer> draws;
    // Notes the range it is asked for and always draws 1, so a random place is known in advance.
    SetPlaylistRandomSource([&](Integer ARange) {
        draws.push_back(ARange);
        return 1;
    });
    // -1 and an index past the end both append. An index below -1 asks for a random place: with
    // four items the range is 5, and the draw of 1 puts "r" at index 1. The other rows draw
    // nothing, so a single range is recorded at the end.
    const struct {
        Integer index;
        const char16_t* name;
        const char16_t* names;
    } cases[] = {
        {-1, u"d", u"a b c d"},
        {-5, u"r", u"a r b c d"},
        {99, u"e", u"a r b c d e"},
        {0, u"f", u"f a r b c d e"},
    };
    for (const auto& c : cases) {
        playlist->AddItem(c.name, nullptr, c.index);
        EXPECT_EQ(Names(playlist), c.names) << c.index;
    }
    EXPECT_EQ(draws, std::vector<Integer>{5}) << "a random place among count + 1";
}

TEST_F(V3PlaylistStorageFileTest, FilesAddedAtAnIndexKeepTheirOrder)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    TNUXStringList first, second;
    for (const char* name : {"a", "b", "c", "d"})
        first.Add(Utf8ToString(name));
    for (const char* name : {"x", "y", "z"})
        second.Add(Utf8ToString(name));
    ASSERT_TRUE(playlist->AddNoExpand(&first, 0, -1));
    // The files go in before "c" and stay x, y, z. Putting them one by one at the fixed index 2
    // would turn them round to z, y, x.
    ASSERT_TRUE(playlist->AddNoExpand(&second, 0, 2));
    EXPECT_EQ(Names(playlist), u"a b x y z c d");
    playlist->SetReadOnly(true);
    EXPECT_FALSE(playlist->AddNoExpand(&second, 0, -1));
    // The refused call left no part of the list behind: 4 + 3 items as before.
    EXPECT_EQ(playlist->GetCount(), 7);
}

TEST_F(V3PlaylistStorageFileTest, SortingIsStableAndForgetsTheTemplate)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const char* name : {"b1", "a1", "b2", "a2"})
        playlist->AddItem(Utf8ToString(name), nullptr, -1);
    playlist->SetSortingTemplate(u"%F");
    // Item 2 is "b2", which the sort moves to place 3. The focus must follow the item and not stay
    // at the index.
    playlist->SetFocused(playlist->GetItem(2));
    // By the first letter only: the numbers keep their order.
    auto byLetter = [](TORVOPlaylistItem* A, TORVOPlaylistItem* B, void*) {
        return Integer(A->FileName()[0]) - Integer(B->FileName()[0]);
    };
    playlist->Sort(byLetter, nullptr);
    EXPECT_EQ(Names(playlist), u"a1 a2 b1 b2");
    // The template is cleared because the new order comes from the caller's comparison and no
    // longer from "%F".
    EXPECT_EQ(playlist->SortingTemplate(), u"");
    EXPECT_EQ(playlist->Focused(), playlist->GetItem(3)) << "the focus stays on its item";
    playlist->SetReadOnly(true);
    // The order has to stay whatever the comparison answers, because the playlist is read-only.
    playlist->Sort([](TORVOPlaylistItem*, TORVOPlaylistItem*, void*) { return Integer(1); }, nullptr);
    EXPECT_EQ(Names(playlist), u"a1 a2 b1 b2");
}

// The comparison is the caller's: when it throws part way, the playlist
// keeps its items once each, in their order, and leaves its update.
TEST_F(V3PlaylistStorageFileTest, ASortWhoseComparisonThrowsKeepsTheOrder)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    // 7919 has no common factor with 300, so the names are the numbers 0 to 299 once each in a
    // scattered order: 0, 119, 238, 57 and so on. With no name twice, a lost or doubled item would
    // show in the comparison.
    for (int i = 0; i < 300; ++i)
        playlist->AddItem(Utf8ToString(std::to_string((i * 7919) % 300)), nullptr, -1);
    const UnicodeString before = Names(playlist);
    // Ordering 300 scattered names takes roughly 2000 comparisons, so the throw at the 1000th
    // comes well inside the sort.
    int left = 1000;
    auto failing = [](TORVOPlaylistItem* A, TORVOPlaylistItem* B, void* ALeft) {
        if (--*static_cast<int*>(ALeft) == 0)
            throw Exception(u"no order");
        return Integer(A->FileName().compare(B->FileName()));
    };
    EXPECT_THROW(playlist->Sort(failing, &left), Exception);
    EXPECT_EQ(Names(playlist), before);
    EXPECT_FALSE(playlist->IsUpdating());
    // Counting down from -1 does not reach 0 here, so the same comparison now runs to the end.
    left = -1;
    playlist->Sort(failing, &left);
    EXPECT_NE(Names(playlist), before);
    // The order is that of text and not of numbers, so "10" comes before "2".
    EXPECT_TRUE(std::is_sorted(playlist->Items()->List(), playlist->Items()->List() + playlist->GetCount(),
                               [](void* A, void* B) {
                                   return static_cast<TORVOPlaylistItem*>(A)->FileName() <
                                          static_cast<TORVOPlaylistItem*>(B)->FileName();
                               }));
}

TEST_F(V3PlaylistStorageFileTest, MovedItemsGoTogetherInTheirGivenOrder)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const char* name : {"a", "b", "c", "d", "e"})
        playlist->AddItem(Utf8ToString(name), nullptr, -1);
    TORVOPlaylistItem *a = playlist->GetItem(0), *d = playlist->GetItem(3);
    // The rows build on each other. In the third, the list is d a b c e and index 2 stands before
    // "b"; both items come from the slots ahead of it, so they land at the front, now as a, d.
    // Index 5 is the place after the last of five items; 6 lies beyond it and moves nothing.
    const struct {
        Integer index;
        std::vector<TORVOPlaylistItem*> items;
        const char16_t* names;
    } cases[] = {
        // The index counts the old slots, the moved items' among them.
        {5, {a}, u"b c d e a"}, {0, {d, a}, u"d a b c e"}, {2, {a, d}, u"a d b c e"}, {6, {a}, u"a d b c e"},
    };
    for (const auto& c : cases) {
        playlist->MoveItems(c.index, c.items);
        EXPECT_EQ(Names(playlist), c.names) << c.index;
    }
    playlist->ChangeSelection(1);
    EXPECT_EQ(playlist->GetSelection().size(), 5u);
    playlist->ChangeSelection(2);
    EXPECT_TRUE(playlist->GetSelection().empty());
}

TEST_F(V3PlaylistStorageFileTest, FocusAfterDeletions)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const char* name : {"a", "b", "c", "d", "e"})
        playlist->AddItem(Utf8ToString(name), nullptr, -1);
    // Clears the old selection first, so the deletion that follows takes just the items named
    // here.
    auto select = [&](std::initializer_list<Integer> AIndexes, Integer AFocused) {
        playlist->Items()->ChangeSelection(0);
        for (Integer i : AIndexes)
            playlist->GetItem(i)->SetSelected(1);
        playlist->SetFocused(playlist->GetItem(AFocused));
    };
    auto focusedName = [&] {
        // The focus need not be an item. Nothing focused and something of another kind both give
        // "none".
        auto* item = dynamic_cast<TORVOPlaylistItem*>(playlist->Focused());
        return item ? item->FileName() : UnicodeString(u"none");
    };
    select({1, 2}, 2);
    playlist->DeleteSelected();
    EXPECT_EQ(Names(playlist), u"a d e");
    EXPECT_EQ(focusedName(), u"d") << "the item that followed the focused one";
    // The list is now a, d, e. Both "d" and the focused "e" go, and as nothing follows "e", the
    // focus falls back to the item that has become the last.
    select({1, 2}, 2);
    playlist->DeleteSelected();
    EXPECT_EQ(focusedName(), u"a") << "the new last item";
    select({0}, 0);
    playlist->DeleteSelected();
    EXPECT_EQ(playlist->Focused(), nullptr);
}

TEST_F(V3PlaylistStorageFileTest, ChangesAreReportedOnceAndAListenersOwnChangeIsDropped)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    TComPtr<TStorageRecorder> recorder(New<TStorageRecorder>());
    playlist->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(recorder.Get()));
    // Holds the reports back until EndUpdate, so the three changes below arrive as one mask.
    playlist->BeginUpdate();
    playlist->AddItem(u"a", nullptr, -1);
    playlist->SetPreimage(u"cover");
    playlist->SetPlaybackCursor(0);
    EXPECT_TRUE(recorder->Heard.empty());
    // Set just before the update ends, so the recorder's own change is raised from inside the one
    // report that follows.
    recorder->Raise = true;
    playlist->EndUpdate();
    ASSERT_EQ(recorder->Heard.size(), 1u);
    const TORVOPlaylistChanges heard = recorder->Heard[0];
    EXPECT_TRUE(heard & ChangeBit(pscStatistic));
    EXPECT_TRUE(heard & ChangeBit(pscPreimage));
    EXPECT_TRUE(heard & ChangeBit(pscVisibleItems));
    EXPECT_TRUE(playlist->Modified());
    recorder->Raise = false;
    // A later, unrelated change shows that pscSwitch was really dropped and not merely put off
    // until the next report.
    playlist->SetName(u"Other");
    ASSERT_EQ(recorder->Heard.size(), 2u);
    EXPECT_EQ(recorder->Heard[1] & ChangeBit(pscSwitch), 0) << "the listener's own change went";
}

TEST_F(V3PlaylistStorageFileTest, CollapsingAndExpandingGroupsReachTheListenersOnce)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    playlist->AddItem(Song("Blue Album", "1.mp3"), nullptr, -1);
    playlist->AddItem(Song("Blue Album", "2.mp3"), nullptr, -1);
    playlist->AddItem(Song("Red Album", "3.mp3"), nullptr, -1);
    ASSERT_EQ(playlist->Groups()->Count(), 2);
    // The songs of the two albums form two groups, and only one of the two items in the first
    // group is selected.
    playlist->GetItem(0)->SetSelected(1);
    TComPtr<TStorageRecorder> recorder(New<TStorageRecorder>());
    playlist->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(recorder.Get()));

    // Collapsing hides two of the three items and also deselects the selected one, yet both
    // effects come in a single report.
    playlist->Groups()->GetItem(0)->SetExpanded(false);
    ASSERT_EQ(recorder->Heard.size(), 1u);
    EXPECT_TRUE(recorder->Heard[0] & ChangeBit(pscVisibleItems));
    EXPECT_TRUE(recorder->Heard[0] & ChangeBit(pscSelection)) << "a partly selected group is deselected";
    EXPECT_EQ(playlist->GetVisibleCount(), 1);
    EXPECT_FALSE(playlist->GetItem(0)->Selected());

    // The value true expands, so all three items are visible again, with one report for the whole
    // call.
    playlist->Groups()->CollapseExpandAll(true);
    ASSERT_EQ(recorder->Heard.size(), 2u);
    EXPECT_TRUE(recorder->Heard[1] & ChangeBit(pscVisibleItems));
    EXPECT_EQ(playlist->GetVisibleCount(), 3);
}

TEST_F(V3PlaylistStorageFileTest, AutomaticNamesFollowTheCommonFolderUntilTheUserNamesIt)
{
    TORVOPlaylistStorage* playlist = Open(u"");
    EXPECT_TRUE(playlist->Name().starts_with(u"Pls at "));
    TNUXStringList blue, red;
    blue.Add(Song("Blue Album", "1.mp3"));
    blue.Add(Song("Blue Album", "2.mp3"));
    red.Add(Song("Red Album", "1.mp3"));
    // While the name is automatic it follows the deepest folder that all files share: first the
    // album, then "music", the parent of both albums.
    playlist->AddNoExpand(&blue, 0, -1);
    EXPECT_EQ(playlist->Name(), u"Blue Album");
    playlist->AddNoExpand(&red, 0, -1);
    EXPECT_EQ(playlist->Name(), u"music");
    // A name set by hand ends this, so adding further files no longer changes it.
    playlist->SetName(u"Mine");
    playlist->AddNoExpand(&blue, 0, -1);
    EXPECT_EQ(playlist->Name(), u"Mine");
}

TEST_F(V3PlaylistStorageFileTest, SavedIntoThePlaylistsFolderAndReadBackEqual)
{
    TORVOPlaylistStorage* playlist = Open(u"Evening");
    TNUXStringList files;
    files.Add(Song("Blue Album", "1.mp3"));
    files.Add(Song("Red Album", "2.mp3"));
    playlist->AddNoExpand(&files, 0, -1);
    playlist->SetPreimage(u"cover.png");
    // The playlist has no file yet, so saving builds the path from the container's folder, the
    // name and the format's extension, and FileName() returns it afterwards.
    playlist->ContentSave();
    ASSERT_EQ(playlist->FileName(), Folder.Path("PLS/Evening.orvopl"));
    EXPECT_FALSE(playlist->Modified());

    // Saving again unmodified writes nothing.
    const auto written = std::filesystem::last_write_time(Folder.Native("PLS/Evening.orvopl"));
    // The time is set back an hour so that a second write would show even on a file system with
    // coarse time stamps.
    std::filesystem::last_write_time(Folder.Native("PLS/Evening.orvopl"), written - std::chrono::hours(1));
    playlist->ContentSave();
    EXPECT_EQ(std::filesystem::last_write_time(Folder.Native("PLS/Evening.orvopl")), written - std::chrono::hours(1));

    // The first playlist is still open, so the identifier stored in the file is already in use
    // when the same file is opened again.
    TORVOPlaylistStorage* reopened = Open(u"", playlist->FileName());
    // The name is there right after opening; the items are asked for only once ContentNeeded has
    // been called.
    EXPECT_EQ(reopened->Name(), u"Evening");
    reopened->ContentNeeded();
    EXPECT_EQ(Names(reopened), u"1.mp3 2.mp3");
    EXPECT_EQ(reopened->Preimage(), u"cover.png");
    EXPECT_NE(reopened->ID(), playlist->ID()) << "the same #ID twice gets a new one";
    EXPECT_FALSE(reopened->Modified()) << "an own file loads unmodified";
}

// The playlists folder holds the program's own files; anything else is the
// user's and is never moved, deleted or trashed.
TEST_F(V3PlaylistStorageFileTest, AUsersPlaylistIsForgottenNeverTouched)
{
    // The file lies outside the playlists folder, which is what makes it the user's own.
    const std::string m3u = Folder.Native("music/party.m3u");
    std::ofstream(m3u) << Folder.Native("music/Blue Album/1.mp3") << "\r\n";
    const std::string before = ReadAll(m3u);
    // The second round has no playlists folder at all. Saving then has nowhere to put an own file,
    // and it must neither fall back to the user's file nor write into the current directory.
    for (const UnicodeString& folder : {Folder.Path("PLS"), UnicodeString()}) {
        Container.Folder = folder;
        TORVOPlaylistStorage* playlist = Open(u"", Utf8ToString(m3u));
        playlist->ContentNeeded();
        EXPECT_TRUE(playlist->Modified()) << "a foreign file stays modified";
        playlist->AddItem(Song("Red Album", "9.mp3"), nullptr, -1);
        playlist->SetName(u"Party time");
        // From here on the playlist holds no path to the user's file, so neither the save nor the
        // deletion below can reach it.
        EXPECT_EQ(playlist->FileName(), u"") << "renaming forgets the user's file";
        playlist->ContentSave();
        EXPECT_EQ(ReadAll(m3u), before);
        if (!folder.empty()) {
            ASSERT_EQ(playlist->FileName(), Folder.Path("PLS/Party time.orvopl"));
            // Opened from the new file, the playlist must show both the song from the user's list
            // and the one added since.
            TORVOPlaylistStorage* saved = Open(u"", playlist->FileName());
            saved->ContentNeeded();
            EXPECT_EQ(Names(saved), u"1.mp3 9.mp3") << "the changes are in the own file";
        }
        // In the first round this concerns the playlist's own new file, in the second there is
        // none. The user's file has to keep its bytes both times.
        playlist->DeleteStorageFile();
        EXPECT_EQ(ReadAll(m3u), before);
    }
    EXPECT_FALSE(std::filesystem::exists(Trash.Root + "/data/Trash/files/party.m3u"));
    EXPECT_FALSE(std::filesystem::exists("Party time.orvopl")) << "no own file without a folder for it";
}

TEST_F(V3PlaylistStorageFileTest, AFailedWriteKeepsThePlaylistModified)
{
    TORVOPlaylistStorage* playlist = Open(u"Blocked");
    playlist->AddItem(u"a.mp3", nullptr, -1);
    // A folder where the file would go.
    std::filesystem::create_directories(Folder.Native("PLS/Blocked.orvopl"));
    // The failure does not come back as an exception. Modified is the sign of it, and it matters
    // because an unmodified playlist is not written at all: were it cleared here, the next save
    // would skip the changes.
    playlist->ContentSave();
    EXPECT_TRUE(playlist->Modified());
}

TEST_F(V3PlaylistStorageFileTest, DeletingTheOwnFileTrashesIt)
{
    TORVOPlaylistStorage* playlist = Open(u"Old");
    playlist->AddItem(Song("Blue Album", "1.mp3"), nullptr, -1);
    playlist->ContentSave();
    ASSERT_TRUE(std::filesystem::exists(Folder.Native("PLS/Old.orvopl")));
    playlist->DeleteStorageFile();
    EXPECT_FALSE(std::filesystem::exists(Folder.Native("PLS/Old.orvopl")));
    // The file keeps its name in the trash, so the deletion can be undone.
    EXPECT_TRUE(std::filesystem::exists(Trash.Root + "/data/Trash/files/Old.orvopl"));
}

TEST_F(V3PlaylistStorageFileTest, AddedFilesAreRescannedOnlyWithAutoScan)
{
    auto provider = RegisterProvider();
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    const UnicodeString song = Song("Blue Album", "1.mp3");
    // Replaces the "x" with the text that comes back as the item's title after the scan.
    std::ofstream(StringToUtf8(song)) << "Morning\n";
    for (bool autoScan : {false, true}) {
        PlaylistCommonSettings()->AutoScanPlaylists = autoScan;
        TORVOPlaylistStorage* playlist = Open(u"Mix");
        TComPtr<TStorageRecorder> recorder(New<TStorageRecorder>());
        playlist->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(recorder.Get()));
        TNUXStringList files;
        files.Add(song);
        playlist->AddNoExpand(&files, 0, -1);
        // Checked right after adding and before any task is served, so it shows whether the adding
        // itself started a scan.
        EXPECT_EQ(playlist->ScanTask() != nullptr, autoScan);
        if (!autoScan)
            continue;
        // The scan ends only while tasks are being served. Its task is gone from the playlist when
        // it is done.
        ASSERT_TRUE(ServeTasksUntil([&] { return playlist->ScanTask() == nullptr; }));
        EXPECT_EQ(playlist->GetItem(0)->Title(), u"Morning");
        // The adding, then the re-scan's item read and its end in one.
        ASSERT_EQ(recorder->Heard.size(), 2u);
        EXPECT_EQ(recorder->Heard[1] & (ChangeBit(pscTrackInfo) | ChangeBit(pscStatistic)),
                  ChangeBit(pscTrackInfo) | ChangeBit(pscStatistic));
        EXPECT_FALSE(playlist->IsScanning());
        // Inside an update nothing starts.
        playlist->BeginUpdate();
        playlist->Scan(0, false);
        EXPECT_EQ(playlist->ScanTask(), nullptr);
        playlist->EndUpdate();
    }
}

// Holds the read of a file named "hold.mp3" until released.
class THoldingInfoProvider : public TTestInfoProvider {
    DECLARE_CLASS(THoldingInfoProvider, TTestInfoProvider)
public:
    HRESULT GetFileInfo(IORVOString* AFileName, IUnknown* AInfo) override
    {
        if (WideExtractFileName(TORVOStringHelper::ToString(AFileName)) == u"hold.mp3") {
            // Tells the test that the read has begun, then waits for its permission to go on. The
            // limit of five seconds keeps a failing test from hanging.
            Held.SetEvent();
            Released.WaitFor(5000);
        }
        return TTestInfoProvider::GetFileInfo(AFileName, AInfo);
    }
    TNUXEvent Held{true, false};
    TNUXEvent Released{true, false};
};
IMPLEMENT_CLASS(THoldingInfoProvider)

TEST_F(V3PlaylistStorageFileTest, TheRescanReportsItsChangesOnceWhileOthersReportAtOnce)
{
    TComPtr<THoldingInfoProvider> provider(New<THoldingInfoProvider>());
    Manager->RegisterExtension(static_cast<IORVOExtensionFileInfoProvider*>(provider.Get()));
    PlaylistCommonSettings()->AutoScanPlaylists = true;
    const UnicodeString first = Song("Blue Album", "1.mp3"), held = Song("Blue Album", "hold.mp3");
    // The texts must be in place before the files are added, since with auto scan the adding
    // starts reading them.
    std::ofstream(StringToUtf8(first)) << "Morning\n";
    std::ofstream(StringToUtf8(held)) << "Evening\n";
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    TComPtr<TStorageRecorder> recorder(New<TStorageRecorder>());
    playlist->ListenerAdd(static_cast<IORVOPlaylistStorageListener*>(recorder.Get()));
    TNUXStringList files;
    files.Add(first);
    files.Add(held);
    playlist->AddNoExpand(&files, 0, -1);
    ASSERT_EQ(recorder->Heard.size(), 1u) << "the adding";
    // With the second file held, the scan stays in a fixed middle state: the first title can
    // arrive while the scan cannot end. Without the hold it might be over before the checks in
    // between.
    ASSERT_TRUE(ServeTasksUntil([&] { return provider->Held.WaitFor(0); }));
    ASSERT_TRUE(ServeTasksUntil([&] { return playlist->GetItem(0)->Title() == u"Morning"; }));
    EXPECT_EQ(recorder->Heard.size(), 1u) << "the first item's read waits for the end";
    // A change from elsewhere neither waits for the scan nor takes the scan's pending changes with
    // it; those are kept apart until the end. The reports are thus the adding, this selection and
    // the end of the scan.
    playlist->ChangeSelection(1);
    ASSERT_EQ(recorder->Heard.size(), 2u) << "a selection reports at once";
    EXPECT_TRUE(recorder->Heard[1] & ChangeBit(pscSelection));
    EXPECT_FALSE(recorder->Heard[1] & ChangeBit(pscTrackInfo)) << "the re-scan's change is not in it";
    provider->Released.SetEvent();
    ASSERT_TRUE(ServeTasksUntil([&] { return playlist->ScanTask() == nullptr; }));
    EXPECT_EQ(playlist->GetItem(1)->Title(), u"Evening");
    ASSERT_EQ(recorder->Heard.size(), 3u) << "both reads and the end in one report";
    EXPECT_TRUE(recorder->Heard[2] & ChangeBit(pscTrackInfo));
    EXPECT_TRUE(recorder->Heard[2] & ChangeBit(pscStatistic));
}

TEST_F(V3PlaylistStorageFileTest, GetFilesFiltersAndResolves)
{
    const UnicodeString a = Song("Blue Album", "a.mp3"), cue = Song("Blue Album", "disc.cue");
    // The tracks are virtual names. Only disc.cue exists on disk, and the number after the colon
    // picks a track in it.
    const UnicodeString track1 = cue + u":1", track2 = cue + u":2";
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const UnicodeString& name : {a, track1, track2, UnicodeString(u"http://radio/1"), Folder.Path("gone.mp3")})
        playlist->AddItem(name, nullptr, -1);
    // Set by hand, so that the rows with gfoExcludeURL rest on this flag.
    playlist->GetItem(0)->SetFlag(pifURL, false);
    playlist->GetItem(3)->SetFlag(pifURL, true);
    playlist->GetItem(1)->SetSelected(1);
    playlist->GetItem(3)->SetSelected(1);
    // Puts a "+" behind an entry that carries an information object, which shows what gfoFileInfo
    // adds.
    auto names = [&](Integer AOptions) {
        TNUXStringList list;
        playlist->GetFiles(&list, AOptions);
        UnicodeString text;
        for (Integer i = 0; i < list.Count(); ++i)
            text += (i ? u" " : u"") + WideExtractFileName(list.GetString(i)) +
                    (list.GetInterface(i) ? u"+" : u"");
        return text;
    };
    // Collapsing turns both tracks into one entry for disc.cue. The existence check looks at the
    // file behind a track, so the tracks stay although no file is called "disc.cue:1". The URL
    // passes the check as well, and only gone.mp3 falls out. Options can be combined, as the fifth
    // row shows.
    const struct {
        Integer options;
        const char16_t* expected;
    } cases[] = {
        {0, u"a.mp3 disc.cue:1 disc.cue:2 1 gone.mp3"},
        {gfoExcludeURL, u"a.mp3 disc.cue:1 disc.cue:2 gone.mp3"},
        {gfoSelected, u"disc.cue:1 1"},
        {gfoCollapseVirtualFiles, u"a.mp3 disc.cue 1 gone.mp3"},
        {gfoCheckExists | gfoCollapseVirtualFiles | gfoExcludeURL, u"a.mp3 disc.cue"},
        {gfoCheckExists, u"a.mp3 disc.cue:1 disc.cue:2 1"},
        {gfoSelected | gfoFileInfo, u"disc.cue:1+ 1+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(c.options), c.expected) << c.options;
}

TEST_F(V3PlaylistStorageFileTest, DeleteByAFilterKeepsTheSortingTemplateAndTrashesPhysically)
{
    TORVOPlaylistStorage* playlist = Open(u"Mix");
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3"})
        playlist->AddItem(Song("Blue Album", name), nullptr, -1);
    playlist->SetSortingTemplate(u"%T");
    UnicodeString third = u"3";
    // The filter is a plain function without captures, so what it needs comes through the data
    // pointer. It matches 1.mp3 by its name and 3.mp3 by the first letter.
    playlist->Delete(
        [](void* AData, TORVOPlaylistItem* AItem) {
            const UnicodeString name = WideExtractFileName(AItem->FileName());
            return name == u"1.mp3" || name.substr(0, 1) == *static_cast<UnicodeString*>(AData);
        },
        &third);
    EXPECT_EQ(Names(playlist), u"2.mp3 4.mp3");
    // Deleting leaves the remaining items in their order, so the template still holds, unlike
    // after a sort with a comparison.
    EXPECT_EQ(playlist->SortingTemplate(), u"%T");
    EXPECT_TRUE(std::filesystem::exists(Folder.Native("music/Blue Album/1.mp3"))) << "only the entry went";

    playlist->GetItem(1)->SetSelected(1);
    // With true the file goes too, not only the entry. The entry is gone at once, but the file is
    // moved by a task, so the test has to wait for it to appear in the trash before it looks at
    // the old place.
    playlist->DeleteSelected(true);
    EXPECT_EQ(Names(playlist), u"2.mp3");
    ASSERT_TRUE(ServeTasksUntil([&] { return std::filesystem::exists(Trash.Root + "/data/Trash/files/4.mp3"); }));
    EXPECT_FALSE(std::filesystem::exists(Folder.Native("music/Blue Album/4.mp3")));
}

TEST(V3PlaylistStorageTextTest, FolderRuleAndSummaryTexts)
{
    // The second row shows that letter case and a closing slash make no difference. "PLS2" only
    // begins like the folder and is outside, the folder is not inside itself, and an empty folder
    // name holds nothing.
    const struct {
        const char16_t* name;
        const char16_t* folder;
        bool inside;
    } folders[] = {
        {u"/p/PLS/a.orvopl", u"/p/PLS", true},   {u"/p/pls/a.orvopl", u"/p/PLS/", true},
        {u"/p/PLS2/a.orvopl", u"/p/PLS", false}, {u"/p/PLS", u"/p/PLS", false},
        {u"/home/a.m3u", u"", false},
    };
    for (const auto& c : folders)
        EXPECT_EQ(IsInPlaylistsFolder(c.name, c.folder), c.inside) << StringToUtf8(c.name);
    // 3 << 30 bytes are 3 * 1024 = 3072 units of 1024 * 1024 bytes; the text stays in MB however
    // large the size is here.
    EXPECT_EQ(PlaylistSizeText(Int64(3) << 30), u"3072.00 MB");
    // A started second counts in full, so 400 ms give 0:01. Hours and days appear only when
    // needed: 3723 s are 3600 + 2 * 60 + 3, or 1:02:03, and 90061 s are 86400 + 3600 + 60 + 1, or
    // 1:01:01:01.
    const struct {
        Int64 ms;
        const char16_t* text;
    } durations[] = {{0, u"0:00"}, {400, u"0:01"}, {61000, u"1:01"}, {3723000, u"1:02:03"}, {90061000, u"1:01:01:01"}};
    for (const auto& c : durations)
        EXPECT_EQ(PlaylistDurationText(c.ms), c.text) << c.ms;
}

} // namespace
} // namespace v3
