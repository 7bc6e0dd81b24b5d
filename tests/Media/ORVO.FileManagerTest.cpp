/*
 * Tests the stand-alone helpers for marks, attributes and relative file names. Most checks work on
 * plain values; only the expansion of relative names depends on which files exist, so that test
 * first runs without them and then creates them.
 */
#include "Media/ORVO.FileManager.h"

#include <gtest/gtest.h>

#include "tests/support/MediaTestSupport.h"

TEST(FileManagerHelpers, MarksAsStarsAndText)
{
    // Halves go to the even number, so 2.5 gives 2 but 3.5 gives 4; results are kept between 0 and
    // 5.
    EXPECT_EQ(FileMarkToStars(2.5f), 2);
    EXPECT_EQ(FileMarkToStars(3.5f), 4);
    EXPECT_EQ(FileMarkToStars(7), 5);
    EXPECT_EQ(FileMarkToStars(-1), 0);
    EXPECT_EQ(FileMarkToText(2), u"2.00");
    EXPECT_TRUE(TORVOFileManagerAttrsHelper::IsDirectory(0x10));
    // 0xFFFFFFFF has the directory bit 0x10 set as well, but it counts as neither a directory nor
    // a file.
    EXPECT_FALSE(TORVOFileManagerAttrsHelper::IsDirectory(0xFFFFFFFF));
    EXPECT_FALSE(TORVOFileManagerAttrsHelper::IsFile(0xFFFFFFFF));
    EXPECT_TRUE(TORVOFileManagerAttrsHelper::IsFile(0x20));
}

TEST(FileManagerHelpers, RelativeNames)
{
    EXPECT_TRUE(IsRelativeFileName(u"Pop/x.mp3"));
    EXPECT_FALSE(IsRelativeFileName(u"/home/u/a.mp3"));
    EXPECT_FALSE(IsRelativeFileName(u"C:/x.mp3"));
    EXPECT_FALSE(IsRelativeFileName(u"http://host/x"));
    // A bare name without a path delimiter is not taken as relative.
    EXPECT_FALSE(IsRelativeFileName(u"x"));

    // Only a leading match ending at a delimiter counts, compared exactly.
    EXPECT_EQ(ExtractRelativeFileName(u"/music/Pop/x.mp3", u"/music/"), u"Pop/x.mp3");
    EXPECT_EQ(ExtractRelativeFileName(u"/music/Pop/x.mp3", u"/music"), u"Pop/x.mp3");
    EXPECT_EQ(ExtractRelativeFileName(u"/home/u/music/x.mp3", u"/music/"), u"/home/u/music/x.mp3");
    // "/music" matches the first letters of "/musical", but no delimiter follows, so the name is
    // returned whole.
    EXPECT_EQ(ExtractRelativeFileName(u"/musical/x.mp3", u"/music"), u"/musical/x.mp3");
    EXPECT_EQ(ExtractRelativeFileName(u"/Music/x.mp3", u"/music/"), u"/Music/x.mp3");
    EXPECT_EQ(ExtractRelativeFileName(u"/other/x.mp3", u"/music/"), u"/other/x.mp3");
}

TEST(FileManagerHelpers, ExpandRelativeNamePrefersAnExistingFile)
{
    TTempDir dir;
    // The list file itself is not created; only its folder is used.
    const UnicodeString base = dir.Path() + u"Lists/a.m3u";
    // Neither exists: the name joined to the base's folder.
    EXPECT_EQ(ExpandRelativeFileName(base, u"Music/x.mp3"), dir.Path() + u"Lists/Music/x.mp3");
    EXPECT_EQ(ExpandRelativeFileName(base, u"/abs/x.mp3"), u"/abs/x.mp3");

    std::filesystem::create_directories(StringToUtf8(dir.Path() + u"Lists/Music"));
    WriteBytes(dir.Path() + u"Lists/Music/x.mp3", "x");
    EXPECT_EQ(ExpandRelativeFileName(base, u"Music/x.mp3"), dir.Path() + u"Lists/Music/x.mp3");

    // From the root: a name relative to "/" that exists wins over a missing candidate.
    const UnicodeString fromRoot = dir.Path().substr(1) + u"Lists/Music/x.mp3";
    EXPECT_EQ(ExpandRelativeFileName(u"/nowhere/a.m3u", fromRoot), u"/" + fromRoot);
}
