/*
 * Covers single entries, lists of entries, groups and the texts a playlist shows for them. The
 * tests change entries through the fixture's Storage and then ask the entry, its group or the list
 * for the derived answer: queue neighbours, switch states, totals, common paths, line texts.
 * Several of these answers are cached or indexed, so the tests also change an input afterwards and
 * ask again.
 */
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistTestSupport.h"

namespace {
class PlaylistItemsTest : public PlaylistTest {};
} // namespace

TEST_F(PlaylistItemsTest, ANewEntryIsActiveAliveUnplacedAndUnread)
{
    AddEntries({u"a"});
    TORVOPlaylistItem* item = Item(0);
    EXPECT_TRUE(item->IsActive());
    EXPECT_FALSE(item->IsDead());
    EXPECT_EQ(item->Storage(), Storage);
    EXPECT_FALSE(item->IsPlayingItem()) << "no cursor, nothing plays";
    EXPECT_EQ(item->Mark(), 0) << "no music library";
    EXPECT_TRUE(item->NeedUpdateInfo());
    // Duration and sample rate together make the entry count as read; UpdateInfoNeeded below makes
    // it due again.
    item->StreamInfo.Duration = 1;
    item->StreamInfo.SampleRate = 44100;
    EXPECT_FALSE(item->NeedUpdateInfo());
    item->UpdateInfoNeeded();
    EXPECT_TRUE(item->NeedUpdateInfo());

    // Two entries whose names differ in letter case are two files.
    AddEntries({u"A"});
    EXPECT_EQ(Storage->ItemsCount(), 2);
    EXPECT_EQ(Storage->Items()->Find(u"/m/A.mp3"), Item(1));
    // The search starts at position 1 and does not wrap, so the entry at 0 is missed, and the A at
    // 1 is no match for a.
    EXPECT_EQ(Storage->Items()->Find(u"/m/a.mp3", 1), -1);
}

TEST_F(PlaylistItemsTest, PlaybackQueueLookupsTakeTheNearestIndexAndTheFirstOfTies)
{
    AddEntries({u"a", u"b", u"c", u"d", u"e"});
    // Gives a 3, b -1, c 5, d 1 and e 5. So b is outside the queue, c and e tie, and 0, 2 and 4
    // are gaps.
    const Integer indexes[] = {3, -1, 5, 1, 5};
    for (Integer i = 0; i < 5; ++i)
        Item(i)->SetPlaybackQueueIndex(indexes[i]);
    std::unique_ptr<TORVOPlaylistItems, void (*)(TObject*)> copy(New<TORVOPlaylistItems>(false), &Free);
    // Holds the same entries in the same order, so both lists must answer each question alike.
    copy->Append(Storage->Items());
    // The playlist's own list answers from its index, another list by walking.
    for (TORVOPlaylistItems* list : {Storage->Items(), copy.get()}) {
        // Takes the letter out of "/m/a.mp3"; a dash stands for no entry.
        auto name = [](TORVOPlaylistItem* AItem) { return AItem ? AItem->FileName().substr(3, 1) : UnicodeString(u"-"); };
        EXPECT_EQ(name(list->GetByPlaybackQueueIndex(2)), u"-") << "although larger indexes exist";
        EXPECT_EQ(name(list->GetByPlaybackQueueIndex(5)), u"c");
        EXPECT_EQ(name(list->GetByPlaybackQueueIndex(-1)), u"-");
        // The smallest index above the one given wins, here d with 1; -1 means before the start.
        // Any gap is skipped, and anything below -1, as with -3 further down, finds nothing.
        EXPECT_EQ(name(list->GetNextInPlaybackQueue(-1)), u"d");
        EXPECT_EQ(name(list->GetNextInPlaybackQueue(1)), u"a");
        EXPECT_EQ(name(list->GetNextInPlaybackQueue(3)), u"c");
        EXPECT_EQ(name(list->GetNextInPlaybackQueue(5)), u"-");
        EXPECT_EQ(name(list->GetNextInPlaybackQueue(-3)), u"-");
        EXPECT_EQ(name(list->GetPrevInPlaybackQueue(0)), u"-");
        // Only b, at -1, lies below d, and an entry outside the queue is no predecessor.
        EXPECT_EQ(name(list->GetPrevInPlaybackQueue(1)), u"-");
        EXPECT_EQ(name(list->GetPrevInPlaybackQueue(4)), u"a");
        // The largest index below 9 is 5, held by c and e; c comes first in the list, going
        // backwards too.
        EXPECT_EQ(name(list->GetPrevInPlaybackQueue(9)), u"c");
        EXPECT_EQ(list->GetMaxPlaybackQueue(), 5);
    }
    // The index follows changes of the queue indexes and of the list.
    Item(2)->SetPlaybackQueueIndex(2);
    // With c moved to 2, e is the only holder of 5; once e is deleted the same question finds
    // nothing.
    EXPECT_EQ(Storage->Items()->GetByPlaybackQueueIndex(5), Item(4));
    Storage->DeleteItem(Item(4), false);
    EXPECT_EQ(Storage->Items()->GetByPlaybackQueueIndex(5), nullptr);
    std::unique_ptr<TORVOPlaylistItems, void (*)(TObject*)> empty(New<TORVOPlaylistItems>(false), &Free);
    EXPECT_EQ(empty->GetMaxPlaybackQueue(), -1);
}

TEST_F(PlaylistItemsTest, GroupsSelectionSwitchesAndCollapsing)
{
    TORVOPlaylistGroup* lonely = Storage->Groups()->Add(u"Empty");
    // A group without entries counts as selected, yet its switch is unchecked.
    EXPECT_TRUE(lonely->Selected());
    EXPECT_EQ(lonely->SwitchStateEx(), pssUnchecked);
    EXPECT_EQ(lonely->NameHash(), TORVOPlaylistGroups::NameHashOf(u"EMPTY"));
    // Adding entries regroups the playlist and drops the empty group, so lonely must not be used
    // from here on.
    AddEntries({u"/x/a.mp3", u"/x/b.mp3", u"/y/c.mp3"});
    EXPECT_EQ(Storage->Groups()->Count(), 2) << "the empty group went with the regrouping";
    TORVOPlaylistGroup* x = Item(0)->Group();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Name(), u"/x");
    EXPECT_TRUE(Item(0)->IsFirstInGroup());
    EXPECT_TRUE(Item(1)->IsLastInGroup());
    EXPECT_EQ(Item(2)->IndexInGroup(), 0);
    EXPECT_EQ(Item(2)->GroupIndex(), 1);

    // One of x's two entries is now off, hence mixed; toggling from mixed turns both on.
    Item(0)->SetIsActive(false);
    EXPECT_EQ(x->SwitchStateEx(), pssMixed);
    x->ToggleSwitch();
    EXPECT_EQ(x->SwitchStateEx(), pssChecked);
    EXPECT_EQ(Storage->GetSwitchState(false), pssChecked);
    EXPECT_EQ(Storage->GetSwitchState(true), pssUndefined);

    // Collapsing a partly selected group deselects it; a fully selected one keeps.
    Item(0)->SetSelected(true);
    x->SetExpanded(false);
    EXPECT_FALSE(Item(0)->Selected());
    EXPECT_FALSE(Item(0)->IsVisible());
    // Selecting an entry of a collapsed group opens it.
    Item(1)->SetSelected(true);
    // Only b was selected by hand, and that was enough to open the group again.
    EXPECT_TRUE(x->Expanded());
    x->SetSelected(true);
    x->SetExpanded(false);
    EXPECT_TRUE(Item(0)->Selected() && Item(1)->Selected());
    EXPECT_TRUE(Storage->Groups()->HasCollapsed());

    // The sum, 4000001000, is above 2147483647, the largest signed 32-bit number, so the total
    // needs a wider type.
    Item(0)->StreamInfo.Duration = 4000000000u;
    Item(1)->StreamInfo.Duration = 1000;
    // StreamInfo is a plain field and tells the group nothing; the total has to be dropped by hand
    // after writing to it.
    x->ResetInfo();
    EXPECT_EQ(x->Duration(), 4000001000);
    // Takes the group's entries along, so x is not to be used after this.
    x->Delete();
    EXPECT_EQ(Names(), u"c");
    EXPECT_EQ(Storage->Groups()->Count(), 1);
}

TEST_F(PlaylistItemsTest, CommonPathsAndLineTexts)
{
    // The common part ends at a folder, not in the middle of a name. Two tracks of one cue file
    // share the file itself, while different drives and an empty playlist share nothing.
    struct {
        std::initializer_list<const char16_t*> Files;
        const char16_t* Path; // nullptr: none
    } cases[] = {
        {{u"/music/a/1.mp3", u"/music/b/2.mp3"}, u"/music/"},
        {{u"/music/a/1.mp3", u"/music/a/2.mp3"}, u"/music/a/"},
        {{u"C:/a/1.mp3", u"D:/b/2.mp3"}, nullptr},
        {{u"/m/album.cue:1", u"/m/album.cue:2"}, u"/m/album.cue"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        Storage->DeleteAll();
        AddEntries(Storage, c.Files);
        // Fresh for each row, so the check below also shows that a failed call leaves the path
        // empty.
        UnicodeString path;
        EXPECT_EQ(Storage->CalcCommonPath(path), c.Path != nullptr);
        EXPECT_EQ(path, c.Path ? c.Path : u"");
    }

    Storage->DeleteAll();
    AddEntries({u"a", u"http://radio.example/live"});
    TORVOPlaylistItem* song = Item(0);
    TORVOPlaylistItem* radio = Item(1);
    EXPECT_EQ(radio->TimeColumnData(), u"Radio");
    EXPECT_TRUE(radio->IsRemoteFile());
    EXPECT_EQ(radio->SecondaryLineText(), u"http://radio.example/live");
    // A duration of zero shows as no text, not as 0:00.
    EXPECT_EQ(song->TimeColumnData(), u"");
    // Milliseconds are rounded to seconds, so 500 gives 0:01. 3723000 is 3723 seconds: one hour,
    // two minutes and three seconds.
    for (auto [duration, text] : {std::pair{500u, u"0:01"}, std::pair{61000u, u"1:01"}, std::pair{3723000u, u"1:02:03"}}) {
        song->StreamInfo.Duration = duration;
        EXPECT_EQ(song->TimeColumnData(), text);
    }
    song->SetArtist(u"Artist");
    song->SetTitle(u"Song");
    EXPECT_EQ(song->MainLineText(), u"Artist - Song");
    song->SetArtist({});
    EXPECT_EQ(song->MainLineText(), u"Song") << "the cache went with the change";
    song->SetIsDead(true);
    EXPECT_EQ(song->SecondaryLineText(), u"< not found >");

    // Numbering by group or by playlist.
    Storage->Settings()->SetFlag(psfUseGlobalLayoutSettings, false);
    // Counts only because the flag for global layout settings was turned off just before.
    Storage->Settings()->SetFlag(psfAbsoluteNumeration, false);
    // Another folder means another group: the entry is number 0 there, but number 2 in the
    // playlist.
    AddEntries({u"/n/b.mp3"});
    EXPECT_EQ(Item(2)->PaintingIndex(), 0);
    Storage->Settings()->SetFlag(psfAbsoluteNumeration, true);
    EXPECT_EQ(Item(2)->PaintingIndex(), 2);
}
