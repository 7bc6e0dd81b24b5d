// M3U, M3U8 and PLS: what the writers put out byte for byte, what the
// readers accept from other players, and round trips through both.
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

// One sample is written in several formats, with the file name's extension choosing the writer, so
// the tests differ only in the text they expect.
class PlainPlaylistTest : public PlaylistCodecsTest {
protected:
    // Entries: "/m/a.mp3" by "Ar" titled "Ti" of 999 ms, then a nameless
    // one of no duration, then one whose title holds what the ANSI page
    // lacks and a line break.
    void WriteSample(const UnicodeString& AFileName, bool AAbsolute = true)
    {
        TORVOPlaylistFormatWriterPtr writer;
        ASSERT_TRUE(PlaylistFormatManager()->CreateWriter(AFileName, writer));
        writer->SetSaveAbsolutePaths(AAbsolute);
        TKUBCustomFileInfo item;
        item.SetFileName(u"/m/a.mp3");
        item.SetArtist(u"Ar");
        item.SetTitle(u"Ti");
        item.StreamInfo.Duration = 999;
        writer->WriteItem(&item, 0);
        // Clears the artist, title and duration of the first entry, which the nameless one would
        // otherwise repeat.
        item.Clear();
        item.SetFileName(Folder.Dir() + u"sub/b.mp3");
        writer->WriteItem(&item, 1);
        item.SetFileName(u"/m/c.mp3");
        item.SetTitle(u"\u041F\u0440\u0438 \U0001F600\nx");
        // Lengths are written in whole seconds, cut and not rounded: 61500 ms becomes 61, and the
        // 999 ms above become 0.
        item.StreamInfo.Duration = 61500;
        writer->WriteItem(&item, 2);
        writer->Finish();
    }
    // The same title as UTF-8 bytes, with the line break turned into a space, as it must appear in
    // a file that has one line per title.
    static constexpr const char* SampleTitle = "\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80 x";
};

TEST_F(PlainPlaylistTest, WritesM3UInUtf8AndM3U8WithItsMark)
{
    WriteSample(Folder.Path("a.m3u"));
    // A duration of 999 ms gives 0, while no duration at all gives -1. The nameless entry is
    // titled "b", after its file name without folder and extension.
    const std::string m3u = std::string("#EXTM3U\r\n#EXTINF:0,Ar - Ti\r\n/m/a.mp3\r\n#EXTINF:-1,b\r\n") +
                            StringToUtf8(Folder.Dir()) + "sub/b.mp3\r\n#EXTINF:61," + SampleTitle + "\r\n/m/c.mp3\r\n";
    EXPECT_EQ(ReadFile(Folder.Path("a.m3u")), m3u);
    WriteSample(Folder.Path("a.m3u8"));
    EXPECT_EQ(ReadFile(Folder.Path("a.m3u8")), "\xEF\xBB\xBF" + m3u);
    WriteSample(Folder.Path("r.m3u"), false);
    // The entry inside the playlist's own folder loses that folder from its name. The line breaks
    // in the searched text show that nothing stands before it on the line.
    EXPECT_NE(ReadFile(Folder.Path("r.m3u")).find("\r\nsub/b.mp3\r\n"), std::string::npos);
}

TEST_F(PlainPlaylistTest, WritesPLSWithItsCountAtTheEnd)
{
    WriteSample(Folder.Path("a.pls"));
    // Unlike M3U, an entry without a duration gets the length 0 here, the same as the one of 999
    // ms.
    EXPECT_EQ(ReadFile(Folder.Path("a.pls")),
              std::string("[playlist]\r\nFile1=/m/a.mp3\r\nLength1=0\r\nTitle1=Ar - Ti\r\nFile2=") +
                  StringToUtf8(Folder.Dir()) + "sub/b.mp3\r\nLength2=0\r\nTitle2=b\r\nFile3=/m/c.mp3\r\nLength3=61\r\n" +
                  "Title3=" + SampleTitle + "\r\nNumberOfEntries=3\r\nVersion=2\r\n");
}

TEST_F(PlainPlaylistTest, WhatTheWritersWriteReadsBack)
{
    for (const char* name : {"a.m3u", "a.m3u8", "a.pls", "r.m3u", "r.pls"}) {
        // The first letter of the name picks absolute or relative paths. The expected reports are
        // the same for both, as relative names are completed with the playlist's folder when read.
        WriteSample(Folder.Path(name), name[0] == 'a');
        EXPECT_EQ(Load(Folder.Path(name)),
                  (TPlaylistReports{u"/m/a.mp3 [Ar - Ti] -1", Folder.Dir() + u"sub/b.mp3 [b] -1",
                                    u"/m/c.mp3 [" + Utf8ToString(SampleTitle) + u"] -1"}))
            << name;
        // The 61500 ms went out as 61 seconds, so 61000 come back and the half second is lost.
        EXPECT_EQ(LastRecorder->Info(2)->StreamInfo.Duration, 61000u) << name;
    }
}

TEST_F(PlainPlaylistTest, ReadsM3UFromOtherPlayers)
{
    const UnicodeString dir = Folder.Dir();
    // A report has a title in brackets only where file info came with the entry. The double space
    // in the second one is the blank that ends "/m/b.mp3 ": leading blanks are dropped, trailing
    // ones stay in the name.
    const std::vector<std::pair<std::string, TPlaylistReports>> cases = {
        // No "#EXTINF": names only, without file info.
        {"a.mp3\r\n\r\n  \t/m/b.mp3 \r\n# comment\r\n", {dir + u"a.mp3 -1", u"/m/b.mp3  -1"}},
        // -1 seconds before a URL, which stays as it is.
        {"#extm3u\n#EXTINF:-1,Radio, live\nhttp://host/a\\b\n", {u"http://host/a\\b [Radio, live] -1"}},
        // Windows names; an "#EXTINF" without "," keeps the last title.
        {"#EXTINF:5,One\r\nC:\\Music\\1.mp3\r\n#EXTINF:x\r\nMusic\\2.mp3\r\n",
         {u"C:/Music/1.mp3 [One] -1", dir + u"Music/2.mp3 [One] -1"}},
        // Text that is no UTF-8 reads in the ANSI code page.
        {"#EXTINF:1,Caf\xE9\r\n/m/a.mp3\r\n", {u"/m/a.mp3 [Caf\u00E9] -1"}}};
    for (const auto& [text, reports] : cases)
        EXPECT_EQ(Load(WriteFile("case.m3u", text)), reports) << text;
    Load(WriteFile("case.m3u", "#EXTINF:-1,x\n/m/a.mp3\n#EXTINF:7,y\n/m/b.mp3\n"));
    EXPECT_EQ(LastRecorder->Info(0)->StreamInfo.Duration, 0u);
    EXPECT_EQ(LastRecorder->Info(1)->StreamInfo.Duration, 7000u);

    TORVOPlaylistSummary summary;
    // The name is set beforehand to show that loading overwrites it, though the file has no name
    // to offer.
    summary.Name = u"kept";
    EXPECT_TRUE(PlaylistFormatManager()->LoadSummary(Folder.Path("case.m3u"), summary));
    EXPECT_EQ(summary.Name, u"");
}

TEST_F(PlainPlaylistTest, ReadsOnlyTheEntriesAPLSFileHolds)
{
    const UnicodeString dir = Folder.Dir();
    // Entries come out by their number, not by their place in the file, and keys match in either
    // case. Without "NumberOfEntries" nothing is read, and in the last case number 3 lies beyond
    // the count of 2.
    const std::vector<std::pair<std::string, TPlaylistReports>> cases = {
        {"[playlist]\r\nFile1=/m/a.mp3\r\n", {}},
        // A huge count costs nothing; numbers without "File" are skipped.
        {"[Playlist]\nfile2=C:\\m\\b.mp3\nTitle2=B\nFile1=a.mp3\nFile9=/m/z.mp3\nNumberOfEntries=2000000000\n"
         "File=x\nFilex=y\n",
         {dir + u"a.mp3 [] -1", u"C:/m/b.mp3 [B] -1", u"/m/z.mp3 [] -1"}},
        {"[playlist]\nFile1=/m/a.mp3\nFile3=/m/c.mp3\nNumberOfEntries=2\n", {u"/m/a.mp3 [] -1"}}};
    for (const auto& [text, reports] : cases)
        EXPECT_EQ(Load(WriteFile("case.pls", text)), reports) << text;

    Load(WriteFile("case.pls", Utf16File(u"[playlist]\r\nFile1=/m/\u00E9.mp3\r\nLength1=-1\r\nNumberOfEntries=1\r\n")));
    EXPECT_EQ(LastRecorder->Reports, (TPlaylistReports{u"/m/\u00E9.mp3 [] -1"}));
    EXPECT_EQ(LastRecorder->Info(0)->StreamInfo.Duration, 0u);
}

TEST_F(PlainPlaylistTest, PlaylistsNamingThemselvesOrEachOtherAddEachEntryOnce)
{
    // The nested playlist is expanded where it is named. Starting from "b.pls" therefore gives
    // "b.mp3" first, and the way back to the file already being read adds nothing.
    WriteFile("self.m3u", "#EXTM3U\n1.mp3\nself.m3u\n");
    EXPECT_EQ(Add({Folder.Path("self.m3u")}), (TPlaylistReports{u"1.mp3"}));
    WriteFile("a.m3u", "a.mp3\nb.pls\n");
    WriteFile("b.pls", "[playlist]\nFile1=b.mp3\nFile2=a.m3u\nNumberOfEntries=2\n");
    EXPECT_EQ(Add({Folder.Path("a.m3u")}), (TPlaylistReports{u"a.mp3", u"b.mp3"}));
    EXPECT_EQ(Add({Folder.Path("b.pls")}), (TPlaylistReports{u"b.mp3", u"a.mp3"}));
}

} // namespace
