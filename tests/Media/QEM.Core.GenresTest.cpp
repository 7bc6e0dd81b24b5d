/*
 * Checks the lookups in the standard genre table and the custom genre list, which is stored in a
 * text file. A second list object reads that file to prove that additions were saved.
 */
#include "Media/QEM.Core.Genres.h"

#include <gtest/gtest.h>

#include "tests/support/MediaTestSupport.h"

TEST(Genres, LookupsBothWays)
{
    EXPECT_EQ(GenreNameByIndex(17), u"Rock");
    // The trailing space belongs to the stored name and must be kept.
    EXPECT_EQ(GenreNameByIndex(60), u"Top ");
    EXPECT_EQ(GenreNameByIndex(85), u"Bebob Jazz");
    EXPECT_EQ(GenreNameByIndex(147), u"Synthpop");
    // Past either end of the table the name is empty, not an error.
    EXPECT_EQ(GenreNameByIndex(148), u"");
    EXPECT_EQ(GenreNameByIndex(-1), u"");
    EXPECT_EQ(GenreIndexByName(u"rock"), 17);
    EXPECT_EQ(GenreIndexByName(u"Chillout"), -1);
}

TEST(Genres, CustomListSkipsStandardNamesAndDuplicates)
{
    std::unique_ptr<TQEMCustomGenres, void (*)(TQEMCustomGenres*)> genres(New<TQEMCustomGenres>(),
                                                                         [](TQEMCustomGenres* g) { Free(g); });
    // A file that does not exist leaves the 33 built-in entries.
    genres->Initialize(u"/nonexistent/genres.txt");
    ASSERT_EQ(genres->Count(), 33);
    EXPECT_EQ(genres->GetValue(0), u"Atmospheric");

    TTempDir dir;
    const UnicodeString file = dir.File("genres.txt");
    std::unique_ptr<TQEMCustomGenres, void (*)(TQEMCustomGenres*)> own(New<TQEMCustomGenres>(),
                                                                      [](TQEMCustomGenres* g) { Free(g); });
    own->Initialize(file);
    // "Rock" is a standard name, the second "Zydeco" a duplicate and the last one empty, so the
    // count rises by one, from 33 to 34.
    own->CheckAdd(u"Rock");
    own->CheckAdd(u"Zydeco");
    own->CheckAdd(u"Zydeco");
    own->CheckAdd(u"");
    EXPECT_EQ(own->Count(), 34);
    // The list was saved and reads back the same.
    std::unique_ptr<TQEMCustomGenres, void (*)(TQEMCustomGenres*)> again(New<TQEMCustomGenres>(),
                                                                        [](TQEMCustomGenres* g) { Free(g); });
    again->Initialize(file);
    EXPECT_EQ(again->Count(), 34);
    EXPECT_EQ(again->GetValue(again->Count() - 1), u"Zydeco");
}
