/*
 * Checks an ini file held as sections of text lines, the string list, and a list that can own its
 * objects. Most ini tests feed bytes through TIni, read or change values by section and key, and
 * compare the text or the saved bytes. Lookups ignore case and go by the first match, while the
 * stored spelling and the order of untouched lines survive a save. One test works on real files,
 * since there a failed write must keep the changes in memory for a later attempt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestStreams.h"
#include "version2/Toolkit/ORVOClasses.h"

namespace v2 {
namespace {

// UTF-16LE bytes of ASCII or Latin-1 text.
std::string Utf16(std::u16string_view AText)
{
    std::string bytes;
    // The low byte goes first: U+2028 becomes the bytes 28 20.
    for (char16_t c : AText)
        bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
}

// At the head of the input these two bytes make the reader take the text as UTF-16, and a save
// that is not ANSI starts with them.
const std::string Bom = "\xFF\xFE";

// Holds an ini object without a file name, so nothing here touches the disk. Copying is ruled out
// because two copies would free the same File.
class TIni {
public:
    explicit TIni(const std::string& ABytes = {})
    {
        TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
        File->LoadFromStream(&stream);
    }
    ~TIni() { Free(File); }
    TIni(const TIni&) = delete;
    TIni& operator=(const TIni&) = delete;

    // The default "-" tells a missing key from one whose value is empty. The false leaves the key
    // in place after reading.
    UnicodeString Read(std::u16string_view ASection, std::u16string_view AKey, const UnicodeString& ADefault = u"-")
    {
        UnicodeString value;
        File->ReadString(ASection, AKey, value, false, ADefault);
        return value;
    }
    std::string Saved(bool AAnsi = false)
    {
        TMemoryStream stream;
        File->SaveToStream(&stream, AAnsi);
        return StreamText(stream);
    }

    // Being a member initializer, this runs before the constructor's body, which already loads
    // into File.
    TORVOIniFileW* File = New<TORVOIniFileW>(u"", false);
};

// Binary mode keeps the line ends and the leading mark as they are on disk.
std::string ReadFile(const std::string& APath)
{
    std::ifstream in(APath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(V2ORVOIniFileTest, TextIsReadAndWrittenAsStoredFilesHoldIt)
{
    // Packs the odd forms into one text. The first header lacks its bracket and so loses the n;
    // U+2028 and a lone CR end lines as CR LF does; empty lines vanish; and " [sp]=" is a key
    // because a space stands before the bracket. A line splits at its first '=', which leaves "y "
    // as a key and "a=b" as a value.
    TIni ini(Bom + Utf16(u"lost=1\r\n[Main\r\nx=1\r\r\n [sp]=\u2028\r\n\n[Empty]\ry = 2\u2028k=a=b\n[Main]\nx=2"));
    EXPECT_TRUE(ini.File->IsUnicode());
    EXPECT_FALSE(ini.File->Modified());
    ASSERT_EQ(ini.File->Sections().Count(), 3);
    EXPECT_EQ(ini.File->Section(0)->Name(), u"Mai") << "a header loses its last character, whatever it is";
    EXPECT_EQ(ini.File->Section(0)->GetText(), u"x=1\r\n [sp]=\r\n");
    EXPECT_EQ(ini.Read(u"empty", u"y "), u" 2") << "lines are kept as they are";
    EXPECT_EQ(ini.Read(u"Empty", u"k"), u"a=b");
    EXPECT_EQ(ini.Read(u"Main", u"x"), u"2");
    EXPECT_EQ(ini.Read(u"MAI", u" [SP]"), u"");
    EXPECT_EQ(ini.Read(u"Mai", u"lost"), u"-") << "lines before the first section are dropped";

    ini.File->AddSection(u"Nothing");
    // The writer ends lines with CR LF and puts an empty line after each section, whatever
    // separated them in the input.
    const std::string text = "[Mai]\r\nx=1\r\n [sp]=\r\n\r\n[Empty]\r\ny = 2\r\nk=a=b\r\n\r\n[Main]\r\nx=2\r\n\r\n";
    EXPECT_EQ(ini.Saved(), Bom + Utf16(Utf8ToString(text))) << "an empty section is not written";
    EXPECT_EQ(ini.Saved(true), text);
}

TEST(V2ORVOIniFileTest, AnsiTextAndShortFiles)
{
    TIni ansi("[Caf\xe9]\r\nname=\xe9t\xe9\r\n");
    EXPECT_FALSE(ansi.File->IsUnicode());
    EXPECT_EQ(ansi.Read(u"CAF\u00c9", u"NAME"), u"\u00e9t\u00e9") << "the ANSI page, case ignored";
    EXPECT_EQ(ansi.Saved(true), "[Caf\xe9]\r\nname=\xe9t\xe9\r\n\r\n");

    // The three mark bytes stand before the bracket, so the line is no header, and the key after
    // it is dropped as a line before the first section.
    TIni utf8("\xEF\xBB\xBF[A]\r\nk=1\r\n");
    EXPECT_EQ(utf8.File->Sections().Count(), 0) << "only FF FE marks a text: the first line opens no section";

    // The first three inputs are at most two bytes long and give no section. The last one has
    // three bytes and opens a section without any line end.
    for (const std::string& bytes : {std::string(), std::string("["), Bom, std::string("[A]")}) {
        TIni tiny(bytes);
        EXPECT_EQ(tiny.File->Sections().Count(), bytes.size() > 2 ? 1 : 0) << bytes;
    }
}

TEST(V2ORVOIniFileTest, NamesThatShareAHashStayApart)
{
    // The lookups below prove something only while these names collide. The hash shifts by four
    // bits per character, and 50 * 16 + 82 for "2R" equals 51 * 16 + 66 for "3B", both 882.
    // Folding case moves both letters equally.
    ASSERT_EQ(ElfHash(u"Color2R", true), ElfHash(u"Color3B", true));
    TIni ini(Bom + Utf16(u"[Color2R]\r\nColor2R=1\r\nColor3B=2\r\n[Color3B]\r\nColor2R=3\r\n"));
    EXPECT_EQ(ini.Read(u"Color2R", u"Color3B"), u"2");
    EXPECT_EQ(ini.Read(u"color2r", u"COLOR2R"), u"1");
    EXPECT_EQ(ini.Read(u"Color3B", u"Color2R"), u"3");
    EXPECT_EQ(ini.Read(u"Color3B", u"Color3B"), u"-");

    ini.File->WriteString(u"Color2R", u"Color2R", u"4");
    EXPECT_EQ(ini.File->ReadSectionText(u"Color2R"), u"Color3B=2\r\nColor2R=4\r\n") << "the other key's line stays";
}

TEST(V2ORVOIniFileTest, DuplicateSectionsAreKeptAndTheFirstAnswers)
{
    // The two names differ only in case, so a lookup by either spelling reaches the first section.
    // The second still counts and is still saved.
    TIni ini(Bom + Utf16(u"[A]\r\nx=1\r\n[a]\r\nx=2\r\n"));
    ASSERT_EQ(ini.File->Sections().Count(), 2);
    EXPECT_EQ(ini.Read(u"a", u"X"), u"1");
    EXPECT_EQ(ini.Read(u"A", u"x"), u"1");
    EXPECT_EQ(ini.Saved(true), "[A]\r\nx=1\r\n\r\n[a]\r\nx=2\r\n\r\n");
}

TEST(V2ORVOIniFileTest, WritesAndTypedValues)
{
    TIni ini(Bom + Utf16(u"[S]\r\na=1\r\nb=2\r\nc=3\r\nr2=1,2\r\nr5=1,2,3,4,5\r\nrx=1,x,3\r\nt=true\r\nn=12a\r\n"));
    // The key is found as b, its line removed, and a new line added at the end in the caller's
    // spelling, B.
    ini.File->WriteString(u"s", u"B", u"9");
    EXPECT_TRUE(ini.File->Modified());
    // Fourteen characters cover "a=1" and "c=3" with their line ends, 5 + 5, and the 4 of "r2=1".
    EXPECT_EQ(ini.File->ReadSectionText(u"S").substr(0, 14), u"a=1\r\nc=3\r\nr2=1") << "a rewritten key moves to the end";
    EXPECT_EQ(ini.File->ReadSectionText(u"S").substr(ini.File->ReadSectionText(u"S").size() - 5), u"B=9\r\n");

    struct RectCase {
        std::u16string_view key;
        TRect rect;
    };
    // Numbers that are absent or unreadable become 0 in their own place, and a fifth number is
    // ignored.
    for (const RectCase& c : {RectCase{u"r2", {1, 2, 0, 0}}, RectCase{u"r5", {1, 2, 3, 4}},
                              RectCase{u"rx", {1, 0, 3, 0}}, RectCase{u"missing", {0, 0, 0, 0}}}) {
        // Starts from sevens to show that all four fields are written, even for a missing key.
        TRect rect{7, 7, 7, 7};
        ini.File->ReadRect(u"S", c.key, rect);
        EXPECT_EQ(rect, c.rect) << StringToUtf8(c.key);
    }
    // The key exists, so the default of true does not count. The default answers below, where the
    // key is missing.
    EXPECT_FALSE(ini.File->ReadBool(u"S", u"t", false, true)) << "only \"1\" is true";
    EXPECT_TRUE(ini.File->ReadBool(u"S", u"a", false, false));
    EXPECT_TRUE(ini.File->ReadBool(u"S", u"missing", false, true));
    EXPECT_EQ(ini.File->ReadInteger(u"S", u"n", false, -1), -1);
    // The true asks for removal: the value is returned and its line is gone afterwards.
    EXPECT_EQ(ini.File->ReadInteger(u"S", u"c", true, -1), 3);
    EXPECT_FALSE(ini.File->ValueExists(u"S", u"c")) << "read with removal";
    EXPECT_TRUE(ini.File->ValueExists(u"S", u"a"));

    ini.File->WriteRect(u"New", u"r", {1, -2, 3, 4});
    ini.File->WriteBool(u"New", u"on", true);
    ini.File->RenameKey(u"New", u"ON", u"Enabled");
    EXPECT_EQ(ini.File->ReadSectionText(u"new"), u"r=1,-2,3,4\r\nEnabled=1\r\n");
    TORVOStringListW names;
    ini.File->ReadSection(u"New", &names);
    EXPECT_EQ(names.GetText(), u"r\r\nEnabled\r\n");

    TBytesStream bytes(TBytes{0x00, 0xAB, 0x10, 0xFF});
    // WriteStream starts at the current position, so the leading zero byte stays out and the value
    // is AB10FF. ReadStream turns the hex digits back into bytes.
    bytes.SetPosition(1);
    ini.File->WriteStream(u"New", u"blob", &bytes);
    EXPECT_EQ(ini.Read(u"New", u"blob"), u"AB10FF");
    TMemoryStream read;
    EXPECT_TRUE(ini.File->ReadStream(u"New", u"blob", false, &read));
    EXPECT_EQ(StreamText(read), "\xAB\x10\xFF");
    EXPECT_FALSE(ini.File->ReadStream(u"New", u"missing", false, &read));

    // Replaces the whole section, including the blob, and brings the bare line feed to CR LF.
    ini.File->WriteSectionText(u"New", u"x=1\ny=2");
    EXPECT_EQ(ini.File->ReadSectionText(u"New"), u"x=1\r\ny=2\r\n");
    ini.File->Clear();
    EXPECT_EQ(ini.File->Sections().Count(), 0);
}

TEST(V2ORVOIniFileTest, ATruncatedStreamRaisesTheReadError)
{
    // Claims more bytes than it delivers.
    class TShortStream : public TBytesStream {
    public:
        using TBytesStream::TBytesStream;
        // The stream holds four bytes but reports 100, so a loader that trusts the size comes up
        // short and must raise instead of keeping a partial text.
        Int64 GetSize() override { return 100; }
    };
    TShortStream stream(TBytes{0xFF, 0xFE, 'x', 0});
    auto* ini = New<TORVOIniFileW>(u"", false);
    EXPECT_THROW(ini->LoadFromStream(&stream), EReadError);
    Free(ini);
}

TEST(V2ORVOIniFileTest, AFailedSaveKeepsTheChangesAndSaysSo)
{
    TTestFolder folder;
    const std::string skin = folder.Native("skin"), path = skin + "/settings.ini";
    std::filesystem::create_directory(skin);
    std::ofstream(path, std::ios::binary) << Bom << Utf16(u"[S]\r\nk=old\r\n");

    auto* ini = New<TORVOIniFileW>(Utf8ToString(path), true);
    UnicodeString value;
    ini->ReadString(u"S", u"k", value, false, {});
    EXPECT_EQ(value, u"old");
    // Changes the copy in memory; the file still holds the old value until a save succeeds.
    ini->WriteString(u"S", u"k", u"new");
    // The folder turns into a file: the settings cannot be written there.
    const std::string moved = folder.Native("moved");
    std::filesystem::rename(skin, moved);
    // A plain file now bears the folder's name, so the path below it cannot be opened for writing.
    std::ofstream(skin) << "blocker";
    EXPECT_FALSE(ini->UpdateFile());
    // Had the failed attempt cleared this flag, the save made when the object is freed would have
    // nothing to write.
    EXPECT_TRUE(ini->Modified());

    std::filesystem::remove(skin);
    std::filesystem::rename(moved, skin);
    EXPECT_EQ(ReadFile(path), Bom + Utf16(u"[S]\r\nk=old\r\n"));
    Free(ini); // written when freed
    EXPECT_EQ(ReadFile(path), Bom + Utf16(u"[S]\r\nk=new\r\n\r\n"));

    auto* memory = New<TORVOIniFileW>(u"", true);
    memory->WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(memory->UpdateFile()) << "no file";
    Free(memory);

    auto* missing = New<TORVOIniFileW>(folder.Path("missing.ini"), false);
    EXPECT_EQ(missing->FileName(), folder.Path("missing.ini"));
    EXPECT_EQ(missing->Sections().Count(), 0);
    Free(missing);
}

TEST(V2ORVOStringListWTest, LinesAndLookups)
{
    TORVOStringListW list;
    // Gives five lines. U+2028 followed by a line feed counts as a single line end, whereas two CR
    // LF pairs in a row leave an empty line between them.
    list.SetText(u"a=1\r\n\r\nB=2\u2028\nc\rb=3\n");
    EXPECT_EQ(list.GetTextStr(u"|"), u"a=1||B=2|c|b=3|") << "an empty line in the middle stays";
    EXPECT_EQ(list.IndexOf(u"B=2"), 2);
    EXPECT_EQ(list.IndexOf(u"b=2"), 2);
    EXPECT_EQ(list.IndexOfName(u"b"), 2) << "the lowest name";
    EXPECT_EQ(list.IndexOfName(u"d"), -1);
    // A line without the separator has no name, and the whole line is its value. With ':' as
    // separator the same holds for "a=1" below.
    EXPECT_EQ(list.GetName(3), u"");
    EXPECT_EQ(list.GetValue(3), u"c");
    list.NameValueSeparator = u':';
    EXPECT_EQ(list.GetValue(0), u"a=1");
    list.SetNameValue(0, u"x", u"y");
    EXPECT_EQ(list.GetString(0), u"x=y");

    // Both positions lie outside the list and are ignored without an error, so the count stays 5.
    list.Insert(-1, u"no");
    list.Insert(list.Count() + 1, u"no");
    EXPECT_EQ(list.Count(), 5);
    EXPECT_FALSE(list.Delete(5));
    EXPECT_EQ(list.GetString(9), u"");
    list.Add(u"z", &list, -1);
    EXPECT_EQ(list.IndexOfObject(&list), 5);

    // Starts from a valid pointer so that the reset to null on a refused interface is visible.
    void* found = &list;
    EXPECT_EQ(list.QueryInterface(IORVOStringListW::IID, &found), S_FALSE);
    EXPECT_EQ(found, nullptr);

    TORVOStringListW copy;
    copy.Assign(&list);
    EXPECT_EQ(copy.GetText(), list.GetText());
}

TEST(V2ORVOStringListWTest, EncodingsOnLoadingAndSaving)
{
    struct Case {
        std::string bytes;
        TTextEncoding forced;
        UnicodeString text;
        bool isUnicode;
    };
    // The forced encoding counts where the bytes carry no mark. In the last two cases the mark
    // wins over it, and in the second, with neither, the two bytes become two ANSI characters.
    for (const Case& c : {Case{"\xc3\xa9\r\n", teUTF8, u"\u00e9", true}, Case{"\xc3\xa9", teNone, u"\u00c3\u00a9", false},
                          Case{"\xEF\xBB\xBF\xc3\xa9", teUTF16, u"\u00e9", true},
                          Case{Bom + Utf16(u"\u00e9\r\nx"), teUTF8, u"\u00e9\r\nx", true}}) {
        TORVOStringListW list;
        TBytesStream stream(TBytes(c.bytes.begin(), c.bytes.end()));
        EXPECT_TRUE(list.LoadFromStream(&stream, c.forced));
        EXPECT_EQ(list.GetTextStr(u"\r\n"), c.text + u"\r\n") << c.bytes;
        EXPECT_EQ(list.IsUnicode, c.isUnicode) << c.bytes;
    }
    TORVOStringListW list;
    list.SetText(u"\u00e9");
    TMemoryStream wide, ansi;
    list.SaveToStream(&wide, false);
    list.SaveToStream(&ansi, true);
    EXPECT_EQ(StreamText(wide), Bom + Utf16(u"\u00e9\r\n"));
    EXPECT_EQ(StreamText(ansi), "\xe9\r\n");
    // A file that cannot be read is reported by the result, not by an exception.
    EXPECT_FALSE(list.LoadFromFile(u"/nonexistent/file.txt", teNone));
}

TEST(V2ORVOObjectListTest, OwnsDeletedItemsNeverExtractedOnes)
{
    TORVOObjectList list(true);
    Integer changes = 0;
    list.OnChange = [&](TORVOObjectList*) { ++changes; };
    TObject* kept = New<TObject>();
    list.Add(kept);
    list.Add(New<TObject>());
    list.Add(New<TObject>());
    EXPECT_EQ(list.ExtractAt(0), kept);
    EXPECT_EQ(list.ExtractAt(5), nullptr);
    list.Delete(0);
    list.Clear();
    // Three additions, one extraction, one deletion and one item left for Clear make six. The
    // extraction at index 5 found nothing and reports nothing.
    EXPECT_EQ(changes, 6) << "one call per item";
    // Extraction handed the object back to the caller, so the owning list no longer frees it.
    Free(kept);
}

} // namespace
} // namespace v2
