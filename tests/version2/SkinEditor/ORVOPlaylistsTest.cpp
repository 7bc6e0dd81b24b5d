/*
 * Checks the playlist formats through real files. A test either puts raw bytes in its folder and
 * compares the entries that a format's class reads from them, or builds entries, saves them and
 * compares the bytes or a second reading. Put and Get see only bytes, while Read and Write go
 * through OpenPlaylist and CreatePlaylist, so either side of a format can be held to fixed text.
 * The last test needs no folder: it starts the playlists' unit and looks at what the manager has
 * registered.
 */
#include "version2/SkinEditor/ORVOPlaylists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>


#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"

namespace v2 {
namespace {

// The helpers take names relative to Folder: Native gives the path that the standard library
// opens, Path the UnicodeString that the playlist classes and the expected file names use.
class ORVOPlaylistsTest : public ::testing::Test {
protected:
    // Binary mode keeps line ends and byte order marks as the test spells them. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before a reader opens
    // it.
    void Put(std::string_view AName, std::string_view ABytes)
    {
        std::filesystem::create_directories(std::filesystem::path(Folder.Native(AName)).parent_path());
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
    }
    // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
    // comparison.
    std::string Get(std::string_view AName)
    {
        std::ifstream in(Folder.Native(AName), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Every entry the reader gives, as many as it counts.
    template <class T>
    std::vector<TOwned<TORVOPlaylistEntry>> Read(std::string_view AName, TORVOPlaylistHeader* AHeader = nullptr)
    {
        TORVOPlaylistHeader header;
        TOwned<T> playlist(OpenPlaylist<T>(Folder.Path(AName), header));
        std::vector<TOwned<TORVOPlaylistEntry>> entries;
        // The count is asked once, before the first read, and the reader must then answer for that
        // many entries.
        const Integer count = playlist->GetEntryCount();
        for (Integer i = 0; i < count; ++i) {
            entries.emplace_back(New<TORVOPlaylistEntry>());
            // A refused read fails the test but leaves its entry in the list, so the sizes
            // compared below are the reader's count and not the number of good reads.
            EXPECT_TRUE(playlist->ReadEntry(entries.back().get()));
        }
        if (AHeader)
            *AHeader = header;
        return entries;
    }
    // ADuration is in milliseconds; the M3U and PLS tests show it written as whole seconds.
    static TOwned<TORVOPlaylistEntry> Entry(const UnicodeString& AFileName, const UnicodeString& AArtist,
                                            const UnicodeString& ATitle, Integer ADuration)
    {
        TOwned<TORVOPlaylistEntry> entry(New<TORVOPlaylistEntry>(AFileName));
        entry->SetTag(etArtist, AArtist);
        entry->SetTag(etTitle, ATitle);
        entry->SetValue(evDuration, ADuration);
        return entry;
    }
    // The entries are borrowed: the caller's TOwned objects must outlive the call. The header
    // matters only to a format that stores one, such as PLC.
    template <class T>
    void Write(std::string_view AName, const std::vector<TORVOPlaylistEntry*>& AEntries,
               TORVOPlaylistHeader AHeader = {u"List", 3})
    {
        std::filesystem::create_directories(std::filesystem::path(Folder.Native(AName)).parent_path());
        TOwned<T> playlist(CreatePlaylist<T>(Folder.Path(AName), AHeader, false));
        for (TORVOPlaylistEntry* entry : AEntries)
            EXPECT_TRUE(playlist->WriteEntry(entry));
        // A save can still fail at this point, so the answer of Close is held as well as that of
        // each WriteEntry.
        EXPECT_TRUE(playlist->Close());
    }
    UnicodeString In(std::string_view AName) const { return Folder.Path(AName); }

    TTestFolder Folder{"orvo-v2-playlists"};
};

TEST_F(ORVOPlaylistsTest, EntryPathsFollowTheNativeRules)
{
    Put("lists/a.m3u", "#EXTM3U\r\nmusic\\x.mp3\r\n/music/y.mp3\r\n\\music\\z.mp3\r\nfile:///srv/f.mp3\r\n"
                       "http://host/s\r\nsub/../w.mp3\r\n");
    auto entries = Read<TORVOM3UFile>("lists/a.m3u");
    ASSERT_EQ(entries.size(), 6u);
    const UnicodeString expected[] = {In("lists/music/x.mp3"), u"/music/y.mp3", u"/music/z.mp3",
                                      u"/srv/f.mp3",           u"http://host/s", In("lists/sub/../w.mp3")};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->FileName(), expected[i]) << i;
}

TEST_F(ORVOPlaylistsTest, WritersStorePathsRelativeOnlyInsideTheirFolder)
{
    auto inside = Entry(In("lists/sub/x.mp3"), u"", u"", 0);
    auto outside = Entry(u"/music/x.mp3", u"", u"", 0);
    // This path holds the list's folder in its middle, not at its start. A writer that looked for
    // the folder anywhere in the path would cut it short.
    auto lookalike = Entry(u"/backup" + In("lists/y.mp3"), u"", u"", 0);
    Write<TORVOM3UFile>("lists/a.m3u", {inside.get(), outside.get(), lookalike.get()});
    const std::string text = Get("lists/a.m3u");
    // The line breaks around the name matter: "sub/x.mp3" alone would also be found at the end of
    // the full path.
    EXPECT_NE(text.find("\r\nsub/x.mp3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n/music/x.mp3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n/backup/"), std::string::npos) << "a folder of the same name elsewhere stays whole";
    // Reading puts the folder back in front of the shortened path, so the round trip ends at the
    // name it started from.
    auto back = Read<TORVOM3UFile>("lists/a.m3u");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->FileName(), inside->FileName());
    EXPECT_EQ(back[2]->FileName(), lookalike->FileName());
}

TEST_F(ORVOPlaylistsTest, PlcKeepsEveryFieldWithItsSeparatorsEscaped)
{
    // The separator and both line end characters are put into the values on purpose, since each of
    // them would break a line of this format apart.
    auto entry = Entry(In("a|b.mp3"), u"Art|ist", u"Line\r\nTwo", 187000);
    entry->SetTag(etAlbum, u"Album");
    entry->SetTag(etGenre, u"Genre");
    entry->SetTag(etTrack, u"1/12");
    entry->SetTag(etDate, u"1999");
    entry->SetValue(evFileSize, 123456);
    entry->SetValue(evSampleRate, 44100);
    entry->SetValue(evBitrate, 320);
    entry->SetValue(evChannels, 2);
    // This flag is the first field of the line: cleared, it is written as 0 and comes back
    // cleared.
    entry->SetFlag(pefNeedsReading, false);
    Write<TORVOPLCFile>("a.plc", {entry.get()}, {u"Mine", 7});
    const std::string bytes = Get("a.plc");
    // The two bytes of the mark are left out and the rest is taken as 16-bit units in the
    // machine's own order, so the comparison needs a little-endian machine, like the file.
    const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // Each bad character becomes one underscore, so the two of "\r\n" give "Line__Two". The order
    // is flag, file, artist, album, genre, title, duration, size, track, date, sample rate,
    // bitrate, channels.
    EXPECT_EQ(text, u"<Mine:7>\r\n0|a_b.mp3|Art_ist|Album|Genre|Line__Two|187000|123456|1/12|1999|44100|320|2\r\n");

    TORVOPlaylistHeader header;
    auto back = Read<TORVOPLCFile>("a.plc", &header);
    EXPECT_EQ(header.Name, u"Mine");
    EXPECT_EQ(header.Number, 7);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FALSE(back[0]->HasFlag(pefNeedsReading));
    // The escape is one-way: the reader gives the underscore back, not the "|" that was there.
    EXPECT_EQ(back[0]->FileName(), In("a_b.mp3"));
    EXPECT_EQ(back[0]->GetTag(etArtist), u"Art_ist");
    EXPECT_EQ(back[0]->GetTag(etTitle), u"Line__Two");
    EXPECT_EQ(back[0]->GetTag(etTrack), u"1/12");
    EXPECT_EQ(back[0]->GetValue(evDuration), 187000);
    EXPECT_EQ(back[0]->GetValue(evFileSize), 123456);
    EXPECT_EQ(back[0]->GetValue(evChannels), 2);
}

TEST_F(ORVOPlaylistsTest, PlcLinesAndHeaders)
{
    // Four entries come from these five lines: the header is none, but the line of blanks counts
    // as one. Short lines are allowed, and the fields they lack stay unset.
    Put("b.plc", "<Name:x>\r\n"
                 "0|/a.mp3\r\n"
                 "yes|/b.mp3|||||nope|3000000000\r\n"
                 "   \r\n"
                 "1\r\n");
    TORVOPlaylistHeader header;
    auto entries = Read<TORVOPLCFile>("b.plc", &header);
    EXPECT_EQ(header.Name, u"Name");
    EXPECT_EQ(header.Number, 0) << "a number that is not one";
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0]->HasFlag(pefNeedsReading)) << "\"0\" clears the flag";
    EXPECT_TRUE(entries[1]->HasFlag(pefNeedsReading)) << "anything else sets it";
    // "nope" stands in the duration's field and 3000000000 in the size's, which is above
    // 2147483647. Each becomes 0 and the rest of the line is still read.
    EXPECT_EQ(entries[1]->GetValue(evDuration), 0);
    EXPECT_EQ(entries[1]->GetValue(evFileSize), 0) << "sizes past 32 bits read as 0";
    EXPECT_EQ(entries[2]->FileName(), u"") << "an empty line leaves the entry";
    // Without a header line the first line is already an entry; the list is then named after its
    // file without the extension, and its number is -1.
    Put("c.plc", "0|/a.mp3\r\n");
    auto plain = Read<TORVOPLCFile>("c.plc", &header);
    EXPECT_EQ(header.Name, u"c");
    EXPECT_EQ(header.Number, -1);
    EXPECT_EQ(plain.size(), 1u);
}

TEST_F(ORVOPlaylistsTest, M3uInformationLines)
{
    // The line ahead of the header gives no entry, and the header is found in lower case too. Six
    // paths follow, some with information of their own and some without.
    Put("a.m3u", "junk\r\n#extm3u\r\n#EXTINF:-1,Negative\r\n/a.mp3\r\n#EXTINF:215\r\n/b.mp3\r\n"
                 "# comment\r\n#EXTINF:12,Art - T,itle\r\n/c.mp3\r\n/d.mp3\r\n#EXTINF:99999999999,Big\r\n/e.mp3\r\n"
                 "#EXTINF:3000000,Long\r\n/f.mp3\r\n");
    auto entries = Read<TORVOM3UFile>("a.m3u");
    ASSERT_EQ(entries.size(), 6u);
    // A negative length becomes 0 here, unlike in PLS, where -1 is kept and gives -1000.
    EXPECT_EQ(entries[0]->GetValue(evDuration), 0);
    EXPECT_EQ(entries[0]->GetTag(etTitle), u"Negative");
    EXPECT_EQ(entries[1]->GetValue(evDuration), 0);
    EXPECT_EQ(entries[1]->GetTag(etTitle), u"215") << "without a comma the information is the title";
    // 12 seconds become 12000 milliseconds. Only the first comma separates, so the one inside
    // "T,itle" stays in the title.
    EXPECT_EQ(entries[2]->GetValue(evDuration), 12000);
    EXPECT_EQ(entries[2]->GetTag(etTitle), u"Art - T,itle");
    EXPECT_EQ(entries[3]->GetTag(etTitle), u"") << "the information belongs to one record";
    EXPECT_EQ(entries[4]->GetValue(evDuration), 0) << "not a 32-bit number";
    // 3000000 seconds fit 32 bits but 3000000000 milliseconds do not, so the value stops at
    // 2147483647 instead of wrapping to a negative one.
    EXPECT_EQ(entries[5]->GetValue(evDuration), std::numeric_limits<Integer>::max()) << "milliseconds kept in range";
    for (const auto& entry : entries)
        EXPECT_TRUE(entry->HasFlag(pefNeedsReading));
}

TEST_F(ORVOPlaylistsTest, M3uAndM3u8WriteTheirEncodings)
{
    // The 999 milliseconds show that seconds are cut and not rounded: 187999 is written as 187 and
    // read back as 187000.
    auto entry = Entry(u"/m/\u00E9t\u00E9.mp3", u"Art", u"\u00C9t\u00E9", 187999);
    // With no title the file name without its extension is written, and with no artist the " - "
    // is left out too.
    auto untitled = Entry(u"/m/plain.mp3", u"", u"", 0);
    Write<TORVOM3UFile>("a.m3u", {entry.get(), untitled.get()});
    // The plain list has one byte for each accented letter and no mark; the .m3u8 below has the
    // UTF-8 mark and two bytes for each.
    EXPECT_EQ(Get("a.m3u"), "#EXTM3U\r\n#EXTINF:187,Art - \xC9t\xE9\r\n/m/\xE9t\xE9.mp3\r\n"
                            "#EXTINF:0,plain\r\n/m/plain.mp3\r\n");
    Write<TORVOM3U8File>("a.m3u8", {entry.get()});
    EXPECT_EQ(Get("a.m3u8"),
              "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:187,Art - \xC3\x89t\xC3\xA9\r\n/m/\xC3\xA9t\xC3\xA9.mp3\r\n");
    auto back = Read<TORVOM3U8File>("a.m3u8");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->FileName(), entry->FileName());
    // The artist was written into the title's text and is not split off again, so the title comes
    // back longer than it was saved.
    EXPECT_EQ(back[0]->GetTag(etTitle), u"Art - \u00C9t\u00E9");
    EXPECT_EQ(back[0]->GetValue(evDuration), 187000);
    // The plain list finds a UTF-8 mark too.
    Put("b.m3u", "\xEF\xBB\xBF/m/\xC3\xA9.mp3\r\n");
    EXPECT_EQ(Read<TORVOM3UFile>("b.m3u")[0]->FileName(), u"/m/\u00E9.mp3");
}

TEST_F(ORVOPlaylistsTest, PlsReadsItsKeysAndWritesTheCountLast)
{
    auto a = Entry(u"/a.mp3", u"", u"First", 61500);
    auto b = Entry(In("b.mp3"), u"", u"", 0);
    Write<TORVOPLSFile>("a.pls", {a.get(), b.get()});
    // Keys count from 1, a file beside the list is stored by its name alone, and the last line has
    // no line break after it.
    EXPECT_EQ(Get("a.pls"), "[playlist]\r\nFile1=/a.mp3\r\nTitle1=First\r\nLength1=61\r\n"
                            "File2=b.mp3\r\nTitle2=b\r\nLength2=0\r\nNumberOfEntries=2");
    Put("b.pls", "[playlist]\r\nFile1=x.mp3\r\nTitle1=X\r\nLength1=-1\r\nFile2=/y.mp3\r\nNumberOfEntries=2\r\n");
    auto entries = Read<TORVOPLSFile>("b.pls");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->FileName(), In("x.mp3"));
    EXPECT_EQ(entries[0]->GetTag(etTitle), u"X");
    // The length is multiplied as it stands, so -1 second gives -1000 milliseconds. The second
    // entry has no length and reads as 0.
    EXPECT_EQ(entries[0]->GetValue(evDuration), -1000);
    EXPECT_EQ(entries[1]->FileName(), u"/y.mp3");
    EXPECT_EQ(entries[1]->GetValue(evDuration), 0);
    // "[playlist]" and its line break take 12 bytes, so File1 is still where Put wrote it.
    EXPECT_EQ(Get("b.pls").find("File1"), 12u) << "the file itself is not changed";
}

TEST_F(ORVOPlaylistsTest, PlsCountsNoMoreEntriesThanItHoldsLines)
{
    Put("a.pls", "[playlist]\r\nFile1=/a.mp3\r\nNumberOfEntries=2000000000\r\n");
    TORVOPlaylistHeader header;
    TOwned<TORVOPLSFile> playlist(OpenPlaylist<TORVOPLSFile>(In("a.pls"), header));
    // The claimed two billion is cut to the two lines under the section's head. The limit counts
    // lines of any key, so it is 2 although only one file is named.
    EXPECT_EQ(playlist->GetEntryCount(), 2);
    Put("b.pls", "[playlist]\r\nNumberOfEntries=-4\r\n");
    // A negative count and a file that does not exist both give an empty list instead of an
    // exception.
    EXPECT_TRUE(Read<TORVOPLSFile>("b.pls").empty());
    EXPECT_TRUE(Read<TORVOPLSFile>("missing.pls").empty());
}

TEST_F(ORVOPlaylistsTest, AsxReferences)
{
    // Tags and attributes match in either case and with blanks around "=". A reference that is
    // empty, lacks href or is not closed by "/>" gives no entry, which leaves two.
    Put("a.asx", "<asx version=\"3.0\">\r\n<entry><ref href=\"one.wma\"/></entry>\r\n"
                 "<Entry><REF HREF = \"http://host/two\" /></Entry><ref href=\"\"/><ref nothing/>"
                 "<ref href=\"unclosed.wma\">");
    auto entries = Read<TORVOASXFile>("a.asx");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->FileName(), In("one.wma"));
    EXPECT_EQ(entries[1]->FileName(), u"http://host/two");
    // The XML declaration alone is 38 characters long, so "<asx " starts past the 32 bytes that
    // are searched.
    Put("b.asx", "<?xml version=\"1.0\" encoding=\"utf-8\"?><asx ><ref href=\"x\"/>");
    EXPECT_TRUE(Read<TORVOASXFile>("b.asx").empty()) << "\"<ASX \" must be in the first 32 bytes";
    // A writer can be made for this format, but it refuses the entry.
    TOwned<TORVOASXFile> writer(CreatePlaylist<TORVOASXFile>(In("c.asx"), {}, false));
    TORVOPlaylistEntry entry(u"/a.mp3");
    EXPECT_FALSE(writer->WriteEntry(&entry));
}

TEST_F(ORVOPlaylistsTest, XspfTracks)
{
    // The root and the track list are found in this spelling, while the capital "Album" inside a
    // track is not taken for the album.
    Put("a.xspf", R"(<?xml version="1.0" encoding="UTF-8"?>
<Playlist xml:base="file:///srv/">
  <title>Evening</title>
  <tracklist>
    <track><location>music/a.mp3</location><creator>Band</creator><title>Song</title>
      <duration>187000</duration><meta rel="album">Record</meta><Album>ignored</Album></track>
    <track><location>album.cue</location><trackNum>3</trackNum></track>
    <track><location>http://host/stream</location><duration>soon</duration></track>
  </tracklist>
</Playlist>)");
    TORVOPlaylistHeader header;
    auto entries = Read<TORVO2XSPFPlaylist>("a.xspf", &header);
    EXPECT_EQ(header.Name, u"Evening");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->FileName(), u"/srv/music/a.mp3");
    EXPECT_EQ(entries[0]->GetTag(etArtist), u"Band");
    EXPECT_EQ(entries[0]->GetTag(etTitle), u"Song");
    EXPECT_EQ(entries[0]->GetTag(etAlbum), u"Record") << "names compare exactly";
    EXPECT_EQ(entries[0]->GetValue(evDuration), 187000);
    // The track of a cue sheet goes behind its path counted from 0, so trackNum 3 becomes ":2".
    EXPECT_EQ(entries[1]->FileName(), u"/srv/album.cue:2");
    EXPECT_EQ(entries[2]->FileName(), u"/srv/http://host/stream") << "the base goes in front of every location";
    EXPECT_EQ(entries[2]->GetValue(evDuration), 0);
    TOwned<TORVO2XSPFPlaylist> playlist(OpenPlaylist<TORVO2XSPFPlaylist>(In("a.xspf"), header));
    // One entry is filled three times over, which shows that the caller may reuse it; the fourth
    // read must answer false.
    TORVOPlaylistEntry entry;
    for (Integer i = 0; i < 3; ++i)
        EXPECT_TRUE(playlist->ReadEntry(&entry));
    EXPECT_FALSE(playlist->ReadEntry(&entry)) << "no track is left";
}

TEST_F(ORVOPlaylistsTest, AFailedSaveKeepsWhatWasThere)
{
    // A folder where the playlist should go cannot be replaced by a file.
    Put("keep/a.m3u/inside", "old");
    auto entry = Entry(u"/new.mp3", u"", u"", 0);
    TOwned<TORVOM3UFile> silent(CreatePlaylist<TORVOM3UFile>(In("keep/a.m3u"), {}, false));
    silent->WriteEntry(entry.get());
    EXPECT_FALSE(silent->Close()) << "told through the answer only";
    // Its folder does not exist, so this save fails as well, but a PLS tells so by throwing where
    // the M3U above answers false.
    TOwned<TORVOPLSFile> pls(CreatePlaylist<TORVOPLSFile>(In("missing/a.pls"), {}, false));
    EXPECT_THROW(pls->Close(), Exception);
    EXPECT_EQ(Get("keep/a.m3u/inside"), "old");
    // The folder a.m3u must be the single thing left in "keep".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Native("keep")),
                            std::filesystem::directory_iterator{}),
              1)
        << "no temporary file is left";
}

TEST(ORVOPlaylistManagerTest, RegistersTheFormatsInLowerCase)
{
    // The unit registers the formats, so it has to run before the manager is asked for them.
    StartUnits({&ORVOPlaylistsUnit});
    std::vector<UnicodeString> extensions;
    for (const auto& format : PlaylistManager()->Formats())
        extensions.push_back(format.Extension);
    EXPECT_EQ(extensions, (std::vector<UnicodeString>{u".plc", u".m3u", u".m3u8", u".asx", u".pls", u".xspf"}));
    TORVOPlaylistHeader header;
    // Index 2 is ".m3u8" in the order just checked. A path that leads nowhere still opens, as an
    // empty list named after the file.
    TOwned<TORVOCustomPls> playlist(PlaylistManager()->Formats()[2].Open(u"/nowhere/x.m3u8", header));
    EXPECT_NE(dynamic_cast<TORVOM3U8File*>(playlist.get()), nullptr);
    EXPECT_EQ(playlist->GetEntryCount(), 0);
    EXPECT_EQ(header.Name, u"x");
    // The playlist goes while its unit is still started.
    playlist.reset();
    StopUnits();
}

} // namespace
} // namespace v2
