// The previous generation's playlist files, as that generation writes them
// (tests/data/version3/playlists, made by test_v3_Services), read by this
// one's reader.
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"
#include "tests/data/version3/playlists/PlaylistFixtures.h"
#include "tests/support/TestData.h"

namespace {

using OldPlaylistFixturesTest = PlaylistCodecsTest;

// Each fixture row is read twice under the same name: LoadSummary gives the playlist's own fields,
// and Load gives reports that must equal a list built from the row's tracks. The per-track checks
// then go through LastRecorder, so they have to follow the Load of the same row.
TEST_F(OldPlaylistFixturesTest, ReadsTheNamesTagsDurationsAndPlaybackIndexesWritten)
{
    const UnicodeString folder = Utf8ToString(SourceFolder() + "/tests/data/version3/playlists/");
    for (const TPlaylistFixture& f : PlaylistFixtures) {
        const UnicodeString name = folder + Utf8ToString(f.FileName);
        TORVOPlaylistSummary summary;
        ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(name, summary)) << f.FileName;
        EXPECT_EQ(summary.ID, f.ID);
        EXPECT_EQ(summary.Name, f.Name);
        EXPECT_EQ(summary.PlaybackCursor, f.Cursor);
        // A null SortBy in the row stands for no template, which must read back as an empty
        // string.
        EXPECT_EQ(summary.SortingTemplate, f.SortBy ? f.SortBy : u"");

        TPlaylistReports expected;
        for (int i = 0; i < f.Count; ++i) {
            const TPlaylistFixtureTrack& t = f.Tracks[i];
            if (t.Group)
                expected.push_back(u"group " + UnicodeString(t.Group) + (t.Expanded ? u" +" : u" -"));
            // A name without a leading slash is expected in the playlist's folder.
            const UnicodeString file = t.FileName[0] == u'/' ? UnicodeString(t.FileName) : folder + t.FileName;
            expected.push_back(file + u" [" + t.Read + u"] " + IntToStr(t.PlaybackIndex));
        }
        EXPECT_EQ(Load(name), expected) << f.FileName;
        for (int i = 0; i < f.Count; ++i) {
            const TPlaylistFixtureTrack& t = f.Tracks[i];
            // Infos are numbered by track alone: group reports take no index, so i fits both
            // lists.
            const auto* item = dynamic_cast<const TORVOPlaylistCustomItem*>(LastRecorder->Info(size_t(i)));
            // Stops the test here, since the checks below dereference item.
            ASSERT_TRUE(item) << f.FileName << " " << i;
            EXPECT_EQ(item->IsActive(), t.Switch);
            EXPECT_EQ(item->Artist(), t.Artist);
            EXPECT_EQ(item->Album(), t.Album);
            EXPECT_EQ(item->Genre(), t.Genre);
            EXPECT_EQ(item->StreamInfo.Duration, t.Duration);
            EXPECT_EQ(item->FileSize(), t.FileSize);
        }
    }
}

} // namespace
