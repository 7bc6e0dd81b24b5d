/*
 * Checks how a file name leads to a playlist format, and from there to a reader or writer. The
 * fixture starts the format registry and the three format units on top of the file manager, so the
 * tests see the formats these units register.
 */
#include "version3/Services/ORVO.Playlists.Formats.h"

#include <gtest/gtest.h>

#include "tests/version3/Services/FileManagerTestSupport.h"
#include "version3/Services/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/ORVO.Playlists.Formats.PLS.h"

namespace v3 {
namespace {

class V3PlaylistFormatsTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        StartUnits({&ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsFormatsPLSUnit,
                    &ORVOPlaylistsFormatsM3UUnit});
    }
};

TEST_F(V3PlaylistFormatsTest, FormatsAreFoundByTheirLastExtension)
{
    struct TCase {
        const char16_t* FileName;
        const char16_t* Description; // nullptr: no format
    } cases[] = {
        {u"/music/list.orvopl", u"ORVO3 Playlist"}, {u"/music/LIST.M3U8", u"M3U8 Playlist"},
        {u"/music/list.m3u", u"M3U Playlist"},     {u"/music/a.b.PLS", u"Winamp Playlist"},
        {u"/music/list", nullptr},                 {u"/music.m3u/list", nullptr},
        {u"/music/list.m3u ", nullptr},            {u"/music/list.m3", nullptr},
        {u"/music/list.m3u8x", nullptr},           {u"/music/list.", nullptr},
    };
    // The case of the letters does not matter and only the last extension counts: a.b.PLS is found
    // by .PLS, while the dot in /music.m3u/list belongs to the folder and gives nothing.
    for (const TCase& c : cases) {
        const TORVOPlaylistFormatInfo* info = nullptr;
        const bool found = PlaylistFormats()->FindFormat(c.FileName, info);
        EXPECT_EQ(found, c.Description != nullptr) << StringToUtf8(c.FileName);
        if (found && c.Description)
            EXPECT_EQ(info->Description, c.Description) << StringToUtf8(c.FileName);
    }
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(u"/music/list.M3u8", true, writer));
    EXPECT_TRUE(dynamic_cast<TORVOM3U8PlaylistWriter*>(writer.get()));
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(u"/music/list.m3u", true, writer));
    // The two extensions need different writers, and this keeps m3u from getting the M3U8 one.
    EXPECT_FALSE(dynamic_cast<TORVOM3U8PlaylistWriter*>(writer.get()));
    TORVOPlaylistFormatReaderPtr reader;
    // Reading makes no such difference: an M3U8 file is served by the M3U reader class.
    ASSERT_TRUE(PlaylistFormats()->CreateReader(u"/music/list.M3U8", reader));
    EXPECT_TRUE(dynamic_cast<TORVOM3UPlaylistReader*>(reader.get()));
}

TEST_F(V3PlaylistFormatsTest, TheFileManagerKnowsTheReadableMasks)
{
    // The masks stand in the order in which SetUp lists the units; the M3U unit adds both m3u and
    // m3u8.
    EXPECT_EQ(PlaylistFormats()->GetMasks(), u"*.orvopl;*.pls;*.m3u;*.m3u8;");
    EXPECT_EQ(Manager->KnownFormats()->GetExts({ffcPlaylist}), u"*.orvopl;*.pls;*.m3u;*.m3u8;");
    EXPECT_TRUE(Manager->KnownFormats()->IsSupported(u"/music/a.M3U", {ffcPlaylist}));
}

} // namespace
} // namespace v3
