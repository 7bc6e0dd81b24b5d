/*
 * Tests for the playback queue, which refers to playlist entries by position and may hold the same
 * entry several times. The fixture fills one playlist with a, b, c and x and attaches a recorder
 * that writes down the queue's notices in order. Tests change the queue, then compare the entry
 * names and the notices heard since the last Take. The last two cover the queue's way into a
 * configuration and into a playlist file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Media/ORVO.FileManager.h"
#include "Playlists/ORVO.Playlists.Formats.Codecs.M3U.h"
#include "Playlists/ORVO.Playlists.Formats.h"
#include "Playlists/ORVO.Playlists.Queue.h"
#include "tests/Playlists/PlaylistTestSupport.h"

namespace {
// "content" and "state" in the order the listener heard them.
class TQueueRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistQueueListener {
    DECLARE_CLASS(TQueueRecorder, TNUXInterfacedObject)
public:
    void QueueContentChanged() override { Calls += u"content "; }
    void QueueStateChanged() override { Calls += u"state "; }
    // Empties the record as it returns it, so a check covers just the calls made since the
    // previous Take.
    UnicodeString Take() { return std::exchange(Calls, UnicodeString()); }
    UnicodeString Calls;
};
IMPLEMENT_CLASS(TQueueRecorder, [](TClassBuilder<TQueueRecorder>& c) { c.Implements<IORVOPlaylistQueueListener>(); })

class PlaylistQueueTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        Queue = New<TORVOPlaylistQueue>();
        Queue->ListenerAdd(static_cast<IORVOPlaylistQueueListener*>(QueueCalls.Get()));
        AddEntries({u"a", u"b", u"c", u"x"});
    }
    // The queue goes first, while the playlists whose entries it refers to still exist. The
    // recorder is a member of the fixture and so outlives the queue that calls it.
    void TearDown() override
    {
        Free(Queue);
        PlaylistTest::TearDown();
    }
    UnicodeString QueueNames() const
    {
        // A temporary list for Names. The entries belong to their playlists and are used again
        // afterwards, so this list must not own them.
        TORVOPlaylistItems items(false);
        for (Integer i = 0; i < Queue->Count(); ++i)
            items.Add(Queue->GetItem(i));
        return Names(&items);
    }
    TORVOPlaylistQueue* Queue = nullptr;
    TComPtr<TQueueRecorder> QueueCalls{New<TQueueRecorder>()};
};
} // namespace

TEST_F(PlaylistQueueTest, MarkerShowsFirstPositionAndWhetherTheEntryComesAgain)
{
    // The queue becomes a, a, b. Positions count from 1, so a shows 1 with a plus for its second
    // place, b shows 3, and c, which is not queued, shows nothing.
    Queue->Add(Item(0));
    Queue->Add(Item(0));
    Queue->Add(Item(1));
    EXPECT_EQ(Queue->FormatMarker(Item(0)), u"[1+]");
    EXPECT_EQ(Queue->FormatMarker(Item(1)), u"[3]");
    EXPECT_EQ(Queue->FormatMarker(Item(2)), u"");
    // With true just the first occurrence goes, leaving a, b; with false, as used further down,
    // all of them go.
    Queue->Delete(Item(0), true);
    EXPECT_EQ(Queue->FormatMarker(Item(0)), u"[1]");
}

TEST_F(PlaylistQueueTest, ListAddedAtTheBeginningKeepsItsOrderWithAPairPerEntry)
{
    Queue->Add(Item(3));
    QueueCalls->Take();
    // Inserted as a block: putting the entries in front one after another would give "c b a x".
    // The notices still come per entry, three pairs for three entries.
    Queue->Add({Item(0), Item(1), Item(2)}, true);
    EXPECT_EQ(QueueNames(), u"a b c x");
    EXPECT_EQ(QueueCalls->Take(), u"content state content state content state ");
    Queue->Add({Item(0), Item(1)}, false);
    EXPECT_EQ(QueueNames(), u"a b c x a b");
}

TEST_F(PlaylistQueueTest, DeletingOneEntryEverywhereReportsOnce)
{
    Queue->Add({Item(0), Item(1), Item(0), Item(0)});
    QueueCalls->Take();
    // Three of the four entries go, yet the listener hears a single pair. The same holds below,
    // where the queue b, c, b is emptied because all its entries belong to one playlist.
    Queue->Delete(Item(0), false);
    EXPECT_EQ(QueueNames(), u"b");
    EXPECT_EQ(QueueCalls->Take(), u"content state ");

    Queue->Add({Item(2), Item(1)});
    QueueCalls->Take();
    Queue->Delete(Storage);
    EXPECT_EQ(Queue->Count(), 0);
    EXPECT_EQ(QueueCalls->Take(), u"content state ");
}

TEST_F(PlaylistQueueTest, DisablingKeepsTheEntriesAndReportsTheStateOnly)
{
    Queue->Add(Item(0));
    EXPECT_TRUE(Queue->Active());
    QueueCalls->Take();
    Queue->SetEnabled(false);
    EXPECT_EQ(Queue->Count(), 1);
    EXPECT_FALSE(Queue->Active());
    EXPECT_EQ(QueueCalls->Take(), u"state ");
    // Setting the value it already has sends nothing.
    Queue->SetEnabled(false);
    EXPECT_EQ(QueueCalls->Take(), u"");
}

TEST_F(PlaylistQueueTest, ChangePlaceMovesAndRefusesInvalidIndexes)
{
    Queue->Add({Item(0), Item(1), Item(2)});
    // A move, not a swap: a is taken out and ends at index 2, giving "b c a", where a swap would
    // give "c b a". An index equal to the count is refused like a negative one.
    EXPECT_TRUE(Queue->ChangePlace(0, 2));
    EXPECT_EQ(QueueNames(), u"b c a");
    EXPECT_FALSE(Queue->ChangePlace(0, 3));
    EXPECT_FALSE(Queue->ChangePlace(-1, 0));
    EXPECT_EQ(QueueNames(), u"b c a");
}

TEST_F(PlaylistQueueTest, ConfigurationLoadSkipsLinesItCannotPlace)
{
    Storage->SetName(u"Mix");
    TORVOPlaylistStorage* other = Manager->AddStorage();
    other->SetName(u"Other");
    AddEntries(other, {u"o1", u"o2"});
    TNUXIniFile config;
    config.WriteBool(u"Playlist.Queue", u"Enabled", false);
    // Lines are read in order, with names matched without regard to case. "mix=2" gives c,
    // "OTHER=1" gives o2 and "Mix=0" gives a. Index 9 is out of range, "nowhere" is no playlist
    // and "abc" no number, so those lines are passed over without stopping the load.
    config.SetSectionData(u"Playlist.Queue_Storage", u"mix=2\r\nmix=9\r\nnowhere=0\r\nOTHER=1\r\nMix=abc\r\nMix=0");
    Queue->ConfigLoad(&config, u"Playlist.Queue", Manager);
    EXPECT_FALSE(Queue->Enabled());
    EXPECT_TRUE(Queue->SaveQueueAtClose());
    EXPECT_EQ(QueueNames(), u"c o2 a");

    TNUXIniFile saved;
    // A leftover from an earlier save. With saving switched off the whole section has to go, or
    // the next start would load an outdated queue.
    saved.SetSectionData(u"Playlist.Queue_Storage", u"stale=1");
    Queue->SetSaveQueueAtClose(false);
    Queue->ConfigSave(&saved, u"Playlist.Queue");
    EXPECT_EQ(saved.ReadString(u"Playlist.Queue", u"SaveQueue", u"?"), u"0");
    EXPECT_EQ(saved.ReadString(u"Playlist.Queue", u"Enabled", u"?"), u"0");
    EXPECT_FALSE(saved.ExistsSection(u"Playlist.Queue_Storage"));
    Queue->SetSaveQueueAtClose(true);
    Queue->ConfigSave(&saved, u"Playlist.Queue");
    // Playlists without a file of their own are named by their (empty) file name.
    EXPECT_EQ(saved.GetSectionData(u"Playlist.Queue_Storage"), u"=2\r\n=1\r\n=0");
}

TEST_F(PlaylistQueueTest, SavedAsAPlaylistInQueueOrder)
{
    StartUnits({&ORVOFileManagerUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsCodecsM3UUnit});
    TTestFolder folder{"orvo-queue"};
    // c is queued twice, so the file has to list it before and after a. If it were written once,
    // rfind would find the same place as find and the second comparison would fail.
    Queue->Add({Item(2), Item(0), Item(2)});
    Queue->SaveAsPlaylist(folder.Path("queue.m3u"), true);
    std::ifstream in(folder.Native("queue.m3u"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ASSERT_NE(text.find("/m/c.mp3"), std::string::npos);
    EXPECT_LT(text.find("/m/c.mp3"), text.find("/m/a.mp3"));
    EXPECT_LT(text.find("/m/a.mp3"), text.rfind("/m/c.mp3"));
    // No format is registered for this extension, so nothing may be written, not even an empty
    // file.
    Queue->SaveAsPlaylist(folder.Path("queue.unknown"), true);
    EXPECT_FALSE(std::filesystem::exists(folder.Native("queue.unknown")));
}
