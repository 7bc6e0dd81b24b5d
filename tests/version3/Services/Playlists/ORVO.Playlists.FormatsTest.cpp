/*
 * Checks the playlist formats that can be both read and written, ORVOPL, PLS and M3U with M3U8,
 * through the formats manager. Items built in memory go through a writer into a temporary folder,
 * where the tests compare the bytes and load the file again; other tests write the bytes by hand
 * and check what a tolerant reader makes of them. A receiver turns the reports into plain text, so
 * a whole load is compared as one list. The last tests cover failed saves, the size cap and
 * playlists that contain other playlists or themselves.
 */
#include "version3/Services/Playlists/ORVO.Playlists.Formats.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "platform/rtl/NumberText.h"
#include "tests/data/version3/playlists/PlaylistFixtures.h"
#include "tests/support/TestData.h"
#include "tests/version3/Services/Files/FileManagerTestSupport.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.M3U.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.ORVOPL.h"
#include "version3/Services/Playlists/ORVO.Playlists.Formats.PLS.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"

namespace v3 {
namespace {

// Each report as text: "group <name> +" or "-", and "<name> [<title>]
// <playback index>" with the title only when file information came.
class TTestPlaylistReceiver : public TNUXInterfacedObject, public virtual IORVOPlaylistReceiver {
    DECLARE_CLASS(TTestPlaylistReceiver, TNUXInterfacedObject)
public:
    void OnGroup(const UnicodeString& AName, bool AExpanded) override
    {
        Reports.push_back(u"group " + AName + (AExpanded ? u" +" : u" -"));
    }
    void OnItem(const UnicodeString& AFileName, Integer APlaybackIndex, IKUBFileInfo* AFileInfo) override
    {
        // An entry without information is stored as an empty pointer, so indexes in Infos count
        // entries, unlike those in Reports, which also count groups.
        Infos.emplace_back(AFileInfo);
        UnicodeString text = AFileName;
        if (AFileInfo)
            text.append(u" [").append(AFileInfo->GetData()->Title()).append(u"]");
        Reports.push_back(text + u" " + IntToStr(APlaybackIndex));
    }
    // A property reported twice keeps its last value.
    void OnCustomData(Integer AIndex, const UnicodeString& AValue) override { CustomData[AIndex] = AValue; }
    // Answers null for an entry that came without information and throws for an index beyond the
    // last entry.
    TKUBCustomFileInfo* Info(size_t AIndex) const { return Infos.at(AIndex) ? Infos[AIndex]->GetData() : nullptr; }

    std::vector<UnicodeString> Reports;
    std::vector<TComPtr<IKUBFileInfo>> Infos;
    std::map<Integer, UnicodeString> CustomData;
};
IMPLEMENT_CLASS(TTestPlaylistReceiver, [](TClassBuilder<TTestPlaylistReceiver>& c) {
    c.Implements<IORVOPlaylistReceiver>();
})

using TReports = std::vector<UnicodeString>;
using TItemPtr = std::unique_ptr<TORVOPlaylistCustomItem, TORVOPlaylistFormatFree>;

// Builds an item with just these three values set; the duration is in milliseconds. What a test
// does not set afterwards is written as the item's default.
TItemPtr MakeItem(const UnicodeString& AFileName, const UnicodeString& ATitle, Cardinal ADuration = 0)
{
    TItemPtr item(New<TORVOPlaylistCustomItem>());
    item->SetFileName(AFileName);
    item->SetTitle(ATitle);
    item->StreamInfo.Duration = ADuration;
    return item;
}

// Gives the bytes of a UTF-16 file with its little-endian signature. Each unit is written low byte
// first, so U+00E9 becomes E9 00, and a character outside the basic plane passes as its two
// surrogate units.
std::string Utf16File(std::u16string_view AText)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : AText) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

class V3PlaylistFormatsTest : public V3FileManagerTest {
protected:
    void SetUp() override
    {
        V3FileManagerTest::SetUp();
        // The masks test expects the masks in the order of these units.
        StartUnits({&ORVOPlaylistsFormatsUnit, &ORVOPlaylistsFormatsORVOPLUnit, &ORVOPlaylistsFormatsPLSUnit,
                    &ORVOPlaylistsFormatsM3UUnit});
    }

    UnicodeString WriteFile(const std::string& AName, const std::string& ABytes)
    {
        // The stream is a temporary that closes with this statement, so a load right after it sees
        // the whole file. An existing file of the name is replaced.
        std::ofstream(Folder.Native(AName), std::ios::binary) << ABytes;
        return Folder.Path(AName);
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // difference in the comparison.
    static std::string ReadFile(const UnicodeString& AFileName)
    {
        std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TReports Load(const UnicodeString& AFileName, Integer AFlags = PlaylistLoadAll)
    {
        // A new receiver for each load keeps reports from adding up. It stays in the member so
        // that a test can look at the records and properties afterwards.
        Receiver = TComPtr<TTestPlaylistReceiver>(New<TTestPlaylistReceiver>());
        EXPECT_TRUE(PlaylistFormats()->Load(AFileName, Receiver.Get(), AFlags));
        return Receiver->Reports;
    }
    // Writes the items through the format the name picks.
    bool Save(const UnicodeString& AFileName, const std::vector<TItemPtr>& AItems, bool AAbsolutePaths = true)
    {
        TORVOPlaylistFormatWriterPtr writer;
        // The writer must be available even if the target cannot be written, because a bad path is
        // to show up in the result of Save alone.
        EXPECT_TRUE(PlaylistFormats()->CreateWriter(AFileName, AAbsolutePaths, writer));
        // Items go out without a playback index; tests that need one use the writer directly.
        for (const TItemPtr& item : AItems)
            writer->WriteItem(item.get(), -1);
        return writer->Save();
    }

    // Each text as a file of the name, its reports and the durations of its
    // first entries.
    struct TTextCase {
        const char* Text;
        TReports Expected;
        // In milliseconds, and may be shorter than the list of entries. It must stop before an
        // entry without information, since the check reads through that entry's record.
        std::vector<Cardinal> Durations;
    };
    void CheckTexts(const std::string& AFileName, const std::vector<TTextCase>& ACases)
    {
        for (const TTextCase& c : ACases) {
            EXPECT_EQ(Load(WriteFile(AFileName, c.Text)), c.Expected) << c.Text;
            // The second bound keeps a load with too few entries from indexing past the end; the
            // comparison above has reported it by then.
            for (size_t i = 0; i < c.Durations.size() && i < Receiver->Infos.size(); ++i)
                EXPECT_EQ(Receiver->Info(i)->StreamInfo.Duration, c.Durations[i]) << c.Text;
        }
    }

    TTestFolder Folder{"orvo-v3-playlists"};
    TComPtr<TTestPlaylistReceiver> Receiver;
};

TEST_F(V3PlaylistFormatsTest, FormatsAreFoundByTheirLastExtension)
{
    // The extension counts in any case, but it has to be the last one, belong to the file rather
    // than its folder, and match to the final character: "list.m3u " with a blank, "list.m3" and
    // "list.m3u8x" find nothing.
    struct TCase {
        const char16_t* FileName;
        const char16_t* Description; // nullptr: no format
    } cases[] = {
        {u"/music/list.orvopl", u"ORVO3 Playlist"}, {u"/music/LIST.M3U8", u"M3U8 Playlist"},
        {u"/music/list.m3u", u"M3U Playlist"},     {u"/music/a.b.PLS", u"Winamp Playlist"},
        {u"/music/list", nullptr},                 {u"/music.m3u/list", nullptr},
        {u"/music/list.m3u ", nullptr},            {u"/music/list.m3", nullptr},
        {u"/music/list.m3u8x", nullptr},           {u"/music/list.", nullptr},
    };
    for (const TCase& c : cases) {
        const TORVOPlaylistFormatInfo* info = nullptr;
        const bool found = PlaylistFormats()->FindFormat(c.FileName, info);
        EXPECT_EQ(found, c.Description != nullptr) << StringToUtf8(c.FileName);
        // The information is looked at when a format was both found and expected, because it stays
        // null otherwise.
        if (found && c.Description) {
            EXPECT_EQ(info->Description, c.Description) << StringToUtf8(c.FileName);
        }
    }
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(u"/music/list.M3u8", true, writer));
    // M3U and M3U8 differ in their writers, which decide the encoding, while the reader made for
    // M3U8 is the M3U one.
    EXPECT_TRUE(dynamic_cast<TORVOM3U8PlaylistWriter*>(writer.get()));
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(u"/music/list.m3u", true, writer));
    EXPECT_FALSE(dynamic_cast<TORVOM3U8PlaylistWriter*>(writer.get()));
    EXPECT_FALSE(PlaylistFormats()->CreateWriter(u"/music/list", true, writer));
    TORVOPlaylistFormatReaderPtr reader;
    ASSERT_TRUE(PlaylistFormats()->CreateReader(u"/music/list.M3U8", reader));
    EXPECT_TRUE(dynamic_cast<TORVOM3UPlaylistReader*>(reader.get()));
    // With no format for the extension, Load answers false; neither the file nor a receiver is
    // there to be used.
    EXPECT_FALSE(PlaylistFormats()->Load(u"/music/list.txt", nullptr, PlaylistLoadAll));
}

TEST_F(V3PlaylistFormatsTest, TheFileManagerKnowsTheReadableMasks)
{
    EXPECT_EQ(PlaylistFormats()->GetMasks(), u"*.orvopl;*.pls;*.m3u;*.m3u8;");
    // The masks are registered with the file manager as playlists, so it recognises such files by
    // itself.
    EXPECT_EQ(Manager->KnownFormats()->GetExts({ffcPlaylist}), u"*.orvopl;*.pls;*.m3u;*.m3u8;");
    EXPECT_TRUE(Manager->KnownFormats()->IsSupported(u"/music/a.M3U", {ffcPlaylist}));
}

// --- .orvopl ----------------------------------------------------------------------------------

TEST_F(V3PlaylistFormatsTest, OrvoplIsWrittenByteForByteWithItsTextsKeptOnOneLine)
{
    const UnicodeString name = Folder.Path("a.orvopl");
    TORVOPlaylistFormatWriterPtr writer;
    // Without absolute paths, names under the list's folder are shortened to their relative part,
    // while "/other/b.mp3" stays whole.
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(name, false, writer));
    writer->WriteCustomData(pcdID, u"{1}");
    // The carriage return and the line feed each become a blank, which gives the two blanks in
    // "Two  Lines".
    writer->WriteCustomData(pcdName, u"Two\r\nLines");
    writer->WriteCustomData(pcdCursor, 3);
    // The bar may stay in a group's name because the reader splits at the last one; the line feed
    // would end the line and becomes "_".
    writer->WriteGroup(u"Rock|Pop\nLive", true);
    // In a track line a bar separates fields, so it is replaced along with both break characters,
    // one "_" for each.
    TItemPtr item = MakeItem(Folder.Dir() + u"sub/a.mp3", u"T|x\r\ny");
    item->SetArtist(u"A");
    item->SetAlbum(u"B");
    item->SetGenre(u"G");
    item->StreamInfo.Duration = 1500;
    // Larger than 32 bits can hold, to show that the size is kept in full.
    item->SetFileSize(5000000000);
    item->SetTrack(u"3/12");
    item->SetDate(u"1999");
    item->StreamInfo.SampleRate = 44100;
    item->StreamInfo.BitRate = 320;
    item->StreamInfo.Channels = 2;
    item->SetDisk(u"1");
    // The clear switch is the leading 0 of the track line; the second item keeps its default and
    // starts with 1.
    item->SetFlag(pifSwitch, false);
    writer->WriteItem(item.get(), 7);
    writer->WriteGroup(u"", false);
    TItemPtr other = MakeItem(u"/other/b.mp3", u"");
    writer->WriteItem(other.get(), -1);
    ASSERT_TRUE(writer->Save());

    // A track line holds the switch, name, artist, album, genre, title, duration, size, track,
    // date, sample rate, bit rate, channels, disk and playback index, in this order. The reader
    // goes by position, so empty fields keep their bars.
    EXPECT_EQ(ReadFile(name), Utf16File(u"#ID:{1}\r\n#Name:Two  Lines\r\n#Cursor:3\r\n#Group:Rock|Pop_Live|1\r\n"
                                        u"#Track:0|sub/a.mp3|A|B|G|T_x__y|1500|5000000000|3/12|1999|44100|320|2|1|7\r\n"
                                        u"#Group:|0\r\n#Track:1|/other/b.mp3|||||0|0|||0|0|0||-1\r\n"));
    // Reading puts the list's folder back in front of the relative name. The replaced characters
    // do not come back.
    EXPECT_EQ(Load(name), (TReports{u"group Rock|Pop_Live +", Folder.Dir() + u"sub/a.mp3 [T_x__y] 7", u"group  -",
                                    u"/other/b.mp3 [] -1"}));
    EXPECT_EQ(Receiver->CustomData, (std::map<Integer, UnicodeString>{{pcdID, u"{1}"}, {pcdName, u"Two  Lines"},
                                                                       {pcdCursor, u"3"}}));
    const auto* read = dynamic_cast<TORVOPlaylistCustomItem*>(Receiver->Info(0));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->HasFlag(pifSwitch));
    EXPECT_EQ(read->FileSize(), 5000000000);
    // The line has one size field, and the reader fills both the file size and the stream's size
    // from it.
    EXPECT_EQ(read->StreamInfo.Size, 5000000000);
    EXPECT_EQ(read->Track(), u"3/12");
    EXPECT_EQ(read->Disk(), u"1");
    // The written item had its file size set but not its stream size, so it is brought level
    // before the stream records are compared whole.
    item->StreamInfo.Size = item->FileSize();
    EXPECT_EQ(read->StreamInfo, item->StreamInfo);
}

// An absolute name is written as it is, but for what would end its field;
// the widest numbers and a text at its limit fill the line without a cut.
TEST_F(V3PlaylistFormatsTest, OrvoplWritesAbsoluteNamesAndTheWidestNumbers)
{
    const UnicodeString name = Folder.Path("wide.orvopl");
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(name, true, writer));
    // The text must arrive in the file at its full 256 characters.
    const UnicodeString title(256, u'x');
    TItemPtr item = MakeItem(u"/m/a|b\r\nc.mp3", title, std::numeric_limits<Cardinal>::max());
    // The smallest value is the longest to print, 20 characters with its sign; the smallest index
    // takes 11 and the largest Cardinal 10.
    item->SetFileSize(std::numeric_limits<Int64>::min());
    item->StreamInfo.SampleRate = item->StreamInfo.BitRate = item->StreamInfo.Channels =
        std::numeric_limits<Cardinal>::max();
    writer->WriteItem(item.get(), std::numeric_limits<Integer>::min());
    // A plain line after the widest one shows that nothing of the long line is carried over.
    TItemPtr next = MakeItem(u"/m/next.mp3", u"N");
    writer->WriteItem(next.get(), 0);
    ASSERT_TRUE(writer->Save());
    EXPECT_EQ(ReadFile(name), Utf16File(u"#Track:1|/m/a_b__c.mp3||||" + title +
                                        u"|4294967295|-9223372036854775808|||4294967295|4294967295|4294967295||"
                                        u"-2147483648\r\n#Track:1|/m/next.mp3||||N|0|0|||0|0|0||0\r\n"));
}

TEST_F(V3PlaylistFormatsTest, OrvoplLinesAreReadUpToTheFirstEmptyLine)
{
    // Keys match in any case, and a group flag of 7 counts as expanded while "no" does not. The
    // fallback index is the number of tracks already read: the second short line has "x" for its
    // index and gets 1, and the first gets 0.
    struct TCase {
        const char16_t* Text;
        TReports Expected;
    } cases[] = {
        // An empty line ends the list.
        {u"#Track:1|/m/a.mp3|\r\n\r\n#Track:1|/m/late.mp3|\r\n", {u"/m/a.mp3 [] 0"}},
        {u"#Track:1|/m/a.mp3|\n\n#Track:1|/m/late.mp3|\n", {u"/m/a.mp3 [] 0"}},
        {u"#Track:1|/m/a.mp3|\r\r#Track:1|/m/late.mp3|\r", {u"/m/a.mp3 [] 0"}},
        // Groups split at their last "|"; without one the value is the flag.
        {u"#Group:Rock|Pop|1\r\n#group:7\r\n#Group:x|no\r\n", {u"group Rock|Pop +", u"group  +", u"group x -"}},
        // Lines without a key, tracks without a value and unknown keys.
        {u":x\r\nnocolon\r\n#Track:\r\n#Other:1|/m/a.mp3\r\n#TRACK:1|/m/b.mp3\r\n", {u"/m/b.mp3 [] 0"}},
        // Short lines take defaults; the index falls back to the count so far.
        {u"#Track:0|/m/a.mp3\r\n#Track:1|sub\\b.mp3||||Ti||||||||x\r\n#Track:1|/m/c.mp3|||||||||||||5\r\n",
         {u"/m/a.mp3 [] 0", Folder.Dir() + u"sub/b.mp3 [Ti] 1", u"/m/c.mp3 [] 5"}},
        // An index beyond 32 bits is no index.
        {u"#Track:1|/m/a.mp3|||||||||||||4294967296\r\n", {u"/m/a.mp3 [] 0"}},
    };
    for (const TCase& c : cases) {
        const UnicodeString name = WriteFile("case.orvopl", Utf16File(c.Text));
        EXPECT_EQ(Load(name), c.Expected) << StringToUtf8(c.Text);
    }
    // A bare line: switch clear, empty tags, no numbers.
    const UnicodeString bareName =
        WriteFile("bare.orvopl", Utf16File(u"#Track:0|/m/a.mp3||||x|-|||-5|1.5|99999999999\r\n"));
    Load(bareName);
    const auto* bare = dynamic_cast<TORVOPlaylistCustomItem*>(Receiver->Info(0));
    // The checks below read through the pointer, so the test stops here if the record is of
    // another class.
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->HasFlag(pifSwitch));
    // The duration "-", the sample rate 1.5 and the bit rate 99999999999, which does not fit 32
    // bits, all come back as 0, so the record equals an untouched one.
    EXPECT_EQ(bare->StreamInfo, TKUBStreamInfo());
    EXPECT_EQ(bare->FileSize(), 0);
    // Without file information only the names come.
    EXPECT_EQ(Load(bareName, PlaylistLoadContent), (TReports{u"/m/a.mp3 -1"}));
}

// A line that the header's bytes cut is left out rather than cut.
TEST_F(V3PlaylistFormatsTest, OnlyTheOrvoplHeaderIsReadForItsProperties)
{
    // The long property takes 6000 bytes for its filler alone and pushes the sort property beyond
    // what a header load reads.
    std::u16string text = u"#Name:List\r\n#Flags:12\r\n#Track:1|/m/a.mp3\r\n";
    text += u"#Preimage:" + std::u16string(3000, u'p') + u"\r\n#SortBy:%T\r\n";
    const UnicodeString name = WriteFile("a.orvopl", Utf16File(text));
    EXPECT_TRUE(Load(name, PlaylistLoadCustomData).empty());
    // The whole map is compared, so neither the cut property nor the one behind it may appear. The
    // track line standing between is skipped.
    EXPECT_EQ(Receiver->CustomData, (std::map<Integer, UnicodeString>{{pcdName, u"List"}, {pcdFlags, u"12"}}));
    // The same file loaded in full does deliver the sort property.
    Load(name);
    EXPECT_EQ(Receiver->CustomData.at(pcdSortBy), u"%T");

    // PLS has no properties: asking for them alone reads nothing.
    const UnicodeString pls = WriteFile("a.pls", "[playlist]\r\nFile1=/m/a.mp3\r\nNumberOfEntries=1\r\n");
    // The load still succeeds here, with no entries and no properties.
    EXPECT_TRUE(Load(pls, PlaylistLoadCustomData).empty());
    EXPECT_EQ(Load(pls, PlaylistLoadContent), (TReports{u"/m/a.mp3 -1"}));
}

TEST_F(V3PlaylistFormatsTest, TenThousandOrvoplEntriesSurviveARoundTrip)
{
    const UnicodeString name = Folder.Path("big.orvopl");
    TORVOPlaylistFormatWriterPtr writer;
    ASSERT_TRUE(PlaylistFormats()->CreateWriter(name, true, writer));
    writer->WriteCustomData(pcdName, u"Big\r\nList \U0001F3B5");
    std::vector<TItemPtr> items;
    for (Integer i = 0; i < 10000; ++i) {
        // A group starts every 1000 entries, ten in all, and those with an even number are
        // expanded.
        if (i % 1000 == 0)
            writer->WriteGroup(u"Group|" + IntToStr(i / 1000), i % 2000 == 0);
        // Names and titles hold characters that take two UTF-16 units, so a split pair anywhere in
        // the file would show as a difference.
        items.push_back(MakeItem(u"/m/\U0001F3B5 " + IntToStr(i) + u".mp3",
                                 u"A|B\r\nC \U0001F600 " + IntToStr(i), Cardinal(i) * 1000));
        items.back()->SetArtist(u"Ar\U0001F3B8");
        // The indexes count down, so they cannot be mistaken for the reader's fallback, which
        // counts up.
        writer->WriteItem(items.back().get(), 9999 - i);
    }
    ASSERT_TRUE(writer->Save());

    Load(name);
    EXPECT_EQ(Receiver->CustomData.at(pcdName), u"Big  List \U0001F3B5");
    // Both sizes must hold before the lists are indexed: 10000 entries, and 10 group reports more.
    ASSERT_EQ(Receiver->Infos.size(), 10000u);
    ASSERT_EQ(Receiver->Reports.size(), 10010u);
    EXPECT_EQ(Receiver->Reports[0], u"group Group|0 +");
    // The first group and its 1000 entries take reports 0 to 1000, so the second group is report
    // 1001, closed because 1000 is no multiple of 2000.
    EXPECT_EQ(Receiver->Reports[1001], u"group Group|1 -");
    for (size_t i = 0; i < items.size(); ++i) {
        const TKUBCustomFileInfo* read = Receiver->Info(i);
        ASSERT_EQ(read->FileName(), items[i]->FileName()) << i;
        ASSERT_EQ(read->Title(), u"A_B__C \U0001F600 " + IntToStr(Integer(i))) << i;
        ASSERT_EQ(read->Artist(), items[i]->Artist()) << i;
        ASSERT_EQ(read->StreamInfo.Duration, items[i]->StreamInfo.Duration) << i;
    }
    // The last entry, 9999, was written with index 9999 - 9999 = 0.
    EXPECT_TRUE(Receiver->Reports.back().ends_with(u" 0"));
}

// The committed files are what the writer makes of the tables today; the
// later generation's tests read the same files.
TEST_F(V3PlaylistFormatsTest, OrvoplFixturesMatchTheWriter)
{
    const std::string folder = SourceFolder() + "/tests/data/version3/playlists/";
    // It is enough for the variable to exist; its value is not looked at.
    const bool regenerate = std::getenv("ORVO_REGENERATE_FIXTURES") != nullptr;
    for (const TPlaylistFixture& f : PlaylistFixtures) {
        const UnicodeString name = Folder.Path(f.FileName);
        TORVOPlaylistFormatWriterPtr writer;
        ASSERT_TRUE(PlaylistFormats()->CreateWriter(name, f.AbsolutePaths, writer));
        writer->WriteCustomData(pcdID, f.ID);
        writer->WriteCustomData(pcdName, f.Name);
        writer->WriteCustomData(pcdCursor, f.Cursor);
        // A fixture without a sort order gets no such line at all, which is different from one
        // with an empty value.
        if (f.SortBy)
            writer->WriteCustomData(pcdSortBy, f.SortBy);
        for (Integer i = 0; i < f.Count; ++i) {
            const TPlaylistFixtureTrack& t = f.Tracks[i];
            // A group belongs in front of the track that starts it, so it is written before the
            // item; a null name means the track continues the current group.
            if (t.Group)
                writer->WriteGroup(t.Group, t.Expanded);
            // A relative name is placed in the test's folder so that the writer can make it
            // relative again. A fixture with such names must not ask for absolute paths, or its
            // bytes would contain the path of that folder.
            const UnicodeString file = t.FileName[0] == u'/' ? UnicodeString(t.FileName) : Folder.Dir() + t.FileName;
            TItemPtr item = MakeItem(file, t.Title, t.Duration);
            item->SetFlag(pifSwitch, t.Switch);
            item->SetArtist(t.Artist);
            item->SetAlbum(t.Album);
            item->SetGenre(t.Genre);
            item->SetFileSize(t.FileSize);
            writer->WriteItem(item.get(), t.PlaybackIndex);
        }
        ASSERT_TRUE(writer->Save());
        const std::string made = ReadFile(name);
        // Rewriting comes before the comparison, so in such a run the files just written are the
        // ones compared.
        if (regenerate)
            std::ofstream(folder + f.FileName, std::ios::binary) << made;
        // Comparing to a plain truth value keeps a failure message down to the file's name instead
        // of printing both texts.
        EXPECT_TRUE(made == ReadFile(Utf8ToString(folder + f.FileName)))
            << f.FileName << ": run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
    }
}

// --- PLS --------------------------------------------------------------------------------------

TEST_F(V3PlaylistFormatsTest, PlsEntriesAreCountedButBoundedByTheSection)
{
    // Entries run up to the announced number, but no further than the section has lines:
    // 2000000000 announced with three lines gives three, the last two empty. A number that cannot
    // be read gives none. Lengths are seconds, so 61 becomes 61000; a negative one becomes 0, and
    // one too large stops at the widest Cardinal.
    CheckTexts("case.pls", {
        {"[playlist]\r\nFile1=/m/a.mp3\r\nTitle1=A\r\nLength1=61\r\nNumberOfEntries=2\r\nVersion=2\r\n",
         {u"/m/a.mp3 [A] -1", u" [] -1"}, {61000, 0}},
        {"[Playlist]\nNumberOfEntries=2000000000\nFile1=sub\\a.mp3\nLength1=-1\n",
         {Folder.Dir() + u"sub/a.mp3 [] -1", u" [] -1", u" [] -1"}, {0, 0, 0}},
        {"[playlist]\nFile1=/m/a.mp3\nLength1=9223372036854775807\nNumberOfEntries=1\n",
         {u"/m/a.mp3 [] -1"}, {4294967295u}},
        {"[playlist]\nFile1=/m/a.mp3\nNumberOfEntries=x\n", {}, {}},
        // UTF-8 without a signature; bytes that are no UTF-8 read as ANSI.
        {"[playlist]\nFile1=/m/\xc3\xa9.mp3\nNumberOfEntries=1\n", {u"/m/\u00e9.mp3 [] -1"}, {0}},
        {"[playlist]\nFile1=/m/\xe9.mp3\nNumberOfEntries=1\n", {u"/m/\u00e9.mp3 [] -1"}, {0}},
        {"[other]\nFile1=/m/a.mp3\nNumberOfEntries=1\n", {}, {}},
    });
}

TEST_F(V3PlaylistFormatsTest, PlsWrittenReadsBackAlsoWithNamesOutsideTheAnsiPage)
{
    const UnicodeString ansi = Folder.Path("ansi.pls");
    std::vector<TItemPtr> items;
    // 61500 ms is written as 61 whole seconds; the half second is lost in the file.
    items.push_back(MakeItem(Folder.Dir() + u"sub/caf\u00e9.mp3", u"Caf\u00e9", 61500));
    items.push_back(MakeItem(u"/other/b.mp3", u""));
    // An item without a title is written under the last part of its name, and its artist is left
    // out with the title.
    items.back()->SetArtist(u"Ar");
    ASSERT_TRUE(Save(ansi, items, false));
    // In the ANSI page the accented letter is the single byte E9, and no signature is written.
    EXPECT_EQ(ReadFile(ansi), "[playlist]\r\nFile1=sub/caf\xe9.mp3\r\nLength1=61\r\nTitle1=Caf\xe9\r\n"
                              "File2=/other/b.mp3\r\nLength2=0\r\nTitle2=b.mp3\r\nNumberOfEntries=2\r\nVersion=2\r\n");
    EXPECT_EQ(Load(ansi), (TReports{Folder.Dir() + u"sub/caf\u00e9.mp3 [Caf\u00e9] -1", u"/other/b.mp3 [b.mp3] -1"}));

    const UnicodeString wide = Folder.Path("wide.pls");
    // These characters do not exist in the ANSI page, so the whole file, including the entries
    // that would fit, is written as UTF-8.
    items.push_back(MakeItem(u"/m/\u65e5\u672c \U0001F3B5.mp3", u"\u0416\r\nx", 3000));
    ASSERT_TRUE(Save(wide, items));
    // PLS marks UTF-8 with a signature; the M3U writer leaves it out in the same situation.
    EXPECT_EQ(ReadFile(wide).substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Load(wide), (TReports{Folder.Dir() + u"sub/caf\u00e9.mp3 [Caf\u00e9] -1", u"/other/b.mp3 [b.mp3] -1",
                                    u"/m/\u65e5\u672c \U0001F3B5.mp3 [\u0416  x] -1"}));
    EXPECT_EQ(Receiver->Info(2)->StreamInfo.Duration, 3000u);
}

// --- M3U and M3U8 -----------------------------------------------------------------------------

TEST_F(V3PlaylistFormatsTest, M3uLinesAreInfoLinesOrEntries)
{
    // Only the first comma separates duration and title, and blank lines between an information
    // line and its entry are skipped. The information serves one entry. A line without a comma,
    // "#EXTINF:7", changes neither value, so its entry repeats title T and duration 0 from before.
    // Seconds are trimmed, turned into milliseconds and held between 0 and the widest Cardinal.
    CheckTexts("case.m3u", {
        {"#EXTM3U\r\n#EXTINF:-5,Neg, ative\r\n/m/a.mp3\r\n", {u"/m/a.mp3 [Neg, ative] -1"}, {0}},
        {"#extm3u\n#EXTINF:12,T\n\n  \t/m/a.mp3\n/m/b.mp3\n", {u"/m/a.mp3 [T] -1", u"/m/b.mp3 -1"}, {12000}},
        {"#EXTINF:9999999999999,Long\n/m/a.mp3\n", {u"/m/a.mp3 [Long] -1"}, {4294967295u}},
        {"#EXTINF:x,T\n/m/a.mp3\n#EXTINF:7\n/m/b.mp3\n", {u"/m/a.mp3 [T] -1", u"/m/b.mp3 [T] -1"}, {0, 0}},
        {"#EXTINF: 7 ,T\nsub\\a.mp3\n", {Folder.Dir() + u"sub/a.mp3 [T] -1"}, {7000}},
        // An entry with information is reported under its record's name.
        {"#EXTINF:1,T\n./sub/../a.mp3\n", {Folder.Dir() + u"a.mp3 [T] -1"}, {1000}},
        // A "#" line that is no info line is an entry named after it.
        {"#EXTM3U\n#PLAYLIST:Mine\n/m/a.mp3\n", {Folder.Dir() + u"#PLAYLIST:Mine -1", u"/m/a.mp3 -1"}, {}},
        // The key is what stands before the first colon, in any case; a bare
        // key keeps the last title and duration.
        {"#extinf:3,Low\n/m/a.mp3\n#EXTINF\n/m/b.mp3\n#EXTINFO:4,X\n#EXT:INF:5,Y\n",
         {u"/m/a.mp3 [Low] -1", u"/m/b.mp3 [Low] -1", Folder.Dir() + u"#EXTINFO:4,X -1",
          Folder.Dir() + u"#EXT:INF:5,Y -1"},
         {3000, 3000}},
    });
    // UTF-8 without a signature, and bytes that are no UTF-8 read as ANSI.
    EXPECT_EQ(Load(WriteFile("utf8.m3u", "/m/\xc3\xa9.mp3\n")), (TReports{u"/m/\u00e9.mp3 -1"}));
    // E9 followed by a line feed is not a valid UTF-8 sequence, so the text is taken as ANSI.
    EXPECT_EQ(Load(WriteFile("ansi.m3u", "/m/\xe9.mp3\n")), (TReports{u"/m/\u00e9.mp3 -1"}));
}

TEST_F(V3PlaylistFormatsTest, M3uAndM3u8WrittenReadBack)
{
    std::vector<TItemPtr> items;
    items.push_back(MakeItem(Folder.Dir() + u"sub/a.mp3", u"Caf\u00e9", 61500));
    items.push_back(MakeItem(u"/other/b.mp3", u""));
    const UnicodeString m3u = Folder.Path("a.m3u");
    ASSERT_TRUE(Save(m3u, items, false));
    // An unknown duration, 0 in the item, is written as -1, which reads back as 0.
    EXPECT_EQ(ReadFile(m3u), "#EXTM3U\r\n#EXTINF:61,Caf\xe9\r\nsub/a.mp3\r\n#EXTINF:-1,b.mp3\r\n/other/b.mp3\r\n");
    const TReports expected{Folder.Dir() + u"sub/a.mp3 [Caf\u00e9] -1", u"/other/b.mp3 [b.mp3] -1"};
    EXPECT_EQ(Load(m3u), expected);

    const UnicodeString m3u8 = Folder.Path("a.m3u8");
    ASSERT_TRUE(Save(m3u8, items, false));
    // The 13 bytes are the three of the signature, the nine of the header line and the "#" that
    // opens the next one.
    EXPECT_EQ(ReadFile(m3u8).substr(0, 13), "\xEF\xBB\xBF#EXTM3U\r\n#");
    EXPECT_EQ(Load(m3u8), expected);

    // A name the page cannot hold turns the whole M3U into UTF-8 without a
    // signature, and a title's line break never becomes an entry.
    items.push_back(MakeItem(u"/m/\u65e5\u672c \U0001F3B5.mp3", u"\u0416\nx", 2000));
    // The same file is written again, now with one name that forces the other encoding.
    ASSERT_TRUE(Save(m3u, items, false));
    // The 27 bytes run to the end of the first information line, where the accented letter now
    // takes two bytes. The text starts with "#" because there is no signature.
    EXPECT_EQ(ReadFile(m3u).substr(0, 27), "#EXTM3U\r\n#EXTINF:61,Caf\xc3\xa9\r\n");
    EXPECT_EQ(Load(m3u), (TReports{expected[0], expected[1], u"/m/\u65e5\u672c \U0001F3B5.mp3 [\u0416 x] -1"}));
}

// Each entry's two lines keep their texts' breaks as blanks: "Artist -
// Title" where both are given, the title alone, the name's last part where
// there is no title (an artist then not shown); the widest duration in whole
// seconds, one under a second as 0 (not the unknown -1), and an absolute
// name as it is.
TEST_F(V3PlaylistFormatsTest, M3uEntriesAreWrittenByteForByteOnTheirOwnTwoLines)
{
    std::vector<TItemPtr> items;
    // 4294967295 ms gives 4294967 whole seconds. The name's two break characters become two
    // blanks, and the single one in the title becomes one.
    items.push_back(MakeItem(u"/m/a\r\nb.mp3", u"T\rx", std::numeric_limits<Cardinal>::max()));
    items.back()->SetArtist(u"A\nB");
    // Under a second, but known, so it must come out as 0 and not as -1.
    items.push_back(MakeItem(u"/m/sub/c\nd.mp3", u"", 999));
    items.back()->SetArtist(u"Hidden");
    items.push_back(MakeItem(u"/m/e.mp3", u"Alone", 1000));
    const UnicodeString name = Folder.Path("bytes.m3u");
    ASSERT_TRUE(Save(name, items));
    EXPECT_EQ(ReadFile(name), "#EXTM3U\r\n"
                              "#EXTINF:4294967,A B - T x\r\n/m/a  b.mp3\r\n"
                              "#EXTINF:0,c d.mp3\r\n/m/sub/c d.mp3\r\n"
                              "#EXTINF:1,Alone\r\n/m/e.mp3\r\n");
}

// --- Writing and reading errors ---------------------------------------------------------------

TEST_F(V3PlaylistFormatsTest, AFailedSaveAnswersFalseAndKeepsWhatWasThere)
{
    std::vector<TItemPtr> items;
    items.push_back(MakeItem(u"/m/a.mp3", u"A"));
    // The parent folder does not exist, which the writer discovers in Save and answers with false.
    EXPECT_FALSE(Save(Folder.Path("missing/a.m3u"), items));
    // A folder in the file's place stays a folder.
    std::filesystem::create_directory(Folder.Native("taken.orvopl"));
    EXPECT_FALSE(Save(Folder.Path("taken.orvopl"), items));
    EXPECT_TRUE(std::filesystem::is_directory(Folder.Native("taken.orvopl")));
    // A successful save replaces the old text whole.
    const UnicodeString name = WriteFile("a.m3u", std::string(5000, 'x'));
    ASSERT_TRUE(Save(name, items));
    EXPECT_EQ(ReadFile(name), "#EXTM3U\r\n#EXTINF:-1,A\r\n/m/a.mp3\r\n");
}

// As large as it says, without holding the bytes.
class TLargeStream : public TStream {
    DECLARE_CLASS(TLargeStream, TStream)
public:
    explicit TLargeStream(Int64 ASize) : FSize(ASize) {}
    Int64 Read(void* ABuffer, Int64 ACount) override
    {
        // Counts the calls so that a test can prove that a stream was refused without being read.
        ++Reads;
        // Gives fewer bytes than asked for near the end and 0 once the position has reached the
        // size, as readers expect of a stream.
        const Int64 count = std::min(ACount, FSize - FPosition);
        // The filling has no colon and no line break, so a reader looking for properties finds no
        // key in it.
        std::memset(ABuffer, '#', size_t(count));
        FPosition += count;
        return count;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override
    {
        // An offset from the end is added to the size, so it is zero or negative for a place
        // inside the stream.
        FPosition = AOrigin == soBeginning ? AOffset : AOrigin == soCurrent ? FPosition + AOffset : FSize + AOffset;
        return FPosition;
    }
    Int64 GetSize() override { return FSize; }
    Integer Reads = 0;

private:
    Int64 FSize;
    Int64 FPosition = 0;
};
IMPLEMENT_CLASS(TLargeStream)

TEST_F(V3PlaylistFormatsTest, APlaylistAboveTheCapIsRefusedUnread)
{
    Receiver = TComPtr<TTestPlaylistReceiver>(New<TTestPlaylistReceiver>());
    for (const char16_t* name : {u"/m/a.m3u", u"/m/a.pls", u"/m/a.orvopl"}) {
        // One byte above the cap, the smallest size that must be refused. The pointer uses the
        // formats' own deleter, which goes with objects made by New.
        std::unique_ptr<TLargeStream, TORVOPlaylistFormatFree> stream(New<TLargeStream>(MaxPlaylistFileSize + 1));
        try {
            PlaylistFormats()->LoadFromStream(stream.get(), name, Receiver.Get(), PlaylistLoadAll);
            // Reached when the load returned without raising; an exception of another kind passes
            // the handler and fails the test as well.
            ADD_FAILURE() << "no error for " << StringToUtf8(name);
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"The playlist file has 67108865 bytes; at most 67108864 are read");
        }
        // The refusal has to come from the size alone, before the first read.
        EXPECT_EQ(stream->Reads, 0);
    }
    // The header alone is read from a file of any size.
    std::unique_ptr<TLargeStream, TORVOPlaylistFormatFree> stream(New<TLargeStream>(MaxPlaylistFileSize + 1));
    // A header load takes in a limited number of bytes, so the cap does not apply and the
    // oversized stream is accepted.
    EXPECT_TRUE(
        PlaylistFormats()->LoadFromStream(stream.get(), u"/m/a.orvopl", Receiver.Get(), PlaylistLoadCustomData));
    EXPECT_TRUE(Receiver->Reports.empty());
}

// --- The expander -----------------------------------------------------------------------------

TEST_F(V3PlaylistFormatsTest, APlaylistAddedToAnotherAddsItsEntriesInItsPlace)
{
    Manager->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    for (const char* file : {"a.mp3", "b.mp3", "c.mp3"})
        ::v3::WriteFile(Folder.Native(file), "x");
    // The inner list names the outer one and also itself, so following lists blindly would go on
    // without end.
    WriteFile("inner.pls", "[playlist]\nFile1=c.mp3\nFile2=outer.m3u\nFile3=inner.pls\nNumberOfEntries=3\n");
    // The entry "sub" exists just as the folder "sub.m3u", so the name as written leads nowhere
    // and adds no file.
    const UnicodeString outer = WriteFile("outer.m3u", "a.mp3\ninner.pls\nb.mp3\nmissing.m3u\nsub\n");
    std::filesystem::create_directory(Folder.Native("sub.m3u"));
    ::v3::WriteFile(Folder.Native("sub.m3u/d.mp3"), "x");
    // Opening a FIFO for reading waits for a writer, and there is none here, so an attempt to read
    // it would hang the test.
    ASSERT_EQ(mkfifo(Folder.Native("fifo.m3u").c_str(), 0600), 0);

    TComPtr<TTestReceiver> receiver(New<TTestReceiver>());
    bool terminated = false;
    TORVOFileManagerExpandAttributes attributes;
    // Lets the later call on the folder "sub.m3u" bring in what lies inside it.
    attributes.Add(u"Recursive", true);
    Manager->AddObject(outer, nullptr, terminated, &attributes, receiver.Get());
    // Playlists that list each other end; a missing list is passed over.
    EXPECT_EQ(receiver->Files, (std::vector<std::string>{Folder.Native("a.mp3"), Folder.Native("c.mp3"),
                                                         Folder.Native("b.mp3"), Folder.Native("missing.m3u")}));
    // A folder named like a playlist is walked as a folder; a FIFO is never
    // opened, so it cannot block.
    receiver->Files.clear();
    Manager->AddObject(Folder.Path("sub.m3u"), nullptr, terminated, &attributes, receiver.Get());
    Manager->AddObject(Folder.Path("fifo.m3u"), nullptr, terminated, &attributes, receiver.Get());
    // One entry for both calls: the folder gave its file, and the FIFO gave nothing.
    EXPECT_EQ(receiver->Files, (std::vector<std::string>{Folder.Native("sub.m3u/d.mp3")}));
}

} // namespace
} // namespace v3
