/*
 * Exercises TNUXIniFile first in memory and then on real files. In memory, Ini parses a text and
 * Saved returns what would be written, so most tests compare whole texts after an edit. The file
 * tests work in a temporary folder and compare raw bytes, which shows encoding, BOM and line ends
 * as well. TWatchedIniFile counts parsed lines and can make a save fail late, to see what then
 * happens to the modified flag, the save on freeing and the file already on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/os/Files.h"
#include "platform/rtl/NumberText.h"
#include "platform/win/SystemSettings.h"
#include "tests/support/TestEvents.h"
#include "tests/support/TestFolder.h"

namespace {

struct TFreeIni {
    void operator()(TNUXIniFile* ini) const { Free(ini); }
};
using TIni = std::unique_ptr<TNUXIniFile, TFreeIni>;

TIni Ini(std::u16string_view text = {})
{
    TIni ini(New<TNUXIniFile>());
    ini->LoadFromString(text);
    return ini;
}

// The saved UTF-16LE text without its BOM.
UnicodeString Saved(TNUXIniFile* ini)
{
    TMemoryStream stream;
    ini->SaveToStream(&stream);
    auto* bytes = static_cast<const Byte*>(stream.Memory());
    EXPECT_GE(stream.Size(), 2);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    return UnicodeString(reinterpret_cast<const char16_t*>(bytes + 2), size_t(stream.Size() - 2) / 2);
}

// Counts change reports.
TEST(NUXIniFileTest, TextFormRoundTrips)
{
    // A trace of the odd bracket case: "[Sect] " loses its first and last character, "[" and the
    // blank, which leaves "Sect]" as the name; saving puts brackets around it again and gives
    // "[Sect]]".
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        // lines before the first section and empty lines are dropped
        {u"lost=1\r\n[A]\r\n\r\nx=1\r\n; note\r\n", u"[A]\r\nx=1\r\n; note\r\n\r\n"},
        // every section line makes a section, duplicates too
        {u"[A]\nx=1\n[A]\ny=2\n", u"[A]\r\nx=1\r\n\r\n[A]\r\ny=2\r\n\r\n"},
        // all line ends, U+2028 followed by CR LF being one
        {u"[S]\rA=1\nB=2\u2028C=3\u2028\r\nD=4\r\n", u"[S]\r\nA=1\r\nB=2\r\nC=3\r\nD=4\r\n\r\n"},
        // only the first and last chars of a section line are cut
        {u"[Sect] \nk=v", u"[Sect]]\r\nk=v\r\n\r\n"},
        {u"[\nk=v", u"[]\r\nk=v\r\n\r\n"},
        // sections without lines are not written; nothing is trimmed
        {u"[Empty]\n[B]\n  x = 1 \n", u"[B]\r\n  x = 1 \r\n\r\n"},
        {u"", u""},
    };
    for (const auto& [text, saved] : cases) {
        TIni ini = Ini(text);
        EXPECT_EQ(Saved(ini.get()), saved) << StringToUtf8(text);
        TIni again = Ini(saved);
        EXPECT_EQ(Saved(again.get()), saved);
        // Equality must ignore sections without lines: [Empty] is in the object first loaded but
        // not in the one read back from the saved text.
        EXPECT_TRUE(again->Equals(ini.get()));
    }
}

TEST(NUXIniFileTest, LookupIgnoresCaseAndFindsTheFirstSection)
{
    TIni ini = Ini(u"[A]\nx=1\nKey=v\nnokey\n=empty\n[A]\ny=2\n[b]\nz = 3\n");
    EXPECT_EQ(ini->SectionCount(), 3);
    EXPECT_EQ(ini->Sections(2), u"b");
    // An index past the end gives an empty name, not an error.
    EXPECT_EQ(ini->Sections(3), u"");
    EXPECT_EQ(ini->ReadString(u"a", u"KEY", u"-"), u"v");
    EXPECT_EQ(ini->ReadString(u"A", u"y", u""), u""); // in the second A only
    EXPECT_EQ(ini->ReadString(u"B", u"z ", u""), u" 3");
    EXPECT_EQ(ini->ReadInteger(u"B", u"z", 5), 5); // the key is "z "
    EXPECT_FALSE(ini->ExistsKey(u"A", u"nokey"));
    EXPECT_EQ(ini->ReadString(u"A", u"", u"-"), u"empty");
    EXPECT_FALSE(ini->ExistsSection(u"C"));
    // On a miss the output argument must keep what the caller put in it.
    UnicodeString value = u"kept";
    EXPECT_FALSE(ini->ReadStringEx(u"C", u"x", value));
    EXPECT_EQ(value, u"kept");

    // A section renamed to A does not change which A answers; once the first
    // is deleted the next one does.
    ini->RenameSection(u"b", u"A");
    EXPECT_EQ(ini->ReadString(u"A", u"x", u""), u"1");
    // Deletes one section, not all of that name: the A with y=2 answers next and still hides the
    // renamed one, so "z " is not found.
    EXPECT_TRUE(ini->DeleteSection(u"A"));
    EXPECT_EQ(ini->ReadString(u"A", u"y", u""), u"2");
    EXPECT_FALSE(ini->ExistsKey(u"A", u"z "));

    TNUXStringList keys;
    ini->LoadFromString(u"[S]\nb=1\n;c\na=2\n=3\n");
    // Comments and lines with an empty key name are left out; the other keys keep their file
    // order.
    ini->ReadKeys(u"s", &keys);
    EXPECT_EQ(keys.Text(), u"b\r\na\r\n");
}

TEST(NUXIniFileTest, ReadsTypedValues)
{
    TIni ini = Ini(u"[V]\n"
                   u"int=42\nhex=$10\nbad=4x\nbig=9999999999\n"
                   u"t=true\ntwo=2\nzero=0\n"
                   u"f=1.5\nfc=2,5\nfbad=x\n"
                   u"rgb=255,0,0\nnum=16711680\nrg=255,128\nwrap=257,0,-1\n"
                   u"rect=1,2\nsize=3,4,5\nempty=\n");
    // Numbers are read whole or not at all: "4x" and a value past 32 bits give the default, not a
    // partial or wrapped number, while 9999999999 still fits ReadInt64.
    EXPECT_EQ(ini->ReadInteger(u"V", u"int", 0), 42);
    EXPECT_EQ(ini->ReadInteger(u"V", u"hex", 0), 16);
    EXPECT_EQ(ini->ReadInteger(u"V", u"bad", 7), 7);
    EXPECT_EQ(ini->ReadInteger(u"V", u"big", 7), 7);
    EXPECT_EQ(ini->ReadInt64(u"V", u"big", 7), 9999999999);
    EXPECT_EQ(ini->ReadInteger(u"V", u"missing", 7), 7);

    // The word "true" does not read as true; what counts is the number, so 2 is true and 0 is
    // false even against a default of true.
    EXPECT_FALSE(ini->ReadBool(u"V", u"t", false));
    EXPECT_TRUE(ini->ReadBool(u"V", u"two", false));
    EXPECT_FALSE(ini->ReadBool(u"V", u"zero", true));
    EXPECT_TRUE(ini->ReadBool(u"V", u"missing", true));

    EXPECT_EQ(ini->ReadFloat(u"V", u"f", 0), 1.5);
    EXPECT_EQ(ini->ReadFloat(u"V", u"fc", 9), 9);
    EXPECT_EQ(ini->ReadFloat(u"V", u"fbad", 9), 9);
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(ini->ReadFloat(u"V", u"fc", 9), 2.5); // the user's separator second
    EXPECT_EQ(ini->ReadFloat(u"V", u"f", 9), 1.5);
    DefaultFormatSettings() = saved;

    // The text lists red, green, blue, but the number keeps red in its low byte, so "255,0,0" is
    // 0x0000FF. Missing parts are 0: "255,128" is 0x0080FF. Of 257 the byte 1 remains, of -1 the
    // byte 0xFF. A value without commas is the colour number itself.
    EXPECT_EQ(ini->ReadColor(u"V", u"rgb", -1), 0x0000FF);
    EXPECT_EQ(ini->ReadColor(u"V", u"num", -1), 16711680);
    EXPECT_EQ(ini->ReadColor(u"V", u"rg", -1), 0x0080FF);
    EXPECT_EQ(ini->ReadColor(u"V", u"wrap", -1), 0xFF0001); // low bytes
    EXPECT_EQ(ini->ReadColor(u"V", u"empty", -1), -1);
    EXPECT_EQ(ini->ReadColor(u"V", u"missing", -1), -1);

    EXPECT_EQ(ini->ReadRect(u"V", u"rect"), Rect(1, 2, 0, 0));
    EXPECT_EQ(ini->ReadRect(u"V", u"missing", Rect(5, 6, 7, 8)), Rect(5, 6, 7, 8));
    // Once the key exists, missing parts become 0 and are not filled from the default: "42" gives
    // 42,0,0,0.
    EXPECT_EQ(ini->ReadRect(u"V", u"int", Rect(5, 6, 7, 8)), Rect(42, 0, 0, 0));
    EXPECT_EQ(ini->ReadSize(u"V", u"size"), (TSize{3, 4}));
    EXPECT_EQ(ini->ReadSize(u"V", u"missing"), (TSize{0, 0}));
}

TEST(NUXIniFileTest, WritesStoredTextForms)
{
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u','; // stored floats keep "."
    TIni ini = Ini();
    ini->WriteInteger(u"W", u"i", -3);
    ini->WriteInt64(u"W", u"i64", 9999999999);
    ini->WriteBool(u"W", u"b", true);
    ini->WriteFloat(u"W", u"f", 0.1);
    ini->WriteFloat(u"W", u"g", 1e20);
    ini->WriteRect(u"W", u"r", Rect(1, -2, 3, 4));
    ini->WriteSize(u"W", u"s", TSize{5, 6});
    ini->WriteColor(u"W", u"c", 0x0080FF);
    // The style byte 1 is stored as 2 and turned back by ReadFont, so the stored number must not
    // be taken for the style itself.
    ini->WriteFont(u"W", u"font", u"Tahoma", 16777215, -15, 1); // bold
    DefaultFormatSettings() = saved;
    EXPECT_EQ(ini->GetSectionData(u"W"), u"i=-3\r\ni64=9999999999\r\nb=1\r\nf=0.1\r\ng=1E20\r\nr=1,-2,3,4\r\n"
                                         u"s=5,6\r\nc=255,128,0\r\nfont=Tahoma,16777215,-15,2");

    UnicodeString name = u"x";
    Integer color = 0, height = 0;
    Byte style = 0;
    ASSERT_TRUE(ini->ReadFont(u"W", u"font", name, color, height, style));
    EXPECT_EQ(name, u"Tahoma");
    EXPECT_EQ(color, 16777215);
    EXPECT_EQ(height, -15);
    EXPECT_EQ(style, 1);
    // An empty value counts as no font, and the failed read leaves the name alone.
    ini->WriteString(u"W", u"font", u"");
    name = u"kept";
    EXPECT_FALSE(ini->ReadFont(u"W", u"font", name, color, height, style));
    EXPECT_EQ(name, u"kept");

    // A system colour is stored as the colour it shows; the none and default
    // colours, which no "r,g,b" holds, keep their number.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A system colour does not survive as such: it reads back as the plain colour it had when
    // written.
    const struct {
        Integer Value;
        UnicodeString Stored;
        Integer ReadBack;
    } colors[] = {
        {Integer(0xFF00000F),
         IntToStr(GetRValue(face)) + u"," + IntToStr(GetGValue(face)) + u"," + IntToStr(GetBValue(face)),
         Integer(face)},
        {0x1FFFFFFF, u"536870911", 0x1FFFFFFF},
        {0x20000000, u"536870912", 0x20000000},
        {0, u"0,0,0", 0},
        {0xFFFFFF, u"255,255,255", 0xFFFFFF},
    };
    for (const auto& c : colors) {
        ini->WriteColor(u"W", u"c", c.Value);
        const UnicodeString stored = ini->ReadString(u"W", u"c", u"");
        EXPECT_EQ(stored, c.Stored);
        EXPECT_EQ(ini->ReadColor(u"W", u"c", 1), c.ReadBack) << StringToUtf8(stored);
    }
}

TEST(NUXIniFileTest, StreamsAndObjectsAsHex)
{
    TIni ini = Ini();
    TBytesStream data(TBytes{0x0F, 0xA0});
    // The position is put at the end on purpose: WriteStream must store the stream from its start,
    // or 0FA0 would not come out.
    data.SetPosition(2);
    ini->WriteStream(u"S", u"data", &data);
    EXPECT_EQ(ini->ReadString(u"S", u"data", u""), u"0FA0");

    TMemoryStream read;
    ASSERT_TRUE(ini->ReadStream(u"S", u"data", &read));
    // The filled stream is rewound, so the caller can read from it at once.
    EXPECT_EQ(read.Position(), 0);
    ASSERT_EQ(read.Size(), 2);
    EXPECT_EQ(static_cast<const Byte*>(read.Memory())[1], 0xA0);

    ini->WriteString(u"S", u"bad", u"0G");
    TMemoryStream untouched;
    EXPECT_FALSE(ini->ReadStream(u"S", u"bad", &untouched));
    EXPECT_FALSE(ini->ReadStream(u"S", u"missing", &untouched));
    EXPECT_EQ(untouched.Size(), 0);

    // Counts the bytes ahead of the position, so 2 also shows that the callback gets the stream at
    // its start.
    Int64 loaded = -1;
    EXPECT_TRUE(ini->ReadObject(u"S", u"data", [&](TStream* s) { loaded = s->Size() - s->Position(); }));
    EXPECT_EQ(loaded, 2);
    // The EReadError thrown by the callback ends as a false result and does not reach the caller.
    EXPECT_FALSE(ini->ReadObject(u"S", u"data", [](TStream*) { throw EReadError(SReadError); }));
    EXPECT_FALSE(ini->ReadObject(u"S", u"missing", [](TStream*) { FAIL(); }));

    ini->WriteObject(u"S", u"data", [](TStream*) {}); // nothing written: the key stays
    EXPECT_EQ(ini->ReadString(u"S", u"data", u""), u"0FA0");
    ini->WriteObject(u"S", u"data", [](TStream* s) { s->WriteValue<Byte>(0xAB); });
    EXPECT_EQ(ini->ReadString(u"S", u"data", u""), u"AB");
    TMemoryStream empty;
    // An empty stream removes the key, unlike the WriteObject callback above that wrote nothing.
    ini->WriteStream(u"S", u"data", &empty);
    EXPECT_FALSE(ini->ExistsKey(u"S", u"data"));
}

TEST(NUXIniFileTest, WritingTheDefaultDeletesTheKey)
{
    TIni ini = Ini(u"[S]\nk=1\nother=x\n[T]\nonly=1\n");
    ini->WriteInteger(u"S", u"K", 3); // replaced in place, in this letter case
    EXPECT_EQ(ini->GetSectionData(u"S"), u"K=3\r\nother=x");
    // A value equal to the default need not be stored, because a read with the same default
    // returns it.
    ini->WriteInteger(u"S", u"k", 3, 3);
    EXPECT_FALSE(ini->ExistsKey(u"S", u"k"));
    // Takes the last line out of S, and a section left without lines is not saved.
    ini->WriteString(u"S", u"other", u"x", u"x");
    ini->WriteBool(u"T", u"only", true, true);
    ini->WriteInt64(u"T", u"new", 5, 6);
    ini->WriteString(u"T", u"s", u"X", u"x"); // case counts
    EXPECT_EQ(Saved(ini.get()), u"[T]\r\nnew=5\r\ns=X\r\n\r\n"); // S is gone
    EXPECT_EQ(Ini(Saved(ini.get()))->SectionCount(), 1);
}

TEST(NUXIniFileTest, EditsSectionsAndKeys)
{
    TIni ini = Ini(u"[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Moving a key to another section appends it there under the new name. Renaming within a
    // section keeps its place, even if just the letter case changes, and a missing key is ignored.
    ini->RenameKey(u"A", u"x", u"B", u"x2");
    ini->RenameKey(u"A", u"y", u"Y");
    ini->RenameKey(u"A", u"missing", u"m");
    EXPECT_EQ(Saved(ini.get()), u"[A]\r\nY=2\r\n\r\n[B]\r\nz=3\r\nx2=1\r\n\r\n");
    EXPECT_TRUE(ini->DeleteKey(u"b", u"Z"));
    EXPECT_FALSE(ini->DeleteKey(u"b", u"Z"));
    EXPECT_FALSE(ini->DeleteSection(u"C"));

    // Creates the section if there is none, or replaces all lines of an existing one, which is why
    // Y is gone from A afterwards. The text read back has no final line end.
    ini->SetSectionData(u"C", u"; c\r\nk=v\r\n");
    ini->SetSectionData(u"A", u"n=1");
    EXPECT_EQ(ini->GetSectionData(u"C"), u"; c\r\nk=v");
    EXPECT_EQ(ini->ReadString(u"A", u"n", u""), u"1");
    EXPECT_FALSE(ini->ExistsKey(u"A", u"Y"));
    EXPECT_EQ(ini->GetSectionData(u"missing"), u"");

    ini->Clear();
    EXPECT_EQ(ini->SectionCount(), 0);
    EXPECT_FALSE(ini->ExistsSection(u"A"));
}

TEST(NUXIniFileTest, ChangesAreReported)
{
    TIni ini = Ini(u"[S]\nk=v\n");
    TEventCounter counter;
    // Attached after the load, so that load is not counted.
    ini->OnChanged = counter.Event();
    ini->SetModified(false);
    ini->WriteString(u"S", u"k", u"v");
    // Writing the value that is already there still reports a change.
    ini->WriteString(u"S", u"k", u"v");
    EXPECT_EQ(counter.Count, 2);
    EXPECT_TRUE(ini->Modified());

    ini->BeginUpdate();
    // Updates nest: the inner EndUpdate stays silent and the outer one reports once for both
    // edits.
    ini->BeginUpdate();
    ini->WriteString(u"S", u"a", u"1");
    ini->DeleteKey(u"S", u"a");
    ini->EndUpdate();
    EXPECT_EQ(counter.Count, 2);
    ini->EndUpdate();
    EXPECT_EQ(counter.Count, 3);
    ini->BeginUpdate(); // an empty bracket reports too
    ini->EndUpdate();
    EXPECT_EQ(counter.Count, 4);

    EXPECT_FALSE(ini->DeleteKey(u"S", u"missing")); // nothing removed: no report
    ini->RenameSection(u"missing", u"x");
    EXPECT_EQ(counter.Count, 4);
    ini->LoadFromString(u"[S]\n");
    EXPECT_EQ(counter.Count, 5);
}

TEST(NUXIniFileTest, MergeAndAssign)
{
    TIni ini = Ini(u"[A]\nx=1\n[Own]\no=1\n");
    TIni source = Ini(u"[a]\nx=2\ny=2\n; skipped\n[New]\n; comment\nn=1\n");
    // Without overwriting, existing keys win and missing ones are added: x stays 1 and y=2 is new.
    // A comment comes along with a section that did not exist before, so "; comment" is copied and
    // "; skipped" is not.
    ini->Merge(source.get(), false);
    EXPECT_EQ(Saved(ini.get()), u"[A]\r\nx=1\r\ny=2\r\n\r\n[Own]\r\no=1\r\n\r\n[New]\r\n; comment\r\nn=1\r\n\r\n");
    ini->Merge(source.get(), true);
    EXPECT_EQ(ini->ReadString(u"A", u"x", u""), u"2");

    TIni copy(New<TNUXIniFile>());
    copy->SetFileName(u"/nowhere/kept.ini");
    copy->SetEncoding(TEncoding::UTF8());
    // Assign takes over the content and the encoding but not the file name, so the copy stays
    // bound to its own file.
    copy->Assign(ini.get());
    EXPECT_TRUE(copy->Equals(ini.get()));
    EXPECT_EQ(copy->FileName(), u"/nowhere/kept.ini");
    EXPECT_EQ(copy->Encoding(), TEncoding::Unicode());
    // Source and target are the same object here, so clearing the target before copying would lose
    // everything.
    copy->Assign(copy.get()); // keeps what it has
    EXPECT_TRUE(copy->Equals(ini.get()));
    copy->WriteString(u"A", u"x", u"3");
    EXPECT_FALSE(copy->Equals(ini.get()));
    TNUXStringList other;
    EXPECT_FALSE(ini->Equals(&other));
    copy->Assign(nullptr);
    EXPECT_EQ(copy->SectionCount(), 0);
}

TEST(NUXIniFileTest, StreamLoadingDetectsTheEncoding)
{
    // The same letter in three byte forms: a BOM selects UTF-8 or UTF-16LE, and bytes without one
    // are read as ANSI here. The explicit length of 16 keeps the zero bytes, at the first of which
    // a C string would end.
    const std::pair<std::string, TEncoding*> cases[] = {
        {"\xEF\xBB\xBF[S]\nk=\xC3\xA4\n", TEncoding::UTF8()},
        {std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE4\0", 16), TEncoding::Unicode()},
        {"[S]\nk=\xE4\n", TEncoding::ANSI()},
    };
    for (const auto& [bytes, encoding] : cases) {
        TBytesStream stream(TBytes(reinterpret_cast<const Byte*>(bytes.data()), bytes.size()));
        TIni ini = Ini();
        ini->LoadFromStream(&stream);
        EXPECT_EQ(ini->Encoding(), encoding);
        EXPECT_EQ(ini->ReadString(u"S", u"k", u""), u"\u00E4");
    }
    EXPECT_THROW(Ini()->LoadFromResources(HInstance, u"NO-SUCH-INI", RT_RCDATA), EResNotFound);
}

// A subclass whose lines and saving the tests watch.
class TWatchedIniFile : public TNUXIniFile {
public:
    using TNUXIniFile::TNUXIniFile;
    // Fails after the base class has written everything, so the target has already received data
    // when the error comes.
    void SaveToStream(TStream* stream, TEncoding* encoding) override
    {
        TNUXIniFile::SaveToStream(stream, encoding);
        if (FailSaving)
            throw EWriteError(SWriteError);
    }
    bool FailSaving = false;
    Integer ParsedLines = 0;

protected:
    bool DoParseLine(std::u16string_view line, TNUXIniFileSection*& currentSection) override
    {
        // Counts before deciding, so the line that stops the parsing is counted too.
        ++ParsedLines;
        return line != u"stop" && TNUXIniFile::DoParseLine(line, currentSection);
    }
};

class NUXIniFileFileTest : public testing::Test {
protected:
    UnicodeString Path(const char* name) const { return FTemp.Path(name); }
    void Write(const char* name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(FFolder + "/" + name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name, size_t count = std::string::npos) const
    {
        std::ifstream file(FFolder + "/" + name, std::ios::binary);
        // Reads at most 1 MiB and then shrinks to what arrived; a test with a very large file
        // passes a small count.
        std::string bytes(std::min<size_t>(count, 1 << 20), '\0');
        file.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(size_t(file.gcount()));
        return bytes;
    }
    // The folder's entries, to see that no temporary file stays behind.
    Integer Entries() const
    {
        TSearchRec rec;
        Integer count = 0;
        for (Integer r = FindFirst(AsciiToString(FFolder + "/*"), faAnyFile, rec); r == 0; r = FindNext(rec))
            if (rec.Name != u"." && rec.Name != u"..")
                ++count;
        return count;
    }
    TTestFolder FTemp{"nuxini"};
    // Refers into FTemp and is initialized from it, so it must be declared after it.
    const std::string& FFolder = FTemp.Native();
};

TEST_F(NUXIniFileFileTest, LoadsAndUpdatesTheBoundFile)
{
    Write("a.ini", "\xEF\xBB\xBF[S]\r\nk=v\r\n");
    TIni ini(New<TWatchedIniFile>(Path("a.ini")));
    // A virtual call made inside the base constructor would not reach the subclass, so loading has
    // to run once the object is complete.
    EXPECT_GT(static_cast<TWatchedIniFile*>(ini.get())->ParsedLines, 0); // the subclass parsed it
    EXPECT_FALSE(ini->Modified());
    EXPECT_TRUE(ini->UpdateFile()); // nothing to save
    ini->WriteString(u"S", u"n", u"\u00E4");
    EXPECT_TRUE(ini->UpdateFile());
    EXPECT_FALSE(ini->Modified());
    EXPECT_EQ(Read("a.ini"), "\xEF\xBB\xBF[S]\r\nk=v\r\nn=\xC3\xA4\r\n\r\n"); // in the file's encoding
    EXPECT_EQ(Entries(), 1);

    TIni unbound = Ini(u"[S]\nk=v");
    // With no file name there is nowhere to save.
    EXPECT_FALSE(unbound->UpdateFile());
}

TEST_F(NUXIniFileFileTest, ParsingStopsWhenTheSubclassSaysSo)
{
    Write("stop.ini", "[S]\na=1\nstop\nb=2\n");
    TIni ini(New<TWatchedIniFile>(Path("stop.ini")));
    EXPECT_EQ(static_cast<TWatchedIniFile*>(ini.get())->ParsedLines, 3);
    EXPECT_FALSE(ini->ExistsKey(u"S", u"b"));
}

TEST_F(NUXIniFileFileTest, MissingFileIsCreatedOnAutoSave)
{
    TNUXIniFile* ini = New<TNUXIniFile>(Path("new.ini"), true);
    // A missing file is not a failed load; otherwise the save on freeing would be refused and the
    // file never created.
    EXPECT_FALSE(ini->LoadFailed());
    EXPECT_EQ(ini->FileName(), Path("new.ini"));
    ini->WriteBool(u"S", u"b", false);
    Free(ini);
    // A new file is UTF-16LE with a BOM: 13 units of 2 bytes. In "\0000" the octal escape takes
    // three digits and leaves the character 0, the stored false.
    EXPECT_EQ(Read("new.ini"), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0b\0=\0000\0\r\0\n\0\r\0\n\0", 26));
}

TEST_F(NUXIniFileFileTest, FailedSaveKeepsModifiedAndTheOldFile)
{
    TIni ini(New<TNUXIniFile>(Path("missing-folder/a.ini")));
    ini->WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(ini->UpdateFile()); // the file cannot be created
    // The flag stays set, so the unsaved change is not forgotten and a later UpdateFile can try
    // again.
    EXPECT_TRUE(ini->Modified());

    Write("b.ini", "[S]\r\nold=1\r\n");
    std::unique_ptr<TWatchedIniFile, TFreeIni> watched(New<TWatchedIniFile>(Path("b.ini"), true));
    watched->WriteString(u"S", u"new", u"1");
    watched->FailSaving = true;
    EXPECT_THROW(watched->UpdateFile(), EWriteError); // fails while writing
    EXPECT_TRUE(watched->Modified());
    watched.reset(); // AutoSave fails quietly
    // The unchanged bytes show that saving does not write straight into the bound file, and the
    // single entry that a failed save leaves nothing temporary behind.
    EXPECT_EQ(Read("b.ini"), "[S]\r\nold=1\r\n");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(NUXIniFileFileTest, UnreadableFileIsNeverOverwritten)
{
    // A folder of the name: it exists but cannot be read as a file.
    ASSERT_EQ(mkdir((FFolder + "/dir.ini").c_str(), 0777), 0);
    TNUXIniFile* ini = New<TNUXIniFile>(Path("dir.ini"), true);
    // The constructor does not raise but records the failure, and while that stands UpdateFile
    // refuses to write even changed content.
    EXPECT_TRUE(ini->LoadFailed());
    EXPECT_EQ(ini->SectionCount(), 0);
    ini->WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(ini->UpdateFile());
    Free(ini);

    // Too large to read: a clear error, and the file stays as it is.
    const std::string big = FFolder + "/big.ini";
    Write("big.ini", "[S]\r\nk=v\r\n");
    // Here truncate makes the file longer, one byte past the limit, filling it with zeros that
    // need not be written.
    ASSERT_EQ(truncate(big.c_str(), MaxIniDataSize + 1), 0);
    TIni large(New<TNUXIniFile>(UnicodeString(), true));
    large->WriteString(u"S", u"k", u"other");
    try {
        // Called directly, loading raises as well as setting the flag, unlike the constructor
        // above.
        large->LoadFromFile(Path("big.ini"));
        FAIL() << "loaded";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"INI data of 16777217 bytes is larger than the 16777216 bytes allowed");
    }
    EXPECT_TRUE(large->LoadFailed());
    // Changed content would normally be saved; the failed load blocks it, since saving would
    // replace data that was never read.
    large->WriteString(u"S", u"k", u"other");
    EXPECT_FALSE(large->UpdateFile());
    // Freeing with AutoSave on is a second way to overwrite the file, so its start and size are
    // checked afterwards.
    large.reset();
    EXPECT_EQ(Read("big.ini", 10), "[S]\r\nk=v\r\n");
    EXPECT_EQ(GetFileSize(Path("big.ini")), MaxIniDataSize + 1);

    // Binding another name forgets the failure.
    TIni rebound(New<TNUXIniFile>(Path("dir.ini")));
    rebound->SetFileName(Path("ok.ini"));
    EXPECT_FALSE(rebound->LoadFailed());
    EXPECT_TRUE(rebound->UpdateFile());
}

TEST_F(NUXIniFileFileTest, MergesAFile)
{
    Write("en.lng", "[MSG]\r\n1=One\r\n2=Two\r\n");
    TIni ini = Ini(u"[MSG]\n1=Eins\n");
    ini->Merge(Path("en.lng"), false);
    // A missing file merges nothing and raises nothing.
    ini->Merge(Path("none.lng"), false);
    EXPECT_EQ(ini->GetSectionData(u"MSG"), u"1=Eins\r\n2=Two");
}

} // namespace
