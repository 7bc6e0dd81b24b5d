// The older playlist file: its keys, its track fields and their defaults,
// and lines that do not parse.
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

using OldPlaylistFileTest = PlaylistCodecsTest;

// Small playlists written on the spot are read back through the manager, first for the summary
// alone and then for groups and tracks. The texts mix key case, line breaks, missing fields and
// values that are no numbers, so the expected results spell out the reader's defaults.
TEST_F(OldPlaylistFileTest, ReadsTheSummaryKeysIgnoringCase)
{
    // Only the first colon parts key from value, so the name keeps its own: "My: List".
    const UnicodeString name = WriteFile("a.orvopl", "#name:My: List\r\n#ID:x1\r\n#Cursor:5\r\n#ReadOnly:2\r\n"
                                                     "#SortBy:%Title\r\n#Track:1|/m/a.mp3|\r\n");
    TORVOPlaylistSummary summary;
    ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(name, summary));
    EXPECT_EQ(summary.Name, u"My: List");
    EXPECT_EQ(summary.ID, u"x1");
    EXPECT_EQ(summary.PlaybackCursor, 5);
    EXPECT_TRUE(summary.ReadOnly);
    EXPECT_EQ(summary.SortingTemplate, u"%Title");

    // The same summary still holds cursor 5 from the first file, so 0 proves that an unreadable
    // number overwrites it.
    WriteFile("b.orvopl", "#Cursor:x\r\n");
    ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(Folder.Path("b.orvopl"), summary));
    EXPECT_EQ(summary.PlaybackCursor, 0);
}

TEST_F(OldPlaylistFileTest, ReadsGroupsAndTracksUpToTheFirstEmptyLine)
{
    const UnicodeString name = WriteFile(
        "a.orvopl",
        "#Group:Rock|Pop|1\r\n#Group:7\r\n:skipped\r\n#Other:x\r\n#Track:\r\n"
        "#Track:0|/m/a.mp3|Ar|Al|Ge|Ti|1500|2048|3|1999|44100|320|2|1|7\r\n"
        "#track:1|sub\\b.mp3|||||x|-|\r\n"
        "#Track:x|/m/c.mp3|A|B|C|T\n\n#Track:1|/m/late.mp3|\r\n");
    // A group without a bar, "7", gets an empty name and counts as expanded. The empty "#Track:"
    // adds nothing. A track without a playback index takes its zero-based place among the tracks:
    // b.mp3 gets 1 although a.mp3 before it said 7.
    EXPECT_EQ(Load(name), (TPlaylistReports{u"group Rock|Pop +", u"group  +", u"/m/a.mp3 [Ti] 7",
                                            Folder.Dir() + u"sub/b.mp3 [] 1", u"/m/c.mp3 [T] 2"}));
    const TKUBCustomFileInfo* full = LastRecorder->Info(0);
    EXPECT_FALSE(dynamic_cast<const TORVOPlaylistCustomItem*>(full)->IsActive());
    EXPECT_EQ(full->Artist(), u"Ar");
    EXPECT_EQ(full->Genre(), u"Ge");
    EXPECT_EQ(full->StreamInfo.Duration, 1500u);
    EXPECT_EQ(full->FileSize(), 2048);
    EXPECT_EQ(full->StreamInfo.Size, 2048);
    EXPECT_EQ(full->TrackNumber(), u"3");
    EXPECT_EQ(full->Date(), u"1999");
    EXPECT_EQ(full->StreamInfo.SampleRate, 44100u);
    EXPECT_EQ(full->StreamInfo.BitRate, 320u);
    EXPECT_EQ(full->StreamInfo.Channels, 2);
    EXPECT_EQ(full->DiskNumber(), u"1");
    // A short line takes the defaults: active, no numbers.
    const TKUBCustomFileInfo* bare = LastRecorder->Info(1);
    EXPECT_TRUE(dynamic_cast<const TORVOPlaylistCustomItem*>(bare)->IsActive());
    EXPECT_EQ(bare->StreamInfo.Duration, 0u);
    EXPECT_EQ(bare->FileSize(), 0);
}

} // namespace
