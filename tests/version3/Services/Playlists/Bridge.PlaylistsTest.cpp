/*
 * Exercises the playback queue, an ordered list of playlist items in which an item may occur more
 * than once and items of several playlists mix. Two minimal playlists own the items a, b and c,
 * and the queue refers to them without owning them. Content is compared as a string of first
 * letters, and notifications as a string of words. Together the tests fix the order of entries,
 * the markers shown for them, and how changes are gathered into one report.
 */
#include "version3/Bridge/Bridge.Playlists.h"

#include <gtest/gtest.h>

#include "version3/Services/Playlists/ORVO.Playlists.Storage.h"

namespace v3 {
namespace {

// A playlist that only owns items: the queue asks nothing else of it.
class TQueuedPlaylist : public TORVOCustomPlaylistStorage {
public:
    TQueuedPlaylist() : FSettings(New<TORVOPlaylistSettings>()) {}
    // The settings are created by the constructor and belong to this object, so they are freed
    // here.
    ~TQueuedPlaylist() override { Free(FSettings); }
    TORVOPlaylistItem* Add(const UnicodeString& AName)
    {
        auto* item = New<TORVOPlaylistItem>(this);
        item->SetFileName(AName);
        // From here on the playlist owns the item; the caller gets a plain pointer that is valid
        // as long as the playlist lives.
        Items()->Add(item);
        return item;
    }

    TORVOPlaylistSettings* Settings() const override { return FSettings; }
    Integer PlaybackCursor() const override { return -1; }
    void BeginChanges() override {}
    void EndChanges() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Changed(TORVOPlaylistChange) override {}
    void AddState(TORVOPlaylistState) override {}
    void SetFocusedItem(TORVOPlaylistItem*) override {}
    // Nothing is filtered or grouped here, so the visible index equals the plain one.
    Integer VisibleIndexOf(const TORVOPlaylistItem* AItem) const override { return AItem->GetIndex(); }
    void UpdateVisibleItems() override {}
    UnicodeString FormatItem(const UnicodeString&, TORVOPlaylistItem*, Byte) override { return {}; }

private:
    TORVOPlaylistSettings* FSettings;
};

class TQueueRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistQueueListener {
    DECLARE_CLASS(TQueueRecorder, TNUXInterfacedObject)
public:
    void QueueContentChanged() override { Calls += u"content "; }
    void QueueStateChanged() override { Calls += u"state "; }
    UnicodeString Take() { return std::exchange(Calls, UnicodeString()); }
    UnicodeString Calls;
};
IMPLEMENT_CLASS(TQueueRecorder, [](TClassBuilder<TQueueRecorder>& c) { c.Implements<IORVOPlaylistQueueListener>(); })

class V3PlaylistQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&ORVOPlaylistsSettingsUnit});
        First = New<TQueuedPlaylist>();
        Second = New<TQueuedPlaylist>();
        A = First->Add(u"a.mp3");
        B = First->Add(u"b.mp3");
        C = Second->Add(u"c.mp3");
        // The queue learns an item's playlist through this function, which is what lets
        // DeleteStorage pick out the entries of one playlist.
        Queue = New<TORVOPlaylistQueue>([](TORVOPlaylistItem* AItem) { return AItem->Storage(); });
        Queue->ListenerAdd(static_cast<IORVOPlaylistQueueListener*>(Calls.Get()));
    }
    void TearDown() override
    {
        // The queue holds pointers to items of both playlists, so it must go before them.
        Free(Queue);
        Free(Second);
        Free(First);
        StopUnits();
    }
    UnicodeString Names() const
    {
        UnicodeString text;
        for (Integer i = 0; i < Queue->Count(); ++i)
            text += Queue->GetItem(i)->FileName().substr(0, 1);
        return text;
    }
    TQueuedPlaylist* First = nullptr;
    TQueuedPlaylist* Second = nullptr;
    TORVOPlaylistItem *A = nullptr, *B = nullptr, *C = nullptr;
    TORVOPlaylistQueue* Queue = nullptr;
    TComPtr<TQueueRecorder> Calls{New<TQueueRecorder>()};
};

TEST_F(V3PlaylistQueueTest, MarkersNameTheFirstPositionAndWhetherTheEntryComesAgain)
{
    Queue->Add({A, B, A});
    const struct {
        TORVOPlaylistItem* item;
        const char16_t* marker;
    } cases[] = {{A, u"[1+]"}, {B, u"[2]"}, {C, u""}};
    // The marker shows the first position counted from 1, and a plus if the item comes again: A
    // stands at indexes 0 and 2 and gives [1+].
    for (const auto& c : cases)
        EXPECT_EQ(Queue->FormatMarker(c.item), c.marker);
    // The flag true means there is no further entry, so no plus; index 2 is shown as 3.
    EXPECT_EQ(TORVOPlaylistQueue::FormatMarker(2, true), u"[3]");
    EXPECT_EQ(TORVOPlaylistQueue::FormatMarker(9, false), u"[10+]");
}

TEST_F(V3PlaylistQueueTest, AddingAtTheFrontKeepsTheGivenOrder)
{
    Queue->Add({C});
    // The pair goes in front as a block. Inserting one by one at index 0 would give bac instead of
    // abc.
    Queue->Add({A, B}, true);
    EXPECT_EQ(Names(), u"abc");
    EXPECT_EQ(Queue->IndexOf(C), 2);
    // Indexes outside the queue, here the count itself and -1, give null and raise no error.
    EXPECT_EQ(Queue->GetItem(3), nullptr);
    EXPECT_EQ(Queue->GetItem(-1), nullptr);
    EXPECT_TRUE(Queue->Active());
}

TEST_F(V3PlaylistQueueTest, DeletionsReportOnceWhenTheOutermostBracketCloses)
{
    Queue->Add({A, C, A, B, C});
    Calls->Take();
    // With true only the first entry of A goes: acabc becomes cabc.
    Queue->Delete(A, true);
    EXPECT_EQ(Names(), u"cabc");
    EXPECT_EQ(Calls->Take(), u"content state ");

    Queue->BeginUpdate();
    // With false all entries of the given items go, which leaves cc; deleting the second
    // playlist's entries then empties the queue.
    Queue->Delete({A, B}, false);
    Queue->DeleteStorage(Second);
    EXPECT_EQ(Calls->Take(), u"");
    // Both deletions were held back until now and come out as a single pair of calls.
    Queue->EndUpdate();
    EXPECT_EQ(Calls->Take(), u"content state ");
    EXPECT_EQ(Queue->Count(), 0);
    EXPECT_FALSE(Queue->Active());
}

TEST_F(V3PlaylistQueueTest, DeletingAPlaylistLeavesTheOthersEntriesInOrder)
{
    Queue->Add({C, A, C, B, C});
    // The removed entries stand first, last and in between, so an index that is not corrected
    // after a removal would skip one.
    Queue->DeleteStorage(Second);
    EXPECT_EQ(Names(), u"ab");
}

} // namespace
} // namespace v3
