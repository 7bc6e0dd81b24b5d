/*
 * Drives the playlist controller through the life of its playlists: adding, closing, activating
 * and filling them, queueing their entries, and saving the configuration. Each test starts with a
 * new controller that has no playlists and a recorder already attached to it. Most results are
 * read back as one line of text, either the playlists' names with the active one in brackets or
 * the entries' names, so order and activation are checked together. The recorder serves where the
 * order of the notifications matters and not just the final state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Playlists/ORVO.Playlists.Controller.h"
#include "tests/Playlists/PlaylistTestSupport.h"

namespace {
// The container reports as "added Name", "removed Name", "moved Name 2".
class TContainerRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistStorageContainerListener {
    DECLARE_CLASS(TContainerRecorder, TNUXInterfacedObject)
public:
    void StorageAdded(TORVOPlaylistStorage* AStorage) override { Log.push_back(u"added " + AStorage->Name()); }
    // Left empty so that the log holds only changes to the list of playlists, not those inside one
    // of them.
    void StorageChanged(TORVOPlaylistStorage*, TORVOPlaylistStorageChanges, NativeInt) override {}
    void StoragePositionChanged(TORVOPlaylistStorage* AStorage, Integer ANewIndex) override
    {
        Log.push_back(u"moved " + AStorage->Name() + u" " + IntToStr(ANewIndex));
    }
    void StorageRemoved(TORVOPlaylistStorage* AStorage) override { Log.push_back(u"removed " + AStorage->Name()); }
    std::vector<UnicodeString> Log;
};
IMPLEMENT_CLASS(TContainerRecorder, [](TClassBuilder<TContainerRecorder>& c) {
    c.Implements<IORVOPlaylistStorageContainerListener>();
})

class PlaylistControllerTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        // Made after the base setup and freed before the base teardown, so the controller lives
        // entirely within what PlaylistTest provides.
        Controller = New<TORVOPlaylistController>();
        Controller->ListenerAdd(static_cast<IORVOPlaylistStorageContainerListener*>(Container.Get()));
    }
    void TearDown() override
    {
        Free(Controller);
        PlaylistTest::TearDown();
    }
    // The playlists' names in list order; the active one in brackets.
    UnicodeString StorageNames() const
    {
        UnicodeString text;
        for (Integer i = 0; i < Controller->StoragesCount(); ++i) {
            TORVOPlaylistStorage* storage = Controller->Storages(i);
            const UnicodeString name = storage == Controller->ActiveStorage() ? u"[" + storage->Name() + u"]" : storage->Name();
            text += (text.empty() ? u"" : u" ") + name;
        }
        return text;
    }
    TORVOPlaylistController* Controller = nullptr;
    // Held by the fixture, not the test body, so the recorder is still there for any notification
    // sent while the controller is freed in TearDown.
    TComPtr<TContainerRecorder> Container{New<TContainerRecorder>()};
};
} // namespace

TEST_F(PlaylistControllerTest, ClosingTheOnlyPlaylistMakesDefaultFirst)
{
    TORVOPlaylistStorage* only = Controller->AddStorage(u"Only", true);
    // Drops the "added Only" entry, so the comparison below sees just what closing does.
    Container->Log.clear();
    Controller->CloseStorage(only, cmDefault);
    EXPECT_EQ(StorageNames(), u"[Default]");
    // The new playlist is added before the old one goes, so listeners never see the list empty.
    EXPECT_EQ(Container->Log, (std::vector<UnicodeString>{u"added Default", u"removed Only"}));
}

TEST_F(PlaylistControllerTest, ClosingTheActivePlaylistActivatesItsNeighbour)
{
    Controller->AddStorage(u"A", false);
    TORVOPlaylistStorage* b = Controller->AddStorage(u"B", true);
    Controller->AddStorage(u"C", false);
    EXPECT_EQ(StorageNames(), u"A [B] C");
    // B is at index 1 with a neighbour on both sides. The one to its right, C, becomes active.
    Controller->CloseStorage(b, cmDefault);
    EXPECT_EQ(StorageNames(), u"A [C]");
    EXPECT_TRUE(Controller->CloseActiveStorage());
    EXPECT_EQ(StorageNames(), u"[A]") << "the rightmost goes to its left neighbour";

    TORVOPlaylistStorage* locked = Controller->AddStorage(u"Locked", true);
    locked->SetReadOnly(true);
    // Closing the active playlist reports the refusal by its result. CloseStorage gives none, so
    // there only the unchanged list shows it.
    EXPECT_FALSE(Controller->CloseActiveStorage());
    Controller->CloseStorage(locked, cmDefault);
    EXPECT_EQ(StorageNames(), u"A [Locked]") << "read-only playlists stay";
}

TEST_F(PlaylistControllerTest, PlaylistsFromFilesGoWhereAskedAndOnlyTheFirstIsActivated)
{
    for (const char16_t* name : {u"A", u"B", u"C"})
        Controller->AddStorage(name, false);
    TNUXStringList files;
    for (const char16_t* name : {u"/lists/x.m3u", u"/lists/y.m3u", u"/lists/z.m3u"})
        files.Add(name);
    // Index 2 is the place of the first new playlist, and the others follow it in the order of the
    // files: x, y and z take 2 to 4 and C moves to 5. The names come from the files without folder
    // and extension.
    TORVOPlaylistStorage* first = Controller->AddStoragesFromFiles(&files, true, 2);
    EXPECT_EQ(first->Name(), u"x");
    EXPECT_EQ(StorageNames(), u"A B [x] y z C");
    // -1 appends at the end. With activation off the earlier x stays active, and names that are
    // already taken are used again.
    Controller->AddStoragesFromFiles(&files, false, -1);
    EXPECT_EQ(StorageNames(), u"A B [x] y z C x y z");
}

TEST_F(PlaylistControllerTest, DefaultPlaylistIsFoundInAnyCaseAndMadeOnlyWhenAllowed)
{
    Controller->AddStorage(u"Other", true);
    // With all three flags false a missing default playlist gives null and the list is left alone.
    EXPECT_EQ(Controller->GetStorageDefault(false, false, false), nullptr);
    TORVOPlaylistStorage* made = Controller->GetStorageDefault(true, false, true);
    ASSERT_NE(made, nullptr);
    // Renamed to upper case to show that the search ignores case and finds the same object, not a
    // new one.
    made->SetName(u"DEFAULT");
    EXPECT_EQ(Controller->GetStorageDefault(false, false, false), made);
    EXPECT_EQ(StorageNames(), u"Other [DEFAULT]");
}

TEST_F(PlaylistControllerTest, MenuCaptionMarksThePlayingAndTheLockedPlaylist)
{
    TORVOPlaylistStorage* mix = Controller->AddStorage(u"Mix", true);
    EXPECT_EQ(Controller->StorageMenuCaption(mix), u"Mix");
    mix->SetReadOnly(true);
    Controller->SetPlayingStorage(mix);
    // The playing mark goes before the name and the lock note after it, and both can appear
    // together.
    EXPECT_EQ(Controller->StorageMenuCaption(mix), u"\u00BB Mix [Locked]");
}

TEST_F(PlaylistControllerTest, InsertAfterThePlayingEntry)
{
    TORVOPlaylistStorage* playing = Controller->AddStorage(u"Playing", true);
    AddEntries(playing, {u"a", u"b", u"c", u"d"});
    // Playing is b at index 1, which is the point the insertions below are measured from.
    playing->SetPlayingItem(playing->GetItem(1));
    Controller->SetPlayingStorage(playing);

    Controller->InsertAfterCurrentItem(playing->GetItem(2));
    EXPECT_EQ(Names(playing->Items()), u"a b c d") << "already after it";
    // Taking a out from before b moves b from 1 to 0, so the target has to be worked out from b's
    // new place. a then lands at 1, giving "b a c d".
    Controller->InsertAfterCurrentItem(playing->GetItem(0));
    EXPECT_EQ(Names(playing->Items()), u"b a c d") << "from before it";
    // The playing entry cannot be placed after itself.
    EXPECT_FALSE(Controller->CanInsertAfterCurrentItem(playing->PlayingItem()));

    TORVOPlaylistStorage* locked = Controller->AddStorage(u"Locked", false);
    AddEntries(locked, {u"x"});
    locked->SetReadOnly(true);
    // x comes from a read-only playlist, which must not lose it, so it is copied. It goes directly
    // after b and pushes a, placed there before, one further.
    Controller->InsertAfterCurrentItem(locked->GetItem(0));
    EXPECT_EQ(Names(playing->Items()), u"b x a c d");
    EXPECT_EQ(Names(locked->Items()), u"x") << "a copy";
}

TEST_F(PlaylistControllerTest, QueueFollowsEntriesThatLeaveTheirPlaylist)
{
    TORVOPlaylistStorage* storage = Controller->AddStorage(u"P", true);
    AddEntries(storage, {u"a", u"b"});
    // The first entry is passed twice. Once it is deleted only b is left in the queue, so no
    // second mention of it stays behind.
    Controller->Queue()->Add({storage->GetItem(0), storage->GetItem(1), storage->GetItem(0)});
    storage->DeleteItem(storage->GetItem(0), false);
    EXPECT_EQ(Controller->Queue()->Count(), 1);
    // Closing the playlist takes its remaining entry out of the queue as well, so the queue never
    // refers to entries that are gone.
    Controller->CloseStorage(storage, cmDefault);
    EXPECT_EQ(Controller->Queue()->Count(), 0);
}

TEST_F(PlaylistControllerTest, ConfigurationUsesItsSectionsAndRenamesTheOlderOne)
{
    TNUXIniFile config;
    config.WriteBool(u"Playlists", u"SinglePlaylistMode", false);
    // Count promises one playlist whose file does not exist, so loading ends with none and has to
    // make the default one.
    config.WriteInteger(u"Playlists", u"Count", 1);
    config.WriteString(u"Playlists", u"Item1", u"/nowhere/missing.orvopl4");
    config.WriteInteger(u"Playlist.Manager", u"PlaybackMode", 2);
    config.WriteBool(u"Playlist.Manager", u"PhysicalRemoveConfirmation", false);
    Controller->ConfigLoad(&config);
    EXPECT_TRUE(config.ExistsSection(u"Playlist.Storage"));
    EXPECT_FALSE(config.ExistsSection(u"Playlists"));
    // The 2 written above is the number stored for ppmStopOnEnd, and it must come out as 2 again
    // when saved.
    EXPECT_EQ(Controller->PlaybackMode(), ppmStopOnEnd);
    EXPECT_FALSE(Controller->PhysicalRemoveConfirmation());
    EXPECT_EQ(StorageNames(), u"[Default]") << "a missing file is skipped";

    TNUXIniFile saved;
    Controller->ConfigSave(&saved);
    // Count includes the empty default playlist although no Item1 is written for it, so a reader
    // must accept a counted playlist without a file.
    EXPECT_EQ(saved.ReadString(u"Playlist.Storage", u"Count", u""), u"1");
    EXPECT_FALSE(saved.ExistsKey(u"Playlist.Storage", u"Item1")) << "an empty default playlist";
    // This value was set only in the older section, so the 0 shows that its content was carried
    // over by the renaming.
    EXPECT_EQ(saved.ReadString(u"Playlist.Storage", u"SinglePlaylistMode", u""), u"0");
    EXPECT_EQ(saved.ReadString(u"Playlist.Manager", u"PlaybackMode", u""), u"2");
    EXPECT_EQ(saved.ReadString(u"Playlist.Manager", u"ActiveStorage", u""), Controller->ActiveStorage()->ID());
    // The loaded configuration had no queue section, so this is the controller's own default being
    // written.
    EXPECT_EQ(saved.ReadString(u"Playlist.Queue", u"Enabled", u""), u"1");
}
