/*
 * Feeds raw bytes to the ini class and checks what it reads, changes and writes back, down to line
 * ends and byte order marks. Some tests work through memory streams, others through files in a
 * temporary folder, where encoding, failed saves and saving on destruction matter. The fixture's
 * Ini is carried through a whole test, so later checks depend on earlier writes. The code pages
 * are global state and are reset after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/classes/Strings.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.INI.h"

namespace v3 {
namespace {

// Binary mode keeps the carriage returns and marks as they are on disk.
std::string ReadIniFile(const std::string& AName)
{
    std::ifstream file(AName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteIniFile(const std::string& AName, std::string_view ABytes) { std::ofstream(AName, std::ios::binary) << ABytes; }

// Returns the exact bytes, including any byte order mark, so tests can compare the layout and not
// just the values.
std::string Saved(TNUXIniFile& AIni, TNUXTextEncoding AEncoding)
{
    TMemoryStream stream;
    AIni.SaveToStream(&stream, AEncoding);
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void Load(TNUXIniFile& AIni, std::string_view ABytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing leaves the position at the end, so it has to go back before the stream is read.
    stream.SetPosition(0);
    AIni.LoadFromStream(&stream);
}

class V3NUXIniTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Both code pages are global, and a test that changes them would otherwise affect those
        // that run later.
        DefaultCodePage = 0;
        SetDefaultSystemCodePage(0);
    }
    // Declared before Ini and therefore destroyed after it, so the folder is still there while Ini
    // goes.
    TTestFolder Folder;
    TNUXIniFile Ini;
};

TEST_F(V3NUXIniTest, ParsesRawLines)
{
    // CR, LF, CRLF and U+2028 all end a line, blank lines vanish, and what stands before the first
    // section is lost. The literal is split after the mark because the "d" would otherwise be read
    // as part of the hex escape.
    Load(Ini, "\xEF\xBB\xBF" "dropped=1\r\n[Main\nColor=1\r\n\r\n; note\u2028[Two]\u2028\r\nkey =v\r[two]\nx=1\nlast");
    EXPECT_EQ(Ini.GetSectionCount(), 3);
    EXPECT_EQ(Ini.GetName(0), u"Mai") << "the last char goes whatever it is";
    EXPECT_EQ(Ini.GetSectionData(u"Mai"), u"Color=1\r\n; note\r\n");
    EXPECT_FALSE(Ini.ExistsKey(u"two", u"key")) << "the key ends with its space";
    EXPECT_TRUE(Ini.ExistsKey(u"two", u"key "));
    EXPECT_EQ(Ini.ReadString(u"TWO", u"key ", u"-"), u"v");
    // Duplicate sections stay two; lookups find the first.
    EXPECT_EQ(Ini.ReadString(u"two", u"x", u"-"), u"-");
    EXPECT_EQ(Ini.GetSectionData(u"nothing"), u"");
    EXPECT_TRUE(Ini.Modified()) << "a stream load counts as a change";
}

TEST_F(V3NUXIniTest, SectionsAreStringListsOfRawLines)
{
    Load(Ini, "[Main]\nColor=1\n; note\n");
    ASSERT_EQ(Ini.Sections().Count(), 1);
    auto* section = dynamic_cast<TNUXIniFileSection*>(Ini.Sections().GetItem(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Count(), 2);
    EXPECT_EQ(section->GetName(0), u"Color");
    EXPECT_EQ(section->GetValue(1), u"; note");
    EXPECT_EQ(section->GetName(1), u"") << "a line without \"=\" has no key";
    // A line changed through the list is looked up by its new key.
    EXPECT_TRUE(Ini.ExistsKey(u"Main", u"color"));
    // Keys are not remembered apart from the lines: once the line changes, the old key is gone and
    // the new one is found, in any letter case.
    section->SetString(0, u"Width=5");
    EXPECT_FALSE(Ini.ExistsKey(u"Main", u"Color"));
    EXPECT_EQ(Ini.ReadInteger(u"Main", u"width", 0), 5);
}

TEST_F(V3NUXIniTest, WritesText)
{
    Load(Ini, "[A]\r\ncolor=1\r\n[Empty]\r\n[A]\r\nk=2\r\n");
    // The section is found as "a" but keeps its written name, while the key takes the new
    // spelling. Only the first [A] changes.
    Ini.WriteString(u"a", u"Color", u"2");
    Ini.WriteString(u"New", u"n", u"");
    // The empty section is not written, both [A] sections stay, and each section ends with a blank
    // line.
    EXPECT_EQ(Saved(Ini, teAnsi), "[A]\r\nColor=2\r\n\r\n[A]\r\nk=2\r\n\r\n[New]\r\nn=\r\n\r\n");
    EXPECT_EQ(Saved(Ini, teUTF8).substr(0, 5), "\xEF\xBB\xBF[A");
    // The length is given because the expected bytes contain a zero, which would end a plain
    // literal early.
    EXPECT_EQ(Saved(Ini, teUnicode).substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(Ini.ReadString(u"New", u"n", u"-"), u"") << "an empty value is no default";
}

TEST_F(V3NUXIniTest, TypedValues)
{
    Ini.WriteInteger(u"S", u"I", -5);
    Ini.WriteBool(u"S", u"B", true);
    Ini.WriteRect(u"S", u"R", TRect{1, 2, 3, 4});
    Ini.WriteColor(u"S", u"C", TColor(0x0080FF));
    // Colours are stored as decimal red, green, blue: 0x0080FF has red 0xFF, green 0x80 and blue
    // 0.
    EXPECT_EQ(Ini.ReadString(u"S", u"C", {}), u"255,128,0");
    EXPECT_EQ(Ini.ReadInteger(u"S", u"I", 0), -5);
    EXPECT_EQ(Ini.ReadInteger(u"S", u"C", 7), 7) << "not a number";
    EXPECT_TRUE(Ini.ReadBool(u"S", u"B", false));
    EXPECT_TRUE(Ini.ReadBool(u"S", u"none", true));
    TRect rect;
    Ini.ReadRect(u"S", u"R", rect);
    EXPECT_EQ(rect, (TRect{1, 2, 3, 4}));
    Ini.ReadRect(u"S", u"none", rect, TRect{9, 9, 9, 9});
    EXPECT_EQ(rect, (TRect{9, 9, 9, 9}));
    struct TColorCase {
        const char16_t* Text;
        TColor Color;
    };
    // A missing blue counts as 0, a single number is the TColor itself, empty text gives the
    // default, and a part above 255 keeps its low byte: 511 becomes 255.
    for (const TColorCase& c : {TColorCase{u"255,128", TColor(0x0080FF)}, TColorCase{u"1,2,3", TColor(0x030201)},
                                TColorCase{u"12345", TColor(12345)}, TColorCase{u"", TColor(77)},
                                TColorCase{u"511,0,0", TColor(0xFF)}}) {
        Ini.WriteString(u"S", u"X", c.Text);
        EXPECT_EQ(Ini.ReadColor(u"S", u"X", TColor(77)), c.Color) << StringToUtf8(c.Text);
    }

    TFont font;
    EXPECT_FALSE(Ini.ReadFont(u"S", u"none", &font));
    // The third field is the height and the last a set of style bits, where 3 is bold and italic
    // together.
    Ini.WriteString(u"S", u"F", u"Tahoma,255,-11,3");
    EXPECT_TRUE(Ini.ReadFont(u"S", u"F", &font));
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_TRUE(font.Style().Contains(fsItalic) && font.Style().Contains(fsBold));

    TMemoryStream data;
    data.WriteBuffer("\x01\xAB", 2);
    // The stream stands at its end after the write, yet both bytes are stored, as two hex digits
    // each.
    Ini.WriteStream(u"S", u"D", &data);
    EXPECT_EQ(Ini.ReadString(u"S", u"D", {}), u"01AB");
    Integer loaded = 0;
    // The callback gets a stream positioned at its start, so the whole size is still to be read.
    EXPECT_TRUE(Ini.ReadObject(u"S", u"D", [&](TStream* s) { loaded = Integer(s->Size() - s->Position()); }));
    EXPECT_EQ(loaded, 2);
    // An exception from the callback does not get out; it turns into false, the same answer as for
    // a missing key.
    EXPECT_FALSE(Ini.ReadObject(u"S", u"D", [](TStream*) { throw EReadError(u"bad icon"); }));
    EXPECT_FALSE(Ini.ReadObject(u"S", u"none", [](TStream*) {}));
}

TEST_F(V3NUXIniTest, ChangesKeysAndSections)
{
    Load(Ini, "[A]\r\nk=1\r\nnote\r\nm=2\r\n[B]\r\nx=1\r\n");
    std::unique_ptr<TStringList> keys(New<TStringList>());
    Ini.ReadKeys(u"A", keys.get());
    EXPECT_EQ(keys->Text(), u"k\r\nm\r\n") << "lines without a key are left out";
    // The last argument is the section the key moves to; its value goes with it.
    Ini.RenameKey(u"A", u"k", u"K2", u"B");
    EXPECT_FALSE(Ini.ExistsKey(u"A", u"k"));
    EXPECT_EQ(Ini.ReadString(u"B", u"K2", {}), u"1");
    EXPECT_TRUE(Ini.DeleteKey(u"A", u"m"));
    EXPECT_FALSE(Ini.DeleteKey(u"A", u"m"));
    Ini.RenameSection(u"B", u"C");
    EXPECT_FALSE(Ini.ExistsSection(u"B"));
    EXPECT_EQ(Ini.ReadString(u"c", u"x", {}), u"1");
    // The blank line is dropped here just as it is on loading.
    Ini.SetSectionData(u"D", u"a=1\r\n\r\nb=2");
    EXPECT_EQ(Ini.GetSectionData(u"D"), u"a=1\r\nb=2\r\n");
    EXPECT_TRUE(Ini.DeleteSection(u"D"));
    EXPECT_FALSE(Ini.ExistsSection(u"D"));
    EXPECT_FALSE(Ini.DeleteSection(u"D"));

    TNUXIniFile other;
    Load(other, "[A]\r\nnote=other\r\nnew=1\r\nplain line\r\n[E]\r\ne=5\r\n");
    // Merging the same file twice, once with each flag value, must not add the line without a key
    // a second time.
    Ini.Merge(&other, false);
    Ini.Merge(&other, true);
    EXPECT_EQ(Ini.ReadString(u"A", u"new", {}), u"1");
    EXPECT_EQ(Ini.GetSectionData(u"A").find(u"=plain"), UnicodeString::npos) << "a line without a key stays one";
    const UnicodeString merged = Ini.GetSectionData(u"A");
    EXPECT_TRUE(merged.ends_with(u"\r\nplain line\r\n")) << "as it was";
    EXPECT_EQ(merged.find(u"plain line"), merged.rfind(u"plain line")) << "once";
    EXPECT_EQ(Ini.ReadString(u"E", u"e", {}), u"5");
    TNUXIniFile copy;
    copy.Assign(&Ini);
    // Compares two files by their saved text, which covers the order of sections and lines as well
    // as the values.
    EXPECT_EQ(Saved(copy, teUTF8), Saved(Ini, teUTF8));
}

TEST_F(V3NUXIniTest, FilesKeepTheirEncoding)
{
    struct TCase {
        std::string Bytes;
        TNUXTextEncoding Encoding;
        const char16_t* Value;
    };
    const TCase cases[] = {
        {"\xEF\xBB\xBF[S]\r\nk=\xF0\x9F\x98\x80\r\n", teUTF8, u"\U0001F600"}, // four bytes: kept
        {"\xEF\xBB\xBF[S]\r\nk=a\xFF" "b\r\n", teUTF8, u"a\uFFFDb"},          // a bad byte loses nothing else
        {std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20", 18), teUnicode, u"\u20AC"},
        {"[S]\r\nk=\xC6\r\n", teAnsi, u"\u0416"}, // the system's page
    };
    // The two pages differ at byte 0xC6, so the expected Cyrillic letter only appears when the
    // system's page is used.
    SetDefaultSystemCodePage(1251);
    DefaultCodePage = 1250; // the library's page does not decide a file's
    for (const TCase& c : cases) {
        WriteIniFile(Folder.Native("a.ini"), c.Bytes);
        // The same object loads every case, so each load has to replace the content and encoding
        // of the one before.
        Ini.LoadFromFile(Folder.Path("a.ini"));
        EXPECT_EQ(Ini.Encoding, c.Encoding);
        EXPECT_EQ(Ini.ReadString(u"S", u"k", {}), c.Value);
        // Unlike a stream load, loading from a file leaves nothing to save.
        EXPECT_FALSE(Ini.Modified());
        Ini.WriteString(u"S", u"k", Ini.ReadString(u"S", u"k", {}));
        EXPECT_TRUE(Ini.UpdateFile());
        // A second object reads the disk, so the result cannot come from what Ini still holds in
        // memory.
        TNUXIniFile again(Folder.Path("a.ini"), false);
        EXPECT_EQ(again.Encoding, c.Encoding);
        EXPECT_EQ(again.ReadString(u"S", u"k", {}), c.Value) << "written back in the page it was read in";
    }
}

// A save that fails reports false and leaves the change pending, so it can be tried again under
// another name.
TEST_F(V3NUXIniTest, FailedSavesKeepModifiedAndTheOldFile)
{
    WriteIniFile(Folder.Native("keep.ini"), "[S]\r\nk=old\r\n");
    Ini.LoadFromFile(Folder.Path("keep.ini"));
    Ini.WriteString(u"S", u"k", u"new");
    // A folder of that name cannot be replaced by a file.
    ASSERT_EQ(mkdir(Folder.Native("taken.ini").c_str(), 0700), 0);
    for (const char* name : {"taken.ini", "missing/keep.ini"}) {
        // Only the target changes; the content and the pending change stay in memory.
        Ini.SetFileName(Folder.Path(name));
        EXPECT_FALSE(Ini.UpdateFile()) << name;
        EXPECT_TRUE(Ini.Modified()) << name;
    }
    EXPECT_FALSE(Ini.SaveToFile(Folder.Path("taken.ini"), teAnsi));
    Ini.SetFileName(Folder.Path("keep.ini"));
    // The old file has to be byte for byte the same after the failures.
    EXPECT_EQ(ReadIniFile(Folder.Native("keep.ini")), "[S]\r\nk=old\r\n");
    EXPECT_TRUE(Ini.UpdateFile());
    EXPECT_FALSE(Ini.Modified());
    EXPECT_EQ(ReadIniFile(Folder.Native("keep.ini")), "[S]\r\nk=new\r\n\r\n");
}

TEST_F(V3NUXIniTest, AutoSaveAndMissingFiles)
{
    {
        // The object comes from New, so the pointer needs a deleter that calls Free. The file does
        // not exist yet, which gives an empty ini and no error.
        std::unique_ptr<TNUXIniFile, void (*)(TNUXIniFile*)> ini(New<TNUXIniFile>(Folder.Path("new.ini"), true),
                                                                 [](TNUXIniFile* i) { Free(i); });
        EXPECT_EQ(ini->GetSectionCount(), 0);
        // Nothing saves this explicitly: the file is written when the pointer goes out of scope,
        // because the second constructor argument is true.
        ini->WriteString(u"S", u"k", u"v");
    }
    TNUXIniFile loaded(Folder.Path("new.ini"), false);
    EXPECT_EQ(loaded.ReadString(u"S", u"k", {}), u"v");
    EXPECT_FALSE(Ini.UpdateFile()) << "bound to no file";
}

} // namespace
} // namespace v3
