// The program's own playlist file: its exact layout, what every field reads
// back as, the sections, and the texts that would break lines or sections.
#include <gtest/gtest.h>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

class PL4FileTest : public PlaylistCodecsTest {
protected:
    // The caller owns the new item; the tests keep it in a unique_ptr.
    static TORVOPlaylistCustomItem* NewPL4Item(const UnicodeString& AFileName)
    {
        auto* item = New<TORVOPlaylistCustomItem>();
        item->SetFileName(AFileName);
        return item;
    }
    // A fatal check cannot be used in a function that returns a value, so after a failure the
    // caller gets whatever CreateReader left in the pointer.
    TORVOPlaylistFormatReaderPtr OpenPL4(const UnicodeString& AFileName)
    {
        TORVOPlaylistFormatReaderPtr reader;
        EXPECT_TRUE(PlaylistFormatManager()->CreateReader(AFileName, reader));
        return reader;
    }
};

TEST_F(PL4FileTest, WritesTheSectionsAndFieldsInTheirLayout)
{
    TORVOPlaylistSummary summary;
    summary.ID = u"id1";
    summary.Name = u"List";
    summary.PlaybackCursor = 2;
    summary.PlaybackCursorAutoBookmark = 0.5f;
    summary.ReadOnly = true;
    summary.SortingTemplate = u"%Title";
    // Nearly every field gets a value of its own, so that two columns exchanged in the writer or
    // the reader show up in the comparison.
    std::unique_ptr<TORVOPlaylistCustomItem> full(NewPL4Item(u"/m/a.mp3"));
    // The separator and both line break characters would each split the entry's line. Every one of
    // them becomes "_", so "a|b\r\nc" is written as "a_b__c".
    full->SetTitle(u"a|b\r\nc");
    full->SetArtist(u"Ar");
    full->SetAlbum(u"Al");
    full->SetAlbumArtist(u"AA");
    full->SetGenre(u"Ge");
    full->SetDate(u"2001");
    full->SetTrackNumber(u"3");
    full->SetDiskNumber(u"1");
    full->SetComposer(u"Co");
    full->SetPublisher(u"Pu");
    full->StreamInfo.BitRate = 320;
    full->StreamInfo.Channels = 2;
    full->StreamInfo.SampleRate = 44100;
    full->StreamInfo.Duration = 123456;
    // More than 32 bits can hold, so a size cut short on the way out or back would be noticed.
    full->SetFileSize(5000000000);
    full->SetBPM(7);
    full->SetIsActive(false);
    full->SetCustom(u"cu");
    full->SetLyricist(u"Ly");
    full->SetMood(u"Mo");
    full->StreamInfo.BitDepth.Raw = -32;
    std::unique_ptr<TORVOPlaylistCustomItem> bare(NewPL4Item(u"/m/b.mp3"));
    TMemoryStream preimage;
    preimage.WriteBuffer("\x01\xAB", 2);

    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormatManager()->CreateWriter(Folder.Path("a.orvopl4"), writer));
    writer->WriteSummary(summary);
    writer->WriteCustomData(u"SETTINGS", u"A=1\r\nB=2\r\n");
    // An expanded group is marked with "-" and a collapsed one with "+". The "|" in the name is
    // replaced as in a title.
    writer->WriteGroup(u"G|1", true);
    writer->WriteItem(full.get(), 1);
    writer->WriteGroup(u"H", false);
    writer->WriteItem(bare.get(), -1);
    // The sections stand in the file in the order of these calls. The content section is opened by
    // the first group, and binary data is written as hexadecimal digits: the two bytes become
    // "01AB".
    writer->WriteCustomData(u"PREIMAGE", &preimage);
    writer->Finish();
    // The writer is let go before its file is read below.
    writer.reset();

    // An item line has 23 fields, each closed by "|", the last one too. The bare entry shows the
    // defaults: empty texts, zeros, active as 1 and the queue index -1 it was given.
    EXPECT_EQ(ReadFile(Folder.Path("a.orvopl4")),
              Utf16File(u"#-----SUMMARY-----#\r\n"
                        u"ID=id1\r\nName=List\r\nNameIsAutoSet=0\r\nPlaybackCursor=2\r\n"
                        u"PlaybackCursorAutoBookmark=0.5\r\nReadOnly=1\r\nSortingTemplate=%Title\r\n\r\n"
                        u"#-----SETTINGS-----#\r\nA=1\r\nB=2\r\n\r\n"
                        u"#-----CONTENT-----#\r\n"
                        u"-G_1\r\n"
                        u"/m/a.mp3|a_b__c|Ar|Al|AA|Ge|2001|3|1|Co|Pu|320|2|44100|123456|5000000000|7|0|1|cu|Ly|Mo|-32|\r\n"
                        u"+H\r\n"
                        u"/m/b.mp3|||||||||||0|0|0|0|0|0|1|-1||||0|\r\n"
                        u"#-----PREIMAGE-----#\r\n01AB\r\n"));

    // And it reads back.
    TORVOPlaylistFormatReaderPtr reader = OpenPL4(Folder.Path("a.orvopl4"));
    TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
    TORVOPlaylistSummary read;
    reader->ReadContent(read, recorder.Get());
    EXPECT_EQ(read.ID, u"id1");
    EXPECT_EQ(read.Name, u"List");
    EXPECT_EQ(read.PlaybackCursor, 2);
    EXPECT_EQ(read.PlaybackCursorAutoBookmark, 0.5f);
    EXPECT_TRUE(read.ReadOnly);
    EXPECT_EQ(read.SortingTemplate, u"%Title");
    EXPECT_EQ(recorder->Reports, (TPlaylistReports{u"group G_1 +", u"/m/a.mp3 [a_b__c] 1", u"group H -",
                                                   u"/m/b.mp3 [] -1"}));
    // Fields such as Custom and IsActive are reached through the playlist's own item class, so the
    // recorded info must be of that class. The check below stops the test when it is not.
    auto* item = dynamic_cast<TORVOPlaylistCustomItem*>(recorder->Info(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TrackNumber(), u"3");
    EXPECT_EQ(item->DiskNumber(), u"1");
    EXPECT_EQ(item->AlbumArtist(), u"AA");
    EXPECT_EQ(item->Publisher(), u"Pu");
    EXPECT_EQ(item->Mood(), u"Mo");
    EXPECT_EQ(item->FileSize(), 5000000000);
    EXPECT_EQ(item->BPM(), 7);
    EXPECT_FALSE(item->IsActive());
    EXPECT_EQ(item->Custom(), u"cu");
    EXPECT_EQ(item->StreamInfo.BitDepth.Raw, -32);
    EXPECT_EQ(item->StreamInfo.Duration, 123456u);
    EXPECT_TRUE(dynamic_cast<TORVOPlaylistCustomItem*>(recorder->Info(1))->IsActive());

    UnicodeString settings;
    EXPECT_TRUE(reader->ReadCustomData(u"SETTINGS", settings));
    // The text has one line break more than was written. The empty line before the next header
    // belongs to the section's body.
    EXPECT_EQ(settings, u"A=1\r\nB=2\r\n\r\n");
    std::unique_ptr<TMemoryStream> stream;
    ASSERT_TRUE(reader->ReadCustomData(u"PREIMAGE", stream));
    // The stream is handed over rewound, so a caller can read from it at once.
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size())), "\x01\xAB");
    // Section names are matched with their case: the same name in capitals was found above.
    EXPECT_FALSE(reader->ReadCustomData(u"settings", settings));
}

TEST_F(PL4FileTest, APlaylistWithoutItemsHasNoContentSection)
{
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormatManager()->CreateWriter(Folder.Path("empty.orvopl4"), writer));
    writer->WriteSummary(TORVOPlaylistSummary());
    writer->WriteCustomData(u"SETTINGS", u"");
    // Finish is not called here; letting the writer go is enough to complete the file.
    writer.reset();
    const std::string bytes = ReadFile(Folder.Path("empty.orvopl4"));
    // Utf16File puts a two-byte mark in front, which substr cuts off. With the mark left in, the
    // search could not match in the middle of the file and the check would pass whatever was
    // written.
    EXPECT_EQ(bytes.find(Utf16File(u"CONTENT").substr(2)), std::string::npos);
    EXPECT_TRUE(Load(Folder.Path("empty.orvopl4")).empty());
}

TEST_F(PL4FileTest, ReadsWhatOtherHandsMayHaveWritten)
{
    const UnicodeString dir = Folder.Dir();
    // Each case pairs a file's text with its reports, written as name, title in brackets and queue
    // index. A relative name is completed with the playlist's folder.
    const std::vector<std::pair<std::u16string, TPlaylistReports>> cases = {
        // Three fields: active, no queue index.
        {u"#-----CONTENT-----#\r\n/m/a.mp3|T|A|\r\n", {u"/m/a.mp3 [T] -1"}},
        // "-" alone is an expanded group without a name; "+" with "|" is an item.
        {u"#-----CONTENT-----#\r\n-\r\n+x.mp3|T|\r\n", {u"group  +", dir + u"+x.mp3 [T] -1"}},
        // Malformed numbers take their defaults; an empty line ends the items.
        {u"#-----CONTENT-----#\r\n/m/a.mp3||||||||||| 1|+2|x|||||zz|7x|\r\n\r\n/m/b.mp3|\r\n", {u"/m/a.mp3 [] -1"}},
        // Header lines ended by a single LF or CR lose nothing of the body.
        {u"#-----CONTENT-----#\n/m/a.mp3|T|\n", {u"/m/a.mp3 [T] -1"}},
        {u"#-----CONTENT-----#\r/m/a.mp3|T|\r", {u"/m/a.mp3 [T] -1"}},
        // A header inside a line opens nothing; the first of two sections is read.
        {u"#-----CONTENT-----#\r\n/m/a.mp3|x#-----CONTENT-----#|\r\n/m/b.mp3|\r\n#-----CONTENT-----#\r\n/m/c.mp3|\r\n",
         {u"/m/a.mp3 [x#-----CONTENT-----#] -1", u"/m/b.mp3 [] -1"}},
        // Lines that start with "#" but are no header leave the search going.
        {u"#x\r\n##-----CONTENT-----#\r\n#-----CONTENT-----\r\n#-----CONTENT-----#\r\n/m/a.mp3|#|\r\n",
         {u"/m/a.mp3 [#] -1"}},
        // Without a byte-order mark the text is ANSI; no sections, nothing read.
        {u"/m/a.mp3|T|\r\n", {}}};
    for (const auto& [text, reports] : cases) {
        const UnicodeString name = WriteFile("case.orvopl4", Utf16File(text));
        EXPECT_EQ(Load(name), reports) << StringToUtf8(text);
    }
}

TEST_F(PL4FileTest, AnsiFilesAndBadPreimagesReadSafely)
{
    // The bytes are written as they stand, without a byte-order mark, so \xE9 has to be read
    // through the ANSI code page.
    WriteFile("ansi.orvopl4", "#-----SUMMARY-----#\r\nName=Caf\xE9\r\n");
    TORVOPlaylistSummary summary;
    ASSERT_TRUE(PlaylistFormatManager()->LoadSummary(Folder.Path("ansi.orvopl4"), summary));
    EXPECT_EQ(summary.Name, u"Caf\u00E9");
    // The summary has no line for the cursor, so it keeps -1, which stands for no position.
    EXPECT_EQ(summary.PlaybackCursor, -1);

    // In turn: nothing at all, an odd number of digits, a character that is no hexadecimal digit,
    // and only blanks and a line break. Each is refused as a whole, and no stream is handed out.
    for (const char16_t* body : {u"", u"ABC", u"0G", u"  \r\n"}) {
        WriteFile("pre.orvopl4", Utf16File(u"#-----PREIMAGE-----#\r\n" + UnicodeString(body)));
        std::unique_ptr<TMemoryStream> stream;
        EXPECT_FALSE(OpenPL4(Folder.Path("pre.orvopl4"))->ReadCustomData(u"PREIMAGE", stream)) << StringToUtf8(body);
        EXPECT_EQ(stream, nullptr);
    }
}

// The text is read a piece at a time: a CR LF that the end of a piece cuts,
// and a line longer than a piece, read as from a text held whole, from a file
// and from memory.
TEST_F(PL4FileTest, LinesAcrossTheEndsOfPiecesReadWhole)
{
    const std::u16string_view header = u"#-----CONTENT-----#\r\n";
    // Three pieces long, so this line runs across several piece ends wherever the shift puts its
    // start.
    const UnicodeString longName = u"/m/" + UnicodeString(3 * PlaylistTextPieceUnits, u'c') + u".mp3";
    for (const Integer shift : {-2, -1, 0, 1, 2}) {
        // The first item's CR stands at the last unit of the section's first
        // piece, moved by shift.
        const size_t padding = PlaylistTextPieceUnits - 1 + size_t(shift) - std::u16string_view(u"/m/.mp3|T|").size();
        const UnicodeString first = u"/m/" + UnicodeString(padding, u'a') + u".mp3";
        const std::string bytes = Utf16File(UnicodeString(header) + first + u"|T|\r\n/m/b.mp3|U|\r\n" + longName +
                                            u"|\r\n#-----PREIMAGE-----#\r\n01AB\r\n");
        const TPlaylistReports expected = {first + u" [T] -1", u"/m/b.mp3 [U] -1", longName + u" [] -1"};
        EXPECT_EQ(Load(WriteFile("pieces.orvopl4", bytes)), expected) << shift;

        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
        // A stream has no file name, so the format is named by its extension.
        EXPECT_TRUE(PlaylistFormatManager()->LoadItems(&stream, u".orvopl4", recorder.Get()));
        EXPECT_EQ(recorder->Reports, expected) << shift;

        std::unique_ptr<TMemoryStream> preimage;
        // This section follows the long line, so finding it shows that the reader's place in the
        // text is still right after several pieces.
        ASSERT_TRUE(OpenPL4(Folder.Path("pieces.orvopl4"))->ReadCustomData(u"PREIMAGE", preimage)) << shift;
        EXPECT_EQ(preimage->Size(), 2);
    }
}

// Sections are found as they are asked for, the items in the same walk as
// the header after them: any order of asking reads the same.
TEST_F(PL4FileTest, SectionsAskedForInAnyOrderReadTheSame)
{
    // The empty line ends the items, so "/m/b.mp3" is in the section but is not reported. The
    // settings come last, behind the preimage, and asking for them first makes the reader pass
    // over everything else.
    const UnicodeString name = WriteFile(
        "order.orvopl4", Utf16File(u"#-----SUMMARY-----#\r\nName=N\r\n#-----CONTENT-----#\r\n/m/a.mp3|T|\r\n\r\n"
                                   u"/m/b.mp3|\r\n#-----PREIMAGE-----#\r\n01AB\r\n#-----SETTINGS-----#\r\nx\r\n"));
    enum TAsk { askContent, askPreimage, askSettings };
    // Asking for the content twice in a row shows that a reader can give its items again.
    const std::vector<std::vector<TAsk>> orders = {{askContent, askContent, askPreimage, askSettings},
                                                   {askPreimage, askContent, askSettings},
                                                   {askSettings, askPreimage, askContent, askContent}};
    for (size_t o = 0; o < orders.size(); ++o) {
        // One reader serves a whole order, so what it keeps from one request is carried into the
        // next. A new one for each request would test nothing.
        TORVOPlaylistFormatReaderPtr reader = OpenPL4(name);
        for (const TAsk ask : orders[o])
            if (ask == askContent) {
                TORVOPlaylistSummary summary;
                TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
                reader->ReadContent(summary, recorder.Get());
                EXPECT_EQ(summary.Name, u"N");
                EXPECT_EQ(recorder->Reports, (TPlaylistReports{u"/m/a.mp3 [T] -1"})) << o;
            } else if (ask == askPreimage) {
                std::unique_ptr<TMemoryStream> preimage;
                ASSERT_TRUE(reader->ReadCustomData(u"PREIMAGE", preimage)) << o;
                EXPECT_EQ(preimage->Size(), 2);
            } else {
                UnicodeString settings;
                EXPECT_TRUE(reader->ReadCustomData(u"SETTINGS", settings)) << o;
                EXPECT_EQ(settings, u"x\r\n");
            }
        // The text is filled beforehand to show that a section that is not found leaves it empty,
        // not unchanged.
        UnicodeString missing = u"left";
        EXPECT_FALSE(reader->ReadCustomData(u"NONE", missing));
        EXPECT_TRUE(missing.empty());
    }
}

TEST_F(PL4FileTest, RelativeNamesFollowThePlaylistWhenItMoves)
{
    std::unique_ptr<TORVOPlaylistCustomItem> item(NewPL4Item(Folder.Dir() + u"one/sub/x.mp3"));
    // The folder has to exist before the writer makes its file in "one". The track "x.mp3" is
    // never created, as neither writing nor reading the list needs it.
    std::filesystem::create_directories(Folder.Native("one/sub"));
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormatManager()->CreateWriter(Folder.Path("one/a.orvopl4"), writer));
    // Set before the item is written, since its name is put into the file at that call.
    writer->SetSaveAbsolutePaths(false);
    writer->WriteItem(item.get(), 0);
    writer.reset();
    // The line break in front shows that the name starts its line, with no folder before "sub".
    // The two bytes cut off are the byte-order mark.
    EXPECT_NE(ReadFile(Folder.Path("one/a.orvopl4")).find(Utf16File(u"\nsub/x.mp3|").substr(2)), std::string::npos);

    std::filesystem::rename(Folder.Native("one"), Folder.Native("two"));
    // The stored name is "sub/x.mp3", and it is completed with the folder the playlist is in now,
    // which gives "two/sub/x.mp3".
    EXPECT_EQ(Load(Folder.Path("two/a.orvopl4")), (TPlaylistReports{Folder.Dir() + u"two/sub/x.mp3 [] 0"}));
}

constexpr Integer PL4BigCount = 100000;

// Every title holds a separator, a line break, a character of two UTF-16 units and the text of a
// section header. Each of these could break a line or a section, or be cut by the end of a piece.
UnicodeString PL4BigTitle(Integer AIndex) { return u"t|" + IntToStr(AIndex) + u"\r\n\U0001F600#-----CONTENT-----#"; }
// One name for each thousand entries: 0 to 999 give 0, 1000 to 1999 give 1. In the file the
// expansion sign stands before the name, so the line is not taken for a header.
UnicodeString PL4BigGroup(Integer AIndex) { return u"#-----CONTENT-----#" + IntToStr(AIndex / 1000); }
// 7919 and 100000 have no common factor, so each entry gets a queue index of its own between 0 and
// 99999, far from its place in the list. Entry 13 gets 102947 % 100000 = 2947.
Integer PL4BigQueueIndex(Integer AIndex) { return Integer((Int64(AIndex) * 7919) % PL4BigCount); }

// Compares each report with what the writer was given, keeping nothing.
class TPL4BigListChecker : public TInterfacedObject, public virtual IORVOPlaylistItemsReceiver {
    DECLARE_CLASS(TPL4BigListChecker, TInterfacedObject)
public:
    void OnGroup(const UnicodeString& AName, bool AExpanded) override
    {
        // A group is reported before its entries, so Items is at this moment the index of the
        // first entry that belongs to it.
        if (AName != PL4BigGroup(Items) || !AExpanded)
            Mismatches.push_back(u"group " + AName);
        ++Groups;
    }
    void OnItem(const UnicodeString& AFileName, IKUBFileInfo* AFileInfo, Integer AIndex) override
    {
        // Repeats the writer's replacement, as the title comes back changed: for entry 5, "t|5"
        // and its line break become "t_5__". The emoji and the header text must come back as they
        // were.
        UnicodeString title = PL4BigTitle(Items);
        std::replace_if(title.begin(), title.end(), [](char16_t c) { return c == u'|' || c == u'\r' || c == u'\n'; }, u'_');
        const TKUBCustomFileInfo* info = AFileInfo->GetData();
        if (AFileName != u"/m/" + IntToStr(Items) + u".mp3" || info->Title() != title ||
            info->Artist() != u"Artist " + IntToStr(Items % 100) || info->StreamInfo.Duration != Cardinal(Items) ||
            AIndex != PL4BigQueueIndex(Items))
            Mismatches.push_back(AFileName);
        // Counted last, because every expected value above is worked out from the index of the
        // current entry.
        ++Items;
    }
    Integer Groups = 0;
    Integer Items = 0;
    TPlaylistReports Mismatches;
};

} // namespace

IMPLEMENT_CLASS(TPL4BigListChecker, [](TClassBuilder<TPL4BigListChecker>& c) { c.Implements<IORVOPlaylistItemsReceiver>(); })

namespace {

TEST_F(PL4FileTest, AHundredThousandEntriesSurviveARoundTrip)
{
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormatManager()->CreateWriter(Folder.Path("big.orvopl4"), writer));
    writer->WriteSummary(TORVOPlaylistSummary());
    // One item is used for all entries. Each round sets the name, title, artist and duration anew,
    // so nothing is left over from the entry before.
    std::unique_ptr<TORVOPlaylistCustomItem> item(NewPL4Item(u"/m/x.mp3"));
    for (Integer i = 0; i < PL4BigCount; ++i) {
        // A group goes out ahead of the entries 0, 1000, 2000 and so on, which makes 100 groups in
        // all.
        if (i % 1000 == 0)
            writer->WriteGroup(PL4BigGroup(i), true);
        item->SetFileName(u"/m/" + IntToStr(i) + u".mp3");
        item->SetTitle(PL4BigTitle(i));
        item->SetArtist(u"Artist " + IntToStr(i % 100));
        item->StreamInfo.Duration = Cardinal(i);
        writer->WriteItem(item.get(), PL4BigQueueIndex(i));
    }
    // Completes the file before it is loaded.
    writer.reset();

    TComPtr<TPL4BigListChecker> checker(New<TPL4BigListChecker>());
    EXPECT_TRUE(PlaylistFormatManager()->LoadItems(Folder.Path("big.orvopl4"), checker.Get()));
    EXPECT_EQ(checker->Items, PL4BigCount);
    EXPECT_EQ(checker->Groups, PL4BigCount / 1000);
    // The message is put together only when the check fails, so front is not asked of an empty
    // list.
    EXPECT_TRUE(checker->Mismatches.empty()) << StringToUtf8(checker->Mismatches.front());
}

} // namespace
