/*
 * Starts the genre, tag and MP3 units together, checks what they registered with the shared tags
 * manager, then that stopping them takes the genre list away.
 */
#include <gtest/gtest.h>

#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.FileFormats.MP3.h"
#include "Media/QEM.Tags.APEv2.h"

TEST(MediaUnits, StartUpRegistersTagsAndContainers)
{
    StartUnits({&QEMCoreUnit, &QEMCoreGenresUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit,
                &QEMFileFormatsMP3Unit});
    ASSERT_EQ(TagsManager()->TagNameCount(), 3);
    // The names come back in alphabetical order, although the APE unit is listed after both ID3
    // units.
    EXPECT_EQ(TagsManager()->TagName(0), u"APE");
    EXPECT_EQ(TagsManager()->TagName(1), u"ID3v1");
    EXPECT_EQ(TagsManager()->TagName(2), u"ID3v2");
    EXPECT_EQ(TagsManager()->SupportExts(), u"*.mp3;");
    EXPECT_EQ(TagsManager()->SupportExtsForEditing(), u"*.mp3;");
    EXPECT_EQ(TagsManager()->SupportExtsWithCueSheetSupport(), u"");
    ASSERT_NE(CustomGenres(), nullptr);
    EXPECT_EQ(CustomGenres()->Count(), 0); // nothing initialises it with a file
    StopUnits();
    EXPECT_EQ(CustomGenres(), nullptr);
}
