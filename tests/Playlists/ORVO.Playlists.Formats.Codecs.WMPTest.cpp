// ASX and WPL, as the other desktop player writes them, and the documents
// and media files that must not become entries.
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

// ASX and WPL texts are written to the test's folder and read through the manager. ReadWithSummary
// creates the reader itself, so that one ReadContent call fills both the summary and the recorder;
// the refusal cases use Load or LoadItems instead, as they need only the entries or the exception.
class WMPPlaylistTest : public PlaylistCodecsTest {
protected:
    // The reports and the summary's name after reading the file.
    TPlaylistReports ReadWithSummary(const UnicodeString& AFileName, UnicodeString& AName)
    {
        TORVOPlaylistFormatReaderPtr reader;
        EXPECT_TRUE(PlaylistFormatManager()->CreateReader(AFileName, reader));
        TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
        TORVOPlaylistSummary summary;
        reader->ReadContent(summary, recorder.Get());
        AName = summary.Name;
        return recorder->Reports;
    }
};

TEST_F(WMPPlaylistTest, ReadsASXEntriesWhereverTheyStand)
{
    // Element and attribute names match in either case here, and an entry inside "repeat" counts
    // too. The "ref" without an address adds nothing, and the title inside an entry does not
    // replace "Mix".
    const UnicodeString name = WriteFile(
        "a.asx", "<asx version=\"3.0\"><TITLE>Mix</TITLE>"
                 "<entry><title>not read</title><ref href=\"a.mp3\"/><REF HREF=\"http://host/live\"/><ref/></entry>"
                 "<repeat><Entry><ref href=\"C:\\Music\\b.wma\"/></Entry></repeat></asx>");
    UnicodeString title;
    EXPECT_EQ(ReadWithSummary(name, title), (TPlaylistReports{Folder.Dir() + u"a.mp3 -1", u"http://host/live -1",
                                                               u"C:/Music/b.wma -1"}));
    EXPECT_EQ(title, u"Mix");
}

TEST_F(WMPPlaylistTest, AnASFMediaFileOrABadDocumentIsNoPlaylist)
{
    std::string media = "\x30\x26\xB2\x75\x8E\x66\xCF\x11" + std::string(200, '\0');
    media.replace(100, 4, "<ASX"); // past the first 64 bytes
    EXPECT_TRUE(Load(WriteFile("a.asf", media)).empty());

    // One recorder serves both failing loads, so the check at the end shows that neither reported
    // an entry.
    TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
    EXPECT_THROW(PlaylistFormatManager()->LoadItems(Folder.Path("missing.asx"), recorder.Get()), EFOpenError);
    std::string deep = "<asx>";
    // Ten levels beyond the limit, so the nesting is refused before the missing end tags could
    // matter.
    for (Integer i = 0; i < NUXXMLMaxDepth + 10; ++i)
        deep += "<a>";
    EXPECT_THROW(PlaylistFormatManager()->LoadItems(WriteFile("deep.asx", deep), recorder.Get()), ENUXXMLDocument);
    EXPECT_TRUE(recorder->Reports.empty());
}

TEST_F(WMPPlaylistTest, ReadsWPLMediaRelativeToThePlaylist)
{
    // Unlike ASX, names are matched by case: "Media" with c.mp3 is passed over. A "media" without
    // a source still reports an entry, with an empty name.
    const UnicodeString name = WriteFile(
        "a.wpl", "<?wpl version=\"1.0\"?>\r\n<smil><head><title>W\xC3\xA9</title></head><body><seq>"
                 "<media src=\"..\\Music\\a.wma\"/><media src=\"/m/b.mp3\" tid=\"x\"/><Media src=\"c.mp3\"/>"
                 "<media/></seq></body></smil>");
    UnicodeString title;
    EXPECT_EQ(ReadWithSummary(name, title),
              (TPlaylistReports{Folder.Dir() + u"../Music/a.wma -1", u"/m/b.mp3 -1", u" -1"}));
    EXPECT_EQ(title, u"W\u00E9");
    // A missing WPL file reads as no entries, where a missing ASX file raises.
    EXPECT_TRUE(Load(Folder.Path("missing.wpl")).empty());
}

} // namespace
