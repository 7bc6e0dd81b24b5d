/*
 * Drives the playlist controller through its public calls and checks what its listeners hear. The
 * fixture builds a configuration over a temporary folder, starts the playlist units and registers
 * one recorder. The recorder turns notifications into a running text, which a test compares as a
 * whole, so both the content and the order of the events are checked. Emptying that text before a
 * step limits the next comparison to what the step caused. The last test goes the whole way from a
 * folder on disk to a saved playlist file and back.
 */
#include "version3/Services/ORVO.Playlists.Controller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestData.h"
#include "tests/version3/Services/FileManagerTestSupport.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/ORVO.Core.Config.h"
#include "version3/Services/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/ORVO.Playlists.Storage.Helpers.h"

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
    // Content changes are only counted and stay out of Heard, so the texts compared below hold
    // just the controller's changes and playlists added, moved or removed.
    void StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistChanges AChanges, Integer) override { ++StorageReports; }
    void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer AIndex) override
    {
        Heard += u"moved " + AStorage->Name() + u" " + IntToStr(AIndex) + u"; ";
    }
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override { Heard += u"removed " + AStorage->Name() + u"; "; }
    // Reading also empties the text, so a second call without events in between gives an empty
    // string.
    UnicodeString Take() { return std::exchange(Heard, UnicodeString()); }
    UnicodeString Heard;
    Integer StorageReports = 0;
};
IMPLEMENT_CLASS(TControllerRecorder, [](TClassBuilder<TControllerRecorder>& c) {
    // Both interfaces must be listed here: the fixture registers the recorder once, as a
    // controller listener, and the tests still expect it to hear removals and moves.
    c.Implements<IORVOPlaylistControllerListener>();
    c.Implements<IORVOPlaylistStorageContainerListener>();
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
        // The controller is fetched only after the units have been started.
        Controller = PlaylistController();
        Controller->ListenerAdd(static_cast<IORVOPlaylistControllerListener*>(Recorder.Get()));
    }
    void TearDown() override
    {
        // The controller goes first, while the file manager fixture and the configuration still
        // stand; the configuration goes last.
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
    // A member outlives TearDown, so the recorder still exists while the controller is being
    // finalized.
    TComPtr<TControllerRecorder> Recorder{New<TControllerRecorder>()};
};

TEST_F(V3PlaylistControllerTest, ClosingActivatesANeighbourAndTheLastLeavesADefault)
{
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"})
        Controller->AddStorage(name, false);
    // All five were added with false, which does not ask for activation, yet one has to be active:
    // the first takes that place.
    EXPECT_EQ(Controller->ActiveStorage(), Controller->GetStorage(0)) << "the first added";
    Controller->SetActiveStorage(Controller->GetStorage(2));
    Recorder->Take();
    // Closing c at index 2 moves d into that index, and d becomes the active one.
    Controller->CloseStorage(Controller->GetStorage(2), 2);
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"d") << "the next one";
    // The controller's own change is heard before the removal, so a listener told of the removal
    // can already rely on the new active playlist.
    EXPECT_EQ(Recorder->Take(), u"changed 1; removed c; ");
    Controller->SetActiveStorage(Controller->GetStorage(3));
    // Of a, b, d, e the last one is closed; with nothing after it, the choice falls back to d.
    Controller->CloseStorage(Controller->GetStorage(3), 2);
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"d") << "the previous one";
    // Closing index 0 until one is left removes a and b and keeps d.
    while (Controller->GetStorageCount() > 1)
        Controller->CloseStorage(Controller->GetStorage(0), 2);
    Recorder->Take();
    // The controller replaces the last playlist with a new one, so the list is not left empty.
    Controller->CloseStorage(Controller->GetStorage(0), 2);
    EXPECT_EQ(Names(), u"Default");
    EXPECT_EQ(Controller->ActiveStorage()->Name(), u"Default");
}

TEST_F(V3PlaylistControllerTest, AReadOnlyPlaylistStaysOpenAndMovesAreReported)
{
    TORVOPlaylistStorage* first = Controller->AddStorage(u"a", true);
    Controller->AddStorage(u"b", false);
    first->SetReadOnly(true);
    // The request is ignored without an error; only the unchanged list shows the refusal.
    Controller->CloseStorage(first, 2);
    EXPECT_EQ(Names(), u"a b");
    Recorder->Take();
    Controller->SetStorageIndex(first, 0);
    EXPECT_EQ(Recorder->Take(), u"") << "its own index";
    // The listener gets the index after the move: a goes from 0 to 1 and b slides to 0.
    Controller->SetStorageIndex(first, 1);
    EXPECT_EQ(Recorder->Take(), u"moved a 1; ");
    EXPECT_EQ(Names(), u"b a");
}

TEST_F(V3PlaylistControllerTest, AddingFilesNeedsAPlaylist)
{
    TNUXStringList files;
    files.Add(u"/nowhere/a.mp3");
    // With no playlist to receive the files the call returns 0, and it does not create one by
    // itself.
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
    // Only the focus inside the playing playlist follows the playing item; the playlist on show
    // stays active.
    Controller->DoChanged(pccPlayingItem);
    EXPECT_EQ(playing->Focused(), second);
    EXPECT_EQ(Controller->ActiveStorage(), shown);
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
    TORVOPlaylistStorage* playlist = Controller->AddStorage(u"", true);
    // Creating the playlist may already have been reported, so the count starts again here.
    Recorder->StorageReports = 0;
    TNUXStringList files;
    files.Add(Utf8ToString(music));
    // The result is 1 although three files arrive, so it is not the number of items added.
    EXPECT_EQ(Controller->AddFiles(&files, false, false, -1), 1);
    ASSERT_EQ(playlist->GetCount(), 3);
    EXPECT_EQ(Recorder->StorageReports, 1) << "one report for the whole adding";
    // The playlist was added without a name and takes that of the dropped folder.
    EXPECT_EQ(playlist->Name(), u"music");
    EXPECT_EQ(WideExtractFileName(playlist->GetItem(0)->FileName()), u"ape.mp3") << "sorted";
    const UnicodeString saved = CoreGetPath(1) + u"music.orvopl";
    // Closing with 0 is what leaves the file on disk; the tests above close with 2.
    Controller->CloseStorage(playlist, 0);
    ASSERT_TRUE(WideFileExists(saved));

    TORVOPlaylistStorage* reopened = Controller->AddStorage(saved, u"");
    // The content is requested explicitly before the items are counted.
    reopened->ContentNeeded();
    ASSERT_EQ(reopened->GetCount(), 3);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(WideExtractFileName(reopened->GetItem(i)->FileName()),
                  (std::vector<UnicodeString>{u"ape.mp3", u"cbr.mp3", u"covers23.mp3"})[size_t(i)]);
    EXPECT_EQ(reopened->Name(), u"music");
}

} // namespace
} // namespace v3
