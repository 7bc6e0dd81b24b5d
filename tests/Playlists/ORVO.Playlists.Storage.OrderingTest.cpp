/*
 * Checks the three orders of a playlist: its groups, its sorting and its playback order. List
 * order and playback order are separate: sorting moves entries, while each entry carries a
 * playback index and the playlist keeps a cursor into those indexes. FindNext only looks;
 * SetPlayingItem or a report from the player moves the cursor, so tests that walk the order
 * alternate the two. The clock behind random orders is fixed, which makes shuffling and
 * randomising repeat from run to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/Playlists/PlaylistTestSupport.h"

namespace {

class PlaylistOrderingTest : public PlaylistTest {
protected:
    void SetUp() override
    {
        PlaylistTest::SetUp();
        SetPlaylistRandomClock([]() -> UInt64 { return 42; });
    }
    void TearDown() override
    {
        // Takes the fixed clock away again, so it does not stay in force for other tests.
        SetPlaylistRandomClock(nullptr);
        PlaylistTest::TearDown();
    }
    // Group keys from the title; the own grouping settings.
    void GroupByTitle(bool AMerge)
    {
        TORVOPlaylistSettings* settings = Storage->Settings();
        // The bracket turns three settings into one change, so there is no regrouping with only
        // some of them in place.
        settings->BeginUpdate();
        // Without this the playlist follows the global grouping settings and the two set here
        // would not count.
        settings->SetFlag(psfUseGlobalGrouppingSettings, false);
        settings->SetGroupFormatLine(u"%Title");
        settings->SetFlag(psfMergeGroups, AMerge);
        settings->EndUpdate();
    }
    // Gives titles by position, so there must be at least as many entries as titles. The bracket
    // makes them one change; with merging on, a regrouping halfway could move the entries still
    // waiting for theirs.
    void SetTitles(std::initializer_list<const char16_t*> ATitles)
    {
        Storage->BeginUpdate();
        Integer i = 0;
        for (const char16_t* title : ATitles)
            Item(i++)->SetTitle(title);
        Storage->EndUpdate();
    }
    // Writes each group as name and entry count in list order, such as "A:2 B:1".
    UnicodeString GroupNames() const
    {
        UnicodeString text;
        for (TORVOPlaylistGroup* group : *Storage->Groups())
            text += (text.empty() ? u"" : u" ") + group->Name() + u":" + IntToStr(group->Links()->Count());
        return text;
    }
    // The whole playback order from the first entry, as names.
    UnicodeString WalkPlayback()
    {
        UnicodeString order;
        // FindNext answers relative to the cursor, so each entry found has to become the playing
        // one or the loop would stay in place. It ends when nothing follows and leaves the last
        // entry playing, which the shuffle test relies on.
        for (TORVOPlaylistItem* item = Storage->FindNext(nullptr, ntsmGetFirst, true); item;
             item = Storage->FindNext(nullptr, ntsmNextAfterCursor, true)) {
            Storage->SetPlayingItem(item);
            order += item->FileName().substr(3, 1);
        }
        return order;
    }
};

// Negates the comparison for descending names; the last argument is the caller's data, unused
// here.
Integer CompareByNameDescending(TORVOPlaylistItem* AItem1, TORVOPlaylistItem* AItem2, void*)
{
    return -WideCompare(AItem1->FileName(), AItem2->FileName(), false);
}

// A report of the player: the entry that starts playing, taken from the
// playlist's own order or not.
class TOrderingTestPlayback : public TNUXInterfacedObject, public virtual IORVOPlaybackQueueItemEx {
    DECLARE_CLASS(TOrderingTestPlayback, TNUXInterfacedObject)
public:
    // Neither pointer is owned. Passing the playlist as ATakenFrom says that the entry came from
    // its own order, passing nullptr that it was picked some other way.
    TOrderingTestPlayback(TORVOPlaylistItem* AItem, TObject* ATakenFrom) : FItem(AItem), FTakenFrom(ATakenFrom) {}
    TORVOPlaylistItem* GetPlaylistItem() override { return FItem; }
    bool WasTakenFrom(TObject* AObject) override { return AObject == FTakenFrom; }
    // Nothing to note: the constructor has settled where the entry came from.
    void MarkAsTakenFromQueue() override {}

private:
    TORVOPlaylistItem* FItem;
    TObject* FTakenFrom;
};
// Lists the interface with the class, so the object can be asked for it at run time.
IMPLEMENT_CLASS(TOrderingTestPlayback, [](TClassBuilder<TOrderingTestPlayback>& c) {
    c.Implements<IORVOPlaybackQueueItemEx>();
})

} // namespace

TEST_F(PlaylistOrderingTest, RunsAndMergedGroups)
{
    AddEntries({u"a", u"b", u"c", u"d"});
    GroupByTitle(false);
    SetTitles({u"A", u"a", u"B", u"A"});
    EXPECT_EQ(GroupNames(), u"A:2 B:1 A:1") << "runs, ignoring case";
    EXPECT_EQ(Names(), u"a b c d");

    // Collapsed groups stay collapsed while their key exists.
    Storage->Groups()->Items(0)->SetExpanded(false);
    // Changes only the key of the middle group. The first group stays collapsed because A still
    // exists, and the last, also called A, stays open: the state is kept per group and not just
    // per name.
    Item(2)->SetTitle(u"Z");
    EXPECT_EQ(GroupNames(), u"A:2 Z:1 A:1");
    EXPECT_FALSE(Storage->Groups()->Items(0)->Expanded());
    EXPECT_TRUE(Storage->Groups()->Items(2)->Expanded());
    Item(2)->SetTitle(u"B");

    Recorder->Clear();
    GroupByTitle(true);
    EXPECT_EQ(GroupNames(), u"A:3 B:1");
    EXPECT_EQ(Names(), u"a b d c") << "the third entry moved after the fourth";
    // The merged group takes the collapsed state of the first group of that name.
    EXPECT_FALSE(Storage->Groups()->Items(0)->Expanded());
    EXPECT_TRUE(Storage->Modified());

    // Merging one group into its namesakes.
    GroupByTitle(false);
    // The merge left a b d c, so position 2 is d and position 3 is c. These titles again give the
    // runs A, a, B, A; merging the first group then pulls c ahead of d, which restores a b c d.
    Item(2)->SetTitle(u"B");
    Item(3)->SetTitle(u"A");
    EXPECT_EQ(GroupNames(), u"A:2 B:1 A:1");
    Storage->MergeGroup(Storage->Groups()->Items(0));
    EXPECT_EQ(GroupNames(), u"A:3 B:1");
    EXPECT_EQ(Names(), u"a b c d");

    // Without group mode there are no groups.
    Storage->Settings()->SetFlag(psfGroupMode, false);
    EXPECT_EQ(Storage->Groups()->Count(), 0);
    EXPECT_EQ(Item(0)->Group(), nullptr);
}

TEST_F(PlaylistOrderingTest, SortsKeepTiesInOrderAndTrackTheTemplate)
{
    AddEntries({u"a", u"b", u"c", u"d"});
    Storage->SortInvert();
    EXPECT_EQ(Names(), u"d c b a");
    Storage->SortInvert();
    EXPECT_EQ(Names(), u"a b c d");

    SetTitles({u"Same", u"Other", u"Same", u"Other"});
    Storage->SortByTitle();
    // Other belongs to b and d, Same to a and c, and within each pair the earlier entry stays
    // first. With %! below the pairs change places, but the order inside them does not.
    EXPECT_EQ(Names(), u"b d a c") << "equal keys keep their order";
    EXPECT_EQ(Storage->SortingTemplate(), u"%T");
    Storage->SortByTemplate(u"%!%T");
    EXPECT_EQ(Names(), u"a c b d");
    Storage->SortInvert();
    // After inverting, the list no longer follows the template, so the template is forgotten.
    EXPECT_EQ(Storage->SortingTemplate(), u"");
    Storage->SortByTemplate(u"%T");
    Storage->SortByTemplate({});
    EXPECT_EQ(Storage->SortingTemplate(), u"") << "an empty template clears it without sorting";

    Storage->Sort(&CompareByNameDescending, nullptr);
    EXPECT_EQ(Names(), u"d c b a");
    Storage->SortByFileName();
    EXPECT_EQ(Names(), u"a b c d");

    // Randomising is random keys; the same clock gives the same order.
    Storage->SortRandomize();
    const UnicodeString first = Names();
    // Puts the entries back into the same starting order; random keys repeat the result only when
    // the start is equal too.
    Storage->SortByFileName();
    Storage->SortRandomize();
    EXPECT_EQ(Names(), first);
}

// Without shuffling the playback indexes are the positions, until the playing entry is deleted and
// its index stays free.
TEST_F(PlaylistOrderingTest, ThePlainOrderFollowsTheListAndARemovedPlayingEntryLeavesAGap)
{
    AddEntries({u"a", u"b", u"c", u"d"});
    EXPECT_EQ(QueueIndexes(), (std::vector<Integer>{0, 1, 2, 3}));
    EXPECT_FALSE(TORVOPlaylistStoragePlaybackQueueHelper::IsShuffled(Storage->Items()));
    Storage->SetPlayingItem(Item(1));
    Storage->DeleteItem(Item(1), false);
    // Index 1 went with b and the others keep theirs. The cursor still says 1, so going forward
    // finds c at 2 and going back finds a at 0.
    EXPECT_EQ(QueueIndexes(), (std::vector<Integer>{0, 2, 3}));
    EXPECT_EQ(Storage->PlaybackCursor(), 1);
    EXPECT_EQ(Storage->PlayingItem(), nullptr);
    EXPECT_EQ(Storage->FindNext(nullptr, ntsmNextAfterCursor, true), Item(1)) << "the entry that followed";
    EXPECT_EQ(Storage->FindNext(nullptr, ntsmNextAfterCursor, false), Item(0));
    // With false as last argument the search runs backwards, so the first entry is the one at the
    // end of the list.
    EXPECT_EQ(Storage->FindNext(nullptr, ntsmGetFirst, false), Item(2));
    EXPECT_EQ(Storage->FindNext(Item(2), ntsmNextAfterItem, true), nullptr);

    // The cursor moves with the playing entry when the list is sorted.
    Storage->SetPlayingItem(Item(0));
    // Turns a c d into d c a; a is playing and ends up at position 2, and the playback order is
    // numbered anew from d.
    Storage->SortInvert();
    EXPECT_EQ(Storage->PlayingItem(), Item(2));
    EXPECT_EQ(WalkPlayback(), u"dca");
}

TEST_F(PlaylistOrderingTest, ShuffledCyclesPlayEveryEntryOnceAndANewCycleStartsElsewhere)
{
    AddEntries({u"a", u"b", u"c", u"d", u"e", u"f"});
    Storage->SetPlaybackQueueShuffled(true);
    EXPECT_TRUE(TORVOPlaylistStoragePlaybackQueueHelper::IsShuffled(Storage->Items()));
    std::vector<Integer> indexes = QueueIndexes();
    // Sorted, the indexes must be exactly 0 to 5: a shuffle deals each one out once, without gaps
    // or ties.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<Integer>{0, 1, 2, 3, 4, 5}));

    for (int cycle = 0; cycle < 3; ++cycle) {
        const UnicodeString order = WalkPlayback();
        // A set drops repeats, so six letters mean that no entry was left out.
        EXPECT_EQ(std::set<char16_t>(order.begin(), order.end()).size(), 6u) << StringToUtf8(order);
        TORVOPlaylistItem* last = Storage->PlayingItem();
        // Asking for the first entry when a cycle has run out begins a new one, and the entry just
        // heard must not open it.
        EXPECT_NE(Storage->FindNext(nullptr, ntsmGetFirst, true), last) << "cycle " << cycle;
    }

    // Entries added while shuffled join the part of the cycle still to come.
    Storage->SetPlayingItem(Storage->FindNext(nullptr, ntsmGetFirst, true));
    // Kept to show that adding entries leaves the cursor alone; both new indexes have to be above
    // it, or g and h would be passed over in this cycle.
    const Integer cursor = Storage->PlaybackCursor();
    AddEntries({u"g", u"h"});
    EXPECT_EQ(Storage->PlaybackCursor(), cursor);
    EXPECT_GT(Item(6)->PlaybackQueueIndex(), cursor);
    EXPECT_GT(Item(7)->PlaybackQueueIndex(), cursor);

    // Turning shuffling off puts the order back in list order, the cursor on
    // the playing entry.
    TORVOPlaylistItem* playing = Storage->PlayingItem();
    Storage->SetPlaybackQueueShuffled(false);
    // The indexes equal the positions again, including those of g and h.
    EXPECT_EQ(QueueIndexes(), (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Storage->PlayingItem(), playing);
}

// Plays the first entry of a shuffled cycle, then reports the one with the last index as picked by
// hand, and counts what is left to play.
TEST_F(PlaylistOrderingTest, AnEntryThePlayerPickedContinuesTheShuffledCycle)
{
    AddEntries({u"a", u"b", u"c", u"d", u"e"});
    Storage->SetPlaybackQueueShuffled(true);
    TORVOPlaylistItem* first = Storage->FindNext(nullptr, ntsmGetFirst, true);
    // Names the playlist as the source, so the cursor simply goes to this entry.
    TComPtr<IORVOPlaybackQueueItemEx> played(New<TOrderingTestPlayback>(first, Storage));
    Storage->NotifyPlayableItemChanged(played.Get());
    EXPECT_EQ(Storage->PlayingItem(), first);

    // The user picks the entry that would play last.
    TORVOPlaylistItem* picked = Storage->Items()->GetByPlaybackQueueIndex(4);
    TComPtr<IORVOPlaybackQueueItemEx> pick(New<TOrderingTestPlayback>(picked, nullptr));
    Storage->NotifyPlayableItemChanged(pick.Get());
    EXPECT_EQ(Storage->PlayingItem(), picked);
    // The picked entry moves from index 4 to 1, right behind the one already played. If the cursor
    // had gone to 4 instead, the cycle would be over with three entries unheard.
    EXPECT_EQ(Storage->PlaybackCursor(), 1);
    EXPECT_EQ(first->PlaybackQueueIndex(), 0);
    // The other three still follow.
    Integer following = 0;
    for (TORVOPlaylistItem* item = Storage->FindNext(nullptr, ntsmNextAfterCursor, true); item;
         item = Storage->FindNext(nullptr, ntsmNextAfterCursor, true)) {
        Storage->SetPlayingItem(item);
        ++following;
    }
    EXPECT_EQ(following, 3);
}
