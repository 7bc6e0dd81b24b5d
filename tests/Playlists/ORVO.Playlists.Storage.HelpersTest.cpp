/*
 * Checks how texts are made from playlist entries: the entry formatter, which turns macros into
 * values, display text and sort keys, and the helper that names a playlist after its content or
 * its address. Both tests work on the fixture's one Storage, and the naming test refills it for
 * each row of a table.
 */
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistTestSupport.h"

namespace {
class PlaylistHelpersTest : public PlaylistTest {};
} // namespace

TEST_F(PlaylistHelpersTest, TheEntryFormatterKnowsEntries)
{
    // The first entry only pushes the tested one to position 1, so that an index and a position
    // differ.
    AddEntries({u"a", u"/m/Second Song.mp3"});
    TORVOPlaylistItem* item = Item(1);
    item->SetCustom(u"note");
    item->SetComment(u"a comment");
    EXPECT_EQ(FormatItem(u"%Custom", item, {fsFormatValues}), u"note");
    // Position 1 plus 1 is 2, padded to two digits.
    EXPECT_EQ(FormatItem(u"%Index", item, {fsFormatValues}), u"02") << "its position + 1";
    EXPECT_EQ(FormatItem(u"%Title", item, {fsFormatValues}), u"Second Song") << "no title: the file name";
    item->SetTitle(u"Named");
    EXPECT_EQ(FormatItem(u"%Title", item, {fsFormatValues}), u"Named");
    // Macros playlists do not offer read as an unknown macro would.
    for (const char16_t* name : {u"%Comment", u"%Lyrics", u"%TrackTotal", u"%Catalog"})
        EXPECT_EQ(FormatItem(name, item, {}), name) << "literal text, as any unknown macro";
    EXPECT_EQ(FormatFileInfo(u"%Comment", item, 1, {}), u"a comment") << "the player formatter still has them";

    // The shared formatter's comparison uses raw values and the template compiled last.
    std::unique_ptr<TORVOPlaylistItemFormatter, void (*)(TObject*)> formatter(New<TORVOPlaylistItemFormatter>(),
                                                                             &Free);
    formatter->Prepare(u"%!%Index");
    // The prefix %! turns the order round: "01" against "02" would be negative, here it is
    // positive. The sort key below stays the plain "01".
    EXPECT_GT(formatter->Compare(Item(0), Item(1)), 0);
    EXPECT_EQ(formatter->SortKey(Item(0)), std::vector<UnicodeString>{u"01"});

    // Without the shared formatter every text is empty.
    ORVOPlaylistsStorageHelpersUnit.Finalize();
    EXPECT_EQ(FormatItem(u"%Custom", item, {}), u"");
    // Started again at once, so the shared formatter is back for whatever runs after this point.
    ORVOPlaylistsStorageHelpersUnit.Initialize();
}

TEST_F(PlaylistHelpersTest, AutomaticNames)
{
    struct TFile {
        const char16_t* Name;
        const char16_t* Artist;
        const char16_t* AlbumArtist;
        const char16_t* Album;
    };
    // Rows go from most to least in common. Artist and album match without regard to case and keep
    // the first file's spelling; two albums leave the artist alone; the album artist stands in for
    // an empty artist; differing artists fall back to the shared folder, and two drives share
    // none.
    struct {
        std::vector<TFile> Files;
        const char16_t* Expected;
    } cases[] = {
        {{}, u"New Playlist"},
        {{{u"/a/1.mp3", u"Artist", u"", u"Album"}, {u"/b/2.mp3", u"artist", u"", u"ALBUM"}}, u"Artist - Album"},
        {{{u"/a/1.mp3", u"Artist", u"", u"One"}, {u"/b/2.mp3", u"Artist", u"", u"Two"}}, u"Artist"},
        {{{u"/a/1.mp3", u"", u"Band", u"One"}, {u"/b/2.mp3", u"", u"Band", u"One"}}, u"Band - One"},
        {{{u"/music/Folder/1.mp3", u"X", u"", u""}, {u"/music/Folder/2.mp3", u"Y", u"", u""}}, u"Folder"},
        {{{u"C:/a/1.mp3", u"X", u"", u""}, {u"D:/b/2.mp3", u"Y", u"", u""}}, u"New Playlist"},
    };
    for (const auto& c : cases) {
        Storage->DeleteAll();
        for (const TFile& file : c.Files) {
            // The new entry goes to the end, so Last() is the one to receive the tags.
            Storage->AddNoExpand(file.Name, {});
            TORVOPlaylistItem* item = Storage->Items()->Last();
            item->SetArtist(file.Artist);
            item->SetAlbumArtist(file.AlbumArtist);
            item->SetAlbum(file.Album);
        }
        EXPECT_EQ(TORVOPlaylistStorageAutoNameHelper::Calculate(Storage), c.Expected);
    }

    // A stream gives the first part of its host, a folder its own name and a file its name without
    // extension. Roots stay as they are, and "album.cue:3" loses the track number as well.
    struct {
        const char16_t* URI;
        const char16_t* Expected;
    } uris[] = {
        {u"http://radio.example/stream", u"Radio"},
        {u"/music/Folder/", u"Folder"},
        {u"/", u"/"},
        {u"C:/", u"C:/"},
        {u"/music/album.cue:3", u"album"},
        {u"/music/song.mp3", u"song"},
    };
    for (const auto& u : uris)
        EXPECT_EQ(TORVOPlaylistStorageAutoNameHelper::AutoNameByFileURI(u.URI), u.Expected) << StringToUtf8(u.URI);
}
