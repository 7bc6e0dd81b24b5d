/*
 * Checks how playlist items are gathered into groups and how selection, collapsing, switches,
 * durations, display lines, queue lookups and common paths behave. A small playlist subclass
 * supplies the callbacks the storage code needs and records what it is told. Tests add items, call
 * Regroup to build the groups from the group format line, then compare the groups as short texts
 * such as "A:2 B:1". Groups don't follow a later edit of an item or of the format until Regroup
 * runs again.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.h"

#include <gtest/gtest.h>

#include <thread>

#include "version3/Services/Files/ORVO.FileInfo.Formatter.h"

namespace v3 {
namespace {

// A playlist as far as its rows need one: settings of its own, a playback
// cursor, the changes it heard, the rows it shows (the members of expanded
// groups) and the real formatter for lines and keys.
class TTestPlaylist : public TORVOCustomPlaylistStorage {
public:
    TTestPlaylist() : FSettings(New<TORVOPlaylistSettings>()), FFormatter(New<TORVOFileInfoFormatter>()) {}
    ~TTestPlaylist() override
    {
        Free(FFormatter);
        Free(FSettings);
    }

    // The title carries the album name given here, so it still tells items apart after a test
    // changes their album. The duration is in milliseconds.
    TORVOPlaylistItem* AddItem(const UnicodeString& AAlbum, Cardinal ADuration = 0)
    {
        auto* item = New<TORVOPlaylistItem>(this);
        item->SetAlbum(AAlbum);
        item->SetTitle(u"Song on " + AAlbum);
        item->StreamInfo.Duration = ADuration;
        Items()->Add(item);
        return item;
    }
    // Joins the album names in item order, which makes a reordering by the grouping visible.
    UnicodeString Albums() const
    {
        UnicodeString text;
        for (Integer i = 0; i < Items()->Count(); ++i)
            text += Items()->GetItem(i)->Album();
        return text;
    }

    TORVOPlaylistSettings* Settings() const override { return FSettings; }
    Integer PlaybackCursor() const override { return Cursor; }
    void BeginChanges() override { ++Batches; }
    void EndChanges() override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Changed(TORVOPlaylistChange AChange) override { Heard.push_back(AChange); }
    void AddState(TORVOPlaylistState AState) override { States.Include(AState); }
    void SetFocusedItem(TORVOPlaylistItem* AItem) override { Focused = AItem; }
    // Counts the rows shown before the item; members of collapsed groups take no row. With A, A
    // collapsed and B, B expanded, the first B is row 0. An item that is hidden or not in the list
    // gives -1.
    Integer VisibleIndexOf(const TORVOPlaylistItem* AItem) const override
    {
        Integer shown = 0;
        for (Integer i = 0; i < Items()->Count(); ++i) {
            const TORVOPlaylistItem* item = Items()->GetItem(i);
            if (item == AItem)
                return !item->Group() || item->Group()->Expanded() ? shown : -1;
            if (!item->Group() || item->Group()->Expanded())
                ++shown;
        }
        return -1;
    }
    void UpdateVisibleItems() override { ++VisibleUpdates; }
    UnicodeString FormatItem(const UnicodeString& ATemplate, TORVOPlaylistItem* AItem, Byte) override
    {
        UnicodeString text;
        // GetIndex counts from 0 while the number passed to the formatter counts from 1, so the
        // first item is number 1.
        FFormatter->Evaluate(ATemplate, AItem, AItem->GetIndex() + 1, text);
        return text;
    }

    Integer Cursor = -1;
    Integer Batches = 0;
    Integer VisibleUpdates = 0;
    std::vector<TORVOPlaylistChange> Heard;
    // Nothing here takes a state out again, so Contains tells that a state was raised at some time
    // since the playlist was made, not that the last call raised it.
    TSet<TORVOPlaylistState> States;
    TORVOPlaylistItem* Focused = nullptr;

private:
    TORVOPlaylistSettings* FSettings;
    TORVOFileInfoFormatter* FFormatter;
};

class V3PlaylistStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The playlist creates its settings in its constructor, so the settings unit is started
        // first; TearDown goes the other way round.
        StartUnits({&ORVOPlaylistsSettingsUnit});
        Playlist = New<TTestPlaylist>();
        // With the default grouping off, the playlist's own format line decides the groups; here
        // that is the album.
        Playlist->Settings()->SetFlag(psfDefaultGrouping, false);
        Playlist->Settings()->GroupFormatLine = u"%A";
    }
    void TearDown() override
    {
        Free(Playlist);
        StopUnits();
    }
    // The groups as "name:members" joined by blanks.
    UnicodeString Groups() const
    {
        UnicodeString text;
        for (Integer i = 0; i < Playlist->Groups()->Count(); ++i) {
            TORVOPlaylistGroup* group = Playlist->Groups()->GetItem(i);
            text += (i ? u" " : u"") + group->Name + u":" + IntToStr(group->Items()->Count());
        }
        return text;
    }
    TTestPlaylist* Playlist = nullptr;
};

TEST_F(V3PlaylistStorageTest, GroupingBySequenceAndByMerging)
{
    // Without merging only neighbours share a group: A and a form a run named after its first
    // item, B ends it, and the last A starts a third group.
    for (const char16_t* album : {u"A", u"a", u"B", u"A"})
        Playlist->AddItem(album);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"A:2 B:1 A:1"); // keys compare ignoring case
    Playlist->Groups()->GetItem(0)->SetExpanded(false);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"A:2 B:1 A:1");
    EXPECT_FALSE(Playlist->Groups()->GetItem(0)->Expanded()) << "a run of the same name keeps its state";

    // Merging brings the last A into the first group and moves the item in front of B. The order
    // becomes A, a, A, B, so item 2 closes the first group and item 3 is the only member of the
    // second.
    Playlist->Settings()->SetFlag(psfMergeGroups, true);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"A:3 B:1");
    EXPECT_EQ(Playlist->Albums(), u"AaAB");
    EXPECT_TRUE(Playlist->States.Contains(pssUpdateVisibleItemsNeeded));
    EXPECT_FALSE(Playlist->Groups()->GetItem(0)->Expanded()) << "a reused group keeps its state";
    EXPECT_TRUE(Playlist->Items()->GetItem(2)->IsLastInGroup());
    EXPECT_EQ(Playlist->Items()->GetItem(3)->GetIndexInGroup(), 0);
    EXPECT_EQ(Playlist->Groups()->GetItem(1)->GetCaption(), u"B");

    // Numbering that isn't continuous restarts in each group, so B shows 0; continuous numbering
    // gives its place in the whole list, 3.
    Playlist->Settings()->SetFlag(psfContinuousNumbering, false);
    Playlist->Settings()->SetFlag(psfDefaultView, false);
    EXPECT_EQ(Playlist->Items()->GetItem(3)->GetDisplayIndex(), 0);
    Playlist->Settings()->SetFlag(psfContinuousNumbering, true);
    EXPECT_EQ(Playlist->Items()->GetItem(3)->GetDisplayIndex(), 3);

    // Clearing the groups leaves the items in the list but detaches them, and an item without a
    // group is not first in one.
    Playlist->Groups()->Clear();
    EXPECT_EQ(Playlist->Groups()->Count(), 0);
    EXPECT_EQ(Playlist->Items()->GetItem(0)->Group(), nullptr);
    EXPECT_FALSE(Playlist->Items()->GetItem(0)->IsFirstInGroup());
}

// Keys are kept from one grouping to the next: a changed item, a changed
// format and a key with the item's number are made again.
TEST_F(V3PlaylistStorageTest, GroupKeysFollowTheItemsAndTheFormat)
{
    for (const char16_t* album : {u"A", u"B", u"A"})
        Playlist->AddItem(album);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"A:1 B:1 A:1");
    Playlist->Items()->GetItem(1)->SetAlbum(u"a");
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"A:3");
    EXPECT_EQ(Playlist->Groups()->GetItem(0)->Key, ORVOPlaylistGroupKeyOf(u"A"));
    // The order is now a, A, A. Both spellings have the same key, so only the group's name shows
    // that another item comes first.
    Playlist->Items()->Move(0, 2);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"a:3");
    EXPECT_EQ(Playlist->Groups()->GetItem(0)->Key, ORVOPlaylistGroupKeyOf(u"a"));

    // SetAlbum left the title alone, so the item that now leads is still "Song on B".
    Playlist->Settings()->GroupFormatLine = u"%T";
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"Song on B:1 Song on A:2");
    Playlist->Settings()->GroupFormatLine = u"%IN";
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"01:1 02:1 03:1");
    // The former first item is now last. Keys kept from before the move would give 02, 03, 01.
    Playlist->Items()->Move(0, 2);
    Playlist->Regroup();
    EXPECT_EQ(Groups(), u"01:1 02:1 03:1") << "the number follows the place";
}

TEST_F(V3PlaylistStorageTest, GroupKeysHashTheFirst64CharactersUpperCased)
{
    // The two texts differ only in case within the first 64 characters and in their words after
    // that, so their keys must be equal.
    const UnicodeString long1 = UnicodeString(64, u'x') + u"one";
    const UnicodeString long2 = UnicodeString(64, u'X') + u"two";
    // A key of 0 makes Add work out the key from the name; another value, like the 7 below, is
    // stored as given.
    TORVOPlaylistGroup* first = Playlist->Groups()->Add(u"Album", 0);
    EXPECT_EQ(first->Key, ORVOPlaylistGroupKeyOf(u"ALBUM"));
    EXPECT_EQ(ORVOPlaylistGroupKeyOf(long1), ORVOPlaylistGroupKeyOf(long2));
    EXPECT_EQ(Playlist->Groups()->Find(u"aLBUM", first->Key), first);
    // Find needs both to match: the right name with another key finds nothing.
    EXPECT_EQ(Playlist->Groups()->Find(u"Album", first->Key + 1), nullptr);
    EXPECT_EQ(Playlist->Groups()->Add(u"Other", 7)->Key, 7u);
}

TEST_F(V3PlaylistStorageTest, SelectionAndCollapsing)
{
    for (const char16_t* album : {u"A", u"A", u"B", u"B"})
        Playlist->AddItem(album);
    Playlist->Regroup();
    TORVOPlaylistGroup* a = Playlist->Groups()->GetItem(0);
    TORVOPlaylistGroup* b = Playlist->Groups()->GetItem(1);
    TORVOPlaylistItems* items = Playlist->Items();

    // Collapsing with an unselected member deselects all of them.
    items->GetItem(0)->SetSelected(1);
    a->SetExpanded(false);
    EXPECT_FALSE(items->GetItem(0)->Selected());
    // The count runs from the creation of the playlist, so the Regroup above made no direct
    // update; only the collapse did.
    EXPECT_EQ(Playlist->VisibleUpdates, 1);
    EXPECT_EQ(items->GetItem(2)->GetVisibleIndex(), 0);
    // Selecting an item of a collapsed group expands it.
    items->GetItem(1)->SetSelected(2);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(items->GetItem(1)->Selected());
    // A fully selected group keeps its selection when it collapses.
    b->SetSelected(true);
    b->SetExpanded(false);
    EXPECT_TRUE(b->IsAllSelected());

    Playlist->Heard.clear();
    // Focusing a member of the collapsed group has to expand it and leave that item as the only
    // selected one, although items 1 and 2 were selected too.
    items->GetItem(3)->SetFocus();
    EXPECT_EQ(Playlist->Focused, items->GetItem(3));
    for (Integer i = 0; i < 4; ++i)
        EXPECT_EQ(items->GetItem(i)->Selected(), i == 3) << i;
    EXPECT_TRUE(b->Expanded());

    Playlist->Groups()->CollapseExpandAll(false);
    EXPECT_FALSE(a->Expanded());
    EXPECT_FALSE(b->Expanded());
}

TEST_F(V3PlaylistStorageTest, SwitchesDurationsAndLines)
{
    TORVOPlaylistItem* silent = Playlist->AddItem(u"A");
    TORVOPlaylistItem* short_ = Playlist->AddItem(u"A", 400);
    TORVOPlaylistItem* long_ = Playlist->AddItem(u"A", 125600);
    TORVOPlaylistItem* radio = Playlist->AddItem(u"A");
    radio->SetFileName(u"http://radio.example.org/live");
    Playlist->Regroup();
    TORVOPlaylistGroup* group = Playlist->Groups()->GetItem(0);
    EXPECT_EQ(silent->GetDurationText(), u"");
    // A started second counts in full: 400 ms shows as 1 s, and 125600 ms, or 125.6 s, as 126 s,
    // which is 02:06.
    EXPECT_EQ(short_->GetDurationText(), u"00:01");
    EXPECT_EQ(long_->GetDurationText(), u"02:06");
    EXPECT_EQ(radio->GetDurationText(), u"Radio");
    // The sum is taken from the milliseconds, 400 + 125600; adding the rounded texts would give
    // 127 s.
    EXPECT_EQ(group->GetDuration(), 126000);
    long_->SetGroup(nullptr);
    EXPECT_EQ(group->GetDuration(), 400) << "the members' list resets the sum";

    EXPECT_EQ(group->GetSwitchState(), pssChecked);
    Playlist->Heard.clear();
    silent->ToggleSwitch();
    EXPECT_EQ(Playlist->Heard, std::vector<TORVOPlaylistChange>{pscSwitch});
    EXPECT_EQ(group->GetSwitchState(), pssMixed);
    // Toggling a mixed group switches all its members on rather than off.
    group->ToggleSwitch();
    EXPECT_EQ(group->GetSwitchState(), pssChecked);
    group->SetSwitched(false);
    EXPECT_EQ(group->GetSwitchState(), pssUnchecked);

    // Reading the line before the artist is set gives the item a text it could keep, so the second
    // read shows whether the change flushed it.
    EXPECT_EQ(silent->GetLine1Text(), u"Song on A");
    silent->SetArtist(u"Band");
    EXPECT_TRUE(Playlist->States.Contains(pssRegroupNeeded));
    EXPECT_EQ(silent->GetLine1Text(), u"Band - Song on A") << "a change of the record flushes the lines";
    EXPECT_EQ(radio->GetLine2Text(), u"http://radio.example.org/live");
    silent->SetFlag(pifDead, true);
    EXPECT_EQ(silent->GetLine2Text(), u"< not found >");
    EXPECT_EQ(Playlist->Heard.back(), pscDeadState);

    std::string error;
    // The exception is caught inside the thread, since one that escapes a thread ends the program.
    // Joining at once makes it safe to read error afterwards.
    std::thread([&] {
        try {
            silent->SetTitle(u"elsewhere");
        } catch (const Exception& e) {
            error = StringToUtf8(e.Message());
        }
    }).join();
    EXPECT_EQ(error, "TORVOPlaylistItem: Synchronization Error");
}

TEST_F(V3PlaylistStorageTest, PlaybackQueueLookups)
{
    // The next item is the one with the smallest index above the given one, wherever it stands:
    // after 4 come 7 and two 5s, and the first 5 wins. The lookup by index wants an exact match
    // and does accept -1.
    const Integer indexes[] = {2, 7, 5, -1, 5};
    for (Integer index : indexes)
        Playlist->AddItem(u"A")->PlaybackIndex = index;
    TORVOPlaylistItems* items = Playlist->Items();
    EXPECT_EQ(items->GetNextInPlaybackQueue(4), items->GetItem(2)) << "the first of equal indexes";
    EXPECT_EQ(items->GetNextInPlaybackQueue(-2), items->GetItem(0)) << "-1 never matches";
    EXPECT_EQ(items->GetNextInPlaybackQueue(7), nullptr);
    EXPECT_EQ(items->GetByPlaybackQueueIndex(7), items->GetItem(1));
    EXPECT_EQ(items->GetByPlaybackQueueIndex(-1), items->GetItem(3));
    EXPECT_EQ(items->GetByPlaybackQueueIndex(-2), nullptr);
    Playlist->Cursor = 5;
    EXPECT_TRUE(items->GetItem(2)->IsPlaying());
    EXPECT_FALSE(items->GetItem(0)->IsPlaying());
    EXPECT_EQ(items->GetItem(9), nullptr);
}

TEST_F(V3PlaylistStorageTest, CommonPathsOfFolders)
{
    const struct {
        std::vector<const char16_t*> Names;
        const char16_t* Path; // "" when there is none
    } cases[] = {
        {{u"/music/a/x.mp3", u"/music/a/y.mp3"}, u"/music/a/"},
        {{u"/music/a/x.mp3", u"/music/b/y.mp3", u"/music/a/c/z.mp3"}, u"/music/"},
        {{u"/a/x.mp3", u"/b/y.mp3"}, u"/"},
        {{u"/x.mp3"}, u"/"},
        {{}, u""},
    };
    // Only whole folders count, and the result ends with a separator. In the second case /music/b/
    // cuts the path back to /music/, and the deeper third name can't lengthen it again.
    for (const auto& c : cases) {
        Playlist->Items()->Clear();
        for (const char16_t* name : c.Names)
            Playlist->AddItem(u"A")->SetFileName(name);
        // The preset text shows that the call writes path even when it returns false for an empty
        // list.
        UnicodeString path = u"unchanged";
        EXPECT_EQ(Playlist->Items()->CalcCommonPath(path), UnicodeString(c.Path) != u"");
        EXPECT_EQ(path, UnicodeString(c.Path));
    }
}

} // namespace
} // namespace v3
