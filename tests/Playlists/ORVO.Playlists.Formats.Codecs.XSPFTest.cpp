// XSPF as other players write it: file URIs with escapes, xml:base,
// relative references, cue-sheet tracks and "meta" fields.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

using XSPFPlaylistTest = PlaylistCodecsTest;

TEST(XSPFEscapesTest, DecodesPercentEscapesAsUtf8)
{
    const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
        {u"a%20b.mp3", u"a b.mp3"}, {u"%C3%A9t%C3%a9", u"\u00E9t\u00E9"}, {u"100%", u"100%"},
        {u"%zz%4", u"%zz%4"},      {u"%F0%9F%98%80", u"\U0001F600"},     {u"", u""},
        // A run of escapes decodes as one: ASCII within it, and a sequence cut
        // by a plain char, each give what UTF-8 gives.
        {u"%41%C3", u"A\uFFFD"},  {u"%C3x%A9", u"\uFFFDx\uFFFD"},      {u"%41%42c", u"ABc"},
        {u"%%41%", u"%A%"},        {u"a%41%C3%A9b%2", u"aA\u00E9b%2"},  {u"%C3%20", u"\uFFFD "},
        // Long texts: runs and escapes on either side of the search's steps.
        {u"%E2%82%AC%E2%82%AC%E2%82%AC", u"\u20AC\u20AC\u20AC"},
        {u"/music/Artist%2083/x%F0%9F%98%80y.flac", u"/music/Artist 83/x\U0001F600y.flac"},
        {u"0123456789abcdefg%41", u"0123456789abcdefgA"},
        // Plain text copied eight units a step: escapes at a step's last unit
        // and just past it, a text of one step, a pending run before a step.
        {u"abcdefg%41", u"abcdefgA"}, {u"abcdefgh%41abcdefgh", u"abcdefghAabcdefgh"}, {u"abcdefgh", u"abcdefgh"},
        {u"%C3%A9abcdefghij%", u"\u00E9abcdefghij%"}, {u"%C3abcdefghij", u"\uFFFDabcdefghij"}};
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(DecodePlaylistURIEscapes(text), decoded) << StringToUtf8(text);
}

TEST_F(XSPFPlaylistTest, ResolvesLocationsAsURIs)
{
    const UnicodeString dir = Folder.Dir();
    const UnicodeString name = WriteFile(
        "a.xspf",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
        "<trackList>"
        "<track><location>file:///home/u/a%20b.mp3</location></track>"
        "<track><location>file://localhost/home/u/%C3%A9.mp3</location></track>"
        "<track><location>file:///C:/Music/c.mp3</location></track>"
        "<track><location>file://server/share/d.mp3</location></track>"
        "<track><location>sub/e%20f.mp3</location></track>"
        "<track><location>http://host/a%20b</location></track>"
        "<track><location>/m/first.mp3</location><location>/m/second.mp3</location></track>"
        "<track/></trackList></playlist>");
    EXPECT_EQ(Load(name), (TPlaylistReports{u"/home/u/a b.mp3 [] -1", u"/home/u/\u00E9.mp3 [] -1",
                                            u"C:/Music/c.mp3 [] -1", u"//server/share/d.mp3 [] -1",
                                            dir + u"sub/e f.mp3 [] -1", u"http://host/a%20b [] -1",
                                            u"/m/second.mp3 [] -1", u" [] -1"}));
}

TEST_F(XSPFPlaylistTest, RelativeLocationsContinueTheBase)
{
    const UnicodeString name = WriteFile(
        "a.xspf", "<playlist xml:base=\"file:///music/list.xspf\"><trackList>"
                  "<track><location>x%20y.mp3</location></track>"
                  "<track><location>file:///other/z.mp3</location></track>"
                  "</trackList></playlist>");
    EXPECT_EQ(Load(name), (TPlaylistReports{u"/music/x y.mp3 [] -1", u"/other/z.mp3 [] -1"}));
    WriteFile("b.xspf", "<playlist xml:base=\"sub/\"><trackList><track><location>a.mp3</location></track>"
                        "</trackList></playlist>");
    EXPECT_EQ(Load(Folder.Path("b.xspf")), (TPlaylistReports{Folder.Dir() + u"sub/a.mp3 [] -1"}));
}

TEST_F(XSPFPlaylistTest, ReadsTheTrackFieldsAndCueSheetTracks)
{
    const UnicodeString name = WriteFile(
        "a.xspf", "<playlist><title>List</title><trackList>"
                  "<track><location>/m/a.mp3</location><title>T</title><creator>C</creator><album>A</album>"
                  "<genre>G</genre><date>2001</date><trackNum>4</trackNum><duration>1234</duration>"
                  "<Title>ignored</Title></track>"
                  "<track><location>/m/disc.CUE</location><trackNum>3</trackNum>"
                  "<meta rel=\"duration\">500</meta><META rel=\"title\">M</META></track>"
                  "<track><location>/m/disc.cue</location><duration>x</duration></track>"
                  "</trackList></playlist>");
    EXPECT_EQ(Load(name), (TPlaylistReports{u"/m/a.mp3 [T] -1", u"/m/disc.CUE:2 [M] -1", u"/m/disc.cue [] -1"}));
    const TKUBCustomFileInfo* first = LastRecorder->Info(0);
    EXPECT_EQ(first->Artist(), u"C");
    EXPECT_EQ(first->Album(), u"A");
    EXPECT_EQ(first->Genre(), u"G");
    EXPECT_EQ(first->Date(), u"2001");
    EXPECT_EQ(first->TrackNumber(), u"4");
    EXPECT_EQ(first->StreamInfo.Duration, 1234u);
    EXPECT_EQ(LastRecorder->Info(1)->StreamInfo.Duration, 500u);
    EXPECT_EQ(LastRecorder->Info(2)->StreamInfo.Duration, 0u);

    TORVOPlaylistSummary summary;
    ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(name, summary));
    EXPECT_EQ(summary.Name, u"List");
}

TEST_F(XSPFPlaylistTest, DocumentsWithoutAPlaylistReportNothing)
{
    for (const char* text : {"", "<other><trackList><track/></trackList></other>", "<playlist/>"})
        EXPECT_TRUE(Load(WriteFile("a.xspf", text)).empty()) << text;
}

// The tracks are told once the whole document is read: a bad one raises
// before any, as its form's rules make it no playlist.
TEST_F(XSPFPlaylistTest, ABadDocumentRaisesBeforeAnyTrack)
{
    std::string deep;
    for (Integer i = 0; i < NUXXMLMaxDepth; ++i)
        deep += "<x>";
    const std::string tracks = "<playlist><trackList><track><location>/m/a.mp3</location></track>";
    for (const std::string& text : {tracks + "</trackList></playlist><playlist/>", tracks + deep}) {
        TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
        EXPECT_THROW(PlaylistFormatManager()->LoadItems(WriteFile("a.xspf", text), recorder.Get()), ENUXXMLDocument);
        EXPECT_TRUE(recorder->Reports.empty());
    }
}

// The tracks' records live as long as their holders keep them, past the
// read and each other, however many tracks the document has, and take
// fields written after the read; a document
// refused after some tracks frees those it made.
TEST_F(XSPFPlaylistTest, TracksLiveAsLongAsTheirHolders)
{
    for (const size_t count : {1, 2, 33, 100}) {
        std::string text = "<playlist><trackList>";
        for (size_t i = 0; i < count; ++i)
            text += "<track><location>/m/" + std::to_string(i) + ".mp3</location><title>The title of track " +
                    std::to_string(i) + "</title></track>";
        text += "</trackList></playlist>";
        TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
        PlaylistFormatManager()->LoadItems(WriteFile("a.xspf", text), recorder.Get());
        ASSERT_EQ(recorder->Infos.size(), count);
        // The last, the first and one between stay; the rest go with the recorder.
        std::vector<std::pair<size_t, TComPtr<IKUBFileInfo>>> kept;
        for (const size_t i : std::set<size_t>{count - 1, 0, count / 2})
            kept.emplace_back(i, recorder->Infos[i]);
        recorder = TComPtr<TPlaylistItemsRecorder>();
        while (!kept.empty()) {
            const auto& [i, info] = kept.back();
            TKUBCustomFileInfo* record = info->GetData();
            const std::u16string_view title = record->Title();
            EXPECT_EQ(title, u"The title of track " + IntToStr(Integer(i))) << count;
            EXPECT_EQ(record->FileName(), u"/m/" + IntToStr(Integer(i)) + u".mp3") << count;
            // Fields the track did not have, written into its record, leave the read whole.
            record->SetGenre(u"A genre the track did not have");
            record->SetArtist(u"An artist");
            EXPECT_EQ(title, u"The title of track " + IntToStr(Integer(i))) << count;
            EXPECT_EQ(record->Genre(), u"A genre the track did not have");
            kept.pop_back();
        }
        recorder = TComPtr<TPlaylistItemsRecorder>(New<TPlaylistItemsRecorder>());
        EXPECT_THROW(PlaylistFormatManager()->LoadItems(WriteFile("b.xspf", text + "<playlist/>"), recorder.Get()),
                     ENUXXMLDocument);
    }
}

TEST_F(XSPFPlaylistTest, ReadsTheBinaryFormOfTheDocument)
{
    TNUXXMLDocument document;
    TNUXXMLNode* playlist = document.Add("playlist");
    playlist->Add("title")->SetNodeValue(u"List");
    TNUXXMLNode* track = playlist->Add("trackList")->Add("track");
    track->Add("location")->SetNodeValue(u"file:///m/a%20b.mp3");
    track->Add("title")->SetNodeValue(u"T");
    const UnicodeString name = Folder.Path("a.xspf");
    document.SaveToFile(name, xdfBinary);
    EXPECT_EQ(Load(name), (TPlaylistReports{u"/m/a b.mp3 [T] -1"}));
    TORVOPlaylistSummary summary;
    ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(name, summary));
    EXPECT_EQ(summary.Name, u"List");
}

} // namespace
