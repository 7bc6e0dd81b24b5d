/*
 * Drives the playlist controller with two observers: a listener recorder for its notifications,
 * and an events handler that also answers its questions. Adding files runs on a background task,
 * so tests that add a folder serve the main thread's tasks until the playlist has its items and
 * its re-scan has ended. Playlist reports are kept one by one as bit masks, along with whether any
 * of them came from another thread. The fixture sets up the configuration in a temporary folder
 * before it starts the units, and each test begins with an empty list of playlists.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestData.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

namespace v3 {
namespace {

// What the controller's listeners hear, as text.
class TControllerRecorder : public TNUXInterfacedObject,
                            public virtual IORVOPlaylistControllerListener,
                            public virtual IORVOPlaylistStorageContainerListener {
    DECLARE_CLASS(TControllerRecorder, TNUXInterfacedObject)
public:
    void ControllerChanged(Integer AChanges) override { Heard += u"changed " + IntToStr(AChanges) + u"; "; }
    void StorageAdded(TORVOPlaylistStorage* AStorage) override { Heard += u"added " + AStorage->Name() + u"; "; }
    void StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges AChanges, Integer) override
    {
        ++StorageReports;
        // The masks are kept in order of arrival, so a test can tell the report of the added files
        // from that of their tags.
        Reports.push_back(AChanges);
        // The flag is only ever set, so one report from a worker thread is enough to fail a later
        // check.
        OffMainThread |= GetCurrentThreadId() != MainThreadID();
    }
    void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer AIndex) override
    {
        Heard += u"moved " + AStorage->Name() + u" " + IntToStr(AIndex) + u"; ";
    }
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override { Heard += u"removed " + AStorage->Name() + u"; "; }
    UnicodeString Take() { return std::exchange(Heard, UnicodeString()); }
    UnicodeString Heard;
    Integer StorageReports = 0;
    std::vector<TORVOPlaylistChanges> Reports;
    bool OffMainThread = false;
};
IMPLEMENT_CLASS(TControllerRecorder, [](TClassBuilder<TControllerRecorder>& c) {
    // The object is registered through the controller interface alone; listing the storage
    // interface too is what lets it hear about the playlists.
    c.Implements<IORVOPlaylistControllerListener>();
    c.Implements<IORVOPlaylistStorageContainerListener>();
})

// What the program hears of the controller, as text.
class THandlerRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistControllerEventsHandler {
    DECLARE_CLASS(THandlerRecorder, TNUXInterfacedObject)
public:
    void SinglePlaylistReadOnly() override { Heard += u"read-only; "; }
    void CanDeleteFiles(const std::vector<TORVOPlaylistItem*>& AItems, bool& AAllow) override
    {
        Heard += u"delete " + IntToStr(Integer(AItems.size())) + u"?; ";
        // The answer comes from Allow, which starts as false, so a test that does not set it
        // refuses the deletion.
        AAllow = Allow;
    }
    void PlaylistChanged(TORVOPlaylistStorage* AStorage) override { Heard += u"changed " + AStorage->Name() + u"; "; }
    void StartPlayback(TORVOPlaylistStorage* AStorage, Integer AIndex) override
    {
        Heard += u"play " + AStorage->Name() + u" " + IntToStr(AIndex) + u"; ";
    }
    // The bool reference is left as it came, so the recorder notes the event without influencing
    // what follows.
    void PlayingItemDeleting(TORVOPlaylistStorage* AStorage, Integer AFlags, bool&, TORVOPlaylistItem*) override
    {
        Heard += u"playing goes " + AStorage->Name() + u"; ";
    }
    void SummaryChanged() override { Heard += u"summary; "; }
    UnicodeString Take() { return std::exchange(Heard, UnicodeString()); }
    UnicodeString Heard;
    bool Allow = false;
};
IMPLEMENT_CLASS(THandlerRecorder, [](TClassBuilder<THandlerRecorder>& c) {
    c.Implements<IORVOPlaylistControllerEventsHandler>();
})

class V3PlaylistControllerTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        const Integer pls[] = {1};
        CoreConfigInitialize(Folder.Dir(), pls, 0);
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit});
        Controller = PlaylistController();
        Controller->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(Recorder.Get()));
    }
    void TearDown() override
    {
        // The controller is finalized while the units and the configuration it works with are
        // still there.
        ORVOPlaylistsControllerUnit.Finalize();
        V3FileManagerTest::TearDown();
        CoreFinalize();
    }
    UnicodeString Names() const
    {
        UnicodeString text;
        for (Integer i = 0; i < Controller->GetStorageCount(); ++i)
            text += (i ? u" " : u"") + Controller->GetStorage(i)->Name();
        return text;
    }
    TTestFolder Folder;
    TORVOPlaylistController* Controller = nullptr;
    TComPtr<TControllerRecorder> Recorder{New<TControllerRecorder>()};
};

TEST_F(V3PlaylistControllerTest, ClosingActivatesANeighbourAndTheLastLeavesADefault)
{
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"})
        Controller->AddStorage(name, false);
    EXPECT_EQ(Controller->ActiveStorage(), Controller->GetStorage(0)) << "the first added";
    Controller->SetActiveStorage(Controller->GetStorage(2));
    Recorder->Take();
    // With a to e open and c active, d moves up to index 2 and takes over.
    Controller->CloseStorage(Controller->GetStorage(2), 2);
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"d") << "the next one";
    // The text proves the order as well: the change of the controller comes before the removal.
    EXPECT_EQ(Recorder->Take(), u"changed 1; removed c; ");
    Controller->SetActiveStorage(Controller->GetStorage(3));
    // The list is now a, b, d, e, and e has no successor, so its predecessor is activated.
    Controller->CloseStorage(Controller->GetStorage(3), 2);
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"d") << "the previous one";
    while (Controller->GetStorageCount() > 1)
        Controller->CloseStorage(Controller->GetStorage(0), 2);
    Recorder->Take();
    // Before the last playlist is gone for good, a fresh one named Default stands in for it and is
    // active.
    Controller->CloseStorage(Controller->GetStorage(0), 2);
    EXPECT_EQ(Names(), u"Default");
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"Default");
}

TEST_F(V3PlaylistControllerTest, AReadOnlyPlaylistStaysOpenAndMovesAreReported)
{
    TORVOPlaylistStorage* first = Controller->AddStorage(u"a", true);
    Controller->AddStorage(u"b", false);
    first->SetReadOnly(true);
    // A read-only playlist cannot be closed; the call returns quietly and both names remain.
    Controller->CloseStorage(first, 2);
    EXPECT_EQ(Names(), u"a b");
    Recorder->Take();
    Controller->SetStorageIndex(first, 0);
    EXPECT_EQ(Recorder->Take(), u"") << "its own index";
    // The report carries the new index, 1, not the one the playlist came from.
    Controller->SetStorageIndex(first, 1);
    EXPECT_EQ(Recorder->Take(), u"moved a 1; ");
    EXPECT_EQ(Names(), u"b a");
}

TEST_F(V3PlaylistControllerTest, TheEventsHandlerDecidesDeletionsAndHearsPlaybackAndChanges)
{
    TComPtr<THandlerRecorder> handler(New<THandlerRecorder>());
    Controller->SetEventsHandler(handler.Get());
    TORVOPlaylistStorage* playlist = Controller->AddStorage(u"mix", true);
    EXPECT_EQ(handler->Take(), u"changed mix; summary; summary; ") << "its name, the active playlist, the list";
    TNUXStringList files;
    files.Add(u"/m/a.mp3");
    files.Add(u"/m/b.mp3");
    // The items are there as soon as this returns, with no tasks to serve, unlike AddFiles in the
    // tests below.
    playlist->AddNoExpand(&files, 0, -1);
    EXPECT_EQ(handler->Take(), u"changed mix; ");
    // Both items end up selected, as the question below about 2 files shows.
    playlist->ChangeSelection(1);
    EXPECT_EQ(handler->Take(), u"") << "a selection alone is not a change for it";

    // The handler is asked before anything is removed. Since Allow is false, both items stay, and
    // no change is reported.
    playlist->DeleteSelected(true);
    EXPECT_EQ(handler->Take(), u"delete 2?; ") << "a physical deletion asks";
    EXPECT_EQ(playlist->GetCount(), 2) << "and the refusal keeps the items";
    playlist->SetPlayingItem(playlist->GetItem(0));
    // Drops whatever the new playing item caused, so the next text shows the deletion alone.
    handler->Take();
    // The handler hears that the playing item goes before it hears of the change, while the
    // playlist still has its old content to look at.
    playlist->DeleteSelected(false);
    EXPECT_EQ(handler->Take(), u"playing goes mix; changed mix; ") << "removing from the list does not ask";
    EXPECT_EQ(playlist->GetCount(), 0);

    // The playlist was just emptied, so the playback request carries -1 and names no particular
    // item.
    playlist->AddNoExpand(&files, psaoStartPlayback, -1);
    EXPECT_EQ(handler->Take(), u"changed mix; play mix -1; ") << "an empty playlist plays as a whole";
    // The list holds two items, and the new ones go in at index 1, so playback starts at 1, the
    // first of the added files.
    playlist->AddNoExpand(&files, psaoStartPlayback, 1);
    EXPECT_EQ(handler->Take(), u"changed mix; play mix 1; ") << "else the first added item";
}

TEST_F(V3PlaylistControllerTest, SinglePlaylistModeReusesTheFirstUnlessItIsReadOnly)
{
    TComPtr<THandlerRecorder> handler(New<THandlerRecorder>());
    TORVOPlaylistStorage* first = Controller->AddStorage(u"first", true);
    Controller->SetEventsHandler(handler.Get());
    Controller->SetSinglePlaylistMode(true);
    // In this mode a request for a new playlist hands back the existing one, renamed to the
    // requested name.
    EXPECT_EQ(Controller->AddStorage(u"", u"second"), first);
    EXPECT_EQ(Names(), u"second");
    first->SetReadOnly(true);
    // The renaming above has reached the handler too; clearing it leaves only the refusal to
    // compare.
    handler->Take();
    // The only playlist may not be reused and a second is not allowed, so the caller gets null and
    // must be ready for it. The name stays as it was.
    EXPECT_EQ(Controller->AddStorage(u"", u"third"), nullptr);
    EXPECT_EQ(handler->Take(), u"read-only; ");
    EXPECT_EQ(Names(), u"second");
}

TEST_F(V3PlaylistControllerTest, AddingFilesNeedsAPlaylist)
{
    TNUXStringList files;
    files.Add(u"/nowhere/a.mp3");
    // Neither a target is given nor is any playlist active, so nothing is accepted and no playlist
    // appears.
    EXPECT_EQ(Controller->AddFiles(&files, false, false, -1), 0);
    EXPECT_EQ(Controller->GetStorageCount(), 0);
}

TEST_F(V3PlaylistControllerTest, ThePlayingItemGetsTheFocusInItsOwnPlaylist)
{
    TORVOPlaylistStorage* playing = Controller->AddStorage(u"playing", false);
    TORVOPlaylistStorage* shown = Controller->AddStorage(u"shown", true);
    Controller->SetActiveStorage(shown);
    playing->AddItem(u"/m/a.mp3", nullptr, -1);
    TORVOPlaylistItem* second = playing->AddItem(u"/m/b.mp3", nullptr, -1);
    playing->SetPlayingItem(second);
    Controller->SetPlayingStorage(playing);
    // The item is focused in a playlist that is not on show, and doing so must not bring that
    // playlist to the front.
    Controller->DoChanged(pccPlayingItem);
    EXPECT_EQ(playing->Focused(), second);
    EXPECT_EQ(Controller->ActiveStorage(), shown);
}

TEST_F(V3PlaylistControllerTest, APlaylistClosedBeforeItsAddingEndsGetsNothing)
{
    const std::string music = Folder.Native("music");
    std::filesystem::create_directories(music);
    std::filesystem::copy_file(TestDataFolder() + "/media/cbr.mp3", music + "/cbr.mp3");
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    TORVOPlaylistStorage* closed = Controller->AddStorage(u"closed", true);
    TORVOPlaylistStorage* kept = Controller->AddStorage(u"kept", false);
    TNUXStringList files;
    files.Add(Utf8ToString(music));
    // The result 1 says the adding was accepted; at this point the files have not been put into
    // the playlist yet.
    ASSERT_EQ(Controller->AddFiles(&files, false, false, -1, closed), 1);
    ASSERT_EQ(Controller->AddFiles(&files, false, false, -1, kept), 1);
    // The target disappears while its adding is still pending, so the finished task must notice
    // that and drop its files rather than touch a destroyed playlist.
    Controller->CloseStorage(closed, 2);
    // The second adding serves as the signal: once kept has its file, the tasks have had their
    // chance to deliver.
    ASSERT_TRUE(ServeTasksUntil([&] { return kept->GetCount() == 1; }));
    // Also waits for the re-scan that follows the adding, so no scan is left running when the test
    // ends.
    ASSERT_TRUE(ServeTasksUntil([&] { return kept->ScanTask() == nullptr; }));
    EXPECT_EQ(Names(), u"kept");
    EXPECT_EQ(kept->GetCount(), 1) << "the closed playlist's files went nowhere";
}

// Files dropped on the playlist, saved into the profile's playlists folder
// and opened again.
TEST_F(V3PlaylistControllerTest, DroppedFolderSavedAndReopened)
{
    const std::string music = Folder.Native("music");
    std::filesystem::create_directories(music);
    for (const char* name : {"cbr.mp3", "covers23.mp3", "ape.mp3"})
        std::filesystem::copy_file(TestDataFolder() + "/media/" + name, music + "/" + name);
    // As the preview registers it at its start.
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    // Must be registered before the files are added, because it counts how often each file's
    // information is asked for.
    auto provider = RegisterProvider();
    TORVOPlaylistStorage* playlist = Controller->AddStorage(u"", true);
    // Creating the playlist may have left reports behind, and the check below counts them exactly.
    Recorder->Reports.clear();
    TNUXStringList files;
    files.Add(Utf8ToString(music));
    EXPECT_EQ(Controller->AddFiles(&files, false, false, -1), 1);
    EXPECT_EQ(playlist->GetCount(), 0) << "the adding runs on a task";
    // The count alone is not enough: it reaches 3 when the files arrive, while the re-scan that
    // brings the second report is still to finish.
    ASSERT_TRUE(ServeTasksUntil([&] { return playlist->GetCount() == 3 && playlist->ScanTask() == nullptr; }));
    // The files arrive in one report, the re-scan's reads come in one more.
    ASSERT_EQ(Recorder->Reports.size(), 2u);
    // A report may carry several changes at once, so single bits are tested instead of the whole
    // value.
    EXPECT_TRUE(Recorder->Reports[0] & ChangeBit(pscVisibleItems));
    EXPECT_TRUE(Recorder->Reports[1] & ChangeBit(pscTrackInfo));
    EXPECT_TRUE(Recorder->Reports[1] & ChangeBit(pscStatistic));
    // The work runs on tasks, but listeners must be called on the main thread only.
    EXPECT_FALSE(Recorder->OffMainThread);
    // One question per file shows that the adding itself did not read the files, which would have
    // made it two.
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(provider->AskedFor(StringToUtf8(playlist->GetItem(i)->FileName())), 1) << "read once, by the re-scan";
    EXPECT_EQ(playlist->Name(), u"music");
    EXPECT_EQ(WideExtractFileName(playlist->GetItem(0)->FileName()), u"ape.mp3") << "sorted";
    // The file name comes from the playlist's name, which in turn was taken from the dropped
    // folder.
    const UnicodeString saved = CoreGetPath(1) + u"music.orvopl";
    // Closing with 0 writes the playlist to disk, as the next line checks.
    Controller->CloseStorage(playlist, 0);
    ASSERT_TRUE(WideFileExists(saved));

    TORVOPlaylistStorage* reopened = Controller->AddStorage(saved, u"");
    // The items are requested before they are counted; they must come back in the sorted order in
    // which they were saved.
    reopened->ContentNeeded();
    ASSERT_EQ(reopened->GetCount(), 3);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(WideExtractFileName(reopened->GetItem(i)->FileName()),
                  (std::vector<UnicodeString>{u"ape.mp3", u"cbr.mp3", u"covers23.mp3"})[size_t(i)]);
    EXPECT_EQ(reopened->Name(), u"music");
}

} // namespace
} // namespace v3
