// The format registry, the reader and writer bases, and the expander that
// puts playlist files into every add: on a format of the test's own, a list
// of names one a line (".lst", written by a writer that also takes groups).
#include <gtest/gtest.h>

#include <tuple>

#include "tests/Playlists/PlaylistFormatsTestSupport.h"

namespace {

// Two small classes read and write a list of names, and the fixture registers them under
// extensions that are readable, writable or both. The manager picks a format by extension and
// creates its reader or writer; the expansion tests go one level up, where adding a list through
// the file manager puts its entries, folders and nested lists in its place. The text helpers are
// tested apart from the manager, with units placed around the edges of their multi-unit steps. The
// last test turns to the formats the program itself registers.
class TLineListReader : public TORVOPlaylistFormatCustomTextReader {
    DECLARE_CLASS(TLineListReader, TORVOPlaylistFormatCustomTextReader)
public:
    using TORVOPlaylistFormatCustomTextReader::TORVOPlaylistFormatCustomTextReader;
    // The name is set before the receiver is looked at, so a call with a null receiver still fills
    // the summary and skips the entries.
    void ReadContent(TORVOPlaylistSummary& ASummary, IORVOPlaylistItemsReceiver* AReceiver) override
    {
        ASummary.Name = u"lines";
        if (!AReceiver)
            return;
        size_t start = 0;
        while (start < FData.size()) {
            // The last line may have no break, and find then gives npos. Clamped to the size, it
            // ends the loop: for "a\nb" start goes 0, 2, 4. Unclamped, npos + 1 would wrap to 0
            // and read the text again without end.
            size_t end = std::min(FData.find(u'\n', start), FData.size());
            // Empty lines are skipped. The list holds no playback order, so each entry is told
            // with index -1.
            if (end > start)
                AReceiver->OnItem(ExpandFileName(FData.substr(start, end - start)), nullptr, -1);
            start = end + 1;
        }
    }

protected:
    TEncoding* GetDefaultEncoding() override { return TEncoding::UTF8(); }
};

class TLineListWriter : public TORVOPlaylistFormatCustomTextWriter {
    DECLARE_CLASS(TLineListWriter, TORVOPlaylistFormatCustomTextWriter)
public:
    using TORVOPlaylistFormatCustomTextWriter::TORVOPlaylistFormatCustomTextWriter;
    // PrepareFileName applies the writer's path setting, so the same item can come out absolute or
    // relative to the playlist.
    void WriteItem(TKUBCustomFileInfo* AItem, Integer) override { WriteString(PrepareFileName(AItem->FileName())); }

protected:
    TEncoding* GetEncoding() override { return TEncoding::UTF8(); }
    // The extra line makes finishing visible: a test sees whether the trailer was written, and
    // that it was written once.
    void WriteTrailer() override { WriteString(u"end"); }
};

} // namespace

IMPLEMENT_CLASS(TLineListReader)
IMPLEMENT_CLASS(TLineListWriter)

namespace {

class PlaylistFormatManagerTest : public PlaylistFormatsTest {
protected:
    // The order of registration matters: "*.lst" is listed by two formats and a lookup must give
    // the first. The other two lack a writer and a reader, for the tests of what such a format
    // cannot do.
    void SetUp() override
    {
        PlaylistFormatsTest::SetUp();
        Manager = PlaylistFormatManager();
        Manager->Register(u"*.lst;", u"Lists", PlaylistReaderClass<TLineListReader>(),
                          PlaylistWriterClass<TLineListWriter>());
        Manager->Register(u"*.lst;*.old;", u"Old lists", PlaylistReaderClass<TLineListReader>(), nullptr);
        Manager->Register(u"*.out;", u"Write-only", nullptr, PlaylistWriterClass<TLineListWriter>());
    }

    TORVOPlaylistFormatManager* Manager = nullptr;
};


TEST(PlaylistFileExtTest, TakesTheLastDotOnlyWhenNothingElseFollowsIt)
{
    // A space, a colon or either kind of slash behind the last dot means there is no extension, so
    // "/m/a.cue:2" gives an empty one. The case of the letters is kept.
    const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
        {u"/m/a.M3U8", u".M3U8"}, {u"/m/a.tar.pls", u".pls"}, {u"/m/a.b c", u""},  {u"/m.d/file", u""},
        {u"C:\\m.d\\file", u""},  {u"/m/a.cue:2", u""},        {u"/m/noext", u""}, {u"", u""}};
    for (const auto& [name, ext] : cases)
        EXPECT_EQ(PlaylistFileExt(name), ext) << StringToUtf8(name);
}

// Lines shorter and longer than the split's 16-unit look, with "|" on either
// side of its steps and of their halves: missing fields stay empty, surplus
// text is ignored.
TEST(PlaylistFieldsTest, SplitsAtEveryBarIntoTheFieldsGiven)
{
    // Bars at 7 and 15 end the two halves of a 16-unit step, as in "abcdefg|hijklmn|opq"; those at
    // 8 and 17 in the next but one fall just behind such edges. In
    // "0123456789abcde|ghijklmnopqrstu|w" they stand at 15 and 31, the last units of two full
    // steps.
    const std::pair<std::u16string_view, std::vector<std::u16string_view>> cases[] = {
        {u"", {u"", u"", u""}},
        {u"|", {u"", u"", u""}},
        {u"a", {u"a", u"", u""}},
        {u"a||c|", {u"a", u"", u"c"}},
        {u"abcdefg|hijklmn|opq", {u"abcdefg", u"hijklmn", u"opq"}},
        {u"abcdefgh|ijklmnop|", {u"abcdefgh", u"ijklmnop", u""}},
        {u"a|b|c|d|e|f|g|h|i", {u"a", u"b", u"c"}},
        {u"0123456789abcdef0123|x", {u"0123456789abcdef0123", u"x", u""}},
        {u"0123456789abcde|ghijklmnopqrstu|w", {u"0123456789abcde", u"ghijklmnopqrstu", u"w"}},
        {u"0123456789|bcdef|hijklmnopq", {u"0123456789", u"bcdef", u"hijklmnopq"}},
        {u"|||||||||", {u"", u"", u""}},
    };
    for (const auto& [line, expected] : cases) {
        // The number of fields comes from the vector's size. Filling them first shows up a field
        // that the split leaves untouched instead of emptying.
        std::vector<std::u16string_view> fields(expected.size(), u"stale");
        SplitPlaylistFields(line, fields);
        EXPECT_EQ(fields, expected) << StringToUtf8(line);
    }
}

// The first unit at or after the position, wherever the two fall against
// the eight-unit steps and the text's last eight, as the string's own find.
TEST(PlaylistFieldsTest, FindsAUnitFromAnyPositionAsTheStringDoes)
{
    // Sizes up to 26 cover three whole eight-unit steps and a rest of two.
    for (size_t size = 0; size <= 26; ++size)
        for (size_t at = 0; at <= size; ++at) { // at == size: no unit in the text
            std::u16string text(size, u'a');
            if (at < size)
                text[at] = u'#';
            // A second match three units on shows that the first is returned, and that a search
            // starting behind it goes on to the next. With size 10 and at 2, position 3 must give
            // 5.
            if (at + 3 < size)
                text[at + 3] = u'#';
            // Runs one past the size, where the string's find answers npos and the helper must
            // too.
            for (size_t position = 0; position <= size + 1; ++position)
                EXPECT_EQ(FindPlaylistUnit(text, u'#', position), std::u16string_view(text).find(u'#', position))
                    << size << " " << at << " " << position;
        }
}

// Breaks and bars become the replacement wherever they fall in the 8-unit
// look, and nothing else changes.
TEST(PlaylistFieldsTest, ReplacesBreaksAndBarsAtEveryPlace)
{
    for (size_t size = 0; size <= 20; ++size)
        for (size_t at = 0; at < size + 1; ++at)
            for (const char16_t unit : {u'\r', u'\n', u'|'})
                for (const bool bars : {false, true}) {
                    std::u16string text(size, u'a'), expected(size, u'a');
                    if (at < size) {
                        text[at] = unit;
                        // A bar is replaced only when bars is set; CR and LF are replaced in
                        // either case.
                        expected[at] = unit == u'|' && !bars ? u'|' : u'_';
                    }
                    // U+2028 is a line separator in Unicode but must stay as it is. It overwrites
                    // whatever was put at the last place, so for at == size - 1 only this is
                    // tested. The guard is needed because back() on an empty string is undefined.
                    if (size > 0)
                        text.back() = expected.back() = u'\u2028';
                    ReplacePlaylistBreaks(text, bars, u'_');
                    EXPECT_EQ(text, expected) << size << " " << at << " " << int(unit) << " " << bars;
                }
}

// A line's fields end at its break, wherever it falls in the 16-unit look:
// a "|" behind it belongs to the next line.
TEST(PlaylistFieldsTest, SplitsALineOfATextAndStopsAtItsBreak)
{
    struct TCase {
        std::u16string_view Text, Line;
        std::vector<std::u16string_view> Fields;
        // Where the following line starts, behind the whole break, or the text's size when no
        // break follows.
        size_t Next;
    };
    // CR LF counts as one break: in "a|b\r\nc|d" it takes 3 and 4, so the next line starts at 5. A
    // lone CR or LF ends a line as well: the CR at 17 in the fourth case gives 18.
    const TCase cases[] = {
        {u"a|b\r\nc|d", u"a|b", {u"a", u"b", u""}, 5},
        {u"ab\n|cd|ef", u"ab", {u"ab", u"", u""}, 3},
        {u"abcdefg|\nhij|k", u"abcdefg|", {u"abcdefg", u"", u""}, 9},
        {u"abcdefgh|ijk|lmno\rp|q|r", u"abcdefgh|ijk|lmno", {u"abcdefgh", u"ijk", u"lmno"}, 18},
        {u"0123456|89abcdef|\r\n|x", u"0123456|89abcdef|", {u"0123456", u"89abcdef", u""}, 19},
        {u"a|b|c|d|e\n", u"a|b|c|d|e", {u"a", u"b", u"c"}, 10},
        {u"\r\nx|y", u"", {u"", u"", u""}, 2},
        {u"0123456789abcdef0123", u"0123456789abcdef0123", {u"0123456789abcdef0123", u"", u""}, 20},
        {u"0123456789abcde\r\n|x", u"0123456789abcde", {u"0123456789abcde", u"", u""}, 17},
        {u"0123456789|b\n|d|efghijkl", u"0123456789|b", {u"0123456789", u"b", u""}, 13},
        {u"0123456789abcdef|12\rx|", u"0123456789abcdef|12", {u"0123456789abcdef", u"12", u""}, 20},
        // Units that share a byte with "|", CR or LF, or that become one of
        // the byte's ends when packed, are none of them.
        {u"\u7C7C\u0D0D\u0A0A\uFF7C\uFF0D\uFF0A\u017C\u010D\u010A\u7C00\u0D00\u0A00\u807C\u800D\u800A\u7F7C|x\n",
         u"\u7C7C\u0D0D\u0A0A\uFF7C\uFF0D\uFF0A\u017C\u010D\u010A\u7C00\u0D00\u0A00\u807C\u800D\u800A\u7F7C|x",
         {u"\u7C7C\u0D0D\u0A0A\uFF7C\uFF0D\uFF0A\u017C\u010D\u010A\u7C00\u0D00\u0A00\u807C\u800D\u800A\u7F7C", u"x", u""},
         19},
        {u"\u017C\uFF7C\u0D0A\uFF0D\u010A\u7C7C\uFFFF\u00FF|b\u0A0D\u0D00|cdef\r\n|x",
         u"\u017C\uFF7C\u0D0A\uFF0D\u010A\u7C7C\uFFFF\u00FF|b\u0A0D\u0D00|cdef",
         {u"\u017C\uFF7C\u0D0A\uFF0D\u010A\u7C7C\uFFFF\u00FF", u"b\u0A0D\u0D00", u"cdef"}, 19},
    };
    for (const TCase& c : cases) {
        std::vector<std::u16string_view> fields(c.Fields.size(), u"stale");
        // Goes in as the start of the line and comes back as the start of the next.
        size_t position = 0;
        std::u16string_view line;
        ASSERT_TRUE(NextPlaylistLine(c.Text, position, line, fields)) << StringToUtf8(c.Text);
        EXPECT_EQ(line, c.Line) << StringToUtf8(c.Text);
        EXPECT_EQ(fields, c.Fields) << StringToUtf8(c.Text);
        EXPECT_EQ(position, c.Next) << StringToUtf8(c.Text);
    }
    // At the text's end there is no line left, which is how a caller's loop stops. A text ending
    // in a break therefore has no extra empty line behind it.
    size_t end = 3;
    std::u16string_view line;
    std::vector<std::u16string_view> fields(2);
    EXPECT_FALSE(NextPlaylistLine(u"a|b", end, line, fields));
}

TEST_F(PlaylistFormatManagerTest, FindsTheFirstFormatListingTheExtensionIgnoringCase)
{
    const TORVOPlaylistFormatInfo* info = nullptr;
    ASSERT_TRUE(Manager->Find(u"/m/A.LST", info));
    EXPECT_EQ(info->Title, u"Lists");
    ASSERT_TRUE(Manager->FindByExt(u".Old", info));
    EXPECT_EQ(info->Title, u"Old lists");
    EXPECT_FALSE(Manager->Find(u"/m/a", info));
    // A failed search clears the pointer left by the search before, so no stale format remains.
    EXPECT_EQ(info, nullptr);

    // Being listed is not enough: loading needs a reader class and saving a writer class.
    EXPECT_TRUE(Manager->CanLoad(u"/m/a.old"));
    EXPECT_FALSE(Manager->CanSave(u"/m/a.old"));
    EXPECT_FALSE(Manager->CanLoad(u"/m/a.out"));
    EXPECT_TRUE(Manager->CanSave(u"/m/a.out"));
    EXPECT_TRUE(IsPlaylistFile(u"/m/a.lst"));
    // An address is refused although its extension is a registered one.
    EXPECT_FALSE(IsPlaylistFile(u"http://host/a.lst"));

    TNUXStringList list;
    // An empty list is no playlist list, and further down a single other file among playlists
    // makes the answer false.
    EXPECT_FALSE(IsPlaylistFileList(&list));
    list.Add(u"/m/a.lst");
    list.Add(u"/m/b.old");
    EXPECT_TRUE(IsPlaylistFileList(&list));
    list.Add(u"/m/c.mp3");
    EXPECT_FALSE(IsPlaylistFileList(&list));
}

TEST_F(PlaylistFormatManagerTest, BuildsTheDialogFiltersAndOneKnownFormatEntry)
{
    // Extensions are joined format by format without removing repeats, so "*.lst;" comes twice.
    // "*.out;" is left out for want of a reader, just as "Old lists" is missing from the save
    // filter for want of a writer.
    EXPECT_EQ(Manager->CreateOpenDialogExtList(), u"*.lst;*.lst;*.old;");
    EXPECT_EQ(Manager->CreateOpenDialogFilter(), u"All Supported|*.lst;*.lst;*.old;");
    EXPECT_EQ(Manager->CreateSaveDialogFilter(), u"Lists|*.lst;|Write-only|*.out;|");

    TORVOFileManagerKnownFormats* known = FileManagerInstance()->KnownFormats();
    Integer playlists = 0;
    for (Integer i = 0; i < known->Count(); ++i)
        if (known->Items(i)->Category() == ffcPlaylist) {
            ++playlists;
            EXPECT_EQ(known->Items(i)->Description(), u"Playlists");
        }
    // Three formats were registered, yet the file manager must show them as one entry, which
    // covers only the extensions that can be read.
    EXPECT_EQ(playlists, 1);
    EXPECT_TRUE(known->IsSupported(u"/m/a.old", {ffcPlaylist}));
    EXPECT_FALSE(known->IsSupported(u"/m/a.out", {ffcPlaylist}));
}

TEST_F(PlaylistFormatManagerTest, AnswersFalseWithoutAReaderOrWriter)
{
    TORVOPlaylistFormatReaderPtr reader;
    TORVOPlaylistFormatWriterPtr writer;
    TORVOPlaylistSummary summary;
    EXPECT_FALSE(Manager->CreateReader(Folder.Path("a.out"), reader));
    EXPECT_FALSE(Manager->CreateReader(Folder.Path("a.mp3"), reader));
    EXPECT_FALSE(Manager->CreateWriter(Folder.Path("a.old"), writer));
    // The answer is false before any receiver is needed, so null will do here.
    EXPECT_FALSE(Manager->LoadItems(Folder.Path("a.out"), nullptr));
    EXPECT_FALSE(Manager->LoadSummary(Folder.Path("a"), summary));
    // A missing file reads as empty text.
    EXPECT_TRUE(Manager->LoadSummary(Folder.Path("missing.lst"), summary));
    EXPECT_EQ(summary.Name, u"lines");
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(writer, nullptr);
}

TEST_F(PlaylistFormatManagerTest, ReadsWindowsNamesAsLinuxNamesBesideThePlaylist)
{
    // The last name's only "\\" lies behind its first eight units.
    const UnicodeString list =
        WriteFile("a.lst", "sub\\x.mp3\n/abs/y.mp3\nhttp://host/a\\b\nC:\\m\\z.mp3\nabcdefgh\\x.mp3\n");
    // Backslashes turn into slashes in relative and drive names, while the web address keeps its
    // own. Only relative names get the playlist's folder; "C:/m/z.mp3" counts as absolute.
    EXPECT_EQ(Load(list), (TPlaylistReports{Folder.Dir() + u"sub/x.mp3 -1", u"/abs/y.mp3 -1", u"http://host/a\\b -1",
                                   u"C:/m/z.mp3 -1", Folder.Dir() + u"abcdefgh/x.mp3 -1"}));

    // On a stream there is no folder to resolve against.
    TMemoryStream stream;
    stream.WriteBuffer("sub\\x.mp3\n", 10);
    // Writing left the position at the end, and reading would start there.
    stream.SetPosition(0);
    TComPtr<TPlaylistItemsRecorder> recorder(New<TPlaylistItemsRecorder>());
    EXPECT_TRUE(Manager->LoadItems(&stream, u".LST", recorder.Get()));
    EXPECT_EQ(recorder->Reports, (TPlaylistReports{u"sub/x.mp3 -1"}));
}

TEST_F(PlaylistFormatManagerTest, RefusesATextTooLargeToLoad)
{
    // Only the reported size is too large, by one, so the limit is tested without that much
    // memory. The exception comes from CreateReader, before any content is asked for.
    class THugeStream : public TMemoryStream {
    public:
        Int64 GetSize() override { return MaxPlaylistTextSize + 1; }
    } stream;
    TORVOPlaylistFormatReaderPtr reader;
    EXPECT_THROW(Manager->CreateReader(&stream, u".lst", reader), EReadError);
}

TEST_F(PlaylistFormatManagerTest, WritesTheSameBytesToAStreamAsToAFileRelativeWhenAsked)
{
    TKUBCustomFileInfo item;
    item.SetFileName(Folder.Dir() + u"sub/x.mp3");
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(Manager->CreateWriter(Folder.Path("a.lst"), writer));
    writer->WriteItem(&item, 0);
    // Finishing by hand and then freeing the writer must not write the trailer twice: the expected
    // text has one "end".
    writer->Finish();
    writer.reset();
    const std::string absolute = "\xEF\xBB\xBF" + StringToUtf8(item.FileName()) + "\r\nend\r\n";
    EXPECT_EQ(ReadFile(Folder.Path("a.lst")), absolute);

    TMemoryStream stream;
    writer.reset(PlaylistWriterClass<TLineListWriter>()->CreateOnStream(&stream));
    writer->WriteItem(&item, 0);
    // The trailer is written only now, so the stream may be compared only after this.
    writer.reset(); // freeing finishes it
    EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size())), absolute);

    // The file from the first part is written anew, not added to, as the exact comparison below
    // shows.
    ASSERT_TRUE(Manager->CreateWriter(Folder.Path("a.lst"), writer));
    // Has to come before the item is written, since the name is prepared during WriteItem.
    writer->SetSaveAbsolutePaths(false);
    writer->WriteItem(&item, 0);
    writer.reset();
    EXPECT_EQ(ReadFile(Folder.Path("a.lst")), "\xEF\xBB\xBFsub/x.mp3\r\nend\r\n");
}

TEST_F(PlaylistFormatManagerTest, AddingAPlaylistAddsItsEntriesAndScansItsFolders)
{
    WriteFile("x.mp3", "");
    std::filesystem::create_directories(Folder.Native("dir"));
    WriteFile("dir/in.mp3", "");
    // One list names a file, a folder and another list. Each is replaced by its content where it
    // stands, so in.mp3 comes between x.mp3 and y.mp3.
    const UnicodeString list = WriteFile("a.lst", "x.mp3\ndir/\nb.old\n");
    WriteFile("b.old", "y.mp3\n");
    EXPECT_EQ(Add({list}), (TPlaylistReports{u"x.mp3", u"in.mp3", u"y.mp3"}));
    // A folder is no playlist, nor is a name whose attributes cannot be read.
    TORVOPlaylistExpander expander;
    bool terminated = false;
    EXPECT_FALSE(expander.Expand(Folder.Path("dir"), 0x10, nullptr, nullptr, terminated));
    EXPECT_FALSE(expander.Expand(list, TORVOFileManagerAttrsHelper::InvalidAttrs, nullptr, nullptr, terminated));
}

TEST_F(PlaylistFormatManagerTest, PlaylistsThatListThemselvesOrEachOtherExpandOnce)
{
    // The inner mention is dropped without ending the outer list: 2.mp3, which stands behind it,
    // is still added.
    const UnicodeString self = WriteFile("self.lst", "1.mp3\nself.lst\n2.mp3\n");
    EXPECT_EQ(Add({self}), (TPlaylistReports{u"1.mp3", u"2.mp3"}));

    WriteFile("a.lst", "a.mp3\nb.lst\n");
    WriteFile("b.lst", "b.mp3\na.lst\n");
    EXPECT_EQ(Add({Folder.Path("a.lst")}), (TPlaylistReports{u"a.mp3", u"b.mp3"}));
    // Listed twice, but never inside itself: expanded twice.
    WriteFile("c.lst", "b.lst\nb.lst\n");
    // Each b.lst gives b.mp3, then a.mp3 through a.lst, whose own mention of b.lst is dropped
    // because b.lst is still being expanded. Once that is over, b.lst may be expanded again.
    EXPECT_EQ(Add({Folder.Path("c.lst")}), (TPlaylistReports{u"b.mp3", u"a.mp3", u"b.mp3", u"a.mp3"}));
}

TEST_F(PlaylistFormatManagerTest, NestingEndsAtItsCap)
{
    // Each list holds one file and the name of the next list, so the number of files equals the
    // number of levels expanded. Four lists more than the cap make sure that the cap, not the end
    // of the chain, stops it.
    for (Integer i = 0; i < MaxPlaylistNesting + 4; ++i)
        WriteFile(std::to_string(i) + ".lst", std::to_string(i) + ".mp3\n" + std::to_string(i + 1) + ".lst\n");
    EXPECT_EQ(Integer(Add({Folder.Path("0.lst")}).size()), MaxPlaylistNesting);
}

// Cancels the run once it has heard of a number of files.
class TCancellingReceiver : public TInterfacedObject, public virtual IORVOFileManagerFilesReceiver {
    DECLARE_CLASS(TCancellingReceiver, TInterfacedObject)
public:
    void ReceiveFile(const UnicodeString&, IUnknown*, bool& ATerminated) override
    {
        // Equality is enough, as the test expects no call after the one that sets the flag.
        if (++Count == 3)
            ATerminated = true;
    }
    Integer Count = 0;
};

} // namespace

IMPLEMENT_CLASS(TCancellingReceiver, [](TClassBuilder<TCancellingReceiver>& c) {
    c.Implements<IORVOFileManagerFilesReceiver>();
})

namespace {

TEST_F(PlaylistFormatManagerTest, CancellingTheRunStopsInsideAPlaylist)
{
    std::string names;
    for (Integer i = 0; i < 100; ++i)
        names += std::to_string(i) + ".mp3\n";
    const UnicodeString list = WriteFile("long.lst", names);
    TComPtr<TCancellingReceiver> receiver(New<TCancellingReceiver>());
    TORVOFileManagerExpandAttributes attributes;
    bool terminated = false;
    FileManagerInstance()->AddObject(list, nullptr, receiver.Get(), &attributes, terminated);
    EXPECT_TRUE(terminated);
    // With 100 names in the list, a count of 3 shows that the flag is heeded between entries and
    // not just after the whole playlist.
    EXPECT_EQ(receiver->Count, 3);
}

using PlaylistRegistrationTest = PlaylistCodecsTest;

TEST_F(PlaylistRegistrationTest, TheProgramsFormatsAreRegisteredInOrder)
{
    TORVOPlaylistFormatManager* manager = PlaylistFormatManager();
    // The flag tells whether the format has a writer; each of them must have a reader.
    const std::vector<std::tuple<const char16_t*, const char16_t*, bool>> formats = {
        {u"*.orvopl;", u"ORVO3 Playlists", false},        {u"*.orvopl4;", u"ORVO Playlist", true},
        {u"*.m3u;", u"M3U Playlists", true},              {u"*.m3u8;", u"M3U Playlists (Unicode)", true},
        {u"*.pls;", u"Winamp Playlists", true},           {u"*.wax;*.asx;*.asf;", u"WMP Playlists", false},
        {u"*.wpl;", u"WMP Playlists", false},             {u"*.xspf;", u"XML Sharable Playlists", false}};
    // The count guards the indexing below, and it also fails if formats registered by other tests
    // are still in the manager.
    ASSERT_EQ(manager->Count(), Integer(formats.size()));
    for (Integer i = 0; i < manager->Count(); ++i) {
        const auto& [exts, title, writable] = formats[size_t(i)];
        EXPECT_EQ(manager->Formats(i).Exts, exts);
        EXPECT_EQ(manager->Formats(i).Title, title);
        EXPECT_NE(manager->Formats(i).ReaderClass, nullptr);
        EXPECT_EQ(manager->Formats(i).WriterClass != nullptr, writable) << i;
    }
    EXPECT_EQ(manager->CreateSaveDialogFilter(), u"ORVO Playlist|*.orvopl4;|M3U Playlists|*.m3u;|"
                                                 u"M3U Playlists (Unicode)|*.m3u8;|Winamp Playlists|*.pls;|");
    const UnicodeString exts = manager->CreateOpenDialogExtList();
    // Each extension ends in a semicolon. Seven formats have one and the WMP format with
    // "*.wax;*.asx;*.asf;" has three, which makes 10.
    EXPECT_EQ(std::count(exts.begin(), exts.end(), u';'), 10);
    EXPECT_TRUE(manager->CanLoad(u"/m/a.orvopl"));
    EXPECT_FALSE(manager->CanSave(u"/m/a.orvopl"));
    EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(u"/m/a.XSPF", {ffcPlaylist}));

    // Upper case finds ".m3u8", whose writer puts the byte-order mark.
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(manager->CreateWriter(Folder.Path("A.M3U8"), writer));
    // No item was written, yet freeing the writer must still leave a file with the header line.
    writer.reset();
    EXPECT_EQ(ReadFile(Folder.Path("A.M3U8")), "\xEF\xBB\xBF#EXTM3U\r\n");
}

} // namespace
