/*
 * Checks the helpers that renumber the playback order of a playlist and the one that fills a
 * playlist while its file is read. The fixture adds items named by single letters and gives them
 * chosen playback indexes; the queue helper then rewrites those indexes and the cursor, which it
 * takes by reference. In the shuffle tests a scripted random source makes the result and the
 * number of draws predictable. The last test calls the loading helper in the way a file reader
 * would.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"

#include <gtest/gtest.h>

#include <deque>

#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Playlist.h"

namespace v3 {
namespace {

using TQueue = TORVOPlaylistStoragePlaybackQueueHelper;

class V3PlaylistHelpersTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit,
                    &ORVOPlaylistsStorageUnit});
        Playlist = New<TORVOPlaylistStorage>(nullptr);
        Playlist->Initialize(u"Mix", u"");
    }
    void TearDown() override
    {
        Free(Playlist);
        // The scripted source captures this fixture, so it has to be taken out before the fixture
        // is gone.
        SetPlaylistRandomSource(nullptr);
        V3FileManagerTest::TearDown();
    }
    // Items named by the letters, then given these playback indexes (adding
    // numbers them anew).
    void Fill(const char16_t* ANames, std::initializer_list<Integer> AIndexes)
    {
        for (const char16_t* c = ANames; *c; ++c)
            Playlist->AddItem(UnicodeString(1, *c), nullptr, -1);
        // The iterator is not checked against its end, so AIndexes needs a number for each item in
        // the playlist, not only for those just added. That is why the table test below clears the
        // items before it fills them again.
        auto index = AIndexes.begin();
        for (Integer i = 0; i < Playlist->GetCount(); ++i, ++index)
            Playlist->GetItem(i)->PlaybackIndex = *index;
    }
    std::vector<Integer> Indexes() const
    {
        std::vector<Integer> indexes;
        for (Integer i = 0; i < Playlist->GetCount(); ++i)
            indexes.push_back(Playlist->GetItem(i)->PlaybackIndex);
        return indexes;
    }
    // Answers the scripted draws in turn and counts them.
    void Script(std::deque<Integer> ADraws)
    {
        // A script must hold at least as many draws as the code asks for, since taking the front
        // of an empty deque is undefined. Drawn is not reset here; a test that counts sets it to 0
        // itself.
        Draws = std::move(ADraws);
        SetPlaylistRandomSource([this](Integer) {
            ++Drawn;
            const Integer draw = Draws.front();
            Draws.pop_front();
            return draw;
        });
    }
    TORVOPlaylistStorage* Playlist = nullptr;
    std::deque<Integer> Draws;
    Integer Drawn = 0;
};

TEST_F(V3PlaylistHelpersTest, NormalOrderLeavesTheCursorBeforeTheNextItem)
{
    // The item at 5 went; the next one had 7.
    Fill(u"abcd", {3, 4, 7, 8});
    // 5 lies between 4 and 7. The items before it become 0 and 1, the cursor takes the free place
    // 2, and the items after it become 3 and 4, so the next item is still at cursor + 1.
    Integer cursor = 5;
    TQueue::BuildIndexesForNormalMode(Playlist->Items(), cursor);
    EXPECT_EQ(Indexes(), (std::vector<Integer>{0, 1, 3, 4}));
    EXPECT_EQ(cursor, 2);
    // A cursor past every item moves past the end; none becomes the gap
    // before the first item.
    for (auto [before, after] : {std::pair{9, 4}, std::pair{-1, 0}}) {
        // Only the cursor is set anew; the items keep the indexes the previous call gave them.
        cursor = before;
        TQueue::BuildIndexesForNormalMode(Playlist->Items(), cursor);
        EXPECT_EQ(cursor, after) << before;
    }
}

TEST_F(V3PlaylistHelpersTest, ShufflingTwoItemsAvoidsTheListSuccessor)
{
    Fill(u"ab", {-1, -1});
    // In the first row one draw takes "a", then "b", its successor in the list, needs three more,
    // 4 in all. The refusals are limited, so the shuffle ends even when the successor is the only
    // item left.
    const struct {
        std::deque<Integer> draws;
        std::vector<Integer> indexes;
        Integer drawn;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 1}, 4}, // A first: B is drawn and refused twice, taken the third time
        {{1, 0}, {1, 0}, 2},       // B first: A follows at once
    };
    for (const auto& c : cases) {
        Drawn = 0;
        Script(c.draws);
        Integer cursor = -1;
        TQueue::BuildIndexesForShuffleMode(Playlist->Items(), cursor, false, true);
        EXPECT_EQ(Indexes(), c.indexes);
        EXPECT_EQ(Drawn, c.drawn);
    }
}

TEST_F(V3PlaylistHelpersTest, ShufflingWithResetKeepsTheCurrentItemFirst)
{
    Fill(u"abc", {0, 1, 2});
    Script({0, 0, 0});
    // The cursor is a playback index, here that of "c". After the reset "c" has index 0 and the
    // cursor moves along with it.
    Integer cursor = 2; // "c" plays
    TQueue::BuildIndexesForShuffleMode(Playlist->Items(), cursor, true, true);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(Playlist->GetItem(2)->PlaybackIndex, 0);
}

TEST_F(V3PlaylistHelpersTest, WhetherIndexesAreShuffled)
{
    // Rising indexes are not enough: -1, 0 counts as shuffled because the items do not hold their
    // own places 0 and 1. An empty playlist is not shuffled.
    const struct {
        const char16_t* names;
        std::initializer_list<Integer> indexes;
        bool shuffled;
    } cases[] = {{u"abc", {0, 1, 2}, false}, {u"abc", {0, 2, 1}, true}, {u"ab", {-1, 0}, true}, {u"", {}, false}};
    for (const auto& c : cases) {
        Playlist->Items()->Clear();
        Fill(c.names, c.indexes);
        EXPECT_EQ(TQueue::IsShuffled(Playlist->Items()), c.shuffled);
    }
}

TEST_F(V3PlaylistHelpersTest, ASortByLineBecomesTheSortingTemplateAfterTheItems)
{
    // As a file is read: inside an update, so that nothing regroups meanwhile.
    Playlist->BeginUpdate();
    TComPtr<IORVOPlaylistReceiver> loader(New<TORVOPlaylistStoragePlaylistLoadingHelper>(Playlist));
    loader->OnCustomData(pcdSortBy, u"%A");
    loader->OnGroup(u"Blue", false);
    loader->OnItem(u"/m/1.mp3", 0, nullptr);
    loader->OnItem(u"/m/2.mp3", 1, nullptr);
    loader->OnCustomData(pcdCursor, u"x");
    // The template came in first but is held back while the items arrive. It shows once the loader
    // is released and the update has ended.
    EXPECT_EQ(Playlist->SortingTemplate(), u"");
    ASSERT_EQ(Playlist->GetCount(), 2);
    // The group is the one announced by OnGroup, not one made from the folder "m".
    EXPECT_EQ(Playlist->GetItem(1)->Group()->Name, u"Blue");
    EXPECT_EQ(Playlist->GetItem(1)->PlaybackIndex, 1);
    loader = nullptr;
    Playlist->EndUpdate();
    EXPECT_EQ(Playlist->SortingTemplate(), u"%A");
    EXPECT_EQ(Playlist->PlaybackCursor(), 0) << "not a number";
}

} // namespace
} // namespace v3
