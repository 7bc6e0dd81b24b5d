// The read-only XML playlists through the formats manager: ASX entries,
// refs and title with its signature rule, XSPF tracks with xml:base, meta
// fields, file:// and percent-decoded names and CUE tracks, and the bounds
// on what a file may make a reader load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/NumberText.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.WMP.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.XSPF.h"

namespace v3 {
namespace {

// "name" per entry, "name|title|artist|album|duration|track|genre|date"
// when information came, and "title=..." for the playlist's name.
class TXMLPlaylistRecorder : public TNUXInterfacedObject, public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TXMLPlaylistRecorder, TNUXInterfacedObject)
public:
    // ASX groups must leave no trace, so a group report would add a line that none of the expected
    // lists contains.
    void OnGroup(const UnicodeString&, bool) override { Lines.push_back("group"); }
    void OnItem(const UnicodeString& AFileName, Integer APlaybackIndex, IKUBFileInfo* AFileInfo) override
    {
        std::string line = StringToUtf8(AFileName);
        // A load of the content alone brings no file information, so the line stays a bare name; a
        // full load adds seven fields even where they are empty, as in "name||||0|||".
        if (const TKUBCustomFileInfo* info = AFileInfo ? AFileInfo->GetData() : nullptr) {
            // The record carries a file name of its own, which must agree with the reported one.
            EXPECT_EQ(info->FileName(), AFileName);
            const UnicodeString duration = UIntToStr(info->StreamInfo.Duration), track = info->TrackNumber();
            for (const std::u16string_view field : {info->Title(), info->Artist(), info->Album(),
                                                    std::u16string_view(duration), std::u16string_view(track),
                                                    info->Genre(), info->Date()})
                line += "|" + StringToUtf8(field);
        }
        // These formats store no playback index, and -1 says so.
        EXPECT_EQ(APlaybackIndex, -1);
        Lines.push_back(line);
    }
    void OnCustomData(Integer AIndex, const UnicodeString& AValue) override
    {
        // The playlist's name is the one property these readers may report.
        EXPECT_EQ(AIndex, pcdName);
        Lines.push_back("title=" + StringToUtf8(AValue));
    }
    std::vector<std::string> Lines;
};
IMPLEMENT_CLASS(TXMLPlaylistRecorder, [](TClassBuilder<TXMLPlaylistRecorder>& c) {
    c.Implements<IORVOPlaylistReceiver>();
})

using TLines = std::vector<std::string>;

class V3XMLPlaylistsTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        // The formats are listed in the order in which their masks are expected further down.
        StartUnits({&ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsWMPUnit, &ORVOPlaylistsFormatsXSPFUnit});
    }

    // The file's entries, as the manager reads them from a file in the test's folder.
    TLines Load(const std::string& AName, const std::string& ABytes, Integer AFlags = PlaylistLoadAll)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the manager opens the file.
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
        TComPtr<TXMLPlaylistRecorder> recorder(New<TXMLPlaylistRecorder>());
        // A file of another kind or an empty one still loads successfully and merely reports
        // nothing, so success is expected for those cases too.
        EXPECT_TRUE(PlaylistFormats()->Load(Folder.Path(AName), recorder.Get(), AFlags));
        return recorder->Lines;
    }
    // The message a read of ABytes from memory raises, or "".
    static std::string ErrorOf(const UnicodeString& AName, const std::string& ABytes)
    {
        // The name passed along picks the format by its extension. The bytes come from memory, so
        // the "/m/" paths need not exist.
        TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
        TComPtr<TXMLPlaylistRecorder> recorder(New<TXMLPlaylistRecorder>());
        try {
            PlaylistFormats()->LoadFromStream(&stream, AName, recorder.Get(), PlaylistLoadAll);
        } catch (const Exception& e) {
            return StringToUtf8(e.Message());
        }
        // Reached when nothing was raised, as for the file that breaks off inside a closing tag.
        return "";
    }
    std::string Dir() const { return Folder.Native() + "/"; }

    TTestFolder Folder{"v3-xml-playlists"};
};

TEST_F(V3XMLPlaylistsTest, BothFormatsAreReadOnlyPlaylistsOfTheFileManager)
{
    const TORVOPlaylistFormatInfo* info = nullptr;
    // The upper-case extension shows that formats are found regardless of case.
    ASSERT_TRUE(PlaylistFormats()->FindFormat(u"/m/list.ASF", info));
    EXPECT_EQ(info->Description, u"Windows Media Playlists");
    ASSERT_TRUE(PlaylistFormats()->FindFormat(u"/m/list.xspf", info));
    EXPECT_EQ(info->Description, u"XSPF Playlist");
    EXPECT_EQ(PlaylistFormats()->GetMasks(), u"*.wax;*.asx;*.asf;*.xspf;");
    TORVOPlaylistFormatWriterPtr writer;
    // Reading is registered for both formats but writing is not, so asking for a writer answers
    // false.
    EXPECT_FALSE(PlaylistFormats()->CreateWriter(u"/m/list.asx", true, writer));
    EXPECT_FALSE(PlaylistFormats()->CreateWriter(u"/m/list.xspf", true, writer));

    // Added like any file, a playlist adds its entries in its place.
    std::ofstream(Folder.Native("a.mp3")) << "a";
    // The relative reference is resolved against the folder of the list.
    std::ofstream(Folder.Native("list.wax")) << "<asx><entry><ref href=\"a.mp3\"/></entry></asx>";
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    TComPtr<TTestReceiver> receiver(New<TTestReceiver>());
    bool terminated = false;
    Manager->AddObject(Folder.Path("list.wax"), nullptr, terminated, nullptr, receiver.Get());
    // The list itself must not appear among the files, just the entry it names.
    EXPECT_EQ(receiver->Files, (std::vector<std::string>{Dir() + "a.mp3"}));
}

TEST_F(V3XMLPlaylistsTest, AsxEntriesNameTheirRefsAndATitleOutsideThemNamesThePlaylist)
{
    // Element and attribute names match in any case here. The title inside an entry, the ref
    // without an href and the href of a Param must all be ignored, while the entry inside a group
    // counts. The backslash in "sub\c.wma" becomes a slash before the folder is put in front, and
    // the http address stays as it is.
    const std::string asx = "<ASX version=\"3.0\">\n"
                            " <Title>Evening</Title>\n"
                            " <Entry><Title>not the playlist's</Title><Ref href=\"a.mp3\"/><REF HREF=\"/abs/b.mp3\"/>"
                            "<ref/><Param name=\"x\" href=\"no.mp3\"/></Entry>\n"
                            " <Group><entry><ref href=\"sub\\c.wma\"/></entry></Group>\n"
                            " <Entry><ref href=\"http://radio.example/live\"/></Entry>\n"
                            "</ASX>";
    // The signature must appear early in the file. In edge.asx 60 blanks put the four characters
    // "<ASX" at bytes 61 to 64 and the entry is read; in late.asx one more blank moves the last of
    // them to byte 65 and nothing is reported. The XML declaration in lower.asx is short enough to
    // leave the signature within reach.
    const struct {
        const char* Name;
        std::string Bytes;
        Integer Flags;
        TLines Lines;
    } cases[] = {
        {"all.asx", asx, PlaylistLoadAll,
         {"title=Evening", Dir() + "a.mp3", "/abs/b.mp3", Dir() + "sub/c.wma", "http://radio.example/live"}},
        {"content.asx", asx, PlaylistLoadContent,
         {Dir() + "a.mp3", "/abs/b.mp3", Dir() + "sub/c.wma", "http://radio.example/live"}},
        {"header.asx", asx, PlaylistLoadCustomData, {}}, // the format keeps no playlist properties
        {"lower.asx", "<?xml version=\"1.0\"?><asx><entry><ref href=\"/x.mp3\"/></entry></asx>", PlaylistLoadAll,
         {"/x.mp3"}},
        {"edge.asx", std::string(60, ' ') + "<ASX><Entry><Ref href=\"/x.mp3\"/></Entry></ASX>", PlaylistLoadAll,
         {"/x.mp3"}},
        {"late.asx", std::string(61, ' ') + "<ASX><Entry><Ref href=\"/x.mp3\"/></Entry></ASX>", PlaylistLoadAll, {}},
        {"other.asx", "<playlist><entry><ref href=\"/x.mp3\"/></entry></playlist>", PlaylistLoadAll, {}},
        {"empty.asx", "", PlaylistLoadAll, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.Name, c.Bytes, c.Flags), c.Lines) << c.Name;
}

TEST_F(V3XMLPlaylistsTest, XspfTracksCarryTheirFieldsAndNamesAsTheFileSystemHasThem)
{
    const std::string dir = Dir();
    // Whether a name is percent-decoded depends on the files that exist, so these are made first.
    // Both "100%25.mp3" and "100%.mp3" are there to show that the undecoded name wins when it
    // exists.
    for (const char* name : {"My Song \xC3\xA9.mp3", "100%25.mp3", "100%.mp3", "sheet.CUE"})
        std::ofstream(dir + name) << "x";
    // The tracks cover these rules: a name with neither form on disk stays undecoded, a web
    // address is not decoded, and a CUE sheet gets its track number less one as a suffix, so 3
    // gives ":2" and 0 gives none. Field names are case-sensitive, a meta element can stand in for
    // a field, and any element inside the track list counts as a track.
    const std::string xspf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
        " <title>Road trip \xE2\x99\xAA</title>\n"
        " <trackList>\n"
        "  <track><location>file:///home/a.mp3</location><title>A</title><creator>Art</creator><album>Alb</album>"
        "<duration>61000</duration><trackNum>5</trackNum><genre>Rock</genre><date>1999</date></track>\n"
        "  <track><location>file://" + dir + "My%20Song%20%C3%A9.mp3</location></track>\n"
        "  <track><location>file://" + dir + "100%25.mp3</location></track>\n"
        "  <track><location>file://" + dir + "gone%20away.mp3</location><duration>-5</duration></track>\n"
        "  <track><location>" + dir + "sheet.CUE</location><trackNum>3</trackNum></track>\n"
        "  <track><location>" + dir + "sheet.CUE</location><trackNum>0</trackNum></track>\n"
        "  <track><meta rel=\"location\">http://radio.example/a%20b</meta><meta rel=\"title\">Live</meta>"
        "<meta rel=\"Title\">not a field</meta><Title>nor this</Title><duration>x</duration></track>\n"
        "  <track/>\n"
        "  <anything><location>relative.mp3</location></anything>\n"
        " </trackList>\n"
        "</playlist>";
    // The durations "-5" and "x" both come back as 0. The empty track is still reported, with an
    // empty name.
    EXPECT_EQ(Load("list.xspf", xspf),
              (TLines{"title=Road trip \xE2\x99\xAA", "/home/a.mp3|A|Art|Alb|61000|5|Rock|1999",
                      dir + "My Song \xC3\xA9.mp3||||0|||", dir + "100%25.mp3||||0|||",
                      dir + "gone%20away.mp3||||0|||", dir + "sheet.CUE:2||||0|3||", dir + "sheet.CUE||||0|0||",
                      "http://radio.example/a%20b|Live|||0|||", "||||0|||", "relative.mp3||||0|||"}));
    // Without file information the title line disappears too, but the CUE suffix and the empty
    // name stay.
    EXPECT_EQ(Load("names.xspf", xspf, PlaylistLoadContent),
              (TLines{"/home/a.mp3", dir + "My Song \xC3\xA9.mp3", dir + "100%25.mp3", dir + "gone%20away.mp3",
                      dir + "sheet.CUE:2", dir + "sheet.CUE", "http://radio.example/a%20b", "", "relative.mp3"}))
        << "one record serves every track, and each starts empty";

    // The base goes in front of every location.
    EXPECT_EQ(Load("base.xspf", "<playlist xml:base=\"file://" + dir + "\"><trackList><track><location>sheet.CUE"
                                "</location><trackNum>1</trackNum></track></trackList></playlist>",
                   PlaylistLoadContent),
              (TLines{dir + "sheet.CUE:0"}));
}

TEST_F(V3XMLPlaylistsTest, WhatAFileMayMakeAReaderLoadIsBounded)
{
    // The root counts as well, so 1000000 children make 1000001 elements, the smallest number that
    // is refused.
    std::string many;
    for (Integer i = 0; i < MaxPlaylistXMLElements; ++i)
        many += "<a/>";
    // The loop runs to the limit inclusive, giving 513 nested elements below the root where 512
    // levels are allowed.
    std::string deep;
    for (Integer i = 0; i <= NUXXMLMaxDepth; ++i)
        deep += "<trackList>";
    // The unclosed files show that the limits apply while reading, before the missing end tags
    // could matter. The huge file has 5 bytes of "<ASX>" and 67108864 blanks, hence the 67108869
    // in its message. A file that is merely cut short raises no error.
    const struct {
        const char16_t* Name;
        std::string Bytes;
        std::string Error;
    } cases[] = {
        {u"/m/many.xspf", "<playlist>" + many + "</playlist>", "The playlist file holds more than 1000000 XML elements"},
        {u"/m/many.asx", "<ASX>" + many, "The playlist file holds more than 1000000 XML elements"},
        {u"/m/deep.xspf", "<playlist>" + deep, "Elements nest deeper than 512 levels"},
        {u"/m/cut.xspf", "<playlist><trackList><track><location>/a.mp3</loc", ""},
        {u"/m/huge.asx", "<ASX>" + std::string(size_t(MaxPlaylistFileSize), ' '),
         "The playlist file has 67108869 bytes; at most 67108864 are read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Name, c.Bytes), c.Error) << StringToUtf8(c.Name);
}

} // namespace
} // namespace v3
